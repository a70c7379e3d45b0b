/*
 * Builds and runs the letter editor window: a dialog holding a menu bar, two toolbars, a ruler,
 * the rich-text LetterEdit and a status bar, kept as one lazily created instance. Menu actions and
 * toolbar controls call the formatting, search, picture, paste and print methods, which change the
 * document through QTextCursor and consult Editor->MayChange before most edits of selected text.
 * Signals from the editor and its document flow back into SyncControls, UpdateModified,
 * UpdateUndoCaptions and UpdatePasteState, which redraw the controls. SyncControls raises
 * FUpdating while it works, and the format controls' handlers do nothing while that flag is set,
 * so showing a format never re-applies it. Closing goes through done, which asks ConfirmLetterSave
 * first, and showEvent prepares the editor once per opening.
 */
#include "admin/ui/tform_editor.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFontComboBox>
#include <QFontDialog>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextList>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/messages.h"
#include "core/ui/help_window.h"
#include "core/ui/rich_text.h"
#include "core/ui/window_kit.h"
#include "platform/cp1252.h"
#include "platform/text_file.h"
#include "platform/whole_file.h"
#include "printing/ui/printer_device.h"

namespace admin {

namespace {

// Installed through SetEditorTestDriver; EditorTestDriverInUse hands out a reference to this
// object, so a holder of that reference sees later replacements.
EditorTestDriver g_editorDriver;
// When set, PrintLetter calls this hook instead of showing the print dialog; an empty hook means
// the normal printer path.
LetterPrintHook g_printHook;
// The single editor window, created on the first EditorMainForm call and destroyed by
// FreeEditorMainForm.
TEditorMainForm* g_editor = nullptr;

using platform::Q;

// The "&Disabilitato" attribute has no place in the file: it lives in the editor only.
constexpr int kDisabledTextProperty = QTextFormat::UserProperty + 4;

// Pairs a menu caption with its colour for the text and background colour menus.
struct NamedColor {
    const char* name;
    QColor color;
};
// The sixteen swatches in menu order; BuildColorMenu appends an "Automatico" entry after them.
const NamedColor kBasicColors[16] = {
    {"Nero", QColor(0, 0, 0)},           {"Bordeaux", QColor(128, 0, 0)},     {"Verde", QColor(0, 128, 0)},
    {"Oliva", QColor(128, 128, 0)},      {"Blu notte", QColor(0, 0, 128)},    {"Porpora", QColor(128, 0, 128)},
    {"Verde acqua", QColor(0, 128, 128)}, {"Grigio", QColor(128, 128, 128)},  {"Argento", QColor(192, 192, 192)},
    {"Rosso", QColor(255, 0, 0)},        {"Verde chiaro", QColor(0, 255, 0)}, {"Giallo", QColor(255, 255, 0)},
    {"Blu", QColor(0, 0, 255)},          {"Fucsia", QColor(255, 0, 255)},     {"Azzurro", QColor(0, 255, 255)},
    {"Bianco", QColor(255, 255, 255)},
};

// An empty key sequence leaves the action without a shortcut.
QAction* AddItem(QMenu* menu, const char* name, const QString& caption, const QKeySequence& key = {}) {
    QAction* a = menu->addAction(caption);
    a->setObjectName(name);
    if (!key.isEmpty()) a->setShortcut(key);
    return a;
}

// The button is owned by the toolbar; callers give it meaning through their own toggled or clicked
// connections.
QToolButton* AddToggle(QToolBar* bar, const char* name, const QString& text, const QString& hint) {
    auto* b = new QToolButton(bar);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(hint);
    b->setCheckable(true);
    bar->addWidget(b);
    return b;
}

}  // namespace

// A replaced hook takes effect on its next use: PrintLetter reads g_printHook each time it prints.
void SetEditorTestDriver(EditorTestDriver driver) { g_editorDriver = std::move(driver); }
void SetLetterPrintHook(LetterPrintHook hook) { g_printHook = std::move(hook); }
const EditorTestDriver& EditorTestDriverInUse() { return g_editorDriver; }

// Created without a parent, so g_editor alone holds it until FreeEditorMainForm; later calls
// return the same window.
TEditorMainForm* EditorMainForm() {
    if (!g_editor) g_editor = new TEditorMainForm;
    return g_editor;
}

// Deleting a null pointer does nothing, so this may run when no window exists; resetting the
// pointer lets the next EditorMainForm call build a fresh window.
void FreeEditorMainForm() {
    delete g_editor;
    g_editor = nullptr;
}

TEditorMainForm::TEditorMainForm(QWidget* parent)
    : AdminDialog("EditorMainForm", "utilita\\editor_lettere.html", parent) {
    setObjectName("TEditorMainForm");
    // Needed for dragEnterEvent and dropEvent to receive dragged files.
    setAcceptDrops(true);
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);
    MainMenu = new QMenuBar(this);
    MainMenu->setObjectName("MainMenu");
    main->setMenuBar(MainMenu);
    SpeedBar = new QToolBar(this);
    SpeedBar->setObjectName("SpeedBar");
    FormatBar = new QToolBar(this);
    FormatBar->setObjectName("FormatBar");
    main->addWidget(SpeedBar);
    main->addWidget(FormatBar);
    Editor = new LetterEdit(this);
    Ruler = new LetterRuler(this);
    // Top to bottom: menu bar, SpeedBar, FormatBar, Ruler, then the editor with stretch 1 so it
    // takes all spare height, and the status bar last.
    main->addWidget(Ruler);
    main->addWidget(Editor, 1);
    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName("StatusBar");
    StatusPanel0 = core::MakeLabel(StatusBar, "StatusPanel0");
    StatusPanel1 = core::MakeLabel(StatusBar, "StatusPanel1");
    // StatusPanel0 stretches and shows line and column; StatusPanel1 shows the modified flag.
    StatusBar->addWidget(StatusPanel0, 1);
    StatusBar->addWidget(StatusPanel1, 0);
    StatusPanel0->setMinimumWidth(160);
    StatusPanel1->setMinimumWidth(90);
    main->addWidget(StatusBar);

    // BuildMenus must come first: BuildToolBars puts the same QAction objects on SpeedBar and
    // enables or disables DisabledItem and HiddenItem.
    BuildMenus();
    BuildToolBars();
    BuildKeyMenus();
    // The placeholder name becomes both the window title and the document title that PrintLetter
    // uses as the job name.
    SetFileName("SenzaNome");

    // Any cursor, selection or typing-format change refreshes toolbars, ruler and status bar
    // through SyncControls.
    connect(Editor, &QTextEdit::cursorPositionChanged, this, [this] { SyncControls(); });
    connect(Editor, &QTextEdit::selectionChanged, this, [this] { SyncControls(); });
    connect(Editor, &QTextEdit::currentCharFormatChanged, this, [this] { SyncControls(); });
    connect(Editor->document(), &QTextDocument::modificationChanged, this, [this] { UpdateModified(); });
    // Availability changes and each new command can change the step named in the captions, so all
    // three signals rebuild them.
    connect(Editor->document(), &QTextDocument::undoAvailable, this, [this] { UpdateUndoCaptions(); });
    connect(Editor->document(), &QTextDocument::redoAvailable, this, [this] { UpdateUndoCaptions(); });
    connect(Editor->document(), &QTextDocument::undoCommandAdded, this, [this] { UpdateUndoCaptions(); });
    // Paste items follow the system clipboard, not only copies made in this editor.
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, [this] { UpdatePasteState(); });
    resize(820, 600);
    // One pass so the controls match the document before any signal has fired.
    SyncControls();
    UpdatePasteState();
    UpdateUndoCaptions();
}

TEditorMainForm::~TEditorMainForm() = default;

void TEditorMainForm::BuildMenus() {
    // Each action is kept in a member because the toolbars, the popup menu and other methods reuse
    // the same objects.
    QMenu* file = MainMenu->addMenu("&File");
    file->setObjectName("FileMenu");
    FileNewItem = AddItem(file, "FileNewItem", "&Nuovo", QKeySequence("Ctrl+N"));
    FileOpenItem = AddItem(file, "FileOpenItem", "&Apri...", QKeySequence("Ctrl+O"));
    FileOpenTemplateItem = AddItem(file, "FileOpenTemplateItem", "Apri come Modello", QKeySequence("F4"));
    file->addSeparator();
    FileSaveItem = AddItem(file, "FileSaveItem", "&Salva", QKeySequence("Ctrl+S"));
    FileSaveAsItem = AddItem(file, "FileSaveAsItem", "Salva &con Nome...");
    FileSaveTemplateItem = AddItem(file, "FileSaveTemplateItem", "Salva come Modello");
    FileSaveSelectionItem = AddItem(file, "FileSaveSelectionItem", "Salva Selezionato...");
    file->addSeparator();
    FilePrintItem = AddItem(file, "FilePrintItem", "Stampa", QKeySequence("Ctrl+P"));
    file->addSeparator();
    FileExitItem = AddItem(file, "FileExitItem", "Chiudi", QKeySequence("Alt+X"));

    QMenu* edit = MainMenu->addMenu("&Modifica");
    edit->setObjectName("EditMenu");
    // UpdateUndoCaptions later replaces this caption with "&Annulla " followed by the editor's
    // undo kind.
    EditUndoItem = AddItem(edit, "EditUndoItem", "&Annulla ", QKeySequence("Ctrl+Z"));
    EditRedoItem = AddItem(edit, "EditRedoItem", "&Ripristina ", QKeySequence("Ctrl+Y"));
    edit->addSeparator();
    EditCutItem = AddItem(edit, "EditCutItem", "Taglia", QKeySequence("Ctrl+X"));
    EditCopyItem = AddItem(edit, "EditCopyItem", "&Copia", QKeySequence("Ctrl+C"));
    EditPasteItem = AddItem(edit, "EditPasteItem", "&Incolla", QKeySequence("Ctrl+V"));
    EditPasteSpecialItem = AddItem(edit, "EditPasteSpecialItem", "Incolla &Speciale...");
    edit->addSeparator();
    EditSelectAllItem = AddItem(edit, "EditSelectAllItem", "Seleziona tutto", QKeySequence("Ctrl+A"));
    EditSelectAllCopyItem = AddItem(edit, "EditSelectAllCopyItem", "Seleziona tutto e copia", QKeySequence("F5"));
    edit->addSeparator();
    EditFindItem = AddItem(edit, "EditFindItem", "&Trova...", QKeySequence("Ctrl+F"));
    EditFindNextItem = AddItem(edit, "EditFindNextItem", "Trova Successivo", QKeySequence("F3"));
    EditReplaceItem = AddItem(edit, "EditReplaceItem", "Sostituisci", QKeySequence("Ctrl+H"));
    edit->addSeparator();
    ProtectedItem = AddItem(edit, "ProtectedItem", "Pr&otetto");
    DisabledItem = AddItem(edit, "DisabledItem", "&Disabilitato");
    HiddenItem = AddItem(edit, "HiddenItem", "Nascosto");
    // These three mirror character properties; SyncControls sets their check state from the
    // current format.
    for (QAction* a : {ProtectedItem, DisabledItem, HiddenItem}) a->setCheckable(true);

    QMenu* insert = MainMenu->addMenu("&Inserisci");
    insert->setObjectName("InsertMenu");
    InsertPictureItem = AddItem(insert, "InsertPictureItem", "&Immagine...");

    QMenu* format = MainMenu->addMenu("F&ormato");
    format->setObjectName("FormatMenu");
    FontItem = AddItem(format, "FontItem", "Caratteri...");
    ParagraphItem = AddItem(format, "ParagraphItem", "Paragrafo...");

    KeysMenu = MainMenu->addMenu("&Chiavi");
    KeysMenu->setObjectName("KeysMenu");

    QMenu* tools = MainMenu->addMenu(Q("&Utilit\xE0"));
    tools->setObjectName("ToolsMenu");
    InsertDataItem = AddItem(tools, "InsertDataItem", "I&nserisci Dati");
    ReplaceKeysItem = AddItem(tools, "ReplaceKeysItem", "Sostituisci Chiavi");
    ShowQuestionsItem = AddItem(tools, "ShowQuestionsItem", "Visual. Domande");

    QMenu* help = MainMenu->addMenu("&Guida");
    help->setObjectName("HelpMenu");
    HelpItem = AddItem(help, "HelpItem", "&Manuale");

    // The popup shares the cut, copy and paste actions, so their enabled state set elsewhere shows
    // here too.
    EditPopupMenu = new QMenu(this);
    EditPopupMenu->setObjectName("EditPopupMenu");
    EditPopupMenu->addAction(EditCutItem);
    EditPopupMenu->addAction(EditCopyItem);
    EditPopupMenu->addAction(EditPasteItem);

    // Shortcuts of the editing commands belong to the whole window: the editor's own handling of the
    // same keys goes through the same checks (LetterEdit::keyPressEvent).
    for (QMenu* menu : MainMenu->findChildren<QMenu*>()) {
        // Only menus that are children of the menu bar are walked, so EditPopupMenu is skipped;
        // items that BuildKeyMenus later adds to KeysMenu are not touched by this loop, since it
        // runs afterwards.
        for (QAction* a : menu->actions()) a->setShortcutContext(Qt::WindowShortcut);
        // Adding the actions to the dialog itself registers their shortcuts on this window.
        addActions(menu->actions());
    }

    connect(FileNewItem, &QAction::triggered, this, [this] { NewLetter(); });
    connect(FileOpenItem, &QAction::triggered, this, [this] {
        // A false ConfirmLetterSave cancels the open and leaves the current letter as it is.
        if (ConfirmLetterSave()) OpenLetterWithDialog(false);
    });
    connect(FileOpenTemplateItem, &QAction::triggered, this, [this] {
        if (ConfirmLetterSave()) OpenLetterWithDialog(true);
    });
    connect(FileSaveItem, &QAction::triggered, this, [this] { SaveLetter(); });
    connect(FileSaveAsItem, &QAction::triggered, this, [this] { SaveLetterAs(false); });
    connect(FileSaveTemplateItem, &QAction::triggered, this, [this] { SaveLetterAs(true); });
    connect(FileSaveSelectionItem, &QAction::triggered, this, [this] { SaveSelection(); });
    connect(FilePrintItem, &QAction::triggered, this, [this] { PrintLetter(); });
    // reject calls done, so leaving through this item asks about saving just as closing the window
    // does.
    connect(FileExitItem, &QAction::triggered, this, [this] { reject(); });
    connect(EditUndoItem, &QAction::triggered, this, [this] {
        Editor->undo();
        // Resyncing right away lets the toolbars show the restored format.
        SyncControls();
    });
    connect(EditRedoItem, &QAction::triggered, this, [this] {
        Editor->redo();
        SyncControls();
    });
    // Cut and paste go through the editor's checked variants; copy changes nothing, so it is the
    // plain call.
    connect(EditCutItem, &QAction::triggered, this, [this] { Editor->CutChecked(); });
    connect(EditCopyItem, &QAction::triggered, this, [this] { Editor->copy(); });
    connect(EditPasteItem, &QAction::triggered, this, [this] { Editor->PasteChecked(); });
    connect(EditPasteSpecialItem, &QAction::triggered, this, [this] { PasteSpecial(); });
    connect(EditSelectAllItem, &QAction::triggered, this, [this] { Editor->selectAll(); });
    // Copies the whole letter, leaving everything selected afterwards.
    connect(EditSelectAllCopyItem, &QAction::triggered, this, [this] {
        Editor->selectAll();
        Editor->copy();
    });
    connect(EditFindItem, &QAction::triggered, this, [this] { ShowFindDialog(false); });
    connect(EditReplaceItem, &QAction::triggered, this, [this] { ShowFindDialog(true); });
    connect(EditFindNextItem, &QAction::triggered, this, [this] {
        // Repeats the last search silently: a miss beeps rather than warning, and nothing happens
        // before any search has been made.
        if (!m_lastSearch.isEmpty()) FindNextText(m_lastSearch, m_lastMatchCase, m_lastWholeWord, false);
    });
    connect(ProtectedItem, &QAction::triggered, this, [this] { ToggleProtected(); });
    // Disabled and Hidden toggle plain character properties; Protected goes through
    // ToggleProtected, which wraps the same toggle.
    connect(DisabledItem, &QAction::triggered, this, [this] { ToggleCharProperty(kDisabledTextProperty, DisabledItem); });
    connect(HiddenItem, &QAction::triggered, this,
            [this] { ToggleCharProperty(core::kHiddenTextProperty, HiddenItem); });
    connect(InsertPictureItem, &QAction::triggered, this, [this] {
        const std::string chosen = core::RunFileDialog(
            false, "Immagine", "",
            "Immagini (*.bmp;*.wmf;*.emf;*.jpg;*.jpeg;*.gif;*.png)|*.bmp;*.wmf;*.emf;*.jpg;*.jpeg;*.gif;*.png");
        // An empty path means the dialog was cancelled; focus returns to the editor either way.
        if (!chosen.empty()) InsertPictureFile(chosen);
        FocusEditor();
    });
    connect(FontItem, &QAction::triggered, this, [this] {
        bool ok = false;
        // The dialog starts from the editor's current font; cancelling leaves the formatting
        // unchanged.
        const QFont font = QFontDialog::getFont(&ok, Editor->currentFont(), this, "Caratteri");
        if (ok) {
            QTextCharFormat f;
            // setFont sets every font attribute, so the merge replaces family, size, weight and
            // style together.
            f.setFont(font);
            ApplyCharFormat(f);
        }
        FocusEditor();
    });
    connect(ParagraphItem, &QAction::triggered, this, [this] { ParagraphDialog(); });
    // This item and InsDatiButton flip the same m_keyInsertion flag.
    connect(InsertDataItem, &QAction::triggered, this, [this] { SetKeyInsertion(!m_keyInsertion); });
    // A template changed here is offered for saving first: the merge turns the text into a letter.
    connect(ReplaceKeysItem, &QAction::triggered, this, [this] {
        if (!m_keyMode || ConfirmLetterSave()) ReplaceMergeKeysNow();
    });
    connect(ShowQuestionsItem, &QAction::triggered, this, [this] { ShowQuestions(); });
    connect(HelpItem, &QAction::triggered, this, [] { core::OpenHelpIntroduction(); });
}

void TEditorMainForm::BuildToolBars() {
    SpeedBar->addAction(FileNewItem);
    SpeedBar->addAction(FileOpenItem);
    SpeedBar->addAction(FileSaveItem);
    SpeedBar->addAction(FilePrintItem);
    SpeedBar->addSeparator();
    SpeedBar->addAction(EditCutItem);
    SpeedBar->addAction(EditCopyItem);
    SpeedBar->addAction(EditPasteItem);
    SpeedBar->addAction(EditUndoItem);

    FontName = new QFontComboBox(FormatBar);
    FontName->setObjectName("FontName");
    FormatBar->addWidget(FontName);
    FontSize = new QComboBox(FormatBar);
    FontSize->setObjectName("FontSize");
    // Editable so any size can be typed; the list only offers the usual ones.
    FontSize->setEditable(true);
    for (int size : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
        FontSize->addItem(QString::number(size));
    FormatBar->addWidget(FontSize);
    BoldButton = AddToggle(FormatBar, "BoldButton", "G", "Grassetto");
    ItalicButton = AddToggle(FormatBar, "ItalicButton", "C", "Corsivo");
    UnderlineButton = AddToggle(FormatBar, "UnderlineButton", "S", "Sottolineato");
    SuperscriptButton = AddToggle(FormatBar, "SuperscriptButton", "x\u00B2", "Apice");
    SubscriptButton = AddToggle(FormatBar, "SubscriptButton", "x\u2082", "Pedice");
    FormatBar->addSeparator();
    LeftAlign = AddToggle(FormatBar, "LeftAlign", "Sx", "Allinea a sinistra");
    CenterAlign = AddToggle(FormatBar, "CenterAlign", "Ce", "Centra");
    RightAlign = AddToggle(FormatBar, "RightAlign", "Dx", "Allinea a destra");
    JustifyAlign = AddToggle(FormatBar, "JustifyAlign", "Gi", "Giustifica");
    // The tag is the index into kAlign in SetAlignment and ApplyParagraph: 0 left, 1 right, 2
    // centre, 3 justify, which differs from the order of the buttons on the bar.
    LeftAlign->setProperty("tag", 0);
    CenterAlign->setProperty("tag", 2);
    RightAlign->setProperty("tag", 1);
    JustifyAlign->setProperty("tag", 3);
    BulletsButton = AddToggle(FormatBar, "BulletsButton", "Elenco", "Elenco puntato");
    FormatBar->addSeparator();
    // Both colour menus belong to the dialog and open instantly from their toolbar buttons.
    ColorMenu = new QMenu(this);
    ColorMenu->setObjectName("ColorMenu");
    BackgroundMenu = new QMenu(this);
    BackgroundMenu->setObjectName("BackgroundMenu");
    BuildColorMenu(ColorMenu, false);
    BuildColorMenu(BackgroundMenu, true);
    ColorButton = new QToolButton(FormatBar);
    ColorButton->setObjectName("ColorButton");
    ColorButton->setText("Colore");
    ColorButton->setToolTip("Colore del testo");
    ColorButton->setMenu(ColorMenu);
    ColorButton->setPopupMode(QToolButton::InstantPopup);
    FormatBar->addWidget(ColorButton);
    BackgroundButton = new QToolButton(FormatBar);
    BackgroundButton->setObjectName("BackgroundButton");
    BackgroundButton->setText("Sfondo");
    BackgroundButton->setToolTip("Colore di sfondo");
    BackgroundButton->setMenu(BackgroundMenu);
    BackgroundButton->setPopupMode(QToolButton::InstantPopup);
    FormatBar->addWidget(BackgroundButton);
    FormatBar->addSeparator();
    InsDatiButton = new QToolButton(FormatBar);
    InsDatiButton->setObjectName("InsDatiButton");
    InsDatiButton->setText("InsDati");
    InsDatiButton->setToolTip("Inserisci dati o chiavi");
    FormatBar->addWidget(InsDatiButton);

    // Only the family is set, so size and style of the text stay as they are.
    connect(FontName, &QFontComboBox::currentFontChanged, this, [this](const QFont& font) {
        if (FUpdating) return;
        QTextCharFormat f;
        f.setFontFamilies({font.family()});
        ApplyCharFormat(f);
    });
    // The edit text is applied as it changes: typing "14" first applies size 1, then 14, while
    // text that is not a number, such as "1a", is ignored.
    connect(FontSize, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        if (FUpdating) return;
        bool ok = false;
        const double size = text.toDouble(&ok);
        if (!ok || size <= 0) return;  // sizes of 0 or less change nothing
        QTextCharFormat f;
        f.setFontPointSize(size);
        ApplyCharFormat(f);
    });
    // Bold, italic and underline: the button's state becomes the format.
    auto followToggle = [this](QToolButton* button, void (*set)(QTextCharFormat&, bool)) {
        // The captureless lambdas below convert to the function pointer set; each toggle merges a
        // format holding just that one attribute, so other attributes stay.
        connect(button, &QToolButton::toggled, this, [this, set](bool on) {
            if (FUpdating) return;
            QTextCharFormat f;
            set(f, on);
            ApplyCharFormat(f);
        });
    };
    // Unchecking bold writes Normal weight explicitly rather than clearing the weight.
    followToggle(BoldButton, [](QTextCharFormat& f, bool on) { f.setFontWeight(on ? QFont::Bold : QFont::Normal); });
    followToggle(ItalicButton, [](QTextCharFormat& f, bool on) { f.setFontItalic(on); });
    followToggle(UnderlineButton, [](QTextCharFormat& f, bool on) { f.setFontUnderline(on); });
    // Reads both buttons to pick one alignment: superscript wins if both are checked, neither
    // gives normal.
    auto applyVertical = [this] {
        if (FUpdating) return;
        QTextCharFormat f;
        f.setVerticalAlignment(SuperscriptButton->isChecked() ? QTextCharFormat::AlignSuperScript
                               : SubscriptButton->isChecked() ? QTextCharFormat::AlignSubScript
                                                              : QTextCharFormat::AlignNormal);
        ApplyCharFormat(f);
    };
    // Checking one of the pair unchecks the other under FUpdating, so that button's handler does
    // not apply anything; applyVertical then runs once. With subscript on, pressing superscript
    // clears subscript and applies AlignSuperScript; unchecking superscript alone gives
    // AlignNormal.
    connect(SuperscriptButton, &QToolButton::toggled, this, [this, applyVertical](bool on) {
        if (on && !FUpdating) {
            FUpdating = true;
            SubscriptButton->setChecked(false);
            FUpdating = false;
        }
        applyVertical();
    });
    connect(SubscriptButton, &QToolButton::toggled, this, [this, applyVertical](bool on) {
        if (on && !FUpdating) {
            FUpdating = true;
            SuperscriptButton->setChecked(false);
            FUpdating = false;
        }
        applyVertical();
    });
    // clicked rather than toggled, so SyncControls' setChecked calls never fire it. A click on a
    // checked button unchecks it, but SetAlignment ends in SyncControls, which checks the button
    // of the resulting alignment again.
    for (QToolButton* b : {LeftAlign, CenterAlign, RightAlign, JustifyAlign}) {
        connect(b, &QToolButton::clicked, this, [this, b] {
            if (!FUpdating) SetAlignment(b->property("tag").toInt());
        });
    }
    // toggled is used here, so FUpdating is what stops SyncControls' setChecked from creating or
    // removing lists.
    connect(BulletsButton, &QToolButton::toggled, this, [this](bool on) {
        if (!FUpdating) ToggleBullets(on);
    });
    connect(InsDatiButton, &QToolButton::clicked, this, [this] { SetKeyInsertion(!m_keyInsertion); });
    // The version-dependent commands: this editor has them all.
    JustifyAlign->setEnabled(kRichEditVersion >= 3);
    for (QWidget* w : std::initializer_list<QWidget*>{SuperscriptButton, SubscriptButton, BackgroundButton})
        w->setEnabled(kRichEditVersion >= 2);
    DisabledItem->setEnabled(kRichEditVersion >= 2);
    HiddenItem->setEnabled(kRichEditVersion >= 2);
}

// The "Automatico" item's data stays invalid to mean no explicit colour; all seventeen items join
// one QActionGroup, exclusive by default, so at most one shows checked.
void TEditorMainForm::BuildColorMenu(QMenu* menu, bool background) {
    for (const NamedColor& c : kBasicColors) {
        QAction* a = menu->addAction(TJvXPColorMenuItemPainter::SwatchIcon(c.color), c.name);
        a->setCheckable(true);
        a->setData(c.color);
    }
    // The automatic swatch shows the palette colour the text falls back to: Base for backgrounds,
    // Text for foregrounds.
    const QColor automatic =
        QApplication::palette().color(background ? QPalette::Base : QPalette::Text);
    QAction* a = menu->addAction(TJvXPColorMenuItemPainter::SwatchIcon(automatic), "Automatico");
    a->setCheckable(true);
    a->setData(QVariant());
    auto* group = new QActionGroup(menu);
    for (QAction* item : menu->actions()) group->addAction(item);
    connect(menu, &QMenu::aboutToShow, this, [this, menu, background] {
        // The item of the current colour is checked.
        const QTextCharFormat f = Editor->currentCharFormat();
        // Without an explicit brush property "Automatico" is checked; with one, the item whose
        // colour equals it exactly, and none if the colour is not among the sixteen.
        const bool has = background ? f.hasProperty(QTextFormat::BackgroundBrush)
                                    : f.hasProperty(QTextFormat::ForegroundBrush);
        const QColor current = background ? f.background().color() : f.foreground().color();
        for (QAction* item : menu->actions()) {
            item->setChecked(has ? item->data().isValid() && item->data().value<QColor>() == current
                                 : !item->data().isValid());
        }
    });
    connect(menu, &QMenu::triggered, this, [this, background](QAction* item) {
        // Invalid data marks the automatic item, passed on with an invalid QColor.
        const bool automatic = !item->data().isValid();
        const QColor color = automatic ? QColor() : item->data().value<QColor>();
        if (background) ApplyBackground(color, automatic);
        else ApplyTextColor(color, automatic);
    });
}

// ------------------------------------------------------------------------------------------ state shown

void TEditorMainForm::SetFileName(const std::string& fileName) {
    // The full path is kept while only the file name part is shown: "SenzaNome" gives the title
    // "SenzaNome - " plus the application display name, or just "SenzaNome" when that name is
    // empty.
    FFileName = fileName;
    const QString shortName = QFileInfo(platform::ToQtPath(fileName)).fileName();
    // PrintLetter reads this title back as the print job's document name.
    Editor->document()->setMetaInformation(QTextDocument::DocumentTitle, shortName);
    const QString application = QApplication::applicationDisplayName();
    setWindowTitle(application.isEmpty() ? shortName : shortName + " - " + application);
}

void TEditorMainForm::UpdateModified() {
    // Driven by modificationChanged, so the panel also clears when the document is marked
    // unmodified again.
    StatusPanel1->setText(Editor->document()->isModified() ? "Modificato" : "");
}

void TEditorMainForm::UpdateUndoCaptions() {
    // An empty undo or redo kind leaves the captions exactly as BuildMenus wrote them.
    EditUndoItem->setText(Q("&Annulla " + Editor->UndoKind()));
    EditRedoItem->setText(Q("&Ripristina " + Editor->RedoKind()));
    EditUndoItem->setEnabled(Editor->document()->isUndoAvailable());
    EditRedoItem->setEnabled(Editor->document()->isRedoAvailable());
}

void TEditorMainForm::UpdatePasteState() {
    // Paste special shares the plain paste rule, though it then picks among formats itself.
    const bool canPaste = Editor->canPaste();
    EditPasteItem->setEnabled(canPaste);
    EditPasteSpecialItem->setEnabled(canPaste);
}

LetterParagraph TEditorMainForm::CurrentParagraph() const {
    // Only the block holding the cursor's position is read, even when a selection spans several
    // blocks.
    const QTextBlockFormat b = Editor->textCursor().blockFormat();
    LetterParagraph p;
    // The editor's left margin is where every line but the first starts; the first line is moved by
    // the text indent from there.
    const int margin = static_cast<int>(std::lround(b.leftMargin() / kPixelsPerPoint));
    const int indent = static_cast<int>(std::lround(b.textIndent() / kPixelsPerPoint));
    // Example: margin 30 pt and indent -10 pt give firstIndent 20 and leftIndent 10;
    // ApplyParagraph turns these back into margin 20 + 10 = 30 and indent -10.
    p.firstIndent = margin + indent;
    p.leftIndent = -indent;
    p.rightIndent = static_cast<int>(std::lround(b.rightMargin() / kPixelsPerPoint));
    const Qt::Alignment a = b.alignment() & Qt::AlignHorizontal_Mask;
    // Maps the Qt alignment back onto the kAlign tag numbering; an alignment without justify,
    // centre or right flags counts as left, 0.
    p.alignment = (a & Qt::AlignJustify) ? 3 : (a & Qt::AlignHCenter) ? 2 : (a & Qt::AlignRight) ? 1 : 0;
    p.spaceBefore = static_cast<int>(std::lround(b.topMargin() / kPixelsPerPoint));
    p.spaceAfter = static_cast<int>(std::lround(b.bottomMargin() / kPixelsPerPoint));
    // Only a minimum line height is read back as a spacing in points; any other line-height type
    // reads as 0, which ApplyParagraph writes back as single spacing.
    p.lineSpacing = b.lineHeightType() == QTextBlockFormat::MinimumHeight
                        ? static_cast<int>(std::lround(b.lineHeight() / kPixelsPerPoint))
                        : 0;
    return p;
}

void TEditorMainForm::ApplyParagraph(const LetterParagraph& p) {
    QTextBlockFormat b;
    // The inverse of CurrentParagraph: point values are multiplied by kPixelsPerPoint back into
    // the editor's units.
    b.setLeftMargin((p.firstIndent + p.leftIndent) * kPixelsPerPoint);
    b.setTextIndent(-p.leftIndent * kPixelsPerPoint);
    b.setRightMargin(p.rightIndent * kPixelsPerPoint);
    static constexpr Qt::Alignment kAlign[4] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter, Qt::AlignJustify};
    // Out-of-range alignments are clamped: 5 becomes 3, justify, and -1 becomes 0, left.
    b.setAlignment(kAlign[std::clamp(p.alignment, 0, 3)]);
    b.setTopMargin(p.spaceBefore * kPixelsPerPoint);
    b.setBottomMargin(p.spaceAfter * kPixelsPerPoint);
    if (p.lineSpacing > 0) b.setLineHeight(p.lineSpacing * kPixelsPerPoint, QTextBlockFormat::MinimumHeight);
    else b.setLineHeight(0, QTextBlockFormat::SingleHeight);
    // mergeBlockFormat applies to every block the selection touches, not only the block
    // CurrentParagraph read.
    Editor->textCursor().mergeBlockFormat(b);
}

void TEditorMainForm::SyncControls() {
    // Each setter below fires a control signal; the flag makes those handlers skip, so displaying
    // the format never edits the text.
    FUpdating = true;
    const QTextCursor c = Editor->textCursor();
    const QTextCharFormat f = Editor->currentCharFormat();
    const LetterParagraph p = CurrentParagraph();
    Ruler->ShowIndents(p.firstIndent, p.leftIndent, p.rightIndent);
    // Any weight from DemiBold upwards shows as bold.
    BoldButton->setChecked(f.fontWeight() >= QFont::DemiBold);
    ItalicButton->setChecked(f.fontItalic());
    UnderlineButton->setChecked(f.fontUnderline());
    SuperscriptButton->setChecked(f.verticalAlignment() == QTextCharFormat::AlignSuperScript);
    SubscriptButton->setChecked(f.verticalAlignment() == QTextCharFormat::AlignSubScript);
    BulletsButton->setChecked(c.currentList() != nullptr);
    LeftAlign->setChecked(p.alignment == 0);
    RightAlign->setChecked(p.alignment == 1);
    CenterAlign->setChecked(p.alignment == 2);
    JustifyAlign->setChecked(p.alignment == 3);
    // A point size of 0 means the format sets none, so the document's default size is shown; the
    // family falls back the same way.
    const double size = f.fontPointSize() > 0 ? f.fontPointSize() : Editor->document()->defaultFont().pointSizeF();
    FontSize->setEditText(QString::number(size));
    const QStringList families = f.fontFamilies().toStringList();
    FontName->setCurrentFont(QFont(families.isEmpty() ? Editor->document()->defaultFont().family() : families.first()));
    ProtectedItem->setChecked(f.boolProperty(core::kProtectedTextProperty));
    DisabledItem->setChecked(f.boolProperty(kDisabledTextProperty));
    HiddenItem->setChecked(f.boolProperty(core::kHiddenTextProperty));
    StatusPanel0->setText(QString::asprintf("Riga: %3d  Col: %3d", c.blockNumber() + 1, c.positionInBlock() + 1));
    // Cut, copy and saving a selection all need selected text.
    EditCutItem->setEnabled(c.hasSelection());
    EditCopyItem->setEnabled(c.hasSelection());
    FileSaveSelectionItem->setEnabled(c.hasSelection());
    FUpdating = false;
}

// ------------------------------------------------------------------------------------------ formatting

void TEditorMainForm::ApplyCharFormat(const QTextCharFormat& format) {
    // With a selection only the selection changes; without, the format of what is typed next.
    QTextCursor c = Editor->textCursor();
    // The check applies only with a selection; without one only the typing format changes. On
    // refusal, SyncControls after the beep puts the pressed button or chosen font back to the
    // text's real format.
    if (c.hasSelection() && !Editor->MayChange(c.selectionStart(), c.selectionEnd())) {
        QApplication::beep();
        SyncControls();
        return;
    }
    // mergeCurrentCharFormat keeps attributes the format leaves unset, so each caller sets only
    // what it changes.
    Editor->mergeCurrentCharFormat(format);
    FocusEditor();
}

void TEditorMainForm::SetAlignment(int tag) {
    QTextBlockFormat b;
    static constexpr Qt::Alignment kAlign[4] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter, Qt::AlignJustify};
    b.setAlignment(kAlign[std::clamp(tag, 0, 3)]);
    // Merging only the alignment keeps margins and spacing; SyncControls then checks exactly one
    // alignment button.
    Editor->textCursor().mergeBlockFormat(b);
    SyncControls();
}

void TEditorMainForm::ToggleBullets(bool on) {
    QTextCursor c = Editor->textCursor();
    if (on) {
        // Switching on inside an existing list leaves it as it is; otherwise the cursor's blocks
        // become a new disc list.
        if (!c.currentList()) c.createList(QTextListFormat::ListDisc);
    } else if (QTextList* list = c.currentList()) {
        // Only the block at the cursor leaves the list, and its block indent is set back to 0.
        list->remove(c.block());
        QTextBlockFormat b = c.blockFormat();
        b.setIndent(0);
        c.setBlockFormat(b);
    }
    SyncControls();
}

void TEditorMainForm::ToggleProtected() {
    // Setting or lifting the protection is the one change of protected text the user may make.
    Editor->FProtectChanging = true;
    ToggleCharProperty(core::kProtectedTextProperty, ProtectedItem);
    // Lowered right after, so the exception covers only this one toggle.
    Editor->FProtectChanging = false;
}

void TEditorMainForm::ToggleCharProperty(int property, QAction* item) {
    // The new state is the opposite of what the typing format shows: a property absent at the
    // cursor is switched on for the whole selection, even where some characters already have it.
    const bool on = !Editor->currentCharFormat().boolProperty(property);
    QTextCursor c = Editor->textCursor();
    if (c.hasSelection() && !Editor->MayChange(c.selectionStart(), c.selectionEnd())) {
        QApplication::beep();
        SyncControls();
        return;
    }
    QTextCharFormat f = Editor->currentCharFormat();
    if (on) f.setProperty(property, true);
    else f.clearProperty(property);
    if (c.hasSelection()) {
        // Each run keeps its own formatting: only the attribute changes.
        const int from = c.selectionStart(), to = c.selectionEnd();
        QTextCursor run(Editor->document());
        // One character at a time: a selection from 5 to 8 rewrites positions 5, 6 and 7, each
        // from its own format plus or minus the property.
        for (int pos = from; pos < to; ++pos) {
            run.setPosition(pos);
            run.setPosition(pos + 1, QTextCursor::KeepAnchor);
            QTextCharFormat rf = run.charFormat();
            if (on) rf.setProperty(property, true);
            else rf.clearProperty(property);
            run.setCharFormat(rf);
        }
    } else {
        // Without a selection only the format for the next typed text changes.
        Editor->setCurrentCharFormat(f);
    }
    // A checkable action flips itself when triggered; this sets it to the state actually applied.
    item->setChecked(on);
    SyncControls();
}

void TEditorMainForm::ApplyTextColor(const QColor& color, bool automatic) {
    QTextCursor c = Editor->textCursor();
    // Automatic with a selection paints it in the palette's text colour; without a selection the
    // typing format drops its foreground, so new text takes the default colour.
    if (automatic) {
        if (c.hasSelection()) {
            QTextCharFormat f;
            f.setForeground(QApplication::palette().color(QPalette::Text));
            c.mergeCharFormat(f);
        }
        QTextCharFormat current = Editor->currentCharFormat();
        current.clearForeground();
        if (!c.hasSelection()) Editor->setCurrentCharFormat(current);
        return;
    }
    // Explicit colours go through ApplyCharFormat and its MayChange check.
    QTextCharFormat f;
    f.setForeground(color);
    ApplyCharFormat(f);
}

void TEditorMainForm::ApplyBackground(const QColor& color, bool automatic) {
    QTextCharFormat f;
    if (automatic) {
        QTextCursor c = Editor->textCursor();
        if (c.hasSelection()) {
            // Each selected character loses its background separately, keeping all its other
            // attributes.
            for (int pos = c.selectionStart(); pos < c.selectionEnd(); ++pos) {
                QTextCursor run(Editor->document());
                run.setPosition(pos);
                run.setPosition(pos + 1, QTextCursor::KeepAnchor);
                QTextCharFormat rf = run.charFormat();
                rf.clearBackground();
                run.setCharFormat(rf);
            }
        } else {
            QTextCharFormat current = Editor->currentCharFormat();
            current.clearBackground();
            Editor->setCurrentCharFormat(current);
        }
        return;
    }
    f.setBackground(color);
    ApplyCharFormat(f);
}

void TEditorMainForm::ParagraphDialog() {
    LetterParagraph p = CurrentParagraph();
    // EditParagraphFormat edits p in place; only when it returns true is the result applied.
    if (EditParagraphFormat(p, this)) {
        ApplyParagraph(p);
        SyncControls();
    }
    FocusEditor();
}

void TEditorMainForm::InsertPictureFile(const std::string& fileName) {
    // Read as every file from outside is (a pipe or a device under the name refused at once).
    std::string data;
    // The size limit passed is the largest size_t, so any size is accepted; a failed read reports
    // the reader's own message.
    if (const platform::FileResult read = platform::ReadWholeFile(fileName, std::numeric_limits<size_t>::max(), data);
        !read) {
        core::ReportError(read.Text());
        return;
    }
    QByteArray bytes(data.data(), qsizetype(data.size()));
    QImage image;
    // QImage decides from the bytes alone whether they form a readable picture, whatever the file
    // extension says.
    if (!image.loadFromData(bytes)) {
        core::ShowErrorWith("Immagine non leggibile: ", fileName);
        return;
    }
    // The letter keeps JPEG pictures as they are and every other kind as PNG.
    if (!bytes.startsWith("\xFF\xD8")) {
        // Bytes starting with the checked prefix are kept exactly as read; any others are replaced
        // by a PNG encoding of the decoded image in the same array.
        bytes.clear();
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    // The counter is shared by every call in the process, so each picture gets its own resource
    // name: first "letterimg:1", then "letterimg:2".
    static int pictureCount = 0;
    const QString name = QString("letterimg:%1").arg(++pictureCount);
    // The document keeps the encoded bytes under that name; the image format refers to it by name
    // and sizes it in pixels of the decoded image.
    Editor->document()->addResource(QTextDocument::ImageResource, QUrl(name), bytes);
    QTextImageFormat f;
    f.setName(name);
    f.setWidth(image.width());
    f.setHeight(image.height());
    QTextCursor c = Editor->textCursor();
    // The picture replaces any selection, so the whole selected range must be changeable; with no
    // selection the range is empty at the cursor.
    if (!Editor->MayChange(c.selectionStart(), c.selectionEnd())) {
        QApplication::beep();
        return;
    }
    c.insertImage(f);
}

void TEditorMainForm::PasteSpecial() {
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (!data) return;
    core::WindowDialog dialog(this, core::WindowFrame().NoColours().HelpPage("utilita\\editor_lettere.html"));
    dialog.setObjectName("PasteSpecialDialog");
    dialog.setWindowTitle("Incolla speciale");
    auto* layout = new QVBoxLayout(&dialog);
    auto* list = new QListWidget(&dialog);
    list->setObjectName("PasteFormats");
    // Only formats the clipboard really carries are listed, formatted text first; with none there
    // is nothing to offer and no dialog opens.
    if (data->hasHtml()) list->addItem("Testo formattato");
    if (data->hasText()) list->addItem("Testo non formattato");
    if (data->hasImage()) list->addItem("Immagine");
    if (list->count() == 0) return;
    list->setCurrentRow(0);
    layout->addWidget(list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Cancel)->setText("Annulla");
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
    // OK or a double-click accepts; the list and buttons are children of the stack dialog and are
    // destroyed with it.
    if (dialog.exec() != QDialog::Accepted || !list->currentItem()) return;
    const QString choice = list->currentItem()->text();
    // Only the chosen format is copied into a fresh QMimeData, so InsertChecked sees just that
    // one: choosing plain text drops the HTML formatting.
    QMimeData chosen;
    if (choice == "Testo formattato") chosen.setHtml(data->html());
    else if (choice == "Immagine") chosen.setImageData(data->imageData());
    else chosen.setText(data->text());
    Editor->InsertChecked(&chosen);
}

void TEditorMainForm::ShowFindDialog(bool replace) {
    // Any earlier dialog is destroyed and rebuilt, since find and replace modes differ; the first
    // time this deletes null, which does nothing.
    delete m_findDialog;
    m_findDialog = new LetterFindDialog(this, replace);
    const QString selected = Editor->textCursor().selectedText();
    // Selected text seeds the search; otherwise the last searched text does.
    if (!selected.isEmpty()) m_findDialog->FindText->setText(selected);
    else m_findDialog->FindText->setText(m_lastSearch);
    // show, not exec: the dialog stays open beside the editor.
    m_findDialog->show();
}

bool TEditorMainForm::FindNextText(const QString& text, bool matchCase, bool wholeWord, bool warn) {
    // The settings are stored before the empty check, so F3 repeats whatever was last asked for.
    m_lastSearch = text;
    m_lastMatchCase = matchCase;
    m_lastWholeWord = wholeWord;
    if (text.isEmpty()) return false;
    QTextDocument::FindFlags flags;
    if (matchCase) flags |= QTextDocument::FindCaseSensitively;
    if (wholeWord) flags |= QTextDocument::FindWholeWords;
    // Searching from the current cursor starts after any selected text, so a match selected here
    // makes the next call move on; the search does not wrap to the start.
    const QTextCursor found = Editor->document()->find(text, Editor->textCursor(), flags);
    if (found.isNull()) {
        if (warn) core::ShowWarning("Text \"" + platform::FromQt(text) + "\" not found.");
        else QApplication::beep();
        return false;
    }
    Editor->setTextCursor(found);
    return true;
}

int TEditorMainForm::ReplaceAllText(const QString& text, const QString& replacement, bool matchCase, bool wholeWord) {
    if (text.isEmpty()) return 0;
    QTextDocument::FindFlags flags;
    if (matchCase) flags |= QTextDocument::FindCaseSensitively;
    if (wholeWord) flags |= QTextDocument::FindWholeWords;
    int count = 0;
    // All replacements share one edit block, so a single undo restores them all.
    QTextCursor edit(Editor->document());
    edit.beginEditBlock();
    // Starts at position 0, so the whole letter is covered wherever the cursor is.
    QTextCursor found = Editor->document()->find(text, 0, flags);
    while (!found.isNull()) {
        // Matches refused by MayChange are left untouched and not counted.
        if (Editor->MayChange(found.selectionStart(), found.selectionEnd())) {
            found.insertText(replacement);
            ++count;
        }
        // The next search starts at the end of the current match or of the inserted replacement,
        // so replacement text is never searched again: replacing "a" with "aa" in "a a" makes 2
        // changes and stops.
        found = Editor->document()->find(text, found, flags);
    }
    edit.endEditBlock();
    if (count == 0) core::ShowWarning("Text \"" + platform::FromQt(text) + "\" not found.");
    return count;
}

void TEditorMainForm::FocusEditor() {
    // Focus moves only to an editor that can take it; hidden windows are left alone.
    if (isVisible() && Editor->isEnabled()) Editor->setFocus();
}

// ------------------------------------------------------------------------------------------ window events

void TEditorMainForm::showEvent(QShowEvent* event) {
    AdminDialog::showEvent(event);
    // m_showing makes PrepareLetterEditor run once per opening; done clears it so the next show
    // prepares again.
    if (!m_showing) {
        m_showing = true;
        PrepareLetterEditor();
        FocusEditor();
    }
}

void TEditorMainForm::done(int result) {
    // A template with changes asks first; "Annulla" keeps the window open.
    if (!ConfirmLetterSave()) return;
    // Reached only once saving was confirmed, so the next show counts as a new opening.
    m_showing = false;
    // The find dialog is modeless, so it is hidden here rather than left on screen after the
    // editor closes.
    if (m_findDialog) m_findDialog->hide();
    AdminDialog::done(result);
}

void TEditorMainForm::dragEnterEvent(QDragEnterEvent* event) {
    // Any URL drag is accepted here; dropEvent then keeps only local files.
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TEditorMainForm::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    // Only the first dropped URL is used, and only if it names a local file.
    if (urls.isEmpty() || !urls.first().isLocalFile()) return;
    event->acceptProposedAction();
    // An empty path from ChosenPath ends the drop without calling DropFile.
    if (const std::string file = core::ChosenPath(urls.first().toLocalFile()); !file.empty()) DropFile(file);
}

void TEditorMainForm::resizeEvent(QResizeEvent* event) {
    AdminDialog::resizeEvent(event);
    // Indents are shown again against the new width; the check skips resizes that come before the
    // ruler exists.
    if (Ruler) SyncControls();
}

void TEditorMainForm::PrintLetter() {
    const std::string title = Editor->document()->metaInformation(QTextDocument::DocumentTitle).toStdString();
    bool printed = false;
    // The hook replaces the print dialog entirely and reports whether it printed.
    if (g_printHook) {
        printed = g_printHook(*Editor->document(), title);
    } else {
        QPrinter& printer = printing::ProgramPrinter();
        printer.setDocName(Q(title));
        QPrintDialog dialog(&printer, this);
        if (dialog.exec() == QDialog::Accepted) {
            // Only an accepted dialog prints; cancelling leaves printed false.
            Editor->document()->print(&printer);
            printed = true;
        }
    }
    // m_printed only ever becomes true here; a later cancelled print does not clear it.
    if (printed) m_printed = true;
    FocusEditor();
}

}  // namespace admin
