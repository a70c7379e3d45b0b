// The server starts again while workstation 2 works and workstation 3 has stopped holding a client.
// With access control on, the question about what the stopped workstation left behind comes only after
// the login, and only to a user with the right to free the locks ("Sblocca Archivi"): anybody at the
// server's screen could answer it before.
#include <QApplication>

#include <string>
#include <vector>

#include "app/startup.h"
#include "app/tform1.h"
#include "archives/archive_model.h"
#include "core/company_data.h"
#include "core/named_locks.h"
#include "core/slot_file.h"
#include "core/system_settings.h"
#include "core/users.h"
#include "support/forked_workstation.h"
#include "support/test_support.h"

using testing_support::ForkedWorkstation;

namespace {

constexpr const char* kStaleLock = "CLIENTI12";
constexpr const char* kRunningLock = "FT_2024A7";

// Questions and logins in the order they came.
struct OrderNotingMessages : core::RecordingMessageBackend {
    std::vector<std::string>* events = nullptr;
    int AskDialog(const std::string& title, const std::string& question, bool showAll, bool showCancel) override {
        if (question.find("Risultano collegate") != std::string::npos) events->push_back("question");
        return RecordingMessageBackend::AskDialog(title, question, showAll, showCancel);
    }
};

class ServerStartLocksTest : public testing_support::BaseFolderTest {
protected:
    void SetUp() override {
        BaseFolderTest::SetUp();
        app::SetInstallation(testing_support::SourceDir() + "/share", Base());
        app::InitProgramFolders();
        // The server of three workstations, with access control on: MARIO may not free the locks, ANNA may.
        ASSERT_TRUE(testing_support::BecomeServer(3));
        // The business is named: showing the main window opens no business data over it.
        core::SellerName = "Ferramenta Bianchi S.r.l.";
        core::SellerVatNumber = "07643520567";
        ASSERT_TRUE(core::SaveCompanyDataFile());
        ASSERT_TRUE(core::SaveSystemSettings());
        core::PasswordHashIterations = 1000;
        core::AccessControlEnabled = true;
        core::UserNames[1] = "MARIO";
        core::UserPasswords[1] = core::HashPassword("PW1");
        core::UserRights[1] = "LLLLBL";
        core::UserNames[2] = "ANNA";
        core::UserPasswords[2] = core::HashPassword("PW2");
        core::UserRights[2] = "LLLLLL";
        ASSERT_TRUE(core::SaveUsersFile());
        app::CloseProgramData();
        noting.events = &events;
        core::SetMessageBackend(&noting);
    }
    void TearDown() override {
        core::SetLoginDialogFunction(nullptr);
        core::PasswordHashIterations = 120000;
        core::SetMessageBackend(&messages);
        BaseFolderTest::TearDown();
    }
    OrderNotingMessages noting;
    std::vector<std::string> events;
};

struct LoginCase {
    const char* user;
    const char* password;
    bool asked;  // the user may free the locks: asked, and the stale lock freed on "Si"
};

}  // namespace

TEST_F(ServerStartLocksTest, TheQuestionAboutLocksLeftBehindComesAfterTheLoginOfAUserWithTheRight) {
    ForkedWorkstation working([](ForkedWorkstation& self) {
        const bool started = testing_support::StartAsWorkstation(2, "CASSA", kRunningLock);
        self.Send(started ? "started" : "failed");
        self.Receive();  // works until the test ends
        return started;
    });
    ASSERT_TRUE(working.Started());
    ASSERT_EQ(working.Receive(), "started");
    ForkedWorkstation stopped(
        [](ForkedWorkstation&) { return testing_support::StartAsWorkstation(3, "ANNA", kStaleLock); });
    ASSERT_TRUE(stopped.Finish()) << "it ends holding its lock";

    for (const LoginCase& c : {LoginCase{"MARIO", "PW1", false}, LoginCase{"ANNA", "PW2", true}}) {
        SCOPED_TRACE(c.user);
        events.clear();
        noting.Clear();
        app::QuitRequested = false;
        core::SetLoginDialogFunction([&](std::string& name, std::string& password) {
            events.push_back("login");
            name = c.user;
            password = c.password;
            return true;
        });
        auto* window = new app::TForm1(Base() + "brevoria-test");
        EXPECT_TRUE(events.empty()) << "nothing asked while the program is created";
        window->show();
        QApplication::processEvents();
        EXPECT_EQ(core::SessionUserName, c.user);
        const std::vector<std::string> expected =
            c.asked ? std::vector<std::string>{"login", "question"} : std::vector<std::string>{"login"};
        EXPECT_EQ(events, expected);
        EXPECT_FALSE(app::QuitRequested);
        EXPECT_EQ(core::TryAcquireNamedLock(kStaleLock), c.asked) << "what the stopped workstation left";
        EXPECT_FALSE(core::TryAcquireNamedLock(kRunningLock)) << "the running workstation keeps its lock";
        if (c.asked) core::ReleaseNamedLock(kStaleLock);
        app::QuitRequested = true;  // nothing is saved when the test window goes
        delete window;
        app::CloseProgramData();
    }
    working.Send("end");
    EXPECT_TRUE(working.Finish());
}
