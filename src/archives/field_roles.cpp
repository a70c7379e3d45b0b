/*
 * Matches predefined roles to archive fields by name and stores the names the roles take.
 * FindFieldForRoleName tries an exact match and only then a match on letters and digits alone.
 * StoreRoleNames copies the names into NomeCampiDef3, saves them and reloads them, so the archive
 * in memory is rebuilt from the stored names.
 */
#include "archives/field_roles.h"

#include <algorithm>

#include "archives/structure_files.h"
#include "core/number_text.h"
#include "core/text_lists.h"

namespace archives {

int FindFieldForRoleName(const RecArchivio& archive, const std::string& roleName) {
    const int n = std::clamp(archive.Arita, 0, MaxArchiveFields);
    for (int i = 1; i <= n; ++i)
        if (archive.DatiCampi[size_t(i)].NomeCampo == roleName) return i;
    // An exact match wins over a loose one: a role "Cod. Fiscale" takes a field named so even if
    // an earlier field "COD FISCALE" matches loosely.
    const std::string wanted = core::KeepAlnumUpper(roleName);
    if (wanted.empty()) return 0;
    for (int i = 1; i <= n; ++i)
        if (core::KeepAlnumUpper(archive.DatiCampi[size_t(i)].NomeCampo) == wanted) return i;
    return 0;
}

std::string DescribeChangedCorrespondences(int count) {
    if (count <= 0) return "Nessuna corrispondenza modificata";
    if (count == 1) return "Una corrispondenza modificata";
    return core::IntToText(count) + " corrispondenze modificate";
}

bool StoreRoleNames(RecArchivio& archive, const std::vector<std::string>& names) {
    for (size_t p = 1; p < names.size() && p < size_t(PredefinedFieldSlots); ++p) archive.NomeCampiDef3[p] = names[p];
    const bool saved = SavePredefinedFieldNames(archive);
    // Runs whether or not the save succeeded; the result reports the save alone.
    LoadPredefinedFieldNames(archive);
    return saved;
}

}  // namespace archives
