#pragma once
// The document editing session: which document, its named lock, load, counterpart, the page loop
// (header 1, second header 2, lines 3, e-invoice 4) and the save sequence.
#include <cstdint>
#include <functional>

namespace documents {

void EditDocument(int type, int startPage, int requiredRecipient, bool modify, bool openGiven, bool keepCurrent,
                  bool showArchiveButton, bool repeatAllowed, bool paInvoice);
void EditDocumentLoop(int type, int startPage, int requiredRecipient, bool modify, bool openGiven, bool keepCurrent,
                      bool showArchiveButton, bool repeatAllowed);
// True when the document was saved.
bool EditDocumentSession(int type, int startPage, int requiredRecipient, bool modify, bool openGiven,
                         bool keepCurrent, bool showArchiveButton, bool repeatAllowed);
// The windows' data back into the current document (header, questions, lines).
void CollectEditedDocument();

// The e-invoice page, the document print window and the signature launcher belong to the
// e-invoicing and printing windows, above this subsystem: hooks installed by `app::WireModules`.
struct EditorOutputRoutines {
    std::function<void(int& page)> OpenEInvoiceFormFromEditor;
    std::function<void(int type, int number, int mode)> OpenDocumentPrint;
    std::function<bool(uint8_t mode)> OpenSignSendLauncher;
    // What the e-invoice page made for the document follows it when the session ends: `saved` with the
    // current document the one saved (before it is printed or signed), else left without a save. True
    // when the document's e-invoice no longer stands (its file set aside, the user told to create it again).
    std::function<bool(bool saved)> SettleEInvoiceOfSession;
    // Right before the document's save: what the e-invoice page staged is noted, so that a stop after the
    // save finishes it at the next start.
    std::function<bool()> NoteEInvoiceBeforeSave;
    // Whether the e-invoice page built a file in this session that only the document's save keeps.
    std::function<bool()> EInvoiceBuiltInSession;
    // The e-invoice data a document saved as new keeps of its source's, with the recipient's copies (codes, way
    // of paying) as its archive gives them now.
    std::function<std::string(const std::string& state)> CopiedEInvoiceState;
};
extern EditorOutputRoutines EditorOutputs;
// Empties the hooks (tests that wired the program call it).
void ResetEditorOutputRoutines();
// The document print window and the signature launcher through their hooks (a missing one reported).
void OpenDocumentPrint(int type, int number, int mode);
bool OpenSignSendLauncher(uint8_t mode);
// What the session made for its document (the linked file, the e-invoice) follows it: `saved` right after
// the save, else at the session's end. True when the document's e-invoice was set aside (told).
bool SettleWhatTheSessionMade(bool saved);

}  // namespace documents
