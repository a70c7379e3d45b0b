/*
 * Holds the editing session's shared flags, counters and captions as globals, together with the
 * header rules that need no window. A session calls ChooseRecipient. It either keeps the
 * document's current counterpart or runs the search hook, and a fresh choice goes through
 * CopyRecipientToHeader. For a new document, CopyRecipientToHeader first applies
 * InitHeaderDefaults and the new-document charges, then maps the counterpart's predefined fields,
 * question answers, discounts and percentages into CurrentDocumentHeader.REC. The caption,
 * question and missing-answer helpers read that same header record, while ComputeDocEditable,
 * PrintedNumberFromText and ForceDateIntoYear work only on their arguments. ResetEditingState puts
 * every global back to its start value.
 */
#include "documents/editing_state.h"

#include <cctype>

#include "archives/archive_model.h"
#include "archives/element_codes.h"
#include "archives/field_values.h"
#include "archives/predefined_fields.h"
#include "core/dates.h"
#include "core/messages.h"
#include "core/required_hooks.h"
#include "documents/line_articles.h"
#include "core/number_text.h"
#include "core/system_settings.h"
#include "core/text_lists.h"
#include "core/users.h"
#include "documents/current_document.h"
#include "documents/document_totals.h"
#include "documents/document_types.h"
#include "documents/line_helpers.h"
#include "documents/type_parameters.h"

namespace documents {

bool DocumentModifyMode = false;
bool DocumentIsNew = false;
bool NewDocumentChosen = false;
bool DocumentEditable = true;
bool DocumentChangeAllowed = true;
bool DocumentModified = false;
bool OnlyEInvoiceDataModified = false;

// The e-invoice-only mark can be set only by the first change of a session. If DocumentModified
// was already true, some other change came first, so the mark stays as it was.
void MarkEInvoiceDataModified() {
    if (!DocumentModified) OnlyEInvoiceDataModified = true;
    DocumentModified = true;
}
int32_t DocumentSaveVariant = 0;
archives::RecArchivio* CounterpartArchive = nullptr;
std::string RecipientLabel = "Destinatario";
bool CurrentSideIsSales = true;
bool RepeatInsertMode = false;
int32_t RepeatInsertDateKey = -1;
int32_t RepeatInsertSeries = -1;
int32_t RepeatInsertYear = -1;
bool RecipientHasNoteMarker = false;
std::string RecipientNotesText;
int32_t HeaderPageAction = 0;
int32_t Header2PageAction = 0;
int32_t LinesPageAction = 0;
int32_t LastEditSaveOutcome = 0;
bool ShowArchiveButton = false;
bool PaInvoiceMode = false;
bool LinesWindowShown = false;
bool EInvoiceLinesChanged = false;

bool Header2ButtonAllowed = false;
bool HeaderDateChanged = false;
bool HeaderFormFilled = false;
bool HeaderWindowActive = false;
bool ChargeLabelsChanged = false;
bool ExtraHeaderDataVisible = true;
uint8_t HeaderPrintedMarks = 0;
uint8_t HeaderUnloadMarks = 0;
std::string HeaderNumberCaption;
std::string HeaderCaptionText;
OpenedDocument SessionOpenedDocument;

// Call after the document is loaded into CurrentDocumentHeader, since every value is read from
// that record. The date is copied as the header's own day, month and year fields.
void NoteSessionOpenedDocument() {
    const Rec_TestFatt2v& h = CurrentDocumentHeader.REC;
    SessionOpenedDocument.saved = IsLiveDocument();
    SessionOpenedDocument.printedNumber = h.NUM_FATT;
    SessionOpenedDocument.numberText = GetDocumentNumberText();
    SessionOpenedDocument.alphanumericNumber = h.ALFN_FATT2;
    SessionOpenedDocument.day = h.DGG;
    SessionOpenedDocument.month = h.DMM;
    SessionOpenedDocument.year = h.DAA;
}

// The values here must match the initializers above, so add any new session variable to both
// places. AttachedFileOfNewDocument is defined elsewhere but is also cleared here.
void ResetEditingState() {
    DocumentModifyMode = false;
    DocumentIsNew = false;
    NewDocumentChosen = false;
    DocumentEditable = true;
    DocumentChangeAllowed = true;
    DocumentModified = false;
    OnlyEInvoiceDataModified = false;
    DocumentSaveVariant = 0;
    CounterpartArchive = nullptr;
    RecipientLabel = "Destinatario";
    CurrentSideIsSales = true;
    RepeatInsertMode = false;
    RepeatInsertDateKey = RepeatInsertSeries = RepeatInsertYear = -1;
    RecipientHasNoteMarker = false;
    RecipientNotesText.clear();
    HeaderPageAction = Header2PageAction = LinesPageAction = 0;
    LastEditSaveOutcome = 0;
    ShowArchiveButton = PaInvoiceMode = LinesWindowShown = EInvoiceLinesChanged = false;
    Header2ButtonAllowed = HeaderDateChanged = HeaderFormFilled = HeaderWindowActive = false;
    ChargeLabelsChanged = false;
    ExtraHeaderDataVisible = true;
    HeaderPrintedMarks = HeaderUnloadMarks = 0;
    HeaderNumberCaption.clear();
    HeaderCaptionText.clear();
    AttachedFileOfNewDocument.clear();
    SessionOpenedDocument = OpenedDocument{};
}

namespace {

// Reads a predefined field of the element and returns it with blanks trimmed. The trimmed form is
// what every mapping below relies on, for example when testing for an empty field.
std::string Field(archives::RecArchivio& archive, archives::ELEM* element, int predefined) {
    std::string text;
    archives::GetElementPredefinedFieldText(archive, element, predefined, text);
    return core::TrimBlanks(text);
}

// Only a field made entirely of a decimal integer counts. For example, "12" gives 12, while "12a"
// and an empty field both give 0.
int32_t FieldAsInteger(archives::RecArchivio& archive, archives::ELEM* element, int predefined) {
    const std::string text = Field(archive, element, predefined);
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    return (text.empty() || !end || *end != 0) ? 0 : int32_t(value);
}

// ok is false for an empty field as well as for text that does not parse. Callers use this to keep
// the value already in the header instead of overwriting it with 0.
double FieldAsNumber(archives::RecArchivio& archive, archives::ELEM* element, int predefined, bool& ok) {
    double value = 0;
    const std::string text = Field(archive, element, predefined);
    ok = !text.empty() && core::ParseNumber(text, value, core::PositivePercentFormatCode);
    return ok ? value : 0;
}

// Any text starting with 'S' or 's' counts as yes. Empty text counts as no.
bool StartsWithYes(const std::string& text) { return !text.empty() && (text[0] == 'S' || text[0] == 's'); }

}  // namespace

// The element comes back through archive.PElemtr, which FindDocumentRecipient leaves pointing at
// the match or at nullptr.
archives::ELEM* LocateDocumentRecipient(archives::RecArchivio& archive, int32_t code) {
    FindDocumentRecipient(archive, code, true);
    return archive.PElemtr;
}

std::string HeaderKindLabel(bool electronic, bool creditNote) {
    if (creditNote) return electronic ? "> > > Nota di Credito El. < < <" : GetReturnKindName();
    return electronic ? "> > > Fattura El. < < <" : GetDocumentKindName(CurrentDocumentHeader.REC.TipoDocForn2);
}

std::string DocumentCaptionText() {
    const Rec_TestFatt2v& h = CurrentDocumentHeader.REC;
    // The electronic wording is used only for document type 1 whose header has FatturaPaOk set.
    const std::string kind = HeaderKindLabel(CurrentDocumentType == 1 && h.FatturaPaOk, h.NotaCreditoOk);
    return kind + " " + GetDocumentNumberText() + GetSeriesNumberSuffix() + " del " +
           core::FormatDateDMY(h.DGG, h.DMM, h.DAA) + " di " + h.DestFattNom1;
}

// Scans the whole DOMANDE3 array and counts the non-empty entries.
int CountActiveQuestions() {
    int n = 0;
    for (const std::string& q : CurrentDocumentHeader.REC.DOMANDE3)
        if (!q.empty()) ++n;
    return n;
}

// Positions count only non-empty slots. For example, with slots 0 and 3 filled, k=2 gives slot 3.
// A k outside 1..HeaderQuestionCount, or beyond the number of filled slots, gives the last slot
// index.
int QuestionSlotAtPosition(int k) {
    if (k < 1 || k > HeaderQuestionCount) return HeaderQuestionCount - 1;
    int n = 0;
    for (int s = 0; s < HeaderQuestionCount; ++s) {
        if (CurrentDocumentHeader.REC.DOMANDE3[size_t(s)].empty()) continue;
        if (++n == k) return s;
    }
    return HeaderQuestionCount - 1;
}

// Example: 7 gives "Documento n.07 inesistente", and 12 gives "Documento n.12 inesistente".
std::string MissingDocumentText(int32_t number) {
    return "Documento n." + std::string(number >= 1 && number <= 9 ? "0" : "") + std::to_string(number) +
           " inesistente";
}

void InitHeaderDefaults(bool newDate) {
    Rec_TestFatt2v& h = CurrentDocumentHeader.REC;
    // The header is given the current internal number first, so the printed number below can
    // follow it.
    h.NumDoc = CurrentDocumentNumber;
    // A new document (a copy saved as new among them) is worked out under today's settings and takes its
    // lines' charges and weights from the articles as they are now: nothing kept by the document it came from.
    h.TotalsSettingsUsed.reset();
    for (ARTC* node = CurrentDocumentLines; node; node = node->Pasucc) node->REC.ArticleTaken.reset();
    // When newDate is set, every date triple of the header takes today's date. The day and month
    // fields of the second and third triples are stored as 8-bit values.
    if (newDate) {
        core::RefreshTodayAndFormatVersion();
        h.DGG = h.IncG = uint16_t(core::TodayDay);
        h.DMM = h.IncM = uint16_t(core::TodayMonth);
        h.DAA = h.IncA = uint16_t(core::TodayYear);
        h.RgG = h.CpG = uint8_t(core::TodayDay);
        h.RgM = h.CpM = uint8_t(core::TodayMonth);
        h.RgA = h.CpA = uint16_t(core::TodayYear);
    }
    // When the printed number follows the internal one, number 15 gives "15". If alphanumeric
    // numbering is on and the suffix is not blank, the suffix is appended, so suffix "/A" gives
    // "15/A". Otherwise both printed forms are cleared.
    if (PrintedNumberFollowsInternal) {
        h.NUM_FATT = CurrentDocumentNumber;
        h.ALFN_FATT2 = CurrentDocumentNumber == 0 ? std::string() : std::to_string(CurrentDocumentNumber);
        if (AlphanumericNumbering && !core::TrimBlanks(NumberSuffixText).empty()) h.ALFN_FATT2 += NumberSuffixText;
    } else {
        h.NUM_FATT = 0;
        h.ALFN_FATT2.clear();
    }
    // A new header starts unprinted, not unloaded, not transferred and with no payment. The window
    // marks for printed and unloaded are reset with it.
    h.StampatoDoc3 = 0;
    h.TrasfIncass = false;
    h.ScaricatoMag = 0;
    h.TipoIncasso.clear();
    h.ImpIncasso = 0;
    HeaderUnloadMarks = HeaderPrintedMarks = 0;
}

void CopyRecipientToHeader(archives::RecArchivio& archive, archives::ELEM* element, bool newDocument) {
    Rec_TestFatt2v& h = CurrentDocumentHeader.REC;
    const bool sales = IsSalesDocType();
    // The new-document values are written before the counterpart mapping below. This lets a
    // non-zero percentage taken from the counterpart override the defaults set here.
    if (newDocument) {
        h.NomeDoc.clear();
        InitHeaderDefaults(true);
        h.SPEBOLLI = NewDocStampDuty;
        h.SPEVARIE = NewDocOtherCharges;
        h.TrasportoDoc = NewDocTransport;
        h.IVAVARIE = NewDocOtherChargesVat;
        h.IVATRASP = NewDocTransportVat;
        h.NotaCreditoOk = NewDocCreditNote;
        const TotalsSettings today = CurrentTotalsSettings();  // the header keeps none now: today's
        // The withholding and contribution defaults apply only when today's totals settings enable
        // withholding. Otherwise all three fields become 0.
        h.PercRitAcc = today.withholding ? NewDocWithholdingPercent : 0;
        h.PercContrb3 = today.withholding ? NewDocContributionPercent : 0;
        h.IvaContrb3 = today.withholding ? today.contributionVatCode : 0;
        h.ScontoPerc1 = h.ScontoForf3 = h.ScontoPercAgg = 0;
        h.SCONTO2PERC = h.SCONTO3PERC = 0;
        h.TOTALI_IMP.fill(0);
        h.ALQ_IVA.fill(0);
        h.InclusiveVatCents.fill(0);
        h.TOT_IMPONIBILE = h.TOT_NON_SOGG = h.TOT_IMPOSTA = h.TOT_SCONTOF = h.TOT_FATTURA = 0;
        h.TotaleRitAcc = h.TotaleContrb = 0;
        h.COPASC9 = 0;
    }
    // Answers: the parameters' labels, answered from the counterpart's field or the default answer.
    std::string record;
    archives::GetElementRecordText(element, record);
    const std::string documentDate = core::FormatDateDMY(h.DGG, h.DMM, h.DAA);
    // Each slot takes its label from the parameters. Its answer comes from the counterpart field
    // named by QuestionSourceFields, and only when that field number lies within 1..archive.Arita.
    // A blank answer falls back to the default answer, expanded against the document date.
    for (int q = 0; q < HeaderQuestionCount; ++q) {
        h.DOMANDE3[size_t(q)] = AdditionalQuestionLabels[size_t(q)];
        std::string answer;
        const int field = QuestionSourceFields[size_t(q)];
        if (field >= 1 && field <= archive.Arita) {
            archives::GetFieldText(archive, record, field, answer);
            answer = core::TrimBlanks(answer);
        }
        if (answer.empty()) archives::ExpandFieldMacros(QuestionDefaultAnswers[size_t(q)], documentDate, answer);
        h.RISPOSTE3[size_t(q)] = answer;
    }
    // Mapping by predefined role.
    if (CurrentDocumentYear < 2009 && CurrentDocumentType == 1 &&
        (archives::IsPredefinedFieldPresent(archive, 9) || archives::IsPredefinedFieldPresent(archive, 10)) &&
        Field(archive, element, 9).empty() && Field(archive, element, 10).empty())
        core::ShowWarning("Attenzione: Cliente senza Partita IVA");
    // These fields overwrite the header on every choice, new document or not, so a changed
    // counterpart always replaces the previous one's data.
    h.DestFattNom1 = Field(archive, element, 1);
    h.DestFattNom2 = Field(archive, element, 2);
    h.DestFattInd = Field(archive, element, 3);
    h.DestFattCit = Field(archive, element, 4);
    h.Prov = Field(archive, element, 5);
    h.Cap = Field(archive, element, 6);
    h.Zona = Field(archive, element, 7);
    h.PartitaIva = Field(archive, element, 9);
    h.CodiceFisc = Field(archive, element, 10);
    if (sales) {
        // The split-payment flag takes a field trimmed of blanks.
        h.SplitPaymentOk = StartsWithYes(Field(archive, element, 55));
        std::string pa;
        archives::GetElementPredefinedFieldText(archive, element, 48, pa);
        // The PA flag reads field 48 untrimmed. An empty field, a field starting with a blank, a
        // yes, or PaInvoiceMode all set it.
        h.FatturaPaOk = pa.empty() || pa[0] == ' ' || StartsWithYes(pa) || PaInvoiceMode;
    } else {
        h.SplitPaymentOk = h.FatturaPaOk = false;
    }
    h.NumUtenteIns5 = uint8_t(core::CurrentUserIndex);
    // Document type 7 always gets an empty goods destination. Other types take fields 25 to 27
    // when a goods destination is in use, and otherwise only field 22 as the name.
    if (HasGoodsDestination() && CurrentDocumentType != 7) {
        h.DestMercNom = Field(archive, element, 25);
        h.DestMercInd = Field(archive, element, 26);
        h.DestMercCit = Field(archive, element, 27);
    } else if (CurrentDocumentType == 7) {
        h.DestMercNom.clear();
        h.DestMercInd.clear();
        h.DestMercCit.clear();
    } else {
        h.DestMercNom = Field(archive, element, 22);
        h.DestMercInd.clear();
        h.DestMercCit.clear();
    }
    bool ok = false;
    // The field numbers depend on the side: a sales document reads fields 43 and 44, and other
    // documents read 33 and 34. A missing, unparsable or zero value leaves the percentage already
    // in the header.
    if (CurrentTotalsSettings().withholding) {
        const double w = FieldAsNumber(archive, element, sales ? 43 : 33, ok);
        if (ok && !core::IsZero(w)) h.PercRitAcc = w;
        const double c = FieldAsNumber(archive, element, sales ? 44 : 34, ok);
        if (ok && !core::IsZero(c)) h.PercContrb3 = c;
    } else {
        const double c = FieldAsNumber(archive, element, 47, ok);
        if (ok && !core::IsZero(c)) h.PercContrb3 = c;
    }
    h.Listino = FieldAsInteger(archive, element, 21);
    // The counterpart counts as new when fields 15 and 16 are both blank.
    h.NuovoCli = Field(archive, element, 15).empty() && Field(archive, element, 16).empty();
    if (newDocument) h.NomeDoc = DocKindName;
    h.CodCli1 = FieldAsInteger(archive, element, 22);
    h.CodCli2 = FieldAsInteger(archive, element, 23);
    h.CodCli3 = FieldAsInteger(archive, element, 24);
    // The user index overrides the third code only when core::ThirdCodeFromUser is on and the
    // index is non-zero.
    if (core::ThirdCodeFromUser && h.NumUtenteIns5 != 0) h.CodCli3 = h.NumUtenteIns5;
    // The notes are kept in RecipientNotesText so the marker test can run against the document
    // kind's letter.
    archives::GetElementPredefinedFieldText(archive, element, archive.DAT.NcNote, RecipientNotesText);
    RecipientHasNoteMarker = archives::HasNoteMarker(GetDocumentKindLetter(), RecipientNotesText);
    // A price-list choice 3 with no list of the client counts as the header's discount.
    const int discountSource = (LineDiscountSource == 3 && h.Listino == -1) ? 1 : LineDiscountSource;
    // Only source 1 parses the counterpart's field 20 into the three discount percentages. Every
    // other source clears them.
    if (discountSource == 1) {
        ParseDiscountText(h.ScontoPerc1, h.SCONTO2PERC, h.SCONTO3PERC, h.DestFattNom1, Field(archive, element, 20));
    } else {
        h.ScontoPerc1 = 0;
        h.SCONTO2PERC = h.SCONTO3PERC = 0;
    }
    h.ScontoForf3 = 0;
    // Field 19 is parsed as a number and its integer part is stored. An empty or unparsable field
    // gives 300. For example, "30" gives 30.
    const std::string due = Field(archive, element, 19);
    double code = 0;
    h.COPASC9 = (!due.empty() && core::ParseNumber(due, code, 0)) ? int32_t(code) : 300;
}

bool ChooseRecipient(archives::RecArchivio* archive, bool& chosenNew, bool existingOnly, bool newDocument) {
    RecipientHasNoteMarker = false;
    chosenNew = false;
    LoadCurrentDocParams();
    Rec_TestFatt2v& h = CurrentDocumentHeader.REC;
    // A document that already has a counterpart keeps it and returns true without searching. With
    // a null archive, only the header code is synced.
    if (CurrentRecipientCode > 0) {
        if (h.NOMECLIFATT != CurrentRecipientCode) h.NOMECLIFATT = CurrentRecipientCode;
        if (archive) LocateDocumentRecipient(*archive, CurrentRecipientCode);
        return true;
    }
    // When only an existing document may be opened and it has no counterpart, the number is
    // reported as missing.
    if (existingOnly) {
        core::ReportError(MissingDocumentText(CurrentDocumentNumber));
        return false;
    }
    if (!archive) return false;
    // PElemtr is cleared before the hook runs, so a hook that returns true without picking an
    // element still leads to false.
    archive->PElemtr = nullptr;
    if (!core::CallRequiredHook(RecipientSearchHook, "documents::RecipientSearchHook", *archive,
                                RecipientLabel + " documento") ||
        !archive->PElemtr)
        return false;
    archives::ELEM* element = archive->PElemtr;
    chosenNew = true;
    // The chosen code is stored in both the session and the header before the mapping, and the
    // mapping then fills the header from that element.
    CurrentRecipientCode = h.NOMECLIFATT = element->CodiceInt;
    CopyRecipientToHeader(*archive, element, newDocument);
    return true;
}

// Traced cases: lock 0 always gives true. Lock 2 gives false only in modify mode with the box
// unticked. Any other lock gives true when ticked; otherwise it gives false for an unloaded
// document, or for a transferred document of type 2 or 6, and true in the remaining cases.
bool ComputeDocEditable(int modificationLock, bool modifyMode, bool modifyTicked, bool unloaded, bool transferred,
                        int type) {
    if (modificationLock == 0) return true;
    if (modificationLock == 2) return !modifyMode || modifyTicked;
    if (modifyTicked) return true;
    if (unloaded) return false;
    if ((type == 2 || type == 6) && transferred) return false;
    return true;
}

// Digits are collected from anywhere in the text, up to 9 of them, so the value always fits in
// int32_t. For example, "A-12/B3" gives 123.
int32_t PrintedNumberFromText(const std::string& text) {
    std::string digits;
    for (char c : text)
        if (std::isdigit(static_cast<unsigned char>(c)) && digits.size() < 9) digits += c;
    return digits.empty() ? 1 : int32_t(std::stol(digits));
}

// Example: 29/02/2024 with accounting year 2025 becomes 28/02/2025 and returns true. A date
// already in 2025 is left unchanged and returns false.
bool ForceDateIntoYear(int32_t& day, int32_t& month, int32_t& year, int32_t accountingYear) {
    if (year == accountingYear) return false;
    year = accountingYear;
    if (month == 2 && day == 29 && !core::IsLeapYear(year)) day = 28;
    return true;
}

// A slot is listed only when it is flagged to warn, its label is not blank and its answer is
// blank. Labels are quoted and joined in slot order, and one or several missing answers get
// singular or plural wording.
std::string MissingAnswersText() {
    const Rec_TestFatt2v& h = CurrentDocumentHeader.REC;
    std::string collected;
    int count = 0;
    for (int s = 0; s < HeaderQuestionCount; ++s) {
        if (!QuestionWarnIfEmpty[size_t(s)]) continue;
        if (core::TrimBlanks(h.DOMANDE3[size_t(s)]).empty()) continue;
        if (!core::TrimBlanks(h.RISPOSTE3[size_t(s)]).empty()) continue;
        collected += "\"" + h.DOMANDE3[size_t(s)] + "\" ";
        ++count;
    }
    if (count == 0) return {};
    if (count == 1) return "Il campo " + collected + " non \xE8 definito";
    return "I campi " + collected + " non sono definiti";
}

}  // namespace documents
