#include "documents/document_store.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "core/company_data.h"
#include "core/messages.h"
#include "core/named_locks.h"
#include "core/slot_file.h"
#include "core/text_lists.h"
#include "documents/current_document.h"
#include "documents/document_records.h"
#include "documents/document_types.h"
#include "archives/field_values.h"
#include "archives/predefined_fields.h"
#include "core/dates.h"
#include "core/last_values.h"
#include "core/number_text.h"
#include "core/program_values.h"
#include "core/system_settings.h"
#include "core/text_lists.h"
#include "documents/type_parameters.h"
#include "platform/byte_codec.h"
#include "platform/file_find.h"
#include "platform/text_file.h"

namespace documents {

bool CurrentDocumentReadOnly = false;
int IntegrityHeaderErrors = 0;
int IntegrityLineErrors = 0;
std::string IntegrityCheckedList;

namespace {

constexpr int kWriteOpenAttempts = 6;

std::string NumberText(int n) { return core::FormatNumber(1, false, n); }
std::string NumberTextBlankZero(int n) { return core::FormatNumber(1, true, n); }

bool IsFreeKey(const DocumentKeyRecord& key) {
    return key.PartyCode < 0 || key.Stato == 'A' || key.Stato == 'V';
}

// Opens a file of the archive for writing, creating it when it is missing and may be created.
bool OpenForWrite(RecordFile& file, const std::string& extension, bool mirror, const std::string& label) {
    const std::string path = DocArchivePath(extension, mirror);
    if (file.OpenWrite(path, kWriteOpenAttempts, false)) return true;
    const int ioCode = platform::FileExists(platform::FindPathCaseInsensitive(path)) ? 5 : 2;
    if (!core::CanCreateMissingArchive(ioCode, path, label + core::TwoDigits(CurrentDocumentYear % 100), true))
        return false;
    return file.OpenWrite(path, 1, true).Ok();
}

// Scoped archive lock taken only when asked.
class ArchiveLock {
public:
    ArchiveLock(bool take, bool write) {
        if (take) m_failed = write ? LockDocumentArchiveForWrite() : LockDocumentArchive(), m_held = !m_failed;
    }
    ~ArchiveLock() {
        if (m_held) UnlockDocumentArchive();
    }
    bool Failed() const { return m_failed; }

private:
    bool m_failed = false;
    bool m_held = false;
};

// Renumbering of the key writer is left to the caller when it fixed the number itself.
bool g_keyWriterMayRenumber = true;

}  // namespace

int DocArchiveLockId() {
    return GetDocArchiveLockBase() + 2 * GetCurrentSeries() + (CurrentDocumentYear % 2 + 2) % 2;
}

std::string BuildDocumentLockName() {
    return GetDocLockNamePrefix() + std::to_string(CurrentDocumentYear) + GetSeriesLetter() +
           std::to_string(CurrentDocumentNumber);
}

bool LockDocumentArchive() {
    if (!core::MultiWorkstationEnabled) return false;
    return core::LockSlot(DocArchiveLockId(), true);
}

bool LockDocumentArchiveForWrite() {
    if (!core::MultiWorkstationEnabled) return false;
    return core::LockSlot(DocArchiveLockId(), false);
}

void UnlockDocumentArchive() {
    if (!core::MultiWorkstationEnabled) return;
    core::UnlockSlot(DocArchiveLockId(), false, false);
}

// ---- readers ----

void ReadDocumentKey(bool lock, bool mirror) {
    if (CurrentDocumentNumber <= 0) CurrentDocumentNumber = 1;
    InitDocumentKeyRecord();
    ArchiveLock guard(lock, false);
    if (guard.Failed()) return;
    RecordFile file(KeyRecordSize);
    if (!file.OpenRead(DocArchivePath("KEY", mirror))) return;
    if (CurrentDocumentNumber < file.Count()) {
        if (!ReadKeyRecord(file, CurrentDocumentNumber, CurrentDocumentKey)) InitDocumentKeyRecord();
        if (CurrentDocumentKey.Stato == 'A') InitDocumentKeyRecord();
    }
}

void ReadDocumentHeader(bool lock, bool mirror) {
    ResetDocumentHeader();
    const int32_t record = CurrentDocumentKey.HeaderRecord;
    if (record < 0 || record >= NoRecord) return;
    ArchiveLock guard(lock, false);
    if (guard.Failed()) return;
    RecordFile file(HeaderRecordSize);
    if (!file.OpenRead(DocArchivePath("TST", mirror))) return;
    if (record < file.Count() && !ReadHeaderRecord(file, record, CurrentDocumentHeader)) ResetDocumentHeader();
}

void ReadDocumentLines(bool freeFirst, bool lock, bool report, bool mirror, std::string& errorText,
                       bool repairInFile) {
    errorText.clear();
    if (freeFirst) FreeDocumentLines();
    const int32_t first = CurrentDocumentKey.FirstLineRecord;
    if (first == NoRecord) return;
    ArchiveLock guard(lock, false);
    if (guard.Failed()) return;
    RecordFile file(LineRecordSize);
    if (!repairInFile ? !file.OpenRead(DocArchivePath("DTT", mirror))
                      : !file.OpenWrite(DocArchivePath("DTT", mirror), kWriteOpenAttempts, false))
        return;
    ++IntegrityDocumentsChecked;
    const int32_t count = file.Count();
    const int32_t keyNumber = CurrentDocumentKey.NumDoc;
    if (first < 0 || first >= count) {
        errorText = "Doc. " + std::to_string(keyNumber) + " Inizio dettaglio " + std::to_string(first) +
                    " mentre il Max \xE8 " + std::to_string(count - 1);
        return;
    }
    std::string detail;
    bool error = false;
    int32_t r = first, previous = -1;
    int32_t steps = 0;
    FileRec_DettFatt2v record;
    uint8_t buffer[LineRecordSize];
    while (r >= 0 && r < std::min(count, NoRecord) && !error) {
        if (++steps > count) {
            // A chain longer than the file loops back on itself.
            error = true;
            detail = "catena ciclica (dett=" + std::to_string(r) + ") ";
            break;
        }
        if (!file.Read(r, buffer)) {
            error = true;
            detail = "lettura fallita (dett=" + std::to_string(r) + ") ";
            break;
        }
        DecodeLineRecord(buffer, record);
        if (record.NumDoc == keyNumber || record.NumDoc < 1 || keyNumber < 1) {
            ARTC* node = new ARTC;
            InitDocumentLine(*node);
            node->REC = std::move(record.REC_F);
            AppendDocumentLine(node);
            previous = r;
            r = record.NREC_SUCC;
            continue;
        }
        error = true;
        detail = std::to_string(record.NumDoc) + " (dett=" + std::to_string(r) + ") " + " (Key-Test=" +
                 std::to_string(CurrentDocumentKey.HeaderRecord) + ") ";
    }
    if (!error) return;
    // The chain is cut after the last good record.
    if (previous < 0) {
        CurrentDocumentKey.FirstLineRecord = NoRecord;
    } else if (repairInFile && file.Read(previous, buffer)) {
        platform::PutI32(buffer, NoRecord);  // 0: next line record
        // A cut that cannot be written leaves the chain as it was: the error below reports it anyway.
        (void)file.Write(previous, buffer);
    }
    errorText = "Testata doc. " + std::to_string(keyNumber) + " dett. " + detail;
    if (report) core::ReportError("Nella lettura del dettaglio del documento N. " + std::to_string(keyNumber));
}

// ---- writers ----

bool WriteDocumentHeader(bool isNew, bool lock, bool mirror) {
    ArchiveLock guard(lock, true);
    if (guard.Failed()) return false;
    RecordFile file(HeaderRecordSize);
    if (!OpenForWrite(file, "TST", mirror, "Archivio testata doc. anno '")) return false;
    const int32_t count = file.Count();
    if (CurrentDocumentKey.HeaderRecord > count || CurrentDocumentKey.HeaderRecord < 0)
        CurrentDocumentKey.HeaderRecord = count;
    FileRec_TestFatt2v& h = CurrentDocumentHeader;
    if (core::TrimBlanks(h.REC.DestFattNom1).empty()) h.REC.DestFattNom1 = "-";
    h.Stato2 = 'N';
    h.NumDoc = h.REC.NumDoc = CurrentDocumentNumber;
    bool tooLong = false;
    if (!WriteHeaderRecord(file, CurrentDocumentKey.HeaderRecord, h, tooLong)) {
        if (tooLong)
            core::ReportError("Nel salvataggio del documento N. " + std::to_string(CurrentDocumentNumber) +
                              ": i dati della testata e della fattura elettronica superano i " +
                              std::to_string(HeaderStreamMax) + " caratteri ammessi (" +
                              std::to_string(h.REC.LungStrDoc) + "). Il documento non \xE8 stato salvato.");
        return false;
    }
    return true;
}

bool WriteDocumentLines(bool isNew, bool lock, bool mirror, bool report, bool& changed) {
    changed = false;
    if (!CurrentDocumentLines) {
        CurrentDocumentKey.FirstLineRecord = NoRecord;
        return true;
    }
    ArchiveLock guard(lock, true);
    if (guard.Failed()) return false;
    RecordFile file(LineRecordSize);
    if (!OpenForWrite(file, "DTT", mirror, "Archivio dettaglio doc. anno '")) return false;
    const int32_t startCount = file.Count();
    int32_t end = startCount;  // next record number to append at
    int32_t r = CurrentDocumentKey.FirstLineRecord;
    bool appendMode = r < 0 || r >= startCount;
    const bool startedInAppendMode = appendMode;
    bool shrunk = false;
    int32_t datCount = 0;
    if (appendMode && !mirror) {
        datCount = ReadLineCountFile(false);
        shrunk = startCount < datCount;
    }
    bool mismatch = false;
    bool anyWritten = false, anyAppended = false;
    int32_t previous = -1;
    uint8_t previousBuffer[LineRecordSize];
    uint8_t buffer[LineRecordSize];
    FileRec_DettFatt2v stored;
    FileRec_DettFatt2v out;
    out.NumDoc = CurrentDocumentNumber;
    out.Stato3 = 'N';

    for (ARTC* node = CurrentDocumentLines; node; node = node->Pasucc) {
        const bool last = node->Pasucc == nullptr;
        if (!appendMode && r >= 0 && r < startCount) {
            if (!file.Read(r, buffer)) return false;
            DecodeLineRecord(buffer, stored);
            if (stored.NumDoc != CurrentDocumentNumber && stored.NumDoc >= 1 && CurrentDocumentNumber >= 1) {
                LogDocumentLine(file.Path() + "ERRORE >>> NUM. DOC. DIVERSO <<< LETNUMDOC=" +
                                std::to_string(CurrentDocumentNumber) + " .NumDoc=" + std::to_string(stored.NumDoc));
                mismatch = true;
                appendMode = true;
            } else {
                const Rec_DettFatt2v& a = stored.REC_F;
                const Rec_DettFatt2v& b = node->REC;
                if (a.CODART != b.CODART || a.DSCR != b.DSCR || a.QTA1 != b.QTA1 || a.PRZ != b.PRZ ||
                    a.CstUlt != b.CstUlt || a.IVA3 != b.IVA3 || a.UM3 != b.UM3 || a.ColAgg != b.ColAgg ||
                    a.Ncolli != b.Ncolli || a.SC1 != b.SC1 || a.SC2 != b.SC2 || a.SC_3 != b.SC_3 ||
                    a.CodProd0 != b.CodProd0 || a.CodProd1 != b.CodProd1 || a.CodProd2 != b.CodProd2 ||
                    a.CodProd3 != b.CodProd3)
                    changed = true;
                out.REC_F = node->REC;
                out.NREC_SUCC = stored.NREC_SUCC;
                if (last) {
                    if (stored.NREC_SUCC != NoRecord) changed = true;
                    out.NREC_SUCC = NoRecord;
                }
                EncodeLineRecord(out, buffer);
                if (!file.Write(r, buffer)) return false;
                anyWritten = true;
                previous = r;
                std::memcpy(previousBuffer, buffer, LineRecordSize);
                r = stored.NREC_SUCC;
                continue;
            }
        }
        // Append: records of one chain go one after the other, so the next link is known ahead.
        appendMode = true;
        const int32_t at = end++;
        out.REC_F = node->REC;
        out.NREC_SUCC = last ? NoRecord : at + 1;
        EncodeLineRecord(out, buffer);
        if (!file.Write(at, buffer)) return false;
        if (previous >= 0) {
            if (platform::GetI32(previousBuffer) != at) {
                platform::PutI32(previousBuffer, at);
                if (!file.Write(previous, previousBuffer)) return false;
            }
        } else if (!anyWritten) {
            CurrentDocumentKey.FirstLineRecord = at;
        }
        anyWritten = anyAppended = true;
        changed = true;
        previous = at;
        std::memcpy(previousBuffer, buffer, LineRecordSize);
    }
    file.Close();

    if (anyAppended) {
        if (!mirror && !startedInAppendMode) {
            datCount = ReadLineCountFile(false);
            shrunk = startCount < datCount;
        }
        if (shrunk) {
            if (report && !mirror)
                core::ReportError("Possibile nella scrittura del dettaglio documento (riaprire il documento e "
                                  "controllarne il dettaglio)");
            std::string programDate;
            core::GetProgramFileDate(programDate);
            LogDocumentLine(file.Path() + " ERRORE >>> Numero di record su file <<< FileSize=" +
                            std::to_string(startCount) + " UltmFileSize=" + std::to_string(datCount) +
                            " LetNumDoc=" + std::to_string(CurrentDocumentNumber) + " [v." + programDate + "]");
            mismatch = false;
        }
        // The count is part of the save: a count that cannot be stored fails it before the key is written.
        if ((mirror || datCount < end || shrunk) && !WriteLineCountFile(end, mirror)) return false;
    }
    if (report && !mirror && mismatch)
        core::ReportError("Nella riscrittura del documento (riaprire il documento e controllare l'esattezza del "
                          "dettaglio)");
    return true;
}

bool WriteDocumentKey(bool isNew, bool lock, bool mirror) {
    if (CurrentDocumentNumber < 1) {
        LogDocumentLine("ERRORE >>> NUM. DOC. Minore di Zero <<< LETNUMDOC=" + std::to_string(CurrentDocumentNumber) +
                        " Testata.NumDoc=" + std::to_string(CurrentDocumentHeader.REC.NumDoc));
        CurrentDocumentNumber =
            (isNew || CurrentDocumentHeader.REC.NumDoc < 1) ? 1 : CurrentDocumentHeader.REC.NumDoc;
    }
    ArchiveLock guard(lock, true);
    if (guard.Failed()) return false;
    RecordFile file(KeyRecordSize);
    if (!OpenForWrite(file, "KEY", mirror, "Archivio Key doc. anno '")) return false;
    const Rec_TestFatt2v& h = CurrentDocumentHeader.REC;
    DocumentKeyRecord& key = CurrentDocumentKey;
    key.NUM_FATT = h.NUM_FATT;
    key.Stampato = h.StampatoDoc3;
    key.Trasferito = h.TrasfIncass ? 1 : 0;
    key.Scaricato = h.ScaricatoMag;
    key.DateKey = core::DateKey(h.DGG, h.DMM, h.DAA);
    // The party code marks the record as a live document for the lists, the duplicate and gap checks
    // and the free-number search: a saved document must never keep the empty image's -1 there.
    key.PartyCode = CurrentRecipientCode >= 0 ? CurrentRecipientCode : std::max<int32_t>(h.NOMECLIFATT, 0);
    const int32_t count = file.Count();
    bool renumbered = false;
    if (count < CurrentDocumentNumber) {
        const DocumentKeyRecord kept = key;
        for (int32_t n = count; n < CurrentDocumentNumber; ++n) {
            InitDocumentKeyRecord();
            key.NumDoc = n;
            if (!WriteKeyRecord(file, n, key)) return false;
        }
        key = kept;
    } else if (isNew && g_keyWriterMayRenumber && core::MultiWorkstationEnabled && count > CurrentDocumentNumber) {
        DocumentKeyRecord probe;
        while (CurrentDocumentNumber < count) {
            if (!ReadKeyRecord(file, CurrentDocumentNumber, probe) || IsFreeKey(probe)) break;
            ++CurrentDocumentNumber;
            renumbered = true;
        }
    }
    key.Stato = 'N';
    key.NumDoc = CurrentDocumentNumber;
    if (!mirror && (CurrentDocumentType == 1 || CurrentDocumentType == 2) && CurrentDocumentNumber > 1 &&
        key.NUM_FATT > 0 && CurrentDocumentNumber - 1 < file.Count()) {
        DocumentKeyRecord before;
        if (ReadKeyRecord(file, CurrentDocumentNumber - 1, before) && !IsFreeKey(before)) {
            if (before.NUM_FATT >= key.NUM_FATT)
                core::ShowWarning("Il numero del documento precedente \xE8 maggiore rispetto quello del documento "
                                  "attivo.");
            if (before.DateKey > key.DateKey)
                core::ShowWarning("La data del documento precedente \xE8 successiva a quella del documento "
                                  "attivo. \r\n"
                                  "Doc. N." + std::to_string(CurrentDocumentNumber - 1) + " del " +
                                  core::DateKeyToText(before.DateKey) + " - Doc. N." +
                                  std::to_string(CurrentDocumentNumber) + " del >>> " +
                                  core::DateKeyToText(key.DateKey) + " <<<");
        }
    }
    if (!WriteKeyRecord(file, CurrentDocumentNumber, key)) return false;
    file.Close();
    if (renumbered)
        core::ShowWarning("E' stato modificato il numero doc. in " + NumberTextBlankZero(CurrentDocumentNumber));
    return true;
}

bool RenumberIfTaken(bool lock) {
    if (!core::MultiWorkstationEnabled) return true;
    ArchiveLock guard(lock, false);
    if (guard.Failed()) return true;
    RecordFile file(KeyRecordSize);
    if (!file.OpenRead(DocArchivePath("KEY", false))) return true;
    const int32_t count = file.Count();
    if (CurrentDocumentNumber >= count) return true;
    const int old = CurrentDocumentNumber;
    DocumentKeyRecord probe;
    while (CurrentDocumentNumber < count) {
        if (!ReadKeyRecord(file, CurrentDocumentNumber, probe) || IsFreeKey(probe)) break;
        ++CurrentDocumentNumber;
    }
    if (CurrentDocumentNumber == old) return true;
    core::ShowWarning("Documento esistente. E' stato modificato il numero del nuovo documento da " + NumberText(old) +
                      " a " + NumberText(CurrentDocumentNumber));
    return false;
}

void AppendLinesToHistory() {
    if (!CurrentDocumentLines) return;
    RecordFile file(LineRecordSize);
    const std::string path = DocArchivePath("DSV", false);
    if (!file.OpenWrite(path, kWriteOpenAttempts, true)) return;
    int32_t at = file.Count();
    FileRec_DettFatt2v out;
    out.NREC_SUCC = core::DateKey35(core::TodayDay, core::TodayMonth, core::TodayYear);
    out.NumDoc = CurrentDocumentNumber;
    out.Stato3 = 'N';
    // One write for the whole set of lines.
    std::vector<uint8_t> block(static_cast<size_t>(CountDocumentLines()) * LineRecordSize);
    size_t offset = 0;
    for (const ARTC* node = CurrentDocumentLines; node; node = node->Pasucc, offset += LineRecordSize) {
        out.REC_F = node->REC;
        EncodeLineRecord(out, block.data() + offset);
    }
    for (size_t i = 0; i < block.size() / LineRecordSize; ++i)
        if (!file.Write(at++, block.data() + i * LineRecordSize)) return;
}

// ---- whole operations ----

void LoadDocumentHeader() {
    if (LockDocumentArchive()) {
        core::ReportError("Nella lettura del documento N." + std::to_string(CurrentDocumentNumber));
        return;
    }
    ReadDocumentKey(false, false);
    ReadDocumentHeader(false, false);
    UnlockDocumentArchive();
}

bool LoadDocument() {
    if (LockDocumentArchive()) {
        core::ReportError("Nella lettura del documento N." + std::to_string(CurrentDocumentNumber));
        return false;
    }
    CurrentDocumentReadOnly = false;
    EnsureMirrorFiles();
    std::string errorText;
    ReadDocumentKey(false, false);
    ReadDocumentHeader(false, false);
    ReadDocumentLines(true, false, false, false, errorText);
    UnlockDocumentArchive();
    if (errorText.empty() && CurrentDocumentHeader.REC.NumDoc == CurrentDocumentKey.NumDoc) return true;

    // The main set is damaged: the repair writes, so it holds the write lock throughout.
    if (LockDocumentArchiveForWrite()) {
        CurrentDocumentReadOnly = true;
        core::ReportError("Nella lettura del documento N." + std::to_string(CurrentDocumentNumber));
        return false;
    }
    ReadDocumentKey(false, true);
    ReadDocumentHeader(false, true);
    ReadDocumentLines(true, false, true, true, errorText);
    bool repaired = false;
    if (errorText.empty() && CurrentDocumentHeader.REC.NumDoc == CurrentDocumentKey.NumDoc) {
        bool changed = false;
        g_keyWriterMayRenumber = false;
        repaired = WriteDocumentHeader(false, false, false) && WriteDocumentLines(false, false, false, false, changed) &&
                   WriteDocumentKey(false, false, false);
        g_keyWriterMayRenumber = true;
    }
    UnlockDocumentArchive();
    if (!repaired) {
        CurrentDocumentReadOnly = true;
        core::ReportError("Il documento N. " + std::to_string(CurrentDocumentNumber) +
                          " risulta danneggiato sia nell'archivio sia nella copia di sicurezza: viene aperto in sola "
                          "lettura e non potr\xE0 essere salvato.");
    }
    return repaired;
}

bool SaveDocumentHeader() {
    if (CurrentDocumentReadOnly) {
        core::ReportError("Nel salvataggio del documento N. " + std::to_string(CurrentDocumentNumber) +
                          ": documento danneggiato aperto in sola lettura.");
        return false;
    }
    if (LockDocumentArchiveForWrite()) {
        core::ReportError("Nel salvataggio del documento N. " + std::to_string(CurrentDocumentNumber));
        return false;
    }
    g_keyWriterMayRenumber = false;
    const DocumentKeyRecord kept = CurrentDocumentKey;
    bool ok = WriteDocumentHeader(false, false, false) && WriteDocumentKey(false, false, false);
    if (ok) {
        CurrentDocumentKey = kept;
        ok = WriteDocumentHeader(false, false, true) && WriteDocumentKey(false, false, true);
    }
    g_keyWriterMayRenumber = true;
    UnlockDocumentArchive();
    if (!ok) core::ReportError("Nel salvataggio del documento N. " + std::to_string(CurrentDocumentNumber));
    return ok;
}

bool SaveDocument(bool isNew) {
    if (CurrentDocumentReadOnly && !isNew) {
        core::ReportError("Nel salvataggio del documento N. " + std::to_string(CurrentDocumentNumber) +
                          ": documento danneggiato aperto in sola lettura.");
        return false;
    }
    if (LockDocumentArchiveForWrite()) {
        core::ReportError("Nel salvataggio del documento N. " + std::to_string(CurrentDocumentNumber));
        return false;
    }
    if (CurrentDocumentNumber < 1) CurrentDocumentNumber = 1;
    // The number is fixed here, once, under the write lock: the main and the mirror set are written
    // at this same number (the key writer does not move it again).
    if (isNew && core::MultiWorkstationEnabled && !RenumberIfTaken(false)) {
        // The key image may still link the records of the document that now holds the old number (a
        // caller that read its key): the moved document gets a record set of its own, never that one.
        CurrentDocumentKey.HeaderRecord = NoRecord;
        CurrentDocumentKey.FirstLineRecord = NoRecord;
        if (PrintedNumberFollowsInternal) {
            Rec_TestFatt2v& h = CurrentDocumentHeader.REC;
            h.NUM_FATT = CurrentDocumentNumber;
            h.ALFN_FATT2 = (CurrentDocumentNumber < 10 ? "0" : "") + std::to_string(CurrentDocumentNumber);
            if (AlphanumericNumbering && !core::TrimBlanks(NumberSuffixText).empty())
                h.ALFN_FATT2 += NumberSuffixText;
        }
    }
    EnsureMirrorFiles();
    const DocumentKeyRecord kept = CurrentDocumentKey;
    bool changed = false, mirrorChanged = false;
    g_keyWriterMayRenumber = false;
    // The key is the commit point of each set: it is written only after header and lines.
    bool ok = WriteDocumentHeader(isNew, false, false) && WriteDocumentLines(isNew, false, false, true, changed) &&
              WriteDocumentKey(isNew, false, false);
    if (ok) {
        CurrentDocumentKey = kept;
        ok = WriteDocumentHeader(isNew, false, true) && WriteDocumentLines(isNew, false, true, false, mirrorChanged) &&
             WriteDocumentKey(isNew, false, true);
        if (!ok) core::ReportError("Nel salvataggio della copia di sicurezza del documento N. " +
                                   std::to_string(CurrentDocumentNumber));
        ok = true;  // the main set holds the document; the mirror is repaired at the next load
    } else {
        core::ReportError("Nel salvataggio del documento N. " + std::to_string(CurrentDocumentNumber));
    }
    g_keyWriterMayRenumber = true;
    if (ok && changed) AppendLinesToHistory();
    UnlockDocumentArchive();
    return ok;
}

// ---- named lock and log ----

bool TryLockDocument(std::string& lockName, bool offerNext) {
    if (!core::MultiWorkstationEnabled) return true;
    std::string name;
    switch (CurrentDocumentType) {
    case 1:
    case 5: name = "La Fattura"; break;
    case 2:
    case 6: name = "Il DdT"; break;
    case 3:
    case 7: name = "L'Ordine"; break;
    default: name = "Il Documento"; break;
    }
    for (;;) {
        if (core::TryAcquireNamedLock(lockName)) return true;
        if (core::LockFileFailed) return false;
        const std::string subject =
            name + " N." + std::to_string(CurrentDocumentNumber) + GetSeriesNumberSuffix() + ".";
        if (offerNext) {
            if (!core::AskYesNo(subject + " risulta occupato dalla postazione N\xB0 " + core::LockHolderText + "." +
                                "\r\n Vuoi inserire il documento successivo libero?"))
                return false;
            ++CurrentDocumentNumber;
            lockName = BuildDocumentLockName();
        } else if (!core::AskYesNo(subject + " risulta occupato dalla postazione N\xB0 " + core::LockHolderText +
                                   ". Riprovo?")) {
            return false;
        }
    }
}

std::string FormatDocumentLogReference() {
    return "->" + GetDocumentTypePrefix() + core::TwoDigitYear(CurrentDocumentYear) +
           std::to_string(CurrentDocumentNumber) + GetSeriesLetter();
}

void LogDocumentLine(const std::string& text) {
    core::WriteActivityLog(2, text + " [" + GetDocumentTypeTitleWithKind() + " ND=" +
                                  NumberText(CurrentDocumentNumber) + GetSeriesNumberSuffix() + "/" +
                                  std::to_string(CurrentDocumentYear) + " NF=" + GetDocumentNumberText() + " - " +
                                  CurrentDocumentHeader.REC.DestFattNom1 + "]" + FormatDocumentLogReference());
}

// ---- integrity check ----

void CheckDocumentArchives(int type, int firstYear, int lastYear, bool& errorFound) {
    if (lastYear < firstYear) return;
    CurrentDocumentType = type;
    const std::string title = GetDocumentTypeTitle();
    core::SetWaitText("Controllo -> " + title);
    std::vector<int> seriesList;
    if (firstYear == lastYear && firstYear == core::TodayYear && HasSingleSeries())
        seriesList.push_back(GetCurrentSeries());
    else
        for (int s = 0; s < SeriesMax; ++s) seriesList.push_back(s);
    auto lastShown = std::chrono::steady_clock::now() - std::chrono::seconds(2);
    for (int series : seriesList) {
        SetCurrentSeries(series);
        const std::string letter(1, GetSeriesLetter());
        for (int year = firstYear; year <= lastYear; ++year) {
            CurrentDocumentYear = year;
            RecordFile keys(KeyRecordSize);
            if (!keys.OpenRead(DocArchivePath("KEY", false))) continue;
            const int32_t last = keys.Count() - 1;
            int checked = 0;
            for (int32_t k = 1; k <= last; ++k) {
                if (!ReadKeyRecord(keys, k, CurrentDocumentKey) || IsFreeKey(CurrentDocumentKey)) continue;
                ++checked;
                const DocumentKeyRecord key = CurrentDocumentKey;
                ReadDocumentHeader(false, false);
                if (key.NumDoc != CurrentDocumentHeader.REC.NumDoc) {
                    ++IntegrityHeaderErrors;
                    core::AppendArchiveErrorLine(title + " Anno " + std::to_string(year) + "/" + letter +
                                                 " k=" + std::to_string(k) + " nella Testata (Key=" +
                                                 std::to_string(key.NumDoc) + ") - (Test=" +
                                                 std::to_string(CurrentDocumentHeader.REC.NumDoc) + ")");
                    errorFound = true;
                }
                std::string errorText;
                ReadDocumentLines(true, false, false, false, errorText);
                if (!errorText.empty()) {
                    ++IntegrityLineErrors;
                    core::AppendArchiveErrorLine(title + " Anno " + std::to_string(year) + "/" + letter +
                                                 " k=" + std::to_string(k) + " " + errorText);
                    errorFound = true;
                }
                const auto now = std::chrono::steady_clock::now();
                if (now - lastShown >= std::chrono::seconds(1)) {
                    lastShown = now;
                    core::SetWaitText("Controllo -> " + title + ": Anno " + std::to_string(year) + "/" + letter +
                                      " (" + std::to_string(k) + "/" + std::to_string(last) + ")");
                }
            }
            IntegrityCheckedList += " - " + title + " " + std::to_string(year) + "/" + letter + "(" +
                                    std::to_string(checked) + ") ";
        }
    }
    FreeDocumentLines();
}

// ---- internal-number counter ----

namespace {

// The stored last number of the ".NID" file (0 when missing or unreadable); the caller holds the lock.
long ReadStoredDocumentId(bool& read) {
    std::vector<std::string> lines;
    read = platform::ReadTextLines(platform::FindPathCaseInsensitive(DocArchivePath("NID", false)), lines);
    long stored = 0;
    if (read && !lines.empty()) {
        const std::string text = core::TrimBlanks(lines[0]);
        char* end = nullptr;
        stored = std::strtol(text.c_str(), &end, 10);
        if (!end || *end != 0 || stored < 0) stored = 0;
    }
    return stored;
}

// Writes the current number into both counter files; the caller holds the write lock.
bool WriteDocumentIdFiles() {
    const std::string text = std::to_string(std::max(CurrentDocumentNumber, 0));
    const bool main = WriteSmallTextFile(DocArchivePath("NID", false), text);
    return WriteSmallTextFile(DocArchivePath("NID", true), text) && main;
}

}  // namespace

bool NextDocumentId() {
    if (LockDocumentArchive()) return false;
    bool read = false;
    const long stored = ReadStoredDocumentId(read);
    UnlockDocumentArchive();
    CurrentDocumentNumber = static_cast<int>(stored) + 1;
    return read;
}

void WriteDocumentIdCounter() {
    if (LockDocumentArchiveForWrite()) return;
    WriteDocumentIdFiles();
    UnlockDocumentArchive();
}

void UpdateDocumentIdCounter() {
    // Comparison and write under one write lock: another workstation that saved a higher number in
    // between must not see its counter moved back (the next new document would then start on a taken
    // number).
    if (LockDocumentArchiveForWrite()) return;
    bool read = false;
    if (CurrentDocumentNumber >= ReadStoredDocumentId(read) + 1) WriteDocumentIdFiles();
    UnlockDocumentArchive();
}

int GetProposedDocumentId(int next, bool wantLast) { return wantLast ? std::max(next - 1, 1) : next; }

}  // namespace documents
