#include "einvoice/xml_text_writer.h"

#include <algorithm>
#include <cmath>

#include "core/dates.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/program_values.h"
#include "core/system_settings.h"
#include "core/text_lists.h"
#include "einvoice/einvoice_globals.h"
#include "platform/text_file.h"

namespace einvoice {

namespace {

// Where each block starts in the output (line count at the time, label), so that a problem found
// later in the written file can be reported under the block that holds its line.
std::vector<std::pair<size_t, std::string>> g_blockStarts;
// The output line count at each numbered error: problems that the schema finds on a line already
// reported by the writer are not listed twice.
std::vector<size_t> g_errorLines;

// "<" and "&" start markup and "]]>" may not stand in character data: they become blanks, so that
// the file is always well-formed.
void BlankMarkupInPlace(std::string& s) {
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '<' || c == '&' || (c == '>' && i >= 2 && s[i - 1] == ']' && s[i - 2] == ']')) s[i] = ' ';
    }
}

// Cleaning and markup blanking in one pass, then the outer blanks cut in place: each value is
// copied once, which matters for attachments of several megabytes.
std::string CleanElementValue(const std::string& value) {
    std::string cleaned = CleanXmlText(value);
    BlankMarkupInPlace(cleaned);
    const size_t first = cleaned.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    cleaned.erase(cleaned.find_last_not_of(' ') + 1);
    cleaned.erase(0, first);
    return cleaned;
}

// The shared check of both element writers: the cleaned value, with its length errors recorded.
std::string CheckXmlValue(const std::string& tag, const std::string& value, int minLength, int maxLength) {
    std::string cleaned = CleanElementValue(value);
    if (cleaned.empty()) return cleaned;
    const int length = int(cleaned.size());
    if (length >= minLength && length <= maxLength && minLength <= maxLength) return cleaned;
    const std::string detail = " -> " + tag + " (" + cleaned + ") [" + std::to_string(minLength) + "..." +
                               std::to_string(maxLength) + "]";
    if (length < minLength) AddXmlError("Dimensione minima errata" + detail);
    if (length > maxLength) AddXmlError("Dimensione max errata" + detail);
    if (minLength > maxLength) AddXmlError("Dimensioni min > max" + detail);
    return cleaned;
}

void WriteElementLine(int indent, const std::string& tag, const std::string& cleaned, int maxLength) {
    const size_t length = std::min(cleaned.size(), size_t(std::max(0, maxLength)));
    std::string line;
    line.reserve(size_t(std::max(0, indent)) + 2 * tag.size() + 5 + length);
    line.append(size_t(std::max(0, indent)), ' ');
    line += '<';
    line += tag;
    line += '>';
    line.append(cleaned, 0, length);
    line += "</";
    line += tag;
    line += '>';
    XmlOutputLines.push_back(std::move(line));
}

}  // namespace

void WriteXmlLine(int indent, const std::string& text) {
    std::string line;
    line.reserve(size_t(std::max(0, indent)) + text.size());
    line.append(size_t(std::max(0, indent)), ' ');
    line += text;
    XmlOutputLines.push_back(std::move(line));
}

void OpenXmlBlock(int indent, const std::string& startTag, const std::string& blockLabel) {
    WriteXmlLine(indent, startTag);
    SetXmlBlockLabel(blockLabel);
}

void SetXmlBlockLabel(const std::string& blockLabel) {
    XmlBlockLabel = blockLabel;
    g_blockStarts.emplace_back(XmlOutputLines.size(), blockLabel);
}

std::string XmlBlockLabelOfLine(int lineNumber) {
    // The last block opened on or before the line (its start tag is the line count when opened).
    auto it = std::upper_bound(g_blockStarts.begin(), g_blockStarts.end(), size_t(std::max(lineNumber, 0)),
                               [](size_t line, const auto& start) { return line < start.first; });
    return it == g_blockStarts.begin() ? std::string() : std::prev(it)->second;
}

bool IsXmlErrorNearLine(int lineNumber) {
    // A check runs just before or just after its element's line is written.
    for (const size_t line : g_errorLines)
        if (int(line) == lineNumber || int(line) + 1 == lineNumber) return true;
    return false;
}

void WriteRequiredElement(int indent, const std::string& tag, const std::string& value, int minLength,
                          int maxLength) {
    const std::string cleaned = CheckXmlValue(tag, value, minLength, maxLength);
    if (cleaned.empty()) AddXmlError("Dato obbligatorio -> " + tag);
    WriteElementLine(indent, tag, cleaned, maxLength);
}

void WriteOptionalElement(int indent, const std::string& tag, const std::string& value, int minLength,
                          int maxLength) {
    const std::string cleaned = CheckXmlValue(tag, value, minLength, maxLength);
    if (!cleaned.empty()) WriteElementLine(indent, tag, cleaned, maxLength);
}

void AddXmlError(const std::string& message) { AddXmlErrorInBlock(XmlBlockLabel, message); }

void AddXmlErrorInBlock(const std::string& blockLabel, const std::string& message) {
    ++EInvoiceErrorCount;
    g_errorLines.push_back(XmlOutputLines.size());
    XmlErrorLines.push_back(std::to_string(EInvoiceErrorCount) + " -> " + blockLabel + " - " + message);
}

void AddXmlWarning(const std::string& message) {
    XmlErrorLines.push_back("Attenzione! -> " + XmlBlockLabel + " - " + message);
}

std::string CleanXmlText(const std::string& text) {
    // Lower-case accented letters keep their reading with an apostrophe; "ì" loses its accent; every
    // other byte outside printable ASCII becomes a blank. The bytes are Windows-1252. One pass; each
    // letter is spelled out at most 1001 times, as the text replacement of the core does, and any
    // further one becomes a blank like every other byte above 126.
    constexpr int kMaxReplacements = 1001;
    int counts[6] = {};
    std::string s;
    s.reserve(text.size() + 8);
    for (const char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        const char* spelled = nullptr;
        int letter = 0;
        switch (u) {
        case 0xE0: spelled = "a'", letter = 0; break;
        case 0xE8: spelled = "e'", letter = 1; break;
        case 0xE9: spelled = "e'", letter = 2; break;
        case 0xEC: spelled = "i", letter = 3; break;
        case 0xF2: spelled = "o'", letter = 4; break;
        case 0xF9: spelled = "u'", letter = 5; break;
        default: break;
        }
        if (spelled && counts[letter]++ < kMaxReplacements)
            s += spelled;
        else
            s += (u < 32 || u > 126) ? ' ' : c;
    }
    return s;
}

std::string BlankXmlMarkup(const std::string& text) {
    std::string s = text;
    BlankMarkupInPlace(s);
    return s;
}

std::string FormatXmlAmount(int typeCode, double value) {
    const int saved = core::ThousandsSeparatorMode;
    core::ThousandsSeparatorMode = 2;
    std::string text = core::FormatNumber(typeCode, false, value);
    core::ThousandsSeparatorMode = saved;
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == ' ') continue;
        out.push_back(c == ',' ? '.' : c);
    }
    return out;
}

std::string FormatXmlAmountOrEmpty(int typeCode, double value) {
    if (std::fabs(value) <= 9e-7) return "";
    if (typeCode == 0 && std::round(value) == 0) return "";
    return FormatXmlAmount(typeCode, value);
}

namespace {
void CheckPercentRange(double value, const std::string& text) {
    if (value > 100 || value < 0) AddXmlError("Valore della percentuale errato (" + text + ")");
}
}  // namespace

std::string FormatXmlPercent(double value) {
    const std::string text = FormatXmlAmount(12, value);
    CheckPercentRange(value, text);
    return text;
}

std::string FormatXmlPercentOrEmpty(double value) {
    const std::string text = FormatXmlAmountOrEmpty(12, value);
    CheckPercentRange(value, text);
    return text;
}

std::string FormatXmlVatRate(double vatCode) { return FormatXmlPercent(core::GetVatRateOfCode(vatCode)); }

std::string FormatXmlDate(const std::string& dateText) {
    if (core::IsBlank(dateText)) return "";
    return core::DateTextToIsoDate(dateText);
}

std::string FormatXmlDateTime(const std::string& dateText, const std::string& hoursText,
                              const std::string& minutesText) {
    if (core::IsBlank(dateText)) return "";
    const std::string date = core::DateTextToIsoDate(dateText);
    // A text that is no date gives no date-time rather than a time glued to nothing.
    if (date.empty()) return "";
    return date + "T" + core::TwoDigits(core::TextToIntDef(hoursText)) + ":" +
           core::TwoDigits(core::TextToIntDef(minutesText)) + PickByFormatVersion(":00Z", ":00");
}

double ParseXmlNumber(const std::string& text) {
    if (core::IsBlank(text)) return 0;
    bool failed = false;
    const double value = core::ParseStoredReal(core::TrimBlanks(text), failed);
    if (failed) {
        AddXmlError("Valore numerico errato");
        return 0;
    }
    return value;
}

std::string LeadingCode1(const std::string& text) { return core::TrimBlanks(text.substr(0, 1)); }
std::string LeadingCode2(const std::string& text) { return core::TrimBlanks(text.substr(0, 2)); }
std::string LeadingCode4(const std::string& text) { return core::TrimBlanks(text.substr(0, 4)); }

std::string PickByFormatVersion(const std::string& forVersion10, const std::string& forLaterVersions) {
    return core::EInvoiceFormatVersion <= 0 ? forVersion10 : forLaterVersions;
}

int PickByFormatVersion(int forVersion10, int forLaterVersions) {
    return core::EInvoiceFormatVersion <= 0 ? forVersion10 : forLaterVersions;
}

std::string XmlLineText(int lineNumber) {
    if (lineNumber < 1 || lineNumber > int(XmlOutputLines.size())) return "";
    return XmlOutputLines[size_t(lineNumber - 1)];
}

void StartXmlBuild() {
    EInvoiceErrorCount = 0;
    NaturaWritten = false;
    XmlBlockLabel.clear();
    g_blockStarts.clear();
    g_errorLines.clear();
    XmlOutputLines.clear();
    XmlErrorLines.clear();
    XmlErrorLines.push_back(EInvoiceFormCaption);
    XmlErrorLines.push_back("");
    XmlErrorLines.push_back("");
}

std::string JoinXmlOutput() {
    size_t size = 0;
    for (const std::string& line : XmlOutputLines) size += line.size() + 2;
    std::string text;
    text.reserve(size);
    for (const std::string& line : XmlOutputLines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

bool SaveXmlOutput(const std::string& path) { return SaveXmlText(path, JoinXmlOutput()); }

bool SaveXmlText(const std::string& path, std::string_view text) {
    platform::TextWriter writer;
    if (!writer.Open(path)) {
        core::ShowErrorWith("Nel salvataggio del file: ", path);
        return false;
    }
    writer.Write(text);
    if (!writer.Commit()) {
        core::ShowErrorWith("Nel salvataggio del file: ", path);
        return false;
    }
    return true;
}

}  // namespace einvoice
