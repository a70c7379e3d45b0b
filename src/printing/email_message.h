#pragma once
// The message of the e-mail composer and its hand-over to the workstation's mail client: the message
// as the window holds it, the values the mail client gets, the mailto link of the "Shell" way, and the
// report of a hand-over that failed. Texts are Windows-1252, as everywhere in the engines.
#include <string>
#include <string_view>
#include <vector>

#include "platform/shell.h"

namespace printing {

// The hand-over ways, as `EmailHandOverMode` keeps them. "Mail" and "Mapi" both hand the message to
// xdg-email field by field; "Shell" hands it over as one mailto link.
inline constexpr int HandOverMail = 0;
inline constexpr int HandOverShell = 1;
inline constexpr int HandOverMapi = 2;

// A message as the composer holds it: the fields as typed, the body as plain text (lines separated by
// "\n"), the attachment list line by line.
struct ComposedEmail {
    std::string to;
    std::string cc;
    std::string ccn;
    std::string subject;
    std::string body;
    std::vector<std::string> attachmentLines;
};

// The values of a "|"-list of attachments, in order; blank values are left out.
std::vector<std::string> SplitAttachmentList(const std::string& barList);
// The attached files: every line of the list that is not blank, trimmed.
std::vector<std::string> ListedAttachments(const ComposedEmail& email);
// The message the mail client gets: recipients trimmed, a blank body left out.
platform::MailMessage ToMailMessage(const ComposedEmail& email);

// A value percent-encoded for a mailto link (its text as UTF-8): only letters, digits, "-", ".", "_",
// "~" and "@" stay as they are, so no value can end its field or start another.
std::string EncodeMailtoValue(std::string_view text);
// A body line as the link carries it: runs of blanks made one, blanks and control characters cut at
// both ends, the remaining control characters removed, double quotes made apostrophes.
std::string CleanMailtoBodyLine(std::string_view line);
// The "Shell" way's link: "mailto:" + To + "?subject=" + subject, then "&CC=", "&BCC=", "&Body=" (each
// line followed by "%0A") and "&Attach=" (the files joined by "%0A") when they have something.
std::string BuildMailtoLink(const ComposedEmail& email);

// The text of a failed hand-over's error box, "Nell'invio dell'email [...]": what the result means, then
// the client's own reason when it gave one.
std::string MailHandOverErrorText(const platform::MailHandOverResult& result);

// Hands the message to the mail client the chosen way and waits for its verdict behind the wait window
// (with "Annulla"). Every attachment must be an existing file. A failure is reported in an error box;
// true only when the mail client said it has the message. The attached
// files stay where they are: the mail client reads them after the hand-over.
bool SendComposedEmail(const ComposedEmail& email, int way);

}  // namespace printing
