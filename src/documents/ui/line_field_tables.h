#pragma once
// Picking the value of an article field from the table linked to it, for the document windows.
#include <string>

namespace archives {
struct RecArchivio;
}

namespace documents {

// Empty unless the articles field of the role has a table; otherwise the table window opens on it
// (titled `title`, the current text proposed) and the value picked is returned.
std::string PickArticleFieldTableValue(const std::string& title, const std::string& currentText, int fieldNo);

// result is cleared; when the archive's field of the predefined role has a table, the table window opens
// on it, titled with the field's name and proposing defaultValue, and result takes the value picked
// (the default back when the window is cancelled).
void PickArchiveFieldTableValue(archives::RecArchivio* archive, const std::string& defaultValue, bool okVisible,
                                int predefinedField, std::string& result);

}  // namespace documents
