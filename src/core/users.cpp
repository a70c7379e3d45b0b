#include "core/users.h"

#include <QDate>
#include <QTime>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstdio>
#include <vector>

#include "core/param_files.h"
#include "core/settings_save.h"
#include "core/company_data.h"
#include "core/folders.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/paths.h"
#include "core/program_values.h"
#include "core/slot_file.h"
#include "core/text_lists.h"
#include "core/required_hooks.h"
#include "platform/cp1252.h"
#include "platform/file_find.h"
#include "platform/text_file.h"

namespace core {

std::array<std::string, UserSlotCount + 1> UserRights;
std::array<std::string, UserSlotCount + 1> UserNotes;
std::array<std::string, UserSlotCount + 1> UserNames;
std::array<std::string, UserSlotCount + 1> UserPasswords;
std::array<std::string, UserSlotCount + 1> UserExtraTexts;
std::array<bool, UserSlotCount + 1> UserActive;
std::string AdministratorPassword;

std::string DefaultAdministratorPassword = "RTOL PAV";
std::string UsersFileScrambleKey = "8031972640518";
constexpr int kDefaultPasswordHashIterations = 120000;
int PasswordHashIterations = kDefaultPasswordHashIterations;

bool AccessControlEnabled = false;
std::string SessionUserName;
int CurrentUserIndex = 0;
bool UsersFileNeedsRehash = false;

namespace {

const char* const kAdministratorName = "AMMINISTRATORE";
const char* const kHashPrefix = "PBKDF2$";
const char* const kTrueText = "Si Bool";
const char* const kFalseText = "No Bool";

LoginDialogFunction g_loginDialog;
bool g_administratorConfirmed = false;

std::string ToHex(const unsigned char* data, size_t size) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(size * 2);
    for (size_t i = 0; i < size; ++i) {
        out += digits[data[i] >> 4];
        out += digits[data[i] & 15];
    }
    return out;
}

bool FromHex(const std::string& text, std::vector<unsigned char>& out) {
    if (text.size() % 2 != 0) return false;
    out.clear();
    auto value = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    for (size_t i = 0; i < text.size(); i += 2) {
        const int hi = value(text[i]);
        const int lo = value(text[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out.push_back(static_cast<unsigned char>(hi * 16 + lo));
    }
    return true;
}

bool Pbkdf2(const std::string& password, const std::vector<unsigned char>& salt, int iterations,
            std::vector<unsigned char>& out) {
    out.assign(32, 0);
    return PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                             static_cast<int>(salt.size()), iterations, EVP_sha256(), static_cast<int>(out.size()),
                             out.data()) == 1;
}

// A stored password of the users file, made ready for a save: clear text becomes its hash.
std::string StoredForm(const std::string& stored) {
    if (stored.empty() || IsPasswordHash(stored)) return stored;
    return HashPassword(stored);
}

std::string BoolText(bool value) { return value ? kTrueText : kFalseText; }

}  // namespace

bool IsAccessControlOn() { return AccessControlEnabled || AccessControlActive; }

std::string ModuleName(int module) {
    static const char* const names[ModuleCount] = {"Anagrafica Clienti", "Fatture Clienti", "Archivi",
                                                   "Parametri",          "Sblocca Archivi", "Esporta Archivi"};
    return module >= 1 && module <= ModuleCount ? names[module - 1] : "";
}

std::string ScrambleText(const std::string& text) {
    const std::string& key = UsersFileScrambleKey;
    if (key.empty()) return text;
    std::string out = text;
    size_t position = 1;  // restarts at every call, so every line starts at the key's first character
    for (char& c : out) {
        if (position > key.size()) position = 1;
        const auto x = static_cast<unsigned char>(static_cast<unsigned char>(c) ^ static_cast<unsigned char>(key[position - 1]));
        if (x >= 32) c = static_cast<char>(x);
        ++position;
    }
    return out;
}

std::string NormalizeUserRights(const std::string& rights) {
    std::string r = rights + std::string(ModuleCount, ' ');
    if (r[4] == ' ') r[4] = r[0];
    if (r[4] == ' ') r[4] = r[3];
    if (r[5] == ' ') r[5] = r[0];
    // Only trailing blanks go: a blank (blocked) first module must not shift the others' letters.
    const size_t last = r.find_last_not_of(' ');
    return last == std::string::npos ? std::string() : r.substr(0, last + 1);
}

bool IsPasswordHash(const std::string& stored) { return stored.rfind(kHashPrefix, 0) == 0; }

std::string HashPassword(const std::string& password) {
    if (password.empty()) return {};
    std::vector<unsigned char> salt(16);
    if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1) return {};
    std::vector<unsigned char> hash;
    const int iterations = PasswordHashIterations > 0 ? PasswordHashIterations : 1;
    if (!Pbkdf2(password, salt, iterations, hash)) return {};
    return kHashPrefix + std::to_string(iterations) + "$" + ToHex(salt.data(), salt.size()) + "$" +
           ToHex(hash.data(), hash.size());
}

bool VerifyPassword(const std::string& typed, const std::string& stored) {
    if (!IsPasswordHash(stored)) return typed == stored;
    // "PBKDF2$<iterations>$<salt hex>$<hash hex>"
    const size_t a = stored.find('$');
    const size_t b = stored.find('$', a + 1);
    const size_t c = b == std::string::npos ? std::string::npos : stored.find('$', b + 1);
    if (b == std::string::npos || c == std::string::npos) return false;
    int iterations = 0;
    try {
        iterations = std::stoi(stored.substr(a + 1, b - a - 1));
    } catch (...) {
        return false;
    }
    std::vector<unsigned char> salt, expected, actual;
    // The count comes from the file: a damaged one (two thousand million rounds would take hours)
    // cannot belong to a hash this program wrote, which uses far fewer.
    if (iterations <= 0 || iterations > MaxStoredHashIterations || !FromHex(stored.substr(b + 1, c - b - 1), salt) ||
        !FromHex(stored.substr(c + 1), expected) || expected.size() != 32) {
        return false;
    }
    if (typed.empty() || !Pbkdf2(typed, salt, iterations, actual)) return false;
    return CRYPTO_memcmp(actual.data(), expected.data(), expected.size()) == 0;
}

namespace {
// Every user slot from `first` on: no name, password, rights, note or extra text, active.
void ClearUserSlots(int first) {
    for (int s = first; s <= UserSlotCount; ++s) {
        UserRights[s].clear();
        UserNotes[s].clear();
        UserNames[s].clear();
        UserPasswords[s].clear();
        UserExtraTexts[s].clear();
        UserActive[s] = true;
    }
}
}  // namespace

std::string UsersFilePath() { return BuildPath(SharedDataFolder, "TamberPkey.dat"); }

void LoadUsersFile() {
    ClearUserSlots(1);
    AdministratorPassword = DefaultAdministratorPassword;
    AccessControlEnabled = false;
    UsersFileNeedsRehash = false;
    std::vector<std::string> lines;
    bool endsWhole = true;
    if (!platform::ReadTextLines(UsersFilePath(), lines, &endsWhole)) return;
    if (lines.size() < static_cast<size_t>(UsersFileLineCount) || !endsWhole) {
        // Every save writes all the lines: what a shorter file lacked is not known, and the users and passwords
        // read in its place never replace it. Told once, while it stays as it is.
        const std::string onDisk = platform::FindPathCaseInsensitive(UsersFilePath());
        const std::string damage =
            lines.empty()  ? "\xE8 vuoto"
            : !endsWhole   ? "termina a met\xE0 della riga " + std::to_string(lines.size())
                           : "termina alla riga " + std::to_string(lines.size()) + " di " +
                               std::to_string(UsersFileLineCount);
        const bool told = !DamagedFileRefused(onDisk).Ok();
        KeepDamagedFileFromSaves(onDisk);
        if (!told)
            ReportError("Archivio utenti \"" + onDisk + "\" danneggiato (" + damage + "): " +
                        (lines.empty() ? "si usano i valori predefiniti" : "si usano gli utenti che contiene") +
                        ", e non viene sostituito finch\xE9 non \xE8 ripristinato.");
    }
    lines.resize(UsersFileLineCount);
    for (std::string& line : lines) line = ScrambleText(line);
    for (int s = 1; s <= UserSlotCount; ++s) {
        const size_t base = static_cast<size_t>(s - 1) * 6;
        UserRights[s] = NormalizeUserRights(lines[base]);
        UserNotes[s] = lines[base + 1];
        UserNames[s] = lines[base + 2];
        UserPasswords[s] = lines[base + 3];
        UserExtraTexts[s] = lines[base + 4];
        UserActive[s] = lines[base + 5] != kFalseText;
        if (!UserPasswords[s].empty() && !IsPasswordHash(UserPasswords[s])) UsersFileNeedsRehash = true;
    }
    // A missing line keeps the default password rather than leaving the administrator without one.
    if (!lines[600].empty()) AdministratorPassword = lines[600];
    if (!IsPasswordHash(AdministratorPassword)) UsersFileNeedsRehash = true;
    AccessControlEnabled = lines[601] == kTrueText;
}

bool SaveUsersFile() {
    std::vector<std::string> lines;
    lines.reserve(UsersFileLineCount);
    for (int s = 1; s <= UserSlotCount; ++s) {
        UserPasswords[s] = StoredForm(UserPasswords[s]);
        lines.push_back(UserRights[s]);
        lines.push_back(UserNotes[s]);
        lines.push_back(UserNames[s]);
        lines.push_back(UserPasswords[s]);
        lines.push_back(UserExtraTexts[s]);
        lines.push_back(BoolText(UserActive[s]));
    }
    AdministratorPassword = StoredForm(AdministratorPassword);
    lines.push_back(AdministratorPassword);
    lines.push_back(BoolText(AccessControlEnabled));
    for (std::string& line : lines) line = ScrambleText(line);
    // Within the command's save when one is open: the file is rehashed only once it is written.
    const bool ok = SaveSettingsText(UsersFilePath(), JoinSettingsLines(lines), "Archivio utenti non salvato");
    if (ok) UsersFileNeedsRehash = false;
    return ok;
}

int CheckUserPasswordOutcome(const std::string& name, const std::string& password) {
    CurrentUserIndex = 0;
    if (TrimBlanks(name).empty()) return 1;
    if (name == kAdministratorName) {
        if (!IsAdministratorPassword(password)) return 2;
        CurrentUserIndex = AdministratorUserIndex;
        return 0;
    }
    int slot = UserSlotCount;
    for (int s = 1; s < UserSlotCount; ++s) {
        if (UserNames[s] == name) {
            slot = s;
            break;
        }
    }
    if (!UserActive[slot]) return 3;
    if (!VerifyPassword(password, UserPasswords[slot])) return 2;
    if (name != UserNames[slot]) return 1;
    CurrentUserIndex = slot;
    return 0;
}

void ReportLoginError(int outcome) {
    switch (outcome) {
    case 1: ReportError("Nome inesistente"); break;
    case 2: ReportError("Password non corretta"); break;
    case 3: ReportError("Utente non autorizzato"); break;
    default: break;
    }
}

bool CheckUserPassword(const std::string& name, const std::string& password, bool report) {
    const int outcome = CheckUserPasswordOutcome(name, password);
    if (outcome != 0 && report) ReportLoginError(outcome);
    return outcome == 0;
}

void SetLoginDialogFunction(LoginDialogFunction fn) { g_loginDialog = std::move(fn); }
bool HasLoginDialogFunction() { return bool(g_loginDialog); }

bool LoginDialog(std::string& name, std::string& password) {
    password.clear();
    if (!CallRequiredHook(g_loginDialog, "core::LoginDialogFunction", name, password)) return false;
    name = TrimUpper(name);
    password = TrimUpper(password);
    return true;
}

bool LoginAtStart(bool afterPause) {
    LoadUsersFile();
    if (!IsAccessControlOn() && !afterPause) {
        WriteAccessLog("Inizio:  " + GetLogUserName());
        return true;
    }
    HideWait();
    // Rights never outlive the person who logged in: a pause or a new start asks again.
    SessionUserName.clear();
    std::string name = RememberLoginUserName ? LoggedUserName : std::string();
    bool ok = false;
    for (int attempt = 0; attempt < 5 && !ok; ++attempt) {
        std::string password;
        if (!LoginDialog(name, password)) break;
        if (CheckUserPassword(name, password, true)) {
            LoggedUserName = name;
            SessionUserName = name;
            WriteAccessLog((afterPause ? "Pausa: " : "Inizio: ") + name);
            ok = true;
        } else {
            WriteAccessLog("ERRORE: " + name);
        }
    }
    if (!ok) return false;
    // Not rewritten (told): the old form is read as well, and rewritten at the next login.
    if (UsersFileNeedsRehash) (void)SaveUsersFile();
    return true;
}

std::string GetUserRightsText(const std::string& name) {
    int slot = UserSlotCount;
    for (int s = 1; s <= UserSlotCount; ++s) {
        if (!UserNames[s].empty() && UserNames[s] == name) {
            slot = s;
            break;
        }
    }
    return UserRights[slot] + std::string(78, ' ');
}

char ModuleRightLetter(int module) {
    if (!IsAccessControlOn() || SessionUserName == kAdministratorName) return 'L';
    // Nobody logged in during this run: nothing is granted, whatever name the last values remember.
    if (SessionUserName.empty() || module < 1 || module > 78) return ' ';
    return GetUserRightsText(SessionUserName)[size_t(module - 1)];
}

bool CheckModuleAccess(int module, bool forModifying, bool report) {
    if (!IsAccessControlOn()) return true;
    if (SessionUserName == kAdministratorName) return true;
    bool granted = false;
    switch (ModuleRightLetter(module)) {
    case 'P': granted = AskPasswordForProtectedModule(); break;
    case 'N': granted = !forModifying; break;
    case 'L': granted = true; break;
    default: granted = false; break;
    }
    if (!granted && report) ReportError("Accesso \"" + ModuleName(module) + "\" non autorizzato");
    return granted;
}

bool AskPasswordForProtectedModule() {
    if (!IsAccessControlOn()) return true;
    const int savedIndex = CurrentUserIndex;
    for (;;) {
        std::string name = SessionUserName;
        std::string password;
        if (!LoginDialog(name, password)) {
            CurrentUserIndex = savedIndex;
            return false;
        }
        if (name != SessionUserName && name != kAdministratorName) continue;
        const bool ok = CheckUserPassword(name, password, true);
        CurrentUserIndex = savedIndex;
        if (ok) return true;
    }
}

bool CanUnlockArchives() { return CheckModuleAccess(5, true, false); }

bool RequireAdministrator() {
    std::string name = kAdministratorName;
    std::string password;
    if (LoginDialog(name, password) && name == kAdministratorName && IsAdministratorPassword(password)) return true;
    ReportError("Accesso consentito al solo Amministratore");
    return false;
}

bool RequireAdministratorOncePerRun() {
    if (g_administratorConfirmed) return true;
    g_administratorConfirmed = RequireAdministrator();
    return g_administratorConfirmed;
}

bool IsAdministratorPassword(const std::string& text) { return VerifyPassword(text, AdministratorPassword); }

int GetArchiveAccessModule(int kind) { return kind == 1 ? 1 : 5; }

int GetDocumentTypeAccessModule(int type) {
    if (type == 1) return 2;
    if (type >= 2 && type <= 7) return 5;
    ShowWarning("Attenzione! Il tipo documento non corrisponde (T=" + std::to_string(type) + ")");
    return 5;
}

bool IsDocumentAccessAllowed() { return true; }
bool IsAllDocumentsActionAllowed() { return true; }

std::string GetUserDisplayName(int slot) {
    if (slot == AdministratorUserIndex) return "Amministratore";
    if (slot >= 1 && slot <= UserSlotCount) return UserNames[slot];
    return {};
}

std::string GetUserNote(int code) {
    if (code == AdministratorUserIndex) return "Amministratore";
    if (code >= 1 && code <= UserSlotCount) return UserNotes[code];
    if (MultiWorkstationEnabled && code >= 201 && code <= 200 + MaxWorkstations) return "P." + std::to_string(code - 200);
    return {};
}

std::string BuildPerUserFileName(const std::string& name) {
    return RemoveExtension(name) + "_" + std::to_string(CurrentUserIndex) + "." + GetFileExtension(name);
}

std::string AccessLogPath() { return BuildPath(SharedDataFolder, "TamberLog.dat"); }

void WriteAccessLog(const std::string& text) {
    const QDate today = QDate::currentDate();
    const std::string date = TwoDigits(today.day()) + "/" + TwoDigits(today.month()) + "/" + std::to_string(today.year());
    const std::string time = platform::FromQt(QTime::currentTime().toString("HH:mm:ss"));
    const std::string workstation = WorkstationNumber == 0 ? std::string() : std::to_string(WorkstationNumber);
    // AppendTextLine creates a missing log and never replaces one it cannot open; a failure stays silent.
    (void)platform::AppendTextLine(AccessLogPath(), date + " " + time + " - [" + workstation + "] " + text);
}

void ResetUsersState() {
    ClearUserSlots(0);
    DefaultAdministratorPassword = "RTOL PAV";
    UsersFileScrambleKey = "8031972640518";
    PasswordHashIterations = kDefaultPasswordHashIterations;
    AdministratorPassword = DefaultAdministratorPassword;
    AccessControlEnabled = false;
    SessionUserName.clear();
    CurrentUserIndex = 0;
    UsersFileNeedsRehash = false;
    g_loginDialog = nullptr;
    g_administratorConfirmed = false;
}

}  // namespace core
