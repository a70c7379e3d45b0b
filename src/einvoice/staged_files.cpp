// The files of a document's e-invoice as the staged build moves them (staged_files.h).
#include "einvoice/staged_files.h"

#include "einvoice/staged_build.h"
#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <vector>
#include "core/command_failure.h"
#include "core/sha256.h"
#include "core/dates.h"
#include "core/file_names.h"
#include "core/folders.h"
#include "core/messages.h"
#include "core/param_files.h"
#include "core/paths.h"
#include "core/program_values.h"
#include "core/system_settings.h"
#include "core/text_lists.h"
#include "documents/current_document.h"
#include "documents/document_digest.h"
#include "documents/document_store.h"
#include "documents/editing_state.h"
#include "documents/numbering.h"
#include "documents/stored_document.h"
#include "documents/type_parameters.h"
#include "einvoice/built_einvoice.h"
#include "einvoice/einvoice_globals.h"
#include "einvoice/file_name.h"
#include "einvoice/file_owner.h"
#include "einvoice/lifecycle_record.h"
#include "einvoice/set_aside.h"
#include "einvoice/year_folder.h"
#include "platform/file_find.h"
#include "platform/liveness.h"
#include "platform/text_file.h"
#include "platform/whole_file.h"

namespace einvoice::staged_files {

platform::CopyOptions KeepExisting() {
    platform::CopyOptions options;
    options.keepExisting = true;
    return options;
}

// The copies of the e-invoice file `name` (no folder): its HTML copy beside it, the copies in the year
// folder and in the exchange folder, and theirs; `tags` the tags its HTML copies may carry.
std::vector<std::string> CopiesOf(const std::string& name, const std::vector<std::string>& tags) {
    const std::string xml = core::BuildPath(core::EInvoiceFolder, name);
    const std::string year = core::BuildPath(ConservationYearFolder, name);
    const std::string exchange = core::BuildPath(core::ExchangeFolder, name);
    std::vector<std::string> copies = {year, exchange};
    for (const std::string& tag : tags)
        for (const std::string& of : {xml, year, exchange}) copies.push_back(core::MakeXmlViewHtmlPath(of, tag));
    return copies;
}

// Whether the file of the document (no folder) was signed or sent, by its records.
bool SignedOrSent(const std::string& fileName) { return OwnRecords().SignedOrSent(fileName); }

// A file of the document that no longer stands for it is moved aside with `suffix`, and its copies go: from
// where it could still be signed or sent, nothing stays. The path it took goes to `moved`.
platform::FileResult SetFileAside(const std::string& name, const std::string& suffix,
                                  const std::vector<std::string>& tags, std::vector<std::string>& moved) {
    std::string to;
    if (platform::FileResult result = MoveIntoRefusedFolder(core::BuildPath(core::EInvoiceFolder, name), suffix, to);
        !result)
        return result;
    if (!to.empty()) moved.push_back(to);
    for (const std::string& copy : CopiesOf(name, tags))
        if (platform::FileResult removed = RemoveFileSynced(copy); !removed) return removed;
    return {};
}

// The record no longer says the file `name` was emitted (nor signed): the file was set aside.
platform::FileResult WithdrawEmission(const std::string& recordPath, const std::string& name) {
    LifecycleRecord& r = CurrentLifecycle;
    if (!r.CheckBox_Fs1 || !SameName(r.Ed_Fs1_File, name)) return {};
    r.CheckBox_Fs1 = false;
    r.Ed_Fs1_File.clear();
    r.CheckBox_Fs2 = false;
    r.Ed_Fs2_File.clear();
    r.Ed_Fs2_Data.clear();
    const platform::FailureWatch watch;
    if (SaveLifecycleRecord(recordPath)) return {};
    return watch.Cause().Ok() ? platform::FileResult::Failure(platform::FileStep::Write, recordPath, EIO)
                              : watch.Cause();
}

// The names a document took under the printed number it had follow it to the one it is saved with: the
// number it left takes none of them (a later document of that number gets a spare name).
// The names the register gives the current document under the printed number `printed` (file_owner.h).
std::vector<std::string> NamesHeldUnder(int32_t printed) {
    documents::XmlRegisterRecord holder = CurrentNameHolder();
    holder.number = printed;
    const OwnRecords records;
    std::vector<std::string> names;
    for (const documents::XmlRegisterRecord& held : documents::FindRegisteredXmlFileNames(holder))
        if (IsHolderOf(held, holder, held.name, [&] { return records.Name(held.name); })) names.push_back(held.name);
    return names;
}

void FollowNames(int32_t from, int32_t to) {
    if (from == to) return;
    documents::XmlRegisterRecord was = CurrentNameHolder(), now = CurrentNameHolder();
    was.number = from;
    now.number = to;
    for (const std::string& name : NamesHeldUnder(from)) (void)documents::MoveXmlFileName(name, was, now);
}

platform::FileResult MoveIntoPlace(const std::vector<std::pair<std::string, std::string>>& moves) {
    std::vector<std::string> folders;
    for (const auto& [from, to] : moves) {
        if (platform::FileResult moved = platform::ReplaceFile(from, to); !moved) return moved;
        const std::string folder = core::GetFolderOfPath(platform::NativePath(to));
        if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
    }
    for (const std::string& folder : folders)
        if (platform::FileResult synced = platform::SyncFolder(folder.empty() ? "." : folder); !synced) return synced;
    return {};
}

platform::FileResult WriteCopiesAndRecord(const std::vector<std::pair<std::string, std::string>>& copies,
                                          const std::string& recordPath, const std::string& recordText,
                                          bool& recordFailed) {
    recordFailed = false;
    platform::WholeFileBatch batch;
    for (const auto& [source, copy] : copies) {
        std::string bytes;
        // An e-invoice and its HTML copy are small; a file of outside size is refused as every reader does.
        constexpr size_t kLargest = size_t(64) << 20;
        if (platform::FileResult read =
                platform::ReadWholeFile(platform::FindPathCaseInsensitive(source), kLargest, bytes);
            !read)
            return read;
        if (platform::FileResult added = batch.Add(copy, bytes); !added) return added;
    }
    if (!recordPath.empty()) {
        if (platform::FileResult added = batch.Add(recordPath, recordText); !added) {
            recordFailed = true;
            return added;
        }
    }
    const platform::FileResult committed = batch.Commit();
    recordFailed = !committed && !recordPath.empty() && batch.FailedFile() == int(copies.size());
    return committed;
}

}  // namespace einvoice::staged_files
