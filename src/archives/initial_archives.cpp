#include "archives/initial_archives.h"

#include <QFile>
#include <QFileInfo>

#include "archives/predefined_fields.h"
#include "archives/record_file.h"
#include "archives/structure_files.h"
#include "core/folders.h"
#include "core/paths.h"
#include "platform/file_find.h"
#include "platform/text_file.h"

namespace archives {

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
        INF_CAMPI& f = archive.DatiCampi[++n];
        f.NomeCampo = archive.NomeCampiDef3[p];
        f.InizioCampo = start;
        f.LunghCampo = length;
        GetPredefinedFieldDefaultType(p, kind, f.NUMOK, f.ARRNM);
        f.NFTAB = GetFieldTableName(archive.TipoArc7, f.NomeCampo, "", true);
        f.Colore = GetPredefinedFieldDefaultColourByKind(p, kind);
        f.NumPgVis = GetPredefinedFieldDefaultPageByKind(p, kind);
        start += length;
    }
    archive.Arita = n;
    archive.TP_ARC = GetRecordSizeClass(start - 1);
}

namespace {

bool IsMissingOrEmpty(const std::string& path) {
    return !platform::FileExists(path) || QFileInfo(platform::ToQtPath(path)).size() == 0;
}

bool CreateOne(Tarchivio kind, const std::string& name) {
    RecArchivio archive;
    archive.TipoArc7 = kind;
    archive.NOME_ARCH7 = name;
    const std::string structure = core::BuildPath(core::ArchivesFolder, name + ".A1K");
    const std::string records = core::BuildPath(core::ArchivesFolder, name + ".A1R");
    if (platform::FileExists(structure) || !IsMissingOrEmpty(records)) return true;
    BuildStandardArchiveLayout(archive);
    archive.NUMARCH = static_cast<int>(kind) + 1;
    SetDefaultArchiveOptions(archive);
    archive.DAT.NomeFArchivio7 = GetArchiveDisplayName(archive);
    archive.DAT.NomeElementoArchivio7 = archive.DAT.NomeFArchivio7;
    bool ok = SaveArchiveStructure(name, archive.Arita, archive.TP_ARC, archive.NUMARCH, archive.DatiCampi);
    ok = SavePredefinedFieldNames(archive) && ok;
    ok = SaveSharedArchiveOptions(archive) && ok;
    if (!platform::FileExists(records)) {
        QFile file(platform::ToQtPath(records));
        ok = file.open(QIODevice::WriteOnly) && ok;
    }
    return ok;
}

}  // namespace

bool CreateStandardArchiveSet(const std::string& folder, const std::string& contactsName) {
    const std::string saved = core::ArchivesFolder;
    core::ArchivesFolder = folder;
    bool ok = platform::MakeFolder(core::ResolveFolder(folder));
    if (ok) {
        ok = CreateOne(AClienti7, "CLIENTI") && ok;
        ok = CreateOne(AFornitori7, "FORNITOR") && ok;
        ok = CreateOne(AArticoli78, "ARTICOLI") && ok;
        ok = CreateOne(APersonale78, contactsName.empty() ? std::string("CONTATTI") : contactsName) && ok;
    }
    core::ArchivesFolder = saved;
    return ok;
}

bool EnsureStandardArchives(const std::string& contactsName) {
    const bool archives = CreateStandardArchiveSet(core::ArchivesFolder, contactsName);
    const bool templ = CreateStandardArchiveSet(core::BuildDataFolderPath("Archivi2/"), contactsName);
    return archives && templ;
}

}  // namespace archives
