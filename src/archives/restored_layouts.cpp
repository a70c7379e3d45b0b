#include "archives/restored_layouts.h"

#include <algorithm>
#include <array>
#include <memory>
#include <utility>

#include "archives/field_references.h"
#include "archives/option_lines.h"
#include "archives/predefined_fields.h"
#include "archives/structure_files.h"
#include "core/file_names.h"
#include "core/folders.h"
#include "core/messages.h"
#include "core/paths.h"
#include "core/sha256.h"
#include "core/text_lists.h"
#include "platform/file_find.h"
#include "platform/file_result.h"
#include "platform/text_file.h"
#include "platform/whole_file.h"

namespace archives {

namespace {

constexpr const char* kNoteEnding = ".A1K.ripristino~";
constexpr const char* kNoteHeader = "Campi prima del ripristino";
constexpr size_t kShaLength = 64;

// The folders holding files of places that name an archive's fields, each by the letter its note gives
// it: the note names them so, and the load finds them where this installation keeps them.
struct PlaceFolder {
    char kind;
    std::string folder;
};
std::array<PlaceFolder, 3> PlaceFolders() {
    return {{{'A', core::ResolveFolderOrData(core::ArchivesFolder)}, {'D', core::DataFolder}, {'S', core::SysFolder}}};
}

struct FieldPlace {
    std::string name;
    int start = 0;
    int length = 0;
};

struct LayoutNote {
    std::string structureSha;          // the structure file as the restore put it back
    std::vector<FieldPlace> fields;    // what the places left behind name: the layout in use before
    std::vector<std::pair<char, std::string>> cameBack;  // the files the restore put back, by folder
};

std::string NotePath(const std::string& baseName) { return ArchiveFolderFilePath(baseName, kNoteEnding); }

bool SameFolder(std::string_view a, const std::string& b) { return PlaceFileKey(std::string(a), "") == PlaceFileKey(b, ""); }

bool EndsWithNoCase(std::string_view text, std::string_view ending) {
    return text.size() > ending.size() &&
           core::UpperCase(text.substr(text.size() - ending.size())) == core::UpperCase(ending);
}

// The layout of a structure file that is whole; false for one that is missing, damaged or holds a number
// line without its number.
bool ReadLayout(const std::string& path, std::vector<FieldPlace>& layout, std::unique_ptr<TINF_CAMPI>* kept = nullptr) {
    if (!platform::FileExists(path) || !StructureFileDamage(path).empty()) return false;
    auto fields = std::make_unique<TINF_CAMPI>();
    int count = 0, sizeClass = 0, number = 0;
    bool numbersFailed = false;
    if (!ReadArchiveStructureFile(path, count, sizeClass, number, *fields, numbersFailed) || numbersFailed) return false;
    DecodeLegacyFieldLayout(*fields, count);
    layout.clear();
    for (int i = 1; i <= count; ++i) {
        const INF_CAMPI& f = (*fields)[size_t(i)];
        layout.push_back({f.NomeCampo, f.InizioCampo, f.LunghCampo});
    }
    if (kept) *kept = std::move(fields);
    return true;
}

// An archive holding `layout`, as the places that name its fields saw it; `like` gives its kind, parameters
// and roles (the roles' file as it now is: the one of the layout when the restore left it).
std::unique_ptr<RecArchivio> ArchiveOfLayout(const std::vector<FieldPlace>& layout, const RecArchivio* like) {
    auto archive = std::make_unique<RecArchivio>();
    archive->Arita = int(layout.size());
    for (size_t i = 0; i < layout.size(); ++i) {
        INF_CAMPI& f = archive->DatiCampi[i + 1];
        f.NomeCampo = layout[i].name;
        f.InizioCampo = layout[i].start;
        f.LunghCampo = layout[i].length;
    }
    if (like) {
        archive->TipoArc7 = like->TipoArc7;
        archive->NOME_ARCH7 = like->NOME_ARCH7;
        archive->DAT = like->DAT;
        archive->NomeCampiDef3 = like->NomeCampiDef3;
        RebuildPredefinedFieldMap(*archive);
    }
    return archive;
}

std::string NoteText(const LayoutNote& note) {
    OptionLineWriter out;
    out.Raw(kNoteHeader);
    out.Raw(note.structureSha);
    out.Int(static_cast<long long>(note.fields.size()));
    for (const FieldPlace& f : note.fields) {
        out.Text(f.name);
        out.Int(f.start);
        out.Int(f.length);
    }
    out.Int(static_cast<long long>(note.cameBack.size()));
    for (const auto& [kind, name] : note.cameBack) {
        out.Raw(std::string(1, kind));
        out.Raw(name);
    }
    std::string text;
    for (const std::string& line : out.Lines()) text += line + "\r\n";
    return text;
}

// The note whole, or false: every count checked against the lines there before it is used.
bool ReadNote(const std::string& path, LayoutNote& note) {
    std::vector<std::string> lines;
    if (!ReadOptionFile(path, lines) || lines.empty() || lines[0] != kNoteHeader) return false;
    OptionLineReader in(std::move(lines));
    in.Skip();
    note.structureSha = in.Raw();
    const int fields = in.Int();
    if (note.structureSha.size() != kShaLength || fields < 1 || fields > MaxArchiveFields ||
        in.LinesLeft() < 3 * size_t(fields))
        return false;
    note.fields.resize(size_t(fields));
    for (FieldPlace& f : note.fields) {
        f.name = in.Text();
        f.start = in.Int();
        f.length = in.Int();
        if (f.name.empty() || f.start < 1 || f.length < 1) return false;
    }
    const int files = in.Int();
    if (files < 0 || in.LinesLeft() != 2 * size_t(files)) return false;
    note.cameBack.resize(size_t(files));
    for (auto& [kind, name] : note.cameBack) {
        const std::string letter = in.Raw();
        name = in.Raw();
        if (letter.size() != 1 || std::string_view("ADS").find(letter[0]) == std::string_view::npos || name.empty())
            return false;
        kind = letter[0];
    }
    return !in.Failed();
}

// The note of one archive whose structure file `source` is restored; false when none is needed.
bool NoteOfRestoredStructure(const std::string& baseName, const std::string& source,
                             const std::vector<std::pair<char, std::string>>& cameBack, LayoutNote& note) {
    std::vector<FieldPlace> restoredLayout;
    std::unique_ptr<TINF_CAMPI> restored;
    platform::FileResult failure;
    if (!ReadLayout(source, restoredLayout, &restored) || !core::FileSha256Hex(source, note.structureSha, failure))
        return false;
    // An earlier restore whose archive was never loaded since left its places on the layout its note
    // keeps: they stay on it, and what either restore put back is left as it came.
    const std::string pending = platform::FindPathCaseInsensitive(NotePath(baseName));
    LayoutNote earlier;
    const bool carried = platform::FileExists(pending) && ReadNote(pending, earlier);
    if (carried) {
        note.fields = std::move(earlier.fields);
        note.cameBack = std::move(earlier.cameBack);
    } else if (!ReadLayout(platform::FindPathCaseInsensitive(ArchiveStructurePath(baseName)), note.fields)) {
        return false;  // no sound layout in use: nothing is known to follow from
    }
    if (!carried &&
        !ChangesFields(LayoutChange(*ArchiveOfLayout(note.fields, nullptr), *restored, int(restoredLayout.size()))))
        return false;
    note.cameBack.insert(note.cameBack.end(), cameBack.begin(), cameBack.end());
    return true;
}

}  // namespace

std::vector<RestoredLayoutNote> RestoredLayoutNotes(const std::vector<RestoredFile>& files) {
    const std::array<PlaceFolder, 3> folders = PlaceFolders();
    const std::string& archiveFolder = folders[0].folder;
    std::vector<std::pair<char, std::string>> cameBack;
    for (const RestoredFile& f : files) {
        const auto folder = std::find_if(folders.begin(), folders.end(),
                                         [&](const PlaceFolder& p) { return SameFolder(f.folder, p.folder); });
        if (folder != folders.end()) cameBack.emplace_back(folder->kind, std::string(f.name));
    }
    std::vector<RestoredLayoutNote> notes;
    for (const RestoredFile& f : files) {
        if (!SameFolder(f.folder, archiveFolder) || !EndsWithNoCase(f.name, core::kArchiveStructureEnding)) continue;
        const std::string baseName(f.name.substr(0, f.name.size() - std::string_view(core::kArchiveStructureEnding).size()));
        LayoutNote note;
        if (!NoteOfRestoredStructure(baseName, std::string(f.source), cameBack, note)) continue;
        notes.push_back({std::string(f.folder), core::ArchiveFileName(baseName, kNoteEnding), NoteText(note)});
    }
    return notes;
}

void FollowLayoutLeftByRestore(RecArchivio& archive) {
    const std::string path = platform::FindPathCaseInsensitive(NotePath(archive.NOME_ARCH7));
    if (!platform::FileExists(path)) return;
    LayoutNote note;
    const bool read = ReadNote(path, note);
    std::string sha;
    platform::FileResult failure;
    const bool current =
        read && core::FileSha256Hex(platform::FindPathCaseInsensitive(ArchiveStructurePath(archive.NOME_ARCH7)), sha,
                                    failure) &&
        sha == note.structureSha;
    // Gone before anything follows it: a slot or a width moved a second time would print or show
    // another field.
    platform::FileResult removed = platform::RemoveFile(path);
    if (removed) removed = platform::SyncFolder(core::GetFolderOfPath(path));
    const std::string notFollowed = "Dopo il ripristino dell'archivio " + GetArchiveDisplayName(archive) +
                                    " i riferimenti ai suoi campi non sono stati aggiornati: ";
    if (!removed) {
        core::ReportError(notFollowed + removed.Text());
        return;
    }
    if (!read || !current) {
        core::ReportError(notFollowed + "la nota " + core::GetFileNameOfPath(path) +
                          (read ? " non corrisponde alla struttura dell'archivio" : " non si legge"));
        return;
    }
    FieldChange change = LayoutChange(*ArchiveOfLayout(note.fields, &archive), archive.DatiCampi, archive.Arita);
    const std::array<PlaceFolder, 3> folders = PlaceFolders();
    for (const auto& [kind, name] : note.cameBack) {
        const auto folder = std::find_if(folders.begin(), folders.end(), [k = kind](const PlaceFolder& p) { return p.kind == k; });
        change.cameWithLayout.push_back(PlaceFileKey(folder->folder, name));
    }
    std::sort(change.cameWithLayout.begin(), change.cameWithLayout.end());
    FollowFieldChange(archive, change);
}

}  // namespace archives
