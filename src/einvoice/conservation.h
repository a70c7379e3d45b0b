#pragma once
// A conservation batch ("lotto"): signed e-invoices of one year handed to conservation with two files
// in the year folder, the index of the archiving package (fixed-column text, or the SinCRO XML form
// with root "IdC") and the submission report (XML, root "RdV"). Each signed file is named with its
// SHA-256 fingerprint over its exact bytes.
//
// The writers build the lines the window shows and the file holds; the XML forms are well-formed
// whatever the values hold: UTF-8 declared and written, every value and attribute escaped, the real
// offset of the local time zone in the time stamp.
//
// FileSha256Hex reads the file once in blocks (upper-case hexadecimal); SHA-1 is never used. The cut lengths (40,
// 16, 100) count characters before escaping, control characters become blanks, and the time reference carries
// "+01:00" or "+02:00". Only the base name the user typed counts, so a name never leaves the year folder. The window
// (TFormShaXml, ui/tform_shaxml.h) shows an index and goes on only once the file holds it, proposes
// NextFreeConservationBatch, and asks "Confermi riscrittura" before a writer replaces a batch's file; a batch with
// no signed file present writes nothing. The year's manual "Manuale_Conservazione_<year>.rtf" is made from
// "Help/Iso_NX.tpc". bench/conservation_bench.cpp compares with sha256sum.
#include <QDateTime>
#include <string>
#include <vector>

#include "platform/file_result.h"

namespace einvoice {

// The batch number runs from 1 to 10000.
constexpr int kMinBatchNumber = 1;
constexpr int kMaxBatchNumber = 10000;

struct ConservationBatchNames {
    std::string batchText;   // "001"; four digits and more stay as they are ("1000")
    std::string batchId;     // "_ID_2018-001"
    std::string indexName;   // "File_di_chiusura_001_Anno_2018" (no folder, no extension)
    std::string reportName;  // "Rapporto_di_Versamento_001_Anno_2018"
};
// The names of batch n of the year (n is clamped to the batch range).
ConservationBatchNames MakeConservationBatchNames(const std::string& year, int batchNumber);

// The number a new batch of the year takes: one more than the highest batch whose index or report
// (signed copies too) the year folder `ConservationYearFolder` holds; 1 when there is none. A batch's
// files may already be signed and handed over: a new batch never takes their number.
int NextFreeConservationBatch(const std::string& year);

// A name the user typed or chose, reduced to what the files are named by: no folder, no extension.
std::string ConservationBaseName(const std::string& name);
// The files in the year folder `ConservationYearFolder`: the index ("Xml" or "txt") and the report.
std::string ConservationIndexPath(const std::string& baseName, bool sincro);
std::string SubmissionReportPath(const std::string& baseName);

// One ticked document of the batch, as its row of the document grid holds it.
struct ConservationEntry {
    int row = 0;                   // the grid row, named in the messages
    std::string number;            // column 1: printed number
    std::string date;              // column 2: dd/mm/yyyy
    std::string xmlMark;           // column 3: "Si" for an e-invoice
    std::string signedPath;        // column 7: full path of the signed file
    std::string senderSurname;     // column 9
    std::string senderName;        // column 10: first name or company name
    std::string senderTaxId;       // column 11
    std::string recipientSurname;  // column 12
    std::string recipientName;     // column 13
    std::string recipientTaxId;    // column 14
};

// What the writers take from the window besides the entries.
struct ConservationBatch {
    std::string year;
    ConservationBatchNames names;
    std::string closingDate;  // dd/mm/yyyy
    bool electronicOnly = true;
    std::string agentFirstName, agentSurname, agentEntity;
    bool agentIsPerson = true;
    std::string creationDate;  // as typed; blank leaves the creation time out
    int creationHour = 0, creationMinute = 0;
    std::string producer;
    std::vector<ConservationEntry> entries;
};

// The outcome of one writer: the lines (Windows-1252, as the page shows them), the rows whose signed
// file is not named or not there, and the fingerprint failure that stops the writer (nothing is to be
// saved then).
struct ConservationOutput {
    std::vector<std::string> lines;
    std::vector<int> missingRows;
    int files = 0;  // files written into the lines
    platform::FileResult failure;
};

// The three forms. `now` is the moment written into the index's time reference.
ConservationOutput BuildTextIndex(const ConservationBatch& batch);
ConservationOutput BuildSincroIndex(const ConservationBatch& batch, const QDateTime& now);
ConservationOutput BuildSubmissionReport(const ConservationBatch& batch);

// The local date and time as yyyy-mm-ddThh:nn:ss followed by the zone's offset as +hh:mm.
std::string FormatTimeWithOffset(const QDateTime& moment);
// The fixed statement of the program's maker written into the index.
std::string IndexProducerText();

// Saves the lines as the file (CR LF lines, replacing any old file whole): Windows-1252 for the
// text index, UTF-8 for the XML forms.
platform::FileResult SaveConservationLines(const std::string& path, const std::vector<std::string>& lines,
                                           bool xml);
// Whether the file holds exactly those lines as SaveConservationLines writes them: after a save that failed
// once the file had taken its place (its folder not synced), the window follows what the file holds.
bool ConservationFileHolds(const std::string& path, const std::vector<std::string>& lines, bool xml);
// The error for the rows whose signed file was missing; empty when there are none.
std::string MissingSignedFilesMessage(const std::vector<int>& rows);
// Rows joined as the messages list them: each preceded by two blanks, the mark and one blank.
std::string JoinRowNumbers(const std::vector<int>& rows, char mark);

}  // namespace einvoice
