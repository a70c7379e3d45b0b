#pragma once
// What the e-invoice window and the signature launcher ask of the life-cycle record of an issued
// e-invoice (its year folder, its phase-1 and signed files, the recording of signature and
// transmission, its window). The engine's own services are installed by default; the two that need a
// window (choosing the signed file, the life-cycle window) are installed by the windows' wiring and
// until then say that they are not available. Tests replace any of them.
#include <functional>
#include <string>

namespace einvoice {

struct LifecycleServiceTable {
    // Sets `ConservationYearFolder` for the current document's year, creates and stocks it.
    std::function<void()> PrepareConservationYearFolder;
    // The year-folder path of the current document's phase-1 file and the path of its record.
    std::function<void(std::string& emissionPath, std::string& recordPath)> GetEmissionFilePath;
    // The year-folder paths of the phase-1 and phase-2 files; each empty when not recorded.
    std::function<void(std::string& emissionPath, std::string& signedPath)> GetEmissionAndSignedFilePaths;
    // Lets the user choose the signed file and records phase 2; `signedPath` receives the file kept in
    // the year folder. False when no file was chosen or the record could not be saved.
    std::function<bool(const std::string& recordPath, std::string& signedPath)> RecordSignature;
    // Records phase 3 (sending by certified e-mail).
    std::function<void()> RecordTransmission;
    // The life-cycle window of the current document.
    std::function<void()> EditEInvoiceLifecycle;
};

extern LifecycleServiceTable LifecycleServices;
// Back to the engine's services and the stand-ins (tests call it).
void ResetLifecycleServices();

}  // namespace einvoice
