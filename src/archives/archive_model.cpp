/*
 * Holds the four archive slots and the shared search state, resets them together, creates and
 * releases an archive, and gives the default length, type and format code, colour and page of each
 * predefined field. Every default that takes an archive first maps it to its effective kind, so an
 * APersonale78 archive uses the article or the client tables according to DAT.TipoArchArticoliOk.
 * The ByKind functions then answer from lists of numbers and ranges checked in order by In, so the
 * first list holding the field decides. A field number below 1, above its kind's count, or of a
 * kind with no table gives 0. Releasing an archive first stops any background read of its records.
 */
#include "archives/archive_model.h"

#include "archives/background_load.h"
#include "archives/categories.h"
#include "archives/element_editor.h"
#include "archives/element_notes.h"
#include "archives/goods_destinations.h"
#include "archives/structure_change.h"

#include <initializer_list>


namespace archives {

// The four archive slots start null and are filled only by AllocateArchive; ForEachArchive in
// archive_load.h skips the slots that are still null.
RecArchivio* ClientsArchive = nullptr;
RecArchivio* SuppliersArchive = nullptr;
RecArchivio* ArticlesArchive = nullptr;
RecArchivio* ContactsArchive = nullptr;

// One row of RecentSearchTextCount strings per slot; ResetArchiveGlobals empties each string in
// place and keeps the array's shape.
std::array<std::array<std::string, RecentSearchTextCount>, RecentSearchSlotCount> RecentSearchTexts;
bool LargeArticlesArchive = false;
int CostFieldsState = 0;
std::array<int, SearchColumnWidthCount> SearchColumnWidths{};
int SearchColumnLayoutKey = 0;

// Returns every archive global to its starting state: each of the four archives is released, which
// stops any background read of it, and then the search state, categories, notes, goods
// destinations and editor states are reset.
void ResetArchiveGlobals() {
    ReleaseArchive(ArticlesArchive);
    ReleaseArchive(ClientsArchive);
    ReleaseArchive(SuppliersArchive);
    ReleaseArchive(ContactsArchive);
    for (auto& slot : RecentSearchTexts) slot.fill(std::string());
    LargeArticlesArchive = false;
    CostFieldsState = 0;
    SearchColumnWidths.fill(0);
    SearchColumnLayoutKey = 0;
    ResetCategories();
    ResetElementNotes();
    ResetGoodsDestinations();
    ResetElementEditorState();
    ResetStructureEditorState();
}

// Releases whatever the slot already holds before creating the new archive, so a background read
// of the old one is stopped and any pointer kept to it no longer holds.
void AllocateArchive(RecArchivio*& slot, Tarchivio kind, const std::string& name) {
    ReleaseArchive(slot);
    slot = new RecArchivio;
    slot->TipoArc7 = kind;
    slot->Arita = 1;
    slot->AritaAtt2_0Ana1Ric = {1, 1};
    slot->TP_ARC = 1;
    slot->NOME_ARCH7 = name;
}

// The slot is taken by reference so the caller's pointer is left null; deleting a null pointer
// does nothing.
void ReleaseArchive(RecArchivio*& archive) {
    // Its records may be being read on another thread: that read is stopped first.
    if (InBackgroundLoad(archive)) CancelBackgroundLoad();
    delete archive;
    archive = nullptr;
}

// An APersonale78 archive counts as articles when DAT.TipoArchArticoliOk is set and as clients
// otherwise; every other kind stands for itself.
Tarchivio GetEffectiveArchiveKind(const RecArchivio& archive) {
    if (archive.TipoArc7 == APersonale78) return archive.DAT.TipoArchArticoliOk ? AArticoli78 : AClienti7;
    return archive.TipoArc7;
}

// Articles get 0, clients 1 and APersonale78 3; suppliers and any other kind not listed share 2.
int GetArchiveKindSlot(Tarchivio kind) {
    switch (kind) {
    case AArticoli78: return 0;
    case AClienti7: return 1;
    case APersonale78: return 3;
    default: return 2;
    }
}

namespace {

// A list of predefined numbers written as single numbers and ranges, as the defaults are given.
struct Span {
    int from;
    int to;
    // Because this constructor is implicit, a brace list can mix numbers and ranges: {{16, 19},
    // 71} is the two spans 16..19 and 71..71.
    Span(int single) : from(single), to(single) {}  // NOLINT: a single number reads naturally
    Span(int a, int b) : from(a), to(b) {}
};

// Both ends are included; an empty list gives false. For example, In(18, {{16, 19}, 71}) is true
// and In(20, {{16, 19}, 71}) is false.
bool In(int p, std::initializer_list<Span> spans) {
    for (const Span& s : spans) {
        if (p >= s.from && p <= s.to) return true;
    }
    return false;
}

// Unlike the client and supplier tables, a field found in no list gets 9 here. For example, p=17
// gives 3 from 16..19, p=74 gives 0 from 73..79, and p=27 matches nothing and gives 9.
int ArticleLength(int p) {
    if (In(p, {1, 2, 11, 14, 33, 35, 58, 61, 82})) return 15;
    if (In(p, {3, 23, 45, 46, 55, 64})) return 60;
    if (In(p, {5, 15, 43, 44, 50, 72})) return 4;
    if (p == 13) return 2;
    if (In(p, {{16, 19}, 71})) return 3;
    if (In(p, {20, 54, 59, 83})) return 1;
    if (In(p, {{24, 26}, 38, 39, 56, 63})) return 10;
    if (p == 42) return 5;
    if (In(p, {48, 51, 62, {65, 67}})) return 7;
    if (In(p, {57, 81})) return 8;
    if (p == 70) return 21;
    if (In(p, {{73, 79}})) return 0;
    return 9;
}

// Fields that take names and addresses written out in full hold the longest real value: the region
// ("Trentino-Alto Adige/S\xFCdtirol", 28 characters, filled in from the town), the town (the municipalities
// list gives up to 40), e-mail and PEC addresses.
constexpr int RegionLength = 30;
// A VAT number of another country keeps its two-letter prefix and may be longer than an Italian one: the
// field has room for the 28 characters the e-invoice takes after the prefix.
constexpr int ForeignVatNumberLength = 30;
constexpr int MailAddressLength = 80;

// Order matters here: p=7 returns RegionLength before the 6..8 range is checked, and p=30 and p=58
// return MailAddressLength before the 60-character list that also names them. A field found in no
// list gets 0.
int ClientLength(int p) {
    if (In(p, {{1, 4}, {25, 27}, 33, 37})) return 45;
    if (p == 7) return RegionLength;
    if (In(p, {30, 58})) return MailAddressLength;
    if (In(p, {5, 50})) return 2;
    if (In(p, {{6, 8}, 34, 35, 38, 39, 43, 44, 47})) return 5;
    if (p == 9) return ForeignVatNumberLength;
    if (p == 10) return 16;
    if (In(p, {11, 12, 15})) return 12;
    if (In(p, {13, 32, 60})) return 8;
    if (In(p, {14, {16, 18}, 31, 36, 41, 51})) return 10;
    if (p == 19) return 9;
    if (In(p, {20, {22, 24}, 45})) return 3;
    if (In(p, {21, 28, 48, 49, 54, 55, 57, 61})) return 1;
    if (In(p, {29, 30, 42, 58})) return 60;
    if (p == 40) return 75;
    if (p == 46) return 4;
    if (p == 52) return 17;
    if (p == 53) return 7;
    if (p == 56) return 20;
    if (p == 59) return 32;
    return 0;
}

// p=25 returns MailAddressLength before the 48-character list that also names it; a field found in
// no list gets 0.
int SupplierLength(int p) {
    if (In(p, {{1, 4}, 29})) return 45;
    if (p == 7) return RegionLength;
    if (p == 25) return MailAddressLength;
    if (In(p, {5, 20, 36})) return 2;
    if (In(p, {{6, 8}, 33, 34, 37})) return 5;
    if (p == 9) return ForeignVatNumberLength;
    if (p == 10) return 16;
    if (In(p, {11, 12, 15, 28})) return 12;
    if (In(p, {13, 27, 43})) return 8;
    if (In(p, {14, {16, 18}, 26, 31})) return 10;
    if (p == 19) return 9;
    if (In(p, {21, 23, 41, 46})) return 1;
    if (In(p, {22, 24, 25, 32})) return 48;
    if (p == 30) return 75;
    if (In(p, {35, {38, 40}})) return 3;
    if (p == 42) return 32;
    return 0;
}

}  // namespace

// Any kind not listed, contacts among them, gets 10. GetPredefinedFieldCount maps the archive
// first, so APersonale78 reaches this switch only as articles or clients.
int GetPredefinedFieldCountByKind(Tarchivio kind) {
    switch (kind) {
    case AArticoli78: return 83;
    case AClienti7: return 61;
    case AFornitori7: return 46;
    default: return 10;
    }
}

int GetPredefinedFieldCount(const RecArchivio& archive) {
    return GetPredefinedFieldCountByKind(GetEffectiveArchiveKind(archive));
}

// The range checks mean each Length helper only sees 1..count. A kind other than the three gives 0
// for every field, even though its count is 10.
int GetPredefinedFieldDefaultLengthByKind(int p, Tarchivio kind) {
    if (p < 1) return 0;
    switch (kind) {
    case AArticoli78: return p <= 83 ? ArticleLength(p) : 0;
    case AClienti7: return p <= 61 ? ClientLength(p) : 0;
    case AFornitori7: return p <= 46 ? SupplierLength(p) : 0;
    default: return 0;
    }
}

int GetPredefinedFieldDefaultLength(int p, const RecArchivio& archive) {
    return GetPredefinedFieldDefaultLengthByKind(p, GetEffectiveArchiveKind(archive));
}

// Both outputs are zeroed first, so every early return leaves 0. Only type 1 receives a format
// code. For example, article p=6 gives type 1 with format 12, p=24 gives type 2 with format 0, and
// p=4 gives type 0.
void GetPredefinedFieldDefaultType(int p, Tarchivio kind, int& type, int& formatCode) {
    type = 0;
    formatCode = 0;
    if (p < 1) return;
    if (kind == AArticoli78 && p <= 83) {
        if (In(p, {{5, 10}, 12, 13, {15, 19}, 21, 22, {27, 37}, {40, 44}, {47, 49}, 52, 53, 60, 62, {65, 69}, 80})) {
            type = 1;
        } else if (In(p, {{24, 26}, 38, 39})) {
            type = 2;
        }
        if (type != 1) return;
        if (In(p, {5, 12, 15, 21, 22, 27, 32, 34, 37, 40, 43, 44, {47, 49}, 62, {65, 68}})) formatCode = 10;
        else if (In(p, {{6, 10}, {28, 31}, 33, 35, 36, 41, 52, 60, 80})) formatCode = 12;
        else if (In(p, {53, 69})) formatCode = 26;
    } else if (kind == AClienti7 && p <= 61) {
        if (In(p, {8, {11, 15}, {17, 19}, {21, 24}, 32, 38, 39, 41, 43, 44, 47})) type = 1;
        else if (p == 16) type = 2;
        if (type != 1) return;
        if (In(p, {11, 12, 14, 15, 17, 18, 41})) formatCode = 12;
        else if (In(p, {13, 38, 39, 43, 44, 47})) formatCode = 10;
    } else if (kind == AFornitori7 && p <= 46) {
        if (In(p, {8, {11, 15}, {17, 19}, 21, 27, 31, 33, 34, 36})) type = 1;
        else if (p == 16) type = 2;
        if (type != 1) return;
        if (In(p, {11, 12, 14, 15, 17, 18, 31})) formatCode = 12;
        else if (In(p, {13, 33, 34, 36})) formatCode = 10;
    }
}

// The first list holding p decides the colour; a field found in no list, or outside its kind's
// count, gets 0.
int GetPredefinedFieldDefaultColourByKind(int p, Tarchivio kind) {
    if (p < 1) return 0;
    if (kind == AArticoli78 && p <= 83) {
        if (In(p, {1, 22, 28})) return 0x0000FF;
        if (In(p, {3, 5})) return 0x800000;
        if (In(p, {{6, 10}, 36, 61, 80})) return 0xFF0000;
        if (In(p, {11, 37, 81})) return 0x008000;
        if (In(p, {12, 42, 63})) return 0x800080;
        if (In(p, {{16, 19}})) return 0x4080FF;
        if (In(p, {{29, 31}, 41, 52, 60})) return 0x000080;
        if (In(p, {43, 44, 47, 49, 68})) return 0xFF00FF;
    } else if (kind == AClienti7 && p <= 61) {
        if (In(p, {1, 2, 11, 12, 15, {25, 27}, 41})) return 0x800000;
        if (In(p, {4, 10, 17})) return 0x000080;
        if (In(p, {9, 13, 16, 21, 30, 58})) return 0xFF0000;
        if (In(p, {14, 20})) return 0x0000FF;
        if (In(p, {19, 38, 39, 47})) return 0xFF00FF;
        if (In(p, {{22, 24}})) return 0x008000;
        if (In(p, {{33, 35}})) return 0x800080;
        if (p == 37) return 0x4080FF;
    } else if (kind == AFornitori7 && p <= 46) {
        if (In(p, {1, 2, 11, 12, 15, 31})) return 0x800000;
        if (In(p, {4, 10, 17})) return 0x000080;
        if (In(p, {9, 13, 16, 21, 25})) return 0xFF0000;
        if (In(p, {14, 20})) return 0x0000FF;
        if (p == 19) return 0xFF00FF;
        if (p == 29) return 0x4080FF;
        if (In(p, {{38, 40}})) return 0x008000;
    }
    return 0;
}

int GetPredefinedFieldDefaultColour(int p, const RecArchivio& archive) {
    return GetPredefinedFieldDefaultColourByKind(p, GetEffectiveArchiveKind(archive));
}

// Pages run from 1 to 5 and 0 means no page is set. For example, client p=26 falls in 25..27 and
// gives page 1, while client p=40 is in no list and gives 0.
int GetPredefinedFieldDefaultPageByKind(int p, Tarchivio kind) {
    if (p < 1) return 0;
    if (kind == AArticoli78 && p <= 83) {
        if (In(p, {{6, 10}, 36, 80})) return 1;
        if (In(p, {{23, 31}, 41, 60, 61})) return 2;
        if (In(p, {5, 13, 20, 42, 48, 50, 51, 63, 71})) return 3;
        if (In(p, {4, 12, 21, 22, 40, 47, 49, 62, {65, 69}})) return 4;
        if (In(p, {11, {15, 19}, 37, 43, 44, 70, 81})) return 5;
    } else if (kind == AClienti7 && p <= 61) {
        if (In(p, {{1, 7}, {25, 27}})) return 1;
        if (In(p, {9, 10, 30, 58})) return 2;
        if (In(p, {{11, 18}, 41})) return 3;
        if (In(p, {19, {33, 35}, 37})) return 4;
        if (In(p, {{20, 24}, 38, 39, 47})) return 5;
    } else if (kind == AFornitori7 && p <= 46) {
        if (In(p, {{1, 7}})) return 1;
        if (In(p, {9, 10, 25})) return 2;
        if (In(p, {{11, 18}, 31})) return 3;
        if (In(p, {19, 29})) return 4;
        if (In(p, {20, 21, {38, 40}})) return 5;
    }
    return 0;
}

int GetPredefinedFieldDefaultPage(int p, const RecArchivio& archive) {
    return GetPredefinedFieldDefaultPageByKind(p, GetEffectiveArchiveKind(archive));
}

}  // namespace archives
