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

namespace {

// Records read into an index (not taken from a copy), since the process started.
std::atomic<long long> g_xmlRegisterRecordsIndexed{0};

using X = XmlRegisterRecord;
constexpr auto kXmlRegisterLayout = platform::MakeRecordLayout<X, XmlRegisterRecordSize>(
    platform::Scalar<&X::year>{0, "year"}, platform::Scalar<&X::number>{2, "number"},
    platform::Scalar<&X::series>{6, "series"}, platform::Counted<&X::name, XmlRegisterNameMax>{7, "name"},
    platform::Scalar<&X::document>{32, "document"}, platform::Region{36, XmlRegisterRecordSize - 36, "reserved"});
static_assert(kXmlRegisterLayout.WellFormed());

// Record numbers by a 64-bit key (open addressing), made in one pass without an allocation per record:
// the first build of a session indexes the whole register. 32 bits of each key are kept, in tables no
// larger than a fair load needs (the fresh pages of a large index cost more than reading the register):
// a record under a key that only shares those bits is among those `ForEach` gives, and every record
// given is read again and compared by the caller.
class RecordsByKey {
public:
    // Empty, for the records from `first` on (those before it are indexed elsewhere).
    void Clear(uint32_t first = 0) {
        m_keys.clear();
        m_slots.clear();
        m_first = first;
    }
    // Room for `records` records; a register that grew by a few records since the last lookup does not
    // move the whole table to new memory each time: the room at least doubles.
    void Reserve(size_t records) {
        if (records > m_keys.capacity()) m_keys.reserve(std::max(records, m_keys.capacity() * 2));
    }
    // The key of the next record.
    void Add(uint64_t key) {
        m_keys.push_back(Narrow(key));
        if (m_keys.size() * 5 > m_slots.size() * 4)
            Rehash();
        else
            Place(static_cast<uint32_t>(m_keys.size() - 1));
    }
    // `visit` receives every record added under `key`.
    template <typename Visit>
    void ForEach(uint64_t wide, Visit&& visit) const {
        if (m_slots.empty()) return;
        const uint32_t key = Narrow(wide);
        const size_t mask = m_slots.size() - 1;
        for (size_t i = Mix(key) & mask; m_slots[i] != 0; i = (i + 1) & mask)
            if (m_keys[m_slots[i] - 1] == key) visit(m_first + m_slots[i] - 1);
    }

    // The first record indexed here, and the keys of the records from it on, in their order.
    uint32_t First() const { return m_first; }
    const uint32_t* Keys() const { return m_keys.data(); }
    size_t Size() const { return m_keys.size(); }
    // The 32 bits of a key that are kept.
    static uint32_t Narrow(uint64_t key) {
        key *= 0x9E3779B97F4A7C15ull;
        return static_cast<uint32_t>(key >> 32);
    }

private:
    static size_t Mix(uint32_t key) { return static_cast<size_t>(key); }
    void Place(uint32_t record) {
        const size_t mask = m_slots.size() - 1;
        size_t i = Mix(m_keys[record]) & mask;
        while (m_slots[i] != 0) i = (i + 1) & mask;
        m_slots[i] = record + 1;
    }
    // A table at most four fifths full.
    void Rehash() {
        size_t size = 1024;
        while (size * 4 < m_keys.capacity() * 5 || size < m_keys.size() * 2) size *= 2;
        platform::AssignZeroes(m_slots, size);
        for (uint32_t r = 0; r < m_keys.size(); ++r) Place(r);
    }
    std::vector<uint32_t, platform::LargeTableAllocator<uint32_t>> m_keys;   // per record from m_first
    std::vector<uint32_t, platform::LargeTableAllocator<uint32_t>> m_slots;  // index in m_keys + 1; 0: free
    uint32_t m_first = 0;
};

// A record's name key (narrowed) and its number, as a copy of the index keeps them: sorted by key, in
// blocks of a page, so that a lookup reads and checks only the block or two its key falls in.
struct KeyedRecord {
    uint32_t key;
    uint32_t record;
    bool operator<(const KeyedRecord& o) const { return key != o.key ? key < o.key : record < o.record; }
};
static_assert(sizeof(KeyedRecord) == 8);
struct KeyedRecordPages {
    using Entry = KeyedRecord;
    static uint32_t Key(const KeyedRecord& keyed) { return keyed.key; }
};
using KeptKeys = platform::PagedCopy<KeyedRecordPages>;

// What this process knows of a register: where each name and each document of its first `covered`
// records stands, and the first and the last of those records as read, which tell that the file is still
// the one the index was made from. The register only grows at its end (a record per e-invoice, from any
// workstation), so a lookup reads only the records added since the previous one: a build costs the same
// with a hundred names registered and with a hundred thousand. Every record the index points to is read
// again and compared before it is answered.
class XmlRegisterIndex {
public:
    // The index brought up to the register's first `count` records (made again when the file is no
    // longer the one it was made from). False when a block cannot be read.
    bool Update(const platform::RecordFile& file, long long count) {
        if (file.Path() != m_path || count < m_covered || !StillTheSame(file)) {
            Reset(file.Path());
            // A process's first look at the register: the copy the last one left, when it still holds.
            if (!m_copyRefused && TakeCopy(file, count)) return true;
        }
        // The documents' index follows the names' only where it was made with them (an index taken from a
        // copy holds the names alone: a build looks names up, the documents are asked for on a deletion).
        const bool documents = m_byDocument.Size() == static_cast<size_t>(m_covered);
        m_byName.Reserve(static_cast<size_t>(count - m_byName.First()));
        if (documents) m_byDocument.Reserve(static_cast<size_t>(count));
        const bool read = ForEachRecord(file, m_covered, count, [&](long long record, const uint8_t* at,
                                                                    const XmlRegisterRecord& stored) {
            m_byName.Add(std::hash<std::string>{}(stored.name));
            if (documents) m_byDocument.Add(DocumentKey(stored.year, stored.number, stored.series));
            if (record == 0) std::memcpy(m_first.data(), at, XmlRegisterRecordSize);
            if (record == count - 1) std::memcpy(m_last.data(), at, XmlRegisterRecordSize);
        });
        if (!read) return false;
        m_covered = count;
        return true;
    }

    // The first record holding the name into `found` (none when the register has none). A block of the
    // copy found damaged is refused before anything in it is used: the copy is dropped and the register
    // indexed as on a first look without it. False when the register cannot be read.
    // `at`, when given, receives the record's number.
    bool FindName(const platform::RecordFile& file, const std::string& name, std::optional<XmlRegisterRecord>& found,
                  uint32_t* at = nullptr) {
        const uint64_t key = std::hash<std::string>{}(name);
        const auto matches = [&](const XmlRegisterRecord& stored) { return stored.name == name; };
        bool intact = true;
        found = First(
            file,
            [&](auto&& visit) {
                intact = ForEachKeptRecord(RecordsByKey::Narrow(key), visit);
                if (intact) m_byName.ForEach(key, visit);
            },
            matches, at);
        if (intact) return true;
        const long long count = m_covered;
        m_copyRefused = true;
        Reset(m_path);
        if (!Update(file, count)) return false;
        found = First(
            file, [&](auto&& visit) { m_byName.ForEach(key, visit); }, matches, at);
        return true;
    }
    // Every record holding a name for the document (IsSameXmlNameHolder; a retired holder by its own
    // fields), in the register's order; false when the register cannot be read.
    bool FindDocument(const platform::RecordFile& file, const XmlRegisterRecord& holder,
                      std::vector<XmlRegisterRecord>& found) {
        found.clear();
        if (!CatchUpDocuments(file)) return false;
        const uint64_t key = DocumentKey(holder.year, holder.number, holder.series);
        std::vector<uint32_t> records;
        m_byDocument.ForEach(key, [&](uint32_t record) { records.push_back(record); });
        std::sort(records.begin(), records.end());
        uint8_t bytes[XmlRegisterRecordSize];
        XmlRegisterRecord stored;
        for (const uint32_t record : records) {
            if (!file.ReadAt(static_cast<long long>(record) * static_cast<long long>(XmlRegisterRecordSize), bytes,
                             sizeof bytes))
                return false;
            DecodeXmlRegisterRecord(bytes, stored);
            // An emptied record keeps no document's name.
            if (stored.name.empty() || stored.number != holder.number) continue;
            if (holder.number < 0 ? SameRetired(stored, holder) : IsSameXmlNameHolder(stored, holder))
                found.push_back(stored);
        }
        return true;
    }

    // Keeps the index on disk beside the register `file` (open, under its shared lock) for the next
    // start, when it covers the whole register in a settled state. True when a copy was written.
    bool KeepCopy(const platform::RecordFile& file, const platform::FileState& state, int64_t began,
                  int64_t granularity) {
        if (file.Path() != m_path || !HasNewToKeep(state)) return false;
        if (!platform::Settled(state, began, granularity)) return false;
        if (!Update(file, state.size / static_cast<long long>(XmlRegisterRecordSize)) || m_covered == 0) return false;
        // Every record's key, sorted: those of the copy taken (each block checked) and those indexed since.
        std::vector<KeyedRecord> keyed(static_cast<size_t>(m_covered));
        const size_t kept = m_byName.First();
        if (!m_kept.ReadAll(keyed.data())) return false;
        // The copy read is closed before its successor replaces it (a shared folder may refuse to replace a
        // file held open); a lookup after this would find it unreadable and index the register again.
        m_kept.CloseFile();
        for (size_t i = 0; i < m_byName.Size(); ++i)
            keyed[kept + i] = {m_byName.Keys()[i], static_cast<uint32_t>(kept + i)};
        std::sort(keyed.begin(), keyed.end());
        const auto covered = static_cast<uint64_t>(m_covered);
        const uint64_t blocks = KeptKeys::PagesFor(covered);
        platform::CopyWriter body;
        body.Reserve(160 + 2 * XmlRegisterRecordSize + blocks * 12 + m_path.size());
        body.Put(state);
        body.Put(began);
        body.Put(granularity);
        body.Put(HashProbe());
        body.Put(covered);
        body.Put(static_cast<uint64_t>(m_path.size()));
        body.PutBytes(m_first.data(), m_first.size());
        body.PutBytes(m_last.data(), m_last.size());
        body.Put(blocks);
        KeptKeys::PutIndex(body, keyed.data(), keyed.size());
        body.PutBytes(m_path.data(), m_path.size());
        if (!platform::WriteDerivedCopy(CopyPath(m_path), kCopyKind, body.Bytes(), KeptKeys::Tail(keyed.data(), keyed.size())))
            return false;
        m_copied = state;
        return true;
    }

    const std::string& Path() const { return m_path; }
    // Whether a copy of the index would tell the next start more than the copy on disk, the register's
    // state being `state`: records were indexed, and the copy on disk stands for another state.
    bool HasNewToKeep(const platform::FileState& state) const { return m_covered > 0 && !(state == m_copied); }

    // Nothing known of any register (the program's close).
    void Forget() { Reset({}); }

    // "<register>.indice~": a name of the program's own, which backups leave out.
    // The copy's name as the system spells it, as the copies' reading and writing take it.
    static std::string CopyPath(const std::string& path) { return platform::file_detail::SystemPath(path + ".indice~"); }

private:
    static constexpr std::string_view kCopyKind = "XmlKeyed";

    // The copy of the index a process left, taken when it was made from this very register as it is
    // now: the same device and inode, size and times (settled when the copy was made, so any write since
    // shows), and its first and last records the same bytes. A copy of another register, of a shorter
    // or longer one, or cut short is not taken (the register is indexed as on any first look). Like the
    // index made here, it only sends a lookup to records that are read again and compared: a name it does
    // not hold is one the register in that state does not hold. Only its body is read now (the state,
    // the first key and the checksum of each block): the records' keys stay on disk, and a lookup reads
    // and checks the block or two its key falls in.
    bool TakeCopy(const platform::RecordFile& file, long long count) {
        platform::FileState now;
        auto opened = std::make_unique<platform::DerivedCopyReader>();
        platform::DerivedCopyReader& read = *opened;
        if (count <= 0 || !file.State(now) || !read.Open(CopyPath(file.Path()), kCopyKind, size_t{64} << 20))
            return false;
        platform::FileState recorded;
        int64_t began = 0, granularity = 0;
        uint64_t probe = 0, covered = 0, pathLength = 0, blocks = 0;
        std::array<uint8_t, XmlRegisterRecordSize> first{}, last{};
        if (!read.Take(recorded) || !read.Take(began) || !read.Take(granularity) || !read.Take(probe) ||
            probe != HashProbe() || !read.Take(covered) || !read.Take(pathLength) ||
            !read.Read(first.data(), first.size()) || !read.Read(last.data(), last.size()) || !read.Take(blocks))
            return false;
        if (!(recorded == now) || covered != static_cast<uint64_t>(count) || covered > UINT32_MAX ||
            !platform::Settled(recorded, began, std::max(granularity, platform::TimestampGranularityNs())))
            return false;
        KeptKeys keys;
        if (!keys.TakeRest(std::move(opened), covered, blocks, pathLength, file.Path())) return false;
        if (!SameRecord(file, 0, first) || !SameRecord(file, count - 1, last)) return false;
        m_kept = std::move(keys);
        m_byName.Clear(static_cast<uint32_t>(covered));
        m_byDocument.Clear();
        m_first = first;
        m_last = last;
        m_covered = count;
        m_copied = recorded;
        return true;
    }

    // `visit` receives every record of the copy taken whose key is `key`, from the blocks that may hold
    // it, each checked before it is used. False when one cannot be read or is damaged.
    template <typename Visit>
    bool ForEachKeptRecord(uint32_t key, Visit&& visit) {
        const size_t kept = m_byName.First();
        return m_kept.ForEach(key, [&](const KeyedRecord& keyed) {
            if (keyed.record < kept) visit(keyed.record);
        });
    }

    // The hash of a fixed name: a copy made by a program whose hash of names differs (another build of
    // the standard library) holds keys that say nothing to this one.
    static uint64_t HashProbe() { return std::hash<std::string>{}("IT01234567890_PROVA"); }

    // The documents' index brought up to the names' (read from the records it lacks). False when a
    // block cannot be read.
    bool CatchUpDocuments(const platform::RecordFile& file) {
        m_byDocument.Reserve(static_cast<size_t>(m_covered));
        return ForEachRecord(file, static_cast<long long>(m_byDocument.Size()), m_covered,
                             [&](long long, const uint8_t*, const XmlRegisterRecord& stored) {
                                 m_byDocument.Add(DocumentKey(stored.year, stored.number, stored.series));
                             });
    }

    // `visit` receives the records `from` to `to` (excluded) of the register, read in blocks: their number,
    // their bytes and their fields. False (the index forgotten) when a block cannot be read.
    template <typename Visit>
    bool ForEachRecord(const platform::RecordFile& file, long long from, long long to, Visit&& visit) {
        constexpr long long kBlockRecords = 512;
        std::vector<uint8_t> block;
        XmlRegisterRecord stored;
        for (long long first = from; first < to; first += kBlockRecords) {
            const long long records = std::min(kBlockRecords, to - first);
            block.resize(static_cast<size_t>(records) * XmlRegisterRecordSize);
            if (!file.ReadAt(first * static_cast<long long>(XmlRegisterRecordSize), block.data(), block.size())) {
                Reset({});
                return false;
            }
            for (long long i = 0; i < records; ++i) {
                const uint8_t* at = block.data() + i * static_cast<long long>(XmlRegisterRecordSize);
                DecodeXmlRegisterRecord(at, stored);
                visit(first + i, at, stored);
            }
            g_xmlRegisterRecordsIndexed += records;
        }
        return true;
    }

    // A retired holder asked for by its retired number: any document's of that year and series.
    static bool SameRetired(const XmlRegisterRecord& stored, const XmlRegisterRecord& holder) {
        return stored.year == holder.year && stored.series == holder.series && stored.number == holder.number;
    }

    static uint64_t DocumentKey(uint16_t year, int32_t number, uint8_t series) {
        return (uint64_t{year} << 40) | (uint64_t{series} << 32) | static_cast<uint32_t>(number);
    }

    void Reset(const std::string& path) {
        if (path != m_path) m_copyRefused = false;
        m_path = path;
        m_covered = 0;
        m_copied = {};
        m_byName.Clear();
        m_byDocument.Clear();
        m_kept.Drop();
    }

    bool SameRecord(const platform::RecordFile& file, long long record, const std::array<uint8_t, XmlRegisterRecordSize>& kept) const {
        std::array<uint8_t, XmlRegisterRecordSize> now{};
        return file.ReadAt(record * static_cast<long long>(XmlRegisterRecordSize), now.data(), now.size()) &&
               now == kept;
    }

    bool StillTheSame(const platform::RecordFile& file) const {
        return m_covered == 0 || (SameRecord(file, 0, m_first) && SameRecord(file, m_covered - 1, m_last));
    }

    // The first record that `candidates` gives (through the visitor it is handed) and that `matches`,
    // read again from the register.
    template <typename Candidates, typename Matches>
    std::optional<XmlRegisterRecord> First(const platform::RecordFile& file, Candidates&& candidates, Matches&& matches,
                                           uint32_t* at = nullptr) const {
        std::optional<XmlRegisterRecord> found;
        uint32_t foundAt = 0;
        uint8_t bytes[XmlRegisterRecordSize];
        XmlRegisterRecord stored;
        candidates([&](uint32_t record) {
            if (found && record > foundAt) return;
            if (!file.ReadAt(static_cast<long long>(record) * static_cast<long long>(XmlRegisterRecordSize), bytes,
                             sizeof bytes))
                return;
            DecodeXmlRegisterRecord(bytes, stored);
            if (!matches(stored)) return;
            found = stored;
            foundAt = record;
        });
        if (at) *at = foundAt;
        return found;
    }

    std::string m_path;
    long long m_covered = 0;
    std::array<uint8_t, XmlRegisterRecordSize> m_first{}, m_last{};
    // The names of the first `m_byName.First()` records are those of the copy taken: its body's first key
    // and checksum of each block, its tail left on disk; the later records' are in `m_byName`.
    RecordsByKey m_byName, m_byDocument;
    KeptKeys m_kept;
    bool m_copyRefused = false;    // a damaged block met: the copy of this register is not taken again
    platform::FileState m_copied;  // the register's state the copy on disk describes
};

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
