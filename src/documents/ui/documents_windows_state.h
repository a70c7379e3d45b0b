#pragma once
// The one routine that brings the documents' windows back to their state before start-up: the
// long-lived header, lines and description windows deleted, the routines the windows install into
// the editing session back to their stand-ins, test drivers removed. A new global of a documents
// window is reset here.

namespace documents {

void ResetDocumentsWindows();

}  // namespace documents
