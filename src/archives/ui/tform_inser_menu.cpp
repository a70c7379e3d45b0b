// The element editor's menu bar. Every entry stands for a control of the window and follows its state
// (shown, enabled), so a shortcut works anywhere in the window exactly when the control would.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QKeySequence>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>

#include "admin/ui/admin_entries.h"
#include "archives/ui/tform_inser.h"
#include "core/dates.h"
#include "core/ui/grid_cell_delegate.h"
#include "platform/cp1252.h"
#include "printing/ui/grid_print.h"
#include "core/ui/window_kit.h"

namespace archives {

namespace {

QAction* AddEntry(QMenu* menu, const char* name, const char* caption, const QKeySequence& key = {}) {
    QAction* action = menu->addAction(QString::fromLatin1(caption));
    action->setObjectName(name);
    if (!key.isEmpty()) action->setShortcut(key);
    return action;
}

}  // namespace

void TFormInser::BuildMenu() {
    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName("MainMenu1");
    QMenu* element = MainMenu1->addMenu("&Elemento");
    MenuSalva = AddEntry(element, "MenuSalva", "&Salva", QKeySequence(Qt::Key_F2));
    element->addSeparator();
    MenuCopia = AddEntry(element, "MenuCopia", "Copia in appunti", QKeySequence(Qt::Key_F5));
    MenuIncolla = AddEntry(element, "MenuIncolla", "Incolla da appunti", QKeySequence(Qt::Key_F6));
    element->addSeparator();
    MenuNote = AddEntry(element, "MenuNote", "Visualizza Note");
    MenuCartella = AddEntry(element, "MenuCartella", "Apri Cartella");
    MenuStampa = AddEntry(element, "MenuStampa", "Stampa");

    QMenu* field = MainMenu1->addMenu("&Campo");
    MenuTabella = AddEntry(field, "MenuTabella", "Visualizza Tabella Associata", QKeySequence(Qt::Key_F8));
    MenuGruppi = AddEntry(field, "MenuGruppi", "Assegna Gruppo per la Ricerca");
    MenuCodFis = AddEntry(field, "MenuCodFis", "Calcolo Codice Fiscale");
    MenuColoreSfondo = AddEntry(field, "MenuColoreSfondo", "Definisci Colore Sfondo");
    MenuColoreArt = AddEntry(field, "MenuColoreArt", "Definisci Colore Articolo");
    field->addSeparator();
    MenuCalcolatrice = AddEntry(field, "MenuCalcolatrice", "Calcolatrice in linea");
    MenuCalcolatriceDate = AddEntry(field, "MenuCalcolatriceDate", "Calcolatrice relativa alle date");

    QMenu* search = MainMenu1->addMenu("&Ricerca");
    MenuRicercaParola = AddEntry(search, "MenuRicercaParola", "Ricerca Parola", QKeySequence(Qt::CTRL | Qt::Key_F));
    MenuContinuaRicerca = AddEntry(search, "MenuContinuaRicerca", "Continua Ricerca", QKeySequence(Qt::Key_F3));

    QMenu* help = MainMenu1->addMenu("&Guida");
    MenuHelp = AddEntry(help, "MenuHelp", "Visualizza Guida", QKeySequence(Qt::Key_F1));
    MenuInfoCampo = AddEntry(help, "MenuInfoCampo", "Informazioni sul Campo");
    layout()->setMenuBar(MainMenu1);

    // Each entry does what its control does; an open cell editor is committed first, as leaving the
    // cell would, so the command sees the value on the screen.
    const auto bind = [this](QAction* action, QWidget* control, bool followVisibility, std::function<void()> run) {
        core::FollowControl(action, control, followVisibility);
        connect(action, &QAction::triggered, this, [this, run = std::move(run)] {
            core::CommitOpenCellEditor(StringGridk2);
            run();
        });
    };
    const auto click = [](QPushButton* button) { return [button] { button->click(); }; };
    bind(MenuSalva, BitBtn1, true, click(BitBtn1));
    bind(MenuCopia, BitBtn_Copia, false, click(BitBtn_Copia));
    bind(MenuIncolla, BitBtn_Incolla, false, click(BitBtn_Incolla));
    bind(MenuNote, BitBtn_Note, true, click(BitBtn_Note));
    bind(MenuCartella, BitBtn_Cartella, true, click(BitBtn_Cartella));
    bind(MenuTabella, BitBtn_Tabella, false, click(BitBtn_Tabella));
    bind(MenuGruppi, BitBtn_Gruppi, true, click(BitBtn_Gruppi));
    bind(MenuCodFis, BitBtn_CodFis, true, click(BitBtn_CodFis));
    bind(MenuColoreSfondo, BitBtn_ColoreSfondo, true, click(BitBtn_ColoreSfondo));
    bind(MenuColoreArt, Panel_ColoreArt, true, [this] { ChooseArticleColour(); });
    bind(MenuRicercaParola, BitBtn_Trova, false, click(BitBtn_Trova));
    bind(MenuContinuaRicerca, BitBtn_Continua, false, click(BitBtn_Continua));
    bind(MenuHelp, BitBtn_Help, false, click(BitBtn_Help));
    bind(MenuInfoCampo, BitBtn_InfoCampo, false, click(BitBtn_InfoCampo));
    bind(MenuStampa, BitBtn_Stampa, false, click(BitBtn_Stampa));
    connect(BitBtn_Stampa, &QPushButton::clicked, this, &TFormInser::PrintElement);
    connect(MenuCalcolatrice, &QAction::triggered, this, [this] {
        core::CommitOpenCellEditor(StringGridk2);
        RunCellCalculator(false);
    });
    connect(MenuCalcolatriceDate, &QAction::triggered, this, [this] {
        core::CommitOpenCellEditor(StringGridk2);
        RunCellCalculator(true);
    });
}

void TFormInser::RefreshMenuCaptions() {
    // "Salva" reads as the main button ("Ok" in view mode, "Cancella" in delete mode); the fiscal-code
    // entry makes a barcode in articles archives.
    MenuSalva->setText(BitBtn1->text());
    MenuCodFis->setText(BitBtn_CodFis->text());
}

void TFormInser::PrintElement() {
    auto* grid = qobject_cast<QTableWidget*>(PageControl1->currentWidget());
    if (!grid) return;
    core::FinishGridEdit(grid);
    printing::CopyFieldListForPrint(grid);
    QTableWidget* list = printing::TextPrintGrid();
    // With the notes in the pane, they follow the fields.
    const std::string notes = ComboBox_Vis->currentIndex() == 3 ? platform::FromQt(RichEdit_help->toPlainText()) : "";
    std::string mask;
    printing::PrintGrid(list, 1, 0, list->columnCount() - 1, 0, list->rowCount() - 1, -3, {1, 2},
                        mask, core::FormatPrintDatePrefix() + "Dati Anagrafica", notes);
}

void TFormInser::RunCellCalculator(bool dates) {
    QTableWidget* grid = qobject_cast<QTableWidget*>(PageControl1->currentWidget());
    const int row = StringGridk2->currentRow();
    // On the value of a row being edited the result goes back into the cell; otherwise the calculator
    // works on its own.
    const bool onCell = grid == StringGridk2 && row >= 0 && StringGridk2->currentColumn() == 2 &&
                        (mode == EditorInsert || mode == EditorModify);
    const std::string value = onCell ? RowValue(row) : std::string();
    std::string result = value;
    if (dates) admin::RunDateCalculator(value, onCell, false, result);
    else admin::RunCalculator(value, onCell, result);
    if (onCell && result != value) {
        // The value brought back goes through the field's rules as a typed one does (a date into the
        // field's own length, a number into its format), so the record never holds it cut short.
        PutValueAsTyped(row, result);
    }
    if (grid) grid->setFocus();
}

}  // namespace archives
