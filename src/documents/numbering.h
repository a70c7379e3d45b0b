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
// A live document of the current archive (type, year, series) printed with the number `printed`, other than
// the one kept under `excludeNumber`: its key (internal number, date), or none (also when the archive cannot
// be read).
struct PrintedNumberHolder {
    int32_t internal = 0;
    int32_t dateKey = 0;
};
std::optional<PrintedNumberHolder> FindDocumentOfPrintedNumber(int32_t printed, int32_t excludeNumber);

// What must be asked before a progressive the user chose is used. `gap` is the jump past the proposed
// number when it exceeds 100 (a mistyped digit, asked about only when the user confirms the number), else
// 0; `tooLarge` marks a number beyond the six digits a printed document number holds.
struct ChosenNumberVerdict {
    int32_t gap = 0;
    bool tooLarge = false;
};
ChosenNumberVerdict CheckChosenNumber(int32_t number, int32_t proposed, bool confirming);
// The e-invoice file name a deleted invoice of that printed number had (the deletion called the number "non
// riutilizzabile"): the exchange system may have received an invoice with that number. The last one given when
// the number was deleted more than once; empty when none.
std::string DeletedEInvoiceNameOfNumber(int32_t year, int32_t number, int32_t series);

// The e-invoice file-name register: 60-byte records in the server folder.
constexpr size_t XmlRegisterRecordSize = 60;
constexpr size_t XmlRegisterNameMax = 24;
// The register's file, in each company's server folder.
inline constexpr const char* kXmlRegisterFileName = "NumDocPA.Arc";

// A name's holder is a document by its identity: year, series and internal number (`document`). Records
// written before the register kept the internal number hold 0 there and name their document by its printed
// number alone, which two documents may share: IsSameXmlNameHolder tells them apart as far as the register
// can, and the e-invoice engine decides the rest (einvoice/file_owner.h).
struct XmlRegisterRecord {
    uint16_t year = 0;
    int32_t number = 0;  // printed number; made negative when the document was deleted
    uint8_t series = 0;
    std::string name;   // at most 24 characters
    int32_t document = 0;  // internal number; 0 in a record of an earlier version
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
// Whether an e-invoice was ever created for the invoice of that year, printed number and series: the journal
// holds a name given to it (whatever the register says now: a restore or a deletion gives none back). The
// exchange system may hold a file of that number, so the number is never proposed again. False when the
// journal cannot be read (the build then refuses its names, told).
bool WasEInvoiceEverCreatedForNumber(int32_t year, int32_t number, int32_t series);
// Every name of the journal (upper case), for a search among many; empty when there is none.
std::unordered_set<std::string> XmlFileNamesGiven();
// True when the name may be used for this document (year, printed number, series and internal number
// `document`): newly recorded, already recorded for the same document. False (told) when the name belongs
// to another document, was given before a restore to one the register no longer knows, or could not be
// recorded.
bool RegisterXmlFileName(const std::string& name, int32_t year, int32_t number, int32_t series,
                         int32_t document = 0);
// Whether RegisterXmlFileName would accept the name for the document, the register left as it is (a build
// staged for a document not saved yet registers its name only at the save): told as it would tell it.
bool IsXmlFileNameFreeFor(const std::string& name, int32_t year, int32_t number, int32_t series,
                          int32_t document = 0);
// The e-invoice file name registered for a document (year, printed number, series, internal number): a file
// made for it, which may have reached the exchange system. Empty when none (or no register).
std::string FindRegisteredXmlFileName(int32_t year, int32_t number, int32_t series, int32_t document = 0);
// Every name the register gives that document, in the register's order (empty when none or no register).
std::vector<XmlRegisterRecord> FindRegisteredXmlFileNames(const XmlRegisterRecord& holder);
// The document holding the name (year, printed number, series; the name too): the first record that
// holds it. None when no record does, or when the register cannot be read.
std::optional<XmlRegisterRecord> FindXmlFileNameHolder(const std::string& name);
// Whether the name is registered (for any document). False too when the register cannot be read.
bool IsXmlFileNameRegistered(const std::string& name);
// A holder as the register keeps it (no name).
XmlRegisterRecord XmlNameHolder(int32_t year, int32_t number, int32_t series, int32_t document = 0);
// Whether the register's `holder` of a name may be the document `doc`: never a deleted document's; else the
// same year and series, and the same internal number where both know it, the same printed number where one
// does not (a record of an earlier version, or a document not numbered yet).
bool IsSameXmlNameHolder(const XmlRegisterRecord& holder, const XmlRegisterRecord& doc);
// "Nome file duplicato: ..." naming the document that holds the name (a deleted one told as such).
void TellXmlNameHeld(const std::string& name, const XmlRegisterRecord& holder);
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
// that the next document of that number neither finds them its own nor is given them.
constexpr int32_t kRetiredUnnumbered = INT32_MIN;
// The names the register gives the documents `holders` (IsSameXmlNameHolder), of `year` and `series`
// (every document of them with no holder listed), with their holders; false (nothing in `names`) when the
// register is there but cannot be read.
bool FindXmlFileNamesOf(int32_t year, int32_t series, const std::vector<XmlRegisterRecord>& holders,
                        std::vector<XmlRegisterRecord>& names);
// The `names` of `year` and `series` retired (those no deleted document holds yet). The names retired;
// told when the register cannot be read or written.
std::vector<std::string> RetireXmlFileNames(int32_t year, int32_t series, const std::vector<std::string>& names);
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
