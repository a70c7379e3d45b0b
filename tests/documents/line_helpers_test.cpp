/*
 * Unit tests for the document line helpers, run on the shared document state of the DocumentTest
 * fixture. They cover quantity letters and package counts under set number formats, file names and
 * due-date text built from the current header, mark and status texts, small value checks, the
 * additional question map, merging of equal lines and the header text search. Several tests set
 * global settings or the current document type before the call, so each expected string holds only
 * for the setup written just above it.
 */
#include <gtest/gtest.h>

#include "core/system_settings.h"
#include "documents/document_test_support.h"
#include "documents/line_helpers.h"

using namespace documents;

namespace {
class LineHelpersTest : public DocumentTest {
protected:
    // Fills a line record with code, first quantity, price and description and appends it to the
    // current document lines, returning the new line.
    ARTC* Line(const char* code, double qty, double price, const char* description = "") {
        Rec_DettFatt2v r;
        r.CODART = code;
        r.QTA1 = qty;
        r.PRZ = price;
        r.DSCR = description;
        return AppendNewDocumentLine(r);
    }
};
}  // namespace

TEST_F(LineHelpersTest, QuantitiesAsLettersAndPackages) {
    core::ThousandsSeparatorMode = 0;  // "."
    core::QuantityFormatCode = 12;  // two decimals: 1.250,50
    EXPECT_EQ(EncodeQuantityAsLetters(1250.5), "AEMZ,MZ");
    EXPECT_EQ(EncodeQuantityAsLetters(-36.78), "-GP,ST");
    struct Case {
        const char* q;
        const char* p;
        double n;
    } cases[] = {{"25", "12", 3}, {"24", "12", 2}, {"", "", 0}, {"12,005", "12", 1}, {"5", "", 1}};
    for (const auto& c : cases) EXPECT_EQ(CountPackages(c.q, c.p), c.n) << c.q << "/" << c.p;
}

TEST_F(LineHelpersTest, DocumentFileNameAndDueDatesText) {
    CurrentDocumentHeader.REC.NomeDoc = "Fattura";
    CurrentDocumentHeader.REC.NUM_FATT = 15;
    CurrentDocumentHeader.REC.DestFattNom1 = "Rossi & Figli S.r.l.";
    // One blank between the parts, also where a sign of the name was taken out.
    EXPECT_EQ(BuildDocumentFileName(0), "Fattura 2018 A 15 Rossi Figli Srl");
    // A non-zero argument adds "-m" and its value after the number; the cleaned name and the
    // blanks stay the same.
    EXPECT_EQ(BuildDocumentFileName(2), "Fattura 2018 A 15-m2 Rossi Figli Srl");

    // A leading count (3) is followed by date|amount pairs, each closed by a bar.
    const std::string dates = "3|01/02/2019|33,33|01/03/2019|33,33|01/04/2019|33,34|";
    EXPECT_EQ(FormatDueDatesTextOf(dates, 200), "01/02/2019 - 33,33; 01/03/2019 - 33,33; 01/04/2019 - 33,34; ");
    const std::string cut = FormatDueDatesTextOf(dates, 40);
    EXPECT_EQ(cut.size(), 40u);
    // The 40-character cut drops the " - " between date and amount and pads the end with " ...":
    // two pairs of 18 characters make 36, plus 4 makes exactly 40.
    EXPECT_EQ(cut, "01/02/2019 33,33; 01/03/2019 33,33;  ...");
}

TEST_F(LineHelpersTest, MarksAndSmallValues) {
    EXPECT_EQ(GetOutputMarksText(5), "st @");
    EXPECT_EQ(GetOutputMarksText(8), "");
    EXPECT_EQ(GetStatusLettersText(0b1011, ""), "mes");
    CurrentDocumentType = 3;
    // The letters for a mask change with CurrentDocumentType, so the type must be set before the
    // call.
    EXPECT_EQ(GetStatusLettersText(0b101, ""), "of");
    // A non-empty text is returned as it is, whatever the bits.
    EXPECT_EQ(GetStatusLettersText(9, "testo"), "testo");
    EXPECT_FALSE(IsValidRecordNumber(99999999));
    EXPECT_FALSE(IsValidRecordNumber(0));
    EXPECT_TRUE(IsValidRecordNumber(1));
    EXPECT_EQ(TriStateOf(false, true, true), 2);
    // 10000 counts as no value, so the default 2 is returned.
    EXPECT_EQ(ValueOrDefault(10000, 2), 2);
    int mode = 3, list = -1;
    // Mode 3 with a negative list becomes mode 1 with list 0.
    AdjustPriceListChoice(mode, list);
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(list, 0);
}

TEST_F(LineHelpersTest, QuestionMap) {
    AdditionalQuestionLabels[1] = "Agente";
    AdditionalQuestionLabels[4] = "Zona";
    // The labels at indexes 1 and 4 make two active questions, numbered one above their index:
    // position 1 holds question 2 and position 2 holds question 5.
    EXPECT_EQ(BuildQuestionMap(true), 2);
    EXPECT_EQ(GetQuestionAtPosition(1), 2);
    EXPECT_EQ(GetQuestionAtPosition(2), 5);
    EXPECT_EQ(GetQuestionAtPosition(3), 33);
    EXPECT_EQ(PositionOfQuestion[5], 2);
    EXPECT_EQ(ActiveQuestionCount, 2);
    EXPECT_EQ(CountQuestionLabels(), 5);
}

TEST_F(LineHelpersTest, MergingEqualLines) {
    Line("ABC", 2, 10);
    Line("ABC", 3, 10);
    Line("XYZ", 1, 4);
    // With the first flag, lines with the same code and price merge: 2+3 gives 5, and the kept
    // line is flagged as merged.
    MergeEqualDocumentLines(true, false);
    ASSERT_EQ(CountDocumentLines(), 2);
    EXPECT_EQ(CurrentDocumentLines->REC.QTA1, 5);
    EXPECT_TRUE(CurrentDocumentLines->ArtcRaggrOk);
    FreeDocumentLines();
    Line("ABC", 2, 10);
    Line("ABC", 3, 11);
    Line("", 0, 0, "Nota");
    MergeEqualDocumentLines(true, false);
    EXPECT_EQ(CountDocumentLines(), 3);  // different prices stay apart, the text line stays
    // With the second flag, lines whose prices differ also merge. The text-only line is dropped,
    // and the merged line keeps price 11.
    MergeEqualDocumentLines(false, true);
    ASSERT_EQ(CountDocumentLines(), 1);
    EXPECT_EQ(CurrentDocumentLines->REC.QTA1, 5);
    EXPECT_EQ(CurrentDocumentLines->REC.PRZ, 11);
}

TEST_F(LineHelpersTest, HeaderTextSearch) {
    CurrentDocumentHeader.REC.DestFattNom1 = "Bianchi Mario";
    CurrentDocumentHeader.REC.PartitaIva = "01234567890";
    // An empty search matches always, and case is ignored. The second and third arguments choose
    // where to look: field 0 holds the name, field 2 does not, and field 12 reaches the VAT
    // number.
    EXPECT_TRUE(MatchHeaderText("", 0, 0));
    EXPECT_TRUE(MatchHeaderText("mario", 0, 0));
    EXPECT_FALSE(MatchHeaderText("mario", 0, 2));
    EXPECT_TRUE(MatchHeaderText("4567", 0, 12));
    CurrentDocumentHeader.REC.RISPOSTE3[1] = "Verdi";
    // An answer in RISPOSTE3[1] is found only when the search points at it (2, 16).
    EXPECT_FALSE(MatchHeaderText("verdi", 1, 0));
    EXPECT_TRUE(MatchHeaderText("verdi", 2, 16));
}
