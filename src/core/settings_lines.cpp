/*
 * Each SettingsLines is fixed to one mode by its constructor or factory, and every value call
 * switches on that mode. In Defaults it assigns the default. In Read it takes the next line
 * through NextLine, and in Check it judges that line through Check. In Write it appends through
 * Put. Every mode but Defaults advances m_line once per call, so one call sequence ties each value
 * to the same line number in all of them. A number that fails to parse sets m_numberError but
 * never stops the sequence.
 */
#include "core/settings_lines.h"

#include <QDate>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/messages.h"
#include "core/number_text.h"
#include "core/text_lists.h"

namespace core {

SettingsLines::SettingsLines() : m_mode(Mode::Defaults) {}

SettingsLines::SettingsLines(platform::TextReader& reader, ZeroStyle style)
    : m_mode(Mode::Read), m_style(style), m_reader(&reader) {}

SettingsLines::SettingsLines(std::string& text, ZeroStyle style) : m_mode(Mode::Write), m_style(style), m_text(&text) {}

SettingsLines::SettingsLines(const std::vector<std::string>& lines) : m_mode(Mode::Check), m_lines(&lines) {}

// The vector is cleared first so it holds exactly the lines of this sequence; with m_text left
// null, Put pushes here. The caller's vector must outlive the returned object.
SettingsLines SettingsLines::Into(std::vector<std::string>& lines, ZeroStyle style) {
    SettingsLines l;
    l.m_mode = Mode::Write;
    l.m_style = style;
    l.m_kept = &lines;
    lines.clear();
    return l;
}

// With m_lines set, NextLine reads from the vector and never touches m_reader.
SettingsLines SettingsLines::From(const std::vector<std::string>& lines, ZeroStyle style) {
    SettingsLines l;
    l.m_mode = Mode::Read;
    l.m_style = style;
    l.m_lines = &lines;
    return l;
}

// Call n judges element n-1. With a 3-line vector, calls 4 and 5 set m_endedEarly and judge
// nothing. Only the first failing line is kept, and m_numberError is left alone.
void SettingsLines::Check(Kind kind) {
    ++m_line;
    if (static_cast<size_t>(m_line) > m_lines->size()) {
        m_endedEarly = true;
        return;
    }
    const std::string& line = (*m_lines)[static_cast<size_t>(m_line) - 1];
    bool failed = false;
    // Any lines are never judged, and an empty number line reads as 0 without failing.
    if (kind == Kind::Number) (void)ReadStoredInt(line, failed);
    if (kind == Kind::Real) (void)ReadStoredReal(line, failed);
    if (failed && m_firstBadLine == 0) m_firstBadLine = m_line;
}

bool SettingsLines::NextLine(std::string& line) {
    ++m_line;
    // Cleared so an absent line leaves nothing behind; m_lastPresent records the outcome for
    // LastLinePresent.
    line.clear();
    if (m_lines) {
        m_lastPresent = static_cast<size_t>(m_line) <= m_lines->size();
        if (m_lastPresent) line = (*m_lines)[static_cast<size_t>(m_line) - 1];
        return m_lastPresent;
    }
    // A failed ReadLine counts as absent, the same as the end of the file.
    m_lastPresent = !m_reader->AtEnd() && m_reader->ReadLine(line);
    return m_lastPresent;
}

// Memory lines carry no line end; file text gets CRLF after every line, the last included.
void SettingsLines::Put(const std::string& text) {
    ++m_line;
    if (m_kept) {
        m_kept->push_back(text);
    } else {
        m_text->append(text);
        m_text->append("\r\n");
    }
}

// An empty line returns 0 without reaching the number reader or the flag.
int SettingsLines::ParseInt(const std::string& line) { return ReadStoredInt(line, m_numberError); }

void SettingsLines::Int(int& value, int defaultValue) {
    std::string line;
    switch (m_mode) {
    case Mode::Defaults: value = defaultValue; break;
    case Mode::Read:
        if (NextLine(line)) value = ParseInt(line);
        break;
    case Mode::Check: Check(Kind::Number); break;
    // In Blank style 0 goes out as an empty line, which ReadStoredInt reads back as 0, so the
    // value survives the round trip.
    case Mode::Write: Put(value == 0 && m_style == ZeroStyle::Blank ? std::string() : std::to_string(value)); break;
    }
}

void SettingsLines::Bool(bool& value, bool defaultValue) {
    std::string line;
    switch (m_mode) {
    case Mode::Defaults: value = defaultValue; break;
    case Mode::Read:
        // Only a positive number reads as true; 0, negatives, empty and unreadable lines read as
        // false.
        if (NextLine(line)) value = ParseInt(line) > 0;
        break;
    case Mode::Check: Check(Kind::Number); break;
    case Mode::Write: Put(value ? "1" : (m_style == ZeroStyle::Blank ? "" : "0")); break;
    }
}

void SettingsLines::InvertedBool(bool& value, bool defaultValue) {
    std::string line;
    switch (m_mode) {
    case Mode::Defaults: value = defaultValue; break;
    case Mode::Read:
        if (NextLine(line)) value = ParseInt(line) <= 0;
        break;
    case Mode::Check: Check(Kind::Number); break;
    // False goes out as "1", and true as "" or "0" depending on the style; reading then gives "1"
    // → false and "" → true.
    case Mode::Write: Put(!value ? "1" : (m_style == ZeroStyle::Blank ? "" : "0")); break;
    }
}

void SettingsLines::Real(double& value, double defaultValue) {
    std::string line;
    switch (m_mode) {
    case Mode::Defaults: value = defaultValue; break;
    case Mode::Read:
        if (NextLine(line)) value = ReadStoredReal(line, m_numberError);
        break;
    case Mode::Check: Check(Kind::Real); break;
    case Mode::Write: Put(FormatStoredReal(value)); break;
    }
}

void SettingsLines::Text(std::string& value, const std::string& defaultValue) {
    std::string line;
    switch (m_mode) {
    case Mode::Defaults: value = defaultValue; break;
    case Mode::Read:
        if (NextLine(line)) value = line;
        break;
    case Mode::Check: Check(Kind::Any); break;
    case Mode::Write: Put(CleanText(value)); break;
    }
}

void SettingsLines::RawText(std::string& value, const std::string& defaultValue) {
    std::string line;
    switch (m_mode) {
    case Mode::Defaults: value = defaultValue; break;
    case Mode::Read:
        if (NextLine(line)) value = line;
        break;
    // A line break inside the value would shift every later line: those never go out.
    case Mode::Check: Check(Kind::Any); break;
    case Mode::Write: {
        std::string text;
        for (char c : value) {
            // For example, "a\r\nb" is written as "ab".
            if (c != '\r' && c != '\n') text += c;
        }
        Put(text);
        break;
    }
    }
}

void SettingsLines::Char(char& value, char defaultValue) {
    std::string line;
    switch (m_mode) {
    case Mode::Defaults: value = defaultValue; break;
    case Mode::Read:
        // Only the first character is kept, and an empty line gives '\0'.
        if (NextLine(line)) value = line.empty() ? '\0' : line[0];
        break;
    case Mode::Check: Check(Kind::Any); break;
    case Mode::Write: {
        // Cast so bytes above 127 are not taken as negative; control characters, '\0' included, go
        // out as an empty line that reads back as '\0'.
        const unsigned char c = static_cast<unsigned char>(value);
        Put(c < 32 ? std::string() : std::string(1, value));
        break;
    }
    }
}

// Takes up one line in every mode so the lines after it keep their numbers.
void SettingsLines::Ignored() {
    std::string line;
    switch (m_mode) {
    case Mode::Defaults: break;
    case Mode::Read: NextLine(line); break;
    case Mode::Check: Check(Kind::Any); break;
    case Mode::Write: Put(""); break;
    }
}

// --- number text -------------------------------------------------------------------------------

std::string FormatStoredReal(double value) { return FormatNumber(26, false, value); }

double ReadStoredReal(const std::string& line, bool& failed) {
    const std::string text = TrimBlanks(line);
    // A blank line is 0 and is not counted as a failure.
    if (text.empty()) return 0;
    // Reals written in exponent form by older versions: an "E" from the eleventh character on.
    if (text.find_first_of("Ee", 10) != std::string::npos) {
        char* end = nullptr;
        const double value = std::strtod(text.c_str(), &end);
        // The whole text must be consumed and the value finite; otherwise the result is 0 with
        // failed set.
        if (end != text.c_str() + text.size() || !std::isfinite(value)) {
            failed = true;
            return 0;
        }
        return value;
    }
    return TextToFloatChecked(text, 26, failed);
}

int ReadStoredInt(const std::string& line, bool& failed) {
    const std::string text = TrimBlanks(line);
    if (text.empty()) return 0;
    return TextToIntChecked(text, failed);
}

void ReportSettingsNumberError(bool failed, const std::string& detail) { ReportNumberError(failed, detail); }

int TodayDateKey35() {
    const QDate today = QDate::currentDate();
    // Day is at most 31 < 35, and 35 × 12 + 31 = 451 < 500, so each date gets its own key and keys
    // rise in date order.
    return today.day() + 35 * today.month() + 500 * today.year();
}

}  // namespace core
