#pragma once
// The document archive files of one type, year and series: names, the byte layouts of the key,
// header and line records with their codecs, a checked record-file handle, and the small counter
// text files. Record layouts are fixed by files already in use: every offset below is part of the
// format and is checked by golden tests.
//
// A line's texts fit its record or are not saved: FindLineTextExcess / LineTextRoom measure code, description, unit
// and extra columns against their own limits and the 162 characters of the record's text stream, and find a "~" (the
// stream's separator) in any of them. The lines window says so when a cell is committed and refuses to leave for a
// save or to "Copia"; the session goes back to the lines when a save from another page meets such a line;
// SaveDocument and SaveLinesToFile refuse it as the last guard. Nothing is ever cut. A field kept in four bytes
// reads back as the decimal it was written from (platform::WidenStoredFloat: 2.3, never 2.2999999523), so a
// document's totals after a reload are those it gave when typed.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "documents/current_document.h"
#include "platform/record_file.h"

namespace platform {
struct FieldInfo;
}

namespace documents {

constexpr size_t KeyRecordSize = 50;
constexpr size_t HeaderRecordSize = 5126;
constexpr size_t HeaderBodySize = 5121;
constexpr size_t LineRecordSize = 380;
constexpr size_t LineBodySize = 350;
constexpr size_t HeaderStreamChunks = 18;
constexpr size_t HeaderStreamChunkLength = 254;
constexpr size_t HeaderStreamMax = HeaderStreamChunks * HeaderStreamChunkLength;  // 4572
constexpr size_t LineStreamMax = 162;
// The marker field after which the header's text stream holds the e-invoice state.
inline constexpr const char* EInvoiceStateMarker = "#$*!";

// Path of a file of the current archive; with mirror the third letter of the extension becomes "_".
std::string DocArchivePath(const std::string& extension, bool mirror);

// While one lives, DocArchivePath resolves each file's name once and answers the same path again: a save
// asks for the same few files many times, and no file of the archive is renamed while it holds the
// archive. The folder and the main key file are looked for on disk (the spelling of a name written on
// Windows); the other files are answered as written, their openers finding another spelling when that
// name is missing, but in an archive whose main key file is spelt otherwise, where they are looked for
// once too. Scopes nest.
class ArchivePathMemo {
public:
    ArchivePathMemo();
    ~ArchivePathMemo();
    ArchivePathMemo(const ArchivePathMemo&) = delete;
    ArchivePathMemo& operator=(const ArchivePathMemo&) = delete;

private:
    friend std::string DocArchivePath(const std::string& extension, bool mirror);
    // The path of the file, resolved in the innermost memo's folder when there is one.
    static std::string Resolve(const std::string& extension, bool mirror);
    ArchivePathMemo* m_outer;
    // Each answer found again by what the name is made of, without making it: a save asks for its few files a
    // few dozen times.
    struct Known {
        int type, year, series, archive;
        bool mirror;
        std::string extension, path;
    };
    std::vector<Known> m_known;
    std::string m_knownShared, m_knownData;  // the folders m_known was answered for
    std::string m_folder;                    // the archive folder, resolved for them
    bool m_folderKnown = false;
};
std::string GetPartyArchiveNumberText();

// Codecs. Encoders fill the whole buffer (zeros where the layout says so).
void EncodeKeyRecord(const DocumentKeyRecord& key, uint8_t* out);
void DecodeKeyRecord(const uint8_t* in, DocumentKeyRecord& key);
// Every field of the key but its filler text, which only a key written back carries: what a list of
// documents reads of each key (the filler's copy was an allocation for every key).
void DecodeKeyRecordForList(const uint8_t* in, DocumentKeyRecord& key);

// The header's text stream (texts, questions, marker, e-invoice state) as stored, and back.
std::string BuildHeaderTextStream(const Rec_TestFatt2v& header);
void ParseHeaderTextStream(std::string_view stream, Rec_TestFatt2v& header);
// Fills the 5121-byte body. Sets `LungStrDoc`; false when the text stream is longer than the 4572
// characters the record holds (the body then holds the stream cut, and the caller must not store it).
bool HeaderToDisk(Rec_TestFatt2v& header, uint8_t* body);
void HeaderFromDisk(const uint8_t* body, Rec_TestFatt2v& header);
bool EncodeHeaderRecord(FileRec_TestFatt2v& record, uint8_t* out);
void DecodeHeaderRecord(const uint8_t* in, FileRec_TestFatt2v& record);
// The texts of the header stream in their stored order: the 17 texts, then each question and its answer.
constexpr int HeaderOwnTexts = 17;
constexpr int HeaderStreamTexts = HeaderOwnTexts + 2 * HeaderQuestionCount;
// The place (0-based) in the stream of the text that holds the answer of question `slot` (0-based).
constexpr int HeaderAnswerText(int slot) { return HeaderOwnTexts + 2 * slot + 1; }
// What a summary row reads of a header: its numbers, dates, amounts (the VAT summary's too), marks, flags and
// phases, the settings its totals were worked out under (their decimals), the record's number and state, and the first
// `streamTexts` texts of the stream, each read as DecodeHeaderRecord reads it. Every other field is left as it was: the
// reader starts from a reset header.
void DecodeSummaryHeaderFields(const uint8_t* in, FileRec_TestFatt2v& record, int streamTexts);

std::string BuildLineTextStream(const Rec_DettFatt2v& line);

// The room of a line's texts in its record: each text has its own limit (code 35, description 160,
// unit 12, each extra column 160 characters) and all of them together, a separator after each, 162.
// Fields are numbered in the record's order: 0 code, 1 description, 2 unit, 3..8 extra columns 1..6.
// The separator is "~" (LineTextSeparator), which no text can hold: written, it would become a blank.
enum LineTextField { LineTextCode = 0, LineTextDescription = 1, LineTextUnit = 2, LineTextExtra1 = 3 };
constexpr int LineTextFieldCount = 9;
inline constexpr const char* LineTextSeparator = "~";
struct LineTextExcess {
    int field = -1;          // the first text that would not be stored whole; -1: the line fits
    bool ownLimit = false;   // that text alone is longer than its limit (else the texts together are)
    size_t length = 0;       // what the text holds (ownLimit) or what all of them take together
    size_t limit = 0;        // its limit, or LineStreamMax
    bool separator = false;  // that text holds the separator (length and limit then 0)
};
LineTextExcess FindLineTextExcess(const Rec_DettFatt2v& line);
// How many characters the text `field` can hold beside the line's other texts as they are.
size_t LineTextRoom(const Rec_DettFatt2v& line, int field);
// The name the user knows a line's text by: "Codice", "Descrizione", "UM", an extra column's name.
std::string LineTextFieldName(int field);
// "Riga n: ..." saying which text does not fit and by how much, or holds the separator; empty when the
// line fits.
std::string LineTextExcessMessage(int lineNumber, const Rec_DettFatt2v& line);
// What the user is told to do about it where the line is still on screen (shorten the text, or take the
// separator out of it); empty when the line fits.
std::string LineTextAdvice(const Rec_DettFatt2v& line);
// The first line of the list whose texts do not fit its record: its message shown (with `tail` after
// it, then with `advise` what to do about it, LineTextAdvice) and true; false when every line fits.
bool ReportLineTextExcess(const ARTC* lines, const std::string& head, const std::string& tail, bool advise = false);
void LineToDisk(const Rec_DettFatt2v& line, uint8_t* body);
void LineFromDisk(const uint8_t* body, Rec_DettFatt2v& line);
void EncodeLineRecord(const FileRec_DettFatt2v& record, uint8_t* out);
void DecodeLineRecord(const uint8_t* in, FileRec_DettFatt2v& record);

// Fields read in place from stored records, for a scan that compares records byte for byte: the
// document number and the party code in a header record (its body's), the next link and the document
// number of a line record, and where a line record's body (LineBodySize bytes) starts.
int32_t StoredHeaderNumber(const uint8_t* headerRecord);
int32_t StoredHeaderParty(const uint8_t* headerRecord);
int32_t StoredLineNext(const uint8_t* lineRecord);
int32_t StoredLineNumber(const uint8_t* lineRecord);
const uint8_t* StoredLineBody(const uint8_t* lineRecord);
// A stored record made the record of document `number` in another place or set: a header record's two
// numbers and its status; a line record's number, status, link to the next record and reserved bytes
// (zero, as the encoder writes them). The bodies are left as they are.
void StampHeaderRecord(uint8_t* headerRecord, int32_t number);
void StampLineRecord(uint8_t* lineRecord, int32_t number, int32_t next);

// The field tables the codecs above run from (offset, size and member name of every field), for the
// tests that hold them against the format.
std::vector<platform::FieldInfo> KeyRecordFields();
std::vector<platform::FieldInfo> HeaderBodyFields();
std::vector<platform::FieldInfo> HeaderRecordFields();
std::vector<platform::FieldInfo> LineBodyFields();
std::vector<platform::FieldInfo> LineRecordFields();

// A typed file of the document archives: the platform's record file with the opening rules of the
// archives (immediate retries counted in `ArchiveOpenAttempt`).
class RecordFile : public platform::RecordFile {
public:
    explicit RecordFile(size_t recordSize) : platform::RecordFile(recordSize) {}

    platform::FileResult OpenRead(const std::string& path);
    // Up to `attempts` immediate tries to open for reading and writing; with create a missing file
    // is created empty.
    platform::FileResult OpenWrite(const std::string& path, int attempts, bool create);

private:
    friend class OpenFilesMemo;
    platform::FileResult OpenWriteHere(const std::string& path, int attempts, bool create);
};

// While one lives, a file of the archives opened through RecordFile::OpenRead or OpenWrite stays open
// until the scope ends, and the next open of the same path uses the same descriptor: one save opens
// key, header and lines of each set several times over (the check for another workstation's change,
// the record numbers, each write), all under the one write lock it holds. What the save reads or writes
// of a kept file, and its size, are kept with it and answered again from memory
// (platform::RecordFile::KeepWhatIsRead): the check's reads serve the writer, and a write over bytes read
// puts them back from memory if it fails. A file replaced whole under its name (a new copy over it) must
// be forgotten first (Forget) so that the next open finds the new one. Scopes nest; the innermost one
// keeps the files.
class OpenFilesMemo {
public:
    OpenFilesMemo();
    ~OpenFilesMemo();
    OpenFilesMemo(const OpenFilesMemo&) = delete;
    OpenFilesMemo& operator=(const OpenFilesMemo&) = delete;

    // Makes the next opens of every path find the file anew (before files are replaced whole); the files
    // kept so far stay open until their scope ends, for the handles that still use them.
    static void Forget();
    // Whether a scope keeps the files opened now.
    static bool Active();

private:
    friend class RecordFile;
    struct Kept {
        std::string path;  // as asked
        bool writable;
        std::unique_ptr<RecordFile> file;
    };
    static platform::FileResult Lend(const std::string& path, bool write, int attempts, bool create, RecordFile& to);

    OpenFilesMemo* m_outer;
    std::vector<Kept> m_files;
    std::vector<std::unique_ptr<RecordFile>> m_retired;  // forgotten, still open for their borrowers
};

// Attempts of the last write open (1..7), as the maintenance tools show it.
extern int ArchiveOpenAttempt;

[[nodiscard]] bool ReadHeaderRecord(const RecordFile& file, int32_t record, FileRec_TestFatt2v& out);
[[nodiscard]] bool WriteHeaderRecord(RecordFile& file, int32_t record, FileRec_TestFatt2v& in, bool& streamTooLong);
[[nodiscard]] bool ReadLineRecord(const RecordFile& file, int32_t record, FileRec_DettFatt2v& out);
[[nodiscard]] bool WriteLineRecord(RecordFile& file, int32_t record, const FileRec_DettFatt2v& in);
// A key record no document holds: never written, cancelled or emptied, or zero-filled (what a power cut
// can leave at the end of a file: damage, never a document).
inline bool IsFreeKey(const DocumentKeyRecord& key) {
    return key.PartyCode < 0 || key.Stato == 'A' || key.Stato == 'V' || key.Stato == '\0';
}
// Every byte zero: a record a power cut left unwritten.
bool IsZeroFilled(const uint8_t* bytes, size_t size);
// The key records up to the last one that is not zero-filled: a zero tail (a hole of a sparse file
// included, skipped without reading it) holds no document and is not counted.
int32_t KeyCountWithoutZeroTail(const RecordFile& keys);
[[nodiscard]] bool ReadKeyRecord(const RecordFile& file, int32_t record, DocumentKeyRecord& out);
[[nodiscard]] bool WriteKeyRecord(RecordFile& file, int32_t record, const DocumentKeyRecord& in);

// ".DAT": the line file's record count after the last append (0 when unreadable).
int32_t ReadLineCountFile(bool mirror);
[[nodiscard]] bool WriteLineCountFile(int32_t count, bool mirror);
// One CRLF line as the whole file, through a temporary file renamed over the old one.
[[nodiscard]] bool WriteSmallTextFile(const std::string& path, const std::string& line);

}  // namespace documents
