#include "archives/ui/tform_aggcap.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QLayout>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "archives/code_checks.h"
#include "core/messages.h"
#include "core/program_values.h"
#include "core/system_settings.h"
#include "core/text_lists.h"
#include "core/ui/grid_cell_delegate.h"
#include "core/ui/window_kit.h"
#include "platform/cp1252.h"

namespace archives {
namespace {

AggCapTestDriver g_aggcapDriver;

enum Column { ColNumber = 0, ColCity = 1, ColProvince = 2, ColCode = 3, ColRegion = 4 };

const QColor kHitCellColour(0, 242, 0);
const QColor kHitRowColour(166, 255, 166);

// Lightens (positive delta) or darkens a colour keeping its hue, as the program's grids do.
QColor ShadeColour(const QColor& colour, int delta) {
    const int mean = (colour.red() + colour.green() + colour.blue()) / 3;
    if (mean == 0) return colour;
    const double factor = std::clamp(mean + delta, 0, 255) / double(mean);
    auto channel = [factor](int c) { return std::clamp(int(c * factor + 0.5), 0, 255); };
    return QColor(channel(colour.red()), channel(colour.green()), channel(colour.blue()));
}

// Towns of one province share a colour, so neighbouring provinces stand apart in the list.
QColor ProvinceFontColour(const std::string& province) {
    switch (core::ComputeCheckChar(province)[0]) {
    case '0': return QColor(128, 0, 0);
    case '1': return QColor(255, 0, 0);
    case '2': return QColor(0, 0, 128);
    case '3': return QColor(0, 0, 255);
    case '4': return QColor(128, 128, 0);
    case '5': return QColor(255, 0, 255);
    case '6': return QColor(128, 128, 128);
    case '7': return QColor(128, 0, 128);
    case '8': return QColor(0, 128, 0);
    default: return QColor(0, 0, 0);
    }
}

std::string NameWithBlanks(const std::string& nameField) {
    std::string name = nameField;
    for (char& c : name)
        if (c == '+') c = ' ';
    return core::TrimBlanks(name);
}

}  // namespace

void SetAggCapTestDriver(AggCapTestDriver driver) { g_aggcapDriver = std::move(driver); }

TFormAggCap::TFormAggCap(QWidget* parent)
    : core::WindowDialog(parent, core::WindowFrame().NoColours().HelpPage("anagrafica\\comuni.html")) {
    setObjectName("TFormAggCap");
    setWindowTitle(platform::ToQt("Elenco Comuni d'Italia"));
    StringGrid1 = new QTableWidget(this);
    StringGrid1->setObjectName("StringGrid1");
    core::InstallGridCellDelegate(StringGrid1);
    StringGrid1->setColumnCount(5);
    StringGrid1->setHorizontalHeaderLabels({"", platform::ToQt("Citt\xE0"), "Prov", "Cod", "Regione"});
    StringGrid1->verticalHeader()->hide();
    StringGrid1->horizontalHeader()->setStretchLastSection(false);

    BitBtn1 = core::MakeButton(this, "BitBtn1", "OK");
    BitBtn2 = core::MakeButton(this, "BitBtn2", "Annulla");
    BitBtn3 = core::MakeButton(this, "BitBtn3", "Salva riga");
    Button_trov = core::MakeButton(this, "Button_trov", "Trova");
    Button_trov->setToolTip("Ricerca una frase");
    Button_succ = core::MakeButton(this, "Button_succ", "Successivo");
    Button_succ->setToolTip("Continua la ricerca");
    Button_succ->setEnabled(false);
    CheckBox1 = core::MakeCheck(this, "CheckBox1", "Consentire la modifica");
    Label_NonTrovato = core::MakeLabel(this, "Label_NonTrovato", "");
    Label_NonTrovato->setWordWrap(true);
    Label_NonTrovato->setStyleSheet("color: maroon; font-weight: bold;");
    Label_NonTrovato->hide();

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button_trov);
    buttons->addWidget(Button_succ);
    buttons->addWidget(CheckBox1);
    buttons->addWidget(BitBtn3);
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label_NonTrovato);
    layout->addWidget(StringGrid1, 1);
    layout->addLayout(buttons);

    int height = 600;
    if (QScreen* screen = QGuiApplication::primaryScreen()) height = screen->availableGeometry().height() * 9 / 10;
    resize(760, height);
    SetEditingAllowed(false);

    connect(BitBtn1, &QPushButton::clicked, this, &TFormAggCap::PickCurrentRow);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtn3, &QPushButton::clicked, this, &TFormAggCap::SaveRowClick);
    connect(Button_trov, &QPushButton::clicked, this, [this] { FindPhrase(true); });
    connect(Button_succ, &QPushButton::clicked, this, [this] { FindPhrase(false); });
    connect(CheckBox1, &QCheckBox::toggled, this, &TFormAggCap::SetEditingAllowed);
    connect(StringGrid1, &QTableWidget::cellDoubleClicked, this, [this](int, int) {
        if (!CheckBox1->isChecked()) PickCurrentRow();
    });
    connect(StringGrid1, &QTableWidget::cellClicked, this, [this](int, int) { MarkHit(0, -1); });
    // Once the list is shown for a name it lacks, a row becomes the choice when the user moves to it (a
    // click, the arrow keys, a search found).
    connect(StringGrid1, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (row >= 0) NoteUserChoice();
    });
}

void TFormAggCap::ShowNameNotListed(const std::string& name) {
    Label_NonTrovato->setText(platform::ToQt(
        "\"" + core::TrimBlanks(name) + "\" non \xE8 nell'elenco dei comuni italiani. Per tenere la citt\xE0 com'\xE8 "
        "scritta (una citt\xE0 estera) premere Invio o \"Annulla\"; per un comune dell'elenco sceglierlo con un "
        "clic, poi \"OK\"."));
    Label_NonTrovato->show();
    BitBtn1->setEnabled(false);
    // The nearest names are in view, none of them chosen.
    const int near = std::max(CurrentListRow(), 1);
    StringGrid1->selectionModel()->clear();
    if (QTableWidgetItem* item = StringGrid1->item(near - 1, ColCity))
        StringGrid1->scrollToItem(item, QAbstractItemView::PositionAtCenter);
    m_nameNotListed = true;
    m_userChose = false;
}

void TFormAggCap::NoteUserChoice() {
    if (!m_nameNotListed || m_userChose) return;
    m_userChose = true;
    BitBtn1->setEnabled(true);
}


bool TFormAggCap::LoadList(const std::string& path) {
    m_path = path;
    m_records.clear();
    m_recordNumbers.clear();
    MunicipalityFile file;
    if (!file.Open(path, false)) return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    MunicipalityRecord record;
    for (int i = 0; i < file.Count(); ++i) {
        if (!file.Read(i, record)) break;
        if (record.status == 'A') continue;
        m_records.push_back(record);
        m_recordNumbers.push_back(i);
    }
    // Every listed record gets its row, the last one included.
    StringGrid1->setRowCount(int(m_records.size()));
    for (int r = 0; r < int(m_records.size()); ++r) {
        const MunicipalityRecord& rec = m_records[r];
        const std::string province = core::TrimBlanks(rec.ProvinceField());
        const std::string texts[5] = {std::to_string(r + 1), NameWithBlanks(rec.NameField()), province,
                                      core::TrimBlanks(rec.CodeField()), GetRegionOfProvince(province)};
        for (int c = 0; c < 5; ++c) {
            auto* item = new QTableWidgetItem(platform::ToQt(texts[c]));
            if (c == ColNumber || c == ColRegion) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            if (c == ColCode) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            StringGrid1->setItem(r, c, item);
        }
        PaintRow(r + 1);
    }
    m_hitRow = 0;
    m_hitColumn = -1;
    MeasureColumns();
    QApplication::restoreOverrideCursor();
    return true;
}

void TFormAggCap::MeasureColumns() {
    // Every column as wide as its widest text, whatever the window's size when the list was filled.
    const QFontMetrics cells(StringGrid1->font());
    const QFontMetrics titles(StringGrid1->horizontalHeader()->font());
    const int padding = 2 * StringGrid1->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 12;
    for (int c = 0; c < 5; ++c) {
        const QTableWidgetItem* title = StringGrid1->horizontalHeaderItem(c);
        int widest = title ? titles.horizontalAdvance(title->text()) : 0;
        for (int r = 0; r < StringGrid1->rowCount(); ++r)
            if (const QTableWidgetItem* item = StringGrid1->item(r, c))
                widest = std::max(widest, cells.horizontalAdvance(item->text()));
        m_contentWidths[size_t(c)] = widest + padding;
    }
    ApplyColumnWidths();
}

void TFormAggCap::PositionOnRecord(int record) {
    if (m_records.empty()) return;
    const auto it = std::lower_bound(m_recordNumbers.begin(), m_recordNumbers.end(), record);
    SetCurrentListRow(std::clamp(int(it - m_recordNumbers.begin()) + 1, 1, ListedRowCount()));
}

void TFormAggCap::PaintRow(int row) {
    const int r = row - 1;
    if (r < 0 || r >= StringGrid1->rowCount()) return;
    // Rows alternate white and the clients' grid colour (stored as $00BBGGRR).
    const int rgb = core::ClientGridColor;
    const QColor even(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
    const QColor base = (row % 2 == 1) ? QColor(Qt::white) : even;
    const QColor font = ProvinceFontColour(core::TrimBlanks(m_records[r].ProvinceField()));
    for (int c = 1; c < 5; ++c) {
        QTableWidgetItem* item = StringGrid1->item(r, c);
        if (!item) continue;
        QColor back = base;
        if (c == ColProvince) back = ShadeColour(base, -12);
        if (c == ColRegion) back = ShadeColour(base, -6);
        if (row == m_hitRow) back = (c == m_hitColumn) ? kHitCellColour : kHitRowColour;
        item->setBackground(back);
        item->setForeground(font);
    }
}

void TFormAggCap::MarkHit(int row, int column) {
    const int oldRow = m_hitRow;
    m_hitRow = row;
    m_hitColumn = column;
    PaintRow(oldRow);
    PaintRow(row);
}

void TFormAggCap::PositionAfterProbe(int lastProbe) {
    if (m_records.empty()) return;
    // The row of the first listed record after the probe.
    const auto it = std::lower_bound(m_recordNumbers.begin(), m_recordNumbers.end(), lastProbe + 1);
    int row = int(it - m_recordNumbers.begin()) + 1;
    row = std::clamp(row, 1, ListedRowCount());
    while (row < ListedRowCount() && CellText(row, ColCity) == CellText(row + 1, ColCity)) ++row;
    SetCurrentListRow(row);
}

int TFormAggCap::CurrentListRow() const { return StringGrid1->currentRow() + 1; }

void TFormAggCap::SetCurrentListRow(int row) {
    if (row < 1 || row > ListedRowCount()) return;
    StringGrid1->setCurrentCell(row - 1, ColCity);
    StringGrid1->scrollToItem(StringGrid1->item(row - 1, ColCity), QAbstractItemView::PositionAtCenter);
}

const MunicipalityRecord* TFormAggCap::RecordOfRow(int row) const {
    if (row < 1 || row > ListedRowCount()) return nullptr;
    return &m_records[row - 1];
}

std::string TFormAggCap::CellText(int row, int column) const {
    const QTableWidgetItem* item = StringGrid1->item(row - 1, column);
    return item ? platform::FromQt(item->text()) : std::string();
}

void TFormAggCap::PickCurrentRow() {
    const int row = CurrentListRow();
    // A name the list lacks is kept unless the user chose a row: no town is put in its place unseen.
    if (m_nameNotListed && !m_userChose) {
        reject();
        return;
    }
    if (!RecordOfRow(row)) return;
    m_pickedRow = row;
    accept();
}

void TFormAggCap::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !CheckBox1->isChecked()) {
        PickCurrentRow();
        return;
    }
    core::WindowDialog::keyPressEvent(event);
}

void TFormAggCap::FindPhrase(bool ask) {
    const int rows = ListedRowCount();
    int startRow = 1;
    int startColumn = 1;
    if (ask || m_phrase.empty()) {
        const std::string typed = core::AskTextInput("Ricerca frase", "Frase da ricercare",
                                                     m_phrase.empty() ? LastSearchPhrase : m_phrase, false);
        m_phrase = core::UpperCase(typed);
        if (core::TrimBlanks(m_phrase).empty() || m_phrase == "[...]") {
            m_phrase.clear();
            return;
        }
    } else {
        // Continue after the current cell: whole-row selection moves on to the next row.
        const int row = std::max(CurrentListRow(), 1);
        const int column = StringGrid1->currentColumn();
        if (!CheckBox1->isChecked() || column >= 4) {
            startRow = row + 1;
        } else {
            startRow = row;
            startColumn = column + 1;
        }
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool found = false;
    for (int r = startRow; r <= rows && !found; ++r) {
        for (int c = (r == startRow ? startColumn : 1); c < 5; ++c) {
            if (core::UpperCase(CellText(r, c)).find(m_phrase) != std::string::npos) {
                StringGrid1->setCurrentCell(r - 1, c);
                MarkHit(r, c);
                NoteUserChoice();
                found = true;
                break;
            }
        }
    }
    if (!found) MarkHit(0, -1);
    QApplication::restoreOverrideCursor();
    Button_succ->setEnabled(found);
}

void TFormAggCap::SetEditingAllowed(bool allowed) {
    StringGrid1->setSelectionBehavior(allowed ? QAbstractItemView::SelectItems : QAbstractItemView::SelectRows);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid1->setEditTriggers(allowed ? QAbstractItemView::AllEditTriggers : QAbstractItemView::NoEditTriggers);
    BitBtn3->setVisible(allowed);
}

void TFormAggCap::SaveRowClick() {
    const int row = CurrentListRow();
    if (!CheckBox1->isChecked() || row < 1 || row > ListedRowCount()) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    MunicipalityRecord& shown = m_records[row - 1];
    const int recordNumber = m_recordNumbers[row - 1];
    // The list shows "+" as a blank: a name left as it was keeps its stored form (and so its
    // search key and its place in the sorted file); an edited one is written as typed.
    std::string name = core::TrimBlanks(CellText(row, ColCity));
    if (name == NameWithBlanks(shown.NameField())) name = core::TrimBlanks(shown.NameField());
    MunicipalityFile file;
    MunicipalityRecord record;
    // The record shown in the row is the one rewritten, whatever rows were left out of the list.
    if (file.Open(m_path, true) && file.Read(recordNumber, record)) {
        record.text = BuildCorrectedMunicipalityText(name, CellText(row, ColProvince), CellText(row, ColCode));
        if (file.Write(recordNumber, record)) shown = record;
    }
    QApplication::restoreOverrideCursor();
}

void TFormAggCap::ApplyColumnWidths() {
    // The columns fit their texts; the town takes what the window has beyond them.
    for (const int c : {ColNumber, ColProvince, ColCode, ColRegion})
        StringGrid1->setColumnWidth(c, m_contentWidths[size_t(c)]);
    // As the header gives them: it may keep a column wider than asked.
    const int others = StringGrid1->columnWidth(ColNumber) + StringGrid1->columnWidth(ColProvince) +
                       StringGrid1->columnWidth(ColCode) + StringGrid1->columnWidth(ColRegion);
    StringGrid1->setColumnWidth(ColCity, std::max(m_contentWidths[ColCity], StringGrid1->viewport()->width() - others));
}

void TFormAggCap::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    ApplyColumnWidths();
}

void TFormAggCap::showEvent(QShowEvent* event) {
    core::WindowDialog::showEvent(event);
    // Measured again with the fonts the window shows, and the window made wide enough for every column
    // beside the scroll bar; the grid has its size only once the window is laid out for showing.
    MeasureColumns();
    int total = 0;
    for (const int w : m_contentWidths) total += w;
    for (int pass = 0; pass < 2; ++pass) {
        if (layout()) layout()->activate();
        const int missing = total - StringGrid1->viewport()->width();
        if (missing <= 0) break;
        resize(width() + missing, height());
    }
    ApplyColumnWidths();
}

namespace {

void StartLookUp(const std::string& name, bool postalCodes) {
    MunicipalityCode.clear();
    MunicipalityProvince.clear();
    MunicipalityRegion.clear();
    MunicipalityName = name;
    LastSearchPhrase = core::TrimUpper(name);
    MunicipalityPostalCodes = postalCodes;
}

// The list on the file of the current mode, placed at a record (after the probe, or on the record);
// a row picked becomes the results. `notListed`: the name looked up, which the list does not hold. False
// when the list could not be shown or nothing was picked.
bool PickFromList(int record, bool afterProbe, const std::string& notListed = {}) {
    TFormAggCap window;
    if (!window.LoadList(FindMunicipalityFilePath(MunicipalityPostalCodes))) return false;
    if (afterProbe)
        window.PositionAfterProbe(record);
    else
        window.PositionOnRecord(record);
    if (!notListed.empty()) window.ShowNameNotListed(notListed);
    const int result = g_aggcapDriver ? g_aggcapDriver(window) : window.exec();
    const MunicipalityRecord* picked = window.RecordOfRow(window.PickedRow());
    if (result != QDialog::Accepted || !picked) return false;
    TakeMunicipalityRecord(*picked);
    return true;
}

}  // namespace

bool LookUpMunicipality(const std::string& name, bool postalCodes, bool alwaysShow) {
    StartLookUp(name, postalCodes);
    const bool found = FindMunicipality();
    if (found && !alwaysShow) return true;
    if (core::TrimBlanks(name).empty()) return false;
    return PickFromList(MunicipalityLastProbe, true, found ? std::string() : name);
}

bool LookUpTownOfAddress(const std::string& name, const std::string& typedCode, const std::string& typedProvince,
                         bool townChanged, bool townReplaced) {
    StartLookUp(name, true);
    if (!FindMunicipality()) return LookUpMunicipality(name, true, false);
    // A CAP the user typed with the town stays his, even one the list does not hold (a city's general code);
    // the CAP of the town replaced is not his choice for this one.
    if (SettleMunicipality(typedCode, typedProvince) || !townChanged ||
        (!core::TrimBlanks(typedCode).empty() && !townReplaced))
        return true;
    // Several CAPs and none typed: the user picks the one of the address, or the CAP stays empty.
    const std::string province = MunicipalityProvince, region = MunicipalityRegion, town = MunicipalityName;
    if (!PickFromList(MunicipalityFirstMatch, false)) {
        MunicipalityName = town;
        MunicipalityProvince = province;
        MunicipalityRegion = region;
        MunicipalityCode.clear();
    }
    return true;
}

}  // namespace archives
