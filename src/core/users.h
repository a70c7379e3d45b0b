#pragma once
// Users, rights, login and the access log. Up to 100 users and the administrator live in the users
// file "TamberPkey.dat" of the shared data folder (602 scrambled lines); the access log
// "TamberLog.dat" receives one line per start, pause, refused login and end of run.
#include <array>
#include <functional>
#include <string>

#include "core/last_values.h"  // AccessControlActive, LoggedUserName, RememberLoginUserName

namespace core {

constexpr int UserSlotCount = 100;
// The administrator's index: outside 1..100, so no user slot (99 included) is taken for the administrator.
constexpr int AdministratorUserIndex = 101;
constexpr int UsersFileLineCount = 602;
constexpr int ModuleCount = 6;

// The users table, slots 1..100 (index 0 unused).
extern std::array<std::string, UserSlotCount + 1> UserRights;
extern std::array<std::string, UserSlotCount + 1> UserNotes;
extern std::array<std::string, UserSlotCount + 1> UserNames;
// The stored form: a salted hash ("PBKDF2$..."), or the clear text read from an older file until the
// next save replaces it with its hash. Empty means no password.
extern std::array<std::string, UserSlotCount + 1> UserPasswords;
extern std::array<std::string, UserSlotCount + 1> UserExtraTexts;
extern std::array<bool, UserSlotCount + 1> UserActive;
// The administrator's password, in the same stored form.
extern std::string AdministratorPassword;

// Settings with the values the program always had: the administrator's password when there is no
// users file, and the key that scrambles the users file (shared by every installation).
extern std::string DefaultAdministratorPassword;
extern std::string UsersFileScrambleKey;
// PBKDF2 work factor for newly stored passwords (stored hashes carry their own count).
extern int PasswordHashIterations;
// The most rounds a stored hash may ask for (a count above it comes from a damaged users file).
constexpr int MaxStoredHashIterations = 2000000;

extern bool AccessControlEnabled;
// The user who logged in during this run: the only source of rights ("AMMINISTRATORE" for the administrator).
extern std::string SessionUserName;
// Slot of the logged-in user, AdministratorUserIndex for the administrator, 0 none.
extern int CurrentUserIndex;
// The users file held clear-text passwords: the next successful login saves it hashed.
extern bool UsersFileNeedsRehash;

bool IsAccessControlOn();
std::string ModuleName(int module);

std::string ScrambleText(const std::string& text);
std::string NormalizeUserRights(const std::string& rights);

// Password storage.
bool IsPasswordHash(const std::string& stored);
std::string HashPassword(const std::string& password);
bool VerifyPassword(const std::string& typed, const std::string& stored);

std::string UsersFilePath();
void LoadUsersFile();
// Within the command's SettingsSave when one is open. False after a failure, told naming the file and the cause.
[[nodiscard]] bool SaveUsersFile();

// Outcome codes: 0 success, 1 unknown name, 2 wrong password, 3 user not active.
int CheckUserPasswordOutcome(const std::string& name, const std::string& password);
bool CheckUserPassword(const std::string& name, const std::string& password, bool report);
void ReportLoginError(int outcome);

// The login window, installed by `app::WireModules`; without one the login is reported and cancelled.
// `name` comes in as the proposed name and goes out trimmed and upper-cased.
using LoginDialogFunction = std::function<bool(std::string& name, std::string& password)>;
void SetLoginDialogFunction(LoginDialogFunction fn);
bool HasLoginDialogFunction();
bool LoginDialog(std::string& name, std::string& password);


// False when the login was refused (5 attempts) or cancelled.
bool LoginAtStart(bool afterPause);
bool CheckModuleAccess(int module, bool forModifying, bool report);
// The logged-in user's right letter on the module: 'L' when access control is off or for the
// administrator, a blank when nobody logged in during this run.
char ModuleRightLetter(int module);
std::string GetUserRightsText(const std::string& name);
bool AskPasswordForProtectedModule();
bool CanUnlockArchives();
bool RequireAdministrator();
// The administrator's password for the reserved commands, asked once per run: a correct answer is
// remembered until the program ends.
bool RequireAdministratorOncePerRun();
bool IsAdministratorPassword(const std::string& text);
// `kind` is the archive kind (Tarchivio); the clients archive has kind 1.
int GetArchiveAccessModule(int kind);
int GetDocumentTypeAccessModule(int type);
bool IsDocumentAccessAllowed();
bool IsAllDocumentsActionAllowed();
std::string GetUserDisplayName(int slot);
std::string GetUserNote(int code);
std::string BuildPerUserFileName(const std::string& name);

std::string AccessLogPath();
void WriteAccessLog(const std::string& text);

// Back to the state at start; tests call it.
void ResetUsersState();

}  // namespace core
