/*
 * Keeps the user's category kind names and value names in two global arrays, loads them from the
 * categories file in the shared data folder and writes them back, and links each kind to the
 * archive field that holds it through predefined field roles. ReadCategoriesFile parses seven kind
 * names, then one list per kind numbered from 1 and closed by a marker line; CategoriesFileText
 * writes that same layout, so the two must change together. StoreCategoryKind changes one kind in
 * memory, then saves the file, renames the kind's fields and rewrites their tables inside one
 * core::SettingsSave, restoring memory when that save fails. The remaining helpers turn value
 * numbers into "n-name" labels and read the number back from such text.
 */
#include "archives/categories.h"

#include "archives/archive_load.h"
#include "archives/field_references.h"
#include "archives/predefined_fields.h"
#include "archives/structure_files.h"
#include "core/param_files.h"
#include "core/settings_save.h"
#include "core/folders.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/paths.h"
#include "core/text_lists.h"
#include "core/two_column_table.h"
#include "platform/file_find.h"
#include "platform/text_file.h"
#include "platform/whole_file.h"

namespace archives {

std::array<std::string, CategoryKindCount> CategoryKindNames;
// Value n of a kind lives at [kind][n] for n in 1..CategoryValueCount, so each row has one slot
// more than the value count and slot 0 is never filled from the file.
std::array<std::array<std::string, CategoryValueCount + 1>, CategoryKindCount> CategoryValueNames;

namespace {

// Shown when the user's name for a kind is blank; indexes 0..2 are the client and supplier kinds
// and 3..6 the article kinds, the same split GetCategoryFieldOfKind uses.
const char* const kDefaultKindNames[CategoryKindCount] = {
    "Categoria A", "Categoria B", "Categoria C", "Categoria A", "Categoria B", "Cat. C o Magazzino",
    "Cat. Merceologica"};

// Predefined roles of kinds 3..6 in articles archives, and of kinds 0..2 in clients and suppliers.
constexpr int kArticleCategoryRoles[4] = {17, 18, 19, 16};
// Role numbers passed to MapPredefinedField: entry i is the role of kind i in a clients archive.
constexpr int kClientCategoryRoles[3] = {22, 23, 24};
// Entry i is the role of kind i in a suppliers archive.
constexpr int kSupplierCategoryRoles[3] = {38, 39, 40};

bool ValidKind(int kind) { return kind >= 0 && kind < CategoryKindCount; }

}  // namespace

void ResetCategories() {
    for (auto& n : CategoryKindNames) n.clear();
    for (auto& kind : CategoryValueNames)
        for (auto& v : kind) v.clear();
}

// A file found under any letter case in the resolved folder is reused; only when none exists is
// the path built from the folder constant and the file name.
std::string GetCategoriesFilePath() {
    const std::string folder = core::ResolveFolder(core::SharedDataFolder);
    const std::string found = platform::FindFileCaseInsensitive(folder, CategoriesFileName);
    return found.empty() ? core::BuildPath(core::SharedDataFolder, CategoriesFileName) : found;
}

void ReadCategoriesFile(bool) {
    ResetCategories();
    const std::string path = GetCategoriesFilePath();
    platform::TextReader reader;
    if (!reader.Open(path)) return;
    const std::vector<std::string>& lines = reader.Lines();
    size_t next = 0;
    // The first seven lines are the kind names; a file with fewer lines leaves the remaining names
    // empty and reads no lists.
    for (int k = 0; k < CategoryKindCount && next < lines.size(); ++k) CategoryKindNames[k] = lines[next++];
    int lists = 0;
    // Each kind's list runs up to its marker line, and reading stops once the lines run out, so
    // later kinds stay empty.
    for (int k = 0; k < CategoryKindCount && next < lines.size(); ++k) {
        int number = 0;
        while (next < lines.size()) {
            const std::string& line = lines[next++];
            if (line == CategoryListMarker) {
                ++lists;
                break;
            }
            // Every line before the marker takes the next number, blank ones included, so
            // positions are kept; lines past CategoryValueCount are consumed but dropped, e.g. 252
            // lines keep values 1..250.
            if (++number <= CategoryValueCount) CategoryValueNames[k][number] = line;
        }
    }
    // Every save writes the seven names and the seven lists, each closed by its marker: a file that holds less
    // was cut, and what it lacks is not known. It is told, and never saved over with the names read from it.
    std::string damage;
    // Only the first cause found is reported, checked from the most basic to the least.
    if (!reader.IsPlainText()) damage = "non contiene testo leggibile";
    else if (lines.empty()) damage = "\xE8 vuoto";
    else if (!reader.EndsWithLineEnd()) damage = "termina a met\xE0 della riga " + std::to_string(lines.size());
    else if (lists < CategoryKindCount) damage = "termina prima della fine dei nomi delle categorie";
    if (damage.empty()) return;
    // When DamagedFileRefused does not report success, the damage counts as already told and no
    // warning is shown; in either case the path is kept out of later saves.
    const bool told = !core::DamagedFileRefused(path).Ok();
    core::KeepDamagedFileFromSaves(path);
    if (!told)
        core::ShowWarning("Il file delle categorie \"" + path + "\" \xE8 danneggiato (" + damage +
                          "): si usano i nomi che contiene, e non viene sostituito finch\xE9 non \xE8 ripristinato.");
}

// Scans from the top down, so trailing blank or whitespace-only names are ignored: names only at 1
// and 4 give 4; an invalid kind gives 0.
int LastNamedCategoryValue(int kind) {
    if (!ValidKind(kind)) return 0;
    for (int n = CategoryValueCount; n >= 1; --n) {
        if (!core::TrimBlanks(CategoryValueNames[kind][n]).empty()) return n;
    }
    return 0;
}

namespace {

// Values past the last named one are not written and read back empty; a kind with no named value
// writes only its marker. StoreCategoryKind also compares this text with the file on disk.
std::string CategoriesFileText() {
    std::vector<std::string> lines(CategoryKindNames.begin(), CategoryKindNames.end());
    for (int k = 0; k < CategoryKindCount; ++k) {
        const int last = LastNamedCategoryValue(k);
        for (int n = 1; n <= last; ++n) lines.push_back(CategoryValueNames[k][n]);
        lines.emplace_back(CategoryListMarker);
    }
    return core::JoinSettingsLines(lines);
}

}  // namespace

bool WriteCategoriesFile() {
    return core::SaveSettingsText(core::BuildPath(core::SharedDataFolder, CategoriesFileName), CategoriesFileText(),
                                  "Categorie non salvate");
}

// Article archives are recognised first, through TipoArchArticoliOk; any other archive type, or a
// field below 1, gives -1. For example, if role 23 of a clients archive maps to field 12, then
// field 12 gives kind 1, or 2 with oneBased.
int GetCategoryKindOfField(const RecArchivio& archive, int field, bool oneBased) {
    int kind = -1;
    if (field >= 1) {
        if (archive.DAT.TipoArchArticoliOk) {
            for (int i = 0; i < 4 && kind < 0; ++i)
                if (MapPredefinedField(archive, kArticleCategoryRoles[i]) == field) kind = 3 + i;
        } else if (archive.TipoArc7 == AClienti7 || archive.TipoArc7 == AFornitori7) {
            const int* roles = archive.TipoArc7 == AClienti7 ? kClientCategoryRoles : kSupplierCategoryRoles;
            for (int i = 0; i < 3 && kind < 0; ++i)
                if (MapPredefinedField(archive, roles[i]) == field) kind = i;
        }
    }
    return oneBased && kind >= 0 ? kind + 1 : kind;
}

// Kinds 3..6 always use the article roles; kinds 0..2 use the supplier roles only for a suppliers
// archive and the client roles otherwise. The result is whatever MapPredefinedField returns for
// that role.
int GetCategoryFieldOfKind(const RecArchivio* archive, int kind) {
    if (!archive || !ValidKind(kind)) return 0;
    int role = 0;
    if (kind >= 3) role = kArticleCategoryRoles[kind - 3];
    else role = archive->TipoArc7 == AFornitori7 ? kSupplierCategoryRoles[kind] : kClientCategoryRoles[kind];
    return MapPredefinedField(*archive, role);
}

void GetCategoryKindName(int kind, std::string& result) {
    result.clear();
    if (!ValidKind(kind)) return;
    // A name made only of blanks counts as unset and gives the default name.
    result = core::TrimBlanks(CategoryKindNames[kind]).empty() ? kDefaultKindNames[kind] : CategoryKindNames[kind];
}

// Mode 0, an out-of-range number or an invalid kind leaves the text empty before the fallback. Any
// non-zero number whose text is blank then becomes its digits. For example, value 7 named "Rosso"
// gives "Rosso" in mode 1 and "7-Rosso" in mode 2, while an unnamed 7 gives "7" and number 0 gives
// "".
void GetCategoryValueText(int kind, int number, int mode, std::string& result) {
    result.clear();
    if (mode > 0 && number >= 1 && number <= CategoryValueCount && ValidKind(kind)) {
        result = CategoryValueNames[kind][number];
        if (mode == 2) result = core::TrimBlanks(result).empty() ? core::IntToText(number)
                                                                 : core::IntToText(number) + "-" + result;
    }
    if (number != 0 && core::TrimBlanks(result).empty()) result = core::IntToText(number);
}

void GetCategoryValueLabel(int kind, int number, std::string& result) {
    GetCategoryValueText(kind, number, 2, result);
}

// Stops at the first non-digit: "12-Rosso" gives "12", and "Rosso" gives "".
void ExtractLeadingDigits(const std::string& text, std::string& result) {
    size_t n = 0;
    while (n < text.size() && text[n] >= '0' && text[n] <= '9') ++n;
    result = text.substr(0, n);
}

// failed is only ever set, never cleared, so the caller clears it first. Text with no leading
// digit counts as a failure even if the conversion itself accepts it.
int ParseCategoryValue(const std::string& text, bool& failed) {
    std::string digits;
    ExtractLeadingDigits(text, digits);
    bool bad = false;
    const int value = core::TextToIntChecked(digits, bad);
    if (bad || digits.empty()) failed = true;
    return value;
}

// Rebuilds a cell from its leading number, so an edited "7-old name" becomes the current label of
// value 7.
void NormaliseCategoryCell(int kind, const std::string& text, std::string& result) {
    std::string digits;
    ExtractLeadingDigits(text, digits);
    GetCategoryValueLabel(kind, core::TextToIntDef(digits), result);
}

// An invalid kind or a blank table name counts as success with nothing written. A kind with no
// named value still writes the pair "1" and an empty name.
bool WriteCategoryFieldTable(const std::string& tableName, int kind) {
    if (!ValidKind(kind) || core::TrimBlanks(tableName).empty()) return true;
    std::vector<std::string> lines;
    const int last = std::max(1, LastNamedCategoryValue(kind));
    for (int n = 1; n <= last; ++n) {
        lines.push_back(core::IntToText(n));
        lines.push_back(core::CleanText(CategoryValueNames[kind][n]));
    }
    return core::SaveSettingsText(core::TableFilePath(tableName), core::JoinSettingsLines(lines),
                                  "Tabella non aggiornata");
}

namespace {

// Renames the kind's field of one archive to the kind's name and rewrites its table, within the command's
// save. The rename is followed by what names the field (formulas, roles, stored searches, print models) as
// any other is.
bool RefreshKindField(RecArchivio* archive, int kind, const std::string& skipTable) {
    // A null archive gives field 0 here and returns at the next line before any dereference; a
    // field outside 1..Arita means the archive lacks the kind's field.
    const int field = GetCategoryFieldOfKind(archive, kind);
    if (field <= 0 || field > archive->Arita) return true;
    std::string kindName;
    GetCategoryKindName(kind, kindName);
    // Renames only when the name differs, so an unchanged name writes no structure.
    if (archive->DatiCampi[field].NomeCampo != kindName && !RenameArchiveField(*archive, field, kindName)) return false;
    const std::string table = core::TrimBlanks(archive->DatiCampi[field].NFTAB);
    // The table name is compared without case, so a suppliers field sharing the clients' table is
    // not written a second time.
    if (table.empty() || (!skipTable.empty() && core::UpperText(table) == core::UpperText(skipTable))) return true;
    return WriteCategoryFieldTable(table, kind);
}

// Empty when the archive has no field for the kind.
std::string KindTableName(RecArchivio* archive, int kind) {
    const int field = GetCategoryFieldOfKind(archive, kind);
    return field > 0 && field <= archive->Arita ? core::TrimBlanks(archive->DatiCampi[field].NFTAB) : std::string();
}

}  // namespace

bool StoreCategoryKind(int kind, const std::string& name, const std::vector<std::string>& values) {
    if (!ValidKind(kind)) return false;
    // What the command changes in memory, put back when its files are not saved: the names, and the fields
    // and roles of the archives whose field it renames.
    const auto oldNames = CategoryKindNames;
    // Copies of both arrays taken before any change, restored when the save fails and the new file
    // is not in place.
    const auto oldValues = CategoryValueNames;
    struct Kept {
        RecArchivio* archive;
        TINF_CAMPI fields;
        std::array<std::string, PredefinedFieldSlots + 1> roles;
    };
    std::vector<Kept> kept;
    // Missing archives are skipped, both here and in the restore loop.
    for (RecArchivio* archive : {ArticlesArchive, ClientsArchive, SuppliersArchive})
        if (archive) kept.push_back({archive, archive->DatiCampi, archive->NomeCampiDef3});
    CategoryKindNames[kind] = name;
    int last = 0;
    // last is the position of the last non-blank value among the first CategoryValueCount entries:
    // {"A", "", "B", ""} gives 3, keeping the blank value 2 and clearing 4..250.
    for (int i = 0; i < int(values.size()) && i < CategoryValueCount; ++i)
        if (!core::TrimBlanks(values[size_t(i)]).empty()) last = i + 1;
    for (int n = 1; n <= CategoryValueCount; ++n) CategoryValueNames[kind][n] = n <= last ? values[size_t(n - 1)] : "";
    bool saved = false;
    {
        // The categories file, the renamed fields' structures and roles and the kind's tables: all or none.
        core::SettingsSave save;
        if (WriteCategoriesFile()) {
            if (kind >= 3) {
                saved = RefreshKindField(ArticlesArchive, kind, "");
            } else {
                // The suppliers field skips the table already written for the clients field, since
                // both kinds share the same number.
                saved = RefreshKindField(ClientsArchive, kind, "") &&
                        RefreshKindField(SuppliersArchive, kind,
                                         ClientsArchive ? KindTableName(ClientsArchive, kind) : std::string());
            }
            saved = saved && save.Commit();
        }
    }
    if (!saved) {
        // Told, with the file and the cause: the program goes on with what the files hold. A failure after they
        // were put in place (a folder's sync) leaves them new: so does memory then.
        std::string onDisk;
        // Reads at most 1 MiB back; a file equal to the text of the new names means the new file
        // is already in place, so memory keeps the new names as well.
        const bool placed = platform::ReadWholeFile(GetCategoriesFilePath(), size_t(1) << 20, onDisk).Ok() &&
                            onDisk == CategoriesFileText();
        if (!placed) {
            CategoryKindNames = oldNames;
            CategoryValueNames = oldValues;
        }
        // Only archives whose field names or roles differ from the copy are put back, then their
        // role map is rebuilt and their definition reloaded.
        for (Kept& k : kept) {
            bool renamed = k.archive->NomeCampiDef3 != k.roles;
            for (int i = 1; i <= MaxArchiveFields && !renamed; ++i)
                renamed = k.archive->DatiCampi[size_t(i)].NomeCampo != k.fields[size_t(i)].NomeCampo;
            if (!renamed) continue;
            k.archive->DatiCampi = std::move(k.fields);
            k.archive->NomeCampiDef3 = std::move(k.roles);
            RebuildPredefinedFieldMap(*k.archive);
            ReloadArchiveDefinition(*k.archive);
        }
    }
    return saved;
}

}  // namespace archives
