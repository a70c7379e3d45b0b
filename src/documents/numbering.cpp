#include "documents/numbering.h"

#include <cerrno>
#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/command_failure.h"
#include "core/dates.h"
#include "core/folders.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/param_files.h"
#include "core/paths.h"
#include "core/program_values.h"
#include "core/text_lists.h"
#include "documents/current_document.h"
#include "documents/document_records.h"
#include "documents/document_store.h"
#include "documents/document_types.h"
#include "documents/type_parameters.h"
#include "documents/xml_register_index.h"
#include "platform/derived_copy.h"
#include "platform/record_layout.h"
#include "platform/file_find.h"
#include "platform/file_result.h"
#include "platform/large_pages.h"
#include "platform/record_file.h"

namespace documents {

namespace {

std::string NormaliseXmlName(const std::string& name) {
    std::string n = core::UpperText(core::TrimBlanks(name));
    if (n.size() > XmlRegisterNameMax) n.resize(XmlRegisterNameMax);
    return n;
}

}  // namespace

// ---- Series

int GetDefaultSeries() {
    if (HasSingleSeries()) return 0;
    return std::clamp(DefaultSeriesByType[static_cast<size_t>(GetTypeSlot())], 0, 11);
}

int GetLastSeriesIndex() { return GetSeriesCount() - 1; }

std::string GetSeriesLetterIfMultiple() {
    if (HasSingleSeries() || CurrentSeriesByType[static_cast<size_t>(GetTypeSlot())] <= 0) return {};
    return std::string(1, GetSeriesLetter());
}

std::string GetSeriesName(int index) {
    std::string name;
    if (index >= 0 && index < SeriesMax)
        name = SeriesNamesByType[static_cast<size_t>(GetTypeSlot())][static_cast<size_t>(index) + 1];
    if (core::IsBlank(name)) return "Bollettario " + std::string(1, GetSeriesLetterOf(index));
    return name;
}

std::string GetSeriesCaptionSuffix() {
    if (HasSingleSeries()) return {};
    return " (bollettario " + GetSeriesName(GetCurrentSeries()) + ")";
}

// ---- Numbering checks

void CheckMissingDocuments(int32_t number) {
    if (number <= 0) return;
    int32_t missing = 0;
    {
        RecordFile file(KeyRecordSize);
        if (!file.OpenRead(platform::FindPathCaseInsensitive(DocArchivePath("KEY", false)))) return;
        const int32_t last = file.Count() - 1;
        if (last <= 1) return;
        // `number` is the highest number that should already hold a document (the caller passes the
        // new number - 1): the first number up to it without a document is the gap. Empty records
        // inside the file come before the numbers past its end, so a hole in the middle is the one
        // reported, and the usual next number (last + 1) never reports anything.
        const int32_t scanTo = std::min(last, number);
        DocumentKeyRecord key;
        for (int32_t r = 1; r <= scanTo && missing == 0; ++r) {
            if (!ReadKeyRecord(file, r, key)) return;
            if (key.PartyCode <= 0) missing = r;
        }
        if (missing == 0 && last < number) missing = last + 1;
    }
    if (missing == 0) return;
    bool showAgain = GapCheckEnabled;
    core::ShowSuppressibleWarning("Manca il documento N. " + std::to_string(missing), showAgain);
    if (showAgain || !GapCheckEnabled) return;
    // The user stopped the message: the switch is turned off in the file of this type and series,
    // every other parameter written back as it is on disk.
    const std::string path = GetDocParamsPath(CurrentDocumentType);
    ReadDocParamsFile(path);
    GapCheckEnabled = false;
    (void)WriteDocParamsFile(path);  // a failure is told; the message comes back at the next gap
}

ChosenNumberVerdict CheckChosenNumber(int32_t number, int32_t proposed, bool confirming) {
    ChosenNumberVerdict verdict;
    // While the user browses numbers a jump is no mistake yet; it is asked about when the number is taken.
    if (confirming && number > proposed + 100) verdict.gap = number - proposed;
    verdict.tooLarge = number > 999999;
    return verdict;
}

std::string DeletedEInvoiceNameOfNumber(int32_t year, int32_t number, int32_t series) {
    // A deleted document's names are kept under its number made negative (RetireXmlFileNames), whichever
    // document had it: the last one given is the latest invoice of that number the exchange system may hold.
    XmlRegisterRecord retired = XmlNameHolder(year, number > 0 ? -number : kRetiredUnnumbered, series);
    const std::vector<XmlRegisterRecord> names = FindRegisteredXmlFileNames(retired);
    return names.empty() ? std::string() : names.back().name;
}

std::optional<PrintedNumberHolder> FindDocumentOfPrintedNumber(int32_t printed, int32_t excludeNumber) {
    if (printed <= 0 || LockDocumentArchive()) return std::nullopt;
    std::optional<PrintedNumberHolder> found;
    RecordFile file(KeyRecordSize);
    if (file.OpenRead(platform::FindPathCaseInsensitive(DocArchivePath("KEY", false)))) {
        DocumentKeyRecord key;
        const int32_t count = KeyCountWithoutZeroTail(file);
        for (int32_t r = 1; r < count && !found; ++r) {
            if (!ReadKeyRecord(file, r, key)) break;
            if (key.Stato == 'A' || key.Stato == 'V' || key.Stato == '\0' || key.PartyCode <= 0) continue;
            if (r == excludeNumber || key.NUM_FATT != printed) continue;
            found = PrintedNumberHolder{r, key.DateKey};
        }
    }
    UnlockDocumentArchive();
    return found;
}

int32_t FindDuplicateDocument(int32_t party, int32_t excludeNumber, int32_t day, int32_t month, int32_t year,
                              const std::string& numberText) {
    if (LockDocumentArchive()) return 0;
    int32_t found = 0;
    const bool alphanumeric = DocTypeInSet({5, 6}) && AlphanumericNumbering;
    if (alphanumeric) {
        RecordFile file(HeaderRecordSize);
        if (file.OpenRead(platform::FindPathCaseInsensitive(DocArchivePath("TST", false)))) {
            const std::string wanted = core::UpperText(numberText);
            FileRec_TestFatt2v header;
            for (int32_t r = 0; r < file.Count() && found == 0; ++r) {
                if (!ReadHeaderRecord(file, r, header)) break;
                const Rec_TestFatt2v& h = header.REC;
                if (header.Stato2 == 'A' || header.Stato2 == 'V') continue;
                if (h.NOMECLIFATT == party && core::UpperText(h.ALFN_FATT2) == wanted && h.DGG == day &&
                    h.DMM == month && h.DAA == year && h.NumDoc != excludeNumber) {
                    found = h.NumDoc;
                }
            }
        }
    } else {
        RecordFile file(KeyRecordSize);
        if (file.OpenRead(platform::FindPathCaseInsensitive(DocArchivePath("KEY", false)))) {
            const int32_t dateKey = core::DateKey(day, month, year);
            const bool comparePrinted = DocTypeInSet({5, 6});
            int32_t printed = core::TextToIntDef(core::TrimBlanks(numberText));
            if (printed == 0) printed = 1;
            DocumentKeyRecord key;
            const int32_t count = KeyCountWithoutZeroTail(file);
            for (int32_t r = 0; r < count && found == 0; ++r) {
                if (!ReadKeyRecord(file, r, key)) break;
                if (key.Stato == 'A' || key.Stato == 'V' || key.Stato == '\0') continue;
                if (key.PartyCode != party || key.DateKey != dateKey || key.NumDoc == excludeNumber) continue;
                if (comparePrinted && key.NUM_FATT != printed) continue;
                found = key.NumDoc;
            }
        }
    }
    UnlockDocumentArchive();
    return found;
}

// ---- Register

using register_index::g_xmlRegisterRecordsIndexed;
using register_index::kXmlRegisterLayout;
using register_index::XmlRegisterIndex;

namespace {

// One index per process, for the register open now; the lookups of every thread go through it in turn.
std::mutex g_xmlRegisterIndexLock;
XmlRegisterIndex g_xmlRegisterIndex;

// The same holder in every field the record keeps of it.
bool SameHolderFields(const XmlRegisterRecord& a, const XmlRegisterRecord& b) {
    return a.year == b.year && a.number == b.number && a.series == b.series && a.document == b.document;
}

// Appends the records after the register's first `count` records (over a torn tail a stopped
// workstation may have left) and syncs them; a failure leaves the register as long as it was.
platform::FileResult AppendRecords(platform::RecordFile& file, long long count,
                                   const std::vector<XmlRegisterRecord>& records) {
    std::vector<uint8_t> bytes(records.size() * XmlRegisterRecordSize);
    for (size_t i = 0; i < records.size(); ++i)
        EncodeXmlRegisterRecord(records[i], bytes.data() + i * XmlRegisterRecordSize);
    const long long end = count * static_cast<long long>(XmlRegisterRecordSize);
    platform::FileResult result = file.WriteAt(end, bytes.data(), bytes.size());
    if (result) result = file.Sync();
    if (!result) (void)file.TruncateAt(end);
    return result;
}

// Empties the records at `at` (their names found nowhere after) and syncs them.
platform::FileResult EmptyRecords(platform::RecordFile& file, const std::vector<uint32_t>& at) {
    uint8_t empty[XmlRegisterRecordSize];
    EncodeXmlRegisterRecord(XmlRegisterRecord{}, empty);
    for (uint32_t record : at)
        if (platform::FileResult written = file.WriteAt(
                static_cast<long long>(record) * static_cast<long long>(XmlRegisterRecordSize), empty, sizeof empty);
            !written)
            return written;
    return file.Sync();
}

// The journal of the names given, appended with one record and synced (created, its folder synced first,
// when missing). A torn tail a stopped workstation left is cut off by the append's own count.
platform::FileResult AppendToGivenNames(const XmlRegisterRecord& record) {
    platform::RecordFile file(XmlRegisterRecordSize);
    const std::string path = GetXmlGivenNamesPath();
    platform::FileResult opened = file.Open(path, platform::FileAccess::ReadWrite, platform::FileLocking::Wait);
    if (!opened && opened.Step() == platform::FileStep::Open && opened.Error() == ENOENT)
        opened = file.Open(path, platform::FileAccess::Create, platform::FileLocking::Wait);
    if (!opened) return opened;
    const long long size = file.Size();
    if (size < 0) return platform::FileResult::Failure(platform::FileStep::Read, path, EIO);
    return AppendRecords(file, size / static_cast<long long>(XmlRegisterRecordSize), {record});
}

// The names of the journal this process has read, and how far: the journal only grows, so each lookup
// reads only what was appended since the previous one (a journal shorter than what was read, or another
// company's, is read again from its start). A build costs the same beside a journal of a hundred names and
// of a hundred thousand.
struct GivenNamesRead {
    std::string path;
    long long size = 0;  // bytes read, whole records
    std::unordered_set<std::string> names;
    std::unordered_set<uint64_t> numbers;  // year, series and printed number of each name's document (GivenNumberKey)
};

uint64_t GivenNumberKey(int32_t year, int32_t series, int32_t number) {
    return (uint64_t(uint16_t(year)) << 40) | (uint64_t(uint8_t(series)) << 32) | uint32_t(number);
}
std::mutex g_givenNamesLock;
GivenNamesRead g_givenNames;

// The journal's names brought up to date; false when the journal is there but cannot be read. The caller
// holds g_givenNamesLock.
bool ReadGivenNames() {
    const std::string path = GetXmlGivenNamesPath();
    platform::RecordFile file(XmlRegisterRecordSize);
    const platform::FileResult opened = file.Open(path, platform::FileAccess::Read, platform::FileLocking::Wait);
    if (!opened) {
        if (opened.Step() == platform::FileStep::Open && opened.Error() == ENOENT) {
            g_givenNames = GivenNamesRead{path, 0, {}, {}};
            return true;
        }
        return false;
    }
    const long long size =
        file.Size() / static_cast<long long>(XmlRegisterRecordSize) * static_cast<long long>(XmlRegisterRecordSize);
    if (g_givenNames.path != path || size < g_givenNames.size) g_givenNames = GivenNamesRead{path, 0, {}, {}};
    constexpr long long kBlock = 4096 * static_cast<long long>(XmlRegisterRecordSize);
    std::vector<uint8_t> bytes;
    while (g_givenNames.size < size) {
        const long long length = std::min(kBlock, size - g_givenNames.size);
        bytes.resize(static_cast<size_t>(length));
        if (!file.ReadAt(g_givenNames.size, bytes.data(), bytes.size())) return false;
        for (long long at = 0; at < length; at += static_cast<long long>(XmlRegisterRecordSize)) {
            XmlRegisterRecord record;
            DecodeXmlRegisterRecord(bytes.data() + at, record);
            if (record.name.empty()) continue;
            g_givenNames.names.insert(record.name);
            if (record.number > 0)
                g_givenNames.numbers.insert(GivenNumberKey(record.year, record.series, record.number));
        }
        g_givenNames.size += length;
    }
    return true;
}

// The name on the journal (its record appended and synced) unless it is there already.
platform::FileResult EnsureGivenName(const XmlRegisterRecord& record) {
    {
        const std::lock_guard<std::mutex> hold(g_givenNamesLock);
        if (ReadGivenNames() && g_givenNames.names.count(record.name)) return {};
    }
    return AppendToGivenNames(record);
}

// A name the register does not hold may still have been given (a restore took it out of the register):
// false, told, when it was, or when that cannot be known.
bool TellIfXmlNameGivenBefore(const std::string& name) {
    bool journalUnreadable = false;
    if (!WasXmlFileNameGiven(name, &journalUnreadable)) return true;
    if (journalUnreadable) {
        core::ReportFailure("Registro dei nomi dei file Xml: il nome " + name + " non \xE8 stato registrato: il file " +
                            GetXmlGivenNamesPath() + " dei nomi gi\xE0 dati non \xE8 leggibile");
    } else {
        core::ShowWarning("Nome file duplicato: " + name +
                          " \xE8 gi\xE0 stato dato a una fattura elettronica prima di un ripristino dei dati. "
                          "Il documento in Xml non pu\xF2 essere creato con questo nome: svuotare il "
                          "\"Progressivo File\" per averne uno libero.");
    }
    return false;
}

// The register open for a change under its lock, waited for: the change follows what the user did.
bool OpenRegisterToChange(platform::RecordFile& file) {
    const std::string path = GetXmlRegisterPath();
    return platform::FileExists(path) && file.Open(path, platform::FileAccess::ReadWrite, platform::FileLocking::Wait);
}

// The names pass to new holders (`records`, one for each record at `at`): the new records are appended and
// on the disk before the old ones are emptied, so that a power cut in between leaves each name with its
// old holder (a name's holder is the first record that holds it), never with none. A write that fails
// puts the register back as it was (the old records written again, the new ones cut off) and is told.
bool Rehold(platform::RecordFile& file, long long count, const std::vector<uint32_t>& at,
            const std::vector<XmlRegisterRecord>& records) {
    if (records.empty()) return true;
    std::vector<uint8_t> old(at.size() * XmlRegisterRecordSize);
    platform::FileResult result;
    for (size_t i = 0; i < at.size() && result; ++i)
        result = file.ReadAt(static_cast<long long>(at[i]) * static_cast<long long>(XmlRegisterRecordSize),
                             old.data() + i * XmlRegisterRecordSize, XmlRegisterRecordSize);
    if (result) result = AppendRecords(file, count, records);
    if (result) {
        result = EmptyRecords(file, at);
        if (!result) {
            for (size_t i = 0; i < at.size(); ++i)
                (void)file.WriteAt(static_cast<long long>(at[i]) * static_cast<long long>(XmlRegisterRecordSize),
                                   old.data() + i * XmlRegisterRecordSize, XmlRegisterRecordSize);
            (void)file.TruncateAt(count * static_cast<long long>(XmlRegisterRecordSize));
            (void)file.Sync();
        }
    }
    if (result) return true;
    core::ReportFileFailure(result, "Il registro dei nomi dei file Xml non \xE8 stato aggiornato per il nome " +
                                        records.front().name + (records.size() > 1 ? " e per gli altri" : ""));
    return false;
}

}  // namespace

void EncodeXmlRegisterRecord(const XmlRegisterRecord& record, uint8_t* out) { kXmlRegisterLayout.Encode(record, out); }

void DecodeXmlRegisterRecord(const uint8_t* in, XmlRegisterRecord& record) { kXmlRegisterLayout.Decode(in, record); }

std::vector<platform::FieldInfo> XmlRegisterRecordFields() { return kXmlRegisterLayout.Describe(); }

std::string GetXmlRegisterPath() { return core::BuildPath(core::ServerFolder, kXmlRegisterFileName); }

bool IsSameXmlNameHolder(const XmlRegisterRecord& holder, const XmlRegisterRecord& doc) {
    if (holder.number < 0 || doc.number < 0) return false;
    if (holder.year != doc.year || holder.series != doc.series) return false;
    if (holder.document > 0 && doc.document > 0) return holder.document == doc.document;
    return holder.number == doc.number;
}

// The interchange system rejects a file name it has already received, so a name that belongs to another
// document (or belonged to one deleted since) is refused outright.
void TellXmlNameHeld(const std::string& name, const XmlRegisterRecord& holder) {
    const bool retired = holder.number < 0;
    const int32_t number = retired ? (holder.number == kRetiredUnnumbered ? 0 : -holder.number) : holder.number;
    core::ShowWarning("Nome file duplicato: " + name + " (anno " + std::to_string(holder.year) + " N. doc. " +
                      std::to_string(number) + "/" + std::string(1, GetSeriesLetterOf(holder.series)) +
                      // Two documents may share a printed number: the internal one tells which holds it.
                      (holder.document > 0 && holder.document != number
                           ? ", N. progressivo " + std::to_string(holder.document)
                           : std::string()) +
                      (retired ? ", documento cancellato" : "") +
                      "). Il documento in Xml non pu\xF2 essere creato con questo nome.");
}

std::string GetXmlGivenNamesPath() { return core::BuildPath(core::ServerFolder, kXmlGivenNamesFileName); }

bool WasXmlFileNameGiven(const std::string& rawName, bool* unreadable) {
    const std::string name = NormaliseXmlName(rawName);
    if (name.empty()) return false;
    const std::lock_guard<std::mutex> hold(g_givenNamesLock);
    const bool read = ReadGivenNames();
    if (unreadable) *unreadable = !read;
    return !read || g_givenNames.names.count(name) > 0;
}

bool WasEInvoiceEverCreatedForNumber(int32_t year, int32_t number, int32_t series) {
    if (number <= 0) return false;
    const std::lock_guard<std::mutex> hold(g_givenNamesLock);
    return ReadGivenNames() && g_givenNames.numbers.count(GivenNumberKey(year, series, number)) > 0;
}

std::unordered_set<std::string> XmlFileNamesGiven() {
    const std::lock_guard<std::mutex> hold(g_givenNamesLock);
    (void)ReadGivenNames();
    return g_givenNames.names;
}

bool RegisterXmlFileName(const std::string& rawName, int32_t year, int32_t number, int32_t series, int32_t document) {
    const std::string name = NormaliseXmlName(rawName);
    if (name.empty()) return true;
    const std::string path = GetXmlRegisterPath();

    // The register is shared by every workstation: each open holds an operating-system lock for the
    // whole read-modify-write, and a busy register is retried after short waits.
    platform::RecordFile file;
    static const double kWaits[3] = {0, 0.15, 0.3};
    // A name that cannot be registered is no name the build may give: told with its cause, and the build
    // stops (the user tries again).
    const std::string notRegistered = "Registro dei nomi dei file Xml: il nome " + name + " non \xE8 stato registrato";
    platform::FileResult opened;
    bool missing = false;
    for (double wait : kWaits) {
        if (wait > 0) core::BusyWaitSeconds(wait);
        opened = file.Open(path, platform::FileAccess::ReadWrite, platform::FileLocking::Try);
        if (opened) break;
        // Only a register that is not there is created: a busy or unreadable one keeps its records.
        if (opened.Step() == platform::FileStep::Open && opened.Error() == ENOENT) {
            missing = true;
            break;
        }
    }
    if (!file.IsOpen() && missing) opened = file.Open(path, platform::FileAccess::Create, platform::FileLocking::Try);
    if (!file.IsOpen()) {
        core::ReportFileFailure(opened, notRegistered);
        return false;
    }

    const long long size = file.Size();
    const long long count = size < 0 ? -1 : size / static_cast<long long>(XmlRegisterRecordSize);
    if (count < 0) {
        core::ReportFileFailure(platform::FileResult::Failure(platform::FileStep::Read, path, EIO), notRegistered);
        return false;
    }
    std::optional<XmlRegisterRecord> holder;
    bool read = false;
    const platform::FailureWatch watch;
    {
        const std::lock_guard<std::mutex> hold(g_xmlRegisterIndexLock);
        read = g_xmlRegisterIndex.Update(file, count) && g_xmlRegisterIndex.FindName(file, name, holder);
    }
    if (!read) {
        core::ReportFileFailure(watch.Cause(), notRegistered);
        return false;
    }
    if (holder) {
        if (IsSameXmlNameHolder(*holder, XmlNameHolder(year, number, series, document))) {
            // Registered before, by a run that may have stopped before the journal took it.
            if (const platform::FileResult journaled = EnsureGivenName(*holder); !journaled) {
                core::ReportFileFailure(journaled, notRegistered);
                return false;
            }
            return true;
        }
        TellXmlNameHeld(name, *holder);
        return false;
    }

    XmlRegisterRecord record = XmlNameHolder(year, number, series, document);
    record.name = name;
    // A name the register lost to a restore was given all the same: it is never given a second time.
    if (!TellIfXmlNameGivenBefore(name)) return false;
    // The register, then the journal, each on the disk before the build writes the file that bears the name:
    // a power cut never leaves a file whose name another document could take. A name the register holds
    // and the journal lacks (a stop in between) is put on the journal by its next registration, which comes
    // before any file of that name is placed. A name not registered is no name to build under.
    if (const platform::FileResult written = AppendRecords(file, count, {record}); !written) {
        core::ReportFileFailure(written, notRegistered);
        return false;
    }
    if (const platform::FileResult journaled = AppendToGivenNames(record); !journaled) {
        core::ReportFileFailure(journaled, notRegistered);
        return false;
    }
    return true;
}

bool IsXmlFileNameFreeFor(const std::string& rawName, int32_t year, int32_t number, int32_t series,
                          int32_t document) {
    const std::string name = NormaliseXmlName(rawName);
    if (name.empty()) return true;
    if (const std::optional<XmlRegisterRecord> holder = FindXmlFileNameHolder(name)) {
        if (IsSameXmlNameHolder(*holder, XmlNameHolder(year, number, series, document))) return true;
        TellXmlNameHeld(name, *holder);
        return false;
    }
    return TellIfXmlNameGivenBefore(name);
}

std::string FindRegisteredXmlFileName(int32_t year, int32_t number, int32_t series, int32_t document) {
    const std::vector<XmlRegisterRecord> found =
        FindRegisteredXmlFileNames(XmlNameHolder(year, number, series, document));
    return found.empty() ? std::string() : found.front().name;
}

std::vector<XmlRegisterRecord> FindRegisteredXmlFileNames(const XmlRegisterRecord& holder) {
    std::vector<XmlRegisterRecord> found;
    platform::RecordFile file(XmlRegisterRecordSize);
    if (!file.Open(GetXmlRegisterPath(), platform::FileAccess::Read, platform::FileLocking::Wait)) return found;
    const std::lock_guard<std::mutex> hold(g_xmlRegisterIndexLock);
    if (!g_xmlRegisterIndex.Update(file, file.Count()) || !g_xmlRegisterIndex.FindDocument(file, holder, found))
        found.clear();
    return found;
}

std::optional<XmlRegisterRecord> FindXmlFileNameHolder(const std::string& rawName) {
    const std::string name = NormaliseXmlName(rawName);
    if (name.empty()) return std::nullopt;
    platform::RecordFile file(XmlRegisterRecordSize);
    if (!file.Open(GetXmlRegisterPath(), platform::FileAccess::Read, platform::FileLocking::Wait)) return std::nullopt;
    std::optional<XmlRegisterRecord> holder;
    const std::lock_guard<std::mutex> hold(g_xmlRegisterIndexLock);
    if (!g_xmlRegisterIndex.Update(file, file.Count()) || !g_xmlRegisterIndex.FindName(file, name, holder))
        return std::nullopt;
    return holder;
}

bool IsXmlFileNameRegistered(const std::string& name) { return FindXmlFileNameHolder(name).has_value(); }

namespace {

// The record holding the name in the register open to change, and its number.
std::optional<XmlRegisterRecord> HolderToChange(const platform::RecordFile& file, const std::string& name,
                                                uint32_t& at) {
    std::optional<XmlRegisterRecord> holder;
    const std::lock_guard<std::mutex> hold(g_xmlRegisterIndexLock);
    if (!g_xmlRegisterIndex.Update(file, file.Count()) || !g_xmlRegisterIndex.FindName(file, name, holder, &at))
        return std::nullopt;
    return holder;
}

}  // namespace

XmlRegisterRecord XmlNameHolder(int32_t year, int32_t number, int32_t series, int32_t document) {
    XmlRegisterRecord holder;
    holder.year = static_cast<uint16_t>(year);
    holder.number = number;
    holder.series = static_cast<uint8_t>(series);
    holder.document = document;
    return holder;
}

bool MoveXmlFileName(const std::string& rawName, const XmlRegisterRecord& from, const XmlRegisterRecord& to) {
    const std::string name = NormaliseXmlName(rawName);
    if (name.empty()) return false;
    platform::RecordFile file(XmlRegisterRecordSize);
    if (!OpenRegisterToChange(file)) return false;
    uint32_t at = 0;
    const std::optional<XmlRegisterRecord> holder = HolderToChange(file, name, at);
    if (!holder) return false;
    // Already with `to` (its internal number too, when `to` knows it).
    if (SameHolderFields(*holder, XmlNameHolder(to.year, to.number, to.series,
                                                to.document > 0 ? to.document : holder->document)))
        return true;
    if (!IsSameXmlNameHolder(*holder, from)) return false;
    XmlRegisterRecord moved = to;
    moved.name = name;
    // The same document under another printed number: its internal number stays with the name.
    if (moved.document <= 0) moved.document = holder->document;
    return Rehold(file, file.Count(), {at}, {moved});
}

bool ForEachXmlRegisterRecord(const platform::RecordFile& file,
                              const std::function<bool(uint32_t, const XmlRegisterRecord&)>& visit) {
    constexpr long long kBlock = 4096;
    std::vector<uint8_t> bytes(kBlock * XmlRegisterRecordSize);
    XmlRegisterRecord record;
    const long long count = file.Size() / static_cast<long long>(XmlRegisterRecordSize);
    for (long long first = 0; first < count; first += kBlock) {
        const long long records = std::min(kBlock, count - first);
        if (!file.ReadAt(first * static_cast<long long>(XmlRegisterRecordSize), bytes.data(),
                         size_t(records) * XmlRegisterRecordSize))
            return false;
        for (long long i = 0; i < records; ++i) {
            DecodeXmlRegisterRecord(bytes.data() + i * static_cast<long long>(XmlRegisterRecordSize), record);
            if (!visit(static_cast<uint32_t>(first + i), record)) return true;
        }
    }
    return true;
}

bool FindXmlFileNamesOf(int32_t year, int32_t series, const std::vector<XmlRegisterRecord>& holders,
                        std::vector<XmlRegisterRecord>& names) {
    names.clear();
    platform::RecordFile file(XmlRegisterRecordSize);
    const platform::FileResult opened =
        file.Open(GetXmlRegisterPath(), platform::FileAccess::Read, platform::FileLocking::Wait);
    if (!opened) return opened.Step() == platform::FileStep::Open && opened.Error() == ENOENT;
    const bool read = ForEachXmlRegisterRecord(file, [&](uint32_t, const XmlRegisterRecord& stored) {
        if (stored.name.empty() || stored.number < 0 || stored.year != static_cast<uint16_t>(year) ||
            stored.series != static_cast<uint8_t>(series))
            return true;
        if (holders.empty() || std::any_of(holders.begin(), holders.end(), [&](const XmlRegisterRecord& holder) {
                return IsSameXmlNameHolder(stored, holder);
            }))
            names.push_back(stored);
        return true;
    });
    if (!read) names.clear();
    return read;
}

std::vector<std::string> RetireXmlFileNames(int32_t year, int32_t series, const std::vector<std::string>& names) {
    if (names.empty()) return {};
    platform::RecordFile file(XmlRegisterRecordSize);
    if (!OpenRegisterToChange(file)) return {};
    std::vector<uint32_t> at;
    std::vector<XmlRegisterRecord> retired;
    std::unordered_set<std::string> listed;
    for (const std::string& name : names) listed.insert(NormaliseXmlName(name));
    // The whole register is read: a document may hold more than one name (a name made before its number
    // changed follows it), and deletions are rare.
    const bool read = ForEachXmlRegisterRecord(file, [&](uint32_t record, const XmlRegisterRecord& stored) {
        if (stored.name.empty() || stored.number < 0 || stored.year != static_cast<uint16_t>(year) ||
            stored.series != static_cast<uint8_t>(series) || !listed.count(stored.name))
            return true;
        at.push_back(record);
        XmlRegisterRecord gone = stored;
        gone.number = stored.number > 0 ? -stored.number : kRetiredUnnumbered;
        retired.push_back(gone);
        return true;
    });
    if (!read) {
        core::ReportFailure("Registro dei nomi dei file Xml \"" + file.Path() +
                            "\" non leggibile: i nomi dei file dei documenti cancellati non sono stati aggiornati.");
        return {};
    }
    if (!Rehold(file, file.Count(), at, retired)) return {};
    std::vector<std::string> done;
    for (const XmlRegisterRecord& r : retired) done.push_back(r.name);
    return done;
}

long long XmlRegisterRecordsIndexed() { return g_xmlRegisterRecordsIndexed.load(); }

namespace {

// Best-effort; true when a copy was written. The index stays as it was: the close forgets it next.
bool KeepXmlRegisterIndexCopy() {
    std::string path;
    platform::FileState state;
    {
        // Nothing to write is seen before anything is waited for: no record indexed, or the copy on disk
        // standing for the register as it is.
        const std::lock_guard<std::mutex> hold(g_xmlRegisterIndexLock);
        path = g_xmlRegisterIndex.Path();
        if (path.empty() || !platform::StateOf(platform::file_detail::SystemPath(path), state) ||
            !g_xmlRegisterIndex.HasNewToKeep(state))
            return false;
    }
    // Settled first (a tick or two after the session's last name), then read again under the register's
    // shared lock, which keeps every workstation's writing out while the copy is made.
    const int64_t granularity = platform::TimestampGranularityNs();
    if (!platform::WaitUntilSettled(state, granularity, 50'000'000)) return false;
    platform::RecordFile file(XmlRegisterRecordSize);
    if (!file.Open(path, platform::FileAccess::Read, platform::FileLocking::Try)) return false;
    const int64_t began = platform::WallClockNs();
    if (!file.State(state)) return false;
    const std::lock_guard<std::mutex> hold(g_xmlRegisterIndexLock);
    return g_xmlRegisterIndex.KeepCopy(file, state, began, granularity);
}

}  // namespace

bool CloseXmlRegisterIndex() {
    const bool kept = KeepXmlRegisterIndexCopy();
    const std::lock_guard<std::mutex> hold(g_xmlRegisterIndexLock);
    g_xmlRegisterIndex.Forget();
    return kept;
}

// ---- Progressives

std::string BuildXmlFileProgressive(int variant) {
    int64_t y = CurrentDocumentYear;
    if (variant >= 2) y = y + 36 - variant;
    const int64_t yearPart = ((y % 59) + 59) % 59;
    const int64_t v = yearPart * 1000000 + (GetCurrentSeries() % 20) * 50000 + CurrentDocumentHeader.REC.NUM_FATT;
    return XmlProgressiveText(v < 0 ? -v : v);
}

std::string XmlProgressiveText(int64_t value) {
    std::string out;
    for (int i = 0; i < 5; ++i) {
        const int digit = static_cast<int>(value % 36);
        out += static_cast<char>(digit < 10 ? '0' + digit : 'A' + digit - 10);
        value /= 36;
    }
    return out;
}

std::string BuildXmlTransmissionProgressive(const std::string& text) {
    std::string t = core::TrimBlanks(text);
    if (t.empty()) return BuildXmlFileProgressive(0);
    while (t.size() <= 9) t += t;
    auto part = [&t](size_t from, size_t length) { return from < t.size() ? t.substr(from, length) : std::string(); };
    return core::ComputeCheckChar(part(0, 3)) + core::ComputeCheckChar(part(3, 4)) +
           core::ComputeCheckChar(part(7, 30)) + BuildXmlFileProgressive(0);
}

}  // namespace documents
