#include "einvoice/emission.h"

#include "core/paths.h"
#include "core/text_lists.h"

#include "einvoice/einvoice_globals.h"
#include "einvoice/file_name.h"
#include "einvoice/lifecycle_record.h"
#include "platform/file_find.h"
#include "platform/text_file.h"

namespace einvoice {

bool MayRecordEmission(int errorCount, const std::string& xmlPath) {
    // A file that could not be written has nothing to record, whatever the count says.
    return errorCount == 0 && !xmlPath.empty();
}

bool RecordEmissionAfterBuild() {
    if (!MayRecordEmission(EInvoiceErrorCount, LastEInvoiceFilePath)) return false;
    return RegisterEmission(LastEInvoiceFilePath, BuildDocumentTag());
}

bool WithdrawEmissionAfterRefusedBuild() {
    if (LastSupersededEInvoicePath.empty()) return false;
    return WithdrawEmissionOf(LastSupersededEInvoiceName);
}

bool WithdrawEmissionOf(const std::string& name) {
    if (name.empty()) return false;
    LoadCurrentLifecycleRecord();
    // The records of the year that name the moved file: the document's own, and any an earlier version
    // kept under a name made from the header (the recipient, the date and the tax numbers, which the
    // change that made the file invalid may have touched).
    bool changed = false;
    for (const platform::FolderEntry& entry : platform::ListFolder(ConservationYearFolder)) {
        if (entry.folder || !platform::MatchesFileMask(entry.name, "*.cdx")) continue;
        const std::string path = core::BuildPath(ConservationYearFolder, entry.name);
        std::vector<std::string> lines;
        if (!platform::ReadTextLines(path, lines)) continue;
        LifecycleRecord record;
        bool wrongTag = false, badNumber = false;
        ParseLifecycleRecordLines(lines, true, record, wrongTag, badNumber);
        // A file transmitted is the exchange system's: no rebuild undoes that.
        if (wrongTag || badNumber || !record.CheckBox_Fs1 || record.CheckBox_Fs3 ||
            core::UpperText(record.Ed_Fs1_File) != core::UpperText(name))
            continue;
        record.CheckBox_Fs1 = false;
        record.Ed_Fs1_File.clear();
        record.CheckBox_Fs2 = false;
        record.Ed_Fs2_File.clear();
        record.Ed_Fs2_Data.clear();
        CurrentLifecycle = record;
        changed = SaveLifecycleRecord(path) || changed;
    }
    LoadCurrentLifecycleRecord();
    return changed;
}

}  // namespace einvoice
