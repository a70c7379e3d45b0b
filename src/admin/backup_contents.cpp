/*
 * Keeps a backup set's list of contents: a text file naming each file of the set by its path
 * relative to the backup folder, with its size, modification time and SHA-256 fingerprint. The
 * file lines sit between a header, an optional company line and a closing count. BackupContents
 * parses and checks such a list (Read, Parse), answers lookups (Find, NamesIn) and builds a new
 * one (Add, SetCompany, Text). StageBackupContents runs once the set's files are staged in a
 * CopyBatch: it walks the folders BackupSetFolders names, merges what is on disk with what the
 * batch staged, and stages the new list into the same batch. FinishStoppedBackup walks the same
 * folders to recover leftover staging folders, and ConfirmOtherCompanySet uses a read list's
 * company line to ask before a restore replaces this company's data with another's.
 */
#include "admin/backup_contents.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <set>

#include "admin/file_copy.h"
#include "core/companies.h"
#include "core/company_data.h"
#include "core/file_names.h"
#include "core/messages.h"
#include "core/paths.h"
#include "core/sha256.h"
#include "core/text_lists.h"
#include "platform/file_find.h"
#include "platform/file_result.h"
#include "platform/text_file.h"
#include "platform/whole_file.h"

namespace admin {

// Joins with a forward slash, the separator the list's paths use; an empty folder gives the bare
// name, so top-level files are listed as "name" and not "/name", which IsInsidePath would refuse.
std::string JoinPath(const std::string& folder, const std::string& name) {
    return folder.empty() ? name : folder + "/" + name;
}

namespace {

// Header and end line frame every list: Parse refuses text whose first line is not the header or
// whose last line is not "Fine " followed by the count of file lines.
constexpr const char* kHeader = "Contenuto del salvataggio";
constexpr const char* kEnd = "Fine ";
// The line after the header that names the set's company (a tab before the name): no file line begins so.
constexpr const char* kCompanyLine = "Azienda\t";
// Far more lines than any backup folder holds: a longer list is not one of ours.
constexpr size_t kMostEntries = 10000000;

// An empty relative path gives the set's top folder itself, as NativeFolder returns it.
std::string InTarget(const std::string& target, const std::string& relative) {
    const std::string t = NativeFolder(target);
    return relative.empty() ? t : t + "/" + relative;
}

// Up to 19 digits, no sign or blank: stoull on the end line then cannot overflow, while ParseCount
// still refuses 19 digits above the long long range.
bool AllDigits(const std::string& text) {
    if (text.empty() || text.size() > 19) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// Digits into a count; false when they do not fit one (nineteen nines do not).
bool ParseCount(const std::string& digits, long long& value) {
    // from_chars reports out of range for 9999999999999999999, and requiring the end pointer at
    // the string's end also refuses anything left unread.
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return error == std::errc() && end == digits.data() + digits.size();
}

// 64 characters is a SHA-256 digest in hex; only uppercase letters pass, so a lowercase digest
// makes its line invalid.
bool IsHexDigest(const std::string& text) {
    if (text.size() != 64) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
    return true;
}

// A path inside the backup folder: relative, no empty, "." or ".." part.
bool IsInsidePath(const std::string& path) {
    // Backslashes are refused outright so the other separator cannot hide a part; "Dati/d0/a.jpg"
    // passes, while "Dati//a", "Dati/" and "./a" fail on an empty or "." part.
    if (path.empty() || path[0] == '/' || path.find('\\') != std::string::npos) return false;
    size_t start = 0;
    // Looping while start equals the size too makes a trailing slash yield one last, empty part,
    // which is refused rather than skipped.
    while (start <= path.size()) {
        const size_t end = path.find('/', start);
        const std::string part = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (part.empty() || part == "." || part == "..") return false;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return true;
}

// Exactly "Anno_" and four digits: a longer name or letters after the prefix is not a year folder
// and stays out of the set's folders.
bool IsYearFolderName(const std::string& name) {
    return name.size() == 9 && name.compare(0, 5, "Anno_") == 0 && AllDigits(name.substr(5));
}

// The files of the set: not the marker, not the list itself, nothing the copy filter leaves out.
bool IsListedName(const std::string& name) {
    // Also drops what IsBackupSkippedExtension leaves out, so the list names what the copy takes;
    // leaving the list file out means it never has to fingerprint itself.
    return name != kBackupMarkerName && name != kBackupContentsName && !IsBackupSkippedExtension(name);
}

}  // namespace

// A missing list is no error: it returns true with m_present false. Only an unreadable or
// ill-formed list returns false, with failure naming the file.
bool BackupContents::Read(const std::string& folder, std::string& failure) {
    m_entries.clear();
    m_present = false;
    const std::string path = platform::FindPathCaseInsensitive(InTarget(folder, kBackupContentsName));
    if (!platform::FileExists(path)) return true;
    std::string text;
    // No size cap on the read: Parse bounds the line count before splitting.
    if (!platform::ReadWholeFile(path, std::numeric_limits<size_t>::max(), text)) {
        failure = "Impossibile leggere l'elenco " + path;
        return false;
    }
    if (!Parse(text, failure)) {
        failure = "L'elenco " + path + " \xE8 danneggiato: " + failure;
        return false;
    }
    return true;
}

// Parse fails as a whole: on any bad line the entries and the company are cleared, so a caller
// never keeps half a list.
bool BackupContents::Parse(const std::string& text, std::string& failure) {
    m_entries.clear();
    m_present = false;
    // Counted before any line is copied out, so that an endless list never fills the memory.
    const size_t lineCount = static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) +
                             (!text.empty() && text.back() != '\n' ? 1 : 0);
    // The two extra lines are the header and the end line.
    if (lineCount > kMostEntries + 2) {
        failure = "troppe righe";
        return false;
    }
    std::vector<std::string> lines;
    platform::SplitTextLines(text, lines);
    // Fewer than two lines cannot hold both the header and the end line.
    if (lines.size() < 2 || lines.front() != kHeader) {
        failure = "intestazione mancante";
        return false;
    }
    m_company.clear();
    size_t firstFile = 1;
    const size_t companyLength = std::char_traits<char>::length(kCompanyLine);
    // The company line is looked for only with at least three lines, so a list of just header and
    // end keeps its second line as the end line.
    if (lines.size() > 2 && lines[1].compare(0, companyLength, kCompanyLine) == 0) {
        m_company = lines[1].substr(companyLength);
        firstFile = 2;
    }
    const std::string& last = lines.back();
    // The count must equal the lines between header (and company line) and end: header, company,
    // three entries and end give 6 - 1 - 2 = 3. A list cut short fails here, as its last line is a
    // file line.
    if (last.compare(0, 5, kEnd) != 0 || !AllDigits(last.substr(5)) ||
        std::stoull(last.substr(5)) != lines.size() - 1 - firstFile) {
        failure = "elenco incompleto";
        m_company.clear();
        return false;
    }
    // Each file line holds size, time, fingerprint and path, split at the first three tabs;
    // everything after the third tab is the path.
    for (size_t i = firstFile; i + 1 < lines.size(); ++i) {
        const std::string& line = lines[i];
        size_t tabs[3];
        size_t at = 0;
        bool ok = true;
        for (size_t& t : tabs) {
            t = line.find('\t', at);
            if (t == std::string::npos) {
                ok = false;
                break;
            }
            at = t + 1;
        }
        if (ok) {
            const std::string size = line.substr(0, tabs[0]);
            const std::string modified = line.substr(tabs[0] + 1, tabs[1] - tabs[0] - 1);
            ContentEntry entry;
            entry.sha256 = line.substr(tabs[1] + 1, tabs[2] - tabs[1] - 1);
            const std::string path = line.substr(tabs[2] + 1);
            // A number too large for its field makes the line invalid, as any other foreign text does.
            ok = AllDigits(size) && AllDigits(modified) && ParseCount(size, entry.size) &&
                 ParseCount(modified, entry.modified) && IsHexDigest(entry.sha256) && IsInsidePath(path) &&
                 !m_entries.count(path);
            // A path listed twice was refused just above, so each path maps to exactly one entry.
            if (ok) m_entries[path] = std::move(entry);
        }
        if (!ok) {
            // i + 1 is the line's number in the file counted from 1, header included.
            failure = "riga " + std::to_string(i + 1) + " non valida";
            m_entries.clear();
            m_company.clear();
            return false;
        }
    }
    m_present = true;
    return true;
}

// Matches the path exactly as the list spells it, e.g. "Dati/d3/x.jpg", case included.
const ContentEntry* BackupContents::Find(const std::string& relative) const {
    const auto it = m_entries.find(relative);
    return it == m_entries.end() ? nullptr : &it->second;
}

std::vector<std::string> BackupContents::NamesIn(const std::string& relativeFolder) const {
    std::vector<std::string> names;
    // An empty folder means the set's top level: every listed path without a slash belongs to it.
    const std::string prefix = relativeFolder.empty() ? std::string() : relativeFolder + "/";
    for (const auto& [path, entry] : m_entries) {
        if (path.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string name = path.substr(prefix.size());
        // Only direct children: for "Xml", "Xml/a.xml" gives "a.xml" but a file inside a year
        // folder under it is skipped.
        if (name.find('/') == std::string::npos) names.push_back(name);
    }
    return names;
}

// Replaces any entry of the same path and marks the list present, so a list built from nothing is
// still written out.
void BackupContents::Add(const std::string& relative, const ContentEntry& entry) {
    m_entries[relative] = entry;
    m_present = true;
}

void BackupContents::SetCompany(const std::string& name) {
    // One line of text: nothing that would end or split it.
    m_company.clear();
    // Trimmed first; dropping CR, LF and tab keeps the written company line a single line that
    // Parse reads back whole, as it takes everything after the first tab.
    for (char c : core::TrimBlanks(name))
        if (c != '\r' && c != '\n' && c != '\t') m_company += c;
}

// Writes the form Parse reads: CRLF endings, the company line only when a company is set, and
// "Fine " with the entry count, matching the file lines between them.
std::string BackupContents::Text() const {
    std::string text = std::string(kHeader) + "\r\n";
    if (!m_company.empty()) text += kCompanyLine + m_company + "\r\n";
    for (const auto& [path, e] : m_entries)
        text += std::to_string(e.size) + "\t" + std::to_string(e.modified) + "\t" + e.sha256 + "\t" + path + "\r\n";
    return text + kEnd + std::to_string(m_entries.size()) + "\r\n";
}

bool BackupContents::NamesFilesEarlierBackupsLeftOut() const {
    // True when any listed path is one that earlier backups left out, so a restore knows such
    // files belong to this set.
    return std::any_of(m_entries.begin(), m_entries.end(),
                       [](const auto& entry) { return WasLeftOutByEarlierBackups(entry.first); });
}

// The set's relative folders, whether or not they exist: top level, "Xml", "DocPdf",
// "Dati/d0".."Dati/d9", and each year folder under "Xml" found in the target or among the batch's
// target folders, so a year first written by this run is listed too.
std::vector<std::string> BackupSetFolders(const std::string& target, const CopyBatch* batch) {
    std::vector<std::string> folders = {"", "Xml", "DocPdf"};
    for (int i = 0; i <= 9; ++i) folders.push_back("Dati/d" + std::to_string(i));
    std::set<std::string> years;
    for (const platform::FolderEntry& e : platform::ListFolder(InTarget(target, "Xml")))
        if (e.folder && IsYearFolderName(e.name)) years.insert(e.name);
    // Batch folders are matched against the Xml path as InTarget builds it; one spelled another
    // way is not taken as a year folder.
    if (batch) {
        const std::string xml = InTarget(target, "Xml") + "/";
        for (const std::string& folder : batch->TargetFolders()) {
            if (folder.compare(0, xml.size(), xml) != 0) continue;
            const std::string name = folder.substr(xml.size());
            if (IsYearFolderName(name)) years.insert(name);
        }
    }
    for (const std::string& year : years) folders.push_back("Xml/" + year);
    return folders;
}

// A missing target has nothing to recover and gives None.
StagingLeft FinishStoppedBackup(const std::string& target, const std::function<void()>& tellFinished) {
    StagingLeft worst = StagingLeft::None;
    if (!platform::FolderExists(NativeFolder(target))) return worst;
    for (const std::string& relative : BackupSetFolders(target, nullptr)) {
        const StagingLeft left = RecoverStagingFolders(InTarget(target, relative), tellFinished);
        // InUse outranks every other outcome; otherwise the first result that is not None stays.
        if (left == StagingLeft::InUse || worst == StagingLeft::None) worst = left;
    }
    return worst;
}

void StageBackupContents(CopyBatch& batch, const std::string& target) {
    // A batch that already failed gets no list, so a list is only staged for a set whose copy has
    // not failed.
    if (batch.Failed()) return;
    std::string ignored;
    BackupContents previous;
    // A missing or damaged old list only costs time: with an empty previous list every unstaged
    // file is fingerprinted afresh.
    if (!previous.Read(target, ignored)) previous = BackupContents();
    BackupContents now;
    now.SetCompany(core::CurrentCompanyName);
    // Names come both from the folder on disk and from the batch's staged files, so files kept
    // from earlier runs and files this run writes are listed together.
    for (const std::string& relative : BackupSetFolders(target, &batch)) {
        const std::string folder = InTarget(target, relative);
        std::set<std::string> names;
        for (const platform::FolderEntry& e : platform::ListFolder(folder))
            if (!e.folder && IsListedName(e.name)) names.insert(e.name);
        for (const CopyBatch::Staged& staged : batch.StagedIn(folder))
            if (IsListedName(staged.name)) names.insert(staged.name);
        for (const std::string& name : names) {
            const std::string path = JoinPath(relative, name);
            ContentEntry entry;
            if (const CopyBatch::Staged* staged = batch.Find(folder, name)) {
                // A staged file carrying no fingerprint is left off the list.
                if (staged->sha256.empty()) continue;
                entry.size = staged->size;
                entry.modified = staged->modified;
                entry.sha256 = staged->sha256;
                now.Add(path, entry);
                continue;
            }
            // A file this run left as it was keeps the fingerprint the list gave it, as long as its
            // size and time say it is the same file; any other is read now.
            const std::string file = folder + "/" + name;
            entry.size = platform::FileSize(file);
            entry.modified = platform::FileModifiedTime(file);
            const ContentEntry* known = previous.Find(path);
            if (known && known->size == entry.size && known->modified == entry.modified) {
                entry.sha256 = known->sha256;
            } else {
                platform::FileResult failure;
                // A file that cannot be fingerprinted fails the whole batch, and no list is
                // staged.
                if (!core::FileSha256Hex(file, entry.sha256, failure)) {
                    batch.Fail(failure.Text());
                    return;
                }
            }
            now.Add(path, entry);
        }
    }
    // The list is staged at the set's top level into the same batch as the files it describes.
    batch.StageBytes(target, kBackupContentsName, now.Text());
}

// True to go on with the restore. A set naming its company is compared by trimmed, upper-cased
// name; an unnamed set is judged from the company data file it holds, and each question defaults
// to No.
bool ConfirmOtherCompanySet(const BackupContents& contents, const std::string& folder) {
    const core::CompanyIdentity own = core::CurrentCompanyIdentity();
    std::string current = core::TrimBlanks(core::CurrentCompanyName);
    const std::string setCompany = contents.Company();
    // Replacing this company's data is never what Enter does: the questions' default keeps them.
    if (!setCompany.empty()) {
        // A program that names no company of its own (one company, no list) has none to tell it from.
        if (current.empty() || core::TrimUpper(setCompany) == core::TrimUpper(current)) return true;
        return core::AskYesNoDefaultNo("Attenzione! Il salvataggio in " + folder + " contiene i dati dell'azienda \"" +
                                       setCompany + "\", non di quella in uso \"" + current +
                                       "\".\r\nRipristinandolo, i dati di \"" + current +
                                       "\" saranno sostituiti da quelli di \"" + setCompany + "\". Continuo?");
    }
    // A set made before sets recorded their company: with this company alone it can be no other's.
    const std::vector<core::ListedCompany> others = core::OtherListedCompanies();
    if (others.empty()) return true;
    // The messages then use the name from the company identity.
    if (current.empty()) current = own.Name();
    const std::string older =
        " (il salvataggio, fatto da una versione precedente, non registra l'azienda: il nome viene dai dati "
        "aziendali che contiene)";
    core::CompanyIdentity ofSet;
    // The set's company data file, when it reads, may match another listed company; its name then
    // makes the question specific.
    const bool read =
        core::ReadCompanyIdentity(platform::FindFileCaseInsensitive(folder, core::kCompanyDataFile), true, ofSet);
    const std::string named = read ? core::OtherCompanyOfIdentity(ofSet) : std::string();
    if (!named.empty())
        return core::AskYesNoDefaultNo("Attenzione! Il salvataggio in " + folder + " contiene i dati dell'azienda \"" +
                                       named + "\", non di quella in uso \"" + current + "\"" + older +
                                       ".\r\nRipristinandolo, i dati di \"" + current +
                                       "\" saranno sostituiti da quelli di \"" + named + "\". Continuo?");
    // Its company data are this company's, or name no company of the list: a company an earlier version made
    // started as a copy of another's data, so they cannot tell whose the set is.
    std::string names;
    // Builds the other companies' names as "A", "B" for the message.
    for (const core::ListedCompany& other : others) names += (names.empty() ? "\"" : ", \"") + other.name + "\"";
    const std::string whose =
        read && !ofSet.Name().empty() ? "i dati aziendali di \"" + ofSet.Name() + "\"" : "nessun dato aziendale";
    return core::AskYesNoDefaultNo(
        "Attenzione! Il salvataggio in " + folder +
        " \xE8 stato fatto da una versione precedente, che non registrava l'azienda, e contiene " + whose +
        ": non si pu\xF2 sapere se sia di \"" + current + "\" o di un'altra azienda (" + names +
        "), che pu\xF2 aver avuto una copia dei suoi dati aziendali.\r\nRipristinandolo, i dati di \"" + current +
        "\" saranno sostituiti da quelli che contiene. Continuo?");
}

}  // namespace admin
