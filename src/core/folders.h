#pragma once
// The program's folders, held as program-wide texts. Folder texts end with "/" (the platform's
// separator); a text that begins with "." is relative to DataFolder and is resolved only when a
// path is built, so the stored texts keep their relative form.
#include <string>

namespace core {

extern std::string ProgramFolder;   // read-only share folder: help pages, manuals, initial data
extern std::string BaseFolder;      // writable base folder holding "Dati/" and "Altri/"
extern std::string AppDataFolder;
extern std::string OtherFolder;
extern std::string TempFolder;
extern std::string DataFolder;
extern std::string SysFolder;

extern std::string ServerFolder;
extern std::string DueDatesFolder;
extern std::string WarehouseJournalFolder;
extern std::string ArchivesFolder;
extern std::string SharedDataFolder;
extern std::string AccountStatementsFolder;
extern std::string WorkingFolder;
extern std::string CodeTablesFolder;
extern std::string DocPdfFolder;
extern std::string ExchangeFolder;
extern std::string EInvoiceFolder;
extern std::string ExtraFolder;

// 0 not yet known, 1 installed (marker present), 2 first run.
extern int RunMode;

// Back to the values before start-up; tests call it.
void ResetFolders();

}  // namespace core
