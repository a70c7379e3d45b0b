#include "admin/support_folder.h"

#include "admin/backup.h"
#include "admin/file_copy.h"
#include "core/dates.h"
#include "core/file_names.h"
#include "core/number_text.h"
#include "core/paths.h"
#include "core/folders.h"
#include "core/command_failure.h"
#include "core/messages.h"
#include "core/slot_file.h"
#include "core/paths.h"
#include "core/system_settings.h"
#include "core/text_lists.h"
#include "core/users.h"
#include "documents/current_document.h"
#include "documents/document_records.h"
#include "documents/document_types.h"
#include "platform/file_find.h"

namespace admin {

namespace {

struct SupportCopy {
    CopyBatch batch;
    std::string target;

    // Every file of the folder's top level matching the mask, through the copy filter; `always`
    // copies whatever the dates.
    void Copy(const std::string& folder, const std::string& mask, bool always) {
        core::SetWaitText("Copia di " + mask);
        const bool kept = core::BackupNewerFilesOnly;
        core::BackupNewerFilesOnly = !always;
        const std::string from = core::ResolveFolder(folder);
        for (const platform::FolderEntry& e : platform::ListFolder(from)) {
            if (e.folder || batch.Failed() || !platform::MatchesFileMask(e.name, mask) || IsPrivateFile(e.name))
                continue;
            CopyFileIfNewer(batch, target, core::AddTrailingBackslash(from) + e.name, e.modified);
        }
        core::BackupNewerFilesOnly = kept;
    }
    void Archive(const std::string& mask, bool always) { Copy(core::ArchivesFolder, mask, always); }
    void System(const std::string& mask) { Copy(core::SysFolder, mask, false); }
};

}  // namespace

std::string SupportFolderName(int day, int month, int year) {
    return "InvioDati-" + std::to_string(day) + "-" + std::to_string(month) + "-" + std::to_string(year);
}

bool IsSupportChoiceComplete(const SupportChoice& c) {
    return c.year > 0 && (c.allArchives || c.clients || c.invoices || c.models || c.other);
}

bool IsPrivateFile(const std::string& name) {
    const std::string base = core::TrimUpper(core::RemoveExtension(name));
    return base == core::TrimUpper(core::RemoveExtension(core::GetFileNameOfPath(core::UsersFilePath()))) ||
           base == core::TrimUpper(core::RemoveExtension(core::GetFileNameOfPath(core::AccessLogPath())));
}

bool CopySupportData(const SupportChoice& choice, std::string& folder) {
    folder = core::BuildTempFolderPath(SupportFolderName(core::TodayDay, core::TodayMonth, core::TodayYear));
    if (const platform::FileResult made = EnsureTargetFolder(folder); !made) {
        core::ReportFailure(core::FolderNotMadeText(made, folder));
        return false;
    }
    // The archives and documents are copied as they stand together: no workstation writes them meanwhile.
    SharedDataHold hold;
    if (!hold.Take()) {
        core::ReportUnlessWaitGivenUp("Creazione della cartella dati non riuscita: archivi in uso da altre postazioni");
        return false;
    }
    SupportCopy copy;
    copy.target = folder;
    core::ShowWait("Copia dei Dati da Inviare all'assistenza");
    copy.Archive("*.DAT", true);
    copy.Archive("*.LOG", true);
    copy.System("*.DAT");
    copy.System("*.LOG");
    if (choice.allArchives) {
        const std::pair<const char*, bool> masks[] = {
            {"*.A1K", true},  {"*.A1R", true},  {"*.DTT", true},  {"*.DSV", true},       {"*.ETC", false},
            {"*.GMV", false}, {"*.KEY", true},  {"*.NCD", false}, {"*.NID", true},       {"*.PDP", false},
            {"*.REC", false}, {"*.TST", true},  {"PnotaMag*.*", true}, {"*.CMV", false}, {"*.0?", false},
            {"*.1?", false},  {"*.2?", false},  {"*.DA_", false}, {"*.DT_", true},       {"*.KE_", true},
            {"*.NI_", true},  {"*.TS_", true},  {"*.UNC", false}, {"*.BMP", false},      {"*.TXT", true},
            {"*.CSV", true},  {"*.FPI", true},  {"*.TAB", true},  {"*.BAK", true}};
        for (const auto& [mask, always] : masks) copy.Archive(mask, always);
        copy.System("*.TXT");
    } else {
        if (choice.clients) {
            for (const char* ending : {core::kArchiveStructureEnding, core::kArchiveRecordsEnding,
                                       core::kArchiveFieldNamesEnding, core::kArchiveSharedOptionsEnding})
                copy.Archive(core::ArchiveFileName(core::kClientsArchiveName, ending), true);
            // The archive's options file lives in the system folder.
            copy.Copy(core::SysFolder,
                      core::ArchiveFileName(core::kClientsArchiveName, core::kArchiveWorkstationOptionsEnding), true);
        }
        if (choice.invoices) {
            documents::DocumentContext context;
            documents::SaveDocumentContext(context);
            documents::CurrentDocumentType = 1;
            documents::CurrentDocumentYear = choice.year;
            copy.Archive(documents::GetArchiveFilePrefix() + core::TwoDigitYear(choice.year) + "?" +
                             documents::GetPartyArchiveNumberText() + ".*",
                         true);
            documents::RestoreDocumentContext(context);
            documents::CurrentDocumentYear = choice.year;
        }
        if (choice.models) {
            copy.Archive("*.PDP", true);
            copy.Archive("*.BMP", true);
        }
        if (choice.other) {
            for (const char* mask : {"*.TXT", "*.CSV", "*.FPI", "*.TAB", "*.BAK"}) copy.Archive(mask, true);
            copy.System("*.TXT");
        }
    }
    hold.Release();
    const bool done = copy.batch.Commit();
    core::HideWait();
    if (!done) core::ReportError("Creazione della cartella dati non riuscita: " + copy.batch.FailureText());
    return done;
}

}  // namespace admin
