/*
 * Lists the files in one folder that have one extension and start with an optional prefix, and
 * lets the user either pick one or type a name to store under. Both modes end by setting the
 * shared LastChosenFileName and the window's chosen flag. FillList rebuilds the list from disk,
 * and UpdateButtons then decides which controls show. Confirm and the Explorer button only record
 * a name; they never open or write the file. ChooseNamedFile clears LastChosenFileName before
 * running the window and again after it if nothing was chosen, so callers read an empty name on
 * cancel.
 */
#include "core/ui/named_file_chooser.h"

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/folders.h"
#include "core/last_values.h"
#include "core/messages.h"
#include "core/paths.h"
#include "core/text_lists.h"
#include "core/ui/window_kit.h"
#include "core/window_globals.h"
#include "platform/cp1252.h"
#include "platform/text_file.h"

namespace core {
namespace {

// Letters, digits, blank, "-" and "_": what a configuration's file name may hold.
std::string NameChars(const std::string& text) {
    std::string out;
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if ((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u >= 0xC0 || c == ' ' ||
            c == '-' || c == '_') {
            out.push_back(c);
        }
    }
    return out;
}

// A stored size outside 6..32 falls back to 10, so a stored 0 makes the "+" button give 11.
int FontSize() { return ChooserFontSize >= 6 && ChooserFontSize <= 32 ? ChooserFontSize : 10; }

}  // namespace

TFormScNfil::TFormScNfil(const std::string& folder, const std::string& ext, const std::string& prefix,
                         const std::string& extraExts, bool storeMode, bool allowDelete, QWidget* parent, bool appends)
    : WindowDialog(parent, WindowFrame().NoColours().HelpPage("anagrafica\\configurazioni.html")),
      m_folder(ResolveFolderOrData(folder)),
      m_ext(ext),
      m_prefix(TrimBlanks(prefix)),
      m_extraExts(extraExts),
      m_store(storeMode),
      m_allowDelete(allowDelete),
      m_appends(appends) {
    // The font buttons write the shared ChooserFontSize, so a size chosen here carries over to the
    // next chooser opened.
    setObjectName("TFormScNfil");
    setWindowTitle("Gestione configurazioni");
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName("ListBox1");
    GroupBox_Nome = MakeGroup(this, "GroupBox_Nome", " Nome ");
    Edit1 = MakeEdit(GroupBox_Nome, "Edit1");
    auto* nameLayout = new QHBoxLayout(GroupBox_Nome);
    nameLayout->addWidget(Edit1);
    Label_Nome = MakeLabel(this, "Label_Nome");
    Edit2 = MakeEdit(this, "Edit2");
    Edit2->setPlaceholderText("Cerca ...");
    BitBtn1 = MakeButton(this, "BitBtn1", storeMode ? "Memorizza" : "Seleziona");
    BitBtn2 = MakeButton(this, "BitBtn2", "Annulla");
    Button_Load = MakeButton(this, "Button_Load", "Esplora");
    Button_Load->setToolTip("Passa all'esplora risorse del sistema");
    Button_canc = MakeButton(this, "Button_canc", "Cancella");
    Button_Piu = MakeButton(this, "Button_Piu", "+");
    Button_Meno = MakeButton(this, "Button_Meno", "-");
    CheckBox1 = MakeCheck(this, "CheckBox1", "Conferma");
    CheckBox1->setChecked(true);
    CheckBox2 = MakeCheck(this, "CheckBox2", "Anche le precedenti");

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Edit2);
    layout->addWidget(ListBox1, 1);
    layout->addWidget(GroupBox_Nome);
    layout->addWidget(Label_Nome);
    auto* buttons = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{Button_Piu, Button_Meno, Button_canc, CheckBox1, CheckBox2})
        buttons->addWidget(w);
    buttons->addStretch(1);
    buttons->addWidget(Button_Load);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    layout->addLayout(buttons);

    // Storing shows the editable name box; choosing shows the selected name as a label instead,
    // and Confirm reads whichever of the two is in use.
    GroupBox_Nome->setVisible(storeMode);
    Label_Nome->setVisible(!storeMode);
    // With auto-default off, Enter in a field does not press a button; Enter in Edit1 goes through
    // returnPressed instead, and that only confirms while BitBtn1 is visible.
    for (QPushButton* b : {BitBtn1, BitBtn2, Button_Load, Button_canc, Button_Piu, Button_Meno}) b->setAutoDefault(false);

    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtn1, &QPushButton::clicked, this, &TFormScNfil::Confirm);
    connect(Button_canc, &QPushButton::clicked, this, &TFormScNfil::DeleteSelected);
    connect(Edit1, &QLineEdit::textChanged, this, &TFormScNfil::UpdateButtons);
    connect(Edit1, &QLineEdit::returnPressed, this, [this] {
        if (BitBtn1->isVisibleTo(this)) Confirm();
    });
    connect(Edit2, &QLineEdit::textChanged, this, &TFormScNfil::FillList);
    connect(CheckBox1, &QCheckBox::toggled, this, &TFormScNfil::UpdateButtons);
    connect(CheckBox2, &QCheckBox::toggled, this, &TFormScNfil::UpdateButtons);
    // A row of -1 (list cleared or nothing selected) leaves the typed name alone and only
    // refreshes the buttons.
    connect(ListBox1, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0) {
            Edit1->setText(ListBox1->item(row)->text());
            Label_Nome->setText(ListBox1->item(row)->text());
        }
        UpdateButtons();
    });
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) {
        if (BitBtn1->isVisibleTo(this)) Confirm();
    });
    connect(ListBox1, &QListWidget::itemActivated, this, [this](QListWidgetItem*) {
        if (BitBtn1->isVisibleTo(this)) Confirm();
    });
    // Clamped to 6..32, matching the range FontSize accepts.
    connect(Button_Piu, &QPushButton::clicked, this, [this] {
        ChooserFontSize = std::min(FontSize() + 1, 32);
        ApplyFontSize();
    });
    connect(Button_Meno, &QPushButton::clicked, this, [this] {
        ChooserFontSize = std::max(FontSize() - 1, 6);
        ApplyFontSize();
    });
    ApplyFontSize();
}

void TFormScNfil::ApplyFontSize() {
    for (QWidget* w : std::initializer_list<QWidget*>{ListBox1, Edit1}) {
        QFont f = w->font();
        f.setPointSize(FontSize());
        w->setFont(f);
    }
}

std::string TFormScNfil::FileNameFor(const std::string& typed) const {
    // The typed text is filtered with NameChars and trimmed before FileTitleFromName and the
    // extension are applied, so "Conf #1" is stored as "Conf 1" plus "." and m_ext.
    const std::string name = FileTitleFromName(TrimBlanks(NameChars(typed)));
    return BuildPath(m_folder, name + "." + m_ext);
}

void TFormScNfil::FillList() {
    const int keep = ListBox1->currentRow();
    // Signals stay blocked while the list is rebuilt, so clearing and refilling do not fire
    // currentRowChanged and overwrite the name the user typed.
    ListBox1->blockSignals(true);
    ListBox1->clear();
    // The filter applies only while the search field is visible or holds text, and it matches the
    // upper-cased title anywhere as a substring.
    const std::string search = Edit2->isVisibleTo(this) || !Edit2->text().isEmpty()
                                   ? TrimUpper(platform::FromQt(Edit2->text()))
                                   : std::string();
    QDir dir(platform::ToQtPath(m_folder));
    const QStringList files = dir.entryList({platform::ToQt(m_prefix) + "*." + platform::ToQt(m_ext)},
                                            QDir::Files | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
    QStringList names;
    for (const QString& f : files) {
        const std::string title = FileTitleFromName(platform::FromQtPath(f));
        if (!search.empty() && UpperCase(title).find(search) == std::string::npos) continue;
        names << platform::ToQt(title);
    }
    names.sort(Qt::CaseInsensitive);
    ListBox1->addItems(names);
    ListBox1->blockSignals(false);
    // The search field appears once the list has more than 5 entries, or while it still holds a
    // search.
    Edit2->setVisible(!Edit2->text().isEmpty() || ListBox1->count() > 5);
    // The old row is restored but clamped to the shorter list: row 7 with 3 entries left selects
    // row 2. Signals are live again here, so the name fields follow the selection.
    if (keep >= 0 && ListBox1->count() > 0) ListBox1->setCurrentRow(std::min(keep, ListBox1->count() - 1));
    UpdateButtons();
}

void TFormScNfil::UpdateButtons() {
    const bool selected = ListBox1->currentRow() >= 0;
    // In store mode the confirm button needs a non-blank typed name; in choose mode it needs a
    // selected row.
    BitBtn1->setVisible(m_store ? !TrimBlanks(platform::FromQt(Edit1->text())).empty() : selected);
    const bool canDelete = m_allowDelete && selected;
    Button_canc->setVisible(canDelete);
    CheckBox1->setVisible(canDelete);
    // "Anche le precedenti" needs a row above the selection (row > 0) and only appears while the
    // per-file confirmation is switched off.
    CheckBox2->setVisible(canDelete && !CheckBox1->isChecked() && ListBox1->currentRow() > 0);
    Button_canc->setToolTip(CheckBox2->isVisibleTo(this) && CheckBox2->isChecked()
                                ? "Cancella la riga evidenziata e tutte le righe che la precedono nella lista"
                                : "Cancella la riga evidenziata");
}

void TFormScNfil::Confirm() {
    const std::string typed = TrimBlanks(platform::FromQt(m_store ? Edit1->text() : Label_Nome->text()));
    // A blank name does nothing and leaves the window open.
    if (typed.empty()) return;
    std::string name = FileNameFor(typed);
    // The file stored under is the one asked about, listed or not (a name without the list's prefix, a
    // spelling in another case): the question every save of a named file asks.
    if (m_store && !m_appends) name = ConfirmFileNameToWrite(name, "", SavedExtension::Replaced);
    if (name.empty()) return;
    LastChosenFileName = name;
    chosen = true;
    accept();
}

void TFormScNfil::DeleteName(const std::string& name) {
    DeleteFileIfExists(BuildPath(m_folder, name + "." + m_ext));
    size_t start = 0;
    // extraExts is a '|'-separated list with blanks trimmed and empty pieces skipped: "idx| bak"
    // also deletes name.idx and name.bak, and an empty list deletes only name.m_ext.
    while (start < m_extraExts.size()) {
        size_t bar = m_extraExts.find('|', start);
        if (bar == std::string::npos) bar = m_extraExts.size();
        const std::string ext = TrimBlanks(m_extraExts.substr(start, bar - start));
        if (!ext.empty()) DeleteFileIfExists(BuildPath(m_folder, name + "." + ext));
        start = bar + 1;
    }
}

void TFormScNfil::DeleteSelected() {
    const int pos = ListBox1->currentRow();
    if (pos < 0) return;
    const std::string name = platform::FromQt(ListBox1->item(pos)->text());
    // The single-file question is asked only when "Conferma" is ticked; declining it stops
    // everything, including the bulk deletion.
    if (CheckBox1->isChecked() && !AskYesNoDefaultNoWith("Confermi cancellazione ", "\"" + name + "\"")) return;
    int next = pos;
    // The bulk deletion asks its own question even with "Conferma" off. At row 3 it removes rows
    // 3, 2, 1 and 0 (4 names); if declined, only the selected file is deleted.
    if (CheckBox2->isVisibleTo(this) && CheckBox2->isChecked() &&
        AskYesNoDefaultNoFramed("Confermi la cancellazione dei primi ", std::to_string(pos + 1), " elementi")) {
        for (int i = pos; i >= 0; --i) DeleteName(platform::FromQt(ListBox1->item(i)->text()));
        next = 0;
    } else {
        DeleteName(name);
    }
    // Clearing the selection first stops FillList from restoring the old row, so the position
    // chosen below is the one that sticks.
    ListBox1->setCurrentRow(-1);
    FillList();
    if (ListBox1->count() > 0) {
        // After a bulk deletion the first row is selected; otherwise the entry now at the deleted
        // row's position is selected, clamped to the new end of the list.
        ListBox1->setCurrentRow(std::clamp(next, 0, ListBox1->count() - 1));
        ListBox1->setFocus();
    }
}

bool ChooseNamedFile(const std::string& title, const std::string& buttonCaption, const std::string& fileName,
                     const std::string& folder, const std::string& ext, const std::string& filter,
                     const std::string& prefix, const std::string& extraExts, bool storeMode, bool allowExplorer,
                     bool allowDelete, bool appends) {
    // Cleared up front so that a window closed with Annulla leaves no earlier choice behind.
    LastChosenFileName.clear();
    TFormScNfil window(folder, ext, prefix, extraExts, storeMode, allowDelete, nullptr, appends);
    if (!title.empty()) window.setWindowTitle(platform::ToQt(title));
    if (!buttonCaption.empty()) window.BitBtn1->setText(platform::ToQt(buttonCaption));
    const QString proposed = platform::ToQt(FileTitleFromName(fileName));
    window.Edit1->setText(proposed);
    window.Label_Nome->setText(proposed);
    window.Button_Load->setVisible(allowExplorer && !storeMode);
    window.FillList();
    if (storeMode) {
        window.Edit1->setFocus();
    } else if (window.ListBox1->count() == 1) {
        window.ListBox1->setCurrentRow(0);
        window.BitBtn1->setFocus();
    } else {
        window.ListBox1->setFocus();
    }
    // The lambda captures by reference, which holds only because exec() below runs the window to
    // completion inside this call.
    QObject::connect(window.Button_Load, &QPushButton::clicked, &window, [&] {
        const std::string proposed = BuildPath(ResolveFolderOrData(folder), fileName.empty() ? "Nome" : fileName);
        const std::string dialogFilter = filter.empty() ? "File  |*." + ext : filter;
        // There are three routes: storing with replacement asks for a name to write, storing in
        // append mode runs a save dialog and settles the extension, and choosing runs an open
        // dialog. An empty filter falls back to a single "*." pattern built from the extension.
        const std::string chosen =
            storeMode && !appends ? AskFileNameToWrite(title, proposed, dialogFilter, ext)
            : storeMode ? SettleFileNameToWrite(RunFileDialog(true, title, proposed, dialogFilter, false), ext,
                                                SavedExtension::Replaced)
                        : RunFileDialog(false, title, proposed, dialogFilter);
        // The window closes even when the system dialog was cancelled; chosen then stays false and
        // the name is cleared below.
        window.explorerUsed = true;
        if (!chosen.empty()) {
            LastChosenFileName = chosen;
            window.chosen = true;
        }
        window.accept();
    });
    ApplyColorScheme(&window);
    window.exec();
    if (!window.chosen) LastChosenFileName.clear();
    return window.chosen;
}

void ChooseNamedFileSimple(const std::string& title, const std::string& fileName, const std::string& folder,
                           const std::string& ext, const std::string& filter, const std::string& prefix,
                           const std::string& extraExts, bool storeMode, bool allowExplorer, bool allowDelete,
                           std::string& result) {
    // Runs with the default confirm caption and without append mode; result comes out empty when
    // nothing was chosen.
    ChooseNamedFile(title, "", fileName, folder, ext, filter, prefix, extraExts, storeMode, allowExplorer, allowDelete);
    result = LastChosenFileName;
}

}  // namespace core
