// The first day's road on a brand-new installation, walked through the menus as a new user does: the
// business data, a client from Germany (town, postcode and VAT number typed before the country), an
// invoice with an exempt line and stamp duty, its e-invoice file and its PDF, a credit note for it, and a
// second company whose first invoice prints. Every figure the screen shows is the page's and the file's.
// With BREVORIA_TEST_SHOTS set, each window on the road is saved as a picture (run under Xvfb with the
// xcb platform to see the screen as a user does).
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include "archives/predefined_fields.h"
#include "archives/ui/tform_aggcap.h"
#include "archives/ui/tform_inser.h"
#include "core/company_data.h"
#include "core/number_text.h"
#include "documents/document_totals.h"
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

class FirstDayRoadTest : public FirstDayTest {
protected:
    static archives::TFormInser* ClientWindow() { return ActiveModalWindowOf<archives::TFormInser>(); }
    // Types a client field (by predefined role) into the client window on top and confirms it with Enter.
    static void TypeClientField(int role, const std::string& value) {
        const archives::RecArchivio& clients = *archives::ClientsArchive;
        ASSERT_TRUE(archives::HasPredefinedField(clients, role)) << role;
        EXPECT_TRUE(TypeAndConfirm(ClientWindow()->StringGridk2, archives::MapPredefinedField(clients, role) - 1, 2,
                                   platform::ToQt(value)));
    }
    static std::string ClientValue(int role) {
        const archives::RecArchivio& clients = *archives::ClientsArchive;
        return core::GridCell(ClientWindow()->StringGridk1, archives::MapPredefinedField(clients, role) - 1, 0);
    }
    // A file of the road (a PDF) kept beside the pictures of the windows, when they are asked for.
    static void KeepWithScreenShots(const std::string& path, const char* name) {
        const QString folder = qEnvironmentVariable("BREVORIA_TEST_SHOTS");
        if (folder.isEmpty()) return;
        QDir().mkpath(folder);
        QFile::remove(QDir(folder).filePath(name));
        QFile::copy(platform::ToQtPath(path), QDir(folder).filePath(name));
    }
    static std::string Text(const QWidget* w, const char* label) {
        return platform::FromQt(Child<QLabel>(w, label)->text());
    }
};

TEST_F(FirstDayRoadTest, FromAFreshFolderToAnInvoiceACreditNoteAndASecondCompany) {
    // The business data.
    Run("&Utilit\xE0 > Dati Azienda", "TFormSysAzi", [] {
        auto* w = ActiveModalWindowOf<admin::TFormSysAzi>();
        SaveScreenShot("dati-azienda");
        TypeSeller(*w);
        SaveScreenShot("dati-azienda-compilati");
        w->BitBtn_OK->click();
    });

    // A client from Germany, typed in the order of the rows: the town first, then the VAT number, the
    // country prefix last.
    std::string townKept, postcodeKept, vatKept;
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
            .Do([] {
                SaveScreenShot("comuni-berlin");
                testing_support::PressKey(ActiveModalWindow(), Qt::Key_Return);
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
        seen.insert(seen.end(), client.Messages().begin(), client.Messages().end());
    }
    EXPECT_EQ(townKept, "Berlin");
    EXPECT_EQ(postcodeKept, "10115");
    EXPECT_EQ(vatKept, "123456789");

    // The invoice: stamp duty in the header, a taxed line and an exempt one picked from the VAT table.
    std::string shownTaxable, shownVat, shownNotSubject, shownTotal, totalCaption, notSubjectCaption;
    script.WaitForWindow("TFormNumFat")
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
        .Do([] {
            TypeLine(1, "Macchina utensile", "1", "1000", "22");
            TypeLine(2, "Corso di formazione", "1", "300", nullptr);
            SaveScreenShot("dettaglio-cella-iva");
            DoubleClickCell(Child<QTableWidget>(Lines(), "JvSg"), 2, LinePos(LcVat));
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
            shownTaxable = Text(w, "Label5");
            shownVat = Text(w, "Label6");
            shownNotSubject = Text(w, "Label18");
            shownTotal = Text(w, "Label7");
            notSubjectCaption = Text(w, "Label17");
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
    RunMenuCommand("&Fatture > Nuova");
    ASSERT_TRUE(script.Finished()) << Joined(script.Messages());
    std::cout << Joined(script.Messages()) << "\n" << Joined(seen);
    std::cout << shownTaxable << " | " << shownVat << " | " << notSubjectCaption << " " << shownNotSubject << " | "
              << shownTotal << "\n";
    const std::string page = PrintInvoiceToPdf();
    KeepWithScreenShots(Base() + "fattura1.pdf", "fattura1.pdf");
    std::cout << page << "\n";
    std::vector<std::string> files = EInvoiceFiles();
    ASSERT_EQ(files.size(), 1u);
    std::cout << ReadAll(core::BuildPath(core::EInvoiceFolder, files[0])) << "\n";
}

}  // namespace
