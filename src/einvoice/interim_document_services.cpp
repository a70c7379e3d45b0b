/*
 * Weak definitions of the document routines that the e-invoice writer calls; a strong definition
 * linked in overrides each one. The file progressive encodes the year, the series and the document
 * number, and the transmission progressive puts check characters in front of it.
 */
#include "einvoice/interim_document_services.h"

#include "core/program_values.h"
#include "core/text_lists.h"
#include "documents/current_document.h"

// Weak stand-ins, see the header. They follow the arithmetic that the documents engine fixes, so the
// names of the files built meanwhile are the final ones.
namespace documents {

__attribute__((weak)) bool WithholdingOnNegativeVatCodes = true;

__attribute__((weak)) std::string BuildXmlFileProgressive(int variant) {
    int64_t year = CurrentDocumentYear;
    // From variant 2 on, each variant shifts the year down by one: variant 2 adds 34, variant 3
    // adds 33.
    if (variant >= 2) year = year + 36 - variant;
    int64_t v = (((year % 59) + 59) % 59) * 1000000 + (GetCurrentSeries() % 20) * 50000 +
                CurrentDocumentHeader.REC.NUM_FATT;
    if (v < 0) v = 0;
    std::string out;
    // Five base-36 digits, least significant first: 37 gives "11000".
    for (int i = 0; i < 5; ++i) {
        const int digit = int(v % 36);
        out.push_back(char(digit < 10 ? '0' + digit : 'A' + digit - 10));
        v /= 36;
    }
    return out;
}

__attribute__((weak)) std::string BuildXmlTransmissionProgressive(const std::string& text) {
    std::string t = core::TrimBlanks(text);
    if (t.empty()) return BuildXmlFileProgressive(0);
    while (t.size() <= 9) t += t;
    auto part = [&](size_t from, size_t count) { return t.substr(from, std::min(count, t.size() - from)); };
    return core::ComputeCheckChar(part(0, 3)) + core::ComputeCheckChar(part(3, 4)) +
           core::ComputeCheckChar(part(7, 30)) + BuildXmlFileProgressive(0);
}

__attribute__((weak)) bool RegisterXmlFileName(const std::string&, int32_t, int32_t, int) { return true; }

__attribute__((weak)) std::string GetVatCodeDescription(double) { return ""; }

}  // namespace documents
