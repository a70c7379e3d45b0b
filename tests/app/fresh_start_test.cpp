// A new installation starts with the four standard archives loaded and empty, asking nothing.
#include <gtest/gtest.h>

#include "app/startup.h"
#include "archives/archive_model.h"
#include "archives/municipalities.h"
#include "core/folders.h"
#include "core/installation.h"
#include "core/param_files.h"
#include "documents/current_document.h"
#include "documents/type_parameters.h"
#include "platform/whole_file.h"
#include "printing/render_state.h"
#include "printing/renderer.h"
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

// What processes killed in the middle of a save left in the archive folder (temporary files, the files of
// a layout change stopped before its marker) is gone after the next start, which loads the archives whole.
TEST_F(FreshStartTest, AStartRemovesWhatKilledSavesLeftInTheArchiveFolder) {
    app::SetInstallation(testing_support::SourceDir() + "/share", Base());
    app::SetProgramFolders();
    app::InitProgramFolders();
    ASSERT_FALSE(app::QuitRequested);
    app::CloseProgramData();
    const std::vector<std::string> leftovers = {"Dati/Archivi/CLIENTI.A1R.k3j9x0qa.tmp~",
                                                "Dati/Archivi/tbSysMul.dat.a0b1c2d3.tmp~",
                                                "Dati/Archivi/CLIENTI.A1K.nuovo", "Dati/Archivi/CLIENTI.A1R.nuovo"};
    for (const std::string& name : leftovers) WriteFile(name, "x");
    messages.Clear();
    app::InitProgramFolders();
    ASSERT_FALSE(app::QuitRequested);
    for (const std::string& name : leftovers) EXPECT_FALSE(Exists(name)) << name;
    EXPECT_GT(archives::ClientsArchive->Arita, 10);
    for (const auto& entry : messages.shown) EXPECT_NE(entry.kind, "ask") << entry.text;
}

// A fresh base folder gets the municipalities files from the installation's initial data, where the
// look-up reads them.
TEST_F(FreshStartTest, FreshBaseFolderReceivesTheMunicipalities) {
    const std::string base = Base() + "fresh/";
    core::PrepareBaseFolder(base, testing_support::SourceDir() + "/share");
    core::OtherFolder = base + "Altri/";
    EXPECT_EQ(archives::FindMunicipalityFilePath(true), base + "Altri/Cap2014.cap");
    EXPECT_EQ(archives::FindMunicipalityFilePath(false), base + "Altri/Capcf02.cap");
    archives::ResetMunicipalityState();
    archives::MunicipalityName = "Roma";
    archives::MunicipalityPostalCodes = false;
    ASSERT_TRUE(archives::FindMunicipality());
    EXPECT_EQ(archives::MunicipalityCode, "H501 ");
}

// The installation brings a print model for each kind of document: a new folder previews and writes the
// PDF of an invoice with the model its parameters name.
TEST_F(FreshStartTest, NewFolderPrintsAnInvoiceWithItsDefaultModel) {
    const std::string base = Base() + "Nuova/";
    core::PrepareBaseFolder(base, testing_support::SourceDir() + "/share");
    app::SetInstallation(testing_support::SourceDir() + "/share", base);
    app::SetProgramFolders();
    app::InitProgramFolders();
    ASSERT_FALSE(app::QuitRequested);
    documents::CurrentDocumentType = 1;
    documents::CurrentDocumentYear = 2018;
    documents::SetCurrentSeries(0);
    documents::LoadCurrentDocParams();
    ASSERT_EQ(documents::PrintModelFile1, "Fattura Def");
    documents::ResetDocumentHeader();
    documents::CurrentDocumentHeader.REC.NUM_FATT = 1;
    documents::CurrentDocumentHeader.REC.DestFattNom1 = "Cliente";
    documents::Rec_DettFatt2v line;
    line.DSCR = "Prima riga";
    line.QTA1 = 1;
    documents::AppendNewDocumentLine(line);
    messages.Clear();
    EXPECT_TRUE(printing::PrintDocumentWithModel(documents::PrintModelFile1, true, false, true));
    EXPECT_FALSE(printing::PageBitmap.isNull());
    printing::PdfOutputFileName = base + "fattura.pdf";
    EXPECT_TRUE(printing::PrintDocumentWithModel(documents::PrintModelFile1, false, true, true));
    EXPECT_TRUE(messages.shown.empty()) << messages.shown.front().text;
    EXPECT_TRUE(Exists("Nuova/fattura.pdf"));
    documents::FreeDocumentLines();
    printing::ResetRenderState();
}

// An installation of an earlier version: at the start its invoice model, which the user never changed, becomes
// the one this version installs, while the order model the user edited stays as the user left it.
TEST_F(FreshStartTest, AStartBringsTheModelsTheUserNeverChangedUpToDate) {
    const std::string share = testing_support::SourceDir() + "/share";
    const std::string base = Base() + "Vecchia/";
    core::PrepareBaseFolder(base, share);
    const std::string earlier = testing_support::SourceDir() + "/tests/fixtures/print_models/Fattura Def.Pdp";
    std::string invoice, order;
    ASSERT_TRUE(platform::ReadWholeFile(earlier, 1 << 20, invoice).Ok());
    WriteFile("Vecchia/Dati/Archivi/Fattura Def.Pdp", invoice);
    order = ReadFile("Vecchia/Dati/Archivi/Ordine Def.Pdp");
    ASSERT_NE(order.find("Ordine A4"), std::string::npos);
    order.replace(order.find("Ordine A4"), 9, "Ordine mio");
    WriteFile("Vecchia/Dati/Archivi/Ordine Def.Pdp", order);
    app::SetInstallation(share, base);
    app::SetProgramFolders();
    app::InitProgramFolders();
    ASSERT_FALSE(app::QuitRequested);
    std::string today;
    ASSERT_TRUE(platform::ReadWholeFile(share + "/initial/Dati/Archivi/Fattura Def.Pdp", 1 << 20, today).Ok());
    EXPECT_TRUE(ReadFile("Vecchia/Dati/Archivi/Fattura Def.Pdp") == today);
    EXPECT_TRUE(ReadFile("Vecchia/Dati/Archivi/Ordine Def.Pdp") == order);
}

#include <QDirIterator>
#include <map>
#include <sys/wait.h>

#include "platform/file_result.h"
#include "support/fault_hooks.h"

// The first start killed at each step of copying the initial data: the next start sees no installation
// yet and copies it again, ending with the same files as a first start that was never stopped (before,
// a start killed after "Dati" was made left the later files missing for good).
TEST_F(FreshStartTest, AFirstStartKilledAtAnyStepIsCompletedByTheNextOne) {
    const std::string share = testing_support::SourceDir() + "/share";
    const auto filesOf = [](const std::string& folder) {
        std::map<QString, QByteArray> files;
        const QDir root(QString::fromStdString(folder));
        QDirIterator it(root.absolutePath(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (file.fileName().endsWith('~') || !file.open(QIODevice::ReadOnly)) continue;
            files[root.relativeFilePath(file.fileName())] = file.readAll();
        }
        return files;
    };
    const std::string whole = Base() + "Intera/";
    const int steps = testing_support::CountWriteSteps([&] { core::PrepareBaseFolder(whole, share); });
    const std::map<QString, QByteArray> expected = filesOf(whole);
    ASSERT_GE(expected.size(), 10u);
    ASSERT_TRUE(expected.count("Dati/Archivi/CLIENTI.A1R")) << "the initial archives are under Dati";
    for (int k = 1; k <= steps; ++k) {
        SCOPED_TRACE("killed at step " + std::to_string(k));
        const std::string base = Base() + "Uccisa" + std::to_string(k) + "/";
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            platform::SetFileFaultHook(testing_support::KillingFaultHook(k, true, true));
            core::PrepareBaseFolder(base, share);
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        platform::SetFileFaultHook(testing_support::SkippingSyncsHook());
        core::PrepareBaseFolder(base, share);
        platform::SetFileFaultHook({});
        EXPECT_TRUE(filesOf(base) == expected);
    }
}
