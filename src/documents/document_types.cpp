#include "documents/document_types.h"

#include <algorithm>

#include "documents/current_document.h"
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

// One row of the per-type table; row 0 is the "other" row.
struct TypeRow {
    int code;
    const char* prefix;
    char kindLetter;
    int slot;
    int lockBase;
    const char* paramsBase;
    const char* tablePrefix;
    const char* lockNamePrefix;
};

constexpr TypeRow kOther{-1, "PR", 'P', 0, 130, "SysPre", "RisPre", "KeyPre"};
constexpr TypeRow kRows[] = {
    {1, "FT", 'F', 2, 70, "SysFat", "RisFat", "KeyFat"},
    {2, "DT", 'D', 1, 100, "SysDdt", "RisDdT", "KeyDdT"},
    {3, "OC", 'O', 6, 160, "SysOrCl", "RisOrC", "KeyOrC"},
    {4, "PR", 'P', 0, 160, "SysPre", "RisPre", "KeyPre"},
    {5, "FF", 'F', 3, 310, "SysFatFo", "RisDoF", "KeyDoF"},
    {6, "DF", 'D', 4, 340, "SysDdtFo", "RisDFo", "KeyDFo"},
    {7, "OF", 'O', 5, 370, "SysOrFo", "RisOrF", "KeyOrF"},
    {30, "FT", 'F', 2, 70, nullptr, "RisFat", "KeyFat"},  // no parameter file of its own
};

const TypeRow* FindRow() {
    for (const TypeRow& row : kRows)
        if (row.code == CurrentDocumentType) return &row;
    return nullptr;
}

std::string TypeText() { return std::to_string(CurrentDocumentType); }

int NumberLookup(int TypeRow::*field) {
    if (const TypeRow* row = FindRow()) return row->*field;
    const int fallback = kOther.*field;
    core::AppendDebugMessage("Attenzione! Il tipo documento non corrisponde (T=" + TypeText() +
                             " n=" + std::to_string(fallback) + ")");
    return fallback;
}

std::string TextLookup(const char* TypeRow::*field) {
    const TypeRow* row = FindRow();
    if (row && row->*field) return row->*field;
    const std::string fallback = kOther.*field;
    core::AppendDebugMessage("Attenzione! Il tipo documento non corrisponde (T3=" + TypeText() + " s=" + fallback +
                             ")");
    return fallback;
}

}  // namespace

std::string GetDocumentTypePrefix() { return TextLookup(&TypeRow::prefix); }
std::string GetArchiveFilePrefix() { return GetDocumentTypePrefix() + "_"; }

char GetDocumentKindLetter() {
    if (const TypeRow* row = FindRow()) return row->kindLetter;
    core::AppendDebugMessage("Attenzione! Il tipo documento non corrisponde (T2=" + TypeText() + " c=" +
                             std::string(1, kOther.kindLetter) + ")");
    return kOther.kindLetter;
}

int GetTypeSlot() { return NumberLookup(&TypeRow::slot); }
int GetDocArchiveLockBase() { return NumberLookup(&TypeRow::lockBase); }

std::vector<int> DocumentArchiveLockSlots() {
    std::vector<int> lockSlots;
    for (const TypeRow& row : kRows)
        for (int i = 0; i < 2 * SeriesMax; ++i)
            if (std::find(lockSlots.begin(), lockSlots.end(), row.lockBase + i) == lockSlots.end())
                lockSlots.push_back(row.lockBase + i);
    return lockSlots;
}
std::string GetDocParamsFileBase() { return TextLookup(&TypeRow::paramsBase); }
std::string GetDocTableprefix() { return TextLookup(&TypeRow::tablePrefix); }
std::string GetDocLockNamePrefix() { return TextLookup(&TypeRow::lockNamePrefix); }

std::string GetDocumentTypeTitle() {
    switch (CurrentDocumentType) {
    case 1:
    case 30: return "Fatture di Vendita";
    case 2: return "DdT di Vendita";
    case 3: return core::GetOrderKindNameOrDefault("Ordini Clienti");
    case 4: return core::GetQuoteKindPluralName();
    case 5: return "Fatture di Acquisto";
    case 6: return "DdT di Acquisto";
    case 7: return "Ordini Fornitori";
    default:
        core::AppendDebugMessage("Attenzione! Il tipo documento non corrisponde (T3=" + TypeText() +
                                 " s=Preventivi)");
        return "Preventivi";
    }
}

std::string GetDocumentTypeTitleWithKind() {
    std::string title = GetDocumentTypeTitle();
    if (CurrentDocumentType == 1 || CurrentDocumentType == 5) {
        const int sub = CurrentDocumentHeader.REC.TipoDocForn2;
        title += (sub == 3 || sub == 11) ? " Immediata" : " Differita";
    }
    return title;
}

std::string GetDocumentKindPluralName() {
    switch (CurrentDocumentType) {
    case 1:
    case 30:
    case 5: return "Fatture";
    case 2:
    case 6: return "DdT";
    case 3: return core::GetOrderKindPluralName();
    case 4: return core::GetQuoteKindPluralName();
    case 7: return "Ordini";
    default:
        core::AppendDebugMessage("Attenzione! Il tipo documento non corrisponde (T3=" + TypeText() +
                                 " s=Preventivi)");
        return "Preventivi";
    }
}

std::string GetDocumentKindName(int subType) {
    switch (CurrentDocumentType) {
    case 1:
    case 30: return "Fattura";
    case 2:
    case 6: return "Ddt";
    case 3: return core::GetOrderKindName();
    case 4: return core::GetQuoteKindName();
    case 5:
        switch (subType) {
        case 0: return "Ordine";
        case 1: return "Ddt acquisto";
        case 2:
        case 10: return "Fattura Differita";
        case 3:
        case 11: return "Fattura Immediata";
        default: return "Fattura";
        }
    case 7: return "Ordine";
    default:
        core::AppendDebugMessage("Attenzione! Il tipo documento non corrisponde (T3=" + TypeText() +
                                 " s=Doc. di Acquisto)");
        return "Doc. di Acquisto";
    }
}

std::string GetReturnKindName() {
    if (CurrentDocumentType == 1 || CurrentDocumentType == 5) return "Nota di Credito";
    if (CurrentDocumentType == 2 || CurrentDocumentType == 6) return "DdT di Reso";
    return {};
}

TypeColour GetDocumentTypeColour() {
    switch (CurrentDocumentType) {
    case 1:
    case 30: return {255, 255, 255};
    case 2: return {255, 255, 232};
    case 3:
    case 4: return {225, 237, 211};
    default: return {230, 239, 251};
    }
}

bool DocTypeInSet(std::initializer_list<int> set) {
    if (CurrentDocumentType < 0 || CurrentDocumentType > 255) return false;
    for (int code : set)
        if (code == CurrentDocumentType) return true;
    return false;
}

bool IsPurchaseDocType() { return DocTypeInSet({5, 6, 7}); }
bool IsSalesDocType() { return DocTypeInSet({1, 2, 3, 4, 30}); }
bool HasGoodsDestination() { return DocTypeInSet({1, 2, 3, 4, 6, 7}); }

std::string BlankIfDestinationList(const std::string& text) {
    if (DocTypeInSet({6, 7}) && text.find('|') != std::string::npos) return {};
    return text;
}

}  // namespace documents
