/*
 * Translates the texts of Qt widgets through the program's TranslateText. Every string makes a
 * round trip from QString to std::string and back through the platform conversions. Each
 * Translate* function rewrites the captions, items and tooltip of one kind of control.
 * TranslateWindowControls walks every descendant of a window and gives each widget one translator,
 * chosen by the first type that matches in an ordered cast chain; it then translates every action.
 * InstallQtItalian sets the Italian locale and installs two translators: a small table of fallback
 * texts and Qt's own qtbase catalogue, with the catalogue consulted first.
 */
#include "core/ui/translation_ui.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QTranslator>

#include "core/translation.h"
#include "platform/cp1252.h"

namespace core {
namespace {
// The text is converted to the program's string form, translated, and converted back.
QString Tr(const QString& text) { return platform::ToQt(TranslateText(platform::FromQt(text))); }
// The padded variant is used only for group box titles and the text of editable combo boxes.
QString TrPadded(const QString& text) { return platform::ToQt(TranslateTextPadded(platform::FromQt(text))); }
// The tooltip goes through Tr even when it is empty; whatever comes back replaces it.
void TranslateHint(QWidget* w) { w->setToolTip(Tr(w->toolTip())); }
}  // namespace

void TranslateTabSheet(QTabWidget* tabs, int index) { tabs->setTabText(index, Tr(tabs->tabText(index))); }
void TranslateMenuItem(QAction* item) { item->setText(Tr(item->text())); }
void TranslateSpinEditHint(QAbstractSpinBox* spin) { TranslateHint(spin); }
// The label is optional; with a null label only the edit's tooltip is translated.
void TranslateLabeledEdit(QLineEdit* edit, QLabel* label) {
    if (label) label->setText(Tr(label->text()));
    TranslateHint(edit);
}
void TranslateEdit(QLineEdit* edit) {
    // A line edit's own text is user data and stays untouched; only its placeholder and tooltip
    // are translated.
    edit->setPlaceholderText(Tr(edit->placeholderText()));
    TranslateHint(edit);
}
void TranslateLabelHint(QLabel* label) { TranslateHint(label); }
void TranslateButtonControl(QAbstractButton* button) {
    button->setText(Tr(button->text()));
    TranslateHint(button);
}
void TranslateRadioButton(QRadioButton* button) { TranslateButtonControl(button); }
void TranslateBitBtn(QAbstractButton* button) { TranslateButtonControl(button); }
void TranslateSpeedButton(QToolButton* button) { TranslateButtonControl(button); }
void TranslateButton(QPushButton* button) { TranslateButtonControl(button); }
void TranslateCheckBox(QCheckBox* box) { TranslateButtonControl(box); }
// Only a QLabel has its text translated; for any other widget only the tooltip changes.
void TranslateControl(QWidget* control) {
    if (auto* label = qobject_cast<QLabel*>(control)) label->setText(Tr(label->text()));
    TranslateHint(control);
}
void TranslateGroupBox(QGroupBox* box) {
    box->setTitle(TrPadded(box->title()));
    TranslateHint(box);
}
void TranslateRadioGroup(QGroupBox* group) {
    TranslateGroupBox(group);
    // findChildren searches recursively, so radio buttons inside nested containers of the group
    // are translated too.
    for (QRadioButton* item : group->findChildren<QRadioButton*>()) item->setText(Tr(item->text()));
}
void TranslateRadioGroupAlias(QGroupBox* group) { TranslateRadioGroup(group); }
void TranslateStringGrid(QTableWidget* grid) {
    TranslateHint(grid);
    // Only row 0, taken as the header row, is translated; a grid with no rows gets only its
    // tooltip translated.
    if (grid->rowCount() < 1) return;
    for (int c = 0; c < grid->columnCount(); ++c) {
        if (QTableWidgetItem* item = grid->item(0, c)) item->setText(Tr(item->text()));
    }
}
void TranslateJvStringGrid(QTableWidget* grid) { TranslateStringGrid(grid); }
void TranslateComboBoxHint(QComboBox* combo) { TranslateHint(combo); }
void TranslateComboBox(QComboBox* combo) {
    // The current index is read before any item text is rewritten and set back at the end.
    const int index = combo->currentIndex();
    TranslateHint(combo);
    for (int i = 0; i < combo->count(); ++i) combo->setItemText(i, Tr(combo->itemText(i)));
    if (combo->isEditable()) combo->setEditText(TrPadded(combo->currentText()));
    combo->setCurrentIndex(index);
}

void TranslateWindowControls(QWidget* window) {
    // While translation is off, the window is left entirely as designed, including the title.
    if (!IsTranslationActive()) return;
    window->setWindowTitle(Tr(window->windowTitle()));
    // findChildren returns all descendants, not just direct children; the first matching cast
    // wins, so each widget gets exactly one translator.
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (auto* t = qobject_cast<QTabWidget*>(w)) {
            for (int i = 0; i < t->count(); ++i) TranslateTabSheet(t, i);
        } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
            // A group box is not a QAbstractButton, so its title is handled here, and each radio
            // button inside it is reached later in the walk as a button of its own.
            TranslateGroupBox(g);  // its radio buttons come by as buttons
        } else if (auto* c = qobject_cast<QComboBox*>(w)) {
            TranslateComboBox(c);
        } else if (auto* grid = qobject_cast<QTableWidget*>(w)) {
            TranslateStringGrid(grid);
        } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            TranslateButtonControl(b);
        } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
            // The edits inside combo and spin boxes belong to those controls.
            QWidget* owner = e->parentWidget();
            // Example: the QLineEdit inside an editable QComboBox has the combo as parent, so it
            // is skipped here and left to TranslateComboBox.
            if (!qobject_cast<QComboBox*>(owner) && !qobject_cast<QAbstractSpinBox*>(owner)) TranslateEdit(e);
        } else if (auto* s = qobject_cast<QAbstractSpinBox*>(w)) {
            TranslateSpinEditHint(s);
        } else if (qobject_cast<QLabel*>(w)) {
            TranslateControl(w);
        }
    }
    // Every QAction below the window is translated, so menu items and toolbar actions are covered.
    for (QAction* a : window->findChildren<QAction*>()) TranslateMenuItem(a);
}

namespace {
// Texts of Qt that its Italian catalogue does not hold (the kinds of entries a file window lists).
// Consulted after the catalogue, so that a catalogue that holds them wins.
class QtTextsNotInTheCatalogue : public QTranslator {
public:
    using QTranslator::QTranslator;
    // The translator loads no file, so it reports itself as holding texts.
    bool isEmpty() const override { return false; }
    // Only an exact match of both context and source counts; the disambiguation and plural count
    // are ignored.
    QString translate(const char* context, const char* source, const char*, int) const override {
        static const struct {
            const char *context, *source, *italian;
        } kTexts[] = {
            {"QAbstractFileIconProvider", "Folder", "Cartella"},
            {"QAbstractFileIconProvider", "Drive", "Unit\xE0"},
            {"QAbstractFileIconProvider", "Shortcut", "Collegamento"},
            {"QAbstractFileIconProvider", "Unknown", "Sconosciuto"},
        };
        // The table is scanned in order: four entries, all under the QAbstractFileIconProvider
        // context.
        for (const auto& t : kTexts)
            if (qstrcmp(context, t.context) == 0 && qstrcmp(source, t.source) == 0) return platform::ToQt(t.italian);
        // An empty QString means "not held here", so Qt falls back to the source text.
        return {};
    }
};
}  // namespace

bool InstallQtItalian() {
    // Sets the default QLocale, which later default-constructed QLocale objects take; this is
    // where the Italian names of months and days come from.
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    // Translators installed later are asked first.
    QCoreApplication::installTranslator(new QtTextsNotInTheCatalogue(QCoreApplication::instance()));
    // Parented to the application object, so the translator lives as long as the application does.
    auto* catalogue = new QTranslator(QCoreApplication::instance());
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // Looks for the qtbase catalogue for Italian in Qt's translations folder; on failure it
    // deletes the catalogue and returns false, but the fallback table installed above stays in
    // place.
    if (!catalogue->load(QLocale(QLocale::Italian), "qtbase", "_", folder)) {
        delete catalogue;
        return false;
    }
    QCoreApplication::installTranslator(catalogue);
    return true;
}

}  // namespace core
