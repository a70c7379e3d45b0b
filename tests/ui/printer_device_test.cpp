#include <QFile>
#include <QProcess>

#include "printing/default_models.h"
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
