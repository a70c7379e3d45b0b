#pragma once
// The document editing session; the main window reaches it through this header.
#include "documents/ui/editing_session.h"
