/*
 * Builds and runs the dialog that edits an archive's field definitions in a grid with one row per
 * field, where row 0 holds the titles, and mirrors the current row in side controls. The grid is
 * the working copy. FillGrid loads it from DatiCampi, and the radio groups, check boxes and
 * buttons write into its cells through WriteCell. ShowCurrentRow reads the cells back into the
 * controls while m_showing is set, so setting a control writes nothing. Enter and Tab confirm
 * cells through the event filter, and SaveFields copies the grid into the archive, renames
 * references and saves the structure when OK is pressed.
 */
#include "archives/ui/field_attributes_entry.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QTableWidget>
#include <QVBoxLayout>

#include "archives/archive_load.h"
#include "archives/categories.h"
#include "archives/element_editor.h"
#include "archives/field_attributes.h"
#include "archives/field_references.h"
#include "archives/predefined_fields.h"
#include "archives/structure_files.h"
#include "archives/ui/layout_window_kit.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/program_values.h"
#include "core/slot_file.h"
#include "core/system_settings.h"
#include "core/text_lists.h"
#include "core/ui/grid_cell_delegate.h"
#include "core/ui/help_window.h"
#include "core/ui/info_windows.h"
#include "core/ui/radio_group.h"
#include "core/ui/table_window.h"
#include "core/ui/translation_ui.h"
#include "core/ui/window_kit.h"
#include "core/window_globals.h"
#include "platform/cp1252.h"

namespace archives {

using platform::Q;

namespace {

// Key passed to WindowFrame::Placed for this window.
constexpr const char* kFieldAttributesEntryPlacement = "TFormDatiCampi";
// Type codes as stored in NUMOK and as RadioGroupTipo indices: 0 is alphanumeric and 1 is numeric,
// while the third choice, data, is 2.
constexpr int kNumeric = 1;
constexpr int kText = 0;

// Row-0 titles indexed by Column: FillGrid writes kTitles[c] into column c, so this order must
// match the enum.
const char* const kTitles[TFormDatiCampi::ColumnCount] = {"N",    "Nome campo", "Num",     "Arr",         "Tras",
                                                          "Mod",  "Aiuto",      "Formula", "Infomazioni", "Tabella",
                                                          "Info", "Colore",     "Pag"};

// Shown in LabelDescrizione for the current column and indexed by Column like kTitles; the empty
// first entry leaves the number column without a description.
const char* const kDescriptions[TFormDatiCampi::ColumnCount] = {
    "",
    "Nome campo",
    "Indica se il campo \xE8 un numerico/alfanumerico/data",
    "Arrotondamento da dare all'eventuale campo numerico",
    "Trasformare il campo durante l'inserimento",
    "Serve per controllare le modifiche accidentali del campo",
    "Testo di aiuto visualizzato nella finestra dell\'anagrafica",
    "Formula che mette in relazione pi\xF9 campi dell'archivio (car.speciali:  $=campo   \xE0=#   \xE8=[ )",
    "File informazioni che viene visualizzato con il tasto help",
    "File tabella contenente valori di default del campo",
    "Indica se si vuole evidenziare il campo sulle info dell'anagrafica",
    "Indica il colore con cui viene evidenziato il campo nell'anagrafica",
    "Numero pagina della finestra dell'anagrafica dove visualizzare il campo",
};

// The two-column tables a double-click picks from: "ArchDt" + code + ".tab", with their titles.
struct PickTable {
    int col;
    const char* code;
    const char* title;
};
// PickCellValue uses the first entry whose col matches the double-clicked column, so the type
// column reads ArchDtNum.tab.
constexpr PickTable kPickTables[] = {
    {TFormDatiCampi::ColType, "Num", "Tipo Campo"},
    {TFormDatiCampi::ColRounding, "Arr", "Arrotondamento da applicare"},
    {TFormDatiCampi::ColCase, "Tras", "Trasformazione automatica del Campo"},
    {TFormDatiCampi::ColModify, "Mod", "Tipo modifiche del Campo"},
    {TFormDatiCampi::ColFormula, "Form", "Formule associate al Campo"},
};

}  // namespace

// fullMode chooses every attribute over names only. The frame's help action clicks BitBtnHelp, so
// both routes choose the page the same way; the lambda only runs once the button exists.
TFormDatiCampi::TFormDatiCampi(RecArchivio& archive, bool fullMode, QWidget* parent)
    : core::WindowDialog(
          parent, core::WindowFrame::Placed(kFieldAttributesEntryPlacement).Help([this] { BitBtnHelp->click(); })),
      m_archive(archive),
      m_fullMode(fullMode) {
    setObjectName("TFormDatiCampi");
    const std::string plural = GetArchiveKindPluralName(archive.TipoArc7);
    setWindowTitle(Q((fullMode ? "Modifica dati campi dell'archivio " : "Rinomina campi ") + plural));
    auto* layout = new QVBoxLayout(this);
    auto* labels = new QHBoxLayout;
    LabelCampo = core::MakeLabel(this, "LabelCampo");
    QFont bold = LabelCampo->font();
    bold.setBold(true);
    LabelCampo->setFont(bold);
    LabelDescrizione = core::MakeLabel(this, "LabelDescrizione");
    labels->addWidget(LabelCampo);
    labels->addSpacing(20);
    labels->addWidget(LabelDescrizione, 1);
    layout->addLayout(labels);

    StringGrid1 = NamedWidget<QTableWidget>(this, "StringGrid1");
    core::InitStringGrid(StringGrid1, 2, ColumnCount, 1, 1);
    // Editing starts by typing or by the edit key, not by double-click, which PickCellValue
    // handles instead.
    StringGrid1->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed);
    // The filter catches Enter and Tab so that cells are confirmed; see eventFilter.
    StringGrid1->installEventFilter(this);
    layout->addWidget(StringGrid1, 1);

    auto* controls = new QGridLayout;
    RadioGroupTipo = core::MakeRadio(this, "RadioGroupTipo", " Tipo ", {"alfanumerico", "numerico", "data"}, 1);
    RadioGroupArr = core::MakeRadio(this, "RadioGroupArr", " Arrotondamento ",
                                    {"migliaia", "centinaia", "decine", Q("unit\xE0"), "nessuno", "1 decimale",
                                     "2 decimali", "3 decimali", "4 decimali", "6 decimali", "8 decimali"},
                                    2);
    RadioGroupDec = core::MakeRadio(this, "RadioGroupDec", " Vis. le cifre decimali ",
                                    {"se diverse da zero", "quante ne servono", "sempre", "minimo due"}, 1);
    RadioGroupZeri =
        core::MakeRadio(this, "RadioGroupZeri", " Vis. le cifre decimali ", {"no", "si due zeri (...,00)"}, 1);
    RadioGroupTras =
        core::MakeRadio(this, "RadioGroupTras", " Trasforma (via Pio IX) in ",
                        {"nessuna", "VIA PIO IX", "via pio ix", "Via pio ix", "Via Pio Ix", "Via Pio IX"}, 2);
    RadioGroupMod =
        core::MakeRadio(this, "RadioGroupMod", " Modifica ",
                        {"libera", "con conferma", "non ammessa", "dato obbligatorio", "da non inserire"}, 1);
    QStringList pages{"nessuna"};
    // Choice 0 is "nessuna" and choices 1 to 5 take the archive's page names, so a radio index
    // equals the stored page number.
    for (int p = 1; p <= 5; ++p) pages << Q(archive.DAT.NomiPagInsAnag[size_t(p)]);
    RadioGroupPag = core::MakeRadio(this, "RadioGroupPag", " Vis. nella scheda ", pages, 2);
    auto* infoBox = core::MakeGroup(this, "", " Info ");
    auto* infoLayout = new QVBoxLayout(infoBox);
    CheckBoxInfo = core::MakeCheck(infoBox, "CheckBoxInfo", "Ins. in info");
    CheckBoxDueRighe = core::MakeCheck(infoBox, "CheckBoxDueRighe", "su 2 righe");
    CheckBoxInterlinea = core::MakeCheck(infoBox, "CheckBoxInterlinea", "Interlinea 2");
    for (QCheckBox* c : {CheckBoxInfo, CheckBoxDueRighe, CheckBoxInterlinea}) infoLayout->addWidget(c);
    auto* colourBox = core::MakeGroup(this, "", " Colore ");
    auto* colourLayout = new QVBoxLayout(colourBox);
    PanelColore = core::MakeNonDefaultButton(colourBox, "PanelColore", "Colore");
    BitBtnColoreDefault =
        core::MakeNonDefaultButton(colourBox, "BitBtnColoreDefault", "Default", "Imposta i colori di default");
    colourLayout->addWidget(PanelColore);
    colourLayout->addWidget(BitBtnColoreDefault);
    BitBtnPagDefault =
        core::MakeNonDefaultButton(this, "BitBtnPagDefault", "Default", "Imposta i raggruppamenti di default");
    BitBtnInfo = core::MakeNonDefaultButton(this, "BitBtnInfo", "Mod. Informazioni", "Modifica file informazioni");
    BitBtnTabella = core::MakeNonDefaultButton(this, "BitBtnTabella", "Mod. Tabella", "Modifica File Tabella");

    GroupBoxPredef = core::MakeGroup(this, "GroupBoxPredef", " Campi gestiti dal programma ");
    auto* predef = new QVBoxLayout(GroupBoxPredef);
    ListBoxPredef = NamedWidget<QListWidget>(GroupBoxPredef, "ListBoxPredef");
    BitBtnRiporta =
        core::MakeNonDefaultButton(GroupBoxPredef, "BitBtnRiporta", "Riporta il nome del campo predefinito ");
    BitBtnNomiDefault = core::MakeNonDefaultButton(GroupBoxPredef, "BitBtnNomiDefault", "Default",
                                                   "Assegna i nomi dei campi di default");
    CheckBoxConferma = core::MakeCheck(GroupBoxPredef, "CheckBoxConferma", "Conferma");
    // Each default name is asked for one by one unless this is cleared.
    CheckBoxConferma->setChecked(true);
    predef->addWidget(ListBoxPredef);
    predef->addWidget(BitBtnRiporta);
    auto* defaults = new QHBoxLayout;
    defaults->addWidget(BitBtnNomiDefault);
    defaults->addWidget(CheckBoxConferma);
    predef->addLayout(defaults);

    controls->addWidget(RadioGroupTipo, 0, 0);
    controls->addWidget(RadioGroupArr, 0, 1);
    controls->addWidget(RadioGroupDec, 0, 2);
    // RadioGroupZeri shares its cell with RadioGroupDec, and RadioGroupTras shares
    // RadioGroupArr's. Once a row is current, ShowCurrentRow shows at most one of each pair,
    // chosen by field type and rounding kind.
    controls->addWidget(RadioGroupZeri, 0, 2);
    controls->addWidget(RadioGroupTras, 0, 1);
    controls->addWidget(RadioGroupMod, 0, 3);
    controls->addWidget(RadioGroupPag, 0, 4);
    controls->addWidget(BitBtnPagDefault, 1, 4);
    controls->addWidget(infoBox, 0, 5);
    controls->addWidget(colourBox, 0, 6);
    controls->addWidget(BitBtnInfo, 1, 5);
    controls->addWidget(BitBtnTabella, 1, 6);
    controls->addWidget(GroupBoxPredef, 0, 7, 2, 1);
    layout->addLayout(controls);

    auto* buttons = new QHBoxLayout;
    BitBtnOk = core::MakeNonDefaultButton(this, "BitBtnOk", "OK");
    BitBtnAnnulla = core::MakeNonDefaultButton(this, "BitBtnAnnulla", "Annulla");
    BitBtnHelp = core::MakeNonDefaultButton(this, "BitBtnHelp", "Guida");
    buttons->addStretch();
    for (QPushButton* b : {BitBtnOk, BitBtnAnnulla, BitBtnHelp}) buttons->addWidget(b);
    layout->addLayout(buttons);
    resize(1000, 640);

    // What each mode shows.
    for (QWidget* w : std::initializer_list<QWidget*>{RadioGroupTipo, RadioGroupArr, RadioGroupDec, RadioGroupZeri,
                                                      RadioGroupTras, RadioGroupMod, infoBox, BitBtnInfo,
                                                      BitBtnTabella, colourBox})
        w->setVisible(fullMode);
    // The page choice appears only when the archive manages page names, and its default button,
    // like the colour default, is withheld from APersonale78 archives.
    const bool pagesShown = fullMode && archive.DAT.GestNomiPagInsAnagOk;
    RadioGroupPag->setVisible(pagesShown);
    BitBtnPagDefault->setVisible(pagesShown && archive.TipoArc7 != APersonale78);
    BitBtnColoreDefault->setVisible(archive.TipoArc7 != APersonale78);
    GroupBoxPredef->setVisible(!fullMode);
    if (!fullMode) {
        // Rename mode hides every column from ColType on, leaving the number and the name.
        for (int c = ColType; c < ColumnCount; ++c) StringGrid1->setColumnHidden(c, true);
        // Predefined names are numbered from 1, like the fields.
        for (int p = 1; p <= GetPredefinedFieldCount(archive); ++p)
            ListBoxPredef->addItem(Q(GetArchivePredefinedFieldName(archive, p)));
    }

    // Every handler does nothing while m_showing is set. ShowCurrentRow sets the rounding groups
    // one after another, so writing back from a change there would compose a code from a
    // half-updated set of choices.
    RadioGroupTipo->onChanged = [this](int i) {
        if (m_showing) return;
        // The type index is stored as is, and the redisplay brings up the rounding or case group
        // that matches the new type.
        WriteCell(StringGrid1->currentRow(), ColType, core::IntToText(i));
        ShowCurrentRow();
    };
    RadioGroupArr->onChanged = [this](int) {
        if (m_showing) return;
        // The three rounding groups are composed into one code. A redisplay follows because the
        // rounding kind decides whether the decimals group or the zeros group shows.
        WriteRounding();
        ShowCurrentRow();
    };
    RadioGroupDec->onChanged = [this](int) {
        // Changing the decimals or zeros display does not change what is visible, so no redisplay
        // is needed.
        if (!m_showing) WriteRounding();
    };
    RadioGroupZeri->onChanged = [this](int) {
        if (!m_showing) WriteRounding();
    };
    RadioGroupTras->onChanged = [this](int i) {
        if (!m_showing) WriteCell(StringGrid1->currentRow(), ColCase, core::IntToText(i));
    };
    RadioGroupMod->onChanged = [this](int i) {
        if (!m_showing) WriteCell(StringGrid1->currentRow(), ColModify, core::IntToText(i));
    };
    RadioGroupPag->onChanged = [this](int i) {
        if (!m_showing) WriteCell(StringGrid1->currentRow(), ColPage, core::IntToText(i));
    };
    // A redisplay follows because the two sub-options show only while "Ins. in info" is checked.
    for (QCheckBox* c : {CheckBoxInfo, CheckBoxDueRighe, CheckBoxInterlinea}) {
        connect(c, &QCheckBox::toggled, this, [this] {
            if (m_showing) return;
            WriteInfoFlags();
            ShowCurrentRow();
        });
    }
    connect(StringGrid1, &QTableWidget::currentCellChanged, this, [this] { ShowCurrentRow(); });
    connect(StringGrid1, &QTableWidget::cellDoubleClicked, this, [this](int r, int c) { PickCellValue(r, c); });
    connect(PanelColore, &QPushButton::clicked, this, [this] {
        const int row = StringGrid1->currentRow();
        if (row < 1) return;
        // The dialog starts from the current colour; cancelling returns an invalid colour and
        // changes nothing.
        const QColor chosen = QColorDialog::getColor(DelphiColour(CellInt(row, ColColour)), this);
        if (!chosen.isValid()) return;
        // Packed as red + green*256 + blue*65536: pure blue (0,0,255) is stored as 16711680 and
        // white as 16777215.
        const int delphi = chosen.red() + chosen.green() * 256 + chosen.blue() * 65536;
        WriteCell(row, ColColour, core::IntToText(delphi));
        ShowCurrentRow();
    });
    connect(BitBtnColoreDefault, &QPushButton::clicked, this, [this] { SetDefaultColours(); });
    connect(BitBtnPagDefault, &QPushButton::clicked, this, [this] { SetDefaultPages(); });
    connect(BitBtnInfo, &QPushButton::clicked, this, [this] {
        const int row = StringGrid1->currentRow();
        const std::string name = SafeFieldFileName(core::GridCell(StringGrid1, row, ColInfoFile));
        // Nothing opens without a current field or with a name that SafeFieldFileName leaves
        // empty; the document is that name plus .rtf in the help folder.
        if (row < 1 || name.empty()) return;
        core::ShowRtfDocument("Aiuto campo: " + core::GridCell(StringGrid1, row, ColName),
                              core::BuildHelpFolderPath(name + ".rtf"), true, false, true);
    });
    connect(BitBtnTabella, &QPushButton::clicked, this, [this] {
        const int row = StringGrid1->currentRow();
        const std::string table = SafeFieldFileName(core::GridCell(StringGrid1, row, ColTableFile));
        // As with the information file: an empty cleaned name or no current field opens nothing,
        // otherwise the table is that name plus .tab.
        if (row < 1 || table.empty()) return;
        std::string unused;
        core::OpenTableWindow(core::GridCell(StringGrid1, row, ColName), "", table + ".tab", "", false, false, true,
                              GetCategoryKindOfField(m_archive, row, true), unused);
    });
    connect(BitBtnRiporta, &QPushButton::clicked, this, [this] {
        const int row = StringGrid1->currentRow();
        // Needs both a current field and a selected predefined name.
        if (row < 1 || !ListBoxPredef->currentItem()) return;
        WriteCell(row, ColName, platform::FromQt(ListBoxPredef->currentItem()->text()));
        ShowCurrentRow();
    });
    connect(BitBtnNomiDefault, &QPushButton::clicked, this, [this] { SetDefaultNames(); });
    connect(BitBtnOk, &QPushButton::clicked, this, [this] {
        // The dialog closes only when SaveFields succeeds; otherwise it stays open with the grid
        // as edited.
        if (SaveFields()) accept();
    });
    connect(BitBtnAnnulla, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtnHelp, &QPushButton::clicked, this, [this] {
        // In full mode the page is chosen from four by the archive's kind; rename mode has a
        // single page.
        core::ShowContextHelp(m_fullMode ? KindHelpPage(m_archive, {"archivi2\\dati_campi_articoli.html",
                                                                    "archivi2\\dati_campi.html",
                                                                    "archivi2\\dati_campi_forn.html",
                                                                    "archivi2\\dati_campi_personale.html"})
                                         : "archivi2\\rinomina_campi.html");
    });
    // The grid is filled last, after every handler is connected, so the first ShowCurrentRow finds
    // all controls in place.
    FillGrid();
}

void TFormDatiCampi::showEvent(QShowEvent* event) {
    core::WindowDialog::showEvent(event);
    // Columns are sized once the window is shown, over every column and row including the title
    // row.
    core::AutoSizeGridColumnsDefault(StringGrid1, 0, ColumnCount - 1, 0, StringGrid1->rowCount() - 1, -1, false);
}

// Row i is loaded from DatiCampi[i], counting fields from 1, and field 1's name becomes the
// current cell.
void TFormDatiCampi::FillGrid() {
    // Arita is clamped to 0..MaxArchiveFields, so a negative count leaves only the title row.
    const int n = std::clamp(m_archive.Arita, 0, MaxArchiveFields);
    StringGrid1->setRowCount(n + 1);
    for (int c = 0; c < ColumnCount; ++c) core::SetGridCell(StringGrid1, 0, c, kTitles[c]);
    for (int i = 1; i <= n; ++i) {
        const INF_CAMPI& f = m_archive.DatiCampi[size_t(i)];
        std::string number = core::IntToText(i);
        // In full mode the number cell also gives the field length and a # when a table exists:
        // field 3 of length 20 with a table reads "3 (20) #".
        if (m_fullMode) number += " (" + core::IntToText(f.LunghCampo) + ")" + (f.EsisteTabOk ? " #" : "");
        const bool numeric = f.NUMOK == kNumeric;
        // ARRNM holds the rounding for numeric fields and the case transformation otherwise, so it
        // fills exactly one of those two columns. SaveFields reads it back from the column that
        // matches the type.
        const std::string cells[ColumnCount] = {
            number,
            f.NomeCampo,
            core::IntToText(f.NUMOK),
            numeric ? core::IntToText(f.ARRNM) : std::string(),
            numeric ? std::string() : core::IntToText(f.ARRNM),
            core::IntToText(f.MODIF),
            f.LHELP,
            f.LFORM,
            f.NFINF,
            f.NFTAB,
            core::IntToText(f.TpInfo),
            core::IntToText(f.Colore),
            core::IntToText(f.NumPgVis),
        };
        for (int c = 0; c < ColumnCount; ++c) core::SetGridCell(StringGrid1, i, c, cells[c]);
        PaintRow(i);
    }
    core::RefreshGridFixedCells(StringGrid1);
    // With no fields there is no current cell, and ShowCurrentRow then only sets the description.
    if (n >= 1) StringGrid1->setCurrentCell(1, ColName);
    ShowCurrentRow();
}

void TFormDatiCampi::PaintRow(int row) {
    // Rows alternate white and the clients' grid colour; name and help are drawn in the field's colour,
    // the formula column slightly darker; the numeric choices are right-aligned.
    const int base = row % 2 == 0 ? core::ClientGridColor : 0xFFFFFF;
    const int colour = CellInt(row, ColColour);
    // The number column keeps the grid's own look, and missing items are skipped.
    for (int c = ColName; c < ColumnCount; ++c) {
        QTableWidgetItem* item = StringGrid1->item(row, c);
        if (!item) continue;
        item->setBackground(DelphiColour(c == ColFormula ? core::ShadeColor(base, -6) : base));
        if (c == ColName || c == ColHelp) item->setForeground(colour != 0 ? DelphiColour(colour) : QColor(Qt::black));
        if (c >= ColType && c <= ColModify) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
}

// The trimmed cell as an integer. The parse-failure flag is discarded here, while SaveFields
// collects failures for its report.
int TFormDatiCampi::CellInt(int row, int col) const {
    bool failed = false;
    return core::TextToIntChecked(core::TrimBlanks(core::GridCell(StringGrid1, row, col)), failed);
}

void TFormDatiCampi::WriteCell(int row, int col, const std::string& text) {
    // Row 0 and an absent current row (-1) are ignored, so handlers may pass currentRow()
    // unchecked. Every write repaints the row because the name colour comes from ColColour.
    if (row < 1) return;
    core::SetGridCell(StringGrid1, row, col, text);
    PaintRow(row);
}

// The three rounding groups are combined into the single code in ColRounding, which
// FieldRoundingChoicesForCode splits back in ShowCurrentRow.
void TFormDatiCampi::WriteRounding() {
    FieldRoundingChoices c;
    c.rounding = RadioGroupArr->ItemIndex();
    c.decimals = RadioGroupDec->ItemIndex();
    c.zeros = RadioGroupZeri->ItemIndex();
    WriteCell(StringGrid1->currentRow(), ColRounding, core::IntToText(ComposeFieldRoundingCode(c)));
}

// Bit 1 means show in info, 2 means two rows and 4 means double spacing. The last two count only
// with the first: info plus two rows gives 3, and an unchecked info gives 0 whatever the others
// show.
void TFormDatiCampi::WriteInfoFlags() {
    int flags = 0;
    if (CheckBoxInfo->isChecked()) {
        flags = 1;
        if (CheckBoxDueRighe->isChecked()) flags += 2;
        if (CheckBoxInterlinea->isChecked()) flags += 4;
    }
    WriteCell(StringGrid1->currentRow(), ColInfoFlags, core::IntToText(flags));
}

void TFormDatiCampi::ShowCurrentRow() {
    const int row = StringGrid1->currentRow();
    const int col = StringGrid1->currentColumn();
    // The description follows the column even on the title row or with no current row, because it
    // is set before the row check.
    LabelDescrizione->setText(Q(col >= 0 && col < ColumnCount ? kDescriptions[col] : ""));
    if (row < 1) return;
    // Set while the controls are loaded from the row, so their handlers write nothing.
    m_showing = true;
    const std::string name = core::GridCell(StringGrid1, row, ColName);
    LabelCampo->setText(Q(name));
    const int type = CellInt(row, ColType);
    RadioGroupTipo->SetItemIndex(type);
    // Rounding shows for numeric fields and case transformation for alphanumeric ones; a date
    // field (type 2) shows neither.
    RadioGroupArr->setVisible(m_fullMode && type == kNumeric);
    RadioGroupTras->setVisible(m_fullMode && type == kText);
    const FieldRoundingChoices c = FieldRoundingChoicesForCode(CellInt(row, ColRounding));
    RadioGroupArr->SetItemIndex(c.rounding);
    RadioGroupDec->SetItemIndex(c.decimals);
    RadioGroupZeri->SetItemIndex(c.zeros);
    // Indices above RoundingNone are decimal roundings and offer the decimals display, those below
    // it are whole roundings and offer the two-zeros display. RoundingNone itself or a negative
    // index shows neither.
    const bool decimal = c.rounding > RoundingNone;
    const bool whole = c.rounding >= 0 && c.rounding < RoundingNone;
    RadioGroupDec->setVisible(m_fullMode && type == kNumeric && decimal);
    RadioGroupZeri->setVisible(m_fullMode && type == kNumeric && whole);
    RadioGroupTras->SetItemIndex(CellInt(row, ColCase));
    RadioGroupMod->SetItemIndex(CellInt(row, ColModify));
    RadioGroupPag->SetItemIndex(CellInt(row, ColPage));
    RadioGroupPag->setTitle(Q(" Vis. il campo \"" + name + "\"  nella scheda ... "));
    const int flags = CellInt(row, ColInfoFlags);
    CheckBoxInfo->setChecked((flags & 1) != 0);
    CheckBoxDueRighe->setChecked((flags & 2) != 0);
    CheckBoxInterlinea->setChecked((flags & 4) != 0);
    CheckBoxDueRighe->setVisible(m_fullMode && CheckBoxInfo->isChecked());
    CheckBoxInterlinea->setVisible(m_fullMode && CheckBoxInfo->isChecked());
    const int colour = CellInt(row, ColColour);
    PanelColore->setStyleSheet(QString("background-color: %1; color: %2")
                                   .arg(DelphiColour(colour).name(), colour > 0x7FFFFF ? "black" : "white"));
    m_showing = false;
}

std::vector<std::string> TFormDatiCampi::GridNames() const {
    // Element 0 is an empty placeholder, so names[i] is field i's trimmed name, matching
    // DatiCampi's numbering.
    std::vector<std::string> names(1);
    for (int r = 1; r < StringGrid1->rowCount(); ++r) names.push_back(core::TrimBlanks(core::GridCell(StringGrid1, r, ColName)));
    return names;
}

std::vector<std::string> TFormDatiCampi::GridFormulas() const {
    // Unlike GridNames there is no placeholder: formulas[0] is field 1's untrimmed formula.
    // ValidateFieldFormulas receives both lists in this layout here and in EditFieldAttributes.
    std::vector<std::string> formulas;
    for (int r = 1; r < StringGrid1->rowCount(); ++r) formulas.push_back(core::GridCell(StringGrid1, r, ColFormula));
    return formulas;
}

void TFormDatiCampi::NormalizeFormulas() {
    // The names are taken once before the loop, and each formula is rewritten in normal form
    // against them, which repaints its row.
    const std::vector<std::string> names = GridNames();
    for (int r = 1; r < StringGrid1->rowCount(); ++r)
        WriteCell(r, ColFormula, NormalizeFieldFormula(core::GridCell(StringGrid1, r, ColFormula), names));
}

void TFormDatiCampi::ConfirmCell(int row, int col) {
    // The title row and the number column are never confirmed.
    if (row < 1 || col < ColName) return;
    const std::string text = core::GridCell(StringGrid1, row, col);
    // A lone "+" copies the cell above from field 2 on; on field 1 it is kept as cleaned text.
    if (text == "+" && row > 1) WriteCell(row, col, core::GridCell(StringGrid1, row - 1, col));
    else WriteCell(row, col, core::StripControlsAndTrim(text));
    if (col == ColName) {
        // Renaming a field can break formulas that name it, so they are checked at once; the
        // result is not used.
        ValidateFieldFormulas(GridFormulas(), GridNames());
        const std::string name = core::GridCell(StringGrid1, row, ColName);
        // Only empty file names are filled, so an information or table file set by the user
        // survives a rename.
        if (core::TrimBlanks(core::GridCell(StringGrid1, row, ColInfoFile)).empty())
            WriteCell(row, ColInfoFile, GetFieldTableName(m_archive.TipoArc7, name, "", false));
        if (core::TrimBlanks(core::GridCell(StringGrid1, row, ColTableFile)).empty())
            WriteCell(row, ColTableFile, GetFieldTableName(m_archive.TipoArc7, name, "", true));
    } else if (col == ColFormula) {
        NormalizeFormulas();
        ValidateFieldFormulas(GridFormulas(), GridNames());
    }
    ShowCurrentRow();
}

void TFormDatiCampi::PickCellValue(int row, int col) {
    // Picks are offered in full mode only and never on the title row.
    if (row < 1 || !m_fullMode) return;
    const int type = CellInt(row, ColType);
    for (const PickTable& t : kPickTables) {
        if (t.col != col) continue;
        // A rounding pick on a non-numeric field or a case pick on a non-alphanumeric one breaks
        // out of the loop, and the cell is then edited in place like any other.
        if ((col == ColRounding && type != kNumeric) || (col == ColCase && type != kText)) break;
        std::string value;
        core::PickValueFromTable(t.title, "", std::string("ArchDt") + t.code + ".tab",
                                 core::GridCell(StringGrid1, row, col), false, true, true, -1, value);
        // Only a confirmed pick writes; cancelling leaves the cell as it was.
        if (core::TablePickConfirmed) {
            WriteCell(row, col, value);
            // A picked formula is normalised against the current names, as a typed one is in
            // ConfirmCell.
            if (col == ColFormula) NormalizeFormulas();
            ShowCurrentRow();
        }
        return;
    }
    // Every other cell is edited as a double-click does elsewhere.
    if (col >= ColName && StringGrid1->item(row, col)) StringGrid1->editItem(StringGrid1->item(row, col));
}

void TFormDatiCampi::SetDefaultColours() {
    // The values are indexed like GridNames, entry r for field r; rows past the end of the vector
    // keep their colour.
    const std::vector<int> colours = DefaultFieldColours(m_archive, GridNames());
    for (int r = 1; r < StringGrid1->rowCount() && size_t(r) < colours.size(); ++r)
        WriteCell(r, ColColour, core::IntToText(colours[size_t(r)]));
    ShowCurrentRow();
    core::ShowInfo("I colori di default per i campi sono stati impostati");
}

void TFormDatiCampi::SetDefaultPages() {
    // Indexed like GridNames, entry r for field r; rows past the end of the vector keep their
    // page.
    const std::vector<int> pages = DefaultFieldPages(m_archive, GridNames());
    for (int r = 1; r < StringGrid1->rowCount() && size_t(r) < pages.size(); ++r)
        WriteCell(r, ColPage, core::IntToText(pages[size_t(r)]));
    ShowCurrentRow();
    core::ShowInfo("I raggruppamenti di default per i campi sono stati impostati");
}

void TFormDatiCampi::SetDefaultNames() {
    // A pending cell edit is committed first so the proposed changes see the name just typed.
    core::FinishGridEdit(StringGrid1);
    std::vector<DefaultNameChange> done;
    // While Conferma is checked each proposed change is asked for, and a refused one is skipped;
    // the final report lists only the changes applied.
    for (const DefaultNameChange& c : ListDefaultNameChanges(m_archive, GridNames())) {
        if (CheckBoxConferma->isChecked() &&
            !core::AskYesNoDefaultNo("Confermi trasformazione: \r\n" + c.oldName + " -> \r\n" + c.newName))
            continue;
        WriteCell(c.field, ColName, c.newName);
        done.push_back(c);
    }
    ShowCurrentRow();
    core::ShowInfo(DescribeDefaultNameChanges(done));
}

bool TFormDatiCampi::SaveFields() {
    // A pending cell edit is committed before anything is read.
    core::FinishGridEdit(StringGrid1);
    // Only rows that have a field in the archive are saved; grid rows or archive fields beyond the
    // shorter of the two are left alone.
    const int n = std::min(StringGrid1->rowCount() - 1, m_archive.Arita);
    const std::vector<std::string> names = GridNames();
    std::vector<FieldRename> renames;
    for (int i = 1; i <= n; ++i) {
        const std::string& old = m_archive.DatiCampi[size_t(i)].NomeCampo;
        // A rename is any field whose trimmed grid name differs from the stored name: "Prezzo"
        // edited to "Prezzo1" gives the pair {Prezzo, Prezzo1}.
        if (names[size_t(i)] != old) renames.push_back({old, names[size_t(i)]});
    }
    // The places that name a renamed field are listed and the rename asked for; they follow it.
    FieldChange fieldChange = RenameChange(m_archive, renames);
    // Both modes rename the formulas themselves below, in the grid or in the archive, so the
    // change is marked as already covering them.
    fieldChange.formulasFollowed = true;
    // With renames present, a refused confirmation stops here before anything is written.
    if (!renames.empty() && !ConfirmFieldChange(m_archive, fieldChange)) return false;
    if (m_fullMode) {
        // The formulas name the fields by their new names, then are normalised and checked: a wrong
        // formula keeps the window open, with nothing saved.
        for (int r = 1; r <= n; ++r)
            WriteCell(r, ColFormula, RenameFieldsInFormula(core::GridCell(StringGrid1, r, ColFormula), renames));
        NormalizeFormulas();
        // The names checked against are the new grid names, already applied to the formulas above.
        if (!ValidateFieldFormulas(GridFormulas(), names)) return false;
    }
    bool failed = false;
    // Rename mode stores only the name; full mode also reads every attribute of the row.
    for (int i = 1; i <= n; ++i) {
        INF_CAMPI& f = m_archive.DatiCampi[size_t(i)];
        f.NomeCampo = names[size_t(i)];
        if (!m_fullMode) continue;
        // failed accumulates over every number of every field and is reported once after the loop.
        auto number = [&](int col) { return core::TextToIntChecked(core::TrimBlanks(core::GridCell(StringGrid1, i, col)), failed); };
        std::string info = SafeFieldFileName(core::GridCell(StringGrid1, i, ColInfoFile));
        std::string table = SafeFieldFileName(core::GridCell(StringGrid1, i, ColTableFile));
        // An empty or rejected file name falls back to the default derived from the new field
        // name.
        if (info.empty()) info = GetFieldTableName(m_archive.TipoArc7, f.NomeCampo, "", false);
        if (table.empty()) table = GetFieldTableName(m_archive.TipoArc7, f.NomeCampo, "", true);
        f.NUMOK = number(ColType);
        // The rounding or case column is read according to the type just read, mirroring FillGrid.
        f.ARRNM = f.NUMOK == kNumeric ? number(ColRounding) : number(ColCase);
        f.MODIF = number(ColModify);
        f.LHELP = core::TrimBlanks(core::GridCell(StringGrid1, i, ColHelp));
        f.LFORM = core::TrimBlanks(core::GridCell(StringGrid1, i, ColFormula));
        f.NFINF = info;
        f.NFTAB = table;
        f.TpInfo = number(ColInfoFlags);
        f.Colore = number(ColColour);
        f.NumPgVis = number(ColPage);
    }
    // Number errors from all fields are reported together here.
    core::ReportNumberError(failed, "");
    // Renaming alone, the formulas are not in the grid: they follow in the field table.
    if (!m_fullMode) RenameFieldsInArchiveFormulas(m_archive, renames);
    // The structure first: the roles and the stored searches follow their renamed fields only once the
    // new names are on disk.
    if (!SaveArchiveDefinition(m_archive, false, true)) return false;
    if (!renames.empty()) FollowFieldChange(m_archive, fieldChange);
    RebuildPredefinedFieldMap(m_archive);
    // The activity log records the window title, which names the mode and the archive kind.
    core::WriteActivityLog(ArchiveActivityLogArea, platform::FromQt(windowTitle()));
    return true;
}

bool TFormDatiCampi::eventFilter(QObject* watched, QEvent* event) {
    if (watched == StringGrid1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const int row = StringGrid1->currentRow();
        const int col = StringGrid1->currentColumn();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter confirms the cell, moves down one row in the same column unless it is on the
            // last row, and is consumed so the grid does not act on it.
            ConfirmCell(row, col);
            if (row + 1 < StringGrid1->rowCount()) StringGrid1->setCurrentCell(row + 1, col);
            return true;
        }
        // Tab and Backtab confirm the cell but are passed on, so the grid still moves to the next
        // cell.
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab) ConfirmCell(row, col);
    }
    return QDialog::eventFilter(watched, event);
}

// mode 0 opens rename mode; any other value opens the full editor.
void EditFieldAttributes(RecArchivio* archive, int mode) {
    // Nothing opens when the archive cannot be prepared.
    if (!PrepareArchiveWindow(archive, ArchivesAccessModule, true)) return;
    core::WarnOtherUsersConnected();
    // Loaded before the window is built, since its constructor lists the predefined names in
    // rename mode.
    LoadPredefinedFieldNames(*archive);
    TFormDatiCampi window(*archive, mode != 0, QApplication::activeWindow());
    // The formulas as stored are checked once.
    if (mode != 0) {
        // The lists are built in the same layout as GridNames and GridFormulas, with a placeholder
        // at names[0] only; the check's result is not used.
        std::vector<std::string> formulas, names(1);
        for (int i = 1; i <= archive->Arita; ++i) {
            formulas.push_back(archive->DatiCampi[size_t(i)].LFORM);
            names.push_back(archive->DatiCampi[size_t(i)].NomeCampo);
        }
        ValidateFieldFormulas(formulas, names);
    }
    // SaveFields has written everything by the time the window closes on OK; a cancelled window
    // changes nothing.
    ExecLayoutWindow(window, window.StringGrid1);
}

}  // namespace archives
