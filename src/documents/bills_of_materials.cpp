#include "documents/bills_of_materials.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "archives/archive_model.h"
#include "core/folders.h"
#include "core/paths.h"
#include "core/program_values.h"
#include "core/slot_file.h"
#include "core/system_settings.h"
#include "core/text_lists.h"
#include "documents/chain_files.h"
#include "documents/document_records.h"
#include "documents/line_articles.h"
#include "documents/line_helpers.h"
#include "platform/byte_codec.h"
#include "platform/record_layout.h"
#include "platform/file_find.h"

namespace documents {

ArtcDbase* BillOfMaterialsList = nullptr;
ArtcDbase* BillOfMaterialsTail = nullptr;
int32_t BillOfMaterialsTag = NoRecord;

namespace {

constexpr int kBillSlot = 57;

// A record given back to the free chain: empty component (no text at all), no article, no tag.
void MakeFreeBillRecord(uint8_t* record) {
    const int32_t next = ReadInt32At(record);
    EncodeBillHeaderRecord(record);
    WriteInt32At(record, next);
}

bool OpenLineBills(RecordFile& file) {
    const std::string path = platform::FindPathCaseInsensitive(GetBillFilePath("dbd"));
    if (file.OpenWrite(path, 6, false)) return true;
    const int ioCode = platform::FileExists(path) ? 5 : core::IoFileNotFound;
    if (!core::CanCreateMissingArchive(ioCode, path, "Archivio Dettagli Distinta Base", true)) return false;
    if (!file.OpenWrite(path, 1, true)) return false;
    if (file.Count() == 0) {
        uint8_t header[BillRecordSize];
        EncodeBillHeaderRecord(header);
        if (!file.Write(0, header)) return false;
    }
    return true;
}

}  // namespace

std::string GetBillFilePath(const std::string& extension) {
    const int number = archives::ArticlesArchive ? archives::ArticlesArchive->NUMARCH : 0;
    return core::BuildPath(core::SharedDataFolder, "DbaseN_" + std::to_string(number) + "." + extension);
}

std::string EncodeBillText(const RecArtcDbase2v& c) {
    std::string text = core::EncodeTildeFieldMax(c.CodArt, 35) + core::EncodeTildeFieldMax(c.UM3, 12) +
                       core::EncodeTildeFieldMax(c.Formula3, 300);
    if (text.size() > BillTextMax) text.resize(BillTextMax);
    return text;
}

namespace {

// The chain fields (next record, article, tag, status) are the caller's; the component's text is a
// "~"-list of code, unit and formula.
using C = RecArtcDbase2v;
constexpr size_t kBillTextOffset = 46;
constexpr auto kBillLayout = platform::MakeRecordLayout<C, BillRecordSize>(
    platform::Region{0, 4, "next record"}, platform::Region{4, 4, "article"}, platform::Region{8, 4, "tag"},
    platform::Region{12, 1, "status"}, platform::Scalar<&C::Qta>{13, "Qta"}, platform::Scalar<&C::Sfrido>{21, "Sfrido"},
    platform::Scalar<&C::Costo>{29, "Costo"}, platform::Region{37, 8, "reserved"},
    platform::Scalar<&C::TipoPdp>{45, "TipoPdp"}, platform::Region{kBillTextOffset, 1 + BillTextMax, "text"},
    platform::Region{kBillTextOffset + 1 + BillTextMax, BillRecordSize - (kBillTextOffset + 1 + BillTextMax),
                     "reserved"});
static_assert(kBillLayout.WellFormed());

}  // namespace

std::vector<platform::FieldInfo> BillRecordFields() { return kBillLayout.Describe(); }

void EncodeBillRecord(const RecArtcDbase2v& c, int32_t next, int32_t articleCode, int32_t tag, char status,
                      uint8_t* out) {
    kBillLayout.Encode(c, out);
    WriteInt32At(out + 0, next);         // 0: next record of the chain
    WriteInt32At(out + 4, articleCode);  // 4: component's article internal code
    WriteInt32At(out + 8, tag);          // 8: tag of the chain copied
    out[12] = static_cast<uint8_t>(status);
    platform::PutShortString(out + kBillTextOffset, BillTextMax, EncodeBillText(c));
}

void EncodeBillHeaderRecord(uint8_t* out) {
    std::memset(out, 0, BillRecordSize);
    WriteInt32At(out + 0, NoRecord);
    WriteInt32At(out + 4, NoRecord);
    WriteInt32At(out + 8, NoRecord);
    out[12] = 'V';
}

void DecodeBillRecord(const uint8_t* in, RecArtcDbase2v& c, int32_t& articleCode, int32_t& tag) {
    c = RecArtcDbase2v{};
    articleCode = ReadInt32At(in + 4);
    tag = ReadInt32At(in + 8);
    kBillLayout.Decode(in, c);
    std::string text = platform::GetShortString(in + kBillTextOffset, BillTextMax);
    c.CodArt = core::PopTildeField(text);
    c.UM3 = core::PopTildeField(text);
    c.Formula3 = core::PopTildeField(text);
}

void FreeBillOfMaterials() {
    ArtcDbase* node = BillOfMaterialsList;
    while (node) {
        ArtcDbase* next = node->Psucc;
        delete node;
        node = next;
    }
    BillOfMaterialsList = BillOfMaterialsTail = nullptr;
}

ArtcDbase* AppendBillComponent(const RecArtcDbase2v& component, archives::ELEM* article) {
    auto* node = new ArtcDbase;
    node->Rec = component;
    node->PArtc = article;
    node->Pprec = BillOfMaterialsTail;
    if (BillOfMaterialsTail)
        BillOfMaterialsTail->Psucc = node;
    else
        BillOfMaterialsList = node;
    BillOfMaterialsTail = node;
    return node;
}

int CountBillComponents() {
    int n = 0;
    for (const ArtcDbase* c = BillOfMaterialsList; c; c = c->Psucc) ++n;
    return n;
}

void LoadBillChain(const std::string& path, int32_t first) {
    FreeBillOfMaterials();
    const int32_t f = first < 0 ? -first : first;
    if (f >= NoRecord) return;
    RecordFile file(BillRecordSize);
    if (!file.OpenRead(platform::FindPathCaseInsensitive(path))) return;
    uint8_t record[BillRecordSize];
    // The walk stops at the end of the file, at a record seen before and after as many steps as
    // the file has records, so a damaged chain cannot make it run on.
    for (int32_t r : WalkChain(file, BillRecordSize, f)) {
        if (!file.Read(r, record)) break;
        RecArtcDbase2v c;
        int32_t articleCode = 0;
        DecodeBillRecord(record, c, articleCode, BillOfMaterialsTag);
        archives::ELEM* article = nullptr;
        if (articleCode >= 0 && !core::BomLinkByCode) article = FindArticleByInternalCode(articleCode);
        if (core::BomLinkByCode || !article) article = FindArticle(c.CodArt, 1);
        AppendBillComponent(c, article);
    }
}

void LoadLineBillOfMaterials(const ARTC& line) {
    if (IsValidRecordNumber(line.REC.nRecDbase)) {
        LoadBillChain(GetBillFilePath("dbd"), line.REC.nRecDbase);
    } else if (line.PArtc3) {
        const int32_t first =
            ReadIndexEntry(GetBillFilePath("KEY"), line.PArtc3->CodiceInt, false, "LOAD_KEY_ELEMENTI Dbase");
        LoadBillChain(GetBillFilePath("DTT"), first);
    } else {
        FreeBillOfMaterials();
    }
}

bool WriteBillChain(int32_t& head, int32_t tag) {
    if (head < 0) head = -head;
    // Components without a code are not kept.
    for (ArtcDbase* n = BillOfMaterialsList; n;) {
        ArtcDbase* next = n->Psucc;
        if (n->Rec.CodArt.empty()) {
            (n->Pprec ? n->Pprec->Psucc : BillOfMaterialsList) = n->Psucc;
            (n->Psucc ? n->Psucc->Pprec : BillOfMaterialsTail) = n->Pprec;
            delete n;
        }
        n = next;
    }
    if (core::LockSlot(kBillSlot, false)) return false;
    RecordFile file(BillRecordSize);
    bool ok = OpenLineBills(file);
    int32_t newHead = head;
    if (ok) {
        std::vector<std::vector<uint8_t>> records;
        for (const ArtcDbase* n = BillOfMaterialsList; n; n = n->Psucc) {
            std::vector<uint8_t> r(BillRecordSize);
            EncodeBillRecord(n->Rec, NoRecord, n->PArtc ? n->PArtc->CodiceInt : NoRecord, tag, 'N', r.data());
            records.push_back(std::move(r));
        }
        ok = RewriteChain(file, BillRecordSize, newHead, records, MakeFreeBillRecord);
        file.Close();
    }
    core::UnlockSlot(kBillSlot, false, false);
    if (ok) head = newHead;
    return ok;
}

void CommitLineBillsOfMaterials() {
    for (ARTC* line = CurrentDocumentLines; line; line = line->Pasucc) {
        if (line->REC.nRecDbase >= 0) continue;
        const int32_t r = -line->REC.nRecDbase;
        line->REC.nRecDbase = r;
        if (!IsValidRecordNumber(r)) continue;
        LoadBillChain(GetBillFilePath("dbd"), r);
        int32_t head = NoRecord;
        if (BillOfMaterialsList && !WriteBillChain(head, BillOfMaterialsTag)) {
            // The copy could not be written: the line stays pending on the chain it was copied
            // from (which is left as it was), so the next save tries again and nothing is lost.
            line->REC.nRecDbase = -r;
            continue;
        }
        line->REC.nRecDbase = head;
    }
    FreeBillOfMaterials();
}

}  // namespace documents
