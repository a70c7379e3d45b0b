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
#include "platform/large_pages.h"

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

// The index's tables are filled whole as soon as they are made (their pages mapped at once, exactly as
// many as they need), since a fault for each 4 KB page of a list's tables costs more than numbering it.
template <typename T>
using Table = std::vector<T, platform::LargeTableAllocator<T>>;

// Room for the list and some elements more, added later without moving the tables.
size_t RoomFor(size_t elements) { return elements + elements / 16 + 16; }

// Room in `table` for `count` entries: the table kept when it has it (an element or two more than the
// last time cost no new table, whose pages are each met for the first time again), else room to spare.
template <typename T>
void Reserve(Table<T>& table, size_t count) {
    if (table.capacity() < count) table.reserve(RoomFor(count));
}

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

// Entries sorted by code; those of one code keep their order (their places). A large vector is sorted by
// its codes' digits, eleven bits at a time, in counting passes that cost what reading the entries a few
// times costs, where comparing them would cost twenty times more (a digit every code shares costs no pass).
void SortByCode(Table<CodeEntry>& entries) {
    constexpr size_t kCountingFrom = 1 << 12;
    if (entries.size() < kCountingFrom) {
        std::stable_sort(entries.begin(), entries.end());
        return;
    }
    // The code's bits with the sign's flipped, so that negative codes (damage) come first.
    const auto bits = [](const CodeEntry& e) { return static_cast<uint32_t>(e.code) ^ 0x80000000u; };
    constexpr int kDigitBits = 11, kPasses = 3;
    constexpr uint32_t kDigits = 1u << kDigitBits;
    std::vector<std::array<uint32_t, kPasses>> counts(kDigits, std::array<uint32_t, kPasses>{});
    for (const CodeEntry& e : entries)
        for (int pass = 0; pass < kPasses; ++pass) ++counts[(bits(e) >> (kDigitBits * pass)) & (kDigits - 1)][pass];
    Table<CodeEntry> spare;
    for (int pass = 0; pass < kPasses; ++pass) {
        const int shift = kDigitBits * pass;
        if (counts[(bits(entries.front()) >> shift) & (kDigits - 1)][pass] == entries.size()) continue;
        if (spare.empty()) spare.resize(entries.size());
        uint32_t at = 0;
        for (auto& count : counts) at += std::exchange(count[pass], at);
        for (const CodeEntry& e : entries) spare[counts[(bits(e) >> shift) & (kDigits - 1)][pass]++] = e;
        entries.swap(spare);
    }
}

// Where each code stands in the list, for look-ups by code. Codes are handed out one after the other, so
// a list's codes mostly fill a range not much wider than the list: the first place of each code of that
// range stands in a table addressed by the code, filled as the list is walked, with nothing to sort. Every
// other entry (a code held a second time, a code below zero or past the table's range) stands in a vector
// sorted by code, then place.
class CodeTable {
public:
    // Empty, with room for codes below `size` at least (the table it has when that is room enough and not
    // far more).
    void Clear(size_t size) {
        const size_t room = m_slots.capacity();
        m_slots.assign(size <= room && room <= 2 * RoomFor(size) ? room : RoomFor(size), kNoPlace);
        m_others.clear();
        m_othersInOrder = true;
    }
    // The entries given in place order (a list numbered), then Finish.
    void Add(int32_t code, uint32_t place) {
        if (InTable(code) && m_slots[size_t(code)] == kNoPlace) {
            m_slots[size_t(code)] = place;
            return;
        }
        m_othersInOrder = m_othersInOrder && (m_others.empty() || !(CodeEntry{code, place} < m_others.back()));
        m_others.push_back({code, place});
    }
    void Finish() {
        if (!m_othersInOrder) SortByCode(m_others);
        m_othersInOrder = true;
    }
    // The first place of the code; kNoPlace when none holds it.
    uint32_t First(int32_t code) const {
        if (InTable(code)) return m_slots[size_t(code)];
        const auto at = std::lower_bound(m_others.begin(), m_others.end(), CodeEntry{code, 0});
        return at != m_others.end() && at->code == code ? at->place : kNoPlace;
    }
    // The place of the code for which `is` says so; kNoPlace when none.
    template <typename Is>
    uint32_t Find(int32_t code, Is is) const {
        if (InTable(code) && m_slots[size_t(code)] != kNoPlace && is(m_slots[size_t(code)])) return m_slots[size_t(code)];
        for (auto at = std::lower_bound(m_others.begin(), m_others.end(), CodeEntry{code, 0});
             at != m_others.end() && at->code == code; ++at)
            if (is(at->place)) return at->place;
        return kNoPlace;
    }
    // One entry more, at any place.
    void Insert(int32_t code, uint32_t place) {
        if (InTable(code)) {
            uint32_t& slot = m_slots[size_t(code)];
            if (slot == kNoPlace) {
                slot = place;
                return;
            }
            if (place < slot) std::swap(place, slot);
        }
        const CodeEntry entry{code, place};
        m_others.insert(std::upper_bound(m_others.begin(), m_others.end(), entry), entry);
    }
    // False when the code has no entry at that place.
    bool Erase(int32_t code, uint32_t place) {
        const auto at = std::lower_bound(m_others.begin(), m_others.end(), CodeEntry{code, InTable(code) ? 0 : place});
        if (InTable(code) && m_slots[size_t(code)] == place) {
            // The next place of the code, if any, takes the table's.
            const bool next = at != m_others.end() && at->code == code;
            m_slots[size_t(code)] = next ? at->place : kNoPlace;
            if (next) m_others.erase(at);
            return true;
        }
        auto exact = std::lower_bound(at, m_others.end(), CodeEntry{code, place});
        if (exact == m_others.end() || exact->code != code || exact->place != place) return false;
        m_others.erase(exact);
        return true;
    }
    // visit(code, place) for every entry.
    template <typename Visit>
    void ForEach(Visit visit) const {
        for (size_t code = 0; code < m_slots.size(); ++code)
            if (m_slots[code] != kNoPlace) visit(static_cast<int32_t>(code), m_slots[code]);
        for (const CodeEntry& e : m_others) visit(e.code, e.place);
    }

private:
    bool InTable(int32_t code) const { return code >= 0 && size_t(code) < m_slots.size(); }

    Table<uint32_t> m_slots;    // the first place of each code of the range; kNoPlace for none
    Table<CodeEntry> m_others;  // sorted by code, then place
    bool m_othersInOrder = true;
};

// The codes' table covers the codes handed out so far and some more, unless they are spread far wider
// than the list is long (then the codes past twice the list's length stand in the sorted vector).
size_t CodeSlots(size_t elements, int highestCode) {
    return std::min(size_t(std::max(highestCode, 0)) + 1, 2 * elements + 4096);
}

}  // namespace element_index_parts

using namespace element_index_parts;

// A list numbered in list order: each element's place, and where each code stands.
struct ListNumbering {
    // Empty, with room for `elements` and codes up to `highestCode` (the tables kept when they have it).
    void Begin(size_t elements, int highestCode) {
        byPlace.clear();
        Reserve(byPlace, elements);
        codes.Clear(CodeSlots(elements, highestCode));
        first = last = nullptr;
    }
    void Add(PuntElem e) {
        codes.Add(e->CodiceInt, static_cast<uint32_t>(byPlace.size()));
        byPlace.push_back(e);
        if (!first) first = e;
        last = e;
    }

    Table<PuntElem> byPlace;  // the element at each place; nullptr where one left
    CodeTable codes;          // where each code stands
    PuntElem first = nullptr, last = nullptr;  // the list's ends as numbered
};

void ListNumberingDeleter::operator()(ListNumbering* numbering) const { delete numbering; }

struct ElementIndex {
    explicit ElementIndex(RecArchivio& owner);
    ~ElementIndex();
    ElementIndex(const ElementIndex&) = delete;
    ElementIndex& operator=(const ElementIndex&) = delete;

    // The list as it stands, numbered in one walk unless it is the list numbered (as a load reads it, or
    // since the last walk).
    void NumberAsItStands() {
        if (!numbered || archive.PE != list.first || (list.last && list.last->Psucc)) Number();
    }
    void Number() {
        ++ElementIndexBuilds;
        fields.clear();
        list.Begin(size_t(std::max(archive.NUM_EL_ARCH, 0)), archive.MAX_NUMCOD_EL);
        for (PuntElem e = archive.PE; e; e = e->Psucc) list.Add(e);
        list.codes.Finish();
        numbered = true;
        holes = false;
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
    // The element holding the code first in the list; nullptr when none does.
    PuntElem ByCode(int32_t code) {
        NumberAsItStands();
        const uint32_t place = list.codes.First(code);
        return place == kNoPlace ? nullptr : list.byPlace[place];
    }
    // The place of an element of this list; kNoPlace for another list's (found among the places of its code:
    // an element's code changes only as the index is told).
    uint32_t PlaceOf(PuntElem e) const {
        if (!numbered) return kNoPlace;
        return list.codes.Find(e->CodiceInt, [this, e](uint32_t place) { return list.byPlace[place] == e; });
    }
    // False when the list holds an element the numbering does not (the list changed without telling).
    bool Build(FieldIndex& index, const Layout& layout, FieldMatch match) {
        ++ElementIndexBuilds;
        index.layout = layout;
        index.entries.clear();
        const Table<PuntElem>& byPlace = list.byPlace;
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
    // Whatever was kept is no longer trusted: numbered again at the next look-up (the tables kept).
    void Drop() {
        numbered = false;
        fields.clear();
    }

    RecArchivio& archive;
    bool numbered = false;  // list follows the archive's list
    bool holes = false;     // an element left its place since the list was numbered
    ListNumbering list;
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
        return at != entries.end() && at->key == key ? index.list.byPlace[at->place] : nullptr;
    }
    // Every key that starts with the text stands in one run from the text's place: the first in the list.
    const Entry* best = nullptr;
    for (auto at = std::lower_bound(entries.begin(), entries.end(), Entry{std::string(upperText), 0});
         at != entries.end() && at->key.starts_with(upperText); ++at)
        if (!best || at->place < best->place) best = &*at;
    return best ? index.list.byPlace[best->place] : nullptr;
}

PuntElem FindElementByCode(RecArchivio& archive, int code) { return IndexOf(archive).ByCode(code); }

void NoteElementAppended(RecArchivio& archive, PuntElem element) {
    ElementIndex* index = archive.m_elementIndex.get();
    if (!index || !index->numbered || !element) return;
    ListNumbering& list = index->list;
    const auto place = static_cast<uint32_t>(list.byPlace.size());
    list.byPlace.push_back(element);
    if (!list.first) list.first = element;
    list.last = element;
    for (auto& [which, field] : index->fields) index->Insert(field, which.second, place, element->STR_ELEM.s);
    list.codes.Insert(element->CodiceInt, place);
}

void NoteElementRemoving(RecArchivio& archive, PuntElem element) {
    ElementIndex* index = archive.m_elementIndex.get();
    if (!index || !index->numbered || !element) return;
    const uint32_t place = index->PlaceOf(element);
    if (place == kNoPlace) {
        index->Drop();
        return;
    }
    ListNumbering& list = index->list;
    list.byPlace[place] = nullptr;
    index->holes = true;
    if (list.first == element) list.first = element->Psucc;
    if (list.last == element) list.last = element->Pprec;
    bool sound = true;
    for (auto& [which, field] : index->fields) sound = sound && index->Erase(field, which.second, place, element->STR_ELEM.s);
    if (!sound) index->fields.clear();  // built again when next asked for
    (void)list.codes.Erase(element->CodiceInt, place);
}

void NoteElementCodeChanging(RecArchivio& archive, PuntElem element, int newCode) {
    ElementIndex* index = archive.m_elementIndex.get();
    if (!index || !index->numbered || !element || element->CodiceInt == newCode) return;
    const uint32_t place = index->PlaceOf(element);
    if (place == kNoPlace || !index->list.codes.Erase(element->CodiceInt, place)) {
        index->Drop();
        return;
    }
    index->list.codes.Insert(newCode, place);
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

void ForgetElementIndex(RecArchivio& archive) {
    if (archive.m_elementIndex) archive.m_elementIndex->Drop();
}

ListNumberingPtr BeginListNumbering(int records, int highestCode, ListNumberingPtr tables) {
    ListNumberingPtr numbering = tables ? std::move(tables) : ListNumberingPtr(new ListNumbering);
    // The file's highest code is not always known before it is read: codes are handed out one after the
    // other, so its records' count is about as high (those past it stand in the sorted vector).
    const size_t count = size_t(std::max(records, 0));
    numbering->Begin(count, std::max(highestCode, int(std::min<size_t>(RoomFor(count), INT32_MAX))));
    return numbering;
}

void NumberReadElement(ListNumbering& numbering, PuntElem element) { numbering.Add(element); }

ListNumberingPtr TakeListNumbering(RecArchivio& archive) {
    ElementIndex* index = archive.m_elementIndex.get();
    if (!index || index->list.byPlace.capacity() == 0) return {};
    index->Drop();
    ListNumberingPtr tables(new ListNumbering);
    std::swap(*tables, index->list);
    return tables;
}

void AdoptListNumbering(RecArchivio& archive, ListNumberingPtr numbering) {
    ElementIndex& index = IndexOf(archive);
    index.Drop();
    if (!numbering) return;
    numbering->codes.Finish();
    std::swap(index.list, *numbering);
    // A list that is not the one numbered (a read stopped half way) is numbered again when asked.
    index.numbered = index.list.first == archive.PE && (!index.list.last || !index.list.last->Psucc) &&
                     index.list.byPlace.size() == size_t(std::max(archive.NUM_EL_ARCH, 0));
    index.holes = false;
}

}  // namespace archives
