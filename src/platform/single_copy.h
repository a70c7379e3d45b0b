#pragma once
// One running copy per executable path: a lock file whose name derives from the executable's path,
// so two copies from the same path collide and copies from different paths stay independent.
#include <QLockFile>
#include <memory>
#include <string>

namespace platform {

std::string SingleCopyLockPath(const std::string& executablePath);

class SingleCopyLock {
public:
    explicit SingleCopyLock(const std::string& executablePath);
    // True when this is the only running copy. A lock that cannot be made for another reason
    // (no temporary folder) does not stop the program.
    bool Acquire();
    void Release();

private:
    std::unique_ptr<QLockFile> m_lock;
};

}  // namespace platform
