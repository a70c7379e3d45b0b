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
    bool Empty() const { return root.children.empty(); }
};

// The path text of the group chosen in the groups window; empty when none was chosen. The element
// editor reads it after the window closes.
extern std::string ChosenSearchGroupPath;
void ResetSearchGroupGlobals();

std::string SearchGroupsFilePath(int archiveNumber);
bool SearchGroupsFileExists(int archiveNumber);
// A missing file gives an empty tree (and false).
bool LoadSearchGroups(int archiveNumber, SearchGroupTree& tree);
// An empty tree deletes the file. False when the file could not be written.
bool SaveSearchGroups(int archiveNumber, const SearchGroupTree& tree);
// The text form of the tree (lines without line ends).
std::vector<std::string> SearchGroupLines(const SearchGroupTree& tree);

int HighestGroupCode(const SearchGroupTree& tree);
// A new group after `after` at its level, or as the last child of `parent`; its code is the highest + 1.
// An empty name becomes "  ...  ".
SearchGroup* AddGroupAfter(SearchGroupTree& tree, SearchGroup* after, const std::string& name);
SearchGroup* AddSubGroup(SearchGroupTree& tree, SearchGroup* parent, const std::string& name);
// Deletes the group with all its sub-groups.
void DeleteGroup(SearchGroup* group);
SearchGroup* FindGroup(SearchGroupTree& tree, int code);
// "|" + code + "|" + parent's code + "|" ... up to the top group.
std::string GroupPathText(const SearchGroup* group);
// Makes every element a hit exactly when its trimmed search-groups field contains "|" + code + "|".
struct RecArchivio;
int MarkGroupHits(RecArchivio& archive, int code);

}  // namespace archives
