#pragma once
// Series of the current type beyond the basic ones of the document in memory, the numbering checks
// (gaps, duplicates) and the register of e-invoice file names "NumDocPA.Arc" with the base-36
// progressive that makes those names unique.
//
// The register is read-modified-written under an fcntl lock besides the program's slot protocol. A lookup
// (RegisterXmlFileName, FindRegisteredXmlFileName) goes through an index the process keeps of names and documents by
// record: each lookup reads only the records appended since the previous one, a register whose first or last indexed
// record changed (a restore, another register) is indexed again, and every record found is read again and compared
// before it is answered. The index copy beside the register ("NumDocPA.Arc.indice~") is a derived copy
// (platform/derived_copy.h): marked, checksummed, written without a sync, best-effort, left out of backups, taken only
// while the register's state is the one it records. Deleting the last documents sets the ".NID" counter back, never
// below a number whose e-invoice name is in the register (FindRegisteredXmlFileName).
#include <array>
#include <climits>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace platform {
struct FieldInfo;
class RecordFile;
}

namespace documents {

// Series.
int GetDefaultSeries();
int GetLastSeriesIndex();
std::string GetSeriesLetterIfMultiple();
std::string GetSeriesName(int index);
std::string GetSeriesCaptionSuffix();

// Numbering checks on the current archive.
void CheckMissingDocuments(int32_t number);
int32_t FindDuplicateDocument(int32_t party, int32_t excludeNumber, int32_t day, int32_t month, int32_t year,
                              const std::string& numberText);

// What must be asked before a progressive the user chose is used. `gap` is the jump past the proposed
// number when it exceeds 100 (a mistyped digit, asked about only when the user confirms the number), else
// 0; `tooLarge` marks a number beyond the six digits a printed document number holds.
struct ChosenNumberVerdict {
    int32_t gap = 0;
    bool tooLarge = false;
};
ChosenNumberVerdict CheckChosenNumber(int32_t number, int32_t proposed, bool confirming);
// The e-invoice file name a deleted invoice of that printed number had (the deletion called the number "non
// riutilizzabile"): the exchange system may have received an invoice with that number. Empty when none.
std::string DeletedEInvoiceNameOfNumber(int32_t year, int32_t number, int32_t series);

// The e-invoice file-name register: 60-byte records in the server folder.
constexpr size_t XmlRegisterRecordSize = 60;
constexpr size_t XmlRegisterNameMax = 24;
// The register's file, in each company's server folder.
inline constexpr const char* kXmlRegisterFileName = "NumDocPA.Arc";

struct XmlRegisterRecord {
    uint16_t year = 0;
    int32_t number = 0;
    uint8_t series = 0;
    std::string name;  // at most 24 characters
};

void EncodeXmlRegisterRecord(const XmlRegisterRecord& record, uint8_t* out);
void DecodeXmlRegisterRecord(const uint8_t* in, XmlRegisterRecord& record);
// The field table of the register record (offset, size, member), for the tests.
std::vector<platform::FieldInfo> XmlRegisterRecordFields();

std::string GetXmlRegisterPath();
// The program's close: the index of the register this process made kept beside it
// ("<register>.indice~", best-effort), so that the next start's first look at the register reads only
// that copy while the register is as it was; then the index forgotten (the next company's register, or
// the next start, begins from the copy). True when a copy was written.
bool CloseXmlRegisterIndex();
// Records of the register read into an index since the process started (none when a copy served).
long long XmlRegisterRecordsIndexed();
// Every name the register was ever given is also appended to a journal beside it, under a name that the
// backups leave out and a restore never replaces ("NumDocPA.Arc.dati~"): a restore brings the register
// back as it was saved, and a name given since (whose file the exchange system may hold) must not be free
// again. The journal only grows; a name in it that the register no longer holds is given to no document.
inline constexpr const char* kXmlGivenNamesFileName = "NumDocPA.Arc.dati~";
std::string GetXmlGivenNamesPath();
// Whether the journal holds the name; `unreadable` (when given) is set when the journal is there but could
// not be read, which a caller takes as "given" (a name is never handed out on a guess).
bool WasXmlFileNameGiven(const std::string& name, bool* unreadable = nullptr);
// Every name of the journal (upper case), for a search among many; empty when there is none.
std::unordered_set<std::string> XmlFileNamesGiven();
// True when the name may be used for this document: newly recorded, already recorded for the same
// document. False (told) when the name belongs to another document, was given before a restore to one
// the register no longer knows, or could not be recorded.
bool RegisterXmlFileName(const std::string& name, int32_t year, int32_t number, int32_t series);
// Whether RegisterXmlFileName would accept the name for the document, the register left as it is (a build
// staged for a document not saved yet registers its name only at the save): told as it would tell it.
bool IsXmlFileNameFreeFor(const std::string& name, int32_t year, int32_t number, int32_t series);
// The e-invoice file name registered for a document (year, printed number, series): a file made under
// that number, which may have reached the exchange system. Empty when none (or no register).
std::string FindRegisteredXmlFileName(int32_t year, int32_t number, int32_t series);
// The document holding the name (year, printed number, series; the name too): the first record that
// holds it. None when no record does, or when the register cannot be read.
std::optional<XmlRegisterRecord> FindXmlFileNameHolder(const std::string& name);
// Whether the name is registered (for any document). False too when the register cannot be read.
bool IsXmlFileNameRegistered(const std::string& name);
// A holder as the register keeps it (no name).
XmlRegisterRecord XmlNameHolder(int32_t year, int32_t number, int32_t series);
// Every change below is on the disk (synced) before it returns, as a registration is: a name given to a
// file is never found free after a power cut.
// The name passes from the document `from` to the document `to` (holders, their names not read): a
// document whose printed number changed keeps the names made for it, and the number it left takes none
// of them. A record for `to` is appended and synced before the one of `from` is emptied: a power cut in
// between leaves the name with `from`. True when `to` holds the name afterwards (already, or now); a name
// held by a third document is left as it is (false).
bool MoveXmlFileName(const std::string& name, const XmlRegisterRecord& from, const XmlRegisterRecord& to);
// A deleted document's names stay taken, by no document: its holder's number becomes negative (the
// number kept, made negative; `kRetiredUnnumbered` for a document numbered 0), which no document has, so
// that the next document of that number neither finds them its own nor is given them. The documents of
// `year` and `series` whose printed numbers are listed (every one of them with none listed). The names
// retired; told when the register cannot be read or written.
constexpr int32_t kRetiredUnnumbered = INT32_MIN;
// The names RetireXmlFileNames would retire, the register left as it is; false (nothing in `names`) when
// the register is there but cannot be read.
bool FindXmlFileNamesOf(int32_t year, int32_t series, const std::vector<int32_t>& numbers,
                        std::vector<std::string>& names);
std::vector<std::string> RetireXmlFileNames(int32_t year, int32_t series, const std::vector<int32_t>& numbers);
// Every record of the open register in order, with its number, to `visit` until it answers false. False
// when a block cannot be read.
bool ForEachXmlRegisterRecord(const platform::RecordFile& file,
                              const std::function<bool(uint32_t, const XmlRegisterRecord&)>& visit);

std::string BuildXmlFileProgressive(int variant);
// A value as the five base-36 digits of a file progressive, least significant first (values from 36^5 on
// keep their lowest five digits).
std::string XmlProgressiveText(int64_t value);
std::string BuildXmlTransmissionProgressive(const std::string& text);

}  // namespace documents
