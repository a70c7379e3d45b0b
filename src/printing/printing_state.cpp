#include "printing/printing_state.h"

#include "printing/document_print.h"
#include "printing/drawing.h"
#include "printing/print_model.h"
#include "printing/render_state.h"
#include "printing/renderer.h"

namespace printing {

void ResetPrintingState() {
    ResetRenderState();
    ResetDocumentPrintState();
    SetPrinterDeviceProvider(nullptr);
    ClearPrintModel();
    SetChargeCaptionsFrom("");
    ArticleField48Enabled = false;
    ShapesMaxY = 0;
}

}  // namespace printing
