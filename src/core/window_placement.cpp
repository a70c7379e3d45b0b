#include "core/window_placement.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/program_values.h"
#include "core/paths.h"
#include "core/system_settings.h"
#include "core/text_lists.h"
#include "platform/text_file.h"

namespace core {

bool AltWindowLayoutMode = false;
bool IgnoreStoredWindowState = false;

namespace {

// A line as a decimal integer; false when it is not one.
bool ParseInt(const std::string& line, int& value) {
    const std::string t = TrimBlanks(line);
    if (t.empty()) return false;
    char* end = nullptr;
    const long v = std::strtol(t.c_str(), &end, 10);
    if (*end != '\0' || v < -2147483647L || v > 2147483647L) return false;
    value = static_cast<int>(v);
    return true;
}

}  // namespace

std::string GetPlacementFileName(const std::string& name) {
    return BuildSystemFolderPath(name + (AltWindowLayoutMode ? "-2s.pos" : ".pos"));
}

bool ReadPlacementFile(const std::string& name, PlacementRect& rect, int& extra) {
    rect = PlacementRect{};
    extra = 0;
    std::vector<std::string> lines;
    if (!platform::ReadTextLines(GetPlacementFileName(name), lines)) return false;
    int values[5] = {0, 0, 0, 0, 0};
    for (size_t i = 0; i < 5 && i < lines.size(); ++i) {
        if (!ParseInt(lines[i], values[i])) values[i] = 0;
    }
    rect = {values[0], values[1], values[2], values[3]};
    extra = values[4];
    return true;
}

bool FitPlacement(int mode, const PlacementContext& c, PlacementRect& r, bool fileRead) {
    int m = IgnoreStoredWindowState ? 0 : mode;
    const int sw = c.screenWidth, sh = c.screenHeight;
    const PlacementRect& main = c.main;
    const int defaultWidth = std::min(static_cast<int>(std::lround(sw * 0.99)), 1024);
    const int defaultHeight = std::min(static_cast<int>(std::lround(sh * 0.87)), 768);

    if (!c.isMainWindow) {
        // The second screen is pointless while the main window sits on the main screen.
        if (m == 3 && main.top >= 0 && main.top < sh - 0.3 * main.height && main.left >= 0 &&
            main.left < sw - 0.3 * main.width) {
            m = 0;
        }
        if (r.width < 300 && r.height < 150) {
            if (m == 1) {
                r = {main.width - 30, main.height - 30, main.top + 8, main.left + 8};
            } else {
                r = {defaultWidth, defaultHeight, (sh - defaultHeight) / 2, (sw - defaultWidth) / 2};
            }
        }
    } else if (m == 1) {
        m = 2;
    }

    if (m == 1 && r.width <= main.width && r.height <= main.height) {
        r.height = ClampInt(r.height, 150, main.height);
        r.width = ClampInt(r.width, 300, main.width);
        if (r.top < main.top || r.top + r.height > main.top + main.height) {
            r.top = main.top + (main.height - r.height) / 2;
        }
        if (r.left < main.left || r.left + r.width > main.left + main.width) {
            r.left = main.left + (main.width - r.width) / 2;
        }
        return fileRead;
    }

    const bool largeMain = main.width >= 640 && main.height >= 480;
    const PlacementRect overMain = {main.width - 30, main.height - 30, main.top + 24, main.left + 24};
    if (m == 1 && largeMain) {
        r = overMain;
        return true;
    }
    if (r.width < 300) {
        r = largeMain ? overMain : PlacementRect{defaultWidth, defaultHeight, main.top + 8, main.left + 8};
        return fileRead;
    }
    if (m == 2) return fileRead;
    if (m == 3 || m == 4) {
        r.width = std::max(r.width, 300);
        r.height = std::max(r.height, 150);
        if (m == 4) {
            r.top = main.top + 8;
            r.left = main.left + 8;
        } else {
            if (r.top < c.desktopTop || r.top >= c.desktopTop + c.desktopHeight) r.top = main.top + 8;
            if (r.left < c.desktopLeft || r.left >= c.desktopLeft + c.desktopWidth) r.left = main.left + 8;
        }
        return fileRead;
    }
    if (m == 0) {
        r.width = ClampInt(r.width, 300, sw);
        r.height = ClampInt(r.height, 150, sh);
    } else {
        r.width = std::max(r.width, 300);
        r.height = std::max(r.height, 150);
    }
    r.top = ClampInt(r.top, 1, sh - r.height - 30);
    r.left = ClampInt(r.left, 1, sw - r.width);
    return fileRead;
}

void SaveFormPlacementWithExtra(const std::string& name, int width, int height, int top, int left, int loadedWidth,
                                int loadedHeight, int loadedTop, int loadedLeft, int loadedExtra, int extra) {
    if (loadedWidth < 300 || loadedHeight < 150) return;
    if (width == loadedWidth && height == loadedHeight && top == loadedTop && left == loadedLeft &&
        extra == loadedExtra) {
        return;
    }
    const std::vector<std::string> lines = {std::to_string(width), std::to_string(height), std::to_string(top),
                                            std::to_string(left), std::to_string(extra)};
    // A placement that cannot be stored only makes the window open where it did before.
    (void)platform::WriteTextLines(GetPlacementFileName(name), lines);
}

void SaveFormPlacement(const std::string& name, int width, int height, int top, int left, int loadedWidth,
                       int loadedHeight, int loadedTop, int loadedLeft) {
    SaveFormPlacementWithExtra(name, width, height, top, left, loadedWidth, loadedHeight, loadedTop, loadedLeft, 0,
                               0);
}

std::string GridLayoutFileName(const std::string& name) { return BuildSystemFolderPath("LC_" + name + ".DAT"); }

bool ReadGridColumnWidths(const std::string& name, int clientWidth, std::vector<int>& widths) {
    std::vector<std::string> lines;
    if (!platform::ReadTextLines(GridLayoutFileName(name), lines)) return false;
    for (size_t col = 0; col < widths.size(); ++col) {
        // A grid that gained columns since the file was written keeps the new columns as they are.
        if (col >= lines.size()) return false;
        int w = 0;
        if (!ParseInt(lines[col], w) || w < 0 || w > clientWidth) {
            widths[col] = 30;
            return false;
        }
        widths[col] = w;
    }
    return true;
}

bool WriteGridColumnWidths(const std::string& name, const std::vector<int>& widths) {
    std::vector<std::string> lines;
    for (int w : widths) lines.push_back(std::to_string(w));
    const std::string path = GridLayoutFileName(name);
    const bool ok = platform::WriteTextLines(path, lines);
    CheckWriteResult(ok ? IoOk : IoAccessDenied, "LC_" + name);
    return ok;
}

void DeleteGridColumnWidths(const std::string& name) { DeleteFileIfExists(GridLayoutFileName(name)); }

std::vector<int> SampledGridRows(int firstRow, int lastRow) {
    std::vector<int> rows;
    const int step = lastRow - firstRow <= 300 ? 1 : ClampInt((lastRow - firstRow) / 300, 1, lastRow);
    for (int r = firstRow; r <= lastRow / step; ++r) rows.push_back(step * r);
    return rows;
}

}  // namespace core
