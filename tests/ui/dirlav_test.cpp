#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/folders.h"
#include "core/param_files.h"
#include "core/system_settings.h"
#include "platform/file_result.h"
#include "core/ui/tform_dirlav.h"
#include "platform/cp1252.h"
#include "support/test_support.h"

using namespace core;

class DirLavTest : public testing_support::BaseFolderTest {
protected:
    void TearDown() override {
        SetDirLavTestDriver(nullptr);
        BaseFolderTest::TearDown();
    }
};

TEST_F(DirLavTest, DefaultButtonAndConfirmationSetTheWorkingFolders) {
    WriteFile("Dati/Archivi/Xml/.keep", "");
    SetDirLavTestDriver([](TFormDirLav& w) {
        EXPECT_EQ(w.windowTitle(), "Cartella di Lavoro");
        EXPECT_TRUE(w.Label1->text().startsWith("Cartella corrente: "));
        EXPECT_EQ(w.Edit1->text(), "/somewhere/else");
        w.findChild<QPushButton*>("BitBtnDefault")->click();
        EXPECT_EQ(w.Edit1->text(), ".Archivi");
        return int(QDialog::Accepted);
    });
    EXPECT_TRUE(EditWorkingFolder("/somewhere/else"));
    EXPECT_EQ(ServerFolder, ".Archivi");
    EXPECT_EQ(EInvoiceFolder, ".Archivi/Xml");
    // No "Pdf" or "DocPdf" folder: they fall back to the company folder itself.
    EXPECT_EQ(ExchangeFolder, ".Archivi/");
    EXPECT_TRUE(Exists("Dati/3Dir_Sys.dat"));
}

TEST_F(DirLavTest, CancelChangesNothing) {
    SetWorkingFolders(".Prima", ".Prima", ".Prima/DocPdf", ".Prima/Pdf", ".Prima/Xml");
    SetDirLavTestDriver([](TFormDirLav& w) {
        w.Edit1->setText("/altrove");
        return int(QDialog::Rejected);
    });
    EXPECT_FALSE(EditWorkingFolder(".Prima"));
    EXPECT_EQ(ServerFolder, ".Prima");
    EXPECT_FALSE(Exists("Dati/3Dir_Sys.dat"));
}

// A folder the settings file cannot keep is told once, with the file and the cause, and not used: the
// program goes on with the folders the disk holds, and so does the next start.
TEST_F(DirLavTest, AFolderThatCannotBeSavedIsToldAndNotUsed) {
    ASSERT_TRUE(SaveSystemSettings());
    const std::string before = ServerFolder;
    SetDirLavTestDriver([](TFormDirLav& w) {
        w.Edit1->setText(".Altrove");
        return int(QDialog::Accepted);
    });
    platform::SetFileFaultHook([](const platform::FileFaultPoint& p) {
        return p.step == platform::FileStep::Write ? platform::FileFault::NoSpace : platform::FileFault::None;
    });
    messages.Clear();
    EXPECT_FALSE(EditWorkingFolder(before));
    platform::SetFileFaultHook({});
    EXPECT_EQ(ServerFolder, before);
    EXPECT_TRUE(messages.Contains("Impostazioni non salvate"));
    EXPECT_TRUE(messages.Contains("disco pieno"));
    EXPECT_EQ(messages.shown.size(), 1u);
    LoadSystemSettings("");
    EXPECT_EQ(ServerFolder, before);
}
