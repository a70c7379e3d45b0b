#pragma once
// The Italian fiscal code of a natural person: surname, name, date and sex, place code, check char.
#include <string>
#include <string_view>

namespace archives {

// Three letters of the surname: consonants, then vowels, then "X" (FO and OF both give FOX).
std::string FiscalCodeSurnamePart(std::string_view surname);
// Three letters of the name: the 1st, 3rd and 4th consonant when there are four or more
// (GIANFRANCO -> GFR), else as for the surname.
std::string FiscalCodeNamePart(std::string_view name);
// Year's last two digits, month letter, day (+40 for women); "****" for a bad day or month.
std::string FiscalCodeDatePart(int day, int month, int year, bool female);

// The whole code: the three parts, the place code trimmed and upper-cased, and the check character
// of the first 15 characters.
void ComputeFiscalCode(const std::string& surname, const std::string& name, const std::string& placeCode,
                       int day, int month, int year, bool female, std::string& result);

// "DE LUCA MARIO" -> surname "DE LUCA", name "MARIO": only the last word is the name.
void SplitFullName(const std::string& fullName, std::string& surname, std::string& name);

}  // namespace archives
