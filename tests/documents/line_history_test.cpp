// The line history written by every save that changes the lines: sessions by save date, the filter
// and the copy back into a line grid.
#include <map>

#include "core/dates.h"
#include "core/number_text.h"
#include "core/system_settings.h"
#include "core/users.h"
#include "document_test_support.h"
#include "documents/document_totals.h"
#include "documents/line_editing.h"
#include "documents/line_history.h"
#include "summary_fixture.h"

using namespace documents;
using summary_fixture::SaveTestDocument;

namespace {

// A line grid held in a map, as the history sees a grid.
struct FakeGrid : LineGridAccess {
    // Starts with 101 rows; the copy reads and changes this count through RowCount and
    // SetRowCount.
    int rows = 101;
    // Keyed by row and column; a missing cell reads as empty text, like an unfilled grid cell.
    std::map<std::pair<int, int>, std::string> cells;
    int RowCount() const override { return rows; }
    void SetRowCount(int n) override { rows = n; }
    std::string Cell(int r, int c) const override {
        auto it = cells.find({r, c});
        return it == cells.end() ? std::string() : it->second;
    }
    void SetCell(int r, int c, const std::string& text) override { cells[{r, c}] = text; }
};

}  // namespace

class LineHistoryTest : public DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        // Reset on both SetUp and TearDown, so no test starts with line editing state left by
        // another.
        ResetLineEditingState();
        core::SetTodayAndFormatVersion(10, 3, 2018);
    }
    void TearDown() override {
        FreeDocumentLines();
        ResetLineEditingState();
        DocumentTest::TearDown();
    }
    // Changes the lines of document 1 and saves it on the given day.
    void SaveChangedOn(int day, const std::vector<std::pair<std::string, double>>& lines) {
        core::SetTodayAndFormatVersion(day, 3, 2018);
        CurrentDocumentNumber = 1;
        // Document 1 must already exist; otherwise the load fails and the assert stops the helper.
        ASSERT_TRUE(LoadDocument());
        // The loaded lines are dropped so the saved lines are exactly the given ones, each with
        // price 2 and description "Riga " plus the code.
        FreeDocumentLines();
        for (const auto& [code, qty] : lines) {
            Rec_DettFatt2v l;
            l.CODART = code;
            l.DSCR = "Riga " + code;
            l.QTA1 = qty;
            l.PRZ = 2;
            AppendNewDocumentLine(l);
        }
        RecalculateDocumentTotals();  // as the editor does before every save
        ASSERT_TRUE(SaveDocument(false));
    }
    static std::vector<std::string> Sessions(const std::vector<HistoryRow>& rows) {
        std::vector<std::string> s;
        // Each history row carries a "session-row" label such as "1-2".
        for (const auto& r : rows) s.push_back(r[HistorySessionColumn]);
        return s;
    }
};

TEST_F(LineHistoryTest, SavesOfOneDayFormOneSessionAndTheNextDayStartsAnother) {
    ASSERT_TRUE(SaveTestDocument({1, 10, 3, 0, "Rossi", {{"A", 1, 2}}}));  // 10/03: session 1
    ASSERT_TRUE(SaveTestDocument({2, 10, 3, 0, "Altro", {{"Z", 1, 2}}}));  // another document
    SaveChangedOn(10, {{"A", 2}, {"B", 1}});                               // same day: still session 1
    SaveChangedOn(11, {{"A", 3}});                                         // next day: session 2
    const auto rows = ReadLineHistory(1, true, TodaysTotalsSettings());
    // The first save writes A as 1-1, and the same-day save adds its two lines as 1-2 and 1-3. The
    // next day starts session 2 at row 1, and saves of document 2 add nothing to the history of
    // document 1.
    EXPECT_EQ(Sessions(rows), (std::vector<std::string>{"1-1", "1-2", "1-3", "2-1"}));
    EXPECT_EQ(rows[0][HistoryDateColumn], "10/03/2018");
    EXPECT_EQ(rows[3][HistoryDateColumn], "11/03/2018");
    // History cells sit one column to the right of their line grid column.
    EXPECT_EQ(rows[3][size_t(LinePos(LcCode) + 1)], "A");
    EXPECT_EQ(rows[3][size_t(LinePos(LcQuantity) + 1)], core::FormatNumber(core::QuantityFormatCode, true, 3));
    // A save that leaves the lines as they were adds nothing.
    core::SetTodayAndFormatVersion(12, 3, 2018);
    CurrentDocumentNumber = 1;
    ASSERT_TRUE(LoadDocument());
    ASSERT_TRUE(SaveDocument(false));
    EXPECT_EQ(ReadLineHistory(1, true, TodaysTotalsSettings()).size(), 4u);
    // A document never saved with lines, or no history file at all: no rows.
    EXPECT_TRUE(ReadLineHistory(5, true, TodaysTotalsSettings()).empty());
    // Year 2017 has no history for this document, so nothing is read.
    CurrentDocumentYear = 2017;
    EXPECT_TRUE(ReadLineHistory(1, true, TodaysTotalsSettings()).empty());
}

TEST_F(LineHistoryTest, CellsFollowTheLineGridColumnsAndMaskTheCost) {
    core::GiftVatEnabled = true;
    core::CustomColumnOrderEnabled = true;
    core::CustomColumnOrder = "BCEFGHDAIJKLMNOPQRSTUVWXYZ";  // description first, code eighth
    // The key used to mask the cost when the history is read with the second argument false.
    core::UsersFileScrambleKey = "K3y";
    Rec_DettFatt2v l;
    l.CODART = "ART";
    l.DSCR = "Omaggio campione";
    l.QTA1 = 2;
    l.PRZ = 5;
    l.CstUlt = 3;
    CurrentDocumentNumber = 1;
    InitDocumentKeyRecord();
    ResetDocumentHeader();
    CurrentDocumentKey.PartyCode = 1;
    AppendNewDocumentLine(l);
    ASSERT_TRUE(SaveDocument(true));
    const HistoryRow headers = LineHistoryHeaders();
    EXPECT_EQ(headers[HistorySessionColumn], "S-R");
    EXPECT_EQ(headers[size_t(LinePos(LcCode) + 1)], "Codice");
    // With the custom order the code is at grid position 8, so history rows hold it at index 9.
    EXPECT_EQ(LinePos(LcCode), 8);
    EXPECT_EQ(headers[HistoryBillColumn], "D.Base");
    const auto rows = ReadLineHistory(1, false, TodaysTotalsSettings());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][9], "ART");
    EXPECT_EQ(rows[0][size_t(LinePos(LcAmount) + 1)], "");  // a gift line shows no amount
    const std::string cost = core::FormatNumber(core::PurchasePriceFormatCode, true, 3);
    // Read with false, the cost cell holds the scrambled text; read with true, as below, it holds
    // the plain formatted cost.
    EXPECT_EQ(rows[0][size_t(LinePos(LcCost) + 1)], core::ScrambleText(cost));
    EXPECT_NE(core::ScrambleText(cost), cost);
    EXPECT_EQ(ReadLineHistory(1, true, TodaysTotalsSettings())[0][size_t(LinePos(LcCost) + 1)], cost);
}

TEST_F(LineHistoryTest, FilterBySessionAndByAnyText) {
    ASSERT_TRUE(SaveTestDocument({1, 10, 3, 0, "Rossi", {{"A", 1, 2}, {"B", 1, 2}, {"C", 1, 2}}}));
    SaveChangedOn(11, {{"A", 5}, {"VITE", 1}, {"C", 1}});
    const auto rows = ReadLineHistory(1, true, TodaysTotalsSettings());
    // The first save writes A, B and C as 1-1 to 1-3, and the next-day save writes 2-1 to 2-3,
    // with VITE as 2-2.
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(FilterLineHistory(rows, "", "").size(), 6u);
    // The session filter trims blanks before comparing.
    EXPECT_EQ(Sessions(FilterLineHistory(rows, " 2-3 ", "")), (std::vector<std::string>{"2-3"}));
    EXPECT_EQ(Sessions(FilterLineHistory(rows, "", "vite")), (std::vector<std::string>{"2-2"}));
    // Both filters must match: 1-1 is line A, which does not contain "riga c", so no rows remain.
    EXPECT_EQ(Sessions(FilterLineHistory(rows, "1-1", "riga c")), (std::vector<std::string>{}));
    // The text filter also searches the date cell, so a day picks out the whole session saved that
    // day.
    EXPECT_EQ(Sessions(FilterLineHistory(rows, "", "11/03")), (std::vector<std::string>{"2-1", "2-2", "2-3"}));
}

TEST_F(LineHistoryTest, CopyReplacesTheLinesOrFollowsTheLastUsedRow) {
    ASSERT_TRUE(SaveTestDocument({1, 10, 3, 0, "Rossi", {{"A", 1, 2}, {"B", 1, 2}}}));
    const auto rows = ReadLineHistory(1, true, TodaysTotalsSettings());
    FakeGrid grid;
    grid.SetCell(1, LinePos(LcCode), "X");
    grid.SetCell(3, LinePos(LcDescription), "testo");
    grid.SetCell(3, LineGridBillColumn, "K7");
    // None copies nothing and returns false, and the grid stays unchanged.
    EXPECT_FALSE(CopyHistoryRowsToLineGrid(rows, HistoryAction::None, grid));
    EXPECT_EQ(grid.Cell(1, LinePos(LcCode)), "X");

    FakeGrid added = grid;
    ASSERT_TRUE(CopyHistoryRowsToLineGrid(rows, HistoryAction::Add, added));
    // Row 3 counts as used because its description is filled even with no code, so Add puts A in
    // row 4 and B in row 5.
    EXPECT_EQ(added.Cell(3, LinePos(LcDescription)), "testo");
    EXPECT_EQ(added.Cell(4, LinePos(LcCode)), "A");
    EXPECT_EQ(added.Cell(5, LinePos(LcCode)), "B");
    EXPECT_EQ(added.Cell(5, LinePos(LcDescription)), "Riga");

    FakeGrid replaced = grid;
    // Replace clears every line cell, the bill column included, and writes from row 1.
    ASSERT_TRUE(CopyHistoryRowsToLineGrid(rows, HistoryAction::Replace, replaced));
    EXPECT_EQ(replaced.Cell(1, LinePos(LcCode)), "A");
    EXPECT_EQ(replaced.Cell(3, LinePos(LcDescription)), "");
    EXPECT_EQ(replaced.Cell(3, LineGridBillColumn), "");
    // An empty history replaces the lines with nothing; added, it changes nothing.
    FakeGrid emptied = grid;
    // An empty history with Replace still returns true and leaves the grid empty.
    ASSERT_TRUE(CopyHistoryRowsToLineGrid({}, HistoryAction::Replace, emptied));
    EXPECT_EQ(emptied.Cell(1, LinePos(LcCode)), "");
    // Rows beyond the grid make it grow.
    FakeGrid small;
    small.rows = 2;
    small.SetCell(1, LinePos(LcCode), "X");
    // With row 1 used, A lands in row 2 and B in row 3, past the two rows, so the grid grows by
    // 100 rows.
    ASSERT_TRUE(CopyHistoryRowsToLineGrid(rows, HistoryAction::Add, small));
    EXPECT_EQ(small.rows, 2 + 100);
    EXPECT_EQ(small.Cell(3, LinePos(LcCode)), "B");
}
