#pragma once
// Window placement files (".pos") and grid column-width files ("LC_"), and the rules that fit a stored
// placement to the screen and to the main window. The windows call these through core/ui/window_kit.h,
// which measures the screen and the main window; the rules here take those measures as arguments.
#include <string>
#include <vector>

namespace core {

// Command-line switches of the program: "2" selects the alternative placement files ("-2s.pos"),
// "0" places every window on the main screen whatever the placement setting says.
extern bool AltWindowLayoutMode;
extern bool IgnoreStoredWindowState;

struct PlacementRect {
    int width = 0;
    int height = 0;
    int top = 0;
    int left = 0;
};

// What the fitting rules look at besides the stored values.
struct PlacementContext {
    int screenWidth = 1024;   // main screen
    int screenHeight = 768;
    PlacementRect main;       // the main window
    bool isMainWindow = false;
    // The whole desktop (every screen), for the second-screen mode.
    int desktopLeft = 0;
    int desktopTop = 0;
    int desktopWidth = 1024;
    int desktopHeight = 768;
};

// "<name>.pos" in the system folder, or "<name>-2s.pos" under the switch "2".
std::string GetPlacementFileName(const std::string& name);
// Reads the five lines (width, height, top, left, extra); missing lines read 0. False when there is no file.
bool ReadPlacementFile(const std::string& name, PlacementRect& rect, int& extra);
// Fits a stored placement (in rect) to the screen and the main window by the placement mode
// (0 main screen, 1 inside the main window, 2 free, 3 second screen, 4 at the main window's corner).
// Returns `fileRead`, or true when the window was laid over the main window.
bool FitPlacement(int mode, const PlacementContext& context, PlacementRect& rect, bool fileRead);

// Writes the five lines only when the loaded size was usable (at least 300 x 150) and something changed.
void SaveFormPlacementWithExtra(const std::string& name, int width, int height, int top, int left, int loadedWidth,
                                int loadedHeight, int loadedTop, int loadedLeft, int loadedExtra, int extra);
void SaveFormPlacement(const std::string& name, int width, int height, int top, int left, int loadedWidth,
                       int loadedHeight, int loadedTop, int loadedLeft);

// "LC_<name>.DAT" in the system folder.
std::string GridLayoutFileName(const std::string& name);
// Reads the column widths into `widths` (one per column, holding the present widths). A line that is not
// an integer, is negative or exceeds clientWidth stops the reading and gives its column 30. Columns
// without a line keep their width. True when every column read well; false (widths unchanged) without a file.
bool ReadGridColumnWidths(const std::string& name, int clientWidth, std::vector<int>& widths);
bool WriteGridColumnWidths(const std::string& name, const std::vector<int>& widths);
void DeleteGridColumnWidths(const std::string& name);

// The rows that sizing columns to their contents looks at: all of them up to 300 rows, else every n-th.
std::vector<int> SampledGridRows(int firstRow, int lastRow);

}  // namespace core
