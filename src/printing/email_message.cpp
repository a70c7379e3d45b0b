/*
 * Turns a composed message into what the workstation's mail client receives, and hands it over.
 * SendComposedEmail first resolves every listed attachment to an existing path. It then either
 * builds one mailto link (BuildMailtoLink, which percent-encodes each value through
 * EncodeMailtoValue and cleans each body line) or fills a platform::MailMessage (ToMailMessage). A
 * result other than MailHandedOver is reported through MailHandOverErrorText. Both ways take the
 * attachments from ListedAttachments, so blank lines of the list never reach the client.
 */
#include "printing/email_message.h"

#include "core/messages.h"
#include "core/text_lists.h"
#include "platform/cp1252.h"
#include "platform/file_find.h"

namespace printing {

namespace {

// The body's lines; a final line break does not start another line, and an empty body has none.
std::vector<std::string> BodyLines(const std::string& body) {
    // Example: "a\r\nb\n" gives "a" and "b". After the last "\n", start equals the size, so the
    // loop ends without an empty third line. An empty line in the middle, as in "a\n\nb", is kept
    // as an empty entry.
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < body.size()) {
        const size_t end = body.find('\n', start);
        std::string line = body.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // Only one trailing carriage return is dropped, so CRLF and LF bodies give the same lines.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

// Each value is encoded on its own and the "%0A" separator is added afterwards, so the separator's
// "%" is not encoded a second time into "%25".
std::string JoinEncoded(const std::vector<std::string>& values) {
    std::string out;
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0) out += "%0A";
        out += EncodeMailtoValue(values[i]);
    }
    return out;
}

}  // namespace

// Values are trimmed before the blank test, so a field of only blanks is dropped. An empty list
// gives no files.
std::vector<std::string> SplitAttachmentList(const std::string& barList) {
    std::vector<std::string> files;
    std::string rest = barList;
    while (!rest.empty()) {
        std::string value = core::TrimBlanks(core::PopBarField(rest));
        if (!value.empty()) files.push_back(std::move(value));
    }
    return files;
}

// Order is kept and lines are trimmed, but duplicates stay.
std::vector<std::string> ListedAttachments(const ComposedEmail& email) {
    std::vector<std::string> files;
    for (const std::string& line : email.attachmentLines) {
        std::string file = core::TrimBlanks(line);
        if (!file.empty()) files.push_back(std::move(file));
    }
    return files;
}

// The composer's ccn becomes the message's bcc. The subject is passed untrimmed, and a blank body
// leaves message.body as the MailMessage default.
platform::MailMessage ToMailMessage(const ComposedEmail& email) {
    platform::MailMessage message;
    message.to = core::TrimBlanks(email.to);
    message.cc = core::TrimBlanks(email.cc);
    message.bcc = core::TrimBlanks(email.ccn);
    message.subject = email.subject;
    if (!core::IsBlank(email.body)) message.body = email.body;
    message.attachments = ListedAttachments(email);
    return message;
}

// Example: a blank becomes "%20", "&" becomes "%26" and "?" becomes "%3F". Bytes of 0x80 and
// above, which come from the UTF-8 conversion of accented letters, are encoded byte by byte. The
// reserve covers the worst case of three characters per byte.
std::string EncodeMailtoValue(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const std::string utf8 = platform::Cp1252ToUtf8(text);
    std::string out;
    out.reserve(utf8.size() * 3);
    for (unsigned char c : utf8) {
        const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                          c == '.' || c == '_' || c == '~' || c == '@';
        if (keep) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // c is unsigned, so c >> 4 and c & 15 are both 0..15 and always index a hex digit.
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string CleanMailtoBodyLine(std::string_view line) {
    return core::ReplaceChar(core::RemoveControlChars(core::TrimBlanks(core::CollapseSpaces(line))), '"', '\'');
}

// To and "?subject=" are always written, even when empty, so every later field can start with "&".
std::string BuildMailtoLink(const ComposedEmail& email) {
    std::string link = "mailto:" + EncodeMailtoValue(core::TrimBlanks(email.to)) + "?subject=" +
                       EncodeMailtoValue(email.subject);
    if (!core::IsBlank(email.cc)) link += "&CC=" + EncodeMailtoValue(core::TrimBlanks(email.cc));
    if (!core::IsBlank(email.ccn)) link += "&BCC=" + EncodeMailtoValue(core::TrimBlanks(email.ccn));
    if (!core::IsBlank(email.body)) {
        link += "&Body=";
        // Every body line, the last included, is followed by "%0A". An empty line still adds its
        // "%0A", so blank lines between paragraphs survive.
        for (const std::string& line : BodyLines(email.body)) link += EncodeMailtoValue(CleanMailtoBodyLine(line)) + "%0A";
    }
    const std::vector<std::string> files = ListedAttachments(email);
    if (!files.empty()) link += "&Attach=" + JoinEncoded(files);
    return link;
}

// MailClientMissing and MailWaitStopped come from the platform layer; 1 to 5 are the client's own
// result codes, and any other code is shown with its number.
std::string MailHandOverErrorText(const platform::MailHandOverResult& result) {
    std::string text;
    switch (result.code) {
    case platform::MailClientMissing: text = "Programma xdg-email non trovato"; break;
    case platform::MailWaitStopped: text = "Attesa interrotta: l'email non risulta consegnata"; break;
    case 1: text = "Campi non validi"; break;
    case 2: text = "Allegato non trovato"; break;
    case 3: text = "Nessun programma di posta impostato"; break;
    case 4: text = "Invio Mancato"; break;
    case 5: text = "Errore nell'apertura dell'allegato"; break;
    default:
        text = "il programma di posta ha risposto con un errore (codice " + std::to_string(result.code) + ")";
        break;
    }
    // The client's own words follow ours: they name what is missing on this workstation.
    if (!core::IsBlank(result.reason)) text += ": " + result.reason;
    return "Nell'invio dell'email [" + text + "]";
}

// The check works on a copy, so the caller's email keeps its attachment lines as typed.
bool SendComposedEmail(const ComposedEmail& email, int way) {
    // A missing file is named before anything is handed over: the mail client would refuse the whole
    // message without saying which one.
    ComposedEmail checked = email;
    checked.attachmentLines.clear();
    for (const std::string& file : ListedAttachments(email)) {
        // The error below names the file as listed, not the path the case-insensitive search
        // returned.
        const std::string found = platform::FindPathCaseInsensitive(file);
        if (!platform::FileExists(found)) {
            // This returns before the wait window is shown, so nothing has been handed over.
            core::ReportError("Nell'invio dell'email [Allegato non trovato: " + file + "]");
            return false;
        }
        checked.attachmentLines.push_back(found);
    }
    // Only the client's verdict counts, however long it takes; the user may stop waiting, and the message
    // then counts as not handed over.
    core::ShowWaitWithCancel("Consegna dell'email al programma di posta ...", platform::StopMailClientWait);
    // Every way other than HandOverShell, HandOverMail and HandOverMapi included, goes through
    // OpenMailClient.
    const platform::MailHandOverResult result = way == HandOverShell
                                                    ? platform::OpenMailtoLink(BuildMailtoLink(checked))
                                                    : platform::OpenMailClient(ToMailMessage(checked));
    // The wait window is hidden before the result is judged, so the error box never appears behind
    // it.
    core::HideWait();
    if (result.code == platform::MailHandedOver) return true;
    core::ReportError(MailHandOverErrorText(result));
    return false;
}

}  // namespace printing
