#include <QApplication>
#include <QFileDialog>
#include <QFile>
#include <QDir>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QTreeWidget>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTextBrowser>
#include <QTimer>
#include <functional>

#include "core/folders.h"
#include "core/last_values.h"
#include "core/paths.h"
#include "core/two_column_table.h"
#include "core/ui/grid_helpers.h"
#include "core/ui/grid_text_item.h"
#include "core/ui/help_window.h"
#include "core/ui/named_file_chooser.h"
#include "core/ui/radio_group.h"
#include "core/ui/table_window.h"
#include "core/ui/text_grid.h"
#include "core/ui/text_widths.h"
#include "core/ui/tform_dirlav.h"
#include "core/ui/window_kit.h"
#include "core/window_globals.h"
#include "core/window_placement.h"
#include "platform/cp1252.h"
#include "platform/file_find.h"
#include "platform/text_file.h"
#include "support/modal_script.h"
#include "support/test_support.h"

using namespace core;

using testing_support::WhenShown;

namespace {

// A model grid over texts kept in the test, as a list keeps its rows.
class KeptTexts : public TextGridModel {
public:
    KeptTexts(std::vector<std::vector<std::string>> rows, int fixedCols)
        : TextGridModel(nullptr, 1, fixedCols), rows(std::move(rows)) {}
    std::string Cp1252Cell(int row, int col) const override {
        return row < int(rows.size()) && col < int(rows[size_t(row)].size()) ? rows[size_t(row)][size_t(col)]
                                                                             : std::string();
    }
    std::vector<std::vector<std::string>> rows;
};

// The same, answering its readers of many cells with views of the texts it keeps, as a list's rows do.
class KeptTextViews : public KeptTexts {
public:
    using KeptTexts::KeptTexts;
    std::string_view Cp1252CellView(int row, int col, std::string& scratch) const override {
        if (row < int(rows.size()) && col < int(rows[size_t(row)].size())) return rows[size_t(row)][size_t(col)];
        return TextGridModel::Cp1252CellView(row, col, scratch);
    }
};

// A grid of items holding the same texts, filled as a list's grid is (one heading row and column).
void FillItems(QTableWidget& items, const std::vector<std::vector<std::string>>& rows, int colCount) {
    InitStringGrid(&items, int(rows.size()), colCount, 1, 1);
    GridFiller filler(&items);
    for (size_t r = 0; r < rows.size(); ++r)
        for (int c = 0; c < colCount; ++c) filler.Set(int(r), c, rows[r][size_t(c)]);
}

}  // namespace

class WindowKitTest : public testing_support::BaseFolderTest {
protected:
    void WriteTable(const std::string& name, const std::vector<std::string>& lines) {
        ASSERT_TRUE(platform::MakeFolder(GetFolderOfPath(TableFilePath(name))));
        ASSERT_TRUE(platform::WriteTextLines(TableFilePath(name), lines));
    }
};

TEST_F(WindowKitTest, TablePicksByCommentAndReturnsTheValue) {
    WriteTable("Colori", {"1", "Rosso", "2", "Blu"});
    WhenShown<TFormTabell>([](TFormTabell* w) {
        EXPECT_EQ(w->windowTitle(), "Tabella Colore");
        EXPECT_EQ(w->StringGrid1_Vis->columnWidth(0), 3);  // numbered rows: the user picks by comment
        EXPECT_TRUE(w->Button_2col->isVisible());
        w->StringGrid1_Vis->setCurrentCell(2, 1);
        w->BitBtn1->click();
    });
    std::string result;
    PickValueFromTable("Colore", "", "Colori", "0", false, true, true, -1, result);
    EXPECT_EQ(result, "2");
    EXPECT_TRUE(TablePickConfirmed);
    EXPECT_EQ(TablePickValue, "Blu");

    WhenShown<TFormTabell>([](TFormTabell* w) { w->BitBtn2->click(); });
    PickValueFromTable("Colore", "", "Colori", " 7 | x", false, true, true, -1, result);
    EXPECT_EQ(result, "7");  // cancelled: the default's first field
    EXPECT_FALSE(TablePickConfirmed);
}

TEST_F(WindowKitTest, QuoteAloneAndBlankValues) {
    WriteTable("Vari", {"\"", "vuoto", "", "solo commento"});
    WhenShown<TFormTabell>([](TFormTabell* w) {
        w->StringGrid1_Vis->setCurrentCell(1, 0);
        w->BitBtn1->click();
    });
    std::string result = "x";
    OpenTableWindow("Vari", "", "Vari", "def", false, true, true, -1, result);
    EXPECT_EQ(result, "");
    WhenShown<TFormTabell>([](TFormTabell* w) {
        w->StringGrid1_Vis->setCurrentCell(2, 0);
        w->BitBtn1->click();
    });
    OpenTableWindow("Vari", "", "Vari", "def", false, true, true, -1, result);
    EXPECT_EQ(result, "solo commento");
}

TEST_F(WindowKitTest, LookUpByExactValueOrPrefix) {
    WriteTable("Codici", {"abcdefg", "lungo", "abcd", "corto // nota", "xyz", "  "});
    std::string result;
    OpenTableWindow("Codici", "", "Codici", "", false, true, false, -1, result);
    struct Case {
        const char* value;
        const char* expected;
    } cases[] = {{"abcd", "<corto>"}, {"abcde", "<lungo>"}, {" ABCDEFG ", "<lungo>"}, {"abc", ""}, {"xyz", ""},
                 {"nulla", ""}};
    for (const Case& c : cases) {
        LookUpTableComment("<", c.value, ">", result);
        EXPECT_EQ(result, c.expected) << c.value;
    }
    WriteTable("Codici2", {"abcde", "esatto // nota", "abcdefg", "lungo // intero"});
    OpenTableWindow("Codici2", "", "Codici2", "", false, true, false, -1, result);
    LookUpTableComment("", "abcdef", "", result);
    EXPECT_EQ(result, "lungo // intero");
}

TEST_F(WindowKitTest, EditingCopiesWithPlusAndSavesWithoutBlankRows) {
    WriteTable("Unita", {"PZ", "pezzi", "KG", "chili", "MT", "metri", "LT", "litri"});
    WhenShown<TFormTabell>([](TFormTabell* w) {
        w->BitBtn_Modifica->click();
        EXPECT_TRUE(w->editMode);
        EXPECT_TRUE(w->BitBtn_Importa->isVisible());
        SetGridCell(w->StringGrid1_Vis, 5, 0, "+");
        SetGridCell(w->StringGrid1_Vis, 5, 1, " scatole\t");
        w->CommitCell(5, 0);
        w->CommitCell(5, 1);
        SetGridCell(w->StringGrid1_Vis, 2, 0, "");
        SetGridCell(w->StringGrid1_Vis, 2, 1, " ");
        w->StringGrid1_Vis->setCurrentCell(1, 0);
        w->BitBtn1->click();
    });
    std::string result;
    OpenTableWindow("Unita", "", "Unita", "", false, true, true, -1, result);
    std::vector<std::string> lines;
    ASSERT_TRUE(platform::ReadTextLines(TableFilePath("Unita"), lines));
    EXPECT_EQ(lines, (std::vector<std::string>{"PZ", "pezzi", "MT", "metri", "LT", "litri", "LT", "scatole"}));
}

TEST_F(WindowKitTest, EveryRowTypedUpToTheGridsLastIsSavedAndCopied) {
    // 280 units: the grid has room for 30 more rows after them, the last one included.
    std::vector<std::string> lines;
    for (int i = 1; i <= 280; ++i) {
        lines.push_back("U" + std::to_string(i));
        lines.push_back("unita " + std::to_string(i));
    }
    WriteTable("UNITA", lines);
    int gridRows = 0;
    WhenShown<TFormTabell>([&](TFormTabell* w) {
        QTableWidget* g = w->StringGrid1_Vis;
        gridRows = g->rowCount();
        w->BitBtn_Modifica->click();
        const auto typeAndEnter = [g](const std::string& text) {
            SetGridCell(g, g->currentRow(), g->currentColumn(), text);
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(g, &enter);
        };
        g->setCurrentCell(281, 0);
        for (int r = 281; r < g->rowCount(); ++r) {
            typeAndEnter("N" + std::to_string(r));
            typeAndEnter("nuova " + std::to_string(r));
        }
        w->Button_Copia->click();
        w->BitBtn1->click();
    });
    std::string result;
    OpenTableWindow("Unita", "", "UNITA", "", false, true, true, -1, result);
    ASSERT_EQ(gridRows, 311);
    // Enter on the last cell cannot go further: the user is told, nothing is dropped.
    EXPECT_TRUE(messages.Contains("La tabella \xE8 piena"));
    for (const char* name : {"UNITA", "AppTabTmp"}) {
        std::vector<TableRow> rows;
        ASSERT_TRUE(ReadTableFile(TableFilePath(name), rows)) << name;
        ASSERT_EQ(rows.size(), 310u) << name;
        EXPECT_EQ(rows[279], TableRow("U280", "unita 280")) << name;
        EXPECT_EQ(rows[309], TableRow("N310", "nuova 310")) << name;
    }
}

// "Importa" of a table another program wrote in UTF-8: the rows come in with the Latin letters the records
// can hold and one warning naming the file, and "OK" saves them so; a file with a character that has no Latin
// form is refused and the rows in the window stay as they were.
TEST_F(WindowKitTest, ImportedUtf8TableComesInAsTheRecordsHoldIt) {
    WriteTable("Unita", {"PZ", "pezzi"});
    WriteFile("Dati/Archivi/altrove.tab", "\xC5\x81\xC3\xB3\x64\xC5\xBA\ncitt\xC3\xA0 \xC5\x9B\n");
    WriteFile("Dati/Archivi/cinese.tab", "KG\n\xE5\x8D\x83\xE5\x85\x8B\n");
    FileDialogOption = true;
    std::string chosen;
    SetFileDialogHook([&](bool, const std::string&, const std::string&, const std::string&) { return chosen; });
    WhenShown<TFormTabell>([&](TFormTabell* w) {
        w->BitBtn_Modifica->click();
        chosen = TableFilePath("altrove");
        w->BitBtn_Importa->click();
        EXPECT_EQ(GridCell(w->StringGrid1_Vis, 1, 0),
                  "L\xF3"
                  "dz");
        EXPECT_EQ(GridCell(w->StringGrid1_Vis, 1, 1), "citt\xE0 s");
        EXPECT_TRUE(
            messages.Contains("File \"altrove.tab\": l'archivio non pu\xF2 contenere alcune lettere, scritte "
                              "con la lettera latina semplice: L barrata come \"L\", z con accento acuto come "
                              "\"z\", s con accento acuto come \"s\""));
        chosen = TableFilePath("cinese");
        w->BitBtn_Importa->click();
        EXPECT_TRUE(
            messages.Contains("File \"cinese.tab\": l'archivio non pu\xF2 contenere i caratteri U+5343, U+514B"));
        EXPECT_EQ(GridCell(w->StringGrid1_Vis, 1, 0),
                  "L\xF3"
                  "dz");
        w->StringGrid1_Vis->setCurrentCell(1, 0);
        w->BitBtn1->click();
    });
    std::string result;
    OpenTableWindow("Unita", "", "Unita", "", false, true, true, -1, result);
    FileDialogOption = false;
    SetFileDialogHook(nullptr);
    EXPECT_EQ(ReadFile("Dati/Archivi/Unita.tab"),
              "L\xF3"
              "dz\r\ncitt\xE0 s\r\n");
}

// A file chosen in the desktop's dialog whose name the program cannot write: written with Latin letters the
// name would be another file's ("Lodz.tab" beside "\u0141\u00F3d\u017A.tab"), so it is refused, naming the
// letters, as is a folder chosen for the data; a name the code page holds is taken as it stands.
TEST_F(WindowKitTest, AChosenFileWhoseNameTheProgramCannotWriteIsRefused) {
    const QString folder = platform::ToQt(Base());
    const QString polish = folder + QString::fromUtf8("\xC5\x81\xC3\xB3\x64\xC5\xBA.tab");
    const QString italian = folder + QString::fromUtf8("Citt\xC3\xA0.tab");
    for (const QString& name : {polish, italian, folder + "Lodz.tab"}) {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // The desktop's own dialog, answered as a user picks a file in it.
    const auto pickInDialog = [](const QString& path) {
        QTimer::singleShot(0, [path] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            dialog->selectFile(path);
            static_cast<QDialog*>(dialog)->accept();  // the dialog's own "Apri"
        });
    };
    pickInDialog(polish);
    EXPECT_FALSE(ChooseFileToOpen("Tabella da copiare", "", Base(), "*", ""));
    EXPECT_EQ(LastChosenFileName, "");
    EXPECT_TRUE(messages.Contains("L\xF3" "dz.tab\" non pu\xF2 essere usato: contiene i caratteri L barrata, z con "
                                  "accento acuto, che il programma non pu\xF2 scrivere nei nomi di file e cartelle"));
    messages.Clear();
    pickInDialog(italian);
    EXPECT_TRUE(ChooseFileToOpen("Tabella da copiare", "", Base(), "*", ""));
    EXPECT_EQ(LastChosenFileName, Base() + "Citt\xE0.tab");
    EXPECT_TRUE(messages.shown.empty());

    const QString data = folder + QString::fromUtf8("Dati \xC5\x81\xC3\xB3\x64\xC5\xBA");
    ASSERT_TRUE(QDir().mkpath(data));
    QTimer::singleShot(0, [data] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->setDirectory(data);
        static_cast<QDialog*>(dialog)->accept();
    });
    EXPECT_EQ(ChooseFolderDialog(Base() + "Dati/", "Cartella contenente i Dati"), Base() + "Dati/");
    EXPECT_TRUE(messages.Contains("Dati L\xF3" "dz\" non pu\xF2 essere usato"));
}

// The VAT table opened a second time ("Tabelle > IVA", or from the next invoice) puts its cursor on the other
// column, the descriptions: the window opens on its first column all the same, the codes in view.
TEST_F(WindowKitTest, ATableOpenedAgainShowsItsCodes) {
    const std::string table = TableFilePath("A_Iva.tab");
    ASSERT_TRUE(platform::MakeFolder(GetFolderOfPath(table)));
    const std::string shipped = testing_support::SourceDir() + "/share/initial/Dati/Archivi/A_Iva.tab";
    ASSERT_TRUE(QFile::copy(QString::fromStdString(shipped), platform::ToQtPath(table)));
    std::vector<int> cursorColumns;
    for (int opening = 1; opening <= 2; ++opening) {
        SCOPED_TRACE(opening);
        WhenShown<TFormTabell>([&](TFormTabell* w) {
            QTableWidget* g = w->StringGrid1_Vis;
            cursorColumns.push_back(g->currentColumn());
            // Both columns are wider than the window: the cursor's column shown whole would scroll the codes away.
            EXPECT_GT(g->columnWidth(0) + g->columnWidth(1), g->viewport()->width());
            EXPECT_EQ(g->horizontalScrollBar()->value(), 0);
            EXPECT_EQ(g->columnViewportPosition(0), 0);
            w->BitBtn2->click();
        });
        std::string result;
        OpenTableWindow("IVA", "", "A_Iva.tab", "", false, false, true, -1, result);
    }
    EXPECT_EQ(cursorColumns, (std::vector<int>{0, 1}));
}

// A table that cannot be saved is told with its file and the cause, and stays on screen with what was typed
// until the user gives it up.
TEST_F(WindowKitTest, UnwritableTableIsReported) {
    EXPECT_FALSE(WriteTableFile(Base() + "manca/cartella/x.tab", {{"a", "b"}}));
    EXPECT_TRUE(messages.Contains("Tabella non salvata: "));
    EXPECT_TRUE(messages.Contains(Base() + "manca/cartella/x.tab"));
    messages.Clear();
    WriteTable("Sola", {"A", "b"});
    bool stayed = false;
    std::string typed;
    WhenShown<TFormTabell>([&](TFormTabell* w) {
        w->BitBtn_Modifica->click();
        w->currentFile = "/proc/non/scrivibile.tab";
        SetGridCell(w->StringGrid1_Vis, 1, 1, "modificato");
        w->StringGrid1_Vis->setCurrentCell(1, 0);
        w->BitBtn1->click();
        stayed = w->isVisible();
        typed = GridCell(w->StringGrid1_Vis, 1, 1);
        w->BitBtn2->click();
    });
    std::string result;
    OpenTableWindow("Sola", "", "Sola", "", false, true, true, -1, result);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(typed, "modificato");
    EXPECT_FALSE(TablePickConfirmed);
    EXPECT_TRUE(messages.Contains("Tabella non salvata: "));
    EXPECT_TRUE(messages.Contains("/proc/non/scrivibile.tab"));
}

TEST_F(WindowKitTest, ChooserStoresTitleCaseNamesAndDeletesTheFirstOnes) {
    const std::string folder = DataFolder + "Conf/";
    ASSERT_TRUE(platform::MakeFolder(folder));
    WhenShown<TFormScNfil>([](TFormScNfil* w) {
        EXPECT_TRUE(w->GroupBox_Nome->isVisible());
        w->Edit1->setText("estate 2024");
        w->BitBtn1->click();
    });
    ASSERT_TRUE(ChooseNamedFile("", "", "", folder, "~23", "", "", "", true, false, true));
    EXPECT_EQ(LastChosenFileName, folder + "Estate 2024.~23");

    for (const char* n : {"Alfa", "Beta", "Gamma", "Delta"}) {
        ASSERT_TRUE(platform::WriteTextLines(folder + n + ".~23", {"x"}));
        ASSERT_TRUE(platform::WriteTextLines(folder + n + ".~24", {"x"}));
    }
    WhenShown<TFormScNfil>([](TFormScNfil* w) {
        ASSERT_EQ(w->ListBox1->count(), 4);
        EXPECT_EQ(w->ListBox1->item(0)->text(), "Alfa");
        w->ListBox1->setCurrentRow(2);  // Delta
        w->CheckBox1->setChecked(false);
        ASSERT_TRUE(w->CheckBox2->isVisible());
        w->CheckBox2->setChecked(true);
        w->Button_canc->click();
        EXPECT_EQ(w->ListBox1->count(), 1);
        EXPECT_EQ(w->ListBox1->currentRow(), 0);
        w->BitBtn2->click();
    });
    messages.answers = {AnswerYes};
    EXPECT_FALSE(ChooseNamedFile("", "", "", folder, "~23", "", "", "~24", false, false, true));
    EXPECT_TRUE(messages.Contains("Confermi la cancellazione dei primi 3 elementi"));
    EXPECT_TRUE(Exists("Dati/Conf/Gamma.~23"));
    for (const char* n : {"Alfa", "Beta", "Delta"}) {
        EXPECT_FALSE(Exists(std::string("Dati/Conf/") + n + ".~23")) << n;
        EXPECT_FALSE(Exists(std::string("Dati/Conf/") + n + ".~24")) << n;
    }
    EXPECT_EQ(LastChosenFileName, "");
}

TEST_F(WindowKitTest, ChooserAsksBeforeOverwriting) {
    const std::string folder = DataFolder + "Conf/";
    platform::MakeFolder(folder);
    ASSERT_TRUE(platform::WriteTextLines(folder + "Estate.~23", {"x"}));
    WhenShown<TFormScNfil>([](TFormScNfil* w) {
        w->Edit1->setText("ESTATE");
        w->BitBtn1->click();
        if (w->isVisible()) w->BitBtn2->click();
    });
    messages.answers = {AnswerNo};
    EXPECT_FALSE(ChooseNamedFile("", "", "", folder, "~23", "", "", "", true, false, true));
    EXPECT_TRUE(messages.Contains("Confermi riscrittura"));
}

TEST_F(WindowKitTest, MissingHelpPageIsLoggedAndTheIntroductionShown) {
    WhenShown<TFormHelpHtml>([](TFormHelpHtml* w) {
        EXPECT_NE(w->currentPage.find("introduzione.html"), std::string::npos);
        EXPECT_FALSE(w->WebBrowser1->toPlainText().isEmpty());
        w->reject();
    });
    ShowContextHelp("vendite\\non_esiste");
    std::vector<std::string> lines;
    ASSERT_TRUE(platform::ReadTextLines(SysFolder + "Arg_Help.dat", lines));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(" -> vendite\\non_esiste.html"), std::string::npos);

    WhenShown<TFormHelpHtml>([](TFormHelpHtml* w) {
        EXPECT_NE(w->currentPage.find("anagrafica/visualizza_tabella.html"), std::string::npos);
        EXPECT_GT(w->TreeView1->topLevelItemCount(), 0);  // the index was read
        EXPECT_EQ(w->LinkOf(950), ">>Err:950");
        w->reject();
    });
    ShowContextHelp("anagrafica\\visualizza_tabella");
    ASSERT_TRUE(platform::ReadTextLines(SysFolder + "Arg_Help.dat", lines));
    EXPECT_EQ(lines.size(), 1u);
}

TEST_F(WindowKitTest, WindowsRestoreTheirPlacement) {
    ASSERT_TRUE(platform::WriteTextLines(SysFolder + "TFormProva.pos", {"400", "100", "0", "60", "0"}));
    QDialog window;
    RestoreWindowPlacement(&window, "TFormProva");
    EXPECT_EQ(window.height(), 150);
    EXPECT_EQ(window.width(), 400);
    EXPECT_EQ(window.geometry().top(), 1);
}

TEST_F(WindowKitTest, GridHelpers) {
    QTableWidget grid;
    InitStringGrid(&grid, 6, 3);
    SetGridCell(&grid, 0, 0, "Titolo");
    EXPECT_EQ(FindLastFilledGridRow(&grid, 0, -1), 0);
    SetGridCell(&grid, 3, 1, "x");
    EXPECT_TRUE(IsGridRowBlank(&grid, 3, 2, 0));  // only column 0
    EXPECT_FALSE(IsGridRowBlank(&grid, 3, 0, -1));
    EXPECT_EQ(FindLastFilledGridRow(&grid, 0, -1), 3);
    grid.setCurrentCell(1, 0);
    MoveCurrentGridRow(&grid, false);
    EXPECT_EQ(grid.currentRow(), 1);
    grid.setCurrentCell(3, 1);
    MoveCurrentGridRow(&grid, false);
    EXPECT_EQ(GridCell(&grid, 2, 1), "x");
    grid.setCurrentCell(5, 0);
    MoveCurrentGridRow(&grid, true);
    EXPECT_EQ(grid.currentRow(), 5);

    QComboBox combo;
    std::string list;
    for (int i = 0; i < 150; ++i) list += std::to_string(i) + "|";
    FillComboFromList(&combo, list);
    EXPECT_EQ(combo.count(), 100);
    combo.setEditable(true);
    combo.setEditText("X");
    int found = -1;
    EXPECT_TRUE(FindComboTextInGrid(1, 0, 1, 0, found, &grid, &combo));
    EXPECT_EQ(found, 1);
    EXPECT_EQ(grid.currentRow(), 2);

    // Empty columns get 9; a long text is capped at 80 % of the grid.
    grid.resize(400, 200);
    SetGridCell(&grid, 4, 2, std::string(300, 'W'));
    SetGridCell(&grid, 5, 1, std::string(300, 'W'));
    AutoSizeGridColumns(&grid, 0, 2, 1, 5, 0, 0, false);
    EXPECT_EQ(grid.columnWidth(0), 9);
    EXPECT_EQ(grid.columnWidth(2), (400 - 2 * grid.frameWidth()) * 8 / 10);
}

// Column widths come from the texts the grid's readers see, measured in the grid's font: the same
// widths whether a text is met for the first time, again in a later sizing (the widths are kept for
// the session), or in another font; a text typed beyond the code page counts as it reads back.
TEST_F(WindowKitTest, ColumnWidthsAreThoseOfTheTextsAsRead) {
    const std::vector<std::vector<std::string>> rows = {
        {"Data", "Cliente", "Totale"},
        {"01/02/2026", "Citt\xE0 di Castello Srl", "1.234,50"},
        {"15/11/2026", "Rossi & Figli", "\x80 12,00"},
        {"", "", ""},
        {"3/3/2026", "WWWW", "999.999,99"},
    };
    QTableWidget grid;
    InitStringGrid(&grid, int(rows.size()) + 1, 3);
    {
        GridFiller filler(&grid);
        for (int r = 0; r < int(rows.size()); ++r)
            for (int c = 0; c < 3; ++c) filler.Set(r, c, rows[size_t(r)][size_t(c)]);
    }
    // Typed, not all in the code page, and the column's widest text.
    const QString typed = QString::fromUtf8("\u0141\u00f3d\u017a \u2713 \u0141\u00f3d\u017a \u2713 Citt\u00e0 di Castello");
    grid.setItem(int(rows.size()), 1, new QTableWidgetItem(typed));

    for (const int pointSize : {9, 14, 9}) {
        QFont font = grid.font();
        font.setPointSize(pointSize);
        grid.setFont(font);
        const QFontMetrics metrics(font);
        std::vector<int> expected(3, 0);
        for (int c = 0; c < 3; ++c) {
            for (int r = 1; r < grid.rowCount(); ++r)
                expected[size_t(c)] =
                    std::max(expected[size_t(c)], metrics.horizontalAdvance(platform::ToQt(GridCell(&grid, r, c))));
            expected[size_t(c)] += 10;
        }
        EXPECT_EQ(expected[1], metrics.horizontalAdvance(platform::ToQt(platform::FromQt(typed))) + 10);
        // A grid just narrower than its columns: no widening to fill it, no column capped.
        const int client = expected[0] + expected[1] + expected[2] + 2;
        grid.resize(client + 2 * grid.frameWidth(), 200);
        for (int round = 0; round < 2; ++round) {
            AutoSizeGridColumns(&grid, 0, 2, 1, grid.rowCount() - 1, 0, 0, false);
            for (int c = 0; c < 3; ++c) EXPECT_EQ(grid.columnWidth(c), expected[size_t(c)]) << pointSize << " " << c;
        }
    }
}

// Cells written by the fillers keep their 8-bit text until read: readers, edits, later texts, copies
// and sorting see them as plain cells.
TEST_F(WindowKitTest, FilledCellsReadAndChangeLikePlainCells) {
    QTableWidget grid;
    InitStringGrid(&grid, 4, 2);
    {
        GridFiller filler(&grid);
        filler.Set(1, 1, "Citt\xE0");
        filler.Set(2, 1, "");  // no item for an empty cell
        filler.Set(3, 1, "Bari");
    }
    EXPECT_EQ(grid.item(1, 1)->text(), QString::fromUtf8("Citt\u00e0"));
    EXPECT_EQ(GridCell(&grid, 1, 1), "Citt\xE0");
    EXPECT_EQ(grid.item(2, 1), nullptr);
    EXPECT_EQ(grid.model()->data(grid.model()->index(3, 1), Qt::EditRole).toString(), "Bari");
    // An edit through the model and a later filler both land in the cell.
    grid.model()->setData(grid.model()->index(3, 1), "Roma");
    EXPECT_EQ(GridCell(&grid, 3, 1), "Roma");
    {
        GridFiller filler(&grid);
        filler.Set(3, 1, "Lecce");
    }
    EXPECT_EQ(GridCell(&grid, 3, 1), "Lecce");
    std::unique_ptr<QTableWidgetItem> copy(grid.item(1, 1)->clone());
    EXPECT_EQ(copy->text(), grid.item(1, 1)->text());

    GridTextItem number("12,50", true);
    EXPECT_EQ(number.textAlignment(), int(Qt::AlignRight | Qt::AlignVCenter));
    number.Set("3", false);
    EXPECT_EQ(number.text(), "3");
    EXPECT_EQ(number.textAlignment(), 0);
    number.setText("x");
    number.Set("7");
    EXPECT_EQ(number.text(), "7");

    grid.sortItems(1, Qt::DescendingOrder);  // by the texts, as plain cells sort
    EXPECT_EQ(GridCell(&grid, 0, 1), "Lecce");
    EXPECT_EQ(GridCell(&grid, 1, 1), "Citt\xE0");
}

// A list too wide for its grid takes the overflow from its widest column (a client's name) alone, but never
// more than half of it: the grid scrolls to the rest. A list more than twice as wide as its grid has that
// column halved and every column narrowed. No column is ever squeezed out of sight.
TEST_F(WindowKitTest, TheWidestColumnIsNarrowedButNeverSqueezedAway) {
    std::vector<std::string> row = {"1"};
    for (int c = 0; c < 10; ++c) row.push_back("1.234,50");
    row.push_back("AVA Trasporti Fatt S.r.l.");
    const int cols = int(row.size()), name = cols - 1;
    QTableWidget grid;
    FillItems(grid, {std::vector<std::string>(size_t(cols), ""), row}, cols);
    // Each column as wide as its text and the margin a sizing gives it.
    TextWidths measure(grid.font());
    std::vector<int> natural;
    int total = 0;
    for (int c = 0; c < cols; ++c) total += natural.emplace_back(measure.OfCp1252(row[size_t(c)]) + 10);
    const int widest = natural[size_t(name)];
    ASSERT_GT(widest, 2 * natural[1]);
    ASSERT_LT(widest * 2, total / 2);  // the name alone can be too narrow for the overflow
    const int frame = 2 * grid.frameWidth();  // not shown: the grid's client width is within its frame
    struct Case {
        const char* what;
        int overflow;
        bool alone;  // only the name column is narrowed
    };
    const Case cases[] = {
        {"a little too wide", widest / 4, true},
        {"more than half the name too wide", widest * 3 / 4, true},
        {"more than the whole name too wide", widest * 2, true},
        {"more than twice too wide", total * 2 / 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        grid.resize(total - c.overflow + frame, 200);
        AutoSizeJvGridColumns(&grid, 0, -1, 0, -1, -1, 0, false);
        for (int col = 0; col < name; ++col)
            if (c.alone) EXPECT_EQ(grid.columnWidth(col), natural[size_t(col)]) << col;
        if (c.alone) EXPECT_EQ(grid.columnWidth(name), std::max(widest - c.overflow - 1, widest / 2));
        for (int col = 0; col < cols; ++col) EXPECT_GT(grid.columnWidth(col), 0) << col;
    }
}

// A grid whose model answers from kept texts shows, reads, sizes and searches as a grid of items
// holding the same texts: the same data and flags in every cell (the headings in the fixed colour and
// not editable, an empty cell with no text at all), the same widths, the same hit; the current cell
// stays where it is when the rows are shown again and follows the rows taken away as in a grid of items.
TEST_F(WindowKitTest, AGridOfKeptTextsActsAsAGridOfItems) {
    const std::vector<std::vector<std::string>> rows = {
        {"N.", "Data", "Cliente", ""},
        {"1", "01/02/2026", "Citt\xE0 di Castello Srl", "1.234,50"},
        {"2", "", "Rossi & Figli", "\x80 12,00"},
        {"3", "3/3/2026", "", ""},
        {"4", "15/11/2026", "Bari Ricambi", "999.999,99"},
        {"5", "", "", ""},
    };
    const int rowCount = int(rows.size()), colCount = 4;
    QTableWidget items;
    FillItems(items, rows, colCount);
    auto* kept = new KeptTexts(rows, 1);
    TextGridView view(kept, nullptr);
    InitStringGridView(&view);
    kept->Reshape(rowCount, colCount);
    ASSERT_EQ(view.rowCount(), rowCount);
    ASSERT_EQ(view.columnCount(), colCount);
    EXPECT_EQ(GridFixedRows(&view), 1);
    EXPECT_EQ(GridFixedCols(&view), 1);

    for (int r = 0; r < rowCount; ++r) {
        for (int c = 0; c < colCount; ++c) {
            const QModelIndex a = items.model()->index(r, c), b = view.model()->index(r, c);
            EXPECT_EQ(GridCell(&view, r, c), rows[size_t(r)][size_t(c)]) << r << " " << c;
            for (const int role : {int(Qt::DisplayRole), int(Qt::EditRole), int(Qt::BackgroundRole),
                                   int(Qt::TextAlignmentRole), int(Qt::CheckStateRole), int(Qt::FontRole)})
                EXPECT_EQ(a.data(role), b.data(role)) << r << " " << c << " role " << role;
            EXPECT_EQ(a.flags(), b.flags()) << r << " " << c;
        }
    }
    EXPECT_EQ(GridCell(&view, rowCount, 1), "");  // outside the grid
    EXPECT_EQ(GridCell(&view, 1, colCount), "");

    items.resize(420, 200);
    view.resize(420, 200);
    for (const bool shrink : {false, true}) {
        if (shrink) {
            AutoSizeJvGridColumns(&items, 0, -1, 0, -1, -1, 0, false);
            AutoSizeJvGridColumns(&view, 0, -1, 0, -1, -1, 0, false);
        } else {
            AutoSizeGridColumns(&items, 0, -1, 0, -1, -1, 4, false);  // cut to 4 characters
            AutoSizeGridColumns(&view, 0, -1, 0, -1, -1, 4, false);
        }
        for (int c = 0; c < colCount; ++c) EXPECT_EQ(view.columnWidth(c), items.columnWidth(c)) << shrink << " " << c;
    }

    const std::string kept0 = PhraseSearchText;
    for (const char* phrase : {"BARI", "ROSSI", "NESSUNO"}) {
        std::vector<std::pair<int, int>> hits;
        for (QTableView* grid : {static_cast<QTableView*>(&items), static_cast<QTableView*>(&view)}) {
            PhraseSearchText = phrase;
            PhraseHitInRow0 = false;
            grid->setCurrentIndex(grid->model()->index(1, 1));
            const bool found = FindPhraseInGrid(false, grid, 1, -1);
            hits.emplace_back(found ? grid->currentIndex().row() : -1, grid->currentIndex().column());
        }
        EXPECT_EQ(hits[0], hits[1]) << phrase;
    }
    PhraseSearchText = kept0;
    MarkGridSearchHit(&view, false, false);

    // Shown again with the same rows: the current cell stays; fewer rows: it follows as a grid of items'.
    items.setCurrentCell(4, 2);
    view.setCurrentCell(4, 2);
    kept->Reshape(rowCount, colCount);
    EXPECT_EQ(view.currentRow(), 4);
    EXPECT_EQ(view.currentColumn(), 2);
    items.setRowCount(3);
    kept->Reshape(3, colCount);
    EXPECT_EQ(view.rowCount(), 3);
    EXPECT_EQ(view.currentRow(), items.currentRow());
    EXPECT_EQ(view.currentColumn(), items.currentColumn());
    items.setColumnCount(2);
    kept->Reshape(3, 2);
    EXPECT_EQ(view.columnCount(), 2);
    EXPECT_EQ(view.currentColumn(), items.currentColumn());
    kept->rows.push_back({"6", "x"});
    kept->Reshape(7, 2);
    EXPECT_EQ(view.rowCount(), 7);
    EXPECT_EQ(GridCell(&view, 6, 1), "x");
}

// Column sizing passes over empty cells and texts that repeat the cell above: every column still comes
// out as wide as in a grid of items measuring each of its cells, whether the kept texts are answered as
// views or as copies, when a column starts with the text the column before it ended with, when the
// widest text follows a run of repeats, and when a text repeats after an empty cell.
TEST_F(WindowKitTest, SizingKeptTextsPassesOverNoTextThatWidensAColumn) {
    const std::vector<std::vector<std::string>> rows = {
        {"N.", "Pagamento", "Cliente", "Consegna al piano terra, citofono Esposito"},
        {"1", "Contanti", "Rossi & Figli Srl", ""},
        {"2", "Contanti", "Contanti", "x"},
        {"3", "Contanti", "", ""},
        {"4", "Ri.Ba. 60 gg. fine mese", "Bari Ricambi Srl", "x"},
        {"5", "Ri.Ba. 60 gg. fine mese", "", "x"},
        {"6", "", "Bari Ricambi Srl", ""},
        {"7", "Bari Ricambi Srl", "Consegna al piano terra, citofono Esposito", ""},
    };
    const int rowCount = int(rows.size()), colCount = 4;
    QTableWidget items;
    FillItems(items, rows, colCount);
    items.resize(900, 200);
    AutoSizeJvGridColumns(&items, 0, -1, 0, -1, -1, 0, false);
    for (const bool views : {false, true}) {
        auto* kept = views ? new KeptTextViews(rows, 1) : new KeptTexts(rows, 1);
        TextGridView view(kept, nullptr);
        InitStringGridView(&view);
        kept->Reshape(rowCount, colCount);
        view.resize(900, 200);
        AutoSizeJvGridColumns(&view, 0, -1, 0, -1, -1, 0, false);
        for (int c = 0; c < colCount; ++c) EXPECT_EQ(view.columnWidth(c), items.columnWidth(c)) << views << " " << c;
    }
    // The widths differ from column to column: a column measured as empty or short would show.
    EXPECT_GT(items.columnWidth(3), items.columnWidth(1));
    EXPECT_GT(items.columnWidth(1), items.columnWidth(0));
}

TEST(WindowKitRadio, ItemsFillTheGivenColumnsTopToBottom) {
    QWidget parent;
    RadioGroup* group = MakeRadio(&parent, "RadioGroupProva", " Prova ", {"uno", "due", "tre", "quattro", "cinque"}, 2);
    EXPECT_EQ(group->objectName(), "RadioGroupProva");
    EXPECT_EQ(group->Columns(), 2);
    auto* grid = qobject_cast<QGridLayout*>(group->layout());
    ASSERT_NE(grid, nullptr);
    const struct { int item, row, column; } cases[] = {{0, 0, 0}, {2, 2, 0}, {3, 0, 1}, {4, 1, 1}};
    for (const auto& c : cases) {
        int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
        grid->getItemPosition(grid->indexOf(group->Button(c.item)), &row, &column, &rowSpan, &columnSpan);
        EXPECT_EQ(row, c.row) << "item " << c.item;
        EXPECT_EQ(column, c.column) << "item " << c.item;
    }
}
