/*
 * One window, created on first use and kept for the run, works in two modes. EnterTextPrintMode
 * fills it with the laid-out lines of TextPrintEditor, and EnterFileEditorMode with OpenFile makes
 * it an editor of an RTF or text file. A mode must be entered before each showing, since it resets
 * the caption prefix, buttons, read-only state, PathName and ParametersRequested. "Stampa" and
 * "Vis. Pag." both first write the editor to the same temporary "Anteprima.rtf" and hand that file
 * on, so the printed pages match the preview. Every close passes through done, which asks about
 * unsaved changes and then empties the editor.
 */
#include "printing/ui/tform_anteprimast.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPrinter>
#include <QPushButton>
#include <QTableWidget>
#include <QTextEdit>
#include <QVBoxLayout>
#include <memory>

#include "core/folders.h"
#include "core/messages.h"
#include "core/paths.h"
#include "core/text_lists.h"
#include "core/ui/rich_text.h"
#include "core/ui/window_kit.h"
#include "core/users.h"
#include "platform/text_file.h"
#include "printing/text_print.h"
#include "printing/ui/email_composer_entry.h"
#include "printing/ui/grid_print.h"
#include "printing/ui/printer_device.h"
#include "printing/ui/rich_text_pages.h"
#include "printing/ui/tform_anteprimast3.h"
#include "printing/ui/widget_factory.h"

namespace printing {

using namespace printing::ui;

namespace {

// A plain pointer: the window must never be destroyed after the application, as a static would be.
TFormAnteprimaSt* g_window = nullptr;
// PathName's value for a text with no file, which Save turns into a SaveAs; it matches the
// header's default for PathName.
constexpr const char* kNoName = "SenzaNome";
// Description and pattern pairs separated by '|', shared by the open dialog and "Salva con nome".
constexpr const char* kFileFilter = "Rich text files (*.rtf)|*.rtf|Files di testo (*.txt)|*.txt|Tutti i files|*.*";

QAction* AddAction(QMenu* menu, const char* name, const std::string& caption, const QKeySequence& key = {}) {
    QAction* a = menu->addAction(Q(caption));
    a->setObjectName(name);
    if (!key.isEmpty()) a->setShortcut(key);
    return a;
}

// The extension is upper-cased before comparing, so "a.txt", "a.TXT" and "a.Txt" all count as
// plain text.
bool IsPlainTextName(const std::string& name) { return core::UpperText(core::GetFileExtension(name)) == "TXT"; }

}  // namespace

TFormAnteprimaSt::TFormAnteprimaSt(QWidget* parent)
    : core::WindowDialog(parent,
                         core::WindowFrame::Placed("FormAnteprimaSt").HelpPage("utilita\\stampa_elenchi.html")) {
    setObjectName("TFormAnteprimaSt");
    setWindowTitle("-");
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    resize(760, 560);
    Editor = Named(new QTextEdit(this), "Editor");
    Editor->setFrameShape(QFrame::NoFrame);
    Editor->setAcceptRichText(true);
    FontStampa = MakeLabel(this, "FontStampa", "FontStampa");
    // FontStampa is never shown; it only carries the monospaced print font, which
    // EnterTextPrintMode copies and resizes to the stored point size.
    QFont courier(QStringLiteral("Courier New"));
    courier.setStyleHint(QFont::Monospace);
    FontStampa->setFont(courier);
    FontStampa->hide();
    Label1 = MakeLabel(this, "Label1");
    Label1->setAlignment(Qt::AlignCenter);
    BitBtn1 = MakeNonDefaultButton(this, "BitBtn1", "Stampa", "Consente la stampa dei dati.");
    BitBtn4 = MakeNonDefaultButton(this, "BitBtn4", "Salva");
    BitBtn3 = MakeNonDefaultButton(this, "BitBtn3", "Parametri", "Per modificare i parametri relativi ai dati da stampare");
    JvXPButton1 = MakeNonDefaultButton(this, "JvXPButton1", "Vis. Pag.", "Visualizza l'anteprima delle pagine di stampa");
    BitBtn2 = MakeNonDefaultButton(this, "BitBtn2", "Esci");
    StringGrid_st = Named(new QTableWidget(this), "StringGrid_st");
    StringGrid_st->hide();

    MainMenu1 = Named(new QMenuBar(this), "MainMenu1");
    QMenu* file = MainMenu1->addMenu("&File");
    Apri1 = AddAction(file, "Apri1", "Apri");
    Salva1 = AddAction(file, "Salva1", "Salva");
    SalvaConNome1 = AddAction(file, "SalvaConNome1", "Salva con nome");
    Stampa1 = AddAction(file, "Stampa1", "Stampa");
    ImpostaStampante1 = AddAction(file, "ImpostaStampante1", "Imposta stampante");
    file->addSeparator();
    Esci1 = AddAction(file, "Esci1", "Esci");
    Modifica1 = MainMenu1->addMenu("Modifica");
    Modifica1->setObjectName("Modifica1");
    Taglia1 = AddAction(Modifica1, "Taglia1", "Taglia", QKeySequence(Qt::CTRL | Qt::Key_X));
    Copia1 = AddAction(Modifica1, "Copia1", "Copia", QKeySequence(Qt::CTRL | Qt::Key_C));
    Incolla1 = AddAction(Modifica1, "Incolla1", "Incolla", QKeySequence(Qt::CTRL | Qt::Key_V));
    Cancella1 = AddAction(Modifica1, "Cancella1", "Cancella", QKeySequence(Qt::CTRL | Qt::Key_D));
    SelezionaCopia1 = AddAction(Modifica1, "SelezionaCopia1", "Seleziona e copia", QKeySequence(Qt::Key_F5));
    SelezionaTutto1 = AddAction(Modifica1, "SelezionaTutto1", "Seleziona tutto", QKeySequence(Qt::CTRL | Qt::Key_A));
    QMenu* chars = MainMenu1->addMenu("&Caratteri");
    Font1 = AddAction(chars, "Font1", "Font...");
    QMenu* tools = MainMenu1->addMenu(Q("Utilit\xE0"));
    Parametri1 = AddAction(tools, "Parametri1", "Parametri");
    Email1 = AddAction(tools, "Email1", "E-mail");
    // The popup reuses the Modifica actions, so RefreshEditActions enables or disables both menus
    // at once.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName("PopupMenu1");
    PopupMenu1->addAction(Taglia1);
    PopupMenu1->addAction(Copia1);
    PopupMenu1->addAction(Incolla1);
    Editor->setContextMenuPolicy(Qt::CustomContextMenu);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BitBtn1);
    buttons->addWidget(JvXPButton1);
    buttons->addWidget(BitBtn3);
    buttons->addStretch(1);
    buttons->addWidget(BitBtn4);
    buttons->addWidget(BitBtn2);
    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(MainMenu1);
    layout->addWidget(Editor, 1);
    layout->addWidget(Label1);
    layout->addLayout(buttons);

    connect(BitBtn1, &QPushButton::clicked, this, &TFormAnteprimaSt::PrintText);
    connect(Stampa1, &QAction::triggered, this, &TFormAnteprimaSt::PrintText);
    // "Salva" closes the window only after a successful save; a cancelled name or a failed write
    // leaves it open.
    connect(BitBtn4, &QPushButton::clicked, this, [this] {
        if (Save()) close();
    });
    connect(Salva1, &QAction::triggered, this, [this] { Save(); });
    connect(SalvaConNome1, &QAction::triggered, this, [this] { SaveAs(); });
    connect(Apri1, &QAction::triggered, this, [this] {
        const std::string chosen =
            core::RunFileDialog(false, "Apri", core::FolderToPropose(core::ExchangeFolder), kFileFilter);
        if (!chosen.empty()) OpenFile(chosen);
    });
    connect(ImpostaStampante1, &QAction::triggered, this, [this] { RunGridPrinterSetup(this); });
    connect(BitBtn2, &QPushButton::clicked, this, &QWidget::close);
    connect(Esci1, &QAction::triggered, this, &QWidget::close);
    // "Parametri" closes the window with ParametersRequested set; entering either mode clears the
    // flag again.
    auto parameters = [this] {
        ParametersRequested = true;
        close();
    };
    connect(BitBtn3, &QPushButton::clicked, this, parameters);
    connect(Parametri1, &QAction::triggered, this, parameters);
    connect(JvXPButton1, &QPushButton::clicked, this, &TFormAnteprimaSt::ShowPagePreview);
    connect(Email1, &QAction::triggered, this, &TFormAnteprimaSt::SendByEmail);
    connect(Font1, &QAction::triggered, this, [this] {
        bool ok = false;
        const QFont font = QFontDialog::getFont(&ok, Editor->currentFont(), this);
        if (ok) Editor->setCurrentFont(font);
    });
    connect(Taglia1, &QAction::triggered, Editor, &QTextEdit::cut);
    connect(Copia1, &QAction::triggered, Editor, &QTextEdit::copy);
    connect(Incolla1, &QAction::triggered, Editor, &QTextEdit::paste);
    connect(Cancella1, &QAction::triggered, this, [this] { Editor->textCursor().removeSelectedText(); });
    connect(SelezionaTutto1, &QAction::triggered, Editor, &QTextEdit::selectAll);
    connect(SelezionaCopia1, &QAction::triggered, this, [this] {
        Editor->selectAll();
        Editor->copy();
    });
    // States are refreshed when the menu opens, before the popup and on selection changes, because
    // paste depends on the clipboard, which no connection here watches.
    connect(Modifica1, &QMenu::aboutToShow, this, &TFormAnteprimaSt::RefreshEditActions);
    connect(Editor, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        RefreshEditActions();
        PopupMenu1->popup(Editor->viewport()->mapToGlobal(at));
    });
    connect(Editor, &QTextEdit::selectionChanged, this, &TFormAnteprimaSt::RefreshEditActions);
    RefreshEditActions();
}

void TFormAnteprimaSt::RefreshEditActions() {
    const bool selection = Editor->textCursor().hasSelection();
    const QMimeData* clip = QApplication::clipboard()->mimeData();
    // Paste needs text on the clipboard and a writable editor, while copy needs only a selection,
    // so it works in the read-only viewer too.
    Incolla1->setEnabled(clip && clip->hasText() && !Editor->isReadOnly());
    Taglia1->setEnabled(selection && !Editor->isReadOnly());
    Copia1->setEnabled(selection);
    Cancella1->setEnabled(selection && !Editor->isReadOnly());
}

void TFormAnteprimaSt::EnterTextPrintMode() {
    CaptionPrefix = "Anteprima dati - ";
    setWindowTitle(Q(CaptionPrefix));
    BitBtn3->show();
    Parametri1->setVisible(true);
    BitBtn4->hide();
    BitBtn1->show();
    JvXPButton1->show();
    Editor->setReadOnly(false);
    Editor->setLineWrapMode(QTextEdit::NoWrap);
    Editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    Editor->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    const TextPrintText& t = TextPrintEditor;
    QFont font = FontStampa->font();
    font.setPointSize(t.fontSize);
    Editor->clear();
    // The default font is set before the text, so the plain text loaded below takes the monospaced
    // print font.
    Editor->document()->setDefaultFont(font);
    Editor->setCurrentFont(font);
    QStringList text;
    text.reserve(int(t.lines.size()));
    for (const std::string& line : t.lines) text << Q(line);
    // Lines are joined with '\n' and loaded as plain text, so nothing in them is read as markup.
    Editor->setPlainText(text.join(QLatin1Char('\n')));
    Label1->setText(Q(t.status));
    Label1->setStyleSheet(t.statusRed ? "color: red;" : "color: blue;");
    // Filling the editor marks it modified; clearing the flag stops closing from asking about a
    // text the user never touched.
    Editor->document()->setModified(false);
    ParametersRequested = false;
    // A new text: "Salva" asks for its name, never writes over the file an earlier text went to.
    PathName = kNoName;
}

void TFormAnteprimaSt::EnterFileEditorMode(const std::string& caption, bool editable, bool showPrint) {
    CaptionPrefix = caption + " - ";
    setWindowTitle(Q(caption));
    Label1->clear();
    BitBtn1->setVisible(showPrint);
    JvXPButton1->setVisible(showPrint);
    BitBtn3->hide();
    Parametri1->setVisible(false);
    BitBtn4->setVisible(editable);
    Editor->setReadOnly(!editable);
    // An editable file keeps long lines unwrapped and scrolls sideways, while a read-only one
    // wraps to the window width and has no horizontal bar.
    Editor->setLineWrapMode(editable ? QTextEdit::NoWrap : QTextEdit::WidgetWidth);
    Editor->setHorizontalScrollBarPolicy(editable ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    Editor->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    Editor->clear();
    Editor->document()->setModified(false);
    ParametersRequested = false;
    PathName = kNoName;
}

void TFormAnteprimaSt::OpenFile(const std::string& fileName) {
    // PathName keeps the name as given, without the ".rtf" that loading adds to a bare name; Save
    // adds it again. Example: "note" loads and saves "note.rtf".
    PathName = fileName;
    setWindowTitle(Q(CaptionPrefix + core::GetFileNameOfPath(fileName)));
    core::LoadRichTextFile(Editor, core::AddDefaultExtension(fileName, "rtf"));
    Editor->moveCursor(QTextCursor::Start);
    Editor->document()->setModified(false);
}

bool TFormAnteprimaSt::Save() {
    // Without access to kExportModule nothing is written and false is returned, to SaveAs and
    // ConfirmClose alike.
    if (!core::CheckModuleAccess(kExportModule, true, true)) return false;
    // SaveAs sets PathName to the chosen name before calling back here, so that call takes the
    // normal branch.
    if (PathName == kNoName) return SaveAs();
    const std::string path = core::AddDefaultExtension(PathName, "rtf");
    // A ".txt" name gets the plain text: RTF control words would only clutter a text file.
    const bool saved = IsPlainTextName(path) ? platform::WriteTextLines(path, [&] {
        std::vector<std::string> lines;
        for (const QString& l : Editor->toPlainText().split(QLatin1Char('\n'))) lines.push_back(S(l));
        return lines;
    }())
                                             : core::SaveRichTextFile(Editor, path);
    // After a failed write the error is reported and the modified flag stays set, so closing still
    // asks.
    if (!saved) {
        core::ReportError("Impossibile salvare il file " + path);
        return false;
    }
    Editor->document()->setModified(false);
    return true;
}

bool TFormAnteprimaSt::SaveAs() {
    if (!core::CheckModuleAccess(kExportModule, true, true)) return false;
    // An unnamed text proposes the exchange folder, a named one its current path.
    const std::string proposed = PathName == kNoName ? core::FolderToPropose(core::ExchangeFolder) : PathName;
    // "Save" writes a name without extension as RTF: that is the name asked about before replacing.
    const std::string chosen =
        core::AskFileNameToWrite("Salva con nome", proposed, kFileFilter, "rtf", core::SavedExtension::AddedIfNone);
    // An empty answer means the dialog was cancelled, so PathName and the caption stay as they
    // were.
    if (chosen.empty()) return false;
    PathName = chosen;
    setWindowTitle(Q(CaptionPrefix + core::GetFileNameOfPath(chosen)));
    return Save();
}

std::string TFormAnteprimaSt::SaveTextForPages() {
    // Always RTF and always the same temporary file, whatever PathName is; each print or preview
    // overwrites it.
    const std::string file = core::BuildTempFolderPath("Anteprima.rtf");
    if (!core::SaveRichTextFile(Editor, file)) {
        core::ReportError("Impossibile salvare il file " + file);
        return {};
    }
    return file;
}

void TFormAnteprimaSt::PrintText() {
    // The text is printed as "Vis. Pag." lays it out: the same pages, each starting on the same line.
    const std::string file = SaveTextForPages();
    // PathName becomes the print's document title, which is "SenzaNome" for an unnamed text.
    if (!file.empty()) PrintRichTextFile(this, file, PathName);
}

void TFormAnteprimaSt::ShowPagePreview() {
    const std::string file = SaveTextForPages();
    if (!file.empty()) ShowRichTextPagePreview(file);
}

void TFormAnteprimaSt::SendByEmail() { ComposeEmailWithText("", S(Editor->toPlainText())); }

bool TFormAnteprimaSt::ConfirmClose() {
    if (!Editor->document()->isModified()) return true;
    const std::string question = "Salvare le modifiche " + PathName + "?";
    // "Yes" closes only if the save succeeds, "No" closes and drops the changes, and any other
    // answer keeps the window open.
    switch (core::AskDialog("", question, false, true)) {
    case core::AnswerYes: return Save();
    case core::AnswerNo: return true;
    default: return false;
    }
}

void TFormAnteprimaSt::done(int result) {
    // Every way of closing comes here (the buttons, Escape, the title bar's close through reject): a
    // modified text is asked about first, and a refusal keeps the window open.
    if (!m_closing && !ConfirmClose()) return;
    m_closing = true;
    core::WindowDialog::done(result);
    // The editor is emptied and unmarked after closing, so the next mode starts from a blank,
    // unmodified text.
    Editor->clear();
    Editor->document()->setModified(false);
    m_closing = false;
}

TFormAnteprimaSt& FormAnteprimaSt() {
    // No parent: the window lives for the run, longer than any window that first asked for it.
    if (!g_window) g_window = new TFormAnteprimaSt;
    return *g_window;
}

void DeleteAnteprimaStWindow() {
    // Deleting a null pointer does nothing, so this is harmless when the window was never made;
    // resetting to null lets FormAnteprimaSt create a fresh one.
    delete g_window;
    g_window = nullptr;
}

void OpenTextFileEditor(const std::string& caption, const std::string& fileName, bool editable, bool showPrint,
                        bool askFile) {
    TFormAnteprimaSt& w = FormAnteprimaSt();
    // The mode is entered before any file is loaded, because it clears the editor and resets
    // PathName.
    w.EnterFileEditorMode(caption, editable, showPrint);
    if (askFile) {
        const std::string chosen =
            core::RunFileDialog(false, "Apri", core::FolderToPropose(core::ExchangeFolder), kFileFilter);
        // A cancelled choice leaves the editor empty and unnamed.
        if (!chosen.empty()) w.OpenFile(chosen);
        else w.PathName = kNoName;
    } else if (!core::IsBlank(fileName)) {
        const std::string path = core::AddDefaultExtension(fileName, "rtf");
        bool present = core::FileExistsAt(path);
        // A missing file is created with the line "Aiuto" so there is something to open. If that
        // write fails, the editor stays empty but PathName takes the name, so "Salva" writes to it
        // without asking.
        if (!present) present = platform::WriteTextLines(path, {"Aiuto"});
        // OpenFile gets fileName rather than path, because it adds the ".rtf" itself and PathName
        // keeps the bare name.
        if (present) w.OpenFile(fileName);
        else w.PathName = fileName;
    }
    // A blank fileName without askFile opens an empty, unnamed editor.
    w.exec();
}

}  // namespace printing
