#pragma once
// Which fields the element editor (view 0) and the search window (view 1) show: the ticks of the
// activation window, the four preset levels of use, the groups of turnover, sales-analysis and
// goods-destination fields, the profiles kept as ".pac" text files, and storing the ticks in the
// archive (its structure file, or the per-user "_c.Dat").
#include <string>
#include <vector>

#include "archives/archive_model.h"

namespace archives {

// One tick per field 1..Arita (index 0 is field 1).
using FieldTicks = std::vector<bool>;

// The list item of a field: its name, with " (obbligatorio)" for a required field.
std::string ActivationItemText(const INF_CAMPI& field);
std::vector<std::string> ActivationItems(const RecArchivio& archive);
// "Attenzione! Nessun campo attivato", "Attivato un solo campo", "Attivati <n> campi".
std::string ActivationCountText(int ticked);

// The ticks of a view as stored: active now, or required (editor view only).
FieldTicks ActivationTicksForView(const RecArchivio& archive, int view);
// Levels 0 "Minima", 1 "Media", 2 "Tipica", 3 "Completa".
void ApplyActivationLevel(const RecArchivio& archive, int level, FieldTicks& ticks);
// Role p's item takes the value when a field holds the role; otherwise nothing happens.
void SetRoleTick(const RecArchivio& archive, int p, bool value, FieldTicks& ticks);
bool RoleTick(const RecArchivio& archive, int p, const FieldTicks& ticks);
bool IsRolePresent(const RecArchivio& archive, int p);
// The three groups of the tick boxes: turnover (roles 11-17), sales analysis (22-24), goods
// destinations (25-27).
inline constexpr int ActivationGroups[3][2] = {{11, 17}, {22, 24}, {25, 27}};
bool IsActivationGroupPresent(const RecArchivio& archive, int group);
void SetActivationGroup(const RecArchivio& archive, int group, bool value, FieldTicks& ticks);

// Profiles: two lines per item (its text, "S" or "N"). Reading ticks the items named (case ignored),
// keeps the others and ignores pairs that name no item. False when the file could not be written or
// read; nothing changes then.
bool WriteActivationProfile(const std::string& path, const std::vector<std::string>& items, const FieldTicks& ticks);
bool ReadActivationProfile(const std::string& path, const std::vector<std::string>& items, FieldTicks& ticks);
// The profiles with the extension in the archive folder, as full paths (the file system's order).
std::vector<std::string> ListActivationProfiles(const std::string& extension);

// OK of the window: the view choice (0 both, 1 editor, 2 search) becomes TpAttivaCampi and the ticks
// are stored in the views it names, then saved where the activation is kept. False when a file could
// not be written (after its error).
bool StoreFieldActivation(RecArchivio& archive, const FieldTicks& ticks, int choice);

}  // namespace archives
