#include "einvoice/lifecycle_record.h"

#include <algorithm>

#include "core/command_failure.h"
#include "core/dates.h"
#include "core/file_names.h"
#include "core/folders.h"
#include "core/last_values.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/param_files.h"
#include "core/paths.h"
#include "core/program_values.h"
#include "core/system_settings.h"
#include "core/text_lists.h"
#include "documents/current_document.h"
#include "documents/document_types.h"
#include "einvoice/einvoice_globals.h"
#include "einvoice/year_folder.h"
#include "platform/file_find.h"
#include "platform/text_file.h"
#include "platform/whole_file.h"

namespace einvoice {

LifecycleRecord CurrentLifecycle;
bool LifecycleRecordLoaded = false;
std::string LifecycleEmissionCaption;
std::string RememberedTimeValidationDate;
std::string RememberedTimeValidationFile;

namespace {

constexpr int kReservedLines = 30;
constexpr int kRowReservedLines = 10;
constexpr int kMarkerSearchLimit = 1001;

std::string Flag(bool value) { return value ? "1" : ""; }
std::string Integer(int value) { return value == 0 ? std::string() : std::to_string(value); }

// Reads the lines of a record in order; past the end, or when the file did not open, every line is empty.
class LineCursor {
public:
    LineCursor(const std::vector<std::string>& lines, bool opened) : m_lines(lines), m_opened(opened) {}
    std::string Next() {
        if (!m_opened || m_next >= m_lines.size()) return {};
        return m_lines[m_next++];
    }
    // Reads up to the marker line, giving up after the limit (the marker's own line counts).
    void SkipToMarker() {
        for (int i = 0; i < kMarkerSearchLimit; ++i) {
            if (m_opened && m_next >= m_lines.size()) return;
            if (Next() == kRecordMarker) return;
        }
    }

private:
    const std::vector<std::string>& m_lines;
    bool m_opened;
    size_t m_next = 0;
};

int ReadInteger(const std::string& line, bool& badNumber) {
    if (core::IsBlank(line)) return 0;
    bool failed = false;
    const int value = core::TextToIntChecked(line, failed);
    if (failed) badNumber = true;
    return failed ? 0 : value;
}

std::string EightDigitDate(int day, int month, int year) {
    return core::TwoDigits(day) + core::TwoDigits(month) + std::to_string(year);
}

std::string RecipientName() {
    const auto& h = documents::CurrentDocumentHeader.REC;
    return core::TrimBlanks(h.DestFattNom1 + " " + h.DestFattNom2);
}

// A copy of the record's files: unlike a stocking copy, a missing source is an error worth telling.
[[nodiscard]] bool CopyIntoFolder(const std::string& source, const std::string& target) {
    if (const platform::FileResult readable = platform::CheckReadableFile(source); !readable) {
        core::ReportFileFailure(readable);
        return false;
    }
    return core::CopyFileInBlocks(source, target);
}

}  // namespace

LifecycleRecord::LifecycleRecord() { ResetNotificationTable(*this, 6); }

const std::vector<std::string>& TransmissionChannelNames() {
    static const std::vector<std::string> names = {
        "Posta Elettronica Certificata (PEC)", "Invio via web", "Servizio SDICoop - Trasmissione",
        "Servizio SDIFTP", "Servizio SPCoop - Trasmissione", "", ""};
    return names;
}

void ResetNotificationTable(LifecycleRecord& record, int rows) {
    record.StringGrid_Fs4.assign(size_t(std::max(rows, 1)), NotificationRow{});
    record.StringGrid_Fs4[0] = {"N.", "Data", "Esito", "File", "Annotazioni"};
    for (size_t r = 1; r < record.StringGrid_Fs4.size(); ++r) record.StringGrid_Fs4[r][0] = std::to_string(r);
}

void ClearLifecycleRecord(LifecycleRecord& record) { record = LifecycleRecord{}; }

int StoredNotificationCount(const LifecycleRecord& record) {
    for (int r = int(record.StringGrid_Fs4.size()) - 1; r >= 1; --r) {
        const NotificationRow& row = record.StringGrid_Fs4[size_t(r)];
        for (size_t c = 1; c < row.size(); ++c)
            if (core::IsNotBlank(row[c])) return r;
    }
    return 0;
}

SendingStanding SendingStandingOf(const LifecycleRecord& record) {
    SendingStanding standing;
    const auto outcomeText = [](const NotificationRow& row, int outcome) {
        const std::string date = core::TrimBlanks(row[1]);
        return NotificationOutcomeText(outcome) + (date.empty() ? "" : " del " + date);
    };
    for (int r = 1; r <= StoredNotificationCount(record); ++r) {
        const NotificationRow& row = record.StringGrid_Fs4[size_t(r)];
        bool failed = false;
        const int outcome = core::IsBlank(row[2]) ? 0 : core::TextToIntChecked(core::TrimBlanks(row[2]), failed);
        if (failed) continue;
        const OutcomeMeaning meaning = MeaningOfOutcome(outcome);
        if (meaning == OutcomeMeaning::Taken && standing.state != SendingState::Delivered)
            standing = {SendingState::Delivered, outcomeText(row, outcome)};
        else if (meaning == OutcomeMeaning::Refused && standing.state != SendingState::Delivered)
            standing = {SendingState::Refused, outcomeText(row, outcome)};
    }
    if (standing.state == SendingState::NotSent && record.CheckBox_Fs3) standing.state = SendingState::Sent;
    if (standing.state == SendingState::NotSent && record.CheckBox_Fs2) standing.state = SendingState::Signed;
    return standing;
}

std::vector<std::string> LifecycleRecordLines(const LifecycleRecord& r) {
    std::vector<std::string> lines = {kLifecycleRecordTag,
                                      Flag(r.CheckBox_Fs1),
                                      core::CleanText(r.Ed_Fs1_Numr),
                                      core::CleanText(r.Ed_Fs1_Data),
                                      core::CleanText(r.Ed_Fs1_File),
                                      Flag(r.CheckBox_Fs2),
                                      core::CleanText(r.Ed_Fs2_File),
                                      core::CleanText(r.Ed_Fs2_Data),
                                      Flag(r.CheckBox_Fs3),
                                      core::CleanText(r.Ed_Fs3_DataTra),
                                      Integer(r.TransmissionChannel),
                                      Flag(r.CheckBox_Fs4),
                                      Flag(r.CheckBox_Fs5),
                                      core::CleanText(r.Ed_Fs5_File),
                                      core::CleanText(r.Ed_Fs5_Data)};
    lines.resize(lines.size() + kReservedLines);
    lines.push_back(kRecordMarker);
    const int n = StoredNotificationCount(r);
    lines.push_back(Integer(n));
    for (int row = 1; row <= n; ++row) {
        for (const std::string& cell : r.StringGrid_Fs4[size_t(row)]) lines.push_back(core::CleanText(cell));
        lines.resize(lines.size() + kRowReservedLines);
        lines.push_back(kRecordMarker);
    }
    return lines;
}

void ParseLifecycleRecordLines(const std::vector<std::string>& lines, bool opened, LifecycleRecord& r, bool& wrongTag,
                               bool& badNumber) {
    ClearLifecycleRecord(r);
    wrongTag = badNumber = false;
    LineCursor in(lines, opened);
    const std::string tag = in.Next();
    wrongTag = opened && !tag.empty() && tag != kLifecycleRecordTag;
    const auto flag = [&in] { return in.Next() == "1"; };
    r.CheckBox_Fs1 = flag();
    r.Ed_Fs1_Numr = in.Next();
    r.Ed_Fs1_Data = in.Next();
    r.Ed_Fs1_File = in.Next();
    r.CheckBox_Fs2 = flag();
    r.Ed_Fs2_File = in.Next();
    r.Ed_Fs2_Data = in.Next();
    r.CheckBox_Fs3 = flag();
    r.Ed_Fs3_DataTra = in.Next();
    r.TransmissionChannel = ReadInteger(in.Next(), badNumber);
    r.CheckBox_Fs4 = flag();
    r.CheckBox_Fs5 = flag();
    r.Ed_Fs5_File = in.Next();
    r.Ed_Fs5_Data = in.Next();
    in.SkipToMarker();
    const int n = ReadInteger(in.Next(), badNumber);
    // The count comes from the file: it sizes the table only within what the table can hold.
    const int kept = std::clamp(n, 0, kMaxNotificationRows);
    ResetNotificationTable(r, std::clamp(kept + 6, 6, kMaxNotificationRows + 1));
    for (int row = 1; row <= kept; ++row) {
        for (std::string& cell : r.StringGrid_Fs4[size_t(row)]) cell = in.Next();
        in.SkipToMarker();
    }
}

void ResetLifecycleState() {
    ClearLifecycleRecord(CurrentLifecycle);
    LifecycleRecordLoaded = false;
    LifecycleEmissionCaption.clear();
    RememberedTimeValidationDate.clear();
    RememberedTimeValidationFile.clear();
}

std::string CleanRecordNamePart(const std::string& part) {
    // Plain letters only, as the records already written are named: a document finds its record again.
    return core::TrimBlanks(core::SafeAsciiNameChars(core::ReplaceChar(part, '-', ' ')));
}

std::string BuildRecordFileName(const std::vector<std::string>& parts) {
    std::string name;
    for (const std::string& part : parts) name += CleanRecordNamePart(part) + "-";
    return name + "." + core::kLifecycleRecordExtension;
}

std::vector<std::string> CurrentRecordNameParts() {
    const auto& h = documents::CurrentDocumentHeader.REC;
    return RecordNameParts(documents::GetDocumentNumberText(), RecipientName(), h.DGG, h.DMM, h.DAA, h.PartitaIva,
                           h.CodiceFisc);
}

std::vector<std::string> RecordNameParts(const std::string& numberText, const std::string& recipient, int day,
                                         int month, int year, const std::string& vatNumber,
                                         const std::string& fiscalCode) {
    using namespace documents;
    return {GetDocumentTypePrefix(),
            core::TwoDigits(CurrentDocumentYear),
            std::string(1, GetSeriesLetter()),
            numberText,
            recipient,
            EightDigitDate(day, month, year),
            vatNumber,
            fiscalCode};
}

std::string DocumentRecordFileName() {
    using namespace documents;
    // The number the document is kept under (its key), never the printed one, which the header holds. A new
    // document has it in the record only, one read from the archive in both places.
    const int32_t internal =
        CurrentDocumentHeader.REC.NumDoc > 0 ? CurrentDocumentHeader.REC.NumDoc : CurrentDocumentHeader.NumDoc;
    return DocumentRecordFileNameOf(internal);
}

std::string DocumentRecordNamePrefix() {
    using namespace documents;
    return CleanRecordNamePart(GetDocumentTypePrefix()) + "-" +
           CleanRecordNamePart(core::TwoDigits(CurrentDocumentYear)) + "-" +
           CleanRecordNamePart(std::string(1, GetSeriesLetter())) + "-";
}

std::string DocumentRecordFileNameOf(int32_t internal) {
    if (internal <= 0) return {};
    return DocumentRecordNamePrefix() + "N" + std::to_string(internal) + "." + core::kLifecycleRecordExtension;
}

std::string CurrentDocumentRecordPath() {
    const std::string legacy = core::BuildPath(ConservationYearFolder, BuildRecordFileName(CurrentRecordNameParts()));
    const std::string name = DocumentRecordFileName();
    if (name.empty()) return legacy;
    const std::string path = core::BuildPath(ConservationYearFolder, name);
    if (core::FileExistsAt(path) || !core::FileExistsAt(legacy)) return path;
    // A record an earlier version kept under the header's name is taken over under the document's own,
    // never replacing a record already there (another workstation may have taken it over meanwhile). The
    // old file stays: should the copy fail, it is read and written where it is.
    platform::CopyOptions takeOver;
    takeOver.keepExisting = true;
    takeOver.keepModifiedTime = true;
    if (platform::CopyWholeFile(platform::FindPathCaseInsensitive(legacy), path, takeOver) || core::FileExistsAt(path))
        return path;
    return legacy;
}

std::string LifecycleRecordPath() { return CurrentDocumentRecordPath(); }

bool SaveLifecycleRecord(const std::string& path) {
    if (core::IsBlank(path)) return true;
    platform::TextWriter writer;
    if (writer.Open(path)) {
        for (const std::string& line : LifecycleRecordLines(CurrentLifecycle)) writer.WriteLine(line);
        if (writer.Commit()) return true;
    }
    core::CheckWriteResult(core::IoAccessDenied, "SalvaIn");
    core::ReportFileFailure(writer.LastResult(), "Nel salvataggio dei dati di archiviazione del documento");
    return false;
}

void LoadLifecycleRecord(const std::string& path) {
    ClearLifecycleRecord(CurrentLifecycle);
    LifecycleRecordLoaded = false;
    if (core::IsBlank(path)) return;
    std::vector<std::string> lines;
    const bool opened = platform::ReadTextLines(platform::FindPathCaseInsensitive(path), lines);
    core::CheckReadResult(opened ? core::IoOk : core::IoFileNotFound, "CaricaDa");
    bool wrongTag = false, badNumber = false;
    ParseLifecycleRecordLines(lines, opened, CurrentLifecycle, wrongTag, badNumber);
    if (wrongTag) core::ReportError("Versione File Archiviazione Fattura Elettronica errato");
    LifecycleRecordLoaded = true;
    core::ReportNumberError(badNumber, path);
}

void FillEmissionFromDocument() {
    using namespace documents;
    const auto& h = CurrentDocumentHeader.REC;
    CurrentLifecycle.Ed_Fs1_Numr = GetDocumentNumberText();
    CurrentLifecycle.Ed_Fs1_Data = core::FormatDateDMY(h.DGG, h.DMM, h.DAA);
    LifecycleEmissionCaption = "Fase 1 - Emissione del documento " + std::string(h.FatturaPaOk ? "digitale (Xml)" : "") +
                               " N." + CurrentLifecycle.Ed_Fs1_Numr + GetSeriesNumberSuffix() + " Anno " +
                               std::to_string(CurrentDocumentYear) + " di " + RecipientName();
}

std::string LoadCurrentLifecycleRecord() {
    PrepareConservationYearFolder();
    FillEmissionFromDocument();
    const std::string path = LifecycleRecordPath();
    LoadLifecycleRecord(path);
    return path;
}

bool RegisterEmission(const std::string& xmlPath, const std::string& htmlTag) {
    const std::string recordPath = LoadCurrentLifecycleRecord();
    const std::string name = core::GetFileNameOfPath(xmlPath);
    const std::string yearCopy = core::BuildPath(ConservationYearFolder, name);
    // The record says the file is in the year folder: it is recorded only once it is there.
    if (!CopyIntoFolder(xmlPath, yearCopy)) return false;
    if (core::EInvoiceHtmlCopy) {
        const std::string html = core::MakeXmlViewHtmlPath(xmlPath, htmlTag);
        if (core::FileExistsAt(html) && !CopyIntoFolder(html, core::MakeXmlViewHtmlPath(yearCopy, htmlTag)))
            return false;
    }
    CurrentLifecycle.CheckBox_Fs1 = true;
    FillEmissionFromDocument();
    CurrentLifecycle.Ed_Fs1_File = name;
    if (!SaveLifecycleRecord(recordPath)) return false;
    // The exchange folder's copies come after the record: each failure is told by the command.
    bool copied = true;
    if (core::UseExchangeFolderForCopies) {
        const std::string exchangeCopy = core::BuildPath(core::ExchangeFolder, name);
        copied = CopyIntoFolder(xmlPath, exchangeCopy);
        const std::string html = core::MakeXmlViewHtmlPath(xmlPath, htmlTag);
        if (copied && core::EInvoiceHtmlCopy && core::FileExistsAt(html))
            copied = CopyIntoFolder(html, core::MakeXmlViewHtmlPath(exchangeCopy, htmlTag));
    }
    return copied;
}

void GetEmissionFilePath(std::string& emissionPath, std::string& recordPath) {
    recordPath = LoadCurrentLifecycleRecord();
    emissionPath = YearFolderFilePath(CurrentLifecycle.Ed_Fs1_File);
}

void GetEmissionAndSignedFilePaths(std::string& emissionPath, std::string& signedPath) {
    LoadCurrentLifecycleRecord();
    emissionPath = YearFolderFilePath(CurrentLifecycle.Ed_Fs1_File);
    signedPath = YearFolderFilePath(CurrentLifecycle.Ed_Fs2_File);
}

bool RecordSignedFile(const std::string& recordPath, const std::string& signedFileName) {
    CurrentLifecycle.CheckBox_Fs2 = true;
    CurrentLifecycle.Ed_Fs2_Data = core::FormatTodayDate();
    CurrentLifecycle.Ed_Fs2_File = signedFileName;
    return SaveLifecycleRecord(recordPath);
}

bool RecordTransmission() {
    const std::string path = LoadCurrentLifecycleRecord();
    CurrentLifecycle.CheckBox_Fs3 = true;
    CurrentLifecycle.Ed_Fs3_DataTra = core::FormatTodayDate();
    CurrentLifecycle.TransmissionChannel = 0;
    return SaveLifecycleRecord(path);
}

bool RecordTimeValidation(const std::string& recordPath, const std::string& fileName) {
    LoadLifecycleRecord(recordPath);
    CurrentLifecycle.CheckBox_Fs5 = true;
    CurrentLifecycle.Ed_Fs5_Data = core::FormatTodayDate();
    CurrentLifecycle.Ed_Fs5_File = fileName;
    return SaveLifecycleRecord(recordPath);
}

void GetConservationInfo(std::string& signedPath, std::string& recordPath, std::string& emissionFile, bool& isSigned,
                         bool& timeValidated) {
    recordPath = LoadCurrentLifecycleRecord();
    isSigned = LifecycleRecordLoaded && CurrentLifecycle.CheckBox_Fs2 && core::IsNotBlank(CurrentLifecycle.Ed_Fs2_File);
    signedPath = isSigned ? YearFolderFilePath(CurrentLifecycle.Ed_Fs2_File) : std::string();
    emissionFile = CurrentLifecycle.Ed_Fs1_File;
    timeValidated = LifecycleRecordLoaded && CurrentLifecycle.CheckBox_Fs5;
}

std::string GetEInvoiceLifecycleStatus() {
    LoadCurrentLifecycleRecord();
    const LifecycleRecord& r = CurrentLifecycle;
    std::string phases;
    const bool done[] = {r.CheckBox_Fs1, r.CheckBox_Fs2, r.CheckBox_Fs3, r.CheckBox_Fs4, r.CheckBox_Fs5};
    for (int i = 0; i < 5; ++i)
        if (done[i]) phases += (phases.empty() ? "" : "-") + std::to_string(i + 1);
    return core::EncodeBarField(phases) + core::EncodeBarField(r.Ed_Fs1_File) + core::EncodeBarField(r.Ed_Fs2_File);
}

std::string LifecycleSnapshot(const LifecycleRecord& r) {
    std::string s;
    for (const std::string& v :
         {Flag(r.CheckBox_Fs1), r.Ed_Fs1_Numr, r.Ed_Fs1_Data, r.Ed_Fs1_File, Flag(r.CheckBox_Fs2), r.Ed_Fs2_File,
          r.Ed_Fs2_Data, Flag(r.CheckBox_Fs3), r.Ed_Fs3_DataTra, Integer(r.TransmissionChannel), Flag(r.CheckBox_Fs4),
          Flag(r.CheckBox_Fs5), r.Ed_Fs5_File, r.Ed_Fs5_Data})
        s += core::EncodeTildeField(v);
    s += core::EncodeTildeField(std::to_string(r.StringGrid_Fs4.size()));
    for (size_t row = 1; row < r.StringGrid_Fs4.size(); ++row)
        for (size_t c = 1; c < 5; ++c) s += core::EncodeTildeField(r.StringGrid_Fs4[row][c]);
    return s;
}

}  // namespace einvoice
