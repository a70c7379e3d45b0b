/*
 * Creates the four standard archives (clients, suppliers, articles, contacts) in a folder, each
 * laid out with the predefined fields of its kind. BuildStandardArchiveLayout fills the field
 * table from the per-kind defaults. CreateOne writes whichever of the records, field names, shared
 * options and structure files are missing. CreateStandardArchiveSet points core::ArchivesFolder at
 * the target folder while it works, so that paths built from it lead there, and restores it
 * afterwards. EnsureStandardArchives does this for the archives folder and for "Archivi2/" under
 * the data folder.
 */
#include "archives/initial_archives.h"

#include <QFileInfo>

#include "archives/predefined_fields.h"
#include "archives/field_help.h"
#include "archives/record_file.h"
#include "archives/structure_files.h"
#include "core/file_names.h"
#include "core/folders.h"
#include "core/paths.h"
#include "platform/whole_file.h"
#include "platform/file_find.h"
#include "platform/text_file.h"

namespace archives {

// Fields are laid end to end from position 1, in the order of the kind's predefined list. A field
// with no default length, or one that would end past MaxRecordTextLength, is left out, and the
// next field takes its number and its start, so n can fall behind p. For example, lengths 30, 0
// and 20 give field 1 at 1-30 and field 2 at 31-50, with start ending at 51. The loop also stops
// at MaxArchiveFields.
void BuildStandardArchiveLayout(RecArchivio& archive) {
    ClearFieldDefinitions(archive.DatiCampi);
    archive.DAT.TipoArchArticoliOk = archive.TipoArc7 == AArticoli78;
    const Tarchivio kind = GetEffectiveArchiveKind(archive);
    SetDefaultPredefinedFieldNames(archive);
    int n = 0;
    int start = 1;
    for (int p = 1; p <= GetPredefinedFieldCountByKind(kind) && n < MaxArchiveFields; ++p) {
        const int length = GetPredefinedFieldDefaultLengthByKind(p, kind);
        if (length <= 0 || start - 1 + length > MaxRecordTextLength) continue;
        // The pre-increment fills DatiCampi from index 1, and this code leaves index 0 unused.
        INF_CAMPI& f = archive.DatiCampi[++n];
        f.NomeCampo = archive.NomeCampiDef3[p];
        f.InizioCampo = start;
        f.LunghCampo = length;
        GetPredefinedFieldDefaultType(p, kind, f.NUMOK, f.ARRNM);
        f.NFTAB = GetFieldTableName(archive.TipoArc7, f.NomeCampo, "", true);
        f.Colore = GetPredefinedFieldDefaultColourByKind(p, kind);
        f.NumPgVis = GetPredefinedFieldDefaultPageByKind(p, kind);
        f.LHELP = StandardFieldHelp(kind, p);
        start += length;
    }
    // Arita is the number of fields kept. The size class comes from the last position used, start
    // - 1 (50 in the example above).
    archive.Arita = n;
    archive.TP_ARC = GetRecordSizeClass(start - 1);
}

namespace {

// A records file of zero bytes is treated like one that is missing, which is also the state of a
// freshly created archive. The fuller check in CreateOne then decides whether anything is lacking.
bool IsMissingOrEmpty(const std::string& path) {
    return !platform::FileExists(path) || QFileInfo(platform::ToQtPath(path)).size() == 0;
}

// The clients archive is number 1: invoice files are named after it ("FT_18A1.KEY").
int StandardArchiveNumber(Tarchivio kind) {
    switch (kind) {
        case AClienti7: return 1;
        case AFornitori7: return 2;
        case AArticoli78: return 3;
        default: return 4;
    }
}

// The archive's files are written whole one by one, the structure file last: an archive has its
// structure only once its other files are there, and a creation stopped before that is made again
// whole by the next start (which still finds no structure and no records). An archive left with its
// structure but not the rest (by an older program stopped in the middle) gets what it lacks.
bool CreateOne(Tarchivio kind, const std::string& name) {
    RecArchivio archive;
    archive.TipoArc7 = kind;
    archive.NOME_ARCH7 = name;
    const auto path = [&name](const char* ending) {
        return core::BuildPath(core::ArchivesFolder, core::ArchiveFileName(name, ending));
    };
    const std::string structure = path(core::kArchiveStructureEnding);
    const std::string records = path(core::kArchiveRecordsEnding);
    const std::string names = path(core::kArchiveFieldNamesEnding);
    const std::string options = path(core::kArchiveSharedOptionsEnding);
    // An archive that holds records is never touched.
    if (!IsMissingOrEmpty(records)) return true;
    // With no records, an archive that already has all four files is complete. Otherwise the
    // layout is built, and only the files that are missing are written.
    const bool hasStructure = platform::FileExists(structure);
    if (hasStructure && platform::FileExists(records) && platform::FileExists(names) && platform::FileExists(options))
        return true;
    BuildStandardArchiveLayout(archive);
    archive.NUMARCH = StandardArchiveNumber(kind);
    SetDefaultArchiveOptions(archive);
    archive.DAT.NomeFArchivio7 = GetArchiveDisplayName(archive);
    archive.DAT.NomeElementoArchivio7 = archive.DAT.NomeFArchivio7;
    // Each step runs only after the previous one succeeded, so any failure leaves the structure
    // unwritten and the next start tries again. The records file is created empty.
    bool ok = platform::FileExists(records) || platform::SaveWholeFile(records, {});
    ok = ok && (platform::FileExists(names) || SavePredefinedFieldNames(archive));
    ok = ok && (platform::FileExists(options) || SaveSharedArchiveOptions(archive));
    ok = ok && (hasStructure || SaveArchiveStructure(name, archive.Arita, archive.TP_ARC, archive.NUMARCH,
                                                      archive.DatiCampi));
    return ok;
}

}  // namespace

// CreateOne comes first in each "&&", so every archive is still attempted after an earlier
// failure. If the folder cannot be made, none is tried. An empty contactsName takes the default
// contacts archive name. ArchivesFolder is restored on every path.
bool CreateStandardArchiveSet(const std::string& folder, const std::string& contactsName) {
    const std::string saved = core::ArchivesFolder;
    core::ArchivesFolder = folder;
    bool ok = platform::MakeFolder(core::ResolveFolder(folder));
    if (ok) {
        ok = CreateOne(AClienti7, core::kClientsArchiveName) && ok;
        ok = CreateOne(AFornitori7, core::kSuppliersArchiveName) && ok;
        ok = CreateOne(AArticoli78, core::kArticlesArchiveName) && ok;
        const std::string contacts = contactsName.empty() ? std::string(core::kContactsArchiveName) : contactsName;
        ok = CreateOne(APersonale78, contacts) && ok;
    }
    core::ArchivesFolder = saved;
    return ok;
}

// Both sets are always attempted. The result is true only when both succeeded.
bool EnsureStandardArchives(const std::string& contactsName) {
    const bool archives = CreateStandardArchiveSet(core::ArchivesFolder, contactsName);
    const bool templ = CreateStandardArchiveSet(core::BuildDataFolderPath("Archivi2/"), contactsName);
    return archives && templ;
}

}  // namespace archives
