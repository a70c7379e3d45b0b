#pragma once
// What the e-invoice window and the signature launcher ask of the life-cycle record of an issued
// e-invoice (its year folder, its phase-1 and signed files, the recording of signature and
// transmission, its window). The life-cycle code installs the real services; until then the year
// folder is prepared plainly and every other service says that it is not available yet.
#include <functional>
#include <string>

namespace einvoice {

struct LifecycleServiceTable {
    // Sets `ConservationYearFolder` for the current document's year and creates it.
    std::function<void()> PrepareConservationYearFolder;
    // The year-folder path of the current document's phase-1 file and the path of its record.
    std::function<void(std::string& emissionPath, std::string& recordPath)> GetEmissionFilePath;
    // The year-folder paths of the phase-1 and phase-2 files; each empty when not recorded.
    std::function<void(std::string& emissionPath, std::string& signedPath)> GetEmissionAndSignedFilePaths;
    // Lets the user choose the signed file and records phase 2; `signedPath` receives the file kept in
    // the year folder. False when no file was chosen.
    std::function<bool(const std::string& recordPath, std::string& signedPath)> RecordSignature;
    // Records phase 3 (sending by certified e-mail).
    std::function<void()> RecordTransmission;
    // The life-cycle window of the current document.
    std::function<void()> EditEInvoiceLifecycle;
};

extern LifecycleServiceTable LifecycleServices;
// Back to the stand-ins (tests call it).
void ResetLifecycleServices();

// The year folder of the current document's year under the e-invoice folder ("Anno_" + year), created
// when missing; the stand-in of the life-cycle code's own preparation.
std::string PlainConservationYearFolder();

}  // namespace einvoice
