#include "core/settings_save.h"

#include <algorithm>

#include "core/command_failure.h"
#include "core/folders.h"
#include "core/messages.h"
#include "core/param_files.h"
#include "core/paths.h"
#include "core/company_data.h"
#include "core/slot_file.h"
#include "core/text_lists.h"
#include "platform/file_find.h"
#include "platform/text_file.h"
#include "platform/whole_file.h"

namespace core {

namespace {

thread_local SettingsSave* t_innermost = nullptr;

constexpr const char* kSettingsSaveNote = "salvataggio-impostazioni~";
// The words for a save whose note was written and that did not end: the command that failed and the start
// that finishes it say the same.
constexpr const char* kSettingsSaveLeft = "Il salvataggio delle impostazioni rimasto in sospeso";

// One spelling of a path for the comparisons: the files of a folder written on Windows may be asked for
// in another case.
std::string KeyOf(const std::string& path) { return UpperCase(platform::NativePath(path)); }

std::string Listed(const std::vector<std::string>& paths) {
    std::string text;
    for (const std::string& path : paths) text += (text.empty() ? "\"" : ", \"") + path + "\"";
    return text;
}

}  // namespace

SettingsSave::SettingsSave() : m_outer(t_innermost) { t_innermost = this; }

SettingsSave::~SettingsSave() { t_innermost = m_outer; }

void SettingsSave::Keep(Entry entry) {
    // Saved twice in one command, a file holds what it was saved with last.
    for (Entry& kept : m_entries) {
        if (kept.key != entry.key) continue;
        kept = std::move(entry);
        return;
    }
    m_entries.push_back(std::move(entry));
}

bool SettingsSave::Commit() {
    std::vector<Entry> entries = std::move(m_entries);
    m_entries.clear();
    if (m_outer) {
        for (Entry& entry : entries) m_outer->Keep(std::move(entry));
        return true;
    }
    if (entries.empty()) return true;
    const auto tell = [&entries](const platform::FileResult& failure, int file) {
        const Entry& entry = entries[static_cast<size_t>(std::max(file, 0))];
        // The user knows the data file, not its safety copy nor the save's own note.
        ReportFileFailure(
            platform::FileResult::Failure(failure.Step(), entry.named.empty() ? entry.path : entry.named,
                                          failure.Error()),
            entry.what);
    };
    if (entries.size() == 1 && entries.front().modified < 0) {
        // One file is replaced whole by its rename: all or none by itself.
        if (platform::FileResult saved = platform::SaveWholeFile(entries.front().path, entries.front().text); !saved) {
            tell(saved, 0);
            return false;
        }
        return true;
    }
    const std::string note = SettingsSaveNotePath();
    // A save whose last steps failed is finished first: one note at a time.
    if (platform::FileExists(note)) FinishInterruptedSettingsSave();
    if (platform::FileExists(note)) {
        tell(platform::FileResult::Failure(platform::FileStep::Write, note, EEXIST), 0);
        return false;
    }
    platform::WholeFileBatch batch;
    batch.KeepNote(note, BaseFolder);
    for (size_t i = 0; i < entries.size(); ++i) {
        if (platform::FileResult added = batch.Add(entries[i].path, entries[i].text, entries[i].modified); !added) {
            tell(added, static_cast<int>(i));
            return false;  // the batch drops what it wrote
        }
    }
    if (platform::FileResult saved = batch.Commit(); !saved) {
        // Decided by its note, the save is not lost: it is finished at the next start (or the next save), and
        // the words say so instead of "not saved".
        if (batch.LeftForNextStart()) {
            const Entry& entry = entries[static_cast<size_t>(std::max(batch.FailedFile(), 0))];
            ReportFileFailure(
                platform::FileResult::Failure(saved.Step(), entry.named.empty() ? entry.path : entry.named,
                                              saved.Error()),
                std::string(kSettingsSaveLeft) + " sar\xE0 completato al prossimo avvio del programma");
        } else {
            tell(saved, batch.FailedFile());
        }
        return false;
    }
    return true;
}

bool SaveSettingsText(const std::string& path, std::string text, const std::string& what, const std::string& named,
                      long long modified) {
    // A file read as damaged keeps what it holds: the values used in its place are no reason to replace it.
    if (platform::FileResult refused = DamagedFileRefused(path); !refused) {
        ReportFileFailure(refused, what);
        return false;
    }
    if (SettingsSave* open = t_innermost) {
        open->Keep({path, KeyOf(path), std::move(text), what, named, modified});
        return true;
    }
    SettingsSave own;
    own.Keep({path, KeyOf(path), std::move(text), what, named, modified});
    return own.Commit();
}

const std::string* StagedSettingsText(const std::string& path) {
    if (!t_innermost) return nullptr;
    const std::string key = KeyOf(path);
    for (const SettingsSave* save = t_innermost; save; save = save->m_outer)
        for (const SettingsSave::Entry& entry : save->m_entries)
            if (entry.key == key) return &entry.text;
    return nullptr;
}

std::string SettingsSaveNotePath() { return BuildSystemFolderPath(kSettingsSaveNote); }

void FinishInterruptedSettingsSave() {
    // Told before the note goes: a start stopped while it tells leaves the note, and the next one tells again.
    bool toldFailure = false;
    const auto tell = [&toldFailure](const platform::NotedBatchEnd& end) {
        toldFailure = !end.failure.Ok();
        std::string text;
        const auto add = [&text](const std::string& line) { text += (text.empty() ? "" : "\r\n") + line; };
        std::vector<std::string> done = end.placed;
        done.insert(done.end(), end.foundPlaced.begin(), end.foundPlaced.end());
        if (!done.empty() && end.notPlaced.empty())
            add(std::string(kSettingsSaveLeft) + " \xE8 stato completato: " + Listed(done) + ".");
        if (!end.notPlaced.empty())
            add(std::string(kSettingsSaveLeft) + " non \xE8 stato applicato: restano come erano " +
                Listed(end.notPlaced) + "." +
                (done.empty() ? "" : " Hanno gi\xE0 il contenuto nuovo " + Listed(done) + "."));
        if (!end.newerKept.empty())
            add("Del salvataggio delle impostazioni rimasto in sospeso non sono stati applicati " +
                Listed(end.newerKept) + ": un'altra postazione li ha salvati nel frattempo.");
        if (end.noteDamaged)
            add("La nota di un salvataggio delle impostazioni interrotto \"" + SettingsSaveNotePath() +
                "\" era danneggiata ed \xE8 stata eliminata: le impostazioni restano come sono sul disco.");
        if (!end.failure.Ok())
            add(FileFailureText(end.failure, "Salvataggio delle impostazioni rimasto in sospeso non completato "
                                             "(sar\xE0 ripreso al prossimo avvio)"));
        if (!text.empty()) ShowWarning(text);
    };
    const platform::NotedBatchEnd end = platform::FinishNotedBatch(SettingsSaveNotePath(), BaseFolder, tell);
    // Told, the note could not be removed: it stays, and the next start finds the files in place and says so
    // again.
    if (!end.failure.Ok() && !toldFailure)
        ShowWarning(FileFailureText(end.failure, "Nota del salvataggio delle impostazioni non eliminata"));
}

bool SettingsSaveTemporariesInUse(std::vector<std::string>& temporaries) {
    return platform::TemporariesNamedByNote(SettingsSaveNotePath(), BaseFolder, temporaries);
}

bool IsSettingsSaveLeftover(const std::string& path, const std::vector<std::string>& inUse) {
    const std::string native = platform::NativePath(path);
    return platform::IsTemporaryFileName(GetFileNameOfPath(native)) &&
           std::find(inUse.begin(), inUse.end(), native) == inUse.end();
}

std::vector<std::string> RemoveSettingsSaveLeftovers() {
    std::vector<std::string> removed;
    if (MultiWorkstationEnabled && !ConnectedOtherWorkstations().empty()) return removed;
    std::vector<std::string> inUse;
    if (!SettingsSaveTemporariesInUse(inUse)) return removed;
    std::vector<std::string> folders;
    for (const std::string& folder : {ResolveFolder(DataFolder), ResolveFolder(SysFolder)}) {
        std::string native = platform::NativePath(folder);
        while (native.size() > 1 && native.back() == '/') native.pop_back();
        if (!native.empty() && std::find(folders.begin(), folders.end(), native) == folders.end())
            folders.push_back(native);
    }
    for (const std::string& folder : folders)
        for (const platform::FolderEntry& entry : platform::ListFolder(folder)) {
            if (entry.folder) continue;
            const std::string path = JoinToFolder(folder, entry.name);
            if (IsSettingsSaveLeftover(path, inUse) && platform::RemoveFile(path)) removed.push_back(path);
        }
    return removed;
}

}  // namespace core
