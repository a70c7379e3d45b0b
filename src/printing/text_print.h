#pragma once
// The text print of a grid: the grid laid out as fixed-width text (a monospaced font, one blank and a
// separator between columns, rules of "_" and "-") for the text print window, which the user edits,
// prints, saves or mails. The engine builds the lines; the window shows them in the print font.
//
// Also here: the memory of the kind of grid print (text or tabular) each calling screen used last.
#include <string>
#include <vector>

#include "printing/grid_data.h"

namespace printing {

// Characters per line: first from the sheet and the font, then the length of the laid-out table line.
extern int TextPrintLineLength;

// The text being built for the text print window.
struct TextPrintText {
    std::vector<std::string> lines;  // the editor's lines
    std::string line = " ";          // the line being assembled
    char separator = ' ';
    // "Larghezza stampa car. ..." and whether the table is too wide (shown in red, else blue).
    std::string status;
    bool statusRed = false;
    int fontSize = 9;
};
extern TextPrintText TextPrintEditor;

// The clamps of the text print settings: sheet widths of 30 mm or less become 210 and 297, a font size
// below 4 becomes 9, an interline above 300 becomes 1, the continuation lines are at most 10.
void ClampTextPrintSettings();
// (W x 0.91 / (font size x 0.21), rounded half to even) - 1, W the sheet width in use.
int ComputeTextPrintLineLength();
// Clamps the settings and empties the text; the font size is the text print's.
void PrepareTextPrintEditor();
// Appends the text to the line being assembled and adds that line; an empty text adds the line as it
// is. A line that is still one blank takes the separator before a text that contains it.
void AddTextPrintLine(const std::string& text);
// Lays the grid out (the columns the mask selects; an empty mask becomes "SSSSSSSSS") and adds its
// lines; a mask without "S" adds nothing. A negative last row is the grid's last; a last body row of 0
// or -3 is the last row (-3 also leaves row 0 without its rule).
void WriteGridAsText(const StringGridData& grid, int firstCol, int lastCol, int firstRow, int lastRow, int lastBodyRow,
                     const ColumnSet& leftAligned, std::string& mask);

// The remembered kind of print of a screen (1 and up): true for the tabular print.
bool ReadGridPrintKind(int screen);
// Pads the memory with "S" up to the screen and sets the screen's character ("S" tabular, "N" text).
void StoreGridPrintKind(int screen, bool tabular);
// "Ds_" + the screen with two digits at least + the company suffix: the tabular configuration's name.
std::string GridPrintConfigName(int screen);

void ResetTextPrintState();

}  // namespace printing
