// Two roads of the e-invoice page, from the main menu through the program's windows under their real modal
// loops. A professional's invoice with a withholding, an INPS fund and two due dates: built, then the fund
// type chosen in the e-invoice window and the fee raised on the lines page, each build's payment rows are the
// document's due dates and add up to its "Netto a pagare", and the saved document keeps due dates that do. A
// credit note: proposed as TD04 with its linked invoices, the invoice it corrects typed at the keyboard in the
// first row of "Dati Fatture Collegate", stated in the file and in the save's message.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <cmath>
#include <string>
#include <vector>

#include "core/dates.h"
#include "core/folders.h"
#include "core/number_text.h"
#include "core/paths.h"
#include "documents/document_store.h"
#include "documents/line_editing.h"
#include "documents/type_parameters.h"
#include "documents/ui/tform_mfat1.h"
#include "documents/ui/tform_mfat3.h"
#include "einvoice/einvoice_globals.h"
#include "einvoice/ui/tform_docxml.h"
#include "invoice_steps.h"
#include "platform/cp1252.h"
#include "platform/whole_file.h"
#include "program_fixture.h"
#include "support/window_controls.h"

using namespace documents;
using testing_support::ActiveModalWindowOf;
using testing_support::Child;
using testing_support::TypeAndConfirm;

namespace {

// The amounts of a file's payment rows, in cents.
std::vector<long long> RoadPaymentCents(const std::string& xml) {
    std::vector<long long> cents;
    const std::string open = "<ImportoPagamento>";
    for (size_t at = xml.find(open); at != std::string::npos; at = xml.find(open, at + 1))
        cents.push_back(std::llround(std::stod(xml.substr(at + open.size())) * 100));
    return cents;
}

long long SumOfCents(const std::vector<long long>& cents) {
    long long sum = 0;
    for (long long c : cents) sum += c;
    return sum;
}

class EInvoiceRoadTest : public testing_support::ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        invoice_steps::TypeSeller("Studio Tecnico Verdi");
        client = AddBianchiCostruzioni();
    }
    static TFormMfat3* Lines() { return ActiveModalWindowOf<TFormMfat3>(); }
    static einvoice::TFormDocXml* EInvoiceWindow() { return ActiveModalWindowOf<einvoice::TFormDocXml>(); }
    // The e-invoice file of invoice n of this year, private recipient "ABC1234".
    std::string EInvoiceFile(int number) const {
        std::string bytes;
        EXPECT_TRUE(platform::ReadWholeFile(
            core::BuildPath(core::EInvoiceFolder,
                            "IT12345670017_" + invoice_steps::Progressive(core::TodayYear, number) + ".xml"),
            1 << 20, bytes));
        return bytes;
    }
    // The file the window's last "Crea doc. Xml" made, where it waits for the document's save.
    static std::string BuiltFile() {
        std::string bytes;
        EXPECT_TRUE(platform::ReadWholeFile(einvoice::LastEInvoiceFilePath, 1 << 20, bytes))
            << einvoice::LastEInvoiceFilePath;
        return bytes;
    }
    int client = 0;
};

}  // namespace

TEST_F(EInvoiceRoadTest, EachBuildPaysTheDueDatesOfTheNetToPayAfterTheFundTypeAndTheFeeChange) {
    // Invoices of this business take a 20 % withholding and a 4 % fund contribution at 22 %.
    ASSERT_NO_FATAL_FAILURE(invoice_steps::ChargeWithholdingAndFund());

    std::vector<std::vector<long long>> paid;
    std::vector<long long> netToPay;
    testing_support::ModalScript s;
    ToNewInvoiceLines(s);
    s.Do([] {
         TypeLine(1, "Progettazione impianto", "1", "1000", "22");
         // "30/60 gg d.f.": two due dates.
         auto* code = Child<QLineEdit>(Lines(), "Edit1");
         code->setText("2");
         emit code->editingFinished();
         Child<QPushButton>(Lines(), "Button_FtPa")->click();
     })
        .WaitForWindow("TFormDocXml")
        .Do([&] {
            auto* w = EInvoiceWindow();
            testing_support::ChoosePrivateBuyer(*w);
            w->CheckBox_24->setChecked(true);
            w->BitBtn1->click();  // "Crea doc. Xml"
            paid.push_back(RoadPaymentCents(BuiltFile()));
            netToPay.push_back(std::llround(CurrentDocumentHeader.REC.TOT_FATTURA * 100));
            // INPS "rivalsa" (TC22): the withholding takes the contribution too.
            w->Cb_TpCas4->setCurrentIndex(21);
            w->BitBtn1->click();
            paid.push_back(RoadPaymentCents(BuiltFile()));
            netToPay.push_back(std::llround(CurrentDocumentHeader.REC.TOT_FATTURA * 100));
            w->Button_Dett->click();  // back to the lines
        })
        .WaitForWindow("TFormMfat3")
        .Do([] {
            QTableWidget* grid = Child<QTableWidget>(Lines(), "JvSg");
            EXPECT_TRUE(TypeAndConfirm(grid, 1, LinePos(LcPrice), "1500"));
            Child<QPushButton>(Lines(), "Button_FtPa")->click();
        })
        .WaitForWindow("TFormDocXml")
        .Do([&] {
            auto* w = EInvoiceWindow();
            w->BitBtn1->click();
            paid.push_back(RoadPaymentCents(BuiltFile()));
            netToPay.push_back(std::llround(CurrentDocumentHeader.REC.TOT_FATTURA * 100));
            w->Button_Salva->click();  // "Salva doc."
        });
    Run(s, "&Fatture > Nuova");
    ASSERT_TRUE(s.Finished());
    // 1.000,00 + 40,00 INPS + 228,80 VAT - 200,00 (TC02) / 208,00 (TC22); then 1.500,00: 1.591,20.
    EXPECT_EQ(netToPay, (std::vector<long long>{106880, 106080, 159120}));
    ASSERT_EQ(paid.size(), 3u);
    for (size_t i = 0; i < paid.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(paid[i].size(), 2u) << "one payment row per due date";
        EXPECT_EQ(SumOfCents(paid[i]), netToPay[i]);
    }
    EXPECT_EQ(s.CountMessages("Il totale da pagare non corrisponde con il totale documento"), 2);
    EXPECT_FALSE(s.SawMessage("Le scadenze del documento"));
    // Saved, the document keeps due dates that add up to what the client pays.
    LoadInvoice(1);
    std::vector<InstalmentRow> rows;
    ASSERT_TRUE(ParseDueDates(CurrentDocumentHeader.REC.sScadDoc, rows));
    ASSERT_EQ(rows.size(), 2u);
    long long dueDates = 0;
    for (const InstalmentRow& r : rows)
        dueDates += std::llround(core::TextToFloatDef(r.amount, core::DocumentTotalsFormatCode) * 100);
    EXPECT_EQ(dueDates, 159120);
    EXPECT_EQ(std::llround(CurrentDocumentHeader.REC.TOT_FATTURA * 100), 159120);
}

TEST_F(EInvoiceRoadTest, ACreditNotesInvoiceIsTypedInRowOneAsAUserTypesItAndStatedInTheFile) {
    // Invoice 01 of 2 January, the one the credit note corrects.
    SaveInvoice(client, {22}, 1);
    const std::string invoiceDate = "02/01/" + std::to_string(core::TodayYear);
    testing_support::ModalScript s;
    ToNewInvoiceLines(
        s, {}, [] { Child<QCheckBox>(ActiveModalWindowOf<TFormMfat1>(), "CheckBox5_NcReso")->setChecked(true); });
    s.Do([] {
         TypeLine(1, "Storno riga", "1", "100", "22");
         Child<QPushButton>(Lines(), "Button_FtPa")->click();
     })
        .WaitForWindow("TFormDocXml")
        .Do([invoiceDate] {
            auto* w = EInvoiceWindow();
            // Proposed: a credit note with its linked invoices open, ready in the first row.
            EXPECT_EQ(platform::FromQt(w->Cb_TipDoc4->currentText()).substr(0, 4), "TD04");
            EXPECT_TRUE(w->CheckBox_216->isChecked());
            testing_support::ChoosePrivateBuyer(*w);
            QApplication::setActiveWindow(w);
            ASSERT_TRUE(QTest::qWaitForWindowActive(w));
            w->ScrollBox1->ensureWidgetVisible(w->StringGrid_216);
            w->StringGrid_216->setFocus();
            testing_support::TypeAtKeyboard("01");
            testing_support::PressAtKeyboard(Qt::Key_Tab);
            testing_support::TypeAtKeyboard(platform::ToQt(invoiceDate));
            testing_support::PressAtKeyboard(Qt::Key_Return);
            EXPECT_EQ(core::GridCell(w->StringGrid_216, 1, 1), "01");
            w->BitBtn1->click();  // "Crea doc. Xml"
        })
        .Then([&s] { return s.SawMessage("FatturaPA in formato XML creata con successo."); })
        .Do([] { EInvoiceWindow()->Button_Salva->click(); });
    Run(s, "&Fatture > Nuova");
    ASSERT_TRUE(s.Finished());
    EXPECT_FALSE(s.SawMessage("che non indica la fattura a cui si riferisce"));
    const std::string xml = EInvoiceFile(2);
    EXPECT_NE(xml.find("<TipoDocumento>TD04</TipoDocumento>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<DatiFattureCollegate>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<IdDocumento>01</IdDocumento>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<Data>" + std::to_string(core::TodayYear) + "-01-02</Data>"), std::string::npos) << xml;
    EXPECT_TRUE(s.SawMessage("relativa alla fattura N. 01 del " + invoiceDate)) << s.Messages().back();
}
