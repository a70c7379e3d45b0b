#pragma once
// The letter editor "SenzaNome - Tamber": the rich-text word processor in which letters and letter
// templates are written, merged, printed and saved. One window serves the whole run; the letter writer
// (OpenLetterEditor) prepares it for each letter.
#include <QColor>
#include <QDialog>
#include <QFrame>
#include <QIcon>
#include <QTextEdit>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "admin/ui/admin_dialog.h"
#include "core/ui/window_base.h"

class QAction;
class QCheckBox;
class QComboBox;
class QFontComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPainter;
class QPushButton;
class QSpinBox;
class QStatusBar;
class QTextDocument;
class QToolBar;
class QToolButton;

namespace core {
class RadioGroup;
}

namespace admin {

// Indents are points; the screen shows 4/3 pixel per point.
inline constexpr double kPixelsPerPoint = 4.0 / 3.0;

class TEditorMainForm;

// The editing surface: protected text changes only while the program itself changes it, web links open
// on a click, and every change that can be undone is remembered with its kind for the undo captions.
class LetterEdit : public QTextEdit {
    Q_OBJECT
public:
    explicit LetterEdit(TEditorMainForm* owner);

    // The kind of action the next undo or redo step concerns: "digitazione", "cancellazione",
    // "drag and drop", "taglia", "incolla", or empty for any other kind.
    std::string UndoKind() const;
    std::string RedoKind() const;
    void ForgetUndoKinds();
    // True when the characters from..to (a point when equal) may be changed.
    bool MayChange(int from, int to) const;
    void CutChecked();
    void PasteChecked();
    // Inserts the content as a paste does (refused on protected text).
    void InsertChecked(const QMimeData* source);
    // The web link at a document position ("" when none).
    QString LinkAt(int position) const;

    bool FProtectChanging = false;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    void dropEvent(QDropEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    bool MayChangeSelection(bool deletingBackward, bool deletingForward) const;

    TEditorMainForm* m_owner;
    std::string m_pendingKind;
    std::vector<std::string> m_undoKinds;
    QPoint m_pressPosition;
};

// The ruler over the editor with its three indent markers.
class LetterRuler : public QFrame {
    Q_OBJECT
public:
    explicit LetterRuler(TEditorMainForm* owner);

    QLabel* FirstInd;
    QLabel* LeftInd;
    QLabel* RightInd;
    QFrame* RulerLine;

    // Places the markers for a paragraph's indents (points) over the editor's text rectangle.
    void ShowIndents(int first, int left, int right);
    // Dragging a marker as the mouse does: pressed, moved to x (ruler coordinates), released.
    void StartDrag(QLabel* marker, int x);
    void DragTo(int x);
    void EndDrag();
    // The text rectangle's left and right edges in ruler coordinates.
    int TextLeft() const;
    int TextRight() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    TEditorMainForm* m_owner;
    QLabel* FDragging = nullptr;
    int FDragOfs = 0;
    bool FLineVisible = false;
    QFrame* m_dragLine = nullptr;
};

// Paints the colour menus' items: the swatch of the colour an item holds.
class TJvXPColorMenuItemPainter {
public:
    // Draws the swatch for an item whose rectangle is `itemRect`: 12 x 13 pixels, 5 right of and 6
    // below the rectangle's corner, a frame in the window-frame colour and the colour 1 pixel inside.
    static void Paint(QPainter& painter, const QRect& itemRect, const QColor& color);
    static QIcon SwatchIcon(const QColor& color);
};

// A paragraph's attributes as the editor's dialogs and ruler see them, in points.
struct LetterParagraph {
    int firstIndent = 0;  // the first line's start
    int leftIndent = 0;   // the other lines' start, from the first line's
    int rightIndent = 0;
    int alignment = 0;    // 0 left, 1 right, 2 centre, 3 justify
    int spaceBefore = 0;
    int spaceAfter = 0;
    int lineSpacing = 0;  // at least this many points; 0 single spacing
};

// The paragraph dialog "Paragrafo".
class TParagraphFormatForm : public core::WindowDialog {
    Q_OBJECT
public:
    explicit TParagraphFormatForm(QWidget* parent = nullptr);

    QSpinBox* LeftIndent;
    QSpinBox* RightIndent;
    QSpinBox* FirstIndent;
    core::RadioGroup* Alignment;
    QWidget* SpacingBox;
    QSpinBox* SpaceBefore;
    QSpinBox* SpaceAfter;
    QSpinBox* LineSpacing;
    QPushButton* ButtonOk;
    QPushButton* ButtonAnnulla;
};

// Shows the paragraph dialog on the attributes; true (and the attributes changed) on "OK".
bool EditParagraphFormat(LetterParagraph& paragraph, QWidget* parent);

// The find and replace dialogs of the editor.
class LetterFindDialog : public core::WindowDialog {
    Q_OBJECT
public:
    LetterFindDialog(TEditorMainForm* owner, bool replace);

    QLineEdit* FindText;
    QLineEdit* ReplaceText;
    QCheckBox* MatchCase;
    QCheckBox* WholeWord;
    QPushButton* FindNext;
    QPushButton* Replace;
    QPushButton* ReplaceAll;
    QPushButton* Cancel;
};

class TEditorMainForm : public AdminDialog {
    Q_OBJECT
public:
    explicit TEditorMainForm(QWidget* parent = nullptr);
    ~TEditorMainForm() override;

    LetterRuler* Ruler;
    LetterEdit* Editor;
    QStatusBar* StatusBar;
    QLabel* StatusPanel0;
    QLabel* StatusPanel1;
    QToolBar* SpeedBar;
    QToolBar* FormatBar;
    QFontComboBox* FontName;
    QComboBox* FontSize;
    QMenuBar* MainMenu;
    QMenu* ColorMenu;
    QMenu* BackgroundMenu;
    QMenu* EditPopupMenu;
    QMenu* KeysMenu;  // "&Chiavi" / "&Dati"

    // Menu items by their caption's meaning.
    QAction* FileNewItem;
    QAction* FileOpenItem;
    QAction* FileOpenTemplateItem;
    QAction* FileSaveItem;
    QAction* FileSaveAsItem;
    QAction* FileSaveTemplateItem;
    QAction* FileSaveSelectionItem;
    QAction* FilePrintItem;
    QAction* FileExitItem;
    QAction* EditUndoItem;
    QAction* EditRedoItem;
    QAction* EditCutItem;
    QAction* EditCopyItem;
    QAction* EditPasteItem;
    QAction* EditPasteSpecialItem;
    QAction* EditSelectAllItem;
    QAction* EditSelectAllCopyItem;
    QAction* EditFindItem;
    QAction* EditFindNextItem;
    QAction* EditReplaceItem;
    QAction* ProtectedItem;
    QAction* DisabledItem;
    QAction* HiddenItem;
    QAction* InsertPictureItem;
    QAction* FontItem;
    QAction* ParagraphItem;
    QAction* InsertDataItem;      // "I&nserisci Dati" / "I&nserisci Chiavi"
    QAction* ReplaceKeysItem;     // "Sostituisci Chiavi"
    QAction* ShowQuestionsItem;   // "Visual. Domande"
    QAction* HelpItem;            // "&Manuale"
    QToolButton* BoldButton;
    QToolButton* ItalicButton;
    QToolButton* UnderlineButton;
    QToolButton* SuperscriptButton;
    QToolButton* SubscriptButton;
    QToolButton* BulletsButton;
    QToolButton* LeftAlign;
    QToolButton* CenterAlign;
    QToolButton* RightAlign;
    QToolButton* JustifyAlign;
    QToolButton* ColorButton;
    QToolButton* BackgroundButton;
    QToolButton* InsDatiButton;
    // The key items of the "Chiavi" menu by code.
    std::map<int, QAction*> KeyItems;

    std::string FFileName;
    bool FUpdating = false;

    // ---- the letter (letter writer)
    void OpenLetter(const std::string& file, bool newDocument, bool keyMode, bool prepareOnly);
    void PrepareLetterEditor();
    // The letter read from the file, titled with its name; false (told, the letter shown left as it was)
    // when the file cannot be read.
    [[nodiscard]] bool LoadLetterFile(const std::string& fileName);
    void NewLetter();
    bool OpenLetterWithDialog(bool templatesFirst);
    bool SaveLetter();
    bool SaveLetterAs(bool asTemplate);
    bool SaveSelection();
    // The merge of the letter's keys ("Sostituisci Chiavi"); false when the questions were refused.
    bool ReplaceMergeKeysNow();
    void ShowQuestions();
    void InsertMergeKeyOrData(int code);
    void SetKeyInsertion(bool keys);
    bool KeyInsertion() const { return m_keyInsertion; }
    bool KeyMode() const { return m_keyMode; }
    void RefreshMergeKeyMenus();
    void RefreshQuestionItems();
    void PrintLetter();
    // "Si" saves, "No" goes on, "Annulla" stops: false when the operation is to stop.
    bool ConfirmLetterSave();
    void DropFile(const std::string& fileName);
    // The letter's text without formatting (the e-mail body).
    std::string PlainText() const;
    bool Printed() const { return m_printed; }
    std::string DefaultExtension() const { return m_defaultExtension; }

    // ---- the editing surface
    void SetFileName(const std::string& fileName);
    void SyncControls();
    void UpdateModified();
    void UpdateUndoCaptions();
    void UpdatePasteState();
    LetterParagraph CurrentParagraph() const;
    void ApplyParagraph(const LetterParagraph& paragraph);
    void ApplyCharFormat(const QTextCharFormat& format);
    void SetAlignment(int tag);
    void ToggleBullets(bool on);
    void ToggleProtected();
    void ToggleCharProperty(int property, QAction* item);
    void ApplyTextColor(const QColor& color, bool automatic);
    void ApplyBackground(const QColor& color, bool automatic);
    void ParagraphDialog();
    void InsertPictureFile(const std::string& fileName);
    void PasteSpecial();
    void ShowFindDialog(bool replace);
    // Finds the next occurrence from the cursor; false (and a beep, or the warning) when none.
    bool FindNextText(const QString& text, bool matchCase, bool wholeWord, bool warn);
    int ReplaceAllText(const QString& text, const QString& replacement, bool matchCase, bool wholeWord);
    void FocusEditor();

    // The rich edit's version: every version-dependent command is available.
    static constexpr int kRichEditVersion = 3;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildMenus();
    void BuildToolBars();
    void BuildKeyMenus();
    void BuildColorMenu(QMenu* menu, bool background);
    void SetLetterFileFilters(bool templatesFirst);
    bool ConfirmTemplateWrite(const std::string& fileName, bool asTemplate) const;
    bool WriteLetter(const std::string& fileName, bool selectionOnly);
    void ClearLetterText();
    std::string Cp1252OfBlock(int index) const;

    bool m_keyMode = false;
    bool m_keyInsertion = false;
    bool m_newTemplate = false;
    bool m_prepareOnly = false;
    bool m_printed = false;
    bool m_showing = false;
    std::string m_fileToOpen;
    bool m_newDocument = false;
    std::string m_defaultExtension = "rtf";
    std::string m_filter;
    LetterFindDialog* m_findDialog = nullptr;
    QString m_lastSearch;
    bool m_lastMatchCase = false;
    bool m_lastWholeWord = false;
};

// The one letter editor of the run, created at its first use.
TEditorMainForm* EditorMainForm();
void FreeEditorMainForm();

// Tests drive the editor's modal showing and replace the printer.
using EditorTestDriver = std::function<int(TEditorMainForm&)>;
void SetEditorTestDriver(EditorTestDriver driver);
const EditorTestDriver& EditorTestDriverInUse();
// Prints the document under the job title; returns true when it was printed.
using LetterPrintHook = std::function<bool(QTextDocument& document, const std::string& title)>;
void SetLetterPrintHook(LetterPrintHook hook);

}  // namespace admin
