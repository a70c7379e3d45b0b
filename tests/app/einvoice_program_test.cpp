// A new user's first electronic invoice, on a fresh installation, through the program's menus and its
// windows under their real modal loops: the client typed into "Clienti > Nuovo", an invoice of two lines
// from "Fatture > Nuova", its "Fattura PA" page, "Crea doc. Xml" and "Salva doc.". The file lands in
// the e-invoice folder under the transmitter's name and the document's progressive, is valid against its
// schema, passes the exchange system's checks, its emission is recorded, and the data typed in the
// e-invoice window are saved with the invoice.
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBrowser>
#include <QToolButton>

#include "archives/ui/tform_inser.h"
#include "core/company_data.h"
#include "core/folders.h"
#include "core/paths.h"
#include "core/ui/window_kit.h"
#include "documents/ui/tform_mfat3.h"
#include "einvoice/emission.h"
#include "einvoice/exchange_checks.h"
#include "einvoice/lifecycle_record.h"
#include "einvoice/ui/tform_docxml.h"
#include "einvoice/ui/tform_vsxml3.h"
#include "einvoice/xml_schema.h"
#include "platform/cp1252.h"
#include "platform/file_find.h"
#include "platform/text_file.h"
#include "platform/whole_file.h"
#include "invoice_steps.h"
#include "program_fixture.h"
#include "support/window_controls.h"

using namespace documents;
using testing_support::ActiveModalWindow;
using testing_support::ActiveModalWindowOf;
using testing_support::Child;

namespace {

class EInvoiceProgramTest : public testing_support::ProgramTest {
protected:
    // A brand-new installation: the program's first start fills the base folder from its initial data.
    std::string ProgramBase() const override { return Base() + "nuova/"; }
    static TFormMfat3* Lines() { return qobject_cast<TFormMfat3*>(ActiveModalWindow()); }
    // In the e-invoice window: the recipient's code typed on the other data's page, then "Crea doc. Xml".
    static void CreateXmlWithRecipientCode() {
        auto* w = ActiveModalWindowOf<einvoice::TFormDocXml>();
        testing_support::ChoosePrivateBuyer(*w);
        w->BitBtn1->click();  // "Crea doc. Xml"
    }
    // The client, typed field by field into the element editor (the CAP first: Bologna has many, the one
    // typed is kept).
    void TypeBianchiCostruzioni() {
        TypeNewClient({{1, "Bianchi Costruzioni S.p.A."},
                       {3, "Via Emilia 40"},
                       {6, "40100"},
                       {4, "Bologna"},
                       {5, "BO"},
                       {9, "00743110157"}});
    }
    // The business settings window is not part of this build yet: the company's data are set as that
    // window stores them.
    static void SetSeller() {
        invoice_steps::TypeSeller("Ferramenta Rossi S.r.l.");
    }
};

}  // namespace

TEST_F(EInvoiceProgramTest, AnInvoiceThroughItsFatturaPaPageBecomesAnAcceptedElectronicInvoice) {
    SetSeller();

    TypeBianchiCostruzioni();
    ASSERT_NE(archives::ClientsArchive->PE, nullptr);

    // The invoice and its "Fattura PA" page.
    testing_support::ModalScript& invoice = script;
    std::string fileShown, errorPage, viewerTitle, viewerPage;
    ToNewInvoiceLines(invoice);
    invoice
        .Do([] {
            TypeLine(1, "Consulenza tecnica", "2", "100", "22");
            TypeLine(2, "Cavo di rete", "1", "50", "10");
            ASSERT_TRUE(Child<QPushButton>(Lines(), "Button_FtPa")->isVisible());
            Child<QPushButton>(Lines(), "Button_FtPa")->click();
        })
        .WaitForWindow("TFormDocXml")
        .Do([] {
            auto* w = ActiveModalWindowOf<einvoice::TFormDocXml>();
            EXPECT_TRUE(w->windowTitle().startsWith("Documento Elettronico in formato Xml -> "));
            // The standard clients archive keeps neither the recipient's kind nor its code: typed here. Then
            // the success message, and no viewer over the window.
            CreateXmlWithRecipientCode();
        })
        .Then([&] { return invoice.SawMessage("FatturaPA in formato XML creata con successo."); })
        .Then([] { return ActiveModalWindowOf<einvoice::TFormDocXml>() != nullptr; })
        .Do([] { ActiveModalWindowOf<einvoice::TFormDocXml>()->Button_StXml->click(); })  // "Anteprima"
        .WaitForWindow("TFormVsXml3")
        .Do([&] {
            auto* viewer = ActiveModalWindowOf<einvoice::TFormVsXml3>();
            viewerTitle = platform::FromQt(viewer->windowTitle());
            viewerPage = platform::FromQt(viewer->WebBrowser1->toPlainText());
            viewer->close();
        })
        .Then([] { return ActiveModalWindowOf<einvoice::TFormDocXml>() != nullptr; })
        .Do([&] {
            auto* w = ActiveModalWindowOf<einvoice::TFormDocXml>();
            fileShown = platform::FromQt(w->Label_Xml->text());
            errorPage = platform::FromQt(w->Memo_Err->toPlainText());
            w->Button_Salva->click();
        });
    RunMenuCommand("&Fatture > Nuova");
    ASSERT_TRUE(invoice.Finished());
    EXPECT_NE(errorPage.find("Nessun errore riscontrato nella creazione del formato elettronico del documento"),
              std::string::npos)
        << errorPage;

    const std::string name = "IT12345670017_" + invoice_steps::Progressive(core::TodayYear, 1) + ".xml";
    EXPECT_EQ(fileShown, name);
    // The viewer read the new file through its stylesheet: the page names the buyer and the total.
    EXPECT_EQ(viewerTitle, "Documento Elettronico : " + core::FileBaseName(name));
    EXPECT_NE(viewerPage.find("Bianchi Costruzioni S.p.A."), std::string::npos) << viewerPage;
    EXPECT_NE(viewerPage.find("299"), std::string::npos) << viewerPage;
    const std::string path = core::BuildPath(core::EInvoiceFolder, name);
    ASSERT_TRUE(platform::FileExists(path)) << path;
    QFile file(platform::ToQtPath(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const std::string xml(bytes.constData(), size_t(bytes.size()));
    einvoice::XmlProblem problem;
    const einvoice::XmlDocPtr doc = einvoice::ParseXmlSafely(xml, true, &problem);
    ASSERT_TRUE(doc) << problem.message;
    std::string schemaError, invalid;
    for (const einvoice::XmlProblem& p : einvoice::ValidateAgainstEInvoiceSchema(doc.get(), 2, &schemaError))
        invalid += std::to_string(p.line) + ": " + p.message + "\n";
    EXPECT_EQ(schemaError + invalid, "");
    std::string refused;
    for (const einvoice::ExchangeProblem& p : einvoice::CheckExchangeRules(doc.get())) refused += p.message + "\n";
    EXPECT_EQ(refused, "");
    EXPECT_NE(xml.find("<CodiceDestinatario>ABC1234</CodiceDestinatario>"), std::string::npos);
    EXPECT_NE(xml.find("<Denominazione>Bianchi Costruzioni S.p.A.</Denominazione>"), std::string::npos);
    EXPECT_NE(xml.find("<ImportoTotaleDocumento>299.00</ImportoTotaleDocumento>"), std::string::npos);

    // "Salva doc." saved the invoice with the data typed in the e-invoice window.
    LoadInvoice(1);
    EXPECT_EQ(CurrentDocumentHeader.REC.DestFattNom1, "Bianchi Costruzioni S.p.A.");
    EXPECT_NE(CurrentDocumentHeader.REC.sFattutaPa.find("~ABC1234~"), std::string::npos);
    // Its emission was recorded: the file copied into the year folder, phase 1 in the invoice's record.
    EXPECT_TRUE(platform::FileExists(
        core::BuildPath(core::JoinSubfolder(core::EInvoiceFolder, "Anno_" + std::to_string(core::TodayYear)), name)));
    EXPECT_EQ(einvoice::GetEInvoiceLifecycleStatus(), "1|" + name + "||");
}

// A description typed into the long-description window with letters the records cannot hold: a character with
// no Latin form is refused at "OK" naming the field, with the window still open on the text; without it the
// letters are written as their Latin letters and told, and the electronic invoice holds what the line holds,
// never a "?".
TEST_F(EInvoiceProgramTest, ALongDescriptionWithForeignLettersReachesTheFileAsItsLineHoldsIt) {
    SetSeller();
    AddBianchiCostruzioni();

    const QString chinese =
        QString::fromUtf8("Servizio a \xC5\x81\xC3\xB3\x64\xC5\xBA e Gy\xC5\x91r per \xE5\x8C\x97\xE4\xBA\xAC");
    const QString polish = QString::fromUtf8("Servizio a \xC5\x81\xC3\xB3\x64\xC5\xBA e Gy\xC5\x91r");
    const std::string recorded =
        "Servizio a L\xF3"
        "dz e Gyor";
    testing_support::ModalScript& invoice = script;
    QString keptAfterRefusal;
    std::string lineShown;
    ToNewInvoiceLines(invoice);
    invoice
        .Do([] {
            // The descriptions are kept as typed, not in capitals (a new installation's choice).
            Child<QCheckBox>(Lines(), "CheckBox_Maiusc")->setChecked(false);
            TypeLine(1, "Servizio", "1", "100", "22");
            Lines()->SetCurrentCell(1, LinePos(LcDescription));
            Child<QToolButton>(Lines(), "ToolButton_Lunga")->click();
        })
        .WaitForWindow("TFormFtDesc")
        .Do([&] {
            auto* memo = Child<QPlainTextEdit>(ActiveModalWindow(), "Memo1");
            memo->setPlainText(chinese);
            ClickButton("BitBtn1");  // "OK": refused, the window stays
        })
        .Then([&] { return invoice.SawMessage("U+5317"); })
        .WaitForWindow("TFormFtDesc")
        .Do([&] {
            auto* memo = Child<QPlainTextEdit>(ActiveModalWindow(), "Memo1");
            keptAfterRefusal = memo->toPlainText();
            memo->setPlainText(polish);
            ClickButton("BitBtn1");
        })
        .Then([&] { return invoice.SawMessage("L barrata come \"L\""); })
        .WaitForWindow("TFormMfat3")
        .Do([&] {
            lineShown = Lines()->Cell(1, LcDescription);
            Child<QPushButton>(Lines(), "Button_FtPa")->click();
        })
        .WaitForWindow("TFormDocXml")
        .Do(CreateXmlWithRecipientCode)
        .Then([&] { return invoice.SawMessage("FatturaPA in formato XML creata con successo."); })
        .Then([] { return ActiveModalWindowOf<einvoice::TFormDocXml>() != nullptr; })
        .Do([] { ActiveModalWindowOf<einvoice::TFormDocXml>()->Button_Salva->click(); });
    RunMenuCommand("&Fatture > Nuova");
    ASSERT_TRUE(invoice.Finished());

    EXPECT_EQ(keptAfterRefusal, chinese);
    EXPECT_TRUE(
        invoice.SawMessage("Campo \"Descrizione\": l'archivio non pu\xF2 contenere i caratteri U+5317, U+4EAC, "
                           "che non hanno una lettera latina corrispondente: il testo non \xE8 stato "
                           "accettato, scriverlo senza"));
    EXPECT_TRUE(
        invoice.SawMessage("Campo \"Descrizione\": l'archivio non pu\xF2 contenere alcune lettere, scritte con "
                           "la lettera latina semplice: L barrata come \"L\", z con accento acuto come \"z\", "
                           "o con doppio accento acuto come \"o\""));
    EXPECT_EQ(lineShown, recorded);
    const std::string name = "IT12345670017_" + invoice_steps::Progressive(core::TodayYear, 1) + ".xml";
    QFile file(platform::ToQtPath(core::BuildPath(core::EInvoiceFolder, name)));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    const QString xml = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(
        xml.contains(QString::fromUtf8("<Descrizione>Servizio a L\xC3\xB3"
                                       "dz e Gyor</Descrizione>")))
        << xml.toStdString();
    EXPECT_FALSE(xml.contains('?' + QString("</Descrizione>")));
    LoadInvoice(1);
    ASSERT_NE(CurrentDocumentLines, nullptr);
    EXPECT_EQ(CurrentDocumentLines->REC.DSCR, recorded);
}

// The invoice a new user makes on a fresh installation with a stamp duty: "Bolli" 2,00 typed in the header,
// one line at 22 %, "Fattura PA" and "Crea doc. Xml". The stamp duty reaches the file as a line of its own,
// outside VAT with the nature the installed VAT table gives it, and declared as paid virtually, as the
// window's "Bollo Virtuale" box shows it with its amount; the file is accepted.
TEST_F(EInvoiceProgramTest, AStampDutyOnAFreshInstallationReachesAnAcceptedFile) {
    SetSeller();
    TypeBianchiCostruzioni();
    testing_support::ModalScript& invoice = script;
    std::string errorPage;
    ToNewInvoiceLines(invoice, {}, [] {
        auto* bolli = Child<QLineEdit>(ActiveModalWindow(), "Edit20");
        bolli->setText("2,00");
        bolli->editingFinished();
    });
    invoice
        .Do([] {
            TypeLine(1, "Consulenza tecnica", "1", "100", "22");
            Child<QPushButton>(Lines(), "Button_FtPa")->click();
        })
        .WaitForWindow("TFormDocXml")
        .Do([] {
            auto* w = ActiveModalWindowOf<einvoice::TFormDocXml>();
            w->CheckBox_AltriDoc->setChecked(true);  // "Altri ...", where the box is
            EXPECT_TRUE(w->CheckBox_BolVirt->isChecked());
            EXPECT_TRUE(w->Ed_21162->isVisible());
            EXPECT_EQ(w->Ed_21162->text(), "2,00");
            CreateXmlWithRecipientCode();
        })
        .Then([&] {
            return invoice.SawMessage("FatturaPA in formato XML creata con successo.") ||
                   invoice.SawMessage("Vi sono degli errori");
        })
        .Then([] { return ActiveModalWindowOf<einvoice::TFormDocXml>() != nullptr; })
        .Do([&] {
            auto* w = ActiveModalWindowOf<einvoice::TFormDocXml>();
            errorPage = platform::FromQt(w->Memo_Err->toPlainText());
            w->Button_Salva->click();
        });
    RunMenuCommand("&Fatture > Nuova");
    ASSERT_TRUE(invoice.Finished());
    EXPECT_NE(errorPage.find("Nessun errore riscontrato"), std::string::npos) << errorPage;
    EXPECT_EQ(errorPage.find("Attenzione"), std::string::npos) << errorPage;
    const std::string path = core::BuildPath(
        core::EInvoiceFolder, "IT12345670017_" + invoice_steps::Progressive(core::TodayYear, 1) + ".xml");
    std::string xml;
    ASSERT_TRUE(platform::ReadWholeFile(path, size_t(1) << 20, xml)) << path;
    EXPECT_EQ(invoice_steps::EInvoiceRefusals(xml), "");
    EXPECT_NE(xml.find("<Descrizione>Imposta di bollo</Descrizione>\r\n        <PrezzoUnitario>2.00</PrezzoUnitario>"
                       "\r\n        <PrezzoTotale>2.00</PrezzoTotale>\r\n        <AliquotaIVA>0.00</AliquotaIVA>\r\n"
                       "        <Natura>N1</Natura>"),
              std::string::npos)
        << xml;
    EXPECT_NE(xml.find("<ImportoTotaleDocumento>124.00</ImportoTotaleDocumento>"), std::string::npos);
    EXPECT_NE(xml.find("<DatiBollo>\r\n          <BolloVirtuale>SI</BolloVirtuale>\r\n          <ImportoBollo>2.00"
                       "</ImportoBollo>\r\n        </DatiBollo>"),
              std::string::npos)
        << xml;
}
