#pragma once
// Every text the user sees passes through this layer. The switch is off in this program, so texts
// come back as written (the padded variant still adds its blanks); the dictionary behind the switch
// is kept working so that turning it on later is a settings change, not a rewrite.
#include <string>

namespace core {

// The translation switch: false in this program. Tests may turn it on to exercise the dictionary.
extern bool TranslationEnabled;
bool IsTranslationActive();

// The text in the chosen language; unchanged while the switch is off, and for texts of 0 or 1
// characters or texts that are blank once the accelerator marks "&" are removed.
std::string TranslateByDictionary(const std::string& text);
std::string TranslateText(const std::string& text);
// A blank text gives an empty text; otherwise " " + translation + " " (also while the switch is off).
std::string TranslateTextPadded(const std::string& text);

// Dictionary columns: 1 "Italiano" (the source), 2 "Inglese", 3 "Spagnolo", 4 "Francese",
// 5 "Tedesco", 6 "Personalizzata". The language comes from "Lingua.dat" in the system folder.
constexpr int kDictionaryMaxEntries = 6000;
// The dictionary file in the data folder.
std::string GetDictionaryPath();
// Loads the dictionary (done on first use while the switch is on). Returns the number of entries.
int LoadTranslationDictionary();
// The key under which a text is compared when no exact match exists: accents become the plain
// vowel, only ASCII letters are kept, upper case.
std::string NormaliseForDictionary(const std::string& text);

// Forgets the loaded dictionary and turns the switch off; tests call it.
void ResetTranslation();

}  // namespace core
