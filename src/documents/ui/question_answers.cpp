#include "documents/ui/question_answers.h"

#include "archives/archive_model.h"
#include "archives/field_values.h"
#include "core/dates.h"
#include "core/number_text.h"
#include "core/text_lists.h"
#include "core/ui/table_window.h"
#include "core/window_globals.h"
#include "documents/current_document.h"
#include "documents/editing_state.h"
#include "documents/type_parameters.h"

namespace documents {

bool PickQuestionAnswer(int position, std::string& answer) {
    const int slot = QuestionSlotAtPosition(position);  // 0-based
    if (slot < 0 || slot >= int(AdditionalQuestionLabels.size())) return false;
    std::string title = core::TrimBlanks(AdditionalQuestionLabels[size_t(slot)]);
    const int field = QuestionSourceFields[size_t(slot)];
    archives::RecArchivio* archive = CounterpartArchive;
    std::string table;
    bool dueDates = false;
    if (archive && field >= 1 && field <= archive->Arita) {
        const archives::INF_CAMPI& info = archive->DatiCampi[size_t(field)];
        if (title.empty()) title = core::TrimBlanks(info.NomeCampo);
        const std::string name = core::TrimBlanks(info.NFTAB);
        if (!name.empty()) table = name + "." + "tab";
        dueDates = archives::IsDueDateCodeField(*archive, field);
    } else {
        table = GetQuestionTableName(slot + 1);
    }
    if (title.empty()) title = "Domanda " + core::IntToTextLeadingZero(position);
    if (table.empty()) return false;
    core::TablePickConfirmed = false;
    std::string picked;
    core::PickValueFromTable(title, "Risposta", table, answer, dueDates, true, true, 0, picked);
    if (!core::TablePickConfirmed) return false;
    const Rec_TestFatt2v& h = CurrentDocumentHeader.REC;
    std::string expanded;
    archives::ExpandFieldMacros(picked, core::FormatDateDMY(h.DGG, h.DMM, h.DAA), expanded);
    answer = expanded;
    return true;
}

}  // namespace documents
