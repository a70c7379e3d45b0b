#include "core/dates.h"


namespace core {

void DetectDateOrder() {}
void RefreshTodayAndFormatVersion() {}

}  // namespace core
