// Indexes of an archive's fields, built on first use and dropped on change (element_index.h).
//
// An index of a field holds every element's key (the field's bytes as the match compares them) sorted,
// ties kept in list order. A whole-field match is a binary search: the first of the equal keys is the
// first in list order. A start match finds the run of keys that start with the text, by two binary
// searches, and takes the least list position in that run from a table of range minima, so that a short
// text that starts thousands of descriptions costs no more than a long one.
#include "archives/element_index.h"

#include <algorithm>
#include <bit>
#include <string>
#include <vector>

#include "archives/field_values.h"
#include "core/text_lists.h"

namespace archives {

struct ElementIndexes {
    // The index of one field for one kind of match, with the field's place and kind when it was built.
    struct Field {
        struct Entry {
            uint32_t offset = 0;  // of the key in `keys`
            uint32_t size = 0;
            uint32_t order = 0;  // place in the list
        };
        int number = 0;
        FieldMatch match = FieldMatch::Whole;
        int start = 0;
        int length = 0;
        bool numeric = false;
        std::string keys;
        std::vector<Entry> entries;       // by key, then by place in the list
        std::vector<PuntElem> elements;   // by place in the list
        // Start matches: level k holds, for each entry i, the least place of entries i .. i + 2^k - 1.
        std::vector<std::vector<uint32_t>> leastPlace;

        std::string_view Key(const Entry& e) const { return {keys.data() + e.offset, e.size}; }
    };

    uint64_t generation = 0;
    // The list the indexes were built from, as far as it can be told without a walk: a list changed
    // by code that did not say so is still seen when its head or its count moved.
    PuntElem head = nullptr;
    int count = 0;
    std::vector<Field> fields;
};

void ElementIndexesDeleter::operator()(ElementIndexes* indexes) const noexcept { delete indexes; }

namespace {

// One counter for every archive: an archive released and another allocated at the same address never
// hands out a number the first one gave.
uint64_t g_lastLookupGeneration = 0;

bool IsComparedAsStored(const INF_CAMPI& info) { return info.NUMOK == 1 || info.ARRNM == 1; }

char FoldForMatch(char c, bool numeric) {
    return numeric ? c : static_cast<char>(core::UpperByte(static_cast<unsigned char>(c)));
}

void StartAfresh(ElementIndexes& indexes, const RecArchivio& archive) {
    indexes.fields.clear();
    indexes.generation = ++g_lastLookupGeneration;
    indexes.head = archive.PE;
    indexes.count = archive.NUM_EL_ARCH;
}

ElementIndexes& IndexesOf(const RecArchivio& archive) {
    if (!archive.m_indexes) {
        archive.m_indexes.reset(new ElementIndexes);
        StartAfresh(*archive.m_indexes, archive);
    }
    ElementIndexes& indexes = *archive.m_indexes;
    if (indexes.head != archive.PE || indexes.count != archive.NUM_EL_ARCH) StartAfresh(indexes, archive);
    return indexes;
}

bool StillFits(const ElementIndexes::Field& index, const INF_CAMPI& info) {
    return index.start == info.InizioCampo && index.length == info.LunghCampo && index.numeric == IsComparedAsStored(info);
}

// The key of an element's field: for a whole match the field trimmed, folded and fitted to the field's
// width (blanks after it), as the text it is compared with is fitted; for a start match the field as it
// stands, folded.
void AppendKey(std::string& keys, std::string_view field, FieldMatch match, int length, bool numeric) {
    if (match == FieldMatch::Start) {
        for (char c : field) keys.push_back(FoldForMatch(c, numeric));
        return;
    }
    const std::string_view trimmed = core::TrimBlanksView(field);
    const size_t width = size_t(std::max(length, 0));
    for (size_t i = 0; i < width; ++i) keys.push_back(i < trimmed.size() ? FoldForMatch(trimmed[i], numeric) : ' ');
}

void BuildLeastPlaceTable(ElementIndexes::Field& index) {
    const size_t n = index.entries.size();
    index.leastPlace.clear();
    if (n == 0) return;
    std::vector<uint32_t>& first = index.leastPlace.emplace_back(n);
    for (size_t i = 0; i < n; ++i) first[i] = index.entries[i].order;
    for (size_t span = 2; span <= n; span *= 2) {
        const std::vector<uint32_t>& below = index.leastPlace.back();
        std::vector<uint32_t> level(n - span + 1);
        for (size_t i = 0; i < level.size(); ++i) level[i] = std::min(below[i], below[i + span / 2]);
        index.leastPlace.push_back(std::move(level));
    }
}

void Build(ElementIndexes::Field& index, const RecArchivio& archive) {
    const INF_CAMPI& info = archive.DatiCampi[size_t(index.number)];
    index.start = info.InizioCampo;
    index.length = info.LunghCampo;
    index.numeric = IsComparedAsStored(info);
    index.keys.clear();
    index.entries.clear();
    index.elements.clear();
    uint32_t place = 0;
    for (PuntElem e = archive.PE; e; e = e->Psucc, ++place) {
        const size_t offset = index.keys.size();
        AppendKey(index.keys, ElementFieldView(archive, e, index.number), index.match, index.length, index.numeric);
        index.entries.push_back({uint32_t(offset), uint32_t(index.keys.size() - offset), place});
        index.elements.push_back(e);
    }
    std::sort(index.entries.begin(), index.entries.end(), [&index](const auto& a, const auto& b) {
        const int order = index.Key(a).compare(index.Key(b));
        return order != 0 ? order < 0 : a.order < b.order;
    });
    if (index.match == FieldMatch::Start) BuildLeastPlaceTable(index);
}

const ElementIndexes::Field& IndexOfField(const RecArchivio& archive, int n, FieldMatch match) {
    ElementIndexes& indexes = IndexesOf(archive);
    const INF_CAMPI& info = archive.DatiCampi[size_t(n)];
    for (ElementIndexes::Field& index : indexes.fields) {
        if (index.number != n || index.match != match) continue;
        if (StillFits(index, info)) return index;
        // The layout changed under the index: every kept result may be another element now.
        StartAfresh(indexes, archive);
        break;
    }
    ElementIndexes::Field& index = indexes.fields.emplace_back();
    index.number = n;
    index.match = match;
    Build(index, archive);
    return index;
}

PuntElem FindWhole(const ElementIndexes::Field& index, std::string_view upperText) {
    const std::string target = core::FitWidthLeft(upperText, index.length);
    const auto at = std::lower_bound(index.entries.begin(), index.entries.end(), std::string_view(target),
                                     [&index](const auto& e, std::string_view t) { return index.Key(e) < t; });
    if (at == index.entries.end() || index.Key(*at) != target) return nullptr;
    return index.elements[at->order];
}

PuntElem FindStart(const ElementIndexes::Field& index, std::string_view upperText) {
    const auto head = [&index, &upperText](const auto& e) { return index.Key(e).substr(0, upperText.size()); };
    // Keys in order keep their heads in order: those that start with the text are one run.
    const auto from = std::partition_point(index.entries.begin(), index.entries.end(),
                                           [&](const auto& e) { return head(e) < upperText; });
    const auto to =
        std::partition_point(from, index.entries.end(), [&](const auto& e) { return head(e) == upperText; });
    if (from == to) return nullptr;
    const size_t lo = size_t(from - index.entries.begin());
    const size_t span = size_t(to - from);
    const size_t level = size_t(std::bit_width(span) - 1);
    const std::vector<uint32_t>& least = index.leastPlace[level];
    return index.elements[std::min(least[lo], least[lo + span - (size_t(1) << level)])];
}

}  // namespace

PuntElem FindFirstElementByField(const RecArchivio& archive, int n, std::string_view upperText, FieldMatch match) {
    if (!IsArchiveField(archive, n) || !archive.PE) return nullptr;
    const ElementIndexes::Field& index = IndexOfField(archive, n, match);
    return match == FieldMatch::Whole ? FindWhole(index, upperText) : FindStart(index, upperText);
}

void NoteElementListChanged(RecArchivio& archive) {
    if (archive.m_indexes) StartAfresh(*archive.m_indexes, archive);
}

void NoteElementTextChanged(RecArchivio& archive, std::string_view oldText, std::string_view newText) {
    if (!archive.m_indexes) return;
    ElementIndexes& indexes = *archive.m_indexes;
    std::string before, after;
    for (const ElementIndexes::Field& index : indexes.fields) {
        if (!IsArchiveField(archive, index.number) || !StillFits(index, archive.DatiCampi[size_t(index.number)])) {
            StartAfresh(indexes, archive);
            return;
        }
        GetFieldText(archive, oldText, index.number, before);
        GetFieldText(archive, newText, index.number, after);
        if (before != after) {
            StartAfresh(indexes, archive);
            return;
        }
    }
}

uint64_t ElementLookupGeneration(const RecArchivio& archive) { return IndexesOf(archive).generation; }

}  // namespace archives
