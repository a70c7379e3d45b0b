#pragma once
// Predefined field roles ("Partita IVA", "Codice Articolo"...): their default names, the map from a
// role to the archive field that carries its name, the special-field numbers derived from it, and
// the names of archives and kinds shown to the user. Texts are Windows-1252 bytes.
#include <string>

#include "archives/archive_model.h"

namespace archives {

// Default role names. Articles: 73..78 are the extra line-column names (defaults when blank).
std::string GetDefaultArticleFieldName(int p);
// Clients list for clients and contacts, suppliers list for every other kind; "Libero" past the list.
std::string GetPredefinedFieldName(int p, Tarchivio kind);
// The article list when the archive is handled as articles, else GetPredefinedFieldName.
std::string GetArchivePredefinedFieldName(const RecArchivio& archive, int p);

// NomeCampiDef3 := all empty, then the effective kind's default names.
void SetDefaultPredefinedFieldNames(RecArchivio& archive);
// CorrCampiDef3 from the names (case ignored; 180 never mapped), then SetSpecialFieldNumbers.
void RebuildPredefinedFieldMap(RecArchivio& archive);
// The archive field that holds role p (0 when none).
int MapPredefinedField(const RecArchivio& archive, int p);
bool HasPredefinedField(const RecArchivio& archive, int p);
void SetSpecialFieldNumbers(RecArchivio& archive);
// GestRicercaRapidaOk := the quick-search field exists and quick search is wanted.
void UpdateQuickSearchFlag(RecArchivio& archive);

// Names of kinds and archives.
std::string GetArchiveKindPluralName(int kind);
std::string GetArchiveKindSingularName(int kind);
std::string GetArchiveKindNameWithArticle(int kind);
std::string GetArchiveDisplayName(const RecArchivio& archive);
std::string GetArchiveElementsName(const RecArchivio& archive);
bool IsStandardArchiveName(const std::string& baseName);

// Name of a field's value table: the current name when not blank, else a kind prefix ("A_", "C_",
// "F_", "P_", "X_") and the compact field name.
std::string GetFieldTableName(int kind, const std::string& fieldName, const std::string& currentName,
                              bool supplierSharesClientTables);
// Lower case, then the first character upper-cased when it is a-z.
std::string CapitalizeFirst(const std::string& text);

}  // namespace archives
