#pragma once
// The one routine that brings every program-wide value of the documents engine back to its state
// before start-up: the current document (its lines freed), the editing session, the type
// parameters, the ledgers, bills of materials, price lists and the hooks installed into the engine.
// A new global of the documents engine is reset here (or in a routine called from here).

namespace documents {

void ResetDocumentsState();

}  // namespace documents
