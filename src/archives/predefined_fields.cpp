/*
 * Maps numbered predefined field roles (role p, from 1) to the archive fields that carry their
 * names, and gives the names of archives and kinds shown to the user. Default role names come from
 * the clients and suppliers lists here or, for articles, from the settings.
 * SetDefaultPredefinedFieldNames writes them into NomeCampiDef3. RebuildPredefinedFieldMap then
 * matches them against the field names into CorrCampiDef3 and derives the special-field numbers in
 * DAT, so the names must be set before the map is rebuilt. A role number is the position of its
 * name in the kind's list.
 */
#include "archives/predefined_fields.h"

#include <algorithm>
#include <array>

#include "core/file_names.h"
#include "core/last_values.h"
#include "core/paths.h"
#include "core/text_lists.h"

namespace archives {

namespace {

// Role names, index p - 1. Windows-1252 bytes: \xE0 is "a" with grave accent.
const char* const kClientNames[61] = {
    "Ragione Sociale", "Continuazione Rag. Soc.", "Indirizzo", "Citt\xE0", "Provincia", "CAP", "Regione",
    "CODICE", "Partita IVA", "Codice Fiscale", "Fatturato Precedente", "Fatturato Attuale",
    "Incremento Fatturato", "Saldo Attuale", "Fatturato Complessivo", "Data Ultima Fornitura",
    "Importo Ultima Fornitura", "Fido Concesso", "Codice Scadenze", "Sconto", "Listino", "Categoria A",
    "Categoria B", "Categoria C", "Dest. Merce 1", "Dest. Merce 2", "Dest. Merce 3", "Attivo S/N", "Note ...",
    "Email", "Scadenza", "Colore sfondo", "Banca d'Appoggio", "Codice ABI", "Codice CAB",
    "Gruppi per la ricerca", "Condizioni di Pagamento", "Provvigione Agente %", "Provvig. Sub-Agente %",
    "Tipo Incasso", "Fatturato Medio", "Percorso cartella", "Ritenuta d'Acconto", "Contributo Cassa",
    "Ricerca Rapida", "IVA sui documenti", "Esenzione CONAI in %", "Emettere Fattura Elett. S/N",
    "Persona Fisica (S/N)", "Prefisso fiscale paese (IT)", "Titolo Onorifico", "Numero codice EORI",
    "Codice Uff. PA/B2B", "Tipo trasferimento DdT", "Split Payment (S/N)", "Codice Punto Vendita $ Tipo",
    "Privato o Ente (P/E)", "PEC", "Rag.Soc. x Esportazione Doc.", "Codice x Esportazione Doc.",
    "Esportare su Ecommerce S/N",
};

// Suppliers: 1..21 as for clients, then these for 22..46.
const char* const kSupplierNames22[25] = {
    "Cod. Prima Nota", "Attivo S/N", "Note ...", "Email", "Scadenza", "Colore sfondo", "Gruppi per la ricerca",
    "Condizioni di Pagamento", "Tipo Pagamento", "Fatturato Medio", "Percorso cartella", "Ritenuta d'Acconto",
    "Contributo Cassa", "Ricerca Rapida", "IVA sui documenti", "Prefisso Lotti", "Categoria A", "Categoria B",
    "Categoria C", "Persona Fisica (S/N)", "Rag.Soc. Esportazione Doc.", "Codice x Esportazione Doc.",
    "Provvigione Agente %", "Provvig. Sub-Agente %", "Esportare su Ecommerce S/N",
};

// Special-field roles by effective kind: articles, clients, suppliers.
struct SpecialRoles {
    // Each member is a role number: the position from 1 of that role's name in the kind's list
    // (client ricRapd 45 is "Ricerca Rapida"). 0 means the kind has no such role, which
    // MapPredefinedField turns into field 0.
    int condPag, attivo, email, colSfo, colArt, scadenza, catRic, regPnot, ricRapd, tabPrz, note, prcCrt, incPag;
};
constexpr SpecialRoles kArticleRoles{0, 54, 0, 57, 51, 56, 58, 0, 71, 72, 55, 64, 0};
constexpr SpecialRoles kClientRoles{37, 28, 30, 32, 0, 31, 36, 0, 45, 0, 29, 42, 40};
// Supplier roles from 22 on index kSupplierNames22 at p - 22: regPnot 22 is "Cod. Prima Nota" and
// ricRapd 35 is "Ricerca Rapida".
constexpr SpecialRoles kSupplierRoles{29, 23, 25, 27, 0, 26, 28, 22, 35, 0, 24, 32, 30};

}  // namespace

std::string GetDefaultArticleFieldName(int p) {
    // The settings keep the list, with the user's names of the extra line columns (73..78).
    std::string name;
    core::GetDefaultArticleFieldName(p, name);
    return name;
}

std::string GetPredefinedFieldName(int p, Tarchivio kind) {
    // Clients and APersonale78 use the whole 61-name clients list. Every other kind, articles
    // included, shares names 1..21 with clients and takes 22..46 from the suppliers list. Any p
    // outside its list, 0 and negatives included, yields "Libero".
    if (kind == AClienti7 || kind == APersonale78) return p >= 1 && p <= 61 ? kClientNames[p - 1] : "Libero";
    if (p >= 1 && p <= 21) return kClientNames[p - 1];
    if (p >= 22 && p <= 46) return kSupplierNames22[p - 22];
    return "Libero";
}

std::string GetArchivePredefinedFieldName(const RecArchivio& archive, int p) {
    // The TipoArchArticoliOk flag, not TipoArc7, picks the article list; a blank name from the
    // settings reads as "Libero".
    if (archive.DAT.TipoArchArticoliOk) {
        const std::string name = GetDefaultArticleFieldName(p);
        return name.empty() ? "Libero" : name;
    }
    return GetPredefinedFieldName(p, archive.TipoArc7);
}

void SetDefaultPredefinedFieldNames(RecArchivio& archive) {
    // Every slot is emptied first, so roles past the kind's list, and all roles of kinds not
    // handled below, stay blank; slot 0 is never filled.
    archive.NomeCampiDef3.fill(std::string());
    switch (GetEffectiveArchiveKind(archive)) {
    case AArticoli78:
        // Roles 1..83 come from the settings, including the user's names for 73..78.
        for (int p = 1; p <= 83; ++p) archive.NomeCampiDef3[p] = GetDefaultArticleFieldName(p);
        break;
    case AClienti7:
        for (int p = 1; p <= 61; ++p) archive.NomeCampiDef3[p] = kClientNames[p - 1];
        break;
    case AFornitori7:
        // Goes through GetPredefinedFieldName, so 1..21 take client names and 22..46 supplier
        // ones.
        for (int p = 1; p <= 46; ++p) archive.NomeCampiDef3[p] = GetPredefinedFieldName(p, AFornitori7);
        break;
    default:
        break;
    }
}

void RebuildPredefinedFieldMap(RecArchivio& archive) {
    auto& map = archive.DAT.CorrCampiDef3;
    map.fill(0);
    // Fields past MaxArchiveFields are ignored, which keeps the indexing of upperNames and
    // DatiCampi in range; index 0 of upperNames stays unused.
    const int count = std::min(archive.Arita, MaxArchiveFields);
    std::array<std::string, MaxArchiveFields + 1> upperNames;
    for (int i = 1; i <= count; ++i) upperNames[i] = core::UpperCase(archive.DatiCampi[i].NomeCampo);
    // Names are compared upper-cased, so a field named "partita iva" finds client role 9. When two
    // fields share a name, the lower-numbered one wins through the break. A role with no matching
    // field keeps the 0 from the fill.
    for (int p = 1; p < PredefinedFieldSlots; ++p) {
        const std::string wanted = core::UpperCase(archive.NomeCampiDef3[p]);
        for (int i = 1; i <= count; ++i) {
            if (upperNames[i] == wanted) {
                map[p] = i;
                break;
            }
        }
    }
    // Must run after the map is complete, since each special number is read through CorrCampiDef3.
    SetSpecialFieldNumbers(archive);
}

int MapPredefinedField(const RecArchivio& archive, int p) {
    // Rejects role 0 and out-of-range roles. A stored field number above the current Arita also
    // reads as 0.
    if (p <= 0 || p >= PredefinedFieldSlots) return 0;
    const int field = archive.DAT.CorrCampiDef3[p];
    return field <= archive.Arita ? field : 0;
}

bool HasPredefinedField(const RecArchivio& archive, int p) {
    const int field = MapPredefinedField(archive, p);
    return field >= 1 && field <= archive.Arita;
}

void SetSpecialFieldNumbers(RecArchivio& archive) {
    const Tarchivio kind = GetEffectiveArchiveKind(archive);
    // Any kind other than articles and suppliers uses the client roles.
    const SpecialRoles& r = kind == AArticoli78 ? kArticleRoles : kind == AFornitori7 ? kSupplierRoles : kClientRoles;
    REC_DATILOC& d = archive.DAT;
    // Example: in a client archive whose field 7 is named "Condizioni di Pagamento", role 37 maps
    // to 7, so iNcCondPag becomes 7; with no such field it is 0.
    d.iNcCondPag = MapPredefinedField(archive, r.condPag);
    d.iNcAttivo = MapPredefinedField(archive, r.attivo);
    d.iNcEmail = MapPredefinedField(archive, r.email);
    d.iNcColSfo = MapPredefinedField(archive, r.colSfo);
    d.iNcColArt = MapPredefinedField(archive, r.colArt);
    d.iNcScadenza = MapPredefinedField(archive, r.scadenza);
    d.iNcCatRic = MapPredefinedField(archive, r.catRic);
    d.iNcRegPnot = MapPredefinedField(archive, r.regPnot);
    d.iNcRicRapd = MapPredefinedField(archive, r.ricRapd);
    d.iNcTabPrz = MapPredefinedField(archive, r.tabPrz);
    // These three keep the role number itself, not a mapped field number.
    d.NcNote = r.note;
    d.NcPrcCrt = r.prcCrt;
    d.NcIncPag = r.incPag;
    // Set before UpdateQuickSearchFlag, which reads it.
    d.EsisteCampoRicercaRapidaOk = d.iNcRicRapd >= 1 && d.iNcRicRapd <= archive.Arita;
    UpdateQuickSearchFlag(archive);
}

void UpdateQuickSearchFlag(RecArchivio& archive) {
    // Needs both the quick-search field and ParGestireRicercaRapidaOk; either false turns quick
    // search off.
    archive.DAT.GestRicercaRapidaOk = archive.DAT.EsisteCampoRicercaRapidaOk && archive.DAT.ParGestireRicercaRapidaOk;
}

std::string GetArchiveKindPluralName(int kind) {
    switch (kind) {
    case AArticoli78: return "Articoli";
    case AClienti7: return "Clienti";
    case AFornitori7: return "Fornitori";
    // Any kind value not listed falls to the default label.
    default: return "Personale";
    }
}

std::string GetArchiveKindSingularName(int kind) {
    switch (kind) {
    case AArticoli78: return "Articolo";
    case AClienti7: return "Cliente";
    case AFornitori7: return "Fornitore";
    default: return "Elemento";
    }
}

std::string GetArchiveKindNameWithArticle(int kind) {
    switch (kind) {
    case AArticoli78: return "l'Articolo";
    case AClienti7: return "il Cliente";
    case AFornitori7: return "il Fornitore";
    default: return "l'Elemento";
    }
}

namespace {
// A blank stored name falls back: an APersonale78 archive shows its own archive name capitalised,
// any other kind the plural kind name, such as "Clienti".
std::string GetArchiveNameOrDefault(const RecArchivio& archive, const std::string& stored) {
    const std::string name = CapitalizeFirst(core::TrimBlanks(stored));
    if (!name.empty()) return name;
    if (archive.TipoArc7 == APersonale78) return CapitalizeFirst(archive.NOME_ARCH7);
    return GetArchiveKindPluralName(archive.TipoArc7);
}
}  // namespace

std::string GetArchiveDisplayName(const RecArchivio& archive) {
    return GetArchiveNameOrDefault(archive, archive.DAT.NomeFArchivio7);
}

std::string GetArchiveElementsName(const RecArchivio& archive) {
    return GetArchiveNameOrDefault(archive, archive.DAT.NomeElementoArchivio7);
}

bool IsStandardArchiveName(const std::string& baseName) {
    // The folder and extension are dropped and the rest upper-cased, so a standard name matches
    // whatever its folder, extension or letter case.
    const std::string name = core::UpperCase(core::RemoveExtension(core::GetFileNameOfPath(baseName)));
    return name == core::kClientsArchiveName || name == core::kSuppliersArchiveName ||
           name == core::kArticlesArchiveName;
}

std::string GetFieldTableName(int kind, const std::string& fieldName, const std::string& currentName,
                              bool supplierSharesClientTables) {
    // A table name already set is returned as it is, surrounding blanks included.
    if (!core::TrimBlanks(currentName).empty()) return currentName;
    std::string prefix;
    switch (kind) {
    case AArticoli78: prefix = "A_"; break;
    case AClienti7: prefix = "C_"; break;
    case AFornitori7: prefix = "F_"; break;
    case APersonale78: prefix = "P_"; break;
    default: prefix = "X_"; break;
    }
    // With sharing on, supplier fields named exactly like these six (case and spacing must match)
    // take "C_". For example "Provincia" gets the clients' table name, not an "F_" one.
    if (supplierSharesClientTables && kind == AFornitori7) {
        for (const char* shared : {"Provincia", "Regione", "Codice Scadenze", "Categoria A", "Categoria B",
                                   "Categoria C"}) {
            if (fieldName == shared) prefix = "C_";
        }
    }
    return prefix + core::MakeCompactName(fieldName);
}

// Delegates to core::CapitalizeFirst.
std::string CapitalizeFirst(const std::string& text) { return core::CapitalizeFirst(text); }

}  // namespace archives
