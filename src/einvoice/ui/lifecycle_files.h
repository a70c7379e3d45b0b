#pragma once
// What the life-cycle windows and services do with files through the user: choosing a file (copied
// into the year folder), showing an invoice that may be signed, a notification through its
// stylesheet, and the recording of the signed file the user chooses. Every choice is first looked at by
// TakenFileRefusal (its name, what stands at it, its size for what the program does with it) before a
// byte of it is read or copied; a signed file of an issued invoice must also sign the invoice's own file.
//
// The signed file of every window (issued, received, the launcher) is chosen through ChooseSignedLifecycleFile: a
// file the signed-file reader would refuse (CheckOutsideFile) is told before anything is copied. A notification is
// taken only when it reads as one (CheckNotificationFile), is about the invoice's phase-1 file and is in no other
// row. Each window edits a copy of the record, written when the window closes after "Salva" or "Si"; a record that
// cannot be written makes the entry routine return false.
#include <string>

#include "einvoice/year_folder.h"

namespace einvoice {

// The file dialog of the life-cycle windows. Returns the file name without folder: the chosen file's
// (or, when it is copied, the name of the copy: CopyIntoYearFolder may number it so as to replace no
// file of the year folder), or `currentName` when nothing was chosen. `chosen` tells whether a file
// was chosen (and, with `copy`, copied into the year folder: a copy that fails counts as no choice).
// A chosen file TakenFileRefusal refuses for its `kind` is told, naming it and why, and not chosen:
// nothing of it is read or copied. With `detect`, `outcome` receives the notification kind of the
// chosen name.
std::string ChooseLifecycleFile(const std::string& title, const std::string& currentName, const std::string& folder,
                                const std::string& extension, const std::string& targetName, const std::string& filter,
                                TakenFile kind, bool copy, bool detect, bool& chosen, int* outcome = nullptr);

// The dialog of phase 1's file, copied into the year folder (ChooseLifecycleFile): an e-invoice's only when its
// bytes are those of a file built for this document under a name of its own (file_owner.h: OwnBuildRefusal),
// another document's PDF as it is.
std::string ChooseEmissionLifecycleFile(const std::string& currentName, bool& chosen);

// The dialog of the signed file (phase 2 of an issued or a received invoice): as ChooseLifecycleFile,
// copied into the year folder under the chosen file's name, any extension kept. A file the program would
// not read as a signed file (not a plain file, or larger than kOutsideXmlMaxBytes; a PDF goes to the
// desktop's application and has the desktop's limit) is refused with the reason before anything is
// copied. With `invoiceFile` (an issued invoice: the name of its phase-1 file in the year folder, maybe
// blank) the file is taken only when that file is the document's own build (an e-invoice's, OwnBuildRefusal)
// and the chosen one signs it (SignedFileOfInvoiceRefusal); a received invoice's (null) is the supplier's,
// with nothing of ours to compare.
std::string ChooseSignedLifecycleFile(const std::string& title, const std::string& currentName,
                                      const std::string& folder, const std::string& filter,
                                      const std::string* invoiceFile, bool& chosen);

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
