#include "documents/document_digest.h"

#include <algorithm>
#include <iterator>

#include "core/sha256.h"
#include "core/text_lists.h"
#include "documents/current_document.h"
#include "documents/document_records.h"
#include "documents/stored_document.h"

namespace documents {

namespace {

constexpr size_t kBodyRoom = HeaderBodySize > LineBodySize ? HeaderBodySize : LineBodySize;

// The header's body hashed as a save stores it, given what the header's writer sets on every save: its
// number and a name that is never blank. False when its texts do not fit the record.
bool AddHeader(Rec_TestFatt2v header, core::Sha256& digest) {
    header.NumDoc = 0;
    if (core::TrimBlanks(header.DestFattNom1).empty()) header.DestFattNom1 = "-";
    uint8_t body[kBodyRoom] = {};
    if (!HeaderToDisk(header, body)) return false;
    digest.Update(std::string_view(reinterpret_cast<const char*>(body), HeaderBodySize));
    return true;
}

void AddLine(const Rec_DettFatt2v& line, core::Sha256& digest) {
    uint8_t body[kBodyRoom] = {};
    LineToDisk(line, body);
    digest.Update(std::string_view(reinterpret_cast<const char*>(body), LineBodySize));
}

}  // namespace

std::string CurrentDocumentDigest() {
    core::Sha256 digest;
    if (!AddHeader(CurrentDocumentHeader.REC, digest)) return {};
    for (const ARTC* node = CurrentDocumentLines; node; node = node->Pasucc) AddLine(node->REC, digest);
    return digest.FinishHex();
}

std::string StoredDocumentDigest(const StoredDocument& doc) {
    if (!doc.headerHeld) return {};
    // Decoded as the current document takes it (TakeIntoCurrentDocument), so that both digests agree.
    FileRec_TestFatt2v header;
    DecodeHeaderRecord(doc.HeaderRecord(), header);
    core::Sha256 digest;
    if (!AddHeader(header.REC, digest)) return {};
    for (size_t i = 0; i < doc.lineCount; ++i) {
        ARTC node;
        InitDocumentLine(node);
        LineFromDisk(StoredLineBody(doc.LineRecord(i)), node.REC);
        AddLine(node.REC, digest);
    }
    return digest.FinishHex();
}

}  // namespace documents
