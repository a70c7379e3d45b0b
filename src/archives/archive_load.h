#pragma once
#include <string>

namespace archives {

// Whole-archive load, save and reload.
struct RecArchivio;
void LoadArchive(RecArchivio* archive, bool allowCompaction, bool last);
void FreeAllArchiveElements(RecArchivio* archive);
void RefreshFieldTableFlags(RecArchivio* archive);
void SortArchiveAtStart(RecArchivio* archive);
void ReadCategoriesFile(bool atStart);

}  // namespace archives
