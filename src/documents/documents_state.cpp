#include "documents/documents_state.h"

#include "documents/bills_of_materials.h"
#include "documents/current_document.h"
#include "documents/detail_summary.h"
#include "documents/document_records.h"
#include "documents/document_store.h"
#include "documents/document_summary.h"
#include "documents/document_totals.h"
#include "documents/editing_state.h"
#include "documents/ledgers.h"
#include "documents/line_articles.h"
#include "documents/line_editing.h"
#include "documents/line_helpers.h"
#include "documents/price_lists.h"
#include "documents/type_parameters.h"

namespace documents {

void ResetDocumentsState() {
    ResetCurrentDocument();
    ResetEditingState();
    ResetLineEditingState();
    ResetDocParams();
    CurrentDocParamsPath.clear();
    LoadModelHeader2NamesHook = nullptr;
    MailCcEnabled = MailCcnEnabled = false;
    MailCcText.clear();
    MailCcnText.clear();
    ResetLedgersState();
    FreeBillOfMaterials();
    BillOfMaterialsTag = NoRecord;
    LoadedClientPriceList.clear();
    ResetLineArticlesState();
    VatSummaryOverflow = false;
    QuestionAtPosition.fill(0);
    PositionOfQuestion.fill(0);
    ActiveQuestionCount = 0;
    LineMergeKeyLength = 0;
    CurrentDocumentReadOnly = false;
    CurrentDocumentUnreadable = false;
    ForgetShownDocuments();
    IntegrityHeaderErrors = IntegrityLineErrors = IntegrityMirrorErrors = 0;
    IntegrityCheckedList.clear();
    ArchiveOpenAttempt = 0;
    ResetDetailSummaryState();
    SummaryServices = SummaryServiceHooks{};
    ContributionWithholdingHook = nullptr;
    DefaultFundTypeHook = nullptr;
}

}  // namespace documents
