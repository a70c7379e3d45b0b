#pragma once
// The files of a document's e-invoice as the staged build moves them (staged_build.cpp): the copies of a
// file, one set aside with its copies, the record's emission withdrawn, and the register's names that follow
// the document's printed number.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/file_result.h"
#include "platform/whole_file.h"

namespace einvoice::staged_files {

// Copy options that never replace a file already there.
platform::CopyOptions KeepExisting();
// The copies of the e-invoice file `name` (no folder): its HTML copy beside it, the copies in the year
// folder and in the exchange folder, and theirs; `tags` the tags its HTML copies may carry.
std::vector<std::string> CopiesOf(const std::string& name, const std::vector<std::string>& tags);
// Whether the file of the document (no folder) was signed or sent, by its records.
bool SignedOrSent(const std::string& fileName);
// A file of the document that no longer stands for it is moved aside with `suffix`, and its copies go: from
// where it could still be signed or sent, nothing stays. The path it took goes to `moved`.
platform::FileResult SetFileAside(const std::string& name, const std::string& suffix,
                                  const std::vector<std::string>& tags, std::vector<std::string>& moved);
// The record no longer says the file `name` was emitted (nor signed): the file was set aside.
platform::FileResult WithdrawEmission(const std::string& recordPath, const std::string& name);
// The names the register gives the current document under the printed number `printed` (file_owner.h).
std::vector<std::string> NamesHeldUnder(int32_t printed);
// The names a document took under the printed number it had follow it to the one it is saved with: the
// number it left takes none of them (a later document of that number gets a spare name).
void FollowNames(int32_t from, int32_t to);

// The build's files put in their places, each pair (staged file, its place in the e-invoice folder): renamed
// over what stands there, then each receiving folder synced once for all. The staging folder is not synced: a
// stop that leaves a file there as well finds it again at the next start, whose promotion moves the same bytes.
platform::FileResult MoveIntoPlace(const std::vector<std::pair<std::string, std::string>>& moves);
// The copies of the placed files (each pair: the file, its copy) and the record's new text written together:
// every new file's data on the disk in one pass, then the renames, the copies before the record (which names the
// file the year folder holds), then each folder once. A failure answers what failed: `recordFailed` when it
// was the record.
platform::FileResult WriteCopiesAndRecord(const std::vector<std::pair<std::string, std::string>>& copies,
                                          const std::string& recordPath, const std::string& recordText,
                                          bool& recordFailed);

}  // namespace einvoice::staged_files
