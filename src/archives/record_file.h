#pragma once
// The record file of an archive (".A1R" in ArchivesFolder): fixed-size little-endian records, no
// header, record n at n x record size. A record is the element's internal code (signed 32-bit), a
// status byte ('R' live, 'A' deleted) and the record text in one to eight length-prefixed chunks.
// The record size comes from the archive's size class (TP_ARC), chosen from the total field length.
//
// The file is opened under the archive's multi-workstation lock slot with a nesting count
// (NUM_APRI): really opened at 0 -> 1 and closed at 1 -> 0. Readers open shared, writers exclusive;
// only the release of an exclusive use tells the other workstations to reload the archive.
//
// A record rewritten in place may cross a page that a power cut tears: its new bytes go first into the note
// "<base>.A1N" (synced with its folder), which the next open for writing finishes and the close takes away once the
// records are synced; the close syncs the records and puts back what the writes replaced when the sync fails. A
// command that rewrites or deletes many records ("Cancella tutti") holds the file once: the records wait in memory
// (read back from it meanwhile) until their note is written and synced once, so the command costs one sync and the
// list changes only once the disk did.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "archives/archive_model.h"

namespace platform {
class RecordFile;
}

namespace archives {

inline constexpr char RecordStatusLive = 'R';
inline constexpr char RecordStatusDeleted = 'A';
inline constexpr int RecordPrefixSize = 5;  // code (4) + status (1)

// Size class for a total text length; 0 or less, and 1525 and above, give 108.
int GetRecordSizeClass(int textLength);
// Record bytes of a class; 0 for an unknown class.
int GetRecordSize(int sizeClass);
// Chunk capacities of a class (empty for an unknown class).
const std::vector<int>& GetChunkCapacities(int sizeClass);
// Most text characters a record of the class keeps.
int GetRecordTextCapacity(int sizeClass);

// One record as bytes: `out` receives exactly GetRecordSize(sizeClass) bytes; characters beyond the
// class's capacity are dropped and unused chunk bytes are zero. False for an unknown class.
bool EncodeArchiveRecord(int sizeClass, int code, char status, std::string_view text, std::string& out);
// Decodes one record of GetRecordSize(sizeClass) bytes. A chunk length byte above its capacity is
// cut to the capacity and the result is false (damaged record; the text read so far is kept).
bool DecodeArchiveRecord(int sizeClass, const char* bytes, int& code, char& status, std::string& text);
bool DecodeArchiveRecord(int sizeClass, const char* bytes, int& code, char& status, RecordText& text);
// Whether GetRecordSize(sizeClass) bytes can be a record the program wrote: a live or deleted status,
// an internal code 0..MaxElementCode, and chunks filled in order (a chunk shorter than its capacity is
// followed only by empty ones, as the text is cut into them). Zeros, foreign bytes or a slice of
// another layout's records fail it, however their status byte reads. A length byte above its chunk's
// capacity alone does not: that record is the program's, damaged, and is read cut (DecodeArchiveRecord).
bool IsSoundArchiveRecord(int sizeClass, const char* bytes);
// The same with the class's chunk capacities looked up once (GetChunkCapacities), for a whole file.
bool IsSoundArchiveRecord(const std::vector<int>& chunks, const char* bytes);

// Lock slot of the archive's files: '5' articles, '3' clients, ':' contacts, '4' every other kind.
char GetArchiveLockId(const RecArchivio& archive);
std::string GetArchiveRecordFilePath(const RecArchivio& archive);

bool OpenArchiveRecordFile(RecArchivio& archive, bool showError, bool shared);
bool CloseArchiveRecordFile(RecArchivio& archive);
// Closes the file without releasing the lock (a rewrite that failed and is being undone).
void DiscardArchiveRecordFile(RecArchivio& archive);
// With closeAfter false the new empty file stays open with the count 1 and no lock is taken (the
// caller holds it); with closeAfter true the file is created under a shared lock and closed.
bool CreateArchiveRecordFile(RecArchivio& archive, const std::string& baseName, int sizeClass, bool closeAfter);

// Number of whole records in the open file (-1 when not open).
int CountArchiveRecords(const RecArchivio& archive);
// Appends (code, 'R', text) and returns its record number; -1 when nothing could be written (a
// failed append never answers with a record number that already holds another element).
int AppendArchiveRecord(RecArchivio& archive, const std::string& text, int& code, bool takeNextCode);
// Opens exclusively, appends (raising the code above the last one in multi-workstation mode), closes.
int AppendNewArchiveRecord(RecArchivio& archive, const std::string& text, int& code);
bool UpdateArchiveRecord(RecArchivio& archive, int recordNumber, const std::string& text, int code,
                         bool keepCodeOnFile);
// Marks the record deleted: only the status byte changes.
bool DeleteArchiveRecord(RecArchivio& archive, int recordNumber);
bool DeleteElementRecord(RecArchivio& archive, PuntElem element);
// The records of `elements` marked deleted in one command: the file opened once, each record found as
// DeleteElementRecord finds it, one sync for all at the close. `deleted` receives those marked (an element
// whose record is gone already is left out); false, with none of them deleted on file, when a write or the
// sync failed or the file could not be opened.
bool DeleteElementRecords(RecArchivio& archive, const std::vector<PuntElem>& elements, std::vector<PuntElem>& deleted);
// The element's record in the open file: its record number when the code stored there is still its
// own, else the live record with its code (another workstation rewrote the file since the list was
// read); -1 when it is deleted or gone. A record number at or past the end is returned as it is.
int LocateElementRecord(RecArchivio& archive, const ELEM& element);
bool ReadArchiveRecord(RecArchivio& archive, int recordNumber, std::string& text);
// The archive's record file while it is open (null otherwise): the load reads its records through it,
// possibly on a thread of its own.
const platform::RecordFile* ArchiveRecordFileOf(const RecArchivio& archive);
// Writes whole encoded records from record `first` on (bytes.size() a multiple of the record size).
bool WriteArchiveRecordBlock(RecArchivio& archive, int first, const std::string& bytes);
// Calls visit(record number, code, text) for every live record of the open file, reading a block of
// records at a time; false when the file is not open or could not be read whole.
bool ForEachLiveRecord(RecArchivio& archive, const std::function<void(int, int, const std::string&)>& visit);

// What reading an element's own record found.
enum class ElementRead { Read, Gone, Failed };
// The element's text as stored: in multi-workstation mode read from its own record on file (found by
// its code when another workstation rewrote the file since the list was read, its record number then
// corrected), else from memory. Gone: another workstation deleted it; Failed: the file could not be
// read (reported). In both cases the text is a blank record.
ElementRead ReadElementRecordText(RecArchivio& archive, PuntElem element, std::string& text);
// "Elemento non trovato nell'archivio <name>: cancellato da un'altra postazione", the archive named as the
// user knows it.
void ReportElementGone(const RecArchivio& archive);

}  // namespace archives
