// Shapes, pictures, article photos and barcode bars of a print model, drawn on the active target.
#include <QImageReader>
#include <algorithm>
#include <cmath>

#include "archives/archive_model.h"
#include "archives/element_codes.h"
#include "archives/field_values.h"
#include "core/folders.h"
#include "core/last_values.h"
#include "core/messages.h"
#include "core/paths.h"
#include "core/text_lists.h"
#include "platform/cp1252.h"
#include "platform/file_find.h"
#include "platform/text_file.h"
#include "printing/barcodes.h"
#include "printing/drawing.h"
#include "printing/render_state.h"

namespace printing {

// Largest y2 of the shapes drawn by the last DrawModelShapes call; it is reset to 0 at each call,
// so it stays 0 when no shape qualifies.
double ShapesMaxY = 0;

namespace {


// QRect's second point is inclusive, so 1 is taken off to keep the right and bottom edges
// exclusive: device corners 100 and 200 give a width of 100.
QRect DeviceRect(double x1, double y1, double x2, double y2) {
    return QRect(QPoint(ModelToDeviceX(x1), ModelToDeviceY(y1)), QPoint(ModelToDeviceX(x2) - 1, ModelToDeviceY(y2) - 1));
}

void DrawFrame(const QRect& rect) {
    RenderCanvas& c = *ActiveCanvas();
    c.painter.setPen(QPen(Qt::black, DeviceUnits(1)));
    c.painter.setBrush(Qt::NoBrush);
    c.painter.drawRect(rect);
}

// A picture decoded once per rendering. Null when the file cannot be decoded.
const QImage& Picture(const std::string& path) {
    RenderCanvas& c = *ActiveCanvas();
    // The cache lives in the active canvas, so each path is decoded once per rendering; a failed
    // decode is cached as a null image and is not tried again.
    auto found = c.pictures.find(path);
    if (found != c.pictures.end()) return found->second;
    // Only a regular file is handed to the reader: a pipe named like a picture would keep the printing
    // waiting for a writer.
    if (!platform::FileExists(path)) return c.pictures.emplace(path, QImage()).first->second;
    QImageReader reader(platform::ToQtPath(path));
    reader.setAutoTransform(true);
    return c.pictures.emplace(path, reader.read()).first->second;
}

std::string PicturePath(const std::string& name) {
    const std::string trimmed = core::TrimBlanks(name);
    // A name holding either separator is taken as a path of its own; a bare name is looked up in
    // the shared data folder. Both are matched without regard to case.
    if (trimmed.find('\\') != std::string::npos || trimmed.find('/') != std::string::npos)
        return platform::FindPathCaseInsensitive(platform::NativePath(trimmed));
    return platform::FindPathCaseInsensitive(core::BuildPath(core::SharedDataFolder, trimmed));
}

void DrawPictureArea(const QImage& image, double left, double top, double right, double bottom, double dx, double dy) {
    RenderCanvas& c = *ActiveCanvas();
    const QRect target(QPoint(ModelToDeviceX(left + dx), ModelToDeviceY(top + dy)),
                       QPoint(ModelToDeviceX(right + dx) - 1, ModelToDeviceY(bottom + dy) - 1));
    // A rectangle that maps to zero or negative width or height draws nothing.
    if (target.width() > 0 && target.height() > 0) c.painter.drawImage(target, image);
}

}  // namespace

void DrawShape(const ModelShape& shape, double dx, double dy) {
    RenderCanvas* c = ActiveCanvas();
    if (!c) return;
    // Unrounded, as the texts: a frame meets its texts at the same place on every target.
    double X1 = DeviceXF(shape.x1 + dx), X2 = DeviceXF(shape.x2 + dx);
    double Y1 = DeviceYF(shape.y1 + dy), Y2 = DeviceYF(shape.y2 + dy);
    // Boxes are drawn from their top-left corner; a line keeps its own direction.
    if (shape.kind != 2) {
        if (X1 > X2) std::swap(X1, X2);
        if (Y1 > Y2) std::swap(Y1, Y2);
    }
    // Every target draws a box the same size: no target widens its edges for a library of its own.
    const double corner = std::min((X2 - X1) / 4.0, (Y2 - Y1) / 4.0);
    const QRectF box(X1, Y1, X2 - X1, Y2 - Y1);
    ApplyShapePen();
    QPainter& p = c->painter;
    p.setBrush(Qt::NoBrush);
    // Kinds: 1 rectangle, 2 line, 3 rounded rectangle, 4 ellipse, and 5 and 6 as 1 and 3 filled
    // with fillColour; any other kind draws nothing.
    switch (shape.kind) {
    case 1: p.drawRect(box); break;
    case 2: p.drawLine(QPointF(X1, Y1), QPointF(X2, Y2)); break;
    // The radius is half of a quarter of the shorter side: a 40 by 20 box gets min(10, 5) / 2 =
    // 2.5.
    case 3: p.drawRoundedRect(box, corner / 2.0, corner / 2.0); break;
    case 4: p.drawEllipse(box); break;
    case 5:
        p.setBrush(ToQColor(shape.fillColour));
        p.drawRect(box);
        break;
    case 6:
        p.setBrush(ToQColor(shape.fillColour));
        p.drawRoundedRect(box, corner / 2.0, corner / 2.0);
        break;
    default: break;
    }
    // The brush is reset so that a filled kind does not pass its fill on to later drawing with the
    // same painter.
    p.setBrush(Qt::NoBrush);
}

void DrawModelShapes() {
    const PrintModel& m = CurrentPrintModel;
    ShapesMaxY = 0;
    for (const ModelShape& shape : m.Shapes) {
        // A shape with a kind, thickness or far corner that is not positive is skipped, and it
        // does not count toward ShapesMaxY.
        if (shape.kind <= 0 || shape.x2 <= 0 || shape.y2 <= 0 || shape.thickness <= 0) continue;
        ShapesMaxY = std::max(ShapesMaxY, shape.y2);
        SetTargetPenColor(shape.lineColour);
        SetTargetPenWidth(shape.thickness);
        DrawShape(shape, 0, 0);
        // With two forms on one sheet, each shape is drawn again, shifted by half the sheet height
        // or width.
        if (m.TwoFormsVertical) DrawShape(shape, 0, HalfSheetHeight);
        if (m.TwoFormsHorizontal) DrawShape(shape, HalfSheetWidth, 0);
    }
    // The pen goes back to colour 0 and width 1 for whatever is drawn next.
    SetTargetPenColor(0);
    SetTargetPenWidth(1);
}

bool DrawModelImage(double dx, double dy, int n) {
    RenderCanvas* c = ActiveCanvas();
    // An out-of-range number, a picture that is off, a blank name or a missing file all return
    // true. Only a file that exists but cannot be decoded fails the rendering, and it also sets
    // the canvas's failed flag.
    if (!c || n < 1 || n > ImageCount) return true;
    const ModelImage& picture = CurrentPrintModel.Images[size_t(n - 1)];
    if (!picture.on || core::IsBlank(picture.fileName)) return true;
    const std::string path = PicturePath(picture.fileName);
    if (!platform::FileExists(path)) {
        if (c->showErrors) core::ReportError("File immagine \"" + core::TrimBlanks(picture.fileName) + "\" non trovato");
        return true;
    }
    const QImage& image = Picture(path);
    if (image.isNull() || image.width() <= 0 || image.height() <= 0) {
        c->failed = true;
        return false;
    }
    double x1 = picture.X1, x2 = picture.X2, y1 = picture.Y1, y2 = picture.Y2;
    // An edge below 1 is derived. With neither set, the box is 15 high, and the missing width
    // follows the image's aspect ratio: a 200x100 image at x1 20, y1 10 gets y2 25 and x2 = 20 +
    // RoundToDevice(30).
    if (x2 < 1 && y2 < 1) y2 = y1 + 15;
    if (x2 < 1) x2 = x1 + RoundToDevice(image.width() * (y2 - y1) / image.height());
    if (y2 < 1) y2 = y1 + RoundToDevice(image.height() * (x2 - x1) / image.width());
    double left = x1, top = y1, width = x2 - x1, height = y2 - y1;
    // When centring, the picture keeps its aspect ratio: the axis with the larger scale shrinks to
    // the other's, and the truncated spare room is split on each centred axis. A 100x100 image in
    // a 60x30 box has sx 0.6 and sy 0.3, so it is 30 wide and left moves by 15. Without centring,
    // the image stretches to fill the box.
    if (picture.centreHorizontal || picture.centreVertical) {
        const double sx = width / image.width();
        const double sy = height / image.height();
        double drawnWidth = width, drawnHeight = height;
        if (sx > sy) drawnWidth = std::trunc(image.width() * sy);
        else drawnHeight = std::trunc(image.height() * sx);
        if (picture.centreHorizontal) left += std::trunc((width - drawnWidth) / 2);
        if (picture.centreVertical) top += std::trunc((height - drawnHeight) / 2);
        width = drawnWidth;
        height = drawnHeight;
    }
    DrawPictureArea(image, left, top, left + width, top + height, dx, dy);
    // The frame outlines the whole box, not the fitted picture.
    if (core::ShowSlotFrames) DrawFrame(DeviceRect(x1 + dx, y1 + dy, x2 + dx, y2 + dy));
    return true;
}

bool DrawArticlePhoto(archives::ELEM* article, double dx, double dy, double rowY) {
    const PrintModel& m = CurrentPrintModel;
    // No canvas, the option off, no article or no articles archive, a blank path or a missing file
    // all return true with nothing drawn.
    if (!ActiveCanvas() || !m.ArticlePhoto.on || !article || !archives::ArticlesArchive) return true;
    std::string path;
    archives::GetElementPhotoPath(*archives::ArticlesArchive, article, path);
    if (core::IsBlank(path)) return true;
    path = platform::FindPathCaseInsensitive(path);
    if (!platform::FileExists(path)) return true;
    // A photo that cannot be decoded is skipped like a missing one: one article must not stop the print.
    const QImage& photo = Picture(path);
    if (photo.isNull() || photo.width() <= 0 || photo.height() <= 0) return true;
    const ArticlePhotoOptions& o = m.ArticlePhoto;
    // A height below 1 falls back to the detail row step.
    const double h = o.height < 1 ? m.DetailRowStep : o.height;
    double top = rowY + o.spaceAbove;
    double bottom = top + h;
    double left = o.X1;
    double right;
    // Without a right edge, the width follows the photo's aspect ratio at height h. With one, the
    // photo is fitted into the box and centred on the axis with spare room: a 100x50 photo in a 40
    // by 10 box has sx 0.4 and sy 0.2, so it is 20 wide and left moves by 10.
    if (o.X2 < 1) {
        right = o.X1 + RoundToDevice(photo.width() * h / photo.height());
    } else {
        right = o.X2;
        const double sx = (o.X2 - o.X1) / double(photo.width());
        const double sy = h / photo.height();
        if (sy >= sx) {
            const double drawn = RoundToDevice(photo.height() * sx);
            if (h - drawn > 0) top += (h - drawn) / 2;
            bottom = top + drawn;
        } else {
            const double drawn = RoundToDevice(photo.width() * sy);
            const double room = (o.X2 - o.X1) - drawn;
            if (room > 0) left += room / 2;
            right = left + drawn;
        }
    }
    DrawPictureArea(photo, left, top, right, bottom, dx, dy);
    return true;
}

void DrawModuleBars(const std::string& modules, double x, double y, double w, double h, int reduction) {
    RenderCanvas* c = ActiveCanvas();
    if (!c) return;
    double offset = 0;
    const double top = DeviceYF(y);
    const double bottom = DeviceYF(y + h);
    // A run of k equal modules is handled at once. A run of '1's becomes one bar k modules wide,
    // narrowed on its right by reduction per cent of a single module, while a run of '0's only
    // advances the offset. With w 0.5 and reduction 20, a run of 3 is 1.5 - 0.1 = 1.4 wide.
    for (size_t i = 0; i < modules.size();) {
        size_t k = 1;
        while (i + k < modules.size() && modules[i + k] == modules[i]) ++k;
        if (modules[i] == '1') {
            const double left = DeviceXF(x + offset);
            const double right = DeviceXF(x + offset + k * w - w * reduction / 100.0);
            if (right > left) c->painter.fillRect(QRectF(left, top, right - left, bottom - top), Qt::black);
        }
        offset += k * w;
        i += k;
    }
}

void DrawSlotBarcode(const RecParDoc2& slot, const std::string& value) {
    // With DisCodBarOk set, or a bar height that is not positive, no barcode is drawn for this
    // slot.
    if (!ActiveCanvas() || slot.DisCodBarOk || slot.hCodBar <= 0) return;
    // A module width of 0.01 or less takes the model's default.
    const double w = slot.sCodBar > 0.01 ? slot.sCodBar : CurrentPrintModel.DefaultModuleWidth;
    if (w <= 0) return;
    const std::string modules = Code128Modules(value, CurrentPrintModel.BarcodeMaxChars);
    if (modules.empty()) return;
    DrawModuleBars(modules, slot.xCodBar, slot.yCodBar, w, slot.hCodBar, CurrentPrintModel.BarcodeReduction);
    ActiveCanvas()->painter.setBrush(Qt::NoBrush);
    ClearFontCache();
}

namespace {

// The size at which a digit fits 5 modules across and 0.4 of the bars' height; 0 when none does.
int FitDigitFont(const char* family, double moduleWidth, double height) {
    // Sizes from 15 down to 2 are tried, and the first that fits is returned. That font is left
    // set on the target, and DrawArticleBarcode then measures the digit height with it.
    for (int size = 15; size >= 2; --size) {
        SetTargetFontName(family);
        SetTargetFontStyle(0);
        SetTargetFontSize(size);
        if (TargetTextWidth("8") <= 5 * moduleWidth * ScaleX && TargetTextHeight("8") <= 0.4 * height * ScaleY)
            return size;
    }
    return 0;
}

// Guard modules reach below the other bars: for Ean13 these are 1..3, 46..50 and 93 on; for the
// other kind, 1..3, 32..36 and 65 on.
bool IsGuardModule(size_t module, EanKind kind) {  // 1-based
    if (kind == EanKind::Ean13) return module <= 3 || (module >= 46 && module <= 50) || module >= 93;
    return module <= 3 || (module >= 32 && module <= 36) || module >= 65;
}

}  // namespace

void DrawArticleBarcode(archives::ELEM* article, double dx, double dy, double rowY) {
    RenderCanvas* c = ActiveCanvas();
    const PrintModel& m = CurrentPrintModel;
    const DetailBarcodeOptions& o = m.DetailBarcode;
    if (!c || !o.on || !article || !archives::ArticlesArchive) return;
    std::string text;
    archives::GetElementPredefinedFieldText(*archives::ArticlesArchive, article, 2, text);
    text = core::TrimBlanks(text);
    const double w = o.moduleWidth > 0.01 ? o.moduleWidth : m.DefaultModuleWidth;
    double height = o.height > 0 ? o.height : m.DetailRowStep - o.spaceAbove;
    double top = rowY + dy + o.spaceAbove + 1;
    // With less than 1 unit of space above, the bars start half a unit lower and lose that half of
    // their height.
    if (o.spaceAbove < 1) {
        top += 0.5;
        height -= 0.5;
    }
    const double left = o.x + dx;
    if (height <= 0 || w <= 0) return;
    EanKind kind;
    std::string digits;
    const std::string modules = EanModules(text, kind, digits);
    // A text that EanModules gives no kind for draws nothing.
    if (kind == EanKind::None) return;

    double t = 0;  // height of the digits in model units
    if (o.printDigits) {
        int size = FitDigitFont("Arial", w, height);
        if (size == 0) size = FitDigitFont("Small Fonts", w, height);
        if (size > 0 && ScaleY > 0) t = TargetTextHeight("8") / ScaleY;
    }
    // The digits take height t under the normal bars, and guard bars reach halfway into it.
    const double barBottom = top + height - t;
    const double guardBottom = barBottom + t / 2;
    for (size_t i = 0; i < modules.size();) {
        size_t k = 1;
        while (i + k < modules.size() && modules[i + k] == modules[i]) ++k;
        if (modules[i] == '1') {
            // A run of bars is drawn at the height chosen by the first module of the run.
            const double bottom = IsGuardModule(i + 1, kind) ? guardBottom : barBottom;
            DrawModuleBars(std::string(k, '1'), left + i * w, top, w, bottom - top, m.BarcodeReduction);
        }
        i += k;
    }
    if (t > 0) {
        std::vector<int> ends;  // last module (1-based) of each digit's 7-module space
        // Ean13's first digit has no bars of its own: end 0 places it at modules -7..0, left of
        // the start guard. The other twelve digits follow in 7-module steps on either side of the
        // middle guard.
        if (kind == EanKind::Ean13) {
            ends.push_back(0);
            for (int e = 10; e <= 45; e += 7) ends.push_back(e);
            for (int e = 57; e <= 92; e += 7) ends.push_back(e);
        } else {
            for (int e = 10; e <= 31; e += 7) ends.push_back(e);
            for (int e = 43; e <= 64; e += 7) ends.push_back(e);
        }
        c->painter.setPen(Qt::black);
        // The font that FitDigitFont left on the canvas is applied to the painter, but only when
        // the canvas marks it as not yet applied.
        if (c->fontDirty) {
            c->painter.setFont(c->font);
            c->fontDirty = false;
        }
        for (size_t d = 0; d < ends.size() && d < digits.size(); ++d) {
            const QRect space(QPoint(ModelToDeviceX(left + (ends[d] - 7) * w), ModelToDeviceY(barBottom)),
                              QPoint(ModelToDeviceX(left + ends[d] * w) - 1, ModelToDeviceY(barBottom + t) - 1));
            // TextDontClip lets a digit wider than its 7-module space spill over instead of being
            // cut.
            c->painter.drawText(space, Qt::AlignHCenter | Qt::AlignTop | Qt::TextDontClip, QString(QChar(digits[d])));
            if (core::ShowSlotFrames) DrawFrame(space);
        }
    }
    c->painter.setBrush(Qt::NoBrush);
    ClearFontCache();
}

}  // namespace printing
