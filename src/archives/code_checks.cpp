/*
 * Checks and formats identifiers. Italian VAT numbers need eleven digits with a check digit and an
 * accepted office code; fiscal codes need sixteen characters ending in a weighted check letter.
 * IBANs are checked with the modulo-97 rule and EAN-8/13 barcodes by their check digit, and
 * program codes carry a leading check letter. The Describe functions return an empty string when
 * no problem is found and an Italian sentence otherwise; the ErrorText functions put a heading
 * before that sentence. Foreign VAT numbers pass through VatNumberPrefix, ForeignVatNumberText and
 * VatCodeWithinCountry, which ReadCountryTaxId combines to split a number into issuing country,
 * nation and bare code. GetRegionOfProvince maps a two-letter province to its region from
 * per-letter tables.
 */
#include "archives/code_checks.h"

#include <QLocale>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/program_values.h"
#include "core/text_lists.h"

namespace archives {
namespace {

// Odd-position values of the fiscal-code check character for A/0 .. Z/25.
constexpr int kOddValues[26] = {1, 0, 5, 7, 9, 13, 15, 17, 19, 21, 2, 4, 18, 20,
                                11, 3, 6, 8, 12, 14, 16, 10, 22, 25, 24, 23};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsUpperLetter(char c) { return c >= 'A' && c <= 'Z'; }
bool IsLetter(char c) { return IsUpperLetter(c) || (c >= 'a' && c <= 'z'); }

// Value 0..25 of a letter or 0..9 of a digit; -1 for any other character.
int CharValue(char c) {
    if (IsUpperLetter(c)) return c - 'A';
    if (IsDigit(c)) return c - '0';
    return -1;
}

// Sum of the fiscal-code weighting over the text (positions from 1); false on a bad character.
bool WeightedSum(std::string_view text, int& sum) {
    sum = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const int v = CharValue(text[i]);
        if (v < 0) return false;
        sum += (i % 2 == 0) ? kOddValues[v] : v;  // i even = odd position
    }
    return true;
}

}  // namespace

namespace {

enum class VatProblem { None, Length, NotDigits, CheckDigit, Office };

// A 13-character text starting with two letters is checked without them. Any other length than 11
// is a length problem before the digits are examined.
VatProblem FindVatProblem(std::string_view text) {
    if (text.size() == 13 && IsLetter(text[0]) && IsLetter(text[1])) text = text.substr(2);
    if (text.size() != 11) return VatProblem::Length;
    int sum = 0;
    for (int i = 0; i < 10; ++i) {
        if (!IsDigit(text[i])) return VatProblem::NotDigits;
        int d = text[i] - '0';
        if (i % 2 == 1) {  // even positions 2, 4, .., 10
            d *= 2;
            // A doubled digit over 9 loses 9, so 7 becomes 14 and then 5.
            if (d > 9) d -= 9;
        }
        sum += d;
    }
    if (!IsDigit(text[10])) return VatProblem::NotDigits;
    // The check digit brings the sum to a multiple of 10: a sum of 37 needs 3, and a sum of 40
    // needs 0.
    if (text[10] - '0' != (10 - sum % 10) % 10) return VatProblem::CheckDigit;
    // The office code is digits 8 to 10 read as a number from 0 to 999.
    const int office = (text[7] - '0') * 100 + (text[8] - '0') * 10 + (text[9] - '0');
    const bool known =
        (office >= 1 && office <= 100) || office == 120 || office == 121 || office == 888 || office == 999;
    return known ? VatProblem::None : VatProblem::Office;
}

}  // namespace

bool CheckVatNumber(std::string_view text) { return FindVatProblem(text) == VatProblem::None; }

// Only the first 15 characters are weighted, and the sum modulo 26 picks the letter; '*' means the
// text is too short or holds a character other than an uppercase letter or a digit.
char ComputeFiscalCodeCheckChar(std::string_view text) {
    if (text.size() < 15) return '*';
    int sum = 0;
    if (!WeightedSum(text.substr(0, 15), sum)) return '*';
    return char('A' + sum % 26);
}

bool CheckFiscalCode(std::string_view text) {
    // No case is changed here, so a lowercase code fails; the Describe functions uppercase first.
    if (text.size() != 16) return false;
    const char check = ComputeFiscalCodeCheckChar(text);
    return check != '*' && text[15] == check;
}

namespace {

// The country prefix ("IT") taken off a VAT number typed with it.
std::string WithoutCountryPrefix(std::string text) {
    if (text.size() == 13 && IsLetter(text[0]) && IsLetter(text[1])) text.erase(0, 2);
    return text;
}

}  // namespace

std::string DescribeVatNumberProblem(std::string_view code) {
    // Spaces are removed and letters uppercased before the prefix is taken off, so "it 0123..." is
    // read like "IT0123...".
    const std::string digits = WithoutCountryPrefix(core::UpperText(core::RemoveSpaces(std::string(code))));
    if (digits.empty()) return {};
    switch (FindVatProblem(digits)) {
        case VatProblem::None: return {};
        case VatProblem::CheckDigit: return "l'ultima cifra (di controllo) della Partita IVA non \xE8 corretta";
        case VatProblem::Office: return "le cifre 8-10 (codice dell'ufficio) della Partita IVA non sono valide";
        case VatProblem::NotDigits:
            if (digits.size() == 11) return "una Partita IVA \xE8 fatta solo di cifre";
            break;
        case VatProblem::Length: break;
    }
    // Reached for a length problem and for non-digits in a text that is not 11 long: "0123456789"
    // gives 10 written.
    return "una Partita IVA ha 11 cifre, ne sono state scritte " + std::to_string(digits.size());
}

std::string DescribeFiscalIdProblem(std::string_view code) {
    const std::string text = core::UpperText(core::RemoveSpaces(std::string(code)));
    // Text valid as either a VAT number or a fiscal code has no problem.
    if (text.empty() || CheckVatNumber(text) || CheckFiscalCode(text)) return {};
    const std::string digits = WithoutCountryPrefix(text);
    // Text that is all digits once a prefix is removed is described as a VAT number.
    if (digits.find_first_not_of("0123456789") == std::string::npos) return DescribeVatNumberProblem(digits);
    if (text.size() != 16)
        return "un Codice Fiscale ha 16 caratteri, ne sono stati scritti " + std::to_string(text.size());
    const char check = ComputeFiscalCodeCheckChar(text);
    // A 16-character text that cannot be weighted holds a character other than a letter or a
    // digit.
    if (check == '*') return "un Codice Fiscale \xE8 fatto solo di lettere e cifre";
    return std::string("l'ultimo carattere (di controllo) del Codice Fiscale dovrebbe essere ") + check;
}

namespace {
std::string WithReason(std::string text, const std::string& reason) {
    // With no reason, the heading stands alone.
    return reason.empty() ? text : text + ": " + reason;
}
}  // namespace

std::string VatNumberErrorText(std::string_view code) {
    return WithReason("Partita IVA errata", DescribeVatNumberProblem(code));
}

std::string FiscalCodeErrorText(std::string_view code) {
    return WithReason("Codice Fiscale errato", DescribeFiscalIdProblem(code));
}

namespace {
// A country's two letters: ISO 3166, and the prefixes the European VAT numbers use instead (EL for Greece,
// XI for Northern Ireland).
bool IsCountryCode(const std::string& code) {
    // ResolveCountryCode turns the European VAT prefixes into territory codes; QLocale gives
    // AnyTerritory for an unknown code.
    const std::string country = core::ResolveCountryCode(code);
    return QLocale::codeToTerritory(QString::fromLatin1(country.data(), qsizetype(country.size()))) !=
           QLocale::AnyTerritory;
}
}  // namespace

std::string VatNumberPrefix(std::string_view vatNumber) {
    const std::string text = core::UpperText(core::RemoveSpaces(std::string(vatNumber)));
    // Empty when the text has fewer than three characters, does not start with two letters, or
    // starts with "IT", which is never taken as a foreign prefix.
    if (text.size() < 3 || !IsLetter(text[0]) || !IsLetter(text[1]) || text.compare(0, 2, "IT") == 0) return {};
    // An Italian fiscal code (six letters, then the date and the town) is no country's VAT number.
    if (text.size() == 16 && std::all_of(text.begin(), text.begin() + 6, IsLetter)) return {};
    // The letters must be followed by at least one digit and name a known country: "FR
    // 12345678901" gives "FR".
    if (text.find_first_of("0123456789", 2) == std::string::npos || !IsCountryCode(text.substr(0, 2))) return {};
    return text.substr(0, 2);
}

bool IsForeignVatNumber(std::string_view vatNumber, std::string_view country) {
    const std::string c = core::UpperText(core::TrimBlanks(std::string(country)));
    // Foreign either by the number's own prefix or by a country field that is not blank and not
    // "IT".
    return !VatNumberPrefix(vatNumber).empty() || (!c.empty() && c != "IT");
}

std::string ForeignVatNumberText(std::string_view vatNumber) {
    std::string text;
    // Only spaces, dots and hyphens are removed; any other character stays, uppercased.
    for (char c : core::UpperText(std::string(vatNumber)))
        if (c != ' ' && c != '.' && c != '-') text += c;
    return text;
}

// The first rule matching the country and the text's start decides, and only when the text is
// longer than the prefix; without a rule, a leading ISO code is taken off.
std::string VatCodeWithinCountry(std::string_view vatNumber, std::string_view country) {
    const std::string text = ForeignVatNumberText(vatNumber);
    const std::string iso = core::ResolveCountryCode(std::string(country));
    // A prefix that names the country goes to IdPaese; one that is part of the number stays.
    for (const core::VatPrefixRule& rule : core::VatPrefixRules())
        if (rule.country == iso && text.size() > rule.prefix.size() && text.starts_with(rule.prefix))
            return rule.partOfNumber ? text : text.substr(rule.prefix.size());
    if (text.size() > 2 && text.compare(0, 2, iso) == 0) return text.substr(2);
    return text;
}

CountryTaxId ReadCountryTaxId(std::string_view vatNumber, std::string_view country) {
    CountryTaxId id;
    id.nation = core::ResolveCountryCode(std::string(country));
    id.country = id.nation;
    // A number typed with a country's prefix was issued by that country, whatever the address: a business in
    // Monaco holds a French number, one in the Isle of Man a British one. No Italian number has a foreign
    // prefix; "IT" and eleven digits is an Italian number, held by a party abroad too.
    std::string prefix = VatNumberPrefix(vatNumber);
    const std::string text = ForeignVatNumberText(vatNumber);
    // VatNumberPrefix refuses "IT", so an Italian number written with its prefix is recognised
    // here, by "IT" followed by eleven digits.
    if (prefix.empty() && text.size() == 13 && text.starts_with("IT") &&
        std::all_of(text.begin() + 2, text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        prefix = "IT";
    if (!prefix.empty()) id.country = core::ResolveCountryCode(prefix);
    // A country field left at Italy (or blank) says nothing of an address abroad: the number's country is
    // the best word on it.
    if (id.nation == "IT") id.nation = id.country;
    // The code is split by the issuing country, not by the address.
    id.code = VatCodeWithinCountry(vatNumber, id.country);
    return id;
}

std::string PrintedVatNumber(std::string_view vatNumber, std::string_view country) {
    const std::string typed = core::TrimBlanks(std::string(vatNumber));
    // A blank or domestic number is printed as typed.
    if (typed.empty() || !IsForeignVatNumber(typed, country)) return typed;
    const CountryTaxId id = ReadCountryTaxId(typed, country);
    if (id.country == "IT") return typed;
    std::string prefix = id.country;
    // A rule marked everyNumber replaces the plain country code as the printed prefix; when
    // several rules match, the last one wins.
    for (const core::VatPrefixRule& rule : core::VatPrefixRules())
        if (rule.country == id.country && rule.everyNumber) prefix = std::string(rule.prefix);
    const std::string text = ForeignVatNumberText(typed);
    // Typed with its letters (the country's, or another's that issued it): as typed.
    if (!VatNumberPrefix(typed).empty() || text.starts_with(prefix)) return typed;
    // A number typed without its letters gets them: with country "DE", "123456789" prints as
    // "DE123456789" when no rule replaces the prefix.
    return prefix + text;
}

std::string DescribeForeignVatNumberProblem(std::string_view vatNumber) {
    constexpr size_t kMaxForeignVatLength = 28;
    // The raw text is checked, so spaces, dots or hyphens are refused here.
    for (char c : vatNumber)
        if (!IsLetter(c) && !(c >= '0' && c <= '9'))
            return std::string("una Partita IVA estera \xE8 fatta di lettere e cifre, non di \"") + c + "\"";
    // The country prefix is written apart in the e-invoice (IdPaese): the number itself has 28 at most.
    const std::string_view number = VatNumberPrefix(vatNumber).empty() ? vatNumber : vatNumber.substr(2);
    if (number.size() > kMaxForeignVatLength)
        return "una Partita IVA estera ha al massimo " + std::to_string(kMaxForeignVatLength) +
               " caratteri, ne sono stati scritti " + std::to_string(number.size());
    if (number.find_first_of("0123456789") == std::string_view::npos) return "una Partita IVA ha almeno una cifra";
    return {};
}

std::string FiscalDataErrorText(const std::string& fieldName, std::string_view code) {
    return "Dati Fiscali errati nel campo \"" + fieldName + "\": " + DescribeFiscalIdProblem(code);
}

std::string NormalizedIban(std::string_view text) { return core::UpperText(core::RemoveSpaces(std::string(text))); }

// The checks run from the first characters to the whole number, so only the first problem found is
// named.
std::string DescribeIbanProblem(std::string_view text) {
    const std::string iban = NormalizedIban(text);
    if (iban.empty()) return {};
    const auto letter = [](char c) { return c >= 'A' && c <= 'Z'; };
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (iban.size() < 2 || !letter(iban[0]) || !letter(iban[1]))
        return "un IBAN comincia con le due lettere del paese (IT per l'Italia)";
    // An Italian IBAN must have 27 characters, so the length rule for the "IT" prefix is checked
    // before the general range of 15 to 34.
    if (iban.compare(0, 2, "IT") == 0 && iban.size() != 27)
        return "un IBAN italiano ha 27 caratteri, ne sono stati scritti " + std::to_string(iban.size());
    if (iban.size() < 15 || iban.size() > 34)
        return "un IBAN ha da 15 a 34 caratteri, ne sono stati scritti " + std::to_string(iban.size());
    if (!digit(iban[2]) || !digit(iban[3])) return "dopo le lettere del paese un IBAN ha due cifre di controllo";
    if (std::any_of(iban.begin(), iban.end(), [&](char c) { return !letter(c) && !digit(c); }))
        return "un IBAN \xE8 fatto solo di lettere e cifre";
    // ISO 13616: the first four characters moved to the end, letters as 10..35, the number modulo 97 is 1.
    int rest = 0;
    // Reduced one character at a time, so rest stays below 97 and never overflows; a letter adds
    // two decimal digits, so it multiplies by 100.
    for (char c : iban.substr(4) + iban.substr(0, 4)) {
        const int value = digit(c) ? c - '0' : c - 'A' + 10;
        rest = (rest * (value >= 10 ? 100 : 10) + value) % 97;
    }
    if (rest != 1) return "le cifre di controllo (3\xB0 e 4\xB0 carattere) non corrispondono al resto dell'IBAN";
    return {};
}

std::string IbanErrorText(std::string_view text) { return WithReason("IBAN errato", DescribeIbanProblem(text)); }

void GetRegionOfProvince(std::string_view text, std::string& region) {
    // Overload that fills region from the returning overload.
    region = GetRegionOfProvince(text);
}

std::string GetRegionOfProvince(std::string_view input) {
    const std::string text = core::UpperCase(input);
    // "EE" and "ST" both stand for a foreign state.
    if (text == "EE" || text == "ST") return "STATO ESTERO";
    if (text.empty()) return "";
    const char a = text[0];
    // A one-letter input looks for a blank as its second letter, which no table holds, so it gives
    // ""; characters after the second are ignored.
    const char b = text.size() > 1 ? text[1] : ' ';
    struct Pair {
        const char* seconds;
        const char* region;
    };
    // Returns the region of the first pair whose letters contain the second character.
    auto pick = [b](std::initializer_list<Pair> pairs) -> std::string {
        for (const Pair& p : pairs)
            for (const char* s = p.seconds; *s; ++s)
                if (*s == b) return p.region;
        return "";
    };
    // Some first letters share one table, so a few pairs that are no province are accepted too.
    switch (a) {
    case 'A':
        return pick({{"G", "SICILIA"}, {"LT", "PIEMONTE"}, {"NP", "MARCHE"}, {"O", "VALLE D'AOSTA"},
                     {"Q", "ABRUZZO"}, {"R", "TOSCANA"}, {"V", "CAMPANIA"}});
    case 'B':
        return pick({{"ART", "PUGLIA"}, {"GS", "LOMBARDIA"}, {"I", "PIEMONTE"}, {"L", "VENETO"},
                     {"N", "CAMPANIA"}, {"O", "EMILIA ROMAGNA"}, {"Z", "TRENTINO ALTO ADICE"}});
    case 'C':
        return pick({{"AI", "SARDEGNA"}, {"B", "MOLISE"}, {"E", "CAMPANIA"}, {"H", "ABRUZZO"},
                     {"LT", "SICILIA"}, {"N", "PIEMONTE"}, {"OR", "LOMBARDIA"}, {"SZ", "CALABRIA"}});
    case 'E':
    case 'F':
        return pick({{"CEO", "EMILIA ROMAGNA"}, {"G", "PUGLIA"}, {"I", "TOSCANA"}, {"M", "MARCHE"},
                     {"N", "SICILIA"}, {"R", "LAZIO"}});
    case 'G':
    case 'I':
        return pick({{"EM", "LIGURIA"}, {"O", "FRIULI VENEZIA GIULIA"}, {"R", "TOSCANA"}, {"S", "MOLISE"}});
    case 'K':
    case 'L':
        return pick({{"CO", "LOMBARDIA"}, {"E", "PUGLIA"}, {"IU", "TOSCANA"}, {"R", "CALABRIA"}, {"T", "LAZIO"}});
    case 'M':
        return pick({{"BIN", "LOMBARDIA"}, {"C", "MARCHE"}, {"E", "SICILIA"}, {"O", "EMILIA ROMAGNA"},
                     {"S", "TOSCANA"}, {"T", "BASILICATA"}});
    case 'N':
        return pick({{"A", "CAMPANIA"}, {"O", "PIEMONTE"}, {"U", "SARDEGNA"}});
    case 'O':
        return pick({{"GRT", "SARDEGNA"}});
    case 'P':
        return pick({{"A", "SICILIA"}, {"CR", "EMILIA ROMAGNA"}, {"D", "VENETO"}, {"E", "ABRUZZO"},
                     {"G", "UMBRIA"}, {"IOT", "TOSCANA"}, {"N", "FRIULI VENEZIA GIULIA"}, {"SU", "MARCHE"},
                     {"V", "LOMBARDIA"}, {"Z", "BASILICATA"}});
    case 'R':
        return pick({{"AEN", "EMILIA ROMAGNA"}, {"C", "CALABRIA"}, {"G", "SICILIA"}, {"IM", "LAZIO"},
                     {"O", "VENETO"}});
    case 'S':
        return pick({{"A", "CAMPANIA"}, {"I", "TOSCANA"}, {"O", "LOMBARDIA"}, {"PV", "LIGURIA"},
                     {"R", "SICILIA"}, {"S", "SARDEGNA"}});
    case 'T':
        return pick({{"A", "PUGLIA"}, {"E", "ABRUZZO"}, {"N", "TRENTINO ALTO ADICE"}, {"O", "PIEMONTE"},
                     {"P", "SICILIA"}, {"R", "UMBRIA"}, {"S", "FRIULI VENEZIA GIULIA"}, {"V", "VENETO"}});
    case 'U':
    case 'V':
        return pick({{"A", "LOMBARDIA"}, {"BC", "PIEMONTE"}, {"D", "FRIULI VENEZIA GIULIA"}, {"EIR", "VENETO"},
                     {"S", "SARDEGNA"}, {"T", "LAZIO"}, {"V", "CALABRIA"}});
    default:
        return "";
    }
}

char CodeCheckLetter(std::string_view input) {
    const std::string text = core::TrimBlanks(input);
    // Blank text gives '*', as does any character other than an uppercase letter, a digit or '-'.
    if (text.empty()) return '*';
    int sum = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // The minus sign still takes a position, so the weighting of the characters after it keeps
        // its parity.
        if (c == '-') {
            // A minus sign (negative numbers) counts -3 wherever it stands; the program only
            // passes positive numbers, so this only has to be stable.
            sum -= 3;
            continue;
        }
        const int v = CharValue(c);
        if (v < 0) return '*';
        sum += (i % 2 == 0) ? kOddValues[v] : v;
    }
    // Keeps the remainder in 0..25 when minus signs make the sum negative: a sum of -3 gives 23,
    // which is the letter 'X'.
    const int r = ((sum % 26) + 26) % 26;
    return char('A' + r);
}

void FormatCodeWithCheckLetter(long long number, std::string& text) {
    // Number 0 gives empty text instead of a code.
    if (number == 0) {
        text.clear();
        return;
    }
    const std::string digits = std::to_string(number);
    text = std::string(1, CodeCheckLetter(digits)) + digits;
}

long long ParseCodeWithCheckLetter(std::string_view input, bool& failed) {
    failed = false;
    const std::string text = core::TrimBlanks(input);
    if (text.empty()) return 0;
    const std::string rest = text.substr(1);
    // Blank text, or a first character that does not match the check letter of the rest, gives 0
    // with failed left false.
    if (text[0] != CodeCheckLetter(rest)) return 0;
    // Digits only, and a positive code: 0 or a negative number never stands for an element.
    if (rest.empty() || rest.size() > 18) {
        failed = true;
        return 0;
    }
    for (char c : rest)
        if (!IsDigit(c)) {
            failed = true;
            return 0;
        }
    const long long code = std::stoll(rest);
    if (code <= 0) failed = true;
    return code > 0 ? code : 0;
}

bool IsValidEan(std::string_view text) {
    // Text longer than 24 characters is cut to 24, which is neither 8 nor 13, so it fails.
    if (text.size() > 24) text = text.substr(0, 24);
    if (text.size() != 8 && text.size() != 13) return false;
    int sum = 0;
    const size_t n = text.size() - 1;
    for (size_t i = 0; i < n; ++i) {
        if (!IsDigit(text[i])) return false;
        const int d = text[i] - '0';
        // From the left: EAN-8 weights 3,1,3..; EAN-13 weights 1,3,1..
        const bool weight3 = (text.size() == 8) ? (i % 2 == 0) : (i % 2 == 1);
        sum += weight3 ? 3 * d : d;
    }
    if (!IsDigit(text[n])) return false;
    // The check digit brings the weighted sum to a multiple of 10: a sum of 89 needs 1.
    return text[n] - '0' == (10 - sum % 10) % 10;
}

bool IsValidEanNumber(double value) {
    // NaN fails the first test; values up to 1e15 print with at most 16 digits.
    if (!(value >= 0) || value > 1e15) return false;
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.0f", std::round(value));
    return IsValidEan(buffer);
}

// Tries up to 100 successors and stops at the first valid one. When none is found, last stands 100
// past its start, and the final test repeats the last failing check, so it returns false.
bool AdvanceToValidEan(double& last) {
    for (int tests = 0; tests < 100; ++tests) {
        last += 1;
        if (IsValidEanNumber(last)) return true;
    }
    return IsValidEanNumber(last);
}

}  // namespace archives
