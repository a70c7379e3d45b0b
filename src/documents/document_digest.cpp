#include "documents/document_digest.h"

#include <algorithm>
#include <iterator>

#include "core/sha256.h"
#include "core/text_lists.h"
#include "documents/current_document.h"
#include "documents/document_records.h"

namespace documents {

std::string CurrentDocumentDigest() {
    // A copy, given what the header's writer sets on every save: its number and a name that is never blank.
    Rec_TestFatt2v header = CurrentDocumentHeader.REC;
    header.NumDoc = 0;
    if (core::TrimBlanks(header.DestFattNom1).empty()) header.DestFattNom1 = "-";
    uint8_t body[HeaderBodySize > LineBodySize ? HeaderBodySize : LineBodySize] = {};
    if (!HeaderToDisk(header, body)) return {};
    core::Sha256 digest;
    digest.Update(std::string_view(reinterpret_cast<const char*>(body), HeaderBodySize));
    for (const ARTC* node = CurrentDocumentLines; node; node = node->Pasucc) {
        std::fill(std::begin(body), std::end(body), uint8_t{0});
        LineToDisk(node->REC, body);
        digest.Update(std::string_view(reinterpret_cast<const char*>(body), LineBodySize));
    }
    return digest.FinishHex();
}

}  // namespace documents
