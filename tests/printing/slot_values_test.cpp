#include "core/last_values.h"
#include "printing/slot_values.h"
#include "printing_test_support.h"

using namespace printing;

namespace {

documents::ARTC* LineAt(int index) {
    documents::ARTC* node = documents::CurrentDocumentLines;
    for (int i = 0; i < index && node; ++i) node = node->Pasucc;
    return node;
}

std::string Detail(int n, int line, bool hasValue = true) { return DetailSlotValue(n, *LineAt(line), hasValue); }

}  // namespace

class SlotValuesTest : public PrintingTest {
protected:
    void SetUp() override {
        PrintingTest::SetUp();
        core::GiftVatEnabled = true;
        MakeInvoice({{"PEN", "Penna a sfera", 10, 1.5, 22, 10},
                     {"QUA", "Quaderno", 2, 3, 10, 0},
                     {"CMP", "Campione omaggio", 1, 5, 22, 0}});
    }
};

TEST_F(SlotValuesTest, HeaderValuesOfTheInvoice) {
    CurrentPrintModel.NumberDigits = 4;
    CurrentPrintModel.NumberWithYear = CurrentPrintModel.NumberWithSeries = CurrentPrintModel.NumberWithPrefix = true;
    EXPECT_EQ(HeaderSlotValue(9), "N. 0007/2018/A");
    CurrentPrintModel.NumberDigits = 0;
    CurrentPrintModel.NumberWithPrefix = false;
    EXPECT_EQ(HeaderSlotValue(9), "07/2018/A");
    EXPECT_EQ(HeaderSlotValue(1), "Rossi Mario S.r.l.");
    EXPECT_EQ(HeaderSlotValue(4), "20100 Milano MI");
    EXPECT_EQ(HeaderSlotValue(10), "15/03/2018");
    EXPECT_EQ(HeaderSlotValue(14), "* * * SEGUE * * *");
    EXPECT_EQ(HeaderSlotValue(27), "01234567890");
    PageNumber = 2;
    EXPECT_EQ(HeaderSlotValue(13), "2");
    // Transport as a percentage only below 0.5.
    documents::CurrentDocumentHeader.REC.TrasportoDoc = 0.1;
    EXPECT_EQ(HeaderSlotValue(31), "10");
    documents::CurrentDocumentHeader.REC.TrasportoDoc = 12;
    EXPECT_EQ(HeaderSlotValue(31), "");
    EXPECT_EQ(HeaderSlotValue(40), "");
    EXPECT_EQ(HeaderDefaultAlignment(9), SlotAlignment::Left);
    EXPECT_EQ(HeaderDefaultAlignment(20), SlotAlignment::Right);
}

TEST_F(SlotValuesTest, DetailValuesOfTheLines) {
    EXPECT_EQ(Detail(1, 0), "PEN");
    EXPECT_EQ(Detail(2, 0), "Penna a sfera");
    EXPECT_EQ(Detail(3, 0), "10");
    EXPECT_EQ(Detail(5, 0), "1,50");
    EXPECT_EQ(Detail(7, 0), "15,00");
    EXPECT_EQ(Detail(8, 0), "1,35");
    EXPECT_EQ(Detail(9, 0), "13,50");
    EXPECT_EQ(Detail(11, 0), "10");
    EXPECT_EQ(Detail(19, 0), "10");
    EXPECT_EQ(Detail(20, 0), "16,47");
    EXPECT_EQ(Detail(6, 1), "10");
    // A gift line has no amounts.
    EXPECT_EQ(Detail(9, 2, false), "");
    EXPECT_EQ(Detail(7, 2, false), "");
    // Without prices the quantity still prints.
    PrintWithoutPrices = true;
    EXPECT_EQ(Detail(3, 0), "10");
    EXPECT_EQ(Detail(7, 0), "");
    EXPECT_EQ(Detail(5, 0), "");
    EXPECT_EQ(DetailDefaultAlignment(2), SlotAlignment::Left);
    EXPECT_EQ(DetailDefaultAlignment(9), SlotAlignment::Right);
}

TEST_F(SlotValuesTest, TotalsAndVatLines) {
    EXPECT_EQ(TotalsSlotValue(1), "22");
    EXPECT_EQ(TotalsSlotValue(2), "18,50");  // 13.50 and the gift's 5.00
    EXPECT_EQ(TotalsSlotValue(3), "4,07");
    EXPECT_EQ(TotalsSlotValue(4), "10");
    EXPECT_EQ(TotalsSlotValue(5), "6,00");
    EXPECT_EQ(TotalsSlotValue(6), "0,60");
    EXPECT_EQ(TotalsSlotValue(13), "19,50");
    EXPECT_EQ(TotalsSlotValue(14), "4,67");
    EXPECT_EQ(TotalsSlotValue(15), "24,17");
    EXPECT_EQ(TotalsSlotValue(36), "5,00");
    EXPECT_EQ(TotalsSlotValue(34), "13");
    ComputeGiftVatDifference();
    EXPECT_FALSE(GiftVatDifferencePresent);
    EXPECT_EQ(TotalsSlotValue(11), "");
    // Tax above the slot taxes by 2.20: the fourth VAT line becomes the gift line.
    documents::CurrentDocumentHeader.REC.TOT_IMPOSTA += 2.2;
    ComputeGiftVatDifference();
    EXPECT_EQ(TotalsSlotValue(10), "");
    EXPECT_EQ(TotalsSlotValue(11), "Omaggio");
    EXPECT_EQ(TotalsSlotValue(12), "2,20");
    // Without totals every totals slot is empty, header charges still print.
    documents::CurrentDocumentHeader.REC.SPEBOLLI = 2;
    PrintWithoutTotals = true;
    for (int n = 1; n <= 60; ++n) EXPECT_EQ(TotalsSlotValue(n), "") << n;
    EXPECT_EQ(HeaderSlotValue(24), "2,00");
}

TEST_F(SlotValuesTest, DittoMarksAndSubtotals) {
    documents::FreeDocumentLines();
    MakeInvoice({{"A", "Vite", 1, 2, 22, 0}, {"A", "Vite", 3, 2, 22, 0}, {"SUBTOT", "Subtotale", 0, 0, 22, 0},
                 {"B", "Dado", 1, 1, 22, 0}});
    documents::OmitRepeatedDescriptions = true;
    EXPECT_EQ(Detail(2, 0), "Vite");
    EXPECT_EQ(Detail(2, 1), "\"   \"   \"");
    // A probe of the row leaves the memory alone.
    EXPECT_EQ(DetailSlotValue(2, *LineAt(3), true, false), "Dado");
    EXPECT_EQ(Detail(2, 1), "\"   \"   \"");

    documents::DocParam152 = true;
    documents::DocParamText150 = "subtot";
    EXPECT_EQ(Detail(9, 0), "2,00");
    EXPECT_EQ(Detail(9, 1), "6,00");
    EXPECT_EQ(Detail(9, 2), "8,00");
    EXPECT_EQ(Detail(9, 3), "1,00");
    // The price mask hides the prices of lines in the masked unit.
    documents::DocParam151 = true;
    documents::DocParamText149 = "a corpo";
    LineAt(3)->REC.UM3 = "**";
    EXPECT_EQ(Detail(5, 3), "a corpo");
    EXPECT_EQ(Detail(5, 0), "2,00");
}
