#pragma once
// Search groups: a user-defined tree of named groups per archive, kept in "CatRc" + archive number +
// ".dat" of the shared data folder, one line per group in tree order: one tab per level below the
// top, the code, "|" and the name. An element belongs to a group through the group's path text
// ("|7|2|" for group 7 under group 2) held in its search-groups field.
#include <memory>
#include <string>
#include <vector>

namespace archives {

struct SearchGroup {
    int code = 0;
    std::string name;
    SearchGroup* parent = nullptr;
    std::vector<std::unique_ptr<SearchGroup>> children;
};

// The tree of one archive; the root is not a group.
struct SearchGroupTree {
    SearchGroup root;
    // The highest code given before, beyond those of the tree: a deleted group's code may still stand
    // in the paths its elements kept, and a new group given that code would gather them.
    int highestCodeGiven = 0;
    bool Empty() const { return root.children.empty(); }
};

// The path text of the group chosen in the groups window; empty when none was chosen. The element
// editor reads it after the window closes.
extern std::string ChosenSearchGroupPath;
void ResetSearchGroupGlobals();

std::string SearchGroupsFilePath(int archiveNumber);
bool SearchGroupsFileExists(int archiveNumber);
// A missing file gives an empty tree (and false). The highest code given is taken from the paths the
// elements of the loaded archive of that number hold.
bool LoadSearchGroups(int archiveNumber, SearchGroupTree& tree);
// An empty tree deletes the file. False after a failure, told naming the file and the cause.
[[nodiscard]] bool SaveSearchGroups(int archiveNumber, const SearchGroupTree& tree);
// The text form of the tree (lines without line ends).
std::vector<std::string> SearchGroupLines(const SearchGroupTree& tree);

struct RecArchivio;
int HighestGroupCode(const SearchGroupTree& tree);
// The highest code that stands in the group paths the elements hold (0 for none); the loaded archive
// of that number for the second form (0 when none is loaded).
int HighestElementGroupCode(const RecArchivio& archive);
int HighestElementGroupCode(int archiveNumber);
// The code of a new group: above every code of the tree and every code given before, which it then
// becomes. A code is never given twice, so no element's old path ever names a new group.
int TakeNewGroupCode(int highestInTree, int& highestGiven);
// A new group after `after` at its level, or as the last child of `parent`, with a new code.
// An empty name becomes "  ...  ".
SearchGroup* AddGroupAfter(SearchGroupTree& tree, SearchGroup* after, const std::string& name);
SearchGroup* AddSubGroup(SearchGroupTree& tree, SearchGroup* parent, const std::string& name);
// Deletes the group with all its sub-groups.
void DeleteGroup(SearchGroup* group);
SearchGroup* FindGroup(SearchGroupTree& tree, int code);
// "|" + code + "|" + parent's code + "|" ... up to the top group.
std::string GroupPathText(const SearchGroup* group);
// Makes every element a hit exactly when its trimmed search-groups field contains "|" + code + "|".
int MarkGroupHits(RecArchivio& archive, int code);
// Whether a group's path text fits the archive's field n whole. A cut path would drop the element out
// of its top group without a word: the user is told instead, and nothing is stored.
bool SearchGroupPathFits(const RecArchivio& archive, int n, const std::string& path);

}  // namespace archives
