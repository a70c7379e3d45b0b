// A new installation starts with the four standard archives loaded and empty, asking nothing.
#include <gtest/gtest.h>

#include "app/startup.h"
#include "archives/archive_model.h"
#include "archives/municipalities.h"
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

// A fresh base folder gets the municipalities files from the installation's initial data, where the
// look-up reads them.
TEST_F(FreshStartTest, FreshBaseFolderReceivesTheMunicipalities) {
    const std::string base = Base() + "fresh/";
    app::PrepareBaseFolder(base, testing_support::SourceDir() + "/share");
    core::OtherFolder = base + "Altri/";
    EXPECT_EQ(archives::FindMunicipalityFilePath(true), base + "Altri/Cap2014.cap");
    EXPECT_EQ(archives::FindMunicipalityFilePath(false), base + "Altri/Capcf02.cap");
    archives::ResetMunicipalityState();
    archives::MunicipalityName = "Roma";
    archives::MunicipalityPostalCodes = false;
    ASSERT_TRUE(archives::FindMunicipality());
    EXPECT_EQ(archives::MunicipalityCode, "H501 ");
}
