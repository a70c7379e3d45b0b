/*
 * Keeps a purchase invoice's archiving record: a tagged list of text lines on disk, read into and
 * written from the shared CurrentPurchase, with PurchaseRecordLoaded telling whether a load has
 * run. Loading clears the record, then reads it leniently: a missing or short file yields empty
 * fields, and a differing tag is reported. Saving writes the fields in the same fixed order,
 * padded with reserved empty lines and closed by the marker. LoadCurrentPurchaseRecord prepares
 * the year folder, loads, and fills the identifying fields from the current document when the
 * record has no progressive number.
 */
#include "einvoice/purchase_record.h"

#include "core/dates.h"
#include "core/messages.h"
#include "core/paths.h"
#include "core/program_values.h"
#include "core/text_lists.h"
#include "documents/current_document.h"
#include "einvoice/einvoice_globals.h"
#include "einvoice/lifecycle_record.h"
#include "einvoice/year_folder.h"
#include "platform/file_find.h"
#include "platform/text_file.h"

namespace einvoice {

PurchaseRecord CurrentPurchase;
bool PurchaseRecordLoaded = false;
std::string RememberedPurchaseValidationDate;
std::string RememberedPurchaseValidationFile;

namespace {

// Empty lines written between the values and the marker, leaving room for values added later; a
// reader that does not know them skips ahead to the marker.
constexpr int kPurchaseReservedLines = 30;
// Bounds how many lines after the known values are searched for the marker.
constexpr int kPurchaseMarkerSearchLimit = 1001;

// A flag is written as "1" or as an empty line; the reader compares with "1", so any other text
// reads as false.
std::string PurchaseFlag(bool value) { return value ? "1" : ""; }

}  // namespace

std::vector<std::string> PurchaseRecordLines(const PurchaseRecord& r) {
    std::vector<std::string> lines = {kPurchaseRecordTag,
                                      PurchaseFlag(r.CheckBox_Fs1),
                                      core::CleanText(r.Ed_Fs1_Progr),
                                      core::CleanText(r.Ed_Fs1_Numr),
                                      core::CleanText(r.Ed_Fs1_Data),
                                      core::CleanText(r.Ed_Fs1_RagSoc),
                                      PurchaseFlag(r.CheckBox_Fs2),
                                      core::CleanText(r.Ed_Fs2_File),
                                      PurchaseFlag(r.CheckBox_Fs5),
                                      core::CleanText(r.Ed_Fs5_File),
                                      core::CleanText(r.Ed_Fs5_Data),
                                      PurchaseFlag(r.CheckBox_Xml)};
    // resize appends empty strings, so the reserved lines are blank.
    lines.resize(lines.size() + kPurchaseReservedLines);
    lines.push_back(kRecordMarker);
    return lines;
}

void ParsePurchaseRecordLines(const std::vector<std::string>& lines, bool opened, PurchaseRecord& r, bool& wrongTag) {
    r = PurchaseRecord{};
    size_t next = 0;
    // Gives an empty string once the lines run out or when the file was not opened, so every field
    // keeps its default value.
    const auto line = [&]() -> std::string { return opened && next < lines.size() ? lines[next++] : std::string(); };
    const std::string tag = line();
    // An empty first line, as from an empty file, is not told as a wrong tag.
    wrongTag = opened && !tag.empty() && tag != kPurchaseRecordTag;
    r.CheckBox_Fs1 = line() == "1";
    r.Ed_Fs1_Progr = line();
    r.Ed_Fs1_Numr = line();
    r.Ed_Fs1_Data = line();
    r.Ed_Fs1_RagSoc = line();
    r.CheckBox_Fs2 = line() == "1";
    r.Ed_Fs2_File = line();
    r.CheckBox_Fs5 = line() == "1";
    r.Ed_Fs5_File = line();
    r.Ed_Fs5_Data = line();
    r.CheckBox_Xml = line() == "1";
    // Later versions add values before the marker; nothing follows it yet.
    for (int i = 0; i < kPurchaseMarkerSearchLimit && next < lines.size(); ++i)
        if (line() == kRecordMarker) break;
}

void ResetPurchaseState() {
    CurrentPurchase = PurchaseRecord{};
    PurchaseRecordLoaded = false;
    RememberedPurchaseValidationDate.clear();
    RememberedPurchaseValidationFile.clear();
}

std::string PurchaseRecordPath() { return CurrentDocumentRecordPath(); }

bool SavePurchaseRecord(const std::string& path) {
    // A blank path counts as saved, and nothing is written.
    if (core::IsBlank(path)) return true;
    if (platform::WriteTextLines(path, PurchaseRecordLines(CurrentPurchase))) return true;
    core::CheckWriteResult(core::IoAccessDenied, "SalvaIn");
    core::ReportError("Nel salvataggio dei dati di archiviazione del documento: " + path);
    return false;
}

void LoadPurchaseRecord(const std::string& path) {
    CurrentPurchase = PurchaseRecord{};
    PurchaseRecordLoaded = false;
    if (core::IsBlank(path)) return;
    std::vector<std::string> lines;
    // The path is looked up regardless of letter case before it is read.
    const bool opened = platform::ReadTextLines(platform::FindPathCaseInsensitive(path), lines);
    core::CheckReadResult(opened ? core::IoOk : core::IoFileNotFound, "CaricaDa");
    bool wrongTag = false;
    ParsePurchaseRecordLines(lines, opened, CurrentPurchase, wrongTag);
    if (wrongTag) core::ReportError("Versione File Archiviazione Fattura Elettronica errato");
    PurchaseRecordLoaded = true;
}

void FillPurchaseFromDocument() {
    using namespace documents;
    const auto& h = CurrentDocumentHeader.REC;
    CurrentPurchase.Ed_Fs1_Progr = std::to_string(CurrentDocumentHeader.NumDoc);
    CurrentPurchase.Ed_Fs1_Numr = GetDocumentNumberText();
    CurrentPurchase.Ed_Fs1_Data = core::FormatDateDMY(h.DGG, h.DMM, h.DAA);
    CurrentPurchase.Ed_Fs1_RagSoc = core::TrimBlanks(h.DestFattNom1 + " " + h.DestFattNom2);
}

std::string LoadCurrentPurchaseRecord() {
    PrepareConservationYearFolder();
    const std::string path = PurchaseRecordPath();
    LoadPurchaseRecord(path);
    // A blank progressive number marks a record never filled: the number, date and customer name
    // come from the document's header.
    if (core::IsBlank(CurrentPurchase.Ed_Fs1_Progr)) FillPurchaseFromDocument();
    return path;
}

// Any name containing "xml" in any case counts, so "fattura.xml.p7m" does as well as
// "fattura.xml".
bool IsXmlSignedFileName(const std::string& name) { return core::UpperText(name).find("XML") != std::string::npos; }

void GetPurchaseConservationInfo(std::string& signedPath, std::string& recordPath, std::string& emissionFile,
                                 bool& isSigned, bool& timeValidated) {
    recordPath = LoadCurrentPurchaseRecord();
    // Signed only when the record was loaded, its flag is set and the signed file's name is not
    // blank; the path then lies in the year folder.
    isSigned = PurchaseRecordLoaded && CurrentPurchase.CheckBox_Fs2 && core::IsNotBlank(CurrentPurchase.Ed_Fs2_File);
    signedPath = isSigned ? YearFolderFilePath(CurrentPurchase.Ed_Fs2_File) : std::string();
    emissionFile.clear();
    timeValidated = PurchaseRecordLoaded && CurrentPurchase.CheckBox_Fs5;
}

bool RecordPurchaseTimeValidation(const std::string& recordPath, const std::string& fileName) {
    // Reloads the file first, so only the three validation fields change and every other value
    // saved there is written back as read.
    LoadPurchaseRecord(recordPath);
    CurrentPurchase.CheckBox_Fs5 = true;
    CurrentPurchase.Ed_Fs5_Data = core::FormatTodayDate();
    CurrentPurchase.Ed_Fs5_File = fileName;
    return SavePurchaseRecord(recordPath);
}

std::string PurchaseSnapshot(const PurchaseRecord& r) {
    std::string s;
    // The snapshot joins the encoded lines in the order they are saved, so two records that would
    // save the same lines give the same snapshot.
    for (const std::string& v : PurchaseRecordLines(r)) s += core::EncodeTildeField(v);
    return s;
}

}  // namespace einvoice
