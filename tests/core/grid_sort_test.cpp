/*
 * Tests SortGridCells and IsNumericGridColumn on GridCells tables whose row 0 is a header. Column
 * builds a header plus rows numbered from 1, and Values reads one column below the header. The
 * cases cover date, number and text columns, stable order for equal keys, and the refusals to sort
 * a single row or an out-of-range first option.
 */
#include "core/grid_sort.h"

#include "core/system_settings.h"
#include "support/test_support.h"

using namespace core;

class GridSortTest : public testing_support::BaseFolderTest {};

namespace {
GridCells Column(std::vector<std::string> values) {
    GridCells g = {{"N.", "Valore"}};
    int n = 1;
    for (auto& v : values) g.push_back({std::to_string(n++), v});
    return g;
}
std::vector<std::string> Values(const GridCells& g, int col) {
    std::vector<std::string> out;
    for (size_t r = 1; r < g.size(); ++r) out.push_back(g[r][col]);
    return out;
}
}  // namespace

TEST_F(GridSortTest, AutomaticDatesAndNumbers) {
    GridCells dates = Column({"15/01/2024", "01/02/2024", "03/12/2023"});
    ASSERT_TRUE(SortGridCells(dates, {1, 0, 1, 0, 2, 2, 2}));
    // The date column comes out latest first.
    EXPECT_EQ(Values(dates, 1), (std::vector<std::string>{"01/02/2024", "15/01/2024", "03/12/2023"}));

    GridCells numbers = Column({"9", "", "10", "1.200,50"});
    EXPECT_TRUE(IsNumericGridColumn(numbers, 1, 1));
    ASSERT_TRUE(SortGridCells(numbers, {1, 0, 1, 0, 1, 2, 2}));
    // The empty cell sorts first, and "1.200,50" is read as 1200.5, so it follows 10.
    EXPECT_EQ(Values(numbers, 1), (std::vector<std::string>{"", "9", "10", "1.200,50"}));
    // A cell with a unit after the number makes the column non-numeric.
    EXPECT_FALSE(IsNumericGridColumn(Column({"10 kg", "9"}), 1, 1));

    // Text ascending; with FirstCol 1 the row numbers stay in place.
    GridCells text = Column({"pera", "Mela", "banana"});
    ASSERT_TRUE(SortGridCells(text, {1, 1, 1, 0, 2, 2, 2}));
    EXPECT_EQ(Values(text, 1), (std::vector<std::string>{"banana", "Mela", "pera"}));
    EXPECT_EQ(Values(text, 0), (std::vector<std::string>{"1", "2", "3"}));
}

TEST_F(GridSortTest, EqualKeysKeepTheirOrderAndOneRowIsNeverSorted) {
    GridCells g = {{"a", "k"}, {"x", "2"}, {"y", "1"}, {"z", "2"}, {"w", "1"}};
    ASSERT_TRUE(SortGridCells(g, {1, 0, 1, 0, 1, 1, 0}));
    // Rows with equal keys keep their input order (y before w, x before z).
    EXPECT_EQ(Values(g, 0), (std::vector<std::string>{"y", "w", "x", "z"}));
    GridCells one = Column({"5"});
    // A grid with only one data row is not sorted, and neither is one whose first option, 5, lies
    // beyond its columns.
    EXPECT_FALSE(SortGridCells(one, {1, 0, 1, 0, 2, 2, 2}));
    EXPECT_FALSE(SortGridCells(g, {5, 0, 1, 0, 2, 2, 2}));
}
