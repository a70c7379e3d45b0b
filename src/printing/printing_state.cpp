#include "printing/printing_state.h"

#include "printing/archive_print.h"
#include "printing/document_print.h"
#include "printing/drawing.h"
#include "printing/print_model.h"
#include "printing/render_state.h"
#include "printing/renderer.h"
#include "printing/tabular_config.h"
#include "printing/text_print.h"

namespace printing {

void ResetPrintingState() {
    ResetRenderState();
    ResetDocumentPrintState();
    SetPrinterDeviceProvider(nullptr);
    ClearPrintModel();
    SetChargeCaptionsFrom("");
    ArticleField48Enabled = false;
    ShapesMaxY = 0;
    ResetTextPrintState();
    ResetTabularConfigState();
    ResetArchivePrintState();
}

}  // namespace printing
