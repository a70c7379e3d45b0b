// Filling and reading the header window: the header record into the controls and back, the editability
// and status marks, the visibility of the extra data, and the header page of the editing session.
#include "documents/ui/tform_mfat1.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>

#include "archives/archive_model.h"
#include "archives/code_checks.h"
#include "archives/field_values.h"
#include "archives/ui/tform_aggcap.h"
#include "archives/ui/tform_tab_d_m.h"
#include "core/dates.h"
#include "core/last_values.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/system_settings.h"
#include "core/text_lists.h"
#include "core/ui/date_fields.h"
#include "core/ui/table_window.h"
#include "core/ui/window_kit.h"
#include "core/users.h"
#include "documents/current_document.h"
#include "documents/document_store.h"
#include "documents/document_types.h"
#include "documents/editing_state.h"
#include "documents/line_editing.h"
#include "documents/line_helpers.h"
#include "documents/type_parameters.h"
#include "documents/document_totals.h"
#include "documents/ui/editing_windows.h"
#include "documents/ui/tform_mfat1_parts.h"
#include "documents/ui/tform_mfat2.h"
#include "documents/ui/tform_mfat3.h"
#include "einvoice/fill_from_document.h"
#include "platform/cp1252.h"

namespace documents {

namespace {

using platform::Q;
using core::EditText;

// With the header's discounts not added to the lines' ones they change no amount, whatever they hold.
constexpr const char* kHeaderDiscountsOffHint =
    "Sconti della testata non applicati: si sommano allo sconto di ogni riga solo con \"Sommare gli sconti "
    "testata a quelli dettaglio doc.\" spuntato in Utilit\xE0 > Dati Sistema, pagina Predefiniti";

// Percentages are formatted with the positive-percent format code.
std::string Pct(double v) { return core::FormatNumber(core::PositivePercentFormatCode, true, v); }
// Zero shows as an empty field: IntBlank(0) is "" and IntBlank(12) is "12".
std::string IntBlank(int v) { return v == 0 ? std::string() : std::to_string(v); }

// Reads one number of the window; a bad one counts as 0 and is reported once per read.
double ReadNumber(const QLineEdit* edit, int code, bool& failed) {
    double value = 0;
    // failed is only ever set, never cleared, so several bad fields still leave a single true for
    // ReportNumberError at the end of ReadHeaderForm.
    if (!core::ParseNumber(EditText(edit), value, code)) {
        failed = true;
        value = 0;
    }
    return value;
}

// A stored day, month and year that make no valid date, such as 31/2 or all zeros, fall back to
// QDate(2001, 1, 1).
QDate DateOf(int day, int month, int year) {
    QDate d(year, month, day);
    return d.isValid() ? d : QDate(2001, 1, 1);
}

}  // namespace

// Acts only while ShowHeaderPage runs the window, because HeaderWindowActive is set just around
// that run; fillings done at other times mark nothing. Refreshing the kind label also renews the
// title's "[modific.]" mark and turns Chiudi into Annulla.
void MarkHeaderModified() {
    if (!HeaderWindowActive) return;
    SetDocumentModified(true);
    UpdateHeaderKindLabel();
}

// DocumentChangeAllowed gates everything. Past that gate, ComputeDocEditable decides from the
// lock, the modify mode, the boxes CheckBox6, CheckBox2 and CheckBox3, and the document type. The
// boxes are read live, so this must run again after any of them changes, as ApplyStatusMarks and
// ShowHeaderPage do.
void UpdateDocEditable() {
    TFormMfat1& w = HeaderWindow();
    DocumentEditable = DocumentChangeAllowed &&
                       ComputeDocEditable(ModificationLock, DocumentModifyMode, w.CheckBox6->isChecked(),
                                          w.CheckBox2->isChecked(), w.CheckBox3->isChecked(), CurrentDocumentType);
}

// Built from the typed number, the series suffix and the picker's date as dd/MM/yyyy, not from the
// header record. UpdateHeaderKindLabel puts it in the title.
void UpdateHeaderCaption() {
    TFormMfat1& w = HeaderWindow();
    HeaderNumberCaption = EditText(w.Edit2) + GetSeriesNumberSuffix() + " del " +
                          platform::FromQt(w.DateTimePicker1->date().toString("dd/MM/yyyy"));
}

// An empty number is not checked. A number that is foreign for the recipient's country gets a
// description of its problem, reported only when there is one; any other number must pass
// CheckVatNumber. Errors are only reported; nothing is returned or blocked.
void CheckHeaderVatNumber(const std::string& vatNumber) {
    if (vatNumber.empty()) return;
    if (archives::IsForeignVatNumber(vatNumber, einvoice::CurrentRecipientCountry())) {
        const std::string problem =
            archives::DescribeForeignVatNumberProblem(archives::ForeignVatNumberText(vatNumber));
        if (!problem.empty()) core::ReportError("Partita IVA errata: " + problem);
    } else if (!archives::CheckVatNumber(vatNumber)) {
        core::ReportError(archives::VatNumberErrorText(vatNumber));
    }
}

// Returns true without asking unless the document is of type 1, the electronic box is ticked and
// DocParamUser5 is off. With the box shown, that is exactly the case in which
// ApplyExtraDataVisibility hides the answers and ReadHeaderForm empties them.
bool ConfirmElectronicInvoiceTick() {
    TFormMfat1& w = HeaderWindow();
    if (DocParamUser5 || CurrentDocumentType != 1 || !w.CheckBox_FtPa->isChecked()) return true;
    // The file carries charges, stamp duty and the document's discounts as lines; only the answers to the
    // header's questions have no place in it.
    std::string answers;
    const std::pair<QLineEdit*, QLineEdit*> rows[] = {{w.Edit24, w.Edit10}, {w.Edit25, w.Edit11}, {w.Edit26, w.Edit12}};
    // Each non-blank answer adds a line "question: answer", both trimmed. Blank answers are left
    // out, so only answers that would really be lost get listed.
    const auto add = [&answers](const std::string& question, const std::string& answer) {
        if (!core::IsBlank(answer)) answers += "\r\n" + core::TrimBlanks(question) + ": " + core::TrimBlanks(answer);
    };
    // Only rows shown on this window count; a row beyond the active questions is hidden.
    for (const auto& [question, answer] : rows)
        if (answer->isVisibleTo(&w)) add(EditText(question), EditText(answer));
    // The questions after the third, in the window the session keeps them in: the save empties them too.
    if (CountActiveQuestions() > 3) {
        if (Header2InLinesWindow) {
            for (const auto& [question, answer] : FormMfat3()->LinesQuestionAnswers()) add(question, answer);
        } else {
            const QTableWidget* grid = Header2Window().StringGrid1;
            for (int r = 0; r < grid->rowCount(); ++r) add(core::GridCell(grid, r, 0), core::GridCell(grid, r, 1));
        }
    }
    if (answers.empty()) return true;
    // The default is No, so the user must confirm the loss. On refusal the tick is undone with the
    // box's signals blocked, so its handlers do not run again, and false tells the caller the tick
    // was withdrawn.
    if (core::AskYesNoDefaultNo(
            "La fattura elettronica non riporta le risposte alle domande della testata, che verranno "
            "svuotate:" +
            answers + "\r\n\r\nContinuare?"))
        return true;
    const QSignalBlocker block(w.CheckBox_FtPa);
    w.CheckBox_FtPa->setChecked(false);
    return false;
}

// The box counts as electronic only for type 1 and only while it is shown. The credit-note box
// also renames the electronic box. HeaderCaptionText joins the kind label, HeaderNumberCaption and
// the header's first recipient name, so UpdateHeaderCaption must run first for the number and date
// to be current.
void UpdateHeaderKindLabel() {
    TFormMfat1& w = HeaderWindow();
    const bool electronic = CurrentDocumentType == 1 && w.CheckBox_FtPa->isVisibleTo(&w) && w.CheckBox_FtPa->isChecked();
    const bool creditNote = w.CheckBox5_NcReso->isChecked();
    w.CheckBox_FtPa->setText(creditNote ? "Nota credito Elettronica" : "Fattura Elettronica");
    w.Label8->setText(Q(HeaderKindLabel(electronic, creditNote)));
    HeaderCaptionText = platform::FromQt(w.Label8->text()) + " " + HeaderNumberCaption + " di " +
                        CurrentDocumentHeader.REC.DestFattNom1;
    w.setWindowTitle(Q("Dati testata " + HeaderCaptionText + (DocumentModified ? " [modific.]" : "")));
    w.BitBtn1->setText(DocumentModified ? "Annulla" : "Chiudi");
}

void ApplyExtraDataVisibility() {
    const TotalsSettings settings = CurrentTotalsSettings();
    TFormMfat1& w = HeaderWindow();
    const bool electronic =
        CurrentDocumentType == 1 && w.CheckBox_FtPa->isVisibleTo(&w) && w.CheckBox_FtPa->isChecked();
    // The extra data is hidden only for an electronic invoice with DocParamUser5 off; in every
    // other case the questions and their answers stay available.
    ExtraHeaderDataVisible = !(!DocParamUser5 && electronic);
    // Rows follow the active question count: with 2 active, the first two rows and their buttons
    // show and the third row is hidden.
    const int active = CountActiveQuestions();
    const bool x = ExtraHeaderDataVisible;
    w.Edit24->setVisible(x && active > 0);
    w.Edit10->setVisible(x && active > 0);
    w.SpeedButton2->setVisible(x && active > 0);
    w.Edit25->setVisible(x && active > 1);
    w.Edit11->setVisible(x && active > 1);
    w.SpeedButton3->setVisible(x && active > 1);
    w.Edit26->setVisible(x && active > 2);
    w.Edit12->setVisible(x && active > 2);
    w.SpeedButton4->setVisible(x && active > 2);
    const bool headerDiscounts = settings.addHeaderDiscountsToLines;
    w.Label_sc->setVisible(headerDiscounts);
    // A discount source of 3 with no price list on the header (Listino -1) counts as source 1. The
    // discount fields show with source 1, or when header discounts are added to the lines.
    const int source = (LineDiscountSource == 3 && CurrentDocumentHeader.REC.Listino == -1) ? 1 : LineDiscountSource;
    const bool discounts = source == 1 || headerDiscounts;
    for (QWidget* c : std::initializer_list<QWidget*>{w.Label22, w.Edit13, w.Label10, w.Edit14, w.Label11, w.Edit15})
        c->setVisible(discounts);
    // The header's discounts count only when they are added to every line's: otherwise the fields show
    // what the client's data put there, unavailable, and their hint says how to make them count.
    for (QLineEdit* e : {w.Edit13, w.Edit14, w.Edit15}) e->setEnabled(headerDiscounts);
    // Charges and the document's discount stay in an electronic invoice too: its file carries them as lines.
    w.BitBtn2->setVisible(Header2ButtonAllowed && x);
    // An electronic invoice says to whom its file goes: the public administration (FPA12) or a private
    // recipient (FPR12), as the e-invoice window will build it.
    if (!x)
        w.Label_FatturaPA->setText(einvoice::CurrentDocumentIsForPublicAdministration()
                                       ? "Documento per la Pubblica Amministrazione"
                                       : "Documento per Privati (aziende e persone fisiche)");
    // The recipient-kind label shows only in the case that hides the extra data, and its text is
    // set only then.
    w.Label_FatturaPA->setVisible(!x);
    UpdateHeaderKindLabel();
}

namespace {

// The recipient fields and the change and update buttons work only with the modify box ticked on
// an editable document. The clear button shows on the tick alone, but ApplyEditableState disables
// it when the document is not editable.
void ApplyRecipientEditMode() {
    TFormMfat1& w = HeaderWindow();
    const bool mod = w.CheckBox_Mod->isChecked();
    w.SpeedButton_CbDest->setVisible(mod && DocumentEditable);
    w.Button_AggDest->setVisible(mod && DocumentEditable);
    w.Button_Azz->setVisible(mod);
    for (QLineEdit* e : {w.Edit3, w.Edit4, w.Edit5, w.Edit6, w.Edit21, w.Edit22, w.Edit23, w.Edit_Piva, w.Edit_CF})
        e->setReadOnly(!(mod && DocumentEditable));
}

// Every control that changes the header follows DocumentEditable. The cash-VAT box also needs a
// TpIvaPerCassa below 2, a value that ReadHeaderForm likewise leaves alone. The modify box is
// hidden, rather than disabled, when the document is not editable.
void ApplyEditableState() {
    TFormMfat1& w = HeaderWindow();
    const bool e = DocumentEditable;
    for (QWidget* c : std::initializer_list<QWidget*>{w.CheckBox_SpPy, w.CheckBox5_NcReso, w.CheckBox_FtPa,
                                                      w.DateTimePicker1, w.SpeedButton_CbDest, w.Button_Azz,
                                                      w.SpeedButton2, w.SpeedButton3, w.SpeedButton4, w.Button1_dm,
                                                      w.JvXPButton1})
        c->setEnabled(e);
    w.CheckBox_Iva->setEnabled(e && CurrentDocumentHeader.REC.TpIvaPerCassa < 2);
    w.CheckBox_Mod->setVisible(e);
    for (QLineEdit* c : {w.Edit1, w.Edit2, w.Edit7, w.Edit8, w.Edit9, w.Edit10, w.Edit11, w.Edit12, w.Edit14, w.Edit15,
                         w.Edit16, w.Edit17, w.Edit18, w.Edit19, w.Edit20, w.Edit24, w.Edit25, w.Edit26, w.Edit28,
                         w.Edit29, w.Edit30, w.Edit31, w.Edit_TpPag, w.Edit_ImPag, w.Edit_DtPag})
        c->setReadOnly(!e);
    // The question texts never take typing.
    for (QLineEdit* c : {w.Edit24, w.Edit25, w.Edit26}) c->setReadOnly(true);
    // These two run last because they depend on the DocumentEditable just applied; the recipient
    // mode sets the recipient fields, which the lists above leave out.
    ApplyExtraDataVisibility();
    ApplyRecipientEditMode();
}

void SetLabelColour(QLabel* label, bool ticked) { label->setStyleSheet(ticked ? "color: red;" : ""); }

}  // namespace

// The status boxes take clicks only with CheckBox6 ticked, and each ticked box turns its caption
// red. CheckBox2 and its caption are always hidden here, whatever FillHeaderForm did. Because the
// boxes feed ComputeDocEditable, editability is recomputed and applied to every control before the
// payment part.
void ApplyStatusMarks() {
    TFormMfat1& w = HeaderWindow();
    w.CheckBox2->setVisible(false);
    w.Label_c2->setVisible(false);
    const bool mod = w.CheckBox6->isChecked();
    for (QCheckBox* c : {w.CheckBox1, w.CheckBox2, w.CheckBox3}) c->setEnabled(mod);
    SetLabelColour(w.Label_c1, w.CheckBox1->isChecked());
    SetLabelColour(w.Label_c2, w.CheckBox2->isChecked());
    SetLabelColour(w.Label_c3, w.CheckBox3->isChecked());
    UpdateDocEditable();
    ApplyEditableState();
    w.CheckBox_Iva->setStyleSheet(w.CheckBox_Iva->isChecked() ? "color: red;" : "");
    const int t = CurrentDocumentType;
    // For types 1 and 5 the payment fields show when CheckBox3 is ticked or an amount is already
    // there. The caption reads "Pagamento:" when the box is ticked and "Acconto:" for an amount
    // alone. Other types never show the fields.
    if (t == 1 || t == 5) {
        const bool shown = w.CheckBox3->isChecked() || !core::TrimBlanks(EditText(w.Edit_ImPag)).empty();
        for (QLineEdit* e : {w.Edit_TpPag, w.Edit_ImPag, w.Edit_DtPag}) e->setVisible(shown);
        w.Label_Pag_Trasf->setVisible(w.CheckBox3->isChecked() || shown);
        w.Label_Pag_Trasf->setText(w.CheckBox3->isChecked() ? "Pagamento:" : "Acconto:");
    } else {
        for (QLineEdit* e : {w.Edit_TpPag, w.Edit_ImPag, w.Edit_DtPag}) e->setVisible(false);
        w.Label_Pag_Trasf->setVisible(w.CheckBox2->isChecked());
    }
}

// HeaderFormFilled stays false while the controls are set, and turns true only before the last
// three calls, which then act on a complete form.
void FillHeaderForm() {
    const TotalsSettings settings = CurrentTotalsSettings();
    TFormMfat1& w = HeaderWindow();
    const Rec_TestFatt2v& h = CurrentDocumentHeader.REC;
    const int t = CurrentDocumentType;
    HeaderFormFilled = false;
    // 1. Discount hints.
    if (settings.addHeaderDiscountsToLines) {
        w.Edit13->setStyleSheet("background-color: yellow;");
        w.Edit13->setToolTip("Attenzione. Lo sconto in % viene aggiunto a quello del dettaglio");
    } else {
        w.Edit13->setStyleSheet("");
        w.Edit13->setToolTip(Q(kHeaderDiscountsOffHint));
    }
    // Edit14, Edit15 and the three discount captions copy Edit13's tooltip and colour, so every
    // discount field carries the same hint.
    for (QWidget* c : std::initializer_list<QWidget*>{w.Edit14, w.Edit15, w.Label22, w.Label10, w.Label11})
        c->setToolTip(w.Edit13->toolTip());
    w.Edit14->setStyleSheet(w.Edit13->styleSheet());
    w.Edit15->setStyleSheet(w.Edit13->styleSheet());
    // 2.
    w.Label1->setText(Q("N. prog. " + IntBlank(h.NumDoc)));
    w.CheckBox_FtPa->setVisible(t == 1);
    // 3. The controls.
    const QSignalBlocker block(w.DateTimePicker1);
    w.Edit1->setText(Q(h.NomeDoc));
    w.Edit2->setText(Q(GetDocumentNumberText()));
    // The number text just filled becomes the accepted one, so CheckTypedPrintedNumber asks
    // nothing until the text changes.
    w.m_acceptedNumberText = GetDocumentNumberText();
    w.DateTimePicker1->setDate(DateOf(h.DGG, h.DMM, h.DAA));
    w.Edit3->setText(Q(h.DestFattNom1));
    w.Edit4->setText(Q(h.DestFattNom2));
    w.Edit5->setText(Q(h.DestFattInd));
    w.Edit6->setText(Q(h.Cap));
    w.Edit21->setText(Q(h.DestFattCit));
    w.Edit22->setText(Q(h.Prov));
    w.Edit23->setText(Q(h.Zona));
    w.Edit_Piva->setText(Q(h.PartitaIva));
    w.Edit_CF->setText(Q(h.CodiceFisc));
    // For types 6 and 7, a name or address holding a destination list shows blank. ReadHeaderForm
    // then keeps the stored list when the field is left empty.
    const bool listDestination = t == 6 || t == 7;
    w.Edit7->setText(Q(listDestination ? BlankIfDestinationList(h.DestMercNom) : h.DestMercNom));
    w.Edit8->setText(Q(listDestination ? BlankIfDestinationList(h.DestMercInd) : h.DestMercInd));
    w.Edit9->setText(Q(h.DestMercCit));
    QLineEdit* questions[] = {w.Edit24, w.Edit25, w.Edit26};
    QLineEdit* answers[] = {w.Edit10, w.Edit11, w.Edit12};
    const int active = CountActiveQuestions();
    // Window row k shows record slot QuestionSlotAtPosition(k). Rows beyond the active count are
    // emptied, so with 1 active question rows 2 and 3 are blank.
    for (int k = 1; k <= 3; ++k) {
        const int s = QuestionSlotAtPosition(k);
        questions[k - 1]->setText(k <= active ? Q(h.DOMANDE3[size_t(s)]) : QString());
        answers[k - 1]->setText(k <= active ? Q(h.RISPOSTE3[size_t(s)]) : QString());
    }
    w.Edit30->setText(Q(Pct(h.ScontoPercAgg)));
    w.Edit13->setText(Q(Pct(h.ScontoPerc1)));
    // The second and third discounts are whole numbers and show blank at 0.
    w.Edit14->setText(Q(IntBlank(h.SCONTO2PERC)));
    w.Edit15->setText(Q(IntBlank(h.SCONTO3PERC)));
    w.Edit16->setText(Q(TransportText(h.TrasportoDoc, settings)));
    w.Edit17->setText(Q(Pct(h.IVATRASP)));
    w.Edit18->setText(Q(HeaderTotalText(h.SPEVARIE, settings)));
    w.Edit19->setText(Q(Pct(h.IVAVARIE)));
    w.Edit20->setText(Q(HeaderTotalText(h.SPEBOLLI, settings)));
    w.Edit28->setText(Q(Pct(h.PercRitAcc)));
    w.Edit29->setText(Q(Pct(h.PercContrb3)));
    w.Edit31->setText(Q(Pct(h.IvaContrb3)));
    w.Edit_TpPag->setText(Q(h.TipoIncasso));
    w.Edit_ImPag->setText(Q(HeaderTotalText(h.ImpIncasso, settings)));
    // A day of 0 stands for no payment date and shows an empty field.
    w.Edit_DtPag->setText(h.IncG == 0 ? QString() : Q(core::FormatDateDMY(h.IncG, h.IncM, h.IncA)));
    w.Edit32a->setText(Q(IntBlank(h.TipoLavDoc)));
    w.Edit32b->setText(Q(IntBlank(h.NumFaseDoc)));
    w.CheckBox_Fase->setChecked(h.FaseDocFineOk);
    {
        // These ticks are set with signals blocked, so no tick handler runs on a loaded value.
        const QSignalBlocker b1(w.CheckBox_FtPa), b2(w.CheckBox_SpPy), b3(w.CheckBox5_NcReso), b4(w.CheckBox_Iva);
        w.CheckBox_FtPa->setChecked(h.FatturaPaOk);
        w.CheckBox_SpPy->setChecked(h.SplitPaymentOk);
        w.CheckBox5_NcReso->setChecked(h.NotaCreditoOk);
        w.CheckBox_Iva->setChecked(h.TpIvaPerCassa != 0);
    }
    // The stored counts are kept aside and written back untouched by ReadHeaderForm; the boxes
    // only show whether each count is above 0.
    HeaderPrintedMarks = h.StampatoDoc3;
    HeaderUnloadMarks = h.ScaricatoMag;
    {
        const QSignalBlocker b1(w.CheckBox1), b2(w.CheckBox2), b3(w.CheckBox3);
        w.CheckBox1->setChecked(h.StampatoDoc3 > 0);
        w.CheckBox2->setChecked(h.ScaricatoMag > 0);
        w.CheckBox3->setChecked(h.TrasfIncass);
    }
    const std::string user = core::GetUserDisplayName(h.NumUtenteIns5);
    w.Label18->setText(user.empty() ? QString() : Q("Ins. da " + user));
    // A damaged document opened read-only (told already) cannot be completed: nothing to ask of its recipient.
    if (t == 1 && CurrentDocumentYear > 2008 && !CurrentDocumentReadOnly && core::TrimBlanks(h.PartitaIva).empty() &&
        core::TrimBlanks(h.CodiceFisc).empty())
        core::ShowWarning("Cliente (" + h.DestFattNom1 + ") senza Partita IVA e/o Codice Fiscale");
    // 4. Stamp duty decided by answer 1.
    // The document's own settings: those its totals are worked out under.
    const TotalsSettings& totals = settings;
    // When StampDutyApplies to the first answer under these settings, the stamp field is locked
    // and yellow. The charges field takes input only with chargeMode 0, and ReadHeaderForm keeps
    // the stored charges while it is disabled.
    const bool stampRule = StampDutyApplies(EditText(w.Edit10), totals);
    w.Edit20->setEnabled(!stampRule);
    w.Edit20->setStyleSheet(stampRule ? "background-color: yellow;" : "");
    w.Edit18->setEnabled(totals.chargeMode == 0);
    // 5. Work phases.
    for (QWidget* c : std::initializer_list<QWidget*>{w.Edit32a, w.Edit32b, w.CheckBox_Fase, w.Label_Fasi})
        c->setVisible(WorkPhasesEnabled);
    // 6. Counterpart captions.
    const std::string W = IsSalesDocType() ? "Cliente" : "Fornitore";
    const std::string& L = RecipientLabel;
    w.SpeedButton_CbDest->setText(Q("Cambio " + W));
    w.SpeedButton_CbDest->setToolTip(Q("Consente di cambiare il " + W + " " + L + " del documento"));
    w.Button_AggDest->setToolTip(Q("Aggiornata i dati del " + L + " del documento prelevandoli dall\x92" "anagrafica " + W));
    w.Button_Azz->setToolTip(Q("Azzera i dati relati relativi al " + W + " " + L + " del documento"));
    w.GroupBox1->setTitle(Q(" " + W + " "));
    w.Button1->setToolTip(Q("Visualizza l'anagrafica del " + W));
    w.CheckBox_Mod->setText(Q("Modifica dati " + W));
    w.CheckBox_Mod->setToolTip(Q("Consente di modificare i dati relativi al " + W));
    // 7. Withholding and contribution.
    const bool withholding = DocTypeInSet({1, 3, 4, 5}) && totals.withholding;
    w.Label24_RitAc->setVisible(withholding);
    w.Edit28->setVisible(withholding);
    const bool contribution =
        withholding ||
        (archives::ArticlesArchive && archives::IsPredefinedFieldPresent(*archives::ArticlesArchive, 47) &&
         archives::IsPredefinedFieldPresent(*archives::ArticlesArchive, 53) && totals.chargeMode == 2);
    w.Label23_Contr->setVisible(contribution);
    w.Edit29->setVisible(contribution);
    w.Edit31->setVisible(withholding);
    w.Label31->setVisible(withholding);
    // 8. Status boxes.
    w.CheckBox1->setVisible(DocumentModifyMode);
    w.Label_c1->setVisible(DocumentModifyMode);
    w.CheckBox6->setVisible(DocumentModifyMode);
    for (QWidget* c : std::initializer_list<QWidget*>{w.CheckBox2, w.CheckBox3, w.Label_c2, w.Label_c3}) c->hide();
    static const char* captions2[] = {"Scaricata", "Scaricato", "Trasferito", "Trasferito", "Contabilizzata", "Caricato",
                                      "Trasferito"};
    static const char* captions3[] = {"Incassata", "Trasferito", "Evaso", "Confermato", "Pagata", "Trasferito",
                                      "Evaso"};
    // Captions are indexed by type minus one, with type 30 taking type 1's. Type 3 gives index 2,
    // so "Trasferito" and "Evaso". A type outside 1 to 7 keeps the captions from before.
    const int ti = (t == 30 ? 1 : t) - 1;
    if (ti >= 0 && ti < 7) {
        w.CheckBox2->setText(captions2[ti]);
        w.CheckBox3->setText(captions3[ti]);
    }
    // Types 1 and 5 get " Stampata ", the others "Stampato". Each box's caption is then copied to
    // its label, which ApplyStatusMarks colours.
    w.CheckBox1->setText(t == 1 || t == 5 ? " Stampata " : "Stampato");
    w.Label_c1->setText(w.CheckBox1->text());
    w.Label_c2->setText(w.CheckBox2->text());
    w.Label_c3->setText(w.CheckBox3->text());
    // 9.
    w.CheckBox5_NcReso->setVisible(DocTypeInSet({1, 2, 5, 6}));
    w.CheckBox_Iva->setVisible(DocTypeInSet({1, 5}) && core::CashVatEnabled);
    // 10.
    for (QWidget* c : std::initializer_list<QWidget*>{w.Label5, w.Edit7, w.Edit8, w.Edit9, w.Button1_dm})
        c->setVisible(HasGoodsDestination());
    // 11.
    HeaderFormFilled = true;
    // Applied after the flag is set, in this order; ApplyStatusMarks ends by recomputing
    // editability and applying it to every control.
    ApplyExtraDataVisibility();
    ApplyRecipientEditMode();
    ApplyStatusMarks();
}

// Reads the header as the lines page needs it (no full read, year warning on) and compares day,
// month and year before and after. The year rule, or a date picked since the last read, makes the
// result true.
bool ReadHeaderFormDateMoved() {
    const Rec_TestFatt2v& h = CurrentDocumentHeader.REC;
    const int32_t before[3] = {h.DGG, h.DMM, h.DAA};
    ReadHeaderForm(false, true);
    return before[0] != h.DGG || before[1] != h.DMM || before[2] != h.DAA;
}

// With full false, only payment, date, marks, flags and numbers are read; name, number, recipient,
// destination and answers keep the record's values. Every bad number is counted and reported once
// at the end.
void ReadHeaderForm(bool full, bool warnYear) {
    const TotalsSettings settings = CurrentTotalsSettings();
    TFormMfat1& w = HeaderWindow();
    Rec_TestFatt2v& h = CurrentDocumentHeader.REC;
    // 1. The answers an electronic invoice does not carry are stored empty (the user agreed when ticking it).
    ApplyExtraDataVisibility();
    // The answers are emptied in the window itself, so a full read stores them empty and the
    // window shows them empty too.
    if (!ExtraHeaderDataVisible)
        for (QLineEdit* e : {w.Edit10, w.Edit11, w.Edit12}) e->clear();
    // 2.
    if (full) {
        h.NomeDoc = EditText(w.Edit1);
        h.ALFN_FATT2 = EditText(w.Edit2);
        // The printed number is parsed from the text, and NumDoc always takes the session's
        // progressive number.
        h.NUM_FATT = PrintedNumberFromText(h.ALFN_FATT2);
        h.NumDoc = CurrentDocumentNumber;
        h.DestFattNom1 = HeaderFieldText(w.Edit3);
        h.DestFattNom2 = HeaderFieldText(w.Edit4);
        h.DestFattInd = HeaderFieldText(w.Edit5);
        h.Cap = HeaderFieldText(w.Edit6);
        h.DestFattCit = HeaderFieldText(w.Edit21);
        h.Prov = HeaderFieldText(w.Edit22);
        h.Zona = HeaderFieldText(w.Edit23);
        h.PartitaIva = HeaderFieldText(w.Edit_Piva);
        h.CodiceFisc = HeaderFieldText(w.Edit_CF);
        const bool listDestination = CurrentDocumentType == 6 || CurrentDocumentType == 7;
        // A destination list ("|") shown empty is kept as it was.
        if (!(listDestination && w.Edit7->text().isEmpty() && h.DestMercNom.find('|') != std::string::npos))
            h.DestMercNom = HeaderFieldText(w.Edit7);
        if (!(listDestination && w.Edit8->text().isEmpty() && h.DestMercInd.find('|') != std::string::npos))
            h.DestMercInd = HeaderFieldText(w.Edit8);
        h.DestMercCit = HeaderFieldText(w.Edit9);
        QLineEdit* questions[] = {w.Edit24, w.Edit25, w.Edit26};
        QLineEdit* answers[] = {w.Edit10, w.Edit11, w.Edit12};
        const int active = CountActiveQuestions();
        for (int k = 1; k <= std::min(active, 3); ++k) {
            const int s = QuestionSlotAtPosition(k);
            h.DOMANDE3[size_t(s)] = HeaderFieldText(questions[k - 1]);
            h.RISPOSTE3[size_t(s)] = HeaderFieldText(answers[k - 1]);
        }
        // Every full read sets NuovoCli and the three CodCli values to these fixed values,
        // whatever the recipient.
        h.NuovoCli = true;
        h.CodCli1 = h.CodCli2 = h.CodCli3 = 1;
    }
    // 3. Payment.
    bool failed = false;
    h.TipoIncasso = HeaderFieldText(w.Edit_TpPag);
    h.ImpIncasso = ReadNumber(w.Edit_ImPag, settings.totalsFormatCode, failed);
    int16_t d = 0, m = 0, y = 0;
    // A payment date that does not parse leaves the stored date as it was.
    if (core::ParseDateText(EditText(w.Edit_DtPag), d, m, y)) {
        h.IncG = uint16_t(d);
        h.IncM = uint16_t(m);
        h.IncA = uint16_t(y);
    }
    // 4. Date and the year rule.
    const QDate date = w.DateTimePicker1->date();
    int32_t day = date.day(), month = date.month(), year = date.year();
    // A date in another year is moved into CurrentDocumentYear by ForceDateIntoYear and put back
    // into the picker with its signals blocked, and the caption follows. The warning appears only
    // when warnYear is set.
    if (year != CurrentDocumentYear) {
        if (warnYear)
            core::ShowWarning("Attenzione! Anno diverso (Anno contabile " + std::to_string(CurrentDocumentYear) +
                              " data doc. " + core::FormatDateDMY(day, month, year) +
                              ") la data del documento viene modificata.");
        ForceDateIntoYear(day, month, year, CurrentDocumentYear);
        const QSignalBlocker block(w.DateTimePicker1);
        w.DateTimePicker1->setDate(QDate(year, month, day));
        UpdateHeaderCaption();
    }
    h.DGG = uint16_t(day);
    h.DMM = uint16_t(month);
    h.DAA = uint16_t(year);
    // 5. Marks and flags.
    h.ScaricatoMag = HeaderUnloadMarks;
    h.StampatoDoc3 = HeaderPrintedMarks;
    h.TrasfIncass = w.CheckBox3->isChecked();
    h.FatturaPaOk = w.CheckBox_FtPa->isVisibleTo(&w) && w.CheckBox_FtPa->isChecked();
    h.SplitPaymentOk = w.CheckBox_SpPy->isVisibleTo(&w) && w.CheckBox_SpPy->isChecked();
    h.NotaCreditoOk = w.CheckBox5_NcReso->isVisibleTo(&w) && w.CheckBox5_NcReso->isChecked();
    if (w.CheckBox_Iva->isVisibleTo(&w) && h.TpIvaPerCassa < 2) h.TpIvaPerCassa = w.CheckBox_Iva->isChecked() ? 1 : 0;
    // 6. Numbers.
    const int pct = core::PositivePercentFormatCode, tot = settings.totalsFormatCode;
    h.ScontoPercAgg = ReadNumber(w.Edit30, pct, failed);
    h.ScontoPerc1 = ReadNumber(w.Edit13, pct, failed);
    // Whole-number fields are read with format code 0 and truncated, so "7" gives 7.
    h.SCONTO2PERC = int32_t(ReadNumber(w.Edit14, 0, failed));
    h.SCONTO3PERC = int32_t(ReadNumber(w.Edit15, 0, failed));
    h.TrasportoDoc = ReadNumber(w.Edit16, pct, failed);
    h.IVATRASP = ReadNumber(w.Edit17, pct, failed);
    // The charges are read only while their field is enabled (chargeMode 0); otherwise the stored
    // value stays.
    if (w.Edit18->isEnabled()) h.SPEVARIE = ReadNumber(w.Edit18, tot, failed);
    h.IVAVARIE = ReadNumber(w.Edit19, pct, failed);
    h.SPEBOLLI = ReadNumber(w.Edit20, tot, failed);
    h.PercRitAcc = ReadNumber(w.Edit28, pct, failed);
    h.PercContrb3 = ReadNumber(w.Edit29, pct, failed);
    h.IvaContrb3 = ReadNumber(w.Edit31, pct, failed);
    h.TipoLavDoc = uint16_t(ReadNumber(w.Edit32a, 0, failed));
    h.NumFaseDoc = uint16_t(ReadNumber(w.Edit32b, 0, failed));
    h.FaseDocFineOk = w.CheckBox_Fase->isChecked();
    core::ReportNumberError(failed, "nella testata doc");
}

// Sets the state the window's handlers read, runs the window, then stores renamed charge captions
// and works out the page move. HeaderWindowActive is true only during the run, so
// MarkHeaderModified acts only there.
void ShowHeaderPage(int& page, bool header2Allowed) {
    TFormMfat1& w = HeaderWindow();
    HeaderPageAction = 0;
    Header2ButtonAllowed = header2Allowed;
    UpdateHeaderCaption();
    UpdateHeaderKindLabel();
    // 2. Charge captions of the side.
    core::LoadSharedLastValues();
    // The five captions come from the shared last values; the before text joins them with "|" so a
    // rename can be spotted afterwards.
    QLabel* labels[] = {w.Label12_Trasp, w.Label14_Spese, w.Label16_Bolli, w.Label24_RitAc, w.Label23_Contr};
    for (int i = 0; i < 5; ++i) labels[i]->setText(Q(ChargeCaption(i)));
    std::string before;
    for (QLabel* l : labels) before += platform::FromQt(l->text()) + "|";
    // 3.
    ChargeLabelsChanged = false;
    w.Button1->setVisible(ShowArchiveButton);
    HeaderWindowActive = true;
    HeaderDateChanged = false;
    ApplyExtraDataVisibility();
    RunEditingWindow(w);
    // 4.
    std::string after;
    for (QLabel* l : labels) after += platform::FromQt(l->text()) + "|";
    // Stored only when RenameChargeLabel ran and the captions really differ, into the sales or the
    // purchase set according to the document's side.
    if (ChargeLabelsChanged && after != before) {
        // A save that failed is told, and the labels stay as the file holds them.
        (void)core::ChangeSharedLastValues(
            [&] { (IsSalesDocType() ? core::SalesChargeLabels : core::PurchaseChargeLabels) = after; });
    }
    // 5.
    HeaderWindowActive = false;
    UpdateDocEditable();
    // If HeaderPageAction is still 0 and the dialog closed rejected, the action becomes -10, so a
    // page of 1 becomes -9.
    if (HeaderPageAction == 0 && !w.isVisible() && w.result() == QDialog::Rejected) HeaderPageAction = -10;
    if (HeaderPageAction != 0) page += HeaderPageAction;
}

}  // namespace documents
