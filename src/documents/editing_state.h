#pragma once
// State of the document editing session shared by the number window, the header windows, the lines
// window and the session loop; the header rules that need no window (defaults of a new header,
// copying the counterpart into the header, editability, the printed number and the year rule); and
// the hooks through which the session reaches routines whose own branches are still being written.
#include <cstdint>
#include <functional>
#include <string>

namespace archives {
struct RecArchivio;
struct ELEM;
}  // namespace archives

namespace documents {

// Session.
extern bool DocumentModifyMode;
extern bool DocumentIsNew;
// The number window closed on "Inserisci" (no document held the number): the session inserts a new
// document at that number or the next free one, and never opens a document saved there meanwhile.
extern bool NewDocumentChosen;
extern bool DocumentEditable;
// The user's right on the document type allows changes (view-only users open documents read-only).
extern bool DocumentChangeAllowed;
extern bool DocumentModified;
// Set while the document's only change in the session is its e-invoice data (stored by the e-invoice page, a
// build among them): the question on leaving says so. Any other change clears it (SetDocumentModified).
extern bool OnlyEInvoiceDataModified;
// The e-invoice page changed the document's e-invoice data.
void MarkEInvoiceDataModified();
extern int32_t DocumentSaveVariant;  // 0 plain, 1 as a new document, 2 into another series
extern archives::RecArchivio* CounterpartArchive;
extern std::string RecipientLabel;  // "Destinatario" / "Mittente"
extern bool CurrentSideIsSales;
extern bool RepeatInsertMode;
extern int32_t RepeatInsertDateKey;  // DateKey35 of the last document of a succession; -1 none
extern int32_t RepeatInsertSeries;
extern int32_t RepeatInsertYear;
extern bool RecipientHasNoteMarker;
extern std::string RecipientNotesText;
extern int32_t HeaderPageAction;
extern int32_t Header2PageAction;
extern int32_t LinesPageAction;
extern int32_t LastEditSaveOutcome;  // 0 not saved, 1 saved in place, 2 saved as a new document
extern bool ShowArchiveButton;
extern bool PaInvoiceMode;
extern bool LinesWindowShown;
extern bool EInvoiceLinesChanged;

// Header window.
extern bool Header2ButtonAllowed;
extern bool HeaderDateChanged;
extern bool HeaderFormFilled;
extern bool HeaderWindowActive;
extern bool ChargeLabelsChanged;
extern bool ExtraHeaderDataVisible;
extern uint8_t HeaderPrintedMarks;
extern uint8_t HeaderUnloadMarks;
extern std::string HeaderNumberCaption;
extern std::string HeaderCaptionText;

// The document as the session opened it: a saved one (its printed number and date, which a file built
// for it before the session states) or a new one. What the session's e-invoice page makes is settled
// against it when the session ends.
struct OpenedDocument {
    bool saved = false;
    int32_t printedNumber = 0;
    std::string numberText;          // as the document shows it
    std::string alphanumericNumber;  // as the header keeps it
    uint16_t day = 0, month = 0, year = 0;
};
extern OpenedDocument SessionOpenedDocument;
// The current document, as just loaded by the session, noted as the opened one.
void NoteSessionOpenedDocument();

// Back to the start values; tests call it.
void ResetEditingState();

// The kind a document's header window names: "> > > Fattura El. < < <" for an electronic invoice, its
// credit-note form, else the name of the return or of the document's kind.
std::string HeaderKindLabel(bool electronic, bool creditNote);
// The caption of the current document as it stands in its record (kind, number, series, date and
// recipient), as the header window makes `HeaderCaptionText` from its fields: for the windows that
// show a document the editor has not opened.
std::string DocumentCaptionText();

// Active questions: slots (0-based) whose question text is not empty, in slot order.
int CountActiveQuestions();
// The slot (0-based) of the k-th active question (k from 1); 32 when k is outside the active ones.
int QuestionSlotAtPosition(int k);

// Defaults of a header that receives its first counterpart or is saved as a new document.
void InitHeaderDefaults(bool newDate);
// Copies the chosen counterpart element's fields into the header (mapping of `ChooseRecipient`);
// with newDocument the charges and totals of a new document are set first.
void CopyRecipientToHeader(archives::RecArchivio& archive, archives::ELEM* element, bool newDocument);
// The counterpart choice of a session: true when the document has a counterpart afterwards.
bool ChooseRecipient(archives::RecArchivio* archive, bool& chosenNew, bool existingOnly, bool newDocument);
// "Documento n." + number ("0" before 1..9) + " inesistente".
std::string MissingDocumentText(int32_t number);

// Editability of the current document from the lock parameter and the window's boxes.
bool ComputeDocEditable(int modificationLock, bool modifyMode, bool modifyTicked, bool unloaded, bool transferred,
                        int type);
// NUM_FATT of a printed number text: its first 9 digits read as a number, 1 when it has none.
int32_t PrintedNumberFromText(const std::string& text);
// The year rule of the header date: a date outside the accounting year takes that year (29/02
// becoming 28/02 when needed). True when the date was changed.
bool ForceDateIntoYear(int32_t& day, int32_t& month, int32_t& year, int32_t accountingYear);
// The warning of required answers left blank; empty when none is missing.
std::string MissingAnswersText();

// The counterpart element of a code, with the name fall-back and the offer to search of the line
// helpers (`FindDocumentRecipient`): a counterpart deleted from the archive is found again by its stored
// name or chosen anew. Nullptr when none.
archives::ELEM* LocateDocumentRecipient(archives::RecArchivio& archive, int32_t code);

}  // namespace documents
