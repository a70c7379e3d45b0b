#include "einvoice/ui/einvoice_entries.h"

#include <algorithm>
#include <limits>

#include "core/chosen_file.h"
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
#include "einvoice/exchange_checks.h"
#include "einvoice/fill_from_document.h"
#include "einvoice/year_folder.h"
#include "einvoice/ui/lifecycle_files.h"
#include "einvoice/ui/tform_acqxml.h"
#include "einvoice/ui/tform_conxml.h"
#include "einvoice/ui/tform_docxml.h"
#include "einvoice/ui/tform_f23xml.h"
#include "einvoice/ui/tform_shaxml.h"
#include "einvoice/ui/tform_vsxml3.h"
#include "platform/file_find.h"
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
                                 const std::string& filter, size_t beside, std::string& chosen, bool& copied) {
    copied = false;
    chosen.clear();
    std::string result = initial;
    if (core::ChooseFileToOpen(title, initial, folder, "", filter == "*" ? "" : filter) &&
        !core::LastChosenFileName.empty()) {
        chosen = core::LastChosenFileName;
        // The file goes whole into the e-invoice, in Base64 (a third larger), and its copy into every backup:
        // one the backups leave out and anything but a plain file are refused before a byte of it is read or
        // copied, and so is one that would make an e-invoice the exchange system does not take.
        const long long most = LargestEmbeddedAttachment(kExchangeMaxFileBytes - std::min(beside, kExchangeMaxFileBytes));
        std::string refused = core::ChosenFileRefusal(chosen, std::numeric_limits<long long>::max());
        if (refused.empty()) {
            const std::string found = platform::FindPathCaseInsensitive(chosen);
            if (const std::string why = AttachmentSizeReason(platform::FileSize(found), beside); !why.empty())
                refused = "Il file " + found + " non viene allegato: " + why + ".";
        }
        if (copy && !refused.empty()) {
            core::ShowWarning(refused);
            chosen.clear();
            return core::GetFileNameOfPath(result);
        }
        if (copy) {
            // The grid names the copy only once it is in the year folder; what failed is told once, with the
            // file and the cause. The copy takes no more than was measured: a file grown since is refused.
            core::CommandFailure failure;
            (void)PrepareConservationYearFolder();  // a stock not made is told; the copy is tried anyway
            const std::string to =
                target.empty() ? core::BuildPath(ConservationYearFolder, AttachmentCopyName(form, chosen)) : target;
            copied = core::CopyFileInBlocks(chosen, to, most);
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
    SetChosenFileCheckedHook(nullptr);
}

}  // namespace einvoice
