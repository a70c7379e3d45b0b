#pragma once
// Routines of the document services (counters, e-invoice file-name register, VAT table labels,
// type parameters) that the e-invoice writer calls, declared with their final names and signatures
// while their branch is still being written. The definitions in interim_document_services.cpp are
// weak stand-ins: the real routines replace them when linked in. When that branch is merged, delete
// this file and its .cpp and include the real headers.
#include <cstdint>
#include <string>

namespace documents {

// Five base-36 characters for the current document, least significant first.
std::string BuildXmlFileProgressive(int variant);
// Three check characters of the text and the file progressive (the progressive alone for a blank text).
std::string BuildXmlTransmissionProgressive(const std::string& text);
// Records an e-invoice file name for a document in "NumDocPA.Arc"; false when the user refused a
// name already given to another document.
bool RegisterXmlFileName(const std::string& name, int32_t year, int32_t number, int series);
// The description of a VAT code in the VAT table, without its bracketed code part.
std::string GetVatCodeDescription(double vatCode);
// Type parameter "calcola ritenuta su cod. iva  < 0" (default on).
extern bool WithholdingOnNegativeVatCodes;

}  // namespace documents
