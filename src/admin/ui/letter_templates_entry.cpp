// The letter templates window and the letter editor are not built yet: their entry routines say so and
// hand nothing back. This file goes when they are built.
#include "admin/ui/admin_entries.h"
#include "core/not_available.h"

namespace admin {

std::string LetterPlainText() { return {}; }

bool ShowLetterTemplates(archives::RecArchivio& archive) {
    (void)archive;
    core::ReportFunctionNotAvailable("ShowLetterTemplates");
    return false;
}

}  // namespace admin
