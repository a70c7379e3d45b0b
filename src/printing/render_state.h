#pragma once
// Program-wide state of the document renderer: the target of the rendering under way, its scale, the
// page bitmap kept for the preview, and what the slot values and the page composition share while a
// document is drawn. The values of the last rendering stay readable after it (the preview window maps a
// clicked point back to model units with the scale and offset).
#include <QImage>
#include <string>

namespace printing {

// Target: preview when RenderToPreview, else printer when RenderToPrinter, else PDF.
extern bool RenderToPreview;
extern bool RenderToPrinter;
// The preview page of the last preview rendering (null before the first).
extern QImage PageBitmap;
// Full path of the PDF to write; set by the caller before a PDF rendering.
extern std::string PdfOutputFileName;
extern bool PdfAborted;
// Device units per model unit and the device units added to every converted coordinate.
extern double ScaleX;
extern double ScaleY;
extern int DeviceOffset;
extern int EffectiveHeight;  // the model's sheet height, or its A4 ratio of the width
extern int HalfSheetHeight;
extern int HalfSheetWidth;
// The model chooser's small previews: thicker pens when the slot frames are off.
extern bool ThumbnailMode;

// Print window options "Non stampare ... i prezzi / i totali".
extern bool PrintWithoutPrices;
extern bool PrintWithoutTotals;

// Page composition.
extern int PageNumber;
extern double RowY;
extern int RowCount;
extern double RowExtraStep;
extern double PendingSeparatorY;
// Estimated total pages of the last preview ("Anteprima di Stampa (Totale Pagine n)" from 2 on).
extern int PreviewPageCount;
// Pages actually started by the last printer or PDF rendering.
extern int RenderedPageCount;
// Total tax minus the four printed slot taxes, and whether it is not zero.
extern double GiftVatDifference;
extern bool GiftVatDifferencePresent;
// Lire equivalents of the total taxable and tax, prepared before the totals are drawn.
extern double LireTaxable;
extern double LireTax;
// Code and description of the previous detail row (ditto marks), emptied at each page start.
extern std::string DittoCode;
extern std::string DittoDescription;
// Running sums of the subtotal option: undiscounted and discounted line amounts.
extern double SubtotalUndiscounted;
extern double SubtotalDiscounted;

// Back to the state at start; tests call it.
void ResetRenderState();

}  // namespace printing
