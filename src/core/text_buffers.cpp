#include "core/text_buffers.h"


namespace core {

void TrimLogsAtStartup() {}

}  // namespace core
