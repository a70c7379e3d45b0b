#pragma once
// The line codec of the print and export configuration files: one value per line in a fixed order,
// integers as plain digits (0 an empty line), flags "1" or an empty line, reserved empty lines and the
// marker line, then text sections each ended by the marker. One walk over a layout drives both the
// reader and the writer, so the two cannot disagree about a line.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/settings_lines.h"
#include "core/text_lists.h"

namespace printing {

// The marker line that ends the reserved lines and each text section.
inline constexpr const char* kConfigMarker = "ScNfilVx9Ukj";

class ConfigLines {
public:
    // Writer.
    ConfigLines() : m_reading(false) {}
    // Reader.
    explicit ConfigLines(const std::vector<std::string>& lines) : m_reading(true), m_in(&lines) {}

    bool Reading() const { return m_reading; }
    bool NumberError() const { return m_numberError; }
    const std::string& Bytes() const { return m_out; }

    // 0 is an empty line unless `digits`.
    void Int(int& value, bool digits = false) {
        std::string line;
        if (m_reading) {
            if (Next(line)) value = core::ReadStoredInt(line, m_numberError);
        } else {
            Put(value == 0 && !digits ? std::string() : std::to_string(value));
        }
    }
    void Colour(int32_t& value) {
        int v = value;
        Int(v);
        value = v;
    }
    // Written "1" or empty; read as true above 0, or only for "1" when `exactOne`.
    void Flag(bool& value, bool exactOne) {
        std::string line;
        if (m_reading) {
            if (!Next(line)) return;
            if (exactOne) value = core::TrimBlanks(line) == "1";
            else value = core::ReadStoredInt(line, m_numberError) > 0;
        } else {
            Put(value ? "1" : "");
        }
    }
    void Real(double& value) {
        std::string line;
        if (m_reading) {
            if (Next(line)) value = core::ReadStoredReal(line, m_numberError);
        } else {
            Put(core::FormatStoredReal(value));
        }
    }
    void Text(std::string& value) {
        std::string line;
        if (m_reading) {
            if (Next(line)) value = line;
        } else {
            Put(core::CleanText(value));
        }
    }
    void Ignored(const std::string& written = {}) {
        std::string line;
        if (m_reading) Next(line);
        else Put(written);
    }
    void Codes(std::vector<int>& codes) {
        std::string text;
        if (!m_reading) {
            for (int c : codes) text += std::to_string(c) + "|";
        }
        Text(text);
        if (!m_reading) return;
        codes.clear();
        while (!text.empty()) codes.push_back(core::PopBarFieldInt(text));
    }
    static constexpr int kMaxLinesToMarker = 1000;
    static constexpr int kMaxSectionLines = 300;

    // The reserved lines and the marker; the reader skips to the marker wherever it is.
    void ReservedAndMarker(int reservedLines) {
        if (!m_reading) {
            for (int i = 0; i < reservedLines; ++i) Put("");
            Put(kConfigMarker);
            return;
        }
        std::string line;
        for (int i = 0; i < kMaxLinesToMarker && Next(line); ++i) {
            if (line == kConfigMarker) return;
        }
    }
    // A text section ended by the marker; `keep` false skips it on reading. All-blank reads as empty.
    void Section(std::vector<std::string>& lines, bool keep) {
        if (!m_reading) {
            for (const std::string& l : lines) Put(core::CleanText(l));
            Put(kConfigMarker);
            return;
        }
        std::vector<std::string> read;
        std::string line;
        for (int i = 0; i < kMaxSectionLines && Next(line); ++i) {
            if (line == kConfigMarker) break;
            read.push_back(line);
        }
        if (!keep) return;
        const bool blank = std::all_of(read.begin(), read.end(), [](const std::string& l) { return core::IsBlank(l); });
        lines = blank ? std::vector<std::string>{} : std::move(read);
    }

private:
    bool Next(std::string& line) {
        line.clear();
        if (m_pos >= m_in->size()) return false;
        line = (*m_in)[m_pos++];
        return true;
    }
    void Put(const std::string& text) {
        m_out += text;
        m_out += "\r\n";
    }

    bool m_reading;
    const std::vector<std::string>* m_in = nullptr;
    size_t m_pos = 0;
    std::string m_out;
    bool m_numberError = false;
};

}  // namespace printing
