#include "einvoice/ui/einvoice_entries.h"

#include "core/command_failure.h"
#include "core/file_names.h"
#include "core/folders.h"
#include "core/messages.h"
#include "core/not_available.h"
#include "core/param_files.h"
#include "core/paths.h"
#include "core/ui/window_kit.h"
#include "core/window_globals.h"
#include "einvoice/file_name.h"
#include "einvoice/einvoice_globals.h"
#include "einvoice/year_folder.h"
#include "einvoice/ui/tform_acqxml.h"
#include "einvoice/ui/tform_conxml.h"
#include "einvoice/ui/tform_docxml.h"
#include "einvoice/ui/tform_f23xml.h"
#include "einvoice/ui/tform_shaxml.h"
#include "einvoice/ui/tform_vsxml3.h"
#include "platform/whole_file.h"

namespace einvoice {

bool OpenEInvoiceForm(int mode) { return FormDocXml().Run(mode); }

void OpenEInvoiceFormFromEditor(int& page) {
    EInvoiceFormExitAction = 0;
    OpenEInvoiceForm(0);
    page += EInvoiceFormExitAction;
}

std::string ChooseAttachmentFile(const EInvoiceFormData& form, const std::string& title, const std::string& initial,
                                 const std::string& folder, bool copy, const std::string& target,
                                 const std::string& filter, std::string& chosen, bool& copied) {
    copied = false;
    chosen.clear();
    std::string result = initial;
    if (core::ChooseFileToOpen(title, initial, folder, "", filter == "*" ? "" : filter) &&
        !core::LastChosenFileName.empty()) {
        chosen = core::LastChosenFileName;
        // The file goes whole into the e-invoice (and its copy into every backup): one the backups leave
        // out, anything but a plain file and one larger than the program reads are refused before a byte of
        // it is read or copied.
        if (const std::string refused = TakenFileRefusal(chosen, TakenFile::Read); copy && !refused.empty()) {
            core::ShowWarning(refused);
            chosen.clear();
            return core::GetFileNameOfPath(result);
        }
        if (copy) {
            // The grid names the copy only once it is in the year folder; what failed is told once, with the
            // file and the cause.
            core::CommandFailure failure;
            (void)PrepareConservationYearFolder();  // a stock not made is told; the copy is tried anyway
            const std::string to =
                target.empty() ? core::BuildPath(ConservationYearFolder, AttachmentCopyName(form, chosen)) : target;
            copied = core::CopyFileInBlocks(chosen, to);
            if (copied) result = to;
            if (failure.Failed()) failure.Tell("File non allegato");
            if (!copied) chosen.clear();
        } else {
            result = chosen;
        }
    }
    return core::GetFileNameOfPath(result);
}

void ResetEInvoiceWindows() {
    SetVsXml3TestDriver(nullptr);
    SetConXmlTestDriver(nullptr);
    SetAcqXmlTestDriver(nullptr);
    SetDocXmlTestDriver(nullptr);
    SetF23XmlTestDriver(nullptr);
    SetShaXmlTestDriver(nullptr);
}

}  // namespace einvoice
