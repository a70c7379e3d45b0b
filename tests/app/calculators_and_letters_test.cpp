// The calculators from the main menu and the letter writer on a client of a new installation, under
// their real modal loops: the windows open each other, the program's message windows ask, and the
// tape and the templates end up on disk.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>

#include "admin/calculator.h"
#include "admin/letters.h"
#include "admin/ui/admin_entries.h"
#include "admin/ui/tform_calc.h"
#include "admin/ui/tform_editor.h"
#include "admin/ui/tform_writedoc.h"
#include "archives/predefined_fields.h"
#include "core/folders.h"
#include "core/paths.h"
#include "core/rtf.h"
#include "platform/cp1252.h"
#include "platform/text_file.h"
#include "program_fixture.h"

namespace {

using testing_support::ActiveModalWindow;
using testing_support::ActiveModalWindowOf;

// Adds no members to ProgramTest; both tests queue a script of window steps and then run the code
// that opens the first modal window.
class CalculatorsAndLettersTest : public testing_support::ProgramTest {
protected:
};

TEST_F(CalculatorsAndLettersTest, CalculatorFromTheMainMenuOpensTheOtherCalculatorsAndKeepsItsTape) {
    // Each step runs once its named window is the active modal one: calculator, date calculator,
    // calculator again, interest calculator, calculator again, then BitBtn3 closes it.
    script.WaitForWindow("TFormCalc")
        .Do([] {
            auto* calc = ActiveModalWindowOf<admin::TFormCalc>();
            // Opened from the main menu, the calculator is expected to show no BitBtn2.
            EXPECT_TRUE(calc->BitBtn2->isHidden());
            calc->ComboBox1->setEditText("7*6");
            // Return evaluates the expression typed in the combo box: 7*6 puts 42 in Edit2, and
            // that one calculation is what the tape is later checked for.
            testing_support::PressKey(calc->ComboBox1, Qt::Key_Return);
            EXPECT_EQ(platform::FromQt(calc->Edit2->text()), "42");
            calc->JvXPButton1->click();  // "Date"
        })
        .WaitForWindow("TFormCalcDate")
        .Do([] { ClickButton("BitBtn1n"); })
        .WaitForWindow("TFormCalc")
        .Do([] { ActiveModalWindowOf<admin::TFormCalc>()->JvXPButton4->click(); })  // "Interessi"
        .WaitForWindow("TFormCalcIn")
        .Do([] { ClickButton("BitBtn2"); })
        .WaitForWindow("TFormCalc")
        .Do([] { ClickButton("BitBtn3"); });
    // The call blocks in the calculator's modal loop, and the scripted steps run inside it.
    RunMenuCommand("&Utilit\xE0 > Calcolatrice");
    EXPECT_TRUE(script.Finished());
    std::vector<std::string> tape;
    // The tape holds exactly one line, so the trips through the date and interest windows leave
    // nothing on it.
    ASSERT_TRUE(platform::ReadTextLines(admin::CalculatorTapePath(), tape));
    EXPECT_EQ(tape, std::vector<std::string>{"7*6=42"});
}

TEST_F(CalculatorsAndLettersTest, LetterForAClientFromItsTemplateAndTheTemplateEdited) {
    AddClient({{1, "Rossi Mario Srl"}});
    archives::RecArchivio& clients = *archives::ClientsArchive;
    clients.PElemtr = clients.PE;
    const int field = archives::MapPredefinedField(clients, 1);
    ASSERT_GT(field, 0);
    // The merge key comes from 200 plus the field index and the field's name, so the template
    // holds a placeholder that the preview replaces with "Rossi Mario Srl".
    const std::string key = admin::MergeKeyText(200 + field, clients.DatiCampi[size_t(field)].NomeCampo);
    // A minimal template: one block with one paragraph holding one run.
    core::RtfDocument templateText;
    templateText.blocks.resize(1);
    templateText.blocks[0].paragraph.runs.resize(1);
    templateText.blocks[0].paragraph.runs[0].text = "Spett.le " + key;
    const std::string path = core::BuildPath(core::ArchivesFolder, "Sollecito.mlc");
    ASSERT_TRUE(core::SaveRtfFile(path, templateText));

    std::string merged;
    script.WaitForWindow("TFormWriteDoc")
        .Do([] {
            auto* w = ActiveModalWindowOf<admin::TFormWriteDoc>();
            // The list offers two entries, and row 1 is selected before asking for the preview.
            ASSERT_EQ(w->ListBox1->count(), 2);
            w->ListBox1->setCurrentRow(1);
            w->BitBtn2->click();  // "Anteprima di Stampa"
        })
        .WaitForWindow("TEditorMainForm")
        .Do([&] {
            auto* editor = ActiveModalWindowOf<admin::TEditorMainForm>();
            // The text is read before the edit, so it is the untouched merge result.
            merged = platform::FromQt(editor->Editor->toPlainText());
            // The added "!" marks the document as changed, so closing it brings up the first save
            // prompt.
            editor->Editor->insertPlainText("!");
            editor->close();  // a merged letter with changes: "Salvare le modifiche", "No"
        })
        .WaitForWindow("TFormWriteDoc")
        .Do([] { ActiveModalWindowOf<admin::TFormWriteDoc>()->BitBtn1->click(); })  // "Modifica Modello"
        .WaitForWindow("TEditorMainForm")
        .Do([] {
            auto* editor = ActiveModalWindowOf<admin::TEditorMainForm>();
            editor->Editor->moveCursor(QTextCursor::End);
            editor->Editor->insertPlainText(" grazie");
            editor->close();  // a template with changes: "Salvare le modifiche di ...?", "No"
        })
        .WaitForWindow("TFormWriteDoc")
        .Do([] { ClickButton("BitBtn3"); });
    // Answers are given to the message windows in the order they appear, so both save prompts get
    // "No".
    script.Answers() = {core::AnswerNo, core::AnswerNo};
    script.Start();
    // ShowLetterTemplates returns false after the window is closed with BitBtn3.
    EXPECT_FALSE(admin::ShowLetterTemplates(clients));
    EXPECT_TRUE(script.Finished());
    EXPECT_EQ(merged, "Spett.le Rossi Mario Srl");
    EXPECT_TRUE(script.SawMessage("Salvare le modifiche di " + path + "?"));
    // Both prompts share the prefix, and only the template prompt names the file path.
    EXPECT_EQ(script.CountMessages("Salvare le modifiche"), 2);
    core::RtfDocument kept;
    ASSERT_TRUE(core::LoadRtfFile(path, kept));
    // Because the template prompt was answered "No", " grazie" never reached the file.
    EXPECT_EQ(kept.PlainText(), "Spett.le " + key);
}

}  // namespace
