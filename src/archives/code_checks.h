#pragma once
// Checks of codes that users type: Italian VAT numbers and fiscal codes, EAN barcodes, the check
// letter of numeric codes, and the province-to-region table used when a postcode is filled in.
//
// A VAT number of another country (its prefix, or the client's "Prefisso fiscale paese") is kept as that country
// writes it and checked only for letters and digits (IsForeignVatNumber); a field too short for it refuses it with a
// message and keeps its value. A new installation gives the VAT field 30 characters.
#include <string>
#include <string_view>

namespace archives {

// Italian VAT number: 11 digits (or a two-letter country prefix and 11 digits) with the right check
// digit and an office code (digits 8-10) of 1..100, 120, 121, 888 or 999.
bool CheckVatNumber(std::string_view text);

// The check character of an Italian fiscal code over its first 15 characters; '*' when one of them
// is not "A"-"Z" or "0"-"9" (lower case included) or the text is shorter than 15.
char ComputeFiscalCodeCheckChar(std::string_view text);
// Exactly 16 characters whose last is the check character. Neither check trims nor upper-cases.
bool CheckFiscalCode(std::string_view text);
// Why a typed code (blanks ignored, any case) is neither a valid Italian VAT number nor a valid fiscal
// code, in words for the user: the count of digits or characters, a character that does not belong, the
// check digit or character (the expected one named), the office code. Empty when it is one of them.
std::string DescribeFiscalIdProblem(std::string_view code);
// Why a typed code (blanks and a country prefix ignored) is not a valid Italian VAT number, in the same
// words; empty when it is one.
std::string DescribeVatNumberProblem(std::string_view code);
// "Partita IVA errata: <why>" and "Codice Fiscale errato: <why>", the messages of the two fields.
std::string VatNumberErrorText(std::string_view code);
std::string FiscalCodeErrorText(std::string_view code);
// VAT numbers of other countries are written as each country writes them (letters and digits, up to the
// 28 characters of the e-invoice's IdCodice): the Italian rules do not apply to them.
// The prefix of a VAT number typed with another country's ("FR40303265045" gives FR): two letters other
// than "IT" followed by a digit somewhere; empty otherwise.
std::string VatNumberPrefix(std::string_view vatNumber);
// Whether a VAT number is another country's: typed with such a prefix, or of a party whose country (the
// archive's "Prefisso fiscale paese", blank for Italy) is not Italy.
bool IsForeignVatNumber(std::string_view vatNumber, std::string_view country);
// The number as kept: capitals, without blanks, dots and dashes.
std::string ForeignVatNumberText(std::string_view vatNumber);
// A party's tax identifier as an e-invoice names it: the ISO 3166 country that issued the number (IdPaese),
// the number within that country (IdCodice), and the country of the party's address (Nazione).
struct CountryTaxId {
    std::string country;
    std::string code;
    std::string nation;
};
// The identifier of a VAT number typed as its country writes it, for a party whose country field (the
// archive's "Prefisso fiscale paese") holds `country`. The address's country is the field's as an ISO code ("EL"
// is Greece's GR), or the number's where the field says Italy or nothing. The number's country is the one its own
// prefix names, where it has one ("EL123456789" GR, "CHE-123.456.789" CH, "FR12345678901" FR for a client in Monaco,
// "GB123456789" GB for one in the Isle of Man, "IT" and eleven digits Italy), else the address's. The code is the
// number in capitals without blanks, dots and dashes, less a prefix that only names the country ("EL", "FR", "IT"); a
// Swiss UID keeps its "CHE".
CountryTaxId ReadCountryTaxId(std::string_view vatNumber, std::string_view country);
// A party's VAT number as a page prints it: a number of another country with the letters that country writes
// its numbers with ("DE" and the number typed without them, "EL" for Greece, "CHE" for a Swiss UID), unless it
// was typed with them; an Italian number as typed.
std::string PrintedVatNumber(std::string_view vatNumber, std::string_view country);
// The code part of ReadCountryTaxId for a country already known.
std::string VatCodeWithinCountry(std::string_view vatNumber, std::string_view country);
// Why a foreign VAT number (as ForeignVatNumberText gives it) cannot be one, in words for the user; empty
// when it can.
std::string DescribeForeignVatNumberProblem(std::string_view vatNumber);
// "Dati Fiscali errati nel campo "<field>": <why>" for a code that is neither.
std::string FiscalDataErrorText(const std::string& fieldName, std::string_view code);

// An IBAN as it is stored and sent: blanks left out, letters in upper case.
std::string NormalizedIban(std::string_view text);
// Why a typed IBAN (blanks ignored, any case) is not one, in words for the user: its length (27 characters
// for an Italian one, 15 to 34 for others), the country letters, the characters, the check digits (ISO
// 13616, modulo 97). Empty for a valid IBAN and for an empty text.
std::string DescribeIbanProblem(std::string_view text);
// "IBAN errato: <why>".
std::string IbanErrorText(std::string_view text);

// The region of a province code ("MI" -> "LOMBARDIA"); "EE" and "ST" -> "STATO ESTERO"; empty
// for an unknown pair.
void GetRegionOfProvince(std::string_view text, std::string& region);
std::string GetRegionOfProvince(std::string_view text);

// Check letter of numeric codes shown on document lines.
char CodeCheckLetter(std::string_view text);
void FormatCodeWithCheckLetter(long long number, std::string& text);
long long ParseCodeWithCheckLetter(std::string_view text, bool& failed);

// EAN-8 / EAN-13 barcodes.
bool IsValidEan(std::string_view text);
bool IsValidEanNumber(double value);
// Moves `last` forward by 1 until it is a valid EAN, at most 100 tests; true when it is one.
bool AdvanceToValidEan(double& last);

}  // namespace archives
