#pragma once
// The FatturaPA file is written as checked plain text, one element per line: every value is cleaned
// to printable ASCII and checked against its length limits, and each problem becomes a numbered
// error line (or an unnumbered "Attenzione! -> " warning) labelled with the FatturaPA block number.
// Nothing here stops a build: the file is always written and the errors only inform the user.
#include <string>
#include <string_view>

namespace einvoice {

// Output buffer.
void WriteXmlLine(int indent, const std::string& text);
void OpenXmlBlock(int indent, const std::string& startTag, const std::string& blockLabel);
// Changes the current block label without a start tag (the label of the lines after an article code).
void SetXmlBlockLabel(const std::string& blockLabel);
// The label of the block that holds a 1-based line of the output (empty before the first block).
std::string XmlBlockLabelOfLine(int lineNumber);
void WriteRequiredElement(int indent, const std::string& tag, const std::string& value, int minLength,
                          int maxLength);
void WriteOptionalElement(int indent, const std::string& tag, const std::string& value, int minLength,
                          int maxLength);

// Error page.
void AddXmlError(const std::string& message);
// A numbered error about a block other than the current one (checks run on the finished file).
void AddXmlErrorInBlock(const std::string& blockLabel, const std::string& message);
// True when a numbered error was recorded while the line was being written.
bool IsXmlErrorNearLine(int lineNumber);
void AddXmlWarning(const std::string& message);

// Values.
std::string CleanXmlText(const std::string& text);
std::string BlankXmlMarkup(const std::string& text);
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

// Clears the output buffer, the error list (which receives the caption and two empty lines), the
// error count and the block label: the start of every build.
void StartXmlBuild();

// The output buffer as the bytes of the file: every line ended by CR LF.
std::string JoinXmlOutput();

// Writes the output buffer as the file: lines ended by CR LF, no byte-order mark, replacing an
// existing file. False (with the program's file error) when the file cannot be written.
bool SaveXmlOutput(const std::string& path);
bool SaveXmlText(const std::string& path, std::string_view text);

}  // namespace einvoice
