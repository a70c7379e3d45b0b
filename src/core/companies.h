#pragma once
// Several companies in one installation: the list "Aziende.Dat" and the parameters
// "ParamAziende.Dat" of the system folder, the default folder of each company's position, the
// creation of a new company's folder from the template "Archivi2", and the choice of a company (the
// switch itself belongs to the spine). The company windows live in core/ui and register themselves.
//
// The switch (app::SwitchCompany) keeps the files of CompanySettingsFiles as this workstation's copies in the
// company's folder (WorkstationCopyName: "BRndkey_01.DAT") and brings back the new company's (its copy, else its
// common file); the title, status bar and next start read the position and name saved in "ParamAziende.Dat". A
// company added with "Crea una nuova Azienda" gets its folder only when "Dati Azienda" is confirmed ("Annulla"
// leaves nothing); a folder at its place that no company works in is renamed aside ("Archivi_01 non usata <date>"),
// the user told.
#include <functional>
#include <string>
#include <vector>

#include "core/file_names.h"

namespace core {

// "ParamAziende.Dat" lines 1-5.
extern bool AskCompanyEachStart;
extern int CurrentCompanyIndex;
extern bool KeepCommonLetterhead;
extern bool KeepCommonCustomisation;
extern std::string CurrentCompanyName;

// Result of the company window.
extern std::string ChosenCompanyFolder;
// Results of the company entry window.
extern std::string EditedCompanyName;
extern std::string EditedCompanyFolder;
// "Nuova Azienda" was pressed in the company choice: the program goes on to create one.
extern bool CompanyCreationAsked;
extern bool EditedCompanyActive;

inline constexpr const char* kCompanyBlockMarker = "ScNfilVx9Ukj";
inline constexpr const char* kCompanyTemplateFolder = "Archivi2";

// One company of the list as the grid of the business settings shows it.
struct CompanyEntry {
    std::string name;
    std::string folder;   // empty: the default folder of its position
    std::string flag;     // "N" (any case, trimmed) means not active
};

std::string GetCompanyListPath();
std::string GetCompanyParamsPath();

// True when the trimmed, upper-cased flag is anything but "N".
bool IsCompanyFlagActive(const std::string& flag);

// Reads "Aziende.Dat" as it stands; false when it cannot be opened. Lines added before each marker
// by later versions are skipped. `damage`, when given, says why the file does not hold what a save wrote
// (empty when it does): the windows that save the list tell it and keep the file from their saves.
bool ReadCompanyList(std::vector<CompanyEntry>& companies, std::string* damage = nullptr);
// The list as this process last read or wrote it (read again when the system folder changes): for the
// lookups a build makes, which must not read the system folder each time. Only SaveCompanyList writes the
// list, and it renews this copy.
std::vector<CompanyEntry> KnownCompanyList();
// The three lists of the company window: active names, all names and their folders, in file order.
// Without a list (or with 0 companies) one company named after the first letterhead line.
void LoadCompanyList(std::vector<std::string>& activeNames, std::vector<std::string>& allNames,
                     std::vector<std::string>& folders);

// "ParamAziende.Dat": an empty file or one cut inside a line is told once and never saved over.
void LoadCompanyParams();
// True when saved. A failure is told, naming the file and the cause; the choices stay in memory for this run.
bool SaveCompanyParams();
// LoadCompanyParams, then AskCompanyEachStart.
bool AskCompanyAtStart();

// ".Archivi" for position 0 (or below), ".Archivi_" + at least two digits otherwise.
std::string CompanyDefaultFolder(int position);
// The name of a new company's folder under the data folder: "Archivi_" + at least two digits.
std::string CompanyFolderName(int position);

// The current company's position: CurrentCompanyIndex, or when 0 the number in characters 10-11
// of ServerFolder (".Archivi_03" gives 3); a position outside 0..count-1 gives 0.
int GuessCurrentCompanyPosition(int count);
// "Seleziona": the name is looked up in all names; when found, the current company and the chosen
// folder are set (the default folder of its position when blank) and the result is true.
bool SelectCompanyByName(const std::string& name, const std::vector<std::string>& allNames,
                         const std::vector<std::string>& folders);

// The company window ("Elenco Aziende"); false when closed without choosing. Nothing is saved.
bool ChooseCompany();
// The company entry window ("Dati Azienda"); true when confirmed, results in the Edited globals.
bool EditCompanyEntry(const std::string& name, const std::string& folder, bool active);
// Windows of the user interface, installed by `app::WireModules`; empty, ChooseCompany and EditCompanyEntry
// report the missing window and return false.
extern std::function<bool()> CompanyChoiceWindow;
extern std::function<bool(const std::string&, const std::string&, bool)> CompanyEntryWindow;

// Creates "Archivi_nn" under the data folder from the template "Archivi2" (with its "Xml" files) and
// what the installation brings for a company that the template lacks (its print models), the sub-folders
// "DocPdf", "Pdf", "Xml" and the new company's data file: its name and nothing of the company worked on
// (StartNewCompanyData); the company data in memory stay the current company's. A company of
// the list working in that folder keeps it untouched; a folder no company of the list works in (left by a
// company never created, or one taken off the list) is renamed aside, the user told, and a new one made.
// Nothing for a position of 0 or below. True when the folder was made with its data file.
bool CreateCompanyFolder(const std::string& name, int position);

// The companies of the list as the process knows it (KnownCompanyList) other than the one worked on (the
// server folder's), each with the folder it works in, resolved.
struct ListedCompany {
    std::string name;
    std::string folder;
};
std::vector<ListedCompany> OtherListedCompanies();
// The company of the list, other than the one worked on, whose e-invoice seller has this VAT number (its
// country blank counts as Italy), as its own data file in its folder states it; empty when none does.
std::string OtherCompanyWithSellerVat(const std::string& country, const std::string& number);
// The company of the list, other than the one worked on, whose clients pay into this IBAN (blanks and case
// aside), as its own data file states it; empty when none does.
std::string OtherCompanyWithIban(const std::string& iban);
// The company of the list, other than the one worked on, whose seller the company data in use still name
// (the same VAT number: a company an earlier version made as a copy of another keeps that one's until its own
// is typed). Empty when none does, or when the companies share their data on purpose ("Mantenere la stessa
// intestazione per i documenti").
std::string OtherCompanyOfCurrentSeller();
struct CompanyIdentity;
// The company of the list, other than the one worked on, that company data are of: its name in the list,
// or the name its own data file gives, is the data's (CompanyIdentity::Name); empty when none is.
std::string OtherCompanyOfIdentity(const CompanyIdentity& identity);

// The grid of the companies page (business settings): the list and the ask-at-start box.
// Rows as they will be written; FillCompanyRows gives one row for the single company when the list
// is empty (number "1", the first letterhead line).
std::vector<CompanyEntry> FillCompanyRows(bool& askEachStart);
// False (after "Azienda duplicata "...) at the first pair of equal names, trimmed and upper-cased.
// A warning only: callers go on.
bool CheckCompanyNamesUnique(const std::vector<CompanyEntry>& rows);
// Writes "Aziende.Dat" from the rows (after the duplicate warning); saves the parameters when the box
// changed. False when the file could not be written.
bool SaveCompanyList(const std::vector<CompanyEntry>& rows, bool askEachStart);

// Back to the initial state; tests call it.
void ResetCompanies();

}  // namespace core
