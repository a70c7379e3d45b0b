/*
 * Looks for issued documents that carry a given printed number in a given year, across every
 * series. FindIssuedDocuments saves the caller's document context, then switches the current
 * series and year once per series. For each, it lets SearchOneArchive scan that archive's header
 * file when alphanumeric numbering is on, or its key file otherwise. Each live match except the
 * caller's own document is added with its series and date. The caller's series and year are
 * restored at the end, and a failed read marks the search incomplete without stopping it.
 */
#include "documents/issued_documents.h"

#include <cerrno>

#include "core/dates.h"
#include "core/text_lists.h"
#include "documents/current_document.h"
#include "documents/document_records.h"
#include "documents/document_store.h"
#include "documents/numbering.h"
#include "documents/type_parameters.h"
#include "platform/file_find.h"
#include "platform/record_file.h"

namespace documents {

namespace {

// The archive of the current year and series: each live document whose number `matches` is added. False
// when the archive is there but could not be read whole.
bool SearchOneArchive(const std::string& wantedText, int32_t wantedNumber, const DocumentContext& self,
                      IssuedDocumentSearch& search) {
    const int series = GetCurrentSeries();
    // The document being edited sits in this archive only when its year and series match, and only
    // then is it skipped by number.
    const bool selfArchive = self.Year == CurrentDocumentYear && self.Series == series;
    ArchiveLock lock(true, false);
    if (lock.Failed()) return false;
    if (AlphanumericNumbering) {
        const std::string path = platform::FindPathCaseInsensitive(DocArchivePath("TST", false));
        // A missing archive file has no documents, so it counts as read whole.
        if (platform::FileStatus(path).Error() == ENOENT) return true;
        RecordFile file(HeaderRecordSize);
        if (!file.OpenRead(path)) return false;
        FileRec_TestFatt2v header;
        for (int32_t r = 0; r < file.Count(); ++r) {
            if (!ReadHeaderRecord(file, r, header)) return false;
            const Rec_TestFatt2v& h = header.REC;
            // Headers whose status byte is 'A', 'V' or zero are not matched.
            if (header.Stato2 == 'A' || header.Stato2 == 'V' || header.Stato2 == '\0') continue;
            if (selfArchive && h.NumDoc == self.Number) continue;
            // The wanted text arrives upper-cased and trimmed, so the stored text is normalised
            // the same way before comparing.
            if (core::UpperText(core::TrimBlanks(h.ALFN_FATT2)) != wantedText) continue;
            search.found.push_back({series, h.DGG, h.DMM, core::ExpandTwoDigitYear(h.DAA)});
        }
        return true;
    }
    const std::string path = platform::FindPathCaseInsensitive(DocArchivePath("KEY", false));
    if (platform::FileStatus(path).Error() == ENOENT) return true;
    RecordFile file(KeyRecordSize);
    if (!file.OpenRead(path)) return false;
    DocumentKeyRecord key;
    // Records in the zero tail past this count are not read.
    const int32_t count = KeyCountWithoutZeroTail(file);
    for (int32_t r = 0; r < count; ++r) {
        if (!ReadKeyRecord(file, r, key)) return false;
        if (IsFreeKey(key) || key.NUM_FATT != wantedNumber) continue;
        if (selfArchive && key.NumDoc == self.Number) continue;
        IssuedDocumentMatch match{series};
        core::SplitDateKey(key.DateKey, match.day, match.month, match.year);
        search.found.push_back(match);
    }
    return true;
}

}  // namespace

IssuedDocumentSearch FindIssuedDocuments(const std::string& numberText, int32_t year) {
    IssuedDocumentSearch search;
    const std::string text = core::UpperText(core::TrimBlanks(numberText));
    const std::string digits = core::TakeLeadingDigits(text);
    // Only the leading digits count, so "12/B" gives 12. Without alphanumeric numbering, a text
    // with no leading number returns an empty search.
    const int32_t number = digits.empty() ? 0 : int32_t(core::TextToIntDef(digits));
    if (text.empty() || year <= 0 || (!AlphanumericNumbering && number <= 0)) return search;
    DocumentContext self;
    SaveDocumentContext(self);
    for (int series = 0; series <= GetLastSeriesIndex(); ++series) {
        SetCurrentSeries(series);
        CurrentDocumentYear = year;
        // SearchOneArchive reads the series and year set just above, so these assignments must
        // come before each call.
        if (!SearchOneArchive(text, number, self, search)) search.complete = false;
    }
    SetCurrentSeries(self.Series);
    CurrentDocumentYear = self.Year;
    return search;
}

}  // namespace documents
