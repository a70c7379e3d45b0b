#include "archives/record_file.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "archives/archive_load.h"
#include "archives/predefined_fields.h"
#include "archives/structure_change.h"
#include "core/command_failure.h"
#include "core/company_data.h"
#include "core/file_names.h"
#include "core/folders.h"
#include "core/messages.h"
#include "core/paths.h"
#include "core/slot_file.h"
#include "platform/byte_codec.h"
#include "platform/file_find.h"
#include "platform/record_file.h"
#include "platform/text_file.h"
#include "platform/whole_file.h"

namespace archives {

struct ArchiveRecordFile {
    platform::RecordFile file;
    int recordSize = 0;
    int sizeClass = 0;
    bool written = false;  // since the last sync: the close syncs it before a save answers
    // What the writes since the last sync replaced, to put back when the sync fails: a save that answers
    // failure leaves the records it had.
    std::vector<std::pair<int, std::string>> before;
    int appendedFrom = -1;  // the record count before the first append, -1 when none
    // The records written in place since the last sync, each as its number and its new bytes: the note
    // beside the file (RecordWriteNotePath) holds them, on the disk before the first of them is written,
    // so that a power cut that tears a record across a page is finished at the next open.
    size_t noteBytes = 0;  // of the note of writes in place, on the disk since the last sync
    // The records to be written in place, held until the note naming them is on the disk: one write and one
    // sync of the note for all the records a command rewrites, then they go in place. Read back from here
    // while held.
    std::map<int, std::string> held;
    std::string heldNote;  // the note's entries for them, in the order they were written
    std::string path;
};

// Defined here, where the record file is a complete type.
RecArchivio::RecArchivio() = default;

RecArchivio::~RecArchivio() {
    // An archive released with its record file still open must not leave the lock slot taken.
    if (NUM_APRI > 0) {
        NUM_APRI = 1;
        CloseArchiveRecordFile(*this);
    }
    FreeArchiveElements(*this);
}

namespace {

const std::map<int, std::vector<int>>& ClassTable() {
    static const std::map<int, std::vector<int>> table = {
        {0, {27}},
        {8, {32}},
        {1, {50}},
        {2, {100}},
        {3, {130}},
        {4, {160}},
        {5, {190}},
        {6, {220}},
        {7, {254}},
        {101, {254, 130}},
        {102, {254, 254}},
        {103, {254, 254, 130}},
        {104, {254, 254, 254}},
        {105, {254, 254, 254, 130}},
        {106, {254, 254, 254, 254}},
        {107, {254, 254, 254, 254, 254, 254}},
        {108, {254, 254, 254, 254, 254, 254, 254, 254}},
    };
    return table;
}

constexpr int kChunkStride = 254;

using platform::GetI32;
using platform::PutI32;

ArchiveRecordFile* OpenFile(RecArchivio& archive) {
    ArchiveRecordFile* f = archive.m_recordFile.get();
    return f && f->file.IsOpen() ? f : nullptr;
}

bool ReadRecordBytes(ArchiveRecordFile& f, int recordNumber, std::string& bytes) {
    if (const auto held = f.held.find(recordNumber); held != f.held.end()) {
        bytes = held->second;
        return true;
    }
    bytes.assign(static_cast<size_t>(f.recordSize), '\0');
    return f.file.Read(recordNumber, bytes.data()).Ok();
}

// The note of the records being written in place into `recordPath`.
std::string RecordWriteNotePath(const std::string& recordPath) { return core::RemoveExtension(recordPath) + ".A1N"; }

// A note grown past this is closed by a sync of the records it holds (a loop over many records).
constexpr size_t kMostNoteBytes = 256 * 1024;

// The records held written under their note, all of them on the disk, then the note removed and its removal
// on the disk.
bool SyncWrites(ArchiveRecordFile& f);

// Nothing written since the last sync: nothing to put back, no note, nothing held.
void ForgetPendingWrites(ArchiveRecordFile& f) {
    f.written = false;
    f.before.clear();
    f.appendedFrom = -1;
    f.noteBytes = 0;
    f.held.clear();
    f.heldNote.clear();
}

// Before a write: a note grown past its bound is synced with the records it holds, and the writes before
// with it (a loop over many records keeps a bounded note in memory).
bool MakeRoomInNote(ArchiveRecordFile& f) { return f.heldNote.size() <= kMostNoteBytes || SyncWrites(f); }

// Record `recordNumber`'s new bytes held, with their note entry, until the command's writes are synced: the
// note of a command that rewrites many records in place (a document's lines, each updating its article) is
// written and synced once, not once a record.
bool HoldWriteInPlace(ArchiveRecordFile& f, int recordNumber, const std::string& bytes) {
    const size_t at = f.heldNote.size();
    f.heldNote.resize(at + 4);
    PutI32(f.heldNote.data() + at, recordNumber);
    f.heldNote += bytes;
    f.held[recordNumber] = bytes;
    return true;
}

// The held records' note on the disk (the note's name too, when this made it), then the records in place.
// False when the note could not be put on the disk (no record was written in place) or a record could not
// be written.
bool WriteHeldRecords(ArchiveRecordFile& f) {
    if (f.held.empty()) return true;
    const std::string notePath = RecordWriteNotePath(f.path);
    const bool made = f.noteBytes == 0;
    f.noteBytes += f.heldNote.size();
    bool written = platform::AppendToFile(notePath, f.heldNote.data(), f.heldNote.size()).Ok() &&
                   platform::SyncFile(notePath, notePath).Ok() &&
                   (!made || platform::SyncFolder(core::GetFolderOfPath(notePath)).Ok());
    for (auto record = f.held.begin(); written && record != f.held.end(); ++record)
        written = f.file.Write(record->first, record->second.data()).Ok();
    f.held.clear();
    f.heldNote.clear();
    return written;
}

// A note left by a save that stopped: its records are written again (each whole, as the save meant
// them), synced, and the note removed. A note that is not made of whole records of this file is told
// and left alone. A note that is there but could not be read (or whose presence the system could not
// tell) answers its failure: what it would finish is unknown, and the file is not opened. The file is open
// for writing.
platform::FileResult FinishNotedWrites(ArchiveRecordFile& f, const std::string& archiveName) {
    const std::string notePath = RecordWriteNotePath(f.path);
    if (platform::FileExists(notePath)) {
    } else if (platform::FileResult there = platform::FileStatus(notePath); there.Error() == ENOENT) {
        return {};
    } else if (!there) {
        return there;
    }
    std::string note;
    const size_t entry = 4 + static_cast<size_t>(f.recordSize);
    // A last entry cut short by a power cut was never written in place (its record waits for the entry's
    // sync): the whole entries are written again, the cut one left out.
    if (platform::FileResult read = platform::ReadWholeFile(notePath, 64 * 1024 * 1024, note); !read) {
        if (read.Error() != EFBIG) return read;
        core::ReportError("Nell'archivio " + archiveName + " un salvataggio interrotto ha lasciato il file " +
                          notePath + " danneggiato: non \xE8 stato possibile completarlo.");
        return {};
    }
    for (size_t at = 0; at + entry <= note.size(); at += entry) {
        const int record = GetI32(note.data() + at);
        if (record < 0 || record > f.file.Count() || !f.file.Write(record, note.data() + at + 4)) return {};
    }
    // The records on the disk before the note goes: a note removed over records a failed sync left unwritten
    // would leave a torn save that nothing finishes. Kept, the note is finished again at the next open.
    if (const platform::FileResult synced = f.file.Sync(); !synced) return synced;
    f.noteBytes = note.size();
    // Only the note's removal is left, which need not reach the disk (a note brought back writes the same
    // records again).
    (void)SyncWrites(f);
    return {};
}

// Keeps what a write at `recordNumber` replaces (or where the appends began) until the next sync.
bool KeepBeforeWrite(ArchiveRecordFile& f, int recordNumber) {
    f.written = true;
    const int count = f.file.Count();
    if (recordNumber >= count) {
        if (f.appendedFrom < 0) f.appendedFrom = count;
        return true;
    }
    std::string old;
    if (!ReadRecordBytes(f, recordNumber, old)) return false;
    f.before.emplace_back(recordNumber, std::move(old));
    return true;
}

bool WriteRecordAt(ArchiveRecordFile& f, int recordNumber, int code, char status, const std::string& text) {
    std::string bytes;
    if (!EncodeArchiveRecord(f.sizeClass, code, status, text, bytes)) return false;
    if (!MakeRoomInNote(f) || !KeepBeforeWrite(f, recordNumber)) return false;
    // A record rewritten in place may cross a page, which a power cut can tear: held until its note is on
    // the disk. An appended one is past the old end, where a tear leaves an incomplete file that the load
    // repairs.
    if (recordNumber < f.file.Count()) return HoldWriteInPlace(f, recordNumber, bytes);
    return f.file.Write(recordNumber, bytes.data()).Ok();
}

// What the writes since the last sync replaced, put back (the records overwritten, the appends cut).
void PutBackPendingWrites(ArchiveRecordFile& f) {
    for (auto r = f.before.rbegin(); r != f.before.rend(); ++r) (void)f.file.Write(r->first, r->second.data());
    if (f.appendedFrom >= 0) (void)f.file.Truncate(f.appendedFrom);
}

// The writes since the last sync made durable (the records held in place written first, under their note);
// when that fails, what they replaced is put back.
bool SyncWrites(ArchiveRecordFile& f) {
    const bool held = WriteHeldRecords(f);
    bool synced = held && (!f.written || f.file.Sync().Ok());
    if (!synced) PutBackPendingWrites(f);
    if (f.noteBytes > 0) {
        // Taken away only once the records are there (or put back as they were). A note that a power cut
        // brings back only writes the same records again: its removal need not be on the disk before
        // the save answers, and a failure to sync it changes nothing that was saved.
        const std::string notePath = RecordWriteNotePath(f.path);
        if (platform::RemoveFile(notePath)) (void)platform::SyncFolder(core::GetFolderOfPath(notePath));
    }
    ForgetPendingWrites(f);
    return synced;
}

int LockSlotOf(const RecArchivio& archive) { return static_cast<unsigned char>(GetArchiveLockId(archive)); }

// Records read at a time when the whole file is looked through.
constexpr int kScanBlockBytes = 1 << 20;

// Calls visit(record number, record bytes) for each of the first `count` records, reading them a block
// at a time, until it returns false; false on a read error.
template <typename Visit>
bool ScanRecords(const ArchiveRecordFile& f, int count, Visit visit) {
    const int perBlock = std::max(1, kScanBlockBytes / f.recordSize);
    std::string block;
    for (int first = 0; first < count; first += perBlock) {
        const int n = std::min(perBlock, count - first);
        block.resize(static_cast<size_t>(n) * static_cast<size_t>(f.recordSize));
        if (!f.file.ReadMany(first, n, block.data())) return false;
        // The records held to be written in place read as they will be.
        for (auto held = f.held.lower_bound(first); held != f.held.end() && held->first < first + n; ++held)
            std::memcpy(block.data() + static_cast<size_t>(held->first - first) * static_cast<size_t>(f.recordSize),
                        held->second.data(), held->second.size());
        for (int k = 0; k < n; ++k)
            if (!visit(first + k, block.data() + static_cast<size_t>(k) * static_cast<size_t>(f.recordSize)))
                return true;
    }
    return true;
}

// Calls visit(record number, code, status) for each of the first `count` records; false on a read error.
template <typename Visit>
bool ScanRecordPrefixes(const ArchiveRecordFile& f, int count, Visit visit) {
    return ScanRecords(f, count, [&visit](int r, const char* bytes) { return visit(r, GetI32(bytes), bytes[4]); });
}

int HighestCodeInFile(const ArchiveRecordFile& f, int count) {
    int highest = 0;
    ScanRecordPrefixes(f, count, [&highest](int, int code, char) {
        highest = std::max(highest, code);
        return true;
    });
    return highest;
}

}  // namespace

int GetRecordSizeClass(int n) {
    if (n <= 0) return 108;
    if (n <= 27) return 0;
    if (n <= 32) return 8;
    if (n <= 50) return 1;
    if (n <= 100) return 2;
    if (n <= 130) return 3;
    if (n <= 160) return 4;
    if (n <= 190) return 5;
    if (n <= 220) return 6;
    if (n <= 254) return 7;
    if (n <= 384) return 101;
    if (n <= 508) return 102;
    if (n <= 638) return 103;
    if (n <= 762) return 104;
    if (n <= 892) return 105;
    if (n <= 1016) return 106;
    if (n <= 1524) return 107;
    return 108;
}

const std::vector<int>& GetChunkCapacities(int sizeClass) {
    static const std::vector<int> none;
    const auto it = ClassTable().find(sizeClass);
    return it == ClassTable().end() ? none : it->second;
}

int GetRecordSize(int sizeClass) {
    const auto& chunks = GetChunkCapacities(sizeClass);
    if (chunks.empty()) return 0;
    int size = RecordPrefixSize;
    for (int c : chunks) size += 1 + c;
    return size;
}

int GetRecordTextCapacity(int sizeClass) {
    int total = 0;
    for (int c : GetChunkCapacities(sizeClass)) total += c;
    return total;
}

bool EncodeArchiveRecord(int sizeClass, int code, char status, std::string_view text, std::string& out) {
    const auto& chunks = GetChunkCapacities(sizeClass);
    if (chunks.empty()) return false;
    out.assign(static_cast<size_t>(GetRecordSize(sizeClass)), '\0');
    PutI32(out.data(), code);
    out[4] = status;
    size_t offset = RecordPrefixSize;
    for (size_t i = 0; i < chunks.size(); ++i) {
        // Chunk i holds the characters from i x 254 on, as many as its capacity allows.
        const size_t start = i * kChunkStride;
        const size_t length = start < text.size() ? std::min<size_t>(text.size() - start, chunks[i]) : 0;
        platform::PutShortString(out.data() + offset, static_cast<size_t>(chunks[i]),
                                 text.substr(std::min(start, text.size()), length));
        offset += 1 + static_cast<size_t>(chunks[i]);
    }
    return true;
}

namespace {

// The chunks' texts joined into the room `reserve` gives for their total length.
template <typename Reserve>
bool DecodeChunks(const std::vector<int>& chunks, const char* bytes, int& code, char& status, Reserve reserve) {
    code = GetI32(bytes);
    status = bytes[4];
    size_t total = 0;
    size_t offset = RecordPrefixSize;
    for (int capacity : chunks) {
        total += platform::ShortStringView(bytes + offset, static_cast<size_t>(capacity)).size();
        offset += 1 + static_cast<size_t>(capacity);
    }
    char* out = reserve(total);
    bool intact = true;
    offset = RecordPrefixSize;
    for (int capacity : chunks) {
        if (!platform::ShortStringIntact(bytes + offset, static_cast<size_t>(capacity))) intact = false;
        const std::string_view chunk = platform::ShortStringView(bytes + offset, static_cast<size_t>(capacity));
        if (!chunk.empty()) std::memcpy(out, chunk.data(), chunk.size());
        out += chunk.size();
        offset += 1 + static_cast<size_t>(capacity);
    }
    return intact;
}

}  // namespace

bool DecodeArchiveRecord(int sizeClass, const char* bytes, int& code, char& status, std::string& text) {
    const auto& chunks = GetChunkCapacities(sizeClass);
    text.clear();
    if (chunks.empty()) return false;
    return DecodeChunks(chunks, bytes, code, status, [&text](size_t n) {
        text.resize(n);
        return text.data();
    });
}

bool DecodeArchiveRecord(int sizeClass, const char* bytes, int& code, char& status, RecordText& text) {
    const auto& chunks = GetChunkCapacities(sizeClass);
    text.clear();
    if (chunks.empty()) return false;
    return DecodeChunks(chunks, bytes, code, status, [&text](size_t n) { return text.Overwrite(n); });
}

bool IsSoundArchiveRecord(int sizeClass, const char* bytes) {
    return IsSoundArchiveRecord(GetChunkCapacities(sizeClass), bytes);
}

bool IsSoundArchiveRecord(const std::vector<int>& chunks, const char* bytes) {
    if (chunks.empty() || (bytes[4] != RecordStatusLive && bytes[4] != RecordStatusDeleted)) return false;
    const int32_t code = GetI32(bytes);
    if (code < 0 || code > MaxElementCode) return false;
    size_t offset = RecordPrefixSize;
    bool textEnded = false;
    for (int capacity : chunks) {
        const auto length = static_cast<unsigned char>(bytes[offset]);
        if (textEnded && length > 0) return false;
        textEnded = length < capacity;
        offset += 1 + static_cast<size_t>(capacity);
    }
    return true;
}

char GetArchiveLockId(const RecArchivio& archive) {
    switch (archive.TipoArc7) {
    case AArticoli78: return '5';
    case AClienti7: return '3';
    case APersonale78: return ':';
    default: return '4';
    }
}

std::string GetArchiveRecordFilePath(const RecArchivio& archive) {
    return core::BuildPath(core::ArchivesFolder,
                           core::ArchiveFileName(archive.NOME_ARCH7, core::kArchiveRecordsEnding));
}

bool OpenArchiveRecordFile(RecArchivio& archive, bool showError, bool shared) {
    if (++archive.NUM_APRI >= 2) return true;
    if (RefuseWhileStructureChangePending(archive.NOME_ARCH7)) {
        archive.NUM_APRI = 0;
        return false;
    }
    if (core::LockSlot(LockSlotOf(archive), shared)) {
        archive.NUM_APRI = 0;
        return false;
    }
    if (!archive.m_recordFile) archive.m_recordFile = std::make_unique<ArchiveRecordFile>();
    ArchiveRecordFile& f = *archive.m_recordFile;
    ForgetPendingWrites(f);
    f.sizeClass = archive.TP_ARC;
    f.recordSize = GetRecordSize(archive.TP_ARC);
    f.file.SetRecordSize(static_cast<size_t>(std::max(f.recordSize, 1)));
    const std::string path = GetArchiveRecordFilePath(archive);
    // A missing file is a failed open, never an empty archive: the file must exist already.
    f.path = path;
    platform::FileResult open = f.recordSize > 0 ? f.file.Open(path, platform::FileAccess::ReadWrite)
                                                 : platform::FileResult::Failure(platform::FileStep::Read, path, 0);
    bool opened = open.Ok();
    // Records a save left half-written are finished first, by whoever opens the file for writing. A note
    // that could not be read leaves the file unopened: records it would finish may be torn.
    bool noteUnread = false;
    if (opened) {
        f.path = f.file.Path();
        if (platform::FileResult finished = FinishNotedWrites(f, archive.NOME_ARCH7); !finished) {
            f.file.Close();
            open = std::move(finished);
            opened = false;
            noteUnread = true;
        }
    }
    if (!opened && !noteUnread && shared && f.recordSize > 0) {
        open = f.file.Open(path, platform::FileAccess::Read);
        opened = open.Ok();
    }
    if (!opened) {
        archive.NUM_APRI = 0;
        core::UnlockSlot(LockSlotOf(archive), false, false);
        if (showError) core::ReportFileFailure(open, "Nell'apertura dell'archivio " + archive.NOME_ARCH7);
        return false;
    }
    return true;
}

bool CloseArchiveRecordFile(RecArchivio& archive) {
    if (archive.NUM_APRI <= 0) return true;
    if (--archive.NUM_APRI > 0) return true;
    bool ok = true, synced = true;
    if (ArchiveRecordFile* f = OpenFile(archive)) {
        // What was written is on the disk before the save that wrote it answers.
        synced = SyncWrites(*f);
        ok = f->file.Finish().Ok();
    }
    if (ok) core::UnlockSlot(LockSlotOf(archive), true, false);
    return ok && synced;
}

void DiscardArchiveRecordFile(RecArchivio& archive) {
    archive.NUM_APRI = 0;
    if (archive.m_recordFile) archive.m_recordFile->file.Close();
}

bool CreateArchiveRecordFile(RecArchivio& archive, const std::string& baseName, int sizeClass, bool closeAfter) {
    if (archive.NUM_APRI > 0) {
        archive.NUM_APRI = 1;
        CloseArchiveRecordFile(archive);
    }
    const int slot = LockSlotOf(archive);
    if (closeAfter) {
        archive.NUM_APRI = 0;
        if (core::LockSlot(slot, true)) return false;
    } else {
        archive.NUM_APRI = 1;
    }
    if (!archive.m_recordFile) archive.m_recordFile = std::make_unique<ArchiveRecordFile>();
    ArchiveRecordFile& f = *archive.m_recordFile;
    f.sizeClass = sizeClass;
    f.recordSize = GetRecordSize(sizeClass);
    f.file.SetRecordSize(static_cast<size_t>(std::max(f.recordSize, 1)));
    // The empty file replaces the old one whole (never a file cut short in place).
    const std::string path =
        core::BuildPath(core::ArchivesFolder, core::ArchiveFileName(baseName, core::kArchiveRecordsEnding));
    f.path = path;
    ForgetPendingWrites(f);
    const bool created = f.recordSize > 0 && platform::SaveWholeFile(path, {}) &&
                         f.file.Open(path, platform::FileAccess::ReadWrite);
    if (closeAfter) {
        f.file.Close();
        core::UnlockSlot(slot, false, false);
    } else if (!created) {
        archive.NUM_APRI = 0;
    }
    return created;
}

int CountArchiveRecords(const RecArchivio& archive) {
    const ArchiveRecordFile* f = archive.m_recordFile.get();
    if (!f || !f->file.IsOpen() || f->recordSize <= 0) return -1;
    return f->file.Count();
}

int AppendArchiveRecord(RecArchivio& archive, const std::string& text, int& code, bool takeNextCode) {
    ArchiveRecordFile* f = OpenFile(archive);
    if (!f || f->recordSize <= 0) return -1;
    archive.DAT.ArchModifOk = true;
    const int n = CountArchiveRecords(archive);
    if (n > 0 && takeNextCode) {
        std::string bytes;
        if (!ReadRecordBytes(*f, n - 1, bytes)) return -1;
        int lastCode = 0;
        char status = 0;
        std::string lastText;
        DecodeArchiveRecord(f->sizeClass, bytes.data(), lastCode, status, lastText);
        if (lastCode >= code) code = lastCode + 1;
        // After another workstation's rewrite (a sort) the highest code is anywhere in the file: when
        // the file changed since this workstation read it, every code is looked at.
        if (core::HasSlotNotice(LockSlotOf(archive))) {
            const int highest = HighestCodeInFile(*f, n);
            if (highest >= code) code = highest + 1;
        }
    }
    // A failed append leaves no partial record behind (the record file cuts it back).
    if (!WriteRecordAt(*f, n, code, RecordStatusLive, text)) return -1;
    return n;
}

int AppendNewArchiveRecord(RecArchivio& archive, const std::string& text, int& code) {
    if (!OpenArchiveRecordFile(archive, true, false)) return -1;
    const int n = AppendArchiveRecord(archive, text, code, core::MultiWorkstationEnabled);
    if (!CloseArchiveRecordFile(archive)) return -1;
    return n;
}

bool UpdateArchiveRecord(RecArchivio& archive, int recordNumber, const std::string& text, int code,
                         bool keepCodeOnFile) {
    if (recordNumber < 0) return true;
    ArchiveRecordFile* f = OpenFile(archive);
    if (!f || f->recordSize <= 0) return false;
    const int count = CountArchiveRecords(archive);
    // Past the end only the next record may be written: a gap would read back as live records of code 0.
    if (recordNumber > count) return false;
    archive.DAT.ArchModifOk = true;
    if (keepCodeOnFile && recordNumber < count) {
        std::string bytes;
        if (!ReadRecordBytes(*f, recordNumber, bytes)) return false;
        code = GetI32(bytes.data());
    }
    return WriteRecordAt(*f, recordNumber, code, RecordStatusLive, text);
}

bool DeleteArchiveRecord(RecArchivio& archive, int recordNumber) {
    ArchiveRecordFile* f = OpenFile(archive);
    if (!f || recordNumber < 0 || recordNumber >= CountArchiveRecords(archive)) return false;
    // Only the status byte changes, so the code and the text stay readable on file.
    const char status = RecordStatusDeleted;
    if (!MakeRoomInNote(*f) || !KeepBeforeWrite(*f, recordNumber)) return false;
    // A record held to be written in place is held deleted, its note entry too.
    if (const auto held = f->held.find(recordNumber); held != f->held.end()) {
        std::string bytes = held->second;
        bytes[4] = status;
        return HoldWriteInPlace(*f, recordNumber, bytes);
    }
    return f->file.WriteAt(static_cast<long long>(recordNumber) * f->recordSize + 4, &status, 1).Ok();
}

int LocateElementRecord(RecArchivio& archive, const ELEM& element) {
    ArchiveRecordFile* f = OpenFile(archive);
    if (!f || f->recordSize <= 0) return -1;
    const int count = CountArchiveRecords(archive);
    if (element.NUM_REC >= count) return element.NUM_REC;
    std::string bytes;
    if (element.NUM_REC >= 0 && ReadRecordBytes(*f, element.NUM_REC, bytes) && GetI32(bytes.data()) == element.CodiceInt)
        return bytes[4] == RecordStatusDeleted ? -1 : element.NUM_REC;
    int found = -1;
    ScanRecordPrefixes(*f, count, [&found, &element](int r, int code, char status) {
        if (code != element.CodiceInt || status == RecordStatusDeleted) return true;
        found = r;
        return false;
    });
    return found;
}

bool DeleteElementRecord(RecArchivio& archive, PuntElem element) {
    std::vector<PuntElem> deleted;
    return element && DeleteElementRecords(archive, {element}, deleted) && deleted.size() == 1;
}

bool DeleteElementRecords(RecArchivio& archive, const std::vector<PuntElem>& elements, std::vector<PuntElem>& deleted) {
    deleted.clear();
    if (elements.empty()) return true;
    if (!OpenArchiveRecordFile(archive, true, false)) return false;
    ArchiveRecordFile* f = OpenFile(archive);
    bool written = f != nullptr;
    for (size_t i = 0; i < elements.size() && written; ++i) {
        PuntElem element = elements[i];
        // The element's own record, even when another workstation has rewritten the file since it was read.
        const int record = element ? LocateElementRecord(archive, *element) : -1;
        if (record < 0) continue;
        element->NUM_REC = record;
        written = DeleteArchiveRecord(archive, record);
        if (written) deleted.push_back(element);
    }
    // A write that failed leaves none of them deleted: what the others changed is put back before the close.
    if (!written && f) PutBackPendingWrites(*f);
    // The close syncs them all once; a sync that fails puts them back too.
    const bool closed = CloseArchiveRecordFile(archive);
    if (!written || !closed) deleted.clear();
    return written && closed;
}

bool ReadArchiveRecord(RecArchivio& archive, int recordNumber, std::string& text) {
    text.clear();
    if (recordNumber < 0) return true;
    ArchiveRecordFile* f = OpenFile(archive);
    if (!f) return false;
    std::string bytes;
    if (!ReadRecordBytes(*f, recordNumber, bytes)) return false;
    int code = 0;
    char status = 0;
    DecodeArchiveRecord(f->sizeClass, bytes.data(), code, status, text);
    return true;
}

const platform::RecordFile* ArchiveRecordFileOf(const RecArchivio& archive) {
    const ArchiveRecordFile* f = archive.m_recordFile.get();
    return f && f->file.IsOpen() ? &f->file : nullptr;
}

bool WriteArchiveRecordBlock(RecArchivio& archive, int first, const std::string& bytes) {
    ArchiveRecordFile* f = OpenFile(archive);
    if (!f || f->recordSize <= 0 || bytes.size() % static_cast<size_t>(f->recordSize) != 0) return false;
    if (first < 0 || !WriteHeldRecords(*f)) return false;
    archive.DAT.ArchModifOk = true;
    f->written = true;
    return f->file.WriteMany(first, static_cast<int32_t>(bytes.size() / static_cast<size_t>(f->recordSize)), bytes.data())
        .Ok();
}

bool ForEachLiveRecord(RecArchivio& archive, const std::function<void(int, int, const std::string&)>& visit) {
    const ArchiveRecordFile* f = OpenFile(archive);
    if (!f || f->recordSize <= 0) return false;
    std::string text;
    return ScanRecords(*f, CountArchiveRecords(archive), [&](int r, const char* bytes) {
        int code = 0;
        char status = 0;
        DecodeArchiveRecord(f->sizeClass, bytes, code, status, text);
        if (status != RecordStatusDeleted) visit(r, code, text);
        return true;
    });
}

ElementRead ReadElementRecordText(RecArchivio& archive, PuntElem element, std::string& text) {
    if (!element) {
        text.assign(BlankRecordLength, ' ');
        return ElementRead::Read;
    }
    if (!core::MultiWorkstationEnabled) {
        text = element->STR_ELEM.s;
        return ElementRead::Read;
    }
    text.assign(BlankRecordLength, ' ');
    if (!OpenArchiveRecordFile(archive, true, true)) return ElementRead::Failed;
    // Its own record, even when another workstation rewrote the file: never another element's text.
    const int record = LocateElementRecord(archive, *element);
    ElementRead result = ElementRead::Gone;
    if (record >= 0) {
        std::string read;
        result = ReadArchiveRecord(archive, record, read) ? ElementRead::Read : ElementRead::Failed;
        if (result == ElementRead::Read) {
            element->NUM_REC = record;
            text = std::move(read);
        } else {
            core::ShowErrorWith("Nella lettura dell'archivio ", archive.NOME_ARCH7);
        }
    }
    CloseArchiveRecordFile(archive);
    return result;
}

void ReportElementGone(const RecArchivio& archive) {
    // The archive as the user knows it ("Clienti"), not its file's name.
    core::ReportFailure("Elemento non trovato nell'archivio " + GetArchiveDisplayName(archive) +
                        ": cancellato da un'altra postazione");
}

}  // namespace archives
