/*
 * Shows a copy of a grid's cells on the "Dati" tab and lets the user pick columns, field layout,
 * delimiter, text qualifier, number conversion and target file on "Parametri", then writes the
 * ticked columns to a text file or copies them to the clipboard. The options live in the shared
 * core::GridExportSettings record: ShowSettings copies the record into the controls, and
 * TakeSettings copies the controls back into it. Saving, loading and exporting each call
 * TakeSettings first. Refresh keeps the "Esporta" button and the visible option groups in step
 * with the controls. ExportGrid is the entry point: it copies a row range into the window, builds
 * the column checklist from the first copied row, runs the window modally, and then stores the
 * settings and the column mask back.
 */
#include "printing/ui/tform_exptot.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/folders.h"
#include "core/last_values.h"
#include "core/messages.h"
#include "core/paths.h"
#include "core/program_values.h"
#include "core/text_lists.h"
#include "core/ui/grid_helpers.h"
#include "core/ui/named_file_chooser.h"
#include "core/ui/radio_group.h"
#include "core/ui/window_kit.h"
#include "core/users.h"
#include "platform/whole_file.h"
#include "printing/grid_export.h"
#include "printing/ui/grid_print.h"
#include "printing/ui/widget_factory.h"

namespace printing {

using namespace printing::ui;

namespace {

// ExportGrid clamps the copied grid to these sizes; a request for zero columns or rows still gives
// one of each.
constexpr int kMaxColumns = 999;
constexpr int kMaxRows = 9999999;
// Serves both as the label above Edit1 and as the title of the file dialog opened by Button1.
constexpr const char* kFileLabel = "Nome da dare al file di testo che conterr\xE0 i dati esportati";
constexpr const char* kFolderLabel = "Cartella dove esportare i dati";


}  // namespace

TFormExpTot::TFormExpTot(QWidget* parent)
    : core::WindowDialog(
          parent, core::WindowFrame::Placed("FormExpTot").RestoreOnly().HelpPage("utilita\\stampa_elenchi.html")) {
    setObjectName("TFormExpTot");
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    resize(760, 560);
    PageControl1 = Named(new QTabWidget(this), "PageControl1");
    auto* params = new QWidget;
    RadioGroup1_Tp = Named(new core::RadioGroup(Q("Riga testo dell'archivio su disco"), params), "RadioGroup1_Tp");
    RadioGroup1_Tp->SetItems(Items({"Delimitata. I campi sono separati con un carattere (tabulazione ecc.)",
                                    "A larghezza fissa. I campi sono allineati in colonne utilizzando spazi."}));
    RadioGroup3_Del = Named(new core::RadioGroup(Q(" Delimitatore di campo "), params), "RadioGroup3_Del");
    // The order of these twelve items is the index kept in fieldSeparator; ShowSettings clamps a
    // stored value to 0..11 to match it.
    RadioGroup3_Del->SetItems(Items({"niente", ", virgola", "tabulazione", "; punto e virgola", ": due punti", "spazio",
                                     "$ dollaro", "# cancelletto", "@ chiocciola", "| barra", "* asterisco", "invio"}));
    RadioGroup3_Del->SetColumns(2);
    RadioGroup2_Qu = Named(new core::RadioGroup(Q(" Qualificatore di testo "), params), "RadioGroup2_Qu");
    // There are three qualifier items, so ShowSettings clamps textQualifier to 0..2.
    RadioGroup2_Qu->SetItems(Items({"   {niente}", "'  {singolo apice}", "\" {doppio apice}"}));
    RadioGroup5_Nm = Named(new core::RadioGroup(Q(" Trasformare i campi Numerici "), params), "RadioGroup5_Nm");
    RadioGroup5_Nm->SetItems(
        Items({"no", "si, con la sola virgola per i decimali", "si, con il solo punto per i decimali"}));
    CheckBox2 = MakeCheck(params, "CheckBox2", "Esportare anche i nomi dei campi");
    CheckBox_ExpStd = MakeCheck(params, "CheckBox_ExpStd", "Esportazione Standard (excel)");
    CheckBox1 = MakeCheck(params, "CheckBox1", "Utilizza sempre lo stesso nome file");
    Edit1 = MakeEdit(params, "Edit1");
    Edit2 = MakeEdit(params, "Edit2");
    Button1 = MakeNonDefaultButton(params, "Button1", "Sfoglia ...");
    Button2 = MakeNonDefaultButton(params, "Button2", "...");
    GroupColonne = MakeGroup(params, "GroupColonne", "Dati da esportare");
    CheckListBox1 = Named(new QListWidget(GroupColonne), "CheckListBox1");
    Button3 = MakeNonDefaultButton(GroupColonne, "Button3", "Seleziona tutti");
    Button4 = MakeNonDefaultButton(GroupColonne, "Button4", "Deseleziona");
    auto* columns = new QVBoxLayout(GroupColonne);
    columns->addWidget(CheckListBox1, 1);
    auto* columnButtons = new QHBoxLayout;
    columnButtons->addWidget(Button3);
    columnButtons->addWidget(Button4);
    columns->addLayout(columnButtons);
    auto* grid = new QGridLayout(params);
    grid->addWidget(new QLabel(Q(kFileLabel), params), 0, 0, 1, 2);
    grid->addWidget(Edit1, 1, 0);
    grid->addWidget(Button1, 1, 1);
    grid->addWidget(new QLabel(Q(kFolderLabel), params), 2, 0, 1, 2);
    grid->addWidget(Edit2, 3, 0);
    grid->addWidget(Button2, 3, 1);
    grid->addWidget(CheckBox_ExpStd, 4, 0, 1, 2);
    grid->addWidget(RadioGroup1_Tp, 5, 0, 1, 2);
    grid->addWidget(RadioGroup3_Del, 6, 0, 1, 2);
    grid->addWidget(RadioGroup2_Qu, 7, 0);
    grid->addWidget(RadioGroup5_Nm, 7, 1);
    grid->addWidget(CheckBox2, 8, 0, 1, 2);
    grid->addWidget(CheckBox1, 9, 0, 1, 2);
    // The column list sits to the right of all ten parameter rows.
    grid->addWidget(GroupColonne, 0, 2, 10, 1);
    PageControl1->addTab(params, "Parametri");
    StringGrid1 = Named(new QTableWidget, "StringGrid1");
    core::InitStringGrid(StringGrid1, 1, 1, 1, 0);
    // A width of 75 marks a grid that has not been auto-sized yet; the tab handler below sizes the
    // columns only while this width is unchanged.
    StringGrid1->setColumnWidth(0, 75);
    PageControl1->addTab(StringGrid1, "Dati");

    BitBtn_Esporta = MakeNonDefaultButton(this, "BitBtn_Esporta", "Esporta");
    Button_CopyExcel = MakeNonDefaultButton(this, "Button_CopyExcel", "Copia",
                                  "Copia la tabella con i dati sugli appunti e pu\xF2 essere incollata su un foglio "
                                  "elettronico");
    Button_ApriPdf = MakeNonDefaultButton(this, "Button_ApriPdf", "Cartella", "Apre la cartella contenete i file esportati");
    JvXPButton5 = MakeNonDefaultButton(this, "JvXPButton5", "Memorizza",
                             "Memorizza la configurazione dei parametri utilizzati nella finestra");
    JvXPButton6 = MakeNonDefaultButton(this, "JvXPButton6", "Carica", "Carica una configurazione precedentemente memorizzata");
    BitBtn1 = MakeNonDefaultButton(this, "BitBtn1", "Chiudi");
    auto* buttons = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{BitBtn_Esporta, Button_CopyExcel, Button_ApriPdf, JvXPButton5,
                                                      JvXPButton6})
        buttons->addWidget(w);
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1, 1);
    layout->addLayout(buttons);

    // RadioGroup's onChanged passes the new index, which Refresh does not need.
    auto refresh = [this](int) { Refresh(); };
    RadioGroup1_Tp->onChanged = refresh;
    RadioGroup3_Del->onChanged = refresh;
    // itemChanged also fires for each check set by Button3, Button4 or SetColumnTicks, so every
    // tick change re-runs Refresh.
    connect(CheckListBox1, &QListWidget::itemChanged, this, [this] { Refresh(); });
    connect(CheckBox_ExpStd, &QCheckBox::toggled, this, [this] { Refresh(); });
    connect(Edit1, &QLineEdit::textChanged, this, [this] { Refresh(); });
    connect(Button3, &QPushButton::clicked, this, [this] {
        for (int i = 0; i < CheckListBox1->count(); ++i) CheckListBox1->item(i)->setCheckState(Qt::Checked);
    });
    connect(Button4, &QPushButton::clicked, this, [this] {
        for (int i = 0; i < CheckListBox1->count(); ++i) CheckListBox1->item(i)->setCheckState(Qt::Unchecked);
    });
    connect(Button1, &QPushButton::clicked, this, [this] {
        // With no folder typed, the dialog starts in the exchange folder.
        const std::string folder = core::IsBlank(S(Edit2->text())) ? core::ExchangeFolder : S(Edit2->text());
        // Only a name is chosen here: "Esporta" asks before it replaces the file.
        const std::string chosen =
            core::RunFileDialog(true, kFileLabel, core::BuildPath(folder, S(Edit1->text())), kDataFilter, false);
        // An empty result is taken as a cancelled dialog and leaves both edits as they were.
        if (chosen.empty()) return;
        const std::string name = core::AddDefaultExtension(chosen, "txt");
        const std::string chosenFolder = core::GetFolderOfPath(name);
        // A chosen path is split between the name and folder edits; a bare name replaces only the
        // name and keeps the folder.
        if (!chosenFolder.empty()) {
            Edit1->setText(Q(core::GetFileNameOfPath(name)));
            Edit2->setText(Q(chosenFolder));
        } else {
            Edit1->setText(Q(name));
        }
        Refresh();
    });
    connect(Button2, &QPushButton::clicked, this, [this] {
        std::string folder;
        core::ChooseFolder(S(Edit2->text()), kFolderLabel, folder);
        Edit2->setText(Q(folder));
    });
    connect(Button_CopyExcel, &QPushButton::clicked, this, [this] {
        core::CopyGridToClipboard(StringGrid1, CheckListBox1, RadioGroup5_Nm->ItemIndex());
    });
    connect(Button_ApriPdf, &QPushButton::clicked, this, [this] {
        core::ExploreFolder(core::IsBlank(S(Edit2->text())) ? core::ExchangeFolder : S(Edit2->text()));
    });
    connect(BitBtn_Esporta, &QPushButton::clicked, this, [this] { WriteGridExport(); });
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
        // Auto-sizing runs once, on the first showing of "Dati". It covers columns 0 to at most 7;
        // for example, a grid with 3 columns sizes columns 0..2.
        if (PageControl1->widget(index) != StringGrid1 || StringGrid1->columnWidth(0) != 75) return;
        core::AutoSizeGridColumnsDefault(StringGrid1, 0, std::min(7, StringGrid1->columnCount() - 1), 0,
                                         StringGrid1->rowCount() - 1, -1, false);
    });
    connect(JvXPButton5, &QPushButton::clicked, this, [this] {
        std::string file;
        core::ChooseNamedFileSimple("Memorizza configurazione", "", core::SysFolder, "~23", "", "", "", true, false,
                                    true, file);
        if (file.empty()) return;
        // The controls are copied into the record first, so the saved configuration matches the
        // window as it is now.
        TakeSettings();
        SaveNamedExportConfig(file, core::GridExportSettings, ColumnTicks());
    });
    connect(JvXPButton6, &QPushButton::clicked, this, [this] {
        std::string file;
        core::ChooseNamedFileSimple("Carica configurazione", "", core::SysFolder, "~23", "", "", "", false, false,
                                    true, file);
        if (file.empty()) return;
        // The current values are put into the record and the tick mask before loading, so both
        // start from the window's state. ShowSettings and SetColumnTicks then show what the load
        // left in them.
        TakeSettings();
        std::string ticks = ColumnTicks();
        LoadNamedExportConfig(file, core::GridExportSettings, ticks);
        ShowSettings();
        SetColumnTicks(ticks);
    });
}

std::string TFormExpTot::ColumnTicks() const {
    std::string mask;
    // One letter per list item in list order, 'S' for ticked and 'N' otherwise; three items with
    // the middle one unticked give "SNS".
    for (int i = 0; i < CheckListBox1->count(); ++i) mask += CheckListBox1->item(i)->checkState() == Qt::Checked ? 'S' : 'N';
    return mask;
}

void TFormExpTot::SetColumnTicks(const std::string& mask) {
    for (int i = 0; i < CheckListBox1->count(); ++i)
        CheckListBox1->item(i)->setCheckState(core::IsColumnSelected(mask, i) ? Qt::Checked : Qt::Unchecked);
}

void TFormExpTot::ShowSettings() {
    const core::GridExportSettingsRecord& s = core::GridExportSettings;
    RadioGroup1_Tp->SetItemIndex(s.fixedWidth ? 1 : 0);
    // Clamping keeps a stored value outside the item range from selecting nothing.
    RadioGroup3_Del->SetItemIndex(std::clamp(s.fieldSeparator, 0, 11));
    RadioGroup2_Qu->SetItemIndex(std::clamp(s.textQualifier, 0, 2));
    RadioGroup5_Nm->SetItemIndex(std::clamp(s.numberConversion, 0, 2));
    CheckBox2->setChecked(s.namesRow);
    CheckBox_ExpStd->setChecked(s.standardExport);
    CheckBox1->setChecked(s.sameFileName);
    // The stored file name is shown only when the same name is kept; otherwise the title-based
    // name set by ExportGrid stays.
    if (s.sameFileName) Edit1->setText(Q(s.fileName));
    Edit2->setText(Q(s.folder));
    Refresh();
}

void TFormExpTot::TakeSettings() {
    core::GridExportSettingsRecord& s = core::GridExportSettings;
    s.fixedWidth = RadioGroup1_Tp->ItemIndex() == 1;
    // ItemIndex can be negative when no item is selected, and max turns that into 0 before it is
    // stored.
    s.fieldSeparator = std::max(0, RadioGroup3_Del->ItemIndex());
    s.textQualifier = std::max(0, RadioGroup2_Qu->ItemIndex());
    s.numberConversion = std::max(0, RadioGroup5_Nm->ItemIndex());
    s.namesRow = CheckBox2->isChecked();
    s.standardExport = CheckBox_ExpStd->isChecked();
    s.sameFileName = CheckBox1->isChecked();
    s.fileName = S(Edit1->text());
    s.folder = S(Edit2->text());
}

void TFormExpTot::Refresh() {
    const std::string ticks = ColumnTicks();
    // Export needs a file name and at least one ticked column.
    BitBtn_Esporta->setEnabled(!core::IsBlank(S(Edit1->text())) && ticks.find('S') != std::string::npos);
    const bool standard = CheckBox_ExpStd->isChecked();
    RadioGroup1_Tp->setVisible(!standard);
    RadioGroup3_Del->setVisible(!standard);
    RadioGroup5_Nm->setVisible(!standard);
    // Index 1 of RadioGroup1_Tp is fixed width, which has no text qualifier, so that group is
    // hidden as well.
    RadioGroup2_Qu->setVisible(!standard && RadioGroup1_Tp->ItemIndex() != 1);
}

bool TFormExpTot::WriteGridExport() {
    // Writing a file needs the right on "Esporta Archivi".
    if (!core::CheckModuleAccess(kExportModule, true, true)) return false;
    TakeSettings();
    core::GridExportSettingsRecord& s = core::GridExportSettings;
    // The standard export overwrites the record's options, and ShowSettings then shows the user
    // the values that were actually used.
    if (s.standardExport) {
        ApplyStandardExport(s);
        ShowSettings();
    }
    const std::string path = core::ConfirmFileNameToWrite(GridExportPath(s), "", core::SavedExtension::AddedIfNone);
    // An empty path means the user refused or cancelled the file choice.
    if (path.empty()) return false;
    std::vector<bool> ticked;
    // ExportGrid adds one list item per grid column, so index i of ticked refers to grid column i.
    for (int i = 0; i < CheckListBox1->count(); ++i) ticked.push_back(CheckListBox1->item(i)->checkState() == Qt::Checked);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const std::string bytes = BuildGridExportText(ReadStringGrid(StringGrid1), ticked, s);
    const platform::FileResult written = platform::SaveWholeFile(path, bytes);
    // The cursor is restored before any message box is shown.
    QApplication::restoreOverrideCursor();
    // A file that cannot be created is told, not passed over in silence.
    if (!written) {
        core::ReportError(written.Text());
        return false;
    }
    core::ShowInfo("Esportazione dati terminata");
    return true;
}

void ExportGrid(QTableWidget* grid, int columnCount, int lastRow, int firstRow, const std::string& title,
                const std::string& mask, bool chooseColumns) {
    core::GridExportSettingsRecord& s = core::GridExportSettings;
    // When columns are chosen and no mask has been stored yet, the list starts with a mask of 33
    // 'S'.
    if (chooseColumns && s.columnMask.empty()) s.columnMask = std::string(33, 'S');
    TFormExpTot window(QApplication::activeModalWidget());
    window.chooseColumns = chooseColumns;
    window.setWindowTitle(Q("Esporta dati: " + title));
    window.GroupColonne->setVisible(chooseColumns);
    const int cols = std::clamp(columnCount, 1, kMaxColumns);
    // Row count is the inclusive range, for example firstRow 1 and lastRow 10 give 10 rows. A
    // reversed range is clamped to 1 row.
    const int rows = std::clamp(lastRow - firstRow + 1, 1, kMaxRows);
    const StringGridData source = ReadStringGrid(grid);
    StringGridData data(rows, cols);
    // Source row firstRow becomes row 0 of the copy, and that row supplies the column names below.
    // The second condition stops the copy at the clamped row count.
    for (int r = firstRow; r <= lastRow && r - firstRow < rows; ++r) {
        for (int c = 0; c < cols; ++c) data.Set(r - firstRow, c, source.At(r, c));
    }
    WriteStringGrid(window.StringGrid1, data);
    window.StringGrid1->setColumnWidth(0, 75);
    // With column choice the remembered mask is used; otherwise the caller's mask decides the
    // ticks.
    const std::string& ticks = chooseColumns ? s.columnMask : mask;
    for (int c = 0; c < cols; ++c) {
        const std::string name = core::TrimBlanks(data.At(0, c));
        // A blank header falls back to a numbered name, for example column 2 becomes "Dato 2".
        auto* item = new QListWidgetItem(Q(name.empty() ? "Dato " + std::to_string(c) : name), window.CheckListBox1);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(core::IsColumnSelected(ticks, c) ? Qt::Checked : Qt::Unchecked);
    }
    // ShowSettings fills the folder from the record, and then a blank stored folder is replaced by
    // the exchange folder.
    window.ShowSettings();
    // Without "same file name", the file name comes from the window title, with characters passed
    // through SafeNameChars.
    if (!s.sameFileName) window.Edit1->setText(Q(core::SafeNameChars(title) + ".txt"));
    if (core::IsBlank(s.folder)) window.Edit2->setText(Q(core::GetExchangeFolder()));
    window.PageControl1->setCurrentIndex(0);
    window.Refresh();
    window.exec();
    // The settings are stored however the window was closed, so the options chosen in it carry
    // over to the next export.
    window.TakeSettings();
    if (chooseColumns) s.columnMask = window.ColumnTicks();
    // Clearing the name means the next export again proposes a name built from its own title.
    if (!s.sameFileName) s.fileName.clear();
}

}  // namespace printing
