#pragma once
// Handing documents, folders and links to the desktop's default applications (through the platform
// layer), with the user told when nothing took them: a missing file or folder, a link of a kind the
// program never opens, or a desktop with no application for it (no browser, no file manager). Nothing
// here is only written to the error output.
//
// xdg-open's verdict is awaited for folders as for documents; the window kit's OpenWithShell and ExploreFolder call
// these. Messages name a folder as it is on disk (FolderAsShown).
#include <string>

namespace core {

// An http, https or mailto link; any other link is refused with a message. False when nothing opened.
bool OpenLinkOnDesktop(const std::string& link);
// An existing document (never a program) with its default application. False when nothing opened.
bool OpenFileOnDesktop(const std::string& path);
// An existing folder in the file manager ("."-relative texts resolved). False when nothing showed it.
bool ShowFolderOnDesktop(const std::string& folder);

}  // namespace core
