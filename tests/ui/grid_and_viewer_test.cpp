/*
 * Tests the grid phrase search, copying a grid to the clipboard, the text file viewer and the
 * picture-to-bitmap conversion, each through the program's own calls. The viewer opens as a modal
 * window, so WhenViewerOpens has to be queued before the call that blocks. The queued action then
 * works the window from inside that modal loop. Fill builds the grids the grid tests use, with row
 * 0 as the heading row.
 */
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <functional>

#include "core/folders.h"
#include "core/messages.h"
#include "core/ui/grid_helpers.h"
#include "core/ui/picture_files.h"
#include "core/ui/text_viewer.h"
#include "support/test_support.h"

using namespace core;

namespace {
// Each try is a zero-delay timer pass, so the check runs again after pending events until a
// visible TFormAgg is the active modal widget. With the default of 500 retries, the test fails
// once they are spent.
void WhenViewerOpens(std::function<void(TFormAgg*)> action, int tries = 500) {
    QTimer::singleShot(0, [action, tries] {
        auto* w = qobject_cast<TFormAgg*>(QApplication::activeModalWidget());
        if (w && w->isVisible()) action(w);
        else if (tries > 0) WhenViewerOpens(action, tries - 1);
        else ADD_FAILURE() << "no viewer opened";
    });
}

// The column count comes from the first row, so rows must not be empty and every row needs at
// least that many entries.
void Fill(QTableWidget& grid, const std::vector<std::vector<const char*>>& rows) {
    grid.setRowCount(static_cast<int>(rows.size()));
    grid.setColumnCount(static_cast<int>(rows[0].size()));
    for (int r = 0; r < grid.rowCount(); ++r) {
        for (int c = 0; c < grid.columnCount(); ++c) grid.setItem(r, c, new QTableWidgetItem(rows[r][c]));
    }
}
}  // namespace

class GridAndViewerTest : public testing_support::BaseFolderTest {};

// "rossi" is stored uppercased and matched regardless of case: it hits "Rossi Mario" at row 1,
// column 1, and then "rossi luca" at row 3.
TEST_F(GridAndViewerTest, PhraseSearchAsksThenContinuesAfterTheLastHit) {
    QTableWidget grid;
    Fill(grid, {{"Codice", "Nome"}, {"1", "Rossi Mario"}, {"2", "Bianchi"}, {"3", "rossi luca"}, {"4", "Verdi"}});
    messages.inputs = {"rossi"};
    EXPECT_TRUE(FindPhraseInGrid(false, &grid, 1, 0));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].title, "Ricerca frase");
    EXPECT_EQ(PhraseSearchText, "ROSSI");
    EXPECT_EQ(grid.currentRow(), 1);
    EXPECT_EQ(grid.currentColumn(), 1);
    EXPECT_TRUE(IsGridSearchHit(1, 1));

    EXPECT_TRUE(FindPhraseInGrid(false, &grid, 1, 0));  // continues: no new question
    EXPECT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(grid.currentRow(), 3);
    EXPECT_TRUE(IsGridSearchHit(3, 1));

    EXPECT_FALSE(FindPhraseInGrid(false, &grid, 1, 0));  // nothing after the last hit
    EXPECT_FALSE(IsGridSearchHit(3, 1));
    EXPECT_EQ(PhraseHitRow, -1);
    // The failed search leaves the last row, 4, current.
    EXPECT_EQ(grid.currentRow(), 4);

    messages.inputs = {"nome"};  // a hit in the heading row
    EXPECT_TRUE(FindPhraseInGrid(true, &grid, 0, 0));
    EXPECT_TRUE(PhraseHitInRow0);
    EXPECT_EQ(grid.currentRow(), 1);  // the heading row is never current
    EXPECT_TRUE(IsGridSearchHit(0, 1));

    messages.inputs = {""};  // an empty phrase searches nothing
    EXPECT_FALSE(FindPhraseInGrid(true, &grid, 1, 0));
    // The empty answer leaves the stored phrase from the previous search untouched.
    EXPECT_EQ(PhraseSearchText, "NOME");
}

TEST_F(GridAndViewerTest, GridCopiedToTheClipboardAsTabSeparatedText) {
    QTableWidget grid;
    Fill(grid, {{"Articolo", "Prezzo"}, {"Vite", "1.234,50"}, {"Dado", "0,20"}});
    QListWidget checks;
    for (const char* name : {"Articolo", "Prezzo"}) {
        auto* item = new QListWidgetItem(name, &checks);
        item->setCheckState(Qt::Checked);
    }
    CopyGridToClipboard(&grid, &checks, 2);
    // "1.234,50" comes out as "1234.50": the thousands dot is dropped and the decimal comma
    // becomes a point. Every row, the heading row included, ends in CRLF.
    EXPECT_EQ(QApplication::clipboard()->text(), "Articolo\tPrezzo\r\nVite\t1234.50\r\nDado\t0.20\r\n");
    EXPECT_TRUE(messages.Contains("Tabella copiata negli appunti di Windows"));
}

TEST_F(GridAndViewerTest, ViewerSavesEditedLinesExactlyAndNeverWritesThePlaceholder) {
    WriteFile("log.txt", "uno   due\r\ntre\r\n");
    WhenViewerOpens([](TFormAgg* w) {
        EXPECT_EQ(w->windowTitle(), "Registro");
        // The file's CRLF line ends show as plain newlines, with no empty line after the last one.
        EXPECT_EQ(w->Memo1->toPlainText(), "uno   due\ntre");
        EXPECT_TRUE(w->BitBtn2->isVisible());
        EXPECT_FALSE(w->BitBtn4->isVisible());
        EXPECT_FALSE(w->Memo1->isReadOnly());
        w->Memo1->appendPlainText("quattro  cinque");
        w->BitBtn2->click();
    });
    // The appended line is saved with its double blank, and the file ends in CRLF like the lines
    // read from it.
    EXPECT_TRUE(ShowTextFileDialog("Registro", Base() + "log.txt", true, false, true, true));
    EXPECT_EQ(ReadFile("log.txt"), "uno   due\r\ntre\r\nquattro  cinque\r\n");  // blanks kept

    WhenViewerOpens([](TFormAgg* w) {
        EXPECT_TRUE(w->Memo1->toPlainText().isEmpty());
        EXPECT_EQ(w->Memo1->placeholderText(), "<Vuoto> Note");
        w->BitBtn2->click();
    });
    // Saving the empty placeholder-only text must not create the missing file.
    EXPECT_TRUE(ShowTextFileDialog("Note", Base() + "manca.txt", true, false, true, false));
    EXPECT_FALSE(Exists("manca.txt"));

    WhenViewerOpens([](TFormAgg* w) {
        EXPECT_EQ(w->Memo1->toPlainText(), "<Vuoto> Errori");
        EXPECT_FALSE(w->BitBtn2->isVisible());
        EXPECT_TRUE(w->BitBtn4->isVisible());
        EXPECT_TRUE(w->Memo1->isReadOnly());
        w->BitBtn1->click();
    });
    // A click on BitBtn1 leaves the dialog with false. The read-only viewer shows the "<Vuoto>"
    // text itself, not as a placeholder.
    EXPECT_FALSE(ShowTextFileDialog("Errori", Base() + "manca.txt", false, true, true, false));
    EXPECT_FALSE(Exists("manca.txt"));
}

TEST_F(GridAndViewerTest, PicturesBecomeBitmapsOthersAreReturnedAsGiven) {
    // A name that is not a picture comes back unchanged.
    EXPECT_EQ(ConvertPictureToBitmapFile("logo.gif"), "logo.gif");
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(QString::fromStdString(Base() + "logo.PNG"), "PNG"));
    // The uppercase extension is still taken as a picture, and the bitmap keeps the 4 by 3 size.
    EXPECT_EQ(ConvertPictureToBitmapFile(Base() + "logo.PNG"), TempFolder + "Tmp.bmp");
    QImage bmp(QString::fromStdString(TempFolder + "Tmp.bmp"));
    EXPECT_EQ(bmp.size(), QSize(4, 3));
    EXPECT_LE(GetCappedScreenWidth(), 1024);
}
