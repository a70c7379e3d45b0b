#pragma once
// The safety copies of an archive's files, and what a load does with a file it finds damaged.
//
// Record file "<base>.A1R": every whole rewrite keeps the old file as one of nine safety copies ".Sr",
// ".Sr1".."Sr8" (a free name first, else the oldest). A record file found damaged at load (records that
// cannot be records, a tail that is no whole record, fewer records than its newest whole copy has live
// ones) is told, and the newest whole copy offered: taken, the file is rebuilt from its own sound records
// and what only the copy has, the damaged file kept as "<base>.Dan". A copy the user wants to decide
// about later leaves the rotation as "<base>.Srt": no save replaces it, and every start offers it again
// until the user takes it or lets it go back among the others.
//
// Structure file "<base>.A1K": checked on its own before the record file is read with it (a damaged
// structure would read the records with a wrong size and make junk of them). A damaged one is told and
// its newest whole copy ".Sk0".."Sk2" offered, the damaged file kept as "<base>.Dak"; without a whole
// structure the archive is not loaded.
//
// A whole rewrite (SaveArchive) works under the exclusive slot from the record file as it is then, not only the
// list: elements found by record number or code, records another workstation added kept. The disk's room is checked
// first (platform::AvailableDiskBytes, replaced in tests by SetDiskSpaceHook); a sort keeps the file before it as
// its only copy (SafetyCopies::OnlyThis), so an archive sorted at every start does not fill the disk with copies of
// itself. A sound record has a status of live or deleted, a code within 0..99,999,999 and its chunks in order
// (IsSoundArchiveRecord). A start made while no other workstation works removes what killed processes left in the
// archive folder: temporaries of whole-file saves (platform::IsTemporaryFileName) and a layout change stopped before
// its marker (RemoveArchiveFolderLeftovers), nothing while a settings save's note stays (its temporaries).
#include <cstdint>
#include <string>
#include <vector>

#include "archives/archive_model.h"

namespace platform {
class RecordFile;
}

namespace archives {

// The safety copies of a record file: the old file is kept under one of nine names at every save.
inline constexpr const char* RecordSafetyCopyExtensions[] = {"Sr",  "Sr1", "Sr2", "Sr3", "Sr4",
                                                             "Sr5", "Sr6", "Sr7", "Sr8"};
// The name the next safety copy of the record file takes: a free one, else the oldest copy.
std::string NextSafetyCopyName(const std::string& recordPath);
// The name the damaged record file is kept under when it is rebuilt: "<base>.Dan".
std::string DamagedRecordFileName(const std::string& recordPath);
// The copy held out of the rotation until the user decides about it: "<base>.Srt".
std::string HeldSafetyCopyName(const std::string& recordPath);
// The name a damaged structure file is kept under when its copy takes its place: "<base>.Dak".
std::string DamagedStructureFileName(const std::string& structurePath);
// The damaged files about which the user was asked are not asked about again in this run.
void ResetDamagedArchiveAnswers();

// The state ReadRecordStates gives a record that cannot be one (IsSoundArchiveRecord).
inline constexpr char UnsoundRecordState = '\0';
inline bool IsRecordStatus(char state) { return state == 'R' || state == 'A'; }
// Code and state of every record of a record file of the size class, read in large blocks: the status
// byte of a sound record, UnsoundRecordState for any other.
bool ReadRecordStates(const platform::RecordFile& file, int sizeClass, std::vector<int32_t>& codes,
                      std::string& states);

// The structure file checked before the record file is read with it. False when it is damaged and no
// whole copy took its place: the archive is then not loaded (told once a run). `restored` says whether a
// copy took its place.
bool CheckStructureBeforeLoad(const RecArchivio& archive, const std::string& baseName, bool* restored = nullptr);
// The record file checked against its safety copies before it is read: an incomplete file rebuilt, a
// tail that is no whole record told, and a file holding fewer records than its newest whole copy has
// live ones offered that copy; a copy held for the user is offered while it holds elements the file
// lacks. The highest code of a copy still held (0 when none): no new element may take one of its codes
// while the user has not decided, or its element would not come back.
int32_t CheckRecordFileBeforeLoad(RecArchivio& archive);
// The read found `invalid` records that cannot be records: told, and a whole copy offered. True when
// the file was rebuilt (it is to be read again).
bool OfferCopyForDamagedRecords(RecArchivio& archive, int invalid);
// The rotation's copies other than `kept` removed (never the held copy): a rewrite that keeps every
// element, only in another order, needs no more than its own copy. The bytes they held.
long long DropOtherSafetyCopies(const std::string& recordPath, const std::string& kept);
// The bytes the rotation's copies hold.
long long SafetyCopyBytes(const std::string& recordPath);

// What kills left in the archive folder: temporary files of whole-file saves ("*.tmp~") and the files
// of a layout change stopped before its marker ("<base>.A1R.nuovo", "<base>.A1K.nuovo"), removed at start
// when no other workstation works in the folder; a temporary that a settings note still there names is kept
// (core::SettingsSaveTemporariesInUse). The names removed.
std::vector<std::string> RemoveArchiveFolderLeftovers();

}  // namespace archives
