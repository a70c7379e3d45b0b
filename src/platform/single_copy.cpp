#include "platform/single_copy.h"

#include <QDir>
#include <QFileInfo>

#include "platform/file_find.h"
#include "platform/text_file.h"

namespace platform {

std::string SingleCopyLockPath(const std::string& baseFolder) {
    return FromQtPath(QDir(ToQtPath(baseFolder)).filePath("copia-in-esecuzione.lck"));
}

SingleCopyLock::SingleCopyLock(const std::string& baseFolder)
    : m_path(baseFolder.empty() ? std::string() : SingleCopyLockPath(baseFolder)) {}

bool SingleCopyLock::Acquire() {
    if (m_path.empty()) return true;
    // The base folder of a first start does not exist yet; the lock is what a first start makes first.
    (void)MakeFolder(FromQtPath(QFileInfo(ToQtPath(m_path)).absolutePath()));
    if (m_hold.Hold(m_path, 0)) return true;
    return LivenessOf(m_path, 0) != Liveness::Alive;
}

void SingleCopyLock::Release() { m_hold.Drop(); }

}  // namespace platform
