/*
 * Checks the sales-invoice parameters window from start to finish. SetSysFatTestDriver hands the
 * open TFormSysFat to a lambda that acts as the user, and what the lambda returns decides whether
 * EditDocumentParams reports a save. SetUp writes a parameters file for document type 1 with many
 * values far from their defaults, and it snapshots that file's lines and the per-user file.
 * ChangedLines then compares the rewritten file with that snapshot, so each test can state exactly
 * which lines a control writes. Further tests cover the information pane, a bad number, the mail
 * text file and a user without rights.
 */
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextBrowser>
#include <QTextEdit>

#include "archives/archive_model.h"
#include "core/folders.h"
#include "core/paths.h"
#include "core/ui/window_kit.h"
#include "core/users.h"
#include "documents/current_document.h"
#include "documents/type_parameters.h"
#include "documents/ui/tform_sysfat.h"
#include "documents/ui/tform_sysfat_entry.h"
#include "platform/cp1252.h"
#include "platform/file_find.h"
#include "platform/text_file.h"
#include "support/test_support.h"
#include "support/info_pages.h"

using namespace documents;

namespace {

// Holds the clients archive that the global ClientsArchive points at for the whole test. TearDown
// sets the pointer back to null before this member is destroyed.
class SysFatWindowTest : public testing_support::BaseFolderTest {
protected:
    void SetUp() override {
        BaseFolderTest::SetUp();
        // The current document is reset, then set to type 1 for 2018, so GetDocParamsPath(1) names
        // the file that the window reads and rewrites.
        ResetCurrentDocument();
        CurrentDocumentType = 1;
        CurrentDocumentYear = 2018;
        ResetDocParams();
        clients.NUMARCH = 1;
        archives::ClientsArchive = &clients;
        // The shared data folder must exist before the parameters file can be written into it.
        platform::MakeFolder(core::ResolveFolder(core::SharedDataFolder));
        path = GetDocParamsPath(1);
        // A file whose unshown parameters are far from their zero values.
        ReadDocParamsFile(path);
        StampDutyEnabled = true;
        StampDutyAmount = 2;
        StampDutyKeyword = "BOLLO";
        ChargeMode = 2;
        DocParam126 = 7;
        LotLabel = "Partita";
        PriceListMode = 1;
        DocParamText148 = "##";
        QuantityBrackets[2] = 50;
        DocParam207 = true;
        ShowFirstPageOnModify = true;
        ASSERT_TRUE(WriteDocParamsFile(path));
        ASSERT_TRUE(platform::ReadTextLines(path, before));
        // The snapshot must hold exactly DocParamsLineCount lines, so that positions in
        // ChangedLines match the file's layout.
        ASSERT_EQ(before.size(), static_cast<size_t>(DocParamsLineCount));
        // The per-user file is snapshotted too, to show that OK leaves it untouched.
        ASSERT_TRUE(platform::ReadTextLines(core::BuildPerUserFileName(path), userBefore));
    }
    void TearDown() override {
        SetSysFatTestDriver(nullptr);
        archives::ClientsArchive = nullptr;
        ResetCurrentDocument();
        ResetDocParams();
        BaseFolderTest::TearDown();
    }
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        // A failed read fails the test through EXPECT, but whatever was read is still returned.
        EXPECT_TRUE(platform::ReadTextLines(path, lines));
        return lines;
    }
    // Line numbers (1-based) whose text differs from the file before the window.
    std::vector<int> ChangedLines() const {
        const std::vector<std::string> after = Lines();
        std::vector<int> changed;
        for (size_t i = 0; i < std::max(before.size(), after.size()); ++i) {
            if (i >= before.size() || i >= after.size() || before[i] != after[i]) changed.push_back(int(i) + 1);
        }
        return changed;
    }
    archives::RecArchivio clients;
    std::string path;
    std::vector<std::string> before, userBefore;
};

}  // namespace

// The copies spin starts at 1 and is set to 3. Only the 113th line of the file, index 112, may
// change.
TEST_F(SysFatWindowTest, OkWritesTheChangedValueAndEverythingElseAsItWasRead) {
    SetSysFatTestDriver([](TFormSysFat& w) {
        EXPECT_EQ(w.windowTitle(), "Parametri Fatture di Vendita");
        EXPECT_EQ(w.PageControl1->tabText(w.PageControl1->currentIndex()), "Stampa");
        EXPECT_TRUE(w.findChild<QPushButton*>("Button_Importa")->isHidden());  // a single series
        auto* copies = w.findChild<QSpinBox*>("SpinEdit1");
        EXPECT_EQ(copies->value(), 1);
        copies->setValue(3);
        w.findChild<QPushButton*>("BitBtn_OK")->click();
        // Returns the dialog result after OK, so a refused save would make EditDocumentParams
        // return false.
        return w.result();
    });
    EXPECT_TRUE(EditDocumentParams(1));
    EXPECT_EQ(ChangedLines(), std::vector<int>{113});
    EXPECT_EQ(Lines()[112], "3");
    std::vector<std::string> userAfter;
    ASSERT_TRUE(platform::ReadTextLines(core::BuildPerUserFileName(path), userAfter));
    EXPECT_EQ(userAfter, userBefore);
    // The parameters were read again from the file.
    EXPECT_EQ(PrintCopies, 3);
    EXPECT_TRUE(StampDutyEnabled);
    EXPECT_EQ(ChargeMode, 2);
}

// The window has an information pane beside its pages: the page of the tab shown, then that of the
// control under the mouse; every page it asks for is one the program ships.
TEST_F(SysFatWindowTest, TheInformationPaneShowsThePageOfTheTabAndOfTheControlUnderTheMouse) {
    // Points the program folder at the pages shipped in the source tree. It is cleared afterwards
    // because the folder setting is process-wide.
    core::ProgramFolder = testing_support::SourceDir() + "/share/";
    // Records every help page requested. Missing lists the ones not found, so an empty string
    // means each page exists.
    testing_support::HelpPageRecorder pages;
    QString opened, mail, withholding;
    SetSysFatTestDriver([&](TFormSysFat& w) {
        w.show();
        opened = w.RichEdit1->toPlainText();  // "Stampa" is the tab shown first
        // Tab 3 holds the mail settings, whose page starts with "Email".
        w.PageControl1->setCurrentIndex(3);
        mail = w.RichEdit1->toPlainText();
        // Simulates the mouse entering CheckBox10 and returns the pane's text at that moment.
        withholding = testing_support::PaneTextOnEntering(w.CheckBox10, w.RichEdit1);
        testing_support::WalkInfoPanes(w);
        // Rejected, so nothing is saved and EditDocumentParams returns false.
        return int(QDialog::Rejected);
    });
    EXPECT_FALSE(EditDocumentParams(1));
    core::ProgramFolder.clear();
    EXPECT_TRUE(opened.startsWith("Stampa")) << opened.toStdString();
    EXPECT_TRUE(mail.startsWith("Email")) << mail.toStdString();
    EXPECT_TRUE(withholding.startsWith("Ritenuta d'acconto")) << withholding.toStdString();
    // At least ten distinct pages of this window must have been requested during the walk.
    EXPECT_GE(testing_support::CountPagesOf(pages, "FormSysFat"), 10);
    EXPECT_EQ(pages.Missing(), "");
}

// A plain OK must reproduce every line, which shows that reading and writing the file lose
// nothing.
TEST_F(SysFatWindowTest, UnchangedWindowRewritesTheFileIdentically) {
    SetSysFatTestDriver([](TFormSysFat& w) {
        w.findChild<QPushButton*>("BitBtn_OK")->click();
        return w.result();
    });
    EXPECT_TRUE(EditDocumentParams(1));
    EXPECT_TRUE(ChangedLines().empty());
}

TEST_F(SysFatWindowTest, QuestionGridAndFlagsReachTheirLines) {
    SetSysFatTestDriver([](TFormSysFat& w) {
        auto* grid = w.findChild<QTableWidget*>("StringGrid1");
        // Row 2 is question 2; columns 1, 3 and 4 hold its label, its field and its warning flag.
        core::SetGridCell(grid, 2, 1, "Agente");
        core::SetGridCell(grid, 2, 3, "12");
        core::SetGridCell(grid, 2, 4, "S");
        // Unticking the gap check stores "1" on its line, because the flag is inverted.
        w.findChild<QCheckBox*>("CheckBox_Buchi")->setChecked(false);
        w.findChild<QPushButton*>("BitBtn_OK")->click();
        return w.result();
    });
    EXPECT_TRUE(EditDocumentParams(1));
    // Question 2: label line 9, field line 11; its warning flag line 173; the gap check (inverted) 211.
    EXPECT_EQ(ChangedLines(), (std::vector<int>{9, 11, 173, 211}));
    const auto lines = Lines();
    EXPECT_EQ(lines[8], "Agente");
    EXPECT_EQ(lines[10], "12");
    EXPECT_EQ(lines[172], "1");
    EXPECT_EQ(lines[210], "1");
}

TEST_F(SysFatWindowTest, BadNumberKeepsTheWindowOpenAndCancelWritesNothing) {
    int okClicks = 0;
    SetSysFatTestDriver([&](TFormSysFat& w) {
        // A non-numeric text makes OK refuse. The result then stays below Accepted and the window
        // remains open for the Cancel that follows.
        w.findChild<QLineEdit*>("Edit5")->setText("dodici");
        w.findChild<QPushButton*>("BitBtn_OK")->click();
        okClicks += w.result() == QDialog::Accepted ? 1 : 0;
        EXPECT_TRUE(messages.Contains("Dati numerici errati"));
        w.findChild<QPushButton*>("BitBtn_Annulla")->click();
        return w.result();
    });
    EXPECT_FALSE(EditDocumentParams(1));
    EXPECT_EQ(okClicks, 0);
    EXPECT_TRUE(ChangedLines().empty());
}

TEST_F(SysFatWindowTest, MailTextKeepsItsRichTextSourceUnlessTheBodyChanges) {
    // The mail text lives in its own file, written here with an RTF body. Unless the body changes,
    // the window must write back the RTF source as read, not its plain-text rendering.
    const std::string mailPath = GetDocMailTextPath();
    const std::string rtf = "{\\rtf1\\ansi {\\fonttbl{\\f0 Arial;}}\\f0 Gentile Cliente,\\par saluti\\par }";
    ASSERT_TRUE(WriteMailTextFile(mailPath, "Invio fattura", "amm@esempio.it", rtf, false, true, ""));
    std::vector<std::string> mailBefore;
    ASSERT_TRUE(platform::ReadTextLines(mailPath, mailBefore));
    SetSysFatTestDriver([](TFormSysFat& w) {
        EXPECT_EQ(w.findChild<QLineEdit*>("Edit_Oggetto")->text(), "Invio fattura");
        EXPECT_TRUE(w.findChild<QCheckBox*>("CheckBox_Cc")->isChecked());
        EXPECT_TRUE(w.findChild<QTextEdit*>("RichEdit_Email")->toPlainText().startsWith("Gentile Cliente,"));
        auto* ccn = w.findChild<QLineEdit*>("Edit_Ccn");
        ccn->setText("co");
        // setText does not emit textEdited, so the signal is sent by hand to act as typing.
        emit ccn->textEdited("co");  // typing ticks the box
        EXPECT_TRUE(w.findChild<QCheckBox*>("CheckBox_Ccn")->isChecked());
        w.findChild<QPushButton*>("BitBtn_OK")->click();
        return w.result();
    });
    EXPECT_TRUE(EditDocumentParams(1));
    std::vector<std::string> mailAfter;
    ASSERT_TRUE(platform::ReadTextLines(mailPath, mailAfter));
    ASSERT_EQ(mailAfter.size(), mailBefore.size());
    for (size_t i = 0; i < mailAfter.size(); ++i) {
        if (i == 3 || i == 4) continue;  // the Ccn flag and address
        EXPECT_EQ(mailAfter[i], mailBefore[i]) << i;
    }
    // The Ccn flag becomes "1" and its address "co". Every other line, the RTF body included, is
    // compared unchanged above.
    EXPECT_EQ(mailAfter[3], "1");
    EXPECT_EQ(mailAfter[4], "co");
    // Mail options must not touch the parameters file.
    EXPECT_TRUE(ChangedLines().empty());
}

TEST_F(SysFatWindowTest, WithoutTheParametersRightNothingOpens) {
    bool opened = false;
    SetSysFatTestDriver([&](TFormSysFat& w) {
        opened = true;
        return w.result();
    });
    // With access control on and no session user there are no rights, so the window is never built
    // and the driver never runs.
    core::AccessControlEnabled = true;
    core::SessionUserName.clear();
    const bool saved = EditDocumentParams(1);
    // The flag is process-wide, so it is switched off again right after the call.
    core::AccessControlEnabled = false;
    EXPECT_FALSE(saved);
    EXPECT_FALSE(opened);
}
