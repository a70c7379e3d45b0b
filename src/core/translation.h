#pragma once
#include <string>

namespace core {

// Translation is off: fixed texts are shown as written.
extern bool TranslationEnabled;
std::string TranslateText(const std::string& text);

}  // namespace core
