/*
 * Tests the text-list helpers: blank trimming, character filters, case mapping that covers
 * single-byte accented letters, word wrapping, bar lists numbered from zero, tilde lists numbered
 * from one, Italian number words, capitalisation, colour shading, small integer and flag helpers,
 * and sort order. Each test starts from reset program and number-text state. Most checks go
 * through ExpectAll, so a failure reports its position in the case list.
 */
#include "core/text_lists.h"

#include "core/number_text.h"
#include "core/system_settings.h"
#include "support/test_support.h"

using namespace core;

namespace {

// Tests change globals such as SortAlphanumericOnly, so program state is reset on both sides of
// each test.
class TextListsTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::ResetProgramState();
        ResetNumberTextState();
    }
    void TearDown() override { testing_support::ResetProgramState(); }
};

// Pairs a helper's actual result with the expected text. ExpectAll reports the index because many
// cases call the same helper.
struct TextCase {
    std::string got;
    const char* expected;
};

void ExpectAll(const std::vector<TextCase>& cases) {
    for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(cases[i].got, cases[i].expected) << "case " << i;
}

}  // namespace

TEST_F(TextListsTest, TrimmingAndCleaning) {
    // Control characters count as blanks when trimming. Case mapping also moves accented bytes
    // (0xE0 to 0xC0, 0xFF to 0x9F) but leaves 0xD7 alone. KeepNumberChars drops letters but keeps
    // spaces and signs. PadLeftToWidth trims before padding. Both FitWidth helpers cut from the
    // left end. SafeNameChars drops '&' and dots but keeps accented letters. MakeCompactName
    // capitalises each word and joins the words.
    ExpectAll({
        {TrimBlanks("\t a b \x01\r\n"), "a b"},
        {TrimUpper("  citt\xE0 "), "CITT\xC0"},
        {UpperText("\xE0\xE8\xFF"), "\xC0\xC8\x9F"},
        {LowerText("ABC\xC0\xD7"), "abc\xE0\xD7"},
        {UpperAsciiLetters("ab\xE0"), "AB\xE0"},
        {CapitalizeFirst("mARIO"), "Mario"},
        {GetFirstWord("  Mario Rossi "), "Mario"},
        {GetFirstWord("Mario"), "Mario"},
        {RemoveControlChars("a\tb\x7F"), "ab\x7F"},
        {CleanText(" a\tb "), "ab"},
        {StripControlsAndTrim("\x01 a "), "a"},
        {KeepPlainAscii("a{z}\x01"), "az"},
        {KeepDigits("a1b2"), "12"},
        {KeepAlnum("a-1 \xE0"), "a1"},
        {KeepAlnumUpper("a-1"), "A1"},
        {KeepNumberChars("1.234,5 EUR -+"), "1.234,5  -+"},
        {TakeLeadingDigits("123ab4"), "123"},
        {GetFirstLine("uno\r\ndue"), "uno"},
        {RemoveChar('a', "banana"), "bnn"},
        {RemoveDots("a.b.c"), "abc"},
        {RemoveSpaces(" a b  c "), "abc"},
        {CollapseSpaces("a   b  c"), "a b c"},
        {ReplaceChar("a|b|", '|', ' '), "a b "},
        {ReplaceAllText("aaa", "a", "aa"), "aaaa"},
        {ReplaceAllText("a.b.c", ".", ""), "abc"},
        {ReplaceAllText("abc", "", "x"), "abc"},
        {TextBefore("nome=valore", "="), "nome"},
        {TextBefore("nome", "="), "nome"},
        {InsertAfterEachChar("abc", "-"), "a-b-c-"},
        {ReverseText("abc"), "cba"},
        {MakeSpaces(3), "   "},
        {PadLeftToWidth(" ab ", 4), "  ab"},
        {PadLeftToWidth("abcdef", 4), "abcdef"},
        {FitWidthRight("abcdef", 4), "abcd"},
        {FitWidthRight("ab", 4), "  ab"},
        {FitWidthLeft("ab", 4), "ab  "},
        {FitWidthLeft("abcdef", 4), "abcd"},
        {SafeNameChars(" Rossi & Figli_s.r.l-1 "), "Rossi  Figli_srl-1"},
        {SafeNameChars("Citt\xE0 \xD7 \xC8 \xF7 \xFF"), "Citt\xE0  \xC8  \xFF"},  // letters, not the signs
        {SafeAsciiNameChars("Citt\xE0 \xC8"), "Citt "},
        {MakeCompactName("ROSSI MARIO s.p.a."), "RossiMarioSpa"},
        {MakeCompactName("Settore attivit\xE0"), "SettoreAttivit\xE0"},
        {KeepAlnumUpper("Citt\xE0-1"), "CITT\xC0" "1"},
    });
    // Bits are indexed by unsigned byte value, so bytes above 127 index correctly.
    std::bitset<256> vowels;
    for (unsigned char c : std::string("aeiou")) vowels.set(c);
    EXPECT_EQ(KeepCharsInSet("banana", vowels), "aaa");
    EXPECT_TRUE(IsBlank(" \t"));
    EXPECT_TRUE(IsNotBlank(" x"));
    // An empty string passes, since there is no character to fail.
    EXPECT_TRUE(IsAllDigits(""));
    EXPECT_FALSE(IsAllDigits("1a"));
    EXPECT_TRUE(IsAlnumText("a1"));
    EXPECT_TRUE(IsNumericText("-1.234,5"));
    // Exponent notation is not accepted as numeric.
    EXPECT_FALSE(IsNumericText("1e5"));
    EXPECT_TRUE(HasDigit("ab1"));
    EXPECT_FALSE(HasDigit("ab"));
}

TEST_F(TextListsTest, WrappingAndShortening) {
    std::string text = "uno due tre";
    // "uno due" needs 7 columns, so the line breaks after the space and keeps it. The taken part
    // is removed from `text`.
    EXPECT_EQ(TakeWrappedLine(text, 6), "uno ");
    EXPECT_EQ(text, "due tre");
    EXPECT_EQ(TakeWrappedLine(text, 20), "due tre");
    EXPECT_EQ(text, "");
    text = "abcdefgh";
    // With no space within the width, the word is cut at the width.
    EXPECT_EQ(TakeWrappedLine(text, 3), "abc");
    EXPECT_EQ(text, "defgh");
    text = "ab";
    EXPECT_EQ(TakeWrappedLine(text, 0), "a");  // never an empty line while text is left

    // Runs of spaces are collapsed before measuring. Long text is cut at the last whole word plus
    // "...". A single word longer than the width is cut at the width. Width 0 gives empty text.
    ExpectAll({
        {ShortenWithEllipsis("Mario Rossi Bianchi", 12), "Mario Rossi..."},
        {ShortenWithEllipsis("  Mario   Rossi ", 12), "Mario Rossi"},
        {ShortenWithEllipsis("Abcdefghijklmno", 5), "Abcde..."},
        {ShortenWithEllipsis("Mario Rossi", 0), ""},
    });
}

TEST_F(TextListsTest, Joining) {
    // FormatSumText drops blank addends with their "+". When only the total is left, the "=" goes
    // too.
    ExpectAll({
        {DefaultIfBlank(" ", "x"), "x"},
        {DefaultIfBlank("a", "x"), "a"},
        {TextIfFlag("a", false), ""},
        {ChooseText("s", "n", true), "s"},
        {AppendIfNotBlank("a", "."), "a."},
        {AppendIfNotBlank(" ", "."), ""},
        {AppendWithSpaceIfNotBlank("a", "b"), "a b"},
        {PrefixIfNotBlank("Tel.", "12"), "Tel.12"},
        {PrefixWithSpaceIfNotBlank("Tel.", ""), ""},
        {PrefixWithSpaceIfNotBlank("Tel.", "12"), "Tel. 12"},
        {JoinWithSeparator("a", " - ", "b"), "a - b"},
        {JoinWithSeparator("a", " - ", ""), "a"},
        {FormatSumText("1", "2", "3"), "1 + 2 = 3"},
        {FormatSumText("", "2", "3"), "2 = 3"},
        {FormatSumText("1", " ", "3"), "1 = 3"},
        {FormatSumText("", "", "3"), "3"},
    });
}

TEST_F(TextListsTest, BarListsNumberFieldsFromZero) {
    std::string list = "a|b|";
    // The field and its "|" are removed from the list. With no "|", the whole rest is taken and
    // the list empties.
    EXPECT_EQ(PopBarField(list), "a");
    EXPECT_EQ(list, "b|");
    list = "abc";
    EXPECT_EQ(PopBarField(list), "abc");
    EXPECT_EQ(list, "");
    list = "12|x|";
    EXPECT_EQ(PopBarFieldInt(list), 12);
    // A field that is not a number reads as 0.
    EXPECT_EQ(PopBarFieldInt(list), 0);
    list = " a ~b~";
    // Tilde fields are trimmed when popped.
    EXPECT_EQ(PopTildeField(list), "a");
    EXPECT_EQ(PopDelimitedField(list, "~"), "b");

    // A "|" inside a value becomes a space so it cannot split the field. An empty value still
    // writes its terminator, which keeps later positions, as `encoded` shows.
    EXPECT_EQ(EncodeBarField("a|b"), "a b|");
    const std::string encoded = EncodeBarField("x|y") + EncodeBarField("") + EncodeBarField("z");
    EXPECT_EQ(encoded, "x y||z|");
    ExpectAll({
        {GetBarField("a|b|c|", 0), "a"},
        {GetBarField("a|b|c|", 1), "b"},
        {GetBarField("a|b|c|", 3), ""},
        {GetBarField("a|b|c", 2), "c"},  // a last field without its terminator runs to the end
        {GetBarField(encoded, 1), ""},
        {GetBarField(encoded, 2), "z"},
        {GetBarField("a|b|", -1), ""},
    });
    // Matching ignores case, so "B" finds field 1.
    EXPECT_EQ(FindInBarList("B", "a|b|c|"), 1);
    EXPECT_EQ(FindInBarList("c", "a|b|c|"), 2);
    EXPECT_EQ(FindInBarList("x", "a|b|c|"), 0);
}

TEST_F(TextListsTest, TildeListsNumberFieldsFromOneAndCutValues) {
    const std::string long350 = std::string(340, 'x') + "0123456789";
    // The value is cut to 300 characters: the 340 x's keep 300 and the digits are lost.
    EXPECT_EQ(EncodeTildeField(long350), std::string(300, 'x') + "~");
    // Cutting at 300 leaves 299 x's and a space. The space is trimmed after the cut.
    EXPECT_EQ(EncodeTildeField(std::string(299, 'x') + "  yy"), std::string(299, 'x') + "~");  // trimmed again
    // A limit of 0 or below means no cut. "~" inside the value becomes a space.
    EXPECT_EQ(EncodeTildeFieldMax("a~b", 0), "a b~");
    // Control characters and outer blanks go first, then the cut to 3 applies.
    EXPECT_EQ(EncodeTildeFieldMax(" \x01" "abcdef ", 3), "abc~");
    EXPECT_EQ(EncodeTildeFieldMax("abcdef", -2), "abcdef~");
    // The Raw form only swaps "~" for a space and keeps outer blanks.
    EXPECT_EQ(EncodeTildeFieldRaw(" a~ "), " a  ~");

    struct Case {
        const char* list;
        const char* text;
        int n;
        const char* expected;
    } cases[] = {
        {"a~b~c~", "X", 1, "X~b~c~"},
        {"a~b~c~", "X", 2, "a~X~c~"},
        {"a~b~c~", "X", 3, "a~b~X~"},
        {"a~b~c~", "X", 4, "a~b~c~"},  // fewer fields: unchanged
        {"a~b~c", "X", 3, "a~b~X~"},   // a last field without terminator gets one
        {"a~b~c~", "X~Y", 2, "a~X Y~c~"},
        {"a~~c~", "", 2, "a~~c~"},
        {"", "X", 1, ""},
    };
    // SetTildeField counts from 1. A field number past the end, or an empty list, leaves the list
    // unchanged. "~" in the new text becomes a space.
    for (const auto& c : cases) {
        std::string list = c.list;
        SetTildeField(list, c.text, c.n);
        EXPECT_EQ(list, c.expected) << c.list << " " << c.n;
    }
}

TEST_F(TextListsTest, ItalianWords) {
    struct Case {
        int64_t value;
        const char* words;
    } cases[] = {
        {0, "zero"},
        {1, "uno"},
        {8, "otto"},
        {13, "tredici"},
        {21, "ventuno"},
        {28, "ventotto"},
        {38, "trentotto"},
        {100, "cento"},
        {101, "centuno"},
        {108, "centotto"},
        {180, "centottanta"},
        {999, "novecentonovantanove"},
        {1000, "mille"},
        {1001, "milleuno"},
        {1008, "milleotto"},
        {1234, "milleduecentotrentaquattro"},
        {2000, "duemila"},
        {21000, "ventunomila"},
        {101000, "centunomila"},
        {1000000, "unmilione"},
        {1001000, "unmilionemille"},
        {2000000, "duemilioni"},
        {21000000, "ventunomilioni"},
        {1000000000, "unmiliardo"},
        {1001001001, "unmiliardounmilionemilleuno"},
        {2000000001, "duemiliardiuno"},
        {-5, "-cinque"},
        {999999999999LL, "novecentonovantanovemiliardinovecentonovantanovemilioninovecentonovantanovemila"
                         "novecentonovantanove"},
        {1000000000000LL, ""},
    };
    // Tens and hundreds drop their last vowel before "uno" and "otto" (ventuno, centotto). One
    // thousand is "mille", while multiples use "mila". A leading "un" joins milione and miliardo.
    // A minus sign is prefixed. At 10^12 and above the result is empty.
    for (const auto& c : cases) EXPECT_EQ(IntegerToItalianWords(c.value), c.words) << c.value;
}

TEST_F(TextListsTest, AmountsInWords) {
    struct Case {
        int code, style;
        double value;
        const char* words;
    } cases[] = {
        {12, 2, 1234.5, "milleduecentotrentaquattro,50"},
        {12, 1, 1234.5, "milleduecentotrentaquattro,cinquanta"},
        {12, 3, 1234.5, "milleduecentotrentaquattro/cinquanta"},
        {12, 4, 1234.5, "milleduecentotrentaquattro/50"},
        {12, 4, 10, "dieci/00"},
        {12, 1, 10, "dieci,zero"},
        {12, 2, 10, "dieci,00"},
        {12, 3, 10, "dieci/zero"},
        {10, 4, 10, "dieci"},
        {12, 1, 0.05, "zero,zerocinque"},
        {12, 2, 0.05, "zero,05"},
        {15, 2, 1.005, "uno,005"},
        {15, 4, 3, "tre/000"},
        {31, 2, 3, "tre,00000000"},
        {22, 2, 3, "tre,0"},
        {1, 2, 1234.56, "milleduecentotrentaquattro"},
        {12, 2, 1.999, "due,00"},  // the decimals round up into the units
        {12, 2, -21000.25, "-ventunomila,25"},
    };
    // The code sets the number of decimals: 12 gives two, 15 three, 22 one, 31 eight, and 1 or 10
    // none (1234.56 loses its decimals). Style 1 writes ",words", 2 ",digits", 3 "/words" and 4
    // "/digits". Worded decimals keep leading zeros (0.05 gives "zerocinque"), and zero decimals
    // read "zero". Rounding to two decimals turns 1.999 into 2.00.
    for (const auto& c : cases) EXPECT_EQ(AmountInWords(c.code, c.style, c.value), c.words) << c.code << " " << c.value;
}

TEST_F(TextListsTest, Capitalisation) {
    ExpectAll({
        {TitleCaseKeepRoman("ROSSI MARIO S.P.A. VIA XX SETTEMBRE"), "Rossi Mario S.p.a. Via XX Settembre"},
        {TitleCaseKeepRoman("PIAZZA DI SPAGNA E VIA DEL CORSO"), "Piazza di Spagna e Via del Corso"},
        {TitleCaseKeepRoman("PAPA PIO I IN VIA IV NOVEMBRE"), "Papa Pio I in Via IV Novembre"},
        {TitleCaseKeepRoman("citt\xE0 di castello"), "Citt\xE0 di Castello"},
        {CapitalizeEachWord("VIA XX SETTEMBRE"), "Via Xx Settembre"},
        {CapitalizeEachWord("PIO I E GLI ALTRI"), "Pio i e gli Altri"},
        {CapitalizeEachWord("CITT\xC0"), "Citt\xE0"},
        {FixItalianCase("Via Di Roma E Dintorni", false), "Via di Roma e Dintorni"},
        {FixItalianCase("Carlo I Il Re", true), "Carlo I il Re"},
        {TitleCaseWords("fattura di prova"), "Fattura di Prova"},
        {TitleCaseWords("LISTINO_PREZZI-2024"), "Listino_prezzi-2024"},
        {TitleCaseWords("manuale a b"), "Manuale a b"},
        {TitleCaseWords("x"), "x"},
    });
}

TEST_F(TextListsTest, HashSuffixAndColours) {
    // A missing suffix is added as "  #" with no digits for 0. If only the suffix was there, just
    // the number is returned. Reading the number works with or without '#'. Removing the suffix
    // trims, and plain digits are removed entirely.
    ExpectAll({
        {SetHashSuffixNumber("Rosso  #3", 5), "Rosso  #5"},
        {SetHashSuffixNumber("Rosso", 0), "Rosso  #"},
        {SetHashSuffixNumber("  #3", 7), "7"},
        {GetHashSuffixNumber("Blu #12"), "12"},
        {GetHashSuffixNumber("Blu 12"), "12"},
        {RemoveHashSuffix("Rosso  #3"), "Rosso"},
        {RemoveHashSuffix("123"), ""},
        {RemoveHashSuffix("Verde"), "Verde"},
    });
    EXPECT_EQ(ShadeColor(0, 40), 0);  // black stays black
    // The channel mean 128 plus 32 gives 160. Each channel is scaled by 160/128, giving 0xA0.
    EXPECT_EQ(ShadeColor(0x808080, 32), 0xA0A0A0);
    EXPECT_EQ(ShadeColor(0x808080, -64), 0x404040);
    // White's mean of 255 cannot rise, and channels stay at most 255.
    EXPECT_EQ(ShadeColor(0xFFFFFF, 40), 0xFFFFFF);
    EXPECT_EQ(ShadeColor(0x0000FF, 15), 0x0000FF);  // red: mean 85 -> 100, red clamped at 255
    EXPECT_EQ(ShadeColor(0x402010, 14), 0x582C16);  // mean 37 -> 51: each channel x 51/37
}

TEST_F(TextListsTest, IntegerAndFlagHelpers) {
    // When the bounds cross, as with 10 and 3, the first bound is returned.
    EXPECT_EQ(ClampInt(5, 10, 3), 10);
    EXPECT_EQ(ClampInt(5, 1, 3), 3);
    EXPECT_EQ(ClampInt(2, 1, 3), 2);
    EXPECT_EQ(ClampInt(0, 1, 3), 1);
    EXPECT_EQ(MaxOfTwo(2, 3), 3);
    EXPECT_EQ(ValueInRangeOrMax(50, 15, 160), 50);
    // A value equal to the lower bound counts as out of range and gives the maximum.
    EXPECT_EQ(ValueInRangeOrMax(15, 15, 160), 160);
    EXPECT_EQ(ClampIndex(-1, 5), 0);
    EXPECT_EQ(ClampIndex(3, 5), 3);
    EXPECT_EQ(ClampIndex(7, 5), 4);
    EXPECT_EQ(CenteredPosition(10, 100, 40), 40);
    EXPECT_EQ(CenteredPosition(0, 10, 40), 1);
    EXPECT_EQ(PowerOfTwo(10), 1024);
    // Bits are numbered from 1. Bit 3 has value 4, which 5 (binary 101) holds, and bit 2 (value 2)
    // it does not.
    EXPECT_TRUE(IsBitSet(5, 3));
    EXPECT_FALSE(IsBitSet(5, 2));
    EXPECT_EQ(FlagToBit(true, 3), 4);
    EXPECT_EQ(FlagToBit(false, 3), 0);
    // With false, the bit's value is returned only if the number already has it: 4 has bit 3, 3
    // does not. With true, the bit is set.
    EXPECT_EQ(KeepOrSetBit(false, 4, 3), 4);
    EXPECT_EQ(KeepOrSetBit(false, 3, 3), 0);
    EXPECT_EQ(KeepOrSetBit(true, 0, 1), 1);
    EXPECT_EQ(BoolToOneTwo(false), 2);
    EXPECT_EQ(BoolToInt(true), 1);
    EXPECT_TRUE(IntToBool(-3));
    EXPECT_EQ(BoolToSN(false), "N");
    EXPECT_EQ(BoolToSOrBlank(false), " ");
    // Input is trimmed and read as yes or no. Anything else gives empty text.
    EXPECT_EQ(NormalizeSN(" si"), "S");
    EXPECT_EQ(NormalizeSN("no"), "N");
    EXPECT_EQ(NormalizeSN("x"), "");
    EXPECT_TRUE(IsYesText("si"));
    EXPECT_FALSE(IsYesText(""));
    EXPECT_TRUE(IsYesOrBlank(""));
    EXPECT_TRUE(IsYesOrBlank(" N"));
    EXPECT_FALSE(IsYesOrBlank("N"));
}

TEST_F(TextListsTest, SortKeysAndOrder) {
    SortAlphanumericOnly = true;
    // The key is upper case. With SortAlphanumericOnly set, apostrophes, spaces and hyphens are
    // also dropped.
    EXPECT_EQ(MakeSortKey("de' Rossi-1"), "DEROSSI1");
    SortAlphanumericOnly = false;
    EXPECT_EQ(MakeSortKey("de' Rossi"), "DE' ROSSI");

    struct Case {
        bool numeric, ascending;
        const char* a;
        const char* b;
        bool before;
    } cases[] = {
        {true, true, "9", "10", true},        {true, false, "9", "10", false},
        {false, true, "9", "10", false},      {true, true, "1.234,5", "999", false},
        {true, true, "abc", "abd", true},     {false, true, "rossi", "Bianchi", false},
        {false, false, "rossi", "Bianchi", true}, {false, true, "a", "A", false},
        {true, true, "5", "5", false},        {false, true, "\xE0", "z", false},
    };
    // Numeric mode compares values, so 9 comes before 10 and 1234.5 after 999. Non-numbers fall
    // back to text order. Text order ignores case. Equal values are never "before". The accented
    // byte 0xE0 does not sort before 'z'.
    for (const auto& c : cases)
        EXPECT_EQ(ShouldSortBefore(c.numeric, c.ascending, c.a, c.b), c.before) << c.a << " " << c.b;
}
