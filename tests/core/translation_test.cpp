#include "core/translation.h"

#include "core/paths.h"
#include "support/test_support.h"

using namespace core;

class TranslationTest : public testing_support::BaseFolderTest {};

TEST_F(TranslationTest, SwitchOffReturnsTextsUnchangedButPaddedGainsBlanks) {
    EXPECT_FALSE(IsTranslationActive());
    WriteFile("Dati/Dizionario_Tamber.dat", "Sesso|Sex\r\n");
    for (const char* t : {"&OK", "Sesso", "", "x", "Salvare le modifiche"}) EXPECT_EQ(TranslateText(t), t);
    EXPECT_EQ(TranslateTextPadded("Sesso"), " Sesso ");
    EXPECT_EQ(TranslateTextPadded("   "), "");
    EXPECT_EQ(TranslateTextPadded(""), "");
}

TEST_F(TranslationTest, DictionaryWhenSwitchedOn) {
    WriteFile("Dati/Sys/Lingua.dat", "2\r\n");
    WriteFile("Dati/Dizionario_Tamber.dat",
              "Sesso | Sex | Sexo\r\n"
              "Qualit\xE0|Quality\r\n"
              "Vuoto|\r\n");
    TranslationEnabled = true;
    EXPECT_EQ(LoadTranslationDictionary(), 3);
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"Sesso", "Sex"},
        {"  Sesso: ", "  Sex: "},        // leading and trailing non-letters kept
        {"&Sesso", "Sex"},               // accelerator marks dropped on a match
        {"SESSO", "Sex"},                // normalised match
        {"QUALITA", "Quality"},          // "à" compares as its plain vowel
        {"Qualita'", "Quality'"},        // the trailing "'" is not part of the core and stays
        {"Vuoto", "Vuoto"},              // blank translation: the text itself
        {"Altro", "Altro"},              // no entry
        {" & ", " & "},                  // blank once the marks are removed
        {"1", "1"},
    };
    for (const auto& c : cases) EXPECT_EQ(TranslateText(c.in), c.out) << c.in;
    EXPECT_EQ(NormaliseForDictionary("Perch\xE9 l'unit\xE0?"), "PERCHELUNITA");
}

TEST_F(TranslationTest, MissingLanguageFileUsesTheSourceColumnAndLinesBeyondTheLimitAreIgnored) {
    std::string dict;
    dict += "Voce|Entry\r\n";
    for (int i = 1; i < kDictionaryMaxEntries + 5; ++i) dict += "Riga|Line\r\n";
    WriteFile("Dati/Dizionario_Tamber.dat", dict);
    TranslationEnabled = true;
    EXPECT_EQ(LoadTranslationDictionary(), kDictionaryMaxEntries);
    EXPECT_EQ(TranslateText("voce"), "Voce");  // column 1, the source itself
}
