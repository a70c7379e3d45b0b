#include "platform/file_find.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/vfs.h>
#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <climits>
#include <string_view>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QDirIterator>
#include <QFileInfo>

#include "platform/derived_copy.h"
#include "platform/file_result.h"
#include "platform/large_pages.h"
#include "platform/text_file.h"

namespace platform {

namespace {

bool IsAsciiName(const QString& name) {
    for (QChar c : name)
        if (c.unicode() >= 0x80) return false;
    return true;
}

thread_local long long g_listingsMade = 0;
thread_local FolderListingScope* g_listingScope = nullptr;

std::string LowerAscii(const char* name) {
    std::string lower(name);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

// Every name the program creates is ASCII: those are matched on the raw directory entries, without a
// Qt object per entry, since folders such as the e-invoice folder hold thousands of files. Among
// several spellings of the same name the smallest one wins, so the answer does not depend on the
// directory's order.
std::string FindAsciiName(const QDir& dir, const QString& name, const QString& exact) {
    DIR* d = opendir(QFile::encodeName(dir.path()).constData());
    if (!d) return FromQtPath(exact);
    ++g_listingsMade;
    const QByteArray wanted = name.toLatin1();
    std::string found;
    while (const dirent* e = readdir(d)) {
        if (strcasecmp(e->d_name, wanted.constData()) == 0 &&
            (found.empty() || std::strcmp(e->d_name, found.c_str()) < 0))
            found = e->d_name;
    }
    closedir(d);
    return FromQtPath(found.empty() ? exact : dir.filePath(QFile::decodeName(QByteArray(found.c_str()))));
}

// ---- What a scope knows of a folder from one run to the next
//
// A batch that asks for a name its folder does not hold as written (the e-invoice build asks for the
// file it is about to write) must not read the whole folder for it: the e-invoice folder holds a file
// per invoice of ten years. For each folder a scope asks about, once per run:
//   - a folder whose file system folds case itself (a Windows share, a FAT disk) finds every spelling
//     of a name asked as written: a name missing as written is missing;
//   - any other folder on a local disk is listed once, and the folded forms of its names are kept up to
//     date by the system's notices of every name created or moved into it (inotify): a name whose folded
//     form the folder never held is missing, and only one it held is looked for among the folder's
//     entries (a file of that name in another case is, or was, there);
//   - a folder whose changes the system does not notify (a network folder that does not fold case) gets
//     no note: the scope lists it once, as before.
// Notes belong to the thread that made them (as the scopes do) and to its process: a child made by
// fork starts without them, the parent's notices being none of its business.

// Hashes of names, in one table of slots (open addressing): a note of a folder of fifty thousand files
// is made in one pass, without an allocation per name, in as little fresh memory as will do (the pages a
// large table takes cost more than the listing). 32 bits of each hash are kept: a name that matches
// another's only sends its lookup to the folder's entries, which answer exactly.
class NameHashes {
public:
    void Insert(size_t wide) {
        const uint32_t hash = Narrow(wide);
        if ((m_count + 1) * 5 > m_slots.size() * 4) Grow();
        uint32_t& slot = Slot(hash);
        if (slot == 0) {
            slot = hash;
            ++m_count;
        }
    }
    bool Contains(size_t wide) const {
        const uint32_t hash = Narrow(wide);
        return !m_slots.empty() && const_cast<NameHashes*>(this)->Slot(hash) == hash;
    }
    void Clear() {
        m_slots.clear();
        m_count = 0;
    }
    // Room for `names` names without growing (a table is at most four fifths full).
    void Reserve(size_t names) {
        if (names * 5 > m_slots.size() * 4) Resize(names * 5 / 4 + 1);
    }
    // Every hash held, in no order.
    void AppendTo(std::vector<uint32_t>& hashes) const {
        for (const uint32_t hash : m_slots)
            if (hash != 0) hashes.push_back(hash);
    }
    size_t Count() const { return m_count; }
    // The 32 bits of a name's hash that are kept (never 0).
    static uint32_t Narrow(size_t wide) {
        const auto hash = static_cast<uint32_t>(wide ^ (uint64_t{wide} >> 32));
        return hash == 0 ? 1 : hash;
    }

private:
    // 0 marks a free slot.
    uint32_t& Slot(uint32_t hash) {
        const size_t mask = m_slots.size() - 1;
        size_t i = (hash * 0x9E3779B1u) & mask;
        while (m_slots[i] != 0 && m_slots[i] != hash) i = (i + 1) & mask;
        return m_slots[i];
    }
    void Grow() { Resize(m_slots.size() * 2); }
    void Resize(size_t wanted) {
        size_t size = 64;
        while (size < wanted) size *= 2;
        std::vector<uint32_t, LargeTableAllocator<uint32_t>> old;
        AssignZeroes(old, size);
        old.swap(m_slots);
        m_count = 0;
        for (uint32_t hash : old)
            if (hash != 0) {
                Slot(hash) = hash;
                ++m_count;
            }
    }
    std::vector<uint32_t, LargeTableAllocator<uint32_t>> m_slots;
    size_t m_count = 0;
};

// The names a folder held as the copy taken at a start tells them: their hashes (as `NameHashes` keeps
// them), each once, sorted in pages left on disk; a lookup reads and checks the one page its hash falls in.
struct NameHashPages {
    using Entry = uint32_t;
    static constexpr bool kUniqueKeys = true;
    static uint32_t Key(uint32_t hash) { return hash; }
};
using KeptNames = PagedCopy<NameHashPages>;

struct CaseNote {
    dev_t device = 0;
    ino_t inode = 0;
    bool foldsCase = false;
    int watch = -1;
    NameHashes folded;  // hashes of the lower-cased ASCII names the folder held (beside `kept`)
    KeptNames kept;     // those of the copy taken at the first look, when one was
    FileState copied;   // the folder's state the copy on disk describes (none: -1 times)
    // The journal of names added beside the copy (see `AppendNamesJournal`): `linked` while this note
    // knows every name the folder held in `linkState`, the last state the journal ends on as far as this
    // process knows, and `pending` holds the hashes of the names notified since.
    bool linked = false;
    FileState linkState;
    std::vector<uint32_t> pending;
};

// Whether `state` is that of the folder `note` was made for.
bool SameFolder(const FileState& state, const CaseNote& note) {
    return state.device == static_cast<uint64_t>(note.device) && state.inode == static_cast<uint64_t>(note.inode);
}

struct CaseNotes {
    pid_t owner = 0;
    int notices = -1;  // the inotify descriptor
    std::unordered_map<std::string, CaseNote> byFolder;
    std::unordered_map<int, std::string> folderOfWatch;
    ~CaseNotes() { Forget(); }
    void Forget() {
        if (notices >= 0 && owner == ::getpid()) ::close(notices);
        notices = -1;
        byFolder.clear();
        folderOfWatch.clear();
    }
};

thread_local CaseNotes g_caseNotes;

// The hash of the lower-cased name, made without a string of its own: a folder of fifty thousand files
// is hashed name by name when it is first noted.
size_t FoldedHash(const char* name) {
    char lower[NAME_MAX + 1];
    size_t length = 0;
    for (; name[length] != '\0'; ++length) {
        if (length == NAME_MAX) return std::hash<std::string>{}(LowerAscii(name));
        const char c = name[length];
        lower[length] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return std::hash<std::string_view>{}(std::string_view(lower, length));
}

// File systems whose every change, by any process of this computer, the system notifies.
bool NotifiesEveryChange(const std::string& folder) {
    struct statfs fs {};
    if (::statfs(folder.c_str(), &fs) != 0) return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case 0xEF53:      // ext2, ext3, ext4
    case 0x58465342:  // xfs
    case 0x9123683E:  // btrfs
    case 0x01021994:  // tmpfs
    case 0xF2F52010:  // f2fs
    case 0x794C7630:  // overlay
    case 0x2FC12FC1:  // zfs
    case 0x3153464A:  // jfs
    case 0x52654973:  // reiserfs
        return true;
    default: return false;
    }
}

// Reads the notices that arrived: names created or moved in join their folder's note; a folder gone,
// moved or no longer watched loses it; notices lost on the way lose them all.
void ReadNotices(CaseNotes& notes) {
    if (notes.owner != ::getpid()) {
        // A child of fork: the notices are the parent's (its own copy of the descriptor goes).
        if (notes.notices >= 0) ::close(notes.notices);
        notes.notices = -1;
        notes.byFolder.clear();
        notes.folderOfWatch.clear();
        notes.owner = ::getpid();
    }
    if (notes.notices < 0) return;
    alignas(inotify_event) char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(notes.notices, buffer, sizeof buffer);
        if (n <= 0) return;
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            if (event->mask & IN_Q_OVERFLOW) {
                notes.Forget();
                return;
            }
            const auto folder = notes.folderOfWatch.find(event->wd);
            if (folder == notes.folderOfWatch.end()) continue;
            if (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT)) {
                notes.byFolder.erase(folder->second);
                notes.folderOfWatch.erase(folder);
                continue;
            }
            if ((event->mask & (IN_CREATE | IN_MOVED_TO)) && event->len > 0) {
                const auto note = notes.byFolder.find(folder->second);
                if (note != notes.byFolder.end()) {
                    const size_t wide = FoldedHash(event->name);
                    note->second.folded.Insert(wide);
                    if (note->second.linked) note->second.pending.push_back(NameHashes::Narrow(wide));
                }
            }
        }
    }
}

void DropNote(CaseNotes& notes, const std::string& folder) {
    const auto note = notes.byFolder.find(folder);
    if (note == notes.byFolder.end()) return;
    if (note->second.watch >= 0) {
        (void)::inotify_rm_watch(notes.notices, note->second.watch);
        notes.folderOfWatch.erase(note->second.watch);
    }
    notes.byFolder.erase(note);
}

// Whether the file system finds `entry` of the folder under its other-case spelling as the same file.
bool FoldsCase(const std::string& folder, const std::string& entry, const struct stat& asWritten) {
    std::string flipped = entry;
    for (char& c : flipped) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        else if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    struct stat st {};
    return ::lstat((folder + "/" + flipped).c_str(), &st) == 0 && st.st_dev == asWritten.st_dev &&
           st.st_ino == asWritten.st_ino;
}

// ---- The copy of a note kept on disk from one start of the program to the next
//
// A first look at a folder of fifty thousand files spends most of its time in the system listing it.
// The note's hashes are therefore kept on disk beside the folder (in its parent, so that
// writing it never changes the folder it describes), under a name of the program's own that backups
// leave out. It is taken only for a folder on a local disk watched for its changes, and only when:
//   - the watch is set before the folder's state is read for the comparison, so every change is either
//     older than that reading (and then shows in the state) or notified;
//   - the folder's device, inode and times are those recorded, and the times recorded were settled when
//     the copy was made (see platform/derived_copy.h): any change since the copy bears other times.
// Why a stale copy can never answer a name as free: a copy answers only "absent" for a name whose hash
// it lacks, and it lacks only names the folder did not hold in the state recorded. A folder in another
// state is refused above; names made after the comparison are notified and join the table; names
// removed only leave hashes that send a lookup to the folder's entries, which answer exactly. A copy
// whose body is damaged, cut short, or made for another folder fails its checksum or its path and is
// not taken; the folder is then listed as on any first look, and the copy is made again at the close.
// The hashes themselves, sorted, stay on disk in pages that a lookup reads and checks one at a time (a
// start reads a few kilobytes, not a table the size of the folder's names): a damaged page is refused
// when a lookup first meets it, and the folder is listed then, its watch having been set before.

constexpr std::string_view kNamesCopyKind = "FoldHash";
constexpr size_t kNamesCopyMax = size_t{256} << 20;

// The hash of a fixed name: a copy made by a program whose hash of names differs (another build of the
// standard library) holds hashes that say nothing to this one.
uint64_t HashProbe() { return static_cast<uint64_t>(FoldedHash("it01234567890_prova.xml")); }

// "<parent>/<folder name>.nomi~"; empty for a folder without a parent in its path.
std::string NamesCopyPath(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    const auto slash = folder.rfind('/');
    if (slash == std::string::npos || slash + 1 >= folder.size()) return {};
    return folder + ".nomi~";
}

void AwaitNotices(const std::string& folder);

// ---- The journal of names added since the copy was made
//
// A folder shared by several workstations changes while this one is closed: one name added by another
// start would make the copy stale and the next start list fifty thousand names. So every start that
// took the copy (and so knew the folder's every name) appends, beside it ("<folder>.nomi+~"), the
// hashes of the names the system told it of since, with the folder's state after them, and the next
// start takes "copy + journal" when the folder's state is the journal's last one. Why it stays exact:
//   - an entry is appended only under a lock on the journal, by a start whose note holds every name
//     the folder held in the state the journal ends on (`linkState`: the copy's state as taken, or the
//     state of its own last entry): the entry joins the chain only when the journal still ends there;
//   - its hashes are those of every name the system told of since (`pending`, from the watch set
//     before that state was compared), and its state is settled when read (both times older than the
//     moment the reading began by more than a tick), read before the notices it shows are awaited and
//     taken in: every name made before that state is in the entry, any made later bears other times;
//   - so copy + journal lack only names the folder did not hold in the journal's last state, and the
//     next start takes them only while the folder's state is that one, under the copy's own rules.
// A file put in by hand, by another program or from a computer whose share the system does not watch
// (a network client) joins no entry: the state then differs and the next start lists the folder, as
// before. An entry damaged or cut short ends the journal there (its state is not the folder's, so the
// folder is listed); a journal made for another copy (the close made a new one), another folder or
// another hashing is not taken. Each entry is checksummed; the journal is best-effort and not synced.

constexpr char kJournalMark[8] = {'N', 'o', 'm', 'i', 'A', 'g', 'g', '1'};
constexpr size_t kJournalMax = size_t{16} << 20;  // beyond that, the close's new copy is awaited
static_assert(sizeof(FileState) == 40);

std::string NamesJournalPath(const std::string& folder) {
    const std::string copy = NamesCopyPath(folder);
    return copy.empty() ? std::string() : copy.substr(0, copy.size() - 1) + "+~";
}

void PutRaw(std::string& out, const void* bytes, size_t size) { out.append(static_cast<const char*>(bytes), size); }
template <typename T>
void PutValue(std::string& out, const T& value) {
    PutRaw(out, &value, sizeof value);
}
template <typename T>
bool TakeValue(const std::string& in, size_t& at, T& value) {
    if (in.size() - at < sizeof value) return false;
    std::memcpy(&value, in.data() + at, sizeof value);
    at += sizeof value;
    return true;
}
void Seal(std::string& bytes, size_t from) {
    PutValue(bytes, CopyBlockChecksum(bytes.data() + from, bytes.size() - from));
}
bool Sealed(const std::string& bytes, size_t from, size_t& at) {
    uint64_t sum = 0;
    const uint64_t expected = CopyBlockChecksum(bytes.data() + from, at - from);
    return TakeValue(bytes, at, sum) && sum == expected;
}

// The journal's head: its mark, the hashing, the copy's state it follows, the folder's path.
std::string JournalHead(const std::string& folder, const FileState& copied) {
    std::string head;
    PutRaw(head, kJournalMark, sizeof kJournalMark);
    PutValue(head, HashProbe());
    PutValue(head, copied);
    PutValue(head, static_cast<uint64_t>(folder.size()));
    PutRaw(head, folder.data(), folder.size());
    Seal(head, 0);
    return head;
}

// Where a journal's whole entries end: the state the last one records (the copy's when it has none),
// the moment that state's reading began and the clock's tick then, and the offset after it.
struct JournalEnd {
    FileState state;
    int64_t began = 0, granularity = 0;
    size_t end = 0;
};

// What a journal holds for the copy of `folder` in state `copied`: the hashes of its whole entries, in
// `added`, and where they end. False when it is not this copy's journal.
bool ParseJournal(const std::string& bytes, const std::string& folder, const FileState& copied,
                  std::vector<uint32_t>* added, JournalEnd& last) {
    const std::string head = JournalHead(folder, copied);
    if (bytes.size() < head.size() || bytes.compare(0, head.size(), head) != 0) return false;
    last = JournalEnd{copied, 0, 0, head.size()};
    for (size_t at = last.end;;) {
        const size_t from = at;
        uint64_t count = 0;
        FileState state;
        int64_t began = 0, granularity = 0;
        if (!TakeValue(bytes, at, count) || !TakeValue(bytes, at, state) || !TakeValue(bytes, at, began) ||
            !TakeValue(bytes, at, granularity) || count > (bytes.size() - at) / 4)
            return true;
        const size_t hashes = at;
        at += count * 4;
        if (!Sealed(bytes, from, at)) return true;
        if (added) {
            const size_t had = added->size();
            added->resize(had + count);
            std::memcpy(added->data() + had, bytes.data() + hashes, count * 4);
        }
        last = JournalEnd{state, began, granularity, at};
    }
}

bool ReadWhole(int fd, std::string& bytes) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_size < 0 || static_cast<size_t>(st.st_size) > kJournalMax) return false;
    bytes.resize(static_cast<size_t>(st.st_size));
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    bytes.resize(done);
    return true;
}

// The hashes the journal adds to the copy of `folder` made in state `copied`, when its last entry's
// state is `now` and was settled when read.
bool ReadNamesJournal(const std::string& folder, const FileState& copied, const FileState& now,
                      std::vector<uint32_t>& added) {
    const std::string path = NamesJournalPath(folder);
    if (path.empty()) return false;
    // Through the file layer's open: a pipe or a device at the journal's name is refused at once, never
    // waited on, and the folder is listed instead.
    struct stat st {};
    int error = 0;
    const int fd = file_detail::OpenRegularFile(path, O_RDONLY, st, error);
    if (fd < 0) return false;
    std::string bytes;
    const bool read = ReadWhole(fd, bytes);
    ::close(fd);
    JournalEnd last;
    if (!read || !ParseJournal(bytes, folder, copied, &added, last)) return false;
    return last.state == now && last.began != 0 &&
           Settled(last.state, last.began, std::max(last.granularity, TimestampGranularityNs()));
}

// Appends to the journal of `folder` the names `note` was told of since the state the journal ends on,
// when the folder's state is settled now; nothing is waited for (the pending names go with the next
// entry, or into the copy the close makes). See above for why the journal stays exact.
void AppendNamesJournal(const std::string& folder) {
    const int64_t granularity = TimestampGranularityNs();
    const int64_t began = WallClockNs();
    FileState state;
    if (!StateOf(folder, state) || !Settled(state, began, granularity)) return;
    AwaitNotices(folder);
    ReadNotices(g_caseNotes);
    const auto known = g_caseNotes.byFolder.find(folder);
    if (known == g_caseNotes.byFolder.end()) return;  // gone, moved, or notices lost: no entry
    CaseNote& note = known->second;
    if (!note.linked || note.pending.empty() || note.watch < 0 || note.foldsCase || !SameFolder(state, note)) return;
    const std::string path = NamesJournalPath(folder);
    if (path.empty()) return;
    struct stat st {};
    int error = 0;
    const int fd = file_detail::OpenRegularFile(path, O_RDWR | O_CREAT, st, error);
    if (fd < 0) return;
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (::fcntl(fd, F_OFD_SETLKW, &lock) != 0) {
        ::close(fd);
        return;
    }
    std::string bytes;
    JournalEnd last;
    bool fresh = false;
    bool ok = ReadWhole(fd, bytes);
    if (ok && !ParseJournal(bytes, folder, note.copied, nullptr, last)) {
        // None yet: one starts here when this note's knowledge is the copy's. Another's (that of a newer
        // copy, or damaged) is left to the close, which makes a new copy and drops it.
        ok = bytes.empty() && note.linkState == note.copied;
        fresh = true;
        bytes = JournalHead(folder, note.copied);
        last = JournalEnd{note.copied, 0, 0, 0};
    }
    if (ok && !(last.state == note.linkState)) ok = false;  // another start added since: this one lost the chain
    if (ok && last.end + note.pending.size() * 4 + 128 > kJournalMax) ok = false;
    if (!ok) {
        note.linked = false;
        note.pending.clear();
        ::close(fd);
        return;
    }
    std::sort(note.pending.begin(), note.pending.end());
    note.pending.erase(std::unique(note.pending.begin(), note.pending.end()), note.pending.end());
    std::string entry = fresh ? bytes : std::string();
    const size_t from = entry.size();
    PutValue(entry, static_cast<uint64_t>(note.pending.size()));
    PutValue(entry, state);
    PutValue(entry, began);
    PutValue(entry, granularity);
    PutRaw(entry, note.pending.data(), note.pending.size() * 4);
    Seal(entry, from);
    // A piece cut short by an earlier writer goes; then the entry, whole, after the last whole one.
    const bool written =
        ::ftruncate(fd, static_cast<off_t>(last.end)) == 0 &&
        ::pwrite(fd, entry.data(), entry.size(), static_cast<off_t>(last.end)) == static_cast<ssize_t>(entry.size());
    ::close(fd);
    if (!written) {
        note.linked = false;
        note.pending.clear();
        return;
    }
    note.linkState = state;
    note.pending.clear();
}

// Every note of this thread with names to add to its folder's journal.
void AppendNamesJournals() {
    CaseNotes& notes = g_caseNotes;
    if (notes.notices < 0) return;
    ReadNotices(notes);
    std::vector<std::string> folders;
    for (const auto& [folder, note] : notes.byFolder)
        if (note.linked && !note.pending.empty()) folders.push_back(folder);
    for (const std::string& folder : folders) AppendNamesJournal(folder);
}

// Takes the copy of `folder`, whose state is `now` (read after its watch was set), into `note`. Only its
// body is read now; the pages of hashes stay on disk until a lookup needs one.
bool TakeNamesCopy(const std::string& folder, const FileState& now, CaseNote& note) {
    const std::string path = NamesCopyPath(folder);
    auto read = std::make_unique<DerivedCopyReader>();
    if (path.empty() || !read->Open(path, kNamesCopyKind, kNamesCopyMax)) return false;
    FileState recorded;
    int64_t began = 0, granularity = 0;
    uint64_t probe = 0, count = 0, pages = 0, pathLength = 0;
    if (!read->Take(recorded) || !read->Take(began) || !read->Take(granularity) || !read->Take(probe) ||
        !read->Take(count) || !read->Take(pages) || !read->Take(pathLength))
        return false;
    if (probe != HashProbe()) return false;  // made by a program that hashes names otherwise
    if (!Settled(recorded, began, std::max(granularity, TimestampGranularityNs()))) return false;
    std::vector<uint32_t> added;
    if (!(recorded == now) && !ReadNamesJournal(folder, recorded, now, added)) return false;
    if (!note.kept.TakeRest(std::move(read), count, pages, pathLength, folder)) return false;
    for (const uint32_t hash : added) note.folded.Insert(hash);
    note.copied = recorded;
    note.linked = true;
    note.linkState = now;
    return true;
}

// Whether the folder of `note` may hold a name of hash `wide` (a name it never held is absent). A page of
// the copy found damaged is refused before it is used: the copy is dropped and the folder listed now,
// its watch having been set before.
bool MayHold(const std::string& folder, CaseNote& note, size_t wide) {
    const uint32_t hash = NameHashes::Narrow(wide);
    if (note.folded.Contains(wide)) return true;
    bool held = false;
    if (note.kept.ForEach(hash, [&](uint32_t) { held = true; })) return held;
    // The copy is dropped only once the folder can be listed in its place: until then the damaged page
    // keeps sending its names to the folder's entries.
    DIR* d = opendir(folder.c_str());
    if (!d) return true;  // the folder's entries answer
    note.kept.Drop();
    note.copied = FileState();
    ++g_listingsMade;
    while (const dirent* e = readdir(d))
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
            note.folded.Insert(FoldedHash(e->d_name));
    closedir(d);
    return note.folded.Contains(wide);
}

// Waits until every change to the folder that its times already show has been notified: a change holds
// the folder's lock from its new times to its notice, and reading the folder's first entries takes
// that lock.
void AwaitNotices(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    alignas(8) char entries[512];
    (void)::syscall(SYS_getdents64, fd, entries, sizeof entries);
    ::close(fd);
}

// Per folder: the names lower-cased, each with the spellings known for it.
using SpellingsByName = std::unordered_map<std::string, std::vector<std::string>>;

// The folder's note, made (with its one listing, whose names go to `listing` when given, each followed by
// a zero byte) when there is none yet; null when the folder cannot be noted.
CaseNote* NoteFor(const std::string& folder, FolderNames* listing) {
    CaseNotes& notes = g_caseNotes;
    ReadNotices(notes);
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return nullptr;
    const auto known = notes.byFolder.find(folder);
    if (known != notes.byFolder.end()) {
        if (known->second.device == st.st_dev && known->second.inode == st.st_ino) return &known->second;
        DropNote(notes, folder);  // another folder now stands at that path
    }
    CaseNote note;
    note.device = st.st_dev;
    note.inode = st.st_ino;
    // The watch first, then the listing: a name made in between is in one of them, or both.
    if (NotifiesEveryChange(folder)) {
        if (notes.notices < 0) notes.notices = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (notes.notices >= 0)
            note.watch = ::inotify_add_watch(notes.notices, folder.c_str(),
                                             IN_CREATE | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR);
    }
    // The watch first, then the copy's check: the same rule.
    FileState now;
    if (note.watch >= 0 && StateOf(folder, now) && SameFolder(now, note) && TakeNamesCopy(folder, now, note)) {
        notes.owner = ::getpid();
        notes.folderOfWatch[note.watch] = folder;
        return &notes.byFolder.emplace(folder, std::move(note)).first->second;
    }
    DIR* d = opendir(folder.c_str());
    if (!d) {
        if (note.watch >= 0) (void)::inotify_rm_watch(notes.notices, note.watch);
        return nullptr;
    }
    ++g_listingsMade;
    // The folder's size in bytes bounds its names' (an entry takes its name and more): the listing kept
    // is made at that size once, not grown name by name, and the table of hashes at about the size
    // of the names a folder of that size holds.
    if (st.st_size > 0) {
        const size_t bytes = std::min<size_t>(static_cast<size_t>(st.st_size), size_t{64} << 20);
        if (listing) listing->reserve(listing->size() + bytes / 2);
        note.folded.Reserve(bytes / 48);
    }
    bool probed = false;
    while (const dirent* e = readdir(d)) {
        if (listing) listing->append(e->d_name, std::strlen(e->d_name) + 1);
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        note.folded.Insert(FoldedHash(e->d_name));
        // One entry with a letter tells whether the file system folds case.
        if (!probed && std::any_of(e->d_name, e->d_name + std::strlen(e->d_name),
                                   [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); })) {
            struct stat entry {};
            const std::string path = folder + "/" + e->d_name;
            if (::lstat(path.c_str(), &entry) == 0) {
                probed = true;
                note.foldsCase = FoldsCase(folder, e->d_name, entry);
            }
        }
    }
    closedir(d);
    if (note.foldsCase) {
        note.folded.Clear();
        if (note.watch >= 0) (void)::inotify_rm_watch(notes.notices, note.watch);
        note.watch = -1;
    } else if (note.watch < 0) {
        return nullptr;  // changes would go unseen: the scope lists the folder itself
    }
    notes.owner = ::getpid();
    if (note.watch >= 0) notes.folderOfWatch[note.watch] = folder;
    return &notes.byFolder.emplace(folder, std::move(note)).first->second;
}

}  // namespace

struct FolderListingAccess {
    using Names = SpellingsByName;

    // The folder's names, listed once per scope; null when the folder cannot be read.
    static Names* Listing(FolderListingScope& scope, const std::string& folder) {
        auto known = scope.m_folders.find(folder);
        if (known != scope.m_folders.end()) return &known->second;
        // The names the note's listing kept are sorted by their folded form only now that one is needed.
        if (const auto kept = scope.m_unsorted.find(folder); kept != scope.m_unsorted.end()) {
            Names names;
            const FolderNames& all = kept->second;
            for (size_t at = 0; at < all.size();) {
                const char* name = all.c_str() + at;
                std::vector<std::string>& spellings = names[LowerAscii(name)];
                if (std::find(spellings.begin(), spellings.end(), name) == spellings.end()) spellings.emplace_back(name);
                at += std::strlen(name) + 1;
            }
            scope.m_unsorted.erase(kept);
            return &scope.m_folders.emplace(folder, std::move(names)).first->second;
        }
        DIR* d = opendir(folder.c_str());
        if (!d) return nullptr;
        ++g_listingsMade;
        Names names;
        while (const dirent* e = readdir(d)) names[LowerAscii(e->d_name)].emplace_back(e->d_name);
        closedir(d);
        return &scope.m_folders.emplace(folder, std::move(names)).first->second;
    }

    // The ASCII name `name` of `dir`, which does not exist as written: the smallest spelling known for it
    // that is still on disk, or the exact path, whose spelling is then known (the caller creates it).
    static std::string Find(FolderListingScope& scope, const QDir& dir, const QString& name, const QString& exact) {
        const std::string folder = QFile::encodeName(dir.path()).toStdString();
        // A note made now lists the folder once for both: the scope keeps the spellings.
        const bool listed = scope.m_folders.count(folder) > 0 || scope.m_unsorted.count(folder) > 0;
        FolderNames fresh;
        CaseNote* note = NoteFor(folder, listed ? nullptr : &fresh);
        if (!listed && !fresh.empty()) scope.m_unsorted.emplace(folder, std::move(fresh));
        if (note) {
            const QByteArray asked = name.toLatin1();
            // The system looked for every spelling already, or the folder never held one. A listing the
            // scope keeps learns the spelling, which the caller is about to create.
            if (note->foldsCase || !MayHold(folder, *note, FoldedHash(asked.constData()))) {
                const auto kept = scope.m_folders.find(folder);
                if (kept != scope.m_folders.end()) {
                    std::vector<std::string>& spellings = kept->second[LowerAscii(asked.constData())];
                    if (std::find(spellings.begin(), spellings.end(), asked.constData()) == spellings.end())
                        spellings.emplace_back(asked.constData());
                } else if (const auto unsorted = scope.m_unsorted.find(folder); unsorted != scope.m_unsorted.end()) {
                    unsorted->second.append(asked.constData(), std::strlen(asked.constData()) + 1);
                }
                return FromQtPath(exact);
            }
        }
        Names* names = Listing(scope, folder);
        if (!names) return FindAsciiName(dir, name, exact);
        const QByteArray wanted = name.toLatin1();
        std::vector<std::string>& spellings = (*names)[LowerAscii(wanted.constData())];
        if (note && spellings.empty()) {
            // The system told of the name since the scope's listing was made (another process made it,
            // in some case): the folder's entries as they are now answer.
            const std::string found = FindAsciiName(dir, name, exact);
            const std::string spelling = found.substr(found.size() - static_cast<size_t>(wanted.size()));
            spellings.emplace_back(found == FromQtPath(exact) ? std::string(wanted.constData()) : spelling);
            return found;
        }
        std::sort(spellings.begin(), spellings.end());
        for (const std::string& spelling : spellings) {
            struct stat st {};
            const std::string path = folder + "/" + spelling;
            if (::lstat(path.c_str(), &st) == 0)
                return FromQtPath(dir.filePath(QFile::decodeName(QByteArray(spelling.c_str()))));
        }
        if (std::find(spellings.begin(), spellings.end(), wanted.constData()) == spellings.end())
            spellings.emplace_back(wanted.constData());
        return FromQtPath(exact);
    }
};

// A batch's start and end are where the names this thread was told of join their folders' journals:
// a name the last batch made has settled by the next one.
FolderListingScope::FolderListingScope() : m_outermost(g_listingScope == nullptr) {
    if (m_outermost) {
        g_listingScope = this;
        AppendNamesJournals();
    }
}

FolderListingScope::~FolderListingScope() {
    if (m_outermost) {
        g_listingScope = nullptr;
        AppendNamesJournals();
    }
}

long long FolderListingScope::ListingsMade() { return g_listingsMade; }

bool KeepFolderNoteCopy(const std::string& folderPath) {
    if (folderPath.empty()) return false;
    const QDir dir(ToQtPath(folderPath));
    const std::string folder = QFile::encodeName(dir.path()).toStdString();  // as the lookups key it
    const std::string path = NamesCopyPath(folder);
    CaseNotes& notes = g_caseNotes;
    ReadNotices(notes);
    const auto noted = notes.byFolder.find(folder);
    if (path.empty() || noted == notes.byFolder.end() || noted->second.watch < 0 || noted->second.foldsCase)
        return false;
    // Nothing to write is seen before anything is waited for: the folder another one, the copy on disk
    // standing for it as it is (any change since bears other times), or no name known at all.
    FileState state;
    if (!StateOf(folder, state) || !SameFolder(state, noted->second) || noted->second.copied == state ||
        noted->second.kept.Count() + noted->second.folded.Count() == 0)
        return false;
    // The moment the note's knowledge is taken, then the state it stands for (settled, waiting a tick
    // or two when the folder changed just now), then every notice of a change that state shows.
    const int64_t granularity = TimestampGranularityNs();
    int64_t began = 0;
    bool settled = false;
    for (int attempt = 0; attempt < 3 && !settled; ++attempt) {
        began = WallClockNs();
        if (!StateOf(folder, state)) return false;
        settled = Settled(state, began, granularity);
        if (!settled && !WaitUntilSettled(state, granularity, 50'000'000)) return false;
    }
    if (!settled) return false;
    AwaitNotices(folder);
    ReadNotices(notes);
    const auto known = notes.byFolder.find(folder);
    if (known == notes.byFolder.end()) return false;  // gone, moved, or notices lost: no copy
    CaseNote& note = known->second;
    if (!SameFolder(state, note) || note.copied == state) return false;
    // Every hash, sorted: the copy's (each page checked: a damaged one leaves no copy) and the notes'.
    std::vector<uint32_t> hashes;
    hashes.reserve(note.kept.Count() + note.folded.Count());
    hashes.resize(note.kept.Count());
    if (!note.kept.ReadAll(hashes.data())) return false;
    note.folded.AppendTo(hashes);
    std::sort(hashes.begin(), hashes.end());
    hashes.erase(std::unique(hashes.begin(), hashes.end()), hashes.end());
    if (hashes.empty()) return false;
    const uint64_t pages = KeptNames::PagesFor(hashes.size());
    CopyWriter body;
    body.Reserve(96 + folder.size() + pages * 12);
    body.Put(state);
    body.Put(began);
    body.Put(granularity);
    body.Put(HashProbe());
    body.Put(static_cast<uint64_t>(hashes.size()));
    body.Put(pages);
    body.Put(static_cast<uint64_t>(folder.size()));
    KeptNames::PutIndex(body, hashes.data(), hashes.size());
    body.PutBytes(folder.data(), folder.size());
    if (!WriteDerivedCopy(path, kNamesCopyKind, body.Bytes(), KeptNames::Tail(hashes.data(), hashes.size())))
        return false;
    // The journal followed the copy this one replaces; what this thread is told of from now on follows it.
    (void)::unlink(NamesJournalPath(folder).c_str());
    note.copied = state;
    note.linked = true;
    note.linkState = state;
    note.pending.clear();
    return true;
}

namespace {

SpellingObserver& SpellingObserverSlot() {
    static SpellingObserver observer;
    return observer;
}

// The answer of a lookup, told to the observer when it is another spelling than the one asked for.
std::string Answered(const QString& exact, std::string found) {
    if (SpellingObserverSlot()) {
        const std::string asked = FromQtPath(exact);
        if (found != asked) SpellingObserverSlot()(asked, found);
    }
    return found;
}

}  // namespace

void SetSpellingObserver(SpellingObserver observer) { SpellingObserverSlot() = std::move(observer); }

std::string FindFileCaseInsensitive(const std::string& folder, const std::string& name) {
    const QString qfolder = ToQtPath(folder);
    const QString qname = ToQtPath(name);
    QDir dir(qfolder.isEmpty() ? QStringLiteral(".") : qfolder);
    const QString exact = dir.filePath(qname);
    if (QFileInfo::exists(exact)) return FromQtPath(exact);
    if (IsAsciiName(qname))
        return Answered(exact, g_listingScope ? FolderListingAccess::Find(*g_listingScope, dir, qname, exact)
                                              : FindAsciiName(dir, qname, exact));
    // Other names: one unsorted pass, the same rule for several spellings.
    QString found;
    QDirIterator it(dir.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        it.next();
        const QString entry = it.fileName();
        if (entry.size() == qname.size() && entry.compare(qname, Qt::CaseInsensitive) == 0 &&
            (found.isEmpty() || entry < found))
            found = entry;
    }
    return Answered(exact, FromQtPath(found.isEmpty() ? exact : dir.filePath(found)));
}

namespace {

// A path of printable ASCII whose components are all names (none empty, "." or ".."): the system
// takes its bytes as they are, and the folder lookup below would answer the same string for it.
bool IsPlainPath(const std::string& native) {
    size_t start = native.size() > 1 && native[0] == '/' ? 1 : 0;
    if (start >= native.size()) return false;
    for (size_t i = start; i <= native.size(); ++i) {
        if (i < native.size() && native[i] != '/') {
            if (static_cast<unsigned char>(native[i]) < 0x20 || static_cast<unsigned char>(native[i]) >= 0x7F)
                return false;
            continue;
        }
        const size_t length = i - start;
        if (length == 0 || (length == 1 && native[start] == '.') ||
            (length == 2 && native[start] == '.' && native[start + 1] == '.'))
            return false;
        start = i + 1;
    }
    return true;
}

}  // namespace

std::string PlainFilePath(const std::string& path) {
    std::string native = NativePath(path);
    const auto slash = native.rfind('/');
    if (slash == std::string::npos || slash == 0 || slash + 1 == native.size() || !IsPlainPath(native)) return {};
    return native;
}

std::string FindPathCaseInsensitive(const std::string& path) {
    const std::string native = NativePath(path);
    const auto slash = native.rfind('/');
    // Nearly every name asked for exists as written: for a plain path one stat answers, without the
    // conversions and the folder object of the general lookup. A folder written with its final
    // separator is answered without it, as the general lookup answers it.
    if (slash != std::string::npos && slash > 0) {
        const std::string plain = slash + 1 == native.size() ? native.substr(0, slash) : native;
        struct stat st {};
        if (plain.find('/') != std::string::npos && IsPlainPath(plain) && ::stat(plain.c_str(), &st) == 0)
            return plain;
    }
    if (slash == std::string::npos) return FindFileCaseInsensitive("", native);
    return FindFileCaseInsensitive(native.substr(0, slash + 1), native.substr(slash + 1));
}

namespace {
bool StatFile(const std::string& path, struct stat& st) {
    if (path.empty()) return false;
    return ::stat(file_detail::SystemPath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
}  // namespace

bool FileExists(const std::string& path) {
    // One stat: asked before every save (a note of a save cut short, the mirror set's key).
    struct stat st {};
    return StatFile(path, st);
}

bool FolderExists(const std::string& path) {
    if (path.empty()) return false;
    return QFileInfo(ToQtPath(path)).isDir();
}

bool MakeFolder(const std::string& path) {
    if (path.empty()) return false;
    return QDir().mkpath(ToQtPath(path));
}

long long FileSize(const std::string& path) {
    struct stat st {};
    return StatFile(path, st) ? static_cast<long long>(st.st_size) : -1;
}

long long FileModifiedTime(const std::string& path) {
    struct stat st {};
    if (!StatFile(path, st)) return -1;
    return static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
}

namespace {
DiskSpaceHook& DiskSpaceHookSlot() {
    static DiskSpaceHook hook;
    return hook;
}
}  // namespace

void SetDiskSpaceHook(DiskSpaceHook hook) { DiskSpaceHookSlot() = std::move(hook); }

long long AvailableDiskBytes(const std::string& path) {
    if (DiskSpaceHookSlot()) return DiskSpaceHookSlot()(path);
    const QString native = ToQtPath(path.empty() ? std::string(".") : path);
    // A file that does not exist yet is asked about through its folder.
    const QString asked = QFileInfo::exists(native) ? native : QFileInfo(native).absolutePath();
    struct statvfs st {};
    if (::statvfs(QFile::encodeName(asked).constData(), &st) != 0) return -1;
    return static_cast<long long>(st.f_bavail) * static_cast<long long>(st.f_frsize);
}

std::vector<FolderEntry> ListFolder(const std::string& folder) {
    std::vector<FolderEntry> entries;
    const QByteArray native = QFile::encodeName(ToQtPath(folder.empty() ? std::string(".") : folder));
    DIR* d = opendir(native.constData());
    if (!d) return entries;
    while (const dirent* e = readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        FolderEntry entry;
        entry.name = FromQtPath(QFile::decodeName(QByteArray(e->d_name)));
        struct stat st {};
        const QByteArray path = native + "/" + QByteArray(e->d_name);
        if (::stat(path.constData(), &st) == 0) {
            entry.folder = !S_ISREG(st.st_mode);
            entry.modified = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
        } else {
            entry.folder = true;  // a dangling link or an entry gone meanwhile: nothing to copy
        }
        entries.push_back(std::move(entry));
    }
    closedir(d);
    std::sort(entries.begin(), entries.end(), [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    return entries;
}

bool MakeOneFolder(const std::string& path) {
    if (path.empty()) return false;
    const QByteArray native = QFile::encodeName(ToQtPath(path));
    if (::mkdir(native.constData(), 0777) == 0) return true;
    return errno == EEXIST && FolderExists(path);
}

bool RemoveEmptyFolder(const std::string& path) {
    if (path.empty()) return false;
    return ::rmdir(QFile::encodeName(ToQtPath(path)).constData()) == 0 || !FolderExists(path);
}

bool RemoveFolderTree(const std::string& path) {
    if (path.empty()) return false;
    return QDir(ToQtPath(path)).removeRecursively() || !FolderExists(path);
}

namespace {

char FoldCase(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u >= 'a' && u <= 'z') return static_cast<char>(u - 32);
    // Windows-1252 accented letters: the lower-case block E0..FE (but F7) folds onto C0..DE.
    if (u >= 0xE0 && u != 0xF7 && u != 0xFF) return static_cast<char>(u - 32);
    return c;
}

bool MatchFrom(const std::string& name, size_t n, const std::string& mask, size_t m) {
    // Iterative match with back-tracking to the last "*".
    size_t starMask = std::string::npos, starName = 0;
    while (n < name.size()) {
        if (m < mask.size() && (mask[m] == '?' || (mask[m] != '*' && FoldCase(mask[m]) == FoldCase(name[n])))) {
            ++n;
            ++m;
        } else if (m < mask.size() && mask[m] == '*') {
            starMask = m++;
            starName = n;
        } else if (starMask != std::string::npos) {
            m = starMask + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == '*') ++m;
    return m == mask.size();
}

}  // namespace

bool MatchesFileMask(const std::string& name, const std::string& mask) {
    if (mask.empty() || mask == "*.*" || mask == "*") return true;
    if (MatchFrom(name, 0, mask, 0)) return true;
    // "name.*" also takes "name" (no extension at all).
    if (mask.size() >= 2 && mask.compare(mask.size() - 2, 2, ".*") == 0 && name.find('.') == std::string::npos)
        return MatchFrom(name, 0, mask.substr(0, mask.size() - 2), 0);
    return false;
}

}  // namespace platform
