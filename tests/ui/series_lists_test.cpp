/*
 * Tests the helpers that fill a radio group, a combo box and a check list from the per-type series
 * count and names of the current document type. The fixture resets the current document, selects
 * type 1 and stores that type's slot. Each test writes the count and names at that slot before
 * calling a fill helper, then checks the items, layout and visibility it produced.
 */
#include <QComboBox>
#include <QGroupBox>
#include <QListWidget>

#include "core/ui/radio_group.h"
#include "core/ui/series_lists.h"
#include "documents/current_document.h"
#include "documents/document_types.h"
#include "support/test_support.h"

using namespace core;

class SeriesListsTest : public testing_support::BaseFolderTest {
protected:
    void SetUp() override {
        BaseFolderTest::SetUp();
        // Resetting first keeps series counts, names or the current series from an earlier test
        // out of this one.
        documents::ResetCurrentDocument();
        documents::CurrentDocumentType = 1;  // sales invoices
        // GetTypeSlot reads CurrentDocumentType, so the type must be set before this call.
        slot = static_cast<size_t>(documents::GetTypeSlot());
    }
    void TearDown() override {
        documents::ResetCurrentDocument();
        BaseFolderTest::TearDown();
    }
    size_t slot = 0;
};

TEST_F(SeriesListsTest, RadioGroupColumnsAndHeight) {
    struct Case {
        int series, maxHeight;
        bool adjust;
        int columns, height;
    };
    // Capacity = maxHeight / 18 - 1.
    const Case cases[] = {
        {5, 90, true, 1, 100},   // capacity 4: neither grows nor needs two columns
        {8, 90, true, 2, 100},   // capacity 4 < last index 7: two columns
        {2, 200, true, 1, 57},   // capacity 10 > 2: fits to (2 + 1) x 19
        {1, 200, true, 1, 45},   // never below 45
        {2, 200, false, 1, 100}, // no adjusting: the height stays
        {3, 0, true, 1, 76},     // 0: the group's own height (100), capacity 4 > 3
    };
    for (const Case& c : cases) {
        documents::SeriesCountByType[slot] = c.series;
        RadioGroup group("Bollettari");
        // The 100-pixel height is the baseline that the non-adjusting case and the maxHeight-0
        // case both expect back.
        group.resize(200, 100);
        FillSeriesRadioGroup(&group, c.maxHeight, c.adjust);
        EXPECT_EQ(group.Count(), c.series);
        EXPECT_EQ(group.Columns(), c.columns) << c.series << " " << c.maxHeight;
        EXPECT_EQ(group.height(), c.height) << c.series << " " << c.maxHeight;
    }
}

TEST_F(SeriesListsTest, NamesComboAndCheckList) {
    documents::SeriesCountByType[slot] = 3;
    // Only the second series gets a name here, so the combo shows it at index 1 while the others
    // show the default label with their letter.
    documents::SeriesNamesByType[slot][2] = "Negozio";  // series B
    QComboBox combo;
    FillSeriesComboBox(&combo);
    ASSERT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.itemText(0), "Bollettario A");
    EXPECT_EQ(combo.itemText(1), "Negozio");
    EXPECT_EQ(combo.itemText(2), "Bollettario C");

    QGroupBox box;
    QListWidget list(&box);
    // The box is shown first so that isVisible can reveal whether the fill hid it.
    box.show();
    documents::SetCurrentSeries(2);
    FillSeriesCheckListBox(&box, &list);
    EXPECT_TRUE(box.isVisible());
    ASSERT_EQ(list.count(), 3);
    EXPECT_EQ(list.item(2)->checkState(), Qt::Checked);
    EXPECT_EQ(list.item(0)->checkState(), Qt::Unchecked);

    // With a single series there is nothing to choose, and the fill is expected to hide the group
    // box.
    documents::SeriesCountByType[slot] = 1;
    FillSeriesCheckListBox(&box, &list);
    EXPECT_FALSE(box.isVisible());
}
