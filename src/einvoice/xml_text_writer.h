#pragma once
// The FatturaPA file is written as checked plain text, one element per line: every value is cleaned
// to printable ASCII and checked against its length limits, and each problem becomes a numbered
// error line (or an unnumbered "Attenzione! -> " warning) labelled with the FatturaPA block number.
// Nothing here stops a build: the file is always written and the errors only inform the user.
//
// The file is built in one buffer kept from build to build (its memory reused), each line ended by
// CR LF as it is written: values are cleaned straight into it and numbers formatted in place, so a
// long invoice costs no allocation per line and is saved with one write.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/number_text.h"

namespace einvoice {

// Output buffer.
void WriteXmlLine(int indent, std::string_view text);
void OpenXmlBlock(int indent, std::string_view startTag, std::string_view blockLabel);
// Changes the current block label without a start tag (the label of the lines after an article code).
void SetXmlBlockLabel(std::string_view blockLabel);
// The label of the block that holds a 1-based line of the output (empty before the first block).
std::string XmlBlockLabelOfLine(int lineNumber);
void WriteRequiredElement(int indent, std::string_view tag, std::string_view value, int minLength, int maxLength);
void WriteOptionalElement(int indent, std::string_view tag, std::string_view value, int minLength, int maxLength);

// Error page.
void AddXmlError(const std::string& message);
// A numbered error about a block other than the current one (checks run on the finished file).
void AddXmlErrorInBlock(const std::string& blockLabel, const std::string& message);
// True when a numbered error was recorded while the line was being written.
bool IsXmlErrorNearLine(int lineNumber);
void AddXmlWarning(const std::string& message);

// Values.
std::string CleanXmlText(std::string_view text);
std::string BlankXmlMarkup(const std::string& text);
// A number's text formatted in place; it converts to the string_view the element writers take.
class XmlNumber {
public:
    XmlNumber() = default;
    operator std::string_view() const { return m_number.View(); }
    std::string_view View() const { return m_number.View(); }

private:
    friend XmlNumber XmlAmount(int typeCode, double value);
    friend XmlNumber XmlAmountOrEmpty(int typeCode, double value);
    core::NumberText m_number;
};
// FormatXmlAmount's text without an allocation.
XmlNumber XmlAmount(int typeCode, double value);
XmlNumber XmlAmountOrEmpty(int typeCode, double value);
XmlNumber XmlPercent(double value);  // an error when outside 0..100
XmlNumber XmlPercentOrEmpty(double value);
XmlNumber XmlVatRate(double vatCode);
std::string FormatXmlAmount(int typeCode, double value);
std::string FormatXmlAmountOrEmpty(int typeCode, double value);
std::string FormatXmlPercent(double value);
std::string FormatXmlPercentOrEmpty(double value);
std::string FormatXmlVatRate(double vatCode);
std::string FormatXmlDate(const std::string& dateText);
std::string FormatXmlDateTime(const std::string& dateText, const std::string& hoursText,
                              const std::string& minutesText);
double ParseXmlNumber(const std::string& text);
std::string LeadingCode1(const std::string& text);
std::string LeadingCode2(const std::string& text);
std::string LeadingCode4(const std::string& text);
std::string PickByFormatVersion(const std::string& forVersion10, const std::string& forLaterVersions);
int PickByFormatVersion(int forVersion10, int forLaterVersions);

// The 1-based line of the output buffer, empty outside 1..line count (the "Testo" page's line label).
std::string XmlLineText(int lineNumber);
// The lines written so far, and all of them (the "Testo" page).
int XmlOutputLineCount();
std::vector<std::string> XmlOutputLines();
// The bytes of the file as built so far: every line ended by CR LF.
std::string_view XmlOutputText();

// Empties the output buffer (the state of a program that built nothing yet).
void ClearXmlOutput();

// Clears the output buffer, the error list (which receives the caption and two empty lines), the
// error count and the block label: the start of every build.
void StartXmlBuild();

// Writes the output buffer as the file: lines ended by CR LF, no byte-order mark, replacing an
// existing file. False (with the program's file error) when the file cannot be written.
bool SaveXmlOutput(const std::string& path);
bool SaveXmlText(const std::string& path, std::string_view text);

}  // namespace einvoice
