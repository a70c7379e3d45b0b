#include "admin/integrity.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "archives/archive_model.h"
#include "archives/element_codes.h"
#include "archives/predefined_fields.h"
#include "archives/record_file.h"
#include "core/company_data.h"
#include "core/dates.h"
#include "core/number_text.h"
#include "core/paths.h"
#include "core/last_values.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/program_values.h"
#include "core/slot_file.h"
#include "core/system_settings.h"
#include "documents/current_document.h"
#include "documents/document_store.h"
#include "documents/type_parameters.h"

namespace admin {

namespace {

bool HasDuplicateCodes(const archives::RecArchivio& archive) {
    // Sorted in one block: a set would take a node for each of tens of thousands of articles.
    std::vector<int> codes;
    codes.reserve(size_t(std::max(archive.NUM_EL_ARCH, 0)));
    for (archives::PuntElem e = archive.PE; e; e = e->Psucc) codes.push_back(e->CodiceInt);
    std::sort(codes.begin(), codes.end());
    return std::adjacent_find(codes.begin(), codes.end()) != codes.end();
}

// Repairs the archive's duplicate codes while holding its exclusive lock for the whole repair. `refused` is set
// when the user gave up waiting for the lock: the check is over.
bool RepairArchive(archives::RecArchivio* archive, bool& refused) {
    if (refused || !archive || !HasDuplicateCodes(*archive)) return false;
    if (!archives::OpenArchiveRecordFile(*archive, true, false)) {
        refused = core::WaitGivenUp();
        if (refused) return false;
        core::AppendArchiveErrorLine("***** Errori su archivio " + archives::GetArchiveDisplayName(*archive) +
                                     ": codici interni doppi non corretti (archivio in uso da un'altra postazione)");
        return true;
    }
    const bool found = archives::RepairDuplicateElementCodes(*archive);
    archives::CloseArchiveRecordFile(*archive);
    return found;
}

// Time of day as a fraction of a day (the program's date-time values).
double NowAsDayFraction() {
    using namespace std::chrono;
    const auto since = system_clock::now().time_since_epoch();
    return duration_cast<milliseconds>(since).count() / 86400000.0;
}

std::string DurationText(double days) {
    long long seconds = std::llround(std::fabs(days) * 86400.0);
    const auto two = [](long long n) { return (n < 10 ? "0" : "") + std::to_string(n); };
    return two(seconds / 3600) + ":" + two(seconds / 60 % 60) + ":" + two(seconds % 60);
}

}  // namespace

bool MayRunIntegrityCheck() { return !core::MultiWorkstationEnabled || core::IsServerWorkstation; }

bool IsIntegrityCheckDueAtStart() {
    using namespace core;
    if (!MayRunIntegrityCheck() || !IntegrityCheckEnabled || !MultiWorkstationEnabled) return false;
    return DateKey35(TodayDay, TodayMonth, TodayYear) - IntegrityCheckLastDate >= IntegrityCheckIntervalDays;
}

std::string BuildIntegrityWarningText() {
    std::string text = "Attenzione!\r\nL'operazione pu\xF2 richiedere alcuni minuti \r\n";
    if (core::IntegrityCheckLastDate >= 100)
        text += "(ultimo controllo " + core::DateKey35ToText(core::IntegrityCheckLastDate) + " tempo impiegato " +
                DurationText(core::IntegrityCheckLastTime) + ")";
    return text;
}

IntegrityOutcome CheckArchiveIntegrity(const IntegrityChoice& choice) {
    using namespace core;
    IntegrityOutcome out;
    const double start = NowAsDayFraction();
    DeleteFileIfExists(GetArchiveErrorListPath());
    const ArchiveErrorLinesGathered gathered;
    documents::IntegrityDocumentsChecked = 0;
    documents::IntegrityHeaderErrors = 0;
    documents::IntegrityLineErrors = 0;
    documents::IntegrityMirrorErrors = 0;
    documents::IntegrityCheckedList.clear();
    ShowWait("Controllo i Clienti");
    if (choice.archives) {
        out.clientsErr = RepairArchive(archives::ClientsArchive, out.refused);
        SetWaitText("Controllo i Fornitori");
        out.suppliersErr = RepairArchive(archives::SuppliersArchive, out.refused);
        SetWaitText("Controllo gli Articoli");
        out.otherErr = RepairArchive(archives::ArticlesArchive, out.refused);
        if (!out.otherErr) out.otherErr = RepairArchive(archives::ContactsArchive, out.refused);
    }
    if (choice.documents && !out.refused) {
        documents::DocumentContext context;
        documents::SaveDocumentContext(context);
        for (int type : {4, 3, 2, 1, 7, 6, 5}) {
            if (!documents::CheckDocumentArchives(type, choice.fromYear, choice.toYear, out.docErr)) {
                out.refused = true;
                break;
            }
        }
        documents::RestoreDocumentContext(context);
        // The check loaded each type's parameters in turn: the current type's come back, read as the check read
        // them (the program's own readings complete what a missing file lacks).
        documents::LoadCurrentDocParams(documents::ParamsReading::LookOnly);
    }
    HideWait();
    out.documents = documents::IntegrityDocumentsChecked;
    // A check stopped at an archive it could not lock was not made: it is due as it was, and its findings
    // (the archives checked before) are not a result.
    if (out.refused) return out;
    IntegrityCheckLastTime = start - NowAsDayFraction();
    IntegrityCheckLastDate = DateKey35(TodayDay, TodayMonth, TodayYear);
    if (out.Any() && out.documents > 0) {
        const auto part = [](int n, const char* text) {
            return n > 0 ? IntToTextBlankZero(n) + text : std::string();
        };
        AppendArchiveErrorLine(">>> Controllati [" + documents::IntegrityCheckedList + "]");
        AppendArchiveErrorLine(">>> " + IntToTextBlankZero(out.documents) +
                               (out.documents == 1 ? " doc. controllato, " : " doc. controllati, ") +
                               part(documents::IntegrityHeaderErrors, " con errore nella Testata,") +
                               part(documents::IntegrityLineErrors, " con errore nel Dettaglio.") +
                               part(documents::IntegrityMirrorErrors, " con copia di sicurezza diversa."));
    }
    return out;
}

}  // namespace admin
