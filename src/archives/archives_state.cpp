#include "archives/archives_state.h"

#include "archives/archive_hooks.h"
#include "archives/archive_load.h"
#include "archives/archive_model.h"
#include "archives/archive_sort.h"
#include "archives/field_values.h"
#include "archives/municipalities.h"
#include "archives/option_lines.h"
#include "archives/search.h"
#include "archives/search_groups.h"

namespace archives {

void ResetArchivesState() {
    ResetArchiveGlobals();  // also categories, notes, destinations and the editor's presets
    ResetSearchGroupGlobals();
    ResetMunicipalityState();
    ResetSearchWindowState();
    ArchiveSortComparisons = 0;
    ResetDamagedArchiveAnswers();
    ResetOptionFileState();
    ArchiveServices = ArchiveServiceHooks{};
}

}  // namespace archives
