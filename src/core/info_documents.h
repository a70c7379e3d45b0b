#pragma once
// The documents that ship with the program (information pages, manuals, the about box's logo) and the
// web addresses the information windows open.
//
// The program folder is read-only: a document the user edits and saves (an enlarged information page)
// is written to the same place under the base folder, and that copy is read from then on.
#include <string>

namespace core {

// Web addresses of the maker: configuration, not code; the information windows only pass them to the
// desktop's browser or mail client.
extern std::string VideoCoursesUrl;
extern std::string UpdatesPageUrl;
extern std::string MakerHomeUrl;
extern std::string MakerInfoEmail;
void ResetInfoDocumentSettings();

// The information document of a kind, in the "Help" folder: 3 telephone support, 7 how to uninstall,
// 8 running from a USB key, 2 and 5 two further pages, every other kind the list of entries.
std::string GetInfoDocumentPath(int kind);
// The caption of the information window showing the document of a kind: what the document is about, as
// the menu item that opens it says.
std::string GetInfoDocumentTitle(int kind);
void GetManualPdfPath(std::string& result);
void GetFeaturesPdfPath(std::string& result);
// The rich-text manual handed to the word processor, and the about box's logo.
std::string GetWordProcessorManualPath();
std::string GetAboutLogoPath();

// Where a file of the program folder is written when the user saves it: the same relative place under
// the base folder. Other paths are returned unchanged.
std::string WritableProgramFilePath(const std::string& path);
// The user's saved copy of a program-folder file when there is one, else the path itself.
std::string ReadableProgramFilePath(const std::string& path);

// "mailto:" link of the information desk with the subject «Richiesta Informazioni: "<first letterhead line>"»,
// percent-encoded.
std::string BuildInfoRequestMailLink();

}  // namespace core
