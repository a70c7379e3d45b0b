#include "platform/file_find.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/inotify.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <climits>
#include <cstring>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <string_view>
#include <unistd.h>
#include <map>
#include <utility>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/file_result.h"
#include "platform/large_pages.h"
#include "platform/text_file.h"
#include "platform/whole_file.h"

namespace platform {

namespace {

// ---- The names of the folders met, as the system spells them (UTF-8), kept for the process
//
// A folder is listed when a name it lacks as written is asked for; its names go into one buffer and a
// table of their folded forms' hashes (open addressing, no allocation per name): a folder of fifty
// thousand files is noted in one pass. The names answer only while no change can have slipped past them:
// the folder's times are those they were read at, and the listing was taken at least two of the times'
// granularity after the folder's last change (git's rule for "racily clean" entries), so that any change
// since, by anyone, shows in the times. Nothing else vouches for them: the program's own changes are not
// told apart from another process's made at the same moment. A name the kept names cannot answer is
// looked for on the disk: every case of its letters tried when there are few (the program's names), the
// folder listed again otherwise.

// The form two spellings of one name share: ASCII letters in lower case, any other name folded as
// Unicode folds it (the names the program writes are ASCII; a user's may hold accented letters).
std::string Folded(std::string_view name) {
    std::string folded(name);
    for (char& c : folded) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()))
                .toCaseFolded()
                .toUtf8()
                .toStdString();
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return folded;
}

// The hash of a name's folded form, 32 bits of it; an ASCII name (all but a few) is hashed as it is
// folded, without a copy: a folder of fifty thousand names is hashed name by name.
uint32_t FoldedHash(std::string_view name) {
    uint64_t hash = 0xcbf29ce484222325ull;  // FNV-1a
    for (const char c : name) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            hash = 0xcbf29ce484222325ull;
            for (const char f : Folded(name)) hash = (hash ^ static_cast<unsigned char>(f)) * 0x100000001b3ull;
            break;
        }
        const char f = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        hash = (hash ^ static_cast<unsigned char>(f)) * 0x100000001b3ull;
    }
    return static_cast<uint32_t>(hash ^ (hash >> 32));
}

// The granularity the folders' times are taken at (ns): never finer than the file system's own.
std::atomic<long long> g_timeGranularity{kDefaultFolderTimeGranularity};

long long TakenAtGranularity(long long ns) {
    const long long g = g_timeGranularity.load(std::memory_order_relaxed);
    if (g <= 1) return ns;
    const long long r = ns % g;
    return ns - (r < 0 ? r + g : r);
}

long long ClockNow() {
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

// A folder as its status tells it: which one, and when its entries last changed (ns, at the granularity).
struct FolderState {
    unsigned long long device = 0, inode = 0;
    long long modified = 0, changed = 0;

    static bool Of(const std::string& folder, FolderState& state, off_t* size = nullptr) {
        struct stat st {};
        if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
        state = FolderState{st.st_dev, st.st_ino,
                            TakenAtGranularity(st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec),
                            TakenAtGranularity(st.st_ctim.tv_sec * 1000000000LL + st.st_ctim.tv_nsec)};
        if (size) *size = st.st_size;
        return true;
    }
    // Whether a listing begun at `listedAt` (the clock read before this state) holds every change the
    // state does not show: taken two granularities after the last change, any later change falls in a
    // later step of the times, whose lag behind the clock is at most one. The clock is this machine's; a
    // network folder's times are its server's, and a server whose clock runs late or whose times the
    // system caches shows another's change only once its times do.
    bool SettledAt(long long listedAt) const {
        return listedAt - std::max(modified, changed) >= 2 * g_timeGranularity.load(std::memory_order_relaxed);
    }
    bool operator==(const FolderState&) const = default;
};

class FolderNames {
public:
    FolderState state;     // the folder's state the names stand for
    bool settled = false;  // no change can have left that state as it is (FolderState::SettledAt)
    // The system tells every name made in the folder since it was listed, and each is added: the names
    // answer whatever the folder's times (Listings::Watch). `listed`: how many the listing held.
    bool heard = false;
    size_t listed = 0;

    // Every name of the folder as it is now; false when it cannot be read. `bytes`, the folder's size,
    // bounds its names: the tables are made once at about the size they need, not grown name by name.
    bool List(const std::string& folder, long long bytes) {
        DIR* d = opendir(folder.c_str());
        if (!d) return false;
        const auto room = static_cast<size_t>(std::clamp<long long>(bytes, 0, 64 << 20));
        m_names.reserve(room * 3 / 4);
        Resize(room / 40 * 2);
        bool whole = true;
        while (const dirent* e = readdir(d))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) whole = Add(e->d_name) && whole;
        closedir(d);
        return whole;
    }

    // The spellings held of the name `name`, smallest first.
    std::vector<std::string_view> Spellings(std::string_view name) const {
        std::vector<std::string_view> found;
        if (m_slots.empty()) return found;
        const uint32_t hash = FoldedHash(name);
        std::string folded;
        for (size_t i = Home(hash); m_slots[i].name != 0; i = (i + 1) & (m_slots.size() - 1)) {
            if (m_slots[i].hash != hash) continue;
            const std::string_view held(m_names.data() + m_slots[i].name - 1);
            if (folded.empty()) folded = Folded(name);
            if (Folded(held) == folded) found.push_back(held);
        }
        std::sort(found.begin(), found.end());
        return found;
    }

    // False when the folder's names outgrow what a table addresses.
    bool Add(std::string_view name) {
        if (m_names.size() + name.size() + 1 >= UINT32_MAX) return false;
        if ((m_count + 1) * 5 > m_slots.size() * 3) Resize(m_slots.size() * 2);
        const uint32_t hash = FoldedHash(name);
        size_t i = Home(hash);
        while (m_slots[i].name != 0) i = (i + 1) & (m_slots.size() - 1);
        m_slots[i] = Slot{hash, static_cast<uint32_t>(m_names.size() + 1)};
        m_names.append(name);
        m_names.push_back('\0');
        ++m_count;
        return true;
    }

    size_t Count() const { return m_count; }

private:
    struct Slot {
        uint32_t hash;
        uint32_t name;  // its offset in m_names + 1; 0: a free slot
    };
    size_t Home(uint32_t hash) const { return (hash * 0x9E3779B1u) >> (32 - m_bits); }
    void Resize(size_t wanted) {
        int bits = 6;
        while ((size_t{1} << bits) < wanted && bits < 31) ++bits;
        if ((size_t{1} << bits) <= m_slots.size()) return;
        Slots old(size_t{1} << bits, Slot{0, 0});
        old.swap(m_slots);
        m_bits = bits;
        for (const Slot& slot : old) {
            if (slot.name == 0) continue;
            size_t i = Home(slot.hash);
            while (m_slots[i].name != 0) i = (i + 1) & (m_slots.size() - 1);
            m_slots[i] = slot;
        }
    }
    using Slots = std::vector<Slot, LargeFilledTableAllocator<Slot>>;
    std::basic_string<char, std::char_traits<char>, LargeFilledTableAllocator<char>> m_names;
    Slots m_slots;
    int m_bits = 0;
    size_t m_count = 0;
};

using FolderKey = std::pair<unsigned long long, unsigned long long>;  // device, inode

// Whether the lookups take the system's notices of a folder's changes where it sends them all (SetFolderNoticesHeard).
std::atomic<bool> g_noticesHeard{true};

// File systems of this machine's disks and memory, whose every change, made by any process, the system
// notices; a network folder's (NFS, SMB, a FUSE mount) are made on other machines, unheard.
bool SendsEveryNotice(const std::string& folder) {
    struct statfs fs {};
    if (::statfs(folder.c_str(), &fs) != 0) return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
        case 0xEF53UL:      // ext2, ext3, ext4
        case 0x58465342UL:  // xfs
        case 0x9123683EUL:  // btrfs
        case 0x01021994UL:  // tmpfs
        case 0xF2F52010UL:  // f2fs
            return true;
        default:
            return false;
    }
}

struct Listings {
    std::mutex lock;  // the archives' loading thread looks up names too, and a folder may be listed ahead
    std::condition_variable listed;
    std::map<FolderKey, FolderNames> byFolder;
    std::map<FolderKey, pid_t> ahead;  // folders being listed ahead, by the process that asked (see fork)
    long long made = 0;
    std::map<FolderKey, long long> madeIn;  // by folder

    // The system's notices of the names made in the folders met (inotify), owned by one process: a child
    // made by fork shares the parent's queue and must not take its notices, so it opens a queue of its own.
    int notices = -1;
    pid_t noticesOwner = 0;
    std::map<int, FolderKey> watched;  // by watch
    // Names heard made in a folder being listed ahead, added to its names once listed; `lost`, the notices
    // overflowed meanwhile and the listing cannot answer.
    struct Heard {
        std::vector<std::string> names;
        bool lost = false;
    };
    std::map<FolderKey, Heard> heardWhileListed;

    void CountListing(const FolderState& state) {
        ++made;
        ++madeIn[{state.device, state.inode}];
    }

    FolderNames* Find(const FolderState& state) {
        const auto known = byFolder.find({state.device, state.inode});
        return known == byFolder.end() ? nullptr : &known->second;
    }
    // The names kept of the folder in `state` when they answer for it as it is now: heard since their
    // listing, or listed settled with the folder's times unchanged since.
    const FolderNames* Answering(const FolderState& state) {
        Hear();
        const FolderNames* names = Find(state);
        return names && (names->heard || (names->settled && names->state == state)) ? names : nullptr;
    }
    // Waits, `hold` being held, until the folder is no longer being listed ahead by this process (a child
    // made by fork has no such thread).
    void AwaitAhead(std::unique_lock<std::mutex>& hold, const FolderState& state) {
        const FolderKey key{state.device, state.inode};
        listed.wait(hold, [&] {
            const auto at = ahead.find(key);
            return at == ahead.end() || at->second != ::getpid();
        });
    }

    void ForgetHeard() {
        for (auto at = byFolder.begin(); at != byFolder.end();) at = at->second.heard ? byFolder.erase(at) : std::next(at);
        for (auto& [key, heard] : heardWhileListed) heard.lost = true;
    }

    // A child of fork shares its parent's queue of notices: it takes none of them (they are the parent's),
    // and the names kept up to date by them answer for it no more.
    void LeaveParentsNotices() {
        const pid_t self = ::getpid();
        if (noticesOwner == self) return;
        if (notices >= 0) ::close(notices);
        notices = -1;
        watched.clear();
        ForgetHeard();
        noticesOwner = self;
    }

    // This process's queue of notices, opened at first need; false when the system gives none.
    bool OwnNotices() {
        LeaveParentsNotices();
        if (notices < 0) notices = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        return notices >= 0;
    }

    // Takes the notices the system holds: each name made is added to its folder's names. When the queue
    // overflowed, or a folder's watch ended (the folder removed, its disk unmounted), the names it concerns
    // answer no more.
    void Hear() {
        LeaveParentsNotices();
        if (notices < 0) return;
        alignas(inotify_event) char buffer[16384];
        for (;;) {
            const ssize_t got = ::read(notices, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) return;
            for (ssize_t at = 0; at < got;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
                if (e->mask & IN_Q_OVERFLOW) {
                    ForgetHeard();
                    continue;
                }
                const auto folder = watched.find(e->wd);
                if (folder == watched.end()) continue;
                if (e->mask & IN_IGNORED) {
                    if (const auto names = byFolder.find(folder->second); names != byFolder.end() && names->second.heard)
                        byFolder.erase(names);
                    if (const auto heard = heardWhileListed.find(folder->second); heard != heardWhileListed.end())
                        heard->second.lost = true;
                    watched.erase(folder);
                    continue;
                }
                if (e->len == 0) continue;
                const std::string_view name(e->name);
                if (const auto names = byFolder.find(folder->second); names != byFolder.end() && names->second.heard) {
                    FolderNames& kept = names->second;
                    // Names made and removed again (a writer's temporary files) pile up: past as many again as
                    // the listing held, the folder is listed anew at its next lookup.
                    if (kept.Count() > 2 * kept.listed + 4096 || !kept.Add(name)) byFolder.erase(names);
                } else if (const auto heard = heardWhileListed.find(folder->second); heard != heardWhileListed.end()) {
                    heard->second.names.emplace_back(name);
                }
            }
        }
    }

    // Has the system tell every name made from now on in `folder` (path, system bytes), the folder in
    // `state`: true when it will, on a file system that hears every change, the folder at that path unchanged.
    bool Watch(const std::string& folder, const FolderState& state) {
        if (!g_noticesHeard.load(std::memory_order_relaxed) || !SendsEveryNotice(folder) || !OwnNotices()) return false;
        const int wd = ::inotify_add_watch(notices, folder.c_str(), IN_CREATE | IN_MOVED_TO | IN_ONLYDIR);
        if (wd < 0) return false;
        FolderState now;
        if (!FolderState::Of(folder, now) || now.device != state.device || now.inode != state.inode) {
            if (!watched.count(wd)) ::inotify_rm_watch(notices, wd);
            return false;
        }
        watched[wd] = {state.device, state.inode};
        return true;
    }
};

// Never destroyed: a folder listed ahead may still be being listed as the program ends.
Listings& KeptListings() {
    static Listings* listings = new Listings;
    return *listings;
}

// The smallest spelling `names` hold of `name` that is still on the disk in `folder`; empty when none.
std::string SpellingListed(const FolderNames& names, const std::string& folder, const std::string& name) {
    for (const std::string_view spelling : names.Spellings(name)) {
        struct stat entry {};
        if (::lstat((folder + "/").append(spelling).c_str(), &entry) == 0) return std::string(spelling);
    }
    return {};
}

// The most letters of a name whose every case is tried on the disk instead of listing its folder: at most 256
// looks of the system's, well under a millisecond, where a folder of fifty thousand files takes tens.
constexpr size_t kMostLettersTried = 8;

// The smallest spelling on the disk of `name`, found by trying each case of its letters, into `found`
// (empty when none); false, nothing tried, for a name of other than ASCII bytes or of more letters. The
// cases are tried from the smallest spelling up (an upper-case letter sorts before its lower case, the first
// letter weighs most): the first one there is the answer.
bool SpellingTried(const std::string& folder, const std::string& name, std::string& found) {
    size_t letters[kMostLettersTried];
    size_t count = 0;
    for (size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (c >= 0x80) return false;
        if ((c | 0x20) < 'a' || (c | 0x20) > 'z') continue;
        if (count == kMostLettersTried) return false;
        letters[count++] = i;
    }
    found.clear();
    int dir = -1;
    do {
        dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (dir < 0 && errno == EINTR);
    if (dir < 0) return true;
    std::string spelling = name;
    for (unsigned cases = 0; cases < (1u << count); ++cases) {
        for (size_t b = 0; b < count; ++b) {
            char& c = spelling[letters[b]];
            c = static_cast<char>((cases >> (count - 1 - b) & 1) ? (c | 0x20) : (c & ~0x20));
        }
        struct stat entry {};
        if (::fstatat(dir, spelling.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0) {
            found = spelling;
            break;
        }
    }
    ::close(dir);
    return true;
}

// Whether two names are spellings of one: ASCII letters compared without their case, any other name by
// its folded form.
bool SameNameFolded(std::string_view a, std::string_view b) {
    if (a.size() == b.size()) {
        bool ascii = true;
        for (size_t i = 0; i < a.size() && ascii; ++i) {
            const auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
            if (x >= 0x80 || y >= 0x80) ascii = false;
            else if (x != y && ((x | 0x20) != (y | 0x20) || (x | 0x20) < 'a' || (x | 0x20) > 'z')) return false;
        }
        if (ascii) return true;
    }
    return Folded(a) == Folded(b);
}

// The smallest spelling of `name` among the folder's entries read now, in one pass that keeps nothing: a
// listing that could not vouch for the folder later. False when the folder cannot be read.
bool SpellingScanned(const std::string& folder, const std::string& name, std::string& found) {
    DIR* d = opendir(folder.c_str());
    if (!d) return false;
    found.clear();
    while (const dirent* e = readdir(d)) {
        const std::string_view entry(e->d_name);
        if (entry == "." || entry == ".." || !SameNameFolded(entry, name)) continue;
        if (found.empty() || entry < found) found.assign(entry);
    }
    closedir(d);
    return true;
}

// The spelling on disk of `name` (system bytes) in `folder` (system bytes), which holds no file of that
// name as written: the smallest spelling there is; empty when there is none. The folder's kept names
// answer while they still vouch for it. A folder whose changes the system tells is listed once and its
// names kept up to date by what it tells. Otherwise a folder that has settled is listed again and its names
// kept; one changed moments ago (as the program's own writes leave it) has a name of few letters tried in
// each case, any other looked for in one pass over its entries, nothing kept.
std::string SpellingOnDisk(const std::string& folder, const std::string& name) {
    // The clock before the state, the state before the listing: a change made meanwhile shows in the
    // next state.
    const long long now = ClockNow();
    FolderState state;
    off_t size = 0;
    if (!FolderState::Of(folder, state, &size)) return {};
    Listings& listings = KeptListings();
    std::unique_lock<std::mutex> hold(listings.lock);
    listings.AwaitAhead(hold, state);
    if (const FolderNames* names = listings.Answering(state)) return SpellingListed(*names, folder, name);
    // Watched before it is listed: a name made during the listing is told after it.
    const bool heard = listings.Watch(folder, state);
    std::string found;
    if (!heard && !state.SettledAt(now)) {
        hold.unlock();
        if (SpellingTried(folder, name, found)) return found;
        if (!SpellingScanned(folder, name, found)) return {};
        hold.lock();
        listings.CountListing(state);
        return found;
    }
    FolderNames listed;
    if (!listed.List(folder, static_cast<long long>(size))) return {};
    listings.CountListing(state);
    listed.state = state;
    listed.settled = !heard;
    listed.heard = heard;
    listed.listed = listed.Count();
    found = SpellingListed(listed, folder, name);
    listings.byFolder[{state.device, state.inode}] = std::move(listed);
    return found;
}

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

long long FolderListingsMade(const std::string& folder) {
    FolderState state;
    const bool one = !folder.empty();
    if (one && !FolderState::Of(QFile::encodeName(QDir::cleanPath(ToQtPath(folder))).toStdString(), state)) return 0;
    Listings& listings = KeptListings();
    const std::lock_guard<std::mutex> hold(listings.lock);
    if (!one) return listings.made;
    const auto at = listings.madeIn.find({state.device, state.inode});
    return at == listings.madeIn.end() ? 0 : at->second;
}

void SetFolderTimeGranularity(long long nanoseconds) {
    g_timeGranularity.store(std::max(nanoseconds, 1LL), std::memory_order_relaxed);
}

long long FolderTimeGranularity() { return g_timeGranularity.load(std::memory_order_relaxed); }

void ListFolderAhead(const std::string& folder) {
    if (folder.empty()) return;
    const std::string path = QFile::encodeName(QDir::cleanPath(ToQtPath(folder))).toStdString();
    const long long now = ClockNow();
    FolderState state;
    off_t size = 0;
    if (!FolderState::Of(path, state, &size)) return;
    Listings& listings = KeptListings();
    const FolderKey key{state.device, state.inode};
    bool heard = false;
    {
        const std::lock_guard<std::mutex> hold(listings.lock);
        if (listings.Answering(state) || listings.ahead.count(key)) return;
        heard = listings.Watch(path, state);
        // A folder changed moments ago, unwatched, would not be vouched for by a listing: its names are
        // tried instead.
        if (!heard && !state.SettledAt(now)) return;
        if (heard) listings.heardWhileListed[key] = {};
        listings.ahead[key] = ::getpid();
    }
    const auto list = [path, state, size, key, heard] {
        FolderNames names;
        const bool whole = names.List(path, static_cast<long long>(size));
        names.state = state;
        names.settled = !heard;
        names.heard = heard;
        names.listed = names.Count();
        Listings& listings = KeptListings();
        {
            const std::lock_guard<std::mutex> hold(listings.lock);
            listings.ahead.erase(key);
            // What was made in the folder while it was listed, told meanwhile.
            bool current = whole;
            if (heard) {
                listings.Hear();
                const auto told = listings.heardWhileListed.find(key);
                current = current && told != listings.heardWhileListed.end() && !told->second.lost;
                if (current)
                    for (const std::string& name : told->second.names) current = names.Add(name) && current;
                if (told != listings.heardWhileListed.end()) listings.heardWhileListed.erase(told);
            }
            // Every lookup of the folder waited for this listing: nothing newer was kept of it.
            if (whole) listings.CountListing(state);
            if (current) listings.byFolder[key] = std::move(names);
        }
        listings.listed.notify_all();
    };
    try {
        std::thread(list).detach();
    } catch (const std::system_error&) {
        const std::lock_guard<std::mutex> hold(listings.lock);
        listings.ahead.erase(key);  // no thread: the first lookup lists the folder itself
        listings.heardWhileListed.erase(key);
    }
}

void SetFolderNoticesHeard(bool heard) {
    g_noticesHeard.store(heard, std::memory_order_relaxed);
    Listings& listings = KeptListings();
    const std::lock_guard<std::mutex> hold(listings.lock);
    if (heard) return;
    // Nothing is kept by the notices any more: their queue goes too, so that no look-up reads it.
    listings.ForgetHeard();
    if (listings.notices >= 0) ::close(listings.notices);
    listings.notices = -1;
    listings.watched.clear();
}

void ForgetFolderListings() {
    Listings& listings = KeptListings();
    const std::lock_guard<std::mutex> hold(listings.lock);
    listings.byFolder.clear();
    for (auto& [key, heard] : listings.heardWhileListed) heard.lost = true;
}

std::string FindFileCaseInsensitive(const std::string& folder, const std::string& name) {
    const QString qfolder = ToQtPath(folder);
    const QString qname = ToQtPath(name);
    const QDir dir(qfolder.isEmpty() ? QStringLiteral(".") : qfolder);
    const QString exact = dir.filePath(qname);
    if (QFileInfo::exists(exact)) return FromQtPath(exact);
    const std::string found = SpellingOnDisk(QFile::encodeName(QDir::cleanPath(dir.path())).toStdString(),
                                             QFile::encodeName(qname).toStdString());
    return Answered(exact, FromQtPath(found.empty() ? exact : dir.filePath(QFile::decodeName(found.c_str()))));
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

FileResult FileStatus(const std::string& path) {
    struct stat st {};
    if (path.empty()) return FileResult::Failure(FileStep::Open, path, ENOENT);
    if (::stat(file_detail::SystemPath(path).c_str(), &st) != 0) return FileResult::Failure(FileStep::Open, path, errno);
    if (!S_ISREG(st.st_mode)) return FileResult::Failure(FileStep::Open, path, S_ISDIR(st.st_mode) ? EISDIR : kNotRegularFile);
    return {};
}

bool FolderExists(const std::string& path) {
    if (path.empty()) return false;
    return QFileInfo(ToQtPath(path)).isDir();
}

bool MakeFolder(const std::string& path) { return MakeFolderDurably(path, true).Ok(); }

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

std::vector<FolderEntry> ListFolder(const std::string& folder, bool withTimes) {
    std::vector<FolderEntry> entries;
    const QByteArray native = QFile::encodeName(ToQtPath(folder.empty() ? std::string(".") : folder));
    DIR* d = opendir(native.constData());
    if (!d) return entries;
    while (const dirent* e = readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        FolderEntry entry;
        entry.name = FromQtPath(QFile::decodeName(QByteArray(e->d_name)));
        if (!withTimes && e->d_type != DT_UNKNOWN && e->d_type != DT_LNK) {
            entry.folder = e->d_type != DT_REG;
            entries.push_back(std::move(entry));
            continue;
        }
        struct stat st {};
        const QByteArray path = native + "/" + QByteArray(e->d_name);
        if (::stat(path.constData(), &st) == 0) {
            entry.folder = !S_ISREG(st.st_mode);
            if (withTimes) entry.modified = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
        } else {
            entry.folder = true;  // a dangling link or an entry gone meanwhile: nothing to copy
        }
        entries.push_back(std::move(entry));
    }
    closedir(d);
    std::sort(entries.begin(), entries.end(), [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    return entries;
}

bool MakeOneFolder(const std::string& path) { return MakeFolderDurably(path, false).Ok(); }

bool RemoveEmptyFolder(const std::string& path) {
    if (path.empty()) return false;
    const QByteArray native = QFile::encodeName(QDir::cleanPath(ToQtPath(path)));
    if (::rmdir(native.constData()) != 0) return !FolderExists(path);
    std::string removed = NativePath(path);
    while (removed.size() > 1 && removed.back() == '/') removed.pop_back();
    file_detail::Journal(JournalStep::Remove, removed);
    return true;
}

namespace {

// Every name below `folder`, each folder's after those it holds: the order a tree is removed in.
void ListTreeForRemoval(const std::string& folder, std::vector<std::string>& names) {
    for (const FolderEntry& e : ListFolder(folder)) {
        const std::string name = folder + "/" + e.name;
        if (e.folder) ListTreeForRemoval(name, names);
        names.push_back(name);
    }
}

}  // namespace

bool RemoveFolderTree(const std::string& path) {
    if (path.empty()) return false;
    // The journal hears each name that went, as a power-cut replay needs them: a staging folder's note
    // removed with its folder is no note any more.
    std::string native = NativePath(path);
    while (native.size() > 1 && native.back() == '/') native.pop_back();
    const bool told = file_detail::JournalOn() && FolderExists(native);
    std::vector<std::string> names;
    if (told) ListTreeForRemoval(native, names);
    const bool removed = QDir(ToQtPath(path)).removeRecursively() || !FolderExists(path);
    if (told) {
        names.push_back(native);
        for (const std::string& name : names)
            if (!FileExists(name) && !FolderExists(name)) file_detail::Journal(JournalStep::Remove, name);
    }
    return removed;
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
