#pragma once
// The services the documents subsystem offers to the lower subsystems. The archives engine sits
// below documents and cannot call it directly (saving an article writes a warehouse-journal
// movement), so documents installs its routines into the hooks the archives expose. The start-up
// spine calls `RegisterDocumentServices` once, before any window can save an element.

namespace documents {

void RegisterDocumentServices();
// Empties every hook installed above; tests call it.
void UnregisterDocumentServices();

}  // namespace documents
