#pragma once
// The list of what a backup folder holds, "0-Contenuto.txt" in its top level: one line per file of
// the set (size, modification time, SHA-256 and the path inside the folder), committed with the set,
// and the name of the company whose data the set holds (lists made before it was recorded name none).
// A restore checks every file it takes against it, so a damaged or cut backup is refused before
// anything is changed.
//
// The set's folders are the top level, "Dati/d0" .. "Dati/d9" (photos), "Xml" and its "Anno_yyyy"
// folders, and "DocPdf"; files the copy filter leaves out are not listed.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "admin/file_copy.h"

namespace admin {

inline constexpr const char* kBackupContentsName = "0-Contenuto.txt";

// A name inside a folder: folder + "/" + name, or the name alone when the folder is empty.
std::string JoinPath(const std::string& folder, const std::string& name);

struct ContentEntry {
    long long size = -1;
    long long modified = -1;  // nanoseconds since 1970
    std::string sha256;       // 64 upper-case hexadecimal digits
};

class BackupContents {
public:
    // The list of a backup folder. A folder without a list (made before lists were kept, or by another
    // program) gives true with Present() false; a list that cannot be read or is not whole gives false
    // and the reason.
    bool Read(const std::string& folder, std::string& failure);
    // The list from its text (what Read does after reading the file).
    bool Parse(const std::string& text, std::string& failure);
    bool Present() const { return m_present; }

    // `relative` is the path inside the backup folder, folders separated by "/".
    const ContentEntry* Find(const std::string& relative) const;
    // The names listed in one folder of the set ("" for the top level).
    std::vector<std::string> NamesIn(const std::string& relativeFolder) const;
    void Add(const std::string& relative, const ContentEntry& entry);
    std::string Text() const;
    // Whether the list names a file that backups of earlier versions left out (WasLeftOutByEarlierBackups):
    // only then is the set known to hold every such file, and a file of that kind it lacks known to be
    // later than the backup.
    bool NamesFilesEarlierBackupsLeftOut() const;
    // The company whose data the set holds; empty when the list does not say.
    const std::string& Company() const { return m_company; }
    void SetCompany(const std::string& name);

private:
    std::map<std::string, ContentEntry> m_entries;
    std::string m_company;
    bool m_present = false;
};

// The set's folders inside a backup folder, relative to it: the fixed ones and every "Xml/Anno_yyyy"
// folder the backup folder has or the batch fills.
std::vector<std::string> BackupSetFolders(const std::string& target, const CopyBatch* batch);

// What stopped backups left in the staging folders of the set's folders in `target`: finished where
// they had noted that they were complete, else dropped (the folder then holds the set from before).
// `tellFinished` as RecoverStagingFolder takes it.
StagingLeft FinishStoppedBackup(const std::string& target, const std::function<void()>& tellFinished = {});

// The list of the set about to be committed into `target`: every file its folders will hold once the
// batch's files are in place, described from the batch, from the previous list when the file is
// unchanged, or read and fingerprinted now, and the current company's name. Staged into the batch with
// the set; a file that cannot be read fails the batch.
void StageBackupContents(CopyBatch& batch, const std::string& target);

// The question asked before a set of another company replaces this company's data: false (nothing to
// be done) when the user says no, which is the question's default. A set that names this company asks
// nothing. A set that names no company (made before sets recorded it) asks whenever the installation keeps
// other companies: its company data name the other company it is of, or they cannot tell it apart from this
// one (a company an earlier version made was a copy of another's data); with one company it asks nothing.
bool ConfirmOtherCompanySet(const BackupContents& contents, const std::string& folder);

}  // namespace admin
