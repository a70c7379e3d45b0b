#include "documents/ui/editing_session.h"

#include <QCheckBox>
#include <vector>

#include "archives/archive_load.h"
#include "archives/archive_model.h"
#include "core/dates.h"
#include "core/messages.h"
#include "core/required_hooks.h"
#include "core/system_settings.h"
#include "core/text_lists.h"
#include "core/users.h"
#include "core/named_locks.h"
#include "core/slot_file.h"
#include "documents/current_document.h"
#include "documents/document_records.h"
#include "documents/document_store.h"
#include "documents/document_totals.h"
#include "documents/bills_of_materials.h"
#include "documents/document_types.h"
#include "documents/editing_state.h"
#include "documents/ledgers.h"
#include "documents/line_articles.h"
#include "documents/line_editing.h"
#include "documents/line_helpers.h"
#include "documents/price_lists.h"
#include "documents/type_parameters.h"
#include "archives/ui/tform_arnote.h"
#include "documents/ui/tform_bolfat.h"
#include "documents/ui/tform_mfat1.h"
#include "documents/ui/tform_mfat2.h"
#include "documents/ui/tform_mfat3.h"
#include "documents/ui/tform_numfat.h"

namespace documents {

EditorOutputRoutines EditorOutputs;

void ResetEditorOutputRoutines() { EditorOutputs = EditorOutputRoutines{}; }

void OpenDocumentPrint(int type, int number, int mode) {
    core::CallRequiredHook(EditorOutputs.OpenDocumentPrint, "documents::EditorOutputs.OpenDocumentPrint", type, number,
                           mode);
}

bool SettleWhatTheSessionMade(bool saved) {
    SettleAttachedFileOfSession(saved);
    // Nothing to settle where no e-invoice window is wired (the documents' own tests): it made nothing.
    return EditorOutputs.SettleEInvoiceOfSession && EditorOutputs.SettleEInvoiceOfSession(saved);
}

bool OpenSignSendLauncher(uint8_t mode) {
    return core::CallRequiredHook(EditorOutputs.OpenSignSendLauncher, "documents::EditorOutputs.OpenSignSendLauncher",
                                  mode);
}

namespace {

std::string HelpPage(int type, bool modify) {
    switch (type) {
    case 1: return modify ? "vendite\\modifica_fatture.html" : "vendite\\ins_fatture.html";
    case 2: return modify ? "vendite\\modifica_ddt.html" : "vendite\\ins_ddt.html";
    case 3: return modify ? "vendite\\modifica_ordine.html" : "vendite\\ins_ordine.html";
    case 4: return modify ? "vendite\\modifica_preventivi.html" : "vendite\\ins_preventivi.html";
    case 5: return modify ? "acquisti\\modifica_fat_ac.html" : "acquisti\\ins_fat_ac.html";
    case 6: return modify ? "acquisti\\modifica_ddt_ac.html" : "acquisti\\ins_ddt_ac.html";
    default: return modify ? "acquisti\\modifica_ordine_forn.html" : "acquisti\\ins_ordine_forn.html";
    }
}

bool QuestionsInLinesWindow() { return Header2InLinesWindow; }

// The question on leaving a changed document. A saved document whose only change is the e-invoice just built
// is not "modified" as the user knows it: the question says what a save keeps.
std::string LeavingQuestion() {
    const bool builtOnly = OnlyEInvoiceDataModified && SessionOpenedDocument.saved &&
                           EditorOutputs.EInvoiceBuiltInSession && EditorOutputs.EInvoiceBuiltInSession();
    if (!builtOnly) return "Vuoi salvare le modifiche";
    return "Il documento non \xE8 stato modificato: \xE8 cambiata solo la sua fattura elettronica, appena creata "
           "con \"Crea doc. Xml\", che resta solo se si salva il documento (senza salvare, il file appena creato "
           "viene messo da parte e non va inviato).\r\nSalvare il documento con la nuova fattura elettronica";
}

}  // namespace

void EditDocument(int type, int startPage, int requiredRecipient, bool modify, bool openGiven, bool keepCurrent,
                  bool showArchiveButton, bool repeatAllowed, bool paInvoice) {
    PaInvoiceMode = paInvoice && type == 1;
    CurrentDocumentYear = StartYear;
    EditDocumentLoop(type, startPage, requiredRecipient, modify, openGiven, keepCurrent, showArchiveButton,
                     repeatAllowed);
    CurrentDocumentYear = StartYear;
    PaInvoiceMode = false;
}

void EditDocumentLoop(int type, int startPage, int requiredRecipient, bool modify, bool openGiven, bool keepCurrent,
                      bool showArchiveButton, bool repeatAllowed) {
    RepeatInsertMode = false;
    DocumentModifyMode = modify;
    while (EditDocumentSession(type, startPage, requiredRecipient, modify, openGiven, keepCurrent, showArchiveButton,
                               repeatAllowed) &&
           repeatAllowed && RepeatInsertMode) {
    }
    RepeatInsertMode = false;
}

void CollectEditedDocument() {
    Rec_TestFatt2v& h = CurrentDocumentHeader.REC;
    // The questions come back from the windows that show them; the slots are kept by the texts.
    const auto questions = h.DOMANDE3;
    ClearHeaderQuestions();
    h.DOMANDE3 = questions;
    ReadHeaderForm(true, true);
    if (QuestionsInLinesWindow()) ReadLinesQuestionGrid();
    else ReadHeader2Grid();
    ReadLinesGrid();
    CheckLineVatCodes(CurrentDocumentLines);
}

namespace {

// The page value of "Salva doc." in the e-invoice window: its page (4) and the save (10).
constexpr int kSavedFromEInvoicePage = 4 + 10;

// The document just saved, in words: "Fattura N. 03 del 15/03/2025 di Rossi Srl", "Nota di Credito N. 04 ...".
std::string SavedDocumentText() {
    const Rec_TestFatt2v& h = CurrentDocumentHeader.REC;
    const std::string kind = h.NotaCreditoOk ? GetReturnKindName() : GetDocumentKindName(h.TipoDocForn2);
    std::string text = kind + " N. " + GetDocumentNumberText() +
                       GetSeriesNumberSuffix() + " del " + core::FormatDateDMY(h.DGG, h.DMM, h.DAA);
    const std::string recipient = core::TrimBlanks(h.DestFattNom1);
    if (!recipient.empty()) text += " di " + recipient;
    // A credit note says which invoice it corrects, or that it names none yet.
    if (h.NotaCreditoOk && DocTypeInSet({1, 5})) {
        const std::string phrase = CorrectedInvoicesPhrase();
        text += phrase.empty() ? std::string(" (non indica la fattura che rettifica: indicarla con \"Fattura PA\" "
                                             "del Dettaglio, sezione \"Dati Fatture Collegate\")")
                               : ", relativa " + phrase;
    }
    return text;
}

// What a save changes in the session before the archive has taken the document (its number, key and header, a
// copy's links to the articles' bills): put back when the save fails, so that the session goes on with the
// document as the user left it, everything typed still in the windows.
class SessionBeforeSave {
public:
    SessionBeforeSave() : m_header(CurrentDocumentHeader), m_key(CurrentDocumentKey), m_isNew(DocumentIsNew) {
        SaveDocumentContext(m_context);
        for (const ARTC* node = CurrentDocumentLines; node; node = node->Pasucc)
            m_articleLinks.push_back(node->REC.nRecDbase);
    }
    // `copy`: the save was of a copy as a new document, whose lines took links of their own.
    void PutBack(bool copy) const {
        RestoreDocumentContext(m_context);
        CurrentDocumentHeader = m_header;
        CurrentDocumentKey = m_key;
        DocumentIsNew = m_isNew;
        LastEditSaveOutcome = 0;
        if (!copy) return;
        size_t i = 0;
        for (ARTC* node = CurrentDocumentLines; node && i < m_articleLinks.size(); node = node->Pasucc)
            node->REC.nRecDbase = m_articleLinks[i++];
    }

private:
    DocumentContext m_context;
    FileRec_TestFatt2v m_header;
    DocumentKeyRecord m_key;
    bool m_isNew;
    std::vector<int32_t> m_articleLinks;
};

// False when the document could not be saved (told by the save, once, with its cause): the session is then as
// it was before, and goes on.
bool SaveSequence(int type, int page, bool& saved, const DocumentContext& loaded) {
    const SessionBeforeSave before;
    // 27. Variant confirmation.
    const bool salesBefore = IsSalesDocType();
    (void)salesBefore;
    bool variant = false;
    if (DocumentSaveVariant == 1) {
        variant = core::AskYesNo("Confermi salvataggio come nuovo documento");
        if (variant) LogDocumentLine("Salva come Nuovo doc.");
    } else if (DocumentSaveVariant == 2) {
        const DocumentContext before = [] {
            DocumentContext c;
            SaveDocumentContext(c);
            return c;
        }();
        variant = ChooseSeries(CurrentDocumentType, false, false);
        const int chosen = GetCurrentSeries();
        if (variant) {
            SetCurrentSeries(before.Series);
            LogDocumentLine("Salva su altro bollettario");
            SetCurrentSeries(chosen);
        } else {
            SetCurrentSeries(before.Series);
        }
    }
    Rec_TestFatt2v& h = CurrentDocumentHeader.REC;
    // 28. A copied e-invoice starts without the source's file data.
    if (variant && h.FatturaPaOk && type == 1) {
        core::SetTildeField(h.sFattutaPa, "", 8);
        core::SetTildeField(h.sFattutaPa, "", 7);
    }
    // A new document takes its recipient's data as they are now, not as the source's e-invoice data kept them
    // (the page states the payment they give). A hook left empty is told, and leaves the data as they are.
    if (variant && !h.sFattutaPa.empty()) {
        if (EditorOutputs.CopiedEInvoiceState)
            h.sFattutaPa = EditorOutputs.CopiedEInvoiceState(h.sFattutaPa);
        else
            core::ReportMissingHook("documents::EditorOutputs.CopiedEInvoiceState");
    }
    // 29.
    CollectEditedDocument();
    // 30.
    if (variant) {
        LastEditSaveOutcome = 2;
        CurrentDocumentYear = core::TodayYear;
        CurrentDocumentKey.HeaderRecord = NoRecord;
        CurrentDocumentKey.FirstLineRecord = NoRecord;
        NextDocumentId();
        InitHeaderDefaults(true);
        h.NumDoc = CurrentDocumentNumber;
        CurrentDocumentKey.NumDoc = CurrentDocumentNumber;
        CurrentDocumentKey.NUM_FATT = h.NUM_FATT;
        CurrentDocumentKey.Stampato = h.StampatoDoc3;
        CurrentDocumentKey.Trasferito = h.TrasfIncass ? 1 : 0;
        CurrentDocumentKey.Scaricato = h.ScaricatoMag;
        CurrentDocumentKey.DateKey = core::DateKey(h.DGG, h.DMM, h.DAA);
        DocumentIsNew = true;
    } else {
        LastEditSaveOutcome = 1;
    }
    // 31.
    if (DocumentEditable || variant) {
        RecalculateDocumentTotals();
        RecomputeDueDatesIfAllowed();
    }
    // 32.
    if (PriceListMode > 0 && !DocParam157)
        UpdateClientPriceList(CurrentRecipientCode, uint16_t(h.DGG), uint16_t(h.DMM), uint16_t(h.DAA));
    // 33.
    if (variant)
        for (ARTC* node = CurrentDocumentLines; node; node = node->Pasucc) {
            int32_t& ref = node->REC.nRecDbase;
            ref = (core::KeepArticleLinksOnCopy && ref > 0) ? -ref : (core::KeepArticleLinksOnCopy ? ref : 0);
        }
    // 34.
    CommitLineBillsOfMaterials();
    // 35.
    if (!variant) RestoreDocumentContext(loaded);
    // 36. What the e-invoice page staged is noted first: a stop after the save then finishes its promotion.
    if (EditorOutputs.NoteEInvoiceBeforeSave) (void)EditorOutputs.NoteEInvoiceBeforeSave();
    if (!SaveDocument(DocumentIsNew)) {
        before.PutBack(variant);
        return false;
    }
    saved = true;
    const bool einvoiceSetAside = SettleWhatTheSessionMade(true);
    // A file built before that no longer states the document as saved is told now, with what to do (one set
    // aside at the save was told already).
    if (!einvoiceSetAside)
        if (const std::string notice = BuiltEInvoiceNotice(BuiltEInvoiceNoticeAt::Save); !notice.empty())
            core::ShowWarning(notice);
    // 37.
    if (!variant) {
        const std::string missing = MissingAnswersText();
        if (!missing.empty()) core::ShowWarning(missing);
    }
    // 38.
    LogDocumentLine(DocumentIsNew ? "Ins." : "Mod.");
    // 39.
    DocumentModified = false;
    UpdateDocumentIdCounter();
    // 40.
    if (page >= 30 && page <= 39) OpenDocumentPrint(type, CurrentDocumentNumber, 1);
    else if (page >= 40) OpenSignSendLauncher(3);
    // "Salva doc." of the e-invoice window closes the whole document: the user is told what was kept (an
    // e-invoice set aside at the save was told already, with what to do).
    else if (page == kSavedFromEInvoicePage)
        core::ShowInfo("Documento salvato: " + SavedDocumentText() +
                       (einvoiceSetAside ? "." : ", con i dati della fattura elettronica."));
    return true;
}

// The page loop: each page's window until a page value outside 1..4 ends it.
// Shows the session's pages until one is left with a close (page below 1) or a save (above 4); `shown`
// is the page shown last, where "Annulla" on the save question goes back to.
void RunPages(int type, bool questionsInLines, int& page, int& shown) {
    do {
        const bool questionsPage = !questionsInLines && HasHeader2Questions();
        UpdateDocEditable();
        if (page == 2 && !questionsPage) page = 1;
        shown = page;
        if (page == 1) {
            ShowHeaderPage(page, questionsPage);
            LoadCounterpartVatSetting();
        } else if (page == 2) {
            ShowHeader2Page(page);
        } else if (page == 3) {
            ShowLinesPage(page, HasHeader2Questions(), questionsInLines);
        } else if (page == 4) {
            CollectEditedDocument();
            if (ReportTooManyVatCodes(CurrentDocumentLines, CurrentDocumentHeader.REC)) {
                page = 3;  // no electronic invoice for lines the VAT summary cannot hold: back to the lines
            } else {
                RecalculateDocumentTotals();
                RecomputeDueDatesIfAllowed();
                EInvoiceLinesChanged = false;
                if (EditorOutputs.OpenEInvoiceFormFromEditor) {
                    EditorOutputs.OpenEInvoiceFormFromEditor(page);
                } else {
                    core::ReportMissingHook("documents::EditorOutputs.OpenEInvoiceFormFromEditor");
                    page -= 1;  // back to the lines page, or the page loop would never end
                }
                if (EInvoiceLinesChanged) LineListToGrid(false);
            }
        }
        CurrentDocumentType = type;
        CurrentSideIsSales = IsSalesDocType();
    } while (page >= 1 && page <= 4);
}

}  // namespace

bool EditDocumentSession(int type, int startPage, int requiredRecipient, bool modify, bool openGiven,
                         bool keepCurrent, bool showArchiveButton, bool repeatAllowed) {
    // 1.
    ApplyLineColumnOrder();
    DocumentContext entry;
    SaveDocumentContext(entry);
    // 2.
    DocumentSaveVariant = 0;
    HeaderDateChanged = false;
    ShowArchiveButton = showArchiveButton;
    RecipientHasNoteMarker = false;
    DocumentModified = false;
    LinesWindowShown = false;
    CurrentDocumentType = type;
    CurrentSideIsSales = IsSalesDocType();
    DocumentIsNew = false;
    SetWeightFormatCode();
    // 3. Creating a document needs the right to change; opening one needs only the right to view, and a
    // user who may only view gets it read-only.
    const int module = core::GetDocumentTypeAccessModule(type);
    if (!core::CheckModuleAccess(module, !modify, true)) return false;
    DocumentChangeAllowed = !modify || core::ModuleRightLetter(module) != 'N';
    // 4.
    CounterpartArchive = CurrentSideIsSales ? archives::ClientsArchive : archives::SuppliersArchive;
    RecipientLabel = CurrentSideIsSales ? "Destinatario" : "Mittente";
    // 5.
    LoadDueDateRegisterList();
    // Kind 4: articles, clients and suppliers.
    if (!archives::EnsureArchiveLoaded(4)) return false;
    // 6-7.
    const std::string help = HelpPage(type, modify);
    if (!openGiven && !ChooseDocumentNumber(modify, keepCurrent, repeatAllowed, help, requiredRecipient)) {
        RestoreDocumentContext(entry);
        return false;
    }
    // 8.
    {
        const QSignalBlocker block(HeaderWindow().CheckBox6);
        HeaderWindow().CheckBox6->setChecked(false);
    }
    // 9-10. A number chosen for a new document is reserved: its lock, with the number checked again
    // under it, so that two workstations never insert at one number and a new document never opens
    // one that another workstation saved while the number window was open.
    std::string lockName = BuildDocumentLockName();
    const bool carry = !openGiven && repeatAllowed && RepeatInsertMode;
    const bool insertNew = !openGiven && NewDocumentChosen;
    for (;;) {
        if (!(insertNew ? ReserveNewDocumentNumber(lockName) : TryLockDocument(lockName, false))) {
            RepeatInsertDateKey = carry ? core::DateKey35IfValid(CurrentDocumentHeader.REC.DGG,
                                                                 CurrentDocumentHeader.REC.DMM,
                                                                 CurrentDocumentHeader.REC.DAA)
                                        : -1;
            RestoreDocumentContext(entry);
            return false;
        }
        // A new document starts empty at its number (a key there that holds nothing saved is none).
        const bool opened = insertNew ? OpenNewDocument() : LoadDocument();
        // The user who gave up waiting for the busy archive ends the command: nothing was read to edit; so
        // does a document that could not be read (told), which is not shown.
        if (!opened && (core::WaitGivenUp() || CurrentDocumentUnreadable)) {
            core::ReleaseNamedLock(lockName);
            RestoreDocumentContext(entry);
            return false;
        }
        // A copy saved as new takes no lock: it may still have landed on the number in between.
        if (!insertNew || opened) break;
        core::ReleaseNamedLock(lockName);
    }
    // What its e-invoice page makes is settled against the document as opened.
    NoteSessionOpenedDocument();
    bool saved = false;
    // A damaged document (told by the reading) is shown as read, protected as for a user who may only view it.
    if (CurrentDocumentReadOnly) DocumentChangeAllowed = false;
    // The loaded document's counterpart (none for a new one).
    CurrentRecipientCode = IsLiveDocument() ? CurrentDocumentHeader.REC.NOMECLIFATT : -1;
    DocumentContext loaded;
    SaveDocumentContext(loaded);
    // 11.
    const bool carryDate = carry && CurrentRecipientCode <= 0 && RepeatInsertDateKey > 0;
    // 12.
    bool chosenNew = false;
    const bool wasNew = CurrentRecipientCode <= 0;
    // A damaged document without its header has no recipient to find, nor one to choose: it is not saved.
    const bool noRecipient = CurrentDocumentReadOnly && CurrentRecipientCode <= 0;
    if (!noRecipient && !ChooseRecipient(CounterpartArchive, chosenNew, openGiven, true)) {
        core::ReleaseNamedLock(lockName);
        RestoreDocumentContext(entry);
        return false;
    }
    DocumentIsNew = chosenNew && wasNew;
    // 13.
    if (RecipientHasNoteMarker && CounterpartArchive) {
        std::string result;
        archives::ShowRecordNotes(CurrentDocumentHeader.REC.DestFattNom1, RecipientNotesText, *CounterpartArchive,
                                  CurrentRecipientCode, true, result);
    }
    // 14.
    if (carryDate) {
        int16_t d = 0, m = 0, y = 0;
        core::DecodeDateKey35(RepeatInsertDateKey, d, m, y);
        CurrentDocumentHeader.REC.DGG = uint16_t(d);
        CurrentDocumentHeader.REC.DMM = uint16_t(m);
        CurrentDocumentHeader.REC.DAA = uint16_t(y);
    }
    // 15-17.
    LoadCounterpartVatSetting();
    if (DocParam154 > 0 && CurrentRecipientCode > 0) LoadClientPriceList(CurrentRecipientCode, false);
    // 18.
    PrepareLinesWindow();
    const bool questionsInLines = QuestionsInLinesWindow();
    // 19.
    ExpandAnswerMacros();
    FillHeaderForm();
    if (DocumentEditable) RecalculateDocumentTotals();
    // A document written before the four-code rule may need a fifth VAT code: the user is told at once.
    ReportTooManyVatCodes(CurrentDocumentLines, CurrentDocumentHeader.REC);
    FillLinesQuestionGrid();
    FillHeader2Grid();
    LineListToGrid(true);
    UpdateHeaderCaption();
    // 20.
    int page = startPage;
    if (ShowFirstPageOnModify || CurrentDocumentHeader.REC.NOMECLIFATT == 9999993) page = 1;
    // 21-26, and the save decision. Lines the VAT summary cannot hold are not saved: they stay on
    // screen to be put right.
    for (;;) {
        int shown = page;
        RunPages(type, questionsInLines, page, shown);
        bool save = page > 4;
        if (page < 1 && DocumentModified && DocumentEditable) {
            // "Annulla" (and Escape) goes back to the window the user left: nothing typed is dropped by a
            // key pressed on the question.
            const int answer = core::AskDialog("", LeavingQuestion(), false, true);
            if (answer == core::AnswerCancel) {
                page = shown;
                continue;
            }
            save = answer == core::AnswerYes;
        }
        if (save && DocumentChangeAllowed) {
            ReadLinesGrid();
            // Lines the record cannot hold whole are not saved either: back to them, nothing cut.
            if (ReportTooManyVatCodes(CurrentDocumentLines, CurrentDocumentHeader.REC) ||
                ReportLineTextExcess(CurrentDocumentLines, "", "", true)) {
                page = 3;
                continue;
            }
        }
        if (save && !DocumentChangeAllowed) {
            // A user who may only view saves nothing; "Stampa" still prints the document as it is.
            if (page >= 30 && page <= 39) OpenDocumentPrint(type, CurrentDocumentNumber, 1);
            else if (CurrentDocumentReadOnly) ReportReadOnlyDocumentNotSaved();
            else core::CheckModuleAccess(module, true, true);
            save = false;
        }
        // A save that failed (told once, with its cause) ends nothing: back to the window the user left, with
        // everything typed, to save again or keep a copy.
        if (!save || SaveSequence(type, page, saved, loaded)) break;
        page = shown;
    }
    if (!saved) SettleWhatTheSessionMade(false);
    // 41.
    if (!IsSalesDocType()) FreeDueDateRegisterList();
    core::ReleaseNamedLock(lockName);
    // 42.
    RepeatInsertDateKey = carry ? core::DateKey35IfValid(CurrentDocumentHeader.REC.DGG, CurrentDocumentHeader.REC.DMM,
                                                         CurrentDocumentHeader.REC.DAA)
                                : -1;
    // 43.
    RestoreDocumentContext(entry);
    return saved;
}

}  // namespace documents
