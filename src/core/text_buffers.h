#pragma once
#include <string>

namespace core {

// Text buffers, log trimming and the text viewer.
void TrimLogsAtStartup();

}  // namespace core
