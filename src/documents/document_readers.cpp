// Reading the current document's key, header and line chain from one set, and the judge of what a set
// holds for a document: read whole, each part checked against the others and the totals against the lines.
#include <algorithm>
#include <string>
#include <vector>

#include "core/messages.h"
#include "core/number_format.h"
#include "documents/current_document.h"
#include "documents/document_records.h"
#include "documents/document_store.h"
#include "documents/document_store_parts.h"
#include "documents/document_totals.h"
#include "platform/byte_codec.h"

namespace documents {

using store_parts::ArchiveLock;
using store_parts::kWriteOpenAttempts;
using store_parts::StoredRecordReader;

// ---- readers ----

void ReadDocumentKey(bool lock, bool mirror) {
    if (CurrentDocumentNumber <= 0) CurrentDocumentNumber = 1;
    InitDocumentKeyRecord();
    ArchiveLock guard(lock, false);
    if (guard.Failed()) return;
    RecordFile file(KeyRecordSize);
    if (!file.OpenRead(DocArchivePath("KEY", mirror))) return;
    if (CurrentDocumentNumber < file.Count()) {
        if (!ReadKeyRecord(file, CurrentDocumentNumber, CurrentDocumentKey)) InitDocumentKeyRecord();
        if (CurrentDocumentKey.Stato == 'A' || CurrentDocumentKey.Stato == '\0') InitDocumentKeyRecord();
    }
}

void ReadDocumentHeader(bool lock, bool mirror) {
    ResetDocumentHeader();
    const int32_t record = CurrentDocumentKey.HeaderRecord;
    if (record < 0 || record >= NoRecord) return;
    ArchiveLock guard(lock, false);
    if (guard.Failed()) return;
    RecordFile file(HeaderRecordSize);
    if (!file.OpenRead(DocArchivePath("TST", mirror))) return;
    if (record < file.Count() && !ReadHeaderRecord(file, record, CurrentDocumentHeader)) ResetDocumentHeader();
}

void ReadDocumentLines(bool freeFirst, bool lock, bool report, bool mirror, std::string& errorText,
                       bool repairInFile) {
    errorText.clear();
    if (freeFirst) FreeDocumentLines();
    const int32_t first = CurrentDocumentKey.FirstLineRecord;
    if (first == NoRecord) return;
    ArchiveLock guard(lock, false);
    if (guard.Failed()) return;
    RecordFile file(LineRecordSize);
    if (!repairInFile ? !file.OpenRead(DocArchivePath("DTT", mirror))
                      : !file.OpenWrite(DocArchivePath("DTT", mirror), kWriteOpenAttempts, false))
        return;
    ++IntegrityDocumentsChecked;
    const int32_t count = file.Count();
    const int32_t keyNumber = CurrentDocumentKey.NumDoc;
    if (first < 0 || first >= count) {
        errorText = "Doc. " + std::to_string(keyNumber) + " Inizio dettaglio " + std::to_string(first) +
                    " mentre il Max \xE8 " + std::to_string(count - 1);
        return;
    }
    std::string detail;
    bool error = false;
    int32_t r = first, previous = -1;
    int32_t steps = 0;
    FileRec_DettFatt2v record;
    uint8_t buffer[LineRecordSize];
    // A document's lines mostly follow each other on file: they are read ahead in blocks that grow
    // with the chain, instead of one read per line.
    StoredRecordReader reader(file);
    while (r >= 0 && r < std::min(count, NoRecord) && !error) {
        if (++steps > count) {
            // A chain longer than the file loops back on itself.
            error = true;
            detail = "catena ciclica (dett=" + std::to_string(r) + ") ";
            break;
        }
        const uint8_t* bytes = reader.Read(r, std::max<int32_t>(16, steps));
        if (!bytes) {
            if (!file.Read(r, buffer)) {
                error = true;
                detail = "lettura fallita (dett=" + std::to_string(r) + ") ";
                break;
            }
            bytes = buffer;
        }
        DecodeLineRecord(bytes, record);
        if (record.NumDoc == keyNumber || record.NumDoc < 1 || keyNumber < 1) {
            ARTC* node = new ARTC;
            InitDocumentLine(*node);
            node->REC = std::move(record.REC_F);
            AppendDocumentLine(node);
            previous = r;
            r = record.NREC_SUCC;
            continue;
        }
        error = true;
        detail = std::to_string(record.NumDoc) + " (dett=" + std::to_string(r) + ") " + " (Key-Test=" +
                 std::to_string(CurrentDocumentKey.HeaderRecord) + ") ";
    }
    if (!error) return;
    // The chain is cut after the last good record.
    if (previous < 0) {
        CurrentDocumentKey.FirstLineRecord = NoRecord;
    } else if (repairInFile && file.Read(previous, buffer)) {
        platform::PutI32(buffer, NoRecord);  // 0: next line record
        // A cut that cannot be written leaves the chain as it was: the error below reports it anyway.
        (void)file.Write(previous, buffer);
    }
    errorText = "Testata doc. " + std::to_string(keyNumber) + " dett. " + detail;
    if (report) core::ReportError("Nella lettura del dettaglio del documento N. " + std::to_string(keyNumber));
}

namespace store_parts {

void ReadStoredDocument(bool mirror, StoredDocument& out) {
    out = StoredDocument{};
    out.number = CurrentDocumentNumber;
    RecordFile keys(KeyRecordSize);
    if (!keys.OpenRead(DocArchivePath("KEY", mirror)) || CurrentDocumentNumber >= keys.Count() ||
        !ReadKeyRecord(keys, CurrentDocumentNumber, CurrentDocumentKey)) {
        out.keyMissing = keys.IsOpen() && CurrentDocumentNumber >= keys.Count();
        InitDocumentKeyRecord();
        return;
    }
    keys.Close();
    out.key = CurrentDocumentKey;
    out.live = !IsFreeKey(out.key);
    out.zeroKey = out.key.Stato == '\0';
    out.fillerKey = store_parts::IsFillerKey(out.key, CurrentDocumentNumber);
    if (!out.live) return;
    ReadDocumentHeader(false, mirror);
    out.headerNumber = CurrentDocumentHeader.REC.NumDoc;
    FileRec_TestFatt2v header = CurrentDocumentHeader;
    uint8_t bytes[HeaderRecordSize];
    EncodeHeaderRecord(header, bytes);
    out.header.assign(reinterpret_cast<const char*>(bytes), HeaderBodySize);
    ReadDocumentLines(true, false, false, mirror, out.lineError);
    uint8_t line[LineBodySize];
    for (const ARTC* node = CurrentDocumentLines; node; node = node->Pasucc) {
        LineToDisk(node->REC, line);
        out.lines.emplace_back(reinterpret_cast<const char*>(line), LineBodySize);
    }
    out.lineCount = out.lines.size();
    CheckCurrentTotals(out);
}

void TakeCurrentForCheck(const std::string& lineError, StoredDocument& out) {
    out.number = CurrentDocumentNumber;
    out.key = CurrentDocumentKey;
    out.live = !IsFreeKey(out.key);
    out.zeroKey = out.keyMissing = out.fillerKey = false;
    out.headerNumber = CurrentDocumentHeader.REC.NumDoc;
    out.lineError = lineError;
    out.lineCount = static_cast<size_t>(CountDocumentLines());
    CheckCurrentTotals(out);
}

void CheckCurrentTotals(StoredDocument& doc) {
    doc.totalsAgree = true;
    doc.storedTotal = doc.linesTotal = 0;
    if (!doc.Linked()) return;
    std::vector<Rec_DettFatt2v> lines;
    lines.reserve(doc.lineCount);
    for (const ARTC* node = CurrentDocumentLines; node; node = node->Pasucc) lines.push_back(node->REC);
    doc.totalsAgree =
        StoredTotalsMatchLines(CurrentDocumentHeader.REC, std::move(lines), doc.storedTotal, doc.linesTotal);
}

std::string DocumentDamage(const StoredDocument& doc) {
    if (!doc.live) return {};
    std::string what;
    const auto add = [&what](const std::string& text) { what += (what.empty() ? "" : "; ") + text; };
    if (doc.key.NumDoc != doc.number) add("la chiave porta il numero " + std::to_string(doc.key.NumDoc));
    // A header record that is not there reads as a header of no number (as zeros do).
    const bool headerHeld = doc.headerNumber >= 1;
    const bool linesMissing = !doc.lineError.empty() && doc.lineCount == 0;
    if (!headerHeld && linesMissing) {
        add("la chiave \xE8 in uso ma mancano la testata e le righe");
    } else {
        if (!headerHeld)
            add("la chiave \xE8 in uso ma manca la testata");
        else if (doc.headerNumber != doc.key.NumDoc)
            add("la testata \xE8 quella del documento N. " + std::to_string(doc.headerNumber));
        if (linesMissing)
            add("mancano le righe");
        else if (!doc.lineError.empty())
            add("le righe si interrompono dopo la riga " + std::to_string(doc.lineCount));
    }
    if (doc.Linked() && !doc.totalsAgree)
        add("i totali della testata (" + core::FormatNumber(12, false, doc.storedTotal) +
            ") sono diversi da quelli delle righe (" + core::FormatNumber(12, false, doc.linesTotal) + ")");
    return what;
}

bool SameDocument(const StoredDocument& a, const StoredDocument& b) {
    if (a.live != b.live) return false;
    if (!a.live) return true;
    const DocumentKeyRecord& x = a.key;
    const DocumentKeyRecord& y = b.key;
    return x.NumDoc == y.NumDoc && x.NUM_FATT == y.NUM_FATT && x.DateKey == y.DateKey && x.Stampato == y.Stampato &&
           x.Trasferito == y.Trasferito && x.Scaricato == y.Scaricato && x.Stato == y.Stato &&
           x.PartyCode == y.PartyCode && a.header == b.header && a.lines == b.lines && a.lineError == b.lineError;
}

}  // namespace store_parts

}  // namespace documents
