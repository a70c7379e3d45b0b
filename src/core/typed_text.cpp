/*
 * Turns text typed in the interface, or read from an imported file, into Windows-1252 text that a
 * record can hold, and writes an Italian notice about what was changed or refused.
 * ConvertTypedText does the work for typed fields: it drops the characters that the platform
 * conversion marked as having no Latin form, and it finds the reserved list separators.
 * RefusedCharacters then decides whether such characters are removed or whether the whole text is
 * refused; the return is false in both cases. Imported files go through ImportedTextForRecord
 * instead, which refuses the whole file on any such character. TellImportedFile shows the notice
 * that results.
 */
#include "core/typed_text.h"

#include <QString>
#include <algorithm>
#include <vector>

#include "core/messages.h"
#include "core/paths.h"
#include "platform/cp1252.h"
#include "platform/text_file.h"
#include "platform/whole_file.h"

namespace core {

namespace {

std::string ListOf(const std::vector<char32_t>& characters, bool withLatinForm, TextRule rule) {
    std::string list;
    for (char32_t c : characters) {
        if (!list.empty()) list += ", ";
        // A character the code page holds is shown as it is ("\xB2"), any other described in words.
        const unsigned char b = platform::UnicodeToCp1252(c);
        // A byte other than '?' means the code page holds the character, so it can be shown as
        // itself.
        list += b != '?' ? "\"" + std::string(1, char(b)) + "\"" : platform::DescribeCharacter(c);
        if (withLatinForm)
            list += " come \"" +
                    (rule == TextRule::BasicLatin ? platform::BasicLatinFormOf(c) : platform::LatinFormOf(c)) + "\"";
    }
    return list;
}

// The reserved characters of a list, in double quotes: "~", "|".
std::string ListOfReserved(const std::string& characters) {
    std::string list;
    for (char c : characters) {
        if (!list.empty()) list += ", ";
        list += "\"" + std::string(1, c) + "\"";
    }
    return list;
}

// The work of the typed-text routines; `quoteText` ends the notice of replaced letters with the text as
// recorded (a single line, which the user reads at a glance).
bool ConvertTypedText(const QString& typed, const std::string& fieldName, RefusedCharacters refused,
                      std::string_view reserved, bool quoteText, std::string& text, std::string& notice,
                      TextRule rule = TextRule::CodePage) {
    notice.clear();
    const bool basic = rule == TextRule::BasicLatin;
    const platform::Cp1252Conversion c =
        basic ? platform::ConvertToBasicLatin(typed) : platform::ConvertToCp1252(typed);
    // What cannot hold the characters: the record, or the e-invoice's field.
    const std::string holder =
        basic ? "la fattura elettronica non ammette in questo campo" : "l'archivio non pu\xF2 contenere";
    text.clear();
    // The conversion marks each character without a Latin form with '?', which a record never receives.
    const bool any = !c.refused.empty();
    std::string found;
    for (size_t i = 0, k = 0; i < c.text.size(); ++i) {
        const char ch = c.text[i];
        // k advances through refusedAt together with i, so the positions must be listed in
        // ascending order. A '?' typed by the user sits at no listed position and is kept.
        if (any && ch == '?' && k < c.refusedAt.size() && c.refusedAt[k] == i) {
            ++k;
        } else if (reserved.find(ch) != std::string_view::npos) {
            // Kept as the blank the record would have made of it, so that the words it stood between stay apart.
            if (found.find(ch) == std::string::npos) found.push_back(ch);
            // With RefuseText the separator is simply left out, because the text will be refused
            // anyway.
            if (refused == RefusedCharacters::DropThem) text.push_back(' ');
        } else {
            text.push_back(ch);
        }
    }
    const bool bad = any || !found.empty();
    if (!fieldName.empty()) notice = "Campo \"" + fieldName + "\": ";
    const std::string head = notice;
    const bool dropped = refused == RefusedCharacters::DropThem;
    if (any) {
        const bool one = c.refused.size() == 1;
        notice += holder + " " + std::string(one ? "il carattere " : "i caratteri ") + ListOf(c.refused, false, rule) +
                  ", che non " + (one ? "ha" : "hanno") + " una lettera latina " + (basic ? "semplice " : "") +
                  "corrispondente";
        if (dropped) notice += one ? ": \xE8 stato tolto" : ": sono stati tolti";
    }
    if (!found.empty()) {
        const bool one = found.size() == 1;
        if (any) notice += "; ";
        notice += std::string(one ? "il carattere " : "i caratteri ") + ListOfReserved(found) +
                  (one ? " separa" : " separano") + " i testi nell'archivio e non pu\xF2 farne parte";
        if (dropped) notice += one ? ": \xE8 scritto come uno spazio" : ": sono scritti come spazi";
    }
    if (bad && !dropped) notice += ": il testo non \xE8 stato accettato, scriverlo senza";
    // Replaced letters are mentioned only when the text is kept: either it was accepted, or the
    // bad characters were dropped and the rest recorded.
    if (!c.replaced.empty() && (!bad || refused == RefusedCharacters::DropThem)) {
        notice += std::string(bad ? ". Inoltre alcune lettere sono scritte" : holder + " alcune lettere, scritte") +
                  " con la lettera latina semplice: " + ListOf(c.replaced, true, rule);
        if (quoteText)
            notice += std::string(basic ? ". Il testo scritto \xE8 \"" : ". Il testo registrato \xE8 \"") + text + "\"";
    }
    // A notice that holds only the field prefix has nothing to report and becomes empty.
    if (notice == head) notice.clear();
    // For example, "a|b" with "|" reserved and DropThem gives the text "a b", a notice about "|",
    // and false; the caller can still use the text.
    return !bad;
}

}  // namespace

bool TypedTextForRecord(const QString& typed, const std::string& fieldName, RefusedCharacters refused,
                        std::string& text, std::string& notice, std::string_view reserved, TextRule rule) {
    return ConvertTypedText(typed, fieldName, refused, reserved, true, text, notice, rule);
}

bool TypedTextNeedsCheck(const QString& typed, std::string_view reserved) {
    if (!platform::IsCp1252Text(typed)) return true;
    // A quick test for whether the conversion needs to run at all: it does when there is a
    // character outside the code page or any reserved character.
    return std::any_of(reserved.begin(), reserved.end(), [&typed](char c) { return typed.contains(QChar(c)); });
}

bool TypedLinesForRecord(const QString& typed, const std::string& fieldName, RefusedCharacters refused,
                         std::string_view reserved, std::vector<std::string>& lines, std::string& notice) {
    lines.clear();
    std::string text;
    const bool accepted = ConvertTypedText(typed, fieldName, refused, reserved, false, text, notice);
    // A text refused under RefuseText, or an empty text, yields no lines.
    if ((!accepted && refused == RefusedCharacters::RefuseText) || text.empty()) return accepted;
    for (size_t start = 0;;) {
        const size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // For example, "a\r\nb\n" gives "a", "b" and a final empty line, because the last newline
        // starts another line.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return accepted;
}

bool ImportedTextForRecord(std::string_view bytes, const std::string& source, std::string& text, std::string& notice) {
    notice.clear();
    if (!platform::IsUtf8Text(bytes)) {
        // Bytes that are not valid UTF-8 are taken as already being in the code page, unconverted
        // and without a notice.
        text.assign(bytes);
        return true;
    }
    bytes = platform::WithoutUtf8ByteOrderMark(bytes);
    const platform::Cp1252Conversion c =
        platform::ConvertToCp1252(QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())));
    const std::string head = source.empty() ? std::string() : source + ": ";
    if (!c.refused.empty()) {
        text.clear();
        const size_t at = c.refusedAt.empty() ? 0 : c.refusedAt.front();
        const auto line =
            1 + std::count(c.text.begin(), c.text.begin() + std::ptrdiff_t(std::min(at, c.text.size())), '\n');
        const bool one = c.refused.size() == 1;
        notice = head + "l'archivio non pu\xF2 contenere " + (one ? "il carattere " : "i caratteri ") +
                 ListOf(c.refused, false, TextRule::CodePage) + " (il primo alla riga " + std::to_string(line) +
                 "), che non " + (one ? "ha" : "hanno") +
                 " una lettera latina corrispondente: il file non \xE8 stato letto";
        return false;
    }
    text = c.text;
    if (!c.replaced.empty())
        notice = head + "l'archivio non pu\xF2 contenere alcune lettere, scritte con la lettera latina semplice: " +
                 ListOf(c.replaced, true, TextRule::CodePage);
    return true;
}

ImportedFile ReadImportedTextLines(const std::string& path, std::vector<std::string>& lines, std::string& notice) {
    lines.clear();
    notice.clear();
    std::string bytes;
    // The cap passed to ReadWholeFile is 64 << 20 = 67,108,864 bytes. A failed read gives
    // Unreadable with no notice.
    if (!platform::ReadWholeFile(path, size_t(64) << 20, bytes)) return ImportedFile::Unreadable;
    std::string text;
    // The source label puts the file name at the start of every notice.
    if (!ImportedTextForRecord(bytes, "File \"" + GetFileNameOfPath(path) + "\"", text, notice))
        return ImportedFile::Refused;
    platform::SplitTextLines(text, lines);
    return ImportedFile::Read;
}

bool TellImportedFile(ImportedFile read, const std::string& path, const std::string& notice) {
    switch (read) {
    case ImportedFile::Read:
        // A file read with replaced letters gives only a warning and still counts as read.
        if (!notice.empty()) ShowWarning(notice);
        return true;
    case ImportedFile::Refused: ReportError(notice); return false;
    case ImportedFile::Unreadable: break;
    }
    // Unreadable has no notice of its own, so the message names the path.
    ReportError("Lettura non riuscita: " + path);
    return false;
}

}  // namespace core
