/*
 * Holds the print model every rendering step reads, together with the helpers that describe it:
 * default clearing, whether a slot prints, the sheet height, and the caption texts for header,
 * detail and totals slots and archive fields. Charge captions sit in a shared array, refreshed
 * from the saved sales or purchase labels, and header and totals names are built from it, so names
 * asked for before LoadChargeCaptions carry the defaults or the previous labels.
 * LoadModelHeader2Names reads another model file into a local copy and passes only its question
 * names on to the document parameters.
 */
#include "printing/print_model.h"

#include <cmath>

#include "archives/archive_model.h"
#include "archives/categories.h"
#include "archives/field_values.h"
#include "core/folders.h"
#include "core/last_values.h"
#include "core/paths.h"
#include "core/program_values.h"
#include "core/system_settings.h"
#include "core/text_lists.h"
#include "documents/current_document.h"
#include "documents/document_types.h"
#include "documents/type_parameters.h"
#include "printing/print_model_file.h"
#include "printing/print_options.h"

namespace printing {

// The model the renderer reads; RenderDocumentPages changes its LeftSpace per column and restores
// it afterwards.
PrintModel CurrentPrintModel;
// Index 0 is unused; 1 to 5 hold the five charge captions, starting from the built-in defaults.
std::array<std::string, 6> ChargeCaptions = {"", "Trasporto", "Spese varie", "Spese bolli", "Ritenuta d'Acc.",
                                             "Contributi"};
// When false, a detail name with a well-formed "[DB" + k + "]" placeholder is not printed at all.
bool ArticleField48Enabled = false;

namespace {
// The fallback for each charge caption whose saved label is blank.
const char* const kChargeDefaults[6] = {"", "Trasporto", "Spese varie", "Spese bolli", "Ritenuta d'Acc.",
                                        "Contributi"};
}  // namespace

void ClearModelSlot(RecParDoc2& slot) { slot = RecParDoc2{}; }

void ClearModelShape(ModelShape& shape) { shape = ModelShape{}; }

void ClearPrintModel(PrintModel& model) {
    // Every default lives in the member initialisers: one place for the editor, the reader and the
    // installation's models.
    model = PrintModel{};
}

// A slot is active when it is not disabled and at least one of its two boxes has a positive
// length.
bool IsSlotActive(const RecParDoc2& slot) { return !slot.DisParamOk && (slot.Lung1 > 0 || slot.Lung2 > 0); }

// Kinds 1 to 6 give their numbered names; any other kind gives an empty text.
std::string ShapeKindName(int kind) {
    switch (kind) {
    case 1: return "1-Rettangolo";
    case 2: return "2-Linea";
    case 3: return "3-Rettangolo arrotondato";
    case 4: return "4-Ellisse";
    case 5: return "5-Rettangolo pieno";
    case 6: return "6-Rettangolo arrotondato pieno";
    default: return {};
    }
}

// A height below 2 counts as unset and follows the A4 portrait ratio: a width of 2100 gives 2970.
int32_t EffectiveSheetHeight(const PrintModel& model) {
    if (model.SheetHeight >= 2) return model.SheetHeight;
    return static_cast<int32_t>(std::nearbyint(model.SheetWidth * 297.0 / 210.0));
}

// The height is not checked, since EffectiveSheetHeight derives it from the width when it is
// unset.
bool HasUsableSheet(const PrintModel& model) {
    return model.SheetWidth > 0 && model.DetailStartY > 0 && model.DetailEndY > 0 && model.DetailRowStep > 0;
}

// Fields 0 to 4 of labels, as GetBarField splits them, become captions 1 to 5; a blank field keeps
// the default for that position.
void SetChargeCaptionsFrom(const std::string& labels) {
    for (int i = 1; i <= 5; ++i) {
        const std::string item = core::TrimBlanks(core::GetBarField(labels, i - 1));
        ChargeCaptions[size_t(i)] = item.empty() ? kChargeDefaults[i] : item;
    }
}

// The shared last values are loaded first so the labels reflect what was last saved; the document
// type chooses sales or purchase labels.
void LoadChargeCaptions() {
    core::LoadSharedLastValues();
    SetChargeCaptionsFrom(documents::IsSalesDocType() ? core::SalesChargeLabels : core::PurchaseChargeLabels);
}

// Names 5 to 7 read "-" when the document has no goods destination, and 8 to 10 depend on the
// document type: 1 and 5, 2 and 6, 3 and 7, and 4 each have their own wording, any other type
// gives "-". Charge-related names come from ChargeCaptions, so they follow the last
// LoadChargeCaptions.
std::string HeaderSlotName(int n) {
    const int type = documents::CurrentDocumentType;
    const auto& cap = ChargeCaptions;
    switch (n) {
    case 1: return "Nome destinatario";
    case 2: return "Cont. Nome destinatario";
    case 3: return "Indirizzo destinatario";
    case 4: return "CAP/Citt\xE0/Pr destinatario";
    case 5: case 6: case 7: {
        if (!documents::HasGoodsDestination()) return "-";
        static const char* const names[] = {"Nome dest. merce", "Indirizzo dest. merce", "Citt\xE0 dest. merce"};
        return names[n - 5];
    }
    case 8: case 9: case 10: {
        const int k = n - 8;
        if (type == 1 || type == 5) {
            static const char* const names[] = {"Tipo Documento", "Numero Fattura", "Data Fattura"};
            return names[k];
        }
        if (type == 2 || type == 6) {
            static const char* const names[] = {"Tipo Documento", "Numero Ddt", "Data Ddt"};
            return names[k];
        }
        if (type == 3 || type == 7) {
            static const char* const names[] = {"Tipo Documento", "Numero riferimento", "Data"};
            return names[k];
        }
        if (type == 4) {
            // For type 4 the first name embeds the current quote kind name.
            if (k == 0) return "Tipo " + core::GetQuoteKindName();
            return k == 1 ? "Numero documento trasferito" : "Data";
        }
        return "-";
    }
    case 11: return "Numero progressivo";
    case 12: return "Legenda codici codifica quantit\xE0";
    case 13: return "Numero Pagina";
    case 14: return "Scritta * * * SEGUE * * *";
    case 15: return "Elenco scadenze";
    case 16: return "Sconto Aggiuntivo";
    case 17: return "Sconto 1 %";
    case 18: return "Sconro 2 %";
    case 19: return "Sconto 3 %";
    case 20: return cap[1];
    case 21: return "IVA " + cap[1];
    case 22: return cap[2];
    case 23: return "IVA " + cap[2];
    case 24: return cap[3];
    case 25: return cap[5] + " %";
    case 26: return cap[4] + " %";
    case 27: return "Partita IVA";
    case 28: return "Codice Fiscale";
    // Shown as a real name only when cash-basis VAT is enabled.
    case 29: return core::CashVatEnabled ? "Annotazione IVA \"per cassa\"" : "-";
    case 30: return "Utente che ha inserito il doc.";
    case 31: return "Trasporto %";
    case 32: return "CAP destinatario";
    case 33: return "Citt\xE0 destinatario";
    case 34: return "Provincia destinatario";
    case 35: return "Modalit\xE0 di pagamento";
    case 36: return "IBAN";
    case 37: return "Dicitura " + cap[1];
    case 38: return "Dicitura " + cap[2];
    case 39: return "Dicitura " + cap[3];
    case 40: return "Fatture rettificate (nota di credito)";
    // Every number from 1 to 40 has a case, so in practice this gives "-" for 41 up to
    // HeaderSlotCount and an empty text outside.
    default: return n >= 35 && n <= HeaderSlotCount ? "-" : "";
    }
}

// When the model's first three names are all blank, the document's additional question labels are
// used instead of the model's names.
std::string Header2SlotName(int n) {
    if (n < 1 || n > Header2SlotCount) return {};
    const auto& names = CurrentPrintModel.Header2Names;
    if (core::IsBlank(names[0]) && core::IsBlank(names[1]) && core::IsBlank(names[2]))
        return documents::AdditionalQuestionLabels[size_t(n - 1)];
    return names[size_t(n - 1)];
}

std::string DetailSlotName(int n) {
    // Index 0 is a placeholder so the table is indexed by slot number directly.
    static const char* const fixed[] = {"",
                                        "Codice Articolo",
                                        "Descrizione articolo",
                                        "Quantit\xE0",
                                        "Unit\xE0 di misura",
                                        "Prezzo da scontare",
                                        "Aliquota IVA",
                                        "Importo da scontare",
                                        "Prezzo scontato",
                                        "Importo scontato",
                                        "Quantit\xE0 codificata",
                                        "Sconto 1 %",
                                        "Sconto 2 %",
                                        "Sconto 3 %",
                                        "Sconto effettivo %",
                                        "Quantit\xE0 in lettere",
                                        "Numero di Colli"};
    if (n >= 1 && n <= 16) return fixed[n];
    std::string name;
    switch (n) {
    case 17: return "Importo scontato in " + core::GetLireCurrencyName();
    case 19: return "Sconto diversificato (20+15)";
    case 20: return "Importo IVA compresa";
    // Slots 27 to 30 take the names of category kinds 6, 3, 4 and 5 in that order.
    case 27: archives::GetCategoryKindName(6, name); return name;
    case 28: archives::GetCategoryKindName(3, name); return name;
    case 29: archives::GetCategoryKindName(4, name); return name;
    case 30: archives::GetCategoryKindName(5, name); return name;
    case 31: return "Annotazioni nel dettaglio";
    case 38: return "Peso unitario";
    case 39: return "Peso totale";
    default: break;
    }
    // Slots 32 to 37 are extra columns 1 to 6; numbers without a case here, such as 18, get an
    // empty name.
    if (n >= 32 && n <= 37) archives::GetExtraColumnName("Colonna aggiuntiva ", n - 31, name);
    return name;
}

std::string TotalsSlotName(int n) {
    const std::string lire = core::GetLireCurrencyName();
    if (n >= 1 && n <= 12) {
        static const char* const kinds[] = {"Aliquota IVA ", "Totale imponibile ", "Totale imposta "};
        // Slots 1 to 12 cycle through three names for four VAT groups: slot 7 gives (6 % 3) = 0
        // and group 6 / 3 + 1 = 3, so "Aliquota IVA 3".
        return kinds[(n - 1) % 3] + std::to_string((n - 1) / 3 + 1);
    }
    if (n >= 30 && n <= 33) return "Descrizione IVA " + std::to_string(n - 29);
    // Slots 38 to 41 name the rounding on taxable amounts 1 to 4.
    if (n >= 38 && n <= 41) return "Arrotondamento sul " + std::to_string(n - 37) + "\xB0 Imp.";
    switch (n) {
    case 13: return "TOTALE imponibile";
    case 14: return "TOTALE imposta";
    case 15: return "TOTALE documento";
    case 16: return "TOTALE Sconto";
    case 17: return "Sconto cumulativo %";
    case 18: return "TOTALE IVA esente";
    case 19: return "Totale Numero Colli";
    case 20: return "TOTALE in " + lire;
    case 21: return "TOTALE Lordo";
    case 22: return "TOTALE Netto";
    case 23: return "TOTALE Merce";
    case 24: return "TOTALE imponibile in " + lire;
    case 25: return "TOTALE imposta in " + lire;
    case 26: return "TOTALE " + ChargeCaptions[5];
    case 27: return "TOTALE " + ChargeCaptions[4];
    case 28: return "Totale con " + ChargeCaptions[4];
    case 29: return "Totale Peso";
    case 34: return "Quantit\xE0 Totale";
    case 35: return "Acconti a detrarre";
    case 36: return "Totale Omaggio";
    case 37: return "Totale con Split Payment";
    case 42: return "Arrotondamento sul tot. doc.";
    case 43: return "TOTALE righe";
    case 44: return "Dicitura Sconto sul totale";
    case 45: return "Sconto sul totale";
    case 46: return "Dicitura " + ChargeCaptions[5];
    case 47: return "TOTALE " + ChargeCaptions[5] + " imponibile";
    case 48: return "Dicitura Arrotondamento";
    case 49: return "Arrotondamento fino al totale";
    case 50: return "Dicitura Non soggetto";
    case 51: return "TOTALE riepilogo IVA";
    case 52: return "Dicitura " + ChargeCaptions[4];
    case 53: return "IVA in scissione dei pagamenti";
    case 54: return "Dicitura " + ChargeCaptions[5] + " detratto";
    case 55: return "TOTALE " + ChargeCaptions[5] + " detratto";
    case 56: return "Dicitura Totale IVA";
    default: return {};
    }
}

std::string ArchiveFieldName(const archives::RecArchivio* archive, int n) {
    // A null archive or a field number outside both the archive's arity and MaxArchiveFields
    // yields an empty name; DatiCampi is indexed from 1.
    if (!archive || n < 1 || n > archive->Arita || n > archives::MaxArchiveFields) return {};
    return archive->DatiCampi[size_t(n)].NomeCampo;
}

void LoadModelHeader2Names(const std::string& modelFile, const std::string& extension) {
    if (core::IsBlank(modelFile) || KeepsQuestionLabels()) return;
    // Read beside the model in use: a reading of the parameters takes only the labels from it, and the model an
    // editor or a print holds stays the one it loaded. A model that does not read whole gives none.
    PrintModel model;
    if (!ReadPrintModelInto(core::BuildPathWithExtension(core::SharedDataFolder, modelFile, extension), model)) return;
    const auto& names = model.Header2Names;
    // A model with no names of its own (the first three blank) keeps the labels the parameters hold.
    const bool named = !core::IsBlank(names[0]) || !core::IsBlank(names[1]) || !core::IsBlank(names[2]);
    for (int n = 1; n <= Header2SlotCount; ++n) {
        const size_t i = size_t(n - 1);
        if (named) documents::AdditionalQuestionLabels[i] = names[i];
        // Runs for every question whether or not the model had names: a label left blank also
        // loses its default answer and its source field.
        if (core::IsBlank(documents::AdditionalQuestionLabels[i])) {
            documents::QuestionDefaultAnswers[i].clear();
            documents::QuestionSourceFields[i] = 0;
        }
    }
}

}  // namespace printing
