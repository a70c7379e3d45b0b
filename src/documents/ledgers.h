#pragma once
#include <string>

namespace archives {
struct RecArchivio;
}

namespace documents {

// Warehouse journal, due-date registers and account statements.
using archives::RecArchivio;
void LoadJournalNumbers(bool shared);
void SaveJournalNumbers(bool shared);
void ResetDueDateRegisterState();
void IndexAccountStatements(RecArchivio* archive, bool rebuild, bool show);
void RefreshDueDateRegisters();

}  // namespace documents
