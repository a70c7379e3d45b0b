#pragma once
// The one routine that brings the archives' windows back to their state before start-up: long-lived
// windows deleted, test drivers and hooks of the windows removed. A new global of an archives window
// is reset here.

namespace archives {

void ResetArchivesWindows();

}  // namespace archives
