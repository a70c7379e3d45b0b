#pragma once
// The year folder of the e-invoices ("Anno_" + year under the e-invoice folder) gathers every file of
// an e-invoice's life: the XML as created, the signed file, the notifications of the exchange system,
// the time stamp, the conservation index. It is stocked with the stylesheets that show those files
// (and never with a program: no executable is copied into a data folder). This file also holds the
// twelve notification outcomes with their file-name codes and stylesheets, and the way a file of the
// year folder is handed to the desktop.
//
// A chosen file is copied by CopyIntoYearFolder, which never replaces a file of the year folder (another document's
// record may name it): the copy takes the first free name ("fattura_2.pdf"), the record keeps that name, and a file
// with the same bytes is reused. The desktop gets only xml, p7m and pdf files from here.
#include <string>
#include <vector>

namespace einvoice {

// Sets `ConservationYearFolder` for the current document's year, creates it and, when it is new or
// its stock is incomplete, copies the stylesheets into it. False (after the error "Nella creazione
// della cartella ...") when the folder cannot be created.
bool PrepareConservationYearFolder();
// The year folder of the current document's year, whether it exists or not (nothing is made).
std::string CurrentYearFolderPath();
// What the life-cycle windows show of the active year folder: the folder, or "> > > Errore < < < "
// followed by it after a failed preparation.
std::string ActiveYearFolderText(bool prepared);
// The files a year folder is stocked with, in the order they are copied ("AT_v1.1.xsl", the last,
// marks a complete stock).
std::vector<std::string> YearFolderStock();

// The year-folder path of a file name (no folder); empty for a blank name.
std::string YearFolderFilePath(const std::string& name);
// What the program does with a file the user takes into the year folder, which sets how large it may
// be: one the program reads itself (an e-invoice, a signed file, a notification, an attachment embedded
// in an e-invoice) has the outside reader's limit (kOutsideXmlMaxBytes), one only handed to the
// desktop's application (a PDF, a time validation) core::kDesktopFileMaxBytes.
enum class TakenFile { Read, Desktop };
long long TakenFileMaxBytes(TakenFile kind);
// Why a file the user chose is not taken, naming it and the cause, or empty: the one check
// (core::ChosenFileRefusal with the limit of its kind) every chooser makes before it reads or copies it.
std::string TakenFileRefusal(const std::string& path, TakenFile kind);
// Copies a file the user chose into the year folder and returns the name the copy has there (no
// folder); empty after a failure, which is reported. A file TakenFileRefusal refuses is refused, the
// user told why, and nothing of it is copied. A file of the year folder is never replaced: records of
// other documents may name it. The copy takes the file's own name when that is free, else the first
// free name with "_2", "_3" ... before its first extension (IT01_1.xml.p7m -> IT01_1_2.xml.p7m). A file
// already in the year folder, or one whose bytes a file of the name (or of a numbered one) already
// holds, is not copied again: its name is returned.
std::string CopyIntoYearFolder(const std::string& source, TakenFile kind);
// The same for a file the program read once to check it: `bytes` (what was checked) are written into the year
// folder under the name of `source` (or a numbered one), synced, never what stands at `source` by then.
std::string CopyBytesIntoYearFolder(const std::string& source, const std::string& bytes);
// The numbered form of a name: "_" + n before its first extension.
std::string NumberedFileName(const std::string& name, int n);

// Notification outcomes (stored in the life-cycle record as decimal text).
constexpr int kNotificationOutcomeCount = 12;
// "Notifica di scarto" ... "Altro ..."; empty for 0 and outside the list.
std::string NotificationOutcomeText(int outcome);
// What an outcome says of the invoice it is about: refused by the exchange system ("Notifica di scarto"); taken
// by it (a receipt of delivery or of failed delivery, an outcome of the buyer, the terms lapsed, the delivery
// impossible: the invoice then counts as issued, and its number is taken); or neither (metadata, another file).
enum class OutcomeMeaning { Nothing, Refused, Taken };
OutcomeMeaning MeaningOfOutcome(int outcome);
// The outcome whose code ("_NS_", "_RC_" ...) the file's base name holds, upper-cased; 0 when none.
int NotificationKindFromFileName(const std::string& path);
// The stylesheet of an outcome ("RC_v1.1.xsl"); an index outside 1..9 gives "AT_v1.1.xsl".
std::string NotificationStylesheetName(int outcome);
// The document a notification must be about: its e-invoice file (phase 1), printed number and year.
struct NotifiedInvoice {
    std::string file;
    std::string number;
    int year = 0;
};
// A file chosen as a notification of the exchange system for `invoice`, named `name`, whose bytes (read once:
// what is checked is what is copied) are `bytes`. It is taken in only when it is one (XML
// whose root is one of the exchange system's messages, in their namespace, which gives its outcome), when it
// is about that invoice (the file it names; the buyer's outcomes, which name no file, by the exchange system's
// identifier of the sending that a notification recorded about the file states, and by the invoice's number
// and year where they name them, compared as numbers where both are digits), and when it is not
// one of `recorded` (the year-folder names of the table's other rows, row 1 first; blank where a row holds
// none) by what it says: its kind, file and identifiers, whatever its name or bytes. `outcome` the
// notification's; `refusal` otherwise, naming the file and the reason.
struct NotificationCheck {
    int outcome = 0;
    std::string refusal;
};
NotificationCheck CheckNotificationBytes(const std::string& name, const std::string& bytes,
                                         const NotifiedInvoice& invoice, const std::vector<std::string>& recorded);

// True when the first non-empty line of the file begins with "<?xml" or "<?XML", read past a byte-order
// mark and in UTF-16 as well.
bool StartsWithXmlDeclaration(const std::string& path);

// Only files of these kinds (xml, p7m, pdf) are handed to the desktop's application.
bool IsOpenableLifecycleFile(const std::string& name);
// Opens the year-folder file with the desktop's application; nothing for a blank name or a missing
// file, a message for a file of another kind.
void OpenYearFolderFile(const std::string& name);
// Opens any existing file of the expected kinds with the desktop's application; false otherwise.
bool OpenLifecycleFileWithDesktop(const std::string& path);

// The external invoice viewer of the Help folder ("ZudAzav.exe" with "libeay32.dll"): when both are
// installed, the path goes to it through "NomeFileDaVis.tmp" and it is started with "/P" in the Help
// folder. False when it is not installed or cannot be started.
bool OpenWithExternalViewer(const std::string& path);

}  // namespace einvoice
