#pragma once
// The new user of a brand-new installation, as the first-day tests drive the program: the seller typed on
// the "Fattura PA" page, a client, lines typed into the lines grid, a VAT code picked from its table, the
// invoice printed to PDF through "Fatture > Stampa".
#include <QDir>
#include <algorithm>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTabWidget>
#include <QTest>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "admin/ui/tform_sysazi.h"
#include "archives/predefined_fields.h"
#include "archives/ui/tform_inser.h"
#include "core/folders.h"
#include "core/paths.h"
#include "core/ui/table_window.h"
#include "core/ui/window_kit.h"
#include "documents/line_helpers.h"
#include "documents/ui/tform_mfat1.h"
#include "documents/ui/tform_mfat3.h"
#include "einvoice/ui/tform_docxml.h"
#include "invoice_steps.h"
#include "platform/cp1252.h"
#include "platform/file_find.h"
#include "printing/pdf_tools.h"
#include "printing/ui/tform_fattst.h"
#include "program_fixture.h"
#include "support/window_controls.h"

namespace first_day {

using namespace documents;
using testing_support::ActiveModalWindow;
using testing_support::ActiveModalWindowOf;
using testing_support::Child;
using testing_support::TypeAndConfirm;

class FirstDayTest : public testing_support::ProgramTest {
protected:
    std::string ProgramBase() const override { return Base() + "nuova/"; }

    static TFormMfat3* Lines() { return ActiveModalWindowOf<TFormMfat3>(); }
    static void TypeAndLeave(QLineEdit* edit, const char* text) {
        edit->setFocus();
        edit->setText(text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    // A double click on a cell as the user gives it: the first click makes the cell current, which opens
    // its editor, and the double click lands in that editor.
    static void DoubleClickCell(QTableWidget* grid, int row, int col) {
        grid->setCurrentCell(row, col);
        QWidget* editor = grid->indexWidget(grid->model()->index(row, col));
        ASSERT_NE(editor, nullptr);
        QTest::mouseDClick(editor, Qt::LeftButton, {}, editor->rect().center());
    }
    // In the table window on top, the row whose value is `value` chosen with "OK".
    static void PickTableRow(const std::string& value) {
        auto* t = ActiveModalWindowOf<core::TFormTabell>();
        ASSERT_NE(t, nullptr);
        for (int r = 1; r < t->StringGrid1_Vis->rowCount(); ++r) {
            if (core::GridCell(t->StringGrid1_Vis, r, 0) != value) continue;
            t->StringGrid1_Vis->setCurrentCell(r, 1);
            t->BitBtn1->click();
            return;
        }
        ADD_FAILURE() << "no row " << value << " in " << platform::FromQt(t->windowTitle());
        t->BitBtn2->click();
    }
    // A seller as typed on the "Fattura PA" page: it transmits its own files, under the ordinary tax regime.
    struct TypedSeller {
        const char* vat;  // also its tax code
        const char* name;
        const char* street;
        const char* number;
        const char* postcode;
        const char* town;
        const char* province;
        const char* bank;  // the account the clients pay into by bank transfer
        const char* iban;
    };
    // Types `s` into the "Fattura PA" page on show, each field left as the user leaves it.
    static void TypeSellerFields(admin::TFormSysAzi& w, const TypedSeller& s) {
        TypeAndLeave(w.Ed_Piva1, s.vat);
        TypeAndLeave(w.Ed_Piva2, s.vat);
        TypeAndLeave(w.Ed_CodFisc2, s.vat);
        TypeAndLeave(w.Ed_RagSoc2, s.name);
        w.Cb_RegFis2->setCurrentIndex(0);  // RF01 ordinario
        TypeAndLeave(w.Ed_Ind2, s.street);
        TypeAndLeave(w.Ed_NumCiv2, s.number);
        TypeAndLeave(w.Ed_Cap2, s.postcode);
        TypeAndLeave(w.Ed_Cit2, s.town);
        TypeAndLeave(w.Ed_Prov2, s.province);
        TypeAndLeave(w.Ed_Banca2, s.bank);
        TypeAndLeave(w.Ed_Iban2, s.iban);
    }
    // The seller as a new user types it on the "Fattura PA" page of "Utilit\xE0 > Dati Azienda" (the window
    // opens there at the first start; from the menu it opens on "Dati Utente", the page before). The IBAN
    // is typed in groups, as it is printed.
    static void TypeSeller(admin::TFormSysAzi& w) {
        if (w.PageControl1->currentWidget() != w.TabSheet2_FtPA) w.BitBtn_Avanti->click();
        EXPECT_EQ(w.PageControl1->currentWidget(), w.TabSheet2_FtPA);
        TypeSellerFields(w, {"07643520567", "Ferramenta Bianchi S.r.l.", "Via Garibaldi", "7", "10122", "Torino", "TO",
                             "Banca del Piemonte", "it60 x054 2811 1010 0000 0123 456"});
    }
    // "Utilit\xE0 > Dati Azienda" from the main menu: the seller typed as above, then OK.
    void TypeSellerFromTheMenu() {
        Run("&Utilit\xE0 > Dati Azienda", "TFormSysAzi", [] {
            auto* w = ActiveModalWindowOf<admin::TFormSysAzi>();
            TypeSeller(*w);
            w->BitBtn_OK->click();
        });
    }
    // From "Fatture > Nuova" to the lines window: "Inserisci", the first client, the header's text about
    // the e-invoice's recipient noted, "Dettaglio".
    static void ToLines(testing_support::ModalScript& s, std::string* headerText = nullptr) {
        s.WaitForWindow("TFormNumFat")
            .Do([] { ClickButton("BitBtn1"); })
            .WaitForWindow("FormRicer")
            .Do([] { ClickButton("BitBtn3"); })
            .WaitForWindow("TFormMfat1")
            .Do([headerText] {
                auto* header = ActiveModalWindowOf<TFormMfat1>();
                ASSERT_NE(header, nullptr);
                const QLabel* label = header->Label_FatturaPA;
                if (headerText) *headerText = label->isVisible() ? platform::FromQt(label->text()) : "(hidden)";
                header->BitBtn3->click();
            })
            .WaitForWindow("TFormMfat3");
    }
    // Continues `s` in the e-invoice window once it opens: "Crea doc. Xml", then "Salva doc." with the window
    // still open.
    static void CreateAndSaveEInvoice(testing_support::ModalScript& s) {
        s.WaitForWindow("TFormDocXml")
            .Do([] { ActiveModalWindowOf<einvoice::TFormDocXml>()->BitBtn1->click(); })
            .Then([] { return ActiveModalWindowOf<einvoice::TFormDocXml>() != nullptr; })
            .Do([] { ActiveModalWindowOf<einvoice::TFormDocXml>()->Button_Salva->click(); });
    }
    // "Fatture > Modifica" of invoice `number`: the steps `inLines` continues the script with once the lines
    // window shows, the questions on the way answered with `answers` (then "Si"). The messages shown.
    std::vector<std::string> ModifyInvoice(int number, const std::function<void(testing_support::ModalScript&)>& inLines,
                                           std::deque<int> answers = {}) {
        testing_support::ModalScript s;
        s.Answers() = std::move(answers);
        s.WaitForWindow("TFormNumFat")
            .Do([number] {
                ActiveModalWindow()->findChild<QSpinBox*>("SpinEdit1")->setValue(number);
                ClickButton("BitBtn1");  // "Modifica"
            })
            .WaitForWindow("TFormMfat3");
        inLines(s);
        s.Start();
        window->FindMenuAction("&Fatture > &Modifica")->trigger();
        EXPECT_TRUE(s.Finished()) << Joined(s.Messages());
        return s.Messages();
    }
    // The same with "Fattura PA", "Crea doc. Xml" and "Salva doc.".
    std::vector<std::string> RebuildInvoice(int number, std::deque<int> answers = {}) {
        return ModifyInvoice(
            number,
            [](testing_support::ModalScript& s) {
                s.Do([] { Child<QPushButton>(Lines(), "Button_FtPa")->click(); });
                CreateAndSaveEInvoice(s);
            },
            std::move(answers));
    }
    // "Fatture > Nuova" for the first client: one line, "Consulenza" 100 at 22%, its e-invoice built and
    // saved with the document from "Fattura PA". The messages shown on the way are returned.
    std::vector<std::string> NewOneLineInvoiceWithItsEInvoice() {
        testing_support::ModalScript s;
        ToLines(s);
        s.Do([] {
            TypeLine(1, "Consulenza", "1", "100", "22");
            Child<QPushButton>(Lines(), "Button_FtPa")->click();
        });
        CreateAndSaveEInvoice(s);
        s.Start();
        window->FindMenuAction("&Fatture > Nuova")->trigger();
        EXPECT_TRUE(s.Finished()) << Joined(s.Messages());
        return s.Messages();
    }
    // The text of the PDF that "Fatture > Stampa" writes for invoice 1 ("Pdf", one document); the
    // messages of the print window go to `messages`.
    std::string PrintInvoiceToPdf(std::vector<std::string>* shown = nullptr) { return PrintDocumentToPdf(1, shown); }
    // The same for the document of that number, written as "fattura<number>.pdf" in the test's folder; the
    // questions asked meanwhile take `answers` (then "Si").
    std::string PrintDocumentToPdf(int number, std::vector<std::string>* shown = nullptr,
                                   std::deque<int> answers = {}) {
        const std::string pdf = Base() + "fattura" + std::to_string(number) + ".pdf";
        QFile::remove(QString::fromStdString(pdf));
        core::SetFileDialogHook([&](bool, const std::string&, const std::string&, const std::string&) { return pdf; });
        testing_support::ModalScript print;
        print.Answers() = std::move(answers);
        print.WaitForWindow("TFormFattSt").Do([number] {
            auto* w = ActiveModalWindowOf<printing::TFormFattSt>();
            w->RadioButton3->setChecked(true);
            w->SpinEdit4->setValue(number);
            w->BitBtn_Pdf->click();
            w->BitBtn_Chiudi->click();
        });
        print.Start();
        window->FindMenuAction("&Fatture > Stampa")->trigger();
        EXPECT_TRUE(print.Finished());
        core::SetFileDialogHook(nullptr);
        if (shown) *shown = print.Messages();
        if (!platform::FileExists(pdf)) return {};
        return testing_support::PdfText(pdf, 0, true);
    }
    // The messages seen, one a line.
    static std::string Joined(const std::vector<std::string>& shown) {
        std::string all;
        for (const std::string& m : shown) all += m + "\n";
        return all;
    }
    static constexpr const char* kBlankLetterhead = "Il documento viene stampato senza i dati dell'azienda";
    static std::string ReadAll(const std::string& path) {
        QFile file(platform::ToQtPath(path));
        if (!file.open(QIODevice::ReadOnly)) return {};
        const QByteArray bytes = file.readAll();
        return std::string(bytes.constData(), size_t(bytes.size()));
    }
    // The problems the schema and the exchange system's checks find in an e-invoice's text.
    static std::string Refusals(const std::string& xml) { return invoice_steps::EInvoiceRefusals(xml); }
    std::vector<std::string> EInvoiceFiles() const {
        std::vector<std::string> names;
        const QDir folder(platform::ToQtPath(core::ResolveFolder(core::EInvoiceFolder)));
        for (const QString& n : folder.entryList({"*.xml"})) names.push_back(n.toStdString());
        return names;
    }

    // ---- The client window and what the screen shows
    static archives::TFormInser* ClientWindow() { return ActiveModalWindowOf<archives::TFormInser>(); }
    // Types a client field (by predefined role) into the client window on top and confirms it with Enter.
    static void TypeClientField(int role, const std::string& value) {
        const archives::RecArchivio& clients = *archives::ClientsArchive;
        ASSERT_TRUE(archives::HasPredefinedField(clients, role)) << role;
        EXPECT_TRUE(TypeAndConfirm(ClientWindow()->StringGridk2, archives::MapPredefinedField(clients, role) - 1, 2,
                                   platform::ToQt(value)));
    }
    // "Clienti > Modifica" of the only client: the field of that role typed, then "OK".
    void ChangeClient(int role, const std::string& value) {
        testing_support::ModalScript s;
        s.WaitForWindow("FormRicer").Do([] { ClickButton("BitBtn3"); }).WaitForWindow("TFormInser").Do([=] {
            TypeClientField(role, value);
            ClientWindow()->BitBtn1->click();
        });
        Run(s, "&Clienti > Modifica");
        ASSERT_TRUE(s.Finished());
    }
    // Invoice `number` of this year begun for client Rossi Mario Srl (Via Roma 1, 20121 Milano, VAT number
    // 12345670017), the recipient copied into its header as the editor copies it from the client.
    static documents::Rec_TestFatt2v& StartInvoiceForRossi(int clientCode, int number) {
        documents::Rec_TestFatt2v& h = StartNewInvoice(clientCode, number, core::TodayYear);
        h.DestFattNom1 = "Rossi Mario Srl";
        h.DestFattInd = "Via Roma 1";
        h.Cap = "20121";
        h.DestFattCit = "Milano";
        h.PartitaIva = "12345670017";
        h.ALFN_FATT2 = std::to_string(number);
        h.TpBloccaTot = 0;
        return h;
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
    static int CountIn(const std::vector<std::string>& texts, const std::string& fragment) {
        return int(std::count_if(texts.begin(), texts.end(),
                                 [&](const std::string& t) { return t.find(fragment) != std::string::npos; }));
    }
    static std::string Text(const QWidget* w, const char* label) {
        return platform::FromQt(Child<QLabel>(w, label)->text());
    }
};

}  // namespace first_day
