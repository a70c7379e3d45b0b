#pragma once
// Text buffers (numbered temporary text files through which grid prints are prepared), trimming of
// the logs that grow without limit, and the text of a grid copied to the clipboard.
#include <string>
#include <vector>

namespace core {

// Buffer n lives in the temporary folder as "Note" + the character of code n + "StGraf.tmp":
// 49 "Note1StGraf.tmp" (the company heading), 50 "Note2StGraf.tmp" (the print body).
std::string GetTextBufferFileName(int n);
void ClearTextBuffer();
void AppendTextBufferLine(const std::string& text);
// Writes the buffer as file n; false when it could not be written (the old file then stays).
bool SaveTextBuffer(int n);
// Reads file n into the buffer; a missing file leaves the buffer empty.
void LoadTextBuffer(int n);
const std::vector<std::string>& TextBufferLines();
void SetTextBufferLines(std::vector<std::string> lines);
// blankLines empty lines, then the non-blank letterhead lines (one empty line when none), as buffer 49.
void SaveCompanyHeadingText(int blankLines);

// Size limits of the logs, in megabytes of 1,000,000 bytes.
constexpr double kErrorListLimitMb = 1;
constexpr double kActivityLogLimitMb = 3;
constexpr double kAccessLogLimitMb = 12;
// The access log of logins and run starts and ends.
std::string GetAccessLogPathForTrimming();

// When the file is larger than megabytes x 1,000,000 bytes: the whole file is kept as ".BAK" and the
// file keeps only its newer half (the lines after the first n div 2). True when it was trimmed.
bool TrimTextFile(const std::string& fileName, double megabytes);
// Trims the error list, the 8 activity logs and the access log to their limits.
void TrimAllLogs();
// Now and then (10 chances in 300) at start-up, on a single workstation or on the server, trims the
// logs. True when the trimming ran.
bool TrimLogsAtStartup();
// Replaces the random draw (0..299) of TrimLogsAtStartup; nullptr restores it. Tests use it.
using RandomDraw = int (*)();
void SetTrimDrawForTests(RandomDraw draw);

// The lines copied from a grid (rows of cells, row 0 the header): columnChecks[i] tells whether
// column i is copied; numberMode 1 or 2 cleans numeric columns for spreadsheets (2 also turns the
// decimal comma into a point). Checked columns but the grid's last end with a tab.
std::vector<std::string> BuildGridClipboardLines(const std::vector<std::vector<std::string>>& rows,
                                                 const std::vector<bool>& columnChecks, int numberMode);

// Empties the buffer and restores the random draw; tests call it.
void ResetTextBuffers();

}  // namespace core
