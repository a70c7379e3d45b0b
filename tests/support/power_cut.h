#pragma once
// A power cut replayed: the file layer's write journal (platform::SetWriteJournal) records what a save
// does below one folder, and the states a power cut at each step can leave are made from it, as ext4 may
// leave them: a write is on the disk only once its file, or its whole file system (a backup's or a restore's
// one pass; the root is taken for one file system), was synced, and until then each one may be kept or
// lost, or torn across a page; names created, renamed and removed reach the disk folder by folder: in each
// folder in their order, all of them up to that folder's last sync (or its file system's) and any further
// part of the rest, whatever another folder's sync made durable (a file system may order names in different
// folders differently, so a sync of one folder says nothing of a name made in another). A folder made is on the disk only
// once its parent folder (or its file system) was synced after it: until then it may be lost with all it
// holds, whatever was synced inside it (a file system need not order a folder's creation before later syncs);
// a folder removed takes with it what it held, once its removal is on the disk.
// Files are followed through their renames and their folders' (a temporary file's data belong to the name it is
// renamed to).
// Each distinct state is given once.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/file_result.h"

namespace testing_support {

class PowerCutJournal {
public:
    using Files = std::map<std::string, std::string>;  // path below the root -> bytes

    // Starts recording below `root`: the files there now are what the disk holds (all synced before).
    explicit PowerCutJournal(const std::string& root) : m_root(Normal(root)) {
        m_before = ReadFiles(m_root);
        for (const auto& [file, bytes] : m_before) m_names[file] = m_nextInode++;
        platform::SetWriteJournal([this](const platform::JournalEntry& e) { Record(e); });
    }
    ~PowerCutJournal() { Stop(); }
    PowerCutJournal(const PowerCutJournal&) = delete;
    PowerCutJournal& operator=(const PowerCutJournal&) = delete;

    void Stop() { platform::SetWriteJournal({}); }
    const Files& Before() const { return m_before; }
    // Steps recorded below the root.
    size_t Steps() const { return m_events.size(); }
    // How many of them are syncs of data (a save that syncs nothing has none).
    size_t DataSyncs() const {
        size_t n = 0;
        for (const Event& e : m_events) n += e.kind == Kind::SyncData || e.kind == Kind::SyncAll ? 1 : 0;
        return n;
    }

    // Every distinct state a cut after each step (0 to all of them) can leave below the root; with `atCut`,
    // only the cuts it takes (a road of thousands of states sampled).
    std::vector<Files> States(const std::function<bool(size_t)>& atCut = {}) const {
        std::vector<Files> states;
        std::set<Files> seen;
        for (size_t cut = 0; cut <= m_events.size(); ++cut)
            if (!atCut || atCut(cut))
                for (Files& state : StatesAt(cut))
                    if (seen.insert(state).second) states.push_back(std::move(state));
        return states;
    }

    // Puts `state` below `root` (files not in it removed, every file of it written as it stands).
    static void Put(const std::string& root, const Files& state) {
        namespace fs = std::filesystem;
        std::vector<fs::path> extra;
        for (const auto& entry : fs::recursive_directory_iterator(root))
            if (entry.is_regular_file() && !state.count(fs::relative(entry.path(), root).generic_string()))
                extra.push_back(entry.path());
        for (const fs::path& path : extra) fs::remove(path);
        for (const auto& [name, bytes] : state) {
            const fs::path path = fs::path(root) / name;
            // A file that already holds the state's bytes is left alone: most of a tree is the same from one
            // state to the next.
            std::error_code error;
            if (fs::is_regular_file(path, error) && fs::file_size(path, error) == bytes.size()) {
                std::ifstream in(path, std::ios::binary);
                if (std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()) == bytes) continue;
            }
            fs::create_directories(path.parent_path());
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        }
    }

    static Files ReadFiles(const std::string& root) {
        namespace fs = std::filesystem;
        Files files;
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            if (!entry.is_regular_file()) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            files[fs::relative(entry.path(), root).generic_string()] =
                std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        return files;
    }

private:
    // SyncAll: a whole file system synced (the data of every file and every name written before it).
    enum class Kind { Name, Data, SyncData, SyncNames, SyncAll };
    enum class NameOp { Create, Rename, Remove, Link, MakeFolder, RenameFolder };
    struct Event {
        Kind kind = Kind::Name;
        NameOp op = NameOp::Create;
        std::string path, from;  // names below the root
        int inode = -1;          // data and their syncs; the inode a created name gets
        long long offset = 0;
        std::string bytes = {};
        bool truncate = false;  // a data event that cuts the file at `offset`
    };
    static Event Make(Kind kind, NameOp op, const std::string& path, const std::string& from, int inode) {
        Event e;
        e.kind = kind;
        e.op = op;
        e.path = path;
        e.from = from;
        e.inode = inode;
        return e;
    }
    static constexpr long long kPage = 4096;

    static std::string Normal(const std::string& path) {
        return std::filesystem::absolute(std::filesystem::path(path)).lexically_normal().generic_string();
    }
    // The name below the root, or empty when the path is elsewhere.
    std::string Below(const std::string& path) const {
        const std::string normal = Normal(path);
        if (normal == m_root) return ".";
        if (normal.compare(0, m_root.size() + 1, m_root + "/") != 0) return {};
        return normal.substr(m_root.size() + 1);
    }
    // The inode a name stands for now (followed through the journal), created when the name is new.
    int InodeOf(const std::string& name, bool create = false) {
        auto found = m_names.find(name);
        if (found != m_names.end() && !create) return found->second;
        const int inode = m_nextInode++;
        m_names[name] = inode;
        m_events.push_back(Make(Kind::Name, NameOp::Create, name, "", inode));
        return inode;
    }

    void Record(const platform::JournalEntry& e) {
        using platform::JournalStep;
        const std::string path = Below(e.path);
        if (path.empty()) return;
        switch (e.step) {
        case JournalStep::Create: InodeOf(path, true); break;
        case JournalStep::Write:
        case JournalStep::Truncate: {
            Event data = Make(Kind::Data, NameOp::Create, path, "", InodeOf(path));
            data.offset = e.offset;
            if (e.step == JournalStep::Write) data.bytes.assign(static_cast<const char*>(e.data), e.size);
            data.truncate = e.step == JournalStep::Truncate;
            m_events.push_back(std::move(data));
            break;
        }
        case JournalStep::SyncData:
            m_events.push_back(Make(Kind::SyncData, NameOp::Create, path, "", InodeOf(path)));
            break;
        case JournalStep::SyncNames: m_events.push_back(Make(Kind::SyncNames, NameOp::Create, path, "", -1)); break;
        case JournalStep::SyncAll: m_events.push_back(Make(Kind::SyncAll, NameOp::Create, path, "", -1)); break;
        case JournalStep::Rename:
        case JournalStep::Link: {
            const std::string from = Below(*e.from);
            // A folder renamed (a staged folder put in place whole) takes every name below it along.
            std::error_code error;
            if (e.step == JournalStep::Rename && std::filesystem::is_directory(e.path, error)) {
                m_events.push_back(Make(Kind::Name, NameOp::RenameFolder, path, from, -1));
                std::map<std::string, int> moved;
                for (auto at = m_names.begin(); at != m_names.end();) {
                    if (at->first.compare(0, from.size() + 1, from + "/") == 0) {
                        moved[path + at->first.substr(from.size())] = at->second;
                        at = m_names.erase(at);
                    } else {
                        ++at;
                    }
                }
                for (const auto& [name, inode] : moved) m_names[name] = inode;
                break;
            }
            const int inode = InodeOf(from);
            m_events.push_back(
                Make(Kind::Name, e.step == JournalStep::Rename ? NameOp::Rename : NameOp::Link, path, from, inode));
            m_names[path] = inode;
            if (e.step == JournalStep::Rename) m_names.erase(from);
            break;
        }
        case JournalStep::Remove:
            m_events.push_back(Make(Kind::Name, NameOp::Remove, path, "", -1));
            ErasePath(m_names, path);
            break;
        case JournalStep::MakeFolder: m_events.push_back(Make(Kind::Name, NameOp::MakeFolder, path, "", -1)); break;
        }
    }

    // How each data event of a cut is taken.
    enum class Take { Drop, Keep, Head, Tail };

    // The states of a cut after the first `cut` events.
    std::vector<Files> StatesAt(size_t cut) const {
        // Data events after their inode's last sync (and the file system's) before the cut are the unsynced ones.
        std::map<int, size_t> lastSync;
        size_t allSynced = 0;  // the events before it are all on the disk
        for (size_t i = 0; i < cut; ++i) {
            const Event& e = m_events[i];
            if (e.kind == Kind::SyncData) lastSync[e.inode] = i;
            if (e.kind == Kind::SyncAll) allSynced = i;
        }
        std::vector<size_t> unsynced;
        for (size_t i = allSynced; i < cut; ++i) {
            const Event& e = m_events[i];
            if (e.kind != Kind::Data) continue;
            const auto synced = lastSync.find(e.inode);
            if (synced == lastSync.end() || synced->second < i) unsynced.push_back(i);
        }
        // Every unsynced write kept, none, each alone lost, each alone kept, each torn at a page.
        std::vector<std::map<size_t, Take>> choices;
        std::map<size_t, Take> all, none;
        for (size_t i : unsynced) all[i] = Take::Keep, none[i] = Take::Drop;
        choices.push_back(all);
        choices.push_back(none);
        for (size_t i : unsynced) {
            auto lost = all;
            lost[i] = Take::Drop;
            choices.push_back(lost);
            auto alone = none;
            alone[i] = Take::Keep;
            choices.push_back(alone);
            const Event& e = m_events[i];
            if (!e.truncate && e.offset / kPage != (e.offset + static_cast<long long>(e.bytes.size()) - 1) / kPage) {
                auto head = all, tail = all;
                head[i] = Take::Head;
                tail[i] = Take::Tail;
                choices.push_back(head);
                choices.push_back(tail);
            }
        }
        // Folders made whose parent was not synced after them: none lost, each alone lost, all of them lost.
        std::vector<std::string> unsure;
        for (size_t i = 0; i < cut; ++i) {
            const Event& e = m_events[i];
            if (e.kind != Kind::Name || e.op != NameOp::MakeFolder) continue;
            const std::string parent = ParentOf(e.path);
            bool durable = false;
            for (size_t j = i + 1; j < cut && !durable; ++j)
                durable = m_events[j].kind == Kind::SyncAll ||
                          (m_events[j].kind == Kind::SyncNames && m_events[j].path == parent);
            if (!durable) unsure.push_back(e.path);
        }
        std::vector<std::vector<std::string>> lostFolders = {{}};
        for (const std::string& folder : unsure) lostFolders.push_back({folder});
        if (unsure.size() > 1) lostFolders.push_back(unsure);
        std::vector<Files> states;
        for (const auto& lost : lostFolders)
            for (const std::set<size_t>& kept : KeptNames(cut))
                for (const auto& choice : choices) states.push_back(Replay(cut, kept, choice, lost));
        return states;
    }

    // The folder whose entries a name event changes: a rename's or a link's is the new name's.
    static std::string FolderOfName(const Event& e) { return ParentOf(e.path); }

    // The name events before the cut that a power cut may keep, as sets of them: a name is on the disk once
    // its folder (or its file system) was synced after it; each folder keeps a first part of its other names,
    // in their order, whatever the other folders keep. Every combination when there are few; else each
    // folder's parts with every other folder's names kept (one folder behind the others), and the parts of
    // all of them in their order.
    std::vector<std::set<size_t>> KeptNames(size_t cut) const {
        std::set<size_t> durable;
        std::map<std::string, std::vector<size_t>> pending;  // folder -> its unsynced name events, in order
        for (size_t i = 0; i < cut; ++i) {
            const Event& e = m_events[i];
            if (e.kind == Kind::Name) {
                pending[FolderOfName(e)].push_back(i);
            } else if (e.kind == Kind::SyncAll) {
                for (auto& [folder, events] : pending) durable.insert(events.begin(), events.end());
                pending.clear();
            } else if (e.kind == Kind::SyncNames) {
                const auto synced = pending.find(e.path);
                if (synced == pending.end()) continue;
                durable.insert(synced->second.begin(), synced->second.end());
                pending.erase(synced);
            }
        }
        std::vector<const std::vector<size_t>*> folders;
        size_t combinations = 1;
        for (const auto& [folder, events] : pending) {
            folders.push_back(&events);
            combinations = std::min<size_t>(combinations * (events.size() + 1), kManyCombinations + 1);
        }
        const auto keep = [&durable, &folders](const std::vector<size_t>& parts) {
            std::set<size_t> kept = durable;
            for (size_t f = 0; f < folders.size(); ++f)
                kept.insert(folders[f]->begin(), folders[f]->begin() + static_cast<std::ptrdiff_t>(parts[f]));
            return kept;
        };
        std::set<std::set<size_t>> sets;
        if (combinations <= kManyCombinations) {
            std::vector<size_t> parts(folders.size(), 0);
            for (;;) {
                sets.insert(keep(parts));
                size_t f = 0;
                while (f < folders.size() && parts[f] == folders[f]->size()) parts[f++] = 0;
                if (f == folders.size()) break;
                ++parts[f];
            }
        } else {
            for (size_t f = 0; f < folders.size(); ++f)
                for (size_t part = 0; part < folders[f]->size(); ++part) {
                    std::vector<size_t> parts(folders.size(), 0);
                    for (size_t g = 0; g < folders.size(); ++g) parts[g] = folders[g]->size();
                    parts[f] = part;
                    sets.insert(keep(parts));
                }
            // In the order they were made, across the folders.
            std::vector<size_t> all;
            for (const auto* events : folders) all.insert(all.end(), events->begin(), events->end());
            std::sort(all.begin(), all.end());
            for (size_t n = 0; n <= all.size(); ++n) {
                std::set<size_t> kept = durable;
                kept.insert(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(n));
                sets.insert(std::move(kept));
            }
        }
        return {sets.begin(), sets.end()};
    }
    static constexpr size_t kManyCombinations = 8;

    // A name removed, and when it is a folder every name below it: a folder's removal on the disk takes what
    // it held, whether or not the removals inside it reached the disk first.
    static void ErasePath(std::map<std::string, int>& names, const std::string& path) {
        names.erase(path);
        const std::string below = path + "/";
        for (auto at = names.lower_bound(below); at != names.end() && at->first.compare(0, below.size(), below) == 0;)
            at = names.erase(at);
    }

    static std::string ParentOf(const std::string& path) {
        const size_t slash = path.rfind('/');
        return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
    }

    // The files below the root after the first `cut` events, the name events `kept` applied, each unsynced
    // data event taken as `choice` says and the folders `lost` gone with all they hold.
    Files Replay(size_t cut, const std::set<size_t>& kept, const std::map<size_t, Take>& choice,
                 const std::vector<std::string>& lost) const {
        std::map<int, std::string> inodes;
        std::map<std::string, int> names;
        int inode = 0;
        for (const auto& [file, bytes] : m_before) {
            inodes[inode] = bytes;
            names[file] = inode++;
        }
        for (size_t i = 0; i < cut; ++i) {
            const Event& e = m_events[i];
            if (e.kind == Kind::Name) {
                if (!kept.count(i)) continue;
                switch (e.op) {
                case NameOp::Create: names[e.path] = e.inode; break;
                case NameOp::Rename:
                case NameOp::Link:
                    if (names.count(e.from)) {
                        names[e.path] = names[e.from];
                        if (e.op == NameOp::Rename) names.erase(e.from);
                    }
                    break;
                case NameOp::Remove: ErasePath(names, e.path); break;
                case NameOp::MakeFolder: break;  // a folder holds files only as their paths say
                case NameOp::RenameFolder: {
                    std::map<std::string, int> moved;
                    for (auto at = names.begin(); at != names.end();) {
                        if (at->first.compare(0, e.from.size() + 1, e.from + "/") == 0) {
                            moved[e.path + at->first.substr(e.from.size())] = at->second;
                            at = names.erase(at);
                        } else {
                            ++at;
                        }
                    }
                    for (const auto& [name, inode] : moved) names[name] = inode;
                    break;
                }
                }
            } else if (e.kind == Kind::Data) {
                const auto how = choice.find(i);
                const Take take = how == choice.end() ? Take::Keep : how->second;
                if (take == Take::Drop) continue;
                std::string& bytes = inodes[e.inode];
                if (e.truncate) {
                    bytes.resize(static_cast<size_t>(e.offset));
                    continue;
                }
                long long from = e.offset, to = e.offset + static_cast<long long>(e.bytes.size());
                if (take == Take::Head) to = (from / kPage + 1) * kPage;
                if (take == Take::Tail) from = ((to - 1) / kPage) * kPage;
                if (static_cast<long long>(bytes.size()) < to) bytes.resize(static_cast<size_t>(to), '\0');
                bytes.replace(static_cast<size_t>(from), static_cast<size_t>(to - from), e.bytes,
                              static_cast<size_t>(from - e.offset), static_cast<size_t>(to - from));
            }
        }
        Files files;
        for (const auto& [name, id] : names) {
            const bool gone = std::any_of(lost.begin(), lost.end(), [&name = name](const std::string& folder) {
                return name.compare(0, folder.size() + 1, folder + "/") == 0;
            });
            if (!gone) files[name] = inodes[id];
        }
        return files;
    }

    std::string m_root;
    Files m_before;
    std::vector<Event> m_events;
    std::map<std::string, int> m_names;  // the journal's names as they stand, for following renames
    int m_nextInode = 0;
};

}  // namespace testing_support
