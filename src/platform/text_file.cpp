/*
 * Reads text files into vectors of lines and writes them back with CRLF line ends. Reading loads
 * the whole file through ReadWholeFile, with no size limit, then cuts it at LF. TextReader holds
 * those lines and hands them out in order. TextWriter passes bytes to a WholeFileWriter, and
 * nothing replaces the target until Commit succeeds.
 */
#include "platform/text_file.h"

#include <limits>

#include "platform/cp1252.h"
#include "platform/record_file.h"
#include "platform/whole_file.h"

namespace platform {

std::string NativePath(std::string_view path) {
    std::string out(path);
    for (char& c : out) {
        if (c == '\\') c = '/';
    }
    return out;
}

QString ToQtPath(std::string_view path) { return ToQt(NativePath(path)); }
std::string FromQtPath(const QString& path) { return FromQt(path); }

void SplitTextLines(std::string_view text, std::vector<std::string>& lines) {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        const size_t next = end == std::string_view::npos ? text.size() : end + 1;
        if (end == std::string_view::npos) end = text.size();
        // A CR is dropped only as a line's last byte: "a\r\nb" gives "a" and "b". A final LF adds
        // no empty line: "a\n" gives only "a", and empty text adds nothing.
        if (end > start && text[end - 1] == '\r') --end;
        lines.emplace_back(text.substr(start, end - start));
        start = next;
    }
}

bool ReadTextLines(const std::string& path, std::vector<std::string>& lines, bool* endsWithLineEnd) {
    return ReadTextFile(path, lines, endsWithLineEnd).Ok();
}

namespace {
void SplitText(std::string_view text, std::vector<std::string>& lines, bool* endsWithLineEnd) {
    SplitTextLines(text, lines);
    if (endsWithLineEnd) {
        // The end-of-file mark is set aside only for this check; it stays in the last line.
        // "a\r\n\x1A" gives lines "a" and "\x1A", with endsWithLineEnd true.
        if (!text.empty() && text.back() == '\x1A') text.remove_suffix(1);
        *endsWithLineEnd = text.empty() || text.back() == '\n';
    }
}
}  // namespace

FileResult ReadTextFile(const std::string& path, std::vector<std::string>& lines, bool* endsWithLineEnd) {
    lines.clear();
    // Read by the platform's own reader (one open, one status, one read), found whatever the case of
    // its name (files written on Windows): the settings files are read at every e-invoice build.
    std::string data;
    // The largest size_t as the limit means no file is refused for its size.
    if (FileResult read = ReadWholeFile(path, std::numeric_limits<size_t>::max(), data); !read) return read;
    SplitText(data, lines, endsWithLineEnd);
    return {};
}

bool TextReader::Open(const std::string& path) {
    m_path = path;
    m_next = 0;
    m_result = ReadTextFile(path, m_lines, &m_endsWithLineEnd);
    m_open = m_result.Ok();
    return m_open;
}

void TextReader::OpenText(const std::string& path, std::string_view text) {
    m_path = path;
    m_next = 0;
    m_lines.clear();
    SplitText(text, m_lines, &m_endsWithLineEnd);
    // Nothing was read from a file, so the result is success.
    m_result = FileResult();
    m_open = true;
}

bool TextReader::IsPlainText() const {
    for (size_t i = 0; i < m_lines.size(); ++i) {
        const std::string& line = m_lines[i];
        for (size_t k = 0; k < line.size(); ++k) {
            const auto c = static_cast<unsigned char>(line[k]);
            if (c >= 0x20 || c == '\t' || c == '\r') continue;
            // 0x1A passes only as the very last byte of the last line, the spot SplitText allows
            // it.
            if (c == 0x1A && i + 1 == m_lines.size() && k + 1 == line.size()) continue;
            return false;
        }
    }
    return true;
}

bool TextReader::ReadLine(std::string& line) {
    if (m_next >= m_lines.size()) {
        line.clear();
        return false;
    }
    // The line is moved out, so Lines() shows it emptied afterwards.
    line = std::move(m_lines[m_next++]);
    return true;
}

// The path, the last result and the end-of-line flag are kept.
void TextReader::Close() {
    m_lines.clear();
    m_next = 0;
    m_open = false;
}

bool TextWriter::Open(const std::string& path) {
    m_result = m_file.Open(path);
    return m_result.Ok();
}

void TextWriter::Write(std::string_view text) { m_file.Write(text); }

void TextWriter::WriteLine(std::string_view line) {
    m_file.Write(line);
    m_file.Write("\r\n");
}

bool TextWriter::Commit() {
    m_result = m_file.Commit();
    return m_result.Ok();
}

bool WriteTextLines(const std::string& path, const std::vector<std::string>& lines) {
    TextWriter w;
    if (!w.Open(path)) return false;
    // A failed write is remembered by the writer, and Commit reports it.
    for (const auto& l : lines) w.WriteLine(l);
    return w.Commit();
}

bool AppendTextLine(const std::string& path, std::string_view line) {
    std::string text(line);
    text += "\r\n";
    return AppendToFile(path, text.data(), text.size()).Ok();
}

}  // namespace platform
