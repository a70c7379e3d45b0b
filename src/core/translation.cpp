/*
 * Translates the texts shown to the user through a "|"-separated dictionary file when
 * TranslationEnabled is on, and otherwise returns them unchanged. The dictionary is loaded into
 * one file-scoped Dictionary on the first lookup, and the language column is read from Lingua.dat;
 * ResetTranslation empties the dictionary so that the next lookup loads it again.
 * TranslateByDictionary removes the "&" marks and sets aside the non-letter characters at both
 * ends. It passes only the letter core to Lookup, which tries an exact source match first and then
 * a match of NormaliseForDictionary keys.
 */
#include "core/translation.h"

#include <cstdlib>
#include <vector>

#include "core/number_text.h"
#include "core/paths.h"
#include "core/text_lists.h"
#include "platform/file_find.h"
#include "platform/text_file.h"

namespace core {

bool TranslationEnabled = false;

namespace {
struct Dictionary {
    bool loaded = false;
    int language = 1;
    // Kept parallel to translations: one push to each per dictionary line, so index i refers to
    // the same entry in both.
    std::vector<std::string> sources;       // column 1, entry n at index n - 1
    std::vector<std::string> translations;  // the language column
};
Dictionary g_dictionary;


std::string WithoutAccelerators(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c != '&') out.push_back(c);
    }
    return out;
}

// Returns at least one part, so cols[0] exists even for an empty line; "a | b|" gives "a", "b" and
// "".
std::vector<std::string> SplitBar(const std::string& line) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t bar = line.find('|', start);
        parts.push_back(TrimBlanks(line.substr(start, bar == std::string::npos ? std::string::npos : bar - start)));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    return parts;
}

int ReadLanguageColumn() {
    std::vector<std::string> lines;
    const std::string path = BuildSystemFolderPath("Lingua.dat");
    if (!platform::ReadTextLines(platform::FindPathCaseInsensitive(path), lines) || lines.empty()) return 1;
    const int n = TextToIntDef(TrimBlanks(lines[0]));  // never past an int, whatever the file says
    // Values below 1 become 1, so the column index lang - 1 used by the loader is never negative.
    return n < 1 ? 1 : n;
}

std::string Lookup(const std::string& core) {
    // The loader sets loaded even when the file cannot be read, so a missing dictionary is not
    // read again on every call.
    if (!g_dictionary.loaded) LoadTranslationDictionary();
    const auto& src = g_dictionary.sources;
    auto pick = [&](size_t i) {
        const std::string& t = g_dictionary.translations[i];
        // A blank translation cell falls back to the source core.
        return TrimBlanks(t).empty() ? core : t;
    };
    for (size_t i = 0; i < src.size(); ++i) {
        if (src[i] == core) return pick(i);
    }
    // On this second pass every source is normalised again on each lookup that has no exact match.
    const std::string key = NormaliseForDictionary(core);
    // A core with no ASCII letters must not match the entries whose own key is empty.
    if (key.empty()) return core;
    for (size_t i = 0; i < src.size(); ++i) {
        if (NormaliseForDictionary(src[i]) == key) return pick(i);
    }
    return core;
}
}  // namespace

bool IsTranslationActive() { return TranslationEnabled; }

std::string NormaliseForDictionary(const std::string& text) {
    std::string spelled;
    for (char c : text) {
        switch (static_cast<unsigned char>(c)) {
            // For example, "Città" is spelled "Citta'" and then reduced to "CITTA", because the
            // second loop drops the apostrophe. Accented and plain spellings therefore share a
            // key. Upper-case accented letters are not listed here and are dropped.
            case 0xE0: spelled += "a'"; break;  // à
            case 0xE8:
            case 0xE9: spelled += "e'"; break;  // è é
            case 0xEC: spelled += "i'"; break;  // ì
            case 0xF2: spelled += "o'"; break;  // ò
            case 0xF9: spelled += "u'"; break;  // ù
            default: spelled.push_back(c);
        }
    }
    std::string out;
    for (size_t i = 0; i < spelled.size(); ++i) {
        const char c = spelled[i];
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) out.push_back(c);
    }
    return UpperCase(out);
}

std::string GetDictionaryPath() { return BuildDataFolderPath("Dizionario_Tamber.dat"); }

int LoadTranslationDictionary() {
    g_dictionary = Dictionary{};
    // Set before the file is read, so that Lookup's check does not trigger a reload after a failed
    // read.
    g_dictionary.loaded = true;
    g_dictionary.language = ReadLanguageColumn();
    std::vector<std::string> lines;
    if (!platform::ReadTextLines(platform::FindPathCaseInsensitive(GetDictionaryPath()), lines)) return 0;
    for (const std::string& line : lines) {
        // Lines past the cap are ignored.
        if (static_cast<int>(g_dictionary.sources.size()) >= kDictionaryMaxEntries) break;
        const auto cols = SplitBar(line);
        const size_t lang = static_cast<size_t>(g_dictionary.language);
        g_dictionary.sources.push_back(cols[0]);
        // With language 1 the translation is the source column itself. A line with fewer columns
        // than the language gets an empty translation, and Lookup answers that with the source.
        g_dictionary.translations.push_back(lang <= cols.size() ? cols[lang - 1] : std::string());
    }
    return static_cast<int>(g_dictionary.sources.size());
}

std::string TranslateByDictionary(const std::string& text) {
    if (!IsTranslationActive() || text.size() <= 1) return text;
    const std::string plain = WithoutAccelerators(text);
    // A blank text comes back as given, with its "&" marks still in it.
    if (TrimBlanks(plain).empty()) return text;
    size_t b = 0, e = plain.size();
    while (b < e && !IsLetter(static_cast<unsigned char>(plain[b]))) ++b;
    while (e > b && !IsLetter(static_cast<unsigned char>(plain[e - 1]))) --e;
    if (b == e) return text;
    // For example, "&Salva..." gives plain "Salva..." with b = 0 and e = 5, so the result is
    // Lookup("Salva") + "...". A translated result never gets its "&" marks back.
    return plain.substr(0, b) + Lookup(plain.substr(b, e - b)) + plain.substr(e);
}

std::string TranslateText(const std::string& text) { return TranslateByDictionary(text); }

std::string TranslateTextPadded(const std::string& text) {
    if (TrimBlanks(text).empty()) return {};
    return " " + TranslateByDictionary(text) + " ";
}

void ResetTranslation() {
    TranslationEnabled = false;
    g_dictionary = Dictionary{};
}

}  // namespace core
