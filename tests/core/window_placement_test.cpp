/*
 * Checks how stored window sizes are fitted to the screen in each placement mode, how placement
 * and grid column-width files are written and read back as CRLF text lines, and how long grids are
 * sampled. Every fitting case uses the same Screen(): a 1280x1024 screen with the main window at
 * {1000, 700, 10, 20}. The switch globals IgnoreStoredWindowState and AltWindowLayoutMode are set
 * partway through a test and change how the calls after them behave.
 */
#include "core/window_placement.h"

#include "core/folders.h"
#include "core/system_settings.h"
#include "support/test_support.h"

using namespace core;

namespace {
// The rect fields run width, height, top, left, which is the order the expectations check them in.
PlacementContext Screen() {
    PlacementContext c;
    c.screenWidth = 1280;
    c.screenHeight = 1024;
    c.main = {1000, 700, 10, 20};
    c.desktopWidth = 1280;
    c.desktopHeight = 1024;
    return c;
}
}  // namespace

class PlacementTest : public testing_support::BaseFolderTest {};

TEST_F(PlacementTest, StoredSizesAreFittedByMode) {
    struct Case {
        int mode;
        PlacementRect stored;
        PlacementRect expected;
    } cases[] = {
        // Too low: at least 150 high, except in the free mode.
        {0, {400, 100, 50, 60}, {400, 150, 50, 60}},
        {2, {400, 100, 50, 60}, {400, 100, 50, 60}},
        {4, {400, 100, 50, 60}, {400, 150, 18, 28}},
        // No usable size: the default size centred on the screen; over the main window in mode 1.
        {0, {200, 100, 5, 5}, {1024, 768, 128, 128}},
        {1, {200, 100, 5, 5}, {970, 670, 18, 28}},
        // Too narrow: over the main window.
        {2, {200, 400, 5, 5}, {970, 670, 34, 44}},
        {1, {200, 400, 5, 5}, {300, 400, 160, 370}},
        // Mode 0 keeps the window on the screen, never at top 0.
        {0, {500, 300, 0, 1200}, {500, 300, 1, 780}},
    };
    // Worked numbers from the expectations: the mode 0 default is 1024x768 centred, so
    // (1280-1024)/2 = 128 and (1024-768)/2 = 128. Mode 1 over the main window gives 1000-30 = 970
    // by 700-30 = 670 at 10+8, 20+8. In the last case, left 1200 plus width 500 passes 1280, so
    // left becomes 1280-500 = 780 and top 0 becomes 1.
    for (const Case& c : cases) {
        PlacementRect r = c.stored;
        FitPlacement(c.mode, Screen(), r, true);
        EXPECT_EQ(r.width, c.expected.width) << "mode " << c.mode << " " << c.stored.width;
        EXPECT_EQ(r.height, c.expected.height) << "mode " << c.mode << " " << c.stored.width;
        EXPECT_EQ(r.top, c.expected.top) << "mode " << c.mode << " " << c.stored.width;
        EXPECT_EQ(r.left, c.expected.left) << "mode " << c.mode << " " << c.stored.width;
    }
    // The switch "0" forces mode 0.
    IgnoreStoredWindowState = true;
    // Mode 2 on its own would leave the height of 100 alone, but with the switch set it is fitted
    // as mode 0.
    PlacementRect r{400, 100, 0, 60};
    FitPlacement(2, Screen(), r, true);
    EXPECT_EQ(r.height, 150);
    EXPECT_EQ(r.top, 1);
}

TEST_F(PlacementTest, FilesAreWrittenOnlyWhenSomethingChanged) {
    const std::string file = GetPlacementFileName("TFormProva");
    EXPECT_EQ(file, SysFolder + "TFormProva.pos");
    // The saved geometry equals the loaded one, so no file is written.
    SaveFormPlacement("TFormProva", 500, 300, 10, 10, 500, 300, 10, 10);
    EXPECT_FALSE(Exists("Dati/Sys/TFormProva.pos"));
    // A loaded size of 200x100 counts as unusable, and then nothing is saved either.
    SaveFormPlacement("TFormProva", 600, 300, 10, 10, 200, 100, 10, 10);  // loaded size unusable
    EXPECT_FALSE(Exists("Dati/Sys/TFormProva.pos"));
    // The file keeps width, height, top and left, then the last extra argument as a fifth line.
    SaveFormPlacementWithExtra("TFormProva", 600, 300, 10, 12, 500, 300, 10, 10, 0, 77);
    EXPECT_EQ(ReadFile("Dati/Sys/TFormProva.pos"), "600\r\n300\r\n10\r\n12\r\n77\r\n");
    PlacementRect r;
    int extra = 0;
    ASSERT_TRUE(ReadPlacementFile("TFormProva", r, extra));
    EXPECT_EQ(r.width, 600);
    EXPECT_EQ(r.left, 12);
    EXPECT_EQ(extra, 77);

    // The switch "2" keeps a second set of files.
    AltWindowLayoutMode = true;
    EXPECT_EQ(GetPlacementFileName("TFormProva"), SysFolder + "TFormProva-2s.pos");
    // No "-2s" file exists yet, so the read fails and leaves the rect zeroed, even though width
    // was 600 before the call.
    EXPECT_FALSE(ReadPlacementFile("TFormProva", r, extra));
    EXPECT_EQ(r.width, 0);
    SaveFormPlacement("TFormProva", 700, 400, 1, 1, 500, 300, 10, 10);
    EXPECT_TRUE(Exists("Dati/Sys/TFormProva-2s.pos"));
    AltWindowLayoutMode = false;
}

TEST_F(PlacementTest, ColumnWidthFiles) {
    std::vector<int> widths = {50, 50, 50, 50};
    EXPECT_FALSE(ReadGridColumnWidths("Griglia", 500, widths));  // no file: unchanged
    EXPECT_EQ(widths, (std::vector<int>{50, 50, 50, 50}));
    ASSERT_TRUE(WriteGridColumnWidths("Griglia", {80, 120, 40, 60}));
    EXPECT_EQ(ReadFile("Dati/Sys/LC_Griglia.DAT"), "80\r\n120\r\n40\r\n60\r\n");
    EXPECT_TRUE(ReadGridColumnWidths("Griglia", 500, widths));
    EXPECT_EQ(widths, (std::vector<int>{80, 120, 40, 60}));

    // Reading stops at the first bad width: it gets 30 and the columns after it keep their old 50.
    WriteFile("Dati/Sys/LC_Griglia.DAT", "70\r\n-5\r\n90\r\n");
    widths = {50, 50, 50, 50};
    EXPECT_FALSE(ReadGridColumnWidths("Griglia", 500, widths));
    EXPECT_EQ(widths, (std::vector<int>{70, 30, 50, 50}));  // "-5" gives 30 and stops the reading
    WriteFile("Dati/Sys/LC_Griglia.DAT", "70\r\n900\r\n");
    widths = {50, 50};
    // A width of 900 does not fit a grid 500 wide, so it becomes 30 and reading stops.
    EXPECT_FALSE(ReadGridColumnWidths("Griglia", 500, widths));  // wider than the grid
    EXPECT_EQ(widths, (std::vector<int>{70, 30}));
    DeleteGridColumnWidths("Griglia");
    EXPECT_FALSE(Exists("Dati/Sys/LC_Griglia.DAT"));
}

TEST(GridSampling, LongGridsAreSampled) {
    // Rows 0..999 are sampled every third row: 0, 3, ..., 999 gives 334 entries. A 10-row grid is
    // returned whole.
    const std::vector<int> rows = SampledGridRows(0, 999);
    ASSERT_EQ(rows.size(), 334u);
    EXPECT_EQ(rows[1], 3);
    EXPECT_EQ(rows.back(), 999);
    EXPECT_EQ(SampledGridRows(1, 10).size(), 10u);
}
