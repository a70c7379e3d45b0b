// "Clienti > Stampa" through the real windows: the clients chosen in the search window are listed in
// "Stampa Anagrafica", printed as a table to a PDF that shows them, as text, and written to a ";" file
// with one client per row.
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTextEdit>

#include "core/folders.h"
#include "core/last_values.h"
#include "core/paths.h"
#include "core/program_values.h"
#include "platform/text_file.h"
#include "core/system_settings.h"
#include "core/ui/radio_group.h"
#include "core/ui/window_kit.h"
#include "platform/cp1252.h"
#include "printing/ui/tform_anstparametri.h"
#include "printing/ui/tform_anteprimast.h"
#include "printing/ui/tform_antstgrf.h"
#include "printing/ui/tform_stanag.h"
#include "printing/pdf_tools.h"
#include "program_fixture.h"

using testing_support::ActiveModalWindow;
using testing_support::ActiveModalWindowOf;

namespace {


class ArchivePrintTest : public testing_support::ProgramTest {
protected:
    void TearDown() override {
        core::SetFileDialogHook(nullptr);
        ProgramTest::TearDown();
    }
};

}  // namespace

TEST_F(ArchivePrintTest, ClientsPrintToPdfAsTextAndToASemicolonFile) {
    AddClient({{1, "Rossi Mario Srl"}, {4, "Torino"}, {9, "00743110157"}});
    AddClient({{1, "Bianchi Spa"}, {4, "Milano"}, {9, "01234567890"}});
    AddClient({{1, "Verdi; Figli"}, {4, "Roma"}});
    core::ShowPdfAfterCreation = false;
    const std::string pdf = core::BuildPath(core::GetExchangeFolder(), "clienti.pdf");
    const std::string exported = core::BuildPath(core::GetExchangeFolder(), "Clienti.txt");
    core::SetFileDialogHook([&](bool save, const std::string& title, const std::string&, const std::string&) {
        EXPECT_TRUE(save);
        EXPECT_EQ(title, "Nome da dare al documento in Pdf");
        return pdf;
    });
    int listed = 0;
    std::string count, textShown;
    static std::string names, town;  // the titles of the name and town columns
    script.WaitForWindow("FormRicer")
        .Do([] { ClickButton("BitBtnTutto"); })  // "Tutto l'archivio"
        .WaitForWindow("TFormStAnag")
        .Do([&] {
            auto* w = ActiveModalWindowOf<printing::TFormStAnag>();
            listed = w->StringGrid1->rowCount() - 1;
            for (int c = 0; c < w->StringGrid1->columnCount(); ++c) {
                if (core::GridCell(w->StringGrid1, 1, c) == "Rossi Mario Srl") names = core::GridCell(w->StringGrid1, 0, c);
                if (core::GridCell(w->StringGrid1, 1, c) == "Torino") town = core::GridCell(w->StringGrid1, 0, c);
            }
            count = platform::FromQt(w->Label2->text());
            w->CheckBox_Tab->setChecked(true);  // "Stampa Tabellare"
            w->BitBtn1->click();
        })
        .WaitForWindow("TFormAntStGrf")
        .Do([] { ActiveModalWindowOf<printing::TFormAntStGrf>()->BitBtn_Pdf->click(); })
        .Then([&] { return script.SawMessage("clienti.pdf creato"); })
        .Do([] {
            // The next print as text: the window closes and the text print opens.
            ActiveModalWindowOf<printing::TFormAntStGrf>()->RadioGroup_TpSt->Button(0)->click();
        })
        .WaitForWindow("TFormAnteprimaSt")
        .Do([] { ActiveModalWindowOf<printing::TFormAnteprimaSt>()->BitBtn3->click(); })  // "Parametri"
        .WaitForWindow("TFormAnStParametri")
        .Do([] {
            // Among the many fields only the name and the town are printed as text.
            auto* p = ActiveModalWindowOf<printing::TFormAnStParametri>();
            p->Button2->click();
            for (int i = 0; i < p->CheckListBox1->count(); ++i) {
                const std::string title = platform::FromQt(p->CheckListBox1->item(i)->text());
                if (i == 0 || title == names || title == town) p->CheckListBox1->item(i)->setCheckState(Qt::Checked);
            }
            p->BitBtn1->click();
        })
        .WaitForWindow("TFormAnteprimaSt")
        .Do([&] {
            auto* t = ActiveModalWindowOf<printing::TFormAnteprimaSt>();
            textShown = platform::FromQt(t->Editor->toPlainText());
            t->BitBtn2->click();
        })
        .WaitForWindow("TFormStAnag")
        .Do([] {
            auto* w = ActiveModalWindowOf<printing::TFormStAnag>();
            EXPECT_FALSE(w->CheckBox_Tab->isChecked());
            w->Edit1->setText("Clienti.txt");
            w->RadioGroup3->SetItemIndex(3);  // "; punto e virgola"
            w->CheckBox2->setChecked(false);  // no names row
            w->BitBtn_File->click();
        })
        .Then([&] { return script.SawMessage("Stampa su file terminata"); })
        .Do([] { ClickButton("BitBtn2"); });  // "Fine"
    RunMenuCommand("&Clienti > Stampa");
    EXPECT_TRUE(script.Finished());
    EXPECT_EQ(listed, 3);
    EXPECT_EQ(count, "N. elementi 3");

    const std::string text = testing_support::PdfText(pdf, 0, true);
    for (const char* client : {"Rossi Mario Srl", "Bianchi Spa", "Verdi; Figli", "Torino", "00743110157"})
        EXPECT_NE(text.find(client), std::string::npos) << client << "\n" << text;
    EXPECT_NE(text.find("Anagrafica Clienti"), std::string::npos) << text;
    EXPECT_NE(textShown.find("Bianchi Spa"), std::string::npos) << textShown;

    // One client per row; the ";" inside a name becomes a blank so the columns stay in place.
    std::vector<std::string> rows;
    ASSERT_TRUE(platform::ReadTextLines(exported, rows)) << exported;
    ASSERT_EQ(rows.size(), 3u);
    for (const std::string& row : rows) EXPECT_EQ(std::count(row.begin(), row.end(), ';'), std::count(rows[0].begin(), rows[0].end(), ';'));
    EXPECT_EQ(rows[0].rfind("1;Rossi Mario Srl;", 0), 0u) << rows[0];
    EXPECT_NE(rows[2].find(";Verdi  Figli;"), std::string::npos) << rows[2];
    // The kind chosen last and the columns stay for the next print of the clients.
    EXPECT_FALSE(core::ArchivePrintTabular);
}
