#include "admin/admin_state.h"

#include "admin/letters.h"

namespace admin {

void ResetAdminState() { ResetLetterState(); }

}  // namespace admin
