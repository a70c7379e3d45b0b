#include "archives/ui/layout_window_kit.h"

#include <QCheckBox>
#include <QColor>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include "archives/archive_load.h"
#include "core/ui/radio_group.h"
#include "core/ui/translation_ui.h"
#include "core/ui/window_kit.h"
#include "core/users.h"
#include "platform/cp1252.h"

namespace archives {

QString QText(const std::string& text) { return platform::ToQt(text); }

QPushButton* NamedButton(QWidget* parent, const char* name, const std::string& caption, const std::string& hint) {
    auto* b = new QPushButton(QText(caption), parent);
    b->setObjectName(name);
    if (!hint.empty()) b->setToolTip(QText(hint));
    b->setAutoDefault(false);
    return b;
}

QLabel* NamedLabel(QWidget* parent, const char* name, const std::string& text) {
    auto* l = new QLabel(QText(text), parent);
    l->setObjectName(name);
    return l;
}

QCheckBox* NamedCheckBox(QWidget* parent, const char* name, const std::string& caption) {
    auto* c = new QCheckBox(QText(caption), parent);
    c->setObjectName(name);
    return c;
}

QGroupBox* NamedGroup(QWidget* parent, const char* name, const std::string& title) {
    auto* g = new QGroupBox(QText(title), parent);
    g->setObjectName(name);
    return g;
}

core::RadioGroup* NamedRadioGroup(QWidget* parent, const char* name, const std::string& title, const QStringList& items,
                                  int columns) {
    auto* g = new core::RadioGroup(QText(title), parent);
    g->setObjectName(name);
    g->SetItems(items);
    g->SetColumns(columns);
    return g;
}

QColor DelphiColour(int colour) {
    const unsigned int rgb = core::DelphiColorToRgb(colour);
    return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

int ExecWithPlacement(QDialog& window, QTableWidget* grid, const char* placementName) {
    core::ApplyColorScheme(&window);
    if (grid) core::ApplyGridStyle(grid);
    core::TranslateWindowControls(&window);
    core::RestoreWindowPlacement(&window, placementName);
    const int result = window.exec();
    core::StoreWindowPlacement(&window, placementName);
    return result;
}

const char* KindHelpPage(const RecArchivio& archive, const std::array<const char*, 4>& pages) {
    switch (archive.TipoArc7) {
    case AArticoli78: return pages[0];
    case AClienti7: return pages[1];
    case AFornitori7: return pages[2];
    default: return pages[3];
    }
}

bool PrepareArchiveWindow(RecArchivio* archive, int module, bool forModifying) {
    if (!archive || !EnsureArchiveLoaded(archive->TipoArc7)) return false;
    return core::CheckModuleAccess(module, forModifying, true);
}

}  // namespace archives
