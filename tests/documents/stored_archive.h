#pragma once
// Invoice archives written record by record, as a disk may hold them after damage that no save of this
// program leaves (a power cut under an earlier version, a disk fault, a copy from elsewhere, an earlier
// integrity check that spread it): each set's key, header and line files made with the record codecs and
// the counters written as text, never through a save. Each invoice's header holds the totals the document
// engine works out from the lines it names, its own unless told otherwise.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/dates.h"
#include "core/paths.h"
#include "documents/current_document.h"
#include "documents/document_records.h"
#include "documents/document_totals.h"
#include "platform/file_find.h"
#include "platform/whole_file.h"

namespace stored_archive {

struct StoredInvoice {
    int32_t number = 0;
    std::string name;            // the recipient on its header
    std::vector<double> prices;  // one line each: quantity 1, VAT 22%
    // The lines whose totals its header holds, when not its own: a header and lines of two moments.
    std::optional<std::vector<double>> totalsOf = std::nullopt;
    bool key = true;     // its key record is written (else the key file ends before it)
    bool header = true;  // its header record is written (else its key points past the end of the file)
    bool lines = true;   // its line records are written (else its key points past the end of the file)
    // The key record as an earlier version could leave it: its internal number (-1: its own) and party.
    int32_t keyNumber = -1;
    int32_t party = 7;
    // Its key names no lines (a key whose records never reached the disk may say so).
    bool keyWithoutLines = false;
};

// The invoice's lines as the editor makes them.
inline void FillLines(const StoredInvoice& invoice, const std::vector<double>& prices) {
    using namespace documents;
    FreeDocumentLines();
    for (size_t i = 0; i < prices.size(); ++i) {
        Rec_DettFatt2v line;
        line.DSCR = "L" + std::to_string(i + 1) + " di " + invoice.name;
        line.QTA1 = 1;
        line.PRZ = prices[i];
        line.IVA3 = 22;
        AppendNewDocumentLine(line);
    }
}

// One set of the current archive (type, year and series current) written with the invoices, in their
// order, and its counters: the line count and the internal-number counter `counter` (-1: the last key).
inline void WriteSet(bool mirror, const std::vector<StoredInvoice>& invoices, int32_t counter = -1) {
    using namespace documents;
    std::string keys, headers, lines;
    std::map<int32_t, std::string> keyRecords;
    int32_t lastKey = 0;
    for (const StoredInvoice& invoice : invoices) {
        // The header with the totals of the lines it names.
        ResetDocumentHeader();
        Rec_TestFatt2v& h = CurrentDocumentHeader.REC;
        h.TpBloccaTot = 0;
        h.DestFattNom1 = invoice.name;
        h.NOMECLIFATT = invoice.party;
        h.NUM_FATT = invoice.number;
        h.ALFN_FATT2 = std::to_string(invoice.number);
        h.DGG = 2;
        h.DMM = 3;
        h.DAA = uint16_t(CurrentDocumentYear);
        FillLines(invoice, invoice.totalsOf.value_or(invoice.prices));
        RecalculateDocumentTotals();
        CurrentDocumentHeader.Stato2 = 'N';
        CurrentDocumentHeader.NumDoc = h.NumDoc = invoice.number;
        DocumentKeyRecord key;
        key.NumDoc = invoice.keyNumber >= 0 ? invoice.keyNumber : invoice.number;
        key.NUM_FATT = h.NUM_FATT;
        key.DateKey = core::DateKey(h.DGG, h.DMM, h.DAA);
        key.Stato = 'N';
        key.PartyCode = invoice.party;
        key.HeaderRecord = int32_t(headers.size() / HeaderRecordSize);
        if (invoice.header) {
            uint8_t bytes[HeaderRecordSize];
            ASSERT_TRUE(EncodeHeaderRecord(CurrentDocumentHeader, bytes));
            headers.append(reinterpret_cast<const char*>(bytes), HeaderRecordSize);
        } else {
            key.HeaderRecord += 1000;  // past the end of the file as it is left
        }
        FillLines(invoice, invoice.prices);
        const int32_t first = int32_t(lines.size() / LineRecordSize);
        key.FirstLineRecord = invoice.keyWithoutLines || invoice.prices.empty() ? NoRecord
                              : invoice.lines                                  ? first
                                                                               : first + 1000;
        if (invoice.lines) {
            int32_t at = first;
            for (const ARTC* node = CurrentDocumentLines; node; node = node->Pasucc, ++at) {
                FileRec_DettFatt2v record;
                record.NumDoc = invoice.number;
                record.Stato3 = 'N';
                record.NREC_SUCC = node->Pasucc ? at + 1 : NoRecord;
                record.REC_F = node->REC;
                uint8_t bytes[LineRecordSize];
                EncodeLineRecord(record, bytes);
                lines.append(reinterpret_cast<const char*>(bytes), LineRecordSize);
            }
        }
        if (invoice.key) {
            uint8_t bytes[KeyRecordSize];
            EncodeKeyRecord(key, bytes);
            keyRecords[invoice.number].assign(reinterpret_cast<const char*>(bytes), KeyRecordSize);
            lastKey = std::max(lastKey, invoice.number);
        }
    }
    FreeDocumentLines();
    ResetDocumentHeader();
    // Record 0 and the numbers no invoice holds are fillers, as the key writer leaves them.
    for (int32_t n = 0; n <= lastKey; ++n) {
        if (keyRecords.count(n)) {
            keys += keyRecords[n];
            continue;
        }
        DocumentKeyRecord filler;
        filler.NumDoc = n;
        uint8_t bytes[KeyRecordSize];
        EncodeKeyRecord(filler, bytes);
        keys.append(reinterpret_cast<const char*>(bytes), KeyRecordSize);
    }
    platform::MakeFolder(core::GetFolderOfPath(DocArchivePath("KEY", mirror)));
    const auto put = [mirror](const char* extension, const std::string& bytes) {
        ASSERT_TRUE(platform::SaveWholeFile(DocArchivePath(extension, mirror), bytes).Ok()) << extension;
    };
    put("TST", headers);
    put("DTT", lines);
    put("DAT", std::to_string(lines.size() / LineRecordSize) + "\r\n");
    put("NID", std::to_string(counter >= 0 ? counter : lastKey) + "\r\n");
    put("KEY", keys);
}

// The bytes of every file of one set of the current archive, by extension.
inline std::map<std::string, std::string> ReadSet(bool mirror) {
    std::map<std::string, std::string> files;
    for (const char* extension : {"KEY", "TST", "DTT", "DAT", "NID"}) {
        std::string bytes;
        if (platform::ReadWholeFile(documents::DocArchivePath(extension, mirror), 1 << 26, bytes).Ok())
            files[extension] = bytes;
    }
    return files;
}

}  // namespace stored_archive
