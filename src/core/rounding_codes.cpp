/*
 * Turns number type codes into descriptions and maps them to and from the rounding editor's
 * choices. Negative codes are integer steps, 0 to 8 are integer formats, 10 to 32 are decimal
 * formats and 33 to 40 describe as empty. The compose routines build a code from the editor's
 * pages, and ChoicesForCode goes the other way when the editor opens, so each code a compose
 * routine can return should map back to the same choices.
 */
#include "core/rounding_codes.h"

#include "core/number_text.h"

namespace core {
namespace {

const char* const kDigits[] = {"una cifra/", "due cifre/", "tre cifre/", "quattro cifre/", "sei cifre/",
                               "otto cifre/"};
const char* const kDisplay[] = {"se diverse da zero", "quante ne servono", "sempre", "minimo due", "se serve"};
const char* const kInteger[] = {"Senza punti migliaia", "Unit\xE0",       "Decine",       "Centinaia",  "Migliaia",
                                "Unit\xE0,00",          "Decine,00",     "Centinaia,00", "Migliaia,00"};

std::string Decimal(int digits, int display) { return std::string("Decimale/") + kDigits[digits] + kDisplay[display]; }

}  // namespace

std::string DescribeRoundingCode(int code) {
    // 10 to 20 go in threes: the digits index is (code - 10) / 3 + 1 and the display index the
    // remainder, so 14 gives "Decimale/tre cifre/quante ne servono", and 19 and 20 both give "sei
    // cifre".
    if (code >= 10 && code <= 20) return Decimal((code - 10) / 3 + 1 > 5 ? 5 : (code - 10) / 3 + 1, (code - 10) % 3);
    switch (code) {
    case 21: return Decimal(0, 4);
    case 22: return Decimal(0, 2);
    case 23: return Decimal(2, 3);
    case 24: return Decimal(3, 3);
    default: break;
    }
    if (code >= 25 && code <= 28) return Decimal(4, code - 25);
    if (code >= 29 && code <= 32) return Decimal(5, code - 29);
    if (code >= 33 && code <= 40) return {};
    if (code < 0) return "Intero/di " + IntToTextBlankZero(-code);
    // Codes 0 to 8 index the table directly, 6 giving "Intero/Decine,00"; the index is code % 9,
    // so 9 reads as item 0.
    return std::string("Intero/") + kInteger[code % 9];
}

int ComposeIntegerCode(int item, bool withZeros, int step) {
    // "Altro" stores its step as a negative code, so step 50 gives -50, which describes as
    // "Intero/di 50"; item 0 gives 0 whether or not withZeros is set.
    if (item == 5) return -step;
    if (item <= 0) return 0;
    return item + (withZeros ? 4 : 0);
}

int ComposeDecimalCode(int digitsItem, int displayItem) {
    switch (digitsItem) {
    case 0: return displayItem == 0 ? 21 : 22;
    case 1: return 10 + displayItem;
    // Digits items 2 and 3 reach the "minimo due" display only through the separate codes 23 and
    // 24; otherwise each digits item has a block of three codes starting at 10, 13 or 16.
    case 2: return displayItem == 3 ? 23 : 13 + displayItem;
    case 3: return displayItem == 3 ? 24 : 16 + displayItem;
    case 4: return 25 + displayItem;
    default: return 29 + displayItem;
    }
}

// Codes outside every range below (9 and above 40) keep the defaults: integer page, item 0.
// Example: -50 gives integerItem 5 and step 50, which ComposeIntegerCode turns back into -50.
RoundingChoices ChoicesForCode(int code) {
    RoundingChoices c;
    c.decimals = code >= 10 && code <= 40;
    if (code < 0) {
        c.integerItem = 5;
        c.step = -code;
        return c;
    }
    if (code >= 10 && code <= 20) {
        c.digitsItem = (code - 10) / 3 + 1;
        c.displayItem = (code - 10) % 3;
        // 19 and 20 cannot be composed here: they show as the "sei" digits.
        if (c.digitsItem > 3) c.digitsItem = 4;
    } else if (code == 21 || code == 22) {
        c.digitsItem = 0;
        c.displayItem = code - 21;
    } else if (code == 23 || code == 24) {
        c.digitsItem = code == 23 ? 2 : 3;
        c.displayItem = 3;
    } else if (code >= 29 && code <= 32) {
        c.digitsItem = 5;
        c.displayItem = code - 29;
    } else if (code >= 25 && code <= 40) {
        c.digitsItem = 4;
        c.displayItem = code <= 28 ? code - 25 : 0;
    } else if (code >= 0 && code <= 4) {
        c.integerItem = code;
    } else if (code >= 5 && code <= 8) {
        c.integerItem = code - 4;
        c.withZeros = true;
    }
    return c;
}

}  // namespace core
