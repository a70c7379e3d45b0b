#include "archives/archive_sort.h"

#include <algorithm>
#include <vector>

#include "archives/archive_load.h"
#include "archives/field_values.h"
#include "archives/predefined_fields.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/text_lists.h"

namespace archives {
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

// True when no element comes before the one ahead of it: the sort would change nothing. Keys are
// made one at a time in two reused strings, so the check every start makes on a sorted archive keeps
// no key per element.
bool AlreadyInOrder(const RecArchivio& archive, int first, int second, bool ascending) {
    std::string previous, current;
    bool any = false;
    for (PuntElem e = archive.PE; e; e = e->Psucc) {
        BuildArchiveSortKey(archive, e->STR_ELEM.s, first, second, current);
        if (any) {
            const int order = current.compare(previous);
            if (ascending ? order < 0 : order > 0) return false;
        }
        any = true;
        previous.swap(current);
    }
    return true;
}

}  // namespace

std::string MakeArchiveSortKey(const RecArchivio& archive, std::string_view recordText, int first, int second) {
    std::string key;
    BuildArchiveSortKey(archive, recordText, first, second, key);
    return key;
}

void SortArchive(RecArchivio& archive, int firstField, int secondField, bool ascending) {
    auto valid = [&](int n) { return n >= 1 && n <= archive.Arita && n <= MaxArchiveFields; };
    if (!valid(firstField) || !valid(secondField)) return;
    if (AlreadyInOrder(archive, firstField, secondField, ascending)) return;
    std::vector<PuntElem> nodes;
    for (PuntElem e = archive.PE; e; e = e->Psucc) nodes.push_back(e);

    core::ShowWaitWithDetail("Ordino Archivio ", GetArchiveDisplayName(archive));
    std::vector<std::string> keys(nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i)
        BuildArchiveSortKey(archive, nodes[i]->STR_ELEM.s, firstField, secondField, keys[i]);

    // Exchange sort from the back: each pass stops at the place of the previous pass's last
    // exchange, and equal keys are never exchanged, so the order of equal elements is kept.
    bool exchanged = false;
    size_t boundary = 0;
    for (;;) {
        size_t lastExchange = 0;
        for (size_t i = nodes.size() - 1; i > boundary; --i) {
            const int order = keys[i].compare(keys[i - 1]);
            if (ascending ? order < 0 : order > 0) {
                ExchangeContents(*nodes[i], *nodes[i - 1]);
                std::swap(keys[i], keys[i - 1]);
                lastExchange = i;
            }
        }
        if (lastExchange == 0) break;
        exchanged = true;
        boundary = lastExchange;
    }

    if (exchanged && SaveArchive(archive)) LoadArchive(archive, archive.NOME_ARCH7, false, true);
    core::HideWait();
}

void SortArchiveAtStart(RecArchivio& archive) {
    if (archive.DAT.TP_ORDINA_AUTO != 1) return;
    SortArchive(archive, archive.DAT.N1CAMPO_ORDINA, archive.DAT.N2CAMPO_ORDINA, archive.DAT.ORDINA_CRESCENTE_OK);
    archive.DAT.ArchModifOk = false;
}

}  // namespace archives
