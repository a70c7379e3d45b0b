// Users file, scrambling, password storage, login at start, rights and the access log.
#include <gtest/gtest.h>

#include <QDir>
#include <vector>

#include "core/company_data.h"
#include "core/program_values.h"
#include "core/slot_file.h"
#include "core/users.h"
#include "platform/text_file.h"
#include "support/test_support.h"

namespace {

struct ScriptedLogin {
    std::string name;
    std::string password;
    bool confirm = true;
};

class UsersTest : public testing_support::BaseFolderTest {
protected:
    void SetUp() override {
        BaseFolderTest::SetUp();
        QDir().mkpath(QString::fromStdString(Base() + "Dati/Archivi"));
        core::PasswordHashIterations = 1000;  // the stored count is what verification uses
        core::SetLoginDialogFunction([this](std::string& name, std::string& password) {
            proposedNames.push_back(name);
            if (script.empty()) return false;
            const ScriptedLogin next = script.front();
            script.erase(script.begin());
            name = next.name;
            password = next.password;
            return next.confirm;
        });
    }
    void TearDown() override {
        core::PasswordHashIterations = 120000;
        core::MultiWorkstationEnabled = false;
        core::MaxWorkstations = 1;
        BaseFolderTest::TearDown();
    }
    // The users file as an older installation wrote it: clear-text passwords.
    void WriteOldUsersFile(const std::vector<std::array<std::string, 6>>& users, const std::string& admin, bool control) {
        std::vector<std::string> lines;
        for (int s = 1; s <= 100; ++s) {
            std::array<std::string, 6> u{"", "", "", "", "", "Si Bool"};
            if (s <= static_cast<int>(users.size())) u = users[s - 1];
            for (const std::string& l : u) lines.push_back(core::ScrambleText(l));
        }
        lines.push_back(core::ScrambleText(admin));
        lines.push_back(core::ScrambleText(control ? "Si Bool" : "No Bool"));
        ASSERT_TRUE(platform::WriteTextLines(Base() + "Dati/Archivi/TamberPkey.dat", lines));
    }
    std::vector<std::string> FileLines(const std::string& name) const {
        std::vector<std::string> lines;
        platform::ReadTextLines(Base() + "Dati/Archivi/" + name, lines);
        return lines;
    }
    std::vector<std::string> LogEvents() const {
        std::vector<std::string> events;
        for (const std::string& l : FileLines("TamberLog.dat")) {
            const size_t p = l.find("] ");
            events.push_back(p == std::string::npos ? l : l.substr(p + 2));
        }
        return events;
    }

    std::vector<ScriptedLogin> script;
    std::vector<std::string> proposedNames;
};

TEST_F(UsersTest, ScrambleTextIsItsOwnInverseAndRestartsTheKeyEveryCall) {
    EXPECT_EQ(core::ScrambleText("Si Bool"), "\x6B\x59\x20\x73\x56\x58\x5E");
    for (const std::string text : {"Si Bool", "PASSWORD LUNGA OLTRE TREDICI", "", "\xE0\xE8 caff\xE8"}) {
        EXPECT_EQ(core::ScrambleText(core::ScrambleText(text)), text);
    }
    // Position 14 starts the key again: the same character at positions 1 and 14 scrambles the same.
    const std::string s = core::ScrambleText("AAAAAAAAAAAAAA");
    EXPECT_EQ(s[0], s[13]);
    EXPECT_EQ(core::ScrambleText("A"), s.substr(0, 1));
}

TEST_F(UsersTest, RightsAreNormalised) {
    const struct {
        const char* stored;
        const char* read;
    } cases[] = {
        {"LL", "LL  LL"},
        {"LNPBN", "LNPBNL"},
        {"   P", "   PP"},  // module 1 blocked: module 5 falls back to module 4; positions never shift
        {"", ""},
        {"LLLLLLX", "LLLLLLX"},
    };
    for (const auto& c : cases) EXPECT_EQ(core::NormalizeUserRights(c.stored), c.read) << c.stored;
}

TEST_F(UsersTest, SavedFileHas602ScrambledLinesAndNoClearPasswords) {
    core::UserNames[1] = "MARIO";
    core::UserPasswords[1] = "SEGRETA";
    core::UserRights[1] = "LNPBLL";
    core::UserActive[2] = false;
    core::AccessControlEnabled = true;
    ASSERT_TRUE(core::SaveUsersFile());
    const std::string raw = ReadFile("Dati/Archivi/TamberPkey.dat");
    EXPECT_EQ(raw.find("SEGRETA"), std::string::npos);
    EXPECT_EQ(raw.find("RTOL PAV"), std::string::npos);
    const std::vector<std::string> lines = FileLines("TamberPkey.dat");
    ASSERT_EQ(lines.size(), 602u);
    EXPECT_EQ(raw.substr(raw.size() - 2), "\r\n");
    EXPECT_EQ(core::ScrambleText(lines[0]), "LNPBLL");
    EXPECT_EQ(core::ScrambleText(lines[2]), "MARIO");
    EXPECT_EQ(core::ScrambleText(lines[3]).rfind("PBKDF2$", 0), 0u);
    EXPECT_EQ(lines[5], "\x6B\x59\x20\x73\x56\x58\x5E");     // slot 1 active
    EXPECT_EQ(core::ScrambleText(lines[11]), "No Bool");       // slot 2 not active
    EXPECT_EQ(core::ScrambleText(lines[600]).rfind("PBKDF2$", 0), 0u);
    EXPECT_EQ(core::ScrambleText(lines[601]), "Si Bool");

    core::ResetUsersState();
    core::LoadUsersFile();
    EXPECT_EQ(core::UserNames[1], "MARIO");
    EXPECT_FALSE(core::UserActive[2]);
    EXPECT_TRUE(core::AccessControlEnabled);
    EXPECT_FALSE(core::UsersFileNeedsRehash);
    EXPECT_TRUE(core::CheckUserPassword("MARIO", "SEGRETA", false));
    EXPECT_FALSE(core::CheckUserPassword("MARIO", "SEGRETO", false));
    EXPECT_TRUE(core::IsAdministratorPassword("RTOL PAV"));
}

TEST_F(UsersTest, MissingFileMeansNoUsersDefaultAdministratorAndNoControl) {
    core::DefaultAdministratorPassword = "ALTRA";
    core::LoadUsersFile();
    EXPECT_FALSE(core::AccessControlEnabled);
    EXPECT_TRUE(core::IsAdministratorPassword("ALTRA"));
    EXPECT_FALSE(core::IsAdministratorPassword("RTOL PAV"));
    EXPECT_TRUE(core::UserActive[100]);
}

TEST_F(UsersTest, LoginOutcomes) {
    WriteOldUsersFile({{"L", "", "MARIO", "PW1", "", "Si Bool"},
                       {"L", "", "ANNA", "PW2", "", "No Bool"}},
                      "RTOL PAV", true);
    core::LoadUsersFile();
    const struct {
        const char* name;
        const char* password;
        int outcome;
        int index;
    } cases[] = {
        {"MARIO", "PW1", 0, 1},
        {"MARIO", "PW2", 2, 0},
        {"ANNA", "PW2", 3, 0},
        {"", "PW1", 1, 0},
        {"GIANNI", "X", 2, 0},       // unknown name, wrong password against slot 100
        {"GIANNI", "", 1, 0},        // slot 100's empty password: the name is what is wrong
        {"AMMINISTRATORE", "RTOL PAV", 0, core::AdministratorUserIndex},
        {"AMMINISTRATORE", "PW1", 2, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(core::CheckUserPasswordOutcome(c.name, c.password), c.outcome) << c.name << "/" << c.password;
        EXPECT_EQ(core::CurrentUserIndex, c.index) << c.name;
    }
    // A stored hash whose round count was damaged is refused at once instead of running for hours.
    const std::string stored = core::HashPassword("PW1");
    ASSERT_TRUE(core::IsPasswordHash(stored));
    const size_t a = stored.find('$'), b = stored.find('$', a + 1);
    for (const char* rounds : {"2000000000", "2000001"}) {
        core::UserPasswords[1] = stored.substr(0, a + 1) + rounds + stored.substr(b);
        EXPECT_EQ(core::CheckUserPasswordOutcome("MARIO", "PW1"), 2) << rounds;
    }
    core::UserPasswords[1] = stored;
    EXPECT_EQ(core::CheckUserPasswordOutcome("MARIO", "PW1"), 0);
    messages.Clear();
    for (int outcome : {1, 2, 3}) core::ReportLoginError(outcome);
    ASSERT_EQ(messages.shown.size(), 3u);
    // ReportError may frame the text; the text itself must be there.
    EXPECT_NE(messages.shown[0].text.find("Nome inesistente"), std::string::npos);
    EXPECT_NE(messages.shown[1].text.find("Password non corretta"), std::string::npos);
    EXPECT_NE(messages.shown[2].text.find("Utente non autorizzato"), std::string::npos);
}

TEST_F(UsersTest, OldFormFileLogsInAndIsRewrittenHashed) {
    WriteOldUsersFile({{"LLLLLL", "", "MARIO", "PW1", "", "Si Bool"}}, "RTOL PAV", true);
    script = {{"mario", "pw1"}};
    ASSERT_TRUE(core::LoginAtStart(false));
    EXPECT_EQ(core::LoggedUserName, "MARIO");
    EXPECT_EQ(core::CurrentUserIndex, 1);
    EXPECT_EQ(LogEvents(), (std::vector<std::string>{"Inizio: MARIO"}));
    const std::string raw = ReadFile("Dati/Archivi/TamberPkey.dat");
    EXPECT_EQ(raw.find(core::ScrambleText("PW1")), std::string::npos);
    EXPECT_EQ(core::ScrambleText(FileLines("TamberPkey.dat")[3]).rfind("PBKDF2$", 0), 0u);
    // The rewritten file still logs in.
    script = {{"MARIO", "PW1"}};
    EXPECT_TRUE(core::LoginAtStart(true));
    EXPECT_EQ(LogEvents().back(), "Pausa: MARIO");
    EXPECT_EQ(proposedNames.back(), "MARIO") << "the remembered name is proposed";
}

TEST_F(UsersTest, FiveRefusedLoginsEndTheStart) {
    WriteOldUsersFile({{"L", "", "MARIO", "PW1", "", "Si Bool"}}, "RTOL PAV", true);
    script = std::vector<ScriptedLogin>(6, ScriptedLogin{"MARIO", "NO"});
    EXPECT_FALSE(core::LoginAtStart(false));
    EXPECT_EQ(script.size(), 1u) << "at most 5 attempts";
    EXPECT_EQ(LogEvents(), std::vector<std::string>(5, "ERRORE: MARIO"));
    EXPECT_TRUE(core::SessionUserName.empty());
    EXPECT_FALSE(core::CheckModuleAccess(1, false, false));
}

TEST_F(UsersTest, CancelledLoginAndStartWithoutControl) {
    WriteOldUsersFile({}, "RTOL PAV", true);
    script = {{"MARIO", "X", false}};
    EXPECT_FALSE(core::LoginAtStart(false));
    EXPECT_TRUE(LogEvents().empty());

    WriteOldUsersFile({}, "RTOL PAV", false);
    core::WorkstationUserName = "CASSA";
    proposedNames.clear();
    EXPECT_TRUE(core::LoginAtStart(false));
    EXPECT_TRUE(proposedNames.empty()) << "no window without access control";
    EXPECT_EQ(LogEvents(), (std::vector<std::string>{"Inizio:  " + core::GetLogUserName()}));
}

TEST_F(UsersTest, AccessLogLineFormat) {
    core::WorkstationNumber = 3;
    core::WriteAccessLog("Fine:  X");
    core::WorkstationNumber = 0;
    core::WriteAccessLog("Inizio: Y");
    const std::vector<std::string> lines = FileLines("TamberLog.dat");
    ASSERT_EQ(lines.size(), 2u);
    // dd/mm/yyyy hh:mm:ss - [3] text
    EXPECT_EQ(lines[0].size(), std::string("01/02/2025 10:11:12 - [3] Fine:  X").size()) << lines[0];
    EXPECT_EQ(lines[0][2], '/');
    EXPECT_EQ(lines[0].substr(19), " - [3] Fine:  X");
    EXPECT_EQ(lines[1].substr(19), " - [] Inizio: Y");
}

TEST_F(UsersTest, ModuleRightsForReadAndModify) {
    WriteOldUsersFile({{"LNPB", "", "MARIO", "PW", "", "Si Bool"}}, "RTOL PAV", true);
    script = {{"MARIO", "PW"}};
    ASSERT_TRUE(core::LoginAtStart(false));
    const struct {
        int module;
        bool forModifying;
        bool granted;
    } cases[] = {
        {1, false, true}, {1, true, true},     // L
        {2, false, true}, {2, true, false},    // N: viewing only
        {4, false, false}, {4, true, false},   // B: blocked
        {5, true, true}, {6, false, true},     // filled from module 1
    };
    for (const auto& c : cases) {
        EXPECT_EQ(core::CheckModuleAccess(c.module, c.forModifying, false), c.granted)
            << "module " << c.module << (c.forModifying ? " modify" : " read");
    }
    messages.Clear();
    EXPECT_FALSE(core::CheckModuleAccess(2, true, true));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(messages.shown[0].text.find("Accesso \"Fatture Clienti\" non autorizzato"), std::string::npos);
    EXPECT_TRUE(core::CanUnlockArchives());

    // P: the password is asked again; another user's name is ignored, the administrator's accepted.
    script = {{"ANNA", "X"}, {"MARIO", "PW"}};
    EXPECT_TRUE(core::CheckModuleAccess(3, true, false));
    EXPECT_TRUE(script.empty());
    EXPECT_EQ(core::CurrentUserIndex, 1);
    script = {{"AMMINISTRATORE", "RTOL PAV"}};
    EXPECT_TRUE(core::CheckModuleAccess(3, false, false));
    EXPECT_EQ(core::CurrentUserIndex, 1) << "the protected-module check keeps the logged-in user";
    script = {{"MARIO", "X", false}};
    EXPECT_FALSE(core::CheckModuleAccess(3, false, false));
}

TEST_F(UsersTest, RightsComeOnlyFromThisRunsLogin) {
    WriteOldUsersFile({{"BBBBBB", "", "MARIO", "PW", "", "Si Bool"}}, "RTOL PAV", true);
    core::LoadUsersFile();
    // A remembered name from the last values grants nothing, not even the administrator's.
    core::LoggedUserName = "AMMINISTRATORE";
    EXPECT_FALSE(core::CheckModuleAccess(4, false, false));
    script = {{"AMMINISTRATORE", "RTOL PAV"}};
    ASSERT_TRUE(core::LoginAtStart(false));
    for (int m = 1; m <= 6; ++m) EXPECT_TRUE(core::CheckModuleAccess(m, true, false));
    EXPECT_EQ(core::GetUserDisplayName(core::CurrentUserIndex), "Amministratore");

    core::AccessControlEnabled = core::AccessControlActive = false;
    core::SessionUserName.clear();
    EXPECT_TRUE(core::CheckModuleAccess(4, true, false)) << "no access control: everything granted";
}

TEST_F(UsersTest, UserInSlot99IsNotTheAdministrator) {
    std::vector<std::array<std::string, 6>> users(99, {"", "", "", "", "", "Si Bool"});
    users[98] = {"NNNNNN", "nota 99", "ULTIMO", "PW", "", "Si Bool"};
    WriteOldUsersFile(users, "RTOL PAV", true);
    script = {{"ULTIMO", "PW"}};
    ASSERT_TRUE(core::LoginAtStart(false));
    EXPECT_EQ(core::CurrentUserIndex, 99);
    EXPECT_EQ(core::GetUserDisplayName(99), "ULTIMO");
    EXPECT_EQ(core::GetUserNote(99), "nota 99");
    EXPECT_FALSE(core::CheckModuleAccess(1, true, false));
    EXPECT_EQ(core::BuildPerUserFileName("Griglia.dat"), "Griglia_99.dat");
}

TEST_F(UsersTest, AdministratorOnlyGateAndSmallLookups) {
    core::LoadUsersFile();
    script = {{"AMMINISTRATORE", "RTOL PAV"}};
    EXPECT_TRUE(core::RequireAdministrator());
    EXPECT_EQ(proposedNames.back(), "AMMINISTRATORE");
    script = {{"MARIO", "RTOL PAV"}};
    EXPECT_FALSE(core::RequireAdministrator());
    EXPECT_TRUE(messages.Contains("Accesso consentito al solo Amministratore"));

    EXPECT_EQ(core::GetArchiveAccessModule(1), 1);
    EXPECT_EQ(core::GetArchiveAccessModule(2), 5);
    EXPECT_EQ(core::GetDocumentTypeAccessModule(1), 2);
    EXPECT_EQ(core::GetDocumentTypeAccessModule(7), 5);
    core::MultiWorkstationEnabled = true;
    core::MaxWorkstations = 3;
    EXPECT_EQ(core::GetUserNote(202), "P.2");
    EXPECT_EQ(core::GetUserNote(204), "");
    EXPECT_EQ(core::GetUserNote(core::AdministratorUserIndex), "Amministratore");
}

}  // namespace
