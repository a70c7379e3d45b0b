#pragma once
// The number type codes as the user chooses them: a readable description of a code, and the code
// composed from the choices of the rounding editor.
#include <string>

namespace core {

// "Intero/Decine", "Decimale/due cifre/sempre", "Intero/di 50", ...
std::string DescribeRoundingCode(int code);

// The editor's choices. Integer page: item 0 "Senza punti migliaia", 1..4 Unità..Migliaia, 5 "Altro";
// withZeros = "Con due zeri (...,00)"; step = the step of "Altro". Decimal page: digits item 0..5
// (uno, due, tre, quattro, sei, otto) and display item (see the editor).
int ComposeIntegerCode(int item, bool withZeros, int step);
int ComposeDecimalCode(int digitsItem, int displayItem);

// The choices that show a code when the editor opens on it.
struct RoundingChoices {
    bool decimals = false;
    int integerItem = 0;
    bool withZeros = false;
    int step = 1;
    int digitsItem = 1;
    int displayItem = 0;
};
RoundingChoices ChoicesForCode(int code);

}  // namespace core
