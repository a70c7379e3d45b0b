#pragma once
// Program-wide values of the shared windows: the colour scheme and grid style, the results of the
// table window and of the file choosers, and the state of the rich-text viewers.
#include <string>

namespace core {

// Colour scheme (colours as $00BBGGRR numbers).
extern int FormBackColor;
extern int FormGradientStartColor;
extern int FormGradientEndColor;
extern int FormPanelColor;
extern int GridFixedColor;
// Colour of the wait window's progress bar.
extern int ProgressBarColor;
// Lists of the choosers, the active row of editing grids, and the fixed marker of grid rows.
extern int ListBoxColor;
extern int ActiveGridRowColor;
extern int MarkedRowColor;
// Font size of the grids before the user's increase; set when the main window first shows.
extern int GridBaseFontSize;

// Results of the table window: the last showing ended with OK, and the comment of the row picked.
extern bool TablePickConfirmed;
extern std::string TablePickValue;

// Full name chosen by the last file dialog or named-file chooser (empty after a cancel).
extern std::string LastChosenFileName;
// Full name of the PDF last written.
extern std::string LastCreatedPdfName;

// The rich-text viewer saved its text; the page shown in a window's information panel.
extern bool RtfDocumentSaved;
extern std::string InfoPanelPage;
// Number of the information page last loaded into a window's pane; -1 when none.
extern int HelpPaneTopic;
// Show the about box when the program starts (kept with the last values).
extern bool ShowAboutAtStart;

void ResetWindowGlobals();

}  // namespace core
