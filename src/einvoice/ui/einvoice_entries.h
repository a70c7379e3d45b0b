#pragma once
// Entry routines of the electronic-invoicing windows: the e-invoice window (from the document editor
// and, in build-only mode, from the document print window), the multi-column lookup tables, the
// office-code lookup, the signature and sending launcher, and the conservation window.
#include <string>

class QTableView;
class QTableWidget;

namespace einvoice {

struct EInvoiceFormData;

// The e-invoice window on the current document: mode 0 the whole window, mode 1 only the build and
// its result pages. True when a file was built during this opening and its build had no errors.
bool OpenEInvoiceForm(int mode);
// From the document editor's fourth page: adds the window's exit action to the editor's page number
// (-1 back to the lines, 10 save, 40 save and sign, -10 close).
void OpenEInvoiceFormFromEditor(int& page);

// Picks a row of the multi-column table `tableName` (no folder, no extension) into the active row of
// the caller's grid, columns first..last. `integrate` sets and receives the window's "Integra" box.
// True when a row was chosen.
bool PickFromLookupTable(QTableWidget* callerGrid, bool& integrate, const std::string& title,
                         const std::string& tableName, int firstColumn, int lastColumn);

// The office code chosen by the last successful office lookup.
extern std::string ChosenOfficeCode;
// Asks the public index for the offices of the administration with the fiscal code; true when the
// user carried an office back (its code is then in `ChosenOfficeCode`).
bool LookupOfficeCode(const std::string& currentCode, const std::string& fiscalCode);

// The signature, sending and time-stamp launcher (modes 1 to 5); true when it recorded a phase.
bool OpenSignSendLauncher(int mode);
// The index file a conservation package hands to the launcher in modes 4 and 5.
extern std::string LauncherIndexFileName;

// The attachment file chooser: with `copy` the chosen file is copied into the year folder under the
// e-invoice's own prefix. Returns the file name (no folder) to keep in the grid; `chosen` receives the
// file the user chose and `copied` whether it was copied. A file that, with the `beside` bytes the other
// attachments take, would make an e-invoice larger than the exchange system takes is refused, naming
// both sizes, and nothing of it is copied.
std::string ChooseAttachmentFile(const EInvoiceFormData& form, const std::string& title, const std::string& initial,
                                 const std::string& folder, bool copy, const std::string& target,
                                 const std::string& filter, size_t beside, std::string& chosen, bool& copied);

// The e-invoice file shown through the stylesheet of its version, and its readable HTML copy beside it
// when `saveHtml`; shown in a window only with `show`.
void ShowEInvoicePreview(const std::string& xmlPath, const std::string& htmlTag, bool show, bool saveHtml);

// The life-cycle window of the e-invoice of the header currently loaded; with skip it returns true at
// once. True when the user confirmed and the record was written (false also when it could not be).
bool EditEInvoiceLifecycle(bool skip, QTableView* grid);
// The life-cycle window of the received e-invoice of the purchase document currently loaded; true
// when the user confirmed and the record was written.
bool EditPurchaseLifecycle();

// Removes the test drivers of the viewer and the life-cycle windows (tests call it).
void ResetEInvoiceWindows();

void OpenConservationWindow(int type);

}  // namespace einvoice
