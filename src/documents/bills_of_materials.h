#pragma once
// Bills of materials ("Distinta Base"): the components of an article, read from the article bills
// ("DbaseN_" + articles archive number + ".KEY" index and ".DTT" records) or from the chains that
// document lines own in the line-bill file (".dbd"). A bill is read into one program-wide list that
// the document print reads; saving a document gives each line whose bill is pending a chain of its
// own. Nothing here edits a bill.
#include <cstdint>
#include <string>
#include <vector>

#include "documents/current_document.h"

namespace platform {
struct FieldInfo;
}

namespace documents {

constexpr size_t BillRecordSize = 300;
constexpr size_t BillTextMax = 216;

// One component.
struct RecArtcDbase2v {
    std::string CodArt;
    std::string UM3;
    std::string Formula3;
    double Qta = 0;
    double Sfrido = 0;
    double Costo = 0;
    double Numero = 0;  // not stored: 0 when read
    uint8_t TipoPdp = 0;
};

// One node of the loaded bill.
struct ArtcDbase {
    RecArtcDbase2v Rec;
    archives::ELEM* PArtc = nullptr;  // the component's article; never owned
    double Importo = 0;
    ArtcDbase* Psucc = nullptr;
    ArtcDbase* Pprec = nullptr;
};

// The bill loaded last, in chain order, and the tag of its last record read.
extern ArtcDbase* BillOfMaterialsList;
extern ArtcDbase* BillOfMaterialsTail;
extern int32_t BillOfMaterialsTag;

// "DbaseN_" + articles archive number + "." + extension ("KEY", "DTT" or "dbd") in the shared data folder.
std::string GetBillFilePath(const std::string& extension);

// Record codec. The text is the "~"-list of code (35), unit (12) and formula (300), cut to 216.
std::string EncodeBillText(const RecArtcDbase2v& component);
void EncodeBillRecord(const RecArtcDbase2v& component, int32_t next, int32_t articleCode, int32_t tag, char status,
                      uint8_t* out);
// Record 0 of a new file (and the shape of a free record): no free records, no article, no tag,
// status "V", no text.
void EncodeBillHeaderRecord(uint8_t* out);
void DecodeBillRecord(const uint8_t* in, RecArtcDbase2v& component, int32_t& articleCode, int32_t& tag);
// The field table of the record (offset, size, member), for the tests.
std::vector<platform::FieldInfo> BillRecordFields();

void FreeBillOfMaterials();
ArtcDbase* AppendBillComponent(const RecArtcDbase2v& component, archives::ELEM* article);
int CountBillComponents();
// Loads the chain starting at `first` (negative counts as its absolute value) of the file.
void LoadBillChain(const std::string& path, int32_t first);
void LoadLineBillOfMaterials(const ARTC& line);
// Writes the loaded list as a new or rewritten chain of the line-bill file; `head` becomes its first
// record (99999999 when the list is empty). False when nothing could be written (head unchanged).
bool WriteBillChain(int32_t& head, int32_t tag);
void CommitLineBillsOfMaterials();

}  // namespace documents
