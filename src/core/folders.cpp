/*
 * Defines the program-wide folder texts and the run mode declared in the header; all start empty
 * and at 0. ResetFolders puts each of them back to that state, so that tests start from start-up
 * values.
 */
#include "core/folders.h"

namespace core {

std::string ProgramFolder;
std::string BaseFolder;
std::string AppDataFolder;
std::string OtherFolder;
std::string TempFolder;
std::string DataFolder;
std::string SysFolder;
std::string ServerFolder;
std::string DueDatesFolder;
std::string WarehouseJournalFolder;
std::string ArchivesFolder;
std::string SharedDataFolder;
std::string AccountStatementsFolder;
std::string WorkingFolder;
std::string CodeTablesFolder;
std::string DocPdfFolder;
std::string ExchangeFolder;
std::string EInvoiceFolder;
std::string ExtraFolder;
int RunMode = 0;

void ResetFolders() {
    // This list must name every folder text defined above; one left out would carry its value from
    // one test to the next.
    for (std::string* s : {&ProgramFolder, &BaseFolder, &AppDataFolder, &OtherFolder, &TempFolder, &DataFolder,
                           &SysFolder, &ServerFolder, &DueDatesFolder, &WarehouseJournalFolder, &ArchivesFolder,
                           &SharedDataFolder, &AccountStatementsFolder, &WorkingFolder, &CodeTablesFolder,
                           &DocPdfFolder, &ExchangeFolder, &EInvoiceFolder, &ExtraFolder}) {
        s->clear();
    }
    RunMode = 0;
}

}  // namespace core
