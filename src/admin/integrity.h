#pragma once
// The archive integrity check: elements of the four archives that share one internal code get a new
// code at once (under the archive's exclusive lock), and documents whose key, header, line chain or
// mirror copy disagree are listed in "ErrArch.txt" (mirror differences are repaired under the
// document archive's write lock). The check keeps the multi-workstation locks on: another workstation
// that saves meanwhile waits for the repair, never writes over it.
//
// The documents' part is documents/document_integrity.cpp. It also compares each document's header totals with those
// its lines give, recomputed as the editor does on opening (documents::StoredTotalsMatchLines, one StoredTotalsWork
// reused for every document, the discounts in money left out of the amounts); each type's parameters are read with
// ParamsReading::LookOnly, so a check that finds nothing writes nothing. An archive's duplicate codes are found in
// one sort (archives::RepairDuplicateElementCodes): the first holder keeps its code, the others take new ones above
// every code in the list. A document put back by the recovery of a stopped save is not counted as one more checked;
// an archive it could not lock stops the check (IntegrityOutcome::refused).
#include <string>

namespace admin {

struct IntegrityChoice {
    bool archives = true;   // "Controllare l'integrità degli archivi dell'anagrafica"
    bool documents = true;  // "Controllare l'integrità degli archivi dei documenti"
    int fromYear = 0;
    int toYear = 0;
};

struct IntegrityOutcome {
    bool clientsErr = false;
    bool suppliersErr = false;
    bool otherErr = false;  // articles or contacts
    bool docErr = false;
    int documents = 0;  // documents whose lines were read
    // An archive could not be locked, the user gave up waiting (and was told): the check stopped there.
    bool refused = false;
    bool Any() const { return clientsErr || suppliersErr || otherErr || docErr; }
};

// At start-up: on the single workstation or the server, with the check on, in multi-workstation mode
// and its interval (in day keys) passed since the last check.
bool IsIntegrityCheckDueAtStart();
// Whether this workstation may run the check at all (single workstation or server).
bool MayRunIntegrityCheck();
// The warning shown above "Controlla", with the last check's date and duration when there was one.
std::string BuildIntegrityWarningText();

// The check itself; the error list is emptied first and, when something was found, closed with the
// two summary lines. Sets the last check's date and duration, unless it was refused an archive.
IntegrityOutcome CheckArchiveIntegrity(const IntegrityChoice& choice);

}  // namespace admin
