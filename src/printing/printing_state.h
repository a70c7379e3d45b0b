#pragma once
// The one routine that brings every program-wide value of the printing engine back to its state
// before start-up: the current print model, the renderer's values, the printer provider installed by
// the windows, the grid prints and the archive print. A new global of the printing engine is reset here.

namespace printing {

void ResetPrintingState();

}  // namespace printing
