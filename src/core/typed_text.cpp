#include "core/typed_text.h"

#include <QString>
#include <vector>

#include "platform/cp1252.h"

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

}  // namespace core
