#include "documents/document_list.h"

#include <algorithm>
#include <cerrno>
#include <vector>

#include "documents/document_records.h"
#include "documents/document_store.h"
#include "documents/document_types.h"
#include "documents/stored_document.h"
#include "archives/field_values.h"
#include "archives/predefined_fields.h"
#include "core/command_failure.h"
#include "core/dates.h"
#include "core/last_values.h"
#include "core/number_text.h"
#include "core/program_values.h"
#include "core/system_settings.h"
#include "core/text_lists.h"

namespace documents {

namespace {

int SeriesIndexOfLetter(char letter) { return std::clamp(letter - 'A', 0, 11); }

// A file of the archive that is there but could not be read stops the list, told with its file and its
// cause: a list never leaves out, without a word, documents it could not read.
bool StopUnread(const platform::FileResult& failure) {
    core::ReportFileFailure(failure, "Nella lettura dell'elenco dei documenti");
    return false;
}
// Opens one of the archive's files for a list: true when it is open; false with `stop` set (told) when it is
// there but could not be opened, without it when it is not there (no documents to list from it).
bool OpenForList(RecordFile& file, const std::string& extension, bool& stop) {
    const platform::FileResult opened = file.OpenRead(DocArchivePath(extension, false));
    if (opened) return true;
    if (opened.Error() != ENOENT) stop = !StopUnread(opened);
    return false;
}

// Reads the headers of the listed documents of one year and series from their open header file in
// runs of neighbouring records: one read for each run instead of one for each header. A year's list
// names its header records nearly all, one after the other, and a read of each record alone cost four
// times the reading of the whole file.
class ListedHeaders {
public:
    ListedHeaders(const RecordFile& file, int32_t year, int series)
        : m_file(file), m_year(year), m_series(series), m_count(file.Count()) {}

    // True when the entry's header is one of this file's records.
    bool Holds(const DocumentListEntry& e) const {
        return e.Year == m_year && e.SeriesIndex == m_series && e.HeaderRecord >= 0 && e.HeaderRecord < m_count;
    }

    // The stored bytes of the header of `e` (one of Holds), HeaderRecordSize of them; null when they
    // could not be read. A run starts at `e` and takes the listed records that follow it in the list,
    // while each is close after the one before.
    const uint8_t* Bytes(const DocumentListEntry& e) {
        const int32_t record = e.HeaderRecord;
        if (record >= m_first && record < m_first + m_held) return At(record);
        int32_t last = record;
        for (const DocumentListEntry* next = e.Next; next; next = next->Next) {
            if (!Holds(*next)) continue;
            const int32_t r = next->HeaderRecord;
            if (r <= last || r > last + kLargestGap || r - record >= kLongestRun) break;
            last = r;
        }
        m_first = record;
        m_held = last - record + 1;
        m_bytes.resize(static_cast<size_t>(m_held) * HeaderRecordSize);
        if (m_held > 1 && m_file.ReadMany(record, m_held, m_bytes.data())) return At(record);
        // A run that could not be read whole is read record by record, as each header alone is.
        m_failure = m_file.Read(record, m_bytes.data());
        m_held = m_failure ? 1 : 0;
        return m_held == 1 ? At(record) : nullptr;
    }
    // Why the last header asked for could not be read.
    const platform::FileResult& Failure() const { return m_failure; }

private:
    static constexpr int32_t kLongestRun = 64;  // records (320 KB)
    static constexpr int32_t kLargestGap = 8;   // a run reads up to 7 unlisted records between two listed

    const uint8_t* At(int32_t record) const {
        return m_bytes.data() + static_cast<size_t>(record - m_first) * HeaderRecordSize;
    }

    const RecordFile& m_file;
    int32_t m_year;
    int m_series;
    int32_t m_count;
    int32_t m_first = 0, m_held = 0;
    std::vector<uint8_t> m_bytes;
    platform::FileResult m_failure;
};

// False when an archive could not be locked or read: the list stops there, not whole.
bool CollectOneSeries(DocumentListEntry*& list, int32_t firstNumber, int32_t lastNumber, int32_t firstDateKey,
                      int32_t lastDateKey, int printedFilter, int transferredFilter, int unloadedFilter,
                      int32_t firstYear, int32_t lastYear, bool withCreditFlags) {
    const int series = GetCurrentSeries();
    const bool sales = IsSalesDocType();
    std::vector<uint8_t> keys;
    for (int32_t year = firstYear; year <= lastYear; ++year) {
        CurrentDocumentYear = year;
        ArchiveLock lock(true, false);
        if (lock.Failed()) return false;
        RecordFile file(KeyRecordSize);
        bool stop = false;
        if (OpenForList(file, "KEY", stop)) {
            const int32_t last = std::min(KeyCountWithoutZeroTail(file) - 1, lastNumber);
            const int32_t first = std::max(firstNumber, 0);
            // One read for the whole range: summaries scan every document.
            if (last >= first) {
                keys.resize(static_cast<size_t>(last - first + 1) * KeyRecordSize);
                if (const platform::FileResult read = file.ReadMany(first, last - first + 1, keys.data()); !read)
                    return StopUnread(read);
                DocumentKeyRecord key;
                for (int32_t n = last; n >= first; --n) {
                    DecodeKeyRecordForList(keys.data() + static_cast<size_t>(n - first) * KeyRecordSize, key);
                    // Free, or a key a stopped save left: no document to list (the check tells the latter).
                    if (!KeyHoldsSavedDocument(key, false, n)) continue;
                    if (key.DateKey < firstDateKey || key.DateKey > lastDateKey) continue;
                    if (!core::PassesFlagFilter(printedFilter, key.Stampato != 0) ||
                        !core::PassesFlagFilter(transferredFilter, key.Trasferito != 0) ||
                        !core::PassesFlagFilter(unloadedFilter, key.Scaricato != 0))
                        continue;
                    list = new DocumentListEntry{key.NumDoc, series, year, key.HeaderRecord, key.FirstLineRecord,
                                                 false, sales, list};
                }
            }
            file.Close();
        }
        if (stop) return false;
        if (!withCreditFlags) continue;
        // Read under the same lock as the keys: the headers of the keys listed, not of a later save.
        RecordFile headers(HeaderRecordSize);
        if (!OpenForList(headers, "TST", stop)) {
            if (stop) return false;
            continue;
        }
        ListedHeaders listed(headers, year, series);
        for (DocumentListEntry* e = list; e; e = e->Next) {
            if (!listed.Holds(*e)) continue;
            // Only the credit-note byte is needed: no need to decode the whole header.
            const uint8_t* header = listed.Bytes(*e);
            if (!header) return StopUnread(listed.Failure());
            e->CreditNote = header[256] != 0;
        }
    }
    return true;
}

}  // namespace

bool CollectDocuments(DocumentListEntry*& list, int32_t firstNumber, int32_t lastNumber, int32_t firstDateKey,
                      int32_t lastDateKey, int printedFilter, int transferredFilter, int unloadedFilter,
                      int32_t firstYear, int32_t lastYear, bool withCreditFlags, bool clearFirst,
                      const std::string& seriesLetters) {
    if (clearFirst) FreeDocumentList(list);
    if (seriesLetters.empty())
        return CollectOneSeries(list, firstNumber, lastNumber, firstDateKey, lastDateKey, printedFilter,
                                transferredFilter, unloadedFilter, firstYear, lastYear, withCreditFlags);
    for (char letter : seriesLetters) {
        SetCurrentSeries(SeriesIndexOfLetter(letter));
        if (!CollectOneSeries(list, firstNumber, lastNumber, firstDateKey, lastDateKey, printedFilter,
                              transferredFilter, unloadedFilter, firstYear, lastYear, withCreditFlags))
            return false;
    }
    return true;
}

void FreeDocumentList(DocumentListEntry*& list) {
    while (list) {
        DocumentListEntry* next = list->Next;
        delete list;
        list = next;
    }
}

bool ForEachListedHeader(DocumentListEntry* list, int32_t firstYear, int32_t lastYear,
                         const std::string& seriesLetters,
                         const std::function<void(DocumentListEntry&, int32_t, int)>& visit, int summaryTexts) {
    for (char letter : seriesLetters) {
        const int series = SeriesIndexOfLetter(letter);
        SetCurrentSeries(series);
        for (int32_t year = firstYear; year <= lastYear; ++year) {
            CurrentDocumentYear = year;
            ArchiveLock lock(true, false);
            if (lock.Failed()) return false;
            RecordFile headers(HeaderRecordSize);
            bool stop = false;
            if (OpenForList(headers, "TST", stop)) {
                ListedHeaders listed(headers, year, series);
                for (DocumentListEntry* e = list; e; e = e->Next) {
                    if (!listed.Holds(*e)) continue;
                    const uint8_t* header = listed.Bytes(*e);
                    if (!header) return StopUnread(listed.Failure());
                    if (summaryTexts >= 0) DecodeSummaryHeaderFields(header, CurrentDocumentHeader, summaryTexts);
                    else DecodeHeaderRecord(header, CurrentDocumentHeader);
                    visit(*e, year, series);
                }
                headers.Close();
            }
            if (stop) return false;
        }
    }
    return true;
}

bool LoadLinesOfDocumentList(const DocumentListEntry* list, int32_t firstYear, int32_t lastYear,
                             const std::string& seriesLetters) {
    FreeDocumentLines();
    uint8_t buffer[LineRecordSize];
    FileRec_DettFatt2v record;
    for (char letter : seriesLetters) {
        const int series = SeriesIndexOfLetter(letter);
        SetCurrentSeries(series);
        for (int32_t year = firstYear; year <= lastYear; ++year) {
            CurrentDocumentYear = year;
            // The lines of the headers listed, never of a save under way.
            ArchiveLock lock(true, false);
            if (lock.Failed()) return false;
            RecordFile file(LineRecordSize);
            bool stop = false;
            if (!OpenForList(file, "DTT", stop)) {
                if (stop) return false;
                continue;
            }
            const int32_t count = file.Count();
            for (const DocumentListEntry* e = list; e; e = e->Next) {
                if (e->Year != year || e->SeriesIndex != series) continue;
                int32_t steps = 0;
                for (int32_t r = e->FirstLineRecord; r >= 0 && r < std::min(count, NoRecord) && steps < count;
                     ++steps) {
                    if (const platform::FileResult read = file.Read(r, buffer); !read) return StopUnread(read);
                    DecodeLineRecord(buffer, record);
                    ARTC* node = new ARTC;
                    InitDocumentLine(*node);
                    node->REC = std::move(record.REC_F);
                    node->Importo3 = e->NumDoc;
                    node->Peso3 = e->SeriesIndex;
                    node->ecNdoc = e->NumDoc;
                    node->ecAnno = year;
                    if (e->CreditNote) node->REC.QTA1 = -node->REC.QTA1;
                    AppendDocumentLine(node);
                    r = record.NREC_SUCC;
                }
            }
        }
    }
    return true;
}

}  // namespace documents
