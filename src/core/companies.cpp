#include "core/companies.h"

#include <QDateTime>

#include <algorithm>
#include <filesystem>
#include <mutex>

#include "core/command_failure.h"
#include "core/company_data.h"
#include "core/file_names.h"
#include "core/folders.h"
#include "core/installation.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/param_files.h"
#include "core/paths.h"
#include "core/required_hooks.h"
#include "core/settings_save.h"
#include "core/text_lists.h"
#include "platform/cp1252.h"
#include "platform/file_find.h"
#include "platform/text_file.h"
#include "platform/whole_file.h"

namespace core {

bool AskCompanyEachStart = false;
int CurrentCompanyIndex = 0;
std::string CurrentCompanyName;
bool KeepCommonLetterhead = false;
bool KeepCommonCustomisation = false;
std::string ChosenCompanyFolder;
std::string EditedCompanyName;
std::string EditedCompanyFolder;
bool CompanyCreationAsked = false;
bool EditedCompanyActive = true;
std::function<bool()> CompanyChoiceWindow;
std::function<bool(const std::string&, const std::string&, bool)> CompanyEntryWindow;

namespace {

// The list as last read or written, for KnownCompanyList; `sysFolder` empty: not read yet.
struct KnownList {
    std::mutex lock;
    std::string sysFolder;
    std::vector<CompanyEntry> companies;
};
KnownList& Known() {
    static KnownList known;
    return known;
}
void ForgetKnownList() {
    KnownList& known = Known();
    const std::lock_guard<std::mutex> hold(known.lock);
    known.sysFolder.clear();
    known.companies.clear();
}

// Lines after the third of a company that a reader skips while looking for the marker.
constexpr int kMaxSkippedLines = 1001;
constexpr int kEmptyLinesPerCompany = 20;

// A file of the system folder, found whatever the case of its name (lists written on Windows).
std::string SystemFilePath(const char* name) {
    return platform::FindPathCaseInsensitive(BuildSystemFolderPath(name));
}

std::string FirstLetterhead() { return CompanyHeaderLines[1]; }

bool ReadBool(const std::string& line) { return TextToIntOrWarn(TrimBlanks(line)) > 0; }

// Copies the plain files of one folder into another (no sub-folders), creating the target.
void CopyFilesOfFolder(const std::string& source, const std::string& target) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path from(platform::NativePath(ResolveFolder(source)));
    const fs::path to(platform::NativePath(ResolveFolder(target)));
    (void)platform::MakeFolder(to.string());
    if (!fs::is_directory(from, ec)) return;
    for (const auto& entry : fs::directory_iterator(from, ec)) {
        if (!entry.is_regular_file(ec)) continue;
        CopyFileInBlocks(entry.path().string(), (to / entry.path().filename()).string());
    }
}

// Whether a company of the list as saved works in the folder (its own, or its position's default).
bool FolderOfListedCompany(const std::string& folder) {
    std::vector<CompanyEntry> companies;
    ReadCompanyList(companies);
    const std::string wanted = platform::NativePath(AddTrailingBackslash(ResolveFolder(folder)));
    for (size_t i = 0; i < companies.size(); ++i) {
        const std::string own = IsBlank(companies[i].folder) ? CompanyDefaultFolder(int(i)) : companies[i].folder;
        if (platform::NativePath(AddTrailingBackslash(ResolveFolder(own))) == wanted) return true;
    }
    return false;
}

// A new company's folder that already exists belongs to no company of the list: what an earlier version
// left when a new company was cancelled, or a company taken off the list. A new company never starts from
// it (its letterhead, its archives); it is kept, renamed, and the user told where. False (reported) when
// it cannot be moved: nothing is created over it.
bool MoveLeftoverFolderAside(const std::string& folder) {
    namespace fs = std::filesystem;
    std::string from = TrimBlanks(folder);
    while (!from.empty() && IsPathSeparator(from.back())) from.pop_back();
    const std::string aside =
        from + " non usata " + platform::FromQt(QDateTime::currentDateTime().toString("dd-MM-yyyy hh.mm.ss"));
    std::error_code ec;
    fs::rename(fs::path(platform::NativePath(from)), fs::path(platform::NativePath(aside)), ec);
    if (ec) {
        ReportError("La cartella " + from + " esiste gi\xE0 e non appartiene ad alcuna azienda; non si riesce a " +
                    "spostarla: la nuova azienda non \xE8 stata creata.");
        return false;
    }
    (void)platform::SyncFolder(GetFolderOfPath(from));
    ShowInfo("La cartella " + from + " esisteva gi\xE0 senza appartenere ad alcuna azienda: \xE8 stata " +
             "conservata come " + aside + " e la nuova azienda parte da una cartella nuova.");
    return true;
}

}  // namespace

std::string GetCompanyListPath() { return SystemFilePath(kCompanyListFile); }
std::string GetCompanyParamsPath() { return SystemFilePath(kCompanyParamsFile); }

bool IsCompanyFlagActive(const std::string& flag) { return TrimUpper(flag) != "N"; }

bool ReadCompanyList(std::vector<CompanyEntry>& companies, std::string* damage) {
    companies.clear();
    if (damage) damage->clear();
    platform::TextReader file;
    if (!file.Open(GetCompanyListPath())) return false;
    std::string line;
    file.ReadLine(line);
    const int count = std::max(0, TextToIntOrWarn(TrimBlanks(line)));
    int closed = 0;
    for (int i = 0; i < count && !file.AtEnd(); ++i) {
        CompanyEntry entry;
        file.ReadLine(entry.name);
        file.ReadLine(entry.folder);
        file.ReadLine(entry.flag);
        entry.name = CleanText(entry.name);
        entry.folder = CleanText(entry.folder);
        for (int skipped = 0; skipped < kMaxSkippedLines && file.ReadLine(line); ++skipped) {
            if (TrimBlanks(line) == kCompanyBlockMarker) {
                ++closed;
                break;
            }
        }
        companies.push_back(std::move(entry));
    }
    // Every save writes the count and each company's block closed by its marker: a file that holds less was
    // cut, and the companies it lacks are not known.
    if (damage) {
        if (!file.IsPlainText()) *damage = "non contiene testo leggibile";
        else if (file.Lines().empty()) *damage = "\xE8 vuoto";
        else if (!file.EndsWithLineEnd())
            *damage = "termina a met\xE0 della riga " + std::to_string(file.Lines().size());
        else if (closed < count) *damage = "termina prima della fine della lista";
    }
    return true;
}

namespace {

// The list read for a window that saves it: one that does not hold what a save wrote is told once, and no save
// of the companies read from it replaces it while it stays as it is.
void ReadCompanyListForSaving(std::vector<CompanyEntry>& companies) {
    std::string damage;
    ReadCompanyList(companies, &damage);
    if (damage.empty()) return;
    const std::string onDisk = platform::FindPathCaseInsensitive(GetCompanyListPath());
    const bool told = !DamagedFileRefused(onDisk).Ok();
    KeepDamagedFileFromSaves(onDisk);
    if (!told)
        ShowWarning("Il file delle aziende \"" + onDisk + "\" \xE8 danneggiato (" + damage +
                    "): si usano le aziende che contiene, e non viene sostituito finch\xE9 non \xE8 ripristinato.");
}

}  // namespace

std::vector<CompanyEntry> KnownCompanyList() {
    KnownList& known = Known();
    const std::lock_guard<std::mutex> hold(known.lock);
    if (known.sysFolder.empty() || known.sysFolder != SysFolder) {
        ReadCompanyList(known.companies);
        known.sysFolder = SysFolder;
    }
    return known.companies;
}

void LoadCompanyList(std::vector<std::string>& activeNames, std::vector<std::string>& allNames,
                     std::vector<std::string>& folders) {
    activeNames.clear();
    allNames.clear();
    folders.clear();
    std::vector<CompanyEntry> companies;
    ReadCompanyListForSaving(companies);
    for (const CompanyEntry& c : companies) {
        allNames.push_back(c.name);
        folders.push_back(c.folder);
        if (IsCompanyFlagActive(c.flag)) activeNames.push_back(c.name);
    }
    if (companies.empty()) {
        allNames.push_back(FirstLetterhead());
        activeNames.push_back(FirstLetterhead());
        folders.emplace_back();
    }
}

namespace {
// Every save writes the five lines: an empty file, or one cut inside a line, is told once and kept from the saves
// of the values used in its place (OpenParameterFile).
const SettingsShape kCompanyParamsShape{.check = [](const std::vector<std::string>&, int& expected, int& firstBad) {
    expected = 5;
    firstBad = 0;
}};
}  // namespace

void LoadCompanyParams() {
    AskCompanyEachStart = false;
    CurrentCompanyIndex = 0;
    KeepCommonLetterhead = false;
    KeepCommonCustomisation = false;
    CurrentCompanyName.clear();
    platform::TextReader file;
    bool whole = false;
    if (!OpenParameterFile(file, whole, GetCompanyParamsPath(), false, &kCompanyParamsShape)) return;
    std::vector<std::string> lines = file.Lines();
    file.Close();
    lines.resize(std::max<size_t>(lines.size(), 5));
    AskCompanyEachStart = ReadBool(lines[0]);
    CurrentCompanyIndex = TextToIntOrWarn(TrimBlanks(lines[1]));
    KeepCommonLetterhead = ReadBool(lines[2]);
    KeepCommonCustomisation = ReadBool(lines[3]);
    CurrentCompanyName = CleanText(lines[4]);
}

namespace {
// A file of the companies written whole; a failure is told with the file and the cause (once, by the command
// that saves, when there is one).
bool SaveCompanyLines(const std::string& path, const std::vector<std::string>& lines, const std::string& what) {
    return SaveSettingsText(path, JoinSettingsLines(lines), what);
}

bool WriteCompanyParams(bool askEachStart) {
    const std::vector<std::string> lines = {askEachStart ? "1" : "0", std::to_string(CurrentCompanyIndex),
                                            KeepCommonLetterhead ? "1" : "0", KeepCommonCustomisation ? "1" : "0",
                                            CleanText(CurrentCompanyName)};
    return SaveCompanyLines(GetCompanyParamsPath(), lines, "Nel salvataggio parametri Aziende");
}
}  // namespace

bool SaveCompanyParams() {
    // A failure is told; the choices stay in memory for this run only, as the user sees.
    return WriteCompanyParams(AskCompanyEachStart);
}

bool AskCompanyAtStart() {
    LoadCompanyParams();
    return AskCompanyEachStart;
}

std::string CompanyFolderName(int position) { return "Archivi_" + IntToPlainTextLeadingZero(position); }

std::string CompanyDefaultFolder(int position) {
    if (position <= 0) return ".Archivi";
    return "." + CompanyFolderName(position);
}

int GuessCurrentCompanyPosition(int count) {
    int position = CurrentCompanyIndex;
    if (position <= 0) {
        // ".Archivi_" is 9 characters: the number follows. All its digits are read, so that
        // positions from 100 on are found as well.
        const std::string server = TrimBlanks(ServerFolder);
        std::string digits = server.size() > 9 ? TakeLeadingDigits(server.substr(9)) : std::string();
        position = digits.empty() ? 0 : TextToIntDef(digits);
    }
    if (position < 0 || position >= count) position = 0;
    return position;
}

bool SelectCompanyByName(const std::string& name, const std::vector<std::string>& allNames,
                         const std::vector<std::string>& folders) {
    if (IsBlank(name)) return false;
    const auto it = std::find(allNames.begin(), allNames.end(), name);
    if (it == allNames.end()) return false;
    const int position = static_cast<int>(it - allNames.begin());
    CurrentCompanyIndex = position;
    CurrentCompanyName = name;
    const std::string folder = position < static_cast<int>(folders.size()) ? folders[position] : std::string();
    ChosenCompanyFolder = IsBlank(folder) ? CompanyDefaultFolder(position) : folder;
    return true;
}

bool ChooseCompany() { return CallRequiredHook(CompanyChoiceWindow, "core::CompanyChoiceWindow"); }

bool EditCompanyEntry(const std::string& name, const std::string& folder, bool active) {
    return CallRequiredHook(CompanyEntryWindow, "core::CompanyEntryWindow", name, folder, active);
}

bool CreateCompanyFolder(const std::string& name, int position) {
    if (position <= 0) return false;
    const std::string folder = AddTrailingBackslash(BuildDataFolderPath(CompanyFolderName(position)));
    ShowWait("Creo " + folder);
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path native(platform::NativePath(folder));
    if (fs::exists(native, ec) && !FolderOfListedCompany(folder) && !MoveLeftoverFolderAside(folder)) {
        HideWait();
        return false;
    }
    bool created = false;
    if (!fs::exists(native, ec) && platform::MakeFolder(native.string())) {
        for (const char* sub : {"DocPdf", "Pdf", "Xml"}) (void)platform::MakeFolder((native / sub).string());
        const std::string templateFolder = AddTrailingBackslash(BuildDataFolderPath(kCompanyTemplateFolder));
        CopyFilesOfFolder(templateFolder + "Xml/", folder + "Xml/");
        CopyFilesOfFolder(templateFolder, folder);
        // What the template lacks comes from the installation, as for the first company: without its print
        // models a new company could print nothing.
        (void)LayDownShippedCompanyFiles(folder);
        LoadCompanyData(false);
        // Only the new folder's own company data file is written, with the new company's name and nothing
        // that says who the current company is: a copy would send the new company's first e-invoices and
        // pages out under the other's VAT number and bank account. The current company's files (its shared
        // copy included) are left as they are, and its data in memory read back from them.
        StartNewCompanyData(name);
        created = WriteCompanyDataFile(folder + kCompanyDataFile, true);
        LoadCompanyData(true);
    }
    HideWait();
    return created;
}

std::vector<ListedCompany> OtherListedCompanies() {
    const std::vector<CompanyEntry> companies = KnownCompanyList();
    std::vector<ListedCompany> others;
    if (companies.size() < 2) return others;
    const auto folderKey = [](const std::string& folder) {
        return platform::NativePath(AddTrailingBackslash(ResolveFolder(TrimBlanks(folder))));
    };
    const std::string own = folderKey(ServerFolder);
    for (size_t i = 0; i < companies.size(); ++i) {
        const std::string folder = IsBlank(companies[i].folder) ? CompanyDefaultFolder(int(i)) : companies[i].folder;
        if (folderKey(folder) == own) continue;
        others.push_back({companies[i].name, ResolveFolder(TrimBlanks(folder))});
    }
    return others;
}

namespace {

// The company data a company's folder keeps: its shared copy in multi-workstation mode (which stands over
// the rest), else this workstation's copy or the company's own file.
CompanyIdentity IdentityOfFolder(const std::string& folder) {
    CompanyIdentity identity;
    const std::string shared = platform::FindPathCaseInsensitive(BuildPath(folder, kSharedCompanyDataFile));
    if (MultiWorkstationEnabled && ReadCompanyIdentity(shared, false, identity)) return identity;
    std::string own = platform::FindPathCaseInsensitive(BuildPath(folder, WorkstationCopyName(kCompanyDataFile)));
    if (!platform::FileExists(own)) own = platform::FindPathCaseInsensitive(BuildPath(folder, kCompanyDataFile));
    (void)ReadCompanyIdentity(own, true, identity);
    return identity;
}

}  // namespace

std::string OtherCompanyWithSellerVat(const std::string& country, const std::string& number) {
    const std::string wanted = CompanyIdentity{{}, {}, country, number, {}}.VatKey();
    if (wanted.empty()) return {};
    for (const ListedCompany& other : OtherListedCompanies())
        if (IdentityOfFolder(other.folder).VatKey() == wanted) return other.name;
    return {};
}

std::string OtherCompanyWithIban(const std::string& iban) {
    const std::string wanted = UpperText(RemoveSpaces(iban));
    if (wanted.empty()) return {};
    for (const ListedCompany& other : OtherListedCompanies())
        if (IdentityOfFolder(other.folder).iban == wanted) return other.name;
    return {};
}

std::string OtherCompanyOfCurrentSeller() {
    if (KeepCommonLetterhead) return {};
    return OtherCompanyWithSellerVat(SellerVatCountry, SellerVatNumber);
}

std::string OtherCompanyOfIdentity(const CompanyIdentity& identity) {
    const std::string wanted = TrimUpper(identity.Name());
    if (wanted.empty()) return {};
    for (const ListedCompany& other : OtherListedCompanies())
        if (TrimUpper(other.name) == wanted || TrimUpper(IdentityOfFolder(other.folder).Name()) == wanted)
            return other.name;
    return {};
}

std::vector<CompanyEntry> FillCompanyRows(bool& askEachStart) {
    LoadCompanyParams();
    askEachStart = AskCompanyEachStart;
    std::vector<CompanyEntry> rows;
    ReadCompanyListForSaving(rows);
    if (rows.empty()) rows.push_back({FirstLetterhead(), "", ""});
    return rows;
}

bool CheckCompanyNamesUnique(const std::vector<CompanyEntry>& rows) {
    for (size_t i = 0; i < rows.size(); ++i) {
        const std::string a = TrimUpper(rows[i].name);
        if (a.empty()) continue;
        for (size_t j = i + 1; j < rows.size(); ++j) {
            if (a == TrimUpper(rows[j].name)) {
                ReportError("Azienda duplicata \"" + rows[i].name + "\"");
                return false;
            }
        }
    }
    return true;
}

bool SaveCompanyList(const std::vector<CompanyEntry>& rows, bool askEachStart) {
    CheckCompanyNamesUnique(rows);
    std::vector<std::string> lines;
    lines.push_back(std::to_string(rows.size()));
    for (const CompanyEntry& c : rows) {
        lines.push_back(CleanText(c.name));
        lines.push_back(CleanText(c.folder));
        lines.push_back(CleanText(c.flag));
        for (int i = 0; i < kEmptyLinesPerCompany; ++i) lines.emplace_back();
        lines.emplace_back(kCompanyBlockMarker);
    }
    // The list and the choice to ask for a company at each start: both or neither.
    SettingsSave save;
    const bool ok = SaveCompanyLines(GetCompanyListPath(), lines, "Nel salvataggio della lista delle Aziende") &&
                    (askEachStart == AskCompanyEachStart || WriteCompanyParams(askEachStart)) && save.Commit();
    ForgetKnownList();
    if (ok) AskCompanyEachStart = askEachStart;
    return ok;
}

void ResetCompanies() {
    ForgetKnownList();
    AskCompanyEachStart = false;
    CurrentCompanyIndex = 0;
    KeepCommonLetterhead = false;
    KeepCommonCustomisation = false;
    CurrentCompanyName.clear();
    ChosenCompanyFolder.clear();
    EditedCompanyName.clear();
    EditedCompanyFolder.clear();
    EditedCompanyActive = true;
    CompanyCreationAsked = false;
    CompanyChoiceWindow = nullptr;
    CompanyEntryWindow = nullptr;
}

}  // namespace core
