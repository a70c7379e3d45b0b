// The access-control window driven on the offscreen platform: the administrator's login before it,
// users, rights and passwords edited through the real widgets, the users file written with hashed
// passwords, and a login with what was saved.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <deque>
#include <functional>

#include "core/last_values.h"
#include "core/ui/tform_datipassword.h"
#include "core/ui/tform_password.h"
#include "core/ui/window_kit.h"
#include "core/users.h"
#include "platform/text_file.h"
#include "support/test_support.h"

namespace {

using core::TFormDatiPassword;

// Answers of the login window, one per showing: name (empty keeps the proposed one) and password;
// an empty queue cancels.
std::deque<std::pair<QString, QString>> g_logins;
// Counts every showing of the login window, cancelled ones included.
int g_loginsShown = 0;

// Sends one key press per character, carrying the character as its text, so the widget inserts it
// through its own key handling; no key releases are sent.
void TypeText(QWidget* w, const QString& text) {
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(w, &press);
    }
}

void PressKey(QWidget* w, Qt::Key key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
}

// The clock of the repeated-error rule: every message is far from the one before.
double g_clockNow = 0;
// Every reading is 10 more than the one before, so the same error shown twice in a row is still
// shown each time.
double AdvancingClock() { return g_clockNow += 10; }

// One queued answer per showing: the name field is filled only when a name is given, the password
// is typed, and OK decides the result; an empty queue rejects without touching the window.
int AnswerLogin(core::TFormPassWord& w) {
    ++g_loginsShown;
    if (g_logins.empty()) return QDialog::Rejected;
    const auto [name, password] = g_logins.front();
    g_logins.pop_front();
    if (!name.isEmpty()) w.findChild<QLineEdit*>("EditNome")->setText(name);
    TypeText(w.findChild<QLineEdit*>("EditPassword"), password);
    w.findChild<QPushButton*>("BitBtnOk")->click();
    return w.result();
}

class AccessControlWindowTest : public testing_support::BaseFolderTest {
protected:
    void SetUp() override {
        BaseFolderTest::SetUp();
        // The users file is read from Dati/Archivi, so the folder must exist before the save
        // below.
        QDir().mkpath(QString::fromStdString(Base() + "Dati/Archivi"));
        // Fewer hash rounds keep the tests quick; TearDown puts back the value the other tests
        // expect.
        core::PasswordHashIterations = 1000;
        core::SetLoginDialogFunction(core::ShowLoginWindow);
        core::SetPassWordTestDriver(&AnswerLogin);
        core::SetMessageClockForTests(&AdvancingClock);
        g_logins.clear();
        g_loginsShown = 0;
        // Every test starts with one user, MARIO, already saved to the file with a password and
        // full rights.
        core::UserNames[1] = "MARIO";
        core::UserNotes[1] = "Banco";
        core::UserPasswords[1] = "PW";
        core::UserRights[1] = "LLLLLL";
        ASSERT_TRUE(core::SaveUsersFile());
    }
    void TearDown() override {
        // The drivers and clock are detached before the base TearDown, so no later test reaches
        // this fixture's functions.
        core::SetDatiPasswordTestDriver(nullptr);
        core::SetMessageClockForTests(nullptr);
        core::SetPassWordTestDriver(nullptr);
        core::PasswordHashIterations = 120000;
        BaseFolderTest::TearDown();
    }

    // Runs the window through its entry routine, after the administrator's login.
    bool Run(std::function<int(TFormDatiPassword&)> body) {
        // EditAccessControl shows the window only after the administrator's login succeeds, so
        // `shown` tells whether the login let it through; the body's return value becomes the
        // window's result.
        bool shown = false;
        core::SetDatiPasswordTestDriver([&](TFormDatiPassword& w) {
            shown = true;
            w.show();
            return body(w);
        });
        core::EditAccessControl();
        return shown;
    }

    // Types into a users cell through the grid's own editor and confirms with Enter.
    static void TypeInCell(QTableWidget* grid, int row, int col, const QString& text) {
        grid->setCurrentCell(row, col);
        grid->editItem(grid->item(row, col));
        auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(grid->model()->index(row, col)));
        ASSERT_NE(editor, nullptr) << "no editor on " << row << "," << col;
        // Other cells are cleared first so that typing replaces their text; the password editor is
        // left as it is, since it opens empty.
        if (col != TFormDatiPassword::ColPassword) editor->clear();
        TypeText(editor, text);
        PressKey(editor, Qt::Key_Return);
        FlushClosedEditors();
    }
    // Enter commits and closes the editor through a queued call, and the editor is deleted later.
    static void FlushClosedEditors() {
        // Runs the queued commit and close, then deletes the closed editor, so the next edit opens
        // a new one.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    std::vector<std::string> UsersFileLines() const {
        std::vector<std::string> lines;
        platform::ReadTextLines(Base() + "Dati/Archivi/TamberPkey.dat", lines);
        return lines;
    }
};

TEST_F(AccessControlWindowTest, NewUserWithRightsIsSavedHashedAndLogsIn) {
    // The administrator's login, with the name left as proposed.
    g_logins = {{"", "rtol pav"}};
    const bool shown = Run([&](TFormDatiPassword& w) -> int {
        EXPECT_EQ(w.windowTitle(), "Controlli accessi al programma");
        auto* grid = w.findChild<QTableWidget*>("StringGrid1");
        EXPECT_EQ(grid->columnCount(), 7);
        EXPECT_EQ(grid->rowCount(), 101);
        EXPECT_EQ(core::GridCell(grid, 0, 2), "Nome Utente");
        EXPECT_EQ(core::GridCell(grid, 0, 6), "Tipo Accesso");
        EXPECT_EQ(core::GridCell(grid, 1, 0), "01");
        EXPECT_EQ(core::GridCell(grid, 1, 2), "MARIO");
        // A stored password shows as a mask: never its text, never its hash.
        EXPECT_EQ(core::GridCell(grid, 1, 3), TFormDatiPassword::PasswordMask);
        EXPECT_EQ(core::GridCell(grid, 2, 3), "");

        TypeInCell(grid, 2, 1, "Magazzino  ");
        TypeInCell(grid, 2, 2, "luigi");
        // The note loses its trailing spaces and the name is put in upper case.
        EXPECT_EQ(core::GridCell(grid, 2, 1), "Magazzino");
        EXPECT_EQ(core::GridCell(grid, 2, 2), "LUIGI");
        grid->setCurrentCell(2, 3);
        grid->editItem(grid->item(2, 3));
        auto* editor = w.findChild<QLineEdit*>("EditorPassword");
        EXPECT_NE(editor, nullptr);
        if (!editor) return QDialog::Rejected;
        EXPECT_EQ(editor->echoMode(), QLineEdit::Password);
        // The editor opens empty even on a row whose password is stored.
        EXPECT_EQ(editor->text(), "") << "the editor never receives the stored password";
        TypeText(editor, "segreto");
        PressKey(editor, Qt::Key_Return);
        FlushClosedEditors();
        EXPECT_EQ(core::GridCell(grid, 2, 3), TFormDatiPassword::PasswordMask);

        // Rights on the "Accessi" page for the chosen user.
        auto* pages = w.findChild<QTabWidget*>("PageControl1");
        // Choosing row 2 is what makes the rights page show LUIGI.
        grid->setCurrentCell(2, 1);
        pages->setCurrentWidget(w.findChild<QWidget*>("TabSheetAccessi"));
        EXPECT_EQ(w.findChild<QLabel*>("LabelNomeUtente")->text(), "Nome Utente: LUIGI");
        auto* modules = w.findChild<QTableWidget*>("StringGrid2");
        EXPECT_EQ(core::GridCell(modules, 2, 0), "Fatture Clienti");
        EXPECT_EQ(core::GridCell(modules, 2, 1), "Libero") << "a user without rights shows what leaving writes";
        // Everything is blocked first; then module 2 gets "No modifica" and module 1 "Libero", so
        // the rights string reads L for module 1, N for module 2 and B for modules 3 to 6:
        // "LNBBBB".
        w.findChild<QPushButton*>("ButtonTuttiBloccati")->click();
        modules->setCurrentCell(2, 0);
        w.findChild<QRadioButton*>("RadioStato3")->click();  // "No modifica"
        modules->setCurrentCell(1, 0);
        // Module 1 is still blocked at this point, and its radio shows that state.
        EXPECT_TRUE(w.findChild<QRadioButton*>("RadioStato2")->isChecked()) << "the radio follows the module";
        w.findChild<QRadioButton*>("RadioStato0")->click();  // "Libero"
        pages->setCurrentWidget(w.findChild<QWidget*>("TabSheetVari"));
        EXPECT_EQ(core::GridCell(grid, 2, 6), "LNBBBB");

        EXPECT_FALSE(w.findChild<QRadioButton*>("RadioAccessoControllato")->isChecked());
        w.findChild<QRadioButton*>("RadioAccessoControllato")->click();
        w.findChild<QPushButton*>("BitBtnOk")->click();
        return w.result();
    });
    ASSERT_TRUE(shown);
    EXPECT_TRUE(messages.shown.empty()) << messages.shown.front().text;

    // Nothing of the new password is in the file, scrambled or not.
    const std::vector<std::string> lines = UsersFileLines();
    ASSERT_EQ(lines.size(), 602u);
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find("SEGRETO"), std::string::npos);
        // The scrambled form of each line is searched too, so the password is found even if it was
        // stored scrambled.
        EXPECT_EQ(core::ScrambleText(line).find("SEGRETO"), std::string::npos);
    }

    // The users are read back from the file, so what follows checks what was saved, not the
    // window's memory.
    core::ResetUsersState();
    core::SetLoginDialogFunction(core::ShowLoginWindow);
    core::LoadUsersFile();
    EXPECT_EQ(core::UserNames[2], "LUIGI");
    EXPECT_EQ(core::UserNotes[2], "Magazzino");
    EXPECT_EQ(core::UserRights[2], "LNBBBB");
    EXPECT_TRUE(core::UserActive[2]);
    EXPECT_TRUE(core::IsPasswordHash(core::UserPasswords[2]));
    EXPECT_TRUE(core::VerifyPassword("PW", core::UserPasswords[1])) << "an untouched password is kept";
    EXPECT_TRUE(core::AccessControlEnabled);
    // Cleared here so that only the shared last values can set it back.
    core::AccessControlActive = false;
    core::LoadSharedLastValues();
    EXPECT_TRUE(core::AccessControlActive) << "the switch reaches every workstation";

    // The new user logs in and gets exactly the rights given.
    g_logins = {{"LUIGI", "segreto"}};
    ASSERT_TRUE(core::LoginAtStart(false));
    EXPECT_EQ(core::SessionUserName, "LUIGI");
    EXPECT_EQ(core::CurrentUserIndex, 2);
    // Module 1 ("L") is allowed with the second argument true; module 2 ("N") only with it false;
    // module 3 ("B") is refused even with it false.
    EXPECT_TRUE(core::CheckModuleAccess(1, true, false));
    EXPECT_TRUE(core::CheckModuleAccess(2, false, false));
    EXPECT_FALSE(core::CheckModuleAccess(2, true, false));
    EXPECT_FALSE(core::CheckModuleAccess(3, false, false));
}

TEST_F(AccessControlWindowTest, OnlyTheAdministratorOpensIt) {
    // A wrong password for the proposed name, then MARIO's own correct login: both are refused
    // because neither is the administrator.
    for (const auto& [name, password] : std::vector<std::pair<QString, QString>>{
             {"", "sbagliata"}, {"MARIO", "pw"}}) {
        messages.Clear();
        g_logins = {{name, password}};
        EXPECT_FALSE(Run([](TFormDatiPassword& w) { return w.result(); })) << name.toStdString();
        EXPECT_TRUE(messages.Contains("Accesso consentito al solo Amministratore"));
    }
    // With no answer queued the login is cancelled, and the window never opens.
    g_logins.clear();  // the login cancelled
    EXPECT_FALSE(Run([](TFormDatiPassword& w) { return w.result(); }));
}

TEST_F(AccessControlWindowTest, AdministratorPasswordChangeIsCheckedAndStoredHashed) {
    struct Case {
        const char* old;
        const char* first;
        const char* second;
        const char* message;  // nullptr: accepted
    };
    const Case cases[] = {
        {"sbagliata", "nuova", "nuova", "Password non riconosciuta"},
        {"rtol pav", "nuova", "nuovo", "Le nuove password non coincidono"},
        {"rtol pav", "", "", "La nuova password dell'amministratore non pu\xF2 essere vuota"},
        {"rtol pav", "nuova", "nuova", nullptr},
    };
    // Each case starts from a freshly reset, saved users file, so a password accepted in one case
    // is not carried into the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        messages.Clear();
        core::ResetUsersState();
        core::SetLoginDialogFunction(core::ShowLoginWindow);
        ASSERT_TRUE(core::SaveUsersFile());
        g_logins = {{"", "rtol pav"}};
        ASSERT_TRUE(Run([&](TFormDatiPassword& w) {
            auto* pages = w.findChild<QTabWidget*>("PageControl1");
            pages->setCurrentWidget(w.findChild<QWidget*>("TabSheetVari"));
            auto* box = w.findChild<QCheckBox*>("CheckBoxModificaPassword");
            EXPECT_FALSE(w.findChild<QLineEdit*>("EditVecchiaPassword")->isVisible());
            box->click();
            auto* old = w.findChild<QLineEdit*>("EditVecchiaPassword");
            EXPECT_TRUE(old->isVisible());
            EXPECT_EQ(old->echoMode(), QLineEdit::Password);
            TypeText(old, c.old);
            TypeText(w.findChild<QLineEdit*>("EditNuovaPassword1"), c.first);
            TypeText(w.findChild<QLineEdit*>("EditNuovaPassword2"), c.second);
            // The check runs when the page is left, so the messages can be tested before OK.
            pages->setCurrentWidget(w.findChild<QWidget*>("TabSheetUtente"));  // leaving the page checks
            if (c.message) EXPECT_TRUE(messages.Contains(c.message));
            else EXPECT_TRUE(messages.shown.empty());
            w.findChild<QPushButton*>("BitBtnOk")->click();
            return w.result();
        }));
        core::LoadUsersFile();
        EXPECT_TRUE(core::IsPasswordHash(core::AdministratorPassword));
        // The new password works only in the accepted case; in every refused case the old one
        // still does.
        EXPECT_EQ(core::IsAdministratorPassword("NUOVA"), c.message == nullptr);
        EXPECT_EQ(core::IsAdministratorPassword("RTOL PAV"), c.message != nullptr);
    }
}

TEST_F(AccessControlWindowTest, GridRulesLogDeletionAndCancel) {
    g_logins = {{"", "rtol pav"}};
    // Creates the access log, so its deletion below can be seen in the folder.
    core::WriteAccessLog("Inizio: MARIO");
    const std::vector<std::string> before = UsersFileLines();
    ASSERT_TRUE(Run([&](TFormDatiPassword& w) {
        auto* grid = w.findChild<QTableWidget*>("StringGrid1");
        // "+" takes the cell above; the active column reads "S" or "N"; the password column copies nothing.
        TypeInCell(grid, 2, 6, "+");
        EXPECT_EQ(core::GridCell(grid, 2, 6), "LLLLLL");
        TypeInCell(grid, 2, 4, "no");
        EXPECT_EQ(core::GridCell(grid, 2, 4), "N");
        TypeInCell(grid, 2, 4, "  si");
        EXPECT_EQ(core::GridCell(grid, 2, 4), "S");
        grid->setCurrentCell(2, 3);
        // Enter on the grid itself, with no editor open, leaves row 2 without a password.
        PressKey(grid, Qt::Key_Return);
        EXPECT_EQ(core::GridCell(grid, 2, 3), "");
        EXPECT_FALSE(w.HasPassword(2));
        // "Canc" on a password removes it; an editor left empty keeps it.
        grid->setCurrentCell(1, 3);
        grid->editItem(grid->item(1, 3));
        // An editor closed while still empty keeps MARIO's stored password.
        PressKey(w.findChild<QLineEdit*>("EditorPassword"), Qt::Key_Return);
        FlushClosedEditors();
        EXPECT_TRUE(w.HasPassword(1));
        grid->setCurrentCell(1, 3);
        PressKey(grid, Qt::Key_Delete);
        EXPECT_FALSE(w.HasPassword(1));
        EXPECT_EQ(core::GridCell(grid, 1, 3), "");

        // The access log is deleted only from its box and after the question.
        auto* erase = w.findChild<QPushButton*>("ButtonCancellaAccessi");
        EXPECT_TRUE(erase->isHidden());
        w.findChild<QCheckBox*>("CheckBoxCancellaAccessi")->click();
        EXPECT_FALSE(erase->isHidden());
        // The first click is answered No and keeps the log; the second is answered Yes and deletes
        // it.
        messages.answers = {core::AnswerNo, core::AnswerYes};
        erase->click();
        EXPECT_TRUE(Exists("Dati/Archivi/TamberLog.dat"));
        erase->click();
        EXPECT_FALSE(Exists("Dati/Archivi/TamberLog.dat"));
        EXPECT_TRUE(messages.Contains("Confermi cancellazione archivio Accessi"));

        w.findChild<QPushButton*>("BitBtnAnnulla")->click();
        return w.result();
    }));
    // Cancelling writes nothing, so MARIO's password, deleted only in the grid, still verifies
    // from the file.
    EXPECT_EQ(UsersFileLines(), before) << "Annulla writes nothing";
    core::LoadUsersFile();
    EXPECT_TRUE(core::VerifyPassword("PW", core::UserPasswords[1]));
}

}  // namespace

// The "Accessi" page shows every module's name and every state whole ("Anagrafica Clienti", "No
// modifica"), at the window's first size and after it is made as small as it goes.
TEST_F(AccessControlWindowTest, TheRightsGridShowsWholeNamesAndStates) {
    g_logins = {{"", "rtol pav"}};
    const bool shown = Run([&](TFormDatiPassword& w) -> int {
        auto* modules = w.findChild<QTableWidget*>("StringGrid2");
        // Every module is set to the "No modifica" state, so the state column's widths are checked
        // against that text.
        for (int m = 1; m < modules->rowCount(); ++m) core::SetGridCell(modules, m, 1, "No modifica");
        for (const bool smallest : {false, true}) {
            SCOPED_TRACE(smallest ? "smallest" : "first size");
            // The window is resized to 1 by 1, which Qt holds at its minimum size: the smallest
            // the window goes.
            if (smallest) w.resize(1, 1);
            w.findChild<QTabWidget*>("PageControl1")->setCurrentWidget(w.findChild<QWidget*>("TabSheetAccessi"));
            QCoreApplication::processEvents();
            const QFontMetrics metrics(modules->font());
            for (int r = 0; r < modules->rowCount(); ++r)
                for (int c = 0; c < 2; ++c) {
                    // A cell without an item counts as empty text.
                    const QString text = modules->item(r, c) ? modules->item(r, c)->text() : QString();
                    EXPECT_GE(modules->columnWidth(c), metrics.horizontalAdvance(text)) << text.toStdString();
                }
        }
        // Rejected, so the window saves nothing.
        return int(QDialog::Rejected);
    });
    EXPECT_TRUE(shown);
}
