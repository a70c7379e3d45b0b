#pragma once
// Company data: the eight letterhead lines, the seller, transmitter and fiscal-representative data of
// the e-invoices, the seller's bank account and the two multi-workstation settings, kept in "BRndkey.DAT"
// of the data folder (92 lines). In multi-workstation mode "BRndkey_Multi.DAT" of the archives folder
// holds lines 2-9 and 37-92 (64 lines), shared by every workstation and overriding the local values. The
// comment after each global gives its line in BRndkey.DAT. The bank account (lines 91-92) came after the
// other lines: a file written before has 90 lines and reads as no account, and a reader of 90 lines
// leaves the last two alone.
//
// A company file that does not read whole is told and its newest whole safety copy offered ("BRndkey.Old",
// ".Sv0"..".Sv9", param_files.h); neither a damaged file nor a copy taken in its place switches multi-workstation
// mode off: at start on a folder that holds a slot file the workstation goes on in that mode
// (app::KeepSharingDespiteDamagedCompanyFile). A workstation of several writes its own company file only at its
// set-up (SaveCompanyWorkstationPart, which also leaves a ".Old" copy when it has none whole). The bank and IBAN
// (SellerBankName, SellerIban, also in the shared copy) are typed once in "Dati Azienda" and taken by every
// bank-transfer payment row whose bank and IBAN are empty (einvoice::FillSellerAccount); loading a file forgets the
// account read before. A new company starts with its name only (StartNewCompanyData): its seller is typed, never
// copied from the company worked on.
#include <array>
#include <string>

namespace core {

constexpr int kCompanyDataLines = 92;
constexpr int kSharedCompanyDataLines = 64;

// Whether the main copy (BRndkey.DAT) and the shared copy were read whole at their last reading: only a
// whole file is the source of a safety copy.
extern bool CompanyDataReadOk;
extern bool SharedCompanyDataReadOk;

extern std::array<std::string, 9> CompanyHeaderLines;  // 2-9: entries 1..8 (0 unused)
extern int MaxWorkstations;                 // 12: 1, clamped to 1..10 when read
extern bool MultiWorkstationEnabled;        // 13

extern int TransmissionFormat;              // 37 (combo index)
extern int SellerLiquidationState;          // 38 (combo index: 0 LS, 1 LN)
extern int SellerFiscalRegime;              // 39 (combo index 0..18)
extern int SellerShareholders;              // 40 (combo index: 0 SU, 1 SM, 2 empty)
extern bool SellerInReaRegister;            // 41
extern bool SellerNonResident;              // 42
extern bool SellerHasRepresentative;        // 43
extern bool SellerIsPerson;                 // 44
extern bool RepresentativeIsPerson;         // 45
// Also kept, inverted, in the last values (tbultima.dat lines 469 and 470).
extern bool ShowCompanyMasterDataPanel;     // 46: true
extern bool ShowCompanyExtraPanel;          // 47
extern std::string SellerProfessionalRegister;       // 48
extern std::string SellerPostcode;                   // 49
extern std::string SellerEstablishmentPostcode;      // 50
extern std::string SellerShareCapital;               // 51
extern std::string SellerTown;                       // 52
extern std::string SellerEstablishmentTown;          // 53
extern std::string SellerFiscalCode;                 // 54
extern std::string RepresentativeFiscalCode;         // 55
extern std::string SellerSurname;                    // 56
extern std::string RepresentativeSurname;            // 57
extern std::string SellerRegisterDate;               // 58
extern std::string TransmitterEmail;                 // 59
extern std::string SellerEmail;                      // 60
extern std::string SellerEoriCode;                   // 61
extern std::string RepresentativeEoriCode;           // 62
extern std::string SellerFax;                        // 63
extern std::string SellerAddress;                    // 64
extern std::string SellerEstablishmentAddress;       // 65
extern std::string TransmitterCountry;               // 66
extern std::string SellerVatCountry;                 // 67
extern std::string RepresentativeVatCountry;         // 68
extern std::string SellerNation;                     // 69
extern std::string SellerEstablishmentNation;        // 70
extern std::string SellerFirstName;                  // 71
extern std::string RepresentativeFirstName;          // 72
extern std::string SellerRegisterNumber;             // 73
extern std::string SellerStreetNumber;               // 74
extern std::string SellerEstablishmentStreetNumber;  // 75
extern std::string SellerReaNumber;                  // 76
extern std::string TransmitterTaxId;                 // 77
extern std::string SellerVatNumber;                  // 78
extern std::string RepresentativeVatNumber;          // 79
extern std::string SellerProvince;                   // 80
extern std::string SellerRegisterProvince;           // 81
extern std::string SellerEstablishmentProvince;      // 82
extern std::string SellerName;                       // 83
extern std::string RepresentativeName;               // 84
extern std::string SellerAdministrationReference;    // 85
extern std::string TransmitterPhone;                 // 86
extern std::string SellerPhone;                      // 87
extern std::string SellerTitle;                      // 88
extern std::string RepresentativeTitle;              // 89
extern std::string SellerReaOffice;                  // 90
// The seller's bank and IBAN, typed once: the payment rows of a bank transfer take them.
extern std::string SellerBankName;  // 91
extern std::string SellerIban;      // 92: upper case, no blanks

// Every company value back to its initial state (empty letterhead, single workstation); tests call it.
void ResetCompanyData();
// The company data a new company starts with: its name as the first letterhead line and nothing of the
// company worked on that says who it is (seller, VAT number, address, bank, transmitter, representative);
// only how this workstation works with the others and which panels "Dati Azienda" opens are kept.
void StartNewCompanyData(const std::string& name);

// The seller's name as typed for the e-invoice: first and last name of a person, else the company name.
std::string SellerDisplayName();

// Who the company data of a file are, read from its lines without touching the company data in memory
// (another company's file, a backup's): the first letterhead line, the seller's name and VAT number, and the
// IBAN its clients pay into (upper case, without blanks).
struct CompanyIdentity {
    std::string letterhead;
    std::string seller;
    std::string vatCountry;
    std::string vatNumber;
    std::string iban;
    // The name a user knows the company by: the first letterhead line (a new company's name), else the
    // seller's name.
    std::string Name() const;
    // Country (Italy when blank) and number, upper case, without blanks; empty without a number.
    std::string VatKey() const;
};
// From the main layout (`withWorkstationPart`) or the shared one. False when the file is missing or too
// short to hold the seller.
bool ReadCompanyIdentity(const std::string& path, bool withWorkstationPart, CompanyIdentity& identity);
// The company data in memory, as ReadCompanyIdentity would read them from their file.
CompanyIdentity CurrentCompanyIdentity();
// True when the e-invoice cannot name its seller: no name, or no VAT number.
bool SellerDataMissing();

// Which heading a printed document takes, said where the letterhead rows are typed (the company window
// and "Dati Sistema"): the rows when any after the first is filled, else the seller's data of the "Fattura
// PA" page (under the first row, when that is filled).
inline constexpr const char* kLetterheadRowsNote =
    "Con righe compilate oltre la prima, le stampe dei documenti riportano queste righe\n"
    "e non i dati della pagina \"Fattura PA\". Con la sola prima riga (il nome dell'azienda),\n"
    "le stampe la fanno seguire da indirizzo e partita IVA della pagina \"Fattura PA\"; con\n"
    "tutte le righe vuote, l'intestazione \xE8 composta dai dati di quella pagina (denominazione,\n"
    "indirizzo, partita IVA), che la fattura elettronica riporta comunque.";

// The eight letterhead lines as documents print them (entries 1..8): the typed lines; while all those
// after the first are blank, the first line (else the seller's name) and the seller's data typed for the
// e-invoice (address, town, VAT number and fiscal code, contacts), so that a business's documents, a new
// company's too (which starts with its name alone), name it fully before its letterhead is written.
std::array<std::string, 9> LetterheadLines();

std::string GetCompanyDataFilePath();
std::string GetSharedCompanyDataFilePath();
// Writes the main layout (withWorkstationPart) or the shared one. False (after an error message)
// when the file could not be written; the old file then stays as it was.
bool WriteCompanyDataFile(const std::string& path, bool withWorkstationPart);
// The main copy, then in multi-workstation mode the shared copy. False when a write failed.
bool SaveCompanyDataFile();
// The workstation's set-up written into its own company file (its number of workstations, its mode): a
// workstation of several writes that file only then, so it also keeps a whole safety copy of it. False when
// the write failed.
bool SaveCompanyWorkstationPart();
// Reads the layout into the globals; true when the file was opened. Nothing changes when it was not. A
// damaged file is said so and its newest whole safety copy offered (core::OpenParameterFile).
bool LoadCompanyDataFile(const std::string& path, bool withWorkstationPart);
// Why a file at `path` does not hold the main layout (or the shared one) whole; empty when it does.
std::string CompanyDataFileDamage(const std::string& path, bool withWorkstationPart);
// The main copy is there but was not read whole (damaged, and no whole safety copy taken instead).
bool CompanyDataFileDamaged();
// Start-up: empty letterhead and single workstation, then the main copy and, when asked and in
// multi-workstation mode, the shared copy over it. A damaged main copy leaves the workstation part
// (multi-workstation mode, number of workstations) as it was, and a safety copy taken in its place never
// switches multi-workstation off: neither says how the workstation works with the others.
void LoadCompanyData(bool includeShared);

}  // namespace core
