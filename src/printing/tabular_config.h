#pragma once
// The settings of the tabular grid print and their two files: the ".Dst" file of each calling screen
// (kept by "Salva in Default") and the named configurations "~16" the user stores and loads. The
// window edits a copy of these values in its controls; the files are read and written here.
#include <cstdint>
#include <string>
#include <vector>

namespace printing {

// A font of the tabular print: style is the sum of bold 1, italic 2, underline 4, strike-out 8;
// colour $00BBGGRR.
struct TabularFont {
    std::string name = "Arial";
    int style = 0;
    int size = 9;
    int32_t colour = 0;
};

// Program-wide: they start at these values and keep the last ones used in the run; a configuration
// file replaces them.
struct TabularPrintSettingsRecord {
    // 1 preview drawing, 2 preview measuring, 6 printer drawing, 7 printer measuring, 8 PDF drawing,
    // 9 PDF measuring.
    int target = 1;
    int pageWidth = 210;
    int pageHeight = 297;
    int leftMargin = 7;
    int rightMargin = 7;
    int topMargin = 7;
    int bottomMargin = 9;
    int copies = 1;
    int32_t lineColour = 32768;
    double interline = 1.5;
    int blockSpacing = 2;
    int fontAdjust = 0;  // points added to every font on the printer and the PDF
    int orientation = 0;  // 0 portrait, 1 landscape
    // Page state of the output under way (mm, pages).
    double pageOffset = 0;
    double y = 0;
    double usableWidth = 0;
    double usableHeight = 0;
    int pageNumber = 1;
    int pageCount = 1;
    std::string pdfName;
    bool directPdf = false;
    std::string configPath;
};
extern TabularPrintSettingsRecord TabularPrintSettings;

// The values the window's controls hold; a new window starts with these.
struct TabularPrintOptions {
    int zoom = 0;                  // "Ingrandimento anteprima" 0..10
    bool printGrid = true;         // "Stampa griglia"
    bool averageColumns = true;    // "Media colonne"
    int maxChars = 0;              // "Max car. colonna" (below 1: 75)
    bool truncateData = false;     // "Tronca dati"
    bool editTitles = false;       // "Modifica dati prima riga/colonna"
    bool renumber = false;         // "Rinumera"
    bool keepColumnOrder = false;  // "Mantieni l'ordine delle colonne"
    bool cutWithEllipsis = false;  // "Taglia"
    std::string title;
    bool headingPrint = false;     // heading "Stampare "
    bool headingEveryPage = false; // "su ogni inizio pag."
    bool headingBorder = false;
    bool saveHeading = false;      // "Salva Intestazione"
    std::vector<std::string> heading;       // "  Intestazione "
    std::vector<std::string> headingExtra;  // personal data added to the heading
    bool notesPrint = false;       // notes "Stampare"
    bool notesBorder = false;
    bool saveNotes = false;        // "Salva Note finali"
    std::vector<std::string> notes;
    std::vector<std::string> notesExtra;
    bool printTotals = false;      // "Stampare i Totali "
    std::string totalsLabel;
    int totalsLabelColumn = 0;     // "sulla colonna"
    std::string totalsMask;        // columns summed, "S"/"N" per column
    std::vector<int> roundingCodes;  // per column
    std::string columnOrder;       // "|"-list of the caller's columns in the order shown
    std::string columnMask;        // columns printed, "S"/"N" per column (named configurations)
    std::string interlineText;     // the interline as typed (named configurations)
    bool nextTabular = true;       // " Prossima stampa " (named configurations)
    TabularFont dataFont;
    TabularFont headingFont{"Arial", 0, 10, 0};
    TabularFont notesFont;
};

// The ".Dst" file of a call: nothing happens for an empty name; a missing or unreadable file leaves
// everything as it was; a bad number reads as 0 and "Dati numerici errati -> file" is shown at the end.
void LoadTabularPrintConfig(const std::string& file, TabularPrintSettingsRecord& settings,
                            TabularPrintOptions& options);
// False (after the message) when the file could not be written; the old file then stays.
bool SaveTabularPrintConfig(const std::string& file, const TabularPrintSettingsRecord& settings,
                            const TabularPrintOptions& options);
void LoadNamedTabularConfig(const std::string& file, TabularPrintSettingsRecord& settings,
                            TabularPrintOptions& options);
bool SaveNamedTabularConfig(const std::string& file, const TabularPrintSettingsRecord& settings,
                            const TabularPrintOptions& options);

// The bytes of the two layouts (CRLF lines) and their readers, without files or messages. The readers
// return false when a number was bad.
std::string FormatTabularPrintConfig(const TabularPrintSettingsRecord& settings, const TabularPrintOptions& options,
                                     bool named);
bool ParseTabularPrintConfig(const std::vector<std::string>& lines, TabularPrintSettingsRecord& settings,
                             TabularPrintOptions& options, bool named);

void ResetTabularConfigState();

}  // namespace printing
