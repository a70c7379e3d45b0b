#pragma once
// Signed e-invoices (".p7m"): a CMS (PKCS #7) signed-data container that holds the invoice itself.
// The container is read with OpenSSL, in any of the three forms users receive (DER, Base64 text,
// PEM), never by picking bytes out of it: the document comes out byte for byte, accented letters
// included, and the signature is checked, so the user sees whether the file was changed after it was
// signed and who signed it.
//
// A UTF-8 byte-order mark before a text form is skipped; a file of blanks is told "Il file firmato è vuoto". The
// container's type is read first: anything but signed data is refused for its type, since OpenSSL decodes a
// container whole before its type can be asked. The counts of signatures, digest algorithms (OpenSSL chains a digest
// for each: 60,000 overran its stack), certificates, revocation lists, attributes, extensions and what their values
// hold, name sizes and RSA exponents are measured in the encoding before OpenSSL decodes anything. The check: one CMS_verify without the certificates for
// the document's integrity, then for an intact document each distinct signer's certificate once against this
// computer's authorities (X509_verify_cert), ending at the first fault. A file signed twice is told (contentSigned).
#include <openssl/x509.h>

#include <string>
#include <string_view>

#include "einvoice/signature_reasons.h"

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
// What a certificate holds is bounded too, far past what a real one holds, where OpenSSL's work grows with
// it: a name (a certificate's holder or issuer, a revocation list's issuer, the issuer a signature names)
// takes a few hundred bytes, seldom one or two KB; an RSA public exponent 17 bits (65537), and never more
// than the 64 bits OpenSSL itself allows beside a modulus past 3,072 bits (an exponent as long as its
// modulus makes each check of a signature as costly as signing).
constexpr long kSignedMaxNameBytes = 8 * 1024;
constexpr long kSignedMaxPublicExponentBits = 64;
// A certificate carries about ten extensions and a revocation list a few: 1,000 in all is far past 50 of
// them. A list that a signing program puts in a container is an authority's, of some thousands of entries,
// most with one extension of its own (the reason). OpenSSL decodes each entry and looks through its
// extensions, some microseconds each: a container at these limits is read in a few tenths of a second.
constexpr int kSignedMaxExtensions = 1000;
constexpr int kSignedMaxRevocationEntries = 50000;
constexpr int kSignedMaxEntryExtensions = kSignedMaxRevocationEntries;
// What the extensions hold, counted at every level of their values: a certificate's extensions hold some
// dozens of names, addresses and references, a revocation entry's a reason or the names of its certificate's
// issuer. OpenSSL decodes the names (a certificate's alternative names, the issuer of each revoked
// certificate) as it decodes the container, a microsecond and some hundred bytes each: millions of empty
// names fill a container within the size limit, and cost seconds and half a gigabyte.
constexpr long kSignedMaxExtensionItems = 100000;

struct SignedContent {
    std::string content;              // the signed document, exactly as signed
    std::string error;                // why nothing could be read (Windows-1252, Italian)
    bool signatureValid = false;      // the document matches the signature
    SignatureFault fault = SignatureFault::None;  // what does not hold when it does not match
    std::string faultReason;                      // and why, as the viewer tells it
    bool certificateTrusted = false;  // the signer's certificate leads to an authority trusted here
    int certificateFault = 0;         // why it does not (X509_V_ERR_...; X509_V_OK when it does or was not checked)
    std::string signer;               // the signer's name (common name of the certificate)
    std::string checkText;            // the outcome of the check, as the viewer shows it
    bool contentSigned = false;       // the document is itself a signed container (the file was signed twice)
    int signatures = 0;               // how many signatures the container carries (none: nothing is signed)
};

// Reads a container from its bytes. False, with `error`, when the bytes are empty (blanks only), no
// signed-data container in any of the three forms (a container of another type, enveloped, authenticated,
// digested or encrypted data, is refused by its type before anything of it is decoded), hold more
// signatures, digest algorithms, certificates, attributes, extensions or revocation entries, or longer names
// or public exponents, than the limits above, or the container does not hold the document (a detached
// signature). A container without any signature is read, its check saying that nothing is signed. With
// `expected`, the signers' certificates are checked only when the document is exactly `expected`: another
// document's container has its signatures checked against what it holds (`signatureValid`, `fault`: signed as it
// is, or changed after signing), nothing of its certificates' trust (`checkText` empty).
bool ReadSignedContent(std::string_view bytes, SignedContent& result, const std::string* expected = nullptr);
bool ReadSignedFile(const std::string& path, SignedContent& result);

// What a signature's check shares, a container's or an XML signature's (xml_signature.h):
// The common name of a certificate's holder (Windows-1252); empty when it has none.
std::string CertificateHolderName(X509* certificate);
// The first fault of a signer's certificate against the authorities this computer trusts (its own files
// only), the chain built among `untrusted` (may be null); X509_V_OK when it leads to one.
int SignerCertificateFault(X509* certificate, STACK_OF(X509) * untrusted);
// Whether `value` has the form of a signature made with the key of `certificate`: the length of an RSA key's, an
// ECDSA signature's encoding (DER in a container, the two numbers side by side in an XML signature, `xmlForm`).
// True for keys of other kinds, whose form is not looked at.
bool ValueFitsKey(X509* certificate, std::string_view value, bool xmlForm);
// Whether one certificate's encoding (DER) holds names, an RSA exponent, extensions or items inside them past
// the limits above, or is no certificate: measured before OpenSSL decodes it.
bool CertificateBeyondLimits(std::string_view der);
// The outcome of a check as the viewer shows it: the document against its signature (`integrityReason`,
// when given, why it fails: SignatureFaultReason), then the signer's certificate (`certificateFault`, X509_V_OK
// when trusted).
std::string SignatureCheckText(bool signatureValid, const std::string& integrityReason, const std::string& signerName,
                               int certificateFault);

// Writes the document held by the signed file `source` to `target` (replacing it whole). Nothing is
// written when source and target are the same or the source cannot be read as a container; `result`
// (optional) receives the outcome of the check or the reason.
bool ExtractXmlFromSignedFile(const std::string& source, const std::string& target, SignedContent* result = nullptr);

}  // namespace einvoice
