#include "core/translation.h"

namespace core {

bool TranslationEnabled = false;

std::string TranslateText(const std::string& text) { return text; }

}  // namespace core
