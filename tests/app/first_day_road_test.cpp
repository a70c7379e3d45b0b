// The first day's road on a brand-new installation, walked through the menus as a new user does: the
// business data, a client from Germany (town, postcode and VAT number typed before the country), an
// invoice with an exempt line and stamp duty, its e-invoice file and its PDF, a credit note for it, and a
// second company whose first invoice prints. Every figure the screen shows is the page's, the file's and the
// summary's, under the same name.
// With BREVORIA_TEST_SHOTS set, each window on the road is saved as a picture (run under Xvfb with the
// xcb platform to see the screen as a user does).
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTextEdit>

#include <algorithm>
#include <map>
#include <memory>
#include <regex>

#include "archives/predefined_fields.h"
#include "archives/ui/tform_aggcap.h"
#include "archives/ui/tform_inser.h"
#include "core/company_data.h"
#include "core/number_text.h"
#include "documents/document_summary.h"
#include "documents/document_totals.h"
#include "documents/ui/summary_widgets.h"
#include "documents/ui/tform_riepil.h"
#include "einvoice/ui/tform_docxml.h"
#include "first_day_fixture.h"
#include "platform/whole_file.h"

using first_day::FirstDayTest;
using testing_support::ActiveModalWindow;
using testing_support::ActiveModalWindowOf;
using testing_support::Child;
using testing_support::SaveScreenShot;
using testing_support::TypeAndConfirm;
using namespace documents;

namespace {

class FirstDayRoadTest : public FirstDayTest {};

TEST_F(FirstDayRoadTest, FromAFreshFolderToAnInvoiceACreditNoteAndASecondCompany) {
    const std::string today = core::FormatDateDMY(core::TodayDay, core::TodayMonth, core::TodayYear);
    // The business data.
    Run("&Utilit\xE0 > Dati Azienda", "TFormSysAzi", [] {
        auto* w = ActiveModalWindowOf<admin::TFormSysAzi>();
        SaveScreenShot("dati-azienda");
        TypeSeller(*w);
        SaveScreenShot("dati-azienda-compilati");
        w->BitBtn_OK->click();
    });

    // A client from Germany, typed in the order of the rows: the town first, then the VAT number, the
    // country prefix last. The town is no Italian municipality: the list says so and Enter keeps it.
    std::string townKept, postcodeKept, vatKept, listNote;
    bool okOffered = true;
    {
        testing_support::ModalScript client;
        client.WaitForWindow("TFormInser")
            .Do([] {
                SaveScreenShot("cliente-nuovo");
                TypeClientField(1, "M\xFCller Maschinenbau GmbH");
                TypeClientField(3, "Friedrichstra\xDF" "e 10");
                TypeClientField(4, "Berlin");
            })
            .WaitForWindow("TFormAggCap")
            .Do([&] {
                auto* list = ActiveModalWindowOf<archives::TFormAggCap>();
                SaveScreenShot("comuni-berlin");
                listNote = platform::FromQt(list->Label_NonTrovato->text());
                okOffered = list->BitBtn1->isEnabled();
                testing_support::PressKey(list, Qt::Key_Return);
            })
            .WaitForWindow("TFormInser")
            .Do([&] {
                townKept = ClientValue(4);
                TypeClientField(6, "10115");
                TypeClientField(9, "123456789");
                TypeClientField(50, "DE");
                postcodeKept = ClientValue(6);
                vatKept = ClientValue(9);
                SaveScreenShot("cliente-tedesco");
                ClientWindow()->BitBtn1->click();
            });
        client.Start();
        window->FindMenuAction("&Clienti > Nuovo")->trigger();
        ASSERT_TRUE(client.Finished());
        seen = client.Messages();
    }
    EXPECT_NE(listNote.find("\"Berlin\" non \xE8 nell'elenco dei comuni italiani"), std::string::npos) << listNote;
    EXPECT_FALSE(okOffered);
    EXPECT_EQ(townKept, "Berlin");
    EXPECT_EQ(postcodeKept, "10115");
    EXPECT_EQ(vatKept, "123456789");
    // Typed before its country, the number was taken for an Italian one, told once with how a foreign one is
    // given; with the country it is checked again, and passes.
    EXPECT_EQ(CountIn(seen, "Partita IVA errata"), 1) << Joined(seen);
    EXPECT_EQ(CountIn(seen, "Prefisso fiscale paese"), 1) << Joined(seen);

    // The invoice: stamp duty in the header, a taxed line and an exempt one picked from the VAT table.
    std::map<std::string, std::string> shown;
    std::string hint, columnHint;
    // (Each command has a script of its own, gone with it: a message is read by the script of its command.)
    auto invoice = std::make_unique<testing_support::ModalScript>();
    invoice->WaitForWindow("TFormNumFat")
        .Do([] { ClickButton("BitBtn1"); })
        .WaitForWindow("FormRicer")
        .Do([] { ClickButton("BitBtn3"); })
        .WaitForWindow("TFormMfat1")
        .Do([] {
            SaveScreenShot("testata");
            auto* bolli = Child<QLineEdit>(ActiveModalWindow(), "Edit20");
            bolli->setText("2,00");
            bolli->editingFinished();
            ClickButton("BitBtn3");
        })
        .WaitForWindow("TFormMfat3")
        .Do([&] {
            TypeLine(1, "Macchina utensile", "1", "1000", "22");
            TypeLine(2, "Corso di formazione", "1", "300", nullptr);
            QTableWidget* grid = Child<QTableWidget>(Lines(), "JvSg");
            grid->setCurrentCell(2, LinePos(LcVat));
            hint = Text(Lines(), "Label64");
            columnHint = platform::FromQt(grid->item(0, LinePos(LcVat))->toolTip());
            SaveScreenShot("dettaglio-cella-iva");
            DoubleClickCell(grid, 2, LinePos(LcVat));
        })
        .WaitForWindow("TFormTabell")
        .Do([] {
            SaveScreenShot("tabella-iva");
            PickTableRow("-4");
        })
        .Then([] { return Lines() != nullptr; })
        .Do([&] {
            TFormMfat3* w = Lines();
            SaveScreenShot("dettaglio");
            for (const char* label : {"Label5", "Label6", "Label_EsenteCap", "Label_Esente", "Label17", "Label18",
                                      "Label_TotCap", "Label_TotDoc"})
                shown[label] = Text(w, label);
            shown["netto"] = Child<QLabel>(w, "Label_NettoCap")->isHidden() ? "" : Text(w, "Label7");
            Child<QPushButton>(w, "Button_FtPa")->click();
        })
        .WaitForWindow("TFormDocXml")
        .Do([] {
            SaveScreenShot("fattura-elettronica");
            ActiveModalWindowOf<einvoice::TFormDocXml>()->BitBtn1->click();
        })
        .Then([] { return ActiveModalWindowOf<einvoice::TFormDocXml>() != nullptr; })
        .Do([] {
            SaveScreenShot("fattura-elettronica-creata");
            ActiveModalWindowOf<einvoice::TFormDocXml>()->Button_Salva->click();
        });
    invoice->Start();
    window->FindMenuAction("&Fatture > Nuova")->trigger();
    ASSERT_TRUE(invoice->Finished()) << Joined(invoice->Messages());
    invoice.reset();
    EXPECT_EQ(hint, kVatCellHint);
    EXPECT_EQ(columnHint, kVatColumnHint);
    // Each figure as the page's VAT summary gives it: the taxable amount at 22%, the exempt line under its
    // nature, the stamp duty under the label it prints with.
    EXPECT_EQ(shown["Label5"], "1.000,00");
    EXPECT_EQ(shown["Label6"], "220,00");
    EXPECT_EQ(shown["Label_EsenteCap"], "N4");
    EXPECT_EQ(shown["Label_Esente"], "300,00");
    EXPECT_EQ(shown["Label17"], "Bolli (N1)");
    EXPECT_EQ(shown["Label18"], "2,00");
    EXPECT_EQ(shown["Label_TotCap"], "Totale documento");
    EXPECT_EQ(shown["Label_TotDoc"], "1.522,00");
    EXPECT_EQ(shown["netto"], "");  // nothing kept from the total: no second figure

    // The page and the file state the figures of the screen.
    const std::string page = PrintInvoiceToPdf();
    KeepWithScreenShots(Base() + "fattura1.pdf", "fattura1.pdf");
    // (The page's text is UTF-8.)
    for (const char* expected : {"M\xC3\xBCller Maschinenbau GmbH", "10115 Berlin - GERMANIA", "Bolli (N1)", "2,00",
                                 "TOTALE DOCUMENTO", "1.522,00", "N4 Esenti art. 10 DPR 633/72"})
        EXPECT_NE(page.find(expected), std::string::npos) << expected << "\n" << page;
    // The summary's rows carry the screen's labels and amounts; the client abroad is named by his VAT number
    // with his country's letters.
    EXPECT_TRUE(std::regex_search(page, std::regex(R"(\n\s*22\s+1\.000,00\s+220,00)"))) << page;
    EXPECT_TRUE(std::regex_search(page, std::regex(R"(\n\s*N4\s+300,00)"))) << page;
    EXPECT_TRUE(std::regex_search(page, std::regex(R"(\n\s*Bolli \(N1\)\s+2,00)"))) << page;
    EXPECT_NE(page.find("DE123456789"), std::string::npos) << page;

    // "Riepilogo" names the figures as the screen and the page do: its "Imponibile" is the taxable amount at
    // 22%, the exempt line and the stamp duty apart; so are its totals line and its "Totali" page.
    std::map<std::string, std::string> summary;
    {
        testing_support::ModalScript s;
        s.WaitForWindow("TFormRiepDt")
            .Do([] { ClickButton("BitBtn1"); })
            .WaitForWindow("FormRiepil")
            .Do([&summary] {
                auto* w = ActiveModalWindowOf<TFormRiepil>();
                SaveScreenShot("riepilogo");
                summary["header"] = core::GridCell(w->JvSg, 0, ScTaxable);
                summary["taxable"] = core::GridCell(w->JvSg, 1, ScTaxable);
                summary["tax"] = core::GridCell(w->JvSg, 1, ScTax);
                summary["line"] = platform::FromQt(w->Label26a->text());
                summary["page"] = platform::FromQt(w->Label_Imp->text());
                w->BitBtn_Chiudi->click();
            });
        Run(s, "&Fatture > &Riepilogo");
        ASSERT_TRUE(s.Finished()) << Joined(s.Messages());
    }
    EXPECT_EQ(summary["header"], "Imponibile");
    EXPECT_EQ(summary["taxable"], shown["Label5"]);
    EXPECT_EQ(summary["tax"], shown["Label6"]);
    EXPECT_NE(summary["line"].find("Imp  " + shown["Label5"] + " "), std::string::npos) << summary["line"];
    EXPECT_EQ(summary["page"], shown["Label5"]);
    std::vector<std::string> files = EInvoiceFiles();
    ASSERT_EQ(files.size(), 1u);
    const std::string invoiceXml = ReadAll(core::BuildPath(core::EInvoiceFolder, files[0]));
    EXPECT_EQ(Refusals(invoiceXml), "");
    for (const char* expected : {"<ImportoTotaleDocumento>1522.00</ImportoTotaleDocumento>", "<IdPaese>DE</IdPaese>",
                                 "<IdCodice>123456789</IdCodice>", "<Comune>Berlin</Comune>", "<Nazione>DE</Nazione>",
                                 "<Natura>N4</Natura>", "<Descrizione>Imposta di bollo</Descrizione>"})
        EXPECT_NE(invoiceXml.find(expected), std::string::npos) << expected << "\n" << invoiceXml;

    // A credit note for it: ticked in the header; its e-invoice names the invoice it corrects.
    auto creditScript = std::make_unique<testing_support::ModalScript>();
    testing_support::ModalScript& credit = *creditScript;
    credit.WaitForWindow("TFormNumFat")
        .Do([] { ClickButton("BitBtn1"); })
        .WaitForWindow("FormRicer")
        .Do([] { ClickButton("BitBtn3"); })
        .WaitForWindow("TFormMfat1")
        .Do([] {
            ActiveModalWindowOf<TFormMfat1>()->CheckBox5_NcReso->click();
            SaveScreenShot("nota-di-credito-testata");
            ClickButton("BitBtn3");
        })
        .WaitForWindow("TFormMfat3")
        .Do([] {
            TypeLine(1, "Storno corso di formazione", "1", "300", "-4");
            Child<QPushButton>(Lines(), "Button_FtPa")->click();
        })
        .WaitForWindow("TFormDocXml")
        .Do([today] {
            auto* w = ActiveModalWindowOf<einvoice::TFormDocXml>();
            // What the page's help says the window does for a credit note, it does: TD04, the linked invoices'
            // table open and empty, for the user to name the invoice.
            const std::string help = platform::FromQt(w->RichEdit_Test->toPlainText());
            EXPECT_NE(help.find("Per una nota di credito il programma imposta TD04 e apre la tabella Dati Fatture "
                                "Collegate, vuota: scrivete voi il numero e la data della fattura"),
                      std::string::npos)
                << help;
            EXPECT_EQ(platform::FromQt(w->Cb_TipDoc4->currentText()).substr(0, 4), "TD04");
            EXPECT_TRUE(w->CheckBox_216->isChecked());
            for (int c = 0; c < w->StringGrid_216->columnCount(); ++c)
                EXPECT_EQ(core::GridCell(w->StringGrid_216, 1, c), "") << c;
            EXPECT_TRUE(TypeAndConfirm(w->StringGrid_216, 1, 1, "01"));
            EXPECT_TRUE(TypeAndConfirm(w->StringGrid_216, 1, 2, platform::ToQt(today)));
            SaveScreenShot("nota-di-credito-fattura-elettronica");
            w->BitBtn1->click();
        })
        .Then([] { return ActiveModalWindowOf<einvoice::TFormDocXml>() != nullptr; })
        .Do([] { ActiveModalWindowOf<einvoice::TFormDocXml>()->Button_Salva->click(); });
    credit.Start();
    window->FindMenuAction("&Fatture > Nuova")->trigger();
    ASSERT_TRUE(credit.Finished()) << Joined(credit.Messages());
    EXPECT_TRUE(credit.SawMessage("Documento salvato: Nota di Credito N. 02 del " + today +
                                  " di M\xFCller Maschinenbau GmbH, relativa alla fattura N. 01 del " + today))
        << Joined(credit.Messages());
    creditScript.reset();
    const std::string creditPage = PrintDocumentToPdf(2);
    KeepWithScreenShots(Base() + "fattura2.pdf", "nota-di-credito.pdf");
    EXPECT_NE(creditPage.find("Nota di Credito"), std::string::npos) << creditPage;
    EXPECT_NE(creditPage.find("Nota di credito relativa alla fattura N. 01 del " + today), std::string::npos)
        << creditPage;
    files = EInvoiceFiles();
    ASSERT_EQ(files.size(), 2u);
    std::string creditXml;
    for (const std::string& f : files) {
        const std::string xml = ReadAll(core::BuildPath(core::EInvoiceFolder, f));
        if (xml.find("<TipoDocumento>TD04</TipoDocumento>") != std::string::npos) creditXml = xml;
    }
    ASSERT_FALSE(creditXml.empty());
    EXPECT_NE(creditXml.find("<DatiFattureCollegate>"), std::string::npos) << creditXml;
    EXPECT_NE(creditXml.find("<IdDocumento>01</IdDocumento>"), std::string::npos) << creditXml;

    // A second company: the program goes on in it, on its own business data, where its seller is typed.
    seen.clear();
    CreateCompanyFromMenu("Seconda Srl", true, [](admin::TFormSysAzi& w) {
        SaveScreenShot("seconda-azienda-dati");
        EXPECT_EQ(platform::FromQt(w.Ed_Piva2->text()), "");  // nothing of the first company's
        TypeAndLeave(w.Ed_Piva1, "00743110157");
        TypeAndLeave(w.Ed_Piva2, "00743110157");
        TypeAndLeave(w.Ed_CodFisc2, "00743110157");
        TypeAndLeave(w.Ed_RagSoc2, "Seconda Srl");
        TypeAndLeave(w.Ed_Ind2, "Corso Italia");
        TypeAndLeave(w.Ed_NumCiv2, "3");
        TypeAndLeave(w.Ed_Cap2, "20122");
        TypeAndLeave(w.Ed_Cit2, "Milano");
        TypeAndLeave(w.Ed_Prov2, "MI");
    });
    EXPECT_NE(Joined(seen).find("L'azienda \"Seconda Srl\" \xE8 stata creata"), std::string::npos) << Joined(seen);
    EXPECT_EQ(core::CurrentCompanyName, "Seconda Srl");
    EXPECT_EQ(core::SellerVatNumber, "00743110157");
    TypeNewClient({{1, "Rossi Mario Srl"}, {3, "Via Roma 1"}, {6, "20121"}, {4, "Milano"}, {9, "12345670017"}});
    const std::string second = Joined(NewOneLineInvoiceWithItsEInvoice());
    EXPECT_NE(second.find("FatturaPA in formato XML creata con successo"), std::string::npos) << second;
    EXPECT_EQ(second.find("\xE8 lo stesso dell'azienda"), std::string::npos) << second;
    std::vector<std::string> printed;
    const std::string secondPage = PrintInvoiceToPdf(&printed);
    KeepWithScreenShots(Base() + "fattura1.pdf", "seconda-azienda-fattura1.pdf");
    EXPECT_EQ(Joined(printed).find("Parametri foglio non definiti"), std::string::npos) << Joined(printed);
    EXPECT_NE(secondPage.find("Seconda Srl"), std::string::npos) << secondPage;
    EXPECT_NE(secondPage.find("P.IVA 00743110157"), std::string::npos) << secondPage;
    EXPECT_NE(secondPage.find("122,00"), std::string::npos) << secondPage;
}

}  // namespace
