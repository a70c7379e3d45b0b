#include "core/settings_lines.h"

#include <QDate>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/messages.h"
#include "core/text_lists.h"

namespace core {

SettingsLines::SettingsLines() : m_mode(Mode::Defaults) {}

SettingsLines::SettingsLines(platform::TextReader& reader, ZeroStyle style)
    : m_mode(Mode::Read), m_style(style), m_reader(&reader) {}

SettingsLines::SettingsLines(platform::TextWriter& writer, ZeroStyle style)
    : m_mode(Mode::Write), m_style(style), m_writer(&writer) {}

bool SettingsLines::NextLine(std::string& line) {
    ++m_line;
    line.clear();
    m_lastPresent = !m_reader->AtEnd() && m_reader->ReadLine(line);
    return m_lastPresent;
}

void SettingsLines::Put(const std::string& text) {
    ++m_line;
    m_writer->WriteLine(text);
}

int SettingsLines::ParseInt(const std::string& line) { return ReadStoredInt(line, m_numberError); }

void SettingsLines::Int(int& value, int defaultValue) {
    std::string line;
    switch (m_mode) {
    case Mode::Defaults: value = defaultValue; break;
    case Mode::Read:
        if (NextLine(line)) value = ParseInt(line);
        break;
    case Mode::Write: Put(value == 0 && m_style == ZeroStyle::Blank ? std::string() : std::to_string(value)); break;
    }
}

void SettingsLines::Bool(bool& value, bool defaultValue) {
    std::string line;
    switch (m_mode) {
    case Mode::Defaults: value = defaultValue; break;
    case Mode::Read:
        if (NextLine(line)) value = ParseInt(line) > 0;
        break;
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
    case Mode::Write: {
        std::string text;
        for (char c : value) {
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
        if (NextLine(line)) value = line.empty() ? '\0' : line[0];
        break;
    case Mode::Write: {
        const unsigned char c = static_cast<unsigned char>(value);
        Put(c < 32 ? std::string() : std::string(1, value));
        break;
    }
    }
}

void SettingsLines::Ignored() {
    std::string line;
    switch (m_mode) {
    case Mode::Defaults: break;
    case Mode::Read: NextLine(line); break;
    case Mode::Write: Put(""); break;
    }
}

// --- number text -------------------------------------------------------------------------------

std::string FormatStoredReal(double value) {
    // Up to six decimals with a decimal comma, no thousands separator, trailing zeros dropped.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.6f", value);
    std::string text = buffer;
    for (char& c : text) {
        if (c == '.') c = ',';
    }
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == ',') text.pop_back();
    if (text == "-0") text = "0";
    return text;
}

namespace {
bool ParsePlainNumber(const std::string& trimmed, double& value) {
    std::string text;
    for (char c : trimmed) text += c == ',' ? '.' : c;
    if (text.empty()) return false;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size() && std::isfinite(value);
}
}  // namespace

double ReadStoredReal(const std::string& line, bool& failed) {
    const std::string text = TrimBlanks(line);
    if (text.empty()) return 0;
    double value = 0;
    const size_t e = text.find_first_of("Ee", 10);
    if (e != std::string::npos) {
        char* end = nullptr;
        value = std::strtod(text.c_str(), &end);
        if (end != text.c_str() + text.size() || !std::isfinite(value)) {
            failed = true;
            return 0;
        }
        return value;
    }
    if (!ParsePlainNumber(text, value)) {
        failed = true;
        return 0;
    }
    return value;
}

int ReadStoredInt(const std::string& line, bool& failed) {
    const std::string text = TrimBlanks(line);
    if (text.empty()) return 0;
    double value = 0;
    if (!ParsePlainNumber(text, value) || std::fabs(value) > 2147483647.0) {
        failed = true;
        return 0;
    }
    return static_cast<int>(std::nearbyint(value));
}

void ReportSettingsNumberError(bool failed, const std::string& detail) {
    if (!failed) return;
    ShowErrorT(detail.empty() ? std::string("Dati numerici errati") : "Dati numerici errati -> " + detail);
}

int TodayDateKey35() {
    const QDate today = QDate::currentDate();
    return today.day() + 35 * today.month() + 500 * today.year();
}

}  // namespace core
