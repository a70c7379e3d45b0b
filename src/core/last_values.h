#pragma once
#include <string>

namespace core {

// Last values (tbultima.dat and the shared tbuMulti.dat).
extern int StartPageChoice;
extern int MainStartTab;
extern int MainStartPageIndex;
extern int MainPageHeight;
extern std::string LastVersionSeen;
extern bool IntegrityCheckArmed;
extern std::string ContactsArchiveName;
extern std::string LoggedUserName;

void SetDefaultLastValues();
void LoadLastValues(const std::string& path);
void SaveLastValues();
void LoadSharedLastValues();
void SaveSharedLastValues();
// True once the shared last values were read in this run.
extern bool SharedLastValuesLoaded;

}  // namespace core
