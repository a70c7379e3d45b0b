#pragma once
// Whether a signed file the user chooses for an issued invoice's signature phase signs that invoice's own
// file (its phase-1 file), byte for byte: another invoice's signed file, an unsigned file, a file whose
// signature no longer matches it are refused before anything is copied into the year folder, where the
// conservation batches would take them as this invoice's.
//
// The verdict says what is true of the signature, the same for a container as for an XML signature: which
// document it holds, whether its signature holds over that document and why not (signature_reasons.h: the
// document changed after signing, a signature of another document pasted onto this one, a forged value, a
// certificate that is not the signer's), and whether this computer recognises the signer's certificate.
#include <string>

namespace einvoice {

struct SignedFileVerdict {
    std::string refusal;  // why the file is not taken (an Italian sentence naming it), empty when it is
    std::string note;     // what the user is told of a file taken: a signer's certificate this computer does not
                          // recognise (the exchange system refuses a signature of an unaccredited authority)
};

// The verdict on the chosen file named `name`, whose bytes (read once, within the outside reader's limits:
// what is judged is what is copied) are `bytes`, as the signed form of the invoice file at `invoicePath`. A
// signed container (".p7m", in any of its forms) must hold the invoice file exactly as it is and a signature
// that matches it; an XML with an enveloped signature must be the invoice file, its signature and the blanks
// between elements set aside, and carry one signature over it that verifies (xml_signature.h): an empty or
// incomplete signature is told as no signature. A PDF is not read (the desktop's application reads it and its
// signature): it is taken. A blank `invoicePath` (no phase-1 file yet) refuses every other file.
SignedFileVerdict JudgeSignedFileOfInvoice(const std::string& name, const std::string& bytes,
                                           const std::string& invoicePath);

}  // namespace einvoice
