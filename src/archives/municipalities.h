#pragma once
// The two lists of Italian municipalities that an installation keeps in the "Altri" folder: one
// with postal codes and one with cadastral codes, both of 56-byte records sorted by search key.
// A typed town name is found by binary search; the list window (archives/ui/tform_aggcap.h) lets
// the user pick a row when it is not found.
//
// A typed town (element editor, document header) goes through LookUpTownOfAddress (ui/tform_aggcap.h): every record
// of the town is collected (MunicipalityMatches), SettleMunicipality keeps a typed CAP or province that is the
// town's, a town with several CAPs gets one only from the user's pick, and the question before replacing typed
// values defaults to "No" (core::AskYesNoDefaultNo). A counterpart whose fiscal country prefix is not "IT" gets no
// look-up.
#include <array>
#include <string>
#include <vector>
#include <string_view>

#include "platform/record_file.h"

namespace platform {
struct FieldInfo;
}

namespace archives {

constexpr int MunicipalityRecordSize = 56;
constexpr int MunicipalityTextSize = 50;

// One record: 4 bytes the program does not use (kept on rewrite), a status byte ('A' = not
// listed), then a short string of at most 50 characters: name (1-40, "+" for a blank, the part
// from the first "-" an alternative name), province (41-42), code (43-47), "N" at 48 when the row
// was corrected by hand.
struct MunicipalityRecord {
    std::array<char, 4> unused{};
    char status = ' ';
    std::string text;

    std::string NameField() const;       // characters 1-40, padded with blanks
    std::string ProvinceField() const;   // characters 41-42
    std::string CodeField() const;       // characters 43-47
};

std::string EncodeMunicipalityRecord(const MunicipalityRecord& record);
// False for a buffer of the wrong size; a length byte above 50 is cut to 50.
bool DecodeMunicipalityRecord(std::string_view bytes, MunicipalityRecord& record);
// The field table of the record (offset, size, member), for the tests.
std::vector<platform::FieldInfo> MunicipalityRecordFields();

// Upper-cased, only "+", "0"-"9" and "A"-"Z" kept, at most 40 characters: "Sant'Angelo" and
// "SANTANGELO" share one key.
std::string MakeMunicipalitySearchKey(std::string_view name);
// The name as shown and returned: "+" as a blank, trimmed, cut before the first "-".
std::string MunicipalityDisplayName(std::string_view nameField);
// The text of a corrected row: name padded to 40, province to 2, code to 5, "N", blanks to 50.
std::string BuildCorrectedMunicipalityText(const std::string& name, const std::string& province,
                                           const std::string& code);

// The file of a mode: postal codes "Cap2014.cap", "Cap2009.cap", "Cap2001.cap", "Cap2001.arc";
// cadastral codes "Capcf02.cap", "Capcf02.arc". Empty when none exists.
std::string FindMunicipalityFilePath(bool postalCodes);

// Record access by 0-based number; every read and write is checked.
class MunicipalityFile {
public:
    [[nodiscard]] bool Open(const std::string& path, bool forWriting);
    void Close();
    bool IsOpen() const { return m_file.IsOpen(); }
    int Count() const { return m_count; }
    [[nodiscard]] bool Read(int index, MunicipalityRecord& record);
    [[nodiscard]] bool Write(int index, const MunicipalityRecord& record);

private:
    platform::RecordFile m_file{MunicipalityRecordSize};
    int m_count = 0;
};

// Program-wide results of the last look-up, read by the callers.
extern std::string MunicipalityName;
extern std::string MunicipalityCode;
extern std::string MunicipalityProvince;
extern std::string MunicipalityRegion;
// The mode of the current look-up (true: postal codes) and the record probed last by the search.
extern bool MunicipalityPostalCodes;
extern int MunicipalityLastProbe;
// The phrase proposed by the list window's search button.
extern std::string LastSearchPhrase;

void ResetMunicipalityState();

// Every record of the town found last: the records that share its search key (a city has one per CAP,
// and a name may stand for towns of several provinces), in file order, and the number of the first.
extern std::vector<MunicipalityRecord> MunicipalityMatches;
extern int MunicipalityFirstMatch;

// The binary search on MunicipalityName in the file of the current mode. Found: the results are
// set from the record and MunicipalityMatches holds the town's records. A blank name gives false
// without opening the file.
bool FindMunicipality();
// The results taken from one record.
void TakeMunicipalityRecord(const MunicipalityRecord& record);
// Settles the results of the town found last on the record the address already points at: a typed
// province chooses among towns of the same name, a typed CAP that is one of the town's is that record.
// True when one record is chosen (also when the town has a single CAP). Otherwise the code is left
// empty, so that no CAP is put in place of the user's, and province and region only when all the
// records agree on them.
bool SettleMunicipality(const std::string& typedCode, const std::string& typedProvince);
// A counterpart whose fiscal country prefix is given and is not "IT" lives abroad: no Italian town
// list applies to its address.
bool IsForeignCountryPrefix(const std::string& prefix);

// A field that a found municipality fills in: its name in the question, the value as it stands, and the
// municipality's value for it (already cut to the field). `belongsToTown`: the value as it stands was the
// town's (the CAP of a town replaced by another): when the new town gives none, emptying it is asked too.
struct MunicipalityPart {
    std::string label;
    std::string* value = nullptr;
    std::string found;
    bool belongsToTown = false;
};
// Puts a found municipality's province, CAP and region into their fields without losing what the user
// typed: an empty field takes the municipality's value; a field that holds another value keeps it (a
// town confirmed again, as when it is passed through, changes nothing), unless the town itself was
// just changed (`townChanged`) and the user answers "Si" to replacing those values (the question's
// default keeps them). A part whose found value is empty is left alone, unless it belonged to the town
// replaced: the question then offers to empty it. True when some value changed.
bool FillMunicipalityParts(std::vector<MunicipalityPart>& parts, const std::string& town, bool townChanged);
// True when two town names are the same municipality's (the search key compares them).
bool IsSameTownName(std::string_view a, std::string_view b);
// True when the CAP is one of the town's in the list of postal codes (the look-up's results are left
// changed). An address whose town is replaced while it holds the old town's CAP has that CAP to replace too.
bool IsPostcodeOfTown(const std::string& town, const std::string& code);

}  // namespace archives
