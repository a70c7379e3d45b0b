#include "core/settings_save.h"

#include <algorithm>

#include "core/command_failure.h"
#include "core/folders.h"
#include "core/messages.h"
#include "core/param_files.h"
#include "core/paths.h"
#include "core/text_lists.h"
#include "platform/file_find.h"
#include "platform/text_file.h"
#include "platform/whole_file.h"

namespace core {

namespace {

thread_local SettingsSave* t_innermost = nullptr;

constexpr const char* kSettingsSaveNote = "salvataggio-impostazioni~";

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
        tell(saved, batch.FailedFile());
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
    const platform::NotedBatchEnd end = platform::FinishNotedBatch(SettingsSaveNotePath(), BaseFolder);
    if (!end.noted) return;
    std::string text;
    if (!end.placed.empty())
        text += "Il salvataggio delle impostazioni interrotto alla chiusura precedente del programma \xE8 stato "
                "completato: " + Listed(end.placed) + ".";
    if (!end.notPlaced.empty())
        text += std::string(text.empty() ? "" : "\r\n") +
                "Un salvataggio delle impostazioni interrotto prima di essere completo non \xE8 stato applicato: "
                "restano come erano " + Listed(end.notPlaced) + ".";
    if (!end.newerKept.empty())
        text += std::string(text.empty() ? "" : "\r\n") +
                "Del salvataggio delle impostazioni interrotto alla chiusura precedente non sono stati applicati " +
                Listed(end.newerKept) + ": un'altra postazione li ha salvati nel frattempo.";
    if (end.noteDamaged)
        text += std::string(text.empty() ? "" : "\r\n") + "La nota di un salvataggio delle impostazioni interrotto \"" +
                SettingsSaveNotePath() + "\" era danneggiata ed \xE8 stata eliminata: le impostazioni restano come "
                "sono sul disco.";
    if (!end.failure.Ok())
        text += std::string(text.empty() ? "" : "\r\n") +
                FileFailureText(end.failure, "Salvataggio delle impostazioni interrotto non completato (sar\xE0 "
                                             "ripreso al prossimo avvio)");
    if (!text.empty()) ShowWarning(text);
}

}  // namespace core
