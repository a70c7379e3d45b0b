#include "core/command_failure.h"
#include "core/company_data.h"

#include <algorithm>
#include <vector>

#include "core/file_names.h"
#include "core/folders.h"
#include "core/messages.h"
#include "core/param_files.h"
#include "core/paths.h"
#include "platform/file_find.h"
#include "core/settings_lines.h"
#include "core/settings_save.h"
#include "core/system_settings.h"
#include "core/number_text.h"
#include "core/text_lists.h"
#include "platform/text_file.h"

namespace core {

bool CompanyDataReadOk = false;
bool SharedCompanyDataReadOk = false;
std::array<std::string, 9> CompanyHeaderLines;
int MaxWorkstations;
bool MultiWorkstationEnabled;
int TransmissionFormat;
int SellerLiquidationState;
int SellerFiscalRegime;
int SellerShareholders;
bool SellerInReaRegister;
bool SellerNonResident;
bool SellerHasRepresentative;
bool SellerIsPerson;
bool RepresentativeIsPerson;
bool ShowCompanyMasterDataPanel;
bool ShowCompanyExtraPanel;
std::string SellerProfessionalRegister;
std::string SellerPostcode;
std::string SellerEstablishmentPostcode;
std::string SellerShareCapital;
std::string SellerTown;
std::string SellerEstablishmentTown;
std::string SellerFiscalCode;
std::string RepresentativeFiscalCode;
std::string SellerSurname;
std::string RepresentativeSurname;
std::string SellerRegisterDate;
std::string TransmitterEmail;
std::string SellerEmail;
std::string SellerEoriCode;
std::string RepresentativeEoriCode;
std::string SellerFax;
std::string SellerAddress;
std::string SellerEstablishmentAddress;
std::string TransmitterCountry;
std::string SellerVatCountry;
std::string RepresentativeVatCountry;
std::string SellerNation;
std::string SellerEstablishmentNation;
std::string SellerFirstName;
std::string RepresentativeFirstName;
std::string SellerRegisterNumber;
std::string SellerStreetNumber;
std::string SellerEstablishmentStreetNumber;
std::string SellerReaNumber;
std::string TransmitterTaxId;
std::string SellerVatNumber;
std::string RepresentativeVatNumber;
std::string SellerProvince;
std::string SellerRegisterProvince;
std::string SellerEstablishmentProvince;
std::string SellerName;
std::string RepresentativeName;
std::string SellerAdministrationReference;
std::string TransmitterPhone;
std::string SellerPhone;
std::string SellerTitle;
std::string RepresentativeTitle;
std::string SellerReaOffice;
std::string SellerBankName;
std::string SellerIban;

namespace {

// Lines 37-92: the business part, the same in both copies.
void BusinessLayout(SettingsLines& l) {
    l.Int(TransmissionFormat, 0);                      // 37
    l.Int(SellerLiquidationState, 0);
    l.Int(SellerFiscalRegime, 0);
    l.Int(SellerShareholders, 0);                      // 40
    l.Bool(SellerInReaRegister, false);
    l.Bool(SellerNonResident, false);
    l.Bool(SellerHasRepresentative, false);
    l.Bool(SellerIsPerson, false);
    l.Bool(RepresentativeIsPerson, false);             // 45
    l.Bool(ShowCompanyMasterDataPanel, true);
    l.Bool(ShowCompanyExtraPanel, false);
    for (std::string* text : {&SellerProfessionalRegister, &SellerPostcode, &SellerEstablishmentPostcode,   // 48-50
                              &SellerShareCapital, &SellerTown, &SellerEstablishmentTown, &SellerFiscalCode,
                              &RepresentativeFiscalCode, &SellerSurname, &RepresentativeSurname,     // 55-57
                              &SellerRegisterDate, &TransmitterEmail, &SellerEmail, &SellerEoriCode, // 58-61
                              &RepresentativeEoriCode, &SellerFax, &SellerAddress, &SellerEstablishmentAddress,
                              &TransmitterCountry, &SellerVatCountry, &RepresentativeVatCountry,     // 66-68
                              &SellerNation, &SellerEstablishmentNation, &SellerFirstName,           // 69-71
                              &RepresentativeFirstName, &SellerRegisterNumber, &SellerStreetNumber,  // 72-74
                              &SellerEstablishmentStreetNumber, &SellerReaNumber, &TransmitterTaxId, // 75-77
                              &SellerVatNumber, &RepresentativeVatNumber, &SellerProvince,           // 78-80
                              &SellerRegisterProvince, &SellerEstablishmentProvince, &SellerName,    // 81-83
                              &RepresentativeName, &SellerAdministrationReference, &TransmitterPhone,  // 84-86
                              &SellerPhone, &SellerTitle, &RepresentativeTitle, &SellerReaOffice}) {   // 87-90
        l.Text(*text, "");
    }
    l.Text(SellerBankName, "");  // 91
    l.Text(SellerIban, "");      // 92
}

void CompanyDataLayout(SettingsLines& l, bool withWorkstationPart) {
    if (withWorkstationPart) l.Ignored();              // 1
    for (int i = 1; i <= 8; ++i) l.Text(CompanyHeaderLines[i], "");  // 2-9
    if (withWorkstationPart) {
        l.Ignored();                                   // 10
        l.Ignored();
        l.Int(MaxWorkstations, 1);                     // 12
        l.Bool(MultiWorkstationEnabled, false);
        for (int line = 14; line <= 36; ++line) l.Ignored();
    }
    BusinessLayout(l);
}

// Files written before the bank account had its lines end after line 90 (the shared copy after 62);
// lines 12 and 13 say whether this workstation works with others (a copy taken never switches it off, so
// the question need not name them).
const SettingsShape kCompanyDataShape{[](SettingsLines& l) { CompanyDataLayout(l, true); }, {90}, {{12, ""}, {13, ""}}};
const SettingsShape kSharedCompanyDataShape{[](SettingsLines& l) { CompanyDataLayout(l, false); }, {62}, {}};

}  // namespace

void ResetCompanyData() {
    SettingsLines defaults;
    CompanyDataLayout(defaults, true);
    CompanyDataReadOk = SharedCompanyDataReadOk = false;
}

void StartNewCompanyData(const std::string& name) {
    const int maxWorkstations = MaxWorkstations;
    const bool multiWorkstation = MultiWorkstationEnabled;
    const bool masterPanel = ShowCompanyMasterDataPanel;
    const bool extraPanel = ShowCompanyExtraPanel;
    const bool readOk = CompanyDataReadOk;
    const bool sharedReadOk = SharedCompanyDataReadOk;
    ResetCompanyData();
    MaxWorkstations = maxWorkstations;
    MultiWorkstationEnabled = multiWorkstation;
    ShowCompanyMasterDataPanel = masterPanel;
    ShowCompanyExtraPanel = extraPanel;
    // Whether this company's own files were read whole is not the new company's to change.
    CompanyDataReadOk = readOk;
    SharedCompanyDataReadOk = sharedReadOk;
    CompanyHeaderLines[1] = name;
}

namespace {
// The globals have no initial values of their own: they start from the defaults above, as after a reset.
[[maybe_unused]] const bool kCompanyDefaultsAssigned = (ResetCompanyData(), true);
}  // namespace

std::string GetCompanyDataFilePath() { return BuildDataFolderPath(kCompanyDataFile); }

std::string GetSharedCompanyDataFilePath() { return BuildPath(ArchivesFolder, kSharedCompanyDataFile); }

namespace {
// Whether the file at `path` was read whole, for the two copies the program reads itself: only a whole
// file becomes a safety copy.
bool* ReadWholeFlagOf(const std::string& path) {
    const std::string native = platform::NativePath(path);
    if (native == platform::NativePath(GetCompanyDataFilePath())) return &CompanyDataReadOk;
    if (native == platform::NativePath(GetSharedCompanyDataFilePath())) return &SharedCompanyDataReadOk;
    return nullptr;
}
}  // namespace

bool WriteCompanyDataFile(const std::string& path, bool withWorkstationPart) {
    // The safety copies of the other settings files (".Old", ".Sv0".."Sv9"), made only from a file that
    // was read whole: a damaged file never replaces a sound copy.
    const bool* readWhole = ReadWholeFlagOf(path);
    const SettingsShape* shape = withWorkstationPart ? &kCompanyDataShape : &kSharedCompanyDataShape;
    std::string text;
    {
        SettingsLines lines(text, ZeroStyle::Digit);
        CompanyDataLayout(lines, withWorkstationPart);
    }
    if (!SaveParameterText(path, text, readWhole && *readWhole, shape, "Dati aziendali non salvati")) return false;
    if (bool* flag = ReadWholeFlagOf(path)) *flag = true;  // the file is whole now
    return true;
}

bool SaveCompanyDataFile() {
    // Both copies or neither.
    SettingsSave save;
    if (!WriteCompanyDataFile(GetCompanyDataFilePath(), true)) return false;
    if (MultiWorkstationEnabled && !WriteCompanyDataFile(GetSharedCompanyDataFilePath(), false)) return false;
    return save.Commit();
}

bool SaveCompanyWorkstationPart() {
    const std::string path = GetCompanyDataFilePath();
    SettingsSave save;
    return WriteCompanyDataFile(path, true) && KeepWholeSafetyCopy(path, &kCompanyDataShape, "Dati aziendali non salvati") &&
           save.Commit();
}

bool LoadCompanyDataFile(const std::string& path, bool withWorkstationPart) {
    platform::TextReader reader;
    bool* readWhole = ReadWholeFlagOf(path);
    bool whole = false;
    // A damaged file (zeros, foreign bytes) is said so and its newest whole safety copy offered, as for
    // the other settings files.
    if (!OpenParameterFile(reader, whole, path, false, withWorkstationPart ? &kCompanyDataShape : &kSharedCompanyDataShape)) {
        if (readWhole) *readWhole = false;
        return false;
    }
    if (readWhole) *readWhole = whole;
    // A file written before the bank account had its lines has none: the account of the data read before
    // (another company's) must not stay on this one's invoices.
    SellerBankName.clear();
    SellerIban.clear();
    SettingsLines lines(reader, ZeroStyle::Digit);
    CompanyDataLayout(lines, withWorkstationPart);
    reader.Close();
    if (withWorkstationPart) MaxWorkstations = std::clamp(MaxWorkstations, 1, 10);
    // A file that did not read whole was named with its fault already.
    if (whole) ReportSettingsNumberError(lines.NumberError(), path);
    return true;
}

std::string CompanyDataFileDamage(const std::string& path, bool withWorkstationPart) {
    return SettingsFileDamage(path, withWorkstationPart ? &kCompanyDataShape : &kSharedCompanyDataShape);
}

bool CompanyDataFileDamaged() { return !CompanyDataReadOk && FileExistsAt(GetCompanyDataFilePath()); }

void LoadCompanyData(bool includeShared) {
    const bool multiBefore = MultiWorkstationEnabled;
    const int maxBefore = MaxWorkstations;
    const bool copyBefore = SafetyCopyTakenFor(GetCompanyDataFilePath());
    for (std::string& line : CompanyHeaderLines) line.clear();
    MultiWorkstationEnabled = false;
    MaxWorkstations = 1;
    LoadCompanyDataFile(GetCompanyDataFilePath(), true);
    if (CompanyDataFileDamaged()) {
        // What a damaged file seems to say is no set-up: the workstation keeps the one it had.
        MultiWorkstationEnabled = multiBefore;
        MaxWorkstations = std::clamp(maxBefore, 1, 10);
    } else if (!copyBefore && SafetyCopyTakenFor(GetCompanyDataFilePath()) && multiBefore && !MultiWorkstationEnabled) {
        // A safety copy taken in place of a damaged file may be older than the set-up (the copy a save
        // made when multi-workstation mode was switched on holds the mode before): it never switches the
        // mode off.
        MultiWorkstationEnabled = true;
        MaxWorkstations = std::clamp(maxBefore, 1, 10);
    }
    if (includeShared && MultiWorkstationEnabled) LoadCompanyDataFile(GetSharedCompanyDataFilePath(), false);
}

std::string SellerDisplayName() {
    if (SellerIsPerson) return TrimBlanks(TrimBlanks(SellerFirstName) + " " + TrimBlanks(SellerSurname));
    return TrimBlanks(SellerName);
}

std::string CompanyIdentity::Name() const { return IsBlank(letterhead) ? TrimBlanks(seller) : TrimBlanks(letterhead); }

std::string CompanyIdentity::VatKey() const {
    const std::string bare = UpperText(RemoveSpaces(vatNumber));
    if (bare.empty()) return {};
    const std::string nation = UpperText(RemoveSpaces(vatCountry));
    return (nation.empty() ? std::string("IT") : nation) + bare;
}

bool ReadCompanyIdentity(const std::string& path, bool withWorkstationPart, CompanyIdentity& identity) {
    identity = {};
    std::vector<std::string> lines;
    if (!platform::FileExists(path) || !platform::ReadTextLines(path, lines)) return false;
    // Line n of the main layout; the shared one starts at the letterhead (line 2) and leaves out 10-36.
    const auto line = [&](int n) -> std::string {
        const int index = withWorkstationPart ? n - 1 : (n <= 9 ? n - 2 : n - 29);
        return index >= 0 && size_t(index) < lines.size() ? CleanText(lines[size_t(index)]) : std::string();
    };
    if (lines.size() < size_t(withWorkstationPart ? 83 : 55)) return false;
    identity.letterhead = TrimBlanks(line(2));
    const bool person = TextToIntDef(TrimBlanks(line(44))) > 0;
    identity.seller = person ? TrimBlanks(TrimBlanks(line(71)) + " " + TrimBlanks(line(56))) : TrimBlanks(line(83));
    identity.vatCountry = TrimBlanks(line(67));
    identity.vatNumber = TrimBlanks(line(78));
    identity.iban = UpperText(RemoveSpaces(line(92)));  // empty in a file written before the account had lines
    return true;
}

CompanyIdentity CurrentCompanyIdentity() {
    return {TrimBlanks(CompanyHeaderLines[1]), SellerDisplayName(), TrimBlanks(SellerVatCountry),
            TrimBlanks(SellerVatNumber), UpperText(RemoveSpaces(SellerIban))};
}

bool SellerDataMissing() { return SellerDisplayName().empty() || IsBlank(SellerVatNumber); }

std::array<std::string, 9> LetterheadLines() {
    if (std::any_of(CompanyHeaderLines.begin() + 2, CompanyHeaderLines.end(),
                    [](const std::string& line) { return !IsBlank(line); }))
        return CompanyHeaderLines;
    // Parts that are blank leave no separator behind.
    auto join = [](std::initializer_list<std::string> parts, const std::string& separator) {
        std::string text;
        for (const std::string& part : parts) {
            const std::string t = TrimBlanks(part);
            if (t.empty()) continue;
            if (!text.empty()) text += separator;
            text += t;
        }
        return text;
    };
    const std::string province = IsBlank(SellerProvince) ? "" : "(" + TrimBlanks(SellerProvince) + ")";
    const std::string vat = IsBlank(SellerVatNumber) ? "" : "P.IVA " + TrimBlanks(SellerVatNumber);
    const bool sameCode = TrimBlanks(SellerFiscalCode) == TrimBlanks(SellerVatNumber);
    const std::string fiscal = IsBlank(SellerFiscalCode) || sameCode ? "" : "C.F. " + TrimBlanks(SellerFiscalCode);
    const std::string phone = IsBlank(SellerPhone) ? "" : "Tel. " + TrimBlanks(SellerPhone);
    const std::string mail = IsBlank(SellerEmail) ? "" : "Email " + TrimBlanks(SellerEmail);
    // The first line alone is the business's name (a new company gets it so): the rest is the seller's.
    const std::string name = IsBlank(CompanyHeaderLines[1]) ? SellerDisplayName() : CompanyHeaderLines[1];
    const std::vector<std::string> lines = {name,
                                            join({SellerAddress, SellerStreetNumber}, ", "),
                                            join({SellerPostcode, SellerTown, province}, " "),
                                            join({vat, fiscal}, " - "),
                                            join({phone, mail}, " - ")};
    std::array<std::string, 9> result;
    size_t next = 1;
    for (const std::string& line : lines)
        if (!line.empty()) result[next++] = line;
    return result;
}

}  // namespace core
