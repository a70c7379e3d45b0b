#include "archives/element_index.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "archives/field_values.h"
#include "core/text_lists.h"

namespace archives {

long long ElementIndexBuilds = 0;

// The parts of an index (named, as the index that holds them is seen from the archive).
namespace element_index_parts {

constexpr uint32_t kNoPlace = UINT32_MAX;

// One element's value of one field, as the look-ups compare it, and the element's place in the list.
struct Entry {
    std::string key;
    uint32_t place = 0;
};

bool operator<(const Entry& a, const Entry& b) { return a.key != b.key ? a.key < b.key : a.place < b.place; }

// The field layout an index was built for: a different one makes every key wrong.
struct Layout {
    int start = 0, length = 0;
    bool numeric = false;
    bool operator==(const Layout&) const = default;
};

struct FieldIndex {
    Layout layout;
    std::vector<Entry> entries;  // sorted by key, then place
};

// One element's internal code and its place in the list.
struct CodeEntry {
    int32_t code = 0;
    uint32_t place = 0;
};

bool operator<(const CodeEntry& a, const CodeEntry& b) { return a.code != b.code ? a.code < b.code : a.place < b.place; }

Layout LayoutOf(const RecArchivio& archive, int field) {
    const INF_CAMPI& info = archive.DatiCampi[static_cast<size_t>(field)];
    return {info.InizioCampo, info.LunghCampo, info.NUMOK == 1 || info.ARRNM == 1};
}

std::string_view FieldOf(const Layout& layout, std::string_view record) {
    const size_t start = size_t(std::max(layout.start, 1) - 1);
    if (start >= record.size() || layout.length <= 0) return {};
    return record.substr(start, size_t(layout.length));
}

void Fold(std::string& text, bool numeric) {
    if (numeric) return;
    for (char& c : text) c = static_cast<char>(core::UpperByte(static_cast<unsigned char>(c)));
}

// The key of a record's field: trimmed for a whole match (its last byte is never a blank), as it
// stands for a match of its start; text fields in upper case.
std::string KeyOf(const Layout& layout, FieldMatch match, std::string_view record) {
    const std::string_view field = FieldOf(layout, record);
    std::string key(match == FieldMatch::Whole ? core::TrimBlanksView(field) : field);
    Fold(key, layout.numeric);
    return key;
}

// Entries made in place order, sorted by code; those of one code keep their order (their places). A list
// in code order (elements added with ever higher codes, as the file keeps them) needs no sorting at all;
// a large list in any other order is sorted by its codes' digits in two counting passes, which cost what
// reading the entries twice costs, where comparing them would cost twenty times more.
void SortByCode(std::vector<CodeEntry>& entries) {
    if (std::is_sorted(entries.begin(), entries.end())) return;
    constexpr size_t kCountingFrom = 1 << 14;
    if (entries.size() < kCountingFrom) {
        std::sort(entries.begin(), entries.end());
        return;
    }
    // The code's bits with the sign's flipped, so that negative codes (damage) come first.
    const auto bits = [](const CodeEntry& e) { return static_cast<uint32_t>(e.code) ^ 0x80000000u; };
    std::vector<std::array<uint32_t, 2>> counts(1 << 16, {0, 0});
    for (const CodeEntry& e : entries) {
        ++counts[bits(e) & 0xFFFFu][0];
        ++counts[bits(e) >> 16][1];
    }
    std::vector<CodeEntry> spare(entries.size());
    for (int pass = 0; pass < 2; ++pass) {
        const int shift = 16 * pass;
        // A digit all entries share moves nothing.
        if (counts[(bits(entries.front()) >> shift) & 0xFFFFu][pass] == entries.size()) continue;
        uint32_t at = 0;
        for (auto& count : counts) at += std::exchange(count[pass], at);
        for (const CodeEntry& e : entries) spare[counts[(bits(e) >> shift) & 0xFFFFu][pass]++] = e;
        entries.swap(spare);
    }
}

}  // namespace element_index_parts

using namespace element_index_parts;

struct ElementIndex {
    explicit ElementIndex(RecArchivio& owner);
    ~ElementIndex();
    ElementIndex(const ElementIndex&) = delete;
    ElementIndex& operator=(const ElementIndex&) = delete;

    // The list as it stands, numbered in one walk: each element's place, record and code, and the codes
    // sorted. A list freed for a reload is compared with the one loaded instead, and the codes follow what
    // changed (TakeReloadedList).
    void NumberAsItStands() {
        if (detached) TakeReloadedList();
        if (!numbered || archive.PE != first || (last && last->Psucc)) Number();
    }
    void Number() {
        fields.clear();
        WalkList();
        Renumbered();
    }
    // byPlace, codeAt and recordAt made from the list in one walk.
    void WalkList() {
        const size_t expected = size_t(std::max(archive.NUM_EL_ARCH, 0));
        byPlace.clear();
        codeAt.clear();
        recordAt.clear();
        byPlace.reserve(expected);
        codeAt.reserve(expected);
        recordAt.reserve(expected);
        first = last = archive.PE;
        for (PuntElem e = archive.PE; e; e = e->Psucc) {
            byPlace.push_back(e);
            codeAt.push_back(e->CodiceInt);
            recordAt.push_back(e->NUM_REC);
            last = e;
        }
    }
    // The list was freed for a reload (every element is new): what the index held of the old one (places,
    // records, codes) is matched with the new list by record number, the list of a load being in the
    // file's order. An element at the same record with the same code keeps its code entry, moved to its
    // new place; those gone and those come are taken out and put in. A reload that changed nothing costs a
    // walk of the list, and one after another workstation added an element a walk and that element.
    void TakeReloadedList() {
        detached = false;
        numbered = false;
        fields.clear();
        const std::vector<int32_t> oldCodes = std::move(codeAt), oldRecords = std::move(recordAt);
        WalkList();
        std::vector<uint32_t> moved(oldCodes.size(), kNoPlace);
        std::vector<CodeEntry> added;
        bool identity = oldCodes.size() == byPlace.size();
        int32_t previousOld = -1, previousNew = -1;
        size_t i = 0;
        for (uint32_t j = 0; j < byPlace.size(); ++j) {
            const int32_t record = recordAt[j];
            // Either list out of the file's order: no matching by record, the codes are sorted again.
            if (record <= previousNew) return Renumbered();
            previousNew = record;
            for (; i < oldRecords.size() && (oldRecords[i] < 0 || oldRecords[i] < record); ++i) {
                if (oldRecords[i] < 0) continue;
                if (oldRecords[i] <= previousOld) return Renumbered();
                previousOld = oldRecords[i];
                identity = false;  // gone
            }
            if (i < oldRecords.size() && oldRecords[i] == record && oldCodes[i] == codeAt[j]) {
                if (oldRecords[i] <= previousOld) return Renumbered();
                previousOld = oldRecords[i];
                moved[i++] = j;
                identity = identity && i - 1 == j;
            } else {
                added.push_back({codeAt[j], j});
                identity = false;
            }
        }
        if (identity) {
            numbered = true;
            return;
        }
        // The code entries kept, at their new places (the places keep their order), and those added.
        size_t kept = 0;
        for (const CodeEntry& e : codes)
            if (e.place < moved.size() && moved[e.place] != kNoPlace) codes[kept++] = {e.code, moved[e.place]};
        codes.resize(kept);
        std::sort(added.begin(), added.end());
        const size_t before = codes.size();
        codes.insert(codes.end(), added.begin(), added.end());
        std::inplace_merge(codes.begin(), codes.begin() + static_cast<std::ptrdiff_t>(before), codes.end());
        numbered = true;
    }
    // The codes of the walk just made, sorted.
    void Renumbered() {
        ++ElementIndexBuilds;
        codes.clear();
        codes.reserve(byPlace.size());
        for (uint32_t place = 0; place < byPlace.size(); ++place) codes.push_back({codeAt[place], place});
        SortByCode(codes);
        numbered = true;
    }
    // The list freed: only what a reload can be matched with is kept.
    void Detach() {
        if (!numbered) return;
        numbered = false;
        detached = true;
        fields.clear();
        byPlace.clear();
        first = last = nullptr;
    }

    FieldIndex& Field(int field, FieldMatch match) {
        NumberAsItStands();
        const Layout layout = LayoutOf(archive, field);
        auto [at, isNew] = fields.try_emplace({field, match});
        if (isNew || !(at->second.layout == layout)) {
            if (!Build(at->second, layout, match)) {
                Number();
                at = fields.try_emplace({field, match}).first;
                Build(at->second, layout, match);
            }
        }
        return at->second;
    }
    const std::vector<CodeEntry>& Codes() {
        NumberAsItStands();
        return codes;
    }
    // The place of an element of this list; kNoPlace for another list's (found among the entries of its
    // code: an element's code changes only as the index is told).
    uint32_t PlaceOf(PuntElem e) const {
        if (!numbered) return kNoPlace;
        for (auto at = std::lower_bound(codes.begin(), codes.end(), CodeEntry{e->CodiceInt, 0});
             at != codes.end() && at->code == e->CodiceInt; ++at)
            if (byPlace[at->place] == e) return at->place;
        return kNoPlace;
    }
    void InsertCode(int32_t code, uint32_t place) {
        const CodeEntry entry{code, place};
        codes.insert(std::upper_bound(codes.begin(), codes.end(), entry), entry);
    }
    // False when the entry is not where the code says.
    bool EraseCode(int32_t code, uint32_t place) {
        const auto at = std::lower_bound(codes.begin(), codes.end(), CodeEntry{code, place});
        if (at == codes.end() || at->code != code || at->place != place) return false;
        codes.erase(at);
        return true;
    }
    // False when the list holds an element the numbering does not (the list changed without telling).
    bool Build(FieldIndex& index, const Layout& layout, FieldMatch match) {
        ++ElementIndexBuilds;
        index.layout = layout;
        index.entries.clear();
        index.entries.reserve(byPlace.size());
        uint32_t place = 0;
        for (PuntElem e = archive.PE; e; e = e->Psucc, ++place) {
            while (place < byPlace.size() && !byPlace[place]) ++place;
            if (place >= byPlace.size() || byPlace[place] != e) return false;
            index.entries.push_back({KeyOf(layout, match, e->STR_ELEM.s), place});
        }
        std::sort(index.entries.begin(), index.entries.end());
        return true;
    }
    void Insert(FieldIndex& index, FieldMatch match, uint32_t place, std::string_view record) {
        Entry entry{KeyOf(index.layout, match, record), place};
        index.entries.insert(std::upper_bound(index.entries.begin(), index.entries.end(), entry), std::move(entry));
    }
    // False when the entry is not where the element's text says (the text changed without telling).
    bool Erase(FieldIndex& index, FieldMatch match, uint32_t place, std::string_view record) {
        const Entry probe{KeyOf(index.layout, match, record), place};
        const auto at = std::lower_bound(index.entries.begin(), index.entries.end(), probe);
        if (at == index.entries.end() || at->place != place || at->key != probe.key) return false;
        index.entries.erase(at);
        return true;
    }
    // Whatever was kept is no longer trusted: numbered again at the next look-up.
    void Drop() {
        numbered = detached = false;
        fields.clear();
    }

    RecArchivio& archive;
    bool numbered = false;  // byPlace, codeAt, recordAt and codes follow the list
    bool detached = false;  // the list was freed: codeAt, recordAt and codes are the old list's
    PuntElem first = nullptr, last = nullptr;  // the list's ends as numbered
    std::vector<PuntElem> byPlace;   // the element at each place; nullptr where one left
    std::vector<int32_t> codeAt;     // the code of each place as numbered
    std::vector<int32_t> recordAt;   // the record number of each place as numbered; -1 where one left
    std::vector<CodeEntry> codes;    // sorted by code, then place
    std::map<std::pair<int, FieldMatch>, FieldIndex> fields;
};

namespace {
// Every index alive: an element whose text changes is looked for in each (there are a handful).
std::vector<ElementIndex*>& LiveIndexes() {
    static std::vector<ElementIndex*> live;
    return live;
}

ElementIndex& IndexOf(RecArchivio& archive) {
    if (!archive.m_elementIndex) archive.m_elementIndex.reset(new ElementIndex(archive));
    return *archive.m_elementIndex;
}
}  // namespace

ElementIndex::ElementIndex(RecArchivio& owner) : archive(owner) { LiveIndexes().push_back(this); }
ElementIndex::~ElementIndex() { std::erase(LiveIndexes(), this); }

void ElementIndexDeleter::operator()(ElementIndex* index) const { delete index; }

PuntElem FindElementByField(RecArchivio& archive, int field, std::string_view upperText, FieldMatch match) {
    if (!IsArchiveField(archive, field)) return nullptr;
    ElementIndex& index = IndexOf(archive);
    const FieldIndex& found = index.Field(field, match);
    const std::vector<Entry>& entries = found.entries;
    if (match == FieldMatch::Whole) {
        // As fitted to the width the field is compared at; blanks past its last byte are padding.
        std::string key = core::FitWidthLeft(upperText, found.layout.length);
        while (!key.empty() && key.back() == ' ') key.pop_back();
        const auto at = std::lower_bound(entries.begin(), entries.end(), Entry{key, 0});
        return at != entries.end() && at->key == key ? index.byPlace[at->place] : nullptr;
    }
    // Every key that starts with the text stands in one run from the text's place: the first in the list.
    const Entry* best = nullptr;
    for (auto at = std::lower_bound(entries.begin(), entries.end(), Entry{std::string(upperText), 0});
         at != entries.end() && at->key.starts_with(upperText); ++at)
        if (!best || at->place < best->place) best = &*at;
    return best ? index.byPlace[best->place] : nullptr;
}

PuntElem FindElementByCode(RecArchivio& archive, int code) {
    ElementIndex& index = IndexOf(archive);
    const std::vector<CodeEntry>& codes = index.Codes();
    const auto at = std::lower_bound(codes.begin(), codes.end(), CodeEntry{code, 0});
    return at != codes.end() && at->code == code ? index.byPlace[at->place] : nullptr;
}

void NoteElementAppended(RecArchivio& archive, PuntElem element) {
    ElementIndex* index = archive.m_elementIndex.get();
    if (!index || !index->numbered || !element) return;
    const auto place = static_cast<uint32_t>(index->byPlace.size());
    index->byPlace.push_back(element);
    index->codeAt.push_back(element->CodiceInt);
    index->recordAt.push_back(element->NUM_REC);
    if (!index->first) index->first = element;
    index->last = element;
    for (auto& [which, field] : index->fields) index->Insert(field, which.second, place, element->STR_ELEM.s);
    index->InsertCode(element->CodiceInt, place);
}

void NoteElementRemoving(RecArchivio& archive, PuntElem element) {
    ElementIndex* index = archive.m_elementIndex.get();
    if (!index || !index->numbered || !element) return;
    const uint32_t place = index->PlaceOf(element);
    if (place == kNoPlace) {
        index->Drop();
        return;
    }
    index->byPlace[place] = nullptr;
    index->recordAt[place] = -1;
    if (index->first == element) index->first = element->Psucc;
    if (index->last == element) index->last = element->Pprec;
    bool sound = true;
    for (auto& [which, field] : index->fields) sound = sound && index->Erase(field, which.second, place, element->STR_ELEM.s);
    if (!sound) index->fields.clear();  // built again when next asked for
    (void)index->EraseCode(element->CodiceInt, place);
}

void NoteElementCodeChanging(RecArchivio& archive, PuntElem element, int newCode) {
    ElementIndex* index = archive.m_elementIndex.get();
    if (!index || !index->numbered || !element || element->CodiceInt == newCode) return;
    const uint32_t place = index->PlaceOf(element);
    if (place == kNoPlace || !index->EraseCode(element->CodiceInt, place)) {
        index->Drop();
        return;
    }
    index->InsertCode(newCode, place);
    index->codeAt[place] = newCode;
}

void NoteElementTextChanging(PuntElem element, std::string_view newText) {
    if (!element) return;
    const std::string_view oldText = element->STR_ELEM.s;
    for (ElementIndex* index : LiveIndexes()) {
        if (index->fields.empty()) continue;
        const uint32_t place = index->PlaceOf(element);
        if (place == kNoPlace) continue;
        bool sound = true;
        for (auto& [which, field] : index->fields) {
            if (!sound) break;
            if (KeyOf(field.layout, which.second, oldText) == KeyOf(field.layout, which.second, newText)) continue;
            sound = index->Erase(field, which.second, place, oldText);
            if (sound) index->Insert(field, which.second, place, newText);
        }
        if (!sound) index->fields.clear();
    }
}

void NoteElementListFreed(RecArchivio& archive) {
    if (archive.m_elementIndex) archive.m_elementIndex->Detach();
}

void ForgetElementIndex(RecArchivio& archive) { archive.m_elementIndex.reset(); }

}  // namespace archives
