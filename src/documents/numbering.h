#pragma once
// Series of the current type beyond the basic ones of the document in memory, the numbering checks
// (gaps, duplicates) and the register of e-invoice file names "NumDocPA.Arc" with the base-36
// progressive that makes those names unique.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {
struct FieldInfo;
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
// True when the name may be used for this document: newly recorded, already recorded for the same
// document, or not recorded because the register could not be reached (reported). False when the
// name belongs to another document.
bool RegisterXmlFileName(const std::string& name, int32_t year, int32_t number, int32_t series);
// The e-invoice file name registered for a document (year, printed number, series): a file made under
// that number, which may have reached the exchange system. Empty when none (or no register).
std::string FindRegisteredXmlFileName(int32_t year, int32_t number, int32_t series);
// Whether the name is registered (for any document). False too when the register cannot be read.
bool IsXmlFileNameRegistered(const std::string& name);
// Takes the name back from the document that holds it (year, printed number, series): a document never
// saved leaves no name behind it. The register only grows, so its record stays, emptied (no name, no
// document); every lookup reads a record again before it answers, so the name is found nowhere after.
// True when a record was emptied; a name held by another document is left as it is.
bool ReleaseXmlFileName(const std::string& name, int32_t year, int32_t number, int32_t series);

std::string BuildXmlFileProgressive(int variant);
// A value as the five base-36 digits of a file progressive, least significant first (values from 36^5 on
// keep their lowest five digits).
std::string XmlProgressiveText(int64_t value);
std::string BuildXmlTransmissionProgressive(const std::string& text);

}  // namespace documents
