#pragma once
// The print model: how one document is laid out on a sheet. Exactly one model is loaded at a time,
// `CurrentPrintModel`; the ".Pdp" reader fills it, the renderer and the model editor read it.
// Positions and lengths are in the model's own unit (millimetres or tenths), X from the sheet's left
// edge to the start of the datum, Y from the top edge to the centre of its line. Slot numbers are
// 1-based in every routine; the arrays below are 0-based.
//
// One model is loaded at a time (CurrentPrintModel); every default is a member initialiser, so ClearPrintModel is
// PrintModel{}. The file is print_model_file.h: ParsePrintModelText (bytes in, model out, no file and no message) is
// a fuzz target, and the writer saves through the whole-file layer, so a failed save keeps the old model and is
// reported.
#include <array>
#include <cstdint>
#include <string>

namespace archives {
struct RecArchivio;
}

namespace printing {

// One slot: two independently placed copies of one value and a Code 128 of it.
struct RecParDoc2 {
    std::string Cart1, Cart2;   // font names
    int32_t Alln1 = 0, Alln2 = 0;   // alignment: mod 100 1 left, 2 centred, 3 right; >= 100 adds the name
    int32_t Styl1t = 0, Styl2t = 0;  // style bits: 1 bold, 2 italic, 4 underline, 8 strike-out
    int32_t Size1 = 0, Size2 = 0;    // points
    int32_t Colr1 = 0, Colr2 = 0;    // $00BBGGRR; negative prints black
    double Lung1 = 0, Lung2 = 0;     // box widths; below 1 the placement is not printed
    double x1 = 0, x2 = 0;
    double y1 = 0, y2 = 0;           // centre lines; below 1 the placement is not printed
    double xCodBar = 0, yCodBar = 0, hCodBar = 0, sCodBar = 0;
    bool DisCodBarOk = false;
    bool DisParamOk = false;
    std::string Prefisso, Suffisso;
    bool operator==(const RecParDoc2&) const = default;
};

struct ModelShape {
    int32_t kind = 0;        // 1..6, see ShapeKindName
    int32_t lineColour = 0;
    int32_t fillColour = 0;  // kinds 5 and 6
    int32_t thickness = 1;   // device units; 0 or less: not drawn
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    bool operator==(const ModelShape&) const = default;
};

struct ModelImage {
    bool on = false;
    std::string fileName;  // a bare name lives in the shared data folder
    int32_t X1 = 0, X2 = 0, Y1 = 0, Y2 = 0;  // X2 or Y2 of 0: from the picture's proportions
    bool centreHorizontal = true;
    bool centreVertical = true;
    bool operator==(const ModelImage&) const = default;
};

struct ArticlePhotoOptions {
    bool on = false;
    int32_t X1 = 0, X2 = 0;  // X2 of 0: from the photo's proportions
    int32_t spaceAbove = 0;
    int32_t height = 0;      // 0: the detail row step
    bool operator==(const ArticlePhotoOptions&) const = default;
};

struct DetailBarcodeOptions {
    bool on = false;
    bool printDigits = false;
    double x = 0, spaceAbove = 0, height = 0, moduleWidth = 0;
    bool operator==(const DetailBarcodeOptions&) const = default;
};

struct SeparatorOptions {
    bool on = false;
    double X1 = 0, X2 = 0, spaceBelow = 0;
    int32_t colour = 0;
    bool onlyNonZeroAmounts = false;  // "solo su righe con Importi <> 0"
    bool after = false;               // "dopo"
    bool operator==(const SeparatorOptions&) const = default;
};

constexpr int HeaderSlotCount = 60;
constexpr int Header2SlotCount = 33;
constexpr int DetailSlotCount = 60;
constexpr int TotalsSlotCount = 60;
constexpr int DetailNameSlotCount = 90;
constexpr int ArticleFieldSlotCount = 240;
constexpr int ConstantSlotCount = 240;
constexpr int RecipientFieldSlotCount = 240;
constexpr int ShapeCount = 180;
constexpr int ImageCount = 4;

struct PrintModel {
    std::array<RecParDoc2, HeaderSlotCount> HeaderSlots;
    std::array<RecParDoc2, Header2SlotCount> Header2Slots;
    std::array<std::string, Header2SlotCount> Header2Names;
    std::array<RecParDoc2, DetailSlotCount> DetailSlots;
    std::array<RecParDoc2, TotalsSlotCount> TotalsSlots;
    std::array<RecParDoc2, DetailNameSlotCount> DetailNameSlots;
    std::array<std::string, DetailNameSlotCount> DetailNames;
    std::array<RecParDoc2, ArticleFieldSlotCount> ArticleFieldSlots;
    std::array<RecParDoc2, ConstantSlotCount> ConstantSlots;
    std::array<std::string, ConstantSlotCount> ConstantTexts;
    std::array<RecParDoc2, RecipientFieldSlotCount> RecipientFieldSlots;

    int32_t SheetHeight = 0;    // below 2: the A4 ratio of the width
    int32_t SheetWidth = 0;
    int32_t DetailStartY = 0;
    int32_t DetailEndY = 0;
    int32_t DetailRowStep = 0;
    int32_t TopSpace = 0;       // added to every Y
    int32_t LeftSpace = 0;      // added to every X

    std::array<ModelShape, ShapeCount> Shapes;
    std::array<std::string, ShapeCount> ShapeNotes;
    std::array<ModelImage, ImageCount> Images;
    ArticlePhotoOptions ArticlePhoto;
    DetailBarcodeOptions DetailBarcode;
    SeparatorOptions Separator;

    bool TwoFormsVertical = false;
    bool TwoFormsHorizontal = false;
    bool StretchDrawImages = false;
    int32_t NumberDigits = 0;
    bool NumberWithYear = false;
    bool NumberWithSeries = false;
    bool NumberWithPrefix = false;
    bool VatIncludedAmounts = false;
    bool AutoShrinkText = true;
    int32_t FontSizeDelta = 0;
    int32_t CategoryPrintMode = 0;
    bool ArticleFieldsWithNames = false;
    bool SplitLongDescriptions = true;
    bool NotesDistinct = false;
    int32_t NotesStep = 3;
    bool MultiColumnDetail = false;
    int32_t DetailColumns = 0;
    double DetailColumnWidth = 0;
    bool VatTextOnlyExempt = true;
    int32_t SplitPaymentConstantRow = 0;
    double DefaultModuleWidth = 0;
    int32_t BarcodeMaxChars = 0;
    int32_t BarcodeReduction = 0;
    std::string ModelDescription;

    // Stored and written back, no effect on printing.
    bool ReservedFlag1 = false;
    bool ReservedFlag2 = false;
    int32_t ReservedInt1 = 1;
    int32_t ReservedInt2 = 279;
    std::string ReservedText;

    bool operator==(const PrintModel&) const = default;
};

extern PrintModel CurrentPrintModel;

void ClearModelSlot(RecParDoc2& slot);
void ClearModelShape(ModelShape& shape);
void ClearPrintModel(PrintModel& model);
inline void ClearPrintModel() { ClearPrintModel(CurrentPrintModel); }

bool IsSlotActive(const RecParDoc2& slot);
std::string ShapeKindName(int kind);
// The sheet height, or the A4 ratio of the width (rounded) when the height is below 2.
int32_t EffectiveSheetHeight(const PrintModel& model);
// Sheet width, first and last detail Y and row step all above 0.
bool HasUsableSheet(const PrintModel& model);

// The five charge captions ("Trasporto", "Spese varie", "Spese bolli", "Ritenuta d'Acc.",
// "Contributi"), refreshed from the shared last values by LoadChargeCaptions. Index 1..5.
extern std::array<std::string, 6> ChargeCaptions;
void LoadChargeCaptions();
// The captions from a "|"-list (blank items take the defaults), without reading any file.
void SetChargeCaptionsFrom(const std::string& labels);

// Slot names of the current document type (charge captions as last loaded).
std::string HeaderSlotName(int n);
std::string Header2SlotName(int n);
std::string DetailSlotName(int n);
std::string TotalsSlotName(int n);
// `NomeCampo` of field n of the archive; empty outside 1..field count or without an archive.
std::string ArchiveFieldName(const archives::RecArchivio* archive, int n);

// Reads the model (shared data folder, given extension) and makes its "Testata 2" names the additional
// question labels of the current document type, unless the type keeps its labels. The model in use
// (CurrentPrintModel) is not changed.
void LoadModelHeader2Names(const std::string& modelFile, const std::string& extension);

// Never set by the program: the bill-of-materials placeholders of detail names stay unexpanded.
extern bool ArticleField48Enabled;

}  // namespace printing
