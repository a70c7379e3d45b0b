#pragma once
// The drawing primitives of one rendering, shared by the renderer, the page composition and the
// shapes, pictures and barcodes. They draw on the canvas of the active target; outside a rendering
// they do nothing.
//
// The preview bitmap is sized from the screen (an A4 width at most 1024 x 0.92 pixels), never from the model's unit,
// at a resolution where a point is as large, relative to the sheet, as on the PDF page; fonts are unhinted
// everywhere, so the preview breaks lines and pages where the PDF does.
#include <QPainter>
#include <functional>
#include <map>
#include <optional>
#include <unordered_map>
#include <vector>
#include <string>

#include "documents/current_document.h"
#include "printing/print_model.h"
#include "printing/slot_values.h"

class QPagedPaintDevice;

namespace printing {

enum class RenderTarget { Preview, Printer, Pdf };

// The canvas of the rendering under way, with the font and pen state last given to it.
struct RenderCanvas {
    RenderTarget target = RenderTarget::Preview;
    QPainter painter;
    QPagedPaintDevice* paged = nullptr;  // printer and PDF: new pages
    bool showErrors = true;
    // A drawing step failed (a picture that cannot be decoded); the rendering stops.
    bool failed = false;
    // The failure was already told to the user with its own message.
    bool failureReported = false;
    // Font cache: an empty name or a style of -1 means unknown.
    std::string fontName;
    int fontSize = 0;
    int fontStyle = -1;
    int32_t fontColour = 0;
    bool fontDirty = true;
    QFont font;
    std::optional<QFontMetricsF> metrics;  // of `font` on this device; reset when the font changes
    // Widths measured in this rendering, by font and text: an invoice measures the same texts on every
    // page (its header) and in many rows (units, rates, quantities, amounts), and measuring shapes the
    // text anew each time. `widthsOfFont` is the present font's table (null until a text is measured).
    std::unordered_map<QString, std::unordered_map<QString, double>> widths;
    std::unordered_map<QString, double>* widthsOfFont = nullptr;
    int32_t penColour = 0;
    int penWidth = 1;
    // Device units per unit of the PDF page (72 x PdfScaleFactor per inch): the fixed amounts of the
    // drawing (pen widths, the room left beside a text) are that many PDF units on every target, so the
    // paper, the preview and the PDF look alike whatever the device's resolution.
    double unit = 1;
    // Pictures decoded during this rendering, by path (pictures repeat on every page, photos per row).
    std::map<std::string, QImage> pictures;
};

RenderCanvas* ActiveCanvas();
// The renderer makes a canvas active for one rendering, and none after it.
void SetActiveCanvas(RenderCanvas* canvas);
RenderTarget ActiveTarget();

// Canvas state.
void SetTargetFontName(const std::string& name);
void SetTargetFontSize(int size);
void SetTargetFontStyle(int style);
void SetTargetFontColor(int32_t colour);
void SetTargetPenColor(int32_t colour);
void SetTargetPenWidth(int width);
int TargetTextWidth(const std::string& text);
int TargetTextHeight(const std::string& text);
// Name empty, size 0, style unknown, colour 0: the next text sets its font again.
void ClearFontCache();
QColor ToQColor(int32_t colour);
// Pen of the current pen colour and width, for lines and outlines.
void ApplyShapePen();
// A device coordinate, rounded and kept far inside the integer range whatever a damaged model holds.
int RoundToDevice(double v);
// Model units to device units of the last (or current) rendering.
int ModelToDeviceX(double x);
int ModelToDeviceY(double y);
int ScaleLengthX(double v);
int ScaleLengthY(double v);
// Model coordinates to unrounded device coordinates (what ModelToDeviceX/Y round).
double DeviceXF(double x);
double DeviceYF(double y);
// A length given in PDF units, in device units of the active target.
double DeviceUnits(double pdfUnits);

void DrawSlotText(const std::string& text, SlotAlignment alignment, const std::string& fontName, double x, double y,
                  double length, int style, int size, int32_t colour);
// Both placements of an active slot (moved by dx, and dy on their Y), then its Code 128.
void DrawSlot(const RecParDoc2& slot, const std::string& value, const std::string& fieldName,
              SlotAlignment defaultAlignment, double dx = 0, double dy = 0);

// Barcodes.
void DrawSlotBarcode(const RecParDoc2& slot, const std::string& value);
void DrawModuleBars(const std::string& modules, double x, double y, double moduleWidth, double height,
                    int reductionPercent);
void DrawArticleBarcode(archives::ELEM* article, double dx, double dy, double rowY);

// Shapes, pictures and photos.
void DrawModelShapes();
void DrawShape(const ModelShape& shape, double dx, double dy);
// False when a picture file could not be decoded (the rendering then fails).
bool DrawModelImage(double dx, double dy, int n);
bool DrawArticlePhoto(archives::ELEM* article, double dx, double dy, double rowY);
// Largest y2 of the shapes drawn by the last DrawModelShapes.
extern double ShapesMaxY;

// Printer and PDF: the next page. False when the device refused it.
bool StartNewPage();

}  // namespace printing
