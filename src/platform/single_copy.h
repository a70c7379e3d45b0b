#pragma once
// One running copy per data folder: a copy holds a byte of a lock file in its base folder (the folder that
// holds "Dati/") for as long as it runs, so two copies on one data folder collide whatever executable they
// were started from, and copies on different data folders stay independent. The system drops the hold
// with the process however it ends.
#include <string>

#include "platform/liveness.h"

namespace platform {

std::string SingleCopyLockPath(const std::string& baseFolder);

class SingleCopyLock {
public:
    explicit SingleCopyLock(const std::string& baseFolder);
    // True when this is the only copy running on the data folder. A folder where no lock can be made
    // (none can be created, or it has no locks) does not stop the program.
    bool Acquire();
    void Release();

private:
    std::string m_path;
    LivenessHold m_hold;
};

}  // namespace platform
