/*
 * Keeps four kinds of ledger on disk. The warehouse journal stores each movement as a fixed-size
 * binary record appended to one record file per year, under a lock slot of that year; OpenJournal,
 * AppendJournalRecord and CloseJournal must be called in that order and share the single
 * g_journal. Due-date registers are text files: the list in GSCACODS.DAT names them,
 * ReadDueDateRegister loads one into DueDateItemList in any of its formats, and
 * WriteDueDateRegister always writes it back in format 311. The active account is saved and
 * restored, the cash journal's two progressive numbers are kept in a shared text file, and account
 * statements link archive elements to chains of records through a key file that can be compacted.
 */
#include "documents/ledgers.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

#include "archives/archive_model.h"
#include "core/company_data.h"
#include "core/dates.h"
#include "core/folders.h"
#include "core/last_values.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/paths.h"
#include "core/program_values.h"
#include "core/slot_file.h"
#include "core/system_settings.h"
#include "core/text_lists.h"
#include "documents/current_document.h"
#include "documents/document_records.h"
#include "platform/byte_codec.h"
#include "platform/file_find.h"
#include "platform/text_file.h"
#include "platform/whole_file.h"

namespace documents {

namespace {

using platform::GetI32;
using platform::PutF32;
using platform::PutF64;
using platform::PutI32;
using platform::PutU16;

// The journal of one year open between OpenJournal and CloseJournal.
struct OpenJournalState {
    // The year's record file; null when no journal is open, which makes AppendJournalRecord do
    // nothing.
    std::unique_ptr<RecordFile> file;
    int year = 0;
    int slot = 0;
    // Set by AppendJournalRecord and only reported by CloseJournal, so a failed write is known
    // once per opening.
    bool writeFailed = false;
};
// A single state: only one journal can be open at a time, and OpenJournal replaces whatever was
// there.
OpenJournalState g_journal;

}  // namespace

// ---- Warehouse journal

void InitJournalMovement(REC_PNOT2v& movement) { movement = REC_PNOT2v{}; }

// The text fields, each tilde-encoded and the first three bounded, are joined into one string.
std::string EncodeJournalText(const REC_PNOT2v& m) {
    std::string text = core::EncodeTildeFieldMax(m.CodArt3, 35) + core::EncodeTildeFieldMax(m.Descr3, 160) +
                       core::EncodeTildeFieldMax(m.UM, 12) + core::EncodeTildeField(m.nBolFat) +
                       core::EncodeTildeField(m.ForCli) + core::EncodeTildeField(m.PnCitta) +
                       core::EncodeTildeField(m.PnProv) + core::EncodeTildeField(m.PnCap) +
                       core::EncodeTildeField(m.PnZona);
    // Cut to JournalTextMax so that it fits the counted string written at offset 73.
    if (text.size() > JournalTextMax) text.resize(JournalTextMax);
    return text;
}

void EncodeJournalRecord(const REC_PNOT2v& m, uint8_t* out) {
    // Zeroed first so the reserved bytes and any field not written are zero in every record.
    std::memset(out, 0, JournalRecordSize);
    PutI32(out + 0, m.NumPN);
    PutU16(out + 4, m.TpMovPN);
    PutU16(out + 6, m.PNG);
    PutU16(out + 8, m.PNM);
    PutU16(out + 10, m.PNA);
    PutF64(out + 12, m.QTA);
    PutF64(out + 20, m.PnImporto);
    PutF64(out + 28, m.PnCosto);
    PutF64(out + 36, m.PnSconto);
    PutI32(out + 44, m.PnCodProd1);
    PutI32(out + 48, m.PnCodProd2);
    PutI32(out + 52, m.PnCodProd3);
    PutI32(out + 56, m.PnCodProd0);
    PutI32(out + 60, m.PnCodCli1);
    PutI32(out + 64, m.PnCodCli2);
    PutI32(out + 68, m.PnCodCli3);
    out[72] = m.PnNuovoCli ? 1 : 0;
    const std::string text = EncodeJournalText(m);
    platform::PutShortString(out + 73, JournalTextMax, text);  // 73: counted text[255]
    // 329..355 reserved, zero
    PutF32(out + 356, m.PnIva);
    // The same byte OpenJournal writes into record 0.
    out[360] = 'N';
}

// The quantities and amounts journals of one year are separate files that differ only by ".q" or
// ".a".
std::string BuildJournalFileName(int year, bool quantities) {
    return core::BuildPath(core::WarehouseJournalFolder,
                           std::string("PnotaMag_") + (quantities ? ".q" : ".a") + core::TwoDigitYear(year));
}

// One slot from 60 to 69 by the year's last digit; the double modulo keeps it in range for a
// negative year: 2024 gives 64, -3 gives ((-3 % 10) + 10) % 10 = 7, so 67. Years ten apart share a
// slot.
int GetJournalLockSlot(int year) { return 60 + ((year % 10) + 10) % 10; }

void RecordStockAdjustment(int kind, int day, int month, int year, const std::string& quantityText,
                           const std::string& oldText, const std::string& newText, const std::string& code,
                           const std::string& description, const std::string& unit, const std::string& reference,
                           const std::string& party) {
    const double oldValue = core::TextToFloatDef(oldText, core::QuantityFormatCode);
    const double newValue = core::TextToFloatDef(newText, core::QuantityFormatCode);
    // A blank quantity is taken as the change: old 5 and new 8 give 3. The old and new values then
    // travel as the movement's amount and cost.
    const double quantity = core::IsBlank(quantityText) ? newValue - oldValue
                                                        : core::TextToFloatDef(quantityText, core::QuantityFormatCode);
    AddJournalMovement(kind, day, month, year, quantity, oldValue, newValue, code, description, unit, reference, party,
                       0, 0, 0, 0);
}

void AddJournalMovement(int kind, int day, int month, int year, double quantity, double amount, double cost,
                        const std::string& code, const std::string& description, const std::string& unit,
                        const std::string& reference, const std::string& party, int32_t product0, int32_t product1,
                        int32_t product2, int32_t product3) {
    // A zero quantity records nothing, and the journal is not even opened.
    if (core::IsZero(quantity)) return;
    REC_PNOT2v m;
    // Every field starts empty; NumPN is given only when the record is appended.
    InitJournalMovement(m);
    m.TpMovPN = static_cast<uint16_t>(kind);
    m.PNG = static_cast<uint16_t>(day);
    m.PNM = static_cast<uint16_t>(month);
    m.PNA = static_cast<uint16_t>(year);
    m.QTA = quantity;
    m.PnImporto = amount;
    m.PnCosto = cost;
    m.CodArt3 = code;
    m.Descr3 = description;
    m.UM = unit;
    m.nBolFat = reference;
    m.ForCli = party;
    m.PnCodProd0 = product0;
    m.PnCodProd1 = product1;
    m.PnCodProd2 = product2;
    m.PnCodProd3 = product3;
    // Movements built here always go to the quantities journal.
    WriteJournalMovement(m, true);
}

void WriteJournalMovement(REC_PNOT2v& movement, bool quantities) {
    // Opened exclusively, so a missing file may be created; when the lock or the open fails, the
    // movement is dropped without a message here.
    if (!OpenJournal(movement.PNA, false, quantities)) return;
    AppendJournalRecord(movement);
    // Closing is what reports a failed write and releases the lock slot.
    CloseJournal(movement.PNA);
}

bool OpenJournal(int year, bool shared, bool quantities) {
    const int slot = GetJournalLockSlot(year);
    // A true result from LockSlot means the slot was not taken, and nothing is opened.
    if (core::LockSlot(slot, shared)) return false;
    g_journal = OpenJournalState{};
    g_journal.file = std::make_unique<RecordFile>(JournalRecordSize);
    g_journal.year = year;
    g_journal.slot = slot;
    const std::string path = BuildJournalFileName(year, quantities);
    bool open = g_journal.file->OpenWrite(path, 6, false).Ok();
    // Only an exclusive opener may create the missing file, and only when CanCreateMissingArchive
    // agrees.
    if (!open && !shared &&
        core::CanCreateMissingArchive(core::IoFileNotFound, path, "Archivio Prima Nota anno '" + core::TwoDigits(year),
                                      true)) {
        if (g_journal.file->OpenWrite(path, 1, true)) {
            // Record 0 is an empty movement, so the first real movement is number 1.
            uint8_t first[JournalRecordSize] = {};
            first[360] = 'N';
            // The new file counts one record, so the first appended movement gets number 1.
            open = g_journal.file->Write(0, first).Ok();
        }
    }
    // On failure the state is left without a file and the slot is released, so the caller must not
    // call CloseJournal.
    if (!open) {
        g_journal.file.reset();
        core::UnlockSlot(slot, false, false);
        return false;
    }
    return true;
}

void AppendJournalRecord(REC_PNOT2v& movement) {
    if (!g_journal.file || !g_journal.file->IsOpen()) return;
    // The number is the record count before writing, so each movement is appended at the end and
    // carries its own index.
    movement.NumPN = g_journal.file->Count();
    uint8_t record[JournalRecordSize];
    EncodeJournalRecord(movement, record);
    // The failure is only noted here; CloseJournal reports it.
    if (!g_journal.file->Write(movement.NumPN, record)) g_journal.writeFailed = true;
}

bool CloseJournal(int year) {
    (void)year;
    // With no journal open it returns false and leaves the lock slot alone.
    if (!g_journal.file) return false;
    g_journal.file->Close();
    g_journal.file.reset();
    // Any failed append is reported as IoFileNotFound.
    const bool ok = core::CheckWriteResult(g_journal.writeFailed ? core::IoFileNotFound : core::IoOk, "ChiudiPnot");
    // The slot is released even when the close failed: holding it would block every later movement
    // of the year on every workstation.
    core::UnlockSlot(g_journal.slot, false, false);
    return ok;
}

// ---- Due-date registers

std::vector<CodS> DueDateRegisterList;
// The items of the register named by DueDateRegisterCode, kept sorted by SortDueDateItems.
std::vector<RecGSCA> DueDateItemList;
// Chooses the file GetDueDateRegisterPath names, so it must be set before reading or writing a
// register.
std::string DueDateRegisterCode;
std::string DueDateRegisterName;

void ResetDueDateRegisterState() {
    DueDateRegisterCode.clear();
    DueDateRegisterName.clear();
    DueDateRegisterList.clear();
    DueDateItemList.clear();
}

// The progressive numbers go back to 1000, the same defaults LoadJournalNumbers starts from.
void ResetLedgersState() {
    g_journal = OpenJournalState{};
    ResetDueDateRegisterState();
    ActiveAccountSingleCard = false;
    ActiveAccountMonth = ActiveAccountYear = 0;
    JournalProgressive1 = JournalProgressive2 = 1000;
}

void FreeDueDateRegisterList() { DueDateRegisterList.clear(); }
void FreeDueDateItems() { DueDateItemList.clear(); }

// GSCACODS.DAT may open with a line "312" or "333" naming its format; without it the first line is
// already the first code. Each entry is a code and a description, then, with a format, a flag,
// ggPrima, ggDopo and, for 312 only, a user line.
void LoadDueDateRegisterList() {
    FreeDueDateRegisterList();
    platform::TextReader file;
    if (!file.Open(platform::FindPathCaseInsensitive(core::BuildPath(core::DueDatesFolder, "GSCACODS.DAT")))) return;
    bool failed = false;
    std::string line;
    int format = 0;
    bool haveFirst = false;
    // An empty file leaves the list empty: haveFirst stays false and the loop sees the end.
    if (file.ReadLine(line)) {
        const std::string t = core::TrimBlanks(line);
        if (t == "312" || t == "333") {
            format = t == "312" ? 312 : 333;
        } else {
            haveFirst = true;
        }
    }
    // A line that is not a number only marks failed; reading goes on and a single error is
    // reported at the end.
    auto readInt = [&](int32_t& value) {
        std::string l;
        file.ReadLine(l);
        value = core::TextToIntChecked(core::TrimBlanks(l), failed);
    };
    // haveFirst makes the line already read serve as the first entry's code.
    while (haveFirst || !file.AtEnd()) {
        CodS d;
        if (haveFirst) {
            d.Codice = core::TextToIntChecked(core::TrimBlanks(line), failed);
            haveFirst = false;
        } else {
            readInt(d.Codice);
        }
        file.ReadLine(d.Descr);
        if (format != 0) {
            int32_t flag = 0;
            readInt(flag);
            d.AvvisoOk = flag > 0;
            readInt(d.ggPrima);
            readInt(d.ggDopo);
            if (format == 312) readInt(d.Utente);
        }
        DueDateRegisterList.push_back(d);
    }
    file.Close();
    core::ReportNumberError(failed, "");
}

std::string GetDueDateRegisterPath() {
    return core::BuildPath(core::DueDatesFolder, "GSCA" + DueDateRegisterCode + ".DAT");
}

namespace {

// Reads whole-number and real lines as the register files hold them; false on a line that is not
// a number (the reading then stops).
bool ReadIntLine(platform::TextReader& file, int32_t& value) {
    std::string line;
    file.ReadLine(line);
    const std::string t = core::TrimBlanks(line);
    char* end = nullptr;
    const long v = std::strtol(t.c_str(), &end, 10);
    if (t.empty() || end == nullptr || *end != '\0') return false;
    value = static_cast<int32_t>(v);
    return true;
}

bool ReadRealLine(platform::TextReader& file, double& value) {
    std::string line;
    file.ReadLine(line);
    std::string t = core::TrimBlanks(line);
    // A comma is taken as the decimal point: "12,50" reads as 12.5; infinities and NaN are
    // refused.
    for (char& c : t)
        if (c == ',') c = '.';
    char* end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    if (t.empty() || end == nullptr || *end != '\0' || !std::isfinite(v)) return false;
    value = v;
    return true;
}

}  // namespace

bool ReadDueDateRegister() {
    FreeDueDateItems();
    // The file is read twice: once to count its lines without the trailing blank ones, then line
    // by line, with consumed counting the lines taken so reading stops at that count.
    const std::string path = platform::FindPathCaseInsensitive(GetDueDateRegisterPath());
    platform::TextReader file;
    if (!file.Open(path)) {
        // Sorting an empty list does nothing; the result is true only when the file does not
        // exist.
        SortDueDateItems();
        // A register that does not exist is simply empty; one that exists but cannot be opened is not, nor
        // one whose presence the system could not tell.
        return platform::FileStatus(path).Error() == ENOENT;
    }
    // Everything after the last non-blank line is ignored.
    std::vector<std::string> all;
    {
        std::string l;
        while (file.ReadLine(l)) all.push_back(l);
        file.Close();
        while (!all.empty() && core::IsBlank(all.back())) all.pop_back();
    }
    platform::TextReader lines;
    lines.Open(path);
    size_t consumed = 0;
    auto left = [&] { return consumed < all.size(); };
    auto nextText = [&](std::string& s) {
        lines.ReadLine(s);
        ++consumed;
    };
    auto nextInt = [&](int32_t& v) {
        ++consumed;
        return ReadIntLine(lines, v);
    };
    auto nextReal = [&](double& v) {
        ++consumed;
        return ReadRealLine(lines, v);
    };

    int format = 0;
    if (!all.empty()) {
        const std::string first = core::TrimBlanks(all[0]);
        // A "311" or "333" header is skipped; any other first line is data of the oldest format
        // (format 0).
        if (first == "311" || first == "333") {
            format = first == "311" ? 311 : 333;
            std::string skip;
            nextText(skip);
        }
    }
    bool ok = true;
    bool extended = false;
    // Each item starts with day, month, year and amount; the first of these that is not a number
    // ends reading with false, and the items read so far are kept and sorted.
    while (ok && left()) {
        RecGSCA item;
        int32_t sg = 0, sm = 0, sa = 0;
        if (!nextInt(sg) || !nextInt(sm) || !nextInt(sa) || !nextReal(item.IMPORTO)) {
            ok = false;
            break;
        }
        item.SG = static_cast<uint16_t>(sg);
        item.SM = static_cast<uint16_t>(sm);
        item.SA = static_cast<uint16_t>(sa);
        nextText(item.Annotz);
        std::string paid;
        if (format == 311 || format == 333) {
            nextText(item.TIPOSC);
            nextText(paid);
            if (format == 311) {
                if (!nextInt(item.DataPag)) {
                    ok = false;
                    break;
                }
                nextText(item.NotePag);
            }
        } else {
            // The oldest files: a marker line switches every later item to the longer form.
            std::string mark;
            // Only the first five characters of the marker line count.
            nextText(mark);
            mark = mark.substr(0, 5);
            // Once the marker is seen, this item and every later one read the type, the paid line
            // and two more lines, the last two appended to the description with a space before
            // each.
            if (mark == "#<+>#") extended = true;
            if (extended) {
                std::string a, b;
                nextText(item.TIPOSC);
                nextText(paid);
                nextText(a);
                nextText(b);
                item.Annotz += " " + a;
                item.Annotz += " " + b;
            } else {
                // Without the marker, the line itself is the item's type.
                item.TIPOSC = mark;
                nextText(paid);
            }
        }
        // The paid mark is the first character of its line, a blank when the line is empty.
        item.Pagato = paid.empty() ? ' ' : paid[0];
        item.Annotz = core::ConvertOperationTextCase(item.Annotz);
        // An annual item of a past year moves to this year and is unpaid again: SA 2022 with
        // TodayYear 2024 becomes SA 2024, Pagato ' '.
        if (item.SA < core::TodayYear && item.TIPOSC == "ANNUALE") {
            item.SA = static_cast<uint16_t>(core::TodayYear);
            item.Pagato = ' ';
        }
        // The date key the sort orders items by.
        item.Rd = core::DateKey(item.SG, item.SM, item.SA);
        item.Nascondi3 = false;
        DueDateItemList.push_back(item);
    }
    lines.Close();
    SortDueDateItems();
    return ok;
}

// Writes the absolute value with "%.14E", then the exponent as sign and four digits, after a '-'
// or a blank: 12.5 gives "1.25000000000000E+01", exponent 1, so " 1.25000000000000E+0001". A
// non-finite value is written as zero; ReadRealLine reads the text back with strtod.
std::string FormatRegisterAmount(double value) {
    if (!std::isfinite(value)) value = 0;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.14E", std::fabs(value));
    std::string text = buffer;
    const size_t e = text.find('E');
    const int exponent = std::atoi(text.c_str() + e + 1);
    char exp[16];
    std::snprintf(exp, sizeof exp, "%c%04d", exponent < 0 ? '-' : '+', std::abs(exponent));
    return std::string(value < 0 ? "-" : " ") + text.substr(0, e) + "E" + exp;
}

void WriteDueDateRegister() {
    const std::string path = GetDueDateRegisterPath();
    // An empty register deletes its file rather than leaving a header with no items.
    if (DueDateItemList.empty()) {
        core::DeleteFileIfExists(path);
        return;
    }
    platform::TextWriter file;
    if (!file.Open(path)) return;
    // Always format 311, whatever the file was read as: nine lines per item, the order the
    // reader's 311 branch expects.
    file.WriteLine("311");
    for (const RecGSCA& item : DueDateItemList) {
        // Items with a blank description are not written, and are gone after the next reading.
        if (!core::IsNotBlank(item.Annotz)) continue;
        file.WriteLine(std::to_string(item.SG));
        file.WriteLine(std::to_string(item.SM));
        file.WriteLine(std::to_string(item.SA));
        file.WriteLine(FormatRegisterAmount(item.IMPORTO));
        file.WriteLine(core::CleanText(item.Annotz));
        file.WriteLine(core::CleanText(item.TIPOSC));
        file.WriteLine(std::string(1, item.Pagato == '\0' ? ' ' : item.Pagato));
        file.WriteLine(std::to_string(item.DataPag));
        file.WriteLine(core::RemoveControlChars(item.NotePag));
    }
    if (!file.Commit()) core::ShowErrorWith("Nella scrittura del file: ", path);
}

void SortDueDateItems() {
    // An exchange sort, from the last item towards the first, until a pass exchanges nothing: stable,
    // ascending by date and then by description key.
    bool exchanged = true;
    while (exchanged) {
        exchanged = false;
        // Runs from the last pair down to the first; a list of zero or one item makes no
        // comparison.
        for (size_t i = DueDateItemList.size(); i-- > 1;) {
            RecGSCA& item = DueDateItemList[i];
            RecGSCA& before = DueDateItemList[i - 1];
            if (before.Rd > item.Rd ||
                (before.Rd == item.Rd && core::MakeSortKey(item.Annotz) < core::MakeSortKey(before.Annotz))) {
                std::swap(item, before);
                exchanged = true;
            }
        }
    }
}

// Each listed register is read and written back, so a file read in an older format is rewritten as
// 311. DueDateRegisterCode and DueDateRegisterName are left naming the last register listed.
void RefreshDueDateRegisters() {
    LoadDueDateRegisterList();
    for (const CodS& d : DueDateRegisterList) {
        DueDateRegisterCode = core::IntToZeroPaddedText(d.Codice, 4);
        DueDateRegisterName = d.Descr;
        // A register that could not be read whole is left as it is: rewriting it would lose items.
        if (ReadDueDateRegister() && platform::FileExists(platform::FindPathCaseInsensitive(GetDueDateRegisterPath()))) {
            WriteDueDateRegister();
        }
    }
    FreeDueDateRegisterList();
}

// ---- Active account and cash-journal numbers

bool ActiveAccountSingleCard = false;
int32_t ActiveAccountMonth = 0;
int32_t ActiveAccountYear = 0;
int32_t JournalProgressive1 = 1000;
int32_t JournalProgressive2 = 1000;

void SetActiveAccountKind(char kind) {
    core::ActiveAccountKind = kind;
    // Single card only for kinds 'N', 'R' and 'S'.
    ActiveAccountSingleCard = kind == 'N' || kind == 'R' || kind == 'S';
}

void SaveActiveAccount(TSaveContoAttivo& saved) {
    // The code is cut to its first five characters.
    saved.NumContoAttivo2 = core::ActiveAccountCode.substr(0, 5);
    saved.DesContoAttivo2 = core::ActiveAccountName;
    saved.TipContoAttivo2 = core::ActiveAccountKind;
    saved.MeseAttivo2 = ActiveAccountMonth;
    saved.AnnoAttivo2 = ActiveAccountYear;
    saved.SchedaUnicaOk2 = ActiveAccountSingleCard;
    // The stamp RestoreActiveAccount requires.
    saved.Controllo = SavedAccountCheck;
}

void RestoreActiveAccount(const TSaveContoAttivo& saved) {
    // A structure without the stamp leaves the active account as it is.
    if (saved.Controllo != SavedAccountCheck) return;
    core::ActiveAccountCode = saved.NumContoAttivo2;
    core::ActiveAccountName = saved.DesContoAttivo2;
    SetActiveAccountKind(saved.TipContoAttivo2);
    ActiveAccountMonth = saved.MeseAttivo2;
    ActiveAccountYear = saved.AnnoAttivo2;
    // The saved single-card flag wins over the one SetActiveAccountKind derived from the kind.
    ActiveAccountSingleCard = saved.SchedaUnicaOk2;
}

void GetMovementCodesPath(std::string& path) {
    const char kind = core::ActiveAccountKind;
    std::string name = "CodCassa.cmv";
    if (kind == 'B' || kind == 'N') name = "CodBanca.cmv";
    // Kinds 'P' and 'R' have a file of their own, named by the first five characters of the
    // account code; every kind other than 'B', 'N', 'P' and 'R' uses the cash file.
    if (kind == 'P' || kind == 'R') name = "Conto_" + core::ActiveAccountCode.substr(0, 5) + ".cmv";
    path = core::BuildPath(core::CodeTablesFolder, name);
}

void NormaliseMovementCode(const std::string& text, std::string& code) {
    // Always five characters, whatever the length of the text, so the indexes below stay in range.
    code = (core::ReverseText(text) + "00000").substr(0, 5);
    for (char& c : code)
        if (c == '*') c = '0';
    // After the padding, '*' becomes '0', a last '0' becomes '1' and a first character other than
    // E, U or X becomes X: "B*300" becomes "B0300", then "B0301", then "X0301".
    if (code[4] == '0') code[4] = '1';
    if (code[0] != 'E' && code[0] != 'U' && code[0] != 'X') code[0] = 'X';
}

namespace {
// The journal's two progressive numbers, shared by the workstations.
std::string JournalNumbersPath() { return core::BuildPath(core::SharedDataFolder, "NumPrgPN.dat"); }
}  // namespace

void LoadJournalNumbers(bool force) {
    // Only with several workstations, unless forced; the defaults are set before reading, so a
    // missing file leaves 1000 and 1000.
    if (!force && !core::MultiWorkstationEnabled) return;
    JournalProgressive1 = JournalProgressive2 = 1000;
    platform::TextReader file;
    const std::string path = platform::FindPathCaseInsensitive(JournalNumbersPath());
    if (!file.Open(path)) {
        core::CheckReadResult(core::IoFileNotFound, "LoadNumProgrPNota");
        return;
    }
    std::string first, second;
    file.ReadLine(first);
    file.ReadLine(second);
    file.Close();
    bool failed = false;
    const int32_t a = core::TextToIntChecked(core::TrimBlanks(first), failed);
    const int32_t b = core::TextToIntChecked(core::TrimBlanks(second), failed);
    if (failed) {
        // A damaged file keeps the defaults rather than counting from 0.
        core::CheckReadResult(core::IoFileNotFound, "LoadNumProgrPNota");
        return;
    }
    JournalProgressive1 = a;
    // A second number of 0 takes the first's value: "1500" and "0" give 1500 for both.
    JournalProgressive2 = b == 0 ? a : b;
}

void SaveJournalNumbers(bool force) {
    // The same condition as loading, so a single workstation keeps its numbers in memory only.
    if (!force && !core::MultiWorkstationEnabled) return;
    platform::TextWriter file;
    const std::string path = JournalNumbersPath();
    if (!file.Open(path)) {
        core::CheckWriteResult(core::IoFileNotFound, "SaveNumProgrPNota");
        return;
    }
    file.WriteLine(std::to_string(JournalProgressive1));
    file.WriteLine(std::to_string(JournalProgressive2));
    if (!file.Commit()) core::CheckWriteResult(core::IoFileNotFound, "SaveNumProgrPNota");
}

// ---- Account statements

std::string BuildStatementFileName(int number, const std::string& extension) {
    return core::BuildPath(core::AccountStatementsFolder, "EstCon" + std::to_string(number) + "." + extension);
}

// Slot 54 for the clients' archive, 55 for any other.
int GetStatementLockSlot(const RecArchivio& archive) { return archive.TipoArc7 == archives::AClienti7 ? 54 : 55; }

// The key file holds one key per statement: the element's code at offset 0, byte 8 'A' for a
// deleted key. Each element is linked to the index of its key; with markOrphans the file is opened
// for writing and keys whose code names no element are marked deleted.
void IndexAccountStatements(RecArchivio* archive, bool compactAllowed, bool markOrphans) {
    if (!archive) return;
    const int slot = GetStatementLockSlot(*archive);
    // Shared lock when only reading; if it is not taken, nothing changes and the elements keep
    // their links.
    if (core::LockSlot(slot, !markOrphans)) return;
    // Cleared first, so an element without a key ends at NoRecord.
    for (archives::ELEM* e = archive->PE; e; e = e->Psucc) e->NREC_FILE1 = NoRecord;
    int32_t total = 0, deleted = 0;
    RecordFile keys(StatementKeySize);
    const std::string path = platform::FindPathCaseInsensitive(BuildStatementFileName(archive->NUMARCH, "KEY"));
    const bool open = (markOrphans ? keys.OpenWrite(path, 1, false) : keys.OpenRead(path)).Ok();
    // A key file that cannot be opened counts as empty: every element ends unlinked.
    const int32_t count = open ? keys.Count() : 0;
    if (count > 0) {
        // Made only when there are statements to link: at every start this runs over the whole
        // archive on the main thread.
        std::unordered_map<int, archives::ELEM*> byCode;
        byCode.reserve(static_cast<size_t>(std::max(archive->NUM_EL_ARCH, 0)));
        // emplace keeps the first element for a repeated code.
        for (archives::ELEM* e = archive->PE; e; e = e->Psucc) byCode.emplace(e->CodiceInt, e);
        // The keys are read many at a time; a file cut short meanwhile is read one key at a time as
        // far as it goes.
        constexpr int32_t kKeysPerRead = 4096;
        std::vector<uint8_t> block(static_cast<size_t>(std::min(count, kKeysPerRead)) * StatementKeySize);
        bool cut = false;
        for (int32_t first = 0; first < count && !cut; first += kKeysPerRead) {
            const int32_t n = std::min(kKeysPerRead, count - first);
            const bool whole = keys.ReadMany(first, n, block.data()).Ok();
            for (int32_t k = 0; k < n; ++k) {
                const int32_t i = first + k;
                uint8_t* record = block.data() + static_cast<size_t>(k) * StatementKeySize;
                // After a failed block read each key is read alone; the first key that cannot be
                // read ends the whole scan.
                if (!whole && !keys.Read(i, record)) {
                    cut = true;
                    break;
                }
                ++total;
                if (record[8] == 'A') {
                    ++deleted;
                    continue;
                }
                const auto it = byCode.find(GetI32(record));
                if (it != byCode.end()) {
                    // When several keys carry one code, the element ends linked to the last of
                    // them.
                    it->second->NREC_FILE1 = i;
                } else if (markOrphans) {
                    record[8] = 'A';
                    if (keys.Write(i, record)) ++deleted;
                }
            }
        }
    }
    if (open) keys.Close();
    core::UnlockSlot(slot, false, true);
    core::ClearSlot(slot);
    // Compacts past 300 deleted keys when they are more than a fifth of all: 2000 keys with 500
    // deleted give 4, below 5, so the files are compacted. deleted is above 300 here, so the
    // division never meets zero.
    if (compactAllowed && deleted > 300 && core::SafeDiv(total, deleted) < 5) CompactAccountStatements(archive);
}

// Writes new key and record files holding only the live keys linked from elements, each key
// followed at once by its record chain, with every link renumbered to the new positions.
void CompactAccountStatements(RecArchivio* archive) {
    if (!archive) return;
    const int slot = GetStatementLockSlot(*archive);
    if (core::LockSlot(slot, false)) return;
    const std::string keyPath = platform::FindPathCaseInsensitive(BuildStatementFileName(archive->NUMARCH, "KEY"));
    const std::string arcPath = platform::FindPathCaseInsensitive(BuildStatementFileName(archive->NUMARCH, "ARC"));
    RecordFile oldKeys(StatementKeySize), oldRecords(StatementRecordSize);
    // The compacted files are written beside the old ones and replace them only when complete; the
    // old ones stay as the ".SVK"/".SVA" copies.
    platform::WholeFileWriter newKeys, newRecords;
    // Any file that cannot be opened ends it before anything is written, and the slot is released.
    if (!oldKeys.OpenRead(keyPath) || !oldRecords.OpenRead(arcPath) || !newKeys.Open(keyPath) ||
        !newRecords.Open(arcPath)) {
        core::UnlockSlot(slot, false, false);
        return;
    }
    const int32_t oldKeyCount = oldKeys.Count();
    const int32_t oldRecordCount = oldRecords.Count();
    int32_t keyCount = 0, recordCount = 0;
    std::vector<std::pair<archives::ELEM*, int32_t>> moved;
    for (archives::ELEM* e = archive->PE; e; e = e->Psucc) {
        // An element without a valid link is skipped, and its statements are not carried into the
        // new files.
        if (e->NREC_FILE1 < 0 || e->NREC_FILE1 >= oldKeyCount) continue;
        uint8_t key[StatementKeySize];
        if (!oldKeys.Read(e->NREC_FILE1, key)) continue;
        int32_t r = GetI32(key + 4);
        // A deleted key, or one whose first record is out of range, is skipped too.
        if (key[8] == 'A' || r < 0 || r >= NoRecord) continue;
        // The key's record pointer at offset 4 becomes where its chain begins in the new file.
        PutI32(key + 4, recordCount);
        moved.emplace_back(e, keyCount++);
        newKeys.Write(std::string_view(reinterpret_cast<const char*>(key), StatementKeySize));
        // The chain is copied in order; a bound on its length stops a chain that loops.
        for (int32_t steps = 0; r >= 0 && r < oldRecordCount && steps < oldRecordCount; ++steps) {
            uint8_t record[StatementRecordSize];
            if (!oldRecords.Read(r, record)) break;
            const int32_t next = GetI32(record + 142);
            // The chain is written consecutively, so each next link becomes the following new
            // record while the end mark stays: a chain 40, 17, end written from position 0 becomes
            // 0, 1, end.
            if (next < NoRecord) PutI32(record + 142, recordCount + 1);
            // These twenty bytes are cleared in every copied record.
            std::memset(record + 122, 0, 20);
            newRecords.Write(std::string_view(reinterpret_cast<const char*>(record), StatementRecordSize));
            ++recordCount;
            if (next >= NoRecord) break;
            r = next;
        }
    }
    oldKeys.Close();
    oldRecords.Close();
    const std::string keptKeys = core::ReplaceExtension(keyPath, "SVK");
    const std::string keptRecords = core::ReplaceExtension(arcPath, "SVA");
    // The old files are kept as copies before anything is replaced, and the records are committed
    // before the keys.
    bool ok = platform::CopyWholeFile(keyPath, keptKeys) && platform::CopyWholeFile(arcPath, keptRecords) &&
              newRecords.Commit();
    if (ok && !newKeys.Commit()) {
        // The old keys stay: the old records come back with them.
        (void)platform::CopyWholeFile(keptRecords, arcPath);
        ok = false;
    }
    // Only after success do the elements point at the new key indexes; otherwise they keep the old
    // ones, which still match the old files.
    if (ok)
        for (const auto& [element, keyRecord] : moved) element->NREC_FILE1 = keyRecord;
    core::UnlockSlot(slot, ok, false);
}

}  // namespace documents
