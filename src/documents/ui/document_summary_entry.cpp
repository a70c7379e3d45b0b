#include "documents/ui/document_summary_entry.h"

#include "archives/archive_load.h"
#include "archives/archive_model.h"
#include "core/text_lists.h"
#include "core/users.h"
#include "documents/current_document.h"
#include "documents/detail_summary.h"
#include "documents/document_summary.h"
#include "documents/summary_parameters.h"
#include "documents/ui/tform_riepdett.h"
#include "documents/ui/tform_riepdt.h"
#include "documents/ui/tform_riepil.h"

namespace documents {

int EInvoiceStepForSummary = 0;

void RunDocumentSummary(int type, int mode) {
    CurrentDocumentYear = StartYear;
    CurrentDocumentType = type;
    if (!core::CheckModuleAccess(core::GetDocumentTypeAccessModule(type), false, true)) return;
    DocumentContext context;
    SaveDocumentContext(context);
    if (!archives::EnsureArchiveLoaded(archives::AArticoli78)) {
        RestoreDocumentContext(context);
        return;
    }
    for (;;) {
        SummaryParameters parameters;
        if (!AskSummaryParameters(parameters, mode)) break;
        DocumentSummary summary(type, mode, parameters);
        // An archive it could not read ends the summary: no list is shown without it.
        if (!summary.Collect()) break;
        bool listed = true;
        if (parameters.detail) {
            DetailSummaryRequest request;
            request.searchText = parameters.searchText;
            request.list = summary.List();
            summary.List() = nullptr;  // the detail summary frees it
            request.firstYear = parameters.firstYear;
            request.lastYear = parameters.lastYear;
            request.eInvoiceFilter = parameters.eInvoiceFilter;
            request.workType = parameters.workType;
            request.phase = parameters.phase;
            request.phaseEndFilter = parameters.phaseEndFilter;
            request.nameOnly = parameters.nameOnly ? 1 : 0;
            request.seriesLetters = parameters.seriesLetters;
            ShowDetailSummary(request);
        } else {
            RunSummaryGrid(summary);
            listed = summary.Listed();
        }
        // A search that found nothing brings the parameters back so that it can be changed.
        if (listed || core::IsBlank(parameters.searchText)) break;
    }
    RestoreDocumentContext(context);
}

}  // namespace documents
