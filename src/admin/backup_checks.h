#pragma once
// What a restore checks in a backup folder that has no list of contents (made before the lists were
// kept, or the list lost): every archive, document and settings file it would take is read as the
// program's own load reads it, and the backup must hold every file of the data that belongs with the
// files it holds, so that a restore never puts a cut file back or leaves old files beside new ones.
#include <string>
#include <vector>

namespace admin {

// Whether `name` in `folder` is that of a file of the data the program reads by its name: an archive's
// record, structure, field-name or option file (of an archive the folder holds), a document set's keys,
// headers, lines or counters, a value table, a print model, a settings file. One such name taken by a folder
// is a data file the copy cannot take, never a sub-folder of the data.
bool IsDataFileName(const std::string& folder, const std::string& name);

// Why the file `name` of the backup folder `folder` would not load, or empty when it would (or when it
// is no file the program loads: pictures, PDFs, e-invoice files):
//   - an archive's record file: cut inside a record (its size against the record size its structure
//     file in the same folder gives), or holding records that cannot be records;
//   - a document file (keys, headers, lines, main and mirror set): cut inside a record;
//   - a text file the program reads as settings (structures, options, counters, the settings, last
//     values and company files): bytes no text file holds.
std::string UnlistedFileProblem(const std::string& folder, const std::string& name);

// The record, structure and document files of `dataFolder` matching `mask` that the backup folder lacks
// although it holds their archive (another file of the same archive or document set), and those of
// the standard archives, which every installation has, when it holds any archive at all. Names as the
// data folder spells them; empty when none is missing. Files of archives the backup holds nothing of
// were made after it.
std::vector<std::string> FilesMissingFromBackup(const std::string& backupFolder, const std::string& dataFolder,
                                                const std::string& mask);

}  // namespace admin
