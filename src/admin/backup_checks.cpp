#include "admin/backup_checks.h"

#include <set>

#include "admin/backup.h"
#include "admin/file_copy.h"
#include "archives/archive_load.h"
#include "archives/predefined_fields.h"
#include "archives/record_file.h"
#include "archives/structure_files.h"
#include "core/file_names.h"
#include "core/last_values.h"
#include "core/param_files.h"
#include "core/paths.h"
#include "core/text_lists.h"
#include "documents/document_records.h"
#include "platform/file_find.h"
#include "platform/record_file.h"

namespace admin {

namespace {

std::string UpperExtension(const std::string& name) {
    std::string ext = core::UpperCase(core::GetFileExtension(name));
    if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
    return ext;
}

std::string UpperBase(const std::string& name) { return core::UpperCase(core::RemoveExtension(name)); }

// The record size of a document file of either set (the mirror's extensions end in "_"); 0 for any
// other file.
size_t DocumentRecordSize(const std::string& ext) {
    if (ext == "KEY" || ext == "KE_") return documents::KeyRecordSize;
    if (ext == "TST" || ext == "TS_") return documents::HeaderRecordSize;
    if (ext == "DTT" || ext == "DT_") return documents::LineRecordSize;
    return 0;
}

// The files an archive or a document set cannot be loaded without: a restore that takes some of them
// must take all.
bool IsSetFile(const std::string& ext) { return ext == "A1K" || ext == "A1R" || DocumentRecordSize(ext) > 0; }

// Files the program reads as text: predefined names, options and line counts, counters,
// and the settings files of a set.
bool IsTextFile(const std::string& name, const std::string& ext) {
    return ext == "NCD" || ext == "DAT" || ext == "DA_" || ext == "NID" || ext == "NI_" || IsBackupSettingsFile(name);
}

bool IsStandardArchive(const std::string& base) {
    const std::string contacts = core::TrimBlanks(core::ContactsArchiveName).empty()
                                     ? std::string(core::kContactsArchiveName)
                                     : core::UpperCase(core::TrimBlanks(core::ContactsArchiveName));
    return archives::IsStandardArchiveName(base) || base == contacts;
}

std::string RecordFileProblem(const std::string& folder, const std::string& name, const std::string& damaged) {
    const std::string structure =
        platform::FindFileCaseInsensitive(folder, core::RemoveExtension(name) + core::kArchiveStructureEnding);
    if (!platform::FileExists(structure))
        return "nel salvataggio manca la struttura dell'archivio " + core::RemoveExtension(name);
    // The records are read with the size its structure gives (a damaged structure is reported as such).
    const int sizeClass = archives::StructureFileSizeClass(structure);
    if (sizeClass < 0) return {};
    const int recordSize = archives::GetRecordSize(sizeClass);
    const std::string path = platform::FindFileCaseInsensitive(folder, name);
    const long long size = platform::FileSize(path);
    if (recordSize <= 0 || size < 0 || size % recordSize != 0) return damaged;
    // Every record read as the archive's load reads it.
    platform::RecordFile file(static_cast<size_t>(recordSize));
    if (!file.Open(path, platform::FileAccess::Read)) return damaged;
    archives::ArchiveRecordsToRead source;
    source.file = &file;
    source.sizeClass = sizeClass;
    source.total = static_cast<int>(size / recordSize);
    source.number = false;
    archives::ArchiveRecordsRead records = archives::ReadArchiveRecords(source);
    const bool sound = records.read && records.invalid == 0 && !records.damaged;
    archives::FreeArchiveRecordsRead(records);
    return sound ? std::string() : damaged;
}

}  // namespace

bool IsDataFileName(const std::string& folder, const std::string& name) {
    const std::string ext = UpperExtension(name);
    // The record files, the counters, the value tables, the print models and the settings files: names the
    // program gives only to its data.
    if (IsSetFile(ext) || ext == "NID" || ext == "NI_" || ext == "TAB" ||
        ext == core::UpperCase(core::kPrintModelExtension) || IsBackupSettingsFile(name))
        return true;
    // Field names and options: data of the archive or document set of the same name, when it is there (the
    // standard archives always are); another ".dat" may be anything of the user's.
    if (ext != "NCD" && ext != "DAT" && ext != "DA_" && ext != "A1N") return false;
    const std::string base = core::RemoveExtension(name);
    if (IsStandardArchive(UpperBase(name))) return true;
    for (const char* set : {"A1K", "A1R", "KEY", "TST", "DTT"})
        if (platform::FileExists(platform::FindFileCaseInsensitive(folder, base + "." + set))) return true;
    return false;
}

std::string UnlistedFileProblem(const std::string& folder, const std::string& name) {
    const std::string ext = UpperExtension(name);
    const std::string damaged = "il file " + name + " del salvataggio \xE8 danneggiato";
    if (ext == "A1R") return RecordFileProblem(folder, name, damaged);
    // A structure is judged as the load judges it before reading it.
    if (ext == "A1K") {
        const std::string path = platform::FindFileCaseInsensitive(folder, name);
        return archives::StructureFileDamage(path).empty() ? std::string() : damaged;
    }
    if (const size_t recordSize = DocumentRecordSize(ext)) {
        const long long size = platform::FileSize(platform::FindFileCaseInsensitive(folder, name));
        return size < 0 || size % static_cast<long long>(recordSize) != 0 ? damaged : std::string();
    }
    if (IsTextFile(name, ext) && core::IsDamagedTextFile(platform::FindFileCaseInsensitive(folder, name)))
        return damaged;
    return {};
}

std::vector<std::string> FilesMissingFromBackup(const std::string& backupFolder, const std::string& dataFolder,
                                                const std::string& mask) {
    std::set<std::string> held, heldSets;
    for (const platform::FolderEntry& e : platform::ListFolder(NativeFolder(backupFolder))) {
        if (e.folder) continue;
        held.insert(core::UpperCase(e.name));
        if (IsSetFile(UpperExtension(e.name))) heldSets.insert(UpperBase(e.name));
    }
    std::vector<std::string> missing;
    // A folder holding no archive at all restores none: nothing of the data is mixed with it.
    if (heldSets.empty()) return missing;
    for (const platform::FolderEntry& e : platform::ListFolder(NativeFolder(dataFolder))) {
        if (e.folder || !platform::MatchesFileMask(e.name, mask)) continue;
        const std::string ext = UpperExtension(e.name);
        const std::string base = UpperBase(e.name);
        if (!IsSetFile(ext) || held.count(core::UpperCase(e.name))) continue;
        const bool standard = IsStandardArchive(base) && (ext == "A1K" || ext == "A1R");
        if (standard || heldSets.count(base)) missing.push_back(e.name);
    }
    return missing;
}

}  // namespace admin
