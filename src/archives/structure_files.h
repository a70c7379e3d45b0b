#pragma once
// The line files of an archive, named after its base name (NOME_ARCH7):
//   ".A1K"  in ArchivesFolder  the structure (field table)
//   ".NCD"  in ArchivesFolder  the 180 predefined-field names
//   ".DAT"  in ArchivesFolder  options shared by every workstation
//   "_m.Dat" in SysFolder      options of this workstation
//   "_c.Dat" in SysFolder      active-field flags per user (multi-workstation with per-user activation)
// and the search window's "LarCol<n>.DAT" column widths in SysFolder.
#include <string>

#include "archives/archive_model.h"
#include "platform/file_result.h"

namespace archives {

// Every entry 0..240 back to empty texts, zero numbers and all four active flags true.
void ClearFieldDefinitions(TINF_CAMPI& fields);

// True when the file was opened. A missing standard archive ("CLIENTI", "FORNITOR", "ARTICOLI")
// shows "L' archivio <name> non e' su disco".
bool LoadArchiveStructure(const std::string& baseName, int& fieldCount, int& sizeClass, int& archiveNumber,
                          TINF_CAMPI& fields);
// The structure file at `path` read as LoadArchiveStructure reads it, without this workstation's field
// activation: `numbersFailed` tells a number line that held none. False when it could not be read: what
// stands at its name instead of a file is told (as an option file's), unless `failure` takes the cause.
bool ReadArchiveStructureFile(const std::string& path, int& fieldCount, int& sizeClass, int& archiveNumber,
                              TINF_CAMPI& fields, bool& numbersFailed, int attempts = 1,
                              platform::FileResult* failure = nullptr);
// The number the archive's structure file gives it (what names the document archives of its parties and its
// statements), read into `archive.NUMARCH` without its fields or elements: an archive whose load is left for
// later is named as the disk names it. Nothing is told and nothing changes when the file cannot be read (the
// load tells it).
void ReadArchiveNumber(RecArchivio& archive);
// Why the structure file at `path` cannot be an archive's structure, in words for the user ("non
// contiene testo leggibile", ...); empty when it is whole. A file that is missing or cannot be read is
// not judged here (the reader reports it). A file ending right after the field names is whole (older
// versions wrote no more), one ending inside a block of lines is not.
std::string StructureFileDamage(const std::string& path);
// The structure's size class (-1 when the file is damaged), and the record size its records are read
// with (0 when the file is damaged).
int StructureFileSizeClass(const std::string& path);
int StructureFileRecordSize(const std::string& path);
// Keeps one older copy (".Sk0", ".Sk1" or ".Sk2", chosen at random) and writes the file whole, both within
// the command's core::SettingsSave (a set of their own outside one). False after a failure, told naming the
// structure file and the cause.
[[nodiscard]] bool SaveArchiveStructure(const std::string& baseName, int fieldCount, int sizeClass, int archiveNumber,
                          const TINF_CAMPI& fields);
// The two halves of SaveArchiveStructure: the older copy, and the file written whole at `path`.
std::string ArchiveStructurePath(const std::string& baseName);
// One of the archive's files of the archive folder: "CLIENTI" and ".NCD" give the roles' file.
std::string ArchiveFolderFilePath(const std::string& baseName, const char* ending);
// The three names of the older copies.
inline constexpr const char* StructureCopyExtensions[] = {"Sk0", "Sk1", "Sk2"};
// Never from a damaged file: a damaged structure file is not the source of a copy.
void KeepOlderStructureCopy(const std::string& baseName);
bool WriteArchiveStructureFile(const std::string& path, int fieldCount, int sizeClass, int archiveNumber,
                               const TINF_CAMPI& fields);
// A field's information or table name as a file name of its own folder: the last element of a path
// (after "/", "\" or ":"), without control characters; "." and ".." become empty.
std::string SafeFieldFileName(const std::string& name);
// Structure files of older versions kept 15000 + start and 100 x k + length.
void DecodeLegacyFieldLayout(RecArchivio& archive);
void DecodeLegacyFieldLayout(TINF_CAMPI& fields, int count);

void LoadPredefinedFieldNames(RecArchivio& archive);
bool SavePredefinedFieldNames(const RecArchivio& archive);

void SetDefaultArchiveParameters(RecArchivio& archive);
void SetDefaultArchiveOptions(RecArchivio& archive);
void LoadSharedArchiveOptions(RecArchivio& archive);
bool SaveSharedArchiveOptions(RecArchivio& archive);
// Defaults, then the shared ".DAT", then this workstation's "_m.Dat".
void LoadLocalArchiveOptions(RecArchivio& archive);
bool SaveLocalArchiveOptions(const RecArchivio& archive);
bool SaveArchiveOptions(RecArchivio& archive);

void LoadLocalFieldActivation(const std::string& baseName, int fieldCount, TINF_CAMPI& fields);
bool SaveLocalFieldActivation(const RecArchivio& archive);

std::string GetSearchColumnWidthsPath(int number);
bool LoadSearchColumnWidths(int number);
bool SaveSearchColumnWidths(int number);

bool CheckFieldTableExists(TINF_CAMPI& fields, int n);
void RefreshFieldTableFlags(TINF_CAMPI& fields);
void RefreshFieldTableFlags(RecArchivio& archive);

}  // namespace archives
