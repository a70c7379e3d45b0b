#include "einvoice/xml_text_writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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

// The file being built, kept between builds so that its memory is reused: the bytes (lines ended by
// CR LF) and where each finished line starts.
std::string g_text;
std::vector<size_t> g_lineStarts;
// Where each block starts in the output (line count at the time, label), so that a problem found
// later in the written file can be reported under the block that holds its line.
std::vector<std::pair<size_t, std::string>> g_blockStarts;
// The output line count at each numbered error: problems that the schema finds on a line already
// reported by the writer are not listed twice.
std::vector<size_t> g_errorLines;

constexpr std::string_view kSpaces = "                                                                ";

void AppendIndent(int indent) {
    size_t n = size_t(std::max(0, indent));
    for (; n > kSpaces.size(); n -= kSpaces.size()) g_text.append(kSpaces);
    g_text.append(kSpaces.data(), n);
}

// A line is counted once its CR LF is written: the errors of its value, recorded while it is being
// written, carry the count of the lines before it.
void EndLine(size_t start) {
    g_text.append("\r\n", 2);
    g_lineStarts.push_back(start);
}

// "<" and "&" start markup and "]]>" may not stand in character data: they become blanks, so that
// the file is always well-formed. `from` is where the value starts in `s`.
void BlankMarkupInPlace(std::string& s, size_t from) {
    char* const p = s.data();
    for (size_t i = from; i < s.size(); ++i) {
        const char c = p[i];
        if (c == '<' || c == '&' || (c == '>' && i >= from + 2 && p[i - 1] == ']' && p[i - 2] == ']')) p[i] = ' ';
    }
}

// Appends the text cleaned to printable ASCII: lower-case accented letters keep their reading with an
// apostrophe; "ì" loses its accent; every other byte outside printable ASCII becomes a blank. The
// bytes are Windows-1252. Each letter is spelled out at most 1001 times, as the text replacement of
// the core does, and any further one becomes a blank like every other byte above 126.
void AppendCleanText(std::string& out, std::string_view text) {
    const size_t from = out.size();
    out.resize(from + 2 * text.size());  // an accented letter takes two bytes
    char* w = out.data() + from;
    constexpr int kMaxReplacements = 1001;
    int counts[6] = {};
    for (const char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u >= 32 && u <= 126) {
            *w++ = c;
            continue;
        }
        char first = 0, second = '\'';
        int letter = 0;
        switch (u) {
        case 0xE0: first = 'a', letter = 0; break;
        case 0xE8: first = 'e', letter = 1; break;
        case 0xE9: first = 'e', letter = 2; break;
        case 0xEC: first = 'i', second = 0, letter = 3; break;
        case 0xF2: first = 'o', letter = 4; break;
        case 0xF9: first = 'u', letter = 5; break;
        default: break;
        }
        if (first && counts[letter]++ < kMaxReplacements) {
            *w++ = first;
            if (second) *w++ = second;
        } else {
            *w++ = ' ';
        }
    }
    out.resize(size_t(w - out.data()));
}

// Cleans the value into the buffer after the start tag, blanks markup, cuts the outer blanks and
// records the length errors; returns the value's length (0: nothing left).
size_t AppendCheckedValue(std::string_view tag, std::string_view value, int minLength, int maxLength) {
    const size_t at = g_text.size();
    AppendCleanText(g_text, value);
    BlankMarkupInPlace(g_text, at);
    size_t end = g_text.size();
    while (end > at && g_text[end - 1] == ' ') --end;
    size_t first = at;
    while (first < end && g_text[first] == ' ') ++first;
    if (first > at) std::memmove(g_text.data() + at, g_text.data() + first, end - first);
    g_text.resize(at + (end - first));
    const size_t length = end - first;
    if (length == 0) return 0;
    if (int(length) >= minLength && int(length) <= maxLength && minLength <= maxLength) return length;
    const std::string detail = " -> " + std::string(tag) + " (" + g_text.substr(at, length) + ") [" +
                               std::to_string(minLength) + "..." + std::to_string(maxLength) + "]";
    if (int(length) < minLength) AddXmlError("Dimensione minima errata" + detail);
    if (int(length) > maxLength) AddXmlError("Dimensione max errata" + detail);
    if (minLength > maxLength) AddXmlError("Dimensioni min > max" + detail);
    return length;
}

// The element's line: start tag, the checked value cut to its largest length, end tag. An optional
// element whose value is empty writes nothing; a required one writes its empty element and an error.
void WriteElement(int indent, std::string_view tag, std::string_view value, int minLength, int maxLength,
                  bool required) {
    const size_t start = g_text.size();
    AppendIndent(indent);
    g_text += '<';
    g_text.append(tag);
    g_text += '>';
    const size_t at = g_text.size();
    const size_t length = AppendCheckedValue(tag, value, minLength, maxLength);
    if (length == 0) {
        if (!required) {
            g_text.resize(start);
            return;
        }
        AddXmlError("Dato obbligatorio -> " + std::string(tag));
    }
    g_text.resize(at + std::min(length, size_t(std::max(0, maxLength))));
    g_text.append("</", 2);
    g_text.append(tag);
    g_text += '>';
    EndLine(start);
}

}  // namespace

void WriteXmlLine(int indent, std::string_view text) {
    const size_t start = g_text.size();
    AppendIndent(indent);
    g_text.append(text);
    EndLine(start);
}

void OpenXmlBlock(int indent, std::string_view startTag, const std::string& blockLabel) {
    WriteXmlLine(indent, startTag);
    SetXmlBlockLabel(blockLabel);
}

void SetXmlBlockLabel(const std::string& blockLabel) {
    XmlBlockLabel = blockLabel;
    g_blockStarts.emplace_back(g_lineStarts.size(), blockLabel);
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

void WriteRequiredElement(int indent, std::string_view tag, std::string_view value, int minLength, int maxLength) {
    WriteElement(indent, tag, value, minLength, maxLength, true);
}

void WriteOptionalElement(int indent, std::string_view tag, std::string_view value, int minLength, int maxLength) {
    WriteElement(indent, tag, value, minLength, maxLength, false);
}

void AddXmlError(const std::string& message) { AddXmlErrorInBlock(XmlBlockLabel, message); }

void AddXmlErrorInBlock(const std::string& blockLabel, const std::string& message) {
    ++EInvoiceErrorCount;
    g_errorLines.push_back(g_lineStarts.size());
    XmlErrorLines.push_back(std::to_string(EInvoiceErrorCount) + " -> " + blockLabel + " - " + message);
}

void AddXmlWarning(const std::string& message) {
    XmlErrorLines.push_back("Attenzione! -> " + XmlBlockLabel + " - " + message);
}

std::string CleanXmlText(std::string_view text) {
    std::string s;
    AppendCleanText(s, text);
    return s;
}

std::string BlankXmlMarkup(const std::string& text) {
    std::string s = text;
    BlankMarkupInPlace(s, 0);
    return s;
}

XmlNumber XmlAmount(int typeCode, double value) {
    // No thousands separator, whatever the setting; the decimal mark is a point.
    XmlNumber number;
    core::FormatNumberText(number.m_number, typeCode, false, value, 2);
    core::NumberText& n = number.m_number;
    for (int i = n.begin; i < n.end; ++i)
        if (n.bytes[i] == ',') n.bytes[i] = '.';
    return number;
}

XmlNumber XmlAmountOrEmpty(int typeCode, double value) {
    if (std::fabs(value) <= 9e-7) return {};
    if (typeCode == 0 && std::round(value) == 0) return {};
    return XmlAmount(typeCode, value);
}

std::string FormatXmlAmount(int typeCode, double value) { return std::string(XmlAmount(typeCode, value).View()); }

std::string FormatXmlAmountOrEmpty(int typeCode, double value) {
    return std::string(XmlAmountOrEmpty(typeCode, value).View());
}

namespace {
void CheckPercentRange(double value, std::string_view text) {
    if (value > 100 || value < 0) AddXmlError("Valore della percentuale errato (" + std::string(text) + ")");
}
}  // namespace

XmlNumber XmlPercent(double value) {
    XmlNumber text = XmlAmount(12, value);
    CheckPercentRange(value, text);
    return text;
}

XmlNumber XmlPercentOrEmpty(double value) {
    XmlNumber text = XmlAmountOrEmpty(12, value);
    CheckPercentRange(value, text);
    return text;
}

XmlNumber XmlVatRate(double vatCode) { return XmlPercent(core::GetVatRateOfCode(vatCode)); }

std::string FormatXmlPercent(double value) { return std::string(XmlPercent(value).View()); }
std::string FormatXmlPercentOrEmpty(double value) { return std::string(XmlPercentOrEmpty(value).View()); }
std::string FormatXmlVatRate(double vatCode) { return std::string(XmlVatRate(vatCode).View()); }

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
    if (lineNumber < 1 || lineNumber > int(g_lineStarts.size())) return "";
    const size_t start = g_lineStarts[size_t(lineNumber - 1)];
    const size_t end = size_t(lineNumber) < g_lineStarts.size() ? g_lineStarts[size_t(lineNumber)] : g_text.size();
    return g_text.substr(start, end - start - 2);
}

int XmlOutputLineCount() { return int(g_lineStarts.size()); }

std::vector<std::string> XmlOutputLines() {
    std::vector<std::string> lines;
    lines.reserve(g_lineStarts.size());
    for (int i = 1; i <= int(g_lineStarts.size()); ++i) lines.push_back(XmlLineText(i));
    return lines;
}

std::string_view XmlOutputText() { return g_text; }

void ClearXmlOutput() {
    g_text.clear();
    g_lineStarts.clear();
    g_blockStarts.clear();
    g_errorLines.clear();
}

void StartXmlBuild() {
    EInvoiceErrorCount = 0;
    NaturaWritten = false;
    XmlBlockLabel.clear();
    g_blockStarts.clear();
    g_errorLines.clear();
    // clear() keeps the memory of the last build: a long invoice built again allocates nothing.
    g_text.clear();
    g_lineStarts.clear();
    XmlErrorLines.clear();
    XmlErrorLines.push_back(EInvoiceFormCaption);
    XmlErrorLines.push_back("");
    XmlErrorLines.push_back("");
}

bool SaveXmlOutput(const std::string& path) { return SaveXmlText(path, XmlOutputText()); }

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
