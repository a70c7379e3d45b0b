/*
 * Shows an archive's fields in a grid and lets the user pick one and set numbers for one of five
 * operations, fixed when the window is built: change a length, delete, add, move, or only choose a
 * field. The constructor builds every widget and hides the ones its mode does not use. Refresh
 * fills the grid and the spin boxes from the archive as it is now, and runs again after each
 * change when the user asks to go on. Grid clicks and the first spin box both pass through
 * ShowChosenField, which keeps the second spin box tied to the chosen field. OkClick packs the two
 * numbers and the name into a StructureChange and applies it, while EditArchiveStructure checks
 * rights, opens the window and, for choosing, leaves the pick in ChosenFieldNumberText and
 * ChosenFieldName.
 */
#include "archives/ui/structure_editor_entry.h"

#include <QApplication>
#include <algorithm>
#include <array>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include "archives/element_editor.h"
#include "archives/predefined_fields.h"
#include "archives/structure_change.h"
#include "archives/structure_files.h"
#include "archives/ui/layout_window_kit.h"
#include "core/company_data.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/program_values.h"
#include "core/slot_file.h"
#include "core/text_lists.h"
#include "core/ui/help_window.h"
#include "core/ui/translation_ui.h"
#include "core/ui/window_kit.h"
#include "platform/cp1252.h"

namespace archives {

using platform::Q;

namespace {

constexpr const char* kStructureEditorEntryPlacement = "TFormModStr";
// Shown in LabelAttesa only while OkClick runs ApplyStructureChange, then cleared.
constexpr const char* kWait = "* * *   A t t e n d e r e   * * *";

struct ModeTexts {
    const char* title;
    const char* okCaption;
    std::array<const char*, 4> helpPages;  // articles, clients, suppliers, contacts
};

// Rows are indexed by mode minus one, and the clamp keeps any mode in range: mode 0 gets the first
// row's texts, mode 9 the fifth's.
const ModeTexts& TextsOf(int mode) {
    static const ModeTexts texts[] = {
        {"Modifica dimensioni di un campo", "Modifica",
         {"archivi2\\modifica_campi_articoli.html", "archivi2\\modifica_campi.html",
          "archivi2\\modifica_campi_forn.html", "archivi2\\modifica_campi_personale.html"}},
        {"Elimina un campo", "Elimina",
         {"archivi2\\cancella_campi_articoli.html", "archivi2\\cancella_campi.html",
          "archivi2\\cancella_campi_forn.html", "archivi2\\cancella_campi_personale.html"}},
        {"Aggiungi un campo", "Aggiungi",
         {"archivi2\\aggiungi_campi_articoli.html", "archivi2\\aggiungi_campi.html",
          "archivi2\\aggiungi_campi_forn.html", "archivi2\\aggiungi_campi_personale.html"}},
        {"Sposta un campo", "Sposta",
         {"archivi2\\sposta_campi_articoli.html", "archivi2\\sposta_campi.html",
          "archivi2\\sposta_campi_forn.html", "archivi2\\sposta_campi_personale.html"}},
        {"Scegli campo", "Scegli",
         {"archivi2\\modifica_campi_articoli.html", "archivi2\\modifica_campi.html",
          "archivi2\\modifica_campi_forn.html", "archivi2\\modifica_campi_personale.html"}},
    };
    return texts[std::clamp(mode, 1, 5) - 1];
}

}  // namespace

// The help lambda reaches BitBtnHelp, which is created further down; it only runs once help is
// asked for, after construction, so both help routes open the same page.
TFormModStr::TFormModStr(RecArchivio& archive, int mode, QWidget* parent)
    : core::WindowDialog(
          parent, core::WindowFrame::Placed(kStructureEditorEntryPlacement).Help([this] { BitBtnHelp->click(); })),
      m_archive(archive),
      m_mode(std::clamp(mode, 1, 5)) {
    setObjectName("TFormModStr");
    const std::string plural = GetArchiveKindPluralName(archive.TipoArc7);
    setWindowTitle(
        Q((m_mode == ChooseArchiveField ? "Scelta Campo Archivio " : "Modifica Struttura Archivio ") + plural));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    LabelTitolo = core::MakeLabel(this, "LabelTitolo", TextsOf(m_mode).title);
    QFont bold = LabelTitolo->font();
    bold.setBold(true);
    LabelTitolo->setFont(bold);
    LabelArchivio = core::MakeLabel(this, "LabelArchivio", "Archivio " + plural);
    top->addWidget(LabelTitolo);
    top->addStretch();
    top->addWidget(LabelArchivio);
    layout->addLayout(top);

    auto* middle = new QHBoxLayout;
    PanelCampi = NamedWidget<QWidget>(this, "PanelCampi");
    auto* gridBox = new QVBoxLayout(PanelCampi);
    gridBox->setContentsMargins(0, 0, 0, 0);
    StringGrid1 = NamedWidget<QTableWidget>(PanelCampi, "StringGrid1");
    // The "Lung" column is left out only when choosing, and Refresh writes column 2 only in the
    // other modes.
    core::InitStringGrid(StringGrid1, 2, m_mode == ChooseArchiveField ? 2 : 3, 1, 1);
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    gridBox->addWidget(StringGrid1);
    middle->addWidget(PanelCampi, 3);

    PanelComandi = NamedWidget<QWidget>(this, "PanelComandi");
    auto* right = new QGridLayout(PanelComandi);
    LabelNumero1 = core::MakeLabel(PanelComandi, "LabelNumero1");
    SpinEdit1 = core::MakeSpin(PanelComandi, "SpinEdit1", 0, 99);
    LabelNumero2 = core::MakeLabel(PanelComandi, "LabelNumero2");
    SpinEdit2 = core::MakeSpin(PanelComandi, "SpinEdit2", 0, 99);
    LabelNome = core::MakeLabel(PanelComandi, "LabelNome", "Nome campo");
    EditNome = core::MakeEdit(PanelComandi, "EditNome");
    LabelNomeCampo = core::MakeLabel(PanelComandi, "LabelNomeCampo");
    LabelTotale = core::MakeLabel(PanelComandi, "LabelTotale");
    // Lets eventFilter catch a double click on the total and show it with the list of sizes.
    LabelTotale->installEventFilter(this);
    LabelMaxLung = core::MakeLabel(PanelComandi, "LabelMaxLung", "(Lunghezza max 999 caratteri)");
    LabelMaxCampi = core::MakeLabel(PanelComandi, "LabelMaxCampi", "(Max 240 campi)");
    GroupBoxPredef =
        core::MakeGroup(PanelComandi, "GroupBoxPredef", " Campi gestiti dal programma non ancora definiti ");
    auto* predef = new QVBoxLayout(GroupBoxPredef);
    ListBoxPredef = NamedWidget<QListWidget>(GroupBoxPredef, "ListBoxPredef");
    BitBtnRiporta = core::MakeNonDefaultButton(GroupBoxPredef, "BitBtnRiporta",
                                               "Riporta la lunghezza e il nome del campo predefinito");
    predef->addWidget(ListBoxPredef);
    predef->addWidget(BitBtnRiporta);
    LabelAvviso1 = core::MakeLabel(PanelComandi, "LabelAvviso1");
    LabelAvviso2 = core::MakeLabel(PanelComandi, "LabelAvviso2");
    LabelAvviso3 = core::MakeLabel(PanelComandi, "LabelAvviso3");
    for (QLabel* l : {LabelAvviso1, LabelAvviso2, LabelAvviso3}) l->setStyleSheet("color: #0000FF");
    CheckBoxSuccessione = core::MakeCheck(PanelComandi, "CheckBoxSuccessione", "Modifica in successione dell'archivio");
    int row = 0;
    right->addWidget(LabelNumero1, row, 0);
    right->addWidget(SpinEdit1, row++, 1);
    right->addWidget(LabelNumero2, row, 0);
    right->addWidget(SpinEdit2, row++, 1);
    right->addWidget(LabelNome, row, 0);
    right->addWidget(EditNome, row++, 1);
    right->addWidget(LabelNomeCampo, row++, 0, 1, 2);
    right->addWidget(LabelTotale, row++, 0, 1, 2);
    right->addWidget(LabelMaxLung, row++, 0, 1, 2);
    right->addWidget(LabelMaxCampi, row++, 0, 1, 2);
    right->addWidget(GroupBoxPredef, row++, 0, 1, 2);
    right->addWidget(LabelAvviso1, row++, 0, 1, 2);
    right->addWidget(LabelAvviso2, row++, 0, 1, 2);
    right->addWidget(LabelAvviso3, row++, 0, 1, 2);
    right->addWidget(CheckBoxSuccessione, row++, 0, 1, 2);
    // The stretch goes on the row after the last control, so every control stays packed at the top
    // of the panel.
    right->setRowStretch(row, 1);
    middle->addWidget(PanelComandi, 2);
    layout->addLayout(middle, 1);

    LabelAttesa = core::MakeLabel(this, "LabelAttesa");
    layout->addWidget(LabelAttesa);
    auto* buttons = new QHBoxLayout;
    BitBtnOk = core::MakeNonDefaultButton(this, "BitBtnOk", TextsOf(m_mode).okCaption);
    BitBtnChiudi = core::MakeNonDefaultButton(this, "BitBtnChiudi", "Chiudi");
    BitBtnHelp = core::MakeNonDefaultButton(this, "BitBtnHelp", "Guida");
    buttons->addStretch();
    for (QPushButton* b : {BitBtnOk, BitBtnChiudi, BitBtnHelp}) buttons->addWidget(b);
    layout->addLayout(buttons);
    resize(760, 520);

    // The labels and boxes of the operation.
    const bool lengthMode = m_mode == ChangeFieldLength || m_mode == AddArchiveField;
    LabelNumero1->setText(m_mode == AddArchiveField    ? "Posizione"
                          : m_mode == MoveArchiveField ? "Pos. Iniziale"
                                                       : "Campo");
    LabelNumero2->setText(m_mode == MoveArchiveField ? "Pos. Finale" : "Lunghezza");
    if (m_mode == MoveArchiveField)
        for (QLabel* l : {LabelNumero1, LabelNumero2}) l->setStyleSheet("color: #0000FF");
    LabelNumero2->setVisible(m_mode != ChooseArchiveField);
    SpinEdit2->setVisible(m_mode != ChooseArchiveField);
    // In delete mode the box still shows the length of the field to be deleted (set by
    // ShowChosenField), but the user cannot change it.
    SpinEdit2->setEnabled(m_mode != DeleteArchiveField);
    LabelNome->setVisible(m_mode == AddArchiveField);
    EditNome->setVisible(m_mode == AddArchiveField);
    LabelTotale->setVisible(m_mode == ChangeFieldLength);
    LabelMaxLung->setVisible(lengthMode);
    LabelMaxCampi->setVisible(m_mode == AddArchiveField);
    GroupBoxPredef->setVisible(m_mode == AddArchiveField);
    CheckBoxSuccessione->setVisible(m_mode != ChooseArchiveField);

    connect(StringGrid1, &QTableWidget::cellClicked, this, [this](int r, int) { ClickRow(r); });
    // Refresh sets ranges and values itself and then calls ShowChosenField and RefreshWarnings
    // once, so this slot does nothing while m_filling is set.
    connect(SpinEdit1, &QSpinBox::valueChanged, this, [this](int value) {
        if (m_filling) return;
        ShowChosenField(value);
        RefreshWarnings();
    });
    // Picking a list entry and pressing the button both copy the same defaults.
    connect(ListBoxPredef, &QListWidget::currentRowChanged, this, [this] { TakePredefinedChoice(); });
    connect(BitBtnRiporta, &QPushButton::clicked, this, [this] { TakePredefinedChoice(); });
    connect(BitBtnOk, &QPushButton::clicked, this, [this] { OkClick(); });
    connect(BitBtnChiudi, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtnHelp, &QPushButton::clicked, this,
            [this] { core::ShowContextHelp(KindHelpPage(m_archive, TextsOf(m_mode).helpPages)); });
    // Runs last, once every widget and connection exists.
    Refresh();
}

// In add mode one blank row follows the fields, so choosing it appends: with 12 fields the rows
// are 1 to 13.
int TFormModStr::FieldCountShown() const { return m_archive.Arita + (m_mode == AddArchiveField ? 1 : 0); }

void TFormModStr::Refresh() {
    m_filling = true;
    const int n = m_archive.Arita;
    const int rows = FieldCountShown();
    // The extra row is the header row 0, so field i sits on grid row i.
    StringGrid1->setRowCount(rows + 1);
    core::SetGridCell(StringGrid1, 0, 0, "N.");
    core::SetGridCell(StringGrid1, 0, 1, "Nome campo");
    if (m_mode != ChooseArchiveField) core::SetGridCell(StringGrid1, 0, 2, "Lung");
    for (int i = 1; i <= rows; ++i) {
        const bool field = i <= n;
        core::SetGridCell(StringGrid1, i, 0, core::IntToText(i));
        // DatiCampi is read from index 1, matching the row number; only the blank add row has i >
        // n and is left empty.
        core::SetGridCell(StringGrid1, i, 1, field ? m_archive.DatiCampi[size_t(i)].NomeCampo : std::string());
        if (m_mode != ChooseArchiveField)
            core::SetGridCell(StringGrid1, i, 2, field ? core::IntToText(m_archive.DatiCampi[size_t(i)].LunghCampo) : "");
    }
    core::RefreshGridFixedCells(StringGrid1);
    // The 300 floor gives usable columns before the grid is laid out: at width 400 the columns get
    // 60, 280 and 60.
    const int width = std::max(StringGrid1->viewport()->width(), 300);
    StringGrid1->setColumnWidth(0, width * 15 / 100);
    if (m_mode != ChooseArchiveField) {
        StringGrid1->setColumnWidth(2, width * 15 / 100);
        StringGrid1->setColumnWidth(1, width * 70 / 100);
    } else {
        StringGrid1->setColumnWidth(1, width * 85 / 100);
    }
    // The floor of 1 keeps the range valid when the archive has no fields.
    SpinEdit1->setRange(1, std::max(rows, 1));
    // A move ends on an existing field (1 to n), never on a blank row; other modes use the box as
    // a length from 0 to MaxFieldLength.
    if (m_mode == MoveArchiveField) SpinEdit2->setRange(1, std::max(n, 1));
    else SpinEdit2->setRange(0, MaxFieldLength);
    // Adding starts on the blank last row, so the default is to append; the other modes start on
    // the first field.
    const int selected = m_mode == AddArchiveField ? rows : 1;
    SpinEdit1->setValue(selected);
    LabelNomeCampo->clear();
    ShowChosenField(selected);
    // After every refresh, the next click in move mode sets the starting position again.
    m_startClick = true;
    const int total = TotalFieldLength(m_archive);
    LabelTotale->setText(Q("Lunghezza totale campi = " + core::IntToText(total) + " caratteri (max 2032)"));
    // Only roles the archive has not yet assigned are offered; the group is hidden when there are
    // none, and the new field starts with length 10 and no name.
    if (m_mode == AddArchiveField) {
        // The names of the roles come from the ".NCD" as it is now.
        LoadPredefinedFieldNames(m_archive);
        ListBoxPredef->clear();
        for (const std::string& name : ListUnassignedRoleNames(m_archive)) ListBoxPredef->addItem(Q(name));
        GroupBoxPredef->setVisible(ListBoxPredef->count() > 0);
        EditNome->clear();
        SpinEdit2->setValue(10);
    }
    // Cleared before RefreshWarnings so later spin changes reach the slot again.
    m_filling = false;
    RefreshWarnings();
}

void TFormModStr::RefreshWarnings() {
    std::string operation;
    // Deleting and moving always warn, while adding warns only when inserting before the end: with
    // 12 fields, position 13 gives no warning and position 5 does.
    if (m_mode == DeleteArchiveField) operation = "L'Eliminazione";
    else if (m_mode == AddArchiveField && SpinEdit1->value() < FieldCountShown()) operation = "L'aggiunta";
    else if (m_mode == MoveArchiveField) operation = "Lo spostamento";
    const bool warn = !operation.empty();
    LabelAvviso1->setText(warn ? Q("ATTENZIONE. " + operation + " di un campo comporta la") : QString());
    LabelAvviso2->setText(warn ? Q("ridefinizione di alcuni parametri legati all'anagrafica") : QString());
    LabelAvviso3->setText(warn ? Q("(Es. stampa documenti, ecc.).") : QString());
}

void TFormModStr::ShowChosenField(int row) {
    // Row 0 is the header, so only field rows (and the blank add row) are accepted.
    if (row < 1 || row >= StringGrid1->rowCount()) return;
    StringGrid1->setCurrentCell(row, 1);
    // In add mode the label is left alone, because the new name comes from EditNome.
    if (m_mode != AddArchiveField) LabelNomeCampo->setText(Q(core::GridCell(StringGrid1, row, 1)));
    // The second number always belongs to the field named: its own length (however the field was
    // chosen, so that "Modifica" never gives it another field's length), or, when moving, its own
    // place, so that nothing moves until a final place is chosen.
    if ((m_mode == ChangeFieldLength || m_mode == DeleteArchiveField) && row <= m_archive.Arita)
        SpinEdit2->setValue(m_archive.DatiCampi[size_t(row)].LunghCampo);
    if (m_mode == MoveArchiveField) SpinEdit2->setValue(row);
}

// In move mode the clicks alternate between setting the start and setting the destination; in
// every other mode a click simply chooses the row.
void TFormModStr::ClickRow(int row) {
    if (row < 1 || row >= StringGrid1->rowCount()) return;
    if (m_mode == MoveArchiveField) {
        // Clicks alternate: the starting position, then the final one.
        if (m_startClick) {
            SpinEdit1->setValue(row);
            ShowChosenField(row);
        } else {
            // Only the final position changes, and SpinEdit1 keeps the start, so the label and the
            // highlight now show the destination row.
            SpinEdit2->setValue(row);
            LabelNomeCampo->setText(Q(core::GridCell(StringGrid1, row, 1)));
            StringGrid1->setCurrentCell(row, 1);
        }
        m_startClick = !m_startClick;
        return;
    }
    SpinEdit1->setValue(row);
    ShowChosenField(row);
}

// Only the length is copied here; OkClick works out the type and format again from the name
// finally typed.
void TFormModStr::TakePredefinedChoice() {
    QListWidgetItem* item = ListBoxPredef->currentItem();
    if (!item) return;
    int length = 0, type = 0, formatCode = 0;
    NewFieldDefaults(m_archive, platform::FromQt(item->text()), length, type, formatCode);
    EditNome->setText(item->text());
    SpinEdit2->setValue(length);
}

void TFormModStr::OkClick() {
    const int row = StringGrid1->currentRow();
    if (m_mode == ChooseArchiveField) {
        // A current row outside the fields leaves both results empty, but the window still closes
        // as accepted.
        if (row >= 1 && row <= m_archive.Arita) {
            ChosenFieldNumberText = core::GridCell(StringGrid1, row, 0);
            ChosenFieldName = core::GridCell(StringGrid1, row, 1);
        }
        accept();
        return;
    }
    // Declining the question leaves the window open with nothing changed.
    if (m_mode == DeleteArchiveField && !core::AskYesNoDefaultNoT("Confermi cancellazione campo")) return;
    // A move to its own place is refused before anything is applied.
    if (m_mode == MoveArchiveField && SpinEdit1->value() == SpinEdit2->value()) {
        core::ShowWarning("Scegliere una posizione finale diversa da quella iniziale");
        return;
    }
    StructureChange change;
    change.mode = m_mode;
    change.position = SpinEdit1->value();
    // Holds the length or the final position, depending on the mode.
    change.second = SpinEdit2->value();
    change.name = core::EditText(EditNome);
    // The type follows the name being added, never an earlier choice of the list: a field typed by
    // hand is a text field.
    int defaultLength = 0;
    if (m_mode == AddArchiveField)
        NewFieldDefaults(m_archive, change.name, defaultLength, change.type, change.formatCode);
    // For an add the name comes from the edit box; for the other operations it is the name shown
    // in LabelNomeCampo. It is used for the activity log and for the role assignment.
    const std::string fieldName = m_mode == AddArchiveField ? core::TrimBlanks(change.name)
                                                              : platform::FromQt(LabelNomeCampo->text());
    LabelAttesa->setText(kWait);
    // The panels are disabled and only non-input events are processed, so the wait text is painted
    // while nothing can be clicked during the change.
    PanelCampi->setEnabled(false);
    PanelComandi->setEnabled(false);
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    const bool changed = ApplyStructureChange(m_archive, change);
    // Runs only after the add succeeded, so a failed add never assigns a role.
    if (changed && m_mode == AddArchiveField) AssignPredefinedRoleByName(m_archive, fieldName);
    LabelAttesa->clear();
    PanelCampi->setEnabled(true);
    PanelComandi->setEnabled(true);
    // On failure the window stays open and the grid is left as it was.
    if (!changed) return;
    m_changed = true;
    core::WriteActivityLog(ArchiveActivityLogArea, platform::FromQt(LabelTitolo->text()) + " \"" + fieldName + "\"");
    // With the checkbox set, the window reloads from the changed archive for another operation;
    // otherwise it closes as accepted.
    if (CheckBoxSuccessione->isChecked()) Refresh();
    else accept();
}

bool TFormModStr::eventFilter(QObject* watched, QEvent* event) {
    if (watched == LabelTotale && event->type() == QEvent::MouseButtonDblClick) {
        core::ShowInfo("Totale " + core::IntToText(TotalFieldLength(m_archive)) +
                       " (50-100-130-160-190-220-254-384-508-638-762-892-1016-1524-2032)");
        // The double click is consumed here, and every other event takes the default path.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void EditArchiveStructure(RecArchivio* archive, int operation) {
    // Cleared first, so a cancelled or failed choice leaves both results empty.
    ChosenFieldNumberText.clear();
    ChosenFieldName.clear();
    const int mode = std::clamp(operation, 1, 5);
    const bool reshape = mode != ChooseArchiveField;
    // Changing the layout is refused away from the server, while choosing a field is allowed
    // anywhere.
    if (reshape && core::RejectUnlessServer()) return;
    // Choosing a field only reads; changing the layout needs the right to change the archives.
    if (!PrepareArchiveWindow(archive, ArchivesAccessModule, reshape)) return;
    if (reshape) core::WarnOtherUsersConnected();
    TFormModStr window(*archive, mode, QApplication::activeWindow());
    ExecLayoutWindow(window, window.StringGrid1);
    // The restart advice appears only when the layout really changed and more than one workstation
    // may have the archive open.
    if (window.StructureChanged() && core::MultiWorkstationEnabled && reshape)
        core::ShowInfoT("Attenzione. E' consigliabile riavviare il programma sui client");
}

}  // namespace archives
