#pragma once
// Line-oriented text files in Windows-1252: written with CRLF, read accepting CRLF or LF.
#include <string>
#include <string_view>
#include <vector>

#include "platform/whole_file.h"

class QString;

namespace platform {

// Native form of a path that may have been written on Windows: "\" becomes "/".
std::string NativePath(std::string_view path);
// A Windows-1252 path as the file system wants it, and back.
QString ToQtPath(std::string_view path);
std::string FromQtPath(const QString& path);

// Reads every line of the file (CR before LF dropped). False when the file cannot be opened or read.
// `endsWithLineEnd`, when given, tells whether the last line ended with LF (a DOS end-of-file mark
// after it allowed; true for an empty file).
bool ReadTextLines(const std::string& path, std::vector<std::string>& lines, bool* endsWithLineEnd = nullptr);
// The same, answering why a file could not be read, naming it: "file non trovato" for a name that is not
// there, the cause for one that is (a folder, a pipe, a file the user may not read).
FileResult ReadTextFile(const std::string& path, std::vector<std::string>& lines, bool* endsWithLineEnd = nullptr);
// Appends the lines of a text to `lines` as ReadTextLines reads them (a last line without LF is kept).
void SplitTextLines(std::string_view text, std::vector<std::string>& lines);

// A text file opened for reading, consumed line by line.
class TextReader {
public:
    bool Open(const std::string& path);
    // The lines of `text`, as Open would read them from a file that held it (a content not yet on the
    // disk, read by the command that is saving it); `path` names it.
    void OpenText(const std::string& path, std::string_view text);
    bool IsOpen() const { return m_open; }
    // Why the last Open failed, naming the file (success after an Open that read the file).
    const FileResult& LastResult() const { return m_result; }
    // False at the end of the file; the line is then empty.
    bool ReadLine(std::string& line);
    bool AtEnd() const { return m_next >= m_lines.size(); }
    // False when the file holds bytes that no text file holds (NUL and the other control characters
    // but tab; a DOS end-of-file mark at the very end is allowed): a file overwritten with zeros or
    // foreign bytes. Asked right after Open.
    bool IsPlainText() const;
    // The lines as read (before any ReadLine), and whether the file's last line ends with its line end
    // (a DOS end-of-file mark after it allowed): every writer of the program ends each line, so a file
    // whose last line has none was cut in the middle of it. True for an empty file.
    const std::vector<std::string>& Lines() const { return m_lines; }
    bool EndsWithLineEnd() const { return m_endsWithLineEnd; }
    void Close();
    const std::string& Path() const { return m_path; }

private:
    std::vector<std::string> m_lines;
    size_t m_next = 0;
    bool m_open = false;
    bool m_endsWithLineEnd = true;
    std::string m_path;
    FileResult m_result;
};

// A whole text file written through a WholeFileWriter: a temporary file renamed over the old one on
// Commit, so a failed write never leaves a truncated file behind.
class TextWriter {
public:
    [[nodiscard]] bool Open(const std::string& path);
    bool IsOpen() const { return m_file.IsOpen(); }
    void WriteLine(std::string_view line);
    void Write(std::string_view text);
    // True when every byte reached the disk and the file replaced the old one.
    [[nodiscard]] bool Commit();
    void Cancel() { m_file.Cancel(); }
    // Why the last Open or Commit failed, naming the file.
    const FileResult& LastResult() const { return m_result; }

private:
    WholeFileWriter m_file;
    FileResult m_result;
};

// Writes all lines (CRLF) through a TextWriter.
[[nodiscard]] bool WriteTextLines(const std::string& path, const std::vector<std::string>& lines);

// Appends one line (CRLF). The file is created only when it does not exist: an existing file that
// cannot be opened is never replaced by an empty one.
[[nodiscard]] bool AppendTextLine(const std::string& path, std::string_view line);

}  // namespace platform
