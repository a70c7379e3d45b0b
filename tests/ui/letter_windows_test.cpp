// The letter writer as the user works it: templates of the four binders listed, a letter merged for a
// client and shown, printed or handed to the e-mail, templates edited with the keys menu, the questions
// window, and the letter editor's own editing surface down to the RTF file on disk.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDate>
#include "core/ui/date_fields.h"
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QDropEvent>
#include <QUrl>
#include <QMimeData>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>

#include "admin/letters.h"
#include "admin/ui/admin_entries.h"
#include "admin/ui/tform_editor.h"
#include "admin/ui/tform_writedoc.h"
#include "archives/element_list_fixture.h"
#include "core/dates.h"
#include "documents/current_document.h"
#include "core/folders.h"
#include "core/last_values.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/paths.h"
#include "core/rtf.h"
#include "core/ui/radio_group.h"
#include "core/ui/rich_text.h"
#include "core/ui/window_kit.h"
#include "platform/cp1252.h"
#include "platform/file_find.h"
#include "platform/shell.h"
#include "printing/ui/email_composer_entry.h"
#include "printing/ui/tform_email.h"
#include "support/modal_script.h"
#include "support/test_support.h"

namespace {

using namespace admin;

using platform::S;

// Reads a whole file as bytes. A file that cannot be opened gives "<missing>" rather than an empty
// string, so a before-and-after comparison never passes by accident on two missing files.
std::string Slurp(const std::string& path) {
    QFile f(QString::fromStdString(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string("<missing>");
}

// Each test starts on 15/03/2018 with a clients archive holding one record: code 000001, city
// Pavia, name Rossi Srl. Shell requests are caught in `shell` rather than carried out.
class LetterWindowsTest : public testing_support::BaseFolderTest {
protected:
    void SetUp() override {
        BaseFolderTest::SetUp();
        // The fixed day is what the "Data_Odierna" key merges to (15/03/2018). It is also the date
        // the templates window returns to after a search.
        core::SetTodayAndFormatVersion(15, 3, 2018);
        testing_support::ShowEveryMessage();
        archives::AllocateArchive(archives::ClientsArchive, archives::AClienti7, "CLIENTI");
        archives::ClientsArchive->NUMARCH = 1;
        // The field order sets the key numbers the tests use. 202 is Citta and merges "Pavia", 203
        // is Ragione Sociale. With only three fields, item 204 is hidden in the keys menu.
        testing_support::DefineFields(*archives::ClientsArchive,
                                      {testing_support::FieldSpec("CODICE", 6), testing_support::FieldSpec("Citta", 20),
                                       testing_support::FieldSpec("Ragione Sociale", 30)});
        testing_support::WriteAndLoadArchive(
            *archives::ClientsArchive,
            {testing_support::MakeRecord(*archives::ClientsArchive, {"000001", "Pavia", "Rossi Srl"})});
        archives::ClientsArchive->PElemtr = archives::ClientsArchive->PE;
        // Links the letter opens land in `shell` as requests. The link test compares them after
        // the editor closes.
        platform::SetShellTestRecorder(&shell);
        // Notices raised while building the archive are dropped, so each test sees only the
        // messages its own windows raise.
        messages.Clear();  // the fixture's own notices
    }
    void TearDown() override {
        // The hooks are unset before the folder goes away. A lambda capturing a finished test's
        // locals must never be called by a later test.
        core::SetFileDialogHook(nullptr);
        platform::SetShellTestRecorder(nullptr);
        FreeEditorMainForm();
        archives::ResetArchiveGlobals();
        BaseFolderTest::TearDown();
    }

    // The archives folder with a trailing backslash. Templates are written here, and the templates
    // window lists them from here.
    static std::string Folder() { return core::AddTrailingBackslash(core::ResolveFolder(core::ArchivesFolder)); }
    // A template of plain paragraphs; every key is written in bold.
    static std::string WriteTemplate(const std::string& name, const std::vector<std::string>& paragraphs) {
        // Each paragraph becomes one block of runs: the plain text between keys, and each
        // "{{...}}" key as a bold run of its own. For "{{202*}} - {{999*x}}fine" the runs are
        // "{{202*}}", " - ", "{{999*x}}" and "fine". A "{{" with no closing "}}" makes the rest of
        // the paragraph one bold run.
        core::RtfDocument doc;
        for (const std::string& text : paragraphs) {
            core::RtfBlock block;
            size_t at = 0;
            while (at < text.size()) {
                const size_t open = text.find("{{", at);
                const size_t close = open == std::string::npos ? std::string::npos : text.find("}}", open);
                const size_t end = close == std::string::npos ? text.size() : close + 2;
                // Skipped when a key starts right where the last one ended, or at the start of the
                // paragraph, so no empty plain run is added.
                if (open != at) {
                    core::RtfRun plain;
                    plain.text = text.substr(at, (open == std::string::npos ? text.size() : open) - at);
                    block.paragraph.runs.push_back(plain);
                    // No key left: the trailing text was the last run. Leaving here keeps a key
                    // run from being built from npos.
                    if (open == std::string::npos) break;
                }
                core::RtfRun key;
                key.text = text.substr(open, end - open);
                key.format.bold = true;
                block.paragraph.runs.push_back(key);
                at = end;
            }
            doc.blocks.push_back(block);
        }
        const std::string path = Folder() + name;
        // EXPECT rather than ASSERT, because the helper returns a value. A failed save is
        // reported, and the test goes on to fail on the missing file.
        EXPECT_TRUE(core::SaveRtfFile(path, doc));
        return path;
    }
    // The editor's text with paragraphs joined by "\n", which is the form every expected letter
    // text in these tests takes.
    static std::string Text(const TEditorMainForm& w) { return S(w.Editor->toPlainText()); }
    // Texts of every recorded message, of any kind, in the order they were raised.
    std::vector<std::string> Shown() const {
        std::vector<std::string> out;
        for (const auto& m : messages.shown) out.push_back(m.text);
        return out;
    }
    // Merge data for the archive's record. The last argument is the starting progressive number:
    // with 7, the "Numero_Progressivo" key merges to "n. 7".
    static void Prepare() { PrepareMergeData(*archives::ClientsArchive, archives::ClientsArchive->PE, "20/03/2018", 0); }

    // Requests the shell recorder received, each with its kind and target.
    std::vector<platform::ShellRequest> shell;
};

TEST_F(LetterWindowsTest, MergedLetterIsUntitledAndNeverSavedOverItsTemplate) {
    // Keys merge by their number, not by their name. "ragione_SOCIALE" still gives the company
    // name, "{{202*}}" with no name gives "Pavia", and the unknown 999 merges to nothing, which
    // leaves "Pavia - fine".
    const std::string path = WriteTemplate("Sollecito.m1c", {"Spett.le {{203*ragione_SOCIALE}}", "Pavia, {{401*Data_Odierna}}",
                                                             "{{202*}} - {{999*x}}fine"});
    const std::string before = Slurp(path);
    // "m1c" is the extension of binder B. It shows up as the template filter in the save dialog
    // checked below.
    LetterTemplateExtension = "m1c";
    Prepare();
    std::vector<std::string> dialogs;
    // The hook records every file dialog and answers with a name that has no extension. The editor
    // then adds ".rtf", as the check on FFileName shows.
    core::SetFileDialogHook([&](bool save, const std::string&, const std::string&, const std::string& filter) {
        dialogs.push_back(std::string(save ? "save " : "open ") + filter);
        return Base() + "rossi";
    });
    int shown = 0;
    // The driver stands in for the modal run of the editor. What it returns is taken as the
    // dialog's result.
    SetEditorTestDriver([&](TEditorMainForm& w) {
        ++shown;
        EXPECT_EQ(Text(w), "Spett.le Rossi Srl\nPavia, 15/03/2018\nPavia - fine");
        // The value takes the key's format.
        QTextCursor c(w.Editor->document());
        // Position 10 is just after the "R" of the merged name. A cursor reports the format of the
        // character before it, so this reads the value that came from the bold key.
        c.setPosition(int(std::string("Spett.le R").size()));
        EXPECT_EQ(c.charFormat().fontWeight(), QFont::Bold);
        // A merged letter starts as "SenzaNome", so saving it has to ask for a name and cannot
        // land on the template.
        EXPECT_EQ(w.FFileName, "SenzaNome");
        EXPECT_TRUE(S(w.windowTitle()).rfind("SenzaNome", 0) == 0);
        EXPECT_EQ(S(w.KeysMenu->title()), "&Dati");
        EXPECT_EQ(S(w.InsertDataItem->text()), "I&nserisci Chiavi");
        w.FileSaveItem->trigger();  // untitled: a name is asked, letters first, "rtf" added
        EXPECT_EQ(w.FFileName, Base() + "rossi.rtf");
        // Typing after the save marks the letter changed again. Because the letter now has a file,
        // the close question names it; "No" closes without writing, so the saved file keeps the
        // text without the "x".
        QTest::keyClicks(w.Editor, "x");
        messages.answers = {core::AnswerNo};
        w.reject();  // changed after its save: asked, and "No" drops the change
        return int(QDialog::Rejected);
    });
    OpenLetterEditor(path, false, false, false);
    EXPECT_EQ(shown, 1);
    // Exactly one dialog, the save: the file written at startup was opened without asking.
    EXPECT_EQ(dialogs, std::vector<std::string>{"save Lettere (*.rtf)|*.rtf|Modelli Lettere (*.m1c)|*.m1c"});
    // The template's bytes are compared with those read before the merge.
    EXPECT_EQ(Slurp(path), before);
    core::RtfDocument saved;
    ASSERT_TRUE(core::LoadRtfFile(Base() + "rossi.rtf", saved));
    EXPECT_EQ(saved.PlainText(), "Spett.le Rossi Srl\nPavia, 15/03/2018\nPavia - fine");
    EXPECT_EQ(Shown(), std::vector<std::string>{"Salvare le modifiche di " + Base() + "rossi.rtf?"});
}

// A merged letter the user changed is never dropped on close: the question offers "Annulla", and "Si"
// saves it under a name of its own, never over the file it was merged from. A letter just merged and not
// touched closes without a question.
TEST_F(LetterWindowsTest, ChangedMergedLetterAsksOnCloseAndIsSavedUnderItsOwnName) {
    Prepare();
    std::vector<std::string> saveDialogs;
    // Only save dialogs are recorded. Every case answers with the same name, so that file is
    // removed before each case, and loading it proves this case's own save.
    core::SetFileDialogHook([&](bool save, const std::string& proposed, const std::string&, const std::string&) {
        if (save) saveDialogs.push_back(proposed);
        return Base() + "sollecito_rossi";
    });
    struct Case {
        std::string file;
        bool keyMode;  // opened as a template and merged with "Sostituisci Chiavi"
    };
    // The .mlc letter is merged as it opens. The .m2c and .rtf files open in key mode and are
    // merged by "Sostituisci Chiavi", which must also leave them untitled.
    for (const Case& c : {Case{"Sollecito.mlc", false}, Case{"Sollecito.m2c", true}, Case{"Lettera.rtf", true}}) {
        SCOPED_TRACE(c.file);
        const std::string path = WriteTemplate(c.file, {"Spett.le {{203*Ragione_Sociale}}"});
        const std::string before = Slurp(path);
        std::remove((Base() + "sollecito_rossi.rtf").c_str());
        messages.Clear();
        saveDialogs.clear();
        bool stayedOpen = false;
        SetEditorTestDriver([&](TEditorMainForm& w) {
            if (c.keyMode) w.ReplaceKeysItem->trigger();
            EXPECT_EQ(Text(w), "Spett.le Rossi Srl");
            EXPECT_EQ(w.FFileName, "SenzaNome");
            w.Editor->moveCursor(QTextCursor::End);
            QTest::keyClicks(w.Editor, ", grazie");
            messages.answers = {core::AnswerCancel};
            // 5 is a marker result. If the "Annulla" answer keeps the letter open, reject leaves
            // it at 5; a real close would set it to Rejected.
            w.setResult(5);
            w.reject();
            stayedOpen = w.result() == 5;
            // "Si" on the second close opens the save dialog once, writes the letter under the
            // hook's name plus ".rtf", and closes.
            messages.answers = {core::AnswerYes};
            w.reject();
            return w.result();
        });
        OpenLetterEditor(path, false, c.keyMode, false);
        EXPECT_TRUE(stayedOpen) << "\"Annulla\" keeps the letter open";
        std::vector<std::string> asked;
        for (const auto& m : messages.shown)
            if (m.kind == "ask") asked.push_back(m.text);
        // Both questions are the short form with no file name, since the letter never had one.
        // Compare the earlier test, where the question names the file saved first.
        EXPECT_EQ(asked, std::vector<std::string>(2, "Salvare le modifiche?"));
        EXPECT_EQ(saveDialogs.size(), 1u);
        EXPECT_EQ(Slurp(path), before) << "the file it was merged from is untouched";
        core::RtfDocument saved;
        ASSERT_TRUE(core::LoadRtfFile(Base() + "sollecito_rossi.rtf", saved));
        EXPECT_EQ(saved.PlainText(), "Spett.le Rossi Srl, grazie");
    }

    // Merged and closed untouched: nothing to ask.
    const std::string path = WriteTemplate("Avviso.mlc", {"Spett.le {{203*Ragione_Sociale}}"});
    messages.Clear();
    SetEditorTestDriver([&](TEditorMainForm& w) {
        w.reject();
        return w.result();
    });
    OpenLetterEditor(path, false, false, false);
    // The streamed message is built only when the check fails. By then the list is not empty, so
    // front() has a message to show.
    EXPECT_TRUE(messages.shown.empty()) << Shown().front();
}

TEST_F(LetterWindowsTest, TemplateEditedWithTheKeysMenuAsksBeforeWritingAndClosing) {
    const std::string path = WriteTemplate("Auguri.mlc", {"Auguri "});
    Prepare();
    SetEditorTestDriver([&](TEditorMainForm& w) {
        // Opened in key mode (the third argument), the menu inserts keys and is titled "&Chiavi".
        // In data mode it inserts values and is titled "&Dati".
        EXPECT_EQ(S(w.KeysMenu->title()), "&Chiavi");
        EXPECT_EQ(Text(w), "Auguri ");
        // Field items are named by the archive's fields; beyond its fields they are hidden.
        EXPECT_EQ(S(w.KeyItems[203]->text()), "Ragione Sociale");
        EXPECT_TRUE(w.KeyItems[203]->isVisible());
        EXPECT_FALSE(w.KeyItems[204]->isVisible());
        EXPECT_EQ(S(w.KeyItems[404]->text()), "Firma 1");
        w.Editor->moveCursor(QTextCursor::End);
        // In key mode a field item writes its key, with spaces in the field name turned into
        // underscores: "{{203*Ragione_Sociale}}". After the switch, item 202 writes the value
        // "Pavia" instead.
        w.KeyItems[203]->trigger();
        w.InsertDataItem->trigger();  // now values
        EXPECT_EQ(S(w.KeysMenu->title()), "&Dati");
        w.KeyItems[202]->trigger();
        EXPECT_EQ(Text(w), "Auguri {{203*Ragione_Sociale}}Pavia");
        // A question's key asks its name; cancelling inserts nothing.
        w.InsertDataItem->trigger();
        messages.inputs = {"Data di consegna"};
        w.KeyItems[301]->trigger();
        EXPECT_EQ(Text(w), "Auguri {{203*Ragione_Sociale}}Pavia{{301*Data_di_consegna}}");
        EXPECT_EQ(S(w.KeyItems[301]->text()), "Data_di_consegna");

        // Saving a titled template first asks "Confermi scrittura Modello?". "No" leaves the file
        // without the new text; "Si" writes it.
        messages.answers = {core::AnswerNo};
        w.FileSaveItem->trigger();  // a template: "Confermi scrittura Modello", refused
        EXPECT_EQ(Slurp(path).find("Pavia"), std::string::npos);
        messages.answers = {core::AnswerYes};
        w.FileSaveItem->trigger();
        EXPECT_NE(Slurp(path).find("Pavia"), std::string::npos);

        // The "!" comes after the last save. "Annulla" on close keeps the editor open, and "No"
        // closes it; the file must never get the "!".
        QTest::keyClicks(w.Editor, "!");
        messages.answers = {core::AnswerCancel};
        w.setResult(5);
        w.reject();
        EXPECT_EQ(w.result(), 5);  // still open: closing was cancelled
        messages.answers = {core::AnswerNo};
        w.reject();
        EXPECT_EQ(w.result(), QDialog::Rejected);
        return int(QDialog::Rejected);
    });
    OpenLetterEditor(path, false, true, false);
    // Two write confirmations, then two close questions naming the template's path, because the
    // template has a file of its own.
    std::vector<std::string> expected = {"Confermi scrittura Modello?", "Confermi scrittura Modello?",
                                         "Salvare le modifiche di " + path + "?",
                                         "Salvare le modifiche di " + path + "?"};
    std::vector<std::string> asked;
    for (const auto& m : messages.shown)
        if (m.kind == "ask") asked.push_back(m.text);
    EXPECT_EQ(asked, expected);
    EXPECT_EQ(Slurp(path).find("!"), std::string::npos);
}

TEST_F(LetterWindowsTest, QuestionsAreAnsweredOrTheLetterKeepsItsKeys) {
    const std::string path = WriteTemplate("Consegna.mlc", {"Consegna il {{301*Data_consegna}} per {{302*Importo}}"});
    Prepare();
    // The questions window lists one row per question key below the "Richiesta" header, with
    // underscores shown as spaces. Answers go in column 1, in the same row order.
    SetWriDomandeTestDriver([&](TFormWriDomande& w) {
        EXPECT_EQ(S(w.windowTitle()), "Richieste aggiuntive per la compilazione dei documenti");
        EXPECT_EQ(core::GridCell(w.StringGrid1, 0, 0), "Richiesta");
        EXPECT_EQ(core::GridCell(w.StringGrid1, 1, 0), "Data consegna");
        EXPECT_EQ(core::GridCell(w.StringGrid1, 2, 0), "Importo");
        core::SetGridCell(w.StringGrid1, 1, 1, "31/03/2018");
        core::SetGridCell(w.StringGrid1, 2, 1, "100,00");
        // Row 3 has no question, yet its text is kept in QuestionAnswers[3]. The answers are
        // indexed by grid row.
        core::SetGridCell(w.StringGrid1, 3, 1, "ignored");
        w.ButtonOk->click();
        return w.result();
    });
    OpenLetterEditor(path, false, false, true);  // for the e-mail: merged without showing
    // LetterPlainText gives the merged letter that was never shown, with both answers in place of
    // their keys.
    EXPECT_EQ(LetterPlainText(), "Consegna il 31/03/2018 per 100,00");
    EXPECT_EQ(QuestionAnswers[3], "ignored");

    // "Svuota" and then closing without "Ok" leaves every question key in the letter as written.
    SetWriDomandeTestDriver([](TFormWriDomande& w) {
        w.ButtonSvuota->click();
        w.reject();
        return w.result();
    });
    OpenLetterEditor(path, false, false, true);
    EXPECT_EQ(LetterPlainText(), "Consegna il {{301*Data_consegna}} per {{302*Importo}}");
}

TEST_F(LetterWindowsTest, ProgressiveGrowsOnlyWhenALetterUsingItIsPrinted) {
    const std::string numbered = WriteTemplate("Numerata.mlc", {"Lettera n. {{402*Numero_Progressivo}}"});
    const std::string plain = WriteTemplate("Semplice.mlc", {"Lettera"});
    std::vector<std::string> jobs;
    SetLetterPrintHook([&](QTextDocument& document, const std::string& title) {
        jobs.push_back(title + ":" + S(document.toPlainText()));
        return true;
    });
    // Case holds references to the two path strings. They live until the end of the test, so the
    // references stay valid through the loop.
    struct Case {
        const std::string& file;
        bool print;
        int progressive;
    } cases[] = {{numbered, false, 7}, {plain, true, 7}, {numbered, true, 8}};
    for (const Case& c : cases) {
        PrepareMergeData(*archives::ClientsArchive, archives::ClientsArchive->PE, "20/03/2018", 7);
        SetEditorTestDriver([&](TEditorMainForm& w) {
            if (c.print) w.FilePrintItem->trigger();
            return int(QDialog::Rejected);
        });
        OpenLetterEditor(c.file, false, false, false);
        EXPECT_EQ(LetterProgressive, c.progressive) << c.file << c.print;
    }
    // Two print jobs, each titled with the untitled name; the numbered one printed with its number
    // 7.
    EXPECT_EQ(jobs, (std::vector<std::string>{"SenzaNome:Lettera", "SenzaNome:Lettera n. 7"}));
}

// The editing surface: what a key does, what undo says, protected text, formats, links, find, ruler.
TEST_F(LetterWindowsTest, EditingSurfaceWorksAsTheUserExpects) {
    Prepare();
    SetEditorTestDriver([&](TEditorMainForm& w) {
        // The window must be shown and active for key clicks and the Ctrl+V shortcut to reach the
        // editor. The wait allows up to 60 seconds.
        w.show();
        w.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w, 60000));
        EXPECT_EQ(S(w.KeysMenu->title()), "&Dati");  // an empty letter inserts values
        QTest::keyClicks(w.Editor, "Gentile cliente");
        EXPECT_EQ(S(w.EditUndoItem->text()), "&Annulla digitazione");
        EXPECT_EQ(S(w.StatusPanel0->text()), "Riga:   1  Col:  16");
        EXPECT_EQ(S(w.StatusPanel1->text()), "Modificato");
        // With text on the clipboard, paste is enabled. The undo and redo items then name the last
        // action: typing, then paste.
        QApplication::clipboard()->setText(" caro");
        EXPECT_TRUE(w.EditPasteItem->isEnabled());
        QTest::keyClick(w.Editor, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(Text(w), "Gentile cliente caro");
        EXPECT_EQ(S(w.EditUndoItem->text()), "&Annulla incolla");
        w.EditUndoItem->trigger();
        EXPECT_EQ(Text(w), "Gentile cliente");
        EXPECT_EQ(S(w.EditRedoItem->text()), "&Ripristina incolla");

        // Protected text changes only through the program.
        QTextCursor c = w.Editor->textCursor();
        c.setPosition(0);
        c.setPosition(7, QTextCursor::KeepAnchor);
        w.Editor->setTextCursor(c);
        w.ProtectedItem->trigger();
        EXPECT_TRUE(w.ProtectedItem->isChecked());
        c.setPosition(3);
        w.Editor->setTextCursor(c);
        QTest::keyClicks(w.Editor, "x");
        QTest::keyClick(w.Editor, Qt::Key_Backspace);
        QTest::keyClick(w.Editor, Qt::Key_Delete);
        w.Editor->selectAll();
        QTest::keyClick(w.Editor, Qt::Key_X, Qt::ControlModifier);
        EXPECT_EQ(Text(w), "Gentile cliente");
        w.Editor->moveCursor(QTextCursor::End);
        QTest::keyClick(w.Editor, Qt::Key_Backspace);  // the user's own text is free
        EXPECT_EQ(Text(w), "Gentile client");

        // Bold with nothing selected: what is typed next is bold, the rest stays as it was.
        w.BoldButton->click();
        QTest::keyClicks(w.Editor, "E");
        c = w.Editor->textCursor();
        EXPECT_EQ(c.charFormat().fontWeight(), QFont::Bold);
        c.setPosition(10);
        EXPECT_NE(c.charFormat().fontWeight(), QFont::Bold);
        const double size = w.Editor->currentCharFormat().fontPointSize();
        // A size of 0 is not applied: the point size stays what it was.
        w.FontSize->setEditText("0");
        EXPECT_EQ(w.Editor->currentCharFormat().fontPointSize(), size);

        // Find: a text that is not there is said so; the next one is found.
        EXPECT_FALSE(w.FindNextText("zzz", false, false, true));
        w.Editor->moveCursor(QTextCursor::Start);
        EXPECT_TRUE(w.FindNextText("CLIENT", false, false, true));
        EXPECT_EQ(S(w.Editor->textCursor().selectedText()), "client");

        // Links: web and mail open on a click, anything else never.
        w.Editor->moveCursor(QTextCursor::End);
        QTest::keyClicks(w.Editor, " www.esempio.it file:///etc/passwd mailto:info@esempio.it");
        // Each click lands one character past the start of the word. "esempio.it " with its
        // trailing space matches the www link rather than the mail address, which ends the text
        // with no space after it.
        for (const char* word : {"esempio.it ", "passwd", "info@"}) {
            const int at = int(w.Editor->toPlainText().indexOf(word)) + 1;
            QTextCursor link(w.Editor->document());
            link.setPosition(at);
            const QPoint point = w.Editor->cursorRect(link).center();
            QTest::mouseClick(w.Editor->viewport(), Qt::LeftButton, {}, point);
        }

        // The ruler: the other lines never start left of the margin.
        LetterParagraph p;
        p.firstIndent = 20;
        w.ApplyParagraph(p);
        w.SyncControls();
        // Both drags end with first indent plus left indent at 0. Dragging the left marker to 0
        // gives 20 and -20; dragging the first marker gives 30 and -30. The other lines never
        // start left of the margin.
        w.Ruler->StartDrag(w.Ruler->LeftInd, w.Ruler->TextLeft() + 10);
        w.Ruler->DragTo(0);
        w.Ruler->EndDrag();
        EXPECT_EQ(w.CurrentParagraph().firstIndent, 20);
        EXPECT_EQ(w.CurrentParagraph().leftIndent, -20);
        w.Ruler->StartDrag(w.Ruler->FirstInd, 0);
        w.Ruler->DragTo(w.Ruler->TextLeft() + 40);
        w.Ruler->EndDrag();
        EXPECT_EQ(w.CurrentParagraph().firstIndent, 30);
        EXPECT_EQ(w.CurrentParagraph().leftIndent, -30);
        messages.answers = {core::AnswerNo};  // "Salvare le modifiche": the letter typed here is not kept
        w.reject();
        return int(QDialog::Rejected);
    });
    // An empty path with true as the second argument opens a new, empty letter with no template.
    OpenLetterEditor("", true, false, false);
    // The notices in order: the failed search, then the close question without a file name.
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Attenzione: Text \"zzz\" not found.", "Salvare le modifiche?"}));
    std::vector<std::string> opened;
    for (const auto& r : shell) opened.push_back(r.kind + " " + r.target);
    EXPECT_EQ(opened, (std::vector<std::string>{"open https://www.esempio.it", "open mailto:info@esempio.it"}));
}

TEST_F(LetterWindowsTest, LetterWithFormattingAndAPictureComesBackFromItsFileAsItWasSaved) {
    QImage logo(4, 3, QImage::Format_RGB32);
    logo.fill(QColor(200, 10, 10));
    ASSERT_TRUE(logo.save(QString::fromStdString(Base() + "logo.png"), "PNG"));
    core::SetFileDialogHook([&](bool, const std::string&, const std::string&, const std::string&) {
        return Base() + "lettera";
    });
    core::RtfDocument written;
    SetEditorTestDriver([&](TEditorMainForm& w) {
        QTextCursor c = w.Editor->textCursor();
        QTextCharFormat title;
        title.setFontWeight(QFont::Bold);
        title.setFontPointSize(14);
        // A 14-point bold centred title in its own block. The second block gets the paragraph
        // values and the formatted runs, and the picture goes last.
        c.insertText("Preventivo", title);
        QTextBlockFormat centred;
        centred.setAlignment(Qt::AlignHCenter);
        c.mergeBlockFormat(centred);
        c.insertBlock(QTextBlockFormat());
        w.Editor->setTextCursor(c);
        LetterParagraph p;
        p.firstIndent = 20;
        p.leftIndent = -10;
        p.rightIndent = 5;
        p.spaceBefore = 6;
        p.spaceAfter = 3;
        p.lineSpacing = 18;
        w.ApplyParagraph(p);
        QTextCharFormat red;
        red.setForeground(QColor(255, 0, 0));
        red.setFontItalic(true);
        c = w.Editor->textCursor();
        c.insertText("Area 3 m", red);
        QTextCharFormat super;
        super.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
        c.insertText("2", super);
        QTextCharFormat locked;
        locked.setProperty(core::kProtectedTextProperty, true);
        c.insertText(" fisso ", locked);
        w.Editor->setTextCursor(c);
        w.InsertPictureFile(Base() + "logo.png");
        written = core::TextDocumentToRtf(w.Editor->document());
        w.FileSaveAsItem->trigger();
        return int(QDialog::Rejected);
    });
    OpenLetterEditor("", true, false, false);
    const std::string bytes = Slurp(Base() + "lettera.rtf");
    for (const char* word : {"\\qc", "\\b", "\\fs28", "\\i", "\\cf1", "\\super", "\\protect", "\\li200", "\\fi200",
                             "\\ri100", "\\sb120", "\\sa60", "\\sl360\\slmult0", "\\pngblip"}) {
        EXPECT_NE(bytes.find(word), std::string::npos) << word;
    }
    // Parsing the file gives back the document converted before the save, formats and picture
    // included.
    EXPECT_EQ(core::ParseRtf(bytes), written);
    ASSERT_EQ(written.blocks.size(), 2u);
    EXPECT_EQ(written.blocks[1].paragraph.runs.back().isImage, true);

    // Loaded into the editor again, the letter is the same letter.
    SetEditorTestDriver([&](TEditorMainForm& w) {
        EXPECT_TRUE(w.LoadLetterFile(Base() + "lettera.rtf"));
        EXPECT_EQ(core::TextDocumentToRtf(w.Editor->document()), written);
        w.Editor->moveCursor(QTextCursor::End);
        EXPECT_EQ(w.CurrentParagraph().lineSpacing, 18);
        EXPECT_EQ(w.CurrentParagraph().firstIndent, 20);
        EXPECT_EQ(w.CurrentParagraph().leftIndent, -10);
        return int(QDialog::Rejected);
    });
    OpenLetterEditor("", true, false, false);
}

// Files dropped on the letter: a plain text another program wrote in UTF-8 comes in with every letter (the
// letter keeps them all); a file whose name the program cannot write is refused by name, the letter untouched.
TEST_F(LetterWindowsTest, DroppedFilesKeepEveryLetterOrAreRefusedByTheirName) {
    // The text file ends lines with CR LF. Each line becomes a paragraph with no empty one after
    // the final line break.
    WriteFile("testo.txt", "Spett.le \xC5\x81\xC3\xB3\x64\xC5\xBA Sp. z o.o.\r\nGentile cliente\r\n");
    QFile refused(platform::ToQt(Base()) + QString::fromUtf8("\xC5\x81\xC3\xB3\x64\xC5\xBA.rtf"));
    ASSERT_TRUE(refused.open(QIODevice::WriteOnly));
    refused.write("{\\rtf1 altro}");
    refused.close();
    // The drag enters the viewport before the drop, as it does when the user drags a file onto the
    // text.
    const auto drop = [](TEditorMainForm& w, const QString& file) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(file)});
        // Where a user lets the file go: the drag enters the text, then drops.
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w.Editor->viewport(), &enter);
        QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w.Editor->viewport(), &event);
    };
    SetEditorTestDriver([&](TEditorMainForm& w) {
        drop(w, platform::ToQt(Base() + "testo.txt"));
        EXPECT_EQ(w.Editor->toPlainText(), QString::fromUtf8("Spett.le \xC5\x81\xC3\xB3\x64\xC5\xBA Sp. z o.o.\nGentile cliente"));
        // The second file's name is refused with a message naming the file and the characters that
        // cannot be used. The text from the first drop stays as it was.
        drop(w, refused.fileName());
        EXPECT_TRUE(messages.Contains("L\xF3" "dz.rtf\" non pu\xF2 essere usato: contiene i caratteri L barrata, z con "
                                      "accento acuto"));
        EXPECT_TRUE(w.Editor->toPlainText().startsWith(QString::fromUtf8("Spett.le \xC5\x81")));
        return int(QDialog::Rejected);
    });
    OpenLetterEditor("", true, false, false);
}

TEST_F(LetterWindowsTest, ParagraphDialogShowsAndSetsTheParagraph) {
    testing_support::ModalScript script;
    // The script acts inside the dialog's modal loop. It checks that the dialog shows the
    // paragraph set before it was opened, then changes the values and confirms.
    script.WaitForWindow("TParagraphFormatForm").Do([] {
        auto* d = qobject_cast<TParagraphFormatForm*>(testing_support::ActiveModalWindow());
        EXPECT_EQ(d->FirstIndent->value(), 10);
        EXPECT_EQ(d->Alignment->ItemIndex(), 1);
        EXPECT_TRUE(d->SpacingBox->isEnabled());
        d->LeftIndent->setValue(-4);
        d->RightIndent->setValue(12);
        d->Alignment->SetItemIndex(2);
        d->SpaceAfter->setValue(6);
        d->LineSpacing->setValue(20);
        d->ButtonOk->click();
    });
    SetEditorTestDriver([&](TEditorMainForm& w) {
        LetterParagraph p;
        p.firstIndent = 10;
        p.alignment = 1;
        w.ApplyParagraph(p);
        // Started before the trigger, because the dialog's modal run blocks until the script
        // presses Ok.
        script.Start();
        w.ParagraphItem->trigger();
        EXPECT_TRUE(script.Finished());
        const LetterParagraph set = w.CurrentParagraph();
        EXPECT_EQ(set.firstIndent, 10);
        EXPECT_EQ(set.leftIndent, -4);
        EXPECT_EQ(set.rightIndent, 12);
        EXPECT_EQ(set.alignment, 2);
        EXPECT_EQ(set.spaceAfter, 6);
        EXPECT_EQ(set.lineSpacing, 20);
        // Alignment index 2 is centred, so the toolbar's centre button follows the dialog's
        // choice.
        EXPECT_TRUE(w.CenterAlign->isChecked());
        return int(QDialog::Rejected);
    });
    OpenLetterEditor("", true, false, false);
}

// ---------------------------------------------------------------------------------------- templates window

TEST_F(LetterWindowsTest, TemplatesOfTheChosenBinderAreListedAndSearched) {
    // Binder A lists .mlc files whatever their case, sorted and without extension, after the "new
    // template" row. The .m1c file belongs to binder B, and the .mla file is in neither list.
    for (const char* name : {"Sollecito.mlc", "Auguri.MLC", "Listino.m1c", "Catalogo.mla"}) WriteTemplate(name, {"x"});
    core::LetterWriterSetting = 0;
    SetWriteDocTestDriver([&](TFormWriteDoc& w) {
        EXPECT_EQ(S(w.windowTitle()), "Lettere/Documenti");
        auto items = [&w] {
            std::vector<std::string> out;
            for (int i = 0; i < w.ListBox1->count(); ++i) out.push_back(S(w.ListBox1->item(i)->text()));
            return out;
        };
        EXPECT_EQ(items(), (std::vector<std::string>{"<< Nuovo Modello >>", "Auguri", "Sollecito"}));
        EXPECT_EQ(S(w.GroupBox1->title()), " Modelli raccoglitore A ");
        EXPECT_EQ(S(w.BitBtn1->text()), "Nuovo Modello");
        // With the "new template" row selected, only creating is possible: preview, e-mail and
        // delete are disabled until a template is chosen.
        EXPECT_FALSE(w.BitBtn2->isEnabled());
        EXPECT_FALSE(w.Button_Email->isEnabled());
        EXPECT_FALSE(w.Button_Canc->isEnabled());
        w.ListBox1->setCurrentRow(2);
        EXPECT_EQ(S(w.BitBtn1->text()), "Modifica Modello");
        EXPECT_TRUE(w.Button_Email->isEnabled());
        EXPECT_TRUE(w.Button1_canc->isHidden());
        w.DateTimePicker1->setDate(QDate(2018, 1, 1));
        // A search keeps the rows that contain its text and shows the clear button. Clearing
        // brings back all three rows.
        w.Edit_Cerca->setText("ugu");
        EXPECT_EQ(items(), (std::vector<std::string>{"<< Nuovo Modello >>", "Auguri"}));
        EXPECT_FALSE(w.Button1_canc->isHidden());
        EXPECT_EQ(w.DateTimePicker1->date(), QDate(2018, 3, 15));  // back to today
        w.Button1_canc->click();
        EXPECT_EQ(items().size(), 3u);
        // Choosing binder B lists only its .m1c file, retitles the group, and is saved in
        // LetterWriterSetting for the next opening.
        w.RadioGroup2->SetItemIndex(1);
        EXPECT_EQ(items(), (std::vector<std::string>{"<< Nuovo Modello >>", "Listino"}));
        EXPECT_EQ(S(w.GroupBox1->title()), " Modelli raccoglitore B ");
        w.BitBtn3->click();
        return int(QDialog::Rejected);
    });
    // Closed without the e-mail, the window reports false.
    EXPECT_FALSE(ShowLetterTemplates(*archives::ClientsArchive));
    EXPECT_EQ(core::LetterWriterSetting, 1);
    // The binder chosen last is chosen again.
    SetWriteDocTestDriver([&](TFormWriteDoc& w) {
        EXPECT_EQ(w.RadioGroup2->ItemIndex(), 1);
        EXPECT_EQ(LetterTemplateExtension, "m1c");
        return int(QDialog::Rejected);
    });
    ShowLetterTemplates(*archives::ClientsArchive);
}

TEST_F(LetterWindowsTest, LetterForTheEmailAndThePrintedPreview) {
    WriteTemplate("Sollecito.mlc", {"Spett.le {{203*Ragione_Sociale}} n. {{402*Numero_Progressivo}}"});
    SetLetterPrintHook([](QTextDocument&, const std::string&) { return true; });
    int editors = 0;
    // The driver sees two editors: the new template, opened empty in key mode, and the printed
    // preview. The e-mail letter is merged without being shown.
    SetEditorTestDriver([&](TEditorMainForm& w) {
        ++editors;
        if (w.KeyMode()) {
            EXPECT_EQ(Text(w), "");  // a new template
            EXPECT_EQ(S(w.KeysMenu->title()), "&Chiavi");
        } else if (!Text(w).empty()) {
            w.FilePrintItem->trigger();
        }
        return int(QDialog::Rejected);
    });
    SetWriteDocTestDriver([&](TFormWriteDoc& w) {
        // The preview prints the letter, and printing moves the progressive from 41 to 42. The
        // e-mail letter is then merged with 42.
        w.SpinEdit_Progr->setValue(41);
        w.ListBox1->setCurrentRow(1);
        w.BitBtn2->click();  // preview, printed
        EXPECT_EQ(w.SpinEdit_Progr->value(), 42);
        w.ListBox1->setCurrentRow(0);
        w.BitBtn1->click();  // a new template, in key mode
        w.ListBox1->setCurrentRow(1);
        w.Button_Email->click();
        return w.result();
    });
    // Closed by the e-mail button, the window reports true, and LetterPlainText holds the merged
    // letter.
    EXPECT_TRUE(ShowLetterTemplates(*archives::ClientsArchive));
    EXPECT_EQ(editors, 2);  // the e-mail's letter is not shown
    EXPECT_EQ(LetterPlainText(), "Spett.le Rossi Srl n. " + core::IntToTextBlankZero(42));
}

// The e-mail composer's "Modelli" is the road to the letters: the merged letter becomes the body.
TEST_F(LetterWindowsTest, EmailComposersModelsPutTheMergedLetterInTheBody) {
    WriteTemplate("Sollecito.mlc", {"Spett.le {{203*Ragione_Sociale}}", "di {{202*Citta}}"});
    documents::CurrentDocumentType = 1;
    int editors = 0;
    SetEditorTestDriver([&](TEditorMainForm&) { return ++editors, int(QDialog::Rejected); });
    SetWriteDocTestDriver([&](TFormWriteDoc& w) {
        w.ListBox1->setCurrentRow(1);
        w.Button_Email->click();
        return w.result();
    });
    std::string body;
    // "Modelli" opens the templates window, and its e-mail button brings the merged letter back as
    // the whole body, replacing the greeting passed in.
    printing::SetEmailTestDriver([&](printing::TFormEmail& w) {
        w.Button_Modelli->click();
        body = S(w.Editor_TestoEmail->toPlainText());
        w.BitBtn2->click();
        return w.result();
    });
    printing::ComposeEmail("rossi@esempio.it", "", "Sollecito", "Gentile Cliente,", "", "", false,
                           archives::ClientsArchive->PE, archives::ClientsArchive);
    // Each template paragraph becomes one line of the body.
    EXPECT_EQ(body, "Spett.le Rossi Srl\ndi Pavia");
    EXPECT_EQ(editors, 0);  // prepared without showing the editor
}

TEST_F(LetterWindowsTest, NewTemplateIsSavedWithTheBindersExtensionAndListed) {
    // Setting 2 is the binder whose templates end in "m2c", as the saved file's name below shows.
    core::LetterWriterSetting = 2;
    // The dialog answers with a ".txt" name. The new template must still be written as
    // "Preventivo.m2c".
    core::SetFileDialogHook([&](bool, const std::string&, const std::string&, const std::string&) {
        return Folder() + "Preventivo.txt";
    });
    SetEditorTestDriver([&](TEditorMainForm& w) {
        // A new template opens in key mode, so item 203 writes the key, not the company name.
        w.KeyItems[203]->trigger();
        w.FileSaveItem->trigger();  // a new template takes the binder's extension in place of its own
        return int(QDialog::Rejected);
    });
    SetWriteDocTestDriver([&](TFormWriteDoc& w) {
        w.BitBtn1->click();
        // Once the editor returns, the list is read again and shows the new template after the
        // "new template" row.
        EXPECT_EQ(w.ListBox1->count(), 2);
        EXPECT_EQ(S(w.ListBox1->item(1)->text()), "Preventivo");
        return int(QDialog::Rejected);
    });
    ShowLetterTemplates(*archives::ClientsArchive);
    core::RtfDocument saved;
    ASSERT_TRUE(core::LoadRtfFile(Folder() + "Preventivo.m2c", saved));
    EXPECT_EQ(saved.PlainText(), "{{203*Ragione_Sociale}}");
    // No write confirmation and no close question: the driver closes right after the save, and a
    // new template is written without asking.
    EXPECT_TRUE(messages.shown.empty());  // a new template is written without the template question
}

TEST_F(LetterWindowsTest, DeletingATemplateAsksWhenConfirmationIsTicked) {
    const std::string path = WriteTemplate("Sollecito.mlc", {"x"});
    SetWriteDocTestDriver([&](TFormWriteDoc& w) {
        w.ListBox1->setCurrentRow(1);
        // With confirmation ticked, delete asks first, and "No" keeps the file. Unticked, the next
        // delete removes the file without asking and leaves only the "new template" row.
        messages.answers = {core::AnswerNo};
        w.Button_Canc->click();
        EXPECT_TRUE(platform::FileExists(path));
        w.CheckBox1->setChecked(false);
        w.Button_Canc->click();
        EXPECT_EQ(w.ListBox1->count(), 1);
        return int(QDialog::Rejected);
    });
    ShowLetterTemplates(*archives::ClientsArchive);
    EXPECT_FALSE(platform::FileExists(path));
    // Only the first delete asked, naming the template without its extension.
    EXPECT_EQ(Shown(), std::vector<std::string>{"Confermi cancellazione del modello: Sollecito?"});
}

}  // namespace
