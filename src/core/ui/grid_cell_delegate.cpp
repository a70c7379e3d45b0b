#include "core/ui/grid_cell_delegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCommonStyle>
#include <QCoreApplication>
#include <QHash>
#include <QFontMetrics>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTableWidget>
#include <QTextLayout>
#include <memory>
#include <utility>

#include "core/text_lists.h"
#include "core/typed_text.h"
#include "core/ui/window_kit.h"
#include "platform/cp1252.h"

namespace core {
namespace {

bool IsConfirmingKey(const QKeyEvent& key) {
    switch (key.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return true;
    default:
        return false;
    }
}

// The editor's view: editors live in the viewport of the view that opened them.
QAbstractItemView* ViewOfEditor(const QWidget* editor) {
    QWidget* viewport = editor->parentWidget();
    return viewport ? qobject_cast<QAbstractItemView*>(viewport->parentWidget()) : nullptr;
}

// The text reaches the cell (the window's reaction to the changed cell runs here, with Qt's own
// event filter taken off the editor), then the editor is closed: from here on no editor exists that
// a message window's event loop could close under Qt. An editor that held its window's keyboard hands it
// to the grid: Qt does so only while the window is active, and a message shown by the reaction leaves it
// inactive until the desktop gives it back, which would then find no widget to take the keys.
void CommitAndClose(QAbstractItemDelegate* delegate, QWidget* editor) {
    QPointer<QWidget> alive(editor);
    QPointer<QAbstractItemView> view(ViewOfEditor(editor));
    emit delegate->commitData(editor);
    if (!alive) return;
    const bool heldKeyboard = editor->window()->focusWidget() == editor;
    emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
    if (heldKeyboard && view && view->isVisible()) view->setFocus(Qt::OtherFocusReason);
}

// Qt opens the editor of a cell clicked while selected only once the double-click time has passed (to
// tell the click from the first half of a double click), and gives the keys typed meanwhile to the grid's
// keyboard search: the first letters a user typed after the click were lost. The program's grids open that
// editor on the click itself, as they open it when a cell becomes current; the second click of a double
// click then lands in the editor, which counts it as a double click on the cell.
class SelectedCellClickEditor : public QObject {
public:
    explicit SelectedCellClickEditor(QAbstractItemView* view) : QObject(view), m_view(view) {
        view->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (m_replaying || object != m_view->viewport()) return false;
        if (event->type() == QEvent::MouseButtonRelease)
            return OpenOnRelease(object, *static_cast<QMouseEvent*>(event));
        if (event->type() == QEvent::MouseButtonPress)
            m_pressed = ClickedSelectedCell(*static_cast<QMouseEvent*>(event));
        else if (event->type() == QEvent::MouseButtonDblClick)
            m_pressed = QPersistentModelIndex();
        return false;
    }

private:
    // The cell a plain left press lands on when it is the current, selected cell and has no editor open.
    QPersistentModelIndex ClickedSelectedCell(const QMouseEvent& press) const {
        if (press.button() != Qt::LeftButton || press.modifiers() != Qt::NoModifier) return {};
        const QModelIndex index = m_view->indexAt(press.position().toPoint());
        const QItemSelectionModel* selection = m_view->selectionModel();
        if (!index.isValid() || index != m_view->currentIndex() || !selection || !selection->isSelected(index) ||
            m_view->indexWidget(index))
            return {};
        return index;
    }

    // Qt handles the release (its clicked signal, the selection) without its delayed opening; the editor
    // opens right after, before any key typed since reaches the grid.
    bool OpenOnRelease(QObject* viewport, QMouseEvent& release) {
        const QPersistentModelIndex index = std::exchange(m_pressed, QPersistentModelIndex());
        const QAbstractItemView::EditTriggers triggers = m_view->editTriggers();
        if (!index.isValid() || release.button() != Qt::LeftButton ||
            !(triggers & QAbstractItemView::SelectedClicked) || m_view->indexAt(release.position().toPoint()) != index)
            return false;
        QPointer<QAbstractItemView> view(m_view);
        view->setEditTriggers(triggers & ~QAbstractItemView::SelectedClicked);
        m_replaying = true;
        QCoreApplication::sendEvent(viewport, &release);
        if (!view) return true;
        m_replaying = false;
        view->setEditTriggers(triggers);
        // Qt's edit refuses a cell that is not editable and any cell while an editor is open.
        if (index.isValid() && view->currentIndex() == index && !view->indexWidget(index)) view->edit(index);
        return true;
    }

    QAbstractItemView* m_view;
    QPersistentModelIndex m_pressed;
    bool m_replaying = false;
};

}  // namespace

bool GridCellDelegate::eventFilter(QObject* object, QEvent* event) {
    auto* editor = qobject_cast<QWidget*>(object);
    if (editor && event->type() == QEvent::MouseButtonDblClick) {
        // Grids open their editor as soon as a cell becomes current, so the second click of a double click
        // lands in the editor: it counts as a double click on the cell (the table of a column is offered),
        // after the typed text reached the cell and the editor closed.
        QAbstractItemView* view = ViewOfEditor(editor);
        if (!view || static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
            return QStyledItemDelegate::eventFilter(object, event);
        const QPersistentModelIndex index = view->currentIndex();
        QPointer<QAbstractItemView> guard(view);
        CommitAndClose(this, editor);
        if (guard && index.isValid()) emit guard->doubleClicked(index);
        return true;
    }
    if (!editor || event->type() != QEvent::KeyPress) return QStyledItemDelegate::eventFilter(object, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    QAbstractItemView* view = ViewOfEditor(editor);
    if (!view || !IsConfirmingKey(*key)) return QStyledItemDelegate::eventFilter(object, event);
    // A line edit whose validator refuses the text keeps the editor open, as Qt does.
    if (auto* line = qobject_cast<QLineEdit*>(editor); line && !line->hasAcceptableInput()) return true;
    QPointer<QAbstractItemView> guard(view);
    CommitAndClose(this, editor);
    if (!guard) return true;
    QKeyEvent again(key->type(), key->key(), key->modifiers(), key->text(), key->isAutoRepeat(),
                    ushort(key->count()));
    QCoreApplication::sendEvent(view, &again);
    return true;
}

void GridCellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
    const std::string reserved = ReservedCharacters(editor);
    if (auto* line = qobject_cast<QLineEdit*>(editor); line && TypedTextNeedsCheck(line->text(), reserved)) {
        std::string text, notice;
        const bool accepted =
            TypedTextForRecord(line->text(), FieldName(index), RefusedCharacters::RefuseText, text, notice, reserved);
        ShowWarningLater(notice);
        if (!accepted) return;
        line->setText(platform::ToQt(text));
    }
    m_lastEdited = index;
    m_textBefore = index.data(Qt::EditRole).toString();
    QStyledItemDelegate::setModelData(editor, model, index);
}

std::string GridCellDelegate::FieldName(const QModelIndex& index) const {
    // A table widget's model belongs to the widget.
    const auto* grid = index.model() ? qobject_cast<const QTableWidget*>(index.model()->parent()) : nullptr;
    if (grid && GridFixedRows(grid) > 0) return TrimBlanks(GridCell(grid, 0, index.column()));
    if (grid && GridFixedCols(grid) > 0) return TrimBlanks(GridCell(grid, index.row(), GridFixedCols(grid) - 1));
    return {};
}

QString GridCellDelegate::TextBeforeEdit(const QModelIndex& index) const {
    return index == m_lastEdited ? m_textBefore : index.data(Qt::EditRole).toString();
}

void GridCellDelegate::SetTextColour(QStyleOptionViewItem* option, const QColor& colour) const {
    // The palette's colour group in use is not part of its contents: the cell keeps its own.
    const QPalette::ColorGroup group = option->palette.currentColorGroup();
    const qint64 base = option->palette.cacheKey();
    for (const ColouredPalette& made : m_colouredPalettes) {
        if (made.base == base && made.text == colour) {
            option->palette = made.palette;
            option->palette.setCurrentColorGroup(group);
            return;
        }
    }
    option->palette.setColor(QPalette::Text, colour);
    // A grid paints a few colours; a palette changed since then leaves its palettes behind.
    if (m_colouredPalettes.size() >= 16) m_colouredPalettes.clear();
    m_colouredPalettes.push_back({base, colour, option->palette});
}

void GridCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    if (!m_quickPaint) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // What QStyledItemDelegate::paint does, with the quick way tried first.
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    if (PaintPlainTextCell(painter, cell)) return;
    const QWidget* widget = cell.widget;
    (widget ? widget->style() : QApplication::style())->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
}

namespace {

// A text as a cell shows it: laid out (cut short where the cell cannot show it whole), and where its
// drawing starts below the top of the cell's text area.
struct ShownText {
    std::shared_ptr<const QTextLayout> layout;
    qreal top;
};

// The texts of the cells painted this session, laid out, by font and by what decides the layout (the
// text, the text area's size, wrapping, alignment, the elide mode). Laying a text out (shaping its
// glyphs) is most of a cell's painting, a text cut short is laid out twice and cut in between, and
// lists show the same texts again screen after screen, opening after opening (payments, towns, dates;
// the same rows when a list is opened again), so each is laid out once and drawn from what was kept.
// A layout keeps its shaped glyphs (without them, drawing shapes the text again), a kilobyte and a half
// for a text of twenty letters: the texts of several hundred rows are kept before all are let go.
class ShownTexts {
public:
    struct Key {
        QString text;
        int width, height, wrap, alignment, elide;
        bool operator==(const Key& other) const {
            return width == other.width && height == other.height && wrap == other.wrap &&
                   alignment == other.alignment && elide == other.elide && text == other.text;
        }
    };
    using Texts = QHash<Key, ShownText>;

    // The texts kept in `font`. A font met after a few others (the user chose another) takes the place
    // of the one met longest ago.
    static Texts& Of(const QFont& font) {
        static std::vector<std::pair<QFont, std::unique_ptr<Texts>>> fonts;
        qsizetype count = 0;
        for (const auto& kept : fonts) count += kept.second->size();
        if (count >= kMaxKept)
            for (auto& kept : fonts) kept.second->clear();
        for (auto& [kept, texts] : fonts)
            if (kept == font && kept.resolveMask() == font.resolveMask()) return *texts;
        if (fonts.size() >= kMaxFonts) fonts.erase(fonts.begin());
        fonts.emplace_back(font, std::make_unique<Texts>());
        return *fonts.back().second;
    }

private:
    static constexpr qsizetype kMaxKept = 12000;
    static constexpr size_t kMaxFonts = 8;
};

size_t qHash(const ShownTexts::Key& key, size_t seed = 0) {
    return qHashMulti(seed, key.text, key.width, key.height, key.wrap, key.alignment, key.elide);
}

void LayOutLines(QTextLayout& layout, const QTextOption& textOption, int width) {
    layout.setTextOption(textOption);
    layout.beginLayout();
    qreal height = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
}

// The text laid out as the style lays it out to see what the cell can show: lines of the cell's width
// while the next one would still fit in its height. A text that fits on one line is drawn from this
// layout; any other is cut short line by line as the style cuts it and laid out again, as the style
// draws it.
ShownText LayOutShownText(const QStyleOptionViewItem& option, const QRect& textRect, const QTextOption& textOption) {
    const int width = textRect.width();
    auto layout = std::make_shared<QTextLayout>(option.text, option.font);
    layout->setCacheEnabled(true);
    layout->setTextOption(textOption);
    int lastVisible = -1;
    layout->beginLayout();
    qreal height = 0;
    for (int i = 0;; ++i) {
        QTextLine line = layout->createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        line.setPosition(QPointF(0, height));
        height += line.height();
        if (height + line.height() > textRect.height()) {
            lastVisible = layout->createLine().isValid() ? i : -1;
            break;
        }
    }
    layout->endLayout();
    const QRect placed = QStyle::alignedRect(Qt::LayoutDirectionAuto, option.displayAlignment,
                                             layout->boundingRect().size().toSize(), textRect);
    const int placedTop = placed.top() - textRect.top();
    const int lineCount = layout->lineCount();
    if (lineCount == 1 && lastVisible < 0 && layout->lineAt(0).naturalTextWidth() <= width &&
        layout->lineAt(0).height() + placed.top() > textRect.top()) {
        // Shown whole: the style lays the same text out the same way again to draw it.
        return {std::move(layout), qreal(placedTop)};
    }
    QString shown;
    height = 0;
    qreal linesAbove = 0;
    const QFontMetrics metrics(option.font);
    for (int i = 0; i < lineCount; ++i) {
        const QTextLine line = layout->lineAt(i);
        height += line.height();
        if (height + placed.top() <= textRect.top()) {  // above the cell's text area
            linesAbove += line.height();
            continue;
        }
        QString text = option.text.mid(line.textStart(), line.textLength());
        bool cutLast = lastVisible == i;
        const bool cut = line.naturalTextWidth() > width;
        // The last line the cell shows whole ends the text when less than half the next would show.
        if (!cut && i + 1 < lineCount &&
            static_cast<int>(height + layout->lineAt(i + 1).height() / 2) + placed.top() >
                textRect.height() + textRect.top())
            cutLast = true;
        if (cut || cutLast) {
            if (cutLast) text += QChar(0x2026);
            shown += metrics.elidedText(text, option.textElideMode, width);
            if (i < lineCount - 1 && !shown.endsWith(QChar::LineSeparator)) shown += QChar::LineSeparator;
        } else {
            shown += text;
        }
        if (height + placed.top() >= textRect.bottom() || (lastVisible >= 0 && lastVisible == i)) break;
    }
    auto shortened = std::make_shared<QTextLayout>(shown, option.font);
    shortened->setCacheEnabled(true);
    LayOutLines(*shortened, textOption, width);
    return {std::move(shortened), placedTop + linesAbove};
}

}  // namespace

bool PaintsAsCheckedStyle(const QWidget* widget) {
    // The steps followed are those of the Qt this runs on, checked pixel for pixel against it; another
    // version may place or cut texts otherwise.
    static const bool checkedQt = QByteArray(qVersion()).startsWith("6.4.");
    if (!checkedQt) return false;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    return qstrcmp(style->metaObject()->className(), "QFusionStyle") == 0;
}

bool PaintPlainTextCell(QPainter* painter, const QStyleOptionViewItem& option) {
    const QWidget* widget = option.widget;
    if (!PaintsAsCheckedStyle(widget)) return false;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    if (option.features & (QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration))
        return false;
    if (option.state & (QStyle::State_HasFocus | QStyle::State_Editing)) return false;
    if (option.direction != Qt::LeftToRight || !option.showDecorationSelected) return false;
    const Qt::Alignment horizontal = option.displayAlignment & Qt::AlignHorizontal_Mask;
    if ((option.displayAlignment & Qt::AlignVertical_Mask) != Qt::AlignVCenter ||
        (horizontal != Qt::AlignLeft && horizontal != Qt::AlignRight && horizontal != Qt::AlignHCenter))
        return false;
    // Line breaks, and the mark that separates the variants of a text cut short, are left to the style.
    for (const QChar c : option.text)
        if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() < 0xA0) || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            return false;
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect textRect = option.rect.adjusted(margin, 0, -margin, 0);
    const ShownText* shown = nullptr;
    if (!option.text.isEmpty()) {
        QTextOption textOption;
        textOption.setWrapMode(option.features & QStyleOptionViewItem::WrapText ? QTextOption::WordWrap
                                                                                 : QTextOption::ManualWrap);
        textOption.setTextDirection(option.direction);
        textOption.setAlignment(QStyle::visualAlignment(option.direction, option.displayAlignment));
        const ShownTexts::Key key{option.text,
                                  textRect.width(),
                                  textRect.height(),
                                  int(textOption.wrapMode()),
                                  int(option.displayAlignment),
                                  int(option.textElideMode)};
        ShownTexts::Texts& kept = ShownTexts::Of(option.font);
        auto known = kept.constFind(key);
        if (known == kept.constEnd()) known = kept.insert(key, LayOutShownText(option, textRect, textOption));
        shown = &*known;
    }
    painter->save();
    painter->setClipRect(option.rect);
    // The cell's panel as the style paints it: this style hands it to the common style, after working
    // out the colours of its frames and outlines for whatever it paints, which was a sixth of a cell.
    static_cast<const QCommonStyle*>(style)->QCommonStyle::drawPrimitive(QStyle::PE_PanelItemViewItem, &option,
                                                                         painter, widget);
    if (shown) {
        QPalette::ColorGroup group = option.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
        if (group == QPalette::Normal && !(option.state & QStyle::State_Active)) group = QPalette::Inactive;
        painter->setPen(option.palette.color(
            group, option.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
        shown->layout->draw(painter, QPointF(textRect.x(), textRect.top() + shown->top));
    }
    painter->restore();
    return true;
}

std::string TextBeforeEdit(const QAbstractItemView* grid, int row, int col) {
    const QModelIndex index = grid->model()->index(row, col);
    if (const auto* delegate = dynamic_cast<const GridCellDelegate*>(grid->itemDelegateForIndex(index)))
        return platform::FromQt(delegate->TextBeforeEdit(index));
    return platform::FromQt(index.data(Qt::EditRole).toString());
}

void InstallGridCellDelegate(QAbstractItemView* grid) {
    if (!dynamic_cast<GridCellDelegate*>(grid->itemDelegate())) grid->setItemDelegate(new GridCellDelegate(grid));
    // Grids only: a tree's double click on a selected item must still reach the tree, which opens and
    // closes the item with it.
    if (!qobject_cast<QTableView*>(grid)) return;
    for (QObject* child : grid->children())
        if (dynamic_cast<SelectedCellClickEditor*>(child)) return;
    new SelectedCellClickEditor(grid);
}

void FinishGridEdit(QAbstractItemView* grid) {
    const QModelIndex index = grid->currentIndex();
    if (!index.isValid()) return;
    QWidget* editor = grid->indexWidget(index);
    QAbstractItemDelegate* delegate = grid->itemDelegateForIndex(index);
    // Every open editor counts: the program opens no persistent editors, and Qt's isPersistentEditorOpen
    // answers true for any editor open on the cell, so asking it would never commit anything.
    if (editor && delegate) CommitAndClose(delegate, editor);
}

void FinishGridEdits(QWidget* window) {
    for (QAbstractItemView* grid : window->findChildren<QAbstractItemView*>()) FinishGridEdit(grid);
    // A command that reads the grids reads the edits too, maybe before the one being typed in was left.
    for (QLineEdit* edit : window->findChildren<QLineEdit*>()) CheckTypedText(edit);
}

}  // namespace core
