/*
 * Decides which fields the element editor (view 0) and the search window (view 1) show, working on
 * FieldTicks vectors in which entry i-1 stands for field i. Ticks come from the stored flags, a
 * preset level, role or group switches, or a profile file. StoreFieldActivation then copies them
 * into each field's per-view flags and saves them. Roles are turned into field numbers through
 * MapPredefinedField, and a role with no field is skipped. Required fields, those whose MODIF is
 * 3, stay in the editor view whatever the ticks say.
 */
#include "archives/field_activation.h"

#include <QDir>
#include <algorithm>

#include "archives/archive_load.h"
#include "archives/predefined_fields.h"
#include "archives/search.h"
#include "archives/structure_files.h"
#include "core/settings_save.h"
#include "core/company_data.h"
#include "core/folders.h"
#include "core/number_text.h"
#include "core/paths.h"
#include "core/system_settings.h"
#include "core/text_lists.h"
#include "core/users.h"
#include "platform/cp1252.h"
#include "platform/text_file.h"

namespace archives {

namespace {

constexpr int kRequired = 3;

// Arita is clamped to 0..MaxArchiveFields, so the loops over DatiCampi[1..count] stay inside the
// array whatever Arita holds.
int FieldCount(const RecArchivio& archive) { return std::clamp(archive.Arita, 0, MaxArchiveFields); }

bool IsRequired(const RecArchivio& archive, int n) { return archive.DatiCampi[size_t(n)].MODIF == kRequired; }

void SetRoles(const RecArchivio& archive, std::initializer_list<int> roles, bool value, FieldTicks& ticks) {
    for (int p : roles) SetRoleTick(archive, p, value, ticks);
}

// Writes the current flag of one view for every field; a field beyond the ticks counts as
// unticked. Without per-user activation the default flag is set to match, so the archive's stored
// definition changes too.
void StoreView(RecArchivio& archive, const FieldTicks& ticks, int view, bool perUser) {
    for (int i = 1; i <= FieldCount(archive); ++i) {
        INF_CAMPI& f = archive.DatiCampi[size_t(i)];
        const bool ticked = size_t(i - 1) < ticks.size() && ticks[size_t(i - 1)];
        // A required field stays in the element editor whatever the tick says.
        f.CampoAttivoOk_0Ana1Ric_Att[size_t(view)] = ticked || (view == 0 && IsRequired(archive, i));
        if (!perUser) f.CampoAttivoOk_0Ana1Ric_Def[size_t(view)] = f.CampoAttivoOk_0Ana1Ric_Att[size_t(view)];
    }
}

}  // namespace

std::string ActivationItemText(const INF_CAMPI& field) {
    return field.MODIF == kRequired ? field.NomeCampo + " (obbligatorio)" : field.NomeCampo;
}

std::vector<std::string> ActivationItems(const RecArchivio& archive) {
    std::vector<std::string> items;
    for (int i = 1; i <= FieldCount(archive); ++i) items.push_back(ActivationItemText(archive.DatiCampi[size_t(i)]));
    return items;
}

std::string ActivationCountText(int ticked) {
    if (ticked <= 0) return "Attenzione! Nessun campo attivato";
    if (ticked == 1) return "Attivato un solo campo";
    return "Attivati " + core::IntToText(ticked) + " campi";
}

FieldTicks ActivationTicksForView(const RecArchivio& archive, int view) {
    FieldTicks ticks;
    for (int i = 1; i <= FieldCount(archive); ++i)
        ticks.push_back(archive.DatiCampi[size_t(i)].CampoAttivoOk_0Ana1Ric_Att[size_t(view == 1)] ||
                        (view != 1 && IsRequired(archive, i)));
    return ticks;
}

void ApplyActivationLevel(const RecArchivio& archive, int level, FieldTicks& ticks) {
    // Every field starts unticked, then is ticked for level 3 or when required; level 3 and levels
    // outside 0..2 stop there.
    ticks.assign(size_t(FieldCount(archive)), false);
    for (int i = 1; i <= FieldCount(archive); ++i) ticks[size_t(i - 1)] = level == 3 || IsRequired(archive, i);
    if (level < 0 || level > 2) return;
    // For levels 0-2 the role sets then override. Level 0 ticks roles 1-6, 9 and 10 and clears
    // roles 7, 8 and 19-27; level 1 also ticks 20 and 21; level 2 also ticks 7, 8 and 25-27. Roles
    // 19 and 22-24 stay off at each of these levels, even when they map to a required field. Roles
    // not named here keep the base tick.
    SetRoles(archive, {1, 2, 3, 4, 5, 6, 9, 10}, true, ticks);
    SetRoles(archive, {20, 21}, level >= 1, ticks);
    SetRoles(archive, {7, 8}, level >= 2, ticks);
    SetRoles(archive, {19, 22, 23, 24}, false, ticks);
    SetRoles(archive, {25, 26, 27}, level >= 2, ticks);
}

void SetRoleTick(const RecArchivio& archive, int p, bool value, FieldTicks& ticks) {
    const int n = MapPredefinedField(archive, p);
    // A role with no field, or one mapped beyond the ticks, changes nothing.
    if (n >= 1 && size_t(n) <= ticks.size()) ticks[size_t(n - 1)] = value;
}

bool RoleTick(const RecArchivio& archive, int p, const FieldTicks& ticks) {
    const int n = MapPredefinedField(archive, p);
    return n >= 1 && size_t(n) <= ticks.size() && ticks[size_t(n - 1)];
}

bool IsRolePresent(const RecArchivio& archive, int p) {
    const int n = MapPredefinedField(archive, p);
    // Checked against Arita directly, not against the ticks.
    return n >= 1 && n <= archive.Arita;
}

bool IsActivationGroupPresent(const RecArchivio& archive, int group) {
    // The group must be 0, 1 or 2. It counts as present when any role in its inclusive range has a
    // field.
    for (int p = ActivationGroups[group][0]; p <= ActivationGroups[group][1]; ++p)
        if (IsRolePresent(archive, p)) return true;
    return false;
}

void SetActivationGroup(const RecArchivio& archive, int group, bool value, FieldTicks& ticks) {
    for (int p = ActivationGroups[group][0]; p <= ActivationGroups[group][1]; ++p) SetRoleTick(archive, p, value, ticks);
}

bool WriteActivationProfile(const std::string& path, const std::vector<std::string>& items, const FieldTicks& ticks) {
    std::vector<std::string> lines;
    for (size_t i = 0; i < items.size(); ++i) {
        lines.push_back(items[i]);
        // An item without a tick is written as unticked.
        lines.push_back(core::BoolToSN(i < ticks.size() && ticks[i]));
    }
    return platform::WriteTextLines(path, lines);
}

bool ReadActivationProfile(const std::string& path, const std::vector<std::string>& items, FieldTicks& ticks) {
    std::vector<std::string> lines;
    if (!platform::ReadTextLines(path, lines)) return false;
    // Entries added by the resize start unticked; existing ticks are kept unless a pair names
    // their item.
    ticks.resize(items.size(), false);
    for (size_t at = 0; at < lines.size(); at += 2) {
        // A blank name line skips its pair. A name on the last line, with no value line, unticks
        // its item. The first item matching the name takes the value, and a later pair for the
        // same name overwrites an earlier one.
        if (!core::IsNotBlank(lines[at])) continue;
        const std::string name = core::UpperText(lines[at]);
        const bool value = at + 1 < lines.size() && core::IsYesText(lines[at + 1]);
        for (size_t i = 0; i < items.size(); ++i) {
            if (core::UpperText(items[i]) != name) continue;
            ticks[i] = value;
            break;
        }
    }
    return true;
}

std::vector<std::string> ListActivationProfiles(const std::string& extension) {
    std::vector<std::string> paths;
    const QString folder = platform::ToQtPath(core::ResolveFolderOrData(core::ArchivesFolder));
    const QDir dir(folder);
    const QStringList names =
        dir.entryList({"*." + platform::ToQt(extension)}, QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
    for (const QString& name : names) paths.push_back(platform::FromQtPath(dir.filePath(name)));
    return paths;
}

bool StoreFieldActivation(RecArchivio& archive, const FieldTicks& ticks, int choice) {
    // The old choice and all field flags are copied first, so that a failed save can put them
    // back.
    const int old = archive.DAT.TpAttivaCampi;
    const TINF_CAMPI fields = archive.DatiCampi;
    archive.DAT.TpAttivaCampi = choice;
    const bool perUser = core::MultiWorkstationEnabled && core::PerUserFieldActivation;
    // Choice 1 stores only the editor view, choice 2 only the search view, and any other value
    // both.
    if (choice != 2) StoreView(archive, ticks, 0, perUser);
    if (choice != 1) StoreView(archive, ticks, 1, perUser);
    bool saved = true;
    {
        // This workstation's options and the activation, kept in its own file or in the archive's layout: all
        // or none.
        core::SettingsSave save;
        // The steps run in order and stop at the first failure. Local options are saved only when
        // the view choice changed, then either the per-user file or the archive definition, then
        // the settings save is committed.
        saved = (archive.DAT.TpAttivaCampi == old || SaveLocalArchiveOptions(archive)) &&
                (perUser ? SaveLocalFieldActivation(archive) : SaveArchiveDefinition(archive, false, true)) &&
                save.Commit();
    }
    if (!saved) {
        // A failure is told; the archive goes on as its files are (a failure after the files were put in place
        // leaves them new).
        archive.DAT.TpAttivaCampi = old;
        archive.DatiCampi = fields;
        // Memory is restored first and then read again from the files, so the archive matches what
        // is on disk.
        ReloadArchiveDefinition(archive);
    }
    // Runs after a success or a rollback alike, so the maps always follow the flags now held.
    RebuildActiveFieldMaps(archive);
    // The search window sizes its columns again for the fields it now shows.
    LoadedSearchColumnWidthsArchive = -1;
    // Without the right to unlock archives, the article archive's cost fields are hidden again
    // after the flags change.
    if (!core::CanUnlockArchives() && ArticlesArchive) HideArticleCostFields(*ArticlesArchive);
    return saved;
}

}  // namespace archives
