#pragma once
// Why OpenSSL found a signature or a signer's certificate wanting, said in Italian: its own texts
// ("verification failure", "self-signed certificate in certificate chain") never reach the user. Each
// code a signed invoice can meet has its sentence; any other is told as a failed check with its number.
//
// A signature that does not verify is taken apart, a container's as an XML signature's, so that what is told is
// what is true of it: the signer's certificate among those the file carries, the value against that
// certificate's key, the document's digest against the one the signature holds. A document is said not to be
// the one signed only when its digest is another; a forged value or a certificate that is not the signer's is
// told as such.
#include <string>

namespace einvoice {

enum class SignatureFault {
    None,                   // the document matches its signature
    DocumentNotSigned,      // the signature holds the digest of another content: the document is not the one signed
    ValueForged,            // the value has not even the form of a signature of the signer's key (its length)
    ValueNotByCertificate,  // the value does not verify with the key of the certificate given as the signer's
    CertificateNotSigner,   // the signature names a signer's certificate other than those the file carries
    NoSignerCertificate,    // the file carries no certificate at all
    Other,                  // another fault: the library's reason tells it
};
// The reason of a fault, to follow "La firma digitale non è valida: "; empty for None and Other.
std::string SignatureFaultReason(SignatureFault fault);

// The reason of the first error left by a failed CMS_verify (the document against its signatures), taken
// from OpenSSL's queue, which is emptied; empty when there is none.
std::string TakeSignatureCheckReason();

// The reason of a certificate check's fault (X509_V_ERR_...).
std::string CertificateFaultReason(int fault);

}  // namespace einvoice
