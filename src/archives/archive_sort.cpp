#include "archives/archive_sort.h"

#include "archives/element_index.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <vector>

#include "archives/archive_load.h"
#include "archives/field_values.h"
#include "archives/predefined_fields.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/text_lists.h"

namespace archives {

long long ArchiveSortComparisons = 0;

namespace {

constexpr size_t kMaxSortKeyLength = 254;

bool IsNumericField(const RecArchivio& archive, int n) {
    return n >= 0 && n <= MaxArchiveFields && archive.DatiCampi[size_t(n)].NUMOK == 1;
}

// Appends the key of field n: its text, a number's trimmed digits padded with zeros to the width.
void AppendFieldKey(const RecArchivio& archive, std::string_view recordText, int n, std::string& key) {
    if (n < 0 || n > MaxArchiveFields) return;
    const INF_CAMPI& field = archive.DatiCampi[size_t(n)];
    const size_t start = size_t(std::max(field.InizioCampo, 1) - 1);
    std::string_view text;
    const bool valid = n >= 1 && n <= archive.Arita;
    if (valid && start < recordText.size() && field.LunghCampo > 0) text = recordText.substr(start, size_t(field.LunghCampo));
    if (!IsNumericField(archive, n)) {
        key.append(text);
        return;
    }
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
    if (field.LunghCampo > static_cast<int>(text.size())) key.append(size_t(field.LunghCampo) - text.size(), '0');
    key.append(text);
}

// The key of an element into `key`, whose room is used again: a sort makes one per element.
void BuildArchiveSortKey(const RecArchivio& archive, std::string_view recordText, int first, int second, std::string& key) {
    key.clear();
    AppendFieldKey(archive, recordText, first, key);
    if (second != first) AppendFieldKey(archive, recordText, second, key);
    if (!IsNumericField(archive, first) && !IsNumericField(archive, second)) key = core::MakeSortKey(key);
    if (key.size() > kMaxSortKeyLength) key.resize(kMaxSortKeyLength);
}

// Exchanges what two list nodes hold; the nodes themselves stay where they are.
void ExchangeContents(ELEM& a, ELEM& b) {
    std::swap(a.CodiceInt, b.CodiceInt);
    std::swap(a.NUM_REC, b.NUM_REC);
    std::swap(a.STR_ELEM.s, b.STR_ELEM.s);
}

// Whether key `a` must come before key `b` (equal keys never do), counting the comparison.
bool ComesBefore(const std::string& a, const std::string& b, bool ascending) {
    ++ArchiveSortComparisons;
    const int order = a.compare(b);
    return ascending ? order < 0 : order > 0;
}

// True when no element comes before the one ahead of it: the sort would change nothing. Keys are
// made one at a time in two reused strings, so the check every start makes on a sorted archive keeps
// no key per element.
bool AlreadyInOrder(const RecArchivio& archive, int first, int second, bool ascending) {
    std::string previous, current;
    bool any = false;
    for (PuntElem e = archive.PE; e; e = e->Psucc) {
        BuildArchiveSortKey(archive, e->STR_ELEM.s, first, second, current);
        if (any && ComesBefore(current, previous, ascending)) return false;
        any = true;
        previous.swap(current);
    }
    return true;
}

// Puts into the node at place i what the node at place order[i] holds, following each cycle of the
// permutation with exchanges; `order` is used up.
void ApplyOrder(const std::vector<PuntElem>& nodes, std::vector<uint32_t>& order) {
    for (uint32_t i = 0; i < order.size(); ++i) {
        uint32_t at = i;
        while (order[at] != i) {
            const uint32_t from = order[at];
            ExchangeContents(*nodes[at], *nodes[from]);
            order[at] = at;
            at = from;
        }
        order[at] = at;
    }
}

}  // namespace

std::string MakeArchiveSortKey(const RecArchivio& archive, std::string_view recordText, int first, int second) {
    std::string key;
    BuildArchiveSortKey(archive, recordText, first, second, key);
    return key;
}

namespace {

// Puts the list in the sort's order in memory; true when anything moved. The wait window is shown
// (withWait) once the list is known to be out of order.
bool OrderElements(RecArchivio& archive, int firstField, int secondField, bool ascending, bool withWait) {
    if (!IsArchiveField(archive, firstField) || !IsArchiveField(archive, secondField)) return false;
    ArchiveSortComparisons = 0;
    if (AlreadyInOrder(archive, firstField, secondField, ascending)) return false;
    if (withWait) core::ShowWaitWithDetail("Ordino Archivio ", GetArchiveDisplayName(archive));
    std::vector<PuntElem> nodes;
    nodes.reserve(size_t(std::max(archive.NUM_EL_ARCH, 0)));
    for (PuntElem e = archive.PE; e; e = e->Psucc) nodes.push_back(e);
    std::vector<std::string> keys(nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i)
        BuildArchiveSortKey(archive, nodes[i]->STR_ELEM.s, firstField, secondField, keys[i]);

    // A stable sort of the places by key: equal keys keep their order in either direction, as an exchange
    // of neighbours that never exchanges equal keys keeps it, in n log n comparisons instead of a pass
    // over the list for every place an element has to move.
    std::vector<uint32_t> order(nodes.size());
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(),
                     [&](uint32_t a, uint32_t b) { return ComesBefore(keys[a], keys[b], ascending); });
    keys = {};
    ForgetElementIndex(archive);
    ApplyOrder(nodes, order);
    return true;
}

}  // namespace

bool SortArchiveElements(RecArchivio& archive, int firstField, int secondField, bool ascending) {
    return OrderElements(archive, firstField, secondField, ascending, false);
}

void SortArchive(RecArchivio& archive, int firstField, int secondField, bool ascending) {
    if (!OrderElements(archive, firstField, secondField, ascending, true)) return;
    // Not in order before, so something moved. The file before the sort holds every element: it is the
    // one safety copy the sorted file needs, and the older copies of an archive sorted at every start
    // would otherwise fill the disk with a whole archive each.
    if (SaveArchive(archive, SafetyCopies::OnlyThis)) LoadArchive(archive, archive.NOME_ARCH7, false, true);
    core::HideWait();
}

void SortArchiveAtStart(RecArchivio& archive) {
    if (archive.DAT.TP_ORDINA_AUTO != 1) return;
    SortArchive(archive, archive.DAT.N1CAMPO_ORDINA, archive.DAT.N2CAMPO_ORDINA, archive.DAT.ORDINA_CRESCENTE_OK);
    archive.DAT.ArchModifOk = false;
}

}  // namespace archives
