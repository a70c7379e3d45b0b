#pragma once
// What the header window's files share: a field's text as the header keeps it and the totals' format.
#include <QLineEdit>
#include <string>

#include "core/number_format.h"
#include "core/system_settings.h"
#include "core/text_lists.h"
#include "core/ui/window_kit.h"

namespace documents {

// A header field's text as the document keeps it: control characters dropped, blanks trimmed.
inline std::string HeaderFieldText(const QLineEdit* edit) {
    return core::TrimBlanks(core::CleanText(core::EditText(edit)));
}

// An amount in the format of the document totals.
inline std::string HeaderTotalText(double v) { return core::FormatNumber(core::DocumentTotalsFormatCode, true, v); }

}  // namespace documents
