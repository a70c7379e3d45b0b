#pragma once
// The program as a new user starts it: a fresh base folder receives the installation's data, the
// modules are wired, and the program starts through the routine main() starts it with (app::StartProgram:
// the archives' elements left out of the start, then loaded as the main window's first paint loads them);
// messages appear in the program's own message windows. A ModalScript then works the windows that the main
// menu opens, under their real modal loops. StartAgain stands for a new process after a kill.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QCheckBox>
#include <QRadioButton>
#include <QString>

#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "admin/ui/tform_sysazi.h"
#include "app/startup.h"
#include "app/tform1.h"
#include "app/wiring.h"
#include "archives/archive_hooks.h"
#include "archives/ui/tform_inser.h"
#include "archives/ui/tform_inser_entries.h"
#include "archives/archive_load.h"
#include "archives/archive_model.h"
#include "archives/element_codes.h"
#include "archives/field_values.h"
#include "archives/predefined_fields.h"
#include "archives/record_file.h"
#include "core/companies.h"
#include "core/messages.h"
#include "core/ui/company_windows.h"
#include "core/ui/message_windows.h"
#include "core/users.h"
#include "core/dates.h"
#include "documents/current_document.h"
#include "documents/document_store.h"
#include "documents/document_totals.h"
#include "documents/editing_state.h"
#include "documents/line_articles.h"
#include "documents/line_editing.h"
#include "documents/ui/editing_session.h"
#include "documents/ui/tform_mfat3.h"
#include "einvoice/einvoice_globals.h"
#include "einvoice/ui/tform_docxml.h"
#include "platform/cp1252.h"
#include "support/archive_elements.h"
#include "support/einvoice_window_steps.h"
#include "support/modal_script.h"
#include "support/thread_gate.h"
#include "support/window_controls.h"
#include "support/test_support.h"

namespace testing_support {

class ProgramTest : public BaseFolderTest {
protected:
    void SetUp() override {
        BaseFolderTest::SetUp();
        StartProgram();
        ASSERT_FALSE(app::QuitRequested);
        core::SetMessageBackend(&widgets);
        // Every reading of the messages' clock is 10 seconds later: an error repeated by the next case
        // of a test is shown again instead of being taken for a repetition.
        core::SetMessageClockForTests([] {
            static double now = 0;
            return now += 10;
        });
    }
    void TearDown() override {
        core::SetMessageBackend(&messages);
        // The wired hooks go back to their stand-ins for the other tests of this program.
        documents::ResetEditingState();
        documents::ResetLineEditingState();
        documents::ResetEditorOutputRoutines();
        documents::RecipientSearchHook = nullptr;
        core::SetLoginDialogFunction(nullptr);
        core::CompanyChoiceWindow = nullptr;
        core::CompanyEntryWindow = nullptr;
        documents::ResetCurrentDocument();
        einvoice::ResetEInvoiceState();
        app::QuitRequested = true;  // nothing is saved when the test window goes
        delete window;
        archives::ResetArchiveGlobals();
        BaseFolderTest::TearDown();
    }

    // The modules wired and the program started as main() starts it; then the archives' load that the main
    // window's first paint starts (the window itself is shown only by the tests about it: its first activation
    // opens the business data of a new installation).
    void StartProgram() {
        app::WireModules();
        window = app::StartProgram(Base() + "brevoria-test", SourceDir() + "/share", ProgramBase());
        if (!app::QuitRequested) app::LoadArchivesIfPending();
    }
    // The main window shown, as main() shows it, until its first activation is over: the road of a user who
    // works from the menus (the business named first: a first start without it opens its data over the window).
    void ShowMainWindow() {
        window->show();
        ASSERT_TRUE(ProcessEventsUntil([] { return !app::MainFirstActivation; }));
    }
    // The program stopped where it stands, as a kill stops it: nothing of this run written at its end, nothing
    // of its memory kept, its holds on the folders dropped (a forked process can then start it).
    void StopProgram() {
        app::QuitRequested = true;
        delete window;
        window = nullptr;
        ResetProgramState();
    }
    // The program stopped (StopProgram) and started again as a new process on the same base folder, its
    // messages going to `backend` from the first step of the start (`prepare` runs just before it). Whatever
    // the start told is in `backend`.
    void StartAgain(core::MessageBackend& backend, const std::function<void()>& prepare = {}) {
        StopProgram();
        UseBaseFolder(Base());
        core::SetMessageBackend(&backend);
        if (prepare) prepare();
        StartProgram();
    }

    // The base folder the program starts on: the test's own, which already holds "Dati" (so the program
    // adds nothing to it); a test of a brand-new installation names an empty one, which the program fills
    // from the installation's initial data as at a first start.
    virtual std::string ProgramBase() const { return Base(); }

    // A new client typed field by field (by predefined role) into "Clienti > Nuovo" and saved; its script
    // ends with its window, so that the test's own script answers the messages that follow.
    void TypeNewClient(const std::vector<std::pair<int, QString>>& fields) {
        const archives::RecArchivio& clients = *archives::ClientsArchive;
        ModalScript client;
        client.WaitForWindow("TFormInser").Do([&] {
            auto* inser = ActiveModalWindowOf<archives::TFormInser>();
            for (const auto& [role, value] : fields) {
                ASSERT_TRUE(archives::HasPredefinedField(clients, role)) << role;
                EXPECT_TRUE(
                    TypeAndConfirm(inser->StringGridk2, archives::MapPredefinedField(clients, role) - 1, 2, value));
            }
            inser->BitBtn1->click();
        });
        client.Start();
        window->FindMenuAction("&Clienti > Nuovo")->trigger();
        ASSERT_TRUE(client.Finished());
    }

    // Runs one main-menu command whose window the step works; the window is closed by the step. `answers`
    // answer the questions that come up (then "Si"); every message seen is added to `seen`.
    void Run(const std::string& path, const QString& windowName, std::function<void()> step,
             std::deque<int> answers = {}) {
        ModalScript s;
        s.Answers() = std::move(answers);
        s.WaitForWindow(windowName).Do(std::move(step));
        s.Start();
        QAction* action = window->FindMenuAction(path);
        ASSERT_NE(action, nullptr) << path;
        action->trigger();
        ASSERT_TRUE(s.Finished()) << path;
        seen.insert(seen.end(), s.Messages().begin(), s.Messages().end());
    }
    // "Utilit\xE0 > Dati Azienda": the first letterhead line typed, then "OK".
    void TypeLetterhead(const std::string& name) {
        Run("&Utilit\xE0 > Dati Azienda", "TFormSysAzi", [name] {
            auto* w = ActiveModalWindowOf<admin::TFormSysAzi>();
            w->Edit15->setText(platform::ToQt(name));
            w->BitBtn_OK->click();
        });
    }

    // "Utilit\xE0 > Dati Azienda", page "Aziende": a new company of that name with its default folder, then
    // "OK" (or "Annulla" when not `confirm`); the program goes on in the new company, on its business data,
    // which `ownData` works (by default they are confirmed as they stand). And "Utilit\xE0 > Seleziona
    // Azienda": the company of that name chosen.
    void CreateCompanyFromMenu(const std::string& name, bool confirm = true,
                               std::function<void(admin::TFormSysAzi&)> ownData = {}) {
        ModalScript s;
        s.WaitForWindow("TFormSysAzi")
            .Do([] {
                auto* w = ActiveModalWindowOf<admin::TFormSysAzi>();
                w->PageControl1->setCurrentWidget(w->TabSheet7_Aziende);
                w->Button_NuovaAzienda->click();
            })
            .WaitForWindow("FormDatiAz")
            .Do([name] {
                auto* entry = ActiveModalWindowOf<core::TFormDatiAz>();
                entry->EditNome->setText(platform::ToQt(name));
                entry->BitBtnOk->click();
            })
            .WaitForWindow("TFormSysAzi")
            .Do([confirm] {
                auto* w = ActiveModalWindowOf<admin::TFormSysAzi>();
                (confirm ? w->BitBtn_OK : w->BitBtn_Annulla)->click();
            });
        if (confirm) {
            // The new company's own business data, on the "Fattura PA" page.
            s.Then([] {
                 auto* w = ActiveModalWindowOf<admin::TFormSysAzi>();
                 return w && w->isVisible() && w->PageControl1->currentWidget() == w->TabSheet2_FtPA;
             }).Do([ownData] {
                auto* w = ActiveModalWindowOf<admin::TFormSysAzi>();
                if (ownData) ownData(*w);
                w->BitBtn_OK->click();
            });
        }
        s.Start();
        window->FindMenuAction("&Utilit\xE0 > Dati Azienda")->trigger();
        ASSERT_TRUE(s.Finished());
        seen.insert(seen.end(), s.Messages().begin(), s.Messages().end());
    }
    void SelectCompanyFromMenu(const std::string& name) {
        ModalScript s;
        s.WaitForWindow("FormMultAz").Do([name] {
            auto* w = ActiveModalWindowOf<core::TFormMultAz>();
            const int index = w->ComboBox1->findText(platform::ToQt(name));
            ASSERT_GE(index, 0) << name;
            w->ComboBox1->setCurrentIndex(index);
            w->BitBtnSeleziona->click();
        });
        s.Start();
        window->FindMenuAction("&Utilit\xE0 > Seleziona Azienda")->trigger();
        ASSERT_TRUE(s.Finished());
    }

    // Starts the script and runs the main-menu command at the path; returns when its windows closed.
    void RunMenuCommand(const std::string& path) { Run(script, path); }
    // The same with a script of its own (a script answers message windows for as long as it lives).
    void Run(ModalScript& s, const std::string& path) {
        QAction* action = window->FindMenuAction(path);
        ASSERT_NE(action, nullptr) << path;
        s.Start();
        action->trigger();
    }

    // A client written into the clients archive (fields by predefined role).
    static int AddClient(const std::vector<std::pair<int, std::string>>& fields) {
        return AddArchiveElement(*archives::ClientsArchive, fields);
    }
    // The client of the e-invoice roads: a company of Bologna with its VAT number; its code.
    static int AddBianchiCostruzioni() {
        return AddClient({{1, "Bianchi Costruzioni S.p.A."},
                          {3, "Via Emilia 40"},
                          {6, "40100"},
                          {4, "Bologna"},
                          {5, "BO"},
                          {9, "00743110157"}});
    }

    // Invoice `number` of `year` for the client begun as the editor begins a new one: its key read, its header
    // emptied, dated 2 January; the caller fills the rest and the lines.
    static documents::Rec_TestFatt2v& StartNewInvoice(int clientCode, int number, int year) {
        using namespace documents;
        CurrentDocumentType = 1;
        CurrentDocumentYear = StartYear = year;
        SetCurrentSeries(0);
        CurrentDocumentNumber = number;
        InitDocumentKeyRecord();
        ResetDocumentHeader();
        Rec_TestFatt2v& h = CurrentDocumentHeader.REC;
        CurrentDocumentKey.PartyCode = CurrentRecipientCode = h.NOMECLIFATT = clientCode;
        h.NUM_FATT = number;
        h.DGG = 2;
        h.DMM = 1;
        h.DAA = uint16_t(year);
        return h;
    }

    // Invoice `number` of this year for the client, written through the document engine as the editor writes
    // it: one line of 1 x 100 at each VAT code, the header's totals those of its lines.
    static void SaveInvoice(int clientCode, const std::vector<double>& vatCodes, int number = 1) {
        using namespace documents;
        Rec_TestFatt2v& h = StartNewInvoice(clientCode, number, core::TodayYear);
        h.DestFattNom1 = "Rossi Mario Srl";
        FreeDocumentLines();
        for (double vat : vatCodes) {
            Rec_DettFatt2v l;
            l.DSCR = "Riga";
            l.QTA1 = 1;
            l.PRZ = 100;
            l.IVA3 = vat;
            AppendNewDocumentLine(l);
        }
        RecalculateDocumentTotals();  // as the editor does before every save
        ASSERT_TRUE(SaveDocument(true));
    }
    // The invoice as saved on disk becomes the current document.
    static void LoadInvoice(int number) {
        using namespace documents;
        ResetCurrentDocument();
        StartYear = CurrentDocumentYear = core::TodayYear;
        CurrentDocumentType = 1;
        CurrentDocumentNumber = number;
        SetCurrentSeries(0);
        ASSERT_TRUE(LoadDocument());
    }

    // Steps from "Fatture > Nuova" to the lines window of the new invoice: "Inserisci" in the number
    // window, the only client chosen in the search window, "Dettaglio" in the header window. `inNumber` and
    // `inHeader`, when given, work the number and the header window before their button.
    static void ToNewInvoiceLines(ModalScript& s, std::function<void()> inNumber = {},
                                  std::function<void()> inHeader = {}) {
        s.WaitForWindow("TFormNumFat")
            .Do([inNumber = std::move(inNumber)] {
                if (inNumber) inNumber();
                ClickButton("BitBtn1");
            })
            .WaitForWindow("FormRicer")
            .Do([] { ClickButton("BitBtn3"); })
            .WaitForWindow("TFormMfat1")
            .Do([inHeader = std::move(inHeader)] {
                if (inHeader) inHeader();
                ClickButton("BitBtn3");
            })
            .WaitForWindow("TFormMfat3");
    }
    // Types one line of the lines window on top, each cell confirmed with Enter (the VAT code only when given).
    static void TypeLine(int row, const QString& description, const QString& quantity, const QString& price,
                         const char* vat) {
        QTableWidget* grid = Child<QTableWidget>(ActiveModalWindowOf<documents::TFormMfat3>(), "JvSg");
        EXPECT_TRUE(TypeAndConfirm(grid, row, documents::LinePos(documents::LcDescription), description));
        EXPECT_TRUE(TypeAndConfirm(grid, row, documents::LinePos(documents::LcQuantity), quantity));
        EXPECT_TRUE(TypeAndConfirm(grid, row, documents::LinePos(documents::LcPrice), price));
        if (vat) {
            EXPECT_TRUE(TypeAndConfirm(grid, row, documents::LinePos(documents::LcVat), vat));
        }
    }
    // Clicks a button of the window on top.
    static void ClickButton(const char* name) {
        QWidget* top = ActiveModalWindow();
        ASSERT_NE(top, nullptr);
        auto* button = top->findChild<QPushButton*>(name);
        ASSERT_NE(button, nullptr) << name;
        button->click();
    }

    app::TForm1* window = nullptr;
    core::WidgetMessageBackend widgets;
    ModalScript script;
    std::vector<std::string> seen;  // the messages of the windows worked by Run
};

}  // namespace testing_support
