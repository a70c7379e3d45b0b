/*
 * Shows the access-control dialog and writes its edits back into the global user arrays and the
 * shared switch of the controlled start. On opening, the shared last values are reloaded and the
 * users grid is filled from the arrays. The grid delegate and the event filter send each committed
 * cell to CellEntered, SetTypedPassword or ClearPassword. Those three record password changes per
 * slot instead of writing them into the grid. The "Accessi" page copies the current user's rights
 * letters into the modules grid on entry and writes them back on leave, either through PageChanged
 * or through OkClick. OkClick copies everything into the arrays, hashes any typed passwords and
 * saves the users file, plus the shared last values when the switch changed.
 */
#include "core/ui/tform_datipassword.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QScrollBar>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/command_failure.h"
#include "core/last_values.h"
#include "core/settings_save.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/paths.h"
#include "core/text_lists.h"
#include "core/ui/translation_ui.h"
#include "core/ui/help_window.h"
#include "core/ui/text_viewer.h"
#include "core/ui/grid_cell_delegate.h"
#include "core/required_hooks.h"
#include "core/ui/window_entries.h"
#include "core/ui/window_kit.h"
#include "platform/cp1252.h"
#include "platform/file_find.h"

namespace core {
namespace {

// When set, EditAccessControl hands the window to this function instead of running it modally.
DatiPasswordTestDriver g_datipasswordDriver;

// Rights letters by state, in the order of the " Stato " radio group.
constexpr char kStateLetters[4] = {'L', 'P', 'B', 'N'};
// Same index order as kStateLetters and RadioStato. The modules grid shows these names, while the
// users grid keeps the letters; StateOfName and StateOfLetter convert between them.
const char* const kStateNames[4] = {"Libero", "Protetto", "Bloccato", "No modifica"};

// The state a rights letter stands for. A blank position counts as free, as it is written back.
int StateOfLetter(char letter) {
    // Any letter other than L, P, N or blank maps to "Bloccato". An unknown letter such as 'X' is
    // therefore shown as blocked and is written back as 'B' when the page is left.
    switch (letter) {
    case 'L':
    case ' ': return 0;
    case 'P': return 1;
    case 'N': return 3;
    default: return 2;
    }
}

// A name matching none of the four, including the header text "Stato", gives state 0.
int StateOfName(const std::string& name) {
    for (int i = 0; i < 4; ++i)
        if (name == kStateNames[i]) return i;
    return 0;  // a blank state counts as "L"
}

// Used for the three administrator-password boxes on the " Vari " page.
QLineEdit* MaskedUpperEdit(QWidget* parent, const char* name) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setEchoMode(QLineEdit::Password);
    MakeUpperCase(edit);
    return edit;
}

// Editing of the users grid: the password column gets a masked editor that starts empty (the stored
// password is never put back into a widget); every committed cell goes through the window's rules.
class UsersGridDelegate : public GridCellDelegate {
public:
    // Keeps the window so committed cells can be passed to its rules.
    UsersGridDelegate(TFormDatiPassword* window) : GridCellDelegate(window), m_window(window) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        // Only a line-edit editor on the password column is masked and forced to upper case; the
        // editors of other columns stay as the base delegate builds them.
        QWidget* editor = GridCellDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            if (index.column() == TFormDatiPassword::ColPassword) {
                line->setObjectName("EditorPassword");
                line->setEchoMode(QLineEdit::Password);
                MakeUpperCase(line);
            }
        }
        return editor;
    }
    // The password cell holds either the mask or nothing. Clearing the editor keeps the mask from
    // ever becoming editor text and then being taken for a typed password.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        if (index.column() == TFormDatiPassword::ColPassword) {
            if (auto* line = qobject_cast<QLineEdit*>(editor)) line->clear();
            return;
        }
        GridCellDelegate::setEditorData(editor, index);
    }
    // A password commit never writes to the model: SetTypedPassword records it and puts the mask
    // in the cell itself.
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        if (index.column() == TFormDatiPassword::ColPassword) {
            if (auto* line = qobject_cast<QLineEdit*>(editor))
                m_window->SetTypedPassword(index.row(), platform::FromQt(line->text()));
            return;
        }
        GridCellDelegate::setModelData(editor, model, index);
        // Runs after the base delegate has stored the text, so cells committed by mouse or focus
        // change get the same cleaning as Enter and Tab.
        m_window->CellEntered(index.row(), index.column());
    }

private:
    TFormDatiPassword* m_window;
};

}  // namespace

void SetDatiPasswordTestDriver(DatiPasswordTestDriver driver) { g_datipasswordDriver = std::move(driver); }

TFormDatiPassword::TFormDatiPassword(QWidget* parent)
    : WindowDialog(parent, WindowFrame::Placed("TFormDatiPassword").HelpPage("utilita\\controlla_accessi.html")) {
    setObjectName("TFormDatiPassword");
    setWindowTitle("Controlli accessi al programma");

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName("PageControl1");

    // ---- page "Utente"
    TabSheetUtente = new QWidget;
    TabSheetUtente->setObjectName("TabSheetUtente");
    StringGrid1 = new QTableWidget(TabSheetUtente);
    StringGrid1->setObjectName("StringGrid1");
    // The users grid has a header row 0 plus one row per slot 1..UserSlotCount, which is why slot
    // numbers double as row numbers throughout.
    InitStringGrid(StringGrid1, UserSlotCount + 1, ColumnCount, 1, 1);
    StringGrid1->setItemDelegate(new UsersGridDelegate(this));
    // Lets eventFilter see Enter, Tab and Delete pressed on a cell that is not being edited.
    StringGrid1->installEventFilter(this);
    auto* utenteLayout = new QVBoxLayout(TabSheetUtente);
    utenteLayout->addWidget(StringGrid1);
    PageControl1->addTab(TabSheetUtente, "Utente");

    // ---- page "Accessi"
    TabSheetAccessi = new QWidget;
    TabSheetAccessi->setObjectName("TabSheetAccessi");
    LabelNomeUtente = MakeLabel(TabSheetAccessi, "LabelNomeUtente", "Nome Utente: ");
    StringGrid2 = new QTableWidget(TabSheetAccessi);
    StringGrid2->setObjectName("StringGrid2");
    // The modules grid has header row 0, then module m at row m.
    InitStringGrid(StringGrid2, ModuleCount + 1, 2, 1, 0);
    // States change only through the radio buttons and the two "Tutti" buttons, never by typing.
    StringGrid2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid2->setSelectionBehavior(QAbstractItemView::SelectRows);
    SetGridCell(StringGrid2, 0, 0, "Modulo");
    SetGridCell(StringGrid2, 0, 1, "Stato");
    for (int m = 1; m <= ModuleCount; ++m) SetGridCell(StringGrid2, m, 0, ModuleName(m));
    RadioGroupStato = MakeGroup(TabSheetAccessi, "RadioGroupStato", " Stato ");
    auto* statoLayout = new QVBoxLayout(RadioGroupStato);
    for (int i = 0; i < 4; ++i) {
        RadioStato[i] = new QRadioButton(kStateNames[i], RadioGroupStato);
        RadioStato[i]->setObjectName(QString("RadioStato%1").arg(i));
        statoLayout->addWidget(RadioStato[i]);
        // A click applies to the module on the current row; the header row and a grid with no
        // current row (-1) are ignored.
        connect(RadioStato[i], &QRadioButton::clicked, this, [this, i] {
            const int module = StringGrid2->currentRow();
            if (module >= 1 && module <= ModuleCount) SetModuleState(module, kStateLetters[i]);
        });
    }
    ButtonTuttiLiberi = MakeButton(TabSheetAccessi, "ButtonTuttiLiberi", "Tutti Liberi");
    ButtonTuttiBloccati = MakeButton(TabSheetAccessi, "ButtonTuttiBloccati", "Tutti Bloccati");
    auto* accessiRight = new QVBoxLayout;
    accessiRight->addWidget(RadioGroupStato);
    accessiRight->addWidget(ButtonTuttiLiberi);
    accessiRight->addWidget(ButtonTuttiBloccati);
    accessiRight->addStretch(1);
    auto* accessiBody = new QHBoxLayout;
    accessiBody->addWidget(StringGrid2, 1);
    accessiBody->addLayout(accessiRight);
    auto* accessiLayout = new QVBoxLayout(TabSheetAccessi);
    accessiLayout->addWidget(LabelNomeUtente);
    accessiLayout->addLayout(accessiBody);
    PageControl1->addTab(TabSheetAccessi, "Accessi");

    // ---- page " Vari "
    TabSheetVari = new QWidget;
    TabSheetVari->setObjectName("TabSheetVari");
    RadioGroupAccesso = MakeGroup(TabSheetVari, "RadioGroupAccesso", " Accesso iniziale al programma ");
    RadioAccessoLibero = new QRadioButton("Libero", RadioGroupAccesso);
    RadioAccessoLibero->setObjectName("RadioAccessoLibero");
    RadioAccessoControllato = new QRadioButton("Controllato con nome utente e password", RadioGroupAccesso);
    RadioAccessoControllato->setObjectName("RadioAccessoControllato");
    auto* accessoLayout = new QVBoxLayout(RadioGroupAccesso);
    accessoLayout->addWidget(RadioAccessoLibero);
    accessoLayout->addWidget(RadioAccessoControllato);
    CheckBoxModificaPassword = MakeCheck(TabSheetVari, "CheckBoxModificaPassword", "Modifica password amministratore");
    LabelVecchiaPassword = MakeLabel(TabSheetVari, "LabelVecchiaPassword", "Inserire vecchia password");
    LabelNuovaPassword = MakeLabel(TabSheetVari, "LabelNuovaPassword", "Inserire nuova password 2 volte");
    EditVecchiaPassword = MaskedUpperEdit(TabSheetVari, "EditVecchiaPassword");
    EditNuovaPassword1 = MaskedUpperEdit(TabSheetVari, "EditNuovaPassword1");
    EditNuovaPassword2 = MaskedUpperEdit(TabSheetVari, "EditNuovaPassword2");
    ButtonVisualizzaAccessi = MakeButton(TabSheetVari, "ButtonVisualizzaAccessi", "Visualizza Accessi");
    ButtonModificaAccessi = MakeButton(TabSheetVari, "ButtonModificaAccessi", "Modifica Accessi");
    CheckBoxCancellaAccessi = MakeCheck(TabSheetVari, "CheckBoxCancellaAccessi", "Cancella Archivio Accessi");
    ButtonCancellaAccessi = MakeButton(TabSheetVari, "ButtonCancellaAccessi", "Cancella ");
    auto* passwords = new QGridLayout;
    passwords->addWidget(CheckBoxModificaPassword, 0, 0, 1, 2);
    passwords->addWidget(LabelVecchiaPassword, 1, 0);
    passwords->addWidget(EditVecchiaPassword, 1, 1);
    passwords->addWidget(LabelNuovaPassword, 2, 0);
    passwords->addWidget(EditNuovaPassword1, 2, 1);
    passwords->addWidget(EditNuovaPassword2, 3, 1);
    auto* logButtons = new QHBoxLayout;
    logButtons->addWidget(ButtonVisualizzaAccessi);
    logButtons->addWidget(ButtonModificaAccessi);
    logButtons->addWidget(CheckBoxCancellaAccessi);
    logButtons->addWidget(ButtonCancellaAccessi);
    logButtons->addStretch(1);
    auto* variLayout = new QVBoxLayout(TabSheetVari);
    variLayout->addWidget(RadioGroupAccesso);
    variLayout->addLayout(passwords);
    variLayout->addLayout(logButtons);
    variLayout->addStretch(1);
    PageControl1->addTab(TabSheetVari, " Vari ");

    BitBtnOk = MakeButton(this, "BitBtnOk", "OK");
    BitBtnAnnulla = MakeButton(this, "BitBtnAnnulla", "Annulla");
    BitBtnHelp = MakeButton(this, "BitBtnHelp", "Guida");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BitBtnHelp);
    buttons->addStretch(1);
    buttons->addWidget(BitBtnOk);
    buttons->addWidget(BitBtnAnnulla);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1, 1);
    layout->addLayout(buttons);
    resize(760, 480);

    // ---- opening: the switch as all workstations see it comes from the shared last values
    LoadSharedLastValues();
    FillUsersGrid();
    RadioAccessoControllato->setChecked(AccessControlEnabled);
    RadioAccessoLibero->setChecked(!AccessControlEnabled);
    ShowPasswordBoxes();
    // The delete button stays hidden until "Cancella Archivio Accessi" is checked, as wired below.
    ButtonCancellaAccessi->setVisible(false);
    // Starts on the first user's Note cell, because the number column is never edited.
    StringGrid1->setCurrentCell(1, ColNote);

    connect(PageControl1, &QTabWidget::currentChanged, this, &TFormDatiPassword::PageChanged);
    connect(ButtonTuttiLiberi, &QPushButton::clicked, this, [this] {
        for (int m = 1; m <= ModuleCount; ++m) SetModuleState(m, 'L');
    });
    connect(ButtonTuttiBloccati, &QPushButton::clicked, this, [this] {
        for (int m = 1; m <= ModuleCount; ++m) SetModuleState(m, 'B');
    });
    // Keeps the radio group in step with the state of the module the cursor moves to.
    connect(StringGrid2, &QTableWidget::currentCellChanged, this, [this](int row, int, int, int) {
        if (row < 1 || row > ModuleCount) return;
        const int state = StateOfName(GridCell(StringGrid2, row, 1));
        RadioStato[state]->setChecked(true);
    });
    connect(CheckBoxModificaPassword, &QCheckBox::toggled, this, &TFormDatiPassword::ShowPasswordBoxes);
    connect(CheckBoxCancellaAccessi, &QCheckBox::toggled, ButtonCancellaAccessi, &QWidget::setVisible);
    connect(ButtonVisualizzaAccessi, &QPushButton::clicked, this, [] {
        CallRequiredHook(WindowEntries.ShowLogViewer, "core::WindowEntries.ShowLogViewer", "File Accessi",
                         AccessLogPath(), "", false);
    });
    connect(ButtonModificaAccessi, &QPushButton::clicked, this,
            [] { ShowTextFileDialog("File Accessi", AccessLogPath(), true, false, false, true); });
    connect(ButtonCancellaAccessi, &QPushButton::clicked, this, [] {
        // The default answer is No, so pressing Enter at the question leaves the log file alone.
        if (AskYesNoDefaultNo("Confermi cancellazione archivio Accessi")) DeleteFileIfExists(AccessLogPath());
    });
    connect(BitBtnOk, &QPushButton::clicked, this, &TFormDatiPassword::OkClick);
    connect(BitBtnAnnulla, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtnHelp, &QPushButton::clicked, this, [] { ShowContextHelp("utilita\\controlla_accessi.html"); });
    TranslateWindowControls(this);
}

// Resets the pending password changes of every slot. A stored password appears only as the mask,
// and only when it is not empty.
void TFormDatiPassword::FillUsersGrid() {
    const char* const titles[ColumnCount] = {"N.", "Note", "Nome Utente", "Password", "Attivo S/", "",
                                             "Tipo Accesso"};
    for (int c = 0; c < ColumnCount; ++c) SetGridCell(StringGrid1, 0, c, titles[c]);
    for (int s = 1; s <= UserSlotCount; ++s) {
        m_passwordChange[s] = 0;
        m_typedPassword[s].clear();
        SetGridCell(StringGrid1, s, ColNumber, TwoDigits(s));
        SetGridCell(StringGrid1, s, ColNote, UserNotes[s]);
        SetGridCell(StringGrid1, s, ColName, UserNames[s]);
        SetGridCell(StringGrid1, s, ColPassword, UserPasswords[s].empty() ? "" : PasswordMask);
        SetGridCell(StringGrid1, s, ColActive, BoolToSOrBlank(UserActive[s]));
        SetGridCell(StringGrid1, s, ColExtra, UserExtraTexts[s]);
        SetGridCell(StringGrid1, s, ColRights, UserRights[s]);
    }
}

// The users grid percentages add up to 154. With a 700-pixel viewport the columns are 35, 245,
// 175, 175, 70, 210 and 168 wide, 1078 in total, so that grid scrolls sideways.
void TFormDatiPassword::SizeColumns() {
    const int width = StringGrid1->viewport()->width();
    static const int percent[ColumnCount] = {5, 35, 25, 25, 10, 30, 24};
    for (int c = 0; c < ColumnCount; ++c) StringGrid1->setColumnWidth(c, width * percent[c] / 100);
    // The modules' grid is never narrower than its longest name and state; what it has more goes to the names.
    const QFontMetrics metrics(StringGrid2->font());
    const auto widthOf = [&metrics](const std::string& text) {
        return metrics.horizontalAdvance(platform::ToQt(text));
    };
    // The width of "MM" is padding added to each modules column.
    const int margin = widthOf("MM");
    int names = 0, states = widthOf("Stato");
    // Starting at row 0 includes the header "Modulo" among the names measured.
    for (int m = 0; m <= ModuleCount; ++m) names = std::max(names, widthOf(GridCell(StringGrid2, m, 0)));
    for (const char* state : kStateNames) states = std::max(states, widthOf(state));
    names += margin;
    states += margin;
    // The minimum width fits both columns, both frame sides and a vertical scroll bar, so neither
    // column has to be clipped.
    StringGrid2->setMinimumWidth(names + states + 2 * StringGrid2->frameWidth() +
                                 StringGrid2->verticalScrollBar()->sizeHint().width());
    const int modules = StringGrid2->viewport()->width();
    // For example, with names 150, states 100 and viewport 400: column 0 is max(150, 300) = 300
    // and column 1 is max(100, 100) = 100. With viewport 200 the columns are 150 and 100, and the
    // grid scrolls.
    StringGrid2->setColumnWidth(0, std::max(names, modules - states));
    StringGrid2->setColumnWidth(1, std::max(states, modules - std::max(names, modules - states)));
}

// Viewport widths are only real once the window is shown, so both grids are sized again here and
// on every resize.
void TFormDatiPassword::showEvent(QShowEvent* event) {
    WindowDialog::showEvent(event);
    SizeColumns();
}

void TFormDatiPassword::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    SizeColumns();
}

bool TFormDatiPassword::eventFilter(QObject* watched, QEvent* event) {
    // Keys typed into an open editor go to the editor, so those seen here are on a cell at rest.
    if (watched == StringGrid1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const int row = StringGrid1->currentRow(), col = StringGrid1->currentColumn();
        // The event is not consumed, so Tab still moves the cursor and Enter keeps its usual
        // effect after the cell has been cleaned.
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab) CellEntered(row, col);
        else if (key == Qt::Key_Delete && col == ColPassword) ClearPassword(row);
    }
    return QDialog::eventFilter(watched, event);
}

void TFormDatiPassword::CellEntered(int row, int col) {
    // Skips the header row, the read-only number column and the password column, whose text only
    // the delegate and ClearPassword set.
    if (row < 1 || row > UserSlotCount || col <= ColNumber || col >= ColumnCount || col == ColPassword) return;
    std::string text = GridCell(StringGrid1, row, col);
    // "+" copies the cell above before the cleaning below, so on row 3 a Note of "+" under
    // "Ufficio" becomes "Ufficio". Row 1 has no row above, so its "+" is kept as text.
    if (row > 1 && TrimBlanks(text) == "+") text = GridCell(StringGrid1, row - 1, col);
    text = TrimBlanks(RemoveControlChars(text));
    // Every column from the name onward except the password is upper-cased: name, active, extra
    // and rights.
    if (col >= ColName) text = TrimUpper(text);
    if (col == ColActive) text = NormalizeSN(text);
    // Writes only when the text changed, so an unchanged cell is not rewritten.
    if (text != GridCell(StringGrid1, row, col)) SetGridCell(StringGrid1, row, col, text);
}

// The typed text is trimmed and upper-cased, the same way OkClick and the administrator check
// treat passwords.
void TFormDatiPassword::SetTypedPassword(int row, const std::string& password) {
    if (row < 1 || row > UserSlotCount) return;
    const std::string typed = TrimUpper(password);
    if (typed.empty()) return;  // an editor left empty keeps the stored password
    m_passwordChange[row] = 1;
    m_typedPassword[row] = typed;
    SetGridCell(StringGrid1, row, ColPassword, PasswordMask);
}

// State 2 makes OkClick empty the stored password. The blank cell lets FillUsersGrid's rule still
// hold: no mask means no password.
void TFormDatiPassword::ClearPassword(int row) {
    if (row < 1 || row > UserSlotCount) return;
    m_passwordChange[row] = 2;
    m_typedPassword[row].clear();
    SetGridCell(StringGrid1, row, ColPassword, "");
}

// A pending change decides first; only slots without one fall back on the stored password.
bool TFormDatiPassword::HasPassword(int row) const {
    if (row < 1 || row > UserSlotCount) return false;
    if (m_passwordChange[row] == 1) return true;
    if (m_passwordChange[row] == 2) return false;
    return !UserPasswords[row].empty();
}

// Leave actions run for the page being left, using m_lastPage, before the new page is entered.
void TFormDatiPassword::PageChanged(int index) {
    if (m_lastPage == PageControl1->indexOf(TabSheetAccessi)) LeaveAccessiPage();
    // Errors are reported on leaving " Vari ", but the page change still goes ahead; OkClick
    // checks again.
    if (m_lastPage == PageControl1->indexOf(TabSheetVari)) CheckAdministratorPasswordChange(true);
    m_lastPage = index;
    if (index == PageControl1->indexOf(TabSheetAccessi)) EnterAccessiPage();
}

// With no current row (-1), the first user is shown.
void TFormDatiPassword::EnterAccessiPage() {
    SizeColumns();  // the page was hidden: its grid has its real width only now
    m_accessiRow = std::max(1, StringGrid1->currentRow());
    LabelNomeUtente->setText(platform::ToQt("Nome Utente: " + GridCell(StringGrid1, m_accessiRow, ColName)));
    // Padding with ModuleCount blanks gives every module a letter. With rights "LB" and four
    // modules, the states are Libero, Bloccato, Libero, Libero.
    const std::string rights = GridCell(StringGrid1, m_accessiRow, ColRights) + std::string(ModuleCount, ' ');
    for (int m = 1; m <= ModuleCount; ++m) SetGridCell(StringGrid2, m, 1, kStateNames[StateOfLetter(rights[m - 1])]);
    StringGrid2->setCurrentCell(1, 0);
    // Row 1 is made current, so the radio group starts on that module's state.
    RadioStato[StateOfName(GridCell(StringGrid2, 1, 1))]->setChecked(true);
}

// A zero m_accessiRow means the page has not been entered, or has already been left, so the rights
// are written back at most once per visit.
void TFormDatiPassword::LeaveAccessiPage() {
    if (m_accessiRow < 1) return;
    std::string rights = GridCell(StringGrid1, m_accessiRow, ColRights);
    // A short rights string is padded so every module has a position. Letters beyond ModuleCount
    // are kept, and each module position is overwritten with a non-blank letter.
    if (rights.size() < static_cast<size_t>(ModuleCount)) rights.resize(ModuleCount, ' ');
    for (int m = 1; m <= ModuleCount; ++m) rights[m - 1] = kStateLetters[StateOfName(GridCell(StringGrid2, m, 1))];
    SetGridCell(StringGrid1, m_accessiRow, ColRights, TrimBlanks(rights));
    // Leaving the page after any visit empties that user's extra column.
    SetGridCell(StringGrid1, m_accessiRow, ColExtra, "");
    m_accessiRow = 0;
}

// The letter goes through StateOfLetter, so any unknown letter is stored as "Bloccato".
void TFormDatiPassword::SetModuleState(int module, char letter) {
    const int state = StateOfLetter(letter);
    SetGridCell(StringGrid2, module, 1, kStateNames[state]);
    if (module == StringGrid2->currentRow()) RadioStato[state]->setChecked(true);
}

void TFormDatiPassword::ShowPasswordBoxes() {
    const bool on = CheckBoxModificaPassword->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{LabelVecchiaPassword, LabelNuovaPassword, EditVecchiaPassword,
                                                      EditNuovaPassword1, EditNuovaPassword2})
        w->setVisible(on);
}

// True when the administrator's password is to change: the box is checked, the old password is
// right and the new one was typed twice the same.
bool TFormDatiPassword::CheckAdministratorPasswordChange(bool report) {
    // The checks run in order: the old password first, then whether the two new ones match, then
    // whether the new one is empty. Only the first failure is reported.
    if (!CheckBoxModificaPassword->isChecked()) return false;
    const std::string old = TrimUpper(platform::FromQt(EditVecchiaPassword->text()));
    const std::string first = TrimUpper(platform::FromQt(EditNuovaPassword1->text()));
    const std::string second = TrimUpper(platform::FromQt(EditNuovaPassword2->text()));
    if (!IsAdministratorPassword(old)) {
        // OkClick asks for reports only when " Vari " is the page on view; otherwise a failed
        // check silently leaves the administrator's password unchanged.
        if (report) ReportError("Password non riconosciuta");
        return false;
    }
    if (first != second) {
        if (report) ReportError("Le nuove password non coincidono");
        return false;
    }
    // An empty password would let anybody in as the administrator.
    if (first.empty()) {
        if (report) ReportError("La nuova password dell'amministratore non pu\xF2 essere vuota");
        return false;
    }
    return true;
}

void TFormDatiPassword::OkClick() {
    // Commits any open editor, so its setModelData runs before the cells are read below.
    FinishGridEdit(StringGrid1);
    // The page on view is left as when changing page, so its changes count.
    if (PageControl1->currentWidget() == TabSheetAccessi) LeaveAccessiPage();
    const bool changeAdministrator =
        CheckAdministratorPasswordChange(PageControl1->currentWidget() == TabSheetVari);
    // Slot s is row s; the grid is cleaned again here because cells can be left without passing
    // through CellEntered.
    for (int s = 1; s <= UserSlotCount; ++s) {
        UserNotes[s] = TrimBlanks(GridCell(StringGrid1, s, ColNote));
        UserNames[s] = TrimUpper(GridCell(StringGrid1, s, ColName));
        UserActive[s] = IsYesText(TrimUpper(GridCell(StringGrid1, s, ColActive)));
        UserExtraTexts[s] = TrimBlanks(GridCell(StringGrid1, s, ColExtra));
        UserRights[s] = TrimBlanks(GridCell(StringGrid1, s, ColRights));
        // State 0 leaves the stored password as it is.
        if (m_passwordChange[s] == 1) UserPasswords[s] = HashPassword(m_typedPassword[s]);
        else if (m_passwordChange[s] == 2) UserPasswords[s].clear();
    }
    AccessControlEnabled = RadioAccessoControllato->isChecked();
    // The value is read again from the first box, already checked against the second.
    if (changeAdministrator)
        AdministratorPassword = HashPassword(TrimUpper(platform::FromQt(EditNuovaPassword1->text())));
    // The users and the switch that reaches every workstation through the shared last values (read afresh:
    // what another workstation saved meanwhile is kept): both saved or neither, a failure told once.
    const CommandFailure failure;
    bool saved = false;
    {
        SettingsSave save;
        // This is compared before reloading, so the comparison uses the values loaded when the
        // window opened.
        const bool switched = AccessControlActive != AccessControlEnabled;
        if (switched) LoadSharedLastValues();
        if (switched) AccessControlActive = AccessControlEnabled;
        // Short-circuit order: the users file first, the shared values only when the switch
        // changed, and the commit only when both writes succeeded.
        saved = SaveUsersFile() && (!switched || SaveSharedLastValues()) && save.Commit();
    }
    // The pending marks and typed passwords survive the failure, so pressing OK again re-applies
    // them.
    if (!saved) {
        // The program goes on with what the disk holds; the window keeps what was typed, passwords too.
        LoadUsersFile();
        LoadSharedLastValues();
        return;
    }
    for (int s = 1; s <= UserSlotCount; ++s) {
        // The typed characters are overwritten before the string is emptied.
        m_typedPassword[s].assign(m_typedPassword[s].size(), '\0');
        m_typedPassword[s].clear();
        m_passwordChange[s] = 0;
    }
    EditVecchiaPassword->clear();
    EditNuovaPassword1->clear();
    EditNuovaPassword2->clear();
    accept();
}

// The users file is loaded before the administrator check, so the window always starts from what
// is on disk.
void EditAccessControl() {
    LoadUsersFile();
    if (!RequireAdministrator()) return;
    TFormDatiPassword window(QApplication::activeWindow());
    // The driver's return value is not used here.
    if (g_datipasswordDriver) g_datipasswordDriver(window);
    else window.exec();
}

}  // namespace core
