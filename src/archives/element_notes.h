#pragma once
// Free-text notes of elements, kept outside the record in two files per archive: the index
// "Note_NNN.key" (one int32 per internal code: the first text record, 99999999 none) and the text
// "Note_NNN.rec" (50-byte records chained line piece by line piece). The element's notes field
// holds only a summary beginning with "§".
#include <cstdint>
#include <string>
#include <vector>

#include "archives/archive_model.h"

namespace platform {
struct FieldInfo;
}

namespace archives {

inline constexpr int NoteRecordSize = 50;
inline constexpr int NotePieceLength = 42;
inline constexpr int32_t NoNoteRecord = 99999999;
// More missing index entries than this before a code means a code that cannot be right.
inline constexpr int MaxMissingNoteIndexEntries = 119999;

// One text record: next (int32, offset 0), last piece of its line (offset 4), piece length
// (offset 5), piece (offset 6, 42 bytes), two reserved zero bytes (offset 48).
struct NoteRecord {
    int32_t next = NoNoteRecord;
    bool lastPiece = false;
    std::string piece;
};
std::string EncodeNoteRecord(const NoteRecord& record);
// False when the length byte is above 42 (the piece is then cut to 42).
bool DecodeNoteRecord(const char* bytes, NoteRecord& record);
// The field table of the record (offset, size, member), for the tests.
std::vector<platform::FieldInfo> NoteRecordFields();

std::string GetNoteIndexPath(const RecArchivio& archive);
std::string GetNoteTextPath(const RecArchivio& archive);

// The element's note, one entry per stored line. Missing files report "File [..] non trovato"
// when `report` and give an empty note. The chain walk stops at a record already read.
void LoadNoteLines(const RecArchivio& archive, int code, std::vector<std::string>& lines, bool report);
// Stores the lines as the element's chain (reusing its records in place, appending the rest) and
// updates the index, all under the archive's exclusive slot. An empty note clears the index entry.
// False (reported) when nothing could be saved.
bool SaveNoteLines(const RecArchivio& archive, int code, const std::vector<std::string>& lines);

// "§" and, while shorter than 100 characters, " " + each trimmed line; trimmed.
std::string BuildNoteSummary(const std::vector<std::string>& lines);
// The text after the last "#x" marker (at most 200 characters, trimmed), preceded by "ATTENZIONE!  ".
std::string MakeNoteWarningText(const std::string& notes);

// Zoom of the notes window, kept for the run (0 = not yet chosen).
extern int NotesWindowZoom;
void ResetElementNotes();

}  // namespace archives
