// The letter handling of the letter editor: opening a letter for the letter writer, the merge keys
// and their menus, the merge, and the file commands.
#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QMenu>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFragment>

#include "admin/letters.h"
#include "admin/ui/admin_entries.h"
#include "admin/ui/tform_editor.h"
#include "admin/ui/tform_writedoc.h"
#include "core/command_failure.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/paths.h"
#include "core/program_values.h"
#include "core/rtf.h"
#include "core/text_lists.h"
#include "core/ui/rich_text.h"
#include "core/ui/window_kit.h"
#include "platform/cp1252.h"
#include "platform/file_find.h"
#include "platform/text_file.h"

namespace admin {

namespace {

using platform::Q;

// The name of a letter that has no file of its own. SaveLetter and ConfirmLetterSave compare
// against it to know that a name must still be asked for.
const std::string kUntitled = "SenzaNome";

// One Windows-1252 character for every character of the editor, so that positions agree: a character
// outside the code page (or half of a surrogate pair) is a "?".
std::string PerCharacterCp1252(const QString& text) {
    std::string out;
    out.reserve(size_t(text.size()));
    for (const QChar c : text) {
        // ASCII maps one to one, with no conversion.
        if (c.unicode() < 0x80) {
            out += static_cast<char>(c.unicode());
            continue;
        }
        const std::string b = platform::FromQt(QString(c));
        // A character whose conversion is not exactly one byte becomes '?', so the string keeps
        // the block's length and merge offsets stay valid as document positions.
        out += b.size() == 1 ? b[0] : '?';
    }
    return out;
}

// The letter's paragraphs as the merge sees them; a key's value takes the format of the key's first
// character.
class DocumentMergeText : public MergeText {
public:
    // The document is only referenced, not owned; each user builds this wrapper on the stack for
    // the editor's document.
    explicit DocumentMergeText(QTextDocument* document) : m_document(document) {}

    int ParagraphCount() const override { return m_document->blockCount(); }
    std::string Paragraph(int index) const override {
        return PerCharacterCp1252(m_document->findBlockByNumber(index).text());
    }
    void Replace(int index, int position, int length, const std::string& text) override {
        const QTextBlock block = m_document->findBlockByNumber(index);
        if (!block.isValid()) return;
        // The merge gives offsets within a paragraph, so the block's start makes them absolute.
        const int start = block.position() + position;
        QTextCursor format(m_document);
        // A cursor placed after the key's first character reports that character's format. It is
        // held before the block separator for a key at the very end.
        format.setPosition(std::min(start + 1, block.position() + block.length() - 1));
        QTextCursor c(m_document);
        c.setPosition(start);
        // The end is also held before the separator, so a replacement never joins two paragraphs.
        // For a block at 100 of length 21, position 5 and length 4 replace 105 to 109 in the
        // format of the character at 105.
        c.setPosition(std::min(start + length, block.position() + block.length() - 1), QTextCursor::KeepAnchor);
        c.insertText(Q(text), format.charFormat());
    }

private:
    QTextDocument* m_document;
};

// Question keys run from 301 to 300 + kQuestionCount.
bool IsQuestionCode(int code) { return code >= 301 && code <= 300 + kQuestionCount; }

// The part's image formats name resources held in the editor's document; each is copied into the
// target under the same name.
void CopyImageResources(const QTextDocument* from, QTextDocument* to) {
    for (QTextBlock b = to->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (!f.isImageFormat()) continue;
            const QUrl name(f.toImageFormat().name());
            to->addResource(QTextDocument::ImageResource, name, from->resource(QTextDocument::ImageResource, name));
        }
    }
}

}  // namespace

// ------------------------------------------------------------------------------------------ key menus

void TEditorMainForm::BuildKeyMenus() {
    // Each key action is recorded in KeyItems under its code, so the refresh routines can rename
    // and hide it, and it inserts that code when triggered.
    auto addKey = [this](QMenu* menu, int code, const QString& caption) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(QString("Key%1").arg(code));
        a->setData(code);
        KeyItems[code] = a;
        connect(a, &QAction::triggered, this, [this, code] { InsertMergeKeyOrData(code); });
    };
    QMenu* misc = KeysMenu->addMenu("Dati Vari");
    misc->setObjectName("KeysMiscMenu");
    addKey(misc, 401, "Data Odierna");
    addKey(misc, 402, "Numero Progressivo");
    addKey(misc, 403, "Data");
    // The signature users take codes 404 to 406.
    for (int i = 1; i <= 3; ++i) addKey(misc, 403 + i, QString("Utente Firma %1").arg(i));
    addKey(misc, 411, "Ora corrente");
    addKey(misc, 412, "Anno corrente aaaa");
    addKey(misc, 413, "Anno corrente aa");
    static const char* const kFieldMenus[5] = {"Anagr. campi   1-20", "Anagr. campi 21-40", "Anagr. campi 41-60",
                                               "Anagr. campi 61-80", "Anagr. campi 81-99"};
    for (int m = 0; m < 5; ++m) {
        QMenu* fields = KeysMenu->addMenu(kFieldMenus[m]);
        fields->setObjectName(QString("KeysFieldsMenu%1").arg(m + 1));
        // Twenty fields a menu, with the last held at 99 by min: m = 4 gives fields 81 to 99,
        // codes 281 to 299. Their captions start empty and are filled in by RefreshMergeKeyMenus.
        for (int i = m * 20 + 1; i <= std::min(99, m * 20 + 20); ++i) addKey(fields, 200 + i, QString());
    }
    QMenu* company = KeysMenu->addMenu("Dati Azienda");
    company->setObjectName("KeysCompanyMenu");
    addKey(company, 801, "&Nome");
    // Company lines take codes 801 to 808, with 801 the name.
    for (int i = 2; i <= 8; ++i) addKey(company, 800 + i, QString("riga &%1").arg(i));
    QMenu* questions = KeysMenu->addMenu("Domande Aggiuntive");
    questions->setObjectName("KeysQuestionsMenu");
    for (int n = 1; n <= kQuestionCount; ++n) addKey(questions, 300 + n, QString());
    RefreshMergeKeyMenus();
}

void TEditorMainForm::RefreshMergeKeyMenus() {
    // Fields and the date and signature keys are named by the merge data; unnamed ones are hidden.
    for (int code = 201; code <= 299; ++code) {
        const std::string name = ResolveMergeKey(code, "", false);
        // Ampersands are doubled so that a name shows as typed instead of as a menu shortcut.
        KeyItems[code]->setText(Q(core::EscapeAmpersand(name)));
        KeyItems[code]->setVisible(!name.empty());
    }
    // Codes 403 to 406 take their captions from the merge data here, replacing the fixed captions
    // given in BuildKeyMenus.
    for (int code = 403; code <= 406; ++code) {
        const std::string name = ResolveMergeKey(code, "", false);
        KeyItems[code]->setText(Q(core::EscapeAmpersand(name)));
        KeyItems[code]->setVisible(!name.empty());
    }
    // Question names come from the keys found in the letter being edited, so their menu follows
    // the document.
    DocumentMergeText text(Editor->document());
    CollectQuestionKeys(text);
    RefreshQuestionItems();
}

// Questions without a name stay hidden, so the menu shows only questions in use.
void TEditorMainForm::RefreshQuestionItems() {
    for (int code = 301; code <= 300 + kQuestionCount; ++code) {
        const std::string name = ResolveMergeKey(code, "", false);
        KeyItems[code]->setText(Q(core::EscapeAmpersand(name)));
        KeyItems[code]->setVisible(!name.empty());
    }
}

void TEditorMainForm::SetKeyInsertion(bool keys) {
    m_keyInsertion = keys;
    KeysMenu->setTitle(keys ? "&Chiavi" : "&Dati");
    // The toggle item names the other mode, the one a click would switch to.
    InsertDataItem->setText(keys ? "I&nserisci Dati" : "I&nserisci Chiavi");
}

void TEditorMainForm::InsertMergeKeyOrData(int code) {
    QTextCursor c = Editor->textCursor();
    // A key or value is refused inside protected text or over a protected selection.
    if (!Editor->MayChange(c.selectionStart(), c.selectionEnd())) {
        QApplication::beep();
        return;
    }
    std::string text;
    if (!m_keyInsertion) {
        // Data mode inserts the resolved value itself; key mode inserts the key text below.
        text = ResolveMergeKey(code, "", true);
    } else if (IsQuestionCode(code)) {
        const int n = code - 300;
        std::string answer;
        // The question's current name is offered with underscores shown as spaces; a cancel
        // inserts nothing.
        if (!core::AskTextInputConfirmed("Richieste aggiuntive", "Domanda " + std::to_string(n),
                                         core::ReplaceChar(QuestionNames[size_t(n)], '_', ' '), answer))
            return;
        if (answer == "[...]") answer.clear();
        // The name is stored trimmed, with spaces turned into underscores: " Data nascita "
        // becomes "Data_nascita".
        QuestionNames[size_t(n)] = core::ReplaceChar(core::TrimBlanks(answer), ' ', '_');
        text = MergeKeyText(code, ResolveMergeKey(code, "", false));
    } else {
        text = MergeKeyText(code, ResolveMergeKey(code, "", false));
    }
    c.insertText(Q(text));
    Editor->setTextCursor(c);
    // A question just named must show in its menu at once.
    if (m_keyInsertion && IsQuestionCode(code)) RefreshQuestionItems();
    FocusEditor();
}

// ------------------------------------------------------------------------------------------ the letter

void TEditorMainForm::OpenLetter(const std::string& file, bool newDocument, bool keyMode, bool prepareOnly) {
    m_keyMode = keyMode;
    // A new template is a new document in key mode with no file.
    m_newTemplate = keyMode && newDocument && core::IsBlank(file);
    m_prepareOnly = prepareOnly;
    m_printed = false;
    LetterProgressiveUsed = false;
    m_fileToOpen = file;
    m_newDocument = newDocument;
    m_defaultExtension = "rtf";
    // The previous letter was settled when its window closed: its changes ask nothing any more.
    Editor->document()->setModified(false);
    for (int n = 1; n <= kQuestionCount; ++n) {
        QuestionNames[size_t(n)].clear();
        QuestionAnswers[size_t(n)].clear();
    }
    SetKeyInsertion(keyMode);
    RefreshMergeKeyMenus();
    // prepareOnly gets the editor ready without showing it. A test driver gets the prepared form
    // with m_showing set; otherwise the window runs modally.
    if (prepareOnly) {
        PrepareLetterEditor();
    } else {
        m_showing = false;
        if (const EditorTestDriver& driver = EditorTestDriverInUse()) {
            m_showing = true;
            PrepareLetterEditor();
            driver(*this);
            m_showing = false;
        } else {
            exec();
        }
    }
    // The progressive number is used up only when the letter was printed and used it.
    if (m_printed && LetterProgressiveUsed) ++LetterProgressive;
}

void TEditorMainForm::PrepareLetterEditor() {
    UpdateModified();
    UpdatePasteState();
    SetLetterFileFilters(false);
    // Three cases: a named file is loaded, an empty name with newDocument starts a blank letter,
    // and otherwise the user picks a file.
    if (!core::IsBlank(m_fileToOpen)) {
        if (!LoadLetterFile(m_fileToOpen)) {
            // Nothing of an earlier letter stands under the name of the one that could not be read: a save
            // would write it there.
            ClearLetterText();
            SetFileName(kUntitled);
            m_defaultExtension = "rtf";
            Editor->document()->setModified(false);
            UpdateModified();
            SyncControls();
        } else if (m_keyMode) {
            RefreshMergeKeyMenus();
        } else {
            // Outside key mode the keys are merged at once, and the merged letter is detached from
            // the file it came from.
            ReplaceMergeKeysNow();
            SetFileName(kUntitled);
            m_defaultExtension = "rtf";
        }
    } else if (m_newDocument) {
        NewLetter();
    } else {
        OpenLetterWithDialog(false);
    }
    RebuildMergeFieldKeyNames();
}

void TEditorMainForm::ClearLetterText() {
    // Clearing also empties both undo stacks and their labels, so undo cannot bring back the
    // previous letter.
    Editor->FProtectChanging = true;
    Editor->clear();
    Editor->document()->clearUndoRedoStacks();
    Editor->ForgetUndoKinds();
    Editor->FProtectChanging = false;
}

bool TEditorMainForm::LoadLetterFile(const std::string& fileName) {
    // The name is matched case-insensitively to a file that exists; the title still shows the name
    // as given.
    const std::string path = platform::FindPathCaseInsensitive(fileName);
    core::RtfDocument document;
    // A file that cannot be read (not there, a folder, a pipe, a file the user may not read) is told, and
    // the letter shown stays with its own name.
    if (const platform::FileResult read = core::LoadRtfFile(path, document); !read) {
        core::ReportFileFailure(read, "Impossibile aprire la lettera");
        return false;
    }
    Editor->FProtectChanging = true;
    // After the conversion, the undo stacks and their labels are emptied, so the loaded text
    // cannot be undone away.
    core::RtfToTextDocument(document, Editor->document());
    Editor->document()->clearUndoRedoStacks();
    Editor->ForgetUndoKinds();
    Editor->FProtectChanging = false;
    SetFileName(fileName);
    FocusEditor();
    // The letter counts as unchanged just after loading, so closing it asks nothing.
    Editor->document()->setModified(false);
    UpdateModified();
    UpdateUndoCaptions();
    SyncControls();
    return true;
}

void TEditorMainForm::NewLetter() {
    // A refused or cancelled save leaves the current letter untouched.
    if (!ConfirmLetterSave()) return;
    SetFileName(kUntitled);
    ClearLetterText();
    Editor->document()->setModified(false);
    Editor->setReadOnly(false);
    // A fresh format with only the default font, so typing does not inherit the cleared letter's
    // format, such as protection.
    QTextCharFormat f;
    f.setFont(Editor->document()->defaultFont());
    Editor->setCurrentCharFormat(f);
    UpdateModified();
    UpdateUndoCaptions();
    SyncControls();
}

void TEditorMainForm::SetLetterFileFilters(bool templatesFirst) {
    const LetterFilters f = LetterFileFilters(templatesFirst);
    m_filter = f.filter;
    m_defaultExtension = f.defaultExtension;
}

bool TEditorMainForm::OpenLetterWithDialog(bool templatesFirst) {
    SetLetterFileFilters(templatesFirst);
    // The dialog opens in the server folder, with text files offered next to the letter filters.
    const std::string chosen = core::RunFileDialog(false, "Apri", core::AddTrailingBackslash(core::GetServerFolder()),
                                                   m_filter + "|Files di Testo (*.TXT)|*.TXT");
    if (chosen.empty() || !LoadLetterFile(chosen)) return false;
    // The new letter's questions are collected afresh, with no answers left from before.
    for (int n = 1; n <= kQuestionCount; ++n) QuestionAnswers[size_t(n)].clear();
    DocumentMergeText text(Editor->document());
    CollectQuestionKeys(text);
    RefreshQuestionItems();
    return true;
}

bool TEditorMainForm::ConfirmTemplateWrite(const std::string& fileName, bool asTemplate) const {
    // No question when saving as a template, when the letter is a new template, or when the name
    // does not end in a template extension; otherwise the answer defaults to no.
    if (asTemplate || m_newTemplate) return true;
    if (!IsTemplateExtension(core::GetFileExtension(fileName))) return true;
    return core::AskYesNoDefaultNo("Confermi scrittura Modello");
}

bool TEditorMainForm::WriteLetter(const std::string& fileName, bool selectionOnly) {
    core::RtfDocument document;
    if (selectionOnly) {
        // A scratch document with the editor's default font takes the selection, so only that part
        // is converted.
        QTextDocument part;
        part.setDefaultFont(Editor->document()->defaultFont());
        QTextCursor(&part).insertFragment(Editor->textCursor().selection());
        CopyImageResources(Editor->document(), &part);
        document = core::TextDocumentToRtf(&part);
    } else {
        document = core::TextDocumentToRtf(Editor->document());
    }
    if (const platform::FileResult saved = core::SaveRtfFile(platform::FindPathCaseInsensitive(fileName), document);
        !saved) {
        core::ReportFileFailure(saved, "Lettera non salvata");
        return false;
    }
    return true;
}

// A letter with no file, or a new template, needs a name and goes through Save As, with the
// template filters for a template.
bool TEditorMainForm::SaveLetter() {
    if (FFileName == kUntitled || m_newTemplate) {
        if (m_newTemplate) SetLetterFileFilters(true);
        return SaveLetterAs(false);
    }
    const std::string name = core::AddDefaultExtension(FFileName, m_defaultExtension);
    if (!ConfirmTemplateWrite(name, false) || !WriteLetter(name, false)) return false;
    // The modified flag is cleared only after a confirmed, successful write.
    Editor->document()->setModified(false);
    UpdateModified();
    return true;
}

bool TEditorMainForm::SaveLetterAs(bool asTemplate) {
    if (asTemplate) SetLetterFileFilters(true);
    const std::string proposed =
        FFileName == kUntitled ? core::AddTrailingBackslash(core::GetServerFolder()) : FFileName;
    // A new template takes the templates' extension in place of its own; any other name gets the default
    // one when it has none.
    const std::string name =
        core::AskFileNameToWrite("Salva con Nome", proposed, m_filter, m_defaultExtension,
                                 m_newTemplate ? core::SavedExtension::Replaced : core::SavedExtension::AddedIfNone);
    if (name.empty() || !ConfirmTemplateWrite(name, asTemplate)) return false;
    if (!WriteLetter(name, false)) return false;
    SetFileName(name);
    // After the first save a new template is an ordinary file, so later saves write straight to
    // it.
    m_newTemplate = false;
    Editor->document()->setModified(false);
    UpdateModified();
    return true;
}

bool TEditorMainForm::SaveSelection() {
    // With nothing selected nothing is asked. The letter's name and modified flag never change
    // here.
    if (!Editor->textCursor().hasSelection()) return false;
    const std::string name =
        core::AskFileNameToWrite("Salva Selezionato", core::AddTrailingBackslash(core::GetServerFolder()), m_filter,
                                 m_defaultExtension, core::SavedExtension::AddedIfNone);
    return !name.empty() && WriteLetter(name, true);
}

bool TEditorMainForm::ReplaceMergeKeysNow() {
    // What the merge itself writes is no change of the user's: a letter just merged closes without a
    // question, one the user changed before or after the merge asks.
    QTextDocument* document = Editor->document();
    const bool modifiedBefore = document->isModified();
    // Clearing the flag first lets isModified afterwards tell whether the merge replaced any key.
    document->setModified(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    DocumentMergeText text(Editor->document());
    QTextCursor block(Editor->document());
    // The edit block makes the whole merge a single undo step, and it is closed whether or not the
    // merge completes.
    block.beginEditBlock();
    const bool merged = ReplaceMergeKeys(text, [] {
        // The questions window is a window of its own: no hourglass over it.
        QApplication::restoreOverrideCursor();
        const bool answered = AskQuestionAnswers();
        QApplication::setOverrideCursor(Qt::WaitCursor);
        return answered;
    });
    block.endEditBlock();
    QApplication::restoreOverrideCursor();
    const bool keysReplaced = document->isModified();
    // The user's own modified state comes back, whatever the merge wrote.
    document->setModified(modifiedBefore);
    if (!merged) return false;
    m_keyMode = false;
    SetKeyInsertion(false);
    // A merged letter never goes back over the file it was merged from: a template of any binder, or any
    // file whose keys were replaced.
    if (keysReplaced || IsTemplateExtension(core::GetFileExtension(FFileName)) ||
        IsTemplateExtension(m_defaultExtension)) {
        SetFileName(kUntitled);
        m_defaultExtension = "rtf";
    }
    SyncControls();
    return true;
}

// Collects the current letter's questions and asks their answers; the answer is not used here.
void TEditorMainForm::ShowQuestions() {
    DocumentMergeText text(Editor->document());
    CollectQuestionKeys(text);
    AskQuestionAnswers();
}

bool TEditorMainForm::ConfirmLetterSave() {
    // Templates and merged letters alike: what the user changed is never dropped without a question.
    if (!Editor->document()->isModified()) return true;
    const std::string question = FFileName == kUntitled || m_newTemplate
                                     ? std::string("Salvare le modifiche")
                                     : "Salvare le modifiche di " + FFileName + "?";
    // Yes returns the save's result, so a cancelled or failed save keeps the letter; No drops the
    // changes; anything else cancels.
    switch (core::AskDialog("", question, false, true)) {
    case core::AnswerYes: return SaveLetter();
    case core::AnswerNo: return true;
    default: return false;
    }
}

void TEditorMainForm::DropFile(const std::string& fileName) {
    // The window comes to the front before any save question about the letter shown.
    raise();
    activateWindow();
    if (!ConfirmLetterSave()) return;
    (void)LoadLetterFile(fileName);  // a file that cannot be read is told, and the letter shown stays
}

std::string TEditorMainForm::PlainText() const {
    // Hidden text stays out of the body of an e-mail, as it stays out of sight.
    QString text;
    for (QTextBlock b = Editor->document()->begin(); b.isValid(); b = b.next()) {
        // Blocks are joined with '\n', with none before the first.
        if (b != Editor->document()->begin()) text += '\n';
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (!f.isValid() || f.charFormat().boolProperty(core::kHiddenTextProperty)) continue;
            text += f.text();
        }
    }
    // Line separators from soft breaks become newlines, and object replacement characters, which
    // stand for images, are dropped.
    text.replace(QChar(0x2028), '\n');
    text.remove(QChar(0xFFFC));
    return platform::FromQt(text);
}

// ------------------------------------------------------------------------------------------ entry routines

void OpenLetterEditor(const std::string& file, bool newDocument, bool keyMode, bool prepareOnly) {
    // Every entry goes to the one form returned by EditorMainForm().
    EditorMainForm()->OpenLetter(file, newDocument, keyMode, prepareOnly);
}

std::string LetterPlainText() { return EditorMainForm()->PlainText(); }

}  // namespace admin
