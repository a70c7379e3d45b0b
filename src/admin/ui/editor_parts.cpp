// The pieces of the letter editor: the editing surface with its protected text, links and undo kinds,
// the ruler, the colour swatches, the paragraph dialog and the find and replace dialogs.
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "admin/ui/tform_editor.h"
#include "core/ui/radio_group.h"
#include "core/ui/rich_text.h"
#include "core/ui/window_kit.h"
#include "platform/cp1252.h"
#include "platform/shell.h"

namespace admin {

namespace {

// Checks the character at position, not the one before it: a cursor reports the format of the
// character to its left, so it is placed one step further on. characterCount() counts the final
// paragraph separator, so for a document holding "ab" (count 3) only positions 0 and 1 are read,
// and 2, like any negative position, gives false.
bool IsProtectedAt(const QTextDocument* document, int position) {
    if (position < 0 || position >= document->characterCount() - 1) return false;
    QTextCursor c(const_cast<QTextDocument*>(document));
    c.setPosition(position + 1);
    return c.charFormat().boolProperty(core::kProtectedTextProperty);
}

// Walks the fragments of every block that reaches into [from, to) and returns true at the first
// protected fragment that overlaps it. A fragment ending exactly at from, or starting exactly at
// to, only touches the range and is skipped.
bool AnyProtected(const QTextDocument* document, int from, int to) {
    for (QTextBlock b = document->findBlock(from); b.isValid() && b.position() < to; b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (!f.isValid() || f.position() + f.length() <= from || f.position() >= to) continue;
            if (f.charFormat().boolProperty(core::kProtectedTextProperty)) return true;
        }
    }
    return false;
}

// The test LinkAt applies to a bare word, so that only words with these prefixes, in any letter
// case, are treated as links.
bool IsLinkStart(const QString& word) {
    return word.startsWith("http://", Qt::CaseInsensitive) || word.startsWith("https://", Qt::CaseInsensitive) ||
           word.startsWith("mailto:", Qt::CaseInsensitive) || word.startsWith("www.", Qt::CaseInsensitive);
}

// A 9 by 7 gray triangle with a black outline, matching the 9 by 7 marker labels of the ruler.
// Pointing down, its tip is at the bottom for the first-line marker; pointing up, its tip is at
// the top for the lower markers.
QPixmap MarkerPixmap(bool pointingDown) {
    QPixmap p(9, 7);
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.setBrush(Qt::gray);
    painter.setPen(Qt::black);
    const QPolygon down({QPoint(0, 0), QPoint(8, 0), QPoint(4, 6)});
    const QPolygon up({QPoint(4, 0), QPoint(8, 6), QPoint(0, 6)});
    painter.drawPolygon(pointingDown ? down : up);
    return p;
}

// The wide range also lets indents go negative; the paragraph dialog raises the minimum to 0 for
// the spacing edits.
QSpinBox* MakeSpin(QWidget* parent, const char* name, int step) {
    auto* s = new QSpinBox(parent);
    s->setObjectName(name);
    s->setRange(-2000, 2000);
    s->setSingleStep(step);
    return s;
}

// Labelled spin edits, one a row, in a frame.
void AddSpinRows(QGroupBox* frame, std::initializer_list<std::pair<const char*, QSpinBox*>> rows) {
    // The grid is installed on the frame itself, label in column 0 and edit in column 1; row
    // advances only after the edit is placed, so each pair shares a row.
    auto* grid = new QGridLayout(frame);
    int row = 0;
    for (const auto& [label, spin] : rows) {
        grid->addWidget(new QLabel(label, frame), row, 0);
        grid->addWidget(spin, row++, 1);
    }
}

}  // namespace

// ------------------------------------------------------------------------------------------ LetterEdit

LetterEdit::LetterEdit(TEditorMainForm* owner) : QTextEdit(owner), m_owner(owner) {
    setObjectName("Editor");
    setAcceptRichText(true);
    setTabChangesFocus(false);
    QFont font("Arial");
    font.setPointSize(8);
    document()->setDefaultFont(font);
    document()->setDocumentMargin(6);
    // Keeps m_undoKinds exactly as long as the undo stack, so each entry labels one undo step. A
    // new command discards the redo steps, and the resize drops their labels too. For example,
    // with 3 undo steps and 2 undone steps stored (size 5), the next command gives 4 steps: the
    // size becomes 4 and index 3 takes m_pendingKind. That kind is empty unless a checked action
    // set it.
    connect(document(), &QTextDocument::undoCommandAdded, this, [this] {
        const int steps = document()->availableUndoSteps();
        m_undoKinds.resize(size_t(std::max(0, steps)));
        if (steps > 0) m_undoKinds[size_t(steps - 1)] = m_pendingKind;
    });
}

// The step that undo would revert is the top of the stack, index steps - 1. An empty kind comes
// back when there are no steps or when the labels were forgotten while steps remain.
std::string LetterEdit::UndoKind() const {
    const int steps = document()->availableUndoSteps();
    return steps > 0 && size_t(steps) <= m_undoKinds.size() ? m_undoKinds[size_t(steps - 1)] : std::string();
}

// Undone steps keep their labels past the undo count, so the next step to redo sits at index
// steps. With 5 commands and 2 of them undone, steps is 3 and index 3 is read.
std::string LetterEdit::RedoKind() const {
    const int steps = document()->availableUndoSteps();
    return steps >= 0 && size_t(steps) < m_undoKinds.size() && document()->isRedoAvailable() ? m_undoKinds[size_t(steps)]
                                                                                              : std::string();
}

// Callers pair this with clearUndoRedoStacks, so labels and stack restart together.
void LetterEdit::ForgetUndoKinds() { m_undoKinds.clear(); }

bool LetterEdit::MayChange(int from, int to) const {
    // While FProtectChanging is set, the program's own rewrites pass every check.
    if (FProtectChanging) return true;
    // An insertion point is refused only inside a protected run, where the characters on both
    // sides are protected. With protected text at positions 10 to 12, inserting at 11 checks 10
    // and 11 and is refused; inserting at 13 checks 12 and 13, and 13 is free, so it is allowed.
    if (from == to) return !(IsProtectedAt(document(), from - 1) && IsProtectedAt(document(), from));
    // A range is refused if any protected character overlaps it; min and max accept a selection
    // made in either direction.
    return !AnyProtected(document(), std::min(from, to), std::max(from, to));
}

bool LetterEdit::MayChangeSelection(bool deletingBackward, bool deletingForward) const {
    // A copy of the cursor, so the editor's own cursor and selection never move during the check.
    QTextCursor c = textCursor();
    if (!c.hasSelection()) {
        // Without a selection, Backspace and Delete are tested against the one character they
        // would remove, by stretching the copy one step in that direction.
        if (deletingBackward) c.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor);
        if (deletingForward) c.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
    }
    return MayChange(c.selectionStart(), c.selectionEnd());
}

// Cut removes text, so a protected selection is refused with a beep. The label is set only around
// cut(), so the undo step that cut() adds is named "taglia" and later commands get no name from
// it.
void LetterEdit::CutChecked() {
    if (!textCursor().hasSelection()) return;
    if (!MayChangeSelection(false, false)) {
        QApplication::beep();
        return;
    }
    m_pendingKind = "taglia";
    cut();
    m_pendingKind.clear();
}

// No check here: paste() goes through the overridden insertFromMimeData, which refuses protected
// places.
void LetterEdit::PasteChecked() {
    m_pendingKind = "incolla";
    paste();
    m_pendingKind.clear();
}

// Goes through the same overridden insertFromMimeData, so the check and the "incolla" label both
// apply.
void LetterEdit::InsertChecked(const QMimeData* source) {
    m_pendingKind = "incolla";
    insertFromMimeData(source);
    m_pendingKind.clear();
}

void LetterEdit::keyPressEvent(QKeyEvent* event) {
    // Shortcuts for cut and paste are routed through the checked versions instead of the base
    // class.
    if (event->matches(QKeySequence::Cut)) {
        CutChecked();
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        PasteChecked();
        return;
    }
    const bool backward = event->key() == Qt::Key_Backspace || event->matches(QKeySequence::DeleteStartOfWord);
    const bool forward = event->key() == Qt::Key_Delete || event->matches(QKeySequence::DeleteEndOfWord);
    const QString typed = event->text();
    // Typing means a printable character, Enter ("\r") or Tab, without Ctrl or Alt. Arrows and
    // other shortcuts reach the base class unchecked and unlabelled.
    const bool typing = !backward && !forward && !typed.isEmpty() &&
                        (typed.at(0).isPrint() || typed == "\r" || typed == "\t") &&
                        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (backward || forward || typing) {
        if (!MayChangeSelection(backward, forward)) {
            QApplication::beep();
            return;
        }
        if (typing && !FProtectChanging && currentCharFormat().boolProperty(core::kProtectedTextProperty)) {
            // New text typed beside protected text is the user's own: it is not protected.
            QTextCharFormat f = currentCharFormat();
            f.clearProperty(core::kProtectedTextProperty);
            setCurrentCharFormat(f);
        }
        // Labels the undo step that the base class adds while handling this key; it is cleared
        // again once the key is handled.
        m_pendingKind = typing ? "digitazione" : "cancellazione";
    }
    QTextEdit::keyPressEvent(event);
    m_pendingKind.clear();
}

void LetterEdit::insertFromMimeData(const QMimeData* source) {
    // With no deletion flag an empty selection becomes an insertion point, so a paste is refused
    // only inside protected text or over a protected selection.
    if (!MayChangeSelection(false, false)) {
        QApplication::beep();
        return;
    }
    // Keeps a label already set by a caller, such as "drag and drop", and otherwise names the step
    // as a paste. Callers clear it afterwards.
    if (m_pendingKind.empty()) m_pendingKind = "incolla";
    QTextEdit::insertFromMimeData(source);
}

void LetterEdit::dragEnterEvent(QDragEnterEvent* event) {
    // Any drag carrying URLs is accepted here; dropEvent decides whether it opens a file or falls
    // back to a text drop.
    if (event->mimeData()->hasUrls()) {
        event->acceptProposedAction();
        return;
    }
    QTextEdit::dragEnterEvent(event);
}

void LetterEdit::dropEvent(QDropEvent* event) {
    if (event->mimeData()->hasUrls()) {
        const QList<QUrl> urls = event->mimeData()->urls();
        // Only the first URL counts, and only when it is a local file; a remote URL falls through
        // to the ordinary text drop below.
        if (!urls.isEmpty() && urls.first().isLocalFile()) {
            event->acceptProposedAction();
            // ChosenPath may give back an empty path; then nothing is loaded, yet the drop is
            // still accepted and ends here.
            if (const std::string file = core::ChosenPath(urls.first().toLocalFile()); !file.empty())
                m_owner->DropFile(file);
            return;
        }
    }
    // The document position under the drop point, where the dragged text would land.
    const int at = cursorForPosition(event->position().toPoint()).position();
    // Refuses a drop into protected text. A drag from this editor moves its selection and deletes
    // it from the source, so a protected source selection is refused too.
    if (!MayChange(at, at) || (event->source() == this && !MayChangeSelection(false, false))) {
        event->ignore();
        return;
    }
    m_pendingKind = "drag and drop";
    QTextEdit::dropEvent(event);
    m_pendingKind.clear();
}

void LetterEdit::mousePressEvent(QMouseEvent* event) {
    // Remembers where the press happened, so that the release can tell a click from a drag.
    m_pressPosition = event->position().toPoint();
    QTextEdit::mousePressEvent(event);
}

QString LetterEdit::LinkAt(int position) const {
    QTextCursor c(const_cast<QTextDocument*>(document()));
    // The clamp keeps any position passed in within the document, up to the final separator.
    c.setPosition(std::clamp(position, 0, document()->characterCount() - 1));
    // An anchor format with a target wins; only plain text falls back to the word search below.
    if (c.charFormat().isAnchor() && !c.charFormat().anchorHref().isEmpty()) return c.charFormat().anchorHref();
    const QTextBlock block = c.block();
    const QString text = block.text();
    const int at = c.position() - block.position();
    // Grows from the clicked offset to the nearest whitespace on each side of the block's text.
    int start = at, end = at;
    while (start > 0 && !text.at(start - 1).isSpace()) --start;
    while (end < text.size() && !text.at(end).isSpace()) ++end;
    // Surrounding punctuation is trimmed: trailing closers and stops first, then leading openers
    // and quotes. For example "(abc)." becomes "abc", which has no link prefix, so the result is
    // empty.
    QString word = text.mid(start, end - start);
    while (!word.isEmpty() && QString(".,;:)]>\"'").contains(word.back())) word.chop(1);
    while (!word.isEmpty() && QString("(<[\"'").contains(word.front())) word.remove(0, 1);
    return IsLinkStart(word) ? word : QString();
}

void LetterEdit::mouseReleaseEvent(QMouseEvent* event) {
    // The base class runs first, so the selection already reflects this click when it is tested.
    QTextEdit::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || textCursor().hasSelection()) return;
    // A press and release further apart than the drag distance count as a drag or a selection, not
    // a click on a link.
    if ((event->position().toPoint() - m_pressPosition).manhattanLength() > QApplication::startDragDistance()) return;
    QString link = LinkAt(cursorForPosition(event->position().toPoint()).position());
    if (link.isEmpty()) return;
    if (link.startsWith("www.", Qt::CaseInsensitive)) link = "https://" + link;
    // Only web and mail links leave the letter: a "file:" or any other scheme is never opened.
    const std::string target = platform::FromQt(link);
    if (platform::IsAllowedLink(target)) core::OpenWithShell(target);
}

// The owner's edit menu replaces the standard QTextEdit context menu.
void LetterEdit::contextMenuEvent(QContextMenuEvent* event) { m_owner->EditPopupMenu->exec(event->globalPos()); }

// ------------------------------------------------------------------------------------------ LetterRuler

LetterRuler::LetterRuler(TEditorMainForm* owner) : QFrame(owner), m_owner(owner) {
    setObjectName("Ruler");
    setFixedHeight(26);
    setFrameShape(QFrame::StyledPanel);
    RulerLine = new QFrame(this);
    RulerLine->setObjectName("RulerLine");
    RulerLine->setFrameShape(QFrame::HLine);
    // Each marker filters its own mouse events through this ruler; that is how dragging works.
    auto makeMarker = [this](const char* name, bool down) {
        auto* m = new QLabel(this);
        m->setObjectName(name);
        m->setPixmap(MarkerPixmap(down));
        m->setFixedSize(9, 7);
        m->setCursor(Qt::SizeHorCursor);
        m->installEventFilter(this);
        return m;
    };
    FirstInd = makeMarker("FirstInd", true);
    LeftInd = makeMarker("LeftInd", false);
    RightInd = makeMarker("RightInd", false);
    // The first-line marker sits above the line and the two others below it. Only x changes later,
    // through ShowIndents and dragging.
    FirstInd->move(0, 2);
    LeftInd->move(0, 17);
    RightInd->move(0, 17);
}

// The ruler x at which text starts: the viewport's left edge mapped into ruler coordinates, plus
// the document margin, minus the horizontal scroll. With the viewport at ruler x 2, margin 6 and
// no scroll, the result is 8.
int LetterRuler::TextLeft() const {
    const QWidget* viewport = m_owner->Editor->viewport();
    return mapFromGlobal(viewport->mapToGlobal(QPoint(0, 0))).x() +
           static_cast<int>(m_owner->Editor->document()->documentMargin()) -
           m_owner->Editor->horizontalScrollBar()->value();
}

// The ruler x at which text ends: the viewport's right edge less the margin. Scrolling is not
// taken into account here.
int LetterRuler::TextRight() const {
    const QWidget* viewport = m_owner->Editor->viewport();
    return mapFromGlobal(viewport->mapToGlobal(QPoint(viewport->width(), 0))).x() -
           static_cast<int>(m_owner->Editor->document()->documentMargin());
}

// Indents are in points and become pixels through kPixelsPerPoint. Each marker's centre is placed
// on its position, hence the half width (4 for the 9-pixel markers).
void LetterRuler::ShowIndents(int first, int left, int right) {
    const int half = FirstInd->width() / 2;
    FirstInd->move(TextLeft() + static_cast<int>(first * kPixelsPerPoint) - half, FirstInd->y());
    // The left indent counts from the first-line indent, so the marker goes to first + left. With
    // first 10 and left -5 it stands at 5 points.
    LeftInd->move(TextLeft() + static_cast<int>((first + left) * kPixelsPerPoint) - half, LeftInd->y());
    RightInd->move(TextRight() - static_cast<int>(right * kPixelsPerPoint) - half, RightInd->y());
    // The line leaves the same gap on the right as TextLeft on the left; a negative width is
    // clamped to 0.
    RulerLine->setGeometry(TextLeft(), height() / 2, std::max(0, width() - 2 * TextLeft()), 1);
}

void LetterRuler::StartDrag(QLabel* marker, int x) {
    FDragging = marker;
    FDragOfs = marker->width() / 2;
    // The dotted guide line lives in the editor's viewport so it crosses the text. It is created
    // on the first drag and reused afterwards.
    if (!m_dragLine) {
        m_dragLine = new QFrame(m_owner->Editor->viewport());
        m_dragLine->setObjectName("RulerDragLine");
        m_dragLine->setFrameShape(QFrame::VLine);
        m_dragLine->setFrameShadow(QFrame::Plain);
        m_dragLine->setStyleSheet("border-left: 1px dotted palette(window-text);");
    }
    FLineVisible = true;
    m_dragLine->show();
    DragTo(x);
}

// Ignored unless a drag is under way. The marker's centre follows x, held inside the ruler.
void LetterRuler::DragTo(int x) {
    if (!FDragging) return;
    const int centre = std::clamp(x, 0, width() - 1);
    FDragging->move(centre - FDragOfs, FDragging->y());
    if (m_dragLine) {
        // The ruler x goes through global coordinates into the viewport, so the guide lines up
        // under the marker.
        const int lineX = m_owner->Editor->viewport()->mapFromGlobal(mapToGlobal(QPoint(centre, 0))).x();
        m_dragLine->setGeometry(lineX, 0, 1, m_owner->Editor->viewport()->height());
    }
}

void LetterRuler::EndDrag() {
    QLabel* dragged = FDragging;
    if (!dragged) return;
    // The drag state is cleared before the new indents are applied, so further mouse moves no
    // longer move the marker.
    FDragging = nullptr;
    FLineVisible = false;
    if (m_dragLine) m_dragLine->hide();
    const int half = FirstInd->width() / 2;
    // Marker centres are turned back into pixel distances: first and left from the text's left
    // edge, right from its right edge.
    const double firstPx = FirstInd->x() + half - TextLeft();
    const double leftPx = LeftInd->x() + half - TextLeft();
    const double rightPx = TextRight() - (RightInd->x() + half);
    // Each marker sets its own indent; the first line's marker moves the other lines' start with it,
    // which is measured from the first line.
    LetterParagraph p = m_owner->CurrentParagraph();
    // Points are truncated toward zero and a first-line indent never goes below 0.
    if (dragged == FirstInd) p.firstIndent = std::max(0, static_cast<int>(std::trunc(firstPx / kPixelsPerPoint)));
    if (dragged == FirstInd || dragged == LeftInd) {
        // The other lines may start left of the first one, never left of the margin.
        p.leftIndent =
            std::max(-p.firstIndent, static_cast<int>(std::trunc(leftPx / kPixelsPerPoint)) - p.firstIndent);
    }
    if (dragged == RightInd) p.rightIndent = std::max(0, static_cast<int>(std::trunc(rightPx / kPixelsPerPoint)));
    // The new indents go to the owner, which applies them to the paragraph and then syncs its
    // controls.
    m_owner->ApplyParagraph(p);
    m_owner->SyncControls();
}

bool LetterRuler::eventFilter(QObject* watched, QEvent* event) {
    auto* marker = qobject_cast<QLabel*>(watched);
    // Only the three markers are handled; every other watched object and event goes to the base
    // class.
    if (marker && (marker == FirstInd || marker == LeftInd || marker == RightInd)) {
        if (event->type() == QEvent::MouseButtonPress) {
            const auto* e = static_cast<QMouseEvent*>(event);
            // The press point is mapped from the marker into ruler coordinates, the same space
            // that DragTo and EndDrag use.
            StartDrag(marker, marker->mapTo(this, e->position().toPoint()).x());
            // Returning true consumes the event, so the label itself never sees the press, move or
            // release.
            return true;
        }
        if (event->type() == QEvent::MouseMove && FDragging) {
            const auto* e = static_cast<QMouseEvent*>(event);
            DragTo(marker->mapTo(this, e->position().toPoint()).x());
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease && FDragging) {
            EndDrag();
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void LetterRuler::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    // A tick at every default tab stop (half an inch).
    const int left = TextLeft();
    // At most 100 ticks, 48 pixels apart from the text's left edge, stopping at the ruler's right
    // end. Each tick is 7 pixels tall and centred on the ruler line.
    for (int i = 1; i <= 100; ++i) {
        const int x = left + i * 48;
        if (x >= width()) break;
        painter.drawLine(x, height() / 2 - 3, x, height() / 2 + 3);
    }
}

// ------------------------------------------------------------------------------------------ colour swatches

void TJvXPColorMenuItemPainter::Paint(QPainter& painter, const QRect& itemRect, const QColor& color) {
    // A 12 by 13 rectangle filled with the window text colour, then the same rectangle inset by 1
    // pixel filled with the swatch colour, which leaves a 1-pixel frame.
    const QRect swatch(itemRect.left() + 5, itemRect.top() + 6, 12, 13);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QApplication::palette().color(QPalette::WindowText));
    painter.drawRect(swatch);
    painter.setBrush(color);
    painter.drawRect(swatch.adjusted(1, 1, -1, -1));
}

QIcon TJvXPColorMenuItemPainter::SwatchIcon(const QColor& color) {
    // A transparent 22 by 24 pixmap, so the swatch is drawn at the same offsets as in a menu item
    // of that size.
    QPixmap pixmap(22, 24);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    Paint(painter, QRect(0, 0, 22, 24), color);
    return QIcon(pixmap);
}

// ------------------------------------------------------------------------------------------ paragraph dialog

TParagraphFormatForm::TParagraphFormatForm(QWidget* parent)
    : core::WindowDialog(parent, core::WindowFrame().NoColours().HelpPage("utilita\\editor_lettere.html")) {
    setObjectName("TParagraphFormatForm");
    setWindowTitle("Paragrafo");
    auto* main = new QVBoxLayout(this);
    auto* indents = core::MakeGroup(this, "IndentBox", " Rientri ");
    LeftIndent = MakeSpin(indents, "LeftIndent", 1);
    RightIndent = MakeSpin(indents, "RightIndent", 1);
    FirstIndent = MakeSpin(indents, "FirstIndent", 1);
    AddSpinRows(indents, {{"&Sinistra: ", LeftIndent}, {"&Destra: ", RightIndent}, {"Spazio &Iniziale: ", FirstIndent}});
    main->addWidget(indents);
    Alignment = new core::RadioGroup(" Alineamento ", this);
    Alignment->setObjectName("Alignment");
    // The order of the items gives the alignment index, 0 to 2, that EditParagraphFormat reads and
    // writes.
    Alignment->SetItems({"a sinistra", "a destra", "centrale"});
    main->addWidget(Alignment);
    auto* spacing = core::MakeGroup(this, "SpacingBox", " Spaziatura  ");
    SpacingBox = spacing;
    SpaceBefore = MakeSpin(spacing, "SpaceBefore", 1);
    SpaceAfter = MakeSpin(spacing, "SpaceAfter", 1);
    // Line spacing moves in steps of 5; all three spacing edits start at 0 instead of the indents'
    // -2000.
    LineSpacing = MakeSpin(spacing, "LineSpacing", 5);
    for (QSpinBox* s : {SpaceBefore, SpaceAfter, LineSpacing}) s->setMinimum(0);
    AddSpinRows(spacing, {{"&Prima: ", SpaceBefore}, {"D&opo: ", SpaceAfter}, {"&Riga: ", LineSpacing}});
    main->addWidget(spacing);
    auto* buttons = new QHBoxLayout;
    ButtonOk = core::MakeButton(this, "ButtonOk", "OK");
    ButtonAnnulla = core::MakeButton(this, "ButtonAnnulla", "Annulla");
    buttons->addStretch(1);
    buttons->addWidget(ButtonOk);
    buttons->addWidget(ButtonAnnulla);
    main->addLayout(buttons);
    // OK and Annulla end the dialog through accept and reject, which EditParagraphFormat reads
    // from exec().
    connect(ButtonOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonAnnulla, &QPushButton::clicked, this, &QDialog::reject);
}

// Fills the dialog from paragraph, runs it modally and writes the values back only on OK. A cancel
// returns false and leaves paragraph as it was.
bool EditParagraphFormat(LetterParagraph& paragraph, QWidget* parent) {
    TParagraphFormatForm dialog(parent);
    core::ApplyColorScheme(&dialog);
    dialog.LeftIndent->setValue(paragraph.leftIndent);
    dialog.RightIndent->setValue(paragraph.rightIndent);
    dialog.FirstIndent->setValue(paragraph.firstIndent);
    // An alignment above 2 has no radio button, so none is selected. It is kept unless the user
    // picks one.
    dialog.Alignment->SetItemIndex(paragraph.alignment <= 2 ? paragraph.alignment : -1);
    dialog.SpaceBefore->setValue(paragraph.spaceBefore);
    dialog.SpaceAfter->setValue(paragraph.spaceAfter);
    // A spin box clamps the value it is given, so a stored value outside its range comes back
    // clamped on OK; a negative space before becomes 0.
    dialog.LineSpacing->setValue(paragraph.lineSpacing);
    // When the frame is disabled, its values are still written back on OK, just as they were
    // loaded.
    dialog.SpacingBox->setEnabled(TEditorMainForm::kRichEditVersion >= 2);
    if (dialog.exec() != QDialog::Accepted) return false;
    paragraph.leftIndent = dialog.LeftIndent->value();
    paragraph.rightIndent = dialog.RightIndent->value();
    paragraph.firstIndent = dialog.FirstIndent->value();
    if (dialog.Alignment->ItemIndex() >= 0) paragraph.alignment = dialog.Alignment->ItemIndex();
    paragraph.spaceBefore = dialog.SpaceBefore->value();
    paragraph.spaceAfter = dialog.SpaceAfter->value();
    paragraph.lineSpacing = dialog.LineSpacing->value();
    return true;
}

// ------------------------------------------------------------------------------------------ find and replace

LetterFindDialog::LetterFindDialog(TEditorMainForm* owner, bool replace)
    : core::WindowDialog(owner, core::WindowFrame().NoColours().HelpPage("utilita\\editor_lettere.html")) {
    // Find and replace share one layout; the replace-only widgets are built and then hidden when
    // replace is false.
    setObjectName(replace ? "ReplaceDialog" : "FindDialog");
    setWindowTitle(replace ? "Sostituisci" : "Trova");
    auto* main = new QGridLayout(this);
    FindText = core::MakeEdit(this, "FindText");
    ReplaceText = core::MakeEdit(this, "ReplaceText");
    main->addWidget(new QLabel("Trova:", this), 0, 0);
    main->addWidget(FindText, 0, 1);
    auto* replaceLabel = new QLabel("Sostituisci con:", this);
    main->addWidget(replaceLabel, 1, 0);
    main->addWidget(ReplaceText, 1, 1);
    MatchCase = core::MakeCheck(this, "MatchCase", "Maiuscole/minuscole");
    WholeWord = core::MakeCheck(this, "WholeWord", "Solo parole intere");
    main->addWidget(MatchCase, 2, 0, 1, 2);
    main->addWidget(WholeWord, 3, 0, 1, 2);
    auto* buttons = new QVBoxLayout;
    FindNext = core::MakeButton(this, "FindNext", "Trova successivo");
    Replace = core::MakeButton(this, "Replace", "Sostituisci");
    ReplaceAll = core::MakeButton(this, "ReplaceAll", "Sostituisci tutto");
    Cancel = core::MakeButton(this, "Cancel", "Annulla");
    for (QPushButton* b : {FindNext, Replace, ReplaceAll, Cancel}) buttons->addWidget(b);
    buttons->addStretch(1);
    main->addLayout(buttons, 0, 2, 4, 1);
    replaceLabel->setVisible(replace);
    ReplaceText->setVisible(replace);
    Replace->setVisible(replace);
    ReplaceAll->setVisible(replace);
    // Enter in the dialog runs Trova successivo.
    FindNext->setDefault(true);

    connect(FindNext, &QPushButton::clicked, this, [this, owner] {
        owner->FindNextText(FindText->text(), MatchCase->isChecked(), WholeWord->isChecked(), true);
    });
    // The current selection is replaced only when, as a whole string, it equals the search text
    // under the case setting and is not protected. The whole-word setting plays no part in that
    // comparison. The next match is then sought, so a first click that has nothing selected only
    // finds.
    connect(Replace, &QPushButton::clicked, this, [this, owner] {
        QTextCursor c = owner->Editor->textCursor();
        const Qt::CaseSensitivity cs = MatchCase->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive;
        if (c.hasSelection() && c.selectedText().compare(FindText->text(), cs) == 0 &&
            owner->Editor->MayChange(c.selectionStart(), c.selectionEnd())) {
            c.insertText(ReplaceText->text());
        }
        owner->FindNextText(FindText->text(), MatchCase->isChecked(), WholeWord->isChecked(), true);
    });
    connect(ReplaceAll, &QPushButton::clicked, this, [this, owner] {
        owner->ReplaceAllText(FindText->text(), ReplaceText->text(), MatchCase->isChecked(), WholeWord->isChecked());
    });
    connect(Cancel, &QPushButton::clicked, this, &QDialog::close);
    // However the dialog ends, keyboard focus goes back to the editor.
    connect(this, &QDialog::finished, owner, [owner] { owner->FocusEditor(); });
}

}  // namespace admin
