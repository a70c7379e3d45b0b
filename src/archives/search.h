#pragma once
// The search engine of the search window: up to three chained criteria (field, condition, value)
// over the archive in memory, the fourteen conditions, the per-element search history, the saved
// search configurations and the lists of recently searched values. Results live in the elements:
// ValidoGrd marks a hit.
//
// With "Ricerca solo lettere e numeri" both sides are reduced alike for every comparison of texts (PreparePattern
// reduces the typed value once; MatchValue reduces each element into one buffer per search): every Windows-1252
// letter is kept, accented ones too (core::IsLetterOrDigit); a typed value with no letter or digit is compared as
// typed; a numeric field is never reduced, and its "uguali a", "diversi da" and "contenuti nella lista" (items split
// on ";") compare numbers. A row whose position is none of the search fields returns -1 from
// RunSearchRows/RunSearchCriterion with the hits untouched; only position 0 means every field.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "archives/archive_model.h"
#include "platform/whole_file.h"

namespace archives {

inline constexpr int kSearchConditionCount = 14;
inline constexpr const char* kAllFieldsItem = ">>>  Tutti i campi  <<<";
inline constexpr const char* kSearchBlockMarker = "ScNfilVx9Ukj";
inline constexpr int kSearchConfigurationLines = 36;
// The history stops advancing at this bit.
inline constexpr int kLastHistoryBit = 1073741824;

// Captions of the condition box, by index.
extern const std::array<const char*, kSearchConditionCount> SearchConditionCaptions;

enum class MatchKind { StartsWith, Contains, Equal, Different, Greater, Less, GreaterOrEqual, LessOrEqual,
                       Duplicates, InList, StartsWithPattern };

// Conditions 10..13 keep the elements that fail their test.
bool IsNegatedCondition(int condition);
// Condition of row 1 after the all-fields rule: all fields (position 0) allows only 1 and 11.
int NormaliseCondition(int fieldPosition, int condition);
MatchKind MapConditionKind(int condition, const std::string& value);

// One row of criteria: the field box position (0 all fields, p the p-th active search field),
// the condition index and the value text.
struct SearchCriterion {
    int fieldPosition = 0;
    int condition = 1;
    std::string value;
};

struct SearchOptions {
    bool lettersAndDigitsOnly = false;   // "Ricerca solo lettere e numeri"
    bool showOriginalDuplicates = true;  // "Nella ricerca dei duplicati visualizza anche l'originale"
};

// The field number of a search position (0 for position 0 or out of range).
int SearchFieldOfPosition(const RecArchivio& archive, int position);
// The names of the field box: item 0 all fields, then the active search fields in order.
std::vector<std::string> SearchFieldItems(const RecArchivio& archive);

// Why a field box text (of a stored search) is none of the search fields: the archive has no field of
// that name, or the field is not active for the search. For the user: "il campo "X" non ...".
std::string UnknownSearchFieldText(const RecArchivio& archive, const std::string& name);

// One criterion over the whole archive or the current hits; interactive searches invert negated
// conditions. showAll makes every element a hit. Returns the number of hits, or -1 with nothing run
// when the criterion's position is none of the search fields (never read as every field).
int RunSearchCriterion(RecArchivio& archive, const SearchCriterion& criterion, bool wholeArchive, bool interactive,
                       bool showAll, SearchOptions& options);
// Row 1 over the whole archive or the hits, then rows 2 and 3 (when given) over the hits of the row
// before: the rows are chained with "and". Returns the number of hits; -1, with nothing run, when a
// row's position is none of the search fields.
int RunSearchRows(RecArchivio& archive, const std::vector<SearchCriterion>& rows, bool wholeArchive,
                  SearchOptions& options);

// The match of one element value against a prepared pattern (exposed for the tests of each rule).
struct PreparedPattern {
    MatchKind kind = MatchKind::Contains;
    std::string text;
    double number = 0;
    std::vector<double> numbers;  // "in list" on a numeric field compared as numbers
    bool byNumber = false;
    bool byDate = false;
    bool upperCase = true;
    bool lettersAndDigitsOnly = false;
    // "Contains": the character of the text looked for first (the one the archive's records hold least
    // often, so that the fewest places are tried) and the value bytes it may stand for (found once, not
    // per element).
    std::size_t anchor = 0;
    std::string startBytes;
    bool startBytesKnown = false;
};
PreparedPattern PreparePattern(const RecArchivio& archive, int field, bool allFields, int condition,
                               const std::string& value, bool lettersAndDigitsOnly);
bool MatchValue(const PreparedPattern& pattern, std::string_view value);
// The same, reducing the value into `reduced`, a buffer the caller keeps from one element to the next.
bool MatchValue(const PreparedPattern& pattern, std::string_view value, std::string& reduced);

// The saved configuration of the search window (also the form of the history files).
struct SearchConfiguration {
    bool showOriginalDuplicates = true;
    bool singleChoice = false;
    std::array<int, 3> conditions{1, 1, 1};
    std::array<std::string, 3> fieldTexts{kAllFieldsItem, kAllFieldsItem, kAllFieldsItem};
    std::array<std::string, 3> values;
    int activeChoice = 2;  // 0 "si", 1 "no", 2 "tutti"
    bool row2Shown = false;
    bool row3Shown = false;
    bool lettersAndDigitsOnly = false;
};
// 36 lines: the 15 values, 20 empty lines and the marker.
std::string SearchConfigurationText(const SearchConfiguration& configuration);
bool WriteSearchConfiguration(const std::string& path, const SearchConfiguration& configuration,
                              platform::Durability durability = platform::Durability::Sync);
// Lines 1-15 into configuration (conditions clamped to 0..13); false when the file cannot be read.
// A bad number reads as 0 and is reported once: "Dati numerici errati -> " + the file name.
bool ReadSearchConfiguration(const std::string& path, SearchConfiguration& configuration);
// The members the stored lines hold, in file order (the table that writing and reading run from).
std::vector<std::string_view> SearchConfigurationLineNames();
// The name the user gave a stored configuration: its file name without the extension.
std::string StoredSearchName(const std::string& path);
// "~12" clients, "~13" suppliers, "~15" contacts, "~14" every other archive.
std::string SearchConfigurationExtension(const RecArchivio& archive);

// History. The file of a history bit: "Ric_" + bit + "_" + lock id code + ".tmp" in the temporary folder.
std::string SearchHistoryFilePath(const RecArchivio& archive, int bit);
// Records the hits of the search just run under the next bit, with its criteria; returns that bit.
int RecordSearchHistory(RecArchivio& archive, const SearchConfiguration& configuration);
// The same, for a caller that already holds the hits (every element marked as a hit, and no other):
// only they are visited, not the whole archive.
int RecordSearchHistory(RecArchivio& archive, const SearchConfiguration& configuration,
                        const std::vector<PuntElem>& hits);
// The position when the search window opens.
int InitialHistoryPosition(const RecArchivio& archive);
// Every element becomes a hit exactly when it carries the bit; the bit's criteria are read back.
int ShowHistoryPosition(RecArchivio& archive, int bit, SearchConfiguration& configuration);
bool HasAnyHistory(const RecArchivio& archive);

// Recent values: a blank value is ignored, an existing one moves to the top, a new one is inserted
// at the top. True when the list changed.
bool AddRecentSearchValue(std::vector<std::string>& values, const std::string& value);
// The non-blank recent values of the archive's kind, in order.
std::vector<std::string> LoadRecentSearchValues(const RecArchivio& archive);
// The first 37 values into the kind's slots, the rest emptied.
void StoreRecentSearchValues(const RecArchivio& archive, const std::vector<std::string>& values);

// The archive number whose search column widths are loaded (-1 none); the field activation window
// resets it so the widths are read again.
extern int LoadedSearchColumnWidthsArchive;
void ResetSearchWindowState();
// Default width of a search column: max(length / 120, 0.04) x 800 pixels, rounded.
int DefaultSearchColumnWidth(int fieldLength);
// The OK button's wording and the article before a number text ("gli " for "11" and 8..., else "i ").
std::string NumberArticle(const std::string& numberText);
std::string SearchOkCaption(int marked);
// Active flag of the "Attivi" filter: empty, a leading blank, or "S"/"s".
bool IsActiveFieldValue(const std::string& trimmedText);
// Applies the "Attivi" choice (0 si, 1 no) to the hits through field iNcAttivo.
void ApplyActiveFilter(RecArchivio& archive, int choice);

}  // namespace archives
