#include "core/last_values.h"


namespace core {

int StartPageChoice = 0;
int MainStartTab = 1;
int MainStartPageIndex = 0;
int MainPageHeight = 0;
std::string LastVersionSeen;
bool IntegrityCheckArmed = false;
std::string ContactsArchiveName;
bool SharedLastValuesLoaded = false;

void SetDefaultLastValues() {
    StartPageChoice = 0;
    MainStartTab = 1;
    MainStartPageIndex = 0;
    MainPageHeight = 0;
    LastVersionSeen.clear();
    IntegrityCheckArmed = false;
    ContactsArchiveName.clear();
}
void LoadLastValues(const std::string&) {}
void SaveLastValues() {}
void LoadSharedLastValues() { SharedLastValuesLoaded = true; }
void SaveSharedLastValues() {}

}  // namespace core
