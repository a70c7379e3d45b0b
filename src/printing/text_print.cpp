/*
 * Lays a string grid out as fixed-width text lines for the text print, collected in the shared
 * TextPrintEditor (current line, separator, finished lines, status) and TextPrintLineLength.
 * WriteGridAsText runs FormatGridAsText, which picks the column range and fits the column widths
 * into the characters that the sheet width and font size allow, then WriteTextPrintRows, which
 * writes the rules and cells row by row. PrepareTextPrintEditor is meant to run before writing, so
 * the settings are clamped and the editor's font size is set. It also stores a per-screen choice
 * between tabular and text print in a string of "S"/"N".
 */
#include "printing/text_print.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/last_values.h"
#include "core/number_text.h"
#include "core/program_values.h"
#include "core/system_settings.h"
#include "core/text_lists.h"

namespace printing {

// Set in turn to the full line length, the room left after one separator per column, and finally
// the length actually used. Multi-line wrapping and the rule length read it.
int TextPrintLineLength = 0;
TextPrintText TextPrintEditor;

namespace {

constexpr int kMaxTextColumns = 101;  // columns 0..100 take part in a text print
constexpr int kMaxExtraLines = 10;

int SheetWidth() { return core::TextPrintLandscape ? core::TextPrintLandscapeWidth : core::TextPrintSheetWidth; }

// Characters that fit across the sheet, before the separators are taken off.
int LineLengthFor(int fontSize) {
    // Example: font 9, sheet 210 gives 210*0.91/1.89 = 101.1, rounded to 101, so 100 is returned.
    // A font size of 0 gives -1.
    const double divisor = fontSize * 0.21;
    const double chars = divisor == 0 ? 0 : std::nearbyint(SheetWidth() * 0.91 / divisor);
    return int(chars) - 1;
}

void Append(std::string& line, char separator, const std::string& text) {
    // Only on a fresh line (the lone leading blank): a cell ends with the separator, so the first
    // cell on a line gets one in front too, closing the left edge when vertical rules are on.
    if (line == " " && text.find(separator) != std::string::npos) line += separator;
    line += text;
}

// One text print layout: lives for one WriteGridAsText.
struct Layout {
    // Widest cell per column, later cut down to fit; shrink marks columns that may still be cut in
    // the current round.
    std::array<int, kMaxTextColumns> width{};
    std::array<bool, kMaxTextColumns> shrink{};
    int firstCol = 0;
    int lastCol = 0;
    bool underlineTitles = true;
    bool splitLongData = false;
    bool multiLine = false;
    std::string underscoreRule;
    std::string dashRule;
};

bool Selected(const std::string& mask, int col) { return core::IsColumnSelected(mask, col); }

// Trims, cuts to width, then pads. Example: "ab", width 4, left-aligned, separator "|" gives "ab
// |".
std::string FormatCell(const std::string& text, int width, bool left, char separator) {
    std::string cell = core::TrimBlanks(text);
    const size_t w = size_t(std::max(0, width));
    if (cell.size() > w) cell.resize(w);
    const std::string pad(w - cell.size(), ' ');
    return (left ? cell + pad : pad + cell) + separator;
}

// The next piece of a long cell: at most `width` characters, cut at the last blank within them unless
// words may be cut or there is none.
std::string TakeChars(std::string& rest, int width) {
    rest = core::TrimBlanks(rest);
    const size_t w = size_t(std::max(0, width));
    if (rest.size() <= w) {
        std::string piece = std::move(rest);
        rest.clear();
        return piece;
    }
    // The scan starts at index w itself, so a blank just after the limit gives a full piece of w
    // characters. Example: "abc def" with width 5 cuts at the blank at 3, giving "abc". The blank
    // left at the head of rest is trimmed on the next call.
    size_t cut = w;
    if (!core::TextPrintTruncateWords) {
        for (size_t i = w; i >= 1; --i) {
            if (rest[i] == ' ') {
                cut = i;
                break;
            }
        }
    }
    std::string piece = rest.substr(0, cut);
    rest.erase(0, cut);
    return piece;
}

void FormatGridAsText(const StringGridData& grid, Layout& l, int firstRow, int& lastRow, int lastBodyRow,
                      const std::string& mask) {
    TextPrintText& t = TextPrintEditor;
    t.separator = core::TextPrintVerticalRules ? '|' : ' ';
    t.line = " ";
    const int lineLength = LineLengthFor(t.fontSize);
    TextPrintLineLength = lineLength;
    // -3 means the titles row gets no underscore rule beneath it.
    l.underlineTitles = lastBodyRow != -3;

    // The mask decides the columns; the first and the last selected one bound the layout.
    if (!mask.empty()) {
        l.lastCol = grid.cols - 1;
        while (l.lastCol > 0 && !Selected(mask, l.lastCol)) --l.lastCol;
        l.firstCol = 0;
        while (l.firstCol <= l.lastCol && !Selected(mask, l.firstCol)) ++l.firstCol;
        // No selected column: lastCol stops at 0 and firstCol runs past it, so the range is reset
        // to the last grid column.
        if (l.lastCol < l.firstCol) l.firstCol = grid.cols - 1;
    }
    l.lastCol = std::min({l.lastCol, grid.cols - 1, kMaxTextColumns - 1});
    l.firstCol = std::max(0, l.firstCol);
    if (lastRow < 0 || lastRow >= grid.rows) lastRow = grid.rows - 1;

    int sum = 0;
    int count = 0;
    auto measure = [&](int from) {
        // Every column restarts at width 1 and may be shrunk. Only selected columns count towards
        // sum and count.
        l.width.fill(1);
        l.shrink.fill(true);
        for (int r = std::max(0, from); r <= lastRow; ++r) {
            for (int c = l.firstCol; c <= l.lastCol; ++c) {
                l.width[size_t(c)] = std::max(l.width[size_t(c)], int(grid.At(r, c).size()));
            }
        }
        sum = count = 0;
        for (int c = l.firstCol; c <= l.lastCol; ++c) {
            if (!Selected(mask, c)) continue;
            sum += l.width[size_t(c)];
            ++count;
        }
    };
    measure(firstRow);
    // Titles wider than the sheet do not widen their columns.
    if (sum > lineLength && firstRow == 0 && !core::TextPrintMultiLine) measure(1);

    // One character per column is kept for its separator.
    const int room = lineLength - count;
    TextPrintLineLength = room;
    t.status = "Larghezza stampa car. " + core::IntToTextLeadingZero(count + sum) + " / " +
               core::IntToTextLeadingZero(lineLength);
    t.statusRed = sum > room;
    l.splitLongData = false;
    if (sum > room) {
        l.splitLongData = !core::TextPrintMultiLine && core::TextPrintExtraLines > 0;
        t.status += l.splitLongData || core::TextPrintMultiLine ? " (Dati divisi su pi\xF9 righe)"
                                                                 : " (Attenzione st. troppo larga)";
    }
    l.multiLine = core::TextPrintMultiLine && sum > room;
    if (!l.multiLine) {
        // At most 100 steps. Each step cuts the widest still-shrinkable column by the excess, but
        // by no more than half its width, then locks it. Once every column is locked, all are
        // unlocked again. Example: widths 40, 20, 10 with room 50 need one cut of 20, leaving 20,
        // 20, 10.
        for (int step = 0; step < 100 && sum > room; ++step) {
            int widest = -1;
            for (int c = l.firstCol; c <= l.lastCol; ++c) {
                if (!Selected(mask, c) || !l.shrink[size_t(c)]) continue;
                if (widest < 0 || l.width[size_t(c)] > l.width[size_t(widest)]) widest = c;
            }
            if (widest < 0 || l.width[size_t(widest)] <= 0) {
                l.shrink.fill(true);
                continue;
            }
            const int cut = std::min(sum - room, l.width[size_t(widest)] / 2);
            l.width[size_t(widest)] -= cut;
            l.shrink[size_t(widest)] = false;
            sum -= cut;
        }
        // Still too wide: every column in the range is scaled by room/sum and rounded.
        if (sum > room) {
            for (int c = l.firstCol; c <= l.lastCol; ++c) {
                const double w = double(l.width[size_t(c)]) * room / sum;
                l.width[size_t(c)] = std::max(0, int(std::nearbyint(w)));
            }
        }
        // Counts the leading blank plus each selected cell and its separator, which is the real
        // line length.
        int length = 1;
        for (int c = l.firstCol; c <= l.lastCol; ++c) {
            if (Selected(mask, c)) length += l.width[size_t(c)] + 1;
        }
        TextPrintLineLength = length;
    }
    const size_t ruleLength = size_t(std::max(0, TextPrintLineLength));
    l.underscoreRule.assign(ruleLength, '_');
    l.dashRule.assign(ruleLength, '-');
}

void WriteTextPrintRows(const StringGridData& grid, const Layout& l, int lastRow, int lastBodyRow,
                        const ColumnSet& leftAligned, const std::string& mask) {
    TextPrintText& t = TextPrintEditor;
    // 0 and -3 place the closing rule after the last row.
    if (lastBodyRow == 0 || lastBodyRow == -3) lastBodyRow = lastRow;
    std::array<std::string, kMaxExtraLines + 1> extra;
    for (int r = 0; r <= lastRow; ++r) {
        // Writes the clamp back to the setting on every row.
        core::TextPrintExtraLines = std::min(core::TextPrintExtraLines, kMaxExtraLines);
        const int extraLines = std::max(0, core::TextPrintExtraLines);
        for (std::string& e : extra) e = " ";
        if (r == 0 || (r == 1 && l.underlineTitles)) {
            AddTextPrintLine(l.underscoreRule);
        } else {
            for (int i = 1; i < core::TextPrintInterline; ++i) AddTextPrintLine("");
            // When lastBodyRow is negative, every row gets a dash rule.
            if (core::TextPrintHorizontalRules && (r <= lastBodyRow || lastBodyRow < 0)) AddTextPrintLine(l.dashRule);
        }
        int x = 0;
        for (int c = l.firstCol; c <= l.lastCol; ++c) {
            if (!Selected(mask, c)) continue;
            const int width = l.width[size_t(c)];
            const bool left = InColumnSet(leftAligned, c);
            if (l.multiLine) {
                // In multi-line mode each cell takes width+6 characters. A new output line starts
                // when the next cell would pass the line length, unless it is the first on the
                // line.
                if (x > 0 && x + width + 6 > TextPrintLineLength) {
                    AddTextPrintLine("");
                    x = 0;
                }
                Append(t.line, t.separator, FormatCell(grid.At(r, c), width + 5, left, t.separator));
                x += width + 6;
            } else if (l.splitLongData) {
                std::string rest = grid.At(r, c);
                Append(t.line, t.separator, FormatCell(TakeChars(rest, width), width, left, t.separator));
                for (int i = 1; i <= extraLines; ++i) {
                    Append(extra[size_t(i)], t.separator, FormatCell(TakeChars(rest, width), width, left, t.separator));
                }
            } else {
                Append(t.line, t.separator, FormatCell(grid.At(r, c), width, left, t.separator));
            }
        }
        AddTextPrintLine("");
        if (l.splitLongData) {
            for (int i = 1; i <= extraLines; ++i) {
                // Stops at the first extra line that holds only blanks and separators. Lines are
                // pushed directly, so they never pass through t.line.
                if (core::IsBlank(core::ReplaceChar(extra[size_t(i)], t.separator, ' '))) break;
                t.lines.push_back(extra[size_t(i)]);
            }
        }
        if (r == lastBodyRow) {
            AddTextPrintLine(l.underscoreRule);
            // Rows after the body are written without vertical rules.
            t.separator = ' ';
        }
    }
}

}  // namespace

void ClampTextPrintSettings() {
    // Out-of-range settings fall back to defaults. Extra lines are only capped here; negative
    // values are treated as zero when the rows are written.
    if (core::TextPrintSheetWidth <= 30) core::TextPrintSheetWidth = 210;
    if (core::TextPrintLandscapeWidth <= 30) core::TextPrintLandscapeWidth = 297;
    if (core::TextPrintFontSize < 4) core::TextPrintFontSize = 9;
    if (core::TextPrintInterline > 300) core::TextPrintInterline = 1;
    core::TextPrintExtraLines = std::min(core::TextPrintExtraLines, kMaxExtraLines);
}

int ComputeTextPrintLineLength() {
    // Uses the font size from the settings, whereas FormatGridAsText uses the editor's own
    // fontSize.
    TextPrintLineLength = LineLengthFor(core::TextPrintFontSize);
    return TextPrintLineLength;
}

void PrepareTextPrintEditor() {
    // Clamping first ensures that the font size copied into the fresh editor is a valid one.
    ClampTextPrintSettings();
    TextPrintEditor = TextPrintText{};
    TextPrintEditor.fontSize = core::TextPrintFontSize;
}

void AddTextPrintLine(const std::string& text) {
    TextPrintText& t = TextPrintEditor;
    // An empty text only ends the current line, which is how a row of cells is closed.
    if (!text.empty()) Append(t.line, t.separator, text);
    t.lines.push_back(t.line);
    t.line = " ";
}

void WriteGridAsText(const StringGridData& grid, int firstCol, int lastCol, int firstRow, int lastRow, int lastBodyRow,
                     const ColumnSet& leftAligned, std::string& mask) {
    // The mask is taken by reference, so the caller sees the default that replaces an empty one.
    if (mask.empty()) mask = "SSSSSSSSS";
    if (mask.find('S') == std::string::npos || grid.cols <= 0 || grid.rows <= 0) return;
    Layout layout;
    layout.firstCol = firstCol;
    layout.lastCol = lastCol;
    FormatGridAsText(grid, layout, firstRow, lastRow, lastBodyRow, mask);
    WriteTextPrintRows(grid, layout, lastRow, lastBodyRow, leftAligned, mask);
}

bool ReadGridPrintKind(int screen) {
    const std::string& kinds = core::GridPrintKindByScreen;
    // Screens are numbered from 1. A screen outside the stored string, or one holding "S", "s" or
    // a blank, reads as tabular.
    if (screen < 1 || size_t(screen) > kinds.size()) return true;
    const char c = kinds[size_t(screen - 1)];
    return c == 'S' || c == 's' || c == ' ';
}

void StoreGridPrintKind(int screen, bool tabular) {
    if (screen < 1) return;
    std::string& kinds = core::GridPrintKindByScreen;
    // Growing with "S" means screens never stored read back as tabular.
    if (kinds.size() < size_t(screen)) kinds.resize(size_t(screen), 'S');
    kinds[size_t(screen - 1)] = tabular ? 'S' : 'N';
}

std::string GridPrintConfigName(int screen) {
    return "Ds_" + core::IntToPlainTextLeadingZero(screen) + core::GetCompanyFileSuffix();
}

void ResetTextPrintState() {
    TextPrintLineLength = 0;
    TextPrintEditor = TextPrintText{};
}

}  // namespace printing
