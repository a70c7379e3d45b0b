#pragma once
// The names of the files that the program writes in one place and reads in another, each spelt once.
// On Linux "BRndkey.DAT" and "BRndkey.dat" are two files: a name spelt one way by its writer and another
// way by a reader (or by the copy that switches companies) sends the data to a file nobody reads. So
// every such name is one constant here, or is built by one routine here, and every path that writes,
// reads, copies, backs up or restores the file takes it from here.
//
// Data folders written by the Windows program may hold other spellings of the same names: the path
// builders of core/paths.h and the platform layer's readers find a file whatever its case
// (platform::FindPathCaseInsensitive), and its writers replace the file of that name whatever its case,
// never adding a second one beside it (platform::WholeFileWriter, ReplaceFile, RecordFile).
//
// A name only one file of one subsystem builds stays a constant or routine of that file (DocArchivePath for the
// document sets, the conservation batch names, the backup's "0-Contenuto.txt"). RenameToFreeName (copies that keep
// existing files) counts another spelling as taken; platform::SetSpellingObserver hears every name answered under
// another spelling, and in a folder the program made itself hears nothing
// (FirstDayTest.EveryFileOfADaysWorkIsReadUnderTheSpellingItWasWrittenWith). The installation's data carry the
// program's spellings ("CLIENTI.A1R"), and the build's copy of the share folder drops files the source no longer
// holds (cmake/prune_share_copy.cmake).
#include <string>
#include <vector>

namespace core {

// ---- Company data and settings
// The company data, in the data folder; the shared copy of the multi-workstation mode, in the archive folder.
inline constexpr const char* kCompanyDataFile = "BRndkey.DAT";
inline constexpr const char* kSharedCompanyDataFile = "BRndkey_Multi.DAT";
// The settings and the last values, in the system folder; their shared lines, in the archive folder.
inline constexpr const char* kSystemSettingsFile = "tbSys.dat";
inline constexpr const char* kSharedSystemSettingsFile = "tbSysMul.dat";
inline constexpr const char* kLastValuesFile = "tbultima.dat";
inline constexpr const char* kSharedLastValuesFile = "tbuMulti.dat";
// The working folders, in the data folder.
inline constexpr const char* kFolderListFile = "3Dir_Sys.dat";
// The installation's mark, in the data folder.
inline constexpr const char* kInstallMarkerFile = "D_Install.txt";
// The list of companies and its options, in the system folder.
inline constexpr const char* kCompanyListFile = "Aziende.Dat";
inline constexpr const char* kCompanyParamsFile = "ParamAziende.Dat";

// ---- Files the workstations of one archive folder share
inline constexpr const char* kSlotFile = "InfoMu.dat";
inline constexpr const char* kNamedLocksFile = "InfoMuCf.dat";
inline constexpr const char* kPresenceFile = "InfoMuPs.dat";
inline constexpr const char* kSlotHoldersFile = "InfoMuTi.dat";

// ---- Archives
// The base names of the three standard archives; every file of an archive is named after its base name.
inline constexpr const char* kClientsArchiveName = "CLIENTI";
inline constexpr const char* kSuppliersArchiveName = "FORNITOR";
inline constexpr const char* kArticlesArchiveName = "ARTICOLI";
inline constexpr const char* kContactsArchiveName = "CONTATTI";  // the contacts' default base name
inline constexpr const char* kStandardArchiveNames[] = {kClientsArchiveName, kSuppliersArchiveName,
                                                        kArticlesArchiveName};
// The endings of an archive's files: records and structure, predefined-field names and shared options in
// the archive folder; this workstation's options and the per-user field activation in the system folder.
inline constexpr const char* kArchiveRecordsEnding = ".A1R";
inline constexpr const char* kArchiveStructureEnding = ".A1K";
inline constexpr const char* kArchiveFieldNamesEnding = ".NCD";
inline constexpr const char* kArchiveSharedOptionsEnding = ".DAT";
inline constexpr const char* kArchiveWorkstationOptionsEnding = "_m.Dat";
inline constexpr const char* kArchiveUserActivationEnding = "_c.Dat";
// The file of an archive: its base name followed by one of the endings above ("CLIENTI.A1R").
std::string ArchiveFileName(const std::string& baseName, const char* ending);

// ---- Per-company files that one installation switches with the company
// The copy of a per-company file that this workstation leaves in a company's folder when it switches to
// another company: the file's own name with the workstation's suffix (GetWorkstationFileSuffix) before
// its extension ("BRndkey.DAT" of workstation 1 -> "BRndkey_01.DAT").
std::string WorkstationCopyName(const std::string& fileName);
// The files of the installation's top folders that belong to the company worked on: what a company switch
// carries out of them and back, and what a backup takes with the archives.
struct CompanySettingsFile {
    enum Kind { CompanyData, Settings, ArchiveOptions } kind;
    std::string name;
    bool dataFolder;  // in the data folder; else in the system folder
};
// In this order: the company data, the settings and the last values, this workstation's options of the
// three standard archives.
const std::vector<CompanySettingsFile>& CompanySettingsFiles();

// ---- Tables, print models, life-cycle records
// A value table of the archive folder (core::TableFilePath): the table's name without folder or extension,
// and ".tab" ("A_Iva" and "A_Iva.tab" -> "A_Iva.tab").
std::string TableFileName(const std::string& tableName);
// A print model: its name and ".Pdp" ("Fattura Def" -> "Fattura Def.Pdp").
inline constexpr const char* kPrintModelExtension = "Pdp";
std::string PrintModelFileName(const std::string& modelName);
// The extension of the life-cycle records of e-invoices, in the year folders.
inline constexpr const char* kLifecycleRecordExtension = "cdx";

// ---- What the backups leave out
// The extension of a file's name, in capitals, without its dot and blanks ("" when it has none).
std::string UpperFileExtension(const std::string& fileName);
// Program files ("EXE", "DLL", "HLP", "INF", "CAP"), the system's "DB" thumbnails, and the program's own
// temporary files and notes, whose names end in "~": every other file of the data folders is backed up,
// whatever its extension. The backup's copy filter, and the check of every file the program takes into
// its folders from the user, are this one rule.
bool IsLeftOutOfBackups(const std::string& fileName);
// Why a file of that name is not taken into the program's folders (the backups would leave it out, and a
// restore would not give it back); empty when it is taken.
std::string FileRefusedAsUnsaved(const std::string& fileName);

}  // namespace core
