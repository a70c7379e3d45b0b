#include <QFile>
#include <QProcess>

#include "printing/default_models.h"
#include "printing/pdf_tools.h"
#include "printing/print_model_file.h"
#include "printing/printing_test_support.h"
#include "printing/renderer.h"
#include "printing/ui/printer_device.h"

using namespace printing;

// Documents print on the program's printer, one job per copy; a printer set to a file shows what went
// to it.
TEST_F(PrintingTest, DocumentsPrintOnTheProgramPrinter) {
    SetPrinterDeviceProvider(NewSystemPrinterJob);
    ASSERT_TRUE(WritePrintModel(core::SharedDataFolder + "Fattura Def.Pdp", BuildDefaultModel(DefaultModelKind::Invoice)));
    MakeInvoice({{"A1", "Prima riga", 1, 10, 22, 0}, {"B2", "Seconda riga", 2, 5, 22, 0}});
    const QString output = QString::fromStdString(Base() + "stampa.pdf");
    ProgramPrinter().setOutputFormat(QPrinter::PdfFormat);
    ProgramPrinter().setOutputFileName(output);
    ProgramPrinter().setCopyCount(3);
    documents::PrintCopies = 1;
    ASSERT_TRUE(PrintDocumentWithModel(documents::PrintModelFile1, false, false, true));
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(ProgramPrinter().copyCount(), 1);
    QProcess text;
    text.start("pdftotext", {"-enc", "UTF-8", output, "-"});
    ASSERT_TRUE(text.waitForFinished(60000));
    const std::string printed = text.readAllStandardOutput().toStdString();
    EXPECT_NE(printed.find("Seconda riga"), std::string::npos) << printed;
    EXPECT_NE(printed.find("Rossi Mario S.r.l."), std::string::npos);
    ProgramPrinter().setOutputFileName(QString());
    SetPrinterDeviceProvider(nullptr);
}

// Paper, preview and PDF share one sheet and one font scale: a document printed through the program's
// printer into a file ("print to file") puts every word where the direct PDF puts it, within a tenth of a
// millimetre, whatever margins the printer was set to; the printer keeps its own page for other prints.
TEST_F(PrintingTest, ThePrinterPutsEveryWordWhereThePdfDoes) {
    SetPrinterDeviceProvider(NewSystemPrinterJob);
    const std::string shipped = testing_support::SourceDir() + "/share/initial/Dati/Archivi/Fattura Def.Pdp";
    ASSERT_TRUE(QFile::copy(QString::fromStdString(shipped), QString::fromStdString(core::SharedDataFolder +
                                                                                     "Fattura Def.Pdp")));
    MakeInvoice({{"CAF", "Caff\xE8 in grani tostati", 12, 1234.5, 22, 10},
                 {"TE", "T\xE8 verde", 3, 4.2, 10, 0},
                 {"ZUC", "Zucchero di canna integrale", 250, 1.1, 4, 5}});
    const std::string printed = Base() + "stampante.pdf";
    const std::string direct = Base() + "diretto.pdf";
    QPrinter& printer = ProgramPrinter();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(printed));
    // A printer's own margins, as a user's printer set-up leaves them.
    printer.setPageMargins(QMarginsF(12.7, 12.7, 12.7, 12.7), QPageLayout::Millimeter);
    const QPageLayout userPage = printer.pageLayout();
    documents::PrintCopies = 1;
    ASSERT_TRUE(PrintDocumentWithModel("Fattura Def", false, false, true));
    PdfOutputFileName = direct;
    ASSERT_TRUE(PrintDocumentWithModel("Fattura Def", false, true, true));
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_TRUE(printer.pageLayout().isEquivalentTo(userPage));
    EXPECT_FALSE(printer.fullPage());

    const testing_support::PdfLayout paper = testing_support::PdfWords(printed);
    const testing_support::PdfLayout pdf = testing_support::PdfWords(direct);
    ASSERT_EQ(paper.pages.size(), 1u);
    ASSERT_EQ(pdf.pages.size(), 1u);
    EXPECT_NEAR(paper.pages[0].width(), pdf.pages[0].width(), 0.01);
    EXPECT_NEAR(paper.pages[0].height(), pdf.pages[0].height(), 0.01);
    ASSERT_GT(pdf.words.size(), 40u);
    ASSERT_EQ(paper.words.size(), pdf.words.size());
    constexpr double kTenthOfMm = 72.0 / 254.0;
    for (size_t i = 0; i < pdf.words.size(); ++i) {
        const testing_support::PdfWord& a = paper.words[i];
        const testing_support::PdfWord& b = pdf.words[i];
        ASSERT_EQ(a.text, b.text) << i;
        EXPECT_NEAR(a.xMin, b.xMin, kTenthOfMm) << a.text;
        EXPECT_NEAR(a.xMax, b.xMax, kTenthOfMm) << a.text;
        EXPECT_NEAR(a.yMin, b.yMin, kTenthOfMm) << a.text;
        EXPECT_NEAR(a.yMax, b.yMax, kTenthOfMm) << a.text;
    }
    printer.setOutputFileName(QString());
    SetPrinterDeviceProvider(nullptr);
}
