// The document summary's rules on documents written through the store: filters, rows, totals and
// the analysis by period, sorting, grouping, the summary parameters and their named configurations.
#include <algorithm>
#include <functional>

#include "core/dates.h"
#include "core/folders.h"
#include "core/number_text.h"
#include "core/paths.h"
#include "core/program_values.h"
#include "core/system_settings.h"
#include "core/users.h"
#include "document_test_support.h"
#include "documents/document_list.h"
#include "documents/document_summary.h"
#include "documents/line_helpers.h"
#include "documents/summary_parameters.h"
#include "platform/text_file.h"
#include "summary_fixture.h"

using namespace documents;
using summary_fixture::SaveTestDocument;
using summary_fixture::TestDocument;

namespace {

// Formats an amount the way the summary formats document totals, reading the totals format code at
// call time, so an expected cell follows whatever decimals the current setting gives.
std::string Amount(double v) { return core::FormatNumber(core::DocumentTotalsFormatCode, true, v); }

}  // namespace

// Every test starts and ends with empty service hooks, so a hook installed by one test, such as
// the e-invoice status below, cannot reach the next one.
class DocumentSummaryTest : public DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        SummaryServices = SummaryServiceHooks{};
        LoadCurrentDocParams();
    }
    void TearDown() override {
        SummaryServices = SummaryServiceHooks{};
        DocumentTest::TearDown();
    }
    void SaveSeven() { ASSERT_TRUE(summary_fixture::SaveSevenInvoices()); }
    // Makes the calls in the order the summary needs: Collect, then Layout, then Fill.
    // Layout(true) asks for the extra columns. Default parameters list year 2018 and series A, the
    // year and series the fixture's documents are saved under.
    std::unique_ptr<DocumentSummary> Run(SummaryParameters p = {}, int mode = SummaryPlainMode) {
        // A zero first year means the caller gave no year, so both ends become 2018; a caller that
        // set only lastYear has it overwritten here.
        if (p.firstYear == 0) p.firstYear = p.lastYear = 2018;
        if (p.seriesLetters.empty()) p.seriesLetters = "A";
        auto summary = std::make_unique<DocumentSummary>(1, mode, p);
        EXPECT_TRUE(summary->Collect());
        summary->Layout(true);
        EXPECT_TRUE(summary->Fill());
        return summary;
    }
    // Rows are read from 1 through RowCount, so Cell takes a 1-based row; Row in the last test
    // takes a 0-based one.
    static std::vector<std::string> Column(const DocumentSummary& s, int column) {
        std::vector<std::string> cells;
        for (int r = 1; r <= s.RowCount(); ++r) cells.push_back(s.Cell(r, column));
        return cells;
    }
};

TEST_F(DocumentSummaryTest, RowsCarryNumbersDatesNamesAndSignedAmounts) {
    SaveSeven();
    auto s = Run();
    ASSERT_EQ(s->RowCount(), 7);
    EXPECT_TRUE(s->Listed());
    EXPECT_EQ(Column(*s, ScDocument), (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7"}));
    EXPECT_EQ(s->Cell(1, ScDate), "15/01/2018");
    EXPECT_EQ(s->Cell(1, ScPrintedNumber), "01");
    EXPECT_EQ(s->Cell(2, ScName), "Bianchi");
    EXPECT_EQ(s->Cell(1, ScTaxable), Amount(100));
    EXPECT_EQ(s->Cell(1, ScTax), Amount(22));
    EXPECT_EQ(s->Cell(1, ScTotal), Amount(122));
    // The credit note counts negative, in its row and in the totals.
    EXPECT_EQ(s->Cell(4, ScTaxable), Amount(-30));
    EXPECT_EQ(s->Cell(4, ScTotal), Amount(-36.6));
    ASSERT_TRUE(s->ComputeTotals());
    // 830 is the seven taxable amounts with the credit note's 30 subtracted. The total is 830 ×
    // 1.22 because each row bears tax at 22 per 100, as rows 1 and 4 show (22 on 100, -36.6 on
    // -30).
    EXPECT_NEAR(s->Totals().taxable, 100 + 200 + 50 - 30 + 10 + 400 + 100, 1e-9);
    EXPECT_NEAR(s->Totals().total, (830) * 1.22, 1e-6);
    // Payment columns for invoices, the due dates always last.
    const SummaryColumns& c = s->Columns();
    EXPECT_EQ(c.headers[size_t(c.paymentKind)], "Incasso");
    EXPECT_EQ(c.headers[size_t(c.balance)], "da Incassare");
    EXPECT_EQ(c.headers.back(), "Scadenze");
    // The credit note's balance is its whole signed total, -36.6, the same sign it has in the
    // totals.
    EXPECT_EQ(s->Cell(4, c.balance), Amount(-36.6));
}

TEST_F(DocumentSummaryTest, OptionalColumnsFollowTheirConditions) {
    SaveSeven();
    auto s = Run();
    // Laying out the same summary again without the extra columns changes the headers only; the
    // filled rows stay, as a later test checks.
    s->Layout(false);
    // Without the extra columns: the payment columns and the due dates only.
    EXPECT_EQ(s->Columns().headers,
              (std::vector<std::string>{"N.", "Doc.", "data", "Fatt", "St/Xml", "", "", "Nome", "Imponibile", "Imposta",
                                        "Netto a pagare", "Incasso", "data", "Importo", "da Incassare", "Scadenze"}));
    // With the setting on, a new layout adds the withholding and contribution columns, so the
    // indices of the later columns move; the test reads them from Columns() rather than from fixed
    // constants.
    WithholdingEnabled = true;
    s->Layout(false);
    EXPECT_GE(s->Columns().withholdingAmount, 0);
    EXPECT_EQ(s->Columns().headers[size_t(s->Columns().contribution)], "Contrib.");
    // The e-invoice lists show the life-cycle fields and no goods destination.
    WithholdingEnabled = false;
    auto e = Run({}, SummaryEInvoiceMode);
    const SummaryColumns& c = e->Columns();
    // A column index of -1 marks a column that is not in the layout.
    EXPECT_EQ(c.destName, -1);
    EXPECT_EQ(c.headers[size_t(c.answers[0])], "Fasi");
    EXPECT_EQ(c.headers[size_t(c.answers[2])], "File Xml Firmato");
}

// The withholding columns follow the documents listed as well as today's setting: an invoice saved with a
// withholding lists it after the setting is switched off; a list of none, with the setting off, has none.
TEST_F(DocumentSummaryTest, AnInvoiceSavedWithAWithholdingListsItAfterTheSettingIsOff) {
    WithholdingEnabled = true;
    // The fields are number, day, month, a zero, recipient name and lines; the single line of 1000
    // with a withholding of 20 yields 200 withheld.
    summary_fixture::TestDocument withheld{1, 5, 3, 0, "Rossi", {{"A1", 1, 1000, "Consulenza"}}};
    withheld.withholding = 20;
    ASSERT_TRUE(summary_fixture::SaveTestDocument(withheld));
    ASSERT_TRUE(summary_fixture::SaveTestDocument({2, 6, 3, 0, "Bianchi", {{"A1", 1, 100, "Vite"}}}));
    // The setting goes off only after both documents are saved, so the first one keeps the
    // withholding it was saved with.
    WithholdingEnabled = false;
    for (const bool listed : {true, false}) {
        SCOPED_TRACE(listed ? "the invoice withheld listed" : "only the other one listed");
        SummaryParameters p;
        // Restricting the numbers to 2 leaves only the document without a withholding; with the
        // setting off, no withholding column is laid out at all.
        if (!listed) p.firstNumber = p.lastNumber = 2;
        auto s = Run(p);
        const SummaryColumns& c = s->Columns();
        if (!listed) {
            EXPECT_EQ(c.withholdingAmount, -1);
            // The cell checks below need the column, so the case without it ends here.
            continue;
        }
        ASSERT_GE(c.withholdingAmount, 0);
        EXPECT_EQ(c.headers[size_t(c.withholdingAmount)], "Rit.Acc.");
        EXPECT_EQ(s->Cell(1, c.withholdingAmount), Amount(200));
        // 1000 taxable + 220 tax − 200 withheld = 1020.
        EXPECT_EQ(s->Cell(1, ScTotal), Amount(1020));
        EXPECT_EQ(s->Cell(2, c.withholdingAmount), Amount(0));
        ASSERT_TRUE(s->ComputeTotals());
        EXPECT_NEAR(s->Totals().withholding, 200, 1e-9);
    }
}

// Each invoice's figures as it states them: one saved while totals had three decimals lists its total with
// them after the setting went back to two, beside one saved under two. The summary's totals, a sum of several
// documents, are today's: to today's decimals.
TEST_F(DocumentSummaryTest, AnInvoiceListsItsFiguresWithTheDecimalsItWasSavedUnder) {
    // Under this format code the cells below come out with three decimals; code 12, set further
    // on, gives two.
    core::DocumentTotalsFormatCode = 15;
    ASSERT_TRUE(SaveTestDocument({1, 5, 3, 0, "Rossi", {{"A1", 1, 1.2, "Vite"}}}));
    // 1.2 × 1.22 = 1.464, kept whole in the saved header.
    ASSERT_NEAR(CurrentDocumentHeader.REC.TOT_FATTURA, 1.464, 1e-9);
    core::DocumentTotalsFormatCode = 12;
    ASSERT_TRUE(SaveTestDocument({2, 6, 3, 0, "Bianchi", {{"A1", 1, 100, "Vite"}}}));
    auto s = Run();
    ASSERT_EQ(s->RowCount(), 2);
    EXPECT_EQ(s->Cell(1, ScTaxable), "1,200");
    EXPECT_EQ(s->Cell(1, ScTax), "0,264");
    EXPECT_EQ(s->Cell(1, ScTotal), "1,464");
    // The second document, saved under code 12, shows its 122 with two decimals, so each row keeps
    // its own decimals.
    EXPECT_EQ(s->Cell(2, ScTotal), "122,00");
    ASSERT_TRUE(s->ComputeTotals());
    // 0.264 + 22 = 22.264; the 0.005 tolerance admits the totals rounded to today's two decimals,
    // 22.26.
    EXPECT_NEAR(s->Totals().tax, 22.264, 0.005);
    EXPECT_NEAR(s->Totals().total, 123.464, 0.005);
}

TEST_F(DocumentSummaryTest, EInvoiceListShowsTheLifeCycleOfEInvoicesOnly) {
    TestDocument plain{1, 3, 3, 0, "Rossi", {{"A", 1, 10}}};
    TestDocument electronic{2, 4, 3, 0, "Bianchi", {{"A", 1, 10}}};
    electronic.eInvoice = true;
    ASSERT_TRUE(SaveTestDocument(plain));
    ASSERT_TRUE(SaveTestDocument(electronic));
    // The hook replaces the lifecycle lookup; its text is split on '|', and the first two fields
    // appear in the first two answer columns.
    SummaryServices.GetEInvoiceLifecycleStatus = [] { return std::string("1-2|IT01234567890_00001.xml|x.p7m|"); };
    SummaryParameters p;
    // With filter 1 only the e-invoice is listed, as the single row shows.
    p.eInvoiceFilter = 1;
    auto s = Run(p, SummaryEInvoiceMode);
    ASSERT_EQ(s->RowCount(), 1);
    EXPECT_EQ(s->Cell(1, ScName), "Bianchi");
    EXPECT_EQ(s->Cell(1, ScState), "Xml");
    EXPECT_EQ(s->Cell(1, s->Columns().answers[0]), "1-2");
    EXPECT_EQ(s->Cell(1, s->Columns().answers[1]), "IT01234567890_00001.xml");
}

TEST_F(DocumentSummaryTest, TextFilterLooksAtTheNameOrAtEveryHeaderText) {
    TestDocument a{1, 1, 2, 0, "Rossi Mario", {{"A", 1, 10}}};
    TestDocument b{2, 1, 2, 0, "Bianchi", {{"A", 1, 10}}};
    ASSERT_TRUE(SaveTestDocument(a));
    // Saving resets the header, so this town does not reach document 2; hence the reload and
    // second save below.
    CurrentDocumentHeader.REC.DestFattCit = "ROSSANO";
    ASSERT_TRUE(SaveTestDocument(b));
    // SaveTestDocument resets the header: put the town on document 2 and save it again.
    CurrentDocumentNumber = 2;
    LoadDocument();
    CurrentDocumentHeader.REC.DestFattCit = "Rossano";
    ASSERT_TRUE(SaveDocumentHeader());

    // "ROSS" matches the town "Rossano" of document 2 only when every header text is searched, and
    // matches the upper-case name and the mixed-case town alike, so matching ignores case. An
    // empty text filters nothing.
    const struct {
        const char* text;
        bool nameOnly;
        std::vector<std::string> names;
    } cases[] = {
        {"ROSS", false, {"Rossi Mario", "Bianchi"}},
        {"ROSS", true, {"Rossi Mario"}},
        {"VERDI", false, {}},
        {"", true, {"Rossi Mario", "Bianchi"}},
    };
    for (const auto& c : cases) {
        SummaryParameters p;
        p.searchText = c.text;
        p.nameOnly = c.nameOnly;
        auto s = Run(p);
        EXPECT_EQ(Column(*s, ScName), c.names) << c.text << " " << c.nameOnly;
        // Listed is true exactly when some row was found.
        EXPECT_EQ(s->Listed(), !c.names.empty());
    }
}

TEST_F(DocumentSummaryTest, RangeAndTaxOnlyFilters) {
    SaveSeven();
    // Document 8's line ends in -1, which leaves it without tax, as ZeroTaxSeen shows below.
    TestDocument free{8, 20, 12, 0, "Esente", {{"A", 1, 100, "Riga", -1}}};
    ASSERT_TRUE(SaveTestDocument(free));
    SummaryParameters p;
    p.firstNumber = 3;
    p.lastNumber = 5;
    EXPECT_EQ(Column(*Run(p), ScDocument), (std::vector<std::string>{"3", "4", "5"}));
    // Resetting the parameters drops the number range, so the date range alone selects documents.
    p = {};
    // DateKey takes day, month, year in that order.
    p.firstDateKey = core::DateKey(1, 10, 2018);
    p.lastDateKey = core::DateKey(31, 12, 2018);
    auto s = Run(p);
    EXPECT_EQ(Column(*s, ScDocument), (std::vector<std::string>{"6", "7", "8"}));
    EXPECT_TRUE(s->ZeroTaxSeen());
    // The tax-only filter acts only when Fill runs again; it drops document 8, which has no tax.
    s->SetTaxOnly(true);
    EXPECT_TRUE(s->Fill());
    EXPECT_EQ(Column(*s, ScDocument), (std::vector<std::string>{"6", "7"}));
}

TEST_F(DocumentSummaryTest, AnalysisByPeriodGivesPartialMeanAndCumulativeValues) {
    SaveSeven();
    auto s = Run();
    ASSERT_TRUE(s->ComputeTotals());
    // Taxable by quarter: Q1 300, Q2 50 - 30 = 20, Q3 10, Q4 500.
    const auto partial = s->Analysis(0, 1);
    ASSERT_EQ(partial.size(), 4u);
    EXPECT_EQ(partial[0], (std::vector<std::string>{"", "I\xB0 Trim.", "II\xB0 Trim.", "III\xB0 Trim.", "IV\xB0 Trim."}));
    EXPECT_EQ(partial[1], (std::vector<std::string>{"Imponibile", Amount(300), Amount(20), Amount(10), Amount(500)}));
    const auto mean = s->Analysis(1, 1);
    // The mean is a running average of the periods so far: at Q2 (300 + 20) / 2 = 160, at Q4 830 /
    // 4 = 207.5.
    EXPECT_EQ(mean[1][2], Amount((300 + 20) / 2.0));  // "medi" for Q2 = (Q1 + Q2) / 2
    EXPECT_EQ(mean[1][4], Amount(830 / 4.0));
    const auto cumulative = s->Analysis(2, 2);
    EXPECT_EQ(cumulative[0], (std::vector<std::string>{"", "I\xB0 Sem.", "II\xB0 Sem."}));
    // Cumulative by half-year: H1 is 300 + 20 = 320, and H2 adds 10 + 500 to reach 830.
    EXPECT_EQ(cumulative[1][2], Amount(830));
    const auto months = s->Analysis(0, 0);
    EXPECT_EQ(months[0].size(), 13u);
    EXPECT_EQ(months[0][1], core::GetMonthShortName(1));
    // The fourth row holds totals; May's only document is the credit note, so its cell is -36.6.
    EXPECT_EQ(months[3][5], Amount(-36.6));  // May: the credit note's total
    EXPECT_EQ(months[1][3], "");             // March: nothing, blank
    const std::string line = s->TotalsLine("Contributi");
    // rfind with position 0 returns 0 only when the line starts with the prefix.
    EXPECT_EQ(line.rfind("Totali:         Imp  " + Amount(830) + "         IVA  ", 0), 0u) << line;
}

TEST_F(DocumentSummaryTest, SortingOrdersByNumberDateOrTextAndReversesOnTheSameColumn) {
    SaveSeven();
    auto s = Run();
    // Ascending by total: 4 (-36.6), 5 (12.2), 3 (61), 1 and 7 (122 each), 2 (244), 6 (488). A
    // null callback means the sort runs without being asked about.
    ASSERT_TRUE(s->Sort(ScTotal, nullptr));
    EXPECT_EQ(Column(*s, ScDocument), (std::vector<std::string>{"4", "5", "3", "1", "7", "2", "6"}));
    // Sorting the same column a second time reverses the order and sets SortDescending.
    ASSERT_TRUE(s->Sort(ScTotal, nullptr));
    EXPECT_TRUE(s->SortDescending());
    // Equal totals (1 and 7) keep their order: the sort is stable.
    EXPECT_EQ(Column(*s, ScDocument), (std::vector<std::string>{"6", "2", "1", "7", "3", "5", "4"}));
    // Dates order by date, not by their text ("15/01" < "15/02" < ... whatever the day).
    ASSERT_TRUE(s->Sort(ScDate, nullptr));
    EXPECT_EQ(Column(*s, ScDocument), (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7"}));
    ASSERT_TRUE(s->Sort(ScName, nullptr));
    EXPECT_EQ(Column(*s, ScName),
              (std::vector<std::string>{"Bianchi", "Blu", "Blu", "Gialli", "Neri", "Rossi", "Verdi"}));
    // A declined long sort and a column outside the grid change nothing.
    EXPECT_FALSE(s->Sort(ScTotal, [](int) { return true; }));
    EXPECT_FALSE(s->Sort(s->Columns().count, nullptr));
    EXPECT_EQ(s->Cell(1, ScName), "Bianchi");
}

TEST_F(DocumentSummaryTest, ColumnsLaidOutAgainKeepEachRowsOwnCells) {
    SaveSeven();
    auto s = Run();  // with the extra columns
    const int rows = s->RowCount();
    ASSERT_GE(rows, 3);
    // These four columns keep their indices in every layout, so their cells can be compared across
    // layouts.
    auto fixedCells = [&] {
        std::vector<std::string> cells;
        for (int r = 1; r <= rows; ++r)
            for (int c : {int(ScDocument), int(ScDate), int(ScName), int(ScTotal)}) cells.push_back(s->Cell(r, c));
        return cells;
    };
    const std::vector<std::string> before = fixedCells();
    const int wide = s->Columns().count;
    // Narrowing must neither shift the fixed columns nor drop any row.
    s->Layout(false);
    const int narrow = s->Columns().count;
    ASSERT_LT(narrow, wide);
    EXPECT_EQ(fixedCells(), before);
    EXPECT_EQ(s->RowCount(), rows);
    // Widened again: the rows are still their own, the columns they gained are empty.
    s->Layout(true);
    EXPECT_EQ(fixedCells(), before);
    for (int r = 1; r <= rows; ++r)
        for (int c = narrow; c < wide; ++c) EXPECT_EQ(s->Cell(r, c), "") << r << " " << c;
}

TEST_F(DocumentSummaryTest, GroupingMergesTheRowsOfOneRecipient) {
    SaveSeven();
    // Documents 12 and 15 of the same client, as the issue's example reads.
    TestDocument a{12, 1, 12, 0, "Blu", {{"A", 1, 1}}};
    TestDocument b{15, 2, 12, 0, "Blu", {{"A", 1, 2}}};
    ASSERT_TRUE(SaveTestDocument(a));
    ASSERT_TRUE(SaveTestDocument(b));
    SummaryParameters p;
    // From number 12 on, only the two new documents are listed.
    p.firstNumber = 12;
    auto s = Run(p);
    ASSERT_EQ(s->RowCount(), 2);
    s->Group();
    ASSERT_EQ(s->RowCount(), 1);
    // The merged row joins its document numbers with '+', and its date cell is blank because the
    // row has no single date.
    EXPECT_EQ(s->Cell(1, ScDocument), "12+15");
    EXPECT_EQ(s->Cell(1, ScPrintedNumber), "12+15");
    EXPECT_EQ(s->Cell(1, ScDate), "");
    EXPECT_EQ(s->Cell(1, ScTotal), Amount(3.66));
    EXPECT_FALSE(s->OneDocumentRows());
    // RowDocumentNumber returns 0 for a merged row.
    EXPECT_EQ(s->RowDocumentNumber(1), 0);  // no longer one document: no row action reaches it
    // The grouped row counts in the totals without a date error.
    EXPECT_TRUE(s->ComputeTotals());
    EXPECT_NEAR(s->Totals().total, 3.66, 1e-9);

    auto all = Run();
    all->Group();
    // Six recipients remain; the last merged row holds the four documents 6, 7, 12 and 15.
    EXPECT_EQ(all->RowCount(), 6);  // Rossi, Bianchi, Verdi, Neri, Gialli, Blu (6+7+12+15)
    EXPECT_EQ(all->Cell(6, ScDocument), "6+7+12+15");
}

TEST_F(DocumentSummaryTest, HideRowAndRewriteRow) {
    SaveSeven();
    auto s = Run();
    // Rows below a hidden row move up, so row 2 now shows document 3, the row RewriteRow(2)
    // refreshes below.
    s->HideRow(2);
    EXPECT_EQ(Column(*s, ScDocument), (std::vector<std::string>{"1", "3", "4", "5", "6", "7"}));
    // A row number past the data is ignored.
    s->HideRow(50);  // below the data: nothing
    EXPECT_EQ(s->RowCount(), 6);
    // A document changed meanwhile is read again into its row.
    CurrentDocumentNumber = 3;
    LoadDocument();
    CurrentDocumentHeader.REC.DestFattNom1 = "Verdi S.p.A.";
    ASSERT_TRUE(SaveDocumentHeader());
    // RewriteRow reads the document behind row 2 from the store again and writes its cells anew.
    EXPECT_TRUE(s->RewriteRow(2));
    EXPECT_EQ(s->Cell(2, ScName), "Verdi S.p.A.");
}

TEST_F(DocumentSummaryTest, StateTextAndPhaseCaption) {
    Rec_TestFatt2v& h = CurrentDocumentHeader.REC;
    h = {};
    // With bits 1 and 4 set and the e-invoice flag on, the text reads "st @ Xml"; the last test
    // shows bit 2 adding "pdf".
    h.StampatoDoc3 = 1 | 4;
    h.FatturaPaOk = true;
    EXPECT_EQ(SummaryStateText(), "st @ Xml");
    // With work phases on, the text is prefixed by work type and phase number as "2-5". The
    // concluded flag replaces that prefix with ConcludedPhasesMarker.
    WorkPhasesEnabled = true;
    h.TipoLavDoc = 2;
    h.NumFaseDoc = 5;
    EXPECT_EQ(SummaryStateText(), "2-5 st @ Xml");
    h.FaseDocFineOk = true;
    EXPECT_EQ(SummaryStateText(), std::string(ConcludedPhasesMarker) + " st @ Xml");
    WorkPhasesEnabled = false;
    // lookUp returns the table name and code it was given, so the caption shows which table and
    // which code SummaryPhaseCaption looked up.
    auto lookUp = [](const std::string& table, int code) { return table + "#" + std::to_string(code); };
    EXPECT_EQ(SummaryPhaseCaption("2-5 st", lookUp), "TpLav_RisFat#2 - Fasi_2_RisFat#5");
    EXPECT_EQ(SummaryPhaseCaption(std::string(ConcludedPhasesMarker) + " Xml", lookUp),
              "<<< Fasi di lavorazione concluse >>>");
    // A text without a phase prefix gives an empty caption.
    EXPECT_EQ(SummaryPhaseCaption("st", lookUp), "");
}

// "Lav.", "Fase", "Fine" write the header only with the right to modify documents, and log it.
TEST_F(DocumentSummaryTest, HeaderChangesNeedTheModifyRightAndAreLogged) {
    SaveSeven();
    const std::string log = core::GetActivityLogPath(2);
    // The log is removed first, so the three lines counted below are this test's writes only.
    std::remove(log.c_str());
    CurrentDocumentNumber = 2;
    // A user with view-only rights on the invoices.
    core::AccessControlEnabled = true;
    core::SessionUserName = "MARIO";
    core::UserNames[1] = "MARIO";
    // With this rights string the change is refused with a message, the header keeps work type 0,
    // and no log file is written.
    core::UserRights[1] = "LNLLLL";
    EXPECT_FALSE(ChangeSummaryWorkType([](int& v) {
        v = 3;
        return true;
    }));
    EXPECT_TRUE(messages.Contains("non autorizzato"));
    // Each header change acts on CurrentDocumentNumber, so it is set to 2 before every call.
    CurrentDocumentNumber = 2;
    LoadDocumentHeader();
    EXPECT_EQ(CurrentDocumentHeader.REC.TipoLavDoc, 0);
    EXPECT_FALSE(platform::FileExists(log));

    core::UserRights[1] = "LLLLLL";
    CurrentDocumentNumber = 2;
    EXPECT_TRUE(ChangeSummaryWorkType([](int& v) {
        v = 3;
        return true;
    }));
    CurrentDocumentNumber = 2;
    EXPECT_TRUE(ChangeSummaryPhase([](int workType, int& v) {
        // The phase becomes the work type plus one, 3 + 1 = 4, as checked below.
        v = workType + 1;
        return true;
    }));
    CurrentDocumentNumber = 2;
    EXPECT_TRUE(ConcludeSummaryPhases());
    CurrentDocumentNumber = 2;
    // A second conclusion returns false and logs nothing, so the log holds exactly three lines:
    // work type, phase and end.
    EXPECT_FALSE(ConcludeSummaryPhases());  // already concluded: nothing written
    CurrentDocumentNumber = 2;
    LoadDocument();
    EXPECT_EQ(CurrentDocumentHeader.REC.TipoLavDoc, 3);
    EXPECT_EQ(CurrentDocumentHeader.REC.NumFaseDoc, 4);
    EXPECT_TRUE(CurrentDocumentHeader.REC.FaseDocFineOk);
    std::vector<std::string> lines;
    ASSERT_TRUE(platform::ReadTextLines(log, lines));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find("Mod. Lav."), std::string::npos);
    EXPECT_NE(lines[2].find("Mod. Fine"), std::string::npos);
    EXPECT_NE(lines[2].find("ND=2"), std::string::npos);
}

// ---- parameters

TEST_F(DocumentSummaryTest, ProposedRangesAndQuickRanges) {
    // 57 documents: "da N." 1, "a N." 57; " 10 " gives 48.
    EXPECT_EQ(ProposeSummaryFirstNumber(1, false, 57, 0), 1);
    // The last 10 of 57 documents start at 57 − 10 + 1 = 48; asking for more than the archive
    // holds gives 1.
    EXPECT_EQ(LastDocumentsFirstNumber(57, 10), 48);
    EXPECT_EQ(LastDocumentsFirstNumber(57, 300), 1);
    const struct {
        int mode;
        bool search;
        int count;
        int expected;
    } cases[] = {{1, false, 10, 48}, {1, false, -5, 5}, {1, false, -90, 57}, {1, true, 10, 1},
                 {3, false, 10, 1},  {1, false, 100, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(ProposeSummaryFirstNumber(c.mode, c.search, 57, c.count), c.expected) << c.count;
    int fd, fm, td, tm;
    // The outputs are first day, first month, last day and last month of the quarter.
    QuarterRange(2, fd, fm, td, tm);
    EXPECT_EQ((std::vector<int>{fd, fm, td, tm}), (std::vector<int>{1, 4, 30, 6}));
    QuarterRange(4, fd, fm, td, tm);
    EXPECT_EQ((std::vector<int>{fd, fm, td, tm}), (std::vector<int>{1, 10, 31, 12}));
}

TEST_F(DocumentSummaryTest, ChoiceBecomesTheParameters) {
    SummaryParameterChoice c;
    c.range = SummaryRange::ByDate;
    // A date range across the year's end sets firstYear 2018 and lastYear 2019.
    c.fromDay = 15, c.fromMonth = 12, c.fromYear = 2018;
    c.toDay = 15, c.toMonth = 1, c.toYear = 2019;
    c.seriesIndex = 2;
    c.containsTicked = true;
    c.searchText = "  rossi ";
    c.anyDataVisible = true;
    SummaryParameters p;
    EXPECT_TRUE(BuildSummaryParameters(c, p));
    EXPECT_EQ(p.firstYear, 2018);
    EXPECT_EQ(p.lastYear, 2019);
    EXPECT_EQ(p.firstDateKey, core::DateKey(15, 12, 2018));
    // A range by date leaves the numbers open up to 99999999.
    EXPECT_EQ(p.lastNumber, 99999999);
    // Series index 2 gives the third letter, counting from A at index 0.
    EXPECT_EQ(p.seriesLetters, "C");
    // The search text is trimmed and put in upper case.
    EXPECT_EQ(p.searchText, "ROSSI");
    EXPECT_TRUE(p.nameOnly);  // "su qualsiasi dato" not ticked: the name only
    c.anyDataTicked = true;
    BuildSummaryParameters(c, p);
    EXPECT_FALSE(p.nameOnly);

    SummaryParameterChoice n;
    n.range = SummaryRange::ByNumber;
    n.year = 2018;
    n.fromNumber = 9;
    n.toNumber = 3;  // inverted: "Intervallo errato"; the summary then lists nothing
    EXPECT_FALSE(BuildSummaryParameters(n, p));
    // A failed build still sets the year, and the first date key is 1.
    EXPECT_EQ(p.firstYear, 2018);
    EXPECT_EQ(p.firstDateKey, 1);
    n.phaseBoxVisibleAndTicked = true;
    n.workTypeText = "x1";
    n.toNumber = 10;
    EXPECT_TRUE(BuildSummaryParameters(n, p));
    // An unreadable work type becomes 0 and shows a message, yet the build still succeeds.
    EXPECT_EQ(p.workType, 0);
    EXPECT_TRUE(messages.Contains("Valore numerico errato (x1)"));
}

TEST_F(DocumentSummaryTest, ConfigurationFileHas86LinesWithTheMarkerLast) {
    SummaryConfiguration c;
    c.anyData = true;
    c.contains = true;
    c.text = "ROSSI\tMARIO";
    // Dates are stored as plain day numbers and written back as they are.
    c.fromDate = 43465;
    c.toDate = 43830;
    c.all = false;
    c.byDate = true;
    c.printedItem = 2;
    c.seriesItem = 1;
    c.fromNumber = 12;
    c.toNumber = 57;
    c.year = 2019;
    c.workType = "3";
    c.phaseEndItem = 1;
    const std::string path = core::BuildPath(core::DataFolder, "Prova.~17");
    ASSERT_TRUE(WriteSummaryConfiguration(path, c));
    std::vector<std::string> lines;
    ASSERT_TRUE(platform::ReadTextLines(path, lines));
    ASSERT_EQ(lines.size(), 86u);
    EXPECT_EQ(lines[85], "ScNfilVx9Ukj");
    // The tab inside the text is dropped when writing, so the text reads back without it.
    EXPECT_EQ(lines[4], "ROSSIMARIO");
    EXPECT_EQ(lines[5], "43465");
    EXPECT_EQ(lines[9], "0");
    EXPECT_EQ(lines[11], "1");
    EXPECT_EQ(lines[20], "57");
    EXPECT_EQ(lines[24], "1");
    EXPECT_EQ(lines[25], "");
    // Lines are written with CR LF endings.
    EXPECT_NE(ReadPath(path).find("\r\n"), std::string::npos);

    SummaryConfiguration back;
    // A number preset before reading survives: the stored upper number, 57, is not applied on
    // read.
    back.toNumber = 40;  // the archive's proposal stays
    ASSERT_TRUE(ReadSummaryConfiguration(path, back));
    EXPECT_TRUE(back.anyData && back.contains && back.byDate && !back.all);
    EXPECT_EQ(back.text, "ROSSIMARIO");
    EXPECT_EQ(back.fromDate, 43465);
    EXPECT_EQ(back.fromNumber, 12);
    EXPECT_EQ(back.toNumber, 40);
    EXPECT_EQ(back.year, 2019);
    EXPECT_EQ(back.workType, "3");
    EXPECT_FALSE(messages.Contains("Dati numerici errati"));
}

TEST_F(DocumentSummaryTest, ConfigurationReadingKeepsWhatItReads) {
    const std::string path = core::BuildPath(core::DataFolder, "Corta.~17");
    // A short file with a bad number: what is there is read, the rest stays, the error shows once.
    ASSERT_TRUE(platform::WriteTextLines(path, {"0", "", "x", "0", "VERDI", "abc"}));
    SummaryConfiguration c;
    c.year = 2017;
    ASSERT_TRUE(ReadSummaryConfiguration(path, c));
    EXPECT_FALSE(c.anyData);
    EXPECT_TRUE(c.contains);  // anything but "0" counts as ticked
    EXPECT_TRUE(c.detail);
    EXPECT_EQ(c.text, "VERDI");
    EXPECT_EQ(c.fromDate, 0);
    EXPECT_EQ(c.year, 2017);
    EXPECT_EQ(std::count_if(messages.shown.begin(), messages.shown.end(),
                            [](const auto& e) { return e.text.find("Dati numerici errati") != std::string::npos; }),
              1);
    SummaryConfiguration missing;
    // Reading a file that does not exist returns false.
    EXPECT_FALSE(ReadSummaryConfiguration(core::BuildPath(core::DataFolder, "Nessuno.~17"), missing));
}

// Headers that stress every text a row shows (negative and credit-note amounts, thousands, halves to
// round, blank and padded texts, due dates, answers, phases, marks), listed under two sets of settings:
// the rows' texts and the totals line as the summary has always written them.
TEST_F(DocumentSummaryTest, TrickyHeadersKeepTheirRowTextsAndTotals) {
    // Each document is saved plainly first; set then writes the header fields under test, values
    // that a plain save would not produce.
    struct Header {
        int number, day, month;
        const char* name;
        std::function<void(Rec_TestFatt2v&)> set;
    };
    const Header headers[] = {
        {1, 1, 1, "Rossi", [](Rec_TestFatt2v& h) {
             h.TOT_IMPONIBILE = 1234567.891;
             h.TOT_IMPOSTA = 271604.935;
             h.TOT_FATTURA = 1506172.826;
             h.TOT_NON_SOGG = 0.005;
             h.TipoIncasso = "Bonifico bancario a 30 giorni";
             h.ImpIncasso = 1000.5;
             h.IncG = 31, h.IncM = 1, h.IncA = 2018;
             h.sScadDoc = "2|28/02/2018|753.086,41|31/03/2018|753.086,42|";
             h.StampatoDoc3 = 1 | 2 | 4;
             h.FatturaPaOk = true;
         }},
        {2, 29, 2, "  Bianchi con un nome lungo  ", [](Rec_TestFatt2v& h) {
             // Not a valid day: the date cell stays blank.
             h.TOT_IMPONIBILE = 2.675;
             h.TOT_IMPOSTA = -0.005;
             h.TOT_FATTURA = 2.67;
             h.NotaCreditoOk = true;
             h.TipoDocForn2 = 10;
             h.NomeDoc = "Nota di credito";
             h.DestMercNom = "Magazzino ~ nord";
             h.DestMercInd = " Via Roma, 1 ";
             h.DestMercCit = "Milano";
             h.PartitaIva = "01234567890";
             h.CodiceFisc = "RSSMRA80A01H501U";
             h.ImpIncasso = 3;
             h.TotaleRitAcc = 0.5;
             h.TotaleContrb = -1.25;
             h.TipoLavDoc = 3;
             h.NumFaseDoc = 7;
         }},
        {3, 31, 12, "", [](Rec_TestFatt2v& h) {
             h.TOT_IMPONIBILE = -999999.995;
             h.TOT_IMPOSTA = 0;
             h.TOT_FATTURA = -1000000;
             h.TipoDocForn2 = 11;
             h.NUM_FATT = 12345;
             h.ALFN_FATT2 = "A/12345";
             h.sScadDoc = "3|31/12/2018|1,00|";
             h.FaseDocFineOk = true;
             h.NumFaseDoc = 2;
             h.SPEVARIE = 12.345;
         }},
        {4, 15, 6, "Verdi", [](Rec_TestFatt2v& h) {
             h.TOT_IMPONIBILE = 0.1 + 0.2;
             h.TOT_IMPOSTA = 0.066;
             h.TOT_FATTURA = 0.366;
             h.TipoIncasso = "  ";
             h.NUM_FATT = 0;
             h.sScadDoc = "x|01/01/2019|5|";
             h.DOMANDE3[2] = "Commessa";
             h.RISPOSTE3[2] = "  C-17  ";
             h.RISPOSTE3[4] = "Consegna a piano terra, citofono Verdi";
             h.RISPOSTE3[32] = "ultima";
             h.StampatoDoc3 = 2;
         }},
    };
    // Each document is saved, loaded again, changed by its callback and its header saved again, so
    // the listed values are exactly the ones set.
    for (const Header& d : headers) {
        ASSERT_TRUE(SaveTestDocument({d.number, d.day, d.month, 0, d.name, {{"A", 1, 1}}}));
        CurrentDocumentNumber = d.number;
        LoadDocument();
        d.set(CurrentDocumentHeader.REC);
        ASSERT_TRUE(SaveDocumentHeader());
    }
    // Row takes a 0-based index; the cells are joined with '|' so a whole row compares as one
    // string.
    auto rows = [](const DocumentSummary& s) {
        std::vector<std::string> out;
        for (int r = 0; r < s.RowCount(); ++r) {
            std::string line;
            for (int c = 0; c < s.Columns().count; ++c) line += s.Row(r)[c] + "|";
            out.push_back(line);
        }
        return out;
    };

    // The rows and the totals line of the year's summary.
    auto listed = [&rows](bool extraColumns) {
        SummaryParameters p;
        p.firstYear = p.lastYear = 2018;
        p.seriesLetters = "A";
        DocumentSummary s(1, SummaryPlainMode, p);
        EXPECT_TRUE(s.Collect());
        s.Layout(extraColumns);
        EXPECT_TRUE(s.Fill());
        EXPECT_TRUE(s.ComputeTotals());
        return std::make_pair(rows(s), s.TotalsLine("Contrib."));
    };

    // The plain settings, without the extra columns. Invoice 2 holds a withholding and a contribution: their
    // columns stand though the setting is off.
    const auto [plainRows, plainTotals] = listed(false);
    EXPECT_EQ(plainRows,
              (std::vector<std::string>{
                  "|1|01/01/2018|01|st pdf @ Xml|||Rossi|1.234.567,89|271.604,94|1.506.172,83|Bonifico bancario a 30 "
                  "giorni|31/01/2018|1.000,50|1.505.172,33|||28/02/2018 - 753.086,41; 31/03/2018 - 753.086,42; |",
                  "|2||02||||Bianchi con un nome lungo|-2,68|0,01|-2,67|||-3,00|0,33|-0,50|1,25||",
                  "|3|31/12/2018|12345||||-|-1.000.000,00||-1.000.000,00||||1.000.000,00|||31/12/2018 - 1,00; |",
                  "|4|15/06/2018||pdf|||Verdi|0,30|0,07|0,37||||0,37||||",
              }));
    // The totals are the rounded row cells summed: taxable 1,234,567.89 − 2.68 − 1,000,000.00 +
    // 0.30 = 234,565.51. The credit note's negative tax and withholding and its negative
    // contribution turn to 0.01, -0.50 and +1.25.
    EXPECT_EQ(plainTotals, "Totali:         Imp  234.565,51         IVA  271.605,02         Netto a pagare  "
                           "506.170,53        Rit.d'Acc.  -0,50        Contrib.  1,25");

    // Every optional column: goods destination, answers, phases, withholding, alphanumeric numbers,
    // exempt amounts in the taxable, blanks between thousands.
    AdditionalQuestionLabels[2] = "Commessa";
    AdditionalQuestionLabels[32] = "Ultima";
    WithholdingEnabled = true;
    WorkPhasesEnabled = true;
    AlphanumericNumbering = true;
    core::AddExemptVatToTaxable = true;
    core::ThousandsSeparatorMode = 1;
    const auto [extraRows, extraTotals] = listed(true);
    // The exempt 0.005 now joins the taxable: 1,234,567.896 shows 1,234,567.90, and the taxable
    // total becomes 234,565.52. Amounts are grouped by blanks, while the due-date text stays as
    // stored, with dots.
    EXPECT_EQ(extraRows,
              (std::vector<std::string>{
                  "|1|01/01/2018||st pdf @ Xml|||Rossi|1 234 567,90|271 604,94|1 506 172,83|||||||||I-|Bonifico "
                  "bancario a 30 giorni|31/01/2018|1 000,50|1 505 172,33|||28/02/2018 - 753.086,41; 31/03/2018 - "
                  "753.086,42; |",
                  "|2|||3-7|||Bianchi con un nome lungo|-2,68|0,01|-2,67|Magazzino   nord|Via Roma, "
                  "1|Milano|01234567890|RSSMRA80A01H501U||||D-Nota di credito|||-3,00|0,33|-0,50|1,25||",
                  "|3|31/12/2018|A/12345|FC|||-|-1 000 000,00||-1 000 000,00|||||||||I-||||1 000 000,00|||31/12/2018 "
                  "- 1,00; |",
                  "|4|15/06/2018||pdf|||Verdi|0,30|0,07|0,37||||||C-17|ultima||I-||||0,37||||",
              }));
    EXPECT_EQ(extraTotals,
              "Totali:         Imp  234 565,52         IVA  271 605,02         Netto a pagare  "
              "506 170,53        Rit.d'Acc.  -0,50        Contrib.  1,25");
    // These two core settings go back to their defaults here; the other settings this test changed
    // are not reset.
    core::ThousandsSeparatorMode = 0;
    core::AddExemptVatToTaxable = false;
}
