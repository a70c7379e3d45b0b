#pragma once
// A sign of life between processes that share a folder: a lock on one byte of a shared file, held for
// as long as the process runs. The system drops the locks of a process however it ends (a crash, a
// kill, a machine switched off, for network folders when the server notices), so a process that died
// is seen as gone, while a token it wrote into a file would stay.
#include <string>

namespace platform {

class LivenessHold {
public:
    LivenessHold() = default;
    ~LivenessHold() { Drop(); }
    LivenessHold(const LivenessHold&) = delete;
    LivenessHold& operator=(const LivenessHold&) = delete;

    // Takes byte `byte` of the file (created when missing, never emptied) without waiting; false when
    // the file cannot be opened or another process holds that byte.
    bool Hold(const std::string& path, long long byte);
    void Drop();
    bool Held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

enum class Liveness { Gone, Alive, Unknown };

// Whether another open of the file holds byte `byte`: Gone also when the file does not exist; Unknown
// when it cannot be opened or the system cannot tell (a folder without locks).
Liveness LivenessOf(const std::string& path, long long byte);

}  // namespace platform
