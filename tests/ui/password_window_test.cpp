// The login window driven on the offscreen platform, through the engine's login at start.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QCoreApplication>
#include <QKeyEvent>
#include <functional>

#include "core/company_data.h"
#include "core/last_values.h"
#include "core/system_settings.h"
#include "core/ui/tform_password.h"
#include "core/users.h"
#include "platform/text_file.h"
#include "support/test_support.h"

namespace {

// The step the running test performs on the login window once it is shown; each test assigns it
// before LoginAtStart, and its lambdas return w.result() after their clicks.
std::function<int(core::TFormPassWord&)> g_step;

// Typing as the keyboard does, so the window's handlers of typed text run.
void TypeText(QWidget* w, const QString& text) {
    // Each character is sent as a key press with key code 0 and the character as its text, and no
    // release; typing "mario" into the name field shows "MARIO".
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(w, &press);
    }
}

void PressKey(QWidget* w, Qt::Key key) {
    // Unlike TypeText, the event carries the key code and no text, which is what Return needs.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
}
// Forwards to g_step, so a test's capturing lambda can act through the plain function that SetUp
// registers as the window's driver.
int RunStep(core::TFormPassWord& w) { return g_step(w); }

class PassWordWindowTest : public testing_support::BaseFolderTest {
protected:
    void SetUp() override {
        BaseFolderTest::SetUp();
        QDir().mkpath(QString::fromStdString(Base() + "Dati/Archivi"));
        core::PasswordHashIterations = 1000;
        // LoginAtStart then shows the real window, and RunStep performs the test's steps on it.
        core::SetLoginDialogFunction(core::ShowLoginWindow);
        core::SetPassWordTestDriver(&RunStep);
        // User 1, MARIO with password PW, is written to the users file by SaveUsersFile before the
        // test body runs.
        core::UserNames[1] = "MARIO";
        core::UserPasswords[1] = "PW";
        core::UserRights[1] = "LLLLLL";
        core::AccessControlEnabled = true;
        ASSERT_TRUE(core::SaveUsersFile());
    }
    void TearDown() override {
        // The driver is cleared so no later login runs a step whose captured test locals are gone;
        // multi-workstation is switched off because WorkstationLineAndCancel turns it on.
        core::SetPassWordTestDriver(nullptr);
        core::PasswordHashIterations = 120000;
        core::MultiWorkstationEnabled = false;
        BaseFolderTest::TearDown();
    }
};

TEST_F(PassWordWindowTest, TypedLoginIsUpperCasedAndRemembered) {
    core::LoggedUserName = "MARIO";
    core::RememberLoginUserName = false;  // the box shows it off; the user ticks it
    int shown = 0;
    g_step = [&](core::TFormPassWord& w) {
        ++shown;
        EXPECT_EQ(w.windowTitle(), "Controllo");
        auto* name = w.findChild<QLineEdit*>("EditNome");
        auto* password = w.findChild<QLineEdit*>("EditPassword");
        auto* remember = w.findChild<QCheckBox*>("CheckBoxRicordati");
        EXPECT_EQ(password->echoMode(), QLineEdit::Password);
        EXPECT_EQ(name->text(), "") << "the remembered name is proposed only when remembering is on";
        TypeText(name, "mario");
        EXPECT_EQ(name->text(), "MARIO");
        TypeText(password, "pw");
        remember->setChecked(true);
        PressKey(password, Qt::Key_Return);  // Enter in the password confirms
        return w.result();
    };
    // The window is shown once; the typed credentials match user 1, so the login succeeds and the
    // ticked box sets RememberLoginUserName.
    ASSERT_TRUE(core::LoginAtStart(false));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(core::SessionUserName, "MARIO");
    EXPECT_TRUE(core::RememberLoginUserName);
}

TEST_F(PassWordWindowTest, AdministratorBoxFillsAndRestoresTheName) {
    g_step = [](core::TFormPassWord& w) {
        auto* name = w.findChild<QLineEdit*>("EditNome");
        auto* admin = w.findChild<QCheckBox*>("CheckBoxAmministratore");
        EXPECT_EQ(name->text(), "MARIO");
        EXPECT_FALSE(admin->isChecked());
        // Ticking puts AMMINISTRATORE in the name field and disables it; unticking brings back the
        // name it held before.
        admin->click();
        EXPECT_EQ(name->text(), "AMMINISTRATORE");
        EXPECT_FALSE(name->isEnabled());
        admin->click();
        EXPECT_EQ(name->text(), "MARIO");
        EXPECT_TRUE(name->isEnabled());
        // The third click leaves the box ticked, so OK logs in as the administrator, at
        // AdministratorUserIndex.
        admin->click();
        TypeText(w.findChild<QLineEdit*>("EditPassword"), "rtol pav");
        w.findChild<QPushButton*>("BitBtnOk")->click();
        return w.result();
    };
    core::LoggedUserName = "MARIO";
    ASSERT_TRUE(core::LoginAtStart(false));
    EXPECT_EQ(core::SessionUserName, "AMMINISTRATORE");
    EXPECT_EQ(core::CurrentUserIndex, core::AdministratorUserIndex);
}

TEST_F(PassWordWindowTest, WorkstationLineAndCancel) {
    core::MultiWorkstationEnabled = true;
    core::MaxWorkstations = 4;
    core::WorkstationNumber = 2;
    core::WorkstationUserName = std::string(50, 'X');
    g_step = [](core::TFormPassWord& w) {
        // The label reads "Ut", then workstation and maximum, then the 50-character user name cut
        // to its first 45 characters followed by "...".
        EXPECT_EQ(w.findChild<QLabel*>("LabelUtente")->text(), "Ut 2-4 " + QString(45, 'X') + "...");
        w.findChild<QPushButton*>("BitBtnAnnulla")->click();
        return w.result();
    };
    // Annulla makes LoginAtStart return false, and no line is added to the log under Dati/Archivi.
    EXPECT_FALSE(core::LoginAtStart(false));
    std::vector<std::string> log;
    platform::ReadTextLines(Base() + "Dati/Archivi/TamberLog.dat", log);
    EXPECT_TRUE(log.empty()) << "a cancelled login is not an attempt";
}

}  // namespace
