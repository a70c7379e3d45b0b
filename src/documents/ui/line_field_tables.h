#pragma once
// Picking the value of an article field from the table linked to it, for the document windows.
#include <string>

namespace documents {

// Empty unless the articles field of the role has a table; otherwise the table window opens on it
// (titled `title`, the current text proposed) and the value picked is returned.
std::string PickArticleFieldTableValue(const std::string& title, const std::string& currentText, int fieldNo);

}  // namespace documents
