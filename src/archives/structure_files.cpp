/*
 * Reads and writes an archive's structure file, judges whether one is whole, and loads and saves
 * the option, field-activation, role-name and column-width files that go with it. The structure
 * file starts with four lines: one the reader skips, the field count, the archive number and the
 * size class. Per-field blocks follow in a fixed order, and StructureLines writes that same order
 * back. Loading goes LoadArchiveStructure → ReadArchiveStructureFile → LoadLocalFieldActivation,
 * which layers the per-user flags over the stored ones. Options must load as
 * LoadLocalArchiveOptions does: defaults, then the shared file, then the workstation file.
 * RecentSearchTexts, SearchColumnWidths and SearchColumnLayoutKey are shared globals filled and
 * saved here.
 */
#include "archives/structure_files.h"

#include <QDir>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <set>

#include "archives/field_references.h"
#include "archives/option_lines.h"
#include "archives/predefined_fields.h"
#include "archives/record_file.h"
#include "core/param_files.h"
#include "core/settings_save.h"
#include "core/command_failure.h"
#include "core/company_data.h"
#include "core/file_names.h"
#include "core/folders.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/paths.h"
#include "core/system_settings.h"
#include "core/text_lists.h"
#include "core/two_column_table.h"
#include "platform/file_find.h"
#include "platform/text_file.h"
#include "platform/whole_file.h"

namespace archives {

namespace {

// Looks the name up without regard to case, so an existing file spelled with other case is the one
// used.
std::string SystemFilePath(const std::string& baseName, const char* ending) {
    return platform::FindPathCaseInsensitive(core::BuildSystemFolderPath(core::ArchiveFileName(baseName, ending)));
}

// Keeps a copy of the file under another extension before it is rewritten; an existing copy of
// that name is replaced only by a complete copy. The original stays in place until the new file is
// complete.
void KeepOlderCopy(const std::string& path, const std::string& extension) {
    // With no file there is nothing to keep; the copy's result is not looked at, so the caller
    // goes on whether or not the copy was made.
    if (!platform::FileExists(path)) return;
    (void)platform::CopyWholeFile(path, core::RemoveExtension(path) + "." + extension);
}

}  // namespace

// Resets every slot of the table, not just the used ones. Both activation pairs start true, so a
// field whose flag blocks are never read stays active in editing and in search.
void ClearFieldDefinitions(TINF_CAMPI& fields) {
    for (INF_CAMPI& f : fields) {
        f = INF_CAMPI{};
        f.CampoAttivoOk_0Ana1Ric_Def = {true, true};
        f.CampoAttivoOk_0Ana1Ric_Att = {true, true};
    }
}

// Reads with 4 attempts. Only after a successful read are number errors reported and the per-user
// activation laid over the stored flags.
bool LoadArchiveStructure(const std::string& baseName, int& fieldCount, int& sizeClass, int& archiveNumber,
                          TINF_CAMPI& fields) {
    if (core::IsQuitRequested()) return false;
    const std::string path = ArchiveFolderFilePath(baseName, core::kArchiveStructureEnding);
    bool numbersFailed = false;
    platform::FileResult failure;
    if (!ReadArchiveStructureFile(path, fieldCount, sizeClass, archiveNumber, fields, numbersFailed, 4, &failure)) {
        // Told once, for what kept it from being read: what stands at its name (a pipe, a folder, a file the
        // user may not read) or, for a structure that is not there, the archive missing from the disk.
        if (failure.Ok()) return false;  // the program is stopping
        // Only a structure missing at open, and only for a standard archive name, gets the "not on
        // disk" message; any other archive missing its structure fails without a message.
        if (failure.Step() != platform::FileStep::Open || failure.Error() != ENOENT)
            core::ReportFileFailure(failure, "L'archivio " + baseName + " non \xE8 caricato");
        else if (IsStandardArchiveName(baseName))
            core::ReportFailure("L' archivio " + baseName + " non e' su disco");
        return false;
    }
    core::ReportNumberError(numbersFailed, path);
    LoadLocalFieldActivation(baseName, fieldCount, fields);
    return true;
}

// Reads a single attempt and walks the header as the structure reader does: the skipped line, the
// count, then the number. NUMARCH changes only when the number parsed cleanly.
void ReadArchiveNumber(RecArchivio& archive) {
    std::vector<std::string> lines;
    platform::FileResult failure;
    if (!ReadOptionFile(ArchiveFolderFilePath(archive.NOME_ARCH7, core::kArchiveStructureEnding), lines, 1, &failure))
        return;
    OptionLineReader in(std::move(lines));
    in.Skip();
    (void)in.Int();  // the number of fields
    const int number = in.Int();
    if (!in.Failed()) archive.NUMARCH = number;
}

// The table is cleared first, so slots past the count, and fields of a file that ends after its
// names block, keep the cleared defaults. A file with bad numbers still returns true;
// numbersFailed tells the caller.
bool ReadArchiveStructureFile(const std::string& path, int& fieldCount, int& sizeClass, int& archiveNumber,
                              TINF_CAMPI& fields, bool& numbersFailed, int attempts, platform::FileResult* failure) {
    ClearFieldDefinitions(fields);
    std::vector<std::string> lines;
    if (!ReadOptionFile(path, lines, attempts, failure)) return false;
    OptionLineReader in(std::move(lines));
    in.Skip();
    const int stored = in.Int();
    archiveNumber = in.Int();
    sizeClass = in.Int();
    // Every per-field block holds `stored` entries; only the first 240 fit the field table. The name
    // block alone takes three lines a field, so a count the file cannot hold is damage: it is reported
    // and cut to what is there, never used to drive the loops.
    int n = std::max(0, stored);
    // After the four header lines, each field needs at least three lines. Example: a count of 50
    // with 90 lines left is cut to 30 and marked as failed.
    if (static_cast<size_t>(n) > in.LinesLeft() / 3) {
        in.MarkFailed();
        n = static_cast<int>(in.LinesLeft() / 3);
    }
    const int kept = std::min(n, MaxArchiveFields);
    fieldCount = kept;
    // Every block reads all n entries, so the next block starts at the right line even when n is
    // above kept; entries past kept go into a scratch record that is thrown away.
    auto perField = [&](auto&& readOne) {
        for (int i = 1; i <= n; ++i) {
            INF_CAMPI scratch;
            readOne(i <= kept ? fields[i] : scratch);
        }
    };
    perField([&](INF_CAMPI& f) {
        f.NomeCampo = in.Text();
        // A blank name is stored as "#", so a field never has an empty name.
        if (f.NomeCampo.empty()) f.NomeCampo = "#";
        f.InizioCampo = in.Int();
        f.LunghCampo = in.Int();
    });
    // Only the names block is required. When more lines follow it, all later blocks are read in
    // the fixed order that StructureLines writes.
    if (!in.AtEnd()) {
        perField([&](INF_CAMPI& f) {
            f.NUMOK = in.Int();
            f.ARRNM = in.Int();
        });
        perField([&](INF_CAMPI& f) {
            f.LHELP = in.Text();
            f.LFORM = in.Text();
            f.NFINF = in.Text();
            f.NFTAB = in.Text();
            f.MODIF = in.Int();
        });
        perField([&](INF_CAMPI& f) { f.CampoAttivoOk_0Ana1Ric_Def[0] = in.Bool(); });
        perField([&](INF_CAMPI& f) { f.EsisteTabOk = in.Bool(); });
        perField([&](INF_CAMPI& f) {
            f.TpInfo = in.Int();
            f.Colore = in.Int();
            f.NumPgVis = in.Int();
        });
        perField([&](INF_CAMPI& f) { f.CampoAttivoOk_0Ana1Ric_Def[1] = in.Bool(); });
    }
    bool anySearchField = false;
    for (int i = 1; i <= kept; ++i) {
        INF_CAMPI& f = fields[i];
        // The structure file is shared: a name in it only ever names a file of its own folder.
        f.NFINF = SafeFieldFileName(f.NFINF);
        f.NFTAB = SafeFieldFileName(f.NFTAB);
        // A field with no table name is given the one GetFieldTableName derives from its field
        // name.
        if (core::TrimBlanks(f.NFTAB).empty()) f.NFTAB = GetFieldTableName(4, f.NomeCampo, "", true);
        anySearchField = anySearchField || f.CampoAttivoOk_0Ana1Ric_Def[1];
    }
    // When the search-flag block marks no field (or there are no fields), the search flags copy
    // the editor flags, so search always has the same fields as editing. Example: a file whose
    // last block is all false gets search on for every field active in the editor.
    if (!anySearchField) {
        for (int i = 1; i <= kept; ++i) fields[i].CampoAttivoOk_0Ana1Ric_Def[1] = fields[i].CampoAttivoOk_0Ana1Ric_Def[0];
    }
    numbersFailed = in.Failed();
    return true;
}

std::string ArchiveFolderFilePath(const std::string& baseName, const char* ending) {
    return core::BuildPath(core::ArchivesFolder, core::ArchiveFileName(baseName, ending));
}

std::string ArchiveStructurePath(const std::string& baseName) {
    return ArchiveFolderFilePath(baseName, core::kArchiveStructureEnding);
}

namespace {

// The lines a structure file of n fields has after each of its blocks (names, types, texts, editor
// flags, table flags, display, search flags): a whole file ends at one of them.
bool EndsAfterABlock(size_t lines, size_t n) {
    // Each entry is the cumulative lines per field after one block. Example, n = 2: a file is
    // whole at 10, 14, 24, 26, 28, 34 or 36 lines, or at any count above 36.
    for (size_t perField : {3, 5, 10, 11, 12, 15, 16})
        if (lines == 4 + perField * n) return true;
    return lines > 4 + 16 * n;  // lines after the last block are not read
}

struct StructureHeader {
    int fields = 0;
    int sizeClass = 0;
};

// An empty result means no damage was found. A file that cannot be opened also returns empty and
// leaves the header at zero, so callers check that the file exists first. The header is meaningful
// only when the result is empty.
std::string JudgeStructureFile(const std::string& path, StructureHeader& header) {
    platform::TextReader reader;
    if (!reader.Open(path)) return {};
    if (!reader.IsPlainText()) return "non contiene testo leggibile";
    std::vector<std::string> lines;
    for (std::string line; reader.ReadLine(line);) lines.push_back(std::move(line));
    // The four header lines are the minimum. No lines at all reads as empty; one to three lines
    // read as incomplete.
    if (lines.size() < 4) return lines.empty() ? "\xE8 vuoto" : "\xE8 incompleto";
    bool failed = false;
    header.fields = core::TextToIntChecked(lines[1], failed);
    (void)core::TextToIntChecked(lines[2], failed);
    header.sizeClass = core::TextToIntChecked(lines[3], failed);
    // The archive-number line must parse but may hold any value. The size class must give a
    // positive record size.
    if (failed || header.fields < 1 || GetRecordSize(header.sizeClass) <= 0) return "contiene valori non validi";
    const auto n = static_cast<size_t>(header.fields);
    // The whole names block must be there, and the file must end exactly at a block boundary, not
    // midway through a block.
    if (lines.size() < 4 + 3 * n || !EndsAfterABlock(lines.size(), n)) return "\xE8 incompleto";
    for (size_t i = 0; i < n; ++i) {
        const int start = core::TextToIntChecked(lines[5 + 3 * i], failed);
        const int length = core::TextToIntChecked(lines[6 + 3 * i], failed);
        if (failed || start < 1 || length < 1) return "contiene valori non validi";
    }
    return {};
}

}  // namespace

std::string StructureFileDamage(const std::string& path) {
    StructureHeader header;
    return JudgeStructureFile(path, header);
}

// Gives -1 when JudgeStructureFile returns a damage text.
int StructureFileSizeClass(const std::string& path) {
    StructureHeader header;
    if (!JudgeStructureFile(path, header).empty()) return -1;
    return header.sizeClass;
}

// A record size of 0 stands for a damaged structure.
int StructureFileRecordSize(const std::string& path) {
    const int sizeClass = StructureFileSizeClass(path);
    return sizeClass < 0 ? 0 : GetRecordSize(sizeClass);
}

// Only an existing, whole structure is copied. The copy name is one of the first three
// StructureCopyExtensions, picked at random, so one save replaces just one of the three copies.
void KeepOlderStructureCopy(const std::string& baseName) {
    const std::string path = platform::FindPathCaseInsensitive(ArchiveStructurePath(baseName));
    if (!platform::FileExists(path) || !StructureFileDamage(path).empty()) return;
    KeepOlderCopy(path, StructureCopyExtensions[QRandomGenerator::global()->bounded(3)]);
}

namespace {

// The first line "0" is the one the reader skips. The count keeps its low eight bits and is then
// held to 0..MaxArchiveFields; the size class also keeps only its low eight bits.
OptionLineWriter StructureLines(int fieldCount, int sizeClass, int archiveNumber, const TINF_CAMPI& fields) {
    const int n = std::clamp(fieldCount & 0xFF, 0, MaxArchiveFields);
    OptionLineWriter out;
    out.Raw("0");
    out.Int(n);
    out.Int(archiveNumber);
    out.Int(sizeClass & 0xFF);
    for (int i = 1; i <= n; ++i) {
        out.Text(fields[i].NomeCampo);
        out.Int(fields[i].InizioCampo);
        out.Int(fields[i].LunghCampo);
    }
    for (int i = 1; i <= n; ++i) {
        out.Int(fields[i].NUMOK);
        out.Int(fields[i].ARRNM);
    }
    for (int i = 1; i <= n; ++i) {
        out.Text(fields[i].LHELP);
        out.Text(fields[i].LFORM);
        out.Text(fields[i].NFINF);
        out.Text(fields[i].NFTAB);
        out.Int(fields[i].MODIF);
    }
    for (int i = 1; i <= n; ++i) out.Bool(fields[i].CampoAttivoOk_0Ana1Ric_Def[0]);
    for (int i = 1; i <= n; ++i) out.Bool(fields[i].EsisteTabOk);
    for (int i = 1; i <= n; ++i) {
        out.Int(fields[i].TpInfo);
        out.Int(fields[i].Colore);
        out.Int(fields[i].NumPgVis);
    }
    for (int i = 1; i <= n; ++i) out.Bool(fields[i].CampoAttivoOk_0Ana1Ric_Def[1]);
    return out;
}

}  // namespace

// The older copy and the new text are both staged in the same SettingsSave, which commits only
// when both saves succeed. A false from either save returns before the commit.
bool SaveArchiveStructure(const std::string& baseName, int fieldCount, int sizeClass, int archiveNumber,
                          const TINF_CAMPI& fields) {
    if (core::IsQuitRequested()) return false;
    const std::string what = "Impossibile salvare la struttura dell'archivio " + baseName;
    const std::string path = platform::FindPathCaseInsensitive(ArchiveStructurePath(baseName));
    // The older copy and the new structure go with the command's other files (the activation, the roles, the
    // tables of a renamed field): all of them or none.
    core::SettingsSave save;
    std::string current;
    // If this command has already staged this path, its staged text is the one the copy keeps, not
    // the file on disk.
    if (const std::string* staged = core::StagedSettingsText(path)) {
        current = *staged;
    } else if (platform::FileExists(path) && StructureFileDamage(path).empty()) {
        // Only a whole structure is the source of a copy; one that cannot be read is none.
        if (!platform::ReadWholeFile(path, size_t(-1), current)) current.clear();
    }
    if (!current.empty()) {
        const std::string copy = core::RemoveExtension(path) + "." +
                                 StructureCopyExtensions[QRandomGenerator::global()->bounded(3)];
        if (!core::SaveSettingsText(copy, std::move(current), what, path)) return false;
    }
    const OptionLineWriter out = StructureLines(fieldCount, sizeClass, archiveNumber, fields);
    return core::SaveSettingsText(path, core::JoinSettingsLines(out.Lines()), what) && save.Commit();
}

// Writes the same lines straight to the given path, without keeping an older copy and without
// staging.
bool WriteArchiveStructureFile(const std::string& path, int fieldCount, int sizeClass, int archiveNumber,
                               const TINF_CAMPI& fields) {
    if (core::IsQuitRequested()) return false;
    return StructureLines(fieldCount, sizeClass, archiveNumber, fields).Save(path);
}

// Strips control characters and keeps only what follows the last '/', '\' or ':'. Example:
// "..\dati\CLIENTI.TAB " gives "CLIENTI.TAB", and "C:" gives an empty name. A lone "." or ".." is
// emptied.
std::string SafeFieldFileName(const std::string& name) {
    std::string safe = core::StripControlsAndTrim(name);
    const size_t separator = safe.find_last_of("/\\:");
    if (separator != std::string::npos) safe = core::TrimBlanks(safe.substr(separator + 1));
    if (safe == "." || safe == "..") safe.clear();
    return safe;
}

void DecodeLegacyFieldLayout(RecArchivio& archive) { DecodeLegacyFieldLayout(archive.DatiCampi, archive.Arita); }

// A start above 14999 on any field marks the whole table as the legacy form; only then are starts
// and lengths decoded. Example: start 15021 becomes 21, and length 130 becomes 30. A table with no
// marked start keeps lengths above 100 unchanged.
void DecodeLegacyFieldLayout(TINF_CAMPI& fields, int count) {
    const int n = std::clamp(count, 0, MaxArchiveFields);
    bool legacy = false;
    for (int i = 1; i <= n; ++i) legacy = legacy || fields[i].InizioCampo > 14999;
    if (!legacy) return;
    for (int i = 1; i <= n; ++i) {
        INF_CAMPI& f = fields[i];
        if (f.InizioCampo > 14999) f.InizioCampo -= 15000;
        if (f.LunghCampo > 100) f.LunghCampo %= 100;
    }
}

// Default names are set first, so a missing or short file leaves the defaults in place. The
// field-to-role map is rebuilt from whatever names result.
void LoadPredefinedFieldNames(RecArchivio& archive) {
    SetDefaultPredefinedFieldNames(archive);
    LoadOptionFile(ArchiveFolderFilePath(archive.NOME_ARCH7, core::kArchiveFieldNamesEnding), [&archive](OptionLineReader& in) {
        for (int p = 1; p <= PredefinedFieldSlots; ++p) archive.NomeCampiDef3[p] = in.Raw();
    });
    RebuildPredefinedFieldMap(archive);
}

// Writes every slot, whether or not a field holds that role.
bool SavePredefinedFieldNames(const RecArchivio& archive) {
    if (core::IsQuitRequested()) return false;
    OptionLineWriter out;
    for (int p = 1; p <= PredefinedFieldSlots; ++p) out.Text(archive.NomeCampiDef3[p]);
    return out.SaveOptions(ArchiveFolderFilePath(archive.NOME_ARCH7, core::kArchiveFieldNamesEnding));
}

// The defaults follow the kind held in TipoArchArticoliOk at the time of the call: an articles
// archive gets different code, barcode and sort fields, and has the address and tax checks off.
void SetDefaultArchiveParameters(RecArchivio& archive) {
    REC_DATILOC& d = archive.DAT;
    const bool a = d.TipoArchArticoliOk;
    d.CAMPO_EL_CONTR = 1;
    d.NUMC_CODICE_AUT = a ? 1 : 8;
    d.LUNG_CODICE_AUT = 4;
    d.ggAvvisoScadenza = 7;
    d.NumCCodBarAuto = a ? 2 : 8;
    d.GestScadenzaOk = false;
    d.AggiornareCapOk = !a;
    d.ControllarePivaOk = !a;
    d.ControllareCFisOk = !a;
    d.ContrDuplInserOk = true;
    d.ContrDuplFinalOk = true;
    d.InserCodAutoOk = true;
    d.InsCodBarAutoOk = a;
    d.TP_ORDINA_AUTO = 0;
    d.N1CAMPO_ORDINA = a ? 3 : 1;
    d.N2CAMPO_ORDINA = a ? 3 : 1;
    d.ORDINA_CRESCENTE_OK = true;
    d.UltimoCodBar = 21000000;
    d.PrecCodBar = 21000000;
    d.NumCodFornit = 1;
    d.PasCodFornit = 1;
    d.NumDescrDoc = 1;
    d.TpVisMessNote = 1;
    d.NomeFArchivio7.clear();
    d.NomeElementoArchivio7.clear();
    for (std::string& page : d.NomiPagInsAnag) page.clear();
    d.NumMagazzini = 0;
}

void SetDefaultArchiveOptions(RecArchivio& archive) {
    REC_DATILOC& d = archive.DAT;
    // The photo options follow the kind as it was before this load; the shared options (below)
    // already see the kind this load gives the archive.
    const bool a = d.TipoArchArticoliOk;
    d.NumElemRicerca = 3000;
    d.TpVisHelpIns = 1;
    d.TpGestCartInCampo = 0;
    d.GestColoreOk = true;
    d.VisCommTabAnaOk = true;
    d.RicSoloLettNumAttOk = true;
    d.RicSoloLettNumDefOk = true;
    d.SegnErrIndEmailOk = false;
    d.ContrDuplPivaCodFiscOk = false;
    d.RicercaInversaOk = false;
    d.GestFotoOk = a;
    d.VisFotoInsOk = a;
    d.VisFotoRicOk = a;
    d.VisCatgRicOk = false;
    d.VisColrRicOk = false;
    d.VisArtcCompOk = false;
    d.NomeFEtichetteArc.clear();
    d.NomeFEtichetteDoc.clear();
    d.TpRicAttivo = 2;
    d.GestNomiPagInsAnagOk = true;
    d.CreatoEC_Ok = false;
    d.VisPagInsAnagOk.fill(true);
    d.ParGestireRicercaRapidaOk = false;
    d.ChiediTabRicRapidaOk = false;
    d.MaskNumPrecRic = 0;
    d.StrRicercaRapida.clear();
    d.CampoAggiuntivoStEstC.clear();
    d.StCampoAggEstContOk = false;
    d.TpAttivaCampi = 0;
    // Empties the recent search texts of this kind's slot, which LoadLocalArchiveOptions later
    // fills from the workstation file.
    RecentSearchTexts[GetArchiveKindSlot(archive.TipoArc7)].fill(std::string());
    d.TipoArchArticoliOk = archive.TipoArc7 == AArticoli78;
    SetDefaultArchiveParameters(archive);
}

// Defaults come first, so a missing or short file keeps them. The read order must match
// SaveSharedArchiveOptions line for line; the skipped line pairs with the "0" the save writes
// there.
void LoadSharedArchiveOptions(RecArchivio& archive) {
    SetDefaultArchiveParameters(archive);
    REC_DATILOC& d = archive.DAT;
    LoadOptionFile(ArchiveFolderFilePath(archive.NOME_ARCH7, core::kArchiveSharedOptionsEnding), [&d](OptionLineReader& in) {
        d.ControllarePivaOk = in.Bool();
        d.ControllareCFisOk = in.Bool();
        d.ContrDuplInserOk = in.Bool();
        d.InserCodAutoOk = in.Bool();
        d.NUMC_CODICE_AUT = in.Int();
        d.CAMPO_EL_CONTR = in.Int();
        d.LUNG_CODICE_AUT = in.Int();
        d.TP_ORDINA_AUTO = in.Int();
        d.AggiornareCapOk = in.Bool();
        d.N1CAMPO_ORDINA = in.Int();
        d.N2CAMPO_ORDINA = in.Int();
        d.ORDINA_CRESCENTE_OK = in.Bool();
        d.ContrDuplFinalOk = in.Bool();
        d.TpVisMessNote = in.Int();
        in.Skip();
        d.NomeFArchivio7 = in.Text();
        d.InsCodBarAutoOk = in.Bool();
        d.NumCCodBarAuto = in.Int();
        d.UltimoCodBar = in.Real();
        d.GestScadenzaOk = in.Bool();
        d.ggAvvisoScadenza = in.Int();
        // Out-of-range counts are held to their ranges instead of being rejected. Example: 0
        // supplier codes becomes 1, and 50 steps becomes 30.
        d.NumCodFornit = std::clamp(in.Int(), 1, 100);
        d.PasCodFornit = std::clamp(in.Int(), 1, 30);
        d.NumDescrDoc = std::clamp(in.Int(), 0, 100);
        d.NomeElementoArchivio7 = in.Text();
        for (int page = 1; page <= 5; ++page) d.NomiPagInsAnag[page] = in.Raw();
        d.NumMagazzini = std::clamp(in.Int(), 0, 100);
    });
    // PrecCodBar holds the last barcode as loaded.
    d.PrecCodBar = d.UltimoCodBar;
    // The stored display name is always replaced by GetArchiveDisplayName. The element name falls
    // back to the display name only when it is blank.
    d.NomeFArchivio7 = GetArchiveDisplayName(archive);
    if (d.NomeElementoArchivio7.empty()) d.NomeElementoArchivio7 = d.NomeFArchivio7;
}

// Writes in the load's order. PrecCodBar is set to the saved last code before the file is written.
bool SaveSharedArchiveOptions(RecArchivio& archive) {
    if (core::IsQuitRequested()) return false;
    REC_DATILOC& d = archive.DAT;
    OptionLineWriter out;
    out.Bool(d.ControllarePivaOk);
    out.Bool(d.ControllareCFisOk);
    out.Bool(d.ContrDuplInserOk);
    out.Bool(d.InserCodAutoOk);
    out.Int(d.NUMC_CODICE_AUT);
    out.Int(d.CAMPO_EL_CONTR);
    out.Int(d.LUNG_CODICE_AUT);
    out.Int(d.TP_ORDINA_AUTO);
    out.Bool(d.AggiornareCapOk);
    out.Int(d.N1CAMPO_ORDINA);
    out.Int(d.N2CAMPO_ORDINA);
    out.Bool(d.ORDINA_CRESCENTE_OK);
    out.Bool(d.ContrDuplFinalOk);
    out.Int(d.TpVisMessNote);
    out.Raw("0");
    out.Text(d.NomeFArchivio7);
    out.Bool(d.InsCodBarAutoOk);
    out.Int(d.NumCCodBarAuto);
    out.Real(d.UltimoCodBar);
    out.Bool(d.GestScadenzaOk);
    out.Int(d.ggAvvisoScadenza);
    out.Int(d.NumCodFornit);
    out.Int(d.PasCodFornit);
    out.Int(d.NumDescrDoc);
    out.Text(d.NomeElementoArchivio7);
    for (int page = 1; page <= 5; ++page) out.Raw(d.NomiPagInsAnag[page]);
    out.Int(d.NumMagazzini);
    d.PrecCodBar = d.UltimoCodBar;
    return out.SaveOptions(ArchiveFolderFilePath(archive.NOME_ARCH7, core::kArchiveSharedOptionsEnding));
}

// The order matters: option defaults, then shared options, then this workstation's file from the
// system folder, and last UpdateQuickSearchFlag, which sees the final values.
void LoadLocalArchiveOptions(RecArchivio& archive) {
    SetDefaultArchiveOptions(archive);
    LoadSharedArchiveOptions(archive);
    REC_DATILOC& d = archive.DAT;
    LoadOptionFile(SystemFilePath(archive.NOME_ARCH7, core::kArchiveWorkstationOptionsEnding), [&archive, &d](OptionLineReader& in) {
        d.RicercaInversaOk = in.Bool();
        d.NumElemRicerca = in.Int();
        // A number of search elements outside 100..MaxElementCode becomes 100.
        if (d.NumElemRicerca < 100 || d.NumElemRicerca > MaxElementCode) d.NumElemRicerca = 100;
        d.NomeFEtichetteArc = in.Text();
        d.GestFotoOk = in.Bool();
        d.VisFotoInsOk = in.Bool();
        d.VisFotoRicOk = in.Bool();
        d.GestColoreOk = in.Bool();
        d.VisColrRicOk = in.Bool();
        d.TpVisHelpIns = in.Int();
        d.TpRicAttivo = in.Int();
        // A stored search type of 1 is read as 2.
        if (d.TpRicAttivo == 1) d.TpRicAttivo = 2;
        auto& recent = RecentSearchTexts[GetArchiveKindSlot(archive.TipoArc7)];
        for (std::string& text : recent) text = in.Text();
        d.VisCatgRicOk = in.Bool();
        d.VisCommTabAnaOk = in.Bool();
        d.GestNomiPagInsAnagOk = in.Bool();
        d.TpGestCartInCampo = in.Int();
        for (int page = 1; page <= 5; ++page) d.VisPagInsAnagOk[page] = in.Bool();
        d.CreatoEC_Ok = in.Bool();
        d.StrRicercaRapida = in.Text();
        const int articles = in.Int();
        // The archive counts as articles when its kind is articles or the file stores 1; the save
        // writes 1 or 2.
        d.TipoArchArticoliOk = archive.TipoArc7 == AArticoli78 || articles == 1;
        d.RicSoloLettNumDefOk = in.Bool();
        d.RicSoloLettNumAttOk = d.RicSoloLettNumDefOk;
        // Stored inverted: 0 means quick search is on, matching the 0 the save writes for true.
        d.ParGestireRicercaRapidaOk = in.Int() == 0;
        d.CampoAggiuntivoStEstC = in.Text();
        d.StCampoAggEstContOk = in.Bool();
        d.TpAttivaCampi = in.Int();
        d.ChiediTabRicRapidaOk = in.Bool();
        d.SegnErrIndEmailOk = in.Bool();
        d.NomeFEtichetteDoc = in.Text();
    });
    UpdateQuickSearchFlag(archive);
}

bool SaveLocalArchiveOptions(const RecArchivio& archive) {
    if (core::IsQuitRequested()) return false;
    const REC_DATILOC& d = archive.DAT;
    OptionLineWriter out;
    out.Bool(d.RicercaInversaOk);
    out.Int(d.NumElemRicerca);
    out.Text(d.NomeFEtichetteArc);
    out.Bool(d.GestFotoOk);
    out.Bool(d.VisFotoInsOk);
    out.Bool(d.VisFotoRicOk);
    out.Bool(d.GestColoreOk);
    out.Bool(d.VisColrRicOk);
    out.Int(d.TpVisHelpIns);
    out.Int(d.TpRicAttivo);
    for (const std::string& text : RecentSearchTexts[GetArchiveKindSlot(archive.TipoArc7)]) out.Text(text);
    out.Bool(d.VisCatgRicOk);
    out.Bool(d.VisCommTabAnaOk);
    out.Bool(d.GestNomiPagInsAnagOk);
    out.Int(d.TpGestCartInCampo);
    for (int page = 1; page <= 5; ++page) out.Bool(d.VisPagInsAnagOk[page]);
    out.Bool(d.CreatoEC_Ok);
    out.Text(d.StrRicercaRapida);
    // Writes 1 for an articles archive and 2 otherwise; on load only 1 marks articles.
    out.Int(d.TipoArchArticoliOk ? 1 : 2);
    out.Bool(d.RicSoloLettNumDefOk);
    out.Int(d.ParGestireRicercaRapidaOk ? 0 : 1);
    out.Text(d.CampoAggiuntivoStEstC);
    out.Bool(d.StCampoAggEstContOk);
    out.Int(d.TpAttivaCampi);
    out.Bool(d.ChiediTabRicRapidaOk);
    out.Bool(d.SegnErrIndEmailOk);
    out.Text(d.NomeFEtichetteDoc);
    return out.SaveOptions(SystemFilePath(archive.NOME_ARCH7, core::kArchiveWorkstationOptionsEnding));
}

// Both files are written even when the first fails; the result is true only when both succeed.
bool SaveArchiveOptions(RecArchivio& archive) {
    const bool shared = SaveSharedArchiveOptions(archive);
    const bool local = SaveLocalArchiveOptions(archive);
    return shared && local;
}

// Every field's current activation starts from its stored flags. The per-user file replaces them
// only when both multi-workstation use and per-user activation are on. The file holds two flags
// per field, editor then search.
void LoadLocalFieldActivation(const std::string& baseName, int fieldCount, TINF_CAMPI& fields) {
    const int n = std::clamp(fieldCount, 0, MaxArchiveFields);
    for (int i = 1; i <= n; ++i) fields[i].CampoAttivoOk_0Ana1Ric_Att = fields[i].CampoAttivoOk_0Ana1Ric_Def;
    if (!core::MultiWorkstationEnabled || !core::PerUserFieldActivation) return;
    std::vector<std::string> lines;
    if (!ReadOptionFile(SystemFilePath(baseName, core::kArchiveUserActivationEnding), lines)) return;
    // Its length follows the archive's fields (a field added since leaves it shorter): not held to a length.
    OptionLineReader in(std::move(lines));
    for (int i = 1; i <= n; ++i) {
        fields[i].CampoAttivoOk_0Ana1Ric_Att[0] = in.Bool();
        fields[i].CampoAttivoOk_0Ana1Ric_Att[1] = in.Bool();
    }
    core::ReportNumberError(in.Failed(), core::ArchiveFileName(baseName, core::kArchiveUserActivationEnding));
}

// Writes the current editor and search flags of the archive's Arita fields, with a message when
// the save fails.
bool SaveLocalFieldActivation(const RecArchivio& archive) {
    if (core::IsQuitRequested()) return false;
    OptionLineWriter out;
    const int n = std::clamp(archive.Arita, 0, MaxArchiveFields);
    for (int i = 1; i <= n; ++i) {
        out.Bool(archive.DatiCampi[i].CampoAttivoOk_0Ana1Ric_Att[0]);
        out.Bool(archive.DatiCampi[i].CampoAttivoOk_0Ana1Ric_Att[1]);
    }
    return core::SaveSettingsText(SystemFilePath(archive.NOME_ARCH7, core::kArchiveUserActivationEnding),
                                  core::JoinSettingsLines(out.Lines()), "Attivazione dei campi non salvata");
}

// The file is "LarCol" plus the number text plus ".DAT", in the system folder.
std::string GetSearchColumnWidthsPath(int number) {
    return platform::FindPathCaseInsensitive(core::BuildSystemFolderPath("LarCol" + core::IntToTextBlankZero(number) +
                                                                         ".DAT"));
}

// Widths and the key are cleared first, so a missing file leaves them at zero and returns false.
// Bad numbers in the widths or the key are reported, and the load still returns true.
bool LoadSearchColumnWidths(int number) {
    if (core::IsQuitRequested()) return false;
    SearchColumnWidths.fill(0);
    SearchColumnLayoutKey = 0;
    const std::string path = GetSearchColumnWidthsPath(number);
    std::vector<std::string> lines;
    if (!ReadOptionFile(path, lines)) return false;
    OptionLineReader in(std::move(lines));
    for (int& width : SearchColumnWidths) width = in.Int();
    bool keyFailed = false;
    // The key may be stored as an integer or as a real in exponent form; either is read.
    SearchColumnLayoutKey = ReadIntOrExponentReal(in.Raw(), keyFailed);
    core::ReportNumberError(in.Failed() || keyFailed, core::GetFileNameOfPath(path));
    return true;
}

bool SaveSearchColumnWidths(int number) {
    if (core::IsQuitRequested()) return false;
    OptionLineWriter out;
    for (int width : SearchColumnWidths) out.Int(width);
    // The key is written as a real, which the load reads back through ReadIntOrExponentReal.
    out.Real(SearchColumnLayoutKey);
    return out.Save(GetSearchColumnWidthsPath(number));
}

namespace {
// Upper-cased names of the files in the archive folder, listed once for a whole refresh.
std::set<std::string> ListArchiveFolderFiles() {
    // Hidden files are listed too. Names are upper-cased so that lookups ignore case.
    std::set<std::string> names;
    const QDir folder(platform::ToQtPath(core::ResolveFolderOrData(core::ArchivesFolder)));
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden)) {
        names.insert(core::UpperCase(platform::FromQtPath(name)));
    }
    return names;
}

// A blank table name never counts as an existing table.
bool TableExists(const std::set<std::string>& files, const INF_CAMPI& field) {
    const std::string table = core::TrimBlanks(field.NFTAB);
    return !table.empty() && files.count(core::UpperCase(core::TableFileName(table))) > 0;
}
}  // namespace

// Checks one field against the disk, stores the result in EsisteTabOk and returns it. A field
// number out of range returns false and changes nothing.
bool CheckFieldTableExists(TINF_CAMPI& fields, int n) {
    if (n < 1 || n > MaxArchiveFields) return false;
    const std::string table = core::TrimBlanks(fields[n].NFTAB);
    fields[n].EsisteTabOk = !table.empty() && core::FileExistsAt(core::TableFilePath(table));
    return fields[n].EsisteTabOk;
}

// One folder listing serves every slot up to MaxArchiveFields, in place of one disk check per
// field.
void RefreshFieldTableFlags(TINF_CAMPI& fields) {
    const std::set<std::string> files = ListArchiveFolderFiles();
    for (int i = 1; i <= MaxArchiveFields; ++i) fields[i].EsisteTabOk = TableExists(files, fields[i]);
}

void RefreshFieldTableFlags(RecArchivio& archive) { RefreshFieldTableFlags(archive.DatiCampi); }

}  // namespace archives
