#pragma once
// Whether a signed file the user chooses for an issued invoice's signature phase signs that invoice's own
// file (its phase-1 file), byte for byte: another invoice's signed file, an unsigned file, a file whose
// signature no longer matches it are refused before anything is copied into the year folder, where the
// conservation batches would take them as this invoice's.
#include <string>

namespace einvoice {

// Why the file at `signedPath` is not taken as the signed form of the invoice file at `invoicePath`
// (an Italian sentence naming the chosen file and the cause), or empty when it is. A signed container
// (".p7m", in any of its forms) must hold the invoice file exactly as it is and a signature that matches
// it; an XML with an enveloped signature must be the invoice file, its signature and the blanks between
// elements set aside, and carry one signature over it that verifies (xml_signature.h): an empty or
// incomplete signature is told as no signature. A PDF is not read (the desktop's application reads it and its signature): it is
// taken. A blank `invoicePath` (no phase-1 file yet) refuses every other file. Both files are read within
// the outside reader's limits; the chosen one is expected to have passed TakenFileRefusal.
std::string SignedFileOfInvoiceRefusal(const std::string& signedPath, const std::string& invoicePath);

}  // namespace einvoice
