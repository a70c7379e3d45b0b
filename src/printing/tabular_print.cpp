/*
 * Draws the tabular grid print into a preview image, onto a printer or into a PDF.
 * PrepareTabularPrintGrid first adds or removes the "#" totals row in the visible grid, then
 * copies the chosen columns into printGrid. TabularRenderer then sizes the columns from measured
 * text and draws the heading, the table blocks and the notes. It moves down the page in
 * millimetres through TabularPrintSettings.y, and Advance starts each new page. The page counters
 * live in the global TabularPrintSettings and are shared between passes: the preview runs a
 * measuring pass to count pages and then a drawing pass. A failed pass keeps a message for
 * ReportFailure.
 */
#include "printing/tabular_print.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <optional>

#include "core/messages.h"
#include "core/number_text.h"
#include "core/program_values.h"
#include "core/text_lists.h"
#include "platform/cp1252.h"
#include "printing/drawing.h"
#include "printing/print_targets.h"

namespace printing {

namespace {

// These are the target codes listed for TabularPrintSettingsRecord::target; the measuring codes 7
// and 9 appear directly in IsMeasuring.
constexpr int kPreviewDrawing = 1;
constexpr int kPreviewMeasuring = 2;
constexpr int kPrinterDrawing = 6;
constexpr int kPdfDrawing = 8;
// A print that would run past this many pages is stopped: only a page too small for one row gets there.
constexpr int kMaxPages = 5000;
// Colour of the preview page's border and of its drop shadow.
constexpr int32_t kFrameGrey = 0x808080;

// Row 0 of the visible grid holds, as text, each column's number in the caller's column list.
int CallerColumnOf(const StringGridData& visible, int col) { return core::TextToIntDef(visible.At(0, col)); }

// The digits after the decimal comma of a cell's number characters ("2.711,46" shows 2).
int DecimalsShown(const std::string& number) {
    // Only the last comma counts: "2.711,46" has its comma at index 5, giving 2, while "1.000" has
    // no comma and gives 0.
    const size_t comma = number.rfind(',');
    if (comma == std::string::npos) return 0;
    int digits = 0;
    // Counting stops at the first non-digit, so "12,5 €" gives 1.
    for (size_t i = comma + 1; i < number.size() && number[i] >= '0' && number[i] <= '9'; ++i) ++digits;
    return digits;
}

// The number type code that always shows that many decimals; 0 (whole, no separators) for none.
int DecimalCodeFor(int decimals) {
    // Any count above three shares the last code.
    switch (decimals) {
    case 0: return 0;
    case 1: return 22;
    case 2: return 12;
    case 3: return 15;
    default: return 18;
    }
}

// Holds one pass for one target. Geometry must run before Render, because X, Y and the usable
// sizes depend on it. Both methods write page state into TabularPrintSettings.
class TabularRenderer {
public:
    TabularRenderer(TabularPrintJob& job, int target) : m_job(job), m_o(job.options), m_target(target) {}

    // Sizes of the page and of the device; the preview's come from the screen.
    void Geometry(const QPaintDevice* device) {
        TabularPrintSettingsRecord& s = TabularPrintSettings;
        // Landscape swaps the A4 millimetre sizes.
        m_pageW = s.orientation == 1 ? 297 : 210;
        m_pageH = s.orientation == 1 ? 210 : 297;
        if (IsPreview()) {
            // Zoom 0 gives 92% of the screen width and zoom 10 doubles that: a 1000 px screen at
            // zoom 5 gives 1380 px, and height is about 1952 px.
            m_devW = RoundToDevice(PreviewScreenWidth() * 0.92 * (std::clamp(m_o.zoom, 0, 10) / 10.0 + 1));
            m_devH = RoundToDevice(double(m_devW) * m_pageH / m_pageW);
            // Guards a zero height so the vertical pixel scale is never zero.
            if (m_devH == 0) m_devH = m_devW;
        } else {
            m_devW = device->width();
            m_devH = device->height();
        }
        m_pxX = double(m_devW) / m_pageW;
        m_pxY = double(m_devH) / m_pageH;
        // With the default portrait margins the usable width is 210-7-7-1 = 195 mm and the usable
        // height is 297-7-9-10 = 271 mm.
        s.usableWidth = m_pageW - s.leftMargin - s.rightMargin - 1;
        s.usableHeight = m_pageH - s.topMargin - s.bottomMargin - 10;
    }
    int DeviceWidth() const { return m_devW; }
    int DeviceHeight() const { return m_devH; }
    double PixelsPerMmX() const { return m_pxX; }
    double PixelsPerMmY() const { return m_pxY; }

    // One complete rendering on a painter that is already active on the device.
    bool Render(QPainter& painter, QPagedPaintDevice* paged) {
        m_painter = &painter;
        m_paged = paged;
        TabularPrintSettingsRecord& s = TabularPrintSettings;
        // A column limit below 1 means 75 characters; an interline of 0 or less means 1.
        m_maxChars = m_o.maxChars < 1 ? 75 : m_o.maxChars;
        m_interline = s.interline > 0 ? s.interline : 1;
        painter.setBrush(Qt::NoBrush);
        SetPen(s.lineColour);
        // Clearing the cache makes the next SetFont install a font on this painter; TextWidth and
        // LineHeightMm need the metrics it creates.
        ResetFont();
        SetFont(m_o.headingFont, 0, false);
        s.y = 0;
        // m_gridLines controls the rule under the column titles and the smaller title font. It is
        // off only when lastBodyRow is -3 and printGrid is off.
        m_gridLines = m_job.lastBodyRow != -3 || m_o.printGrid;
        if (IsPreview()) DrawPageFrame();
        DrawHeading();
        const StringGridData& g = m_job.printGrid;
        // A table is drawn only when the caller's mask selects something, there is at least one
        // data row and at least one column is printed.
        if (m_job.callerMask.find('S') != std::string::npos && m_job.lastRow > 0 && g.cols > 0) {
            LayoutColumns();
            // Each call draws as many rows from next as fit and moves next past them, starting a
            // page when rows remain.
            for (int next = 1; next <= m_job.lastRow;) {
                if (!DrawTableBlock(next)) return false;
            }
        }
        // Extra notes follow the user's notes, the same way as in the heading.
        std::vector<std::string> notes = m_o.notes;
        notes.insert(notes.end(), m_o.notesExtra.begin(), m_o.notesExtra.end());
        if (m_o.notesPrint) {
            for (size_t next = 0; next < notes.size();) {
                if (!DrawNotesBlock(notes, next)) return false;
            }
        }
        // True unless a step set m_failed, which happens on a page too small, the page cap or a
        // printer page that could not start.
        return !m_failed;
    }

    const std::string& Failure() const { return m_failure; }

private:
    bool IsPreview() const { return m_target == kPreviewDrawing || m_target == kPreviewMeasuring; }
    // Measuring passes skip all painting but still move y and count pages.
    bool IsMeasuring() const { return m_target == kPreviewMeasuring || m_target == 7 || m_target == 9; }
    // fontAdjust applies only to printer and PDF, never to either preview pass.
    bool AddsFontAdjustment() const { return !IsPreview(); }

    // Millimetres inside the usable area map to device pixels after the margin: with leftMargin 7,
    // mm 3 and 6 px/mm, the result is 60. Y also adds pageOffset, which stacks preview pages in
    // one bitmap.
    int X(double mm) const { return RoundToDevice((TabularPrintSettings.leftMargin + mm) * m_pxX); }
    int Y(double mm) const {
        const TabularPrintSettingsRecord& s = TabularPrintSettings;
        return RoundToDevice((s.topMargin + mm + s.pageOffset) * m_pxY);
    }

    void SetPen(int32_t colour) {
        QPen pen(ToQColor(colour));
        pen.setStyle(Qt::SolidLine);
        m_painter->setPen(pen);
    }
    void Line(double x1, double y1, double x2, double y2) {
        if (IsMeasuring()) return;
        SetPen(TabularPrintSettings.lineColour);
        m_painter->drawLine(X(x1), Y(y1), X(x2), Y(y2));
    }
    void Rectangle(double x1, double y1, double x2, double y2) {
        if (IsMeasuring()) return;
        SetPen(TabularPrintSettings.lineColour);
        m_painter->drawRect(QRect(QPoint(X(x1), Y(y1)), QPoint(X(x2), Y(y2))));
    }

    // The font of the target changes only when the name, size, style or colour asked differ.
    void ResetFont() { m_fontName.clear(), m_fontSize = 0, m_fontStyle = -1, m_fontColour = -2; }
    void ApplyFont(std::string name, int size, int style, int32_t colour) {
        if (core::IsBlank(name)) name = "Arial";
        if (colour < 0) colour = 0;
        // Skipping an unchanged request avoids rebuilding the font and its metrics for every cell.
        if (name == m_fontName && size == m_fontSize && style == m_fontStyle && colour == m_fontColour) return;
        m_fontName = name, m_fontSize = size, m_fontStyle = style, m_fontColour = colour;
        QFont font(platform::ToQt(name));
        // Point sizes are kept within 1..400.
        font.setPointSizeF(std::clamp(size, 1, 400));
        font.setBold(style & 1);
        font.setItalic(style & 2);
        font.setUnderline(style & 4);
        font.setStrikeOut(style & 8);
        font.setHintingPreference(QFont::PreferNoHinting);
        m_painter->setFont(font);
        // Metrics are taken on the painter's device, so widths and heights are in that device's
        // pixels.
        m_metrics.emplace(font, m_painter->device());
    }
    // A font of the print with the sizes' rules: 0 or less is 8; printer and PDF add the adjustment.
    void SetFont(const TabularFont& f, int sizeDelta, bool bold) {
        // For example, size 9 with fontAdjust 2 becomes 11 on the printer but stays 9 in the
        // preview.
        int size = f.size <= 0 ? 8 : f.size;
        size += sizeDelta;
        if (AddsFontAdjustment()) size += TabularPrintSettings.fontAdjust;
        ApplyFont(f.name, size, bold ? (f.style | 1) : f.style, f.colour);
    }
    int TextWidth(const std::string& text) const {
        // Widths are whole device pixels; they need the metrics set by ApplyFont.
        return RoundToDevice(m_metrics->horizontalAdvance(platform::ToQt(text)));
    }
    // Converts the font's pixel height to millimetres with the vertical scale.
    double LineHeightMm() const { return m_metrics->height() / m_pxY; }

    // A text in the box from x to x + width (mm), centred on y; 0 left, 1 right, 2 centre alignment.
    void DrawFittedText(const std::string& text, int alignment, const std::string& fontName, int32_t colour, int size,
                        int style, double widthMm, double yMm, double xMm) {
        // Nothing is drawn when measuring, for blank text, for a box narrower than 1 mm, or for a
        // centre above 1 mm.
        if (IsMeasuring() || core::IsBlank(text) || widthMm < 1 || yMm < 1) return;
        ApplyFont(fontName, size, style, colour);
        const int left = X(xMm);
        const int right = X(xMm + widthMm);
        const int boxWidth = right - left;
        int textWidth = TextWidth(text);
        // Unless truncateData is set, the font shrinks one point at a time, down to half its size
        // but never below 3. From 10 it can go down to 5. Text still too wide is then cut by the
        // clip.
        if (textWidth > boxWidth && !m_o.truncateData) {
            const int smallest = std::max(3, RoundToDevice(size / 2.0));
            for (int s = size - 1; textWidth > boxWidth && s >= smallest; --s) {
                ApplyFont(fontName, s, style, colour);
                textWidth = TextWidth(text);
            }
        }
        // Left text is inset up to 2 px and right text up to 3 px; when the text does not fit
        // (spare below 0), it starts at the left edge and its right end is clipped.
        const int spare = boxWidth - textWidth;
        int x = left + std::min(2, std::max(0, spare));
        if (spare >= 0 && alignment == 1) x = right - textWidth - std::min(3, spare);
        else if (spare >= 0 && alignment == 2) x = left + spare / 2;
        const int height = RoundToDevice(m_metrics->height());
        // The text line is centred vertically on yMm.
        const int top = Y(yMm) - height / 2;
        // save and restore keep the clip and the text colour from carrying over to later lines.
        m_painter->save();
        m_painter->setClipRect(QRect(left, top, boxWidth, height));
        m_painter->setPen(ToQColor(colour));
        m_painter->drawText(QPointF(x, top + m_metrics->ascent()), platform::ToQt(text));
        m_painter->restore();
    }

    void DrawPageFrame() {
        if (IsMeasuring()) return;
        const TabularPrintSettingsRecord& s = TabularPrintSettings;
        // The frame's right edge works out at the page width and its bottom at 9 mm above the page
        // bottom. With portrait A4 it runs from 1,1 to 210,288 mm, plus pageOffset.
        const QRect frame(QPoint(X(1 - s.leftMargin), Y(1 - s.topMargin)),
                          QPoint(X(s.usableWidth + s.rightMargin + 1), Y(s.usableHeight + s.bottomMargin + 1)));
        m_painter->fillRect(frame.translated(6, 6), ToQColor(kFrameGrey));
        m_painter->fillRect(frame, Qt::white);
        SetPen(kFrameGrey);
        m_painter->drawRect(frame);
        SetPen(s.lineColour);
    }

    void DrawHeading() {
        if (!m_o.headingPrint) return;
        std::vector<std::string> lines = m_o.heading;
        lines.insert(lines.end(), m_o.headingExtra.begin(), m_o.headingExtra.end());
        if (lines.empty()) return;
        TabularPrintSettingsRecord& s = TabularPrintSettings;
        SetFont(m_o.headingFont, 0, false);
        const double step = LineHeightMm() * m_interline;
        // The box is the line count plus 0.3 steps tall: 3 lines at a 5 mm step give 16.5 mm.
        const double end = s.y + (double(lines.size()) + 0.3) * step;
        if (m_o.headingBorder) Rectangle(1, s.y, s.usableWidth, end);
        // The size is taken after SetFont, so it includes fontAdjust, and each line restarts
        // shrinking from that full size.
        const int size = m_fontSize;
        for (size_t i = 0; i < lines.size(); ++i) {
            DrawFittedText(lines[i], 0, m_o.headingFont.name, m_o.headingFont.colour, size, m_o.headingFont.style,
                           s.usableWidth - 3, s.y + 0.7 * step + double(i) * step, 2);
        }
        // The heading is not checked against the page height; only the blocks that follow start
        // new pages.
        s.y = end + s.blockSpacing;
    }

    // Widths are in device pixels, from data rows 1..lastRow only, with each cell cut to
    // m_maxChars characters. A cell counts its width plus 3 px, or 6 px when narrower than 3 px
    // (for example empty), and each column's maximum starts at 6.
    void LayoutColumns() {
        const StringGridData& g = m_job.printGrid;
        const int n = g.cols;
        const int rows = m_job.lastRow;
        SetFont(m_o.dataFont, 0, false);
        std::vector<double> maximum(size_t(n), 6), sum(size_t(n), 0), average(size_t(n), 0);
        for (int c = 0; c < n; ++c) {
            for (int r = 1; r <= rows; ++r) {
                const std::string& cell = g.At(r, c);
                const int w = TextWidth(cell.substr(0, size_t(m_maxChars)));
                if (w >= 3) {
                    sum[size_t(c)] += w + 3;
                    maximum[size_t(c)] = std::max(maximum[size_t(c)], double(w + 3));
                } else {
                    sum[size_t(c)] += 6;
                }
            }
        }
        double total = 0;
        for (double m : maximum) total += m;
        const double room = (TabularPrintSettings.usableWidth - 1.3) * m_pxX;
        std::vector<double> width(size_t(n), 0);
        // Widths follow the maxima: maxima of 100 and 300 with 800 px of room give 200 and 600 px.
        // With 320 px of room they give 80 and 240 px.
        if (total <= room || !m_o.averageColumns) {
            for (int c = 0; c < n; ++c) width[size_t(c)] = room * maximum[size_t(c)] / total;
        } else {
            // Otherwise, numeric columns (tested from data row 2) keep their full maximum when
            // they fit together, and the other columns share the rest by maximum plus average.
            std::vector<bool> numeric(size_t(n), false);
            double numericMax = 0;
            for (int c = 0; c < n; ++c) {
                average[size_t(c)] = std::floor(sum[size_t(c)] / std::max(1, rows));
                numeric[size_t(c)] = IsNumericTabularColumn(g, c, 2, rows);
                if (numeric[size_t(c)]) numericMax += maximum[size_t(c)];
            }
            // When numeric maxima alone exceed the room, each numeric column weighs twice its
            // maximum and every column is scaled into the room.
            if (numericMax > room) {
                double averages = 0;
                for (int c = 0; c < n; ++c) {
                    if (numeric[size_t(c)]) average[size_t(c)] = maximum[size_t(c)];
                    averages += average[size_t(c)];
                }
                for (int c = 0; c < n; ++c)
                    width[size_t(c)] = room * (maximum[size_t(c)] + average[size_t(c)]) / (total + averages);
            } else {
                double shares = 0;
                for (int c = 0; c < n; ++c) {
                    if (!numeric[size_t(c)]) shares += maximum[size_t(c)] + average[size_t(c)];
                }
                const double rest = room - (numericMax + 1);
                for (int c = 0; c < n; ++c) {
                    width[size_t(c)] = numeric[size_t(c)]
                                           ? maximum[size_t(c)]
                                           : (shares > 0 ? rest * (maximum[size_t(c)] + average[size_t(c)]) / shares : 0);
                }
            }
        }
        // The bounds are in millimetres from 1. The last column's own width is not used: it runs
        // from its start to usableWidth - 0.3, absorbing any rounding.
        m_bounds.assign(size_t(n) + 1, 1.0);
        for (int c = 0; c + 1 < n; ++c) m_bounds[size_t(c) + 1] = m_bounds[size_t(c)] + width[size_t(c)] / m_pxX;
        m_bounds[size_t(n)] = TabularPrintSettings.usableWidth - 0.3;
    }

    std::string PageLabel() const {
        const TabularPrintSettingsRecord& s = TabularPrintSettings;
        // Printer and PDF keep pageCount at 1, so only the drawing preview, after its measuring
        // pass, shows "n/total".
        std::string label = "   Pag. " + std::to_string(s.pageNumber);
        if (s.pageCount >= 2) label += "/" + std::to_string(s.pageCount);
        return label;
    }

    // Nothing fits on a page that has only just started: stop instead of adding empty pages.
    bool PageTooSmall() {
        m_failure = "La pagina non contiene neppure una riga della stampa: ridurre i margini o il carattere";
        m_failed = true;
        return false;
    }

    bool DrawTableBlock(int& next) {
        TabularPrintSettingsRecord& s = TabularPrintSettings;
        const StringGridData& g = m_job.printGrid;
        const TabularFont& f = m_o.dataFont;
        SetFont(f, 0, false);
        const int dataSize = m_fontSize;
        const double rowStep = LineHeightMm() * m_interline;
        const int first = next;
        int last = m_job.lastRow;
        while (last >= first && s.y + (last - first + 3.5) * rowStep > s.usableHeight) --last;
        if (last < first) {
            // If no row fits on a page already started, a new page is tried; on a fresh page it
            // fails.
            if (m_freshPage) return PageTooSmall();
            // usableHeight + 1 is always past the usable height, so Advance starts a page.
            return Advance(s.usableHeight + 1);
        }
        m_freshPage = false;
        const double end = s.y + (last - first + 3.5) * rowStep;
        Rectangle(1, s.y, s.usableWidth, end);
        // The title and column-title lines use a step 5% larger than the rows.
        const double step = rowStep * 1.05;
        DrawFittedText(SpacedTabularTitle(m_o.title) + PageLabel(), 2, f.name, f.colour, dataSize + 1, f.style | 1,
                       s.usableWidth - 2.5, s.y + 0.5 * step, 2);
        Line(1, s.y + 1.2 * step, s.usableWidth, s.y + 1.2 * step);
        if (m_gridLines) Line(1, s.y + 2.2 * step, s.usableWidth, s.y + 2.2 * step);
        // y moves down to the column-title row, where the vertical separators begin.
        s.y += 1.2 * step;
        const int n = g.cols;
        for (int c = 1; c < n; ++c) Line(m_bounds[size_t(c)], s.y, m_bounds[size_t(c)], end);
        auto cellBox = [&](int c, const std::string& text, int size, int style, double centre) {
            const double x = m_bounds[size_t(c)] + 0.5;
            const double width = m_bounds[size_t(c) + 1] - m_bounds[size_t(c)] - 0.9;
            // Alignment 'N' means right-aligned. PrepareTabularPrintGrid writes 'S' for the caller
            // columns listed in leftAligned.
            const int alignment = size_t(c) < m_job.alignment.size() && m_job.alignment[size_t(c)] == 'N' ? 1 : 0;
            DrawFittedText(text, alignment, f.name, f.colour, size, style, width, centre, x);
        };
        const double titleCentre = s.y + 0.5 * step;
        // Column titles are bold, and two points smaller when grid lines are on.
        for (int c = 0; c < n; ++c) cellBox(c, g.At(0, c), m_gridLines ? dataSize - 2 : dataSize, f.style | 1, titleCentre);
        double centre = titleCentre;
        for (int r = first; r <= last; ++r) {
            centre += rowStep;
            for (int c = 0; c < n; ++c) {
                std::string text = g.At(r, c);
                // The length test is on the string's chars.
                if (m_o.cutWithEllipsis && int(text.size()) > m_maxChars) text = core::ShortenWithEllipsis(text, m_maxChars);
                cellBox(c, text, dataSize, f.style, centre);
            }
            // The last body row always gets a rule under it. With printGrid every row does, except
            // the block's last, where the rectangle closes it.
            if (r == m_job.lastBodyRow || (m_o.printGrid && r != last)) {
                Line(m_bounds.front(), centre + 0.5 * rowStep, m_bounds.back(), centre + 0.5 * rowStep);
            }
        }
        next = last + 1;
        // Remaining rows go to a new page, where the next call draws the title and column titles
        // again.
        if (last < m_job.lastRow) return Advance(s.usableHeight + 1);
        s.y = end + s.blockSpacing;
        return true;
    }

    bool DrawNotesBlock(const std::vector<std::string>& lines, size_t& next) {
        TabularPrintSettingsRecord& s = TabularPrintSettings;
        const TabularFont& f = m_o.notesFont;
        SetFont(f, 0, false);
        const int size = m_fontSize;
        const double height = LineHeightMm();
        const double step = height * m_interline;
        const int first = int(next);
        int last = int(lines.size()) - 1;
        while (last >= first && s.y + (last - first + 1.1) * step > s.usableHeight) --last;
        if (last < first) {
            if (m_freshPage) return PageTooSmall();
            return Advance(s.usableHeight + 1);
        }
        m_freshPage = false;
        const double end = s.y + (last - first + 1.1) * step;
        if (m_o.notesBorder) Rectangle(1, s.y, s.usableWidth, end);
        for (int i = first; i <= last; ++i) {
            DrawFittedText(lines[size_t(i)], 0, f.name, f.colour, size, f.style, s.usableWidth - 2.5,
                           s.y + 0.75 * height + (i - first) * step, 2);
        }
        next = size_t(last) + 1;
        if (last < int(lines.size()) - 1) return Advance(s.usableHeight + 1);
        s.y = end + s.blockSpacing;
        return true;
    }

    // The next line at newY, or a new page when it is past the usable height.
    bool Advance(double newY) {
        TabularPrintSettingsRecord& s = TabularPrintSettings;
        if (newY <= s.usableHeight) {
            s.y = newY;
            return true;
        }
        // The cap ends a run that keeps adding pages when not even one row fits.
        if (s.pageNumber >= kMaxPages) return PageTooSmall();
        ++s.pageNumber;
        s.y = 0;
        if (IsPreview()) {
            // Preview pages sit one under another in the same bitmap, so Y is shifted by a page
            // height.
            s.pageOffset += m_pageH;
            DrawPageFrame();
        } else if (m_paged && !IsMeasuring() && !m_paged->newPage()) {
            m_failed = true;
            return false;
        }
        ResetFont();
        SetPen(s.lineColour);
        m_freshPage = true;
        // DrawHeading leaves the heading font set, so the data font is put back.
        if (m_o.headingEveryPage) {
            DrawHeading();
            SetFont(m_o.dataFont, 0, false);
        }
        return true;
    }

    TabularPrintJob& m_job;
    const TabularPrintOptions& m_o;
    int m_target;
    QPainter* m_painter = nullptr;
    QPagedPaintDevice* m_paged = nullptr;
    int m_pageW = 210, m_pageH = 297;
    int m_devW = 0, m_devH = 0;
    double m_pxX = 1, m_pxY = 1;
    int m_maxChars = 75;
    double m_interline = 1.5;
    bool m_gridLines = true;
    // Starts true, so a first page whose heading leaves no room for one row fails instead of
    // adding pages.
    bool m_freshPage = true;
    bool m_failed = false;
    std::string m_failure;
    std::vector<double> m_bounds;
    std::string m_fontName;
    int m_fontSize = 0;
    int m_fontStyle = -1;
    int32_t m_fontColour = -2;
    // Empty until the first ApplyFont.
    std::optional<QFontMetricsF> m_metrics;
};

// Each output resets the page counters and rebuilds the print grid, which also refreshes the
// totals row.
void StartOutput(TabularPrintJob& job) {
    TabularPrintSettingsRecord& s = TabularPrintSettings;
    s.pageNumber = 1;
    s.pageCount = 1;
    s.pageOffset = 0;
    PrepareTabularPrintGrid(job);
}

void ReportFailure(const TabularRenderer& r) {
    // A failure with no message of its own, such as the painter or the page, is reported with the
    // general text.
    core::ReportError(r.Failure().empty() ? std::string("Durante la stampa") : r.Failure());
}

// A bitmap of the preview: `pages` pages one under the other, white, with the resolution that makes a
// point as large, relative to the page, as on paper.
QImage PreviewBitmap(const TabularRenderer& r, int pages) {
    // The image is 2% larger than the page area on each side, and its height covers every page.
    QImage image(std::max(1, RoundToDevice(r.DeviceWidth() * 1.02)),
                 std::max(1, RoundToDevice(r.DeviceHeight() * 1.02 * pages)), QImage::Format_RGB32);
    image.fill(Qt::white);
    image.setDotsPerMeterX(std::max(1, RoundToDevice(r.PixelsPerMmX() * 1000)));
    image.setDotsPerMeterY(std::max(1, RoundToDevice(r.PixelsPerMmY() * 1000)));
    return image;
}

}  // namespace

// "ABC" gives "A B C ". Once the spaced text passes 120 chars, the plain title is used: a 61-char
// title spaces to 122.
std::string SpacedTabularTitle(const std::string& title) {
    std::string spaced;
    for (char c : title) {
        spaced += c;
        spaced += ' ';
    }
    return spaced.size() > 120 ? title : spaced;
}

// A column is numeric when every non-space char is a digit or one of , - . / and at least one such
// char exists. "12/03" qualifies; "n.d." does not; blank cells or an empty range give false.
bool IsNumericTabularColumn(const StringGridData& grid, int col, int fromRow, int toRow) {
    bool any = false;
    for (int r = fromRow; r <= toRow; ++r) {
        for (char ch : grid.At(r, col)) {
            if (ch == ' ') continue;
            if (!(ch == ',' || ch == '-' || ch == '.' || ch == '/' || (ch >= '0' && ch <= '9'))) return false;
            any = true;
        }
    }
    return any;
}

void AddTabularTotalsRow(TabularPrintJob& job) {
    StringGridData& g = job.visible;
    const TabularPrintOptions& o = job.options;
    auto rowOf = [](int dataRow) { return dataRow + 1; };  // data row n is visible row n + 1
    // The totals row of an earlier output is emptied, as long as it is still the "#" row it wrote.
    if (job.totalsRowAdded && job.lastRow >= 1 && rowOf(job.lastRow) < g.rows && g.At(rowOf(job.lastRow), 0) == "#") {
        // The row gives back its "#" and takes its row number again.
        const int r = rowOf(job.lastRow);
        for (int c = 1; c < g.cols; ++c) g.Set(r, c, "");
        g.Set(r, 0, std::to_string(job.lastRow));
        --job.lastRow;
    }
    job.totalsRowAdded = false;
    // Totals need printTotals and at least two data rows, counted after any earlier totals row is
    // removed.
    if (!o.printTotals || job.lastRow < 2) return;
    ++job.lastRow;
    // The grid grows by one row when no spare row exists.
    if (rowOf(job.lastRow) >= g.rows) g.Resize(rowOf(job.lastRow) + 1, g.cols);
    g.Set(rowOf(job.lastRow), 0, "#");
    job.totalsRowAdded = true;
    const int totalsRow = rowOf(job.lastRow);
    // Column 0 holds the "#", so the label goes only in columns 1 and up; a summed column
    // overwrites the label.
    if (o.totalsLabelColumn > 0 && o.totalsLabelColumn < g.cols) g.Set(totalsRow, o.totalsLabelColumn, o.totalsLabel);
    for (int c = 0; c < g.cols; ++c) {
        const int caller = CallerColumnOf(g, c);
        if (o.totalsMask.empty() || !core::IsColumnSelected(o.totalsMask, caller)) continue;
        double sum = 0;
        int decimals = 0;
        // The sum runs over visible rows 2 up to the row before the totals; row 1 holds the column
        // titles.
        for (int r = 2; r < totalsRow; ++r) {
            const std::string number = core::KeepNumberChars(g.At(r, c));
            sum += core::TextToFloatDef(number, 17);
            // The most decimals shown by any cell wins: "10,5" and "2,25" give 2, so with no
            // rounding code the total uses code 12.
            decimals = std::max(decimals, DecimalsShown(number));
        }
        // Rounding codes are looked up by the caller's column number, not by the visible position.
        int code = size_t(caller) < o.roundingCodes.size() ? o.roundingCodes[size_t(caller)] : 0;
        // No rounding chosen: the total shows the decimals its cells show, so amounts keep their cents.
        if (code == 0) code = DecimalCodeFor(decimals);
        g.Set(totalsRow, c, core::FormatNumber(code, true, sum));
    }
}

void PrepareTabularPrintGrid(TabularPrintJob& job) {
    AddTabularTotalsRow(job);
    const StringGridData& v = job.visible;
    std::vector<int> columns;
    for (int c = 0; c < v.cols; ++c) {
        const int caller = CallerColumnOf(v, c);
        // With a print mask, a column also needs a non-blank caller number in row 0.
        if (job.printMask.empty() || (core::TrimBlanks(v.At(0, c)) != "" && core::IsColumnSelected(job.printMask, caller)))
            columns.push_back(c);
    }
    // The caller-number row is dropped, so row 0 of printGrid holds the column titles.
    job.printGrid = StringGridData(v.rows - 1, int(columns.size()));
    job.alignment.clear();
    for (size_t i = 0; i < columns.size(); ++i) {
        const int c = columns[i];
        for (int r = 1; r < v.rows; ++r) job.printGrid.Set(r - 1, int(i), v.At(r, c));
        // One alignment char per printed column, in printed order.
        job.alignment += InColumnSet(job.leftAligned, CallerColumnOf(v, c)) ? 'S' : 'N';
    }
}

bool OutputTabularPreview(TabularPrintJob& job, QImage& bitmap) {
    StartOutput(job);
    TabularPrintSettingsRecord& s = TabularPrintSettings;
    // First a measuring pass on one page counts the pages, then the drawing pass fills them all.
    TabularRenderer measure(job, kPreviewMeasuring);
    measure.Geometry(nullptr);
    // The measuring pass paints on a one-page image, so its font metrics come from an image with
    // the same resolution as the drawing pass.
    QImage onePage = PreviewBitmap(measure, 1);
    {
        QPainter painter(&onePage);
        if (!measure.Render(painter, nullptr)) {
            ReportFailure(measure);
            return false;
        }
    }
    // The measured page number becomes the page count, which sets the bitmap height and the
    // "n/total" labels; the counters restart for drawing.
    s.pageCount = s.pageNumber;
    s.pageNumber = 1;
    s.pageOffset = 0;
    TabularRenderer draw(job, kPreviewDrawing);
    draw.Geometry(nullptr);
    bitmap = PreviewBitmap(draw, s.pageCount);
    QPainter painter(&bitmap);
    if (!draw.Render(painter, nullptr)) {
        painter.end();
        ReportFailure(draw);
        return false;
    }
    return true;
}

bool OutputTabularPrinter(TabularPrintJob& job) {
    StartOutput(job);
    TabularPrintSettingsRecord& s = TabularPrintSettings;
    // Copies below 1 become 1, and the global record keeps that value.
    if (s.copies < 1) s.copies = 1;
    // Each copy is a separate printer job with its own page count from 1.
    for (int copy = 0; copy < s.copies; ++copy) {
        s.pageNumber = 1;
        s.pageOffset = 0;
        TabularRenderer r(job, kPrinterDrawing);
        std::unique_ptr<PrinterDevice> printer = NewPrinterJob();
        QPagedPaintDevice* device = printer ? printer->Device() : nullptr;
        if (!device) {
            ReportFailure(r);
            return false;
        }
        // Orientation is set before Geometry so the device's width and height already follow it.
        device->setPageOrientation(s.orientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait);
        r.Geometry(device);
        QPainter painter;
        bool ok = painter.begin(device);
        if (ok) ok = r.Render(painter, device);
        if (!ok) {
            // The painter is ended only if it became active; the job is then aborted so nothing
            // partial is printed.
            if (painter.isActive()) painter.end();
            printer->Abort();
            ReportFailure(r);
            return false;
        }
        // Ending the painter can fail as well, and that aborts the job too.
        if (!painter.end()) {
            printer->Abort();
            ReportFailure(r);
            return false;
        }
    }
    return true;
}

bool OutputTabularPdf(TabularPrintJob& job, const std::string& path) {
    StartOutput(job);
    TabularPrintSettingsRecord& s = TabularPrintSettings;
    TabularRenderer r(job, kPdfDrawing);
    bool drawn = false;
    const bool ok = WritePdfFile(path, s.orientation == 1, [&](QPagedPaintDevice& pdf) {
        r.Geometry(&pdf);
        QPainter painter;
        if (!painter.begin(&pdf)) return false;
        drawn = r.Render(painter, &pdf);
        // drawn is true only when both the render and the painter's end succeed; it decides
        // whether the failure below is reported here.
        drawn = painter.end() && drawn;
        return drawn;
    });
    // A file that could not be saved was told with its cause.
    if (!ok && !drawn) ReportFailure(r);
    return ok;
}

}  // namespace printing
