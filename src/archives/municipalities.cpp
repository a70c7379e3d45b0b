/*
 * Looks up Italian municipalities in the fixed-size record files of the others folder, through
 * program-wide results that callers set and read. FindMunicipality binary-searches the file of the
 * current mode by the search key of MunicipalityName. It copies the found record into the results
 * and gathers into MunicipalityMatches the neighbouring records with the same key.
 * SettleMunicipality must come after it: it narrows those matches by a typed province and CAP.
 * FillMunicipalityParts then puts the values into the caller's fields, asking before it overwrites
 * typed ones. IsPostcodeOfTown runs a search of its own, changing the shared name and mode.
 */
#include "archives/municipalities.h"

#include <algorithm>

#include <cstring>

#include "archives/code_checks.h"
#include "core/messages.h"
#include "core/paths.h"
#include "core/text_lists.h"
#include "platform/record_layout.h"
#include "platform/file_find.h"
#include "platform/text_file.h"

namespace archives {

std::string MunicipalityName;
std::string MunicipalityCode;
std::string MunicipalityProvince;
std::string MunicipalityRegion;
bool MunicipalityPostalCodes = true;
int MunicipalityLastProbe = 0;
std::string LastSearchPhrase;
std::vector<MunicipalityRecord> MunicipalityMatches;
int MunicipalityFirstMatch = 0;

void ResetMunicipalityState() {
    MunicipalityMatches.clear();
    MunicipalityFirstMatch = 0;
    MunicipalityName.clear();
    MunicipalityCode.clear();
    MunicipalityProvince.clear();
    MunicipalityRegion.clear();
    MunicipalityPostalCodes = true;
    MunicipalityLastProbe = 0;
    LastSearchPhrase.clear();
}

namespace {
// The slice is always exactly count characters: a shorter text, or a start past its end, is padded
// with blanks. For example, a 45-character text gives a CodeField of its last 3 characters plus 2
// blanks.
std::string Slice(const std::string& text, size_t from, size_t count) {
    std::string part = from < text.size() ? text.substr(from, count) : std::string();
    part.resize(count, ' ');
    return part;
}
}  // namespace

std::string MunicipalityRecord::NameField() const { return Slice(text, 0, 40); }
std::string MunicipalityRecord::ProvinceField() const { return Slice(text, 40, 2); }
std::string MunicipalityRecord::CodeField() const { return Slice(text, 42, 5); }

namespace {

using M = MunicipalityRecord;
// The layout places 4 unused bytes at offset 0, the status at 4 and the counted text from offset
// 5. The static_assert turns the layout's own check into a build failure instead of a run-time
// one.
constexpr auto kMunicipalityLayout = platform::MakeRecordLayout<M, MunicipalityRecordSize>(
    platform::Array<&M::unused>{0, "unused"}, platform::Scalar<&M::status>{4, "status"},
    platform::Counted<&M::text, MunicipalityTextSize>{5, "text"});
static_assert(kMunicipalityLayout.WellFormed());

}  // namespace

std::vector<platform::FieldInfo> MunicipalityRecordFields() { return kMunicipalityLayout.Describe(); }

// The buffer starts zeroed, so any byte that the layout does not set is written as zero.
std::string EncodeMunicipalityRecord(const MunicipalityRecord& record) {
    std::string bytes(MunicipalityRecordSize, '\0');
    kMunicipalityLayout.Encode(record, bytes.data());
    return bytes;
}

// Only a buffer of exactly the record size is decoded. Any such buffer gives true.
bool DecodeMunicipalityRecord(std::string_view bytes, MunicipalityRecord& record) {
    if (bytes.size() != size_t(MunicipalityRecordSize)) return false;
    // A damaged length byte is never trusted past the field.
    kMunicipalityLayout.Decode(bytes.data(), record);
    return true;
}

// Lower-case ASCII is upper-cased first. Blanks, apostrophes, "-" and any non-ASCII byte are
// dropped, while "+" is kept. For example, "Reggio nell'Emilia" becomes "REGGIONELLEMILIA". The
// key stops at 40 kept characters.
std::string MakeMunicipalitySearchKey(std::string_view name) {
    std::string key;
    for (char c : name) {
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        if (c == '+' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z')) {
            key += c;
            if (key.size() == 40) break;
        }
    }
    return key;
}

// The "+" characters are replaced before the cut and the trim. For example, "SAN+DONATO+-+ALTRO"
// becomes "SAN DONATO " and then "SAN DONATO".
std::string MunicipalityDisplayName(std::string_view nameField) {
    std::string name(nameField);
    for (char& c : name)
        if (c == '+') c = ' ';
    const size_t dash = name.find('-');
    if (dash != std::string::npos) name.resize(dash);
    return core::TrimBlanks(name);
}

std::string BuildCorrectedMunicipalityText(const std::string& name, const std::string& province,
                                           const std::string& code) {
    // fit pads or cuts to the width. 40 + 2 + 5 + "N" make 48 characters, and the text is then
    // padded to 50. Only the name is trimmed.
    auto fit = [](std::string text, size_t width) {
        text.resize(width, ' ');
        return text;
    };
    std::string text = fit(core::TrimBlanks(name), 40) + fit(province, 2) + fit(code, 5) + "N";
    text.resize(MunicipalityTextSize, ' ');
    return text;
}

// Each name is matched regardless of case, and within a mode the first name that exists wins, in
// the order the arrays list them.
std::string FindMunicipalityFilePath(bool postalCodes) {
    static const char* const kPostal[] = {"Cap2014.cap", "Cap2009.cap", "Cap2001.cap", "Cap2001.arc"};
    static const char* const kCadastral[] = {"Capcf02.cap", "Capcf02.arc"};
    const std::string folder = core::BuildOthersFolderPath("");
    auto tryNames = [&](auto& names) -> std::string {
        for (const char* name : names) {
            const std::string path = platform::FindFileCaseInsensitive(folder, name);
            if (core::FileExistsAt(path)) return path;
        }
        return "";
    };
    return postalCodes ? tryNames(kPostal) : tryNames(kCadastral);
}

// Any open file is closed first, so a failed open leaves the object closed with a count of 0. An
// empty path (no list found) returns false without touching the disk.
bool MunicipalityFile::Open(const std::string& path, bool forWriting) {
    Close();
    if (path.empty()) return false;
    if (!m_file.Open(path, forWriting ? platform::FileAccess::ReadWrite : platform::FileAccess::Read)) return false;
    // A truncated last record is not counted: the walk never reads past the file's end.
    m_count = m_file.Count();
    return true;
}

void MunicipalityFile::Close() {
    m_file.Close();
    m_count = 0;
}

// The index is checked against the count taken at open, so a closed file or an out-of-range number
// gives false without a read.
bool MunicipalityFile::Read(int index, MunicipalityRecord& record) {
    if (!m_file.IsOpen() || index < 0 || index >= m_count) return false;
    char buffer[MunicipalityRecordSize];
    if (!m_file.Read(index, buffer)) return false;
    return DecodeMunicipalityRecord(std::string_view(buffer, sizeof buffer), record);
}

// The same bounds apply to writing, so a record can only be rewritten, never appended.
bool MunicipalityFile::Write(int index, const MunicipalityRecord& record) {
    if (!m_file.IsOpen() || index < 0 || index >= m_count) return false;
    const std::string bytes = EncodeMunicipalityRecord(record);
    return m_file.Write(index, bytes.data()).Ok();
}

// The code and province are kept as padded fields, not trimmed. The name takes its display form,
// and the region is derived from the province.
void TakeMunicipalityRecord(const MunicipalityRecord& record) {
    MunicipalityCode = record.CodeField();
    MunicipalityProvince = record.ProvinceField();
    MunicipalityName = MunicipalityDisplayName(record.NameField());
    MunicipalityRegion = GetRegionOfProvince(MunicipalityProvince);
}

namespace {

// The records around the one found that share its key: the search lands on any of them.
void CollectMatches(MunicipalityFile& file, int found, const MunicipalityRecord& foundRecord, const std::string& key) {
    // The found record starts the list even when its status is 'A'. The backward walk skips 'A'
    // records without stopping and inserts the others at the front, so the list stays in file
    // order and MunicipalityFirstMatch ends on the earliest record kept. Both walks stop at the
    // first record with another key or at a failed read.
    MunicipalityMatches.assign(1, foundRecord);
    MunicipalityFirstMatch = found;
    MunicipalityRecord record;
    for (int i = found - 1; i >= 0 && file.Read(i, record) && MakeMunicipalitySearchKey(record.NameField()) == key;
         --i) {
        if (record.status == 'A') continue;
        MunicipalityMatches.insert(MunicipalityMatches.begin(), record);
        MunicipalityFirstMatch = i;
    }
    for (int i = found + 1;
         i < file.Count() && file.Read(i, record) && MakeMunicipalitySearchKey(record.NameField()) == key; ++i)
        if (record.status != 'A') MunicipalityMatches.push_back(record);
}

}  // namespace

bool FindMunicipality() {
    // The matches are cleared first, so a failed search leaves none. A blank name returns before
    // the file is opened and leaves the other results as they were.
    MunicipalityMatches.clear();
    MunicipalityFirstMatch = 0;
    if (core::TrimBlanks(MunicipalityName).empty()) return false;
    const std::string key = MakeMunicipalitySearchKey(MunicipalityName);
    MunicipalityLastProbe = 0;
    MunicipalityFile file;
    if (!file.Open(FindMunicipalityFilePath(MunicipalityPostalCodes), false)) return false;
    int low = 0;
    int high = file.Count() - 1;
    MunicipalityRecord record;
    // The keys are compared bytewise with std::string::compare, so the file has to be sorted by
    // the same key. For example, with 1000 records the first probe is 499. An empty file gives
    // high = -1 and false. MunicipalityLastProbe keeps the last record probed, also when nothing
    // matched.
    while (low <= high) {
        const int probe = (low + high) / 2;
        MunicipalityLastProbe = probe;
        if (!file.Read(probe, record)) return false;
        const std::string probeKey = MakeMunicipalitySearchKey(record.NameField());
        const int order = key.compare(probeKey);
        if (order > 0) {
            low = probe + 1;
        } else if (order < 0) {
            high = probe - 1;
        } else {
            TakeMunicipalityRecord(record);
            CollectMatches(file, probe, record, key);
            return true;
        }
    }
    return false;
}

bool SettleMunicipality(const std::string& typedCode, const std::string& typedProvince) {
    std::vector<const MunicipalityRecord*> candidates;
    const std::string province = core::UpperText(core::TrimBlanks(typedProvince));
    // The province filter applies only when one is typed. If none is typed, or no match is in that
    // province, every match is a candidate.
    for (const MunicipalityRecord& r : MunicipalityMatches)
        if (!province.empty() && core::TrimBlanks(r.ProvinceField()) == province) candidates.push_back(&r);
    if (candidates.empty())
        for (const MunicipalityRecord& r : MunicipalityMatches) candidates.push_back(&r);
    // With no matches at all, the result depends on whether a code is already in the results.
    if (candidates.empty()) return !core::TrimBlanks(MunicipalityCode).empty();
    const std::string code = core::TrimBlanks(typedCode);
    bool oneCode = true, oneProvince = true;
    // A typed code equal to any candidate's code takes that record at once. Otherwise the loop
    // only checks whether every candidate shares the first one's code and province.
    for (const MunicipalityRecord* r : candidates) {
        if (!code.empty() && core::TrimBlanks(r->CodeField()) == code) {
            TakeMunicipalityRecord(*r);
            return true;
        }
        oneCode = oneCode && r->CodeField() == candidates.front()->CodeField();
        oneProvince = oneProvince && r->ProvinceField() == candidates.front()->ProvinceField();
    }
    // The first candidate's data are taken. For example, a town with CAPs 00118 and 00119 in one
    // province and no code typed keeps its name and province, has its code emptied and returns
    // false.
    TakeMunicipalityRecord(*candidates.front());
    if (oneCode) return true;
    MunicipalityCode.clear();
    if (!oneProvince) {
        MunicipalityProvince.clear();
        MunicipalityRegion.clear();
    }
    return false;
}

bool IsForeignCountryPrefix(const std::string& prefix) {
    const std::string country = core::UpperText(core::TrimBlanks(prefix));
    // A blank prefix counts as Italian.
    return !country.empty() && country != "IT";
}

bool FillMunicipalityParts(std::vector<MunicipalityPart>& parts, const std::string& town, bool townChanged) {
    bool changed = false;
    std::string differences;
    std::vector<MunicipalityPart*> typed;
    // A part with no value pointer is ignored. Values are compared trimmed and case-insensitively,
    // so "mi" and "MI " count as equal.
    for (MunicipalityPart& part : parts) {
        if (!part.value) continue;
        const std::string current = core::TrimBlanks(*part.value);
        if (part.found.empty()) {
            // The old town's CAP is no CAP of the new one: kept only by the user's answer.
            if (part.belongsToTown && !current.empty()) {
                typed.push_back(&part);
                differences += "\n" + part.label + ": " + current + " -> (vuoto)";
            }
            continue;
        }
        if (current.empty()) {
            *part.value = part.found;
            changed = true;
        } else if (core::UpperText(current) != core::UpperText(core::TrimBlanks(part.found))) {
            typed.push_back(&part);
            differences += "\n" + part.label + ": " + current + " -> " + part.found;
        }
    }
    // Differences are only asked about when the town itself changed. Otherwise the result tells
    // only whether empty fields were filled.
    if (typed.empty() || !townChanged) return changed;
    // Return keeps what the user wrote: replacing it takes a deliberate "Si".
    if (!core::AskYesNoDefaultNo("Sostituire i dati scritti con quelli del comune di " + town + "?" + differences))
        return changed;
    // Every differing part takes the municipality's value, including the parts whose found value
    // is empty, which are emptied. For example, a typed CAP "20100" against a found "20121"
    // becomes "20121".
    for (MunicipalityPart* part : typed) *part->value = part->found;
    return true;
}

bool IsSameTownName(std::string_view a, std::string_view b) {
    // Case, blanks and punctuation are ignored, but "+" is not.
    return MakeMunicipalitySearchKey(a) == MakeMunicipalitySearchKey(b);
}

// A blank code or town returns false without touching the shared state. Otherwise the name and the
// postal mode stay changed. The matches cover towns of that name in every province, so the CAP may
// be one of a same-named town elsewhere.
bool IsPostcodeOfTown(const std::string& town, const std::string& code) {
    const std::string wanted = core::TrimBlanks(code);
    if (wanted.empty() || core::TrimBlanks(town).empty()) return false;
    MunicipalityName = town;
    MunicipalityPostalCodes = true;
    if (!FindMunicipality()) return false;
    return std::any_of(MunicipalityMatches.begin(), MunicipalityMatches.end(),
                       [&](const MunicipalityRecord& r) { return core::TrimBlanks(r.CodeField()) == wanted; });
}

}  // namespace archives
