#include "documents/ledgers.h"


namespace documents {

void LoadJournalNumbers(bool) {}
void SaveJournalNumbers(bool) {}
void ResetDueDateRegisterState() {}
void IndexAccountStatements(RecArchivio*, bool, bool) {}
void RefreshDueDateRegisters() {}

}  // namespace documents
