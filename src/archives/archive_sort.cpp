#include "archives/archive_sort.h"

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

bool IsNumericField(const RecArchivio& archive, int n) { return archive.DatiCampi[n].NUMOK == 1; }

std::string FieldKey(const RecArchivio& archive, std::string_view recordText, int n) {
    std::string text;
    GetFieldText(archive, recordText, n, text);
    if (IsNumericField(archive, n)) return core::PadLeftZeros(core::TrimBlanks(text), archive.DatiCampi[n].LunghCampo);
    return text;
}

// Exchanges what two list nodes hold; the nodes themselves stay where they are.
void ExchangeContents(ELEM& a, ELEM& b) {
    std::swap(a.CodiceInt, b.CodiceInt);
    std::swap(a.NUM_REC, b.NUM_REC);
    std::swap(a.STR_ELEM.s, b.STR_ELEM.s);
}

}  // namespace

std::string MakeArchiveSortKey(const RecArchivio& archive, std::string_view recordText, int first, int second) {
    std::string key = FieldKey(archive, recordText, first);
    if (second != first) key += FieldKey(archive, recordText, second);
    if (!IsNumericField(archive, first) && !IsNumericField(archive, second)) key = core::MakeSortKey(key);
    if (key.size() > kMaxSortKeyLength) key.resize(kMaxSortKeyLength);
    return key;
}

void SortArchive(RecArchivio& archive, int firstField, int secondField, bool ascending) {
    auto valid = [&](int n) { return n >= 1 && n <= archive.Arita && n <= MaxArchiveFields; };
    if (!valid(firstField) || !valid(secondField)) return;
    std::vector<PuntElem> nodes;
    for (PuntElem e = archive.PE; e; e = e->Psucc) nodes.push_back(e);
    if (nodes.size() < 2) return;

    core::ShowWaitWithDetail("Ordino Archivio ", GetArchiveDisplayName(archive));
    std::vector<std::string> keys;
    keys.reserve(nodes.size());
    for (PuntElem e : nodes) keys.push_back(MakeArchiveSortKey(archive, e->STR_ELEM.s, firstField, secondField));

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
