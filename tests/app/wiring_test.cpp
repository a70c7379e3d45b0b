// The program's wiring against the table of hooks: every hook the program needs is installed, and a
// required hook called while empty is reported as an error naming it instead of being skipped.
#include <gtest/gtest-spi.h>

#include <string>
#include <vector>

#include "app/hook_table.h"
#include "app/wiring.h"
#include "core/companies.h"
#include "core/required_hooks.h"
#include "documents/ui/editing_session.h"
#include "support/test_support.h"

namespace {

class WiringTest : public testing_support::BaseFolderTest {
protected:
    void TearDown() override {
        app::UnwireModules();
        BaseFolderTest::TearDown();
    }
};

TEST_F(WiringTest, TheWiringInstallsEveryRequiredHookOfTheTable) {
    app::UnwireModules();
    const std::vector<std::string> before = app::MissingRequiredHooks();
    std::vector<std::string> required;
    for (const app::HookSlot& slot : app::HookSlots()) {
        EXPECT_NE(std::string(slot.why), "") << slot.name;
        if (slot.need == app::HookNeed::Required) required.push_back(slot.name);
    }
    // Unwired, every required hook is missing: the check reads the hooks themselves.
    EXPECT_EQ(before, required);
    app::WireModules();
    EXPECT_EQ(app::MissingRequiredHooks(), std::vector<std::string>{});
    for (const app::HookSlot& slot : app::HookSlots()) EXPECT_TRUE(slot.installed()) << slot.name;
}

// The hooks' callers: each runs one call that reaches its hook.
bool g_result = true;
void ChooseCompanyCall() { g_result = core::ChooseCompany(); }
void EditCompanyCall() { g_result = core::EditCompanyEntry("Ditta", "", true); }
void SignLauncherCall() { g_result = documents::OpenSignSendLauncher(1); }
void PrintCall() { documents::OpenDocumentPrint(1, 5, 1); }

TEST_F(WiringTest, AnEmptyRequiredHookCalledIsAnErrorNamingItAndTheCallerGoesOnEmptyHanded) {
    struct Case {
        const char* hook;
        void (*call)();
        bool givesResult;  // the caller's answer then is false
    } cases[] = {{"core::CompanyChoiceWindow", ChooseCompanyCall, true},
                 {"core::CompanyEntryWindow", EditCompanyCall, true},
                 {"documents::EditorOutputs.OpenSignSendLauncher", SignLauncherCall, true},
                 {"documents::EditorOutputs.OpenDocumentPrint", PrintCall, false}};
    testing_support::ShowEveryMessage();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hook);
        static void (*call)();
        call = c.call;
        messages.Clear();
        g_result = true;
        EXPECT_NONFATAL_FAILURE(call(), std::string("required hook called while empty: ") + c.hook);
        if (c.givesResult) {
            EXPECT_FALSE(g_result);
        }
        const std::string text = std::string("Errore: Funzione interna non collegata: ") + c.hook;
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].title, "");  // the program's: the text says it is an error, once
        EXPECT_EQ(messages.shown[0].text, text);
        const std::string errorList = ReadFile("Dati/Sys/ErrorNumGlobal.tmp");
        EXPECT_NE(errorList.find(std::string(core::kMissingHookText) + c.hook), std::string::npos) << errorList;
    }
}

}  // namespace
