#pragma once
// Stand-ins for the Windows shell: opening files, folders and links with the desktop's default
// application, starting an outside program, handing a message to the system mail client.
#include <string>
#include <vector>

namespace platform {

// Opens an existing local file (never an executable) or an http, https or mailto link with the
// desktop's default application (xdg-open, whose verdict is awaited). False when the target is refused,
// or no application could open it (no browser for a link).
bool OpenWithShell(const std::string& fileOrLink);
// Shows an existing folder in the desktop's file manager.
bool ExploreFolder(const std::string& folder);
// True when the text is a link that may be opened: http, https or mailto.
bool IsAllowedLink(const std::string& text);

// Starts an outside program detached, with an argument list (never a shell line); in `workingFolder`
// when one is given.
bool StartProgram(const std::string& program, const std::vector<std::string>& arguments,
                  const std::string& workingFolder = {});

// A message for the system mail client, texts in Windows-1252. Each field is one value: a recipient
// field can only name recipients, and the attachments are exactly the files listed.
struct MailMessage {
    std::string to;
    std::string cc;
    std::string bcc;
    std::string subject;
    std::string body;
    std::vector<std::string> attachments;
};

// The xdg-email arguments of a message, in UTF-8. Every value follows its own option ("--to", "--cc",
// "--bcc", "--subject", "--body", "--attach" once per file), so xdg-email encodes it as that field and
// never reads it as an option, a link or another field; a blank field adds nothing.
std::vector<std::string> MailClientArguments(const MailMessage& message);

// What became of a hand-over: MailHandedOver, MailClientMissing when xdg-email could not be started,
// otherwise xdg-email's exit code (1 bad arguments, 2 a file missing, 3 no mail client, 4 the client
// failed, 5 a file not readable).
inline constexpr int MailHandedOver = 0;
inline constexpr int MailClientMissing = -1;
// Hands the message to the system mail client (xdg-email) and waits for its verdict.
int OpenMailClient(const MailMessage& message);
// Hands a finished mailto link to xdg-email as its only argument; the caller has encoded every value.
// Anything that is not a mailto link is refused as bad arguments.
int OpenMailtoLink(const std::string& link);
// How long a hand-over waits for xdg-email's verdict. A mail client that xdg-email keeps in the
// foreground already holds the message: past the limit it is left running and counts as handed over.
inline constexpr int DefaultMailClientWaitLimit = 5000;
void SetMailClientWaitLimit(int milliseconds);

// Tests replace the desktop: every request is recorded instead of carried out.
struct ShellRequest {
    std::string kind;  // "open", "explore", "start", "mail" (target: the To address), "mailto"
    std::string target;
    std::vector<std::string> arguments;
    std::string folder{};  // the working folder of a started program
};
void SetShellTestRecorder(std::vector<ShellRequest>* recorder);

}  // namespace platform
