#pragma once
// The one way the program replaces a whole file: the new content goes to a temporary file in the same
// folder, is flushed (and by default synced to the disk), and only then renamed over the old file.
// A crash, a full disk or a failed write at any point leaves the old file exactly as it was; a reader
// sees either the old file or the new one, never a part. The new file keeps the old one's permissions.
#include <string>
#include <string_view>

#include "platform/file_result.h"

namespace platform {

enum class Durability {
    Sync,     // the data reach the disk before the rename (survives a power cut)
    OnClose,  // the rename alone (survives a crash of the program; for files rewritten at every save)
};

class WholeFileWriter {
public:
    WholeFileWriter() = default;
    ~WholeFileWriter();  // an uncommitted file is dropped: the old one stays
    WholeFileWriter(const WholeFileWriter&) = delete;
    WholeFileWriter& operator=(const WholeFileWriter&) = delete;

    // Creates the temporary file next to `path`.
    FileResult Open(const std::string& path, Durability durability = Durability::Sync);
    bool IsOpen() const { return m_fd >= 0; }
    // The bytes are buffered; a failure is kept and reported by Commit.
    void Write(std::string_view bytes);
    // Writes what is buffered, syncs, closes and renames over the target. On failure the temporary
    // file is removed and the target is untouched.
    FileResult Commit();
    void Cancel();
    // The file being replaced.
    const std::string& Path() const { return m_target; }

private:
    bool FlushBuffer();

    int m_fd = -1;
    std::string m_target;
    std::string m_temporary;
    std::string m_buffer;
    Durability m_durability = Durability::Sync;
    FileResult m_failure;
};

// The whole content in one call.
FileResult SaveWholeFile(const std::string& path, std::string_view bytes, Durability durability = Durability::Sync);
// Copies `source` to `target` through a temporary file (the target is replaced only when the copy is
// complete).
FileResult CopyWholeFile(const std::string& source, const std::string& target);
// Renames over an existing name, through the fault hook.
FileResult ReplaceFile(const std::string& from, const std::string& to);
// Keeps the present content of `path` under a new temporary name next to it (`snapshot` receives the
// name): a hard link where the file system has them, else a full copy. A link is a true snapshot only
// because the file is then replaced by rename (never written in place) before anyone writes to it.
FileResult SnapshotFile(const std::string& path, std::string& snapshot);
// Removes a file (a snapshot no longer wanted); a missing file is no failure.
FileResult RemoveFile(const std::string& path);

}  // namespace platform
