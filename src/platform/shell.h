#pragma once
// Stand-ins for the Windows shell: opening files, folders and links with the desktop's default
// application, starting an outside program, handing a message to the system mail client.
#include <string>
#include <vector>

namespace platform {

// Opens an existing local file (never an executable) or an http, https or mailto link with the
// desktop's default application. False when the target is refused or cannot be opened.
bool OpenWithShell(const std::string& fileOrLink);
// Shows an existing folder in the desktop's file manager.
bool ExploreFolder(const std::string& folder);
// True when the text is a link that may be opened: http, https or mailto.
bool IsAllowedLink(const std::string& text);

// Starts an outside program detached, with an argument list (never a shell line); in `workingFolder`
// when one is given.
bool StartProgram(const std::string& program, const std::vector<std::string>& arguments,
                  const std::string& workingFolder = {});

// Hands a message to the system mail client (xdg-email), with an optional attachment.
bool OpenMailClient(const std::string& address, const std::string& subject, const std::string& body,
                    const std::string& attachment);

// Tests replace the desktop: every request is recorded instead of carried out.
struct ShellRequest {
    std::string kind;  // "open", "explore", "start", "mail"
    std::string target;
    std::vector<std::string> arguments;
    std::string folder{};  // the working folder of a started program
};
void SetShellTestRecorder(std::vector<ShellRequest>* recorder);

}  // namespace platform
