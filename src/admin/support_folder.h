#pragma once
// The support data folder: copies of the data files the support service needs, in a dated folder of
// the temporary folder. The users file and the access log never go into it (passwords and who worked
// when are not the support service's business).
#include <string>

namespace admin {

struct SupportChoice {
    bool allArchives = false;  // "Copia tutti gli archivi del programma"
    bool clients = false;
    bool invoices = false;
    int year = 0;
    bool models = false;  // "Moduli per la stampa dei Documenti"
    bool other = false;   // "Altri dati "
};

// "InvioDati-" + day + "-" + month + "-" + year, without leading zeros.
std::string SupportFolderName(int day, int month, int year);
// "Crea Cartella" is enabled: a year above 0 and at least one check.
bool IsSupportChoiceComplete(const SupportChoice& choice);
// True for the files that never leave the installation (users file, access log).
bool IsPrivateFile(const std::string& name);
// Makes the folder and copies the chosen files; `folder` receives its path. False (reported) when the
// folder cannot be made or a copy failed.
bool CopySupportData(const SupportChoice& choice, std::string& folder);

}  // namespace admin
