#include <gtest/gtest.h>

#include "archives/code_checks.h"
#include "archives/fiscal_code.h"
#include "core/program_values.h"

using namespace archives;

TEST(CheckVatNumber, PublishedRuleAndOfficeCodes) {
    struct Case {
        const char* text;
        bool valid;
    } cases[] = {
        {"12345670017", true},     // office 001
        {"IT12345670017", true},   // country prefix
        {"it12345670017", true},   // prefix letters in either case
        {"01234567897", false},    // right check digit, office 789
        {"12345670018", false},    // wrong check digit
        {"1234567001", false},     // 10 digits
        {"I212345670017", false},  // prefix must be two letters
        {"1234567001A", false},
        {"", false},
        {"00000000000", false},    // office 000
        {"00000001206", true},     // office 120
        {"00000009993", true},     // office 999
    };
    for (const Case& c : cases) EXPECT_EQ(CheckVatNumber(c.text), c.valid) << c.text;
}

// The message of each field says what is wrong with what was typed, so the user can mend it.
TEST(CodeErrorTexts, NameTheFieldAndTheReason) {
    struct Case {
        const char* text;
        const char* vat;     // VatNumberErrorText
        const char* fiscal;  // FiscalCodeErrorText
    } cases[] = {
        {"12345670018", "Partita IVA errata: l'ultima cifra (di controllo) della Partita IVA non \xE8 corretta",
         "Codice Fiscale errato: l'ultima cifra (di controllo) della Partita IVA non \xE8 corretta"},
        {"01234567897", "Partita IVA errata: le cifre 8-10 (codice dell'ufficio) della Partita IVA non sono valide",
         nullptr},
        {"1234567001", "Partita IVA errata: una Partita IVA ha 11 cifre, ne sono state scritte 10", nullptr},
        {"IT1234567001", "Partita IVA errata: una Partita IVA ha 11 cifre, ne sono state scritte 12", nullptr},
        {"1234567001A", "Partita IVA errata: una Partita IVA \xE8 fatta solo di cifre",
         "Codice Fiscale errato: un Codice Fiscale ha 16 caratteri, ne sono stati scritti 11"},
        {"RSSMRA80A01H501X", "Partita IVA errata: una Partita IVA ha 11 cifre, ne sono state scritte 16",
         "Codice Fiscale errato: l'ultimo carattere (di controllo) del Codice Fiscale dovrebbe essere U"},
        {"1234567 0017", "Partita IVA errata", nullptr},  // wrong only for its blank: no other reason to give
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VatNumberErrorText(c.text), c.vat) << c.text;
        if (c.fiscal) {
            EXPECT_EQ(FiscalCodeErrorText(c.text), c.fiscal) << c.text;
        }
    }
    EXPECT_EQ(DescribeVatNumberProblem("IT12345670017"), "");
}

TEST(FiscalCodeCheck, CheckCharacterAndStrictInput) {
    EXPECT_EQ(ComputeFiscalCodeCheckChar("RSSMRA80A01H501"), 'U');
    EXPECT_TRUE(CheckFiscalCode("RSSMRA80A01H501U"));
    EXPECT_FALSE(CheckFiscalCode("RSSMRA80A01H501X"));
    // Omocodia: letters standing for digits are weighted like any letter, so such codes still check.
    EXPECT_TRUE(CheckFiscalCode(std::string("RSSMRA80A01H50M") + ComputeFiscalCodeCheckChar("RSSMRA80A01H50M")));
    EXPECT_EQ(ComputeFiscalCodeCheckChar("rssmra80a01h501"), '*');
    EXPECT_FALSE(CheckFiscalCode("rssmra80a01h501u"));
    EXPECT_FALSE(CheckFiscalCode(" RSSMRA80A01H501U"));
    EXPECT_EQ(ComputeFiscalCodeCheckChar(""), '*');
    EXPECT_EQ(ComputeFiscalCodeCheckChar("RSSMRA"), '*');  // too short: never reads past the text
}

TEST(GetRegionOfProvince, TableCases) {
    struct Case {
        const char* province;
        const char* region;
    } cases[] = {
        {"mi", "LOMBARDIA"}, {"MI", "LOMBARDIA"}, {"RM", "LAZIO"},      {"EC", "EMILIA ROMAGNA"},
        {"XX", ""},          {"EE", "STATO ESTERO"}, {"ST", "STATO ESTERO"}, {"AO", "VALLE D'AOSTA"},
        {"BZ", "TRENTINO ALTO ADICE"}, {"PD", "VENETO"}, {"", ""}, {"A", ""}, {"VV", "CALABRIA"},
        {"MIX", "LOMBARDIA"},  // the first two characters decide
    };
    for (const Case& c : cases) EXPECT_EQ(GetRegionOfProvince(c.province), c.region) << c.province;
}

TEST(CodeCheckLetter, RoundTripAndRejection) {
    std::string text;
    FormatCodeWithCheckLetter(12, text);
    ASSERT_EQ(text.size(), 3u);
    EXPECT_EQ(text.substr(1), "12");
    EXPECT_EQ(text[0], CodeCheckLetter("12"));
    bool failed = true;
    EXPECT_EQ(ParseCodeWithCheckLetter(text, failed), 12);
    EXPECT_FALSE(failed);
    // A wrong letter (a mistyped code) reads as 0.
    std::string wrong = text;
    wrong[0] = wrong[0] == 'A' ? 'B' : 'A';
    EXPECT_EQ(ParseCodeWithCheckLetter(wrong, failed), 0);
    EXPECT_EQ(ParseCodeWithCheckLetter("", failed), 0);
    // Zero and negative codes are refused, never read as an element.
    for (const char* number : {"0", "-5", "00"}) {
        const std::string coded = std::string(1, CodeCheckLetter(number)) + number;
        EXPECT_EQ(ParseCodeWithCheckLetter(coded, failed), 0) << number;
        EXPECT_TRUE(failed) << number;
    }
    FormatCodeWithCheckLetter(0, text);
    EXPECT_EQ(text, "");
    EXPECT_EQ(CodeCheckLetter("  "), '*');
    EXPECT_EQ(CodeCheckLetter("1.2"), '*');
}

TEST(Ean, CheckDigitsAndAdvance) {
    struct Case {
        const char* text;
        bool valid;
    } cases[] = {
        {"4006381333931", true},  {"4006381333932", false}, {"96385074", true}, {"96385075", false},
        {"12345", false},         {"400638133393A", false}, {"8001234567890", false},
        {"8001234567897", true},
    };
    for (const Case& c : cases) EXPECT_EQ(IsValidEan(c.text), c.valid) << c.text;
    double last = 21000000;
    EXPECT_TRUE(AdvanceToValidEan(last));
    EXPECT_GT(last, 21000000);
    EXPECT_LT(last, 21000010);
    EXPECT_TRUE(IsValidEanNumber(last));
    // No number between is valid: the first valid one is taken.
    for (double v = 21000001; v < last; ++v) EXPECT_FALSE(IsValidEanNumber(v));
}

TEST(FiscalCode, PartsAndWholeCode) {
    struct Case {
        const char* text;
        const char* surnamePart;
        const char* namePart;
    } cases[] = {
        {"ROSSI", "RSS", "RSS"}, {"MARIO", "MRA", "MRA"}, {"GIANFRANCO", "GNF", "GFR"},
        {"FO", "FOX", "FOX"},    {"OF", "FOX", "FOX"},    {"D'ANGELO", "DNG", "DGL"},
        {"", "XXX", "XXX"},      {"de luca", "DLC", "DLC"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FiscalCodeSurnamePart(c.text), c.surnamePart) << c.text;
        EXPECT_EQ(FiscalCodeNamePart(c.text), c.namePart) << c.text;
    }
    std::string code;
    ComputeFiscalCode("ROSSI", "MARIO", " h501 ", 5, 3, 1980, false, code);
    EXPECT_EQ(code.substr(0, 15), "RSSMRA80C05H501");
    EXPECT_TRUE(CheckFiscalCode(code)) << code;
    ComputeFiscalCode("ROSSI", "MARIA", "H501", 5, 3, 1980, true, code);
    EXPECT_EQ(code.substr(0, 15), "RSSMRA80C45H501");
    EXPECT_TRUE(CheckFiscalCode(code)) << code;
    ComputeFiscalCode("ROSSI", "MARIO", "H501", 1, 1, 1980, false, code);
    EXPECT_EQ(code, "RSSMRA80A01H501U");
    ComputeFiscalCode("ROSSI", "MARIO", "H501", 32, 1, 1980, false, code);
    EXPECT_EQ(code.substr(6, 4), "****");
    EXPECT_FALSE(CheckFiscalCode(code));
    // No place code: the code stays short, so it can't pass for a complete one.
    ComputeFiscalCode("ROSSI", "MARIO", "", 1, 1, 1980, false, code);
    EXPECT_EQ(code, "RSSMRA80A01");
    EXPECT_EQ(FiscalCodeDatePart(9, 12, 2005, false), "05T09");
}

TEST(FiscalCode, SplitFullName) {
    struct Case {
        const char* full;
        const char* surname;
        const char* name;
    } cases[] = {
        {"DE LUCA MARIO", "DE LUCA", "MARIO"},
        {"ROSSI", "ROSSI", ""},
        {"", "", ""},
        {"  ROSSI   MARIO ", "ROSSI", "MARIO"},  // a trailing blank does not empty the name
    };
    for (const Case& c : cases) {
        std::string surname, name;
        SplitFullName(c.full, surname, name);
        EXPECT_EQ(surname, c.surname) << c.full;
        EXPECT_EQ(name, c.name) << c.full;
    }
}

// An IBAN typed for the business: accepted with blanks and in lower case, refused with what is wrong with it.
TEST(Iban, ValidOnesAndTheReasonForTheOthers) {
    struct Case {
        const char* typed;
        const char* problem;  // a fragment of the reason; empty: valid
    } cases[] = {
        {"IT60X0542811101000000123456", ""},
        {"it60 x054 2811 1010 0000 0123 456", ""},
        {"GB82WEST12345698765432", ""},
        {"", ""},
        {"IT60X054281110100000012345", "27 caratteri, ne sono stati scritti 26"},
        {"GB82WEST123", "da 15 a 34 caratteri"},
        {"6060X0542811101000000123456", "due lettere del paese"},
        {"ITA0X0542811101000000123456", "due cifre di controllo"},
        {"IT60X05428111010000001234-6", "solo di lettere e cifre"},
        {"IT61X0542811101000000123456", "cifre di controllo"},
        {"GB82WEST12345698765433", "cifre di controllo"},
    };
    for (const Case& c : cases) {
        const std::string problem = DescribeIbanProblem(c.typed);
        if (!*c.problem)
            EXPECT_EQ(problem, "") << c.typed;
        else
            EXPECT_NE(problem.find(c.problem), std::string::npos) << c.typed << ": " << problem;
    }
    EXPECT_EQ(NormalizedIban(" it60 x054 2811 1010 0000 0123 456 "), "IT60X0542811101000000123456");
    EXPECT_EQ(IbanErrorText("IT61X0542811101000000123456").rfind("IBAN errato: ", 0), 0u);
}

// A VAT number is read as its country writes it: the ISO country (an e-invoice's IdPaese) from the number's own
// prefix, else from the party's country field, which gives the address's (Nazione) unless it says Italy; the code
// without a prefix that only names the country. Greece writes "EL" and Northern Ireland "XI" (GR and GB); a Swiss UID
// keeps its "CHE"; letters that are part of a number stay.
TEST(CountryTaxId, EachCountryAsItWritesItsNumbers) {
    struct Case {
        const char* typed;
        const char* countryField;
        const char* country;
        const char* code;
    };
    const Case cases[] = {
        {"01234567890", "", "IT", "01234567890"},
        {"IT 012 345 678 90", "it", "IT", "01234567890"},
        {"CHE-123.456.789 MWST", "CH", "CH", "CHE123456789MWST"},
        {"CHE123456789", "", "CH", "CHE123456789"},
        {"EL123456789", "", "GR", "123456789"},
        {"EL 123 456 789", "EL", "GR", "123456789"},
        {"123456789", " el ", "GR", "123456789"},
        {"GR123456789", "GR", "GR", "123456789"},
        {"SM12345", "", "SM", "12345"},
        {"12345", "SM", "SM", "12345"},
        {"GB123456789", "", "GB", "123456789"},
        {"GBGD001", "GB", "GB", "GD001"},
        {"XI123456789", "", "GB", "123456789"},
        {"XI 123 4567 89", "XI", "GB", "123456789"},
        {"12-3456789", "US", "US", "123456789"},
        {"99999999999", "us", "US", "99999999999"},
        {"NO 123 456 789 MVA", "NO", "NO", "123456789MVA"},
        {"NO123456789MVA", "", "NO", "123456789MVA"},
        {"ATU12345678", "", "AT", "U12345678"},
        {"BE0123.456.789", "BE", "BE", "0123456789"},
        {"DE123456789", "", "DE", "123456789"},
        {"ESX1234567X", "ES", "ES", "X1234567X"},
        {"FRAB123456789", "", "FR", "AB123456789"},
        {"IE1234567WA", "", "IE", "1234567WA"},
        {"NL123456789B01", "", "NL", "123456789B01"},
        {"SE123456789701", "", "SE", "123456789701"},
        // A number issued by another country than the address's: that country's, the address's stays.
        {"FR40303265045", "DE", "FR", "40303265045"},
        {"FR12345678901", "MC", "FR", "12345678901"},
        {"GB123456789", "IM", "GB", "123456789"},
        {"IT01234567890", "CH", "IT", "01234567890"},
        {"01234567890", "CH", "CH", "01234567890"},
        {"", "FR", "FR", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " / " + c.countryField);
        const CountryTaxId id = ReadCountryTaxId(c.typed, c.countryField);
        EXPECT_EQ(id.country, c.country);
        EXPECT_EQ(id.code, c.code);
        // The address's country is the field's; a field left at Italy says nothing against the number's.
        const std::string field = core::ResolveCountryCode(c.countryField);
        EXPECT_EQ(id.nation, field == "IT" ? std::string(c.country) : field);
    }
}

// A VAT number printed on a page: a number of another country carries the letters that country writes its
// numbers with, added only when they were not typed; an Italian number is printed as typed.
TEST(PrintedVatNumber, AForeignNumberCarriesItsCountrysLetters) {
    const struct {
        const char* typed;
        const char* countryField;
        const char* printed;
    } cases[] = {
        {"01234567890", "", "01234567890"},       {"01234567890", "IT", "01234567890"},
        {"123456789", "DE", "DE123456789"},       {"123 456 789", "de", "DE123456789"},
        {"DE123456789", "DE", "DE123456789"},     {"DE 123 456 789", "", "DE 123 456 789"},
        {"B1234567X", "ES", "ESB1234567X"},       {"123456789", "GR", "EL123456789"},
        {"123456789", "EL", "EL123456789"},       {"EL123456789", "GR", "EL123456789"},
        {"123.456.789", "CH", "CHE123456789"},    {"CHE-123.456.789 MWST", "CH", "CHE-123.456.789 MWST"},
        {"123456789", "GB", "GB123456789"},       {"XI123456789", "GB", "XI123456789"},
        {"FR40303265045", "DE", "FR40303265045"},  // issued by another country than the address's
        {"IT01234567890", "CH", "IT01234567890"}, {"", "FR", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PrintedVatNumber(c.typed, c.countryField), c.printed) << c.typed << " / " << c.countryField;
}
