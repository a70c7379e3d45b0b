#pragma once
// The documents a document refers to by their printed number, as a credit note names the invoices it
// corrects: looked up among the live documents of the current type, in every series of one year, each
// archive read under its read lock. The current document's year and series are left as they were.
#include <cstdint>
#include <string>
#include <vector>

namespace documents {

struct IssuedDocumentMatch {
    int series = 0;
    int32_t day = 0, month = 0, year = 0;
};
struct IssuedDocumentSearch {
    std::vector<IssuedDocumentMatch> found;
    // False when an archive of the year could not be read (locked by a workstation the user did not wait
    // for, or unreadable): a document not found may still be there.
    bool complete = true;
};
// The documents of `year` whose printed number the text states: the number as the e-invoice writes it
// ("01", "15"; its leading digits, "15/A" is 15), or the whole text with alphanumeric numbering. The
// current document itself is never one of them.
IssuedDocumentSearch FindIssuedDocuments(const std::string& numberText, int32_t year);

}  // namespace documents
