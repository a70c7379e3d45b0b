// Reading a document of one set as a value (stored_document.h): its key record, header record and line
// chain with what each file answered, the judge of that value, and the current document filled from it.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "core/number_format.h"
#include "documents/current_document.h"
#include "documents/document_records.h"
#include "documents/document_store.h"
#include "documents/document_store_parts.h"
#include "documents/document_totals.h"
#include "documents/stored_document.h"
#include "platform/byte_codec.h"

namespace documents {

using store_parts::StoredRecordReader;

namespace {

// A failed open is a file that is not there (what it should hold is missing) only when the system says
// so; any other failure, and any failed read, leaves the file unread.
void NoteOpenFailure(FileReading& reading, const platform::FileResult& failure) {
    reading.answer = failure.Error() == ENOENT ? FileAnswer::Absent : FileAnswer::Unreadable;
    reading.failure = failure;
}
void NoteReadFailure(FileReading& reading, const platform::FileResult& failure) {
    reading.answer = FileAnswer::Unreadable;
    reading.failure = failure;
}

// The key image a reader takes from a stored key record: none for a record that is free ('A') or
// zero-filled, whatever its other fields hold.
bool KeyNamesRecords(const DocumentKeyRecord& key) { return key.Stato != 'A' && key.Stato != '\0'; }

// The header record `record` of one set into `out`, as the key names it.
void ReadHeaderOf(bool mirror, int32_t record, StoredDocument& out) {
    if (record < 0 || record >= NoRecord) return;
    RecordFile file(HeaderRecordSize);
    if (const platform::FileResult opened = file.OpenRead(DocArchivePath("TST", mirror)); !opened) {
        NoteOpenFailure(out.headerFile, opened);
        return;
    }
    if (record >= file.Count()) return;  // not in the file: the header is missing
    out.header.resize(HeaderRecordSize);
    if (const platform::FileResult read = file.Read(record, out.header.data()); !read) {
        NoteReadFailure(out.headerFile, read);
        return;
    }
    out.headerHeld = true;
    out.headerNumber = StoredHeaderNumber(out.HeaderRecord());
    out.headerParty = StoredHeaderParty(out.HeaderRecord());
}

// The line records along the chain that starts at `first`, for the document whose key holds `keyNumber`,
// into `out`, as far as the chain goes: a record of another document, a loop or a link out of the file
// stop it there (`chain`, `lineError`); a record that cannot be read leaves the line file unread.
void ReadChainOf(bool mirror, int32_t first, int32_t keyNumber, StoredDocument& out) {
    if (first == NoRecord) return;
    RecordFile file(LineRecordSize);
    int32_t count = 0;
    if (const platform::FileResult opened = file.OpenRead(DocArchivePath("DTT", mirror)); !opened) {
        NoteOpenFailure(out.lineFile, opened);
        if (out.lineFile.answer == FileAnswer::Unreadable) return;
    } else {
        count = file.Count();
    }
    if (first < 0 || first >= count) {
        out.chain = ChainBreak::StartsOutside;
        out.lineError = "Doc. " + std::to_string(keyNumber) + " Inizio dettaglio " + std::to_string(first) +
                        " mentre il Max \xE8 " + std::to_string(count - 1);
        return;
    }
    std::string detail;
    uint8_t buffer[LineRecordSize];
    // A document's lines mostly follow each other on file: they are read ahead in blocks that grow
    // with the chain, instead of one read per line.
    StoredRecordReader reader(file);
    for (int32_t r = first, steps = 1;; ++steps) {
        if (steps > count) {
            out.chain = ChainBreak::Loops;
            detail = "catena ciclica (dett=" + std::to_string(r) + ") ";
            break;
        }
        const uint8_t* bytes = reader.Read(r, std::max<int32_t>(16, steps));
        if (!bytes) {
            if (const platform::FileResult read = file.Read(r, buffer); !read) {
                NoteReadFailure(out.lineFile, read);
                return;
            }
            bytes = buffer;
        }
        const int32_t owner = StoredLineNumber(bytes);
        // A record of number 0 belongs to whichever chain reaches it (as records of earlier versions do).
        if (owner != keyNumber && owner >= 1 && keyNumber >= 1) {
            out.chain = ChainBreak::OtherDocument;
            detail = std::to_string(owner) + " (dett=" + std::to_string(r) + ") " +
                     " (Key-Test=" + std::to_string(out.key.HeaderRecord) + ") ";
            break;
        }
        out.lines.append(reinterpret_cast<const char*>(bytes), LineRecordSize);
        ++out.lineCount;
        const int32_t next = StoredLineNext(bytes);
        if (next == NoRecord) return;
        // A link to no record of the file: the lines after it are lost, never a chain that ends here.
        if (next < 0 || next >= count) {
            out.chain = ChainBreak::LinkOutside;
            detail = "catena interrotta (dett=" + std::to_string(r) + " -> " + std::to_string(next) + ") ";
            break;
        }
        r = next;
    }
    out.lineError = "Testata doc. " + std::to_string(keyNumber) + " dett. " + detail;
}

// Whether the header or line records of one set still bear document `number`, whose key is zero-filled:
// `recordsLeft`, or the file that could not be read noted.
void LookForRecordsLeft(bool mirror, int32_t number, StoredDocument& out) {
    std::vector<int32_t> numbers;
    for (const bool headers : {true, false}) {
        if (const platform::FileResult scanned = NumbersInRecords(mirror, headers, number, number, numbers); !scanned) {
            NoteReadFailure(headers ? out.headerFile : out.lineFile, scanned);
            return;
        }
        if (!numbers.empty()) {
            out.recordsLeft = true;
            return;
        }
    }
}

}  // namespace

platform::FileResult NumbersInRecords(bool mirror, bool headers, int32_t first, int32_t last,
                                      std::vector<int32_t>& numbers) {
    RecordFile file(headers ? HeaderRecordSize : LineRecordSize);
    if (platform::FileResult opened = file.OpenRead(DocArchivePath(headers ? "TST" : "DTT", mirror)); !opened)
        return opened.Error() == ENOENT ? platform::FileResult() : opened;
    // Read a block at a time: the numbers are a few bytes of each record, and every record is looked at.
    const size_t size = headers ? HeaderRecordSize : LineRecordSize;
    const int32_t count = file.Count(), perBlock = headers ? 256 : 4096;
    std::vector<uint8_t> block;
    for (int32_t r = 0; r < count; r += perBlock) {
        const int32_t n = std::min(perBlock, count - r);
        block.resize(static_cast<size_t>(n) * size);
        if (platform::FileResult read = file.ReadMany(r, n, block.data()); !read) return read;
        for (int32_t i = 0; i < n; ++i) {
            const uint8_t* bytes = block.data() + static_cast<size_t>(i) * size;
            const int32_t number = headers ? StoredHeaderNumber(bytes) : StoredLineNumber(bytes);
            if (number >= first && number <= last) numbers.push_back(number);
        }
    }
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    return {};
}

void ReadStoredDocument(bool mirror, int32_t number, StoredDocument& out, ReadDepth depth) {
    out.Reset(number);

    RecordFile keys(KeyRecordSize);
    if (const platform::FileResult opened = keys.OpenRead(DocArchivePath("KEY", mirror)); !opened) {
        NoteOpenFailure(out.keyFile, opened);
        out.keyMissing = out.keyFile.answer == FileAnswer::Absent;
        return;
    }
    if (number < 0 || number >= keys.Count()) {
        out.keyMissing = true;
        return;
    }
    uint8_t bytes[KeyRecordSize];
    if (const platform::FileResult read = keys.Read(number, bytes); !read) {
        NoteReadFailure(out.keyFile, read);
        return;
    }
    keys.Close();
    DecodeKeyRecord(bytes, out.key);
    out.live = !IsFreeKey(out.key);
    out.zeroKey = out.key.Stato == '\0';
    out.fillerKey = store_parts::IsFillerKey(out.key, number);
    if (out.zeroKey) LookForRecordsLeft(mirror, number, out);
    if (!KeyNamesRecords(out.key)) return;
    ReadHeaderOf(mirror, out.key.HeaderRecord, out);
    if (depth == ReadDepth::KeyAndHeader) return;
    ReadChainOf(mirror, out.key.FirstLineRecord, out.key.NumDoc, out);
    if (depth == ReadDepth::WithTotals && out.Linked()) {
        thread_local StoredTotalsWork work;
        WorkOutStoredTotals(out, work);
    }
}

void WorkOutStoredTotals(StoredDocument& doc, StoredTotalsWork& work) {
    doc.totalsAgree = true;
    doc.totalsChecked = doc.Linked();
    if (!doc.totalsChecked) return;
    // Decoded where the records stand, into a header and lines assigned afresh (nothing of the document
    // before stays; their strings keep their room), again for each setting tried.
    const auto decode = [&doc](StoredTotalsWork& w) {
        w.header = Rec_TestFatt2v{};
        HeaderFromDisk(doc.HeaderRecord(), w.header);
        w.lineCount = doc.lineCount;
        for (size_t i = 0; i < doc.lineCount; ++i) LineFromDisk(StoredLineBody(doc.LineRecord(i)), w.LineToFill(i));
    };
    decode(work);
    // What is found for an earlier version's document is kept under its bytes: a header that keeps its
    // settings needs none.
    work.fingerprint = 0;
    if (!work.header.TotalsSettingsUsed)
        work.fingerprint = FingerprintOfBytes(doc.lines.data(), std::min(doc.lines.size(), doc.lineCount * LineRecordSize),
                                              FingerprintOfBytes(doc.header.data(), doc.header.size())) |
                           1;
    doc.totalsAgree = StoredTotalsMatchLines(work, decode, doc.storedTotal, doc.linesTotal, &doc.totalsSettings);
}

void TakeKeyAndHeaderIntoCurrentDocument(const StoredDocument& doc) {
    const bool keyRead = doc.keyFile.answer == FileAnswer::Read && !doc.keyMissing;
    if (keyRead && KeyNamesRecords(doc.key))
        CurrentDocumentKey = doc.key;
    else
        InitDocumentKeyRecord();
    ResetDocumentHeader();
    if (doc.headerHeld) DecodeHeaderRecord(doc.HeaderRecord(), CurrentDocumentHeader);
}

void TakeIntoCurrentDocument(const StoredDocument& doc) {
    TakeKeyAndHeaderIntoCurrentDocument(doc);
    std::optional<TotalsSettings>& used = CurrentDocumentHeader.REC.TotalsSettingsUsed;
    if (!used) used = doc.totalsSettings;
    FreeDocumentLines();
    for (size_t i = 0; i < doc.lineCount; ++i) {
        ARTC* node = new ARTC;
        InitDocumentLine(*node);
        LineFromDisk(StoredLineBody(doc.LineRecord(i)), node->REC);
        AppendDocumentLine(node);
    }
}

bool KeyHoldsSavedDocument(const DocumentKeyRecord& key, bool mirror, int32_t number) {
    if (IsFreeKey(key)) return false;
    if (key.PartyCode > 0 || key.FirstLineRecord != NoRecord) return true;
    StoredDocument doc;
    ReadStoredDocument(mirror, number, doc, ReadDepth::KeyAndHeader);
    return !doc.HoldsNothingSaved();
}

// ---- the judge ----

std::string StructuralDamage(const StoredDocument& doc) {
    if (doc.Unreadable()) return {};
    if (!doc.live)
        return doc.recordsLeft ? "la chiave nell'archivio \xE8 azzerata, ma ne restano la testata o le righe" : "";
    std::string what;
    const auto add = [&what](const std::string& text) { what += (what.empty() ? "" : "; ") + text; };
    if (doc.key.NumDoc != doc.number) add("la chiave porta il numero " + std::to_string(doc.key.NumDoc));
    if (doc.HoldsNothingSaved()) {
        add("la chiave \xE8 in uso ma non indica alcun destinatario, la testata " +
            std::string(doc.headerHeld ? "\xE8 vuota" : "manca") +
            " e non ci sono righe: non \xE8 un documento salvato");
        return what;
    }
    // A header record of no number reads as missing (as zeros do).
    const bool headerHeld = doc.headerHeld && doc.headerNumber >= 1;
    const bool linesMissing = doc.chain != ChainBreak::None && doc.lineCount == 0;
    if (!headerHeld && linesMissing) {
        add("la chiave \xE8 in uso ma mancano la testata e le righe");
    } else {
        if (!headerHeld)
            add("la chiave \xE8 in uso ma manca la testata");
        else if (doc.headerNumber != doc.key.NumDoc)
            add("la testata \xE8 quella del documento N. " + std::to_string(doc.headerNumber));
        if (linesMissing)
            add("mancano le righe");
        else if (doc.chain != ChainBreak::None)
            add("le righe si interrompono dopo la riga " + std::to_string(doc.lineCount));
    }
    return what;
}

std::string TotalsDifference(const StoredDocument& doc) {
    return "i totali della testata (" + core::FormatNumber(12, false, doc.storedTotal) +
           ") sono diversi da quelli delle righe (" + core::FormatNumber(12, false, doc.linesTotal) + ")";
}

Verdict JudgeDocument(const StoredDocument& doc) {
    for (const FileReading* file : {&doc.keyFile, &doc.headerFile, &doc.lineFile})
        if (file->answer == FileAnswer::Unreadable) return {Standing::Unreadable, file->failure.Text()};
    if (!doc.live) return doc.recordsLeft ? Verdict{Standing::Damaged, StructuralDamage(doc)} : Verdict{};
    if (!doc.Linked()) return {Standing::Damaged, StructuralDamage(doc)};
    if (!doc.totalsAgree) return {Standing::TotalsDiffer, TotalsDifference(doc)};
    return {Standing::Whole, {}};
}

namespace {

// Two stored bodies hold the same fields: the same bytes, or, where bytes the layout keeps free differ (as
// an earlier version may leave them), the same once decoded and encoded again.
bool SameHeaderBody(const uint8_t* a, const uint8_t* b) {
    if (std::memcmp(a, b, HeaderBodySize) == 0) return true;
    uint8_t encoded[2][HeaderRecordSize];
    for (int i = 0; i < 2; ++i) {
        FileRec_TestFatt2v header;
        DecodeHeaderRecord(i == 0 ? a : b, header);
        (void)EncodeHeaderRecord(header, encoded[i]);
    }
    return std::memcmp(encoded[0], encoded[1], HeaderBodySize) == 0;
}
bool SameLineBody(const uint8_t* a, const uint8_t* b) {
    if (std::memcmp(a, b, LineBodySize) == 0) return true;
    uint8_t encoded[2][LineBodySize];
    for (int i = 0; i < 2; ++i) {
        Rec_DettFatt2v line;
        LineFromDisk(i == 0 ? a : b, line);
        LineToDisk(line, encoded[i]);
    }
    return std::memcmp(encoded[0], encoded[1], LineBodySize) == 0;
}

}  // namespace

bool SameDocument(const StoredDocument& a, const StoredDocument& b) {
    if (a.live != b.live) return false;
    if (!a.live) return true;
    const DocumentKeyRecord& x = a.key;
    const DocumentKeyRecord& y = b.key;
    if (!(x.NumDoc == y.NumDoc && x.NUM_FATT == y.NUM_FATT && x.DateKey == y.DateKey && x.Stampato == y.Stampato &&
          x.Trasferito == y.Trasferito && x.Scaricato == y.Scaricato && x.Stato == y.Stato &&
          x.PartyCode == y.PartyCode && a.headerHeld == b.headerHeld && a.lineCount == b.lineCount &&
          a.chain == b.chain && a.lineError == b.lineError))
        return false;
    if (a.headerHeld && !SameHeaderBody(a.HeaderRecord(), b.HeaderRecord())) return false;
    for (size_t i = 0; i < a.lineCount; ++i)
        if (!SameLineBody(StoredLineBody(a.LineRecord(i)), StoredLineBody(b.LineRecord(i)))) return false;
    return true;
}

}  // namespace documents
