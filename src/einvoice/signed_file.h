#pragma once
// Signed e-invoices (".p7m"): a CMS (PKCS #7) signed-data container that holds the invoice itself.
// The container is read with OpenSSL, in any of the three forms users receive (DER, Base64 text,
// PEM), never by picking bytes out of it: the document comes out byte for byte, accented letters
// included, and the signature is checked, so the user sees whether the file was changed after it was
// signed and who signed it.
#include <string>
#include <string_view>

namespace einvoice {

// A signed invoice carries one signature, seldom two or three, and its signer's certificate with the
// authorities above it: a container with more is refused before its signatures are checked. Each
// signature names its digest algorithm in the container's list (signatures of one algorithm share an
// entry), and carries a few attributes, signed (content type, digest, time, certificate) and unsigned
// (time stamps, references and values of certificates and revocations), each attribute with its values
// counted.
constexpr int kSignedMaxSigners = 10;
constexpr int kSignedMaxDigestAlgorithms = kSignedMaxSigners;
constexpr int kSignedMaxCertificates = 50;
constexpr int kSignedMaxAttributes = 50;

struct SignedContent {
    std::string content;              // the signed document, exactly as signed
    std::string error;                // why nothing could be read (Windows-1252, Italian)
    bool signatureValid = false;      // the document matches the signature
    bool certificateTrusted = false;  // the signer's certificate leads to an authority trusted here
    std::string signer;               // the signer's name (common name of the certificate)
    std::string checkText;            // the outcome of the check, as the viewer shows it
};

// Reads a container from its bytes. False, with `error`, when the bytes are no signed-data container
// in any of the three forms, hold more signatures, digest algorithms, certificates or attributes than the
// limits above, or the container does not hold the document (a detached signature).
bool ReadSignedContent(std::string_view bytes, SignedContent& result);
bool ReadSignedFile(const std::string& path, SignedContent& result);

// Writes the document held by the signed file `source` to `target` (replacing it whole). Nothing is
// written when source and target are the same or the source cannot be read as a container; `result`
// (optional) receives the outcome of the check or the reason.
bool ExtractXmlFromSignedFile(const std::string& source, const std::string& target, SignedContent* result = nullptr);

}  // namespace einvoice
