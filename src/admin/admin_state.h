#pragma once
// The one routine that brings the administration engine's program-wide state back to its state before
// start-up; a new global of src/admin/ is reset here.
namespace admin {
void ResetAdminState();
}
