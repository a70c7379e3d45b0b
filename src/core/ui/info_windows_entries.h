#pragma once
// Entry routines of the information, about and rich-text document windows, the field table and the
// access control window.
// Until its window is built each routine shows "Funzione non ancora disponibile"; its body is replaced
// then, its name and arguments stay.
#include <string>
#include "archives/archive_model.h"

namespace core {

void ShowAboutBox();
void ShowInfoDocument(int page, const std::string& missingText, const std::string& a, const std::string& b);
void ShowRtfDocument(const std::string& caption, const std::string& fileName, bool a, bool b, bool c);
void ShowArchiveFieldTable(archives::RecArchivio* archive, int predefinedField);
void EditAccessControl();

// Documents of the help folder and the program folder.
std::string GetManualPdfPath();      // "Manuale.pdf" in the help folder
std::string GetFeaturesPdfPath();    // "CaratteristicheBrevoria.pdf" in the help folder
std::string GetUpdateNotesPath();    // "tbAggiorX.rtf" in the program folder

}  // namespace core
