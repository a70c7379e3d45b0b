#pragma once
// The small ledgers kept beside the document archives: the warehouse journal (one typed file per
// year), the due-date registers (text files of dated items), the active account of the cash journal
// with its two progressive numbers, and the account statements of clients and suppliers.
#include <cstdint>
#include <string>
#include <vector>

namespace archives {
struct RecArchivio;
}

namespace documents {

using archives::RecArchivio;

// ---- Warehouse journal

constexpr size_t JournalRecordSize = 361;
constexpr size_t JournalTextMax = 255;

// One movement of the warehouse journal.
struct REC_PNOT2v {
    std::string CodArt3, nBolFat, ForCli, PnCitta, Descr3, UM, PnProv, PnCap, PnZona;
    int32_t NumPN = 0;
    uint16_t TpMovPN = 0;
    uint16_t PNG = 0, PNM = 0, PNA = 0;
    double QTA = 0, PnImporto = 0, PnCosto = 0, PnSconto = 0;
    int32_t PnCodProd1 = 0, PnCodProd2 = 0, PnCodProd3 = 0, PnCodProd0 = 0;
    int32_t PnCodCli1 = 0, PnCodCli2 = 0, PnCodCli3 = 0;
    bool PnNuovoCli = false;
    float PnIva = 0;
};

void InitJournalMovement(REC_PNOT2v& movement);
std::string EncodeJournalText(const REC_PNOT2v& movement);
void EncodeJournalRecord(const REC_PNOT2v& movement, uint8_t* out);
std::string BuildJournalFileName(int year, bool quantities);
int GetJournalLockSlot(int year);

void RecordStockAdjustment(int kind, int day, int month, int year, const std::string& quantityText,
                           const std::string& oldText, const std::string& newText, const std::string& code,
                           const std::string& description, const std::string& unit, const std::string& reference,
                           const std::string& party);
void AddJournalMovement(int kind, int day, int month, int year, double quantity, double amount, double cost,
                        const std::string& code, const std::string& description, const std::string& unit,
                        const std::string& reference, const std::string& party, int32_t product0, int32_t product1,
                        int32_t product2, int32_t product3);
void WriteJournalMovement(REC_PNOT2v& movement, bool quantities);
bool OpenJournal(int year, bool shared, bool quantities);
void AppendJournalRecord(REC_PNOT2v& movement);
bool CloseJournal(int year);

// ---- Due-date registers

// One register of "GSCACODS.DAT".
struct CodS {
    int32_t Codice = 0;
    int32_t ggPrima = 0;
    int32_t ggDopo = 0;
    int32_t Utente = 0;
    bool AvvisoOk = false;
    std::string Descr;
};

// One dated item of a register.
struct RecGSCA {
    uint16_t SG = 0, SM = 0, SA = 0;
    int32_t Rd = 0;
    std::string Annotz;
    double IMPORTO = 0;
    std::string TIPOSC;
    char Pagato = ' ';
    int32_t DataPag = 0;
    std::string NotePag;
    bool Nascondi3 = false;
};

extern std::vector<CodS> DueDateRegisterList;
extern std::vector<RecGSCA> DueDateItemList;
extern std::string DueDateRegisterCode;
extern std::string DueDateRegisterName;

void ResetDueDateRegisterState();
// The journal file closed, the due-date registers, the active account and the journal numbers back
// to their start values.
void ResetLedgersState();
void LoadDueDateRegisterList();
void FreeDueDateRegisterList();
std::string GetDueDateRegisterPath();
// False when the register file exists but could not be read whole: it must then not be rewritten.
bool ReadDueDateRegister();
void WriteDueDateRegister();
void SortDueDateItems();
void FreeDueDateItems();
void RefreshDueDateRegisters();
// The amount of a register item as stored: 23 characters in exponent form.
std::string FormatRegisterAmount(double value);

// ---- Active account and cash-journal numbers

extern bool ActiveAccountSingleCard;
extern int32_t ActiveAccountMonth;
extern int32_t ActiveAccountYear;
extern int32_t JournalProgressive1;
extern int32_t JournalProgressive2;

constexpr int32_t SavedAccountCheck = 72843569;

struct TSaveContoAttivo {
    std::string NumContoAttivo2;  // at most 5 characters
    std::string DesContoAttivo2;
    char TipContoAttivo2 = 'C';
    int32_t Controllo = 0;
    int32_t MeseAttivo2 = 0;
    int32_t AnnoAttivo2 = 0;
    bool SchedaUnicaOk2 = false;
};

void SetActiveAccountKind(char kind);
void SaveActiveAccount(TSaveContoAttivo& saved);
void RestoreActiveAccount(const TSaveContoAttivo& saved);
void GetMovementCodesPath(std::string& path);
void NormaliseMovementCode(const std::string& text, std::string& code);
void LoadJournalNumbers(bool force);
void SaveJournalNumbers(bool force);

// ---- Account statements

constexpr size_t StatementKeySize = 9;
constexpr size_t StatementRecordSize = 151;

std::string BuildStatementFileName(int number, const std::string& extension);
int GetStatementLockSlot(const RecArchivio& archive);
void IndexAccountStatements(RecArchivio* archive, bool compactAllowed, bool markOrphans);
void CompactAccountStatements(RecArchivio* archive);

}  // namespace documents
