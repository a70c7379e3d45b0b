#include "archives/search.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "archives/archive_load.h"
#include "archives/field_values.h"
#include "archives/record_file.h"
#include "core/dates.h"
#include "core/folders.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/paths.h"
#include "core/text_lists.h"
#include "platform/text_file.h"
#include "platform/whole_file.h"

namespace archives {

const std::array<const char*, kSearchConditionCount> SearchConditionCaptions = {
    "che iniziano con", "che contengono", "=   uguali a", "#   diversi da", ">   maggiore di", "<   minore di",
    ">=  maggiore o uguale di", "<=  minore o uguale di", "duplicati", "contenuti nella lista",
    "che NON iniziano con", "che NON contengono", "NON duplicati", "NON contenuti nella lista"};

namespace {

// The raw text of field n cut from the record text, at the field's full width: searching reads the
// record in place, without copying it, since every criterion walks the whole list.
std::string_view RawField(const RecArchivio& archive, PuntElem element, int n) {
    if (n < 1 || n > archive.Arita) return {};
    const INF_CAMPI& field = archive.DatiCampi[n];
    const std::string_view record = element->STR_ELEM.s;
    const size_t start = size_t(std::max(field.InizioCampo, 1) - 1);
    if (start >= record.size() || field.LunghCampo <= 0) return {};
    return record.substr(start, size_t(field.LunghCampo));
}

// An element value as the pattern compares it (defined with the byte maps below).
std::string ReduceValue(const PreparedPattern& p, std::string_view value);

bool IsOrderKind(MatchKind k) {
    return k == MatchKind::Greater || k == MatchKind::Less || k == MatchKind::GreaterOrEqual ||
           k == MatchKind::LessOrEqual;
}

template <typename T>
bool Compare(MatchKind k, const T& v, const T& n) {
    switch (k) {
        case MatchKind::Greater: return v > n;
        case MatchKind::Less: return v < n;
        case MatchKind::GreaterOrEqual: return v >= n;
        case MatchKind::LessOrEqual: return v <= n;
        default: return true;
    }
}

int FindDuplicates(RecArchivio& archive, int field, const PreparedPattern& pattern, bool wholeArchive,
                   bool flagOriginal) {
    core::ShowWait("Ricerco duplicati");
    std::vector<std::pair<PuntElem, std::string>> candidates;
    for (PuntElem e = archive.PE; e; e = e->Psucc) {
        e->Duplicato2Ok = false;
        if (wholeArchive || e->ValidoGrd) candidates.emplace_back(e, ReduceValue(pattern, RawField(archive, e, field)));
    }
    // Every later candidate equal to an earlier one is a copy; the first is flagged when asked.
    for (size_t i = 0; i < candidates.size(); ++i) {
        if (candidates[i].first->Duplicato2Ok) continue;
        for (size_t j = i + 1; j < candidates.size(); ++j) {
            if (candidates[j].first->Duplicato2Ok || candidates[j].second != candidates[i].second) continue;
            candidates[j].first->Duplicato2Ok = true;
            if (flagOriginal) candidates[i].first->Duplicato2Ok = true;
        }
    }
    int hits = 0;
    for (PuntElem e = archive.PE; e; e = e->Psucc) hits += (e->ValidoGrd = e->Duplicato2Ok) ? 1 : 0;
    core::HideWait();
    return hits;
}

std::string BoolLine(bool b) { return b ? "1" : "0"; }

}  // namespace

bool IsNegatedCondition(int condition) { return condition >= 10 && condition <= 13; }

int NormaliseCondition(int fieldPosition, int condition) {
    if (fieldPosition <= 0 && condition != 1 && condition != 11) return 1;
    return condition;
}

MatchKind MapConditionKind(int condition, const std::string& value) {
    switch (condition) {
        case 0:
        case 10: return core::TrimUpper(value).rfind('*', 0) == 0 ? MatchKind::StartsWithPattern : MatchKind::StartsWith;
        case 1:
        case 11: return MatchKind::Contains;
        case 2: return MatchKind::Equal;
        case 3: return MatchKind::Different;
        case 4: return MatchKind::Greater;
        case 5: return MatchKind::Less;
        case 6: return MatchKind::GreaterOrEqual;
        case 7: return MatchKind::LessOrEqual;
        case 8:
        case 12: return MatchKind::Duplicates;
        case 9:
        case 13: return MatchKind::InList;
        default: return MatchKind::Contains;
    }
}

int SearchFieldOfPosition(const RecArchivio& archive, int position) {
    if (position <= 0 || position > archive.AritaAtt2_0Ana1Ric[1] || position > MaxArchiveFields) return 0;
    return archive.DatiCampi[position].CorrDaAttANum21_0Ana1Ric[1];
}

std::vector<std::string> SearchFieldItems(const RecArchivio& archive) {
    std::vector<std::string> items = {kAllFieldsItem};
    for (int p = 1; p <= archive.AritaAtt2_0Ana1Ric[1] && p <= MaxArchiveFields; ++p) {
        const int n = SearchFieldOfPosition(archive, p);
        items.push_back(n >= 1 && n <= archive.Arita ? archive.DatiCampi[n].NomeCampo : std::string());
    }
    return items;
}

std::string UnknownSearchFieldText(const RecArchivio& archive, const std::string& name) {
    const std::string wanted = core::UpperText(core::TrimBlanks(name));
    for (int n = 1; n <= archive.Arita && n <= MaxArchiveFields && !wanted.empty(); ++n) {
        if (core::UpperText(core::TrimBlanks(archive.DatiCampi[n].NomeCampo)) == wanted)
            return "il campo \"" + core::TrimBlanks(name) + "\" non \xE8 attivo per la ricerca";
    }
    return "il campo \"" + core::TrimBlanks(name) + "\" non esiste pi\xF9 nell'archivio";
}

namespace {
// Each byte of an element value as the match sees it: upper-cased (as UpperText gives it) when the
// pattern asks, and -1 for a byte that "letters and digits only" leaves out. Matching through the map
// reads the record in place: a search over whole records must not copy each one.
using ByteMap = std::array<int16_t, 256>;
const ByteMap& MapFor(bool upperCase, bool lettersAndDigitsOnly) {
    static const std::array<ByteMap, 4> maps = [] {
        std::array<ByteMap, 4> all{};
        for (int c = 0; c < 256; ++c) {
            const std::string u = core::UpperText(std::string(1, char(c)));
            const int upper = u.size() == 1 ? static_cast<unsigned char>(u[0]) : c;
            const bool kept = core::IsLetterOrDigit(static_cast<unsigned char>(c));
            all[0][size_t(c)] = int16_t(c);
            all[1][size_t(c)] = kept ? int16_t(c) : int16_t(-1);
            all[2][size_t(c)] = int16_t(upper);
            all[3][size_t(c)] = kept ? int16_t(upper) : int16_t(-1);
        }
        return all;
    }();
    return maps[size_t((upperCase ? 2 : 0) + (lettersAndDigitsOnly ? 1 : 0))];
}

// The bytes a value may hold where the pattern's first character matches.
std::string StartBytes(const ByteMap& map, unsigned char first) {
    std::string bytes;
    for (int c = 0; c < 256; ++c) {
        if (map[size_t(c)] == first) bytes += char(c);
    }
    return bytes;
}

// Whether p matches v seen through the map with its character `anchor` at position `at`, dropped bytes
// skipped: the characters before the anchor backwards from it, those after it forwards. -1 when v ran
// out after the anchor: no later position can match either.
int MatchesAt(std::string_view v, size_t at, std::string_view p, size_t anchor, const ByteMap& map) {
    size_t k = anchor;
    for (size_t j = at; k > 0;) {
        if (j == 0) return 0;
        const int16_t m = map[static_cast<unsigned char>(v[--j])];
        if (m < 0) continue;
        if (m != static_cast<unsigned char>(p[--k])) return 0;
    }
    k = anchor + 1;
    for (size_t j = at + 1; k < p.size(); ++j) {
        if (j >= v.size()) return -1;
        const int16_t m = map[static_cast<unsigned char>(v[j])];
        if (m < 0) continue;
        if (m != static_cast<unsigned char>(p[k])) return 0;
        ++k;
    }
    return 1;
}

// "p occurs in v" through the map. The places where p's character `anchor` can stand are found with
// memchr when at most two bytes map to it (a letter in either case, a digit); otherwise byte by byte.
bool ContainsMapped(std::string_view v, std::string_view p, const ByteMap& map, std::string_view starts,
                    size_t anchor) {
    if (p.empty()) return true;
    if (anchor >= p.size()) anchor = 0;
    if (starts.empty() || starts.size() > 2) {
        const int16_t first = static_cast<unsigned char>(p[anchor]);
        for (size_t i = 0; i < v.size(); ++i) {
            if (map[static_cast<unsigned char>(v[i])] != first) continue;
            const int m = MatchesAt(v, i, p, anchor, map);
            if (m != 0) return m > 0;
        }
        return false;
    }
    const char* const begin = v.data();
    const char* const end = begin + v.size();
    const auto find = [end](const char* from, char c) {
        return from < end ? static_cast<const char*>(std::memchr(from, c, size_t(end - from))) : nullptr;
    };
    const char* next[2] = {find(begin, starts[0]), starts.size() > 1 ? find(begin, starts[1]) : nullptr};
    for (;;) {
        const int which = !next[0] ? 1 : !next[1] ? 0 : next[0] < next[1] ? 0 : 1;
        const char* at = next[which];
        if (!at) return false;
        const int m = MatchesAt(v, size_t(at - begin), p, anchor, map);
        if (m != 0) return m > 0;
        next[which] = find(at + 1, starts[size_t(which)]);
    }
}

// An element value as the pattern compares it, into a buffer the caller keeps from one element to the
// next: a search reduces every element, and must not allocate for each one.
void ReduceValueInto(const PreparedPattern& p, std::string_view value, std::string& out) {
    const ByteMap& map = MapFor(p.upperCase, p.lettersAndDigitsOnly);
    out.resize(value.size());
    char* to = out.data();
    for (const char c : value) {
        const int16_t m = map[static_cast<unsigned char>(c)];
        *to = static_cast<char>(m);
        to += m >= 0 ? 1 : 0;
    }
    out.resize(size_t(to - out.data()));
}

std::string ReduceValue(const PreparedPattern& p, std::string_view value) {
    std::string out;
    ReduceValueInto(p, value, out);
    return out;
}

// The typed value as "letters and digits only" compares it: reduced as the element values are. A
// list keeps its separators, so that no element matches across two of its items; a pattern keeps its
// "*", each standing for one character of the reduced value.
std::string ReduceTypedValue(MatchKind kind, const std::string& upperValue) {
    if (kind == MatchKind::StartsWithPattern) {
        std::string pattern;
        for (const char c : upperValue) {
            if (c == '*' || core::IsLetterOrDigit(static_cast<unsigned char>(c))) pattern += c;
        }
        return pattern;
    }
    if (kind != MatchKind::InList) return core::KeepLettersAndDigits(upperValue);
    std::string list;
    std::string item;
    for (const char c : upperValue + ",") {
        if (c != ',' && c != ';') {
            item += c;
            continue;
        }
        const std::string reduced = core::KeepLettersAndDigits(item);
        if (!reduced.empty()) list += (list.empty() ? "" : ",") + reduced;
        item.clear();
    }
    return list;
}

// The character of `text` to look for first: the one whose bytes the archive's first records hold least
// often (a sample of some 256 KB), among those at most two bytes stand for; the first character when the
// archive holds nothing. "INFO4242" is then looked for from its "F", not from an "I" that Italian text
// holds on every line.
size_t RarestCharacter(const RecArchivio& archive, std::string_view text, const ByteMap& map) {
    if (text.size() < 2) return 0;
    std::array<size_t, 256> counts{};
    size_t sampled = 0;
    for (PuntElem e = archive.PE; e && sampled < (size_t(256) << 10); e = e->Psucc) {
        const std::string_view record = e->STR_ELEM.s;
        for (const char c : record) ++counts[static_cast<unsigned char>(c)];
        sampled += record.size();
    }
    if (sampled == 0) return 0;
    size_t best = 0, bestCount = SIZE_MAX;
    for (size_t k = 0; k < text.size(); ++k) {
        size_t bytes = 0, count = 0;
        for (int c = 0; c < 256; ++c) {
            if (map[size_t(c)] != static_cast<unsigned char>(text[k])) continue;
            ++bytes;
            count += counts[size_t(c)];
        }
        if (bytes >= 1 && bytes <= 2 && count < bestCount) {
            best = k;
            bestCount = count;
        }
    }
    return best;
}

bool HasLetterOrDigit(std::string_view text) {
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return core::IsLetterOrDigit(static_cast<unsigned char>(c)); });
}

// The numbers of a list typed for a numeric field: its items are split on ";" alone, the comma being the
// decimal separator. False when an item is not a number.
bool ReadNumberList(const std::string& text, std::vector<double>& numbers) {
    numbers.clear();
    size_t at = 0;
    for (;;) {
        const size_t end = text.find(';', at);
        const std::string item = core::TrimBlanks(text.substr(at, end == std::string::npos ? end : end - at));
        if (!item.empty()) {
            bool failed = false;
            numbers.push_back(core::TextToFloatChecked(item, 26, failed));
            if (failed) return false;
        }
        if (end == std::string::npos) return !numbers.empty();
        at = end + 1;
    }
}
}  // namespace

PreparedPattern PreparePattern(const RecArchivio& archive, int field, bool allFields, int condition,
                               const std::string& value, bool lettersAndDigitsOnly) {
    PreparedPattern p;
    p.lettersAndDigitsOnly = lettersAndDigitsOnly;
    p.kind = MapConditionKind(condition, value);
    const bool validField = field >= 1 && field <= archive.Arita;
    const int type = validField ? archive.DatiCampi[field].NUMOK : 0;
    const bool numericField = type == 1 && !allFields;
    p.byDate = IsOrderKind(p.kind) && type == 2 && !allFields;
    p.byNumber = IsOrderKind(p.kind) && numericField;
    p.upperCase = allFields || type == 0;
    p.text = core::TrimUpper(value);
    // The element values of a comparison of texts are reduced to letters and digits: the typed value
    // is reduced alike for every condition, or "ROSSI MARIO" would never find "Rossi Mario srl".
    // Numbers and dates are read from the value as typed, and a numeric field is never reduced (its
    // comma and its sign are what its value says). A typed value with no letter or digit ("&", "-")
    // would reduce to nothing, which every element holds: it is compared as typed, as without the option.
    if (lettersAndDigitsOnly && !p.byDate && !numericField) {
        std::string reduced = ReduceTypedValue(p.kind, p.text);
        if (HasLetterOrDigit(reduced) || core::IsBlank(p.text))
            p.text = std::move(reduced);
        else
            p.lettersAndDigitsOnly = false;
    } else {
        p.lettersAndDigitsOnly = false;
    }
    // With the option, a numeric field's equality and list are those of numbers: "12,5" is "12,50".
    if (lettersAndDigitsOnly && numericField) {
        if (p.kind == MatchKind::InList) p.byNumber = ReadNumberList(p.text, p.numbers);
        if (p.kind == MatchKind::Equal || p.kind == MatchKind::Different) {
            bool failed = false;
            p.number = core::TextToFloatChecked(p.text, 26, failed);
            p.byNumber = !failed && !core::IsBlank(p.text);
        }
    }
    const bool fitted = p.kind == MatchKind::Equal || p.kind == MatchKind::Different || IsOrderKind(p.kind) ||
                        p.kind == MatchKind::Duplicates;
    if (fitted && !p.lettersAndDigitsOnly && validField) {
        p.text = core::FitWidthLeft(core::TrimBlanks(p.text), archive.DatiCampi[field].LunghCampo);
    }
    if (p.byDate) p.number = core::DateTextToKey35(p.text);
    else if (p.byNumber && IsOrderKind(p.kind))
        p.number = core::TextToFloatDef(core::TrimBlanks(p.text), 26);
    if (p.kind == MatchKind::Contains && !p.text.empty()) {
        const ByteMap& map = MapFor(p.upperCase, p.lettersAndDigitsOnly);
        p.anchor = RarestCharacter(archive, p.text, map);
        p.startBytes = StartBytes(map, static_cast<unsigned char>(p.text[p.anchor]));
        p.startBytesKnown = true;
    }
    return p;
}

bool MatchValue(const PreparedPattern& p, std::string_view value) {
    std::string reduced;
    return MatchValue(p, value, reduced);
}

bool MatchValue(const PreparedPattern& p, std::string_view value, std::string& reduced) {
    if (p.kind == MatchKind::Contains) {
        const ByteMap& map = MapFor(p.upperCase, p.lettersAndDigitsOnly);
        if (p.text.empty()) return true;
        if (p.startBytesKnown) return ContainsMapped(value, p.text, map, p.startBytes, p.anchor);
        const size_t anchor = p.anchor < p.text.size() ? p.anchor : 0;
        return ContainsMapped(value, p.text, map, StartBytes(map, static_cast<unsigned char>(p.text[anchor])), anchor);
    }
    if (p.byDate) return Compare<double>(p.kind, core::DateTextToKey35(core::TrimBlanks(value)), p.number);
    if (p.byNumber) {
        const std::string_view trimmed = core::TrimBlanksView(value);
        if (IsOrderKind(p.kind)) return Compare<double>(p.kind, core::TextToFloatDef(trimmed, 26), p.number);
        // Equal, different and the list: an empty field is no number, and a value that is not one
        // equals none.
        bool failed = trimmed.empty();
        const double v = failed ? 0 : core::TextToFloatChecked(trimmed, 26, failed);
        const auto equals = [&](double n) { return !failed && v == n; };
        if (p.kind == MatchKind::InList) return std::any_of(p.numbers.begin(), p.numbers.end(), equals);
        return equals(p.number) == (p.kind == MatchKind::Equal);
    }
    ReduceValueInto(p, value, reduced);
    const std::string_view v = reduced;
    switch (p.kind) {
        case MatchKind::StartsWith: return v.substr(0, p.text.size()) == p.text && v.size() >= p.text.size();
        case MatchKind::Contains: return p.text.empty() || v.find(p.text) != std::string_view::npos;
        case MatchKind::Equal:
        case MatchKind::Duplicates: return v == p.text;
        case MatchKind::Different: return v != p.text;
        case MatchKind::Greater:
        case MatchKind::Less:
        case MatchKind::GreaterOrEqual:
        case MatchKind::LessOrEqual: {
            // Ordinal comparison of the character codes, no locale.
            const std::basic_string_view<unsigned char> a(reinterpret_cast<const unsigned char*>(v.data()), v.size());
            const std::basic_string_view<unsigned char> b(reinterpret_cast<const unsigned char*>(p.text.data()),
                                                          p.text.size());
            return Compare(p.kind, a, b);
        }
        case MatchKind::InList: {
            const std::string_view trimmed = core::TrimBlanksView(v);
            return !trimmed.empty() && std::string_view(p.text).find(trimmed) != std::string_view::npos;
        }
        case MatchKind::StartsWithPattern: {
            const size_t n = std::min(v.size(), p.text.size());
            for (size_t i = 0; i < n; ++i) {
                if (p.text[i] != '*' && p.text[i] != v[i]) return false;
            }
            return true;
        }
    }
    return true;
}

int RunSearchCriterion(RecArchivio& archive, const SearchCriterion& criterion, bool wholeArchive, bool interactive,
                       bool showAll, SearchOptions& options) {
    if (showAll) {
        SetAllElementsHit(archive.PE, true);
        return CountHitElements(archive.PE);
    }
    const bool allFields = criterion.fieldPosition == 0;
    const int field = SearchFieldOfPosition(archive, criterion.fieldPosition);
    // A field that is not one of the search fields is never taken for every field, nor for none.
    if (!allFields && field == 0) return -1;
    const int condition = NormaliseCondition(criterion.fieldPosition, criterion.condition);
    const bool negated = IsNegatedCondition(condition);
    const PreparedPattern pattern =
        PreparePattern(archive, field, allFields, condition, criterion.value, options.lettersAndDigitsOnly);
    if (interactive && negated && !wholeArchive) {
        for (PuntElem e = archive.PE; e; e = e->Psucc) e->ValidoGrdPrec = e->ValidoGrd;
    }
    // The hits are counted in the last pass over the elements (an element that is not a candidate
    // stays no hit), so the caller needs no pass of its own.
    int hits = 0;
    if (pattern.kind == MatchKind::Duplicates) {
        if (negated && interactive) options.showOriginalDuplicates = true;
        hits = FindDuplicates(archive, field, pattern, wholeArchive, options.showOriginalDuplicates);
    } else {
        const bool wholeRecord = allFields && pattern.kind == MatchKind::Contains;
        std::string reduced;  // one buffer for every element
        for (PuntElem e = archive.PE; e; e = e->Psucc) {
            if (!wholeArchive && !e->ValidoGrd) continue;
            const std::string_view value = wholeRecord ? std::string_view(e->STR_ELEM.s) : RawField(archive, e, field);
            hits += (e->ValidoGrd = MatchValue(pattern, value, reduced)) ? 1 : 0;
        }
    }
    if (negated && interactive) {
        hits = 0;
        for (PuntElem e = archive.PE; e; e = e->Psucc) {
            e->ValidoGrd = wholeArchive ? !e->ValidoGrd : (e->ValidoGrdPrec && !e->ValidoGrd);
            hits += e->ValidoGrd ? 1 : 0;
        }
    }
    return hits;
}

int RunSearchRows(RecArchivio& archive, const std::vector<SearchCriterion>& rows, bool wholeArchive,
                  SearchOptions& options) {
    if (rows.empty()) return CountHitElements(archive.PE);
    for (size_t i = 0; i < rows.size() && i < 3; ++i)
        if (rows[i].fieldPosition != 0 && SearchFieldOfPosition(archive, rows[i].fieldPosition) == 0) return -1;
    int hits = 0;
    for (size_t i = 0; i < rows.size() && i < 3; ++i) {
        hits = RunSearchCriterion(archive, rows[i], i == 0 ? wholeArchive : false, true, false, options);
    }
    return hits;
}

// ---- Saved configurations

namespace {

// The 15 stored lines of a configuration, in file order: each names the value it holds and how it
// is read (a number is clamped to its range). Writing and reading both run from this table.
struct ConfigurationLine {
    enum class Kind { Bool, Number, Text };
    Kind kind;
    std::string_view name;
    int max = 0;  // numbers: 0..max
    bool& (*flag)(SearchConfiguration&) = nullptr;
    int& (*number)(SearchConfiguration&) = nullptr;
    std::string& (*text)(SearchConfiguration&) = nullptr;
};

using CL = ConfigurationLine;
using SC = SearchConfiguration;
constexpr int kLastCondition = kSearchConditionCount - 1;
const ConfigurationLine kConfigurationLines[] = {
    {CL::Kind::Bool, "showOriginalDuplicates", 0, [](SC& c) -> bool& { return c.showOriginalDuplicates; }},
    {CL::Kind::Number, "conditions[1]", kLastCondition, nullptr, [](SC& c) -> int& { return c.conditions[1]; }},
    {CL::Kind::Bool, "singleChoice", 0, [](SC& c) -> bool& { return c.singleChoice; }},
    {CL::Kind::Number, "conditions[0]", kLastCondition, nullptr, [](SC& c) -> int& { return c.conditions[0]; }},
    {CL::Kind::Text, "fieldTexts[0]", 0, nullptr, nullptr, [](SC& c) -> std::string& { return c.fieldTexts[0]; }},
    {CL::Kind::Text, "values[0]", 0, nullptr, nullptr, [](SC& c) -> std::string& { return c.values[0]; }},
    {CL::Kind::Number, "conditions[2]", kLastCondition, nullptr, [](SC& c) -> int& { return c.conditions[2]; }},
    {CL::Kind::Text, "values[1]", 0, nullptr, nullptr, [](SC& c) -> std::string& { return c.values[1]; }},
    {CL::Kind::Number, "activeChoice", 2, nullptr, [](SC& c) -> int& { return c.activeChoice; }},
    {CL::Kind::Text, "fieldTexts[1]", 0, nullptr, nullptr, [](SC& c) -> std::string& { return c.fieldTexts[1]; }},
    {CL::Kind::Text, "fieldTexts[2]", 0, nullptr, nullptr, [](SC& c) -> std::string& { return c.fieldTexts[2]; }},
    {CL::Kind::Text, "values[2]", 0, nullptr, nullptr, [](SC& c) -> std::string& { return c.values[2]; }},
    {CL::Kind::Bool, "row2Shown", 0, [](SC& c) -> bool& { return c.row2Shown; }},
    {CL::Kind::Bool, "row3Shown", 0, [](SC& c) -> bool& { return c.row3Shown; }},
    {CL::Kind::Bool, "lettersAndDigitsOnly", 0, [](SC& c) -> bool& { return c.lettersAndDigitsOnly; }},
};

}  // namespace

std::vector<std::string_view> SearchConfigurationLineNames() {
    std::vector<std::string_view> names;
    for (const ConfigurationLine& line : kConfigurationLines) names.push_back(line.name);
    return names;
}

std::string SearchConfigurationText(const SearchConfiguration& configuration) {
    // The table's accessors serve both directions; writing only reads through them.
    SearchConfiguration& c = const_cast<SearchConfiguration&>(configuration);
    std::vector<std::string> lines;
    lines.reserve(kSearchConfigurationLines);
    for (const ConfigurationLine& line : kConfigurationLines) {
        switch (line.kind) {
        case CL::Kind::Bool: lines.push_back(BoolLine(line.flag(c))); break;
        case CL::Kind::Number: lines.push_back(std::to_string(line.number(c))); break;
        case CL::Kind::Text: lines.push_back(core::CleanText(line.text(c))); break;
        }
    }
    lines.resize(kSearchConfigurationLines - 1);
    lines.emplace_back(kSearchBlockMarker);
    std::string text;
    for (const std::string& line : lines) text.append(line).append("\r\n");
    return text;
}

bool WriteSearchConfiguration(const std::string& path, const SearchConfiguration& configuration,
                              platform::Durability durability) {
    return platform::SaveWholeFile(path, SearchConfigurationText(configuration), durability).Ok();
}

bool ReadSearchConfiguration(const std::string& path, SearchConfiguration& c) {
    std::vector<std::string> lines;
    if (!platform::ReadTextLines(path, lines)) return false;
    lines.resize(std::max<size_t>(lines.size(), std::size(kConfigurationLines)));
    bool failed = false;
    for (size_t i = 0; i < std::size(kConfigurationLines); ++i) {
        const ConfigurationLine& line = kConfigurationLines[i];
        switch (line.kind) {
        case CL::Kind::Bool: line.flag(c) = core::TrimBlanks(lines[i]) != "0"; break;
        case CL::Kind::Number: {
            bool bad = false;
            const int n = core::TextToIntChecked(core::TrimBlanks(lines[i]), bad);
            failed = failed || bad;
            line.number(c) = core::ClampInt(bad ? 0 : n, 0, line.max);
            break;
        }
        // The field-box texts keep their inner blanks: ">>>  Tutti i campi  <<<" is matched as it stands.
        case CL::Kind::Text: line.text(c) = core::StripControlsAndTrim(lines[i]); break;
        }
    }
    if (failed) core::ReportNumberError(true, path);
    return true;
}

std::string StoredSearchName(const std::string& path) { return core::RemoveExtension(core::GetFileNameOfPath(path)); }

std::string SearchConfigurationExtension(const RecArchivio& archive) {
    switch (archive.TipoArc7) {
        case AClienti7: return "~12";
        case AFornitori7: return "~13";
        case APersonale78: return "~15";
        default: return "~14";
    }
}

// ---- History

std::string SearchHistoryFilePath(const RecArchivio& archive, int bit) {
    const int id = static_cast<unsigned char>(GetArchiveLockId(archive));
    return core::BuildTempFolderPath("Ric_" + std::to_string(bit) + "_" + std::to_string(id) + ".tmp");
}

namespace {

int WriteNextHistoryBit(RecArchivio& archive, const SearchConfiguration& configuration) {
    int& mask = archive.DAT.MaskNumPrecRic;
    if (mask < 1) mask = 1;
    else if (mask < 1073741823) mask *= 2;
    // Rewritten at every search, in the temporary folder, and read back only in this run: the rename
    // alone keeps it whole, without waiting for the disk each time.
    WriteSearchConfiguration(SearchHistoryFilePath(archive, mask), configuration, platform::Durability::OnClose);
    return mask;
}

}  // namespace

int RecordSearchHistory(RecArchivio& archive, const SearchConfiguration& configuration) {
    const int mask = WriteNextHistoryBit(archive, configuration);
    for (PuntElem e = archive.PE; e; e = e->Psucc) {
        if (e->ValidoGrd) e->NumPrecRic |= mask;
    }
    return mask;
}

int RecordSearchHistory(RecArchivio& archive, const SearchConfiguration& configuration,
                        const std::vector<PuntElem>& hits) {
    const int mask = WriteNextHistoryBit(archive, configuration);
    for (PuntElem e : hits) e->NumPrecRic |= mask;
    return mask;
}

int InitialHistoryPosition(const RecArchivio& archive) {
    const int mask = archive.DAT.MaskNumPrecRic;
    return mask > 1073741822 ? mask : mask * 2;
}

int ShowHistoryPosition(RecArchivio& archive, int bit, SearchConfiguration& configuration) {
    for (PuntElem e = archive.PE; e; e = e->Psucc) e->ValidoGrd = (e->NumPrecRic & bit) != 0;
    ReadSearchConfiguration(SearchHistoryFilePath(archive, bit), configuration);
    return CountHitElements(archive.PE);
}

bool HasAnyHistory(const RecArchivio& archive) {
    for (PuntElem e = archive.PE; e; e = e->Psucc) {
        if (e->NumPrecRic != 0) return true;
    }
    return false;
}

// ---- Recent values

bool AddRecentSearchValue(std::vector<std::string>& values, const std::string& value) {
    if (core::IsBlank(value)) return false;
    const auto it = std::find(values.begin(), values.end(), value);
    if (it != values.end()) values.erase(it);
    values.insert(values.begin(), value);
    return true;
}

std::vector<std::string> LoadRecentSearchValues(const RecArchivio& archive) {
    std::vector<std::string> values;
    for (const std::string& v : RecentSearchTexts[GetArchiveKindSlot(archive.TipoArc7)]) {
        if (core::IsNotBlank(v)) values.push_back(v);
    }
    return values;
}

void StoreRecentSearchValues(const RecArchivio& archive, const std::vector<std::string>& values) {
    auto& texts = RecentSearchTexts[GetArchiveKindSlot(archive.TipoArc7)];
    for (size_t i = 0; i < texts.size(); ++i) texts[i] = i < values.size() ? values[i] : std::string();
}

// ---- Listing helpers

int LoadedSearchColumnWidthsArchive = -1;
void ResetSearchWindowState() { LoadedSearchColumnWidthsArchive = -1; }

int DefaultSearchColumnWidth(int fieldLength) {
    return static_cast<int>(std::lround(std::max(fieldLength / 120.0, 0.04) * 800));
}

std::string NumberArticle(const std::string& numberText) {
    return numberText == "11" || numberText.rfind('8', 0) == 0 ? "gli " : "i ";
}

std::string SearchOkCaption(int marked) {
    if (marked <= 0) return "Ok elemento attivo";
    if (marked == 1) return "Ok elemento selezionato";
    const std::string n = core::IntToText(marked);
    return "Ok " + NumberArticle(n) + n + " selezionati";
}

bool IsActiveFieldValue(const std::string& trimmedText) { return core::IsYesOrBlank(trimmedText); }

void ApplyActiveFilter(RecArchivio& archive, int choice) {
    const int field = archive.DAT.iNcAttivo;
    if ((choice != 0 && choice != 1) || field <= 0) return;
    for (PuntElem e = archive.PE; e; e = e->Psucc) {
        if (!e->ValidoGrd) continue;
        const bool active = IsActiveFieldValue(core::TrimBlanks(RawField(archive, e, field)));
        e->ValidoGrd = choice == 0 ? active : !active;
    }
}

}  // namespace archives
