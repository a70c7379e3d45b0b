#include "archives/element_index.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "archives/field_values.h"
#include "core/text_lists.h"

namespace archives {

long long ElementIndexBuilds = 0;

// The parts of an index (named, as the index that holds them is seen from the archive).
namespace element_index_parts {

// One element's value of one field, as the look-ups compare it, and the element's place in the list.
struct Entry {
    std::string key;
    uint32_t place = 0;
    PuntElem element = nullptr;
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
    int code = 0;
    uint32_t place = 0;
    PuntElem element = nullptr;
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

}  // namespace element_index_parts

using namespace element_index_parts;

struct ElementIndex {
    explicit ElementIndex(RecArchivio& owner);
    ~ElementIndex();
    ElementIndex(const ElementIndex&) = delete;
    ElementIndex& operator=(const ElementIndex&) = delete;

    // Places numbered from the list when the first field is asked for.
    void NumberPlaces() {
        places.clear();
        nextPlace = 0;
        first = last = archive.PE;
        for (PuntElem e = archive.PE; e; e = e->Psucc) {
            places.emplace(e, nextPlace++);
            last = e;
        }
        numbered = true;
    }
    // A list whose ends are not those numbered changed without telling (an element linked in place).
    void NumberedAsItStands() {
        if (!numbered || archive.PE != first || (last && last->Psucc)) Renumber();
    }
    FieldIndex& Field(int field, FieldMatch match) {
        NumberedAsItStands();
        const Layout layout = LayoutOf(archive, field);
        auto [at, isNew] = fields.try_emplace({field, match});
        if (isNew || !(at->second.layout == layout)) {
            if (!Build(at->second, layout, match)) {
                Renumber();
                at = fields.try_emplace({field, match}).first;
                Build(at->second, layout, match);
            }
        }
        return at->second;
    }
    void Renumber() {
        fields.clear();
        codes.reset();
        NumberPlaces();
    }
    std::vector<CodeEntry>& Codes() {
        NumberedAsItStands();
        if (!codes && !BuildCodes()) {
            Renumber();
            BuildCodes();
        }
        return *codes;
    }
    // False when an element of the list was never numbered.
    bool BuildCodes() {
        ++ElementIndexBuilds;
        std::vector<CodeEntry> built;
        built.reserve(places.size());
        for (PuntElem e = archive.PE; e; e = e->Psucc) {
            const auto place = places.find(e);
            if (place == places.end()) return false;
            built.push_back({e->CodiceInt, place->second, e});
        }
        std::sort(built.begin(), built.end());
        codes = std::move(built);
        return true;
    }
    void InsertCode(PuntElem e, int code, uint32_t place) {
        if (!codes) return;
        const CodeEntry entry{code, place, e};
        codes->insert(std::upper_bound(codes->begin(), codes->end(), entry), entry);
    }
    // Dropped (built again when next asked for) when the entry is not where the code says.
    void EraseCode(int code, uint32_t place) {
        if (!codes) return;
        const auto at = std::lower_bound(codes->begin(), codes->end(), CodeEntry{code, place, nullptr});
        if (at == codes->end() || at->code != code || at->place != place)
            codes.reset();
        else
            codes->erase(at);
    }
    // False when an element of the list was never numbered (the list changed without telling).
    bool Build(FieldIndex& index, const Layout& layout, FieldMatch match) {
        ++ElementIndexBuilds;
        index.layout = layout;
        index.entries.clear();
        index.entries.reserve(places.size());
        for (PuntElem e = archive.PE; e; e = e->Psucc) {
            const auto place = places.find(e);
            if (place == places.end()) return false;
            index.entries.push_back({KeyOf(layout, match, e->STR_ELEM.s), place->second, e});
        }
        std::sort(index.entries.begin(), index.entries.end());
        return true;
    }
    void Insert(FieldIndex& index, FieldMatch match, PuntElem e, uint32_t place, std::string_view record) {
        Entry entry{KeyOf(index.layout, match, record), place, e};
        index.entries.insert(std::upper_bound(index.entries.begin(), index.entries.end(), entry), std::move(entry));
    }
    // False when the entry is not where the element's text says (the text changed without telling).
    bool Erase(FieldIndex& index, FieldMatch match, uint32_t place, std::string_view record) {
        const Entry probe{KeyOf(index.layout, match, record), place, nullptr};
        const auto at = std::lower_bound(index.entries.begin(), index.entries.end(), probe);
        if (at == index.entries.end() || at->place != place || at->key != probe.key) return false;
        index.entries.erase(at);
        return true;
    }

    RecArchivio& archive;
    bool numbered = false;
    PuntElem first = nullptr, last = nullptr;  // the list's ends as numbered
    uint32_t nextPlace = 0;
    std::unordered_map<PuntElem, uint32_t> places;
    std::map<std::pair<int, FieldMatch>, FieldIndex> fields;
    std::optional<std::vector<CodeEntry>> codes;  // sorted by code, then place; built when first asked for
};

namespace {
// Every index alive: an element whose text changes is looked for in each (there are a handful).
std::vector<ElementIndex*>& LiveIndexes() {
    static std::vector<ElementIndex*> live;
    return live;
}
}  // namespace

ElementIndex::ElementIndex(RecArchivio& owner) : archive(owner) { LiveIndexes().push_back(this); }
ElementIndex::~ElementIndex() { std::erase(LiveIndexes(), this); }

void ElementIndexDeleter::operator()(ElementIndex* index) const { delete index; }

PuntElem FindElementByField(RecArchivio& archive, int field, std::string_view upperText, FieldMatch match) {
    if (!IsArchiveField(archive, field)) return nullptr;
    if (!archive.m_elementIndex) archive.m_elementIndex.reset(new ElementIndex(archive));
    FieldIndex& index = archive.m_elementIndex->Field(field, match);
    const std::vector<Entry>& entries = index.entries;
    if (match == FieldMatch::Whole) {
        // As fitted to the width the field is compared at; blanks past its last byte are padding.
        std::string key = core::FitWidthLeft(upperText, index.layout.length);
        while (!key.empty() && key.back() == ' ') key.pop_back();
        const auto at = std::lower_bound(entries.begin(), entries.end(), Entry{key, 0, nullptr});
        return at != entries.end() && at->key == key ? at->element : nullptr;
    }
    // Every key that starts with the text stands in one run from the text's place: the first in the list.
    const Entry* best = nullptr;
    for (auto at = std::lower_bound(entries.begin(), entries.end(), Entry{std::string(upperText), 0, nullptr});
         at != entries.end() && at->key.starts_with(upperText); ++at)
        if (!best || at->place < best->place) best = &*at;
    return best ? best->element : nullptr;
}

PuntElem FindElementByCode(RecArchivio& archive, int code) {
    if (!archive.m_elementIndex) archive.m_elementIndex.reset(new ElementIndex(archive));
    const std::vector<CodeEntry>& codes = archive.m_elementIndex->Codes();
    const auto at = std::lower_bound(codes.begin(), codes.end(), CodeEntry{code, 0, nullptr});
    return at != codes.end() && at->code == code ? at->element : nullptr;
}

void NoteElementAppended(RecArchivio& archive, PuntElem element) {
    ElementIndex* index = archive.m_elementIndex.get();
    if (!index || !index->numbered || !element) return;
    const uint32_t place = index->nextPlace++;
    index->places[element] = place;
    if (!index->first) index->first = element;
    index->last = element;
    for (auto& [which, field] : index->fields) index->Insert(field, which.second, element, place, element->STR_ELEM.s);
    index->InsertCode(element, element->CodiceInt, place);
}

void NoteElementRemoving(RecArchivio& archive, PuntElem element) {
    ElementIndex* index = archive.m_elementIndex.get();
    if (!index || !index->numbered || !element) return;
    const auto at = index->places.find(element);
    if (at == index->places.end()) return;
    const uint32_t place = at->second;
    index->places.erase(at);
    if (index->first == element) index->first = element->Psucc;
    if (index->last == element) index->last = element->Pprec;
    bool sound = true;
    for (auto& [which, field] : index->fields) sound = sound && index->Erase(field, which.second, place, element->STR_ELEM.s);
    if (!sound) index->fields.clear();  // built again when next asked for
    index->EraseCode(element->CodiceInt, place);
}

void NoteElementCodeChanging(RecArchivio& archive, PuntElem element, int newCode) {
    ElementIndex* index = archive.m_elementIndex.get();
    if (!index || !index->numbered || !element || element->CodiceInt == newCode) return;
    const auto at = index->places.find(element);
    if (at == index->places.end()) return;
    index->EraseCode(element->CodiceInt, at->second);
    index->InsertCode(element, newCode, at->second);
}

void NoteElementTextChanging(PuntElem element, std::string_view newText) {
    if (!element) return;
    const std::string_view oldText = element->STR_ELEM.s;
    for (ElementIndex* index : LiveIndexes()) {
        const auto at = index->places.find(element);
        if (at == index->places.end()) continue;
        const uint32_t place = at->second;
        bool sound = true;
        for (auto& [which, field] : index->fields) {
            if (!sound) break;
            if (KeyOf(field.layout, which.second, oldText) == KeyOf(field.layout, which.second, newText)) continue;
            sound = index->Erase(field, which.second, place, oldText);
            if (sound) index->Insert(field, which.second, element, place, newText);
        }
        if (!sound) index->fields.clear();
    }
}

void ForgetElementIndex(RecArchivio& archive) { archive.m_elementIndex.reset(); }

}  // namespace archives
