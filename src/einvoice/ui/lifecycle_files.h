#pragma once
// What the life-cycle windows and services do with files through the user: choosing a file (copied
// into the year folder), showing an invoice that may be signed, a notification through its
// stylesheet, and the recording of the signed file the user chooses. Every choice is first looked at by
// TakenFileRefusal (its name, what stands at it, its size for what the program does with it) before a
// byte of it is read or copied. A file the program reads (an e-invoice, a signed file, a notification) is
// read once: its content is checked and those bytes are what the year folder receives, so that a file
// replaced or grown after its check is never recorded; a file only handed to the desktop is copied within
// its limit, measured on the open file.
//
// The signed file of every window (issued, received, the launcher) is chosen through ChooseSignedLifecycleFile; an
// issued invoice's must sign the invoice's own file (JudgeSignedFileOfInvoice), and a signer's certificate this
// computer does not recognise is told once the file is taken. A notification is taken only when it reads as one
// (CheckNotificationBytes), is about the invoice's phase-1 file and is in no other row. Each window edits a copy of
// the record, written when the window closes after "Salva" or "Si"; a record that cannot be written makes the entry
// routine return false.
#include <functional>
#include <string>
#include <vector>

#include "einvoice/year_folder.h"

namespace einvoice {

// The file dialog of the life-cycle windows. Returns the file name without folder: the name of the copy
// in the year folder (CopyIntoYearFolder may number it so as to replace no file there), or `currentName`
// when nothing was taken. `chosen` tells whether a file was taken. A chosen file TakenFileRefusal refuses
// for its `kind` is told, naming it and why, and not taken: nothing of it is read or copied.
std::string ChooseLifecycleFile(const std::string& title, const std::string& currentName, const std::string& folder,
                                const std::string& extension, const std::string& filter, TakenFile kind, bool& chosen);

// The dialog of phase 1's file, copied into the year folder (ChooseLifecycleFile): an e-invoice's only when its
// bytes, read once, are those of a file built for this document under a name of its own (file_owner.h:
// OwnBuildRefusal), another document's PDF as it is.
std::string ChooseEmissionLifecycleFile(const std::string& currentName, bool& chosen);

// The dialog of the signed file (phase 2 of an issued or a received invoice): as ChooseLifecycleFile,
// copied into the year folder under the chosen file's name, any extension kept. A file the program would
// not read as a signed file (not a plain file, or larger than kOutsideXmlMaxBytes; a PDF goes to the
// desktop's application and has the desktop's limit) is refused with the reason before anything is
// copied. With `invoiceFile` (an issued invoice: the name of its phase-1 file in the year folder, maybe
// blank) the file is taken only when that file is the document's own build (an e-invoice's, OwnBuildRefusal)
// and the chosen one signs it (JudgeSignedFileOfInvoice, over the bytes read once); a received invoice's (null)
// is the supplier's, with nothing of ours to compare.
std::string ChooseSignedLifecycleFile(const std::string& title, const std::string& currentName,
                                      const std::string& folder, const std::string& filter,
                                      const std::string* invoiceFile, bool& chosen);

// The dialog of a notification for `invoice` (ChooseLifecycleFile, starting in the e-invoice folder): taken
// only when its bytes, read once, are a notification about the invoice and none of the rows `recorded` holds
// (CheckNotificationBytes); `outcome` receives its outcome (0 when nothing was taken).
std::string ChooseNotificationLifecycleFile(const std::string& title, const std::string& currentName,
                                            const std::string& filter, const NotifiedInvoice& invoice,
                                            const std::vector<std::string>& recorded, bool& chosen, int& outcome);

// Tests only: called with the path of a chosen file the program read, once its content was checked and before
// its bytes are written into the year folder (whatever stands at the path then is not what is written).
void SetChosenFileCheckedHook(std::function<void(const std::string& path)> hook);

// The filters of the life-cycle windows; `base` is the phase-1 file's name without folder and extension.
std::string SignedFileFilter(const std::string& base);
std::string NotificationFileFilter(const std::string& base);
std::string TimeValidationFileFilter();

// The captions of the fields whose files are chosen (and the dialogs' titles).
extern const char* const kEmissionFileCaption;
extern const char* const kSignedFileCaption;
extern const char* const kTimeValidationFileCaption;

// Phase 2's file into `CurrentLifecycle.Ed_Fs2_File`; phase 5's likewise. True when a file was chosen.
bool ChooseSignedFile();
bool ChooseTimeValidationFile(const std::string& folder);
// The file holding a conservation index's time validation, chosen (starting in the year folder) and
// kept in the year folder; `name` receives its name there. False when nothing was taken.
bool ChooseConservationValidationFile(std::string& name);

// Shows an invoice file that may be signed: a PDF with the desktop's application, an XML through the
// stylesheet of its version, a signed container through its document (with the signature's check).
void ViewSignedFile(const std::string& path);
// The same for an existing file, without the external viewer.
void ShowInvoiceFile(const std::string& path);
// A notification of the year folder through the stylesheet of its outcome (others with the desktop).
void ViewNotificationFile(int outcome, const std::string& name);
// Phase 1's file: an e-invoice through the stylesheet of its version, any other file with the desktop.
void ViewEmissionFile(const std::string& name, bool isEInvoice);

// Lets the user choose the signed file and records phase 2 in the record at `recordPath`; `signedPath`
// receives the file kept in the year folder. False when no file was chosen or the record could not be saved.
bool ChooseAndRecordSignedFile(const std::string& recordPath, std::string& signedPath);

}  // namespace einvoice
