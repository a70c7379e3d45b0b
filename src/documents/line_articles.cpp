#include "documents/line_articles.h"

#include <algorithm>
#include <vector>

#include "archives/archive_load.h"
#include "archives/archive_model.h"
#include "archives/categories.h"
#include "archives/element_index.h"
#include "archives/field_values.h"
#include "archives/predefined_fields.h"
#include "archives/record_file.h"
#include "core/dates.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/paths.h"
#include "core/program_values.h"
#include "core/system_settings.h"
#include "core/text_lists.h"
#include "core/required_hooks.h"
#include "documents/document_records.h"
#include "documents/document_types.h"
#include "documents/line_helpers.h"
#include "documents/type_parameters.h"
#include "platform/file_find.h"

namespace documents {

namespace {
constexpr int kDefaultWeightFormatCode = 13;
}

int WeightFormatCode = kDefaultWeightFormatCode;
bool PromotionalPriceApplied = false;
RecipientSearchFunction RecipientSearchHook;

void ResetLineArticlesState() {
    WeightFormatCode = kDefaultWeightFormatCode;
    PromotionalPriceApplied = false;
    RecipientSearchHook = nullptr;
}

namespace {

using archives::ArticlesArchive;
using archives::ELEM;
using archives::RecArchivio;

bool IsValidFieldIndex(const RecArchivio& archive, int field) {
    return field >= 1 && field <= archive.Arita && field <= archives::MaxArchiveFields;
}

const archives::INF_CAMPI& FieldInfo(const RecArchivio& archive, int field) {
    return archive.DatiCampi[static_cast<size_t>(field)];
}

// The first article whose field equals (or starts with) the upper-case text, found through the index
// kept with the loaded archive: a document's lines look their articles up one by one.
ELEM* FindInField(RecArchivio& articles, int field, const std::string& upperText, bool startOnly) {
    if (!IsValidFieldIndex(articles, field)) return nullptr;
    return archives::FindElementByField(articles, field, upperText,
                                        startOnly ? archives::FieldMatch::Start : archives::FieldMatch::Whole);
}

ELEM* FindByField(int role, const std::string& upperText, bool startOnly) {
    return FindInField(*ArticlesArchive, archives::MapPredefinedField(*ArticlesArchive, role), upperText, startOnly);
}

// The comment of the VAT code's row in the VAT table, split into its bracketed code and the rest.
void SplitVatEntry(double vatCode, std::string& code, std::string& description) {
    GetVatTableEntry(vatCode, code, description);
}

}  // namespace

// ---- Articles

archives::ELEM* FindArticle(const std::string& text, int mode) {
    if (!ArticlesArchive) return nullptr;
    const std::string t = core::UpperText(core::TrimBlanks(text));
    if (t.empty()) return nullptr;
    switch (mode) {
    case 1: return FindByField(1, t, false);
    case 2: return FindByField(2, t, false);
    case 5: return FindByField(2, t, true);
    case 3: {
        if (ELEM* e = FindByField(2, t, false)) return e;
        return FindByField(1, t, false);
    }
    case 4: return FindByField(3, t, true);
    default: return nullptr;
    }
}

archives::ELEM* ResolveLineArticle(ARTC& node) {
    if (node.PArtc3 || node.ArticleSought) return node.PArtc3;
    ELEM* element = FindArticle(node.REC.CODART, 1);
    if (!element) element = FindArticle(node.REC.DSCR, 4);
    node.PArtc3 = element;
    // A line with no article is not looked up again by each computation of the same document.
    node.ArticleSought = ArticlesArchive != nullptr;
    return element;
}

bool IsArticleCode(const std::string& text) {
    return !core::TrimBlanks(text).empty() && FindArticle(text, 1) != nullptr;
}

double GetArticleFieldValue(archives::ELEM* element, int fieldNo) {
    if (!element || !ArticlesArchive) return 0;
    double value = 0;
    archives::GetElementFieldNumericValue(*ArticlesArchive, value, element,
                                          archives::MapPredefinedField(*ArticlesArchive, fieldNo));
    return value;
}

bool ArchiveHasPredefinedField(const archives::RecArchivio* archive, int fieldNo) {
    return archive && IsValidFieldIndex(*archive, archives::MapPredefinedField(*archive, fieldNo));
}

bool ArticlesHaveField(int fieldNo) { return ArchiveHasPredefinedField(ArticlesArchive, fieldNo); }

bool IsChargeModeTwo() { return ArticlesHaveField(53) && ChargeMode == 2; }

bool IsChargeModeTwoWithField47() { return ArticlesHaveField(47) && IsChargeModeTwo(); }

void SetWeightFormatCode() {
    WeightFormatCode = 13;
    if (!ArticlesHaveField(48)) return;
    WeightFormatCode = FieldInfo(*ArticlesArchive, archives::MapPredefinedField(*ArticlesArchive, 48)).ARRNM;
}

bool SelectArticleByAnyCode(const std::string& text) {
    if (!ArticlesArchive) return false;
    const std::string t = core::UpperText(core::TrimBlanks(text));
    if (t.empty()) return false;
    RecArchivio& articles = *ArticlesArchive;
    articles.PElemtr = nullptr;
    archives::SetAllElementsSelected(articles.PE, false);

    std::vector<int> fields;
    auto add = [&](int field) {
        if (IsValidFieldIndex(articles, field)) fields.push_back(field);
    };
    add(archives::MapPredefinedField(articles, 1));
    add(archives::MapPredefinedField(articles, 2));
    const int firstSupplierCode = archives::MapPredefinedField(articles, 14);
    if (firstSupplierCode > 0) {
        // Bounded by the field table, whatever the options say.
        const int count = std::clamp(articles.DAT.NumCodFornit, 0, archives::MaxArchiveFields);
        for (int i = 0; i < count; ++i) add(firstSupplierCode + i * articles.DAT.PasCodFornit);
    }
    add(archives::MapPredefinedField(articles, 82));

    for (int field : fields) {
        if (ELEM* e = FindInField(articles, field, t, false)) {
            articles.PElemtr = e;
            e->ValidoSel = true;
            return true;
        }
    }
    return false;
}

int32_t GetArticleFieldColour(int fieldNo, int32_t defaultColour, bool shaded) {
    if (!ArticlesHaveField(fieldNo)) return defaultColour;
    const int32_t colour = FieldInfo(*ArticlesArchive, archives::MapPredefinedField(*ArticlesArchive, fieldNo)).Colore;
    if (colour <= 9) return defaultColour;
    return shaded ? core::ShadeColor(colour, -15) : colour;
}

std::string GetArticleFieldTableName(const std::string& currentText, int fieldNo) {
    if (!ArticlesHaveField(fieldNo)) return {};
    const archives::INF_CAMPI& info = FieldInfo(*ArticlesArchive, archives::MapPredefinedField(*ArticlesArchive, fieldNo));
    std::string table = core::TrimBlanks(info.NFTAB);
    if (table.empty()) return {};
    if (core::AppendCategoryNumber && (fieldNo == 50 || fieldNo == 51)) {
        std::string digits;
        archives::ExtractLeadingDigits(currentText, digits);
        table += core::ReformatNumberTextBlankZero(digits, 0);
    }
    return table;
}

// ---- Promotional prices

std::string GetPromotionalPrice(const std::string& periodText, const std::string& normalPriceText,
                                const std::string& promoPriceText) {
    PromotionalPriceApplied = false;
    const std::string period = core::TrimBlanks(periodText);
    if (period.size() <= 10) return normalPriceText;
    const size_t blank = period.find(' ');
    if (blank == std::string::npos) return normalPriceText;
    const int32_t from = core::DateTextToKey35(period.substr(0, blank));
    const int32_t to = core::DateTextToKey35(core::TrimBlanks(period.substr(blank + 1, 100)));
    const int32_t today = core::DateKey35(core::TodayDay, core::TodayMonth, core::TodayYear);
    if (today <= 1000 || today < from || today > to) return normalPriceText;
    const double promo = core::TextToFloatDef(promoPriceText, core::SalePriceFormatCode);
    const double normal = core::TextToFloatDef(normalPriceText, core::SalePriceFormatCode);
    if (promo <= 5e-7 || promo >= normal) return normalPriceText;
    PromotionalPriceApplied = true;
    return promoPriceText;
}

// ---- Orders

bool HasCommittedField() { return core::CommittedStockEnabled && ArticlesHaveField(47); }
bool HasIncomingField() { return core::CommittedStockEnabled && ArticlesHaveField(49); }

bool IsOrderQuantityTracked() {
    return (CurrentDocumentType == 3 && HasCommittedField()) || (CurrentDocumentType == 7 && HasIncomingField());
}

void SubtractOrderQuantities() {
    if (!CurrentDocumentLines) return;
    if (CurrentDocumentType == 3) UpdateOrderQuantities(47, -1);
    else if (CurrentDocumentType == 7) UpdateOrderQuantities(49, -1);
}

int UpdateOrderQuantities(int fieldNo, int sign) {
    if (!ArticlesArchive) return 0;
    RecArchivio& articles = *ArticlesArchive;
    const int field = archives::MapPredefinedField(articles, fieldNo);
    if (!IsValidFieldIndex(articles, field)) return 0;
    if (!archives::OpenArchiveRecordFile(articles, true, false)) return 0;
    core::ShowWait("Aggiorno Impegnato");
    int count = 0;
    const int formatCode = FieldInfo(articles, field).ARRNM;
    for (ARTC* n = CurrentDocumentLines; n; n = n->Pasucc) {
        if (core::IsZero(n->REC.QTA1)) continue;
        ELEM* element = ResolveLineArticle(*n);
        if (!element) continue;
        std::string record;
        archives::ReadElementRecordText(articles, element, record);
        double old = 0;
        archives::GetFieldNumericValue(articles, old, record, field);
        const double updated = sign * n->REC.QTA1 + old;
        if (updated == old) continue;
        archives::SetFieldText(articles, record, core::FormatNumber(formatCode, true, updated), field);
        // A record that cannot be written stops the update; the file and the wait window are
        // closed below all the same.
        if (!archives::UpdateElementInOpenFile(articles, element, record)) break;
        ++count;
    }
    archives::CloseArchiveRecordFile(articles);
    core::HideWait();
    return count;
}

void CheckCommittedQuantityFields() {
    if (!core::CommittedStockEnabled) return;
    std::string text;
    std::string label;
    if (!ArticlesHaveField(68)) {
        archives::FormatArticleFieldLabel(68, label);
        text = "Attenzione! Non \xE8 assegnato il campo \"" + label + "\"";
    } else if (!ArticlesHaveField(47) && !ArticlesHaveField(49)) {
        std::string label49;
        archives::FormatArticleFieldLabel(47, label);
        archives::FormatArticleFieldLabel(49, label49);
        text = "Attenzione! Non sono assegnati correttamente i campi \"" + label + "\" e \"" + label49 + "\"";
    } else {
        return;
    }
    if (!core::AskYesNo(text + ".  Vuoi continuare a gestire l\x92impegnato")) core::CommittedStockEnabled = false;
}

// ---- Counterparts

void FindDocumentRecipient(archives::RecArchivio& archive, int32_t code, bool searchIfMissing) {
    if (!archive.PE) {
        core::ReportError("Archivio vuoto");
        return;
    }
    archive.PElemtr = archives::FindElementByCode(archive, code);
    if (archive.PElemtr || !searchIfMissing) return;
    const std::string name = core::UpperText(core::TrimBlanks(CurrentDocumentHeader.REC.DestFattNom1));
    for (ELEM* e = archive.PE; e && !name.empty(); e = e->Psucc) {
        std::string value;
        archives::GetElementPredefinedFieldText(archive, e, 1, value);
        if (core::UpperText(core::TrimBlanks(value)) == name) {
            archive.PElemtr = e;
            break;
        }
    }
    if (!archive.PElemtr && code != 9999993) {
        if (core::AskYesNo("Destinatario (" + CurrentDocumentHeader.REC.DestFattNom1 + ") non trovato. Ricercare") &&
            core::CallRequiredHook(RecipientSearchHook, "documents::RecipientSearchHook", archive,
                                   "Destinatario documento")) {
            // The search window leaves its choice as the archive's current element.
        }
    }
    if (archive.PElemtr) {
        CurrentRecipientCode = archive.PElemtr->CodiceInt;
        CurrentDocumentHeader.REC.NOMECLIFATT = archive.PElemtr->CodiceInt;
    }
}

archives::ELEM* FindCurrentRecipientElement(archives::RecArchivio* archive) {
    if (!archive || CurrentRecipientCode < 0) return nullptr;
    return archives::FindElementByCode(*archive, CurrentRecipientCode);
}

std::string CurrentRecipientCountry() {
    archives::RecArchivio* archive = IsSalesDocType() ? archives::ClientsArchive : archives::SuppliersArchive;
    std::string prefix;
    if (archives::ELEM* element = FindCurrentRecipientElement(archive))
        archives::GetElementPredefinedFieldText(*archive, element, 50, prefix);
    return core::ResolveCountryCode(prefix);
}

// ---- Captions and names

std::string GetLineColumnCaption(const std::string& letter) {
    if (letter.size() != 1) return {};
    const char c = letter[0];
    switch (c) {
    case 'A': return "Codice";
    case 'B': return "Descrizione";
    case 'C': return "Quantit\xE0";
    case 'D': return "Sconto";
    case 'E': return "Prezzo";
    case 'F': return "Importo";
    case 'G': return "IVA";
    case 'H': return "U.M.";
    case 'I': return "N.Colli";
    case 'N': return "Costo";
    default: break;
    }
    std::string name;
    if (c >= 'J' && c <= 'M') {
        static const int kKinds[] = {6, 3, 4, 5};
        archives::GetCategoryKindName(kKinds[c - 'J'], name);
        return name;
    }
    if (c >= 'O' && c <= 'T') {
        archives::GetExtraColumnName("Colonna agg. ", c - 'O' + 1, name);
        return name;
    }
    return {};
}

std::string BuildDocumentAttachmentPath(const std::string& folder, const std::string& extension, int variant) {
    std::string suffix;
    if (variant == AllAttachmentVariants) suffix = "*";
    else if (variant > 1) suffix = "_" + std::to_string(variant);
    return core::BuildPath(folder, GetDocumentTypePrefix() + "_" + core::TwoDigitYear(CurrentDocumentYear) +
                                       std::string(1, GetSeriesLetter()) + GetPartyArchiveNumberText() + "-" +
                                       std::to_string(CurrentDocumentNumber) + suffix + "." + extension);
}

// ---- VAT labels

std::string GetVatCodeBracketText(double vatCode) {
    std::string code, description;
    SplitVatEntry(vatCode, code, description);
    return code;
}

std::string GetVatCodeLabel(double vatCode) {
    const std::string code = GetVatCodeBracketText(vatCode);
    if (!code.empty()) return code;
    return core::FormatNumber(core::PositivePercentFormatCode, true, core::GetVatRateOfCode(vatCode));
}

}  // namespace documents
