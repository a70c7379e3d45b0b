#pragma once
// The rules of the print model editor that do not need a window: how a slot or a shape is shown as the
// texts of one grid row and read back, the extent of the placed data, the tools that move, scale or
// clear everything inside a rectangle of the sheet, the default picture boxes, and the search for the
// slot or shape under a point of the page.
//
// The editor (ui/tform_modpdp.h) is one window kept for the run (FormModPdP()) and needs the right to modify the
// parameters (module 4).
#include <array>
#include <string>
#include <vector>

#include "printing/print_model.h"

namespace printing {

// The editor's grids, by kind number.
enum EditorGridKind {
    NoEditorGrid = 0,
    HeaderGrid = 1,
    Header2Grid = 2,
    DetailGrid = 3,
    TotalsGrid = 4,
    RecipientGrid = 5,
    ConstantsGrid = 6,
    ShapesGrid = 7,
    DetailNamesGrid = 8,
    ArticleFieldsGrid = 9,
};

constexpr int SlotColumnCount = 26;
constexpr int ShapeColumnCount = 10;
using SlotRowTexts = std::array<std::string, SlotColumnCount>;
using ShapeRowTexts = std::array<std::string, ShapeColumnCount>;

// Reals of the editor: up to two decimals, trailing zeros dropped, blank for zero.
std::string EditorRealText(double value);
bool IsSlotNumericColumn(int column);
bool IsSlotFlagColumn(int column);
bool IsShapeNumericColumn(int column);

// Columns 2..25 of a slot row (columns 0 and 1, number and name, are the caller's).
SlotRowTexts SlotToRowTexts(const RecParDoc2& slot);
// Reads columns 2..25 back. A cell whose text is still the one `shown` gives keeps shown's value
// exactly (the grid shows reals with two decimals, and an untouched cell must not round the model).
// Returns the first column whose number did not parse (its value then reads as 0), or -1.
int RowTextsToSlot(const SlotRowTexts& texts, const RecParDoc2& shown, RecParDoc2& slot);

// Columns 2..9 of a shape row (number and note are the caller's).
ShapeRowTexts ShapeToRowTexts(const ModelShape& shape);
int RowTextsToShape(const ShapeRowTexts& texts, const ModelShape& shown, ModelShape& shape);

// The default datum of an additional header row (shown by the editor's default-names button).
std::string DefaultHeader2Name(int n);

// Smallest and largest X and Y of the placed slots and drawn shapes, as the editor's dimension tab
// shows them.
struct SchemaExtent {
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
};
SchemaExtent ComputeSchemaExtent(const PrintModel& model);

// ---- Tools

enum class TransformMode { Move, Scale, Clear };
struct TransformRequest {
    TransformMode mode = TransformMode::Move;
    bool onX = false, onY = false;
    int xFrom = 0, xTo = 999, yFrom = 0, yTo = 999;
    int xBy = 0;  // the X shift, or the reduction in per cent
    int yBy = 0;  // the Y shift
};
// Moves, scales or clears the slots and shapes whose points lie in the range. False, with nothing
// changed, when the range or the amounts make no sense ("Valori impostati non corretti").
bool TransformPrintModel(PrintModel& model, const TransformRequest& request);

// Extents of the drawn shapes against a sheet of width W and height H (the values the picture
// defaults start from).
double ShapesMinX(const PrintModel& model, int sheetWidth);
double ShapesMaxX(const PrintModel& model, int sheetWidth);
double ShapesMinY(const PrintModel& model, int sheetHeight);
double ModelShapesMaxY(const PrintModel& model, int sheetHeight);

enum class PictureDefault { LogoLeft, LogoRight, Watermark, WholePage };
// A default box for picture 1 (logos, whole page) or 2 (watermark), from the shapes of the model as
// loaded, the sheet and the detail range the dimension tab shows.
struct PictureBox {
    int picture = 1;           // 1..4
    std::string fileName;      // empty: the name stays
    int X1 = 0, X2 = 0, Y1 = 0, Y2 = 0;
    bool setHorizontal = false, horizontal = false;
    bool setVertical = false, vertical = false;
};
PictureBox PictureDefaultBox(const PrintModel& model, PictureDefault which, int sheetWidth, int sheetHeight,
                             int detailStartY, int detailEndY);

bool SlotContainsPoint(const RecParDoc2& slot, double x, double y);
bool ShapeContainsPoint(const ModelShape& shape, double x, double y);
// The slot or shape at a point: its grid and 1-based row, kind NoEditorGrid when nothing is there (or
// x or y is 0). Header slots are searched first, shapes last.
struct EditorCell {
    int kind = NoEditorGrid;
    int row = 0;
};
EditorCell FindSlotAtPoint(const PrintModel& model, double x, double y);

// ---- Model names in the chooser

struct ModelFeature {
    const char* code;
    const char* label;
};
// The 21 feature codes a model file name may carry ("-im-" ... "-py-").
const std::array<ModelFeature, 21>& ModelFeatures();
// The name shown for a model: its first word when it holds "-" and three blanks in a row.
std::string ModelDisplayName(const std::string& name);
// The base names of the ".Pdp" files of a folder (any case of the extension), first letter upper and
// the rest lower, sorted.
std::vector<std::string> ListPrintModelNames(const std::string& folder);
// The labels of the features that at least one of the names carries, sorted.
std::vector<std::string> FeatureLabelsOf(const std::vector<std::string>& names);
// A model is shown when it carries every checked feature, or with `negate` none of them.
bool ModelPassesFilter(const std::string& name, const std::vector<std::string>& checkedLabels, bool negate);

// ---- Page preview

// A pixel of the preview bitmap as a model coordinate: Round(pixel / scale − space − margin).
int PreviewCoordinate(int pixel, double scale, double space, double margin);

}  // namespace printing
