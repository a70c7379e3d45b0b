#include "archives/option_lines.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "core/messages.h"
#include "core/text_lists.h"
#include "platform/file_find.h"
#include "platform/text_file.h"

namespace archives {

namespace {

// Plain decimal with an optional sign and a "," (or ".") decimal separator; false when not a number.
bool ParsePlainDecimal(const std::string& text, double& value) {
    std::string t = core::TrimBlanks(text);
    if (t.empty()) {
        value = 0;
        return true;
    }
    size_t digits = 0;
    bool separator = false;
    for (size_t i = 0; i < t.size(); ++i) {
        char& c = t[i];
        if (c >= '0' && c <= '9') {
            ++digits;
        } else if ((c == '-' || c == '+') && i == 0) {
        } else if ((c == ',' || c == '.') && !separator) {
            separator = true;
            c = '.';
        } else {
            return false;
        }
    }
    if (digits == 0) return false;
    value = std::strtod(t.c_str(), nullptr);
    return std::isfinite(value);
}

}  // namespace

int TextToIntChecked(const std::string& text, bool& failed) {
    double value = 0;
    bool ok = ParsePlainDecimal(text, value);
    // Reals written in the exponent form are numbers too (the "LarCol" layout key).
    if (!ok && text.find_first_of("Ee") != std::string::npos) {
        bool expFailed = false;
        value = ParseStoredReal(text, expFailed);
        ok = !expFailed;
    }
    if (!ok || value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min()) {
        failed = true;
        return 0;
    }
    return static_cast<int>(std::nearbyint(value));  // default rounding: to nearest, ties to even
}

double ParseStoredReal(const std::string& text, bool& failed) {
    const std::string t = core::TrimBlanks(text);
    if (t.find_first_of("Ee") != std::string::npos) {
        char* end = nullptr;
        const double value = std::strtod(t.c_str(), &end);
        if (end == t.c_str() || *end != '\0' || !std::isfinite(value)) {
            failed = true;
            return 0;
        }
        return value;
    }
    double value = 0;
    if (!ParsePlainDecimal(t, value)) {
        failed = true;
        return 0;
    }
    return value;
}

std::string FormatStoredReal(double value) {
    if (!std::isfinite(value)) value = 0;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.14E", value);
    std::string text = buffer;
    const size_t e = text.find('E');
    std::string mantissa = text.substr(0, e);
    const char sign = text[e + 1];
    const int exponent = std::atoi(text.c_str() + e + 2);
    if (mantissa[0] != '-') mantissa.insert(mantissa.begin(), ' ');
    char exp[8];
    std::snprintf(exp, sizeof exp, "%04d", exponent);
    return mantissa + "E" + sign + exp;
}

void ReportNumberError(bool failed, const std::string& detail) {
    if (!failed) return;
    core::ShowErrorT(detail.empty() ? std::string("Dati numerici errati") : "Dati numerici errati -> " + detail);
}

std::string OptionLineReader::Raw() {
    if (m_next >= m_lines.size()) {
        ++m_next;
        return {};
    }
    return m_lines[m_next++];
}

void OptionLineWriter::Text(const std::string& text) { m_lines.push_back(core::CleanText(text)); }

bool OptionLineWriter::Save(const std::string& path) const {
    platform::TextWriter writer;
    if (!writer.Open(path)) return false;
    for (const std::string& line : m_lines) writer.WriteLine(line);
    return writer.Commit();
}

bool ReadOptionFile(const std::string& path, std::vector<std::string>& lines, int attempts) {
    for (int i = 0; i < attempts; ++i) {
        if (platform::FileExists(path) && platform::ReadTextLines(path, lines)) return true;
    }
    lines.clear();
    return false;
}

}  // namespace archives
