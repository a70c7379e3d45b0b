#pragma once
// Reading and writing the archives' one-value-per-line files: integers in plain decimal, Booleans
// as 1/0, strings cleaned of outer blanks and control characters, reals in the fixed exponent form.
// A bad number reads as 0 and sets the reader's flag; the caller reports it once per file.
//
// Option files (".DAT", ".NCD", "_m.Dat") are read through LoadOptionFile with the settings files' check (the reader
// tells how many lines it takes and which did not read as a number) and saved with safety copies named after the
// whole file name ("CLIENTI.DAT.Old", OptionLineWriter::SaveOptions).
#include <functional>
#include <string>
#include <vector>

#include "core/number_text.h"
#include "core/settings_lines.h"

namespace archives {

// 23 characters: a blank or "-", one digit, ".", 14 digits, "E", the exponent's sign, four digits
// (" 2.10000000000000E+0007"): the form the archives' option files keep their reals in.
std::string FormatExponentReal(double value);
// An integer line that may also hold a real in that form (the "LarCol" layout key).
int ReadIntOrExponentReal(const std::string& text, bool& failed);

class OptionLineReader {
public:
    explicit OptionLineReader(std::vector<std::string> lines) : m_lines(std::move(lines)) {}
    // Missing lines at the end read as empty text.
    std::string Raw();
    std::string Text() { return Raw(); }
    int Int() {
        bool failed = false;
        const int value = core::TextToIntChecked(Raw(), failed);
        if (failed) MarkFailed();
        return value;
    }
    bool Bool() { return Int() > 0; }
    double Real() {
        bool failed = false;
        const double value = core::ReadStoredReal(Raw(), failed);
        if (failed) MarkFailed();
        return value;
    }
    void Skip() { ++m_next; }
    bool AtEnd() const { return m_next >= m_lines.size(); }
    size_t LinesLeft() const { return AtEnd() ? 0 : m_lines.size() - m_next; }
    // Lines taken so far (those past the end of the file included).
    int LinesTaken() const { return static_cast<int>(m_next); }
    bool Failed() const { return m_failed; }
    // The first line whose value was wrong for its kind (1-based; 0: none).
    int FirstBadLine() const { return m_firstBadLine; }
    // A value read is wrong for what it counts (reported with the number errors).
    void MarkFailed() {
        if (!m_failed) m_firstBadLine = static_cast<int>(m_next);
        m_failed = true;
    }

private:
    std::vector<std::string> m_lines;
    size_t m_next = 0;
    bool m_failed = false;
    int m_firstBadLine = 0;
};

class OptionLineWriter {
public:
    void Raw(const std::string& text) { m_lines.push_back(text); }
    void Text(const std::string& text);  // cleaned
    void Int(long long value) { m_lines.push_back(std::to_string(value)); }
    void Bool(bool value) { m_lines.push_back(value ? "1" : "0"); }
    void Real(double value) { m_lines.push_back(FormatExponentReal(value)); }
    const std::vector<std::string>& Lines() const { return m_lines; }
    // Writes every line (CRLF) to a temporary file renamed over `path`; false when that failed.
    bool Save(const std::string& path) const;
    // The same for an option file read through LoadOptionFile: the file as it was becomes a safety copy
    // ("<name>.Old" and one of "<name>.Sv0".."Sv9") when it was read whole.
    bool SaveOptions(const std::string& path) const;

private:
    std::vector<std::string> m_lines;
};

// Reads the whole file; up to `attempts` tries. False when it could not be opened: a file there that cannot
// be read is told (its defaults used instead), unless `failure` takes the cause for the caller to tell.
bool ReadOptionFile(const std::string& path, std::vector<std::string>& lines, int attempts = 1,
                    platform::FileResult* failure = nullptr);

// Reads an option file through `read`, which takes from the reader every line the file holds (the
// reader that loads it): a file that does not hold them whole (not text, empty, cut, fewer lines than
// `read` takes, a number line that holds no number) is named and its newest whole safety copy offered,
// as for the settings files (core::OpenParameterFile); only a file read whole becomes a safety copy when
// SaveOptions writes it again. False when the file is missing (the caller keeps its defaults).
bool LoadOptionFile(const std::string& path, const std::function<void(OptionLineReader&)>& read);
// Forgets which option files were read whole.
void ResetOptionFileState();

}  // namespace archives
