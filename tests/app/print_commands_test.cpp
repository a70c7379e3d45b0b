// "Fatture > Stampa" with the invoice model the installation brings, under the real modal loops and message windows: the print
// window opens on the last invoice with the model the installation brings, its "Modifica" opens the
// model editor, where a bad number is refused with a message and the window stays open until it is
// corrected, and "-> PDF" then writes the invoice with the corrected model.
#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>

#include "core/folders.h"
#include "core/paths.h"
#include "core/ui/window_kit.h"
#include "platform/cp1252.h"
#include "platform/file_find.h"
#include "printing/model_editing.h"
#include "printing/print_model_file.h"
#include "printing/ui/tform_fattst.h"
#include "printing/ui/tform_modpdp.h"
#include "program_fixture.h"

using testing_support::ActiveModalWindow;
using testing_support::ActiveModalWindowOf;
using testing_support::TypeAndConfirm;

namespace {

class PrintCommandsTest : public testing_support::ProgramTest {
protected:
    void TearDown() override {
        core::SetFileDialogHook(nullptr);
        ProgramTest::TearDown();
    }
};

}  // namespace

TEST_F(PrintCommandsTest, PrintWindowEditsTheModelAndWritesThePdf) {
    SaveInvoice(AddClient({{1, "Rossi Mario Srl"}}), {22});
    const std::string modelPath = core::BuildPath(core::SharedDataFolder, "Fattura Def.Pdp");
    ASSERT_TRUE(QFile::copy(QString::fromStdString(testing_support::SourceDir() + "/share/initial/Dati/Archivi/Fattura Def.Pdp"),
                            QString::fromStdString(modelPath)));
    const std::string pdf = Base() + "fattura.pdf";
    core::SetFileDialogHook([&](bool, const std::string&, const std::string&, const std::string&) { return pdf; });
    std::string title, description;
    script.WaitForWindow("TFormFattSt")
        .Do([&] {
            auto* w = ActiveModalWindowOf<printing::TFormFattSt>();
            title = platform::FromQt(w->windowTitle());
            EXPECT_EQ(w->SpinEdit4->value(), 1);
            w->PageControl1->setCurrentIndex(1);  // "Modulo"
            description = platform::FromQt(w->ModuleLabels[0]->text());
            w->Button_Modifica->click();
        })
        .WaitForWindow("TFormModPdP")
        .Do([] {
            auto* e = ActiveModalWindowOf<printing::TFormModPdP>();
            EXPECT_TRUE(TypeAndConfirm(e->Grid(printing::DetailGrid), 2, 3, "1O"));  // a letter O
        })
        .Then([&] { return script.SawMessage("Valore numerico errato (1O)"); })
        .Do([] {
            auto* e = ActiveModalWindowOf<printing::TFormModPdP>();
            ASSERT_NE(e, nullptr);
            e->BitBtn_OK->click();  // refused: the editor stays, on the bad cell
        })
        .Then([&] { return script.SawMessage("Dati numerici errati"); })
        .Do([] {
            auto* e = ActiveModalWindowOf<printing::TFormModPdP>();
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->PageControl1->currentIndex(), 3);
            EXPECT_TRUE(TypeAndConfirm(e->Grid(printing::DetailGrid), 2, 3, "14"));
            e->BitBtn_OK->click();
        })
        .WaitForWindow("TFormFattSt")
        .Do([] {
            auto* w = ActiveModalWindowOf<printing::TFormFattSt>();
            w->BitBtn_Pdf->click();
        })
        .Then([&] { return script.SawMessage("creato"); })
        .Do([] { ActiveModalWindowOf<printing::TFormFattSt>()->BitBtn_Chiudi->click(); });
    RunMenuCommand("&Fatture > Stampa");
    EXPECT_TRUE(script.Finished());
    EXPECT_EQ(title, "Stampa Fattura");
    EXPECT_EQ(description, "Fattura A4 (modello predefinito)");
    printing::PrintModel saved;
    ASSERT_TRUE(printing::ParsePrintModelText(ReadFile(modelPath.substr(Base().size())), saved, false).signatureOk);
    EXPECT_DOUBLE_EQ(saved.DetailSlots[1].x1, 14);
    EXPECT_TRUE(platform::FileExists(pdf));
}
