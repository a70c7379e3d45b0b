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
// Shows an existing folder in the desktop's file manager; false when it is missing or the desktop showed
// nothing (xdg-open's verdict is awaited, as for a document).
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
// MailWaitStopped when the user stopped waiting (StopMailClientWait), otherwise xdg-email's exit code
// (1 bad arguments, 2 a file missing, 3 no mail client, 4 the client failed, 5 a file not readable).
inline constexpr int MailHandedOver = 0;
inline constexpr int MailClientMissing = -1;
inline constexpr int MailWaitStopped = -2;
struct MailHandOverResult {
    int code = MailHandedOver;
    // The last line the client wrote on its error output (Windows-1252, at most 200 characters): its own
    // reason for a failure.
    std::string reason;
};
// Hands the message to the system mail client (xdg-email) and waits for its verdict, however long it
// takes: only exit code 0 counts as handed over. The wait runs the event loop, so the windows stay alive
// and the wait window's "Annulla" can stop it (StopMailClientWait).
MailHandOverResult OpenMailClient(const MailMessage& message);
// Hands a finished mailto link to xdg-email as its only argument; the caller has encoded every value.
// Anything that is not a mailto link is refused as bad arguments.
MailHandOverResult OpenMailtoLink(const std::string& link);
// Stops the wait under way: the hand-over ends with MailWaitStopped and counts as not done. The client is
// left running with the message it may still show (ending it could lose what the user is writing).
void StopMailClientWait();

// Tests replace the desktop: every request is recorded instead of carried out.
struct ShellRequest {
    std::string kind;  // "open", "explore", "start", "mail" (target: the To address), "mailto"
    std::string target;
    std::vector<std::string> arguments;
    std::string folder{};  // the working folder of a started program
};
void SetShellTestRecorder(std::vector<ShellRequest>* recorder);

}  // namespace platform
