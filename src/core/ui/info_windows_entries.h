#pragma once
// Entry routines the main window reaches for information documents and access control; the windows
// themselves live in info_windows.h and tform_datipassword.h.
#include <string>

#include "core/info_documents.h"
#include "core/ui/info_windows.h"
#include "core/ui/tform_datipassword.h"

namespace core {

// The documents' paths as values (the main window tests them for existence).
std::string GetManualPdfPath();      // "Manuale.pdf" in the help folder
std::string GetFeaturesPdfPath();    // "CaratteristicheBrevoria.pdf" in the help folder
std::string GetUpdateNotesPath();    // "tbAggiorX.rtf" in the program folder

}  // namespace core
