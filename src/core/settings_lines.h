#pragma once
// One line codec for the settings text files (tbSys.dat, tbultima.dat, the company data file and
// their shared copies). A file's layout is written once, as a sequence of calls in line order that
// name each value with its default; the same sequence then assigns the defaults, reads the file or
// writes it, so the three can never disagree about a line.
//
// Reserved lines are kept by number (SystemSettingsReserved, LastValuesReserved, SharedLastValuesReserved) and
// written back. In check mode the same list judges a file: shorter than its layout (or an earlier layout's length,
// given in its SettingsShape) is damage, read only as the user chooses, each missing line keeping its default. Reals
// go through FormatNumber(26) with the chosen thousands separator; the reader accepts every separator. A default is
// written only in its layout: the globals of system_settings.cpp, last_values.cpp and company_data.cpp have no
// initial values of their own and take the layout's defaults at start and at every reset. "tbSysMul.dat" is no
// second layout: it is the list of the "tbSys.dat" lines it holds (kSharedLines).
#include <string>
#include <vector>

#include "platform/text_file.h"

namespace core {

// How zero and false are written: tbSys.dat writes them as empty lines, the other files as "0".
enum class ZeroStyle { Blank, Digit };

class SettingsLines {
public:
    // Check reads the lines of a file without assigning anything: whether each one reads as its kind
    // (a number where the layout holds a number) and whether the file holds every line of the layout.
    enum class Mode { Defaults, Read, Write, Check };

    // Assigns every default.
    SettingsLines();
    // Reads one line per call. A line past the end of the file leaves the value as it was (the
    // caller has set the defaults first), so a truncated file never turns settings off.
    SettingsLines(platform::TextReader& reader, ZeroStyle style);
    // Writes one line per call, appended to `text` as the file holds it (CRLF).
    SettingsLines(std::string& text, ZeroStyle style);
    explicit SettingsLines(const std::vector<std::string>& lines);
    // Writes each value into `lines` as the file would hold it, or reads each one back from such lines: the
    // values in use kept in memory and given back later, with no file read or written.
    static SettingsLines Into(std::vector<std::string>& lines, ZeroStyle style);
    static SettingsLines From(const std::vector<std::string>& lines, ZeroStyle style);

    Mode GetMode() const { return m_mode; }
    // Line number of the last line handled (1-based).
    int LineNumber() const { return m_line; }
    // A number that could not be read (read as 0) was met.
    bool NumberError() const { return m_numberError; }
    // Read mode: the last call found its line in the file.
    bool LastLinePresent() const { return m_lastPresent; }
    // Check mode: the first line that does not read as its kind (0: none), and whether the file ended
    // before the layout's last line.
    int FirstBadLine() const { return m_firstBadLine; }
    bool EndedEarly() const { return m_endedEarly; }

    void Int(int& value, int defaultValue);
    void Bool(bool& value, bool defaultValue);
    // Stored "1" for false.
    void InvertedBool(bool& value, bool defaultValue);
    void Real(double& value, double defaultValue);
    void Text(std::string& value, const std::string& defaultValue);
    // Written as the text stands (not cleaned).
    void RawText(std::string& value, const std::string& defaultValue);
    // One character, the first of the line; written as that character alone.
    void Char(char& value, char defaultValue);
    // A line read and ignored, written empty.
    void Ignored();

private:
    enum class Kind { Number, Real, Any };
    void Check(Kind kind);
    bool NextLine(std::string& line);
    void Put(const std::string& text);
    int ParseInt(const std::string& line);

    Mode m_mode;
    ZeroStyle m_style = ZeroStyle::Digit;
    platform::TextReader* m_reader = nullptr;
    std::string* m_text = nullptr;                      // Write into a file's text
    const std::vector<std::string>* m_lines = nullptr;  // Check, or Read from memory
    std::vector<std::string>* m_kept = nullptr;         // Write into memory
    int m_firstBadLine = 0;
    bool m_endedEarly = false;
    int m_line = 0;
    bool m_numberError = false;
    bool m_lastPresent = false;
};

// Number text of the stored reals (type code 26) and its reader (an "E" from the eleventh character
// on means exponent form).
std::string FormatStoredReal(double value);
double ReadStoredReal(const std::string& text, bool& failed);
// An integer line: empty is 0; a bad number sets failed and gives 0.
int ReadStoredInt(const std::string& text, bool& failed);
// "Dati numerici errati -> detail" when failed.
void ReportSettingsNumberError(bool failed, const std::string& detail);
// Today's date as day + 35 × month + 500 × year.
int TodayDateKey35();

}  // namespace core
