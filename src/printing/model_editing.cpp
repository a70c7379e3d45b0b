/*
 * Converts model slots and shapes to and from the text cells of the editor grids, and applies the
 * editor's tools to a print model: clearing, moving or scaling what lies in a range, measuring the
 * schema's extent, default picture boxes, hit-testing a point, and filtering model names by
 * feature codes. The slot conversion is driven by one table: SlotColumns ties each grid column to
 * one RecParDoc2 member through a member pointer, so SlotToRowTexts and RowTextsToSlot always
 * cover the same columns. Reading back compares each cell with the text its shown value would
 * produce and keeps the shown value when they match, so an unedited cell never loses precision
 * through formatting.
 */
#include "printing/model_editing.h"

#include <QDir>
#include <QStringList>

#include <algorithm>
#include <cmath>

#include "core/number_text.h"
#include "core/paths.h"
#include "core/text_lists.h"
#include "platform/cp1252.h"
#include "platform/text_file.h"

namespace printing {

namespace {

constexpr int kRealCode = 11;

enum class CellKind { Real, Int, Flag, Text };

// One column of a slot row and the slot field it shows.
struct SlotColumn {
    int column;
    CellKind kind;
    double RecParDoc2::*real = nullptr;
    int32_t RecParDoc2::*integer = nullptr;
    bool RecParDoc2::*flag = nullptr;
    std::string RecParDoc2::*text = nullptr;
};

// The helpers fill the struct by position, which puts the pointer into the field for its kind.
SlotColumn Real(int c, double RecParDoc2::*m) { return {c, CellKind::Real, m}; }
SlotColumn Int(int c, int32_t RecParDoc2::*m) { return {c, CellKind::Int, nullptr, m}; }
SlotColumn Flag(int c, bool RecParDoc2::*m) { return {c, CellKind::Flag, nullptr, nullptr, m}; }
SlotColumn Text(int c, std::string RecParDoc2::*m) { return {c, CellKind::Text, nullptr, nullptr, nullptr, m}; }

// The table covers columns 2 to 25; in the row texts, columns 0 and 1 are left as they are. Real
// and Int entries are exactly the columns IsSlotNumericColumn lists, and the Flag entries are 10
// and 23.
const std::array<SlotColumn, 24>& SlotColumns() {
    static const std::array<SlotColumn, 24> columns = {
        Real(2, &RecParDoc2::Lung1),     Real(3, &RecParDoc2::x1),        Real(4, &RecParDoc2::y1),
        Text(5, &RecParDoc2::Cart1),     Int(6, &RecParDoc2::Styl1t),     Int(7, &RecParDoc2::Size1),
        Int(8, &RecParDoc2::Colr1),      Int(9, &RecParDoc2::Alln1),      Flag(10, &RecParDoc2::DisParamOk),
        Real(11, &RecParDoc2::Lung2),    Real(12, &RecParDoc2::x2),       Real(13, &RecParDoc2::y2),
        Text(14, &RecParDoc2::Cart2),    Int(15, &RecParDoc2::Styl2t),    Int(16, &RecParDoc2::Size2),
        Int(17, &RecParDoc2::Colr2),     Int(18, &RecParDoc2::Alln2),     Real(19, &RecParDoc2::hCodBar),
        Real(20, &RecParDoc2::xCodBar),  Real(21, &RecParDoc2::yCodBar),  Real(22, &RecParDoc2::sCodBar),
        Flag(23, &RecParDoc2::DisCodBarOk), Text(24, &RecParDoc2::Prefisso), Text(25, &RecParDoc2::Suffisso),
    };
    return columns;
}

std::string IntText(int32_t n) { return core::IntToTextBlankZero(n); }

// An unchanged cell returns the shown value itself, not a re-parsed one, and leaves failed
// untouched.
double ReadReal(const std::string& text, const std::string& shownText, double shown, bool& failed) {
    if (text == shownText) return shown;
    return core::TextToFloatChecked(text, kRealCode, failed);
}

int32_t ReadInt(const std::string& text, const std::string& shownText, int32_t shown, bool& failed) {
    if (text == shownText) return shown;
    return core::TextToIntChecked(text, failed);
}

// Bounds are inclusive on both axes, so a point on the edge of the range counts as inside.
bool InRange(const TransformRequest& r, double x, double y) {
    return r.xFrom <= x && x <= r.xTo && r.yFrom <= y && y <= r.yTo;
}

// Every slot group the tools act on: detail names and article fields keep their places.
template <typename F>
void ForEachToolSlot(PrintModel& m, F f) {
    for (RecParDoc2& s : m.Header2Slots) f(s);
    for (RecParDoc2& s : m.DetailSlots) f(s);
    for (RecParDoc2& s : m.HeaderSlots) f(s);
    for (RecParDoc2& s : m.TotalsSlots) f(s);
    for (RecParDoc2& s : m.RecipientFieldSlots) f(s);
    for (RecParDoc2& s : m.ConstantSlots) f(s);
}

// Both coordinates are tested before either moves. A coordinate of 0 is never moved: with a range
// of 0..100, the point (50, 0) moved on Y by 10 keeps y at 0.
void MovePoint(const TransformRequest& r, double& x, double& y) {
    if (!InRange(r, x, y)) return;
    const double x0 = x, y0 = y;
    if (r.onX && x0 != 0) x = x0 + r.xBy;
    if (r.onY && y0 != 0) y = y0 + r.yBy;
}

// Rounds to the nearest integer, halves away from zero: 7 x 0.9 = 6.3 gives 6.
int32_t ScaledInt(int32_t v, double f) { return int32_t(std::lround(v * f)); }

// Slots with DisParamOk set are skipped, and so is a placement whose length is not positive. Only
// positive coordinates can lower a minimum, so an x of 0 never pulls minX to the edge. The
// vertical extent uses the baseline y alone.
void WidenBySlot(SchemaExtent& e, const RecParDoc2& s) {
    if (s.DisParamOk) return;
    auto widen = [&e](double length, double x, double y) {
        if (length <= 0) return;
        if (x > 0 && x < e.minX) e.minX = x;
        if (x + length > e.maxX) e.maxX = x + length;
        if (y > 0 && y < e.minY) e.minY = y;
        if (y > e.maxY) e.maxY = y;
    };
    widen(s.Lung1, s.x1, s.y1);
    widen(s.Lung2, s.x2, s.y2);
}

// Shapes with no thickness are not considered. When pick never sets found, the result is none.
template <typename F>
double Extreme(const PrintModel& m, double none, F pick) {
    double v = none;
    bool found = false;
    for (const ModelShape& s : m.Shapes) {
        if (s.thickness <= 0) continue;
        pick(s, v, found);
    }
    return found ? v : none;
}

}  // namespace

std::string EditorRealText(double value) { return core::FormatNumber(kRealCode, true, value); }

bool IsSlotNumericColumn(int column) {
    switch (column) {
    case 2: case 3: case 4: case 6: case 7: case 8: case 9: case 11: case 12: case 13: case 15: case 16: case 17:
    case 18: case 19: case 20: case 21: case 22: return true;
    default: return false;
    }
}

bool IsSlotFlagColumn(int column) { return column == 10 || column == 23; }

bool IsShapeNumericColumn(int column) { return column >= 3 && column <= 6; }

// Columns outside the table stay empty strings.
SlotRowTexts SlotToRowTexts(const RecParDoc2& slot) {
    SlotRowTexts t;
    for (const SlotColumn& c : SlotColumns()) {
        std::string& cell = t[size_t(c.column)];
        switch (c.kind) {
        case CellKind::Real: cell = EditorRealText(slot.*c.real); break;
        case CellKind::Int: cell = IntText(slot.*c.integer); break;
        case CellKind::Flag: cell = core::BoolToSOrBlank(slot.*c.flag); break;
        case CellKind::Text: cell = slot.*c.text; break;
        }
    }
    return t;
}

// The slot is written field by field, and a failed cell does not stop the others. The result is
// the first failing column in table order, or -1. Flag cells accept any text IsYesText takes; text
// cells are copied verbatim.
int RowTextsToSlot(const SlotRowTexts& texts, const RecParDoc2& shown, RecParDoc2& slot) {
    int firstBad = -1;
    for (const SlotColumn& c : SlotColumns()) {
        const std::string& text = texts[size_t(c.column)];
        bool failed = false;
        switch (c.kind) {
        case CellKind::Real:
            slot.*c.real = ReadReal(text, EditorRealText(shown.*c.real), shown.*c.real, failed);
            break;
        case CellKind::Int:
            slot.*c.integer = ReadInt(text, IntText(shown.*c.integer), shown.*c.integer, failed);
            break;
        case CellKind::Flag: slot.*c.flag = core::IsYesText(text); break;
        case CellKind::Text: slot.*c.text = text; break;
        }
        if (failed && firstBad < 0) firstBad = c.column;
    }
    return firstBad;
}

// Columns 0 and 1 stay empty. The kind is shown by its name, which RowTextsToShape recognises when
// it comes back unchanged.
ShapeRowTexts ShapeToRowTexts(const ModelShape& shape) {
    ShapeRowTexts t;
    t[2] = ShapeKindName(shape.kind);
    t[3] = EditorRealText(shape.x1);
    t[4] = EditorRealText(shape.y1);
    t[5] = EditorRealText(shape.x2);
    t[6] = EditorRealText(shape.y2);
    t[7] = IntText(shape.lineColour);
    t[8] = IntText(shape.thickness);
    t[9] = IntText(shape.fillColour);
    return t;
}

// The kind is never reported as bad; the result is the first failing column among 3 to 9, or -1.
int RowTextsToShape(const ShapeRowTexts& texts, const ModelShape& shown, ModelShape& shape) {
    int firstBad = -1;
    auto note = [&firstBad](bool failed, int column) {
        if (failed && firstBad < 0) firstBad = column;
    };
    // The kind is the number of the first character: a kind typed as a word is no shape.
    shape.kind = texts[2] == ShapeKindName(shown.kind) ? shown.kind : core::TextToIntDef(texts[2].substr(0, 1));
    double ModelShape::*reals[4] = {&ModelShape::x1, &ModelShape::y1, &ModelShape::x2, &ModelShape::y2};
    for (int i = 0; i < 4; ++i) {
        bool failed = false;
        shape.*reals[i] = ReadReal(texts[size_t(3 + i)], EditorRealText(shown.*reals[i]), shown.*reals[i], failed);
        note(failed, 3 + i);
    }
    int32_t ModelShape::*ints[3] = {&ModelShape::lineColour, &ModelShape::thickness, &ModelShape::fillColour};
    for (int i = 0; i < 3; ++i) {
        bool failed = false;
        shape.*ints[i] = ReadInt(texts[size_t(7 + i)], IntText(shown.*ints[i]), shown.*ints[i], failed);
        note(failed, 7 + i);
    }
    return firstBad;
}

// Indices 0, 18 to 26 and any other unlisted number give an empty name.
std::string DefaultHeader2Name(int n) {
    static const char* const names[] = {"",
                                        "Pagamento",
                                        "Banca/Annotazioni",
                                        "Annotazioni",
                                        "Codice Agente",
                                        "Codice Sub-Agente",
                                        "Codice Punto Vendita",
                                        "Causale trasporto",
                                        "Trasporto a mezzo",
                                        "Inizio trasporto",
                                        "Aspetto dei beni",
                                        "Porto",
                                        "N. colli",
                                        "Vettore Nome",
                                        "Vettore Indirizzo",
                                        "ABI",
                                        "CAB",
                                        "IBAN"};
    if (n >= 1 && n <= 17) return names[n];
    switch (n) {
    case 27: return "Codice ...";
    case 28: return "Codice Fornitore";
    case 29: return "Tracciato Record";
    default: return {};
    }
}

// The minimums start at the sheet's size and are lowered; the maximums are raised from their
// SchemaExtent initial values. Detail names count here, unlike in the tools. A shape's first
// corner can only lower the minimum and its second can only raise the maximum.
SchemaExtent ComputeSchemaExtent(const PrintModel& m) {
    SchemaExtent e;
    e.minX = m.SheetWidth;
    e.minY = m.SheetHeight;
    for (const auto* group : {&m.HeaderSlots, &m.DetailSlots, &m.TotalsSlots})
        for (const RecParDoc2& s : *group) WidenBySlot(e, s);
    for (const RecParDoc2& s : m.Header2Slots) WidenBySlot(e, s);
    for (const RecParDoc2& s : m.RecipientFieldSlots) WidenBySlot(e, s);
    for (const RecParDoc2& s : m.ConstantSlots) WidenBySlot(e, s);
    for (const RecParDoc2& s : m.DetailNameSlots) WidenBySlot(e, s);
    for (const ModelShape& s : m.Shapes) {
        if (s.thickness <= 0) continue;
        if (s.x1 > 0 && s.x1 < e.minX) e.minX = s.x1;
        if (s.x2 > e.maxX) e.maxX = s.x2;
        if (s.y1 > 0 && s.y1 < e.minY) e.minY = s.y1;
        if (s.y2 > e.maxY) e.maxY = s.y2;
    }
    return e;
}

// An inverted range, a non-positive upper bound, or a move or scale of zero on both axes returns
// false and leaves the model unchanged. Clear ignores the amounts and the axis choices.
bool TransformPrintModel(PrintModel& m, const TransformRequest& r) {
    const bool clear = r.mode == TransformMode::Clear;
    const bool scale = r.mode == TransformMode::Scale;
    const bool amount = clear || r.xBy != 0 || r.yBy != 0;
    if (r.xTo < r.xFrom || r.xTo <= 0 || r.yTo < r.yFrom || r.yTo <= 0 || !amount) return false;
    const bool onX = !clear && r.onX, onY = !clear && r.onY;

    if (clear) {
        ForEachToolSlot(m, [&r](RecParDoc2& s) {
            // A slot is cleared when either text placement lies in the range; its barcode position
            // is not tested.
            if (InRange(r, s.x1, s.y1) || InRange(r, s.x2, s.y2)) ClearModelSlot(s);
        });
        for (ModelShape& s : m.Shapes)
            if (InRange(r, s.x1, s.y1) || InRange(r, s.x2, s.y2)) ClearModelShape(s);
        return true;
    }
    // Each point is tested on its own, so a slot can have one placement moved and the other left
    // where it was.
    if (!scale) {
        ForEachToolSlot(m, [&r](RecParDoc2& s) {
            MovePoint(r, s.x1, s.y1);
            MovePoint(r, s.x2, s.y2);
            MovePoint(r, s.xCodBar, s.yCodBar);
        });
        for (ModelShape& s : m.Shapes) {
            MovePoint(r, s.x1, s.y1);
            MovePoint(r, s.x2, s.y2);
        }
        return true;
    }

    // Scaling uses xBy for both axes, as a percentage reduction: xBy 10 gives f = 0.9, and xBy -20
    // gives 1.2. Font sizes scale by the square root, so a size of 12 becomes lround(12 x 0.949) =
    // 11.
    const double f = 1 - r.xBy / 100.0;
    // The max keeps the square root defined when xBy is over 100.
    const double fontFactor = std::sqrt(std::max(0.0, f));
    // Length and font size follow only the X scaling. y0 is kept so that the Y test reads the
    // original y, and a coordinate of 0 stays 0.
    auto scalePlacement = [&](double& x, double& y, double& length, int32_t& size) {
        if (!InRange(r, x, y)) return;
        const double y0 = y;
        if (onX && x != 0) {
            x *= f;
            length *= f;
            size = ScaledInt(size, fontFactor);
        }
        if (onY && y0 != 0) y = y0 * f;
    };
    auto scalePoint = [&](double& x, double& y) {
        if (!InRange(r, x, y)) return;
        const double y0 = y;
        if (onX && x != 0) x *= f;
        if (onY && y0 != 0) y = y0 * f;
    };
    ForEachToolSlot(m, [&](RecParDoc2& s) {
        scalePlacement(s.x1, s.y1, s.Lung1, s.Size1);
        scalePlacement(s.x2, s.y2, s.Lung2, s.Size2);
        scalePoint(s.xCodBar, s.yCodBar);
    });
    for (ModelShape& s : m.Shapes) {
        scalePoint(s.x1, s.y1);
        scalePoint(s.x2, s.y2);
    }
    // The sheet itself when the range covers it.
    if (onX && r.xFrom <= 1 && r.xTo >= m.SheetWidth) {
        for (int32_t* v : {&m.SheetWidth, &m.LeftSpace}) *v = ScaledInt(*v, f);
        for (ModelImage& im : m.Images) {
            im.X1 = ScaledInt(im.X1, f);
            im.X2 = ScaledInt(im.X2, f);
        }
    }
    // Scaling the sheet's height also scales the detail band's start, end and row step, so the
    // rows keep their proportions within the page.
    if (onY && r.yFrom <= 1 && r.yTo >= EffectiveSheetHeight(m)) {
        for (int32_t* v : {&m.SheetHeight, &m.TopSpace, &m.DetailStartY, &m.DetailEndY, &m.DetailRowStep})
            *v = ScaledInt(*v, f);
        for (ModelImage& im : m.Images) {
            im.Y1 = ScaledInt(im.Y1, f);
            im.Y2 = ScaledInt(im.Y2, f);
        }
    }
    return true;
}

// The smallest positive x1 below w among thick shapes, or 3 when none qualifies.
double ShapesMinX(const PrintModel& m, int w) {
    return Extreme(m, 3, [w](const ModelShape& s, double& v, bool& found) {
        if (s.x1 > 0 && s.x1 < w && (!found || s.x1 < v)) {
            v = s.x1;
            found = true;
        }
    });
}

// The largest x2 of any thick shape; a result of 0, with no shapes included, gives w - 6 (204 for
// w = 210).
double ShapesMaxX(const PrintModel& m, int w) {
    const double v = Extreme(m, 0, [](const ModelShape& s, double& v, bool& found) {
        if (!found || s.x2 > v) v = s.x2;
        found = true;
    });
    return v == 0 ? w - 6 : v;
}

// Same rule as ShapesMinX, on y1 and the height h.
double ShapesMinY(const PrintModel& m, int h) {
    return Extreme(m, 3, [h](const ModelShape& s, double& v, bool& found) {
        if (s.y1 > 0 && s.y1 < h && (!found || s.y1 < v)) {
            v = s.y1;
            found = true;
        }
    });
}

// Same rule as ShapesMaxX, on y2: a result of 0 gives h - 6.
double ModelShapesMaxY(const PrintModel& m, int h) {
    const double v = Extreme(m, 0, [](const ModelShape& s, double& v, bool& found) {
        if (!found || s.y2 > v) v = s.y2;
        found = true;
    });
    return v == 0 ? h - 6 : v;
}

// The two logos split the span of the shapes at its middle. With minX 3 and maxX 204, the middle
// is 103.5, so the left logo spans 3..104 and the right one 104..204. WholePage clamps its edges
// close to the sheet: for w = 210, X2 ends up between 198 and 209.
PictureBox PictureDefaultBox(const PrintModel& m, PictureDefault which, int w, int h, int detailStartY,
                             int detailEndY) {
    const double minX = ShapesMinX(m, w), maxX = ShapesMaxX(m, w);
    const double middle = minX + (maxX - minX) / 2;
    auto round = [](double v) { return int(std::lround(v)); };
    PictureBox box;
    switch (which) {
    case PictureDefault::LogoLeft:
    case PictureDefault::LogoRight: {
        const bool left = which == PictureDefault::LogoLeft;
        box.fileName = "Logo1.bmp";
        box.X1 = round(left ? minX : middle);
        box.X2 = round(left ? middle : maxX);
        box.Y1 = 1;
        box.Y2 = 42;
        box.setHorizontal = box.horizontal = true;
        break;
    }
    case PictureDefault::Watermark:
        box.picture = 2;
        box.fileName = "Logo1-f.bmp";
        box.X1 = round(minX + 3);
        box.X2 = round(maxX);
        box.Y1 = detailStartY + 3;
        box.Y2 = detailEndY + 12;
        box.setHorizontal = box.horizontal = box.setVertical = box.vertical = true;
        break;
    case PictureDefault::WholePage:
        box.X1 = core::ClampInt(round(minX), 1, 10);
        box.X2 = core::ClampInt(round(maxX), w - 12, w - 1);
        box.Y1 = core::ClampInt(round(ShapesMinY(m, h)), 1, 6);
        box.Y2 = core::ClampInt(round(ModelShapesMaxY(m, h)), h - 12, h - 3);
        box.setHorizontal = box.setVertical = true;
        break;
    }
    return box;
}

// Inactive slots are never hit. A text placement reaches size/5 above and below its baseline, so a
// size of 10 gives 2 units each way. The barcode box is 30 units wide and hCodBar tall, measured
// down from yCodBar.
bool SlotContainsPoint(const RecParDoc2& s, double x, double y) {
    if (!IsSlotActive(s)) return false;
    auto inBox = [x, y](double bx, double length, double by, int32_t size) {
        return bx <= x && x <= bx + length && by - size / 5.0 <= y && y <= by + size / 5.0;
    };
    return inBox(s.x1, s.Lung1, s.y1, s.Size1) || inBox(s.x2, s.Lung2, s.y2, s.Size2) ||
           (s.xCodBar <= x && x <= s.xCodBar + 30 && s.yCodBar <= y && y <= s.yCodBar + s.hCodBar);
}

// Kind 2 is hit anywhere inside its box widened by one unit; every other kind only within one unit
// of one of its four edges.
bool ShapeContainsPoint(const ModelShape& s, double x, double y) {
    const bool alongX = s.x1 - 1 <= x && x <= s.x2 + 1;
    const bool alongY = s.y1 - 1 <= y && y <= s.y2 + 1;
    if (s.kind == 2) return alongX && alongY;
    return (alongX && std::fabs(y - s.y1) <= 1) || (alongX && std::fabs(y - s.y2) <= 1) ||
           (std::fabs(x - s.x1) <= 1 && alongY) || (std::fabs(x - s.x2) <= 1 && alongY);
}

// A point with x or y equal to 0 hits nothing. Groups are searched in a fixed order, with header,
// header 2 and detail ahead of totals, recipient, constants, detail names and shapes. The first
// match wins, and rows are numbered from 1.
EditorCell FindSlotAtPoint(const PrintModel& m, double x, double y) {
    if (x == 0 || y == 0) return {};
    auto search = [x, y](const auto& group, int kind, EditorCell& hit) {
        for (size_t i = 0; i < group.size(); ++i) {
            if (SlotContainsPoint(group[i], x, y)) {
                hit = {kind, int(i) + 1};
                return true;
            }
        }
        return false;
    };
    EditorCell hit;
    if (search(m.HeaderSlots, HeaderGrid, hit) || search(m.Header2Slots, Header2Grid, hit)) return hit;
    // Detail slots are placed relative to their row: they are tried on the first row of the detail.
    const double firstRowY = m.DetailStartY + m.DetailRowStep / 2.0;
    for (size_t i = 0; i < m.DetailSlots.size(); ++i) {
        RecParDoc2 s = m.DetailSlots[i];
        s.y1 = s.y2 = firstRowY;
        if (SlotContainsPoint(s, x, y)) return {DetailGrid, int(i) + 1};
    }
    if (search(m.TotalsSlots, TotalsGrid, hit) || search(m.RecipientFieldSlots, RecipientGrid, hit) ||
        search(m.ConstantSlots, ConstantsGrid, hit) || search(m.DetailNameSlots, DetailNamesGrid, hit))
        return hit;
    for (size_t i = 0; i < m.Shapes.size(); ++i)
        if (ShapeContainsPoint(m.Shapes[i], x, y)) return {ShapesGrid, int(i) + 1};
    return {};
}

const std::array<ModelFeature, 21>& ModelFeatures() {
    static const std::array<ModelFeature, 21> features = {{
        {"-im-", "Fattura Immediata"},
        {"-ca-", "Codice Articolo"},
        {"-pg-", "Cond. di Pagamento"},
        {"-vt-", "Vettore"},
        {"-sz-", "Elenco Scadenze"},
        {"-sf-", "Sfondo"},
        {"-um-", "Unit\xE0 di Misura"},
        {"-sc-", "Sconti"},
        {"-ft-", "Foto Articoli"},
        {"-cl-", "Numero Colli"},
        {"-cn-", "Condizioni di Vendita"},
        {"-ra-", "Ritenuta d'acconto"},
        {"-ag-", "Agente"},
        {"-sp-", "Spese/Trasporto/CONAI"},
        {"-lt-", "Lotti"},
        {"-pe-", "Peso"},
        {"-cb-", "Codice a Barre"},
        {"-lg-", "Logo Azienda"},
        {"-vs-", "Vuoto / Resi"},
        {"-lo-", "Lettura Ottica"},
        {"-py-", "Split Payment"},
    }};
    return features;
}

// Only a name holding both a "-" and a run of three blanks is cut to its first word.
std::string ModelDisplayName(const std::string& name) {
    if (name.find('-') != std::string::npos && name.find("   ") != std::string::npos) return core::GetFirstWord(name);
    return name;
}

// The extension test ignores case and the extension is cut before capitalising. The list is sorted
// again because capitalising can change the order QDir gave. A folder that cannot be read gives an
// empty list.
std::vector<std::string> ListPrintModelNames(const std::string& folder) {
    std::vector<std::string> names;
    QDir dir(platform::ToQtPath(core::ResolveFolder(folder)));
    const QStringList files = dir.entryList(QDir::Files, QDir::Name);
    for (const QString& file : files) {
        if (!file.endsWith(".pdp", Qt::CaseInsensitive)) continue;
        const std::string base = core::CapitalizeFirst(platform::FromQtPath(file.left(file.size() - 4)));
        if (!core::IsBlank(base)) names.push_back(base);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> FeatureLabelsOf(const std::vector<std::string>& names) {
    std::vector<std::string> labels;
    for (const ModelFeature& f : ModelFeatures()) {
        const bool carried = std::any_of(names.begin(), names.end(), [&f](const std::string& n) {
            // The appended "-" lets a code at the end of a name match: "Fattura-im" becomes
            // "Fattura-im-", which contains "-im-".
            return (n + "-").find(f.code) != std::string::npos;
        });
        if (carried) labels.push_back(f.label);
    }
    std::sort(labels.begin(), labels.end());
    return labels;
}

// Every checked label must be carried by the name, or, with negate, must be absent from it. Labels
// not in the feature table are ignored, and an empty list passes every name.
bool ModelPassesFilter(const std::string& name, const std::vector<std::string>& checkedLabels, bool negate) {
    const std::string t = name + "-";
    for (const std::string& label : checkedLabels) {
        for (const ModelFeature& f : ModelFeatures()) {
            if (label != f.label) continue;
            const bool carries = t.find(f.code) != std::string::npos;
            if (carries == negate) return false;
        }
    }
    return true;
}

// Example: pixel 300, scale 2, space 10 and margin 5 give 150 - 10 - 5 = 135.
int PreviewCoordinate(int pixel, double scale, double space, double margin) {
    return int(std::lround(core::SafeDiv(pixel, scale) - space - margin));
}

}  // namespace printing
