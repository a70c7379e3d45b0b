// The tabular grid print: its two configuration files, the totals row, the title of the blocks and the
// pages drawn on the preview, the printer and a PDF (read back with pdftotext).
#include <gtest/gtest.h>

#include <QFile>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <memory>

#include "core/number_text.h"
#include "core/settings_lines.h"
#include "platform/text_file.h"
#include "printing/print_targets.h"
#include "printing/tabular_config.h"
#include "printing/tabular_print.h"
#include "printing/pdf_tools.h"
#include "support/test_support.h"

using namespace printing;
using testing_support::CrLfLines;
using testing_support::PdfPages;
using testing_support::RunTool;

namespace {

std::string LaidOutPdfText(const std::string& path) { return testing_support::PdfText(path, 0, true); }

// The left edge (points) of the first word of the PDF equal to `word`; -1 when absent.
double WordLeft(const std::string& path, const std::string& word) {
    const QString html = QString::fromStdString(RunTool("pdftotext", {"-bbox", QString::fromStdString(path), "-"}));
    const QRegularExpression re("<word xMin=\"([0-9.]+)\"[^>]*>" + QRegularExpression::escape(QString::fromStdString(word)) +
                                "</word>");
    const QRegularExpressionMatch m = re.match(html);
    return m.hasMatch() ? m.captured(1).toDouble() : -1;
}


class TabularPrintTest : public testing_support::BaseFolderTest {
protected:
    void TearDown() override {
        SetPrinterDeviceProvider(nullptr);
        BaseFolderTest::TearDown();
    }
    // A job on a caller's grid shown in its own order: titles and the data rows.
    static TabularPrintJob Job(const std::vector<std::vector<std::string>>& rows) {
        TabularPrintJob job;
        const int cols = int(rows.at(0).size());
        job.visible = StringGridData(int(rows.size()) + 1, cols);
        for (int c = 0; c < cols; ++c) job.visible.Set(0, c, std::to_string(c));
        for (size_t r = 0; r < rows.size(); ++r)
            for (int c = 0; c < cols; ++c) job.visible.Set(int(r) + 1, c, rows[r][size_t(c)]);
        job.lastRow = int(rows.size()) - 1;
        job.callerMask = std::string(size_t(cols), 'S');
        job.printMask = job.callerMask;
        job.leftAligned = MakeColumnSet({0});
        return job;
    }
    std::string Pdf(const std::string& name) { return Base() + "Dati/" + name + ".pdf"; }
};

}  // namespace

TEST_F(TabularPrintTest, ScreenConfigurationKeepsItsLinesAndSections) {
    TabularPrintSettingsRecord s;
    s.leftMargin = 12;
    s.copies = 0;
    s.interline = 1.25;
    TabularPrintOptions o;
    o.dataFont = {"Courier New", 3, 11, 255};
    o.headingFont.name = "";
    o.printGrid = false;
    o.zoom = 4;
    o.columnOrder = "2|0|1|";
    o.roundingCodes = {0, 12, 3};
    o.printTotals = true;
    o.totalsLabel = "Totali";
    o.saveHeading = true;
    o.heading = {"Ditta Rossi", "Via Roma 1"};
    o.notes = {"non salvate"};
    o.headingExtra = {"dati personali"};
    const std::vector<std::string> lines = CrLfLines(FormatTabularPrintConfig(s, o, false));
    ASSERT_EQ(lines.size(), 165u + 8);
    EXPECT_EQ(lines[0], "Vesione291203");
    EXPECT_EQ(lines[1], "12");
    EXPECT_EQ(lines[5], "");  // no copies: 0 is an empty line
    EXPECT_EQ(lines[6], "32768");
    EXPECT_EQ(lines[7], "1,25");
    EXPECT_EQ((std::vector<std::string>(lines.begin() + 11, lines.begin() + 15)),
              (std::vector<std::string>{"Courier New", "3", "11", "255"}));
    EXPECT_EQ(lines[28], "");  // "Stampa griglia" off
    EXPECT_EQ(lines[30], "4");
    EXPECT_EQ(lines[38], "2|0|1|");
    EXPECT_EQ(lines[40], "0|12|3|");
    EXPECT_EQ(lines[41], "1");
    EXPECT_EQ(lines[42], "Totali");
    EXPECT_EQ(lines[164], "ScNfilVx9Ukj");
    EXPECT_EQ((std::vector<std::string>(lines.begin() + 165, lines.end())),
              (std::vector<std::string>{"Ditta Rossi", "Via Roma 1", "ScNfilVx9Ukj", "non salvate", "ScNfilVx9Ukj",
                                        "dati personali", "ScNfilVx9Ukj", "ScNfilVx9Ukj"}));

    TabularPrintSettingsRecord s2;
    TabularPrintOptions o2;
    ASSERT_TRUE(ParseTabularPrintConfig(lines, s2, o2, false));
    EXPECT_EQ(s2.leftMargin, 12);
    EXPECT_DOUBLE_EQ(s2.interline, 1.25);
    EXPECT_EQ(o2.dataFont.name, "Courier New");
    EXPECT_EQ(o2.headingFont.name, "Arial");  // an empty name reads as Arial
    EXPECT_FALSE(o2.printGrid);
    EXPECT_EQ(o2.roundingCodes, (std::vector<int>{0, 12, 3}));
    EXPECT_EQ(o2.heading, o.heading);
    // "Salva Note finali" was off: the notes saved in the file are skipped.
    EXPECT_TRUE(o2.notes.empty());
    EXPECT_EQ(o2.headingExtra, o.headingExtra);
}

TEST_F(TabularPrintTest, AHeadingOfBlankLinesLoadsEmptyAndBadNumbersAreReported) {
    TabularPrintSettingsRecord s;
    TabularPrintOptions o;
    o.saveHeading = true;
    o.heading = {"   ", "", "  "};
    std::string bytes = FormatTabularPrintConfig(s, o, false);
    // The copies line holds a bad number.
    std::vector<std::string> lines = CrLfLines(bytes);
    lines[5] = "tre";
    ASSERT_TRUE(platform::WriteTextLines(Base() + "Dati/Sys/Ds_06.Dst", lines));
    TabularPrintOptions read;
    read.heading = {"vecchia"};
    TabularPrintSettingsRecord readSettings;
    LoadTabularPrintConfig(Base() + "Dati/Sys/Ds_06.Dst", readSettings, read);
    EXPECT_TRUE(read.heading.empty());
    EXPECT_EQ(readSettings.copies, 0);
    EXPECT_TRUE(messages.Contains("Dati numerici errati -> " + Base() + "Dati/Sys/Ds_06.Dst"));
    // A missing file leaves everything as it was.
    read.title = "resta";
    LoadTabularPrintConfig(Base() + "Dati/Sys/Manca.Dst", readSettings, read);
    EXPECT_EQ(read.title, "resta");
}

TEST_F(TabularPrintTest, NamedConfigurationFlagsAreTrueOnlyForOne) {
    TabularPrintSettingsRecord s;
    TabularPrintOptions o;
    o.editTitles = true;
    o.columnMask = "SNS";
    o.interlineText = " 1,80";
    o.title = "Elenco";
    o.nextTabular = false;
    o.zoom = 0;
    std::vector<std::string> lines = CrLfLines(FormatTabularPrintConfig(s, o, true));
    ASSERT_EQ(lines.size(), 168u + 4);
    EXPECT_EQ(lines[0], "1");
    EXPECT_EQ(lines[8], "SNS");
    EXPECT_EQ(lines[9], "1,80");
    EXPECT_EQ(lines[10], "Elenco");
    EXPECT_EQ(lines[12], "");  // next print: text
    EXPECT_EQ(lines[22], "0");  // the zoom is always written as digits
    EXPECT_EQ(lines[167], "ScNfilVx9Ukj");
    lines[0] = "2";  // a flag other than "1" is off in a named configuration
    lines[1] = "1";
    TabularPrintOptions read;
    ASSERT_TRUE(ParseTabularPrintConfig(lines, s, read, true));
    EXPECT_FALSE(read.editTitles);
    EXPECT_TRUE(read.notesPrint);
    EXPECT_FALSE(read.nextTabular);
    EXPECT_EQ(read.columnMask, "SNS");
}

TEST_F(TabularPrintTest, TotalsNeedTwoRowsAndAreComputedAgainOnEachOutput) {
    TabularPrintJob one = Job({{"Voce", "Importo"}, {"Unica", "5,00"}});
    one.options.printTotals = true;
    one.options.totalsMask = "NS";
    AddTabularTotalsRow(one);
    EXPECT_EQ(one.lastRow, 1);
    EXPECT_EQ(one.visible.rows, 3);

    TabularPrintJob job = Job({{"Voce", "Importo"}, {"A", "1.200,50"}, {"B", "99,50"}, {"C", "x"}});
    job.options.printTotals = true;
    job.options.totalsMask = "NS";
    job.options.roundingCodes = {0, 12};
    job.options.totalsLabel = "Totale";
    job.options.totalsLabelColumn = 0;  // column 0 keeps "#"
    AddTabularTotalsRow(job);
    EXPECT_EQ(job.lastRow, 4);
    EXPECT_EQ(job.visible.At(5, 0), "#");
    EXPECT_EQ(job.visible.At(5, 1), core::FormatNumber(12, true, 1300));
    // A second output finds its own totals row, empties it and computes it again.
    job.visible.Set(3, 1, "100");
    AddTabularTotalsRow(job);
    EXPECT_EQ(job.lastRow, 4);
    EXPECT_EQ(job.visible.rows, 6);
    EXPECT_EQ(job.visible.At(5, 1), core::FormatNumber(12, true, 1300.5));
    // Totals off: the old row is emptied and no longer printed.
    job.options.printTotals = false;
    AddTabularTotalsRow(job);
    EXPECT_EQ(job.lastRow, 3);
    EXPECT_EQ(job.visible.At(5, 1), "");
}

// With no rounding chosen for a column its total keeps the decimals its cells show: amounts keep
// their cents, whole counts stay whole.
TEST_F(TabularPrintTest, TotalsWithoutRoundingKeepTheCentsOfTheirColumn) {
    struct Case {
        std::vector<std::string> cells;
        std::string total;
    };
    const std::vector<Case> cases = {
        {{"0,10", "0,20", "0,30"}, "0,60"},
        {{"1.500,00", "1.211,46"}, "2.711,46"},
        {{"300,00", "262,05"}, "562,05"},
        {{"1.800,00", "1.162,11"}, "2.962,11"},
        {{"1,5", "2,25"}, "3,75"},
        {{"1,5", "2"}, "3,5"},
        {{"3", "4"}, "7"},
        {{"-0,10", "0,10"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.total);
        std::vector<std::vector<std::string>> rows = {{"Voce", "Importo"}};
        for (const std::string& cell : c.cells) rows.push_back({"Riga", cell});
        TabularPrintJob job = Job(rows);
        job.options.printTotals = true;
        job.options.totalsMask = "NS";
        AddTabularTotalsRow(job);
        ASSERT_TRUE(job.totalsRowAdded);
        EXPECT_EQ(job.visible.At(job.lastRow + 1, 1), c.total);
    }
}

// The totals row is the job's own: a client named "Bar Sport #1", or a cell holding "#" alone, is a
// data row like the others, on every output, with the totals on or off.
TEST_F(TabularPrintTest, EveryRowPrintsOnceWhateverItsFirstCellHolds) {
    const std::string total = core::FormatNumber(12, true, 600);
    for (const char* last : {"Bar Sport #1", "#", "# 3"}) {
        for (const bool totals : {false, true}) {
            SCOPED_TRACE(std::string(last) + (totals ? " con totali" : ""));
            TabularPrintJob job =
                Job({{"Cliente", "Importo"}, {"Alfa S.r.l.", "100,00"}, {"Beta S.p.A.", "200,00"}, {last, "300,00"}});
            job.options.printTotals = totals;
            job.options.totalsMask = "NS";
            job.options.roundingCodes = {0, 12};
            std::vector<std::vector<std::string>> expected = {
                {"Alfa S.r.l.", "100,00"}, {"Beta S.p.A.", "200,00"}, {last, "300,00"}};
            if (totals) expected.push_back({"#", total});
            // Two outputs, as "Anteprima" then "Stampa": the second finds the same rows.
            for (int output = 1; output <= 2; ++output) {
                PrepareTabularPrintGrid(job);
                std::vector<std::vector<std::string>> printed;
                for (int r = 1; r <= job.lastRow; ++r)
                    printed.push_back({job.printGrid.At(r, 0), job.printGrid.At(r, 1)});
                EXPECT_EQ(printed, expected) << "output " << output;
            }
        }
    }
    // On the page: the client's row and the sum of the three rows.
    TabularPrintJob job =
        Job({{"Cliente", "Importo"}, {"Alfa S.r.l.", "100,00"}, {"Beta S.p.A.", "200,00"}, {"Bar Sport #1", "300,00"}});
    job.options.printTotals = true;
    job.options.totalsMask = "NS";
    job.options.roundingCodes = {0, 12};
    ASSERT_TRUE(OutputTabularPdf(job, Pdf("clienti")));
    const std::string text = LaidOutPdfText(Pdf("clienti"));
    EXPECT_NE(text.find("Bar Sport #1"), std::string::npos) << text;
    EXPECT_NE(text.find(total), std::string::npos) << text;
}

TEST_F(TabularPrintTest, PrintGridTakesTheTickedColumnsInTheVisibleOrder) {
    TabularPrintJob job = Job({{"Codice", "Nome", "Saldo"}, {"1", "Rossi", "10"}});
    // The visible grid shows caller columns 2, 0, 1; caller column 1 is not ticked.
    for (int r = 0; r < job.visible.rows; ++r) {
        const std::string c0 = job.visible.At(r, 0), c1 = job.visible.At(r, 1), c2 = job.visible.At(r, 2);
        job.visible.Set(r, 0, c2), job.visible.Set(r, 1, c0), job.visible.Set(r, 2, c1);
    }
    job.printMask = "SNS";
    PrepareTabularPrintGrid(job);
    ASSERT_EQ(job.printGrid.cols, 2);
    EXPECT_EQ(job.printGrid.At(0, 0), "Saldo");
    EXPECT_EQ(job.printGrid.At(1, 1), "1");
    EXPECT_EQ(job.alignment, "NS");
}

TEST_F(TabularPrintTest, LongTitlesAreNotLetterSpaced) {
    EXPECT_EQ(SpacedTabularTitle(std::string(60, 'x')).size(), 120u);
    EXPECT_EQ(SpacedTabularTitle("Abc"), "A b c ");
    EXPECT_EQ(SpacedTabularTitle(std::string(70, 'x')), std::string(70, 'x'));
}

TEST_F(TabularPrintTest, PdfShowsTitleRowsAndStretchesNarrowColumnsOverThePage) {
    TabularPrintJob job = Job({{"Cliente", "Citta"}, {"Rossi", "Milano"}, {"Bianchi", "Torino"}});
    job.options.title = "Clienti";
    job.leftAligned = MakeColumnSet({0, 1});
    job.options.headingPrint = true;
    job.options.heading = {"Ditta Esempio Srl"};
    job.options.notesPrint = true;
    job.options.notes = {"Fine elenco"};
    ASSERT_TRUE(OutputTabularPdf(job, Pdf("elenco")));
    const std::string text = LaidOutPdfText(Pdf("elenco"));
    for (const char* expected : {"Ditta Esempio Srl", "Clienti   Pag. 1", "Rossi", "Milano", "Bianchi", "Torino",
                                 "Fine elenco"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    EXPECT_EQ(PdfPages(Pdf("elenco")), 1);
    // Two columns of alike width share the usable width (210 - 7 - 7 - 1 mm): the second starts near
    // the middle of the page, not just after the first one's text.
    const double mm = 72 / 25.4;
    const double second = WordLeft(Pdf("elenco"), "Milano");
    const double expected = (7 + 1 + (195 - 1.3) / 2) * mm;
    EXPECT_NEAR(second, expected, 25) << second;
    EXPECT_GT(second, 80 * mm);
}

TEST_F(TabularPrintTest, PreviewCountsThePagesThePdfHas) {
    std::vector<std::vector<std::string>> rows = {{"N.", "Descrizione"}};
    for (int i = 1; i <= 150; ++i) rows.push_back({std::to_string(i), "Riga numero " + std::to_string(i)});
    TabularPrintJob job = Job(rows);
    job.options.title = "Lungo";
    QImage preview;
    ASSERT_TRUE(OutputTabularPreview(job, preview));
    const int pages = TabularPrintSettings.pageCount;
    EXPECT_GE(pages, 2);
    EXPECT_GT(preview.height(), preview.width() * pages);
    ASSERT_TRUE(OutputTabularPdf(job, Pdf("lungo")));
    EXPECT_EQ(PdfPages(Pdf("lungo")), pages);
    EXPECT_NE(LaidOutPdfText(Pdf("lungo")).find("Riga numero 150"), std::string::npos);
}

TEST_F(TabularPrintTest, PrinterCopiesStopAtTheFirstFailedOne) {
    TabularPrintJob job = Job({{"A"}, {"1"}});
    TabularPrintSettings.copies = 3;
    int jobs = 0;
    SetPrinterDeviceProvider([&]() -> std::unique_ptr<PrinterDevice> {
        ++jobs;
        if (jobs == 2) return nullptr;
        return std::make_unique<testing_support::PdfWriterJob>(QString::fromStdString(Base() + "Dati/copia" + std::to_string(jobs) + ".pdf"));
    });
    EXPECT_FALSE(OutputTabularPrinter(job));
    EXPECT_EQ(jobs, 2);
    EXPECT_NE(LaidOutPdfText(Base() + "Dati/copia1.pdf").find("1"), std::string::npos);
    EXPECT_TRUE(messages.Contains("Durante la stampa"));
}

TEST_F(TabularPrintTest, APageTooSmallForOneRowStopsWithAMessage) {
    TabularPrintJob job = Job({{"A"}, {"1"}, {"2"}});
    TabularPrintSettings.topMargin = 140;
    TabularPrintSettings.bottomMargin = 140;
    TabularPrintSettings.interline = 3;
    job.options.dataFont.size = 30;
    EXPECT_FALSE(OutputTabularPdf(job, Pdf("piccola")));
    EXPECT_TRUE(messages.Contains("La pagina non contiene neppure una riga"));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(Pdf("piccola"))));
}
