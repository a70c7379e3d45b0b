/*
 * Keeps each client's personal price list: entries chained through the records of the
 * ARTCL_<n>.DTT file, with each client's first record found through the KEY index.
 * LoadClientPriceList fills the shared LoadedClientPriceList, which GetClientListPrice searches
 * and SaveClientPriceList writes back as the client's chain under a slot lock.
 * UpdateClientPriceList loads the list, merges the current document's priced lines, saves when
 * something changed and empties the list, all under a named lock for that client. Record bytes
 * 0..8 carry the chain (next record, client, status), and the caller sets them apart from the
 * entry's fields.
 */
#include "documents/price_lists.h"

#include <algorithm>
#include <cstring>

#include "archives/archive_model.h"
#include "archives/element_codes.h"
#include "core/dates.h"
#include "core/folders.h"
#include "core/named_locks.h"
#include "core/number_text.h"
#include "core/paths.h"
#include "core/program_values.h"
#include "core/slot_file.h"
#include "core/text_lists.h"
#include "documents/chain_files.h"
#include "documents/current_document.h"
#include "documents/document_records.h"
#include "documents/document_totals.h"
#include "documents/type_parameters.h"
#include "platform/file_find.h"
#include "platform/record_layout.h"

namespace documents {

// The one client list in memory, shared by load, lookup, save and update. UpdateClientPriceList
// leaves it empty, so a lookup after an update finds nothing until the list is loaded again.
std::vector<PriceListEntry> LoadedClientPriceList;

namespace {

constexpr int kPriceListSlot = 56;

// Fits a discount into one byte: -5 becomes 0 and 300 becomes 255.
uint8_t ClampByte(int32_t v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

// The chain fields (next record, client, status) are the caller's; the entry takes bytes 9..78.
using P = PriceListEntry;
constexpr auto kPriceEntryLayout = platform::MakeRecordLayout<P, PriceEntryRecordSize>(
    platform::Region{0, 4, "next record"}, platform::Region{4, 4, "client"}, platform::Region{8, 1, "status"},
    platform::Scalar<&P::price>{9, "price"}, platform::Scalar<&P::day>{17, "day"},
    platform::Scalar<&P::month>{19, "month"}, platform::Scalar<&P::year>{21, "year"},
    platform::Scalar<&P::discount1>{23, "discount1"}, platform::Scalar<&P::discount2>{31, "discount2"},
    platform::Scalar<&P::discount3>{32, "discount3"}, platform::Counted<&P::code, PriceEntryCodeMax>{33, "code"},
    platform::Region{79, PriceEntryRecordSize - 79, "reserved"});
static_assert(kPriceEntryLayout.WellFormed());

// Turns a record the chain no longer uses into a free one, with client NoRecord and status 'V'.
// Bytes 0..3 (the next record) are left for the chain code to set.
void MakeFreeEntry(uint8_t* record) {
    std::memset(record + 4, 0, 98);  // entry and reserved bytes up to 101; 102..103 left as they were
    WriteInt32At(record + 4, NoRecord);
    record[8] = 'V';
}

// Opens the DTT file for writing. The file is created only when `create` is set and the user
// agrees to create the missing archive. A new empty file gets record 0, written with today's date
// and with no chain or client.
bool OpenEntries(RecordFile& file, bool create) {
    const std::string path = platform::FindPathCaseInsensitive(GetPriceListPath("DTT"));
    if (file.OpenWrite(path, 6, false)) return true;
    if (!create || !core::CanCreateMissingArchive(core::IoFileNotFound, path,
                                                  "Archivio Dettagli Listino Personalizzato", true)) {
        return false;
    }
    if (!file.OpenWrite(path, 1, true)) return false;
    if (file.Count() == 0) {
        PriceListEntry today;
        today.day = static_cast<uint16_t>(core::TodayDay);
        today.month = static_cast<uint16_t>(core::TodayMonth);
        today.year = static_cast<uint16_t>(core::TodayYear);
        uint8_t header[PriceEntryRecordSize];
        EncodePriceEntryRecord(today, NoRecord, NoRecord, 'V', header);
        if (!file.Write(0, header)) return false;
    }
    return true;
}

}  // namespace

// A clients archive numbered 3 with extension "KEY" gives ARTCL_3.KEY in the shared data folder.
// With no clients archive the number is 0.
std::string GetPriceListPath(const std::string& extension) {
    const int number = archives::ClientsArchive ? archives::ClientsArchive->NUMARCH : 0;
    return core::BuildPath(core::SharedDataFolder, "ARTCL_" + std::to_string(number) + "." + extension);
}

void EncodePriceEntryRecord(const PriceListEntry& entry, int32_t next, int32_t client, char status, uint8_t* out) {
    // The layout is written first and the chain fields after it, so next, client and status are
    // always the caller's values.
    kPriceEntryLayout.Encode(entry, out);
    WriteInt32At(out + 0, next);     // 0: next record of the chain
    WriteInt32At(out + 4, client);   // 4: client internal code
    out[8] = static_cast<uint8_t>(status);
}

void DecodePriceEntryRecord(const uint8_t* in, PriceListEntry& e) { kPriceEntryLayout.Decode(in, e); }

std::vector<platform::FieldInfo> PriceEntryRecordFields() { return kPriceEntryLayout.Describe(); }

void LoadClientPriceList(int32_t clientCode, bool reportRange) {
    LoadedClientPriceList.clear();
    // The list is cleared first, so a client code of 0 or less, a missing index entry or an
    // unreadable file each leave it empty.
    if (clientCode <= 0) return;
    const int32_t first = ReadIndexEntry(GetPriceListPath("KEY"), clientCode, reportRange, "LOAD_KEY_ELEMENTI");
    // A head of NoRecord or beyond means the client has no chain.
    if (first >= NoRecord) return;
    RecordFile file(PriceEntryRecordSize);
    if (!file.OpenRead(platform::FindPathCaseInsensitive(GetPriceListPath("DTT")))) return;
    uint8_t record[PriceEntryRecordSize];
    for (int32_t r : WalkChain(file, PriceEntryRecordSize, first)) {
        // A record that cannot be read ends the walk, and the entries read so far are kept.
        if (!file.Read(r, record)) break;
        // Records of another client inside a chain are passed over.
        if (ReadInt32At(record + 4) != clientCode) continue;
        PriceListEntry e;
        DecodePriceEntryRecord(record, e);
        LoadedClientPriceList.push_back(e);
    }
}

void GetClientListPrice(const std::string& articleCode, const std::string& defaultText, std::string& result,
                        int priceFormatCode) {
    // Codes are stored in upper case, so the article code is upper-cased before the exact match.
    // The first matching entry wins.
    const std::string code = core::UpperText(articleCode);
    for (const PriceListEntry& e : LoadedClientPriceList) {
        if (e.code == code) {
            double price = e.price;
            result = core::RoundAndFormatNumber(price, priceFormatCode, false);
            return;
        }
    }
    result = defaultText;
}

bool SaveClientPriceList(int32_t clientCode) {
    if (clientCode <= 0) return false;
    // Entries with no code are dropped before writing, so they never reach the file.
    LoadedClientPriceList.erase(std::remove_if(LoadedClientPriceList.begin(), LoadedClientPriceList.end(),
                                               [](const PriceListEntry& e) { return e.code.empty(); }),
                                LoadedClientPriceList.end());
    // RewriteChain may change `head` when it moves the chain or gives it back. The old value tells
    // whether the index entry must be written again.
    const int32_t oldHead = ReadIndexEntry(GetPriceListPath("KEY"), clientCode, true, "LOAD_KEY_ELEMENTI");
    int32_t head = oldHead;
    if (core::LockSlot(kPriceListSlot, false)) return false;
    RecordFile file(PriceEntryRecordSize);
    bool ok = OpenEntries(file, true);
    if (ok) {
        std::vector<std::vector<uint8_t>> records;
        for (const PriceListEntry& e : LoadedClientPriceList) {
            std::vector<uint8_t> r(PriceEntryRecordSize);
            // Each entry is stamped with this client and status 'N'. RewriteChain fills in the
            // next record.
            EncodePriceEntryRecord(e, NoRecord, clientCode, 'N', r.data());
            records.push_back(std::move(r));
        }
        // Records left over from a longer old chain are freed with MakeFreeEntry.
        ok = RewriteChain(file, PriceEntryRecordSize, head, records, MakeFreeEntry);
        file.Close();
    }
    // The slot is released here and taken again for the index write.
    core::UnlockSlot(kPriceListSlot, false, false);
    // An empty list gives its chain back, and its index entry is cleared with it.
    if (ok && head != oldHead) {
        if (core::LockSlot(kPriceListSlot, false)) return false;
        ok = WriteIndexEntry(GetPriceListPath("KEY"), clientCode, head, "Archivio Key Listino Personalizzato");
        core::UnlockSlot(kPriceListSlot, false, false);
    }
    return ok;
}

void UpdateClientPriceList(int32_t clientCode, uint16_t day, uint16_t month, uint16_t year) {
    // Only price-list modes 1 and 2 record prices. Mode 2 also starts a list for a client who has
    // none, while mode 1 only changes a list that already holds entries.
    if (PriceListMode != 1 && PriceListMode != 2) return;
    if (clientCode <= 0 || !archives::ClientsArchive) return;
    std::string lockName;
    archives::MakeElementLockName("LisPer", archives::ClientsArchive->TipoArc7, clientCode, lockName);
    // The named lock for this client is held across load, merge and save. When it cannot be taken,
    // nothing changes.
    if (!core::AcquireNamedLockWithRetry(lockName, "Listini Personalizzati")) return;
    LoadClientPriceList(clientCode, false);
    bool changed = false;
    if (PriceListMode == 2 || !LoadedClientPriceList.empty()) {
        const int32_t documentKey = core::DateKey(day, month, year);
        const TotalsSettings settings = CurrentTotalsSettings();
        for (ARTC* line = CurrentDocumentLines; line; line = line->Pasucc) {
            const Rec_DettFatt2v& r = line->REC;
            // Lines with no article code, no price or a zero computed amount (Importo3) leave the
            // list as it is.
            if (core::IsBlank(r.CODART) || !core::IsNonZero(r.PRZ)) continue;
            ComputeLineAmount(*line, settings);
            if (!core::IsNonZero(line->Importo3)) continue;
            std::string code = core::UpperText(r.CODART);
            // Codes are cut to PriceEntryCodeMax characters, the most the record holds.
            if (code.size() > PriceEntryCodeMax) code.resize(PriceEntryCodeMax);
            auto it = std::find_if(LoadedClientPriceList.begin(), LoadedClientPriceList.end(),
                                   [&](const PriceListEntry& e) { return e.code == code; });
            PriceListEntry updated;
            updated.code = code;
            updated.price = r.PRZ;
            updated.discount1 = r.SC1;
            updated.discount2 = ClampByte(r.SC2);
            updated.discount3 = ClampByte(r.SC_3);
            updated.day = day;
            updated.month = month;
            updated.year = year;
            if (it == LoadedClientPriceList.end()) {
                LoadedClientPriceList.push_back(updated);
                changed = true;
            } else if (documentKey >= core::DateKey(it->day, it->month, it->year)) {
                const bool differs = it->price != updated.price || it->discount1 != updated.discount1 ||
                                     it->discount2 != updated.discount2 || it->discount3 != updated.discount3 ||
                                     it->day != day || it->month != month || it->year != year;
                if (differs) {
                    // The stored code is kept when an entry is replaced.
                    updated.code = it->code;
                    *it = updated;
                    changed = true;
                }
            }
        }
    }
    // The list is saved only when an entry was added or replaced. The lock is released and the
    // list emptied whatever the save answers.
    if (changed) SaveClientPriceList(clientCode);
    core::ReleaseNamedLock(lockName);
    LoadedClientPriceList.clear();
}

}  // namespace documents
