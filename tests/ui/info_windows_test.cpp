/*
 * Tests the information windows: the help page each document kind maps to, the information window
 * and the RTF viewer, the about box, and the colours and placement that windows take. The fixture
 * records shell requests instead of running them and resets the information-document settings
 * before each test. Each test queues a WhenShown handler before the call that opens a modal
 * window. The handler checks and drives the window while that call runs, and the test checks
 * files, flags and shell requests once the call returns.
 */
#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>
#include <functional>

#include "core/company_data.h"
#include "core/folders.h"
#include "core/info_documents.h"
#include "core/paths.h"
#include "core/program_values.h"
#include "core/rtf.h"
#include "core/system_settings.h"
#include "core/ui/info_windows.h"
#include "core/ui/message_windows.h"
#include "core/ui/text_viewer.h"
#include "core/ui/tform_dirlav.h"
#include "core/ui/window_kit.h"
#include "core/window_globals.h"
#include "platform/file_find.h"
#include "platform/shell.h"
#include "platform/text_file.h"
#include "support/modal_script.h"
#include "support/test_support.h"

using namespace core;

using testing_support::WhenShown;

namespace {
// Fails (and closes it) when any modal window opens: for calls that must not show one.
void NoWindowExpected() {
    // A zero-delay timer fires on the next event-loop turn, which is inside the modal loop of the
    // call that follows. Closing the window keeps a wrong window from blocking the test forever.
    QTimer::singleShot(0, [] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            ADD_FAILURE() << "unexpected window " << w->objectName().toStdString();
            w->close();
        }
    });
}

// Builds a document of one block, one paragraph and one run; halfPoints sets the run's size, so 20
// gives a 10-point font in the viewer, as the zoom test shows.
RtfDocument OnePage(const std::string& text, int halfPoints) {
    RtfDocument doc;
    RtfBlock block;
    RtfRun run;
    run.text = text;
    run.format.halfPoints = halfPoints;
    block.paragraph.runs.push_back(run);
    doc.blocks.push_back(block);
    return doc;
}
}  // namespace

// Shell requests are redirected into the shell vector, so link and button clicks can be counted
// and checked without opening anything.
class InfoWindowsTest : public testing_support::BaseFolderTest {
protected:
    void SetUp() override {
        BaseFolderTest::SetUp();
        platform::SetShellTestRecorder(&shell);
        ResetInfoDocumentSettings();
    }
    void TearDown() override {
        // The recorder is detached before the base teardown, so no later code writes into this
        // destroyed fixture's vector.
        platform::SetShellTestRecorder(nullptr);
        BaseFolderTest::TearDown();
    }
    // Requests arrive in the order they were made, so tests index them by click order.
    std::vector<platform::ShellRequest> shell;
};

// Kinds 0, 1 and 6 share InfoX_Voci.rtf, so more than one kind can map to the same page.
TEST_F(InfoWindowsTest, InfoDocumentPathsByKind) {
    const std::string help = ProgramFolder + "Help/";
    const std::pair<int, std::string> cases[] = {
        {3, "InfoX_Asst.rtf"},   {7, "InfoDisinstallaSoftware.rtf"}, {8, "InfoX_Portable.rtf"},
        {2, "InfoX_Funz.rtf"},   {5, "InfoX_FtPA.rtf"},             {1, "InfoX_Voci.rtf"},
        {6, "InfoX_Voci.rtf"},   {0, "InfoX_Voci.rtf"},
    };
    for (const auto& [kind, name] : cases) {
        EXPECT_EQ(GetInfoDocumentPath(kind), help + name) << kind;
        // Every page ships with the program and reads as real text.
        RtfDocument doc;
        // Each page is loaded through the same path the program uses, so a renamed file fails here
        // and not only in the path check.
        ASSERT_TRUE(LoadRtfFile(GetInfoDocumentPath(kind), doc)) << name;
        EXPECT_GT(doc.PlainText().size(), 200u) << name;
        // RTF's paragraph-numbering text group must be dropped by the loader and must not appear
        // as plain text.
        EXPECT_EQ(doc.PlainText().find("pntext"), std::string::npos);
    }
    std::string pdf;
    GetManualPdfPath(pdf);
    EXPECT_EQ(pdf, help + "Manuale.pdf");
    GetFeaturesPdfPath(pdf);
    EXPECT_EQ(pdf, help + "CaratteristicheBrevoria.pdf");
    EXPECT_EQ(GetWordProcessorManualPath(), ProgramFolder + "TamberwMan.rtf");
}

TEST_F(InfoWindowsTest, InformationWindowShowsTheDocumentOfTheKind) {
    WhenShown<TFormVisMes>([](TFormVisMes* w) {
        EXPECT_EQ(w->windowTitle(), "Come utilizzarlo su una chiavetta USB");
        EXPECT_TRUE(w->RichEdit1->toPlainText().contains("chiavetta"));
        EXPECT_TRUE(w->RichEdit1->isReadOnly());
        EXPECT_FALSE(w->Panel1->isVisible());  // no subject: no top panel
        EXPECT_TRUE(w->BitBtn2->isVisible());
        w->Link_Aggiornamenti->click();
        w->BitBtn1->click();
    });
    // The window title comes from the document kind, not from the third argument, and a blank
    // subject keeps the top panel hidden.
    ShowInfoDocument(8, "", "Titolo", " ");
    // Only the updates link reaches the shell; closing with BitBtn1 adds no request.
    ASSERT_EQ(shell.size(), 1u);
    EXPECT_EQ(shell[0].target, UpdatesPageUrl);
    EXPECT_TRUE(Exists("Dati/Sys/TFormVisMes.pos") == false);  // placement unchanged: nothing written

    WhenShown<TFormVisMes>([](TFormVisMes* w) {
        EXPECT_TRUE(w->Panel1->isVisible());
        EXPECT_EQ(w->Label_Titolo->text(), "Assistenza");
        EXPECT_EQ(w->Label_Oggetto->text(), "Orari e recapiti");
        EXPECT_TRUE(w->RichEdit1->toPlainText().startsWith("Assistenza Telefonica"));
        w->close();
    });
    // When a subject is given, Panel1 shows the title and subject labels above the page.
    ShowInfoDocument(3, "", "Assistenza", "Orari e recapiti");
}

TEST_F(InfoWindowsTest, MissingInformationDocumentIsReportedAndNoWindowOpens) {
    // Pointing the program folder at an empty folder makes every help page missing.
    ProgramFolder = Base() + "programma/";
    NoWindowExpected();
    ShowInfoDocument(7, "", "", "");
    EXPECT_TRUE(messages.Contains(ProgramFolder + "Help/InfoDisinstallaSoftware.rtf non trovato"));
    messages.Clear();
    NoWindowExpected();
    // For kind 4 the second argument is the message shown, not the missing path.
    ShowInfoDocument(4, "Guida non installata", "", "");
    EXPECT_TRUE(messages.Contains("Guida non installata"));
    // Runs the second timer here, because no modal loop ran after it; otherwise it could fire
    // during a later test.
    QApplication::processEvents();
}

// An address is found only when the index falls inside it. Surrounding brackets and trailing
// punctuation are trimmed, and out-of-range indexes give an empty result.
TEST(InfoWindowsText, WebAddressUnderTheClick) {
    const QString text = "Visitate https://www.brevoria.it/novita.html, oppure (www.esempio.it) o scrivete.";
    struct Case {
        int index;
        QString expected;
    };
    const Case cases[] = {
        {0, ""},                                    // a plain word
        {8, ""},                                    // the blank before the address
        {12, "https://www.brevoria.it/novita.html"},  // inside: the comma after it is not part of it
        {static_cast<int>(text.indexOf("esempio")), "www.esempio.it"},  // inside brackets
        {static_cast<int>(text.size()) - 2, ""},
        {-1, ""},
        {500, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(WebAddressAt(text, c.index), c.expected) << c.index;
}

TEST_F(InfoWindowsTest, ViewerSavesOnlyWithSalva) {
    const std::string path = Base() + "Dati/Note.rtf";
    ASSERT_TRUE(SaveRtfFile(path, OnePage("Prima riga", 24)));
    const std::string before = ReadFile("Dati/Note.rtf");

    WhenShown<TFormVisMan>([](TFormVisMan* w) {
        EXPECT_EQ(w->windowTitle(), "Note");
        EXPECT_FALSE(w->RichEdit1->isReadOnly());
        EXPECT_TRUE(w->Button_sav->isVisible());
        EXPECT_FALSE(w->BitBtn3->isVisible());
        w->RichEdit1->moveCursor(QTextCursor::End);
        w->RichEdit1->insertPlainText(" aggiunta");
        w->BitBtn1->click();  // Chiudi: nothing saved
    });
    // With the last argument true the Salva button is shown; the fourth argument controls the Word
    // button, as the next test shows.
    ShowRtfDocument("Note", path, true, false, true);
    EXPECT_FALSE(RtfDocumentSaved);
    // The bytes are compared, not only the text, so any rewrite of the file on close would show.
    EXPECT_EQ(ReadFile("Dati/Note.rtf"), before);

    WhenShown<TFormVisMan>([](TFormVisMan* w) {
        w->RichEdit1->moveCursor(QTextCursor::End);
        w->RichEdit1->insertPlainText(" aggiunta");
        w->Button_sav->click();
    });
    // The second viewing starts from the unchanged file, so the saved text holds a single "
    // aggiunta".
    ShowRtfDocument("", path, false, false, true);
    EXPECT_TRUE(RtfDocumentSaved);
    RtfDocument saved;
    ASSERT_TRUE(LoadRtfFile(path, saved));
    EXPECT_EQ(saved.PlainText(), "Prima riga aggiunta");
}

TEST_F(InfoWindowsTest, ViewerOnAMissingFileReportsItAndDoesNotCreateIt) {
    const std::string path = Base() + "Dati/Manca.rtf";
    WhenShown<TFormVisMan>([](TFormVisMan* w) {
        EXPECT_EQ(w->windowTitle(), "Manuale programma");
        EXPECT_EQ(w->RichEdit1->toPlainText(), "Manuale Programma non trovato.");
        EXPECT_TRUE(w->RichEdit1->isReadOnly());
        EXPECT_FALSE(w->Button_sav->isVisible());
        EXPECT_TRUE(w->BitBtn3->isVisible());
        w->BitBtn3->click();  // " Word": closes and hands the rich-text manual to the desktop
    });
    // A blank title gives the program-manual title. The missing file is reported and its
    // placeholder text is shown read-only.
    ShowRtfDocument(" ", path, true, true, false);
    EXPECT_TRUE(messages.Contains(path + " non trovato"));
    EXPECT_FALSE(Exists("Dati/Manca.rtf"));
    ASSERT_EQ(shell.size(), 1u);
    // The Word button hands the program's own rich-text manual to the shell as a file URL, not the
    // missing file.
    EXPECT_EQ(shell[0].target, "file://" + ProgramFolder + "TamberwMan.rtf");

    // Even when Salva is reachable, a missing file is neither created nor reported as saved.
    WhenShown<TFormVisMan>([](TFormVisMan* w) { w->Button_sav->click(); });
    ShowRtfDocument("", path, false, false, true);
    EXPECT_FALSE(Exists("Dati/Manca.rtf"));
    EXPECT_FALSE(RtfDocumentSaved);
}

TEST_F(InfoWindowsTest, ZoomScalesTheViewButNotTheSavedDocument) {
    const std::string path = Base() + "Dati/Zoom.rtf";
    ASSERT_TRUE(SaveRtfFile(path, OnePage("Testo", 20)));
    WhenShown<TFormVisMan>([](TFormVisMan* w) {
        const auto size = [w] {
            return w->RichEdit1->document()->begin().begin().fragment().charFormat().fontPointSize();
        };
        // 20 half points is 10 points at 100%. Zoom+ gives 120%, so 12 points. Six Zoom− clicks go
        // 100, 80, 60, 40 and then stop, leaving 4 points.
        EXPECT_DOUBLE_EQ(size(), 10.0);
        w->Button_Ingr->click();
        EXPECT_EQ(w->Zoom(), 120);
        EXPECT_DOUBLE_EQ(size(), 12.0);
        for (int i = 0; i < 6; ++i) w->Button_Ridc->click();
        EXPECT_EQ(w->Zoom(), 40);  // "Zoom -" only while above 40
        EXPECT_NEAR(size(), 4.0, 1e-9);
        w->Button_sav->click();
    });
    ShowRtfDocument("", path, false, false, true);
    RtfDocument saved;
    ASSERT_TRUE(LoadRtfFile(path, saved));
    ASSERT_FALSE(saved.blocks.empty());
    ASSERT_FALSE(saved.blocks[0].paragraph.runs.empty());
    // Zoom changes only the view; the saved run keeps its 20 half points.
    EXPECT_EQ(saved.blocks[0].paragraph.runs[0].format.halfPoints, 20);
}

TEST_F(InfoWindowsTest, EnlargedProgramPageIsSavedUnderTheBaseFolder) {
    NoWindowExpected();
    // With no page in InfoPanelPage, the call shows nothing, which the timer above checks.
    EnlargeInfoPanelPage();  // no page shown: nothing happens
    QApplication::processEvents();

    ProgramFolder = Base() + "programma/";
    // The page number is padded to two digits.
    const std::string page = BuildHelpRtfPath("X_", 1);
    EXPECT_EQ(page, ProgramFolder + "Help/X_01.rtf");
    ASSERT_TRUE(platform::MakeFolder(ProgramFolder + "Help"));
    ASSERT_TRUE(SaveRtfFile(page, OnePage("Pagina", 24)));
    const std::string original = ReadFile("programma/Help/X_01.rtf");
    InfoPanelPage = page;
    WhenShown<TFormVisMan>([](TFormVisMan* w) {
        EXPECT_EQ(w->windowTitle(), "Guida");
        EXPECT_TRUE(w->Button_sav->isVisible());
        EXPECT_TRUE(w->BitBtn2->isVisible());
        w->RichEdit1->moveCursor(QTextCursor::End);
        w->RichEdit1->insertPlainText(" mia");
        w->Button_sav->click();
    });
    EnlargeInfoPanelPage();
    EXPECT_TRUE(RtfDocumentSaved);
    // Saving writes a copy under the base folder and leaves the program folder's page untouched.
    EXPECT_EQ(ReadFile("programma/Help/X_01.rtf"), original);  // the program folder is never written
    ASSERT_TRUE(Exists("Help/X_01.rtf"));
    // Once the user's copy exists, the same path builder returns it instead of the program's page.
    EXPECT_EQ(BuildHelpRtfPath("X_", 1), Base() + "Help/X_01.rtf");  // and the user's copy is shown from now on
    RtfDocument saved;
    ASSERT_TRUE(LoadRtfFile(Base() + "Help/X_01.rtf", saved));
    EXPECT_EQ(saved.PlainText(), "Pagina mia");
}

TEST_F(InfoWindowsTest, AboutBox) {
    ProgramName = "Brevoria";
    ProgramVersion = "2.5";
    CompanyHeaderLines[1] = "Rossi & Figli";
    // The checkbox mirrors ShowAboutAtStart; unchecking it and pressing OK clears the setting.
    ShowAboutAtStart = true;
    WhenShown<TAboutBox>([](TAboutBox* w) {
        EXPECT_EQ(w->windowTitle(), "Versione");
        EXPECT_EQ(w->ProductName->text(), "Brevoria");
        EXPECT_EQ(w->Version->text(), "Versione 2.5");
        std::string date;
        GetProgramFileDate(date);
        EXPECT_EQ(w->Comments->text().toStdString(), "Aggiornata al " + date);
        EXPECT_TRUE(w->CheckBox1->isChecked());
        w->BitBtn_Video->click();
        w->Link_Email->click();
        w->Link_Sito->click();
        w->CheckBox1->setChecked(false);
        w->OKButton->click();
    });
    ShowAboutBox();
    EXPECT_FALSE(ShowAboutAtStart);
    // Video, mail and site clicks give three requests in click order.
    ASSERT_EQ(shell.size(), 3u);
    EXPECT_EQ(shell[0].target, VideoCoursesUrl);
    // The letterhead cannot break out of the subject: "&" and the quotes stay encoded.
    const std::string mail =
        "mailto:" + MakerInfoEmail + "?subject=Richiesta%20Informazioni%3A%20%22Rossi%20%26%20Figli%22";
    EXPECT_EQ(BuildInfoRequestMailLink(), mail);
    // Compared as URLs rather than strings, so differences in percent-encoding that mean the same
    // address still match.
    EXPECT_EQ(QUrl(QString::fromStdString(shell[1].target)), QUrl(QString::fromStdString(mail)));
    EXPECT_EQ(shell[2].target, MakerHomeUrl);
}

TEST_F(InfoWindowsTest, WindowsTakeTheColourScheme) {
    // The colour value reads as $00BBGGRR, so the low byte 0xFF is red.
    FormBackColor = 0x000000FF;  // $00BBGGRR: red
    TFormDirLav dirlav;
    dirlav.show();
    EXPECT_EQ(dirlav.palette().color(QPalette::Window), QColor(255, 0, 0));
    dirlav.close();

    // The message window: its colour, and the gradient of its button panel.
    FormGradientStartColor = 0x00FFFFFF;
    // In the same order, 0xFF in the top colour byte is blue, which the last gradient stop must
    // show as QColor(0, 0, 255).
    FormGradientEndColor = 0x00FF0000;  // blue
    TFormDomand box;
    box.SetupMessage("", "Prova", false, false);
    box.show();
    EXPECT_EQ(box.palette().color(QPalette::Window), QColor(255, 0, 0));
    const QGradient* gradient = box.Panel1n->palette().brush(QPalette::Window).gradient();
    ASSERT_NE(gradient, nullptr);
    ASSERT_EQ(gradient->stops().size(), 2);
    EXPECT_EQ(gradient->stops().back().second, QColor(0, 0, 255));
    box.close();

    // The text viewer restores and stores its placement under its form name.
    ASSERT_TRUE(platform::WriteTextLines(BuildSystemFolderPath("TFormAgg.pos"), {"500", "300", "50", "60", "0"}));
    WhenShown<TFormAgg>([](TFormAgg* w) {
        EXPECT_EQ(w->geometry(), QRect(60, 50, 500, 300));
        EXPECT_EQ(w->palette().color(QPalette::Window), QColor(255, 0, 0));
        w->setGeometry(70, 40, 520, 310);
        w->BitBtn1->click();
    });
    // The missing file still opens the viewer, so its placement is both restored and stored.
    ShowTextFileDialog("Registro", Base() + "manca.txt", false, false, true, false);
    std::vector<std::string> lines;
    ASSERT_TRUE(platform::ReadTextLines(BuildSystemFolderPath("TFormAgg.pos"), lines));
    // The new geometry (70, 40, 520, 310) is stored in the same order: width, height, top, left.
    EXPECT_EQ(lines, (std::vector<std::string>{"520", "310", "40", "70", "0"}));
}
