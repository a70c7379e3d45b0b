#include "archives/archive_load.h"


namespace archives {

void LoadArchive(RecArchivio*, bool, bool) {}
void FreeAllArchiveElements(RecArchivio*) {}
void RefreshFieldTableFlags(RecArchivio*) {}
void SortArchiveAtStart(RecArchivio*) {}
void ReadCategoriesFile(bool) {}

}  // namespace archives
