#include "documents/ui/line_field_tables.h"

#include "core/ui/table_window.h"
#include "documents/line_articles.h"

namespace documents {

std::string PickArticleFieldTableValue(const std::string& title, const std::string& currentText, int fieldNo) {
    const std::string table = GetArticleFieldTableName(currentText, fieldNo);
    if (table.empty()) return {};
    std::string result;
    core::OpenTableWindow(title, "", table, currentText, false, true, true, -1, result);
    return result;
}

}  // namespace documents
