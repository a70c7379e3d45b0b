#include "platform/single_copy.h"

#include <QCryptographicHash>
#include <QDir>

namespace platform {

std::string SingleCopyLockPath(const std::string& executablePath) {
    // Only letters and digits of the path would collide too easily on Linux; a hash keeps the
    // name short and unique per path.
    const QByteArray hash =
        QCryptographicHash::hash(QByteArray::fromStdString(executablePath), QCryptographicHash::Sha1).toHex();
    return QDir(QDir::tempPath()).filePath("brevoria-" + QString::fromLatin1(hash.left(20)) + ".lock").toStdString();
}

SingleCopyLock::SingleCopyLock(const std::string& executablePath)
    : m_lock(std::make_unique<QLockFile>(QString::fromStdString(SingleCopyLockPath(executablePath)))) {
    m_lock->setStaleLockTime(0);
}

bool SingleCopyLock::Acquire() {
    if (m_lock->tryLock(0)) return true;
    return m_lock->error() != QLockFile::LockFailedError;
}

void SingleCopyLock::Release() { m_lock->unlock(); }

}  // namespace platform
