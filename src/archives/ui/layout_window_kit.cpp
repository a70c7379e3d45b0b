#include "archives/ui/layout_window_kit.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include "archives/archive_load.h"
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
