/*
 * Shows an archive's elements as a grid from which chosen columns are printed as a table or as
 * text, or written to a text file in delimited or fixed-width form. PrintArchive checks access and
 * runs the search, then ShowArchivePrintWindow builds the window and calls Fill before exec. Fill
 * loads the grid, ticks one list entry per column from the archive's saved mask, and loads the
 * saved export options. Ticking columns drives the width label and whether Print is enabled.
 * Printing and exporting record the selection in lastMask; done stores it back into the archive,
 * along with the tabular choice and export options, however the window closes.
 */
#include "printing/ui/tform_stanag.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "archives/predefined_fields.h"
#include "archives/ui/tform_ricer.h"
#include "core/dates.h"
#include "core/folders.h"
#include "core/last_values.h"
#include "core/messages.h"
#include "core/paths.h"
#include "core/program_values.h"
#include "core/system_settings.h"
#include "core/text_buffers.h"
#include "core/text_lists.h"
#include "core/ui/grid_cell_delegate.h"
#include "core/ui/help_window.h"
#include "core/ui/radio_group.h"
#include "core/ui/window_kit.h"
#include "core/users.h"
#include "platform/whole_file.h"
#include "printing/archive_print.h"
#include "printing/text_print.h"
#include "printing/ui/grid_print.h"
#include "printing/ui/tform_antstgrf.h"
#include "printing/ui/click_action.h"
#include "printing/ui/widget_factory.h"

namespace printing {

using namespace printing::ui;

namespace {


// Articles, customers and suppliers have their own help page; every other archive type shares the
// generic one.
std::string HelpTopicOf(const archives::RecArchivio& archive) {
    switch (archive.TipoArc7) {
    case archives::AArticoli78: return "anagrafica\\stampa_articoli.html";
    case archives::AClienti7: return "anagrafica\\stampa_clienti.html";
    case archives::AFornitori7: return "anagrafica\\stampa_fornitori.html";
    default: return "anagrafica\\stampa_elementi.html";
    }
}



}  // namespace

// Only builds and wires the widgets; nothing shows data until Fill runs. The frame's help request
// clicks BitBtn3, so both routes open the same topic.
TFormStAnag::TFormStAnag(archives::RecArchivio& archive, QWidget* parent)
    : core::WindowDialog(parent, core::WindowFrame::Placed("FormStAnag").Help([this] { BitBtn3->click(); })),
      m_archive(archive) {
    setObjectName("TFormStAnag");
    setWindowTitle("Stampa Anagrafica");
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    resize(860, 560);
    PageControl1 = Named(new QTabWidget(this), "PageControl1");
    StringGrid1 = Named(new QTableWidget, "StringGrid1");
    core::InitStringGrid(StringGrid1, 2, 2, 1, 1);
    PageControl1->addTab(StringGrid1, "Dati");

    auto* file = new QWidget;
    Edit1 = MakeEdit(file, "Edit1");
    Button_Sfoglia = MakeNonDefaultButton(file, "Button_Sfoglia", "Sfoglia ...");
    RadioGroup1 = Named(new core::RadioGroup("", file), "RadioGroup1");
    RadioGroup1->SetItems(Items({"Delimitato. I campi sono separati con un carattere (virgola, tabulazione ecc.)",
                                 "A larghezza fissa. I campi sono allineati in colonne utilizzando spazi."}));
    RadioGroup2 = Named(new core::RadioGroup(Q(" Qualificatore di testo "), file), "RadioGroup2");
    RadioGroup2->SetItems(Items({"   {niente}", "'  {singolo apice}", "\" {doppio apice}"}));
    RadioGroup3 = Named(new core::RadioGroup(Q(" Delimitatore di campo "), file), "RadioGroup3");
    RadioGroup3->SetItems(Items({"niente", ", virgola", "  tabulazione", "; punto e virgola", ": due punti", "  spazio",
                                 "$ dollaro", "# cancelletto", "@ chiocciola", "|  barra", "invio", "Altro"}));
    RadioGroup3->SetColumns(2);
    Edit2 = MakeEdit(file, "Edit2");
    CheckBox2 = MakeCheck(file, "CheckBox2", "Nomi campo nella prima riga");
    CheckBox3 = MakeCheck(file, "CheckBox3", "Minimizzare la dim. dei campi");
    CheckBox4 = MakeCheck(file, "CheckBox4", "Tutti gli  elementi su un unica riga");
    BitBtn_File = MakeNonDefaultButton(file, "BitBtn_File", "Stampa su file");
    auto* fileLayout = new QGridLayout(file);
    fileLayout->addWidget(new QLabel("Nome file", file), 0, 0);
    fileLayout->addWidget(Edit1, 0, 1);
    fileLayout->addWidget(Button_Sfoglia, 0, 2);
    fileLayout->addWidget(RadioGroup1, 1, 0, 1, 3);
    fileLayout->addWidget(RadioGroup2, 2, 0);
    fileLayout->addWidget(RadioGroup3, 2, 1);
    fileLayout->addWidget(Edit2, 2, 2);
    fileLayout->addWidget(CheckBox2, 3, 0, 1, 3);
    fileLayout->addWidget(CheckBox3, 4, 0, 1, 3);
    fileLayout->addWidget(CheckBox4, 5, 0, 1, 3);
    fileLayout->addWidget(BitBtn_File, 6, 0);
    fileLayout->setRowStretch(7, 1);
    PageControl1->addTab(file, "Stampa su File");

    Label_Campi = MakeLabel(this, "Label_Campi", "Campi da Stampare");
    Label_Campi->setCursor(Qt::PointingHandCursor);
    CheckListBox1 = Named(new QListWidget(this), "CheckListBox1");
    BitBtn1 = MakeNonDefaultButton(this, "BitBtn1", "Stampa");
    BitBtn2 = MakeNonDefaultButton(this, "BitBtn2", "Fine");
    BitBtn3 = MakeNonDefaultButton(this, "BitBtn3", "Guida");
    SpeedButton1 = MakeNonDefaultButton(this, "SpeedButton1", "Ordina", "Ordina rispetto alla colonna attiva");
    Label4 = MakeLabel(this, "Label4", "Larghezza stampa");
    Label2 = MakeLabel(this, "Label2", "N.");
    Button_Deseleziona = MakeNonDefaultButton(this, "Button_Deseleziona", "Deseleziona", "Deseleziona tutti i campi");
    CheckBox_Tab = MakeCheck(this, "CheckBox_Tab", "Stampa Tabellare");
    SpinEdit1 = MakeSpin(this, "SpinEdit1", 1, 1000);
    SpinEdit2 = MakeSpin(this, "SpinEdit2", 1, 400);
    CheckBox1 = MakeCheck(this, "CheckBox1", "descriz. campi intera");
    auto* side = new QVBoxLayout;
    side->addWidget(Label_Campi);
    side->addWidget(CheckListBox1, 1);
    side->addWidget(Button_Deseleziona);
    side->addWidget(Label4);
    side->addWidget(CheckBox_Tab);
    auto* options = new QGridLayout;
    options->addWidget(new QLabel("interlinea", this), 0, 0);
    options->addWidget(SpinEdit1, 0, 1);
    options->addWidget(new QLabel("dimesione car.", this), 1, 0);
    options->addWidget(SpinEdit2, 1, 1);
    options->addWidget(CheckBox1, 2, 0, 1, 2);
    side->addLayout(options);
    auto* top = new QHBoxLayout;
    top->addWidget(PageControl1, 1);
    top->addLayout(side);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Label2);
    buttons->addWidget(SpeedButton1);
    buttons->addStretch(1);
    buttons->addWidget(BitBtn3);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(buttons);

    connect(BitBtn1, &QPushButton::clicked, this, &TFormStAnag::Print);
    // Fine only accepts; the saving happens in done, which runs on any close.
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn3, &QPushButton::clicked, this, [this] { core::ShowContextHelp(m_helpTopic); });
    connect(SpeedButton1, &QPushButton::clicked, this, &TFormStAnag::Sort);
    connect(BitBtn_File, &QPushButton::clicked, this, [this] { ExportToFile(); });
    connect(CheckListBox1, &QListWidget::itemChanged, this, &TFormStAnag::RefreshPrintWidth);
    connect(CheckBox1, &QCheckBox::toggled, this, &TFormStAnag::RefreshPrintWidth);
    // The first item decides the direction: if it is unchecked every column is ticked, otherwise
    // every column is cleared. Signals are blocked so the width is computed once rather than once
    // per item.
    auto toggleAll = [this] {
        if (CheckListBox1->count() == 0) return;
        const bool on = CheckListBox1->item(0)->checkState() != Qt::Checked;
        QSignalBlocker block(CheckListBox1);
        for (int i = 0; i < CheckListBox1->count(); ++i) CheckListBox1->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
        block.unblock();
        RefreshPrintWidth();
    };
    new ClickAction(Label_Campi, toggleAll);
    // Ticking item 0 first makes toggleAll always clear every column.
    connect(Button_Deseleziona, &QPushButton::clicked, this, [this, toggleAll] {
        if (CheckListBox1->count() == 0) return;
        CheckListBox1->item(0)->setCheckState(Qt::Checked);
        toggleAll();
    });
    // Same visibility rule Fill applies from the saved tabular setting.
    connect(CheckBox_Tab, &QCheckBox::toggled, this, [this](bool tabular) {
        SpinEdit1->setVisible(!tabular);
        SpinEdit2->setVisible(!tabular);
        CheckBox1->setVisible(!tabular);
    });
    // Sort works on the grid's current column, so the button caption and hint are retitled with
    // that column's heading whenever a cell is clicked.
    connect(StringGrid1, &QTableWidget::cellClicked, this, [this](int, int col) {
        const std::string title = core::GridCell(StringGrid1, 0, col);
        SpeedButton1->setText(Q(core::BuildSortButtonCaption(title, 5)));
        SpeedButton1->setToolTip(Q(core::BuildSortButtonHint(title)));
    });
    connect(Edit1, &QLineEdit::textChanged, this, &TFormStAnag::RefreshExportOptions);
    RadioGroup1->onChanged = [this](int) { RefreshExportOptions(); };
    RadioGroup3->onChanged = [this](int) { RefreshExportOptions(); };
    connect(PageControl1, &QTabWidget::currentChanged, this, &TFormStAnag::RefreshExportOptions);
    // A bare name is first placed in the exchange folder so the dialog opens there. The name
    // chosen is passed through AddDefaultExtension with "txt".
    connect(Button_Sfoglia, &QPushButton::clicked, this, [this] {
        std::string proposed = S(Edit1->text());
        if (core::GetFolderOfPath(proposed).empty()) proposed = core::BuildPath(core::GetExchangeFolder(), proposed);
        // Only a name is chosen here: "Stampa su file" asks before it replaces the file.
        const std::string chosen = core::RunFileDialog(true, "Nome file", proposed, kDataFilter, false);
        if (!chosen.empty()) Edit1->setText(Q(core::AddDefaultExtension(chosen, "txt")));
        RefreshExportOptions();
    });
}

void TFormStAnag::Fill() {
    const StringGridData data = BuildArchivePrintGrid(m_archive);
    // Row 0 holds the headings. With no elements (rows=1) the label shows no number.
    const int count = data.rows - 1;
    Label2->setText(Q(count > 0 ? "N. elementi " + std::to_string(count) : std::string("N. elementi ")));
    SpinEdit1->setValue(1);
    SpinEdit2->setValue(std::clamp(core::ArchivePrintFontSize, 1, 400));
    CheckBox_Tab->setChecked(core::ArchivePrintTabular);
    SpinEdit1->setVisible(!core::ArchivePrintTabular);
    SpinEdit2->setVisible(!core::ArchivePrintTabular);
    CheckBox1->setVisible(!core::ArchivePrintTabular);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    WriteStringGrid(StringGrid1, data);
    core::SetGridFixed(StringGrid1, 1, 1);
    core::RefreshGridFixedCells(StringGrid1);
    QApplication::restoreOverrideCursor();
    m_textColumns = ArchivePrintTextColumns(m_archive);
    m_helpTopic = HelpTopicOf(m_archive);
    {
        QSignalBlocker block(CheckListBox1);
        CheckListBox1->clear();
        const std::string& mask = ArchivePrintMaskOf(m_archive);
        for (int c = 0; c < data.cols; ++c) {
            auto* item = new QListWidgetItem(Q(data.At(0, c)), CheckListBox1);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(core::IsColumnSelected(mask, c) ? Qt::Checked : Qt::Unchecked);
        }
    }
    // lastMask starts as the loaded ticks, so closing without printing stores the same selection
    // back.
    lastMask = Mask();
    core::AutoSizeGridColumnsDefault(StringGrid1, 0, data.cols - 1, 0, data.rows - 1, -1, false);
    const ArchiveExportOptions& o = ArchiveExportSettings;
    CheckBox2->setChecked(o.namesRow);
    CheckBox3->setChecked(o.minimize);
    CheckBox4->setChecked(o.oneLine);
    RadioGroup1->SetItemIndex(o.format);
    RadioGroup2->SetItemIndex(o.qualifier);
    RadioGroup3->SetItemIndex(o.delimiter);
    Edit2->setText(Q(o.otherDelimiter));
    // With no saved file name, the archive's name with a capital first letter is proposed.
    Edit1->setText(Q(o.fileName.empty() ? core::CapitalizeFirst(m_archive.NOME_ARCH7) : o.fileName));
    RefreshPrintWidth();
    RefreshExportOptions();
    PageControl1->setCurrentIndex(0);
    StringGrid1->setFocus();
}

// One flag per list entry, in order, so index i matches grid column i.
std::vector<bool> TFormStAnag::Ticks() const {
    std::vector<bool> ticks;
    for (int i = 0; i < CheckListBox1->count(); ++i) ticks.push_back(CheckListBox1->item(i)->checkState() == Qt::Checked);
    return ticks;
}

// One character per column, made by BoolToSN; this is the form saved in the archive and passed to
// the print routines.
std::string TFormStAnag::Mask() const {
    std::string mask;
    for (bool t : Ticks()) mask += core::BoolToSN(t);
    return mask;
}

// Applies the mask with signals blocked, then refreshes the width once. Entries beyond the mask's
// length get whatever IsColumnSelected returns for them.
void TFormStAnag::SetMask(const std::string& mask) {
    QSignalBlocker block(CheckListBox1);
    for (int i = 0; i < CheckListBox1->count(); ++i)
        CheckListBox1->item(i)->setCheckState(core::IsColumnSelected(mask, i) ? Qt::Checked : Qt::Unchecked);
    block.unblock();
    RefreshPrintWidth();
}

// Excludes the heading row and is never negative, even on an empty grid.
int TFormStAnag::DataRows() const { return std::max(0, StringGrid1->rowCount() - 1); }

// A total of 0 clears the label and disables Print, so nothing can be printed with no width.
void TFormStAnag::RefreshPrintWidth() {
    std::vector<int> widths;
    int ticked = 0;
    const int total = ComputeArchivePrintWidths(ReadStringGrid(StringGrid1), Ticks(), m_archive, true, true,
                                                CheckBox1->isChecked(), widths, ticked);
    Label4->setText(total == 0 ? QString()
                               : Q("Stampare " + std::to_string(ticked) + " campi (Tot. " + std::to_string(total) +
                                   " caratteri)"));
    BitBtn1->setEnabled(total > 0);
}

void TFormStAnag::RefreshExportOptions() {
    BitBtn_File->setVisible(!core::IsBlank(S(Edit1->text())));
    RadioGroup2->setVisible(RadioGroup1->ItemIndex() != 1);
    Edit2->setVisible(RadioGroup3->ItemIndex() == kArchiveDelimiterOther);
}

// If core::GridPrintTabular differs after a run, the other kind runs next; the loop ends once a
// run leaves the kind unchanged. Text buffers 49 and 50 are then deleted, and the check box takes
// the final kind.
void TFormStAnag::Print() {
    core::FinishGridEdit(StringGrid1);
    core::GridPrintTabular = CheckBox_Tab->isChecked();
    bool kind = false;
    do {
        kind = core::GridPrintTabular;
        if (kind) PrintTabular();
        else PrintAsText();
    } while (core::GridPrintTabular != kind);
    core::DeleteFileIfExists(core::GetTextBufferFileName(49));
    core::DeleteFileIfExists(core::GetTextBufferFileName(50));
    CheckBox_Tab->setChecked(core::GridPrintTabular);
}

void TFormStAnag::PrintTabular() {
    // The mask is reapplied to the list and kept as lastMask after printing, so any change the
    // print call makes to it reaches both.
    std::string mask = Mask();
    core::SaveCompanyHeadingText(0);
    const std::string title =
        core::FormatPrintDatePrefix() + "Anagrafica " + archives::GetArchiveDisplayName(m_archive);
    PrintGridTabular(StringGrid1, DataRows(), 0, 1, 0, -1, m_textColumns, mask, "DsStAnag", title, "", false);
    SetMask(mask);
    lastMask = mask;
}

void TFormStAnag::PrintAsText() {
    std::string mask = Mask();
    // With full descriptions ticked the text starts from row 0, the heading row; otherwise it
    // starts from the first data row.
    const int firstRow = CheckBox1->isChecked() ? 0 : 1;
    core::TextPrintFontSize = SpinEdit2->value();
    core::TextPrintInterline = SpinEdit1->value();
    const StringGridData data = ReadStringGrid(StringGrid1);
    const int lastCol = StringGrid1->columnCount() - 1;
    // The text is rebuilt and shown again each time ShowTextPrintWindow returns false; only a true
    // result ends the loop.
    do {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        PrepareTextPrintEditor();
        AddTextPrintLine(core::FormatPrintDatePrefix() + S(windowTitle()));
        AddTextPrintLine("");
        AddTextPrintLine("");
        WriteGridAsText(data, 0, lastCol, firstRow, DataRows(), 0, m_textColumns, mask);
        QApplication::restoreOverrideCursor();
    } while (!ShowTextPrintWindow(StringGrid1, 0, lastCol, mask, false));
    // Reads back size and interline after the print window so values changed there appear in the
    // spins.
    SpinEdit2->setValue(core::TextPrintFontSize);
    SpinEdit1->setValue(core::TextPrintInterline);
    SetMask(mask);
    lastMask = mask;
}

// An index below 0, meaning nothing chosen, is stored as 0.
void TFormStAnag::TakeExportOptions() {
    ArchiveExportOptions& o = ArchiveExportSettings;
    o.namesRow = CheckBox2->isChecked();
    o.minimize = CheckBox3->isChecked();
    o.oneLine = CheckBox4->isChecked();
    o.format = std::max(0, RadioGroup1->ItemIndex());
    o.qualifier = std::max(0, RadioGroup2->ItemIndex());
    o.delimiter = std::max(0, RadioGroup3->ItemIndex());
    o.otherDelimiter = S(Edit2->text());
    o.fileName = S(Edit1->text());
}

// Returns true only once the file is written. lastMask is updated before the checks below, so it
// changes even when the export then stops.
bool TFormStAnag::ExportToFile() {
    // Writing a file needs the right on "Esporta Archivi".
    if (!core::CheckModuleAccess(kExportModule, true, true)) return false;
    core::FinishGridEdit(StringGrid1);
    TakeExportOptions();
    const std::vector<bool> ticks = Ticks();
    lastMask = Mask();
    std::string typed = core::TrimBlanks(S(Edit1->text()));
    // A blank name stops quietly, with no message.
    if (typed.empty()) return false;
    // A bare name goes where the file dialog starts, never into the program's current folder.
    if (core::GetFolderOfPath(typed).empty()) typed = core::BuildPath(core::GetExchangeFolder(), typed);
    // An empty result means no usable name was confirmed, and the export stops.
    const std::string path = core::ConfirmFileNameToWrite(typed, "txt", core::SavedExtension::AddedIfNone);
    if (path.empty()) return false;
    const StringGridData data = ReadStringGrid(StringGrid1);
    std::vector<int> widths;
    int ticked = 0;
    // Widths here follow the minimise box and the full-description choice, with different flags
    // from RefreshPrintWidth. The file's columns can therefore differ from the total shown in the
    // width label.
    ComputeArchivePrintWidths(data, ticks, m_archive, false, CheckBox3->isChecked(), CheckBox1->isChecked(), widths,
                              ticked);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const std::string bytes = BuildArchiveExportText(data, ticks, widths, ArchiveExportSettings, SpinEdit1->value());
    const platform::FileResult written = platform::SaveWholeFile(path, bytes);
    QApplication::restoreOverrideCursor();
    // A failed write reports the platform's error text and returns false; the success message
    // shows only after a full write.
    if (!written) {
        core::ReportError(written.Text());
        return false;
    }
    core::ShowInfo("Stampa su file terminata");
    return true;
}

void TFormStAnag::Sort() {
    core::FinishGridEdit(StringGrid1);
    const int column = StringGrid1->currentColumn();
    StringGridData data = ReadStringGrid(StringGrid1);
    const int lastRow = ArchivePrintLastRow(data);
    // Nothing happens with no current column, no data rows, or when AskSkipLongSort returns true
    // for this many rows.
    if (column < 0 || column >= data.cols || lastRow < 1 || core::AskSkipLongSort(lastRow)) return;
    core::ShowWait("Ordino Tabella");
    // Grid columns are mapped to archive fields, and that field's NUMOK flag is handed to the
    // sort.
    const int field = ArchivePrintField(m_archive, column);
    SortArchivePrintRows(data, column, lastRow, m_archive.DatiCampi[size_t(field)].NUMOK);
    // The sorted data is written back and the fixed cells are refreshed, because rewriting the
    // grid replaces them.
    WriteStringGrid(StringGrid1, data);
    core::RefreshGridFixedCells(StringGrid1);
    core::HideWait();
}

void TFormStAnag::showEvent(QShowEvent* event) {
    core::WindowDialog::showEvent(event);
    // The grid style is reapplied on every show, after the base class has handled the event.
    core::ApplyGridStyle(StringGrid1);
}

void TFormStAnag::done(int result) {
    // Runs on every way of closing. It stores lastMask, the selection last loaded, printed or
    // exported, so ticks changed afterwards without printing are not saved.
    core::ArchivePrintTabular = CheckBox_Tab->isChecked();
    TakeExportOptions();
    ArchivePrintMaskOf(m_archive) = lastMask;
    core::WindowDialog::done(result);
}

void ShowArchivePrintWindow(archives::RecArchivio& archive) {
    // Modal; Fill must run before exec, since the constructor leaves the grid and list empty.
    TFormStAnag window(archive, QApplication::activeWindow());
    window.Fill();
    window.exec();
}

void PrintArchive(archives::RecArchivio* archive, int mode) {
    (void)mode;
    // A null archive, a refused access check, or a search that returns false ends here, before any
    // window opens.
    if (!archive) return;
    if (!core::CheckModuleAccess(core::GetArchiveAccessModule(archive->TipoArc7), false, true)) return;
    if (!archives::SearchArchive(*archive, archives::GetArchiveElementsName(*archive) + " da stampare", false, true,
                                 false))
        return;
    ShowArchivePrintWindow(*archive);
}

}  // namespace printing
