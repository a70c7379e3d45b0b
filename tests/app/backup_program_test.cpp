// The backup and restore windows of the whole program, driven from the main menu under their real modal
// loops: the manual backup with the window's defaults on a fresh base folder, and a failure that keeps
// the window open for another try.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QPushButton>

#include "admin/backup.h"
#include "admin/ui/tform_savper.h"
#include "core/folders.h"
#include "platform/cp1252.h"
#include "program_fixture.h"

namespace {

using testing_support::ActiveModalWindowOf;

class BackupProgramTest : public testing_support::ProgramTest {
protected:
    // Every path under the base folder, relative to it.
    std::vector<std::string> AllPaths() const {
        std::vector<std::string> paths;
        const QDir root(QString::fromStdString(Base()));
        QDirIterator it(root.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) paths.push_back(root.relativeFilePath(it.next()).toStdString());
        return paths;
    }
};

}  // namespace

// "Salva" with the window as it opens writes the set into the exchange folder "Scambio" of the base
// folder, made when missing. A folder that cannot be made is reported and the window stays open, so the
// user can try again.
TEST_F(BackupProgramTest, DefaultSaveGoesIntoTheExchangeFolderAndAFailureKeepsTheWindowOpen) {
    WriteFile("Scambio", "un file al posto della cartella");
    bool reopened = false;
    script.WaitForWindow("TFormSavPer")
        .Do([] { ClickButton("BitBtnSalva"); })
        .WaitForWindow("TFormSavPer")
        .Do([this, &reopened] {
            auto* w = ActiveModalWindowOf<admin::TFormSavPer>();
            reopened = w && w->BitBtnSalva->isEnabled();
            ASSERT_TRUE(QFile::remove(QString::fromStdString(Base() + "Scambio")));
            ClickButton("BitBtnSalva");
        });
    RunMenuCommand("&Utilit\xE0 > &Salvataggio Dati");
    EXPECT_TRUE(script.Finished());
    EXPECT_TRUE(reopened);
    EXPECT_TRUE(script.SawMessage("Non si riesce a salvare su: " + Base() + "Scambio"));
    EXPECT_TRUE(script.SawMessage("Salvataggio Dati terminato"));
    EXPECT_EQ(admin::DefaultExchangeFolder(), Base() + "Scambio/");
    EXPECT_TRUE(Exists("Scambio/0-Data.txt"));
    EXPECT_TRUE(Exists("Scambio/CLIENTI.A1K"));
    for (const std::string& path : AllPaths()) EXPECT_EQ(path.find("Ostrel"), std::string::npos) << path;
}
