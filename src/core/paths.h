#pragma once
// Every file name of the program is built here from one of the folders and a bare name.
// Folder texts end with "/"; "\" written by Windows installations is accepted everywhere and
// becomes "/" in the paths built.
//
// Texts that start with "." are relative to DataFolder and are resolved only here; a blank folder is DataFolder, and
// a folder written without a root is inside it: nothing is ever resolved against the folder the program was started
// from. The builders also find files whose case differs (platform/file_find.h).
#include <string>
#include <string_view>

namespace core {

bool IsPathSeparator(char c);

// Folders and paths.
std::string JoinToFolder(const std::string& folder, const std::string& name);
std::string BuildProgramFolderPath(const std::string& name);
std::string BuildDataFolderPath(const std::string& name);
std::string BuildSystemFolderPath(const std::string& name);
std::string BuildOthersFolderPath(const std::string& name);
std::string BuildTempFolderPath(const std::string& name);
std::string AddTrailingBackslash(const std::string& folder);
std::string ResolveFolder(const std::string& folder);
std::string ResolveFolderOrData(const std::string& folder);
// A folder text as the user knows the folder in messages: resolved on disk ("." texts), without the final
// separator (".Archivi/" -> "/home/.../Dati/Archivi").
std::string FolderAsShown(const std::string& folder);
std::string BuildPath(const std::string& folder, const std::string& name);
std::string BuildPathOrEmpty(const std::string& folder, const std::string& name);
std::string BuildPathForBareName(const std::string& folder, const std::string& name);
std::string BuildPathWithExtension(const std::string& folder, const std::string& name, const std::string& ext);
std::string JoinSubfolder(const std::string& folder, const std::string& sub);
std::string BuildPdfSubfolderPath(const std::string& folder);
std::string BuildXmlSubfolderPath(const std::string& folder);
std::string BuildDocPdfSubfolderPath(const std::string& folder);
std::string ExistingFolderOrDefault(const std::string& folder, const std::string& defaultFolder);
std::string MakeDataRelativePath(const std::string& path, bool enabled);
std::string ToDataRelativePath(const std::string& path);
std::string GetFolderPart(const std::string& path);
std::string GetFolderOfPath(const std::string& path);
std::string GetFileNameOfPath(const std::string& path);
void WarnIfNotProgramFolder(const std::string& folder);

// File names. Positions are 1-based, 0 meaning none.
int FindExtensionDot(std::string_view name);
std::string GetFileExtension(const std::string& name);
std::string GetFileExtensionOrDefault(const std::string& name, const std::string& defaultExt);
std::string RemoveExtension(const std::string& name);
std::string ChangeExtension(const std::string& name, const std::string& ext);
std::string AddDefaultExtension(const std::string& name, const std::string& ext);
std::string ReplaceExtension(const std::string& name, const std::string& ext);
std::string FileBaseName(const std::string& path);
bool SameFileName(const std::string& a, const std::string& b);
std::string FileTitleFromName(const std::string& path);
std::string MakeXmlViewHtmlPath(const std::string& xmlPath, const std::string& tag);

// File operations.
bool FileExistsAt(const std::string& path);
bool FolderExistsAt(const std::string& path);
void DeleteFileIfExists(const std::string& name);
bool RenameFileReplacing(const std::string& oldName, const std::string& newName);
bool RenameToExtension(const std::string& name, const std::string& ext);
void CopyTextFile(const std::string& source, const std::string& dest);
long long FileSizeByName(const std::string& name);
// Last-write time as days since 30/12/1899 (the program's date-time numbers), 0 when none.
double FileDateByName(const std::string& name);
std::string FindFirstMatchingFileName(const std::string& pattern, const std::string& defaultName);
std::string GetErrorListPath();
void AppendLineToFile(const std::string& text, const std::string& fileName, bool withDate);
void AppendToErrorList(const std::string& text);

}  // namespace core
