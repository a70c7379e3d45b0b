#include "documents/ui/line_field_tables.h"

#include "archives/archive_model.h"
#include "archives/predefined_fields.h"
#include "core/text_lists.h"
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

void PickArchiveFieldTableValue(archives::RecArchivio* archive, const std::string& defaultValue, bool okVisible,
                                int predefinedField, std::string& result) {
    result.clear();
    if (!archive || !archives::HasPredefinedField(*archive, predefinedField)) return;
    const archives::INF_CAMPI& field =
        archive->DatiCampi[size_t(archives::MapPredefinedField(*archive, predefinedField))];
    const std::string table = core::TrimBlanks(field.NFTAB);
    if (table.empty()) return;
    core::PickValueFromTable(core::TrimBlanks(field.NomeCampo), "", table + ".tab", defaultValue, false, okVisible,
                             true, -1, result);
}

}  // namespace documents
