#include "einvoice/docxml_session.h"

#include <algorithm>
#include <cmath>

#include "core/command_failure.h"
#include "core/company_data.h"
#include "core/dates.h"
#include "core/folders.h"
#include "core/last_values.h"
#include "core/messages.h"
#include "core/number_format.h"
#include "core/number_text.h"
#include "core/paths.h"
#include "core/text_lists.h"
#include "documents/current_document.h"
#include "documents/document_totals.h"
#include "documents/editing_state.h"
#include "documents/line_editing.h"
#include "documents/line_helpers.h"
#include "documents/numbering.h"
#include "documents/stamp_duty.h"
#include "einvoice/built_einvoice.h"
#include "einvoice/ddt_references.h"
#include "einvoice/einvoice_globals.h"
#include "einvoice/einvoice_settings.h"
#include "einvoice/fatturapa_builder.h"
#include "einvoice/file_name.h"
#include "einvoice/fill_from_document.h"
#include "einvoice/header_state.h"
#include "einvoice/linked_invoices.h"
#include "einvoice/seller_checks.h"
#include "einvoice/stated_invoice.h"
#include "einvoice/xml_schema.h"
#include "einvoice/year_folder.h"
#include "platform/file_find.h"
#include "platform/text_file.h"

namespace einvoice {

// ---- Typed grid cells

const GridCellClasses& ReferenceGridClasses() {
    static const GridCellClasses classes{{2}, {1}, {}, {}};
    return classes;
}
const GridCellClasses& DdtGridClasses() {
    static const GridCellClasses classes{{1}, {0}, {}, {}};
    return classes;
}
const GridCellClasses& PaymentGridClasses() {
    static const GridCellClasses classes{{2, 4, 18, 20}, {7, 15}, {3}, {5, 17, 19}};
    return classes;
}
const GridCellClasses& PlainGridClasses() {
    static const GridCellClasses classes;
    return classes;
}

namespace {
bool Holds(const std::vector<int>& columns, int column) {
    return std::find(columns.begin(), columns.end(), column) != columns.end();
}
}  // namespace

std::string CommittedCellText(const std::string& typed, const std::string& above, int row, int column,
                              const GridCellClasses& classes) {
    std::string text = row >= 2 && typed == "+" ? above : core::StripControlsAndTrim(typed);
    if (Holds(classes.dates, column)) {
        if (core::IsNotBlank(text)) text = core::ReformatOptionalDateText(text);
    } else if (Holds(classes.upper, column)) {
        text = core::UpperText(text);
    } else if (Holds(classes.integers, column)) {
        text = core::ReformatNumberTextBlankZero(text, 0);
    } else if (Holds(classes.amounts, column)) {
        text = core::ReformatNumberTextBlankZero(text, 12);
    }
    return text;
}

int ScaledSectionHeight(int closedHeight, int openHeight, bool open, double scale) {
    return int(std::nearbyint((open ? openHeight : closedHeight) * scale));
}

// ---- Caption and error list

std::string BuildEInvoiceWindowCaption(bool fromEditor) {
    // Outside the editor the document is the one just read from its archive (the print window's choice):
    // the editor's caption and marks belong to the document it showed last.
    if (!fromEditor) return "Documento Elettronico in formato Xml -> " + documents::DocumentCaptionText();
    std::string caption = "Documento Elettronico in formato Xml -> " + documents::HeaderCaptionText;
    if (!documents::DocumentEditable) caption += " <<<Doc. Protetto>>>";
    else if (documents::DocumentModified) caption += " [modific.]";
    return caption;
}

std::string EInvoiceErrorListFileName() { return core::BuildPath(core::SharedDataFolder, "ErroriXml.dat"); }

std::vector<std::string> LoadEInvoiceErrorList(const std::string& caption) {
    std::vector<std::string> lines;
    platform::TextReader reader;
    if (!reader.Open(platform::NativePath(EInvoiceErrorListFileName()))) return lines;
    std::string line;
    while (reader.ReadLine(line)) lines.push_back(line);
    if (lines.empty() || lines.front() != caption) lines.clear();
    return lines;
}

bool SaveEInvoiceErrorList(const std::vector<std::string>& lines) {
    platform::TextWriter writer;
    if (writer.Open(EInvoiceErrorListFileName())) {
        for (const std::string& line : lines) writer.WriteLine(line);
        if (writer.Commit()) return true;
    }
    core::ReportFileFailure(writer.LastResult(), "Impossibile salvare l'elenco degli errori");
    return false;
}

// ---- Opening

namespace {

constexpr int kChargeabilitySplit = 3;  // "S   scissione dei pagamenti"

void CheckSplitPayment(EInvoiceFormData& form) {
    const bool split = documents::CurrentDocumentHeader.REC.SplitPaymentOk;
    const bool chargeabilityS = form.Cb_EsigIva5 == kChargeabilitySplit;
    if (split == chargeabilityS) return;
    if (documents::DocumentModified &&
        core::AskYesNo("Lo Split Payment e l\x92" "esigibilit\xE0 IVA non corrispondono, modifico l\x92"
                       "esigibilit\xE0 IVA")) {
        form.Cb_EsigIva5 = split ? kChargeabilitySplit : 0;
        if (split) ImportPaymentSchedule(form, false, true);
    } else {
        core::ShowWarningT("Incongruenza fra lo Split Payment e l\x92" "esigibilit\xE0 IVA");
    }
}

// The stamp duty the document charges is declared in the file as paid virtually (DatiBollo): the window's
// box shows it, with its amount, whatever the data stored with the document or the defaults say.
void ShowDocumentStampDuty(EInvoiceFormData& form) {
    const documents::TotalsSettings settings = documents::CurrentTotalsSettings();
    const double charged = documents::RoundedCharge(documents::CurrentDocumentHeader.REC.SPEBOLLI, settings);
    if (core::IsZero(charged)) return;
    form.CheckBox_BolVirt = true;
    form.Ed_21162 = core::FormatNumber(12, true, charged);
}

// A built file that no longer states the document or a source it took (the seller's account the rows stand
// for) is told as the window opens, with what to do. What the data keep of the recipient and of the due dates
// is asked about instead.
void TellChangesSinceBuild() {
    if (const std::string notice = BuiltEInvoiceNoticeOfCurrentDocument(documents::BuiltEInvoiceNoticeAt::Window);
        !notice.empty())
        core::ShowWarningT(notice);
}

// A credit note is a TD04 whose linked invoices are asked for: data kept from before the document was marked a
// credit note, or copied with the invoice it was made from, do not turn it back into an invoice. The user is
// told of the change.
void ProposeCreditNoteType(EInvoiceFormData& form) {
    if (!documents::CurrentDocumentHeader.REC.NotaCreditoOk || form.Cb_TipDoc4 == kCreditNoteTypeItem) return;
    const std::string was = core::TrimBlanks(ComboItemText(DocumentTypeItems, form.Cb_TipDoc4));
    form.Cb_TipDoc4 = kCreditNoteTypeItem;
    form.CheckBox_216 = true;
    core::ShowInfo(
        "Il documento \xE8 una Nota di Credito: nella fattura elettronica il Tipo Documento \xE8 ora "
        "TD04 nota di credito" +
        (was.empty() ? std::string() : " (era " + was + ")") +
        ". Indicare la fattura a cui si riferisce nella sezione \"Dati Fatture Collegate\".");
}

}  // namespace

void FillEInvoiceDataOfDocument(EInvoiceFormData& form, documents::ARTC*& lines, bool forWindow) {
    const auto& h = documents::CurrentDocumentHeader.REC;
    SetDefaultOfficeCode(form);
    if (forWindow)
        LoadEInvoiceDefaults(form, EInvoiceDefaultsFileName());
    else
        ParseEInvoiceFormState(form, ReadEInvoiceDefaultsLine(), false);
    if (h.NotaCreditoOk) {
        form.Cb_TipDoc4 = kCreditNoteTypeItem;
        form.CheckBox_216 = true;
    }
    form.Cb_EsigIva5 = h.SplitPaymentOk ? kChargeabilitySplit : 0;
    ClearEInvoiceGrids(form);
    ApplyRecipientPaymentMethod(form);
    ImportPaymentSchedule(form, false, true);
    FillRecipientFromArchive(form, forWindow);
    // The withholding type of a document that has no e-invoice data of its own follows the seller: RT01
    // is the withholding on a natural person's income, RT02 on a company's.
    if (h.sFattutaPa.empty()) form.Cb_TipRit4 = DefaultWithholdingType();
    // Nor is its fund type today's defaults': the one its totals took, as its settings keep it.
    if (h.sFattutaPa.empty()) form.Cb_TpCas4 = PensionFundTypeOfHeader(h);
    if (!h.sFattutaPa.empty()) {
        ParseEInvoiceFormState(form, h.sFattutaPa, forWindow);
        if (forWindow && core::IsBlank(form.Ed_ProgrFile1)) form.Ed_ProgrFile1 = PickFileProgressive(0);
        if (forWindow && core::IsBlank(form.Ed_NumInvio1))
            form.Ed_NumInvio1 = documents::BuildXmlTransmissionProgressive(core::SellerVatNumber);
    }
    FillSellerAccounts(form);
    ShowDocumentStampDuty(form);
    form.CheckBox3_Parm = core::IncludeDescriptionOnlyLines;
    form.CheckBox4_Parm = core::MergeDescriptionOnlyLines;
    form.CheckBox5_Parm = core::DiscountAsPercentInXml;
    FreeLineCopy(lines);
    lines = CopyDocumentLines(documents::CurrentDocumentLines);
    ImportDdtReferences(form, lines);
}

void PrepareEInvoiceData(EInvoiceFormData& form, documents::ARTC*& lines) {
    // A build looks in the e-invoice folder and the year's folder for names they lack, and they hold a
    // file per invoice of many years: listed while the user fills the window, not while the build waits.
    platform::ListFolderAhead(core::EInvoiceFolder);
    platform::ListFolderAhead(CurrentYearFolderPath());
    FillEInvoiceDataOfDocument(form, lines, true);
    // The data the document keeps took the recipient's codes and way of paying at an earlier opening: a
    // recipient changed since is asked about, never kept silently.
    if (!documents::CurrentDocumentHeader.REC.sFattutaPa.empty()) AskAboutRecipientCopies(form);
    ProposeCreditNoteType(form);
    TellChangesSinceBuild();
    CheckSplitPayment(form);
    CheckPaymentTotal(form);
    PrepareEInvoiceValidation();
}

void PrepareEInvoiceValidation() { (void)LoadEInvoiceSchema(core::EInvoiceFormatVersion, nullptr); }

// ---- "Crea doc. Xml"

std::string BuildSucceededText(bool publicAdministration, const std::string& fileName, bool saveLeft, bool toSend) {
    // The build ran the checks of the public check site (schema and exchange rules) and found nothing:
    // what is left is said, and nothing already done.
    std::string text = "FatturaPA in formato XML creata con successo.\n \n";
    if (!fileName.empty()) text += "File: " + fileName + "\n";
    // Worded without "errore": the message window would take the word for an error's icon.
    text +=
        "Il programma l'ha gi\xE0 controllata (schema e regole del Sistema di Interscambio) e la trova "
        "corretta.\n \n";
    if (saveLeft || toSend) text += "Adesso bisogna:\n";
    if (saveLeft) text += "- salvare il documento con i dati della fattura elettronica: pulsante \"Salva doc.\"\n";
    if (!toSend) return text + (saveLeft ? " \n" : "") + "Per vederla: pulsante \"Anteprima\".";
    const std::string channels =
        " al Sistema di Interscambio (SDI) tramite PEC o con il servizio web "
        "\"Fatture e Corrispettivi\" dell'Agenzia delle Entrate";
    if (publicAdministration)
        text +=
            "- firmarla digitalmente: verso la Pubblica Amministrazione la firma \xE8 obbligatoria\n"
            "- inviare il file firmato" +
            channels;
    else
        text += "- inviarla" + channels + "; fra privati la firma digitale non \xE8 obbligatoria";
    return text + "\n \nPer vederla come la legger\xE0 il destinatario: pulsante \"Anteprima\".";
}

namespace {

// Whether the withholding takes the contribution depends on the fund type: one chosen in the window that
// changes it is stored in the document and the totals worked out again, so that the file built at once
// states the withholding of the fund type shown.
void ApplyFundTypeToDocument(const EInvoiceFormData& form) {
    const documents::TotalsSettings settings = documents::CurrentTotalsSettings();
    const documents::Rec_TestFatt2v& h = documents::CurrentDocumentHeader.REC;
    // The fund the totals took: the document's own, or the defaults' answer its settings keep.
    if (IsContributionWithheldForFund(form.Cb_TpCas4) == documents::FundContributionWithheld(h, settings)) return;
    bool changed = false;
    if (!StoreEInvoiceFormState(form, changed)) return;
    // The document's figures follow the fund type: more than its e-invoice data changed.
    if (changed) documents::SetDocumentModified(true);
    documents::RecalculateDocumentTotals();
    // The due dates, and so the payment rows imported from them, follow the new amount to pay.
    documents::DueDatesFollowTotals();
}

// A rebuild takes the natures the VAT table gives now: one that would replace a nature the built file states is
// asked about first ("No" builds nothing, the file stays as it is).
bool ConfirmNaturesOfRebuild(const EInvoiceFormData& form, documents::ARTC* lines) {
    const BuiltEInvoice built = ReadBuiltEInvoiceOfCurrentDocument();
    if (!built.Read()) return true;
    const std::string change =
        NatureChangeText(built.stated, StateDocumentBuiltFrom(form, lines ? lines : documents::CurrentDocumentLines));
    if (change.empty()) return true;
    return core::AskYesNo(
        "La natura IVA che la fattura elettronica riporterebbe non \xE8 quella del file creato "
        "prima (" +
        core::GetFileNameOfPath(built.path) + "): " + change +
        " (dalla Tabella IVA).\r\nCreare il nuovo file con la natura attuale?\r\n(No: il file "
        "resta com'\xE8; la natura si corregge con \"" +
        documents::VatTableMenuText() + "\".)");
}

}  // namespace

bool CreateEInvoiceXml(EInvoiceFormData& form, documents::ARTC* lines, bool mayChangeDocument) {
    // No file is named or registered for an invoice that could not say who issues it.
    if (core::SellerDataMissing()) {
        core::ShowErrorT("Fattura elettronica non creata: mancano i dati dell'azienda che la emette (Cedente / "
                         "Prestatore).\r\nInserire la denominazione (o nome e cognome) e la partita IVA in "
                         "Utilit\xE0 > Dati Azienda, pagina \"Fattura PA\".");
        return false;
    }
    if (const std::string linked = MissingLinkedInvoiceWarning(form);
        !linked.empty() && !core::AskYesNoDefaultNo(linked))
        return false;
    if (!ConfirmSellerOfBuild(form)) return false;
    // A staged build's name is registered by the save that promotes it; until then it is only checked (the
    // editor's document owning the names it held under the printed number it was opened with).
    const int32_t formerNumber = mayChangeDocument && documents::SessionOpenedDocument.saved
                                     ? documents::SessionOpenedDocument.printedNumber
                                     : 0;
    if (!(EInvoiceStagingFolder.empty() ? RegisterEInvoiceFileName(form) : CheckEInvoiceFileName(form, formerNumber)))
        return false;
    if (mayChangeDocument) ApplyFundTypeToDocument(form);
    // What the data keep of the recipient's element and of the document's due dates is compared with them
    // at every build: the file states the sources, or the user chose to keep what differs.
    AskAboutRecipientCopies(form);
    CheckPaymentTotal(form);
    CheckPaymentData(form);
    if (!ConfirmNaturesOfRebuild(form, lines)) return false;
    // Under the settings the totals were just worked out under (a fund type applied above may have done so).
    const documents::TotalsSettings settings = documents::CurrentTotalsSettings();
    if (const std::string stamp = documents::MissingStampDutyWarning(documents::CurrentDocumentHeader.REC, settings);
        !stamp.empty())
        core::ShowWarningT(stamp);
    BuildFatturaPaText(form, lines);
    EInvoiceXmlBuilt = true;
    return true;
}

std::string MissingLinkedInvoiceWarning(const EInvoiceFormData& form) {
    // The exchange system takes a credit note without the invoice it corrects; the buyer, who must match
    // it to that invoice, cannot. Asked before anything is written: the user adds the invoice, or has the
    // file made without it.
    if (!IsCreditNoteForm(form) || !LinkedInvoicesOf(form).empty()) return {};
    return "Nota di credito (Tipo Documento TD04) che non indica la fattura a cui si riferisce: il cliente non "
           "potrebbe abbinarla alla fattura che rettifica.\r\nCreare comunque il file senza la fattura collegata?"
           "\r\n(No: inserire il numero e la data della fattura nella sezione \"Dati Fatture Collegate\" della "
           "pagina \"Dati\", poi \"Crea doc. Xml\".)";
}

// ---- Leaving

bool StoreEInvoiceDataInDocument(const EInvoiceFormData& form) {
    const bool creditNote = documents::CurrentDocumentHeader.REC.NotaCreditoOk;
    const bool typeTd04 = form.Cb_TipDoc4 == kCreditNoteTypeItem;
    if (typeTd04 && !creditNote) core::ShowWarningT("\"Tipo Documento\" errato \xE8 impostato su Nota di Credito");
    if (!typeTd04 && creditNote)
        core::ShowWarningT("\"Tipo Documento\" errato non \xE8 impostato su Nota di Credito");
    bool changed = false;
    const std::string& state = documents::CurrentDocumentHeader.REC.sFattutaPa;
    const int fundType = PensionFundTypeOfDocument(state);
    if (!StoreEInvoiceFormState(form, changed)) return false;
    if (changed) documents::MarkEInvoiceDataModified();
    // Whether the withholding takes the contribution depends on the fund type: the totals follow it.
    if (PensionFundTypeOfDocument(state) != fundType) {
        documents::SetDocumentModified(true);
        documents::RecalculateDocumentTotals();
        documents::DueDatesFollowTotals();
    }
    return true;
}

}  // namespace einvoice
