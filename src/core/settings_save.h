#pragma once
// One command's settings, parameter and table files, written all or none. A window's OK opens a
// SettingsSave: every file saved below it through SaveSettingsText (the settings files with their safety
// copies, the archives' options, the document parameters, the tables) is kept in memory, read back as kept by
// the settings readers of the same command (StagedSettingsText), and written by its Commit together: each new
// content beside its file and synced, a note naming them ("salvataggio-impostazioni~" of the system folder),
// each put in place, the folders synced, the note removed (platform::WholeFileBatch with a note). A save made
// outside any SettingsSave is a set of its own. A SettingsSave inside another hands its files to the outer one.
//
// A failure is told once, through ReportFileFailure: what was not saved ("Impostazioni non salvate"), the data
// file the user knows (the failure of a safety copy names the settings file it keeps) and the cause. Nothing is
// written then, and nothing of the save is left behind. A failure after the note (a rename refused twice) leaves
// the save decided: it is told as one the next start completes, and that start says it did, in the same words.
// The next start finishes or drops what a note names (FinishInterruptedSettingsSave, before anything reads the
// settings) and tells it before the note goes.
#include <string>
#include <vector>

namespace core {

class SettingsSave {
public:
    SettingsSave();
    // Not committed: nothing of it is written.
    ~SettingsSave();
    SettingsSave(const SettingsSave&) = delete;
    SettingsSave& operator=(const SettingsSave&) = delete;

    // Writes every file kept (the outermost save; an inner one hands them to the outer one and answers
    // true). False after a failure, told; the files kept are dropped either way.
    [[nodiscard]] bool Commit();

private:
    friend bool SaveSettingsText(const std::string&, std::string, const std::string&, const std::string&, long long);
    friend const std::string* StagedSettingsText(const std::string& path);
    struct Entry {
        std::string path;
        std::string key;
        std::string text;
        std::string what;
        std::string named;
        long long modified = -1;
    };
    void Keep(Entry entry);

    SettingsSave* m_outer;
    std::vector<Entry> m_entries;
};

// The whole new content of a settings, parameter or table file: kept for the command's SettingsSave, or
// written at once (a set of its own) outside one. `what` says what is not saved when it fails ("Impostazioni
// non salvate"); `named` is the file the failure names (the settings file of a safety copy; `path` when
// empty); `modified`, when given, the file's modification time (a safety copy that keeps its age). False
// after a failure, told.
[[nodiscard]] bool SaveSettingsText(const std::string& path, std::string text, const std::string& what,
                                    const std::string& named = {}, long long modified = -1);
// The content the open SettingsSave keeps for `path` (nullptr when it keeps none): what the file holds for
// the command that is saving it.
const std::string* StagedSettingsText(const std::string& path);

// Where the note of a settings save stands.
std::string SettingsSaveNotePath();
// At start: a settings save stopped by a crash or a power cut is finished when every new file it wrote is
// whole, else dropped (the files keep their old content), and the user is told which. One look at the
// disk when there is none.
void FinishInterruptedSettingsSave();
// The temporaries a settings note still there names (its finishing failed and is tried again: they are its
// files, wherever they stand), so that no removal of leftovers takes them. False when a note is there that
// cannot be read as one: every temporary is then kept.
bool SettingsSaveTemporariesInUse(std::vector<std::string>& temporaries);
// Whether `path` may go as a leftover of a settings save: a temporary that the note still there does not name.
bool IsSettingsSaveLeftover(const std::string& path, const std::vector<std::string>& inUse);
// At start, after FinishInterruptedSettingsSave: the temporary files that saves stopped before their note (or
// made without one) left in the data and system folders go, but for those a note still there names. Only names
// of the file layer's temporaries (platform::IsTemporaryFileName); nothing while another workstation may be
// writing there. The paths removed.
std::vector<std::string> RemoveSettingsSaveLeftovers();

}  // namespace core
