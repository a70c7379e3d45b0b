/*
 * Keeps each archive's search groups as a tree that is read from and written to a tab-indented
 * text file, and links elements to groups through path texts in the archive's search-groups field.
 * LoadSearchGroups rebuilds the tree with parent pointers and seeds highestCodeGiven from the
 * codes found in element paths. The Add functions then draw each new code through
 * TakeNewGroupCode, which keeps that counter rising. SaveSearchGroups writes the tree back, or
 * deletes the file when the tree is empty. MarkGroupHits sets ValidoGrd by looking for a code
 * inside the element paths built by GroupPathText.
 */
#include "archives/search_groups.h"

#include <functional>
#include <limits>

#include "archives/archive_load.h"
#include "archives/archive_model.h"
#include "archives/field_values.h"
#include "core/param_files.h"
#include "core/settings_save.h"
#include "core/folders.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/paths.h"
#include "core/text_lists.h"
#include "platform/file_find.h"
#include "platform/text_file.h"

namespace archives {

std::string ChosenSearchGroupPath;
void ResetSearchGroupGlobals() { ChosenSearchGroupPath.clear(); }

namespace {
// The groups file of an archive under the name it is written with.
std::string SearchGroupsFileName(int archiveNumber) {
    return core::BuildPath(core::SharedDataFolder, "CatRc" + std::to_string(archiveNumber) + ".dat");
}
}  // namespace

std::string SearchGroupsFilePath(int archiveNumber) {
    // Resolves the built name against the names on disk regardless of case, so an existing file is
    // found even when its letters differ in case.
    return platform::FindPathCaseInsensitive(SearchGroupsFileName(archiveNumber));
}

bool SearchGroupsFileExists(int archiveNumber) { return core::FileExistsAt(SearchGroupsFilePath(archiveNumber)); }

bool LoadSearchGroups(int archiveNumber, SearchGroupTree& tree) {
    tree.root.children.clear();
    tree.highestCodeGiven = 0;
    std::vector<std::string> lines;
    // An unreadable or missing file leaves an empty tree, but the highest code is still taken from
    // the element paths, so new codes stay above the codes the elements already hold.
    if (!platform::ReadTextLines(SearchGroupsFilePath(archiveNumber), lines)) {
        tree.highestCodeGiven = HighestElementGroupCode(archiveNumber);
        return false;
    }
    // levels[d] is the last group read at depth d, with levels[0] the root. For the lines "5|A",
    // "\t6|B" and "\t\t\t7|C", C has depth 3, which is clamped to 2, so C becomes a child of B.
    std::vector<SearchGroup*> levels = {&tree.root};
    for (const std::string& line : lines) {
        if (core::IsBlank(line)) continue;
        size_t depth = 0;
        while (depth < line.size() && line[depth] == '\t') ++depth;
        // A line indented deeper than the one before hangs under the last group there is.
        depth = std::min(depth, levels.size() - 1);
        levels.resize(depth + 1);
        std::string rest = line.substr(depth);
        auto group = std::make_unique<SearchGroup>();
        group->code = core::PopBarFieldInt(rest);
        group->name = rest;
        group->parent = levels.back();
        SearchGroup* raw = group.get();
        levels.back()->children.push_back(std::move(group));
        levels.push_back(raw);
    }
    // Only element codes are counted here; the tree's own codes are compared later, in
    // TakeNewGroupCode.
    tree.highestCodeGiven = HighestElementGroupCode(archiveNumber);
    return true;
}

std::vector<std::string> SearchGroupLines(const SearchGroupTree& tree) {
    std::vector<std::string> lines;
    std::function<void(const SearchGroup&, int)> walk = [&](const SearchGroup& g, int depth) {
        for (const auto& child : g.children) {
            // The walk is pre-order with one tab per level, the same form LoadSearchGroups reads
            // back, so saving and loading keep the nesting.
            lines.push_back(std::string(size_t(depth), '\t') + std::to_string(child->code) + "|" + child->name);
            walk(*child, depth + 1);
        }
    };
    walk(tree.root, 0);
    return lines;
}

bool SaveSearchGroups(int archiveNumber, const SearchGroupTree& tree) {
    const std::string path = SearchGroupsFileName(archiveNumber);
    // An empty tree removes the file under whatever case it has on disk, and counts as success.
    if (tree.Empty()) {
        core::DeleteFileIfExists(SearchGroupsFilePath(archiveNumber));
        return true;
    }
    return core::SaveSettingsText(path, core::JoinSettingsLines(SearchGroupLines(tree)),
                                  "Gruppi di ricerca non salvati");
}

int HighestGroupCode(const SearchGroupTree& tree) {
    int highest = 0;
    std::function<void(const SearchGroup&)> walk = [&](const SearchGroup& g) {
        for (const auto& child : g.children) {
            highest = std::max(highest, child->code);
            walk(*child);
        }
    };
    walk(tree.root);
    return highest;
}

int HighestElementGroupCode(const RecArchivio& archive) {
    const int field = archive.DAT.iNcCatRic;
    // A field number of 0 or one out of range means the archive has no search-groups field, so
    // there is nothing to count.
    if (field < 1 || field > archive.Arita) return 0;
    // Every run of digits counts, a path cut short by its field included; a run too long to be a
    // code given here is no code.
    constexpr size_t kMostDigits = 9;
    int highest = 0;
    std::string text;
    for (PuntElem e = archive.PE; e; e = e->Psucc) {
        GetElementFieldText(archive, e, field, text);
        for (size_t i = 0; i < text.size();) {
            if (!core::IsDigit(static_cast<unsigned char>(text[i]))) {
                ++i;
                continue;
            }
            size_t end = i;
            int code = 0;
            while (end < text.size() && core::IsDigit(static_cast<unsigned char>(text[end]))) {
                // Only the first nine digits are accumulated, which keeps code within int. A run
                // of ten or more digits is then dropped: "|12|3456789012|" yields 12.
                if (end - i < kMostDigits) code = code * 10 + (text[end] - '0');
                ++end;
            }
            if (end - i <= kMostDigits) highest = std::max(highest, code);
            i = end;
        }
    }
    return highest;
}

int HighestElementGroupCode(int archiveNumber) {
    int highest = 0;
    ForEachArchive([&](const RecArchivio& a) {
        // Every loaded archive with that number is scanned, and the largest result wins.
        if (a.NUMARCH == archiveNumber) highest = std::max(highest, HighestElementGroupCode(a));
    });
    return highest;
}

int TakeNewGroupCode(int highestInTree, int& highestGiven) {
    const int highest = std::max(highestInTree, highestGiven);
    // A damaged file may hold the largest code there is: nothing is above it.
    highestGiven = highest < std::numeric_limits<int>::max() ? highest + 1 : highest;
    return highestGiven;
}

bool SearchGroupPathFits(const RecArchivio& archive, int n, const std::string& path) {
    // A field number out of range gives false, and nothing is reported.
    if (n < 1 || n > archive.Arita) return false;
    const INF_CAMPI& f = archive.DatiCampi[size_t(n)];
    if (int(path.size()) <= f.LunghCampo) return true;
    core::ReportError("Il gruppo non \xE8 stato associato: il suo percorso " + path + " ha " +
                      core::IntToText(int(path.size())) + " caratteri e il campo \"" + f.NomeCampo + "\" ne contiene " +
                      core::IntToText(f.LunghCampo) +
                      ". Allungare il campo (Lunghezza Campi) e associare di nuovo il gruppo");
    return false;
}

namespace {
std::unique_ptr<SearchGroup> NewGroup(SearchGroupTree& tree, SearchGroup* parent, const std::string& name) {
    auto group = std::make_unique<SearchGroup>();
    group->code = TakeNewGroupCode(HighestGroupCode(tree), tree.highestCodeGiven);
    group->name = name.empty() ? "  ...  " : name;
    group->parent = parent;
    return group;
}
}  // namespace

SearchGroup* AddGroupAfter(SearchGroupTree& tree, SearchGroup* after, const std::string& name) {
    // A null `after`, or one with no parent, puts the new group at the top level.
    SearchGroup* parent = after && after->parent ? after->parent : &tree.root;
    auto group = NewGroup(tree, parent, name);
    SearchGroup* raw = group.get();
    auto& siblings = parent->children;
    auto it = siblings.begin();
    while (it != siblings.end() && it->get() != after) ++it;
    // When `after` is not among the siblings (null included), the group is appended last.
    siblings.insert(it == siblings.end() ? siblings.end() : it + 1, std::move(group));
    return raw;
}

SearchGroup* AddSubGroup(SearchGroupTree& tree, SearchGroup* parent, const std::string& name) {
    if (!parent) parent = &tree.root;
    parent->children.push_back(NewGroup(tree, parent, name));
    return parent->children.back().get();
}

void DeleteGroup(SearchGroup* group) {
    // Erasing the owning pointer destroys the group and its whole subtree, so `group` and every
    // pointer into that subtree dangle afterwards.
    if (!group || !group->parent) return;
    auto& siblings = group->parent->children;
    for (auto it = siblings.begin(); it != siblings.end(); ++it) {
        if (it->get() == group) {
            siblings.erase(it);
            return;
        }
    }
}

SearchGroup* FindGroup(SearchGroupTree& tree, int code) {
    // The search is depth-first in tree order and returns the first group with that code; a code
    // no group has gives null.
    std::function<SearchGroup*(SearchGroup&)> walk = [&](SearchGroup& g) -> SearchGroup* {
        for (auto& child : g.children) {
            if (child->code == code) return child.get();
            if (SearchGroup* found = walk(*child)) return found;
        }
        return nullptr;
    };
    return walk(tree.root);
}

std::string GroupPathText(const SearchGroup* group) {
    std::string text = "|";
    // The walk climbs until it reaches the root, which has no parent and adds nothing: group 7
    // under top group 2 gives "|7|2|".
    for (const SearchGroup* g = group; g && g->parent; g = g->parent) text += std::to_string(g->code) + "|";
    return text;
}

int MarkGroupHits(RecArchivio& archive, int code) {
    // The bars on both sides keep code 2 from matching "|12|" or "|23|".
    const std::string key = "|" + std::to_string(code) + "|";
    std::string text;
    for (PuntElem e = archive.PE; e; e = e->Psucc) {
        GetElementFieldText(archive, e, archive.DAT.iNcCatRic, text);
        // Every element's flag is overwritten, so hits left by an earlier search are cleared.
        e->ValidoGrd = text.find(key) != std::string::npos;
    }
    return CountHitElements(archive.PE);
}

}  // namespace archives
