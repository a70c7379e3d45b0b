/*
 * Builds a dialog that shows, for each predefined role of the archive's kind, the archive field
 * recorded for it, and lets the user change that field. Fill reads m_archive into StringGrid1, the
 * unassigned list and the three combo boxes. Every edit (ChooseField, AssignAtoB, MatchByName)
 * changes only grid cells and then calls PaintRows. SaveCorrespondences hands the field column to
 * StoreRoleNames. The only sign that a role is unassigned is the kUnassigned marker inside its
 * grid text, so Fill, PaintRows, AssignAtoB and MatchByName all depend on that text staying
 * exactly as Fill wrote it.
 */
#include "archives/ui/field_correspondence_entry.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "archives/element_editor.h"
#include "archives/field_roles.h"
#include "archives/predefined_fields.h"
#include "archives/structure_files.h"
#include "archives/ui/layout_window_kit.h"
#include "core/command_failure.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/program_values.h"
#include "core/slot_file.h"
#include "core/system_settings.h"
#include "core/text_lists.h"
#include "core/ui/grid_helpers.h"
#include "core/ui/help_window.h"
#include "core/ui/translation_ui.h"
#include "core/ui/window_kit.h"
#include "platform/cp1252.h"

namespace archives {

using platform::Q;

namespace {

// Name passed to WindowFrame::Placed for this dialog.
constexpr const char* kFieldCorrespondenceEntryPlacement = "TFormCorrCampi";
// Put in front of the role text of rows that HasPredefinedField denies. Rows are recognised by
// searching for it, and it is stripped before any name comparison.
constexpr const char* kUnassigned = " * ";
// Column 0 holds the role number p, which is also the grid row.
constexpr int ColRole = 1;
constexpr int ColField = 2;

// True when the marker occurs anywhere in the row's role cell.
bool IsUnassignedRow(const QTableWidget* grid, int row) {
    return core::GridCell(grid, row, ColRole).find(kUnassigned) != std::string::npos;
}

}  // namespace

// Builds and wires every widget, then calls Fill last so the grid is filled before the dialog
// shows. The frame's help action clicks BitBtnHelp, so both routes open the same page chosen by
// KindHelpPage.
TFormCorrCampi::TFormCorrCampi(RecArchivio& archive, QWidget* parent)
    : core::WindowDialog(
          parent, core::WindowFrame::Placed(kFieldCorrespondenceEntryPlacement).Help([this] { BitBtnHelp->click(); })),
      m_archive(archive) {
    setObjectName("TFormCorrCampi");
    setWindowTitle(Q("Corrispondenza fra i campi dell'archivio " + GetArchiveKindPluralName(archive.TipoArc7) +
                     " e quelli predefiniti"));
    auto* layout = new QVBoxLayout(this);
    GroupBoxCorr = NamedWidget<QGroupBox>(this, "GroupBoxCorr");
    auto* corr = new QVBoxLayout(GroupBoxCorr);
    PageControl1 = NamedWidget<QTabWidget>(GroupBoxCorr, "PageControl1");
    corr->addWidget(PageControl1);

    TabSheetElenco = new QWidget;
    TabSheetElenco->setObjectName("TabSheetElenco");
    auto* elenco = new QVBoxLayout(TabSheetElenco);
    StringGrid1 = NamedWidget<QTableWidget>(TabSheetElenco, "StringGrid1");
    core::InitStringGrid(StringGrid1, 2, 3, 1, 1);
    // The grid cannot be edited directly: cells change only through the handlers below, and each
    // of them repaints.
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // One whole row at a time, so currentRow is the row that ChooseField writes.
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    elenco->addWidget(StringGrid1, 1);
    auto* choice = new QHBoxLayout;
    GroupBoxScelta = core::MakeGroup(TabSheetElenco, "GroupBoxScelta", " Scelta campo dell'archivio ");
    auto* scelta = new QHBoxLayout(GroupBoxScelta);
    ComboBoxCampo = NamedWidget<QComboBox>(GroupBoxScelta, "ComboBoxCampo");
    BitBtnScelta = core::MakeNonDefaultButton(GroupBoxScelta, "BitBtnScelta", "Assegna");
    scelta->addWidget(ComboBoxCampo, 1);
    scelta->addWidget(BitBtnScelta);
    choice->addWidget(GroupBoxScelta, 1);
    BitBtnTrova = core::MakeNonDefaultButton(TabSheetElenco, "BitBtnTrova", "Trova",
                                             "Consente la ricerca di una frase all'interno della tabella");
    BitBtnContinua = core::MakeNonDefaultButton(TabSheetElenco, "BitBtnContinua", "Continua",
                                                "Continua la ricerca della frase all'interno della tabella");
    choice->addWidget(BitBtnTrova);
    choice->addWidget(BitBtnContinua);
    elenco->addLayout(choice);
    // Elenco must stay tab 0, because the currentChanged handler tests page == 0.
    PageControl1->addTab(TabSheetElenco, "Elenco");

    TabSheetCampi = new QWidget;
    TabSheetCampi->setObjectName("TabSheetCampi");
    auto* campi = new QGridLayout(TabSheetCampi);
    ComboBoxA = NamedWidget<QComboBox>(TabSheetCampi, "ComboBoxA");
    ComboBoxB = NamedWidget<QComboBox>(TabSheetCampi, "ComboBoxB");
    BitBtnAssegna = core::MakeNonDefaultButton(TabSheetCampi, "BitBtnAssegna", "Assegna corrispondenza A-B");
    auto* explanation = core::MakeLabel(
        TabSheetCampi, "LabelSpiegazione",
        "Il programma riconosce i campi dell'anagrafica dal loro nome: scegliete in A il campo dell'archivio e "
        "in B il campo gestito dal programma a cui corrisponde, poi premete \"Assegna corrispondenza A-B\". "
        "La corrispondenza diventa effettiva con OK o Aggiorna.");
    explanation->setWordWrap(true);
    campi->addWidget(core::MakeLabel(TabSheetCampi, "LabelA", "A - Il campo dell'archivio"), 0, 0);
    campi->addWidget(ComboBoxA, 0, 1);
    campi->addWidget(core::MakeLabel(TabSheetCampi, "LabelB", "B - Corrisponde al campo"), 1, 0);
    campi->addWidget(ComboBoxB, 1, 1);
    campi->addWidget(explanation, 2, 0, 1, 2);
    campi->addWidget(BitBtnAssegna, 3, 1);
    campi->setRowStretch(4, 1);
    PageControl1->addTab(TabSheetCampi, "Campi");

    auto* middle = new QHBoxLayout;
    middle->addWidget(GroupBoxCorr, 3);
    auto* side = new QVBoxLayout;
    GroupBoxSenza = core::MakeGroup(this, "GroupBoxSenza", " Campi senza corrispondenza ");
    auto* senza = new QVBoxLayout(GroupBoxSenza);
    ListBoxSenza = NamedWidget<QListWidget>(GroupBoxSenza, "ListBoxSenza");
    senza->addWidget(ListBoxSenza);
    BitBtnRicerca = core::MakeNonDefaultButton(this, "BitBtnRicerca", "Ricerca");
    CheckBoxTutti = core::MakeCheck(this, "CheckBoxTutti", "Ricerca su tutti i campi");
    side->addWidget(GroupBoxSenza, 1);
    side->addWidget(BitBtnRicerca);
    side->addWidget(CheckBoxTutti);
    middle->addLayout(side, 1);
    layout->addLayout(middle, 1);

    auto* buttons = new QHBoxLayout;
    BitBtnOk = core::MakeNonDefaultButton(this, "BitBtnOk", "OK");
    BitBtnAggiorna =
        core::MakeNonDefaultButton(this, "BitBtnAggiorna", "Aggiorna", "Aggiorna e ricarica i dati dell'archivio");
    BitBtnAnnulla = core::MakeNonDefaultButton(this, "BitBtnAnnulla", "Annulla");
    BitBtnHelp = core::MakeNonDefaultButton(this, "BitBtnHelp", "Guida");
    buttons->addStretch();
    for (QPushButton* b : {BitBtnOk, BitBtnAggiorna, BitBtnAnnulla, BitBtnHelp}) buttons->addWidget(b);
    layout->addLayout(buttons);
    resize(900, 600);

    // Trova and Continua search StringGrid1, which is on tab 0, so they are shown only there.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int page) {
        BitBtnTrova->setVisible(page == 0);
        BitBtnContinua->setVisible(page == 0);
    });
    // The choice group's title names the clicked row's role, marker included when that role is
    // unassigned.
    connect(StringGrid1, &QTableWidget::cellClicked, this, [this](int row, int) {
        GroupBoxScelta->setTitle(Q(" Scelta campo dell'archivio ") +
                                 Q("- " + core::GridCell(StringGrid1, row, ColRole) + " "));
    });
    // Both picking an item and pressing Assegna write the combo's current text into the current
    // row.
    connect(ComboBoxCampo, &QComboBox::activated, this, [this] { ChooseField(ComboBoxCampo->currentText()); });
    connect(BitBtnScelta, &QPushButton::clicked, this, [this] { ChooseField(ComboBoxCampo->currentText()); });
    connect(BitBtnTrova, &QPushButton::clicked, this, [this] { core::FindPhraseInGrid(true, StringGrid1, 1, -1); });
    connect(BitBtnContinua, &QPushButton::clicked, this, [this] { core::FindPhraseInGrid(false, StringGrid1, 1, -1); });
    connect(BitBtnAssegna, &QPushButton::clicked, this, [this] { AssignAtoB(); });
    connect(BitBtnRicerca, &QPushButton::clicked, this, [this] { MatchByName(); });
    // The dialog closes only after a successful save; on failure it stays open with the edits
    // intact.
    connect(BitBtnOk, &QPushButton::clicked, this, [this] {
        if (SaveCorrespondences()) accept();
    });
    // After saving, Fill rebuilds markers, list, combos and caption from m_archive. Annulla is
    // relabelled Fine because the saved changes remain even if the dialog is then dismissed.
    connect(BitBtnAggiorna, &QPushButton::clicked, this, [this] {
        if (!SaveCorrespondences()) return;
        Fill();
        BitBtnAnnulla->setText("Fine");
    });
    connect(BitBtnAnnulla, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtnHelp, &QPushButton::clicked, this, [this] {
        // The pages are given in KindHelpPage's order: articles, clients, suppliers, everything
        // else.
        core::ShowContextHelp(KindHelpPage(m_archive, {"archivi2\\assegna_campi_articoli.html",
                                                       "archivi2\\assegna_campi.html", "archivi2\\assegna_campi_forn.html",
                                                       "archivi2\\assegna_campi_personale.html"}));
    });
    Fill();
}

void TFormCorrCampi::Fill() {
    // Capped at PredefinedFieldSlots - 1. For example, with 40 slots and 50 roles only rows 1..39
    // are listed; rows 1..count stand for roles 1..count.
    const int count = std::min(GetPredefinedFieldCount(m_archive), PredefinedFieldSlots - 1);
    StringGrid1->setRowCount(count + 1);
    core::SetGridCell(StringGrid1, 0, 0, "N.");
    core::SetGridCell(StringGrid1, 0, ColRole, "Campo predefinito da assegnare");
    core::SetGridCell(StringGrid1, 0, ColField, "Campo archivio");
    QStringList roles;
    int missing = 0;
    ListBoxSenza->clear();
    for (int p = 1; p <= count; ++p) {
        const bool held = HasPredefinedField(m_archive, p);
        // An unheld role named X appears as " * X", and the same text goes into the grid,
        // ComboBoxB and ListBoxSenza.
        const std::string role = (held ? "" : kUnassigned) + GetArchivePredefinedFieldName(m_archive, p);
        core::SetGridCell(StringGrid1, p, 0, core::IntToText(p));
        core::SetGridCell(StringGrid1, p, ColRole, role);
        // Column 2 shows the recorded name even for an unassigned role.
        core::SetGridCell(StringGrid1, p, ColField, m_archive.NomeCampiDef3[size_t(p)]);
        // ComboBoxB gets the texts with their markers, so AssignAtoB can find a row by exact
        // equality.
        roles << Q(role);
        if (!held) {
            ++missing;
            ListBoxSenza->addItem(Q(role));
        }
    }
    // Placeholder entry so the list is never empty when every role has a field.
    if (missing == 0) ListBoxSenza->addItem("Nessuno");
    core::RefreshGridFixedCells(StringGrid1);
    // Item 0 is the no-field choice, followed by fields 1..Arita (DatiCampi index 0 is not
    // listed). Picking item 0 writes that text into column 2.
    QStringList fields{Q(NoFieldChoice)};
    for (int i = 1; i <= m_archive.Arita; ++i) fields << Q(m_archive.DatiCampi[size_t(i)].NomeCampo);
    for (QComboBox* box : {ComboBoxCampo, ComboBoxA}) {
        box->clear();
        box->addItems(fields);
    }
    ComboBoxB->clear();
    ComboBoxB->addItems(roles);
    std::string caption = " Corrispondenza con i campi dell'anagrafica ";
    // For example, 1 missing gives "(manca una corrispondenza) " and 3 missing gives "(mancano 3
    // corrispondenze) ".
    if (missing == 1) caption += "(manca una corrispondenza) ";
    else if (missing > 1) caption += "(mancano " + core::IntToText(missing) + " corrispondenze) ";
    GroupBoxCorr->setTitle(Q(caption));
    // Name matching is offered only when Fill found a missing role. Later edits do not change this
    // until the next Fill.
    BitBtnRicerca->setVisible(missing > 0);
    CheckBoxTutti->setVisible(missing > 0);
    // At least 500 px. A 400 px viewport therefore gives columns of 30, 225 and 235 px.
    const int width = std::max(StringGrid1->viewport()->width(), 500);
    StringGrid1->setColumnWidth(0, width * 6 / 100);
    StringGrid1->setColumnWidth(ColRole, width * 45 / 100);
    StringGrid1->setColumnWidth(ColField, width * 47 / 100);
    // Selects row 1 so that a row is current for ChooseField straight away.
    if (count >= 1) StringGrid1->setCurrentCell(1, ColRole);
    PaintRows();
}

// Recolours columns 1 and 2 of every data row; column 0 and header row 0 are left alone.
void TFormCorrCampi::PaintRows() {
    for (int r = 1; r < StringGrid1->rowCount(); ++r) {
        const bool missing = IsUnassignedRow(StringGrid1, r);
        const std::string role = core::ReplaceAllText(core::GridCell(StringGrid1, r, ColRole), kUnassigned, "");
        // Role and field names count as different only after both pass through KeepAlnumUpper, and
        // the marker has been removed from the role first.
        const bool differs = core::KeepAlnumUpper(role) != core::KeepAlnumUpper(core::GridCell(StringGrid1, r, ColField));
        // Assigned rows alternate: even rows use ClientGridColor, odd rows white.
        const int base = r % 2 == 0 ? core::ClientGridColor : 0xFFFFFF;
        for (int c = ColRole; c <= ColField; ++c) {
            QTableWidgetItem* item = StringGrid1->item(r, c);
            // Cells never set may have no item to colour.
            if (!item) continue;
            // Unassigned rows get one fixed colour pair in both columns, whatever their field cell
            // holds.
            if (missing) {
                item->setForeground(DelphiColour(0x0000FF));
                item->setBackground(DelphiColour(0xCFD6FE));
            } else {
                item->setForeground(DelphiColour(c == ColRole ? 0 : 0x800000));
                // For an assigned row, the field cell gets its own background only when its name
                // differs from the role's.
                item->setBackground(DelphiColour(c == ColField && differs ? 0xCEDFDF : base));
            }
        }
    }
}

// Ignores the header row and the case of no selection (currentRow -1). The role cell keeps its
// marker, so the row still paints as unassigned until a save and Fill run.
void TFormCorrCampi::ChooseField(const QString& text) {
    const int row = StringGrid1->currentRow();
    if (row < 1) return;
    core::SetGridCell(StringGrid1, row, ColField, platform::FromQt(text));
    PaintRows();
}

// Finds the first row whose role cell equals B's text exactly, marker included, and puts A's text
// in its field column. If nothing matches, nothing changes but the repaint.
void TFormCorrCampi::AssignAtoB() {
    const std::string role = platform::FromQt(ComboBoxB->currentText());
    for (int r = 1; r < StringGrid1->rowCount(); ++r) {
        if (core::GridCell(StringGrid1, r, ColRole) != role) continue;
        core::SetGridCell(StringGrid1, r, ColField, platform::FromQt(ComboBoxA->currentText()));
        StringGrid1->setCurrentCell(r, ColRole);
        break;
    }
    PaintRows();
}

// With CheckBoxTutti unchecked only rows carrying the marker are tried; with it checked every row
// is. A row whose role name FindFieldForRoleName cannot place (result below 1) is left untouched.
void TFormCorrCampi::MatchByName() {
    int changed = 0;
    for (int r = 1; r < StringGrid1->rowCount(); ++r) {
        if (!CheckBoxTutti->isChecked() && !IsUnassignedRow(StringGrid1, r)) continue;
        const std::string shown = core::GridCell(StringGrid1, r, ColRole);
        const std::string name = core::ReplaceAllText(shown, kUnassigned, "");
        const int field = FindFieldForRoleName(m_archive, name);
        if (field < 1) continue;
        const std::string fieldName = m_archive.DatiCampi[size_t(field)].NomeCampo;
        // A row is skipped only when it already shows the found field and had no marker. Otherwise
        // both the field and the role cell are rewritten.
        if (fieldName == core::GridCell(StringGrid1, r, ColField) && shown == name) continue;
        core::SetGridCell(StringGrid1, r, ColField, fieldName);
        // Writing the bare name drops the marker, so the row now paints as assigned.
        core::SetGridCell(StringGrid1, r, ColRole, name);
        ++changed;
    }
    PaintRows();
    // The count covers only rows actually rewritten; for example, 2 rewritten rows report 2 even
    // if more were tried.
    core::ShowInfo(DescribeChangedCorrespondences(changed));
}

bool TFormCorrCampi::SaveCorrespondences() {
    // Index 0 is an empty entry, so names[p] is the field given for role p in row p.
    std::vector<std::string> names(1);
    for (int r = 1; r < StringGrid1->rowCount(); ++r) names.push_back(core::GridCell(StringGrid1, r, ColField));
    core::CommandFailure failure;
    if (!StoreRoleNames(m_archive, names)) {
        failure.Tell("Impossibile salvare i nomi dei campi predefiniti dell'archivio " +
                     GetArchiveDisplayName(m_archive));
        return false;
    }
    // Logged only after a successful store, and the window title names the archive kind.
    core::WriteActivityLog(ArchiveActivityLogArea, "Mod. " + platform::FromQt(windowTitle()));
    return true;
}

void EditFieldCorrespondence(RecArchivio* archive) {
    // Saving the roles changes how the whole program reads the archive: the right to change it.
    if (!PrepareArchiveWindow(archive, ArchivesAccessModule, true)) return;
    core::WarnOtherUsersConnected();
    // The constructor's Fill reads NomeCampiDef3, so the names are loaded before the window is
    // built.
    LoadPredefinedFieldNames(*archive);
    TFormCorrCampi window(*archive, QApplication::activeWindow());
    // Passing the grid lets ExecLayoutWindow apply the grid style before the modal run.
    ExecLayoutWindow(window, window.StringGrid1);
}

}  // namespace archives
