// The detail-line summary on documents written through the store: document and line filters,
// grouping of equal articles, signs of credit notes, totals and the item list of "Copia su".
#include <functional>

#include "core/folders.h"
#include "core/number_text.h"
#include "core/paths.h"
#include "core/system_settings.h"
#include "document_test_support.h"
#include "documents/detail_summary.h"
#include "documents/document_list.h"
#include "documents/line_editing.h"
#include "summary_fixture.h"

using namespace documents;
using summary_fixture::SaveTestDocument;
using summary_fixture::TestDocument;

// Each test starts and ends with a cleared detail summary state, and tear-down frees the document
// list and document lines that the helpers fill, so no test sees another test's documents.
class DetailSummaryTest : public DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        // The summary state is reset after the base set-up and again in tear-down, so leftovers
        // from a failed test cannot reach the next one.
        ResetDetailSummaryState();
        LoadCurrentDocParams();
    }
    void TearDown() override {
        FreeDocumentList(request.list);
        FreeDocumentLines();
        ResetDetailSummaryState();
        DocumentTest::TearDown();
    }
    // Rows of every document of 2018, series A, after the filter.
    std::vector<DetailRow> Rows(const DetailFilter& filter, int amountFilter = 0) {
        // The previous list is freed first, so a test can call Rows several times without
        // collecting documents twice.
        FreeDocumentList(request.list);
        EXPECT_TRUE(CollectDocuments(request.list, 1, 99999999, 1, 99999999, 0, 0, 0, 2018, 2018, true, true, "A"));
        // The request's years and series are set to the same 2018 and "A" used for the collection,
        // so the summary is built over exactly the documents collected.
        request.firstYear = request.lastYear = 2018;
        request.seriesLetters = "A";
        return BuildDetailSummaryRows(request, filter, amountFilter);
    }
    static std::vector<std::string> Column(const std::vector<DetailRow>& rows, int column) {
        std::vector<std::string> cells;
        // The column index is an int so callers can pass the Dc column names directly.
        for (const DetailRow& r : rows) cells.push_back(r[size_t(column)]);
        return cells;
    }
    // This formats with the quantity format code in force when it is called, so expected cells
    // follow any setting a test changes.
    static std::string Qty(double v) { return core::FormatNumber(core::QuantityFormatCode, true, v); }
    DetailSummaryRequest request;
};

// Cases traced: starts-with ignores case ("AB" matches "abx"). With neither flag the match is
// equality, also ignoring case ("AB" equals "ab"). An empty filter matches nothing under contains
// but matches an empty value under equality.
TEST_F(DetailSummaryTest, MatchDetailTextStartsWithContainsOrEquals) {
    const struct {
        const char* filter;
        const char* value;
        bool starts, contains, expected;
    } cases[] = {
        {"AB", "abx", true, false, true},  {"AB", "XAB", true, false, false}, {"AB", "XAB", false, true, true},
        {"AB", "ABX", false, true, true},  {"AB", "ABX", false, false, false}, {"AB", "ab", false, false, true},
        {"", "ABX", false, true, false},   {"", "", false, false, true},       {"ABC", "AB", true, false, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MatchDetailText(c.filter, c.value, c.starts, c.contains), c.expected)
            << c.filter << " " << c.value << " " << c.starts << c.contains;
}

TEST_F(DetailSummaryTest, CodeFilterKeepsTheLinesItMatches) {
    ASSERT_TRUE(SaveTestDocument({1, 5, 3, 0, "Rossi", {{"ABX", 1, 10}, {"XAB", 2, 10}, {"AB", 3, 10}}}));
    const struct {
        bool starts, contains;
        std::string text;
        std::vector<std::string> codes;
    } cases[] = {
        {true, false, "AB", {"ABX", "AB"}},
        {false, true, "AB", {"ABX", "XAB", "AB"}},
        {false, false, "AB", {"AB"}},
        {false, true, "", {}},  // a ticked filter with no text keeps no line
    };
    // The same saved document is filtered once per case. Rows are listed in line order, so for
    // starts-with "ABX" comes before "AB".
    for (const auto& c : cases) {
        DetailFilter f;
        f.code = true;
        f.codeText = c.text;
        f.codeStarts = c.starts;
        f.codeContains = c.contains;
        EXPECT_EQ(Column(Rows(f), DcCode), c.codes) << c.starts << c.contains;
    }
}

TEST_F(DetailSummaryTest, RowsNameTheirDocumentAndCreditNotesCountNegative) {
    ASSERT_TRUE(SaveTestDocument({7, 5, 3, 0, "Rossi", {{"A1", 2, 10, "Vite"}}}));
    TestDocument credit{8, 6, 3, 0, "Bianchi", {{"A1", 1, 10, "Vite"}}};
    credit.creditNote = true;
    ASSERT_TRUE(SaveTestDocument(credit));
    ASSERT_TRUE(SaveTestDocument({9, 7, 3, 0, "Verdi", {{"", 0, 0, "Solo testo"}}}));
    // With no filter, all three documents give a row, including the line with no code and no
    // quantity.
    const auto rows = Rows({});
    ASSERT_EQ(rows.size(), 3u);
    // Row layout traced: empty first cell, "*7", "07/A", the date, code, description, quantity,
    // recipient name, price 10, and amount 2 x 10 = 20.
    EXPECT_EQ(rows[0], (DetailRow{"", "*7", "07/A", "05/03/2018", "A1", "Vite", Qty(2), "Rossi",
                                  core::FormatNumber(core::SalePriceFormatCode, true, 10),
                                  core::FormatNumber(core::AmountFormatCode, true, 20)}));
    // The credit note's quantity of 1 and amount of 10 are listed with a negative sign.
    EXPECT_EQ(rows[1][DcQuantity], Qty(-1));
    EXPECT_EQ(rows[1][DcAmount], core::FormatNumber(core::AmountFormatCode, true, -10));
    // The totals add the signed rows: quantity 2 - 1 + 0 = 1, and amount 20 - 10 + 0 = 10. No
    // weight total is given.
    const DetailTotalsText totals = ComputeDetailTotals(rows, false, false);
    EXPECT_EQ(totals.quantity, "Totale quantit\xE0 " + core::FormatNumber(core::QuantityFormatCode, false, 1));
    EXPECT_EQ(totals.amount, "Totale Importo  " + core::FormatNumber(core::DocumentTotalsFormatCode, false, 10));
    EXPECT_EQ(totals.weight, "");
    // The amount filter: "diverso da zero" drops the text line, "uguale a zero" keeps only it.
    EXPECT_EQ(Rows({}, 1).size(), 2u);
    EXPECT_EQ(Column(Rows({}, 2), DcDescription), (std::vector<std::string>{"Solo testo"}));
    // The recipient filter works on the documents.
    DetailFilter byName;
    byName.recipient = true;
    byName.recipientText = "BIA";
    byName.recipientStarts = true;
    EXPECT_EQ(Column(Rows(byName), DcName), (std::vector<std::string>{"Bianchi"}));
}

TEST_F(DetailSummaryTest, GroupingMergesEqualArticlesOptionallyByTheirFirstCharacters) {
    ASSERT_TRUE(SaveTestDocument({1, 5, 3, 0, "Rossi", {{"ABC1", 1, 10}, {"XYZ", 1, 5}}}));
    ASSERT_TRUE(SaveTestDocument({2, 6, 3, 0, "Bianchi", {{"ABC2", 2, 10}}}));
    DetailFilter f;
    f.grouping = true;
    // Grouping alone merges only equal codes, so ABC1, XYZ and ABC2 stay three rows.
    auto whole = Rows(f);
    EXPECT_EQ(Column(whole, DcCode), (std::vector<std::string>{"ABC1", "XYZ", "ABC2"}));
    f.partial = true;
    f.partialLength = 3;
    // With partial grouping of length 3, ABC1 and ABC2 share "ABC" and merge into one row with
    // quantity 1 + 2 = 3.
    const auto rows = Rows(f);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][DcCode], "ABC...");  // the code cut to 3 characters
    EXPECT_EQ(rows[0][DcQuantity], Qty(3));
    EXPECT_EQ(rows[0][DcNumber], "N.1");
    // A merged row marks its document, name and price with "* " and leaves the amount blank,
    // because the lines it joins may differ there.
    EXPECT_EQ(rows[0][DcDocument], "* 01/A");
    EXPECT_EQ(rows[0][DcName], "* Rossi");
    EXPECT_EQ(rows[0][DcPrice].rfind("* ", 0), 0u);
    EXPECT_EQ(rows[0][DcAmount], "");
    EXPECT_EQ(rows[1][DcDocument], "01/A");  // not merged: no mark
    // When the rows are grouped, the amount total is replaced by a notice that the figures are
    // approximate.
    EXPECT_EQ(ComputeDetailTotals(rows, true, false).amount, "* Dati raggruppati, risultano approssimativi");
    // The setting is back as it was.
    EXPECT_EQ(core::LineMergeKeyLength, 0);
}

// A saved line is listed as its invoice worked it out: the header discount its settings put in the lines and
// its decimals, whatever the settings say now (header discounts no longer in the lines, other decimals).
TEST_F(DetailSummaryTest, ASavedLineIsListedAtItsSavedFiguresAfterTheSettingsChange) {
    struct Setting {
        const char* what;
        std::function<void()> change;
    };
    // The settings in force before the test are kept, so that putBack can restore them whatever
    // the test changes.
    const bool headerDiscounts = core::AddHeaderDiscountsToLines;
    const int quantityCode = core::QuantityFormatCode, priceCode = core::SalePriceFormatCode,
              amountCode = core::AmountFormatCode;
    const auto putBack = [&] {
        core::AddHeaderDiscountsToLines = headerDiscounts;
        core::QuantityFormatCode = quantityCode;
        core::SalePriceFormatCode = priceCode;
        core::AmountFormatCode = amountCode;
    };
    const Setting settings[] = {
        {"header discounts no longer in the lines", [] { core::AddHeaderDiscountsToLines = false; }},
        {"whole quantities", [] { core::QuantityFormatCode = 1; }},
        {"prices and amounts of three decimals",
         [] {
             core::SalePriceFormatCode = 15;
             core::AmountFormatCode = 15;
         }},
    };
    // These are the settings at save time: the header discount goes into the lines, and fixed
    // format codes are used for quantity, price and amount.
    core::AddHeaderDiscountsToLines = true;
    core::QuantityFormatCode = 14;
    core::SalePriceFormatCode = core::AmountFormatCode = 12;
    TestDocument saved{1, 5, 3, 0, "Rossi", {{"A1", 1.5, 100, "Vite"}}};
    saved.headerDiscount = 10;
    ASSERT_TRUE(SaveTestDocument(saved));
    const DetailRow asSaved = Rows({})[0];
    // Traced: price 100 less the 10% header discount gives 90, and the amount is 1.5 x 90 = 135.
    EXPECT_EQ(asSaved[DcPrice], core::FormatNumber(12, true, 90));
    EXPECT_EQ(asSaved[DcAmount], core::FormatNumber(12, true, 135));
    EXPECT_EQ(asSaved[DcQuantity], core::FormatNumber(14, true, 1.5));
    // Each change is applied alone and must leave the row exactly as saved. The save-time settings
    // are then set again before the next change.
    for (const Setting& c : settings) {
        SCOPED_TRACE(c.what);
        c.change();
        EXPECT_EQ(Rows({})[0], asSaved);
        putBack();
        core::AddHeaderDiscountsToLines = true;
        core::QuantityFormatCode = 14;
        core::SalePriceFormatCode = core::AmountFormatCode = 12;
    }
    putBack();
}

TEST_F(DetailSummaryTest, RefusedDocumentsGiveNoLines) {
    ASSERT_TRUE(SaveTestDocument({1, 5, 3, 0, "Rossi", {{"A", 1, 10}}}));
    TestDocument e{2, 6, 3, 0, "Bianchi", {{"B", 1, 10}}};
    e.eInvoice = true;
    ASSERT_TRUE(SaveTestDocument(e));
    // eInvoiceFilter 1 keeps only the document saved as an e-invoice, whose line code is "B".
    request.eInvoiceFilter = 1;
    EXPECT_EQ(Column(Rows({}), DcCode), (std::vector<std::string>{"B"}));
    request.eInvoiceFilter = 0;
    // With the e-invoice filter cleared, a search for "ROSSI" on the name alone keeps only that
    // recipient's line "A".
    request.searchText = "ROSSI";
    request.nameOnly = 1;
    EXPECT_EQ(Column(Rows({}), DcCode), (std::vector<std::string>{"A"}));
}

TEST_F(DetailSummaryTest, CopySuWritesOneLineRecordPerCodedRow) {
    ASSERT_TRUE(SaveTestDocument(
        {1, 5, 3, 0, "Rossi", {{"A1", 1, 10}, {"", 0, 0, "Solo testo"}, {"A2", 2, 5}, {"A3", 3, 1.5}}}));
    auto rows = Rows({});
    // All four lines are listed, including the text line with no code, but only the three coded
    // lines are written to the item list.
    ASSERT_EQ(rows.size(), 4u);
    rows[2][DcQuantity] = "due";  // an unreadable cell counts as 0, reported once
    const std::string path = core::BuildPath(core::DataFolder, "Lista.Laa");
    ASSERT_TRUE(SaveDetailRowsAsItemList(rows, path));
    EXPECT_EQ(SizeOf(path), 1140);  // 3 coded rows x 380 bytes
    EXPECT_TRUE(messages.Contains("Dati numerici errati"));
    ASSERT_TRUE(LoadLinesFromFile(path));
    ASSERT_EQ(CountDocumentLines(), 3);
    // The loaded list keeps the row order: A1, then A2 whose quantity was unreadable, then A3.
    EXPECT_EQ(CurrentDocumentLines->REC.CODART, "A1");
    EXPECT_DOUBLE_EQ(CurrentDocumentLines->REC.PRZ, 10);
    // Each written line takes the default VAT rate.
    EXPECT_DOUBLE_EQ(CurrentDocumentLines->REC.IVA3, core::DefaultVatRate);
    // The second record is A2, whose cell "due" could not be read and was written as 0.
    EXPECT_DOUBLE_EQ(CurrentDocumentLines->Pasucc->REC.QTA1, 0);
    EXPECT_DOUBLE_EQ(CurrentDocumentLinesTail->REC.QTA1, 3);
}
