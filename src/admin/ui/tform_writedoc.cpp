/*
 * Builds and runs two modal windows used when writing letters. The templates window lists the
 * templates of binder A to D found in the archives folder, filtered by a search text, and opens
 * the letter editor for the archive's current element. The questions window is a grid of question
 * names and answers. ShowLetterTemplates checks module access, reloads the archive, finds its
 * current element again, restores the last binder and runs the window (or hands it to a test
 * driver), then stores the binder. FillList must run before anything reads the list, because it
 * sets LetterTemplateExtension, which SelectedTemplatePath depends on.
 */
#include "admin/ui/tform_writedoc.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

#include "admin/letters.h"
#include "admin/ui/admin_entries.h"
#include "archives/element_index.h"
#include "archives/archive_load.h"
#include "core/ui/date_fields.h"
#include "core/dates.h"
#include "core/folders.h"
#include "core/last_values.h"
#include "core/messages.h"
#include "core/paths.h"
#include "core/text_lists.h"
#include "core/ui/grid_cell_delegate.h"
#include "core/ui/help_window.h"
#include "core/ui/radio_group.h"
#include "core/ui/table_window.h"
#include "core/ui/window_kit.h"
#include "core/users.h"
#include "platform/cp1252.h"
#include "platform/file_find.h"

namespace admin {

namespace {

// When one of these drivers is set, it receives the fully built and filled window in place of
// exec(), so a test can work the window without a user.
WriteDocTestDriver g_writedocDriver;
WriDomandeTestDriver g_questionsDriver;

using platform::Q;
using platform::S;

// Resolved again on every call and given a trailing backslash, so the folder and a template file
// name can be joined.
std::string TemplatesFolder() { return core::AddTrailingBackslash(core::ResolveFolder(core::ArchivesFolder)); }


}  // namespace

// Moving in an empty function removes the driver, and the window goes back to exec().
void SetWriteDocTestDriver(WriteDocTestDriver driver) { g_writedocDriver = std::move(driver); }
void SetWriDomandeTestDriver(WriDomandeTestDriver driver) { g_questionsDriver = std::move(driver); }

// ------------------------------------------------------------------------------------------ templates window

TFormWriteDoc::TFormWriteDoc(archives::RecArchivio& archive, QWidget* parent)
    : AdminDialog("FormWriteDoc", "anagrafica\\lettere_documenti.html", parent), m_archive(archive) {
    setObjectName("TFormWriteDoc");
    setWindowTitle("Lettere/Documenti");
    auto* main = new QVBoxLayout(this);
    RadioGroup2 = new core::RadioGroup(" Raccoglitore ", this);
    RadioGroup2->setObjectName("RadioGroup2");
    // The item index chosen here selects the template extension in FillList and the binder letter
    // in the group title.
    RadioGroup2->SetItems({"A", "B", "C", "D"});
    RadioGroup2->SetColumns(4);
    main->addWidget(RadioGroup2);

    auto* middle = new QHBoxLayout;
    GroupBox1 = core::MakeGroup(this, "GroupBox1", {});
    auto* listLayout = new QVBoxLayout(GroupBox1);
    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(new QLabel("Cerca ...", GroupBox1));
    Edit_Cerca = core::MakeEdit(GroupBox1, "Edit_Cerca");
    Edit_Cerca->setToolTip("Inserire la parte di testo che si vuole ricercare");
    Button1_canc = core::MakeNonDefaultButton(GroupBox1, "Button1_canc", "X", "Cancella la casella Cerca ...");
    searchRow->addWidget(Edit_Cerca, 1);
    searchRow->addWidget(Button1_canc);
    listLayout->addLayout(searchRow);
    ListBox1 = new QListWidget(GroupBox1);
    ListBox1->setObjectName("ListBox1");
    listLayout->addWidget(ListBox1, 1);
    middle->addWidget(GroupBox1, 1);

    auto* side = new QVBoxLayout;
    BitBtn1 = core::MakeNonDefaultButton(this, "BitBtn1", "Modifica Modello");
    BitBtn2 = core::MakeNonDefaultButton(this, "BitBtn2", "Anteprima di Stampa");
    Button_Email = core::MakeNonDefaultButton(this, "Button_Email", "Scegli testo x email",
                              "Seleziona il modello e passa il testo all'email");
    Button_Canc = core::MakeNonDefaultButton(this, "Button_Canc", "Cancella Modello", "Cancella il modello attivo");
    CheckBox1 = core::MakeCheck(this, "CheckBox1", "Chiedi conferma");
    CheckBox1->setChecked(true);
    DateTimePicker1 = core::MakeDateEdit(this, "DateTimePicker1", "Data");
    SpinEdit_Progr = new QSpinBox(this);
    SpinEdit_Progr->setObjectName("SpinEdit_Progr");
    // The full int range means the spin box never clamps the progressive number that RunLetters
    // writes back from LetterProgressive.
    SpinEdit_Progr->setRange(INT_MIN, INT_MAX);
    for (QWidget* w : std::initializer_list<QWidget*>{BitBtn1, BitBtn2, Button_Email, Button_Canc, CheckBox1})
        side->addWidget(w);
    side->addWidget(new QLabel("Data", this));
    side->addWidget(DateTimePicker1);
    side->addWidget(new QLabel("Progressivo", this));
    side->addWidget(SpinEdit_Progr);
    side->addStretch(1);
    middle->addLayout(side);
    main->addLayout(middle, 1);

    // The returned row belongs to the bottom panel, so Guida and Chiudi are parented to that panel
    // and not to the dialog itself.
    QHBoxLayout* buttons = AddBottomPanel(this, main);
    QWidget* bottom = buttons->parentWidget();
    JvXPButton1 = core::MakeNonDefaultButton(bottom, "JvXPButton1", "Guida");
    BitBtn3 = core::MakeNonDefaultButton(bottom, "BitBtn3", "Chiudi");
    buttons->addWidget(JvXPButton1);
    buttons->addStretch(1);
    buttons->addWidget(BitBtn3);
    resize(620, 460);

    // Changing binder or search text rebuilds the list, which also moves the selection back to the
    // new-template row and the date back to today.
    RadioGroup2->onChanged = [this](int) { FillList(); };
    connect(Edit_Cerca, &QLineEdit::textChanged, this, [this] { FillList(); });
    connect(Button1_canc, &QPushButton::clicked, this, [this] {
        // Clearing the text emits textChanged, so the list refills through the handler above.
        Edit_Cerca->clear();
        Edit_Cerca->setFocus();
    });
    connect(ListBox1, &QListWidget::currentRowChanged, this, [this] { UpdateButtons(); });
    // A double click on row 0 opens the editor on a new template; on any other row it previews the
    // chosen template.
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, [this] { RunLetters(false, false); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] {
        RunLetters(true, false);
        // Refilling the list also returns the selection to row 0.
        FillList();  // a new template is listed
    });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { RunLetters(false, false); });
    connect(Button_Email, &QPushButton::clicked, this, [this] {
        RunLetters(false, true);
        // The flag is set only after RunLetters returns; accept() then closes the window, and
        // ShowLetterTemplates returns the flag as true.
        LetterEmailRequested = true;
        accept();
    });
    connect(Button_Canc, &QPushButton::clicked, this, [this] { DeleteTemplate(); });
    // Closing with Chiudi leaves LetterEmailRequested false, as ShowLetterTemplates reset it.
    connect(BitBtn3, &QPushButton::clicked, this, &QDialog::reject);
    connect(JvXPButton1, &QPushButton::clicked, this,
            [] { core::ShowContextHelp("anagrafica\\lettere_documenti.html"); });
}

void TFormWriteDoc::FillList() {
    // A negative index counts as binder A; index 2, for example, gives the title " Modelli
    // raccoglitore C ".
    const int binder = std::max(0, RadioGroup2->ItemIndex());
    // Archives of the articles kind pass true, which can give each binder a different extension
    // from other archive kinds.
    const bool articles = archives::GetEffectiveArchiveKind(m_archive) == archives::AArticoli78;
    LetterTemplateExtension = TemplateExtensionForBinder(binder, articles);
    GroupBox1->setTitle(Q(std::string(" Modelli raccoglitore ") + char('A' + binder) + " "));
    const std::string search = core::TrimBlanks(S(Edit_Cerca->text()));
    // The search text is trimmed, so blanks alone neither show the X button nor filter the list.
    Button1_canc->setVisible(!search.empty());
    ListBox1->clear();
    // Row 0 is always the new-template entry and real titles start at row 1, which is why
    // currentRow() > 0 means a template is chosen throughout this file.
    ListBox1->addItem(kNewTemplate);
    for (const std::string& title : ListLetterTemplates(TemplatesFolder(), LetterTemplateExtension, search))
        ListBox1->addItem(Q(title));
    ListBox1->setCurrentRow(0);
    DateTimePicker1->setDate(QDate(core::TodayYear, core::TodayMonth, core::TodayDay));
    UpdateButtons();
}

void TFormWriteDoc::UpdateButtons() {
    // An empty list (-1) and the new-template row (0) both disable preview, e-mail and delete, and
    // relabel BitBtn1 "Nuovo Modello".
    const bool chosen = ListBox1->currentRow() > 0;
    BitBtn2->setEnabled(chosen);
    Button_Email->setEnabled(chosen);
    Button_Canc->setEnabled(chosen);
    BitBtn1->setText(chosen ? "Modifica Modello" : "Nuovo Modello");
}

std::string TFormWriteDoc::SelectedTemplatePath() const {
    if (ListBox1->currentRow() <= 0) return {};
    // The path comes from the displayed title and the extension of the last FillList, so the two
    // must belong to the same binder.
    return LetterTemplatePath(TemplatesFolder(), S(ListBox1->currentItem()->text()), LetterTemplateExtension);
}

void TFormWriteDoc::RunLetters(bool keyMode, bool forEmail) {
    // The merge data are prepared before the editor opens in every case, with the date as a
    // day-month-year string and the spin box's progressive.
    const QDate date = DateTimePicker1->date();
    PrepareMergeData(m_archive, m_archive.PElemtr, core::FormatDateDMY(date.day(), date.month(), date.year()),
                     SpinEdit_Progr->value());
    const std::string path = SelectedTemplatePath();
    // With no template chosen, the editor opens in new-template mode and the spin box keeps its
    // value.
    if (path.empty()) {
        OpenLetterEditor("", true, keyMode, forEmail);
        return;
    }
    OpenLetterEditor(path, false, keyMode, forEmail);
    // After an existing template, the spin box shows LetterProgressive as the editor left it.
    SpinEdit_Progr->setValue(LetterProgressive);
}

void TFormWriteDoc::DeleteTemplate() {
    if (ListBox1->currentRow() <= 0) return;
    const std::string title = S(ListBox1->currentItem()->text());
    // Only checked "Chiedi conferma" asks, and the question defaults to No.
    if (CheckBox1->isChecked() && !core::AskYesNoDefaultNoWith("Confermi cancellazione del modello: ", title)) return;
    const std::string path = SelectedTemplatePath();
    if (platform::FileExists(path)) core::DeleteFileIfExists(path);
    // The refill drops the deleted title and returns the selection to row 0.
    FillList();
}

bool ShowLetterTemplates(archives::RecArchivio& archive) {
    // Reset before anything else, so every early return reports that no e-mail was requested.
    LetterEmailRequested = false;
    if (!core::CheckModuleAccess(core::GetArchiveAccessModule(archive.TipoArc7), false, true)) return false;
    // A reload of the archive renews its elements: the current one is found again by its code.
    const int code = archive.PElemtr ? archive.PElemtr->CodiceInt : 0;
    if (!archives::EnsureArchiveLoaded(archive.TipoArc7)) return false;
    // The element is searched for only when the reload left no current element and there was one
    // before; otherwise the pointer stays as it is.
    if (!archive.PElemtr && code != 0) archive.PElemtr = archives::FindElementByCode(archive, code);
    {
        // The window lives in its own block, and its binder is read back before the window is
        // destroyed.
        TFormWriteDoc window(archive);
        // A stored setting outside 0..3 is clamped to a valid binder; FillList then runs
        // explicitly, so the list and extension are set whatever SetItemIndex triggers.
        window.RadioGroup2->SetItemIndex(std::clamp(core::LetterWriterSetting, 0, 3));
        window.FillList();
        window.Edit_Cerca->setFocus();
        // The driver's return value is ignored; only LetterEmailRequested decides what is
        // returned.
        if (g_writedocDriver) g_writedocDriver(window);
        else window.exec();
        // The binder is saved whether the window was accepted or closed.
        core::LetterWriterSetting = std::max(0, window.RadioGroup2->ItemIndex());
    }
    return LetterEmailRequested;
}

// ------------------------------------------------------------------------------------------ questions window

TFormWriDomande::TFormWriDomande(QWidget* parent)
    : AdminDialog("FormWriDomande", "anagrafica\\lettere_documenti.html", parent) {
    setObjectName("TFormWriDomande");
    setWindowTitle("Richieste aggiuntive per la compilazione dei documenti");
    auto* main = new QVBoxLayout(this);
    StringGrid1 = new QTableWidget(this);
    StringGrid1->setObjectName("StringGrid1");
    // A header row plus one row per question, so question n sits on row n, matching the 1-based
    // QuestionNames and QuestionAnswers.
    core::InitStringGrid(StringGrid1, kQuestionCount + 1, 2, 1, 0);
    core::SetGridCell(StringGrid1, 0, 0, "Richiesta");
    core::SetGridCell(StringGrid1, 0, 1, "Dato");
    main->addWidget(StringGrid1, 1);
    auto* buttons = new QHBoxLayout;
    ButtonOk = core::MakeNonDefaultButton(this, "ButtonOk", "OK");
    ButtonSvuota = core::MakeNonDefaultButton(this, "ButtonSvuota", "Svuota");
    ButtonDati = core::MakeNonDefaultButton(this, "ButtonDati", "Dati");
    buttons->addWidget(ButtonDati);
    buttons->addWidget(ButtonSvuota);
    buttons->addStretch(1);
    buttons->addWidget(ButtonOk);
    main->addLayout(buttons);
    resize(560, 320);

    connect(ButtonOk, &QPushButton::clicked, this, [this] {
        // Finishing the grid edit first commits a cell still being typed, so the answer is not
        // lost before accept or before the cells are cleared.
        core::FinishGridEdit(StringGrid1);
        accept();
    });
    connect(ButtonSvuota, &QPushButton::clicked, this, [this] {
        core::FinishGridEdit(StringGrid1);
        // Only the answers are emptied; nothing reaches QuestionAnswers until StoreAnswers runs
        // after OK.
        for (int r = 1; r <= kQuestionCount; ++r) core::SetGridCell(StringGrid1, r, 1, "");
    });
    connect(ButtonDati, &QPushButton::clicked, this, [this] { PickAnswer(); });
    connect(StringGrid1, &QTableWidget::cellDoubleClicked, this, [this] { PickAnswer(); });
}

void TFormWriDomande::Fill() {
    int last = 1;
    for (int n = 1; n <= kQuestionCount; ++n) {
        // Underscores in a name are shown as spaces; the name kept in QuestionNames is unchanged.
        core::SetGridCell(StringGrid1, n, 0, core::ReplaceChar(QuestionNames[size_t(n)], '_', ' '));
        core::SetGridCell(StringGrid1, n, 1, QuestionAnswers[size_t(n)]);
        // last ends on the highest row with a non-empty name, or stays 1 when every name is empty.
        if (!QuestionNames[size_t(n)].empty()) last = n;
    }
    // Tall enough for the rows up to the last question asked.
    const int available = screen() ? screen()->availableGeometry().height() : 768;
    // The window grows by 22 pixels per row up to last and adds 26 over its height outside the
    // grid. Window 320 high, grid 260, last 5: 320 + 110 - 260 + 26 = 196. The result is clamped
    // between 132 and the available height minus 60, never below 132.
    resize(width(), std::clamp(height() + 22 * last - StringGrid1->height() + 26, 132, std::max(132, available - 60)));
    // The focus starts on the answer of the first question.
    StringGrid1->setCurrentCell(1, 1);
    StringGrid1->setFocus();
}

void TFormWriDomande::resizeEvent(QResizeEvent* event) {
    AdminDialog::resizeEvent(event);
    // The width left after taking 29 pixels off is split 40/60; a grid 529 wide gives columns of
    // 200 and 300. A negative width is held at 0.
    const int width = std::max(0, StringGrid1->width() - 29);
    StringGrid1->setColumnWidth(0, width * 40 / 100);
    StringGrid1->setColumnWidth(1, width * 60 / 100);
}

void TFormWriDomande::PickAnswer() {
    core::FinishGridEdit(StringGrid1);
    const int row = StringGrid1->currentRow();
    // The header row and any row past the questions do nothing.
    if (row < 1 || row > kQuestionCount) return;
    const std::string name = QuestionNames[size_t(row)];
    std::string picked;
    // The table keeps the plain-letter name it always had.
    core::PickValueFromTable("D_" + name, "", core::SafeAsciiNameChars(name) + ".tab",
                             core::GridCell(StringGrid1, row, 1), false, true, true, -1, picked);
    core::SetGridCell(StringGrid1, row, 1, picked);
}

void TFormWriDomande::StoreAnswers() const {
    // Rows 1 to kQuestionCount go back to the same index of QuestionAnswers; index 0 is never
    // written.
    for (int n = 1; n <= kQuestionCount; ++n) QuestionAnswers[size_t(n)] = core::GridCell(StringGrid1, n, 1);
}

bool AskQuestionAnswers() {
    // Parented to the active modal window, so the questions stack above whichever window asked for
    // them.
    TFormWriDomande window(QApplication::activeModalWidget());
    window.Fill();
    // The driver's return value stands in for the result of exec().
    const int result = g_questionsDriver ? g_questionsDriver(window) : window.exec();
    // The answers count as given if either the returned code or the window's own result is
    // Accepted, so a driver that clicks OK but returns something else still stores them.
    if (result != QDialog::Accepted && window.result() != QDialog::Accepted) return false;
    window.StoreAnswers();
    return true;
}

}  // namespace admin
