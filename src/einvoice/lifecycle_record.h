#pragma once
// The life-cycle record of an issued e-invoice: one small text file per document in the year folder
// (".cdx", version tag "$cFe#1") that says which of the five phases were done, with which files and
// dates: 1 emission of the XML, 2 digital signature, 3 transmission to the exchange system (with its
// channel), 4 the notifications received (a table), 5 time validation. The program does none of the
// outside steps: the record keeps what the user confirms. Every service loads the current document's
// record before it changes anything, so no value of another document reaches a file.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace einvoice {

// One row of the notification table: "N.", "Data", "Esito" (outcome index), "File", "Annotazioni".
using NotificationRow = std::array<std::string, 5>;

// The record as the life-cycle window shows it; members are named after the window's controls.
struct LifecycleRecord {
    bool CheckBox_Fs1 = false;
    std::string Ed_Fs1_Numr, Ed_Fs1_Data, Ed_Fs1_File;
    bool CheckBox_Fs2 = false;
    std::string Ed_Fs2_File, Ed_Fs2_Data;
    bool CheckBox_Fs3 = false;
    std::string Ed_Fs3_DataTra;
    int TransmissionChannel = 0;  // index in the channel list of `Cb_Fs3_CanTra`; 0 PEC
    bool CheckBox_Fs4 = false;
    bool CheckBox_Fs5 = false;
    std::string Ed_Fs5_File, Ed_Fs5_Data;
    // The notification table as the window's grid holds it: row 0 the titles, then the data rows
    // (at least 5), each with its number in column 0.
    std::vector<NotificationRow> StringGrid_Fs4;

    LifecycleRecord();
};

constexpr const char* kLifecycleRecordTag = "$cFe#1";
constexpr const char* kRecordMarker = "ScNfilVx9Ukj";
// The most data rows the table keeps (a file's rows beyond are not kept).
constexpr int kMaxNotificationRows = 998;

// The channel list of phase 3, in order (entries 5 and 6 are empty).
const std::vector<std::string>& TransmissionChannelNames();

// Every value cleared; the table is the titles and five empty numbered rows.
void ClearLifecycleRecord(LifecycleRecord& record);
// Sets the table to `rows` rows in all (titles included), data cells empty, data rows numbered.
void ResetNotificationTable(LifecycleRecord& record, int rows);
// n of the file: the last data row with a non-blank cell in columns 1 to 4 (0 when none).
int StoredNotificationCount(const LifecycleRecord& record);

// Where the sending a record describes stands, by what the user recorded in it: its file neither signed nor
// sent, signed only, sent with no outcome recorded, refused by the exchange system, or taken by it (delivered,
// or made available to the buyer: it then counts as issued, a second file of its number would be refused as a
// duplicate, and it is corrected by a credit note). An outcome that takes the invoice outweighs a refusal
// recorded beside it.
enum class SendingState { NotSent, Signed, Sent, Refused, Delivered };
struct SendingStanding {
    SendingState state = SendingState::NotSent;
    std::string outcome;  // the notification that decided it: "Ricevuta di consegna del 12/03/2026"
};
SendingStanding SendingStandingOf(const LifecycleRecord& record);

// The file's lines, in layout order.
std::vector<std::string> LifecycleRecordLines(const LifecycleRecord& record);
// Reads the lines of a file into the record (cleared first). `opened` false reads as if every line
// were empty. `wrongTag` tells a first line that is neither empty nor the tag; `badNumber` an integer
// that did not read.
void ParseLifecycleRecordLines(const std::vector<std::string>& lines, bool opened, LifecycleRecord& record,
                               bool& wrongTag, bool& badNumber);

// The record of the current document: its values, whether a record was loaded since the values were
// last cleared, and the caption of phase 1 made from the document.
extern LifecycleRecord CurrentLifecycle;
extern bool LifecycleRecordLoaded;
extern std::string LifecycleEmissionCaption;
// The time validation remembered by the phase-5 copy button, for every document until the end of the run.
extern std::string RememberedTimeValidationDate;
extern std::string RememberedTimeValidationFile;
void ResetLifecycleState();

// The record file of the current document in the year folder, named after what never changes in the
// document: its type prefix, year, series and internal number ("FT-2018-A-N15.cdx"). A change of the
// recipient, the date or the tax numbers in its header leaves it tied to its document. A record that
// an earlier version kept under the name it made from those header fields (below) is still found: the
// first time it is looked for it is copied under the document's name, which every later save writes;
// the old file stays as it was. A document without an internal number (none saved yet) keeps the name
// made from its header.
std::string LifecycleRecordPath();
// The same for the received invoices' records (the same year folder, the same names).
std::string CurrentDocumentRecordPath();
// The name of the current document's record: type prefix, year, series letter and "N" with the
// internal number, each cleaned and followed by "-" but the last, then ".cdx"; empty without an
// internal number.
std::string DocumentRecordFileName();
// The same for the document kept under `internal` (of the current type, year and series).
std::string DocumentRecordFileNameOf(int32_t internal);
// What the names of every record of the current type, year and series begin with, the names earlier
// versions made too ("FT-2018-A-").
std::string DocumentRecordNamePrefix();
// One part of the name: "-" becomes a blank, only letters, digits, blank, "-" and "_" are kept, trimmed.
std::string CleanRecordNamePart(const std::string& part);
// The name earlier versions gave a record, from its eight parts (type prefix, year, series, printed
// number, recipient, ddmmyyyy date, VAT number and fiscal code), each cleaned and followed by "-", then
// ".cdx".
std::string BuildRecordFileName(const std::vector<std::string>& parts);
// The eight parts for the current document.
std::vector<std::string> CurrentRecordNameParts();
// The same for a document of the current type, year and series with these header values.
std::vector<std::string> RecordNameParts(const std::string& numberText, const std::string& recipient, int day,
                                         int month, int year, const std::string& vatNumber,
                                         const std::string& fiscalCode);

// Writes `CurrentLifecycle` to the file, replacing it whole (nothing for a blank path). A file that
// cannot be written is reported; false then, and the old file is kept.
bool SaveLifecycleRecord(const std::string& path);
// Clears `CurrentLifecycle` and reads the file (a missing file loads empty, without a message).
void LoadLifecycleRecord(const std::string& path);
// Prepares the year folder, fills phase 1 from the document, loads the current document's record and
// returns its path.
std::string LoadCurrentLifecycleRecord();
// Number and date of the document into phase 1, and the phase-1 caption.
void FillEmissionFromDocument();

// Phase 1, after a FatturaPA file was written: the file (and its HTML copy when that setting is on)
// is copied into the year folder and the phase recorded; then the copies to the exchange folder when
// that setting is on. Nothing is recorded when the copy into the year folder failed. True when the
// phase was recorded and saved.
bool RegisterEmission(const std::string& xmlPath, const std::string& htmlTag);
void GetEmissionFilePath(std::string& emissionPath, std::string& recordPath);
void GetEmissionAndSignedFilePaths(std::string& emissionPath, std::string& signedPath);
// Phase 2 with the signed file already chosen (its name, kept in the year folder): today's date, saved
// to the record at `recordPath`. False when the record could not be saved.
bool RecordSignedFile(const std::string& recordPath, const std::string& signedFileName);
// Phase 3: today, the PEC channel, saved. False when the record could not be saved.
bool RecordTransmission();
// Phase 5 of the record at the path: today and the file name, saved to the same path.
bool RecordTimeValidation(const std::string& recordPath, const std::string& fileName);
void GetConservationInfo(std::string& signedPath, std::string& recordPath, std::string& emissionFile, bool& isSigned,
                         bool& timeValidated);
// For the document summaries: "1-2-3|phase-1 file|phase-2 file|".
std::string GetEInvoiceLifecycleStatus();
// Every value as a "~"-list, to tell whether the window changed anything.
std::string LifecycleSnapshot(const LifecycleRecord& record);

}  // namespace einvoice
