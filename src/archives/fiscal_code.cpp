#include "archives/fiscal_code.h"

#include "archives/code_checks.h"
#include "core/text_lists.h"

namespace archives {
namespace {

bool IsVowel(char c) { return c == 'A' || c == 'E' || c == 'I' || c == 'O' || c == 'U'; }

// Consonants and vowels of the text upper-cased; every other character (accented letters too) ignored.
void SplitLetters(std::string_view text, std::string& consonants, std::string& vowels) {
    for (char c : text) {
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        if (c < 'A' || c > 'Z') continue;
        (IsVowel(c) ? vowels : consonants) += c;
    }
}

std::string TwoDigits(int n) {
    if (n <= 0) return "00";
    if (n < 10) return "0" + std::to_string(n);
    return std::to_string(n);
}

}  // namespace

std::string FiscalCodeSurnamePart(std::string_view surname) {
    std::string consonants, vowels;
    SplitLetters(surname, consonants, vowels);
    return (consonants + vowels + "XXX").substr(0, 3);
}

std::string FiscalCodeNamePart(std::string_view name) {
    std::string consonants, vowels;
    SplitLetters(name, consonants, vowels);
    if (consonants.size() >= 4) return {consonants[0], consonants[2], consonants[3]};
    return (consonants + vowels + "XXX").substr(0, 3);
}

std::string FiscalCodeDatePart(int day, int month, int year, bool female) {
    static const char kMonthLetters[] = "ABCDEHLMPRST";
    if (day < 1 || day > 31 || month < 1 || month > 12) return "****";
    const int yearDigits = ((year % 100) + 100) % 100;
    return TwoDigits(yearDigits) + kMonthLetters[month - 1] + TwoDigits(female ? day + 40 : day);
}

void ComputeFiscalCode(const std::string& surname, const std::string& name, const std::string& placeCode,
                       int day, int month, int year, bool female, std::string& result) {
    result = FiscalCodeSurnamePart(surname) + FiscalCodeNamePart(name) + FiscalCodeDatePart(day, month, year, female) +
             core::TrimUpper(placeCode);
    // Without a place code the text is short and has no check character: the user sees it is incomplete.
    if (result.size() >= 15) result += ComputeFiscalCodeCheckChar(result);
}

void SplitFullName(const std::string& fullName, std::string& surname, std::string& name) {
    surname = fullName;
    name.clear();
    const std::string trimmed = core::TrimBlanks(fullName);
    if (trimmed.empty()) return;
    // Split the trimmed text, so that a trailing blank does not leave the name empty.
    const size_t blank = trimmed.rfind(' ');
    if (blank == std::string::npos) return;
    surname = core::TrimBlanks(trimmed.substr(0, blank));
    name = core::TrimBlanks(trimmed.substr(blank + 1));
}

}  // namespace archives
