// A new installation starts with the four standard archives loaded and empty, asking nothing.
#include <gtest/gtest.h>

#include "app/startup.h"
#include "archives/archive_model.h"
#include "core/folders.h"
#include "core/param_files.h"
#include "support/test_support.h"

class FreshStartTest : public testing_support::BaseFolderTest {
protected:
    void TearDown() override {
        archives::ResetArchiveGlobals();
        BaseFolderTest::TearDown();
    }
};

TEST_F(FreshStartTest, FourArchivesLoadedAndEmptyWithoutAQuestion) {
    app::SetInstallation(testing_support::SourceDir() + "/share", Base());
    app::SetProgramFolders();
    core::RunMode = 0;
    core::DetectRunMode();
    ASSERT_EQ(core::RunMode, 2);
    app::InitProgramFolders();
    ASSERT_FALSE(app::QuitRequested);
    for (archives::RecArchivio* a : {archives::ClientsArchive, archives::SuppliersArchive, archives::ArticlesArchive,
                                     archives::ContactsArchive}) {
        ASSERT_NE(a, nullptr);
        SCOPED_TRACE(a->NOME_ARCH7);
        EXPECT_GT(a->Arita, 10);
        EXPECT_EQ(a->PE, nullptr);
    }
    for (const auto& entry : messages.shown) EXPECT_NE(entry.kind, "ask") << entry.text;
    EXPECT_TRUE(Exists("Dati/Archivi/CLIENTI.A1K"));
    EXPECT_TRUE(Exists("Dati/Archivi2/ARTICOLI.A1K"));
}
