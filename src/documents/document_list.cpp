#include "documents/document_list.h"

#include <algorithm>
#include <vector>

#include "documents/document_records.h"
#include "documents/document_store.h"
#include "documents/document_types.h"
#include "archives/field_values.h"
#include "archives/predefined_fields.h"
#include "core/dates.h"
#include "core/last_values.h"
#include "core/number_text.h"
#include "core/program_values.h"
#include "core/system_settings.h"
#include "core/text_lists.h"

namespace documents {

namespace {

int SeriesIndexOfLetter(char letter) { return std::clamp(letter - 'A', 0, 11); }

void CollectOneSeries(DocumentListEntry*& list, int32_t firstNumber, int32_t lastNumber, int32_t firstDateKey,
                      int32_t lastDateKey, int printedFilter, int transferredFilter, int unloadedFilter,
                      int32_t firstYear, int32_t lastYear, bool withCreditFlags) {
    const int series = GetCurrentSeries();
    const bool sales = IsSalesDocType();
    std::vector<uint8_t> keys;
    for (int32_t year = firstYear; year <= lastYear; ++year) {
        CurrentDocumentYear = year;
        if (LockDocumentArchive()) continue;
        RecordFile file(KeyRecordSize);
        if (file.OpenRead(DocArchivePath("KEY", false))) {
            const int32_t last = std::min(file.Count() - 1, lastNumber);
            const int32_t first = std::max(firstNumber, 0);
            // One read for the whole range: summaries scan every document.
            if (last >= first) {
                keys.resize(static_cast<size_t>(last - first + 1) * KeyRecordSize);
                if (file.ReadMany(first, last - first + 1, keys.data())) {
                    DocumentKeyRecord key;
                    for (int32_t n = last; n >= first; --n) {
                        DecodeKeyRecord(keys.data() + static_cast<size_t>(n - first) * KeyRecordSize, key);
                        if (key.PartyCode < 0 || key.Stato == 'A' || key.Stato == 'V') continue;
                        if (key.DateKey < firstDateKey || key.DateKey > lastDateKey) continue;
                        if (!core::PassesFlagFilter(printedFilter, key.Stampato != 0) ||
                            !core::PassesFlagFilter(transferredFilter, key.Trasferito != 0) ||
                            !core::PassesFlagFilter(unloadedFilter, key.Scaricato != 0))
                            continue;
                        list = new DocumentListEntry{key.NumDoc, series, year, key.HeaderRecord, key.FirstLineRecord,
                                                     false, sales, list};
                    }
                }
            }
            file.Close();
        }
        UnlockDocumentArchive();
        if (!withCreditFlags) continue;
        RecordFile headers(HeaderRecordSize);
        if (!headers.OpenRead(DocArchivePath("TST", false))) continue;
        const int32_t count = headers.Count();
        uint8_t buffer[HeaderRecordSize];
        for (DocumentListEntry* e = list; e; e = e->Next) {
            if (e->Year != year || e->SeriesIndex != series || e->HeaderRecord < 0 || e->HeaderRecord >= count)
                continue;
            // Only the credit-note byte is needed: no need to decode the whole header.
            if (headers.Read(e->HeaderRecord, buffer)) e->CreditNote = buffer[256] != 0;
        }
    }
}

}  // namespace

void CollectDocuments(DocumentListEntry*& list, int32_t firstNumber, int32_t lastNumber, int32_t firstDateKey,
                      int32_t lastDateKey, int printedFilter, int transferredFilter, int unloadedFilter,
                      int32_t firstYear, int32_t lastYear, bool withCreditFlags, bool clearFirst,
                      const std::string& seriesLetters) {
    if (clearFirst) FreeDocumentList(list);
    if (seriesLetters.empty()) {
        CollectOneSeries(list, firstNumber, lastNumber, firstDateKey, lastDateKey, printedFilter, transferredFilter,
                         unloadedFilter, firstYear, lastYear, withCreditFlags);
        return;
    }
    for (char letter : seriesLetters) {
        SetCurrentSeries(SeriesIndexOfLetter(letter));
        CollectOneSeries(list, firstNumber, lastNumber, firstDateKey, lastDateKey, printedFilter, transferredFilter,
                         unloadedFilter, firstYear, lastYear, withCreditFlags);
    }
}

void FreeDocumentList(DocumentListEntry*& list) {
    while (list) {
        DocumentListEntry* next = list->Next;
        delete list;
        list = next;
    }
}

void ForEachListedHeader(DocumentListEntry* list, int32_t firstYear, int32_t lastYear,
                         const std::string& seriesLetters,
                         const std::function<void(DocumentListEntry&, int32_t, int)>& visit) {
    for (char letter : seriesLetters) {
        const int series = SeriesIndexOfLetter(letter);
        SetCurrentSeries(series);
        for (int32_t year = firstYear; year <= lastYear; ++year) {
            CurrentDocumentYear = year;
            if (LockDocumentArchive()) continue;
            RecordFile headers(HeaderRecordSize);
            if (headers.OpenRead(DocArchivePath("TST", false))) {
                const int32_t count = headers.Count();
                for (DocumentListEntry* e = list; e; e = e->Next) {
                    if (e->Year != year || e->SeriesIndex != series || e->HeaderRecord < 0 || e->HeaderRecord >= count)
                        continue;
                    if (ReadHeaderRecord(headers, e->HeaderRecord, CurrentDocumentHeader)) visit(*e, year, series);
                }
                headers.Close();
            }
            UnlockDocumentArchive();
        }
    }
}

void LoadLinesOfDocumentList(const DocumentListEntry* list, int32_t firstYear, int32_t lastYear,
                             const std::string& seriesLetters) {
    FreeDocumentLines();
    uint8_t buffer[LineRecordSize];
    FileRec_DettFatt2v record;
    for (char letter : seriesLetters) {
        const int series = SeriesIndexOfLetter(letter);
        SetCurrentSeries(series);
        for (int32_t year = firstYear; year <= lastYear; ++year) {
            CurrentDocumentYear = year;
            RecordFile file(LineRecordSize);
            if (!file.OpenRead(DocArchivePath("DTT", false))) continue;
            const int32_t count = file.Count();
            for (const DocumentListEntry* e = list; e; e = e->Next) {
                if (e->Year != year || e->SeriesIndex != series) continue;
                int32_t steps = 0;
                for (int32_t r = e->FirstLineRecord; r >= 0 && r < std::min(count, NoRecord) && steps < count;
                     ++steps) {
                    if (!file.Read(r, buffer)) break;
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
}

}  // namespace documents
