#include "archives/field_references.h"

#include <QDir>

#include <algorithm>

#include "archives/archive_hooks.h"
#include "archives/archive_load.h"
#include "archives/field_values.h"
#include "archives/predefined_fields.h"
#include "archives/search.h"
#include "archives/structure_change.h"
#include "archives/structure_files.h"
#include "core/file_names.h"
#include "core/folders.h"
#include "core/messages.h"
#include "core/paths.h"
#include "core/settings_save.h"
#include "core/text_lists.h"
#include "platform/cp1252.h"
#include "platform/text_file.h"

namespace archives {

namespace {

std::string Quoted(const std::string& text) { return "\"" + core::TrimBlanks(text) + "\""; }

std::string NameKey(const std::string& name) { return core::UpperText(core::TrimBlanks(name)); }

bool IsDeleted(const FieldChange& change, int field) {
    return field >= 1 && size_t(field) < change.newNumber.size() && change.newNumber[size_t(field)] == 0;
}

// The old field of a name, 0 when none.
int FieldOfName(const RecArchivio& archive, const std::string& name) {
    const std::string wanted = NameKey(name);
    for (int i = 1; i <= archive.Arita && i <= MaxArchiveFields; ++i)
        if (!wanted.empty() && NameKey(archive.DatiCampi[size_t(i)].NomeCampo) == wanted) return i;
    return 0;
}

// ---- Formulas of the other fields

// The fields a formula names (by their old numbers).
std::vector<int> FieldsNamedByFormula(const RecArchivio& archive, const std::string& formula) {
    std::vector<int> fields;
    for (const auto& [first, end] : FormulaNameSpans(formula))
        if (const int n = FieldOfName(archive, formula.substr(first, end - first))) fields.push_back(n);
    return fields;
}

std::vector<std::string> ListFormulas(const RecArchivio& archive, const FieldChange& change) {
    std::vector<std::string> lines;
    for (int j = 1; j <= archive.Arita && j <= MaxArchiveFields; ++j) {
        const INF_CAMPI& f = archive.DatiCampi[size_t(j)];
        if (IsDeleted(change, j) || core::TrimBlanks(f.LFORM).empty()) continue;
        const std::vector<int> named = FieldsNamedByFormula(archive, f.LFORM);
        if (std::any_of(named.begin(), named.end(), [&](int n) { return IsDeleted(change, n); }))
            lines.push_back("la formula del campo " + Quoted(f.NomeCampo) + ": " + core::TrimBlanks(f.LFORM));
    }
    return lines;
}

std::vector<std::string> FollowFormulas(RecArchivio& archive, const FieldChange& change) {
    if (!change.formulasFollowed) RenameFieldsInArchiveFormulas(archive, change.renames);
    std::vector<std::string> broken;
    for (int j = 1; j <= archive.Arita && j <= MaxArchiveFields; ++j) {
        const INF_CAMPI& f = archive.DatiCampi[size_t(j)];
        if (core::TrimBlanks(f.LFORM).empty()) continue;
        const std::vector<std::string> unknown = UnknownFormulaNames(archive, f.LFORM);
        if (unknown.empty()) continue;
        broken.push_back("la formula del campo " + Quoted(f.NomeCampo) + " (" + core::TrimBlanks(f.LFORM) +
                         ") nomina il campo " + Quoted(unknown.front()) + ", che non esiste: non sar\xE0 calcolata");
    }
    return broken;
}

// ---- Roles (the e-invoice and the documents take their data from the fields holding them)

// The default names of the roles whose field `pick` takes.
template <typename Pick>
std::vector<std::string> RolesOfFields(const RecArchivio& archive, Pick pick) {
    std::vector<std::string> names;
    const int count = std::min(GetPredefinedFieldCount(archive), PredefinedFieldSlots - 1);
    for (int p = 1; p <= count; ++p) {
        const int n = MapPredefinedField(archive, p);
        if (n >= 1 && pick(n)) names.push_back(GetArchivePredefinedFieldName(archive, p));
    }
    return names;
}

std::vector<std::string> ListRoles(const RecArchivio& archive, const FieldChange& change) {
    std::vector<std::string> lines;
    for (const std::string& role : RolesOfFields(archive, [&](int n) { return IsDeleted(change, n); }))
        lines.push_back("il dato gestito dal programma " + Quoted(role) + " (fattura elettronica e documenti)");
    return lines;
}

// Called before the change is made: the roles of the deleted fields.
std::vector<std::string> RolesOfDeletedFields(const RecArchivio& archive, const FieldChange& change) {
    return RolesOfFields(archive, [&](int n) { return IsDeleted(change, n); });
}

// ---- Stored searches of the archive's kind

bool IsDeletedName(const FieldChange& change, const std::string& name) {
    for (size_t i = 1; i < change.oldNames.size() && i < change.newNumber.size(); ++i)
        if (change.newNumber[i] == 0 && NameKey(change.oldNames[i]) == NameKey(name)) return true;
    return false;
}

std::vector<std::string> StoredSearchFiles(const RecArchivio& archive) {
    std::vector<std::string> files;
    const QDir folder(platform::ToQtPath(core::ResolveFolderOrData("")));
    const QString pattern = "*." + platform::ToQt(SearchConfigurationExtension(archive));
    for (const QString& name : folder.entryList({pattern}, QDir::Files, QDir::Name))
        files.push_back(core::BuildPath(core::ResolveFolderOrData(""), platform::FromQt(name)));
    return files;
}

// The rows of a stored search whose field box names a leaving field (old numbers; 0 none).
std::vector<int> StoredSearchFields(const RecArchivio& archive, const SearchConfiguration& c) {
    std::vector<int> fields;
    for (const std::string& text : c.fieldTexts) {
        if (text == kAllFieldsItem) continue;
        if (const int n = FieldOfName(archive, text)) fields.push_back(n);
    }
    return fields;
}

std::vector<std::string> ListStoredSearches(const RecArchivio& archive, const FieldChange& change) {
    std::vector<std::string> lines;
    for (const std::string& path : StoredSearchFiles(archive)) {
        SearchConfiguration c;
        if (!ReadSearchConfiguration(path, c)) continue;
        const std::vector<int> fields = StoredSearchFields(archive, c);
        if (std::any_of(fields.begin(), fields.end(), [&](int n) { return IsDeleted(change, n); }))
            lines.push_back("la ricerca memorizzata " + Quoted(StoredSearchName(path)));
    }
    return lines;
}

std::vector<std::string> FollowStoredSearches(RecArchivio& archive, const FieldChange& change) {
    std::vector<std::string> broken;
    for (const std::string& path : StoredSearchFiles(archive)) {
        if (CameWithLayout(change, path)) continue;
        SearchConfiguration c;
        if (!ReadSearchConfiguration(path, c)) continue;
        bool renamed = false;
        for (std::string& text : c.fieldTexts) {
            if (text == kAllFieldsItem) continue;
            // By the old names alone: two fields may have swapped theirs.
            const auto rename = std::find_if(change.renames.begin(), change.renames.end(),
                                             [&](const FieldRename& r) { return NameKey(r.oldName) == NameKey(text); });
            if (rename != change.renames.end()) {
                text = core::TrimBlanks(rename->newName);
                renamed = true;
            } else if (IsDeletedName(change, text)) {
                broken.push_back("la ricerca memorizzata " + Quoted(StoredSearchName(path)) + " nomina il campo " +
                                 Quoted(text) + ", che non esiste pi\xF9");
            }
        }
        // With the command's other files (the structure that names the field anew) when its save is open, which
        // writes them all or none; a save refused tells its file and cause itself and leaves the search naming the
        // old field, which the search reports at its next use.
        if (renamed) (void)core::SaveSettingsText(path, SearchConfigurationText(c), "Ricerca memorizzata non aggiornata");
    }
    return broken;
}

// ---- The archive's parameters that name a field by its number

struct NumberedSetting {
    const char* name;
    int REC_DATILOC::*field;
};
constexpr NumberedSetting kNumberedSettings[] = {
    {"primo campo di ordinamento", &REC_DATILOC::N1CAMPO_ORDINA},
    {"secondo campo di ordinamento", &REC_DATILOC::N2CAMPO_ORDINA},
    {"campo controllato per i duplicati", &REC_DATILOC::CAMPO_EL_CONTR},
    {"campo del codice automatico", &REC_DATILOC::NUMC_CODICE_AUT},
};

std::vector<std::string> ListSettings(const RecArchivio& archive, const FieldChange& change) {
    std::vector<std::string> lines;
    for (const NumberedSetting& s : kNumberedSettings)
        if (IsDeleted(change, archive.DAT.*s.field)) lines.push_back("il parametro dell'archivio " + Quoted(s.name));
    return lines;
}

// Each setting takes its field's new number; one whose field is deleted names none, and is told.
std::vector<std::string> FollowSettings(RecArchivio& archive, const FieldChange& change) {
    std::vector<std::string> broken;
    // The numbered settings are this workstation's own options (the system folder), not the shared ones.
    if (CameWithLayout(change, core::BuildSystemFolderPath(
                                   core::ArchiveFileName(archive.NOME_ARCH7, core::kArchiveWorkstationOptionsEnding))))
        return broken;
    bool changed = false;
    for (const NumberedSetting& s : kNumberedSettings) {
        int& n = archive.DAT.*s.field;
        if (n < 1 || size_t(n) >= change.newNumber.size() || change.newNumber[size_t(n)] == n) continue;
        if (change.newNumber[size_t(n)] == 0)
            broken.push_back("il parametro dell'archivio " + Quoted(s.name) + " non ha pi\xF9 il suo campo " +
                             Quoted(change.oldNames[size_t(n)]));
        n = change.newNumber[size_t(n)];
        changed = true;
    }
    // A save that fails tells its file and cause itself: it is not listed again among the references.
    if (changed) (void)SaveArchiveOptions(archive);
    return broken;
}

// ---- The search window's column widths, kept by field number

// True when some field takes another number (a delete, an add or a move; not a rename).
bool Renumbers(const FieldChange& change) {
    for (size_t i = 1; i < change.newNumber.size(); ++i)
        if (change.newNumber[i] != int(i)) return true;
    return false;
}

// The widths move with their fields; a deleted field's width goes, a new field gets its default one.
// The widths are program-wide: those of this archive are read when another archive's are held.
std::vector<std::string> FollowColumnWidths(const RecArchivio& archive, const FieldChange& change) {
    if (!Renumbers(change) || CameWithLayout(change, GetSearchColumnWidthsPath(archive.NUMARCH))) return {};
    if (LoadedSearchColumnWidthsArchive != archive.NUMARCH) {
        LoadedSearchColumnWidthsArchive = -1;
        if (!LoadSearchColumnWidths(archive.NUMARCH)) return {};  // none stored: every column has its default
        LoadedSearchColumnWidthsArchive = archive.NUMARCH;
    }
    std::array<int, SearchColumnWidthCount> widths{};
    widths[0] = SearchColumnWidths[0];
    for (size_t i = 1; i < change.newNumber.size() && i < widths.size(); ++i) {
        const int to = change.newNumber[i];
        if (to >= 1 && to < SearchColumnWidthCount) widths[size_t(to)] = SearchColumnWidths[i];
    }
    if (widths == SearchColumnWidths) return {};
    SearchColumnWidths = widths;
    if (SaveSearchColumnWidths(archive.NUMARCH)) return {};
    // The file keeps the old numbering: so does the next opening of the window, which reads it again.
    LoadedSearchColumnWidthsArchive = -1;
    return {"le larghezze delle colonne della ricerca (" + core::GetFileNameOfPath(GetSearchColumnWidthsPath(
                                                                archive.NUMARCH)) + ") non sono state aggiornate"};
}

std::string JoinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += "\r\n- " + line;
    return text;
}

}  // namespace

namespace {
// Every field keeps its number and its name.
FieldChange UnchangedFields(const RecArchivio& archive) {
    FieldChange c;
    const int n = std::clamp(archive.Arita, 0, MaxArchiveFields);
    c.newNumber.assign(size_t(n) + 1, 0);
    c.oldNames.assign(size_t(n) + 1, std::string());
    for (int i = 1; i <= n; ++i) {
        c.newNumber[size_t(i)] = i;
        c.oldNames[size_t(i)] = archive.DatiCampi[size_t(i)].NomeCampo;
    }
    return c;
}
}  // namespace

FieldChange FieldChangeOf(const RecArchivio& archive, const StructureChange& change) {
    FieldChange c = UnchangedFields(archive);
    if (change.mode != DeleteArchiveField && change.mode != AddArchiveField && change.mode != MoveArchiveField)
        return c;
    std::fill(c.newNumber.begin(), c.newNumber.end(), 0);
    const ChangedLayout layout = BuildChangedLayout(archive, change);
    for (int j = 1; j <= layout.count; ++j) {
        const int from = layout.source[size_t(j)];
        if (from >= 1 && size_t(from) < c.newNumber.size()) c.newNumber[size_t(from)] = j;
    }
    c.rolesLeft = RolesOfDeletedFields(archive, c);
    return c;
}

FieldChange RenameChange(const RecArchivio& archive, const std::vector<FieldRename>& renames) {
    FieldChange c = UnchangedFields(archive);
    c.renames = renames;
    return c;
}

FieldChange LayoutChange(const RecArchivio& archive, const TINF_CAMPI& fields, int count) {
    FieldChange c = UnchangedFields(archive);
    c.formulasFollowed = true;
    const int newCount = std::clamp(count, 0, MaxArchiveFields);
    std::vector<bool> taken(size_t(newCount) + 1, false);
    std::fill(c.newNumber.begin(), c.newNumber.end(), 0);
    for (size_t i = 1; i < c.newNumber.size(); ++i) {
        const std::string name = NameKey(c.oldNames[i]);
        for (int j = 1; j <= newCount && !name.empty(); ++j) {
            if (taken[size_t(j)] || NameKey(fields[size_t(j)].NomeCampo) != name) continue;
            c.newNumber[i] = j;
            taken[size_t(j)] = true;
            break;
        }
    }
    // A field no name found, at the same place of the record under another name: the same field renamed.
    for (size_t i = 1; i < c.newNumber.size(); ++i) {
        if (c.newNumber[i] != 0) continue;
        const INF_CAMPI& old = archive.DatiCampi[i];
        for (int j = 1; j <= newCount; ++j) {
            const INF_CAMPI& f = fields[size_t(j)];
            if (taken[size_t(j)] || f.InizioCampo != old.InizioCampo || f.LunghCampo != old.LunghCampo) continue;
            c.newNumber[i] = j;
            taken[size_t(j)] = true;
            c.renames.push_back({old.NomeCampo, core::TrimBlanks(f.NomeCampo)});
            break;
        }
    }
    c.rolesLeft = RolesOfDeletedFields(archive, c);
    return c;
}

bool ChangesFields(const FieldChange& change) {
    const auto renamed = [](const FieldRename& r) { return NameKey(r.oldName) != NameKey(r.newName); };
    return Renumbers(change) || std::any_of(change.renames.begin(), change.renames.end(), renamed);
}

std::string PlaceFileKey(const std::string& folder, const std::string& name) {
    std::string key = platform::NativePath(folder);
    while (key.size() > 1 && key.back() == '/') key.pop_back();
    key += '/';
    key += name;
    return core::UpperCase(key);
}

bool CameWithLayout(const FieldChange& change, const std::string& path) {
    if (change.cameWithLayout.empty()) return false;
    const std::string native = platform::NativePath(path);
    const size_t slash = native.rfind('/');
    const std::string key = slash == std::string::npos ? PlaceFileKey("", native)
                                                       : PlaceFileKey(native.substr(0, slash), native.substr(slash + 1));
    return std::binary_search(change.cameWithLayout.begin(), change.cameWithLayout.end(), key);
}

std::vector<int> FieldsLeaving(const FieldChange& change) {
    std::vector<int> fields;
    for (size_t i = 1; i < change.newNumber.size(); ++i)
        if (change.newNumber[i] == 0) fields.push_back(int(i));
    return fields;
}

std::vector<std::string> ListFieldReferences(const RecArchivio& archive, const FieldChange& change) {
    // A rename leaves a field by its old name: the places naming that name are the ones to list.
    FieldChange named = change;
    for (const FieldRename& r : change.renames) {
        const int n = FieldOfName(archive, r.oldName);
        if (n >= 1 && size_t(n) < named.newNumber.size() && NameKey(r.oldName) != NameKey(r.newName))
            named.newNumber[size_t(n)] = 0;
    }
    if (FieldsLeaving(named).empty()) return {};
    std::vector<std::string> lines = ListFormulas(archive, named);
    for (std::string& line : ListRoles(archive, named)) lines.push_back(std::move(line));
    for (std::string& line : ListStoredSearches(archive, named)) lines.push_back(std::move(line));
    for (std::string& line : ListSettings(archive, named)) lines.push_back(std::move(line));
    if (const FieldReferenceKeeper& models = ArchiveServices.PrintModelFields; models.list)
        for (std::string& line : models.list(archive, named)) lines.push_back(std::move(line));
    return lines;
}

bool ConfirmFieldChange(const RecArchivio& archive, const FieldChange& change) {
    const std::vector<std::string> lines = ListFieldReferences(archive, change);
    if (lines.empty()) return true;
    std::string fields;
    for (const int n : FieldsLeaving(change))
        if (n <= archive.Arita) fields += (fields.empty() ? "" : ", ") + Quoted(archive.DatiCampi[size_t(n)].NomeCampo);
    for (const FieldRename& r : change.renames) {
        if (NameKey(r.oldName) != NameKey(r.newName))
            fields += (fields.empty() ? "" : ", ") + Quoted(r.oldName) + " (nuovo nome " + Quoted(r.newName) + ")";
    }
    const std::string after = change.renames.empty()
                                  ? "Eliminato il campo, questi riferimenti non saranno pi\xF9 validi."
                                  : "I riferimenti seguiranno il nuovo nome.";
    return core::AskYesNoDefaultNo("Il campo " + fields + " \xE8 usato da:" + JoinLines(lines) + "\r\n" + after +
                                   " Confermi");
}

std::vector<std::string> FollowFieldChange(RecArchivio& archive, const FieldChange& change) {
    std::vector<std::string> broken = FollowFormulas(archive, change);
    // Roles whose file came with the layout already name its fields: none is renamed or left. A save that
    // fails tells its file and cause itself: it is not listed again among the references.
    if (!CameWithLayout(change, ArchiveFolderFilePath(archive.NOME_ARCH7, core::kArchiveFieldNamesEnding))) {
        if (!change.renames.empty()) (void)RenameRolesWithFields(archive, change.renames);
        for (const std::string& role : change.rolesLeft)
            broken.push_back("il dato gestito dal programma " + Quoted(role) + " resta senza campo");
    }
    for (std::string& line : FollowStoredSearches(archive, change)) broken.push_back(std::move(line));
    for (std::string& line : FollowSettings(archive, change)) broken.push_back(std::move(line));
    if (const FieldReferenceKeeper& models = ArchiveServices.PrintModelFields; models.follow)
        for (std::string& line : models.follow(archive, change)) broken.push_back(std::move(line));
    for (std::string& line : FollowColumnWidths(archive, change)) broken.push_back(std::move(line));
    if (!broken.empty()) core::ShowWarning("Riferimenti a campi che non esistono pi\xF9:" + JoinLines(broken));
    return broken;
}

void RenameFieldsInArchiveFormulas(RecArchivio& archive, const std::vector<FieldRename>& renames) {
    if (renames.empty()) return;
    for (int j = 1; j <= archive.Arita && j <= MaxArchiveFields; ++j) {
        std::string& formula = archive.DatiCampi[size_t(j)].LFORM;
        if (formula.find('[') != std::string::npos) formula = RenameFieldsInFormula(formula, renames);
    }
}

bool RenameArchiveField(RecArchivio& archive, int n, const std::string& newName) {
    const int count = std::clamp(archive.Arita, 0, MaxArchiveFields);
    if (n < 1 || n > count) return true;
    const std::string name = core::TrimBlanks(newName);
    const std::string oldName = archive.DatiCampi[size_t(n)].NomeCampo;
    if (name == oldName) return true;
    FieldChange change = RenameChange(archive, {{oldName, name}});
    change.formulasFollowed = true;
    // The name and the formulas are all the rename changes in the structure.
    std::vector<std::string> formulas;
    for (int j = 1; j <= count; ++j) formulas.push_back(archive.DatiCampi[size_t(j)].LFORM);
    archive.DatiCampi[size_t(n)].NomeCampo = name;
    RenameFieldsInArchiveFormulas(archive, change.renames);
    // The structure first: the roles and the stored searches take the new name only once it is on disk.
    if (!SaveArchiveDefinition(archive, false, false)) {
        archive.DatiCampi[size_t(n)].NomeCampo = oldName;
        for (int j = 1; j <= count; ++j) archive.DatiCampi[size_t(j)].LFORM = std::move(formulas[size_t(j - 1)]);
        return false;
    }
    FollowFieldChange(archive, change);
    return true;
}

}  // namespace archives
