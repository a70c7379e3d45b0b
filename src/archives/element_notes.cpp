/*
 * Keeps an element's free-text notes outside its record, in an index file with one int32 per
 * internal code and a text file of fixed-size records chained into line pieces. LoadNoteLines
 * reads the index entry for a code, then follows the next links through the text file, joining
 * pieces until one is flagged as the last of its line. SaveNoteLines, while holding the archive's
 * lock slot, rewrites the same chain in place, appends records when the new text is longer, and
 * updates the index entry only when the head changed. One layout table drives both encoding and
 * decoding, and the summary and warning helpers work on text alone.
 */
#include "archives/element_notes.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "archives/record_file.h"
#include "core/folders.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/paths.h"
#include "core/slot_file.h"
#include "core/text_lists.h"
#include "core/translation.h"
#include "platform/byte_codec.h"
#include "platform/record_layout.h"
#include "platform/file_find.h"
#include "platform/record_file.h"
#include "platform/text_file.h"

namespace archives {

int NotesWindowZoom = 0;

void ResetElementNotes() { NotesWindowZoom = 0; }

namespace {

using platform::GetI32;
using platform::PutI32;

// Builds "Note_" plus the archive number padded to three digits (archive 7 gives "Note_007.key").
// An existing file in the archives folder, found whatever its case, wins; otherwise the path is
// built in the archives folder so that Create access can make the file there.
std::string NotePath(const RecArchivio& archive, const char* ext) {
    const std::string name = "Note_" + core::IntToZeroPaddedText(archive.NUMARCH, 3) + "." + ext;
    const std::string found = platform::FindFileCaseInsensitive(core::ResolveFolder(core::ArchivesFolder), name);
    return found.empty() ? core::BuildPath(core::ArchivesFolder, name) : found;
}

// Opens with two attempts.
bool OpenNotesFile(platform::RecordFile& file, const std::string& path, platform::FileAccess access) {
    // The second Open runs only when the first one fails.
    return file.Open(path, access) || file.Open(path, access);
}

void ReportMissing(const std::string& path) { core::ShowErrorFramed("File [", path, "] non trovato"); }

// True once the read succeeds; the result of DecodeNoteRecord does not change it.
bool ReadRecordAt(const platform::RecordFile& file, int n, NoteRecord& record) {
    char bytes[NoteRecordSize];
    if (!file.Read(n, bytes)) return false;
    DecodeNoteRecord(bytes, record);
    return true;
}

bool WriteNoteAt(platform::RecordFile& file, int n, const NoteRecord& record) {
    const std::string bytes = EncodeNoteRecord(record);
    return file.Write(n, bytes.data()).Ok();
}

// The head record of the element's chain, NoNoteRecord when none or unreadable.
int32_t ReadIndexEntry(const std::string& path, int code, bool report) {
    platform::RecordFile index(4);
    if (!OpenNotesFile(index, path, platform::FileAccess::Read)) {
        if (report) ReportMissing(path);
        return NoNoteRecord;
    }
    char bytes[4];
    // Codes before 0 or past the end give no notes rather than an error. The raw value is
    // returned, and callers reject heads outside 1..NoNoteRecord-1 themselves.
    if (code < 0 || code >= index.Count() || !index.Read(code, bytes)) return NoNoteRecord;
    return GetI32(bytes);
}

// Cuts a line into pieces of NotePieceLength characters: a 100-character line gives pieces of 42,
// 42 and 16. An empty line still yields one empty piece, so it keeps a record of its own and comes
// back as an empty line.
std::vector<std::string> SplitPieces(const std::string& line) {
    std::vector<std::string> pieces;
    for (size_t at = 0; at < line.size(); at += NotePieceLength) pieces.push_back(line.substr(at, NotePieceLength));
    if (pieces.empty()) pieces.emplace_back();
    return pieces;
}

bool WriteIndexEntry(const std::string& path, int code, int32_t head) {
    platform::RecordFile index(4);
    // Create access, so a missing index file is made here.
    if (!OpenNotesFile(index, path, platform::FileAccess::Create)) {
        ReportMissing(path);
        return false;
    }
    // Codes 0 and below are stored in entry 1.
    if (code <= 0) code = 1;
    const int32_t records = index.Count();
    char bytes[4];
    // With 10 entries and code 15, entries 10 to 14 are filled (20 bytes) before entry 15 is
    // written. A gap wider than MaxMissingNoteIndexEntries is refused.
    if (code >= records) {
        if (code - records > MaxMissingNoteIndexEntries) {
            core::ReportError("Codice interno fuori intervallo");
            return false;
        }
        // The entries between the end and the code say "no notes", written in one piece.
        std::string fill(static_cast<size_t>(code - records) * 4, '\0');
        for (size_t at = 0; at < fill.size(); at += 4) PutI32(fill.data() + at, NoNoteRecord);
        if (!fill.empty() && !index.WriteMany(records, code - records, fill.data())) return false;
    }
    PutI32(bytes, head);
    return index.Write(code, bytes).Ok();
}

}  // namespace

namespace {

// The piece's length byte sits at this offset and its characters follow it. The reserved region is
// whatever remains after them: 50 - 48 = 2 bytes with the current sizes.
constexpr size_t kNotePieceOffset = 5;
constexpr auto kNoteLayout = platform::MakeRecordLayout<NoteRecord, NoteRecordSize>(
    platform::Scalar<&NoteRecord::next>{0, "next"}, platform::Scalar<&NoteRecord::lastPiece, uint8_t>{4, "lastPiece"},
    platform::Counted<&NoteRecord::piece, NotePieceLength>{kNotePieceOffset, "piece"},
    platform::Region{kNotePieceOffset + 1 + NotePieceLength, NoteRecordSize - (kNotePieceOffset + 1 + NotePieceLength),
                     "reserved"});
// The layout's own check runs at compile time, so the build fails when WellFormed() is false.
static_assert(kNoteLayout.WellFormed());

}  // namespace

std::string EncodeNoteRecord(const NoteRecord& record) {
    std::string bytes(NoteRecordSize, '\0');
    kNoteLayout.Encode(record, bytes.data());
    return bytes;
}

bool DecodeNoteRecord(const char* bytes, NoteRecord& record) {
    kNoteLayout.Decode(bytes, record);
    return platform::ShortStringIntact(bytes + kNotePieceOffset, NotePieceLength);
}

std::vector<platform::FieldInfo> NoteRecordFields() { return kNoteLayout.Describe(); }

std::string GetNoteIndexPath(const RecArchivio& archive) { return NotePath(archive, "key"); }
std::string GetNoteTextPath(const RecArchivio& archive) { return NotePath(archive, "rec"); }

void LoadNoteLines(const RecArchivio& archive, int code, std::vector<std::string>& lines, bool report) {
    lines.clear();
    const int32_t head = ReadIndexEntry(GetNoteIndexPath(archive), code, report);
    // Zero, negative and NoNoteRecord-or-above heads all mean no notes; record 0 is the unused
    // first record of the text file.
    if (head <= 0 || head >= NoNoteRecord) return;
    const std::string path = GetNoteTextPath(archive);
    platform::RecordFile text(NoteRecordSize);
    if (!OpenNotesFile(text, path, platform::FileAccess::Read)) {
        if (report) ReportMissing(path);
        return;
    }
    const int32_t records = text.Count();
    std::set<int32_t> seen;  // a chain linked in a loop must not hang the window
    std::string line;
    // The walk stops at a link outside 1..Count()-1, at a record already visited, or at a failed
    // read. Pieces read after the last flagged one are not returned.
    for (int32_t r = head; r >= 1 && r < records && seen.insert(r).second;) {
        NoteRecord record;
        if (!ReadRecordAt(text, r, record)) break;
        line += record.piece;
        if (record.lastPiece) {
            lines.push_back(line);
            line.clear();
        }
        r = record.next;
    }
}

bool SaveNoteLines(const RecArchivio& archive, int code, const std::vector<std::string>& lines) {
    const std::string indexPath = GetNoteIndexPath(archive);
    const std::string textPath = GetNoteTextPath(archive);
    // No lines, or only blank lines, make an empty note: the text file is left alone and only the
    // index entry is set to NoNoteRecord.
    const bool empty = std::all_of(lines.begin(), lines.end(),
                                   [](const std::string& l) { return core::TrimBlanks(l).empty(); });
    // The archive's lock id, taken as an unsigned byte, picks the slot held for the whole save.
    const int slot = static_cast<unsigned char>(GetArchiveLockId(archive));
    // LockSlot answers false when the slot was taken.
    if (core::LockSlot(slot, false)) return false;
    // A missing index means there is no old chain to reuse.
    const int32_t oldHead = platform::FileExists(indexPath) ? ReadIndexEntry(indexPath, code, false) : NoNoteRecord;
    int32_t head = oldHead;
    bool ok = true;
    if (empty) {
        head = NoNoteRecord;
    } else {
        platform::RecordFile text(NoteRecordSize);
        ok = OpenNotesFile(text, textPath, platform::FileAccess::Create);
        // A new text file starts with its unused record 0 (all zeros: next 0, not flagged, empty piece).
        if (ok && text.Count() == 0) ok = WriteNoteAt(text, 0, NoteRecord{0, false, {}});
        if (!ok) {
            ReportMissing(textPath);
        } else {
            // Encoded record 0 must be all zeros: next 0, not flagged, empty piece.
            int32_t records = text.Count();
            std::set<int32_t> used;
            // An old head outside the current file is not reused, so the chain then starts afresh
            // at the end of the file.
            int32_t current = oldHead > 0 && oldHead < records ? oldHead : NoNoteRecord;
            int32_t previous = NoNoteRecord;
            NoteRecord previousRecord;
            head = NoNoteRecord;
            for (size_t li = 0; li < lines.size() && ok; ++li) {
                const std::vector<std::string> pieces = SplitPieces(lines[li]);
                for (size_t pi = 0; pi < pieces.size() && ok; ++pi) {
                    const bool lastOfAll = li + 1 == lines.size() && pi + 1 == pieces.size();
                    NoteRecord record;
                    int32_t target = NoNoteRecord;
                    // The next record of the old chain is reused in place when it is in range, not
                    // yet taken by this save and readable. Its old next link is kept, so the chain
                    // still reaches the following old record.
                    if (current >= 1 && current < records && !used.count(current) &&
                        ReadRecordAt(text, current, record)) {
                        target = current;
                    } else {
                        // Otherwise a record is appended at the end, and the previous record is
                        // rewritten so that it links to the new one.
                        target = static_cast<int32_t>(records++);
                        record.next = NoNoteRecord;
                        if (previous != NoNoteRecord) {
                            previousRecord.next = target;
                            ok = WriteNoteAt(text, previous, previousRecord);
                        }
                    }
                    used.insert(target);
                    const int32_t oldNext = record.next;
                    record.piece = pieces[pi];
                    // Only the last piece of each line carries the flag, which is how
                    // LoadNoteLines rejoins the pieces.
                    record.lastPiece = pi + 1 == pieces.size();
                    // The final piece ends the chain; old records beyond it stay in the file, no
                    // longer linked.
                    if (lastOfAll) record.next = NoNoteRecord;
                    ok = ok && WriteNoteAt(text, target, record);
                    if (head == NoNoteRecord) head = target;
                    previous = target;
                    previousRecord = record;
                    // Continue along the old chain from the link the reused record had.
                    current = oldNext;
                }
            }
            ok = ok && text.Finish();
        }
    }
    // The index is written only when the head moved: for example a first note for the code, a
    // cleared note, or an old head that could not be reused.
    if (ok && head != oldHead) ok = WriteIndexEntry(indexPath, code, head);
    // The slot is released whether the save succeeded or not.
    core::UnlockSlot(slot, false, false);
    return ok;
}

std::string BuildNoteSummary(const std::vector<std::string>& lines) {
    // Starts with the summary marker and adds each trimmed line with a space before it. The length
    // is checked before each addition, so a summary can end well past 100 characters when the last
    // line added is long.
    std::string summary = "\xA7";
    for (const std::string& line : lines) {
        if (summary.size() >= 100) break;
        summary += " " + core::TrimBlanks(line);
    }
    return core::TrimBlanks(summary);
}

std::string MakeNoteWarningText(const std::string& notes) {
    std::string text = notes;
    // Each pass keeps up to 200 characters starting two past the first '#' and trims them, until
    // no '#' remains: "a #1 b #2 c" becomes "b #2 c", then "c". A '#' among the last two
    // characters leaves empty text.
    for (size_t hash = text.find('#'); hash != std::string::npos; hash = text.find('#')) {
        const std::string rest = hash + 2 < text.size() ? text.substr(hash + 2, 200) : std::string();
        text = core::TrimBlanks(rest);
    }
    // Only the prefix goes through TranslateText; the note text is added as it is.
    return core::TranslateText("ATTENZIONE!  ") + text;
}

}  // namespace archives
