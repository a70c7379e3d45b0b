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

std::string ListOf(const std::vector<char32_t>& characters, bool withLatinForm) {
    std::string list;
    for (char32_t c : characters) {
        if (!list.empty()) list += ", ";
        list += platform::DescribeCharacter(c);
        if (withLatinForm) list += " come \"" + platform::LatinFormOf(c) + "\"";
    }
    return list;
}

}  // namespace

bool TypedTextForRecord(const QString& typed, const std::string& fieldName, RefusedCharacters refused,
                        std::string& text, std::string& notice) {
    notice.clear();
    const platform::Cp1252Conversion c = platform::ConvertToCp1252(typed);
    text.clear();
    // The conversion marks each character without a Latin form with '?', which a record never receives.
    const bool any = !c.refused.empty();
    for (size_t i = 0, k = 0; i < c.text.size(); ++i) {
        const bool mark = any && c.text[i] == '?' && k < c.refusedAt.size() && c.refusedAt[k] == i;
        if (mark)
            ++k;
        else
            text.push_back(c.text[i]);
    }
    if (!fieldName.empty()) notice = "Campo \"" + fieldName + "\": ";
    const std::string head = notice;
    if (any) {
        const bool one = c.refused.size() == 1;
        notice += "l'archivio non pu\xF2 contenere " + std::string(one ? "il carattere " : "i caratteri ") +
                  ListOf(c.refused, false) + ", che non " + (one ? "ha" : "hanno") +
                  " una lettera latina corrispondente";
        notice += refused == RefusedCharacters::RefuseText ? ": il testo non \xE8 stato accettato, scriverlo senza"
                                                           : (one ? ": \xE8 stato tolto" : ": sono stati tolti");
        if (!c.replaced.empty()) notice += ". ";
    }
    if (!c.replaced.empty() && (!any || refused == RefusedCharacters::DropThem))
        notice += std::string(any ? "Inoltre alcune lettere sono scritte"
                                  : "l'archivio non pu\xF2 contenere alcune lettere, scritte") +
                  " con la lettera latina semplice: " + ListOf(c.replaced, true) + ". Il testo registrato \xE8 \"" +
                  text + "\"";
    if (notice == head) notice.clear();
    return !any;
}

bool ImportedTextForRecord(std::string_view bytes, const std::string& source, std::string& text, std::string& notice) {
    notice.clear();
    if (!platform::IsUtf8Text(bytes)) {
        text.assign(bytes);
        return true;
    }
    if (bytes.substr(0, platform::kUtf8ByteOrderMark.size()) == platform::kUtf8ByteOrderMark)
        bytes.remove_prefix(platform::kUtf8ByteOrderMark.size());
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
                 ListOf(c.refused, false) + " (il primo alla riga " + std::to_string(line) + "), che non " +
                 (one ? "ha" : "hanno") + " una lettera latina corrispondente: il file non \xE8 stato letto";
        return false;
    }
    text = c.text;
    if (!c.replaced.empty())
        notice = head + "l'archivio non pu\xF2 contenere alcune lettere, scritte con la lettera latina semplice: " +
                 ListOf(c.replaced, true);
    return true;
}

ImportedFile ReadImportedTextLines(const std::string& path, std::vector<std::string>& lines, std::string& notice) {
    lines.clear();
    notice.clear();
    std::string bytes;
    if (!platform::ReadWholeFile(path, size_t(64) << 20, bytes)) return ImportedFile::Unreadable;
    std::string text;
    if (!ImportedTextForRecord(bytes, "File \"" + GetFileNameOfPath(path) + "\"", text, notice))
        return ImportedFile::Refused;
    platform::SplitTextLines(text, lines);
    return ImportedFile::Read;
}

bool TellImportedFile(ImportedFile read, const std::string& path, const std::string& notice) {
    switch (read) {
    case ImportedFile::Read:
        if (!notice.empty()) ShowWarning(notice);
        return true;
    case ImportedFile::Refused: ReportError(notice); return false;
    case ImportedFile::Unreadable: break;
    }
    ReportError("Lettura non riuscita: " + path);
    return false;
}

}  // namespace core
