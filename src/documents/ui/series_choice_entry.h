#pragma once
// The series choice; the main window reaches it through this header.
#include "documents/ui/tform_bolfat.h"
