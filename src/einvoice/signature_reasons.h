#pragma once
// Why OpenSSL found a signature or a signer's certificate wanting, said in Italian: its own texts
// ("verification failure", "self-signed certificate in certificate chain") never reach the user. Each
// code a signed invoice can meet has its sentence; any other is told as a failed check with its number.
#include <string>

namespace einvoice {

// The reason of the first error left by a failed CMS_verify (the document against its signatures), taken
// from OpenSSL's queue, which is emptied; empty when there is none.
std::string TakeSignatureCheckReason();

// The reason of a certificate check's fault (X509_V_ERR_...).
std::string CertificateFaultReason(int fault);

}  // namespace einvoice
