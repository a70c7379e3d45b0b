// The activity log's lines about a document of the current archive: its reference ("->" type, year,
// number, series) and the facts that name it. Below every file of the store, which all write such lines.
#include <string>

#include "core/number_text.h"
#include "core/program_values.h"
#include "core/text_lists.h"
#include "documents/current_document.h"
#include "documents/document_records.h"
#include "documents/document_sets.h"
#include "documents/document_store.h"
#include "documents/document_types.h"
#include "documents/type_parameters.h"

namespace documents {

namespace {

std::string LogReferenceOf(int32_t number) {
    return "->" + GetDocumentTypePrefix() + core::TwoDigitYear(CurrentDocumentYear) + std::to_string(number) +
           GetSeriesLetter();
}

void LogDocumentLineOf(int32_t number, const Rec_TestFatt2v& header, const std::string& text) {
    core::WriteActivityLog(2, text + " [" + GetDocumentTypeTitleWithKind() + " ND=" + store_parts::NumberText(number) +
                                  GetSeriesNumberSuffix() + "/" + std::to_string(CurrentDocumentYear) +
                                  " NF=" + DocumentNumberTextOf(header) + " - " + header.DestFattNom1 + "]" +
                                  LogReferenceOf(number));
}

}  // namespace

std::string FormatDocumentLogReference() { return LogReferenceOf(CurrentDocumentNumber); }

void LogDocumentLine(const std::string& text) {
    LogDocumentLineOf(CurrentDocumentNumber, CurrentDocumentHeader.REC, text);
}

void store_parts::LogStoredDocumentLine(const StoredDocument& doc, const std::string& text) {
    FileRec_TestFatt2v header;
    if (doc.headerHeld) DecodeHeaderRecord(doc.HeaderRecord(), header);
    LogDocumentLineOf(doc.number, header.REC, text);
}

}  // namespace documents
