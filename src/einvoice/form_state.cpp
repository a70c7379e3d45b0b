/*
 * Turns the e-invoice window's data into one text of "~" fields and back, and keeps the fixed
 * lists its choices index. StateFields is the single table of fields 2 to 98, which both
 * BuildEInvoiceFormState and ParseEInvoiceFormState walk, so both see the same order. Each field
 * goes by its kind: texts as they are, flags as "1" or empty, indexes as numbers, and grids as a
 * row count followed by their cells. StateGrid holds the grids as one row-major vector of cells.
 * The defaults file keeps one such text, built with the seller's account left blank; the pension
 * fund type is read from any such text by skipping to its position.
 */
#include "einvoice/form_state.h"

#include <algorithm>

#include "core/param_files.h"
#include "core/settings_save.h"
#include "core/company_data.h"
#include "core/folders.h"
#include "core/dates.h"
#include "core/last_values.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/paths.h"
#include "core/program_values.h"
#include "core/text_lists.h"
#include "documents/current_document.h"
#include "einvoice/fill_from_document.h"
#include "platform/text_file.h"

namespace einvoice {

// ---- grid ----

StateGrid::StateGrid(int columns, std::vector<int> keyColumns)
    : m_columns(columns), m_keys(std::move(keyColumns)), m_cells(size_t(columns) * 3) {}

// A grid never has fewer than one row. Since the column count is fixed and cells are row-major, a
// resize keeps each existing cell in its place, drops the last rows when shrinking and appends
// empty rows when growing.
void StateGrid::SetRowCount(int rows) {
    m_rows = std::max(1, rows);
    m_cells.resize(size_t(m_rows) * size_t(m_columns));
}

// A column or row out of range reads as the static empty string instead of failing, so callers may
// read past the last row without checking.
const std::string& StateGrid::Cell(int column, int row) const {
    static const std::string empty;
    if (column < 0 || column >= m_columns || row < 0 || row >= m_rows) return empty;
    return m_cells[size_t(row) * size_t(m_columns) + size_t(column)];
}

void StateGrid::SetCell(int column, int row, const std::string& text) {
    if (column < 0 || column >= m_columns || row < 0 || row >= m_rows) return;
    m_cells[size_t(row) * size_t(m_columns) + size_t(column)] = text;
}

// Starts at index m_columns, so row 0 is never cleared. The row count stays as it is; only the
// cells of rows 1 onward are emptied.
void StateGrid::ClearRows() {
    for (size_t i = size_t(m_columns); i < m_cells.size(); ++i) m_cells[i].clear();
}

// A row counts as used when any key column is not blank. A grid built with no key columns never
// has a used row, so it stores a count of 0.
bool StateGrid::IsRowUsed(int row) const {
    for (int k : m_keys)
        if (!core::IsBlank(Cell(k, row))) return true;
    return false;
}

// ---- fixed lists ----

const std::vector<std::string> WithholdingTypeItems = {"RT01  ritenuta persone fisiche",
                                                       "RT02  ritenuta persone giuridiche"};
const std::vector<std::string> PaymentReasonItems = {
    "A   prestazioni di lavoro autonomo rientranti nell'esercizio di arte o professione abituale",
    "B   utilizzazione economica, da parte dell'autore o dell'inventore, di opere dell'ingegno",
    "C   utili derivanti da contratti di associazione in partecipazione",
    "D   utili spettanti ai soci promotori e ai soci fondatori delle societa' di capitali",
    "E   levata di protesti cambiari da parte dei segretari comunali",
    "G   indennita' corrisposte per la cessazione di attivita' sportiva professionale",
    "H   indennita' corrisposte per la cessazione dei rapporti di agenzia",
    "I   indennita' corrisposte per la cessazione da funzioni notarili",
    "L   utilizzazione economica di opere dell'ingegno da parte di soggetto diverso dall'autore",
    "M   prestazioni di lavoro autonomo non esercitate abitualmente",
    "N   indennita' di trasferta, rimborso forfettario di spese, premi e compensi sportivi",
    "O   prestazioni di lavoro autonomo non abituali senza obbligo di iscrizione alla gestione separata",
    "P   compensi a soggetti non residenti per l'uso di attrezzature industriali",
    "Q   provvigioni corrisposte ad agente o rappresentante di commercio monomandatario",
    "R   provvigioni corrisposte ad agente o rappresentante di commercio plurimandatario",
    "S   provvigioni corrisposte a commissionario",
    "T   provvigioni corrisposte a mediatore",
    "U   provvigioni corrisposte a procacciatore di affari",
    "V   provvigioni corrisposte a incaricato per le vendite a domicilio",
    "W   corrispettivi erogati per prestazioni relative a contratti d'appalto",
    "X   canoni corrisposti da societa' o enti residenti per fatture e ritenute di anni precedenti",
    "Y   canoni corrisposti da societa' o enti residenti per periodi successivi",
    "Z   titolo diverso dai precedenti",
    "L1  redditi derivanti dall'utilizzazione economica di opere dell'ingegno acquistati a titolo oneroso",
    "M1  redditi derivanti dall'assunzione di obblighi di fare, di non fare o permettere",
    "O1  redditi derivanti dall'assunzione di obblighi di fare, non fare o permettere (senza gestione separata)",
    "V1  redditi derivanti da attivita' commerciali non esercitate abitualmente",
};
// Only TC22 has its contribution-withheld flag set. IsContributionWithheldForFund reads the flag
// by position, so only index 21 gives true.
const std::array<PensionFundType, 22> PensionFundTypes = {{
    {"TC01", "Cassa nazionale previdenza e assistenza avvocati e procuratori legali", false},
    {"TC02", "Cassa previdenza dottori commercialisti", false},
    {"TC03", "Cassa previdenza e assistenza geometri", false},
    {"TC04", "Cassa nazionale previdenza e assistenza ingegneri e architetti liberi professionisti", false},
    {"TC05", "Cassa nazionale del notariato", false},
    {"TC06", "Cassa nazionale previdenza e assistenza ragionieri e periti commerciali", false},
    {"TC07", "Ente nazionale assistenza agenti e rappresentanti di commercio (ENASARCO)", false},
    {"TC08", "Ente nazionale previdenza e assistenza consulenti del lavoro (ENPACL)", false},
    {"TC09", "Ente nazionale previdenza e assistenza medici (ENPAM)", false},
    {"TC10", "Ente nazionale previdenza e assistenza farmacisti (ENPAF)", false},
    {"TC11", "Ente nazionale previdenza e assistenza veterinari (ENPAV)", false},
    {"TC12", "Ente nazionale previdenza e assistenza impiegati dell'agricoltura (ENPAIA)", false},
    {"TC13", "Fondo previdenza impiegati imprese di spedizione e agenzie marittime", false},
    {"TC14", "Istituto nazionale previdenza giornalisti italiani (INPGI)", false},
    {"TC15", "Opera nazionale assistenza orfani sanitari italiani (ONAOSI)", false},
    {"TC16", "Cassa autonoma assistenza integrativa giornalisti italiani (CASAGIT)", false},
    {"TC17", "Ente previdenza periti industriali e periti industriali laureati (EPPI)", false},
    {"TC18", "Ente previdenza e assistenza pluricategoriale (EPAP)", false},
    {"TC19", "Ente nazionale previdenza e assistenza biologi (ENPAB)", false},
    {"TC20", "Ente nazionale previdenza e assistenza professione infermieristica (ENPAPI)", false},
    {"TC21", "Ente nazionale previdenza e assistenza psicologi (ENPAP)", false},
    {"TC22", "INPS", true},
}};
// Built in the same order as PensionFundTypes, with two blanks between code and name. A combo
// index therefore picks the same entry that IsContributionWithheldForFund reads.
const std::vector<std::string> PensionFundTypeItems = [] {
    std::vector<std::string> items;
    for (const PensionFundType& fund : PensionFundTypes) items.push_back(std::string(fund.code) + "  " + fund.name);
    return items;
}();
const std::vector<std::string> ExemptionNatureItems = {
    "        nessuna esenzione", "N1  escluse ex art. 15", "N2  non soggette", "N3  non imponibili",
    "N4  esenti", "N5  regime del margine", "N6  inversione contabile (reverse charge)",
    "N7  IVA assolta in altro stato UE",
    // The sub-codes follow the families, so that the indexes stored in documents keep their meaning.
    "N2.1  non soggette artt. da 7 a 7-septies DPR 633/72", "N2.2  non soggette - altri casi",
    "N3.1  non imponibili - esportazioni", "N3.2  non imponibili - cessioni intracomunitarie",
    "N3.3  non imponibili - cessioni verso San Marino",
    "N3.4  non imponibili - operazioni assimilate alle cessioni all'esportazione",
    "N3.5  non imponibili - a seguito di dichiarazioni d'intento",
    "N3.6  non imponibili - altre operazioni che non concorrono alla formazione del plafond",
    "N6.1  inversione contabile - cessione di rottami e altri materiali di recupero",
    "N6.2  inversione contabile - cessione di oro e argento puro",
    "N6.3  inversione contabile - subappalto nel settore edile",
    "N6.4  inversione contabile - cessione di fabbricati",
    "N6.5  inversione contabile - cessione di telefoni cellulari",
    "N6.6  inversione contabile - cessione di prodotti elettronici",
    "N6.7  inversione contabile - prestazioni comparto edile e settori connessi",
    "N6.8  inversione contabile - operazioni settore energetico",
    "N6.9  inversione contabile - altri casi"};
const std::vector<std::string> DocumentTypeItems = {
    "TD01    fattura", "TD02    acconto/anticipo su fattura", "TD03    acconto/anticipo su parcella",
    "TD04    nota di credito", "TD05    nota di debito", "TD06    parcella", "TD20    autofattura"};
const std::vector<std::string> PaymentTermsItems = {"TP01  pagamento a rate", "TP02  pagamento completo",
                                                    "TP03  anticipo"};
const std::vector<std::string> PaymentMethodItems = {
    "MP01   contanti", "MP02   assegno", "MP03   assegno circolare", "MP04   contanti presso Tesoreria",
    "MP05   bonifico", "MP06   vaglia cambiario", "MP07   bollettino bancario", "MP08   carta di pagamento",
    "MP09   RID", "MP10   RID utenze", "MP11   RID veloce", "MP12   RIBA", "MP13   MAV",
    "MP14   quietanza erario", "MP15   giroconto su conti di contabilit\xE0 speciale",
    "MP16   domiciliazione bancaria", "MP17   domiciliazione postale", "MP18   bollettino di c/c postale",
    "MP19   SEPA Direct Debit", "MP20   SEPA Direct Debit CORE", "MP21   SEPA Direct Debit B2B",
    "MP22   Trattenuta su somme gi\xE0 riscosse"};
const std::vector<std::string> VatChargeabilityItems = {
    "     non definita", "I   IVA ad esigibilit\xE0 Immediata", "D   IVA ad esigibilit\xE0 Differita",
    "S   scissione dei pagamenti"};

// Gives 0 when core::SellerIsPerson and 1 otherwise; in WithholdingTypeItems order these are the
// RT01 and RT02 items.
int DefaultWithholdingType() { return core::SellerIsPerson ? 0 : 1; }

// Any index outside the list, including -1 for no choice, gives an empty text rather than failing.
std::string ComboItemText(const std::vector<std::string>& items, int index) {
    if (index < 0 || index >= int(items.size())) return "";
    return items[size_t(index)];
}

// ---- the 98 fields ----

namespace {

// Decides how a field is written: Text as it is, Flag as "1" or empty, InvertedFlag as empty when
// set, Index as a number, Grid as a count followed by cells.
enum class FieldKind { Text, Flag, InvertedFlag, Index, Grid };

// Exactly one pointer is set, the one matching kind, and it points into the form passed to
// StateFields. The reference is only good while that form lives.
struct FieldRef {
    FieldKind kind;
    std::string* text = nullptr;
    bool* flag = nullptr;
    int* index = nullptr;
    StateGrid* grid = nullptr;
};

// Positional aggregate initialisation sets kind plus the one pointer its kind uses; the others
// stay null.
FieldRef T(std::string& s) { return {FieldKind::Text, &s}; }
FieldRef F(bool& b) { return {FieldKind::Flag, nullptr, &b}; }
FieldRef I(int& i) { return {FieldKind::Index, nullptr, nullptr, &i}; }
FieldRef G(StateGrid& g) { return {FieldKind::Grid, nullptr, nullptr, nullptr, &g}; }

// Fields 2..98 in their stored order (field 1 is the format tag).
std::vector<FieldRef> StateFields(EInvoiceFormData& f) {
    // Built by hand because no helper makes an InvertedFlag. Field 87 is stored as "1" when
    // RadioButton_UPA6 is false.
    FieldRef upa{FieldKind::InvertedFlag, nullptr, &f.RadioButton_UPA6};
    // Each entry's position is its place in every stored state, because parsing walks this same
    // table. Moving or inserting an entry shifts every later field of states already saved.
    return {
        T(f.Ed_IT6), F(f.CheckBox_Fis6), T(f.Ed_TitOnor6), T(f.Ed_NumEori6), T(f.Ed_CodUf1),        // 2-6
        T(f.Ed_NumInvio1), T(f.Ed_ProgrFile1), I(f.Cb_EsCas4), I(f.Cb_EsigIva5), I(f.Cb_CasPag4),  // 7-11
        I(f.Cb_TipDoc4), I(f.Cb_TipoPag6), I(f.Cb_TipRit4), I(f.Cb_TpCas4), T(f.Cbt_Divisa4),      // 12-16
        T(f.Cbt_TipCod5), F(f.CheckBox_CodArt5), I(f.Cb_CondPag6), F(f.CheckBox_Art73),            // 17-20
        F(f.CheckBox_BolVirt), F(f.CheckBox_2110), F(f.CheckBox_2111),                             // 21-23
        F(f.CheckBox_212), F(f.CheckBox_213), F(f.CheckBox_214), F(f.CheckBox_215),                // 24-27
        F(f.CheckBox_216), F(f.CheckBox_217), F(f.CheckBox_218),                                   // 28-30
        F(f.CheckBox_219), F(f.CheckBox_2191), F(f.CheckBox_21912), F(f.CheckBox_24),              // 31-34
        F(f.CheckBox_FisV), T(f.Ed_RifAmm4), T(f.Ed_21161), T(f.Ed_21162), T(f.Ed_Rif_22115),      // 35-39
        T(f.Ed_Causale), T(f.Ed_2110), T(f.Ed_21111), T(f.Ed_21112), T(f.Ed_21910), T(f.Ed_21911),  // 40-45
        T(f.Ed_219121), T(f.Ed_219122), T(f.Ed_219123), T(f.Ed_219124), T(f.Ed_219125),            // 46-50
        T(f.Ed_219126), T(f.Ed_21913d), T(f.Ed_21913m), T(f.Ed_21913o), T(f.Ed_21914),             // 51-55
        T(f.Ed_2192), T(f.Ed_2193), T(f.Ed_2194), T(f.Ed_2195), T(f.Ed_2196), T(f.Ed_2197),        // 56-61
        T(f.Ed_2198), T(f.Ed_2199d), T(f.Ed_2199m), T(f.Ed_2199o),                                 // 62-65
        T(f.Ed_CodFiscV), T(f.Ed_CognV), T(f.Ed_EoriV), T(f.Ed_ITV), T(f.Ed_NomeV), T(f.Ed_PivaV),  // 66-71
        T(f.Ed_RagSocV), T(f.Ed_TitV),                                                             // 72-73
        G(f.StringGrid_212), G(f.StringGrid_213), G(f.StringGrid_214), G(f.StringGrid_215),        // 74-77
        G(f.StringGrid_216), G(f.StringGrid_217), G(f.StringGrid_218), G(f.StringGrid_242),        // 78-81
        G(f.StringGrid_25), F(f.CheckBox_25), G(f.StringGrid_Causale), T(f.Ed_Rif_126),            // 82-85
        T(f.Ed_PecCl1), upa,                                                                       // 86-87
        T(f.Ed_15111_IdP), T(f.Ed_15112_Iva), T(f.Ed_1512_CodFisc), T(f.Ed_15131_Den),             // 88-91
        T(f.Ed_15132_Nome), T(f.Ed_15133_Cogn), T(f.Ed_15134_Tit), T(f.Ed_15135_Eori),             // 92-95
        F(f.CheckBox_15Fis), F(f.CheckBox_151), I(f.RadioGroup_16),                                // 96-98
    };
}

// This cap counts row 0 too, so a parsed grid keeps at most 998 data rows.
constexpr int MaxStateGridRows = 999;

// How many "~" fields a state text still holds: a row count read from it can never promise more.
size_t FieldsLeft(const std::string& rest) {
    if (rest.empty()) return 0;
    const size_t separators = static_cast<size_t>(std::count(rest.begin(), rest.end(), '~'));
    return separators + (rest.back() == '~' ? 0 : 1);
}

}  // namespace

std::string BuildEInvoiceFormState(const EInvoiceFormData& form) {
    // The cast exists only because StateFields takes a non-const form; every branch below only
    // reads through the pointers.
    EInvoiceFormData& f = const_cast<EInvoiceFormData&>(form);  // the field table only reads here
    // The "$1" tag is field 1; the parser reports any other non-blank tag.
    std::string text = core::EncodeTildeField("$1");
    for (const FieldRef& ref : StateFields(f)) {
        switch (ref.kind) {
        case FieldKind::Text: text += core::EncodeTildeField(*ref.text); break;
        case FieldKind::Flag: text += core::EncodeTildeField(*ref.flag ? "1" : ""); break;
        case FieldKind::InvertedFlag: text += core::EncodeTildeField(*ref.flag ? "" : "1"); break;
        case FieldKind::Index: text += core::EncodeTildeField(core::FormatIntOrEmpty(*ref.index)); break;
        // Only used rows from 1 onward are written, so gaps close up. For example, with rows 1 and
        // 3 used, the count is 2 and a reload puts them in rows 1 and 2.
        case FieldKind::Grid: {
            const StateGrid& g = *ref.grid;
            std::vector<int> used;
            for (int r = 1; r < g.RowCount(); ++r)
                if (g.IsRowUsed(r)) used.push_back(r);
            text += core::EncodeTildeField(core::FormatIntOrEmpty(static_cast<long long>(used.size())));
            for (int r : used)
                for (int c = 0; c < g.ColCount(); ++c) text += core::EncodeTildeField(g.Cell(c, r));
            break;
        }
        }
    }
    return text;
}

// A text shorter than 10 characters is treated as holding almost nothing, which turns on the
// defaults for fields 13 and 19 below. A wrong tag is shown only with report, and parsing goes on
// anyway.
void ParseEInvoiceFormState(EInvoiceFormData& form, const std::string& text, bool report) {
    bool numberError = false;
    const bool shortText = text.size() < 10;
    std::string rest = text;
    const std::string tag = core::PopTildeField(rest);
    if (report && !tag.empty() && tag != "$1") core::ShowErrorT("Versione Fattura Elettronica errata");

    // A field that is not a number sets numberError instead of stopping. All such errors are
    // reported once, at the end.
    auto readIndex = [&](std::string& list) {
        const std::string field = core::PopTildeField(list);
        return core::TextToIntChecked(field, numberError);
    };

    // Starts at the tag's number and is raised before each field, so it matches the numbers beside
    // StateFields' entries.
    int number = 1;
    for (const FieldRef& ref : StateFields(form)) {
        ++number;
        // Taken before this field is popped: it tells whether the state still reached this field
        // at all.
        const bool present = !rest.empty();
        switch (ref.kind) {
        case FieldKind::Text: *ref.text = core::PopTildeField(rest); break;
        case FieldKind::Flag: *ref.flag = core::PopTildeField(rest) == "1"; break;
        case FieldKind::InvertedFlag: {
            const std::string field = core::PopTildeField(rest);
            // A state that ends before this field (an older, shorter layout) says nothing about the
            // kind of invoice: the value filled from the recipient stays, so a private invoice
            // never turns into a public-administration one.
            if (present) *ref.flag = field.empty();
            break;
        }
        case FieldKind::Index: *ref.index = readIndex(rest); break;
        case FieldKind::Grid: {
            StateGrid& g = *ref.grid;
            // A negative count is read as no rows.
            int n = std::max(0, readIndex(rest));
            // A damaged count (more rows than the text still holds) must not drive the loop: it is
            // reported and only the rows really stored are read. Rows past the grid's last are read
            // and dropped, so that the fields after them land in place.
            const size_t storedRows = (FieldsLeft(rest) + size_t(g.ColCount()) - 1) / size_t(g.ColCount());
            if (static_cast<size_t>(n) > storedRows) {
                numberError = true;
                n = static_cast<int>(storedRows);
            }
            // Keeps at least 3 rows (row 0 plus two), so n = 0 gives 3. A count of 1200 gives 999
            // rows; SetCell ignores rows 999 onward, but their fields are still popped. ClearRows
            // is needed because SetRowCount keeps old cells.
            g.SetRowCount(std::clamp(n + 1, 3, MaxStateGridRows));
            g.ClearRows();
            for (int r = 1; r <= n; ++r)
                for (int c = 0; c < g.ColCount(); ++c) g.SetCell(c, r, core::PopTildeField(rest));
            break;
        }
        }
        // These fix-ups run right after the numbered field has been read. Field 2's country code
        // is resolved on every read.
        if (number == 2) form.Ed_IT6 = core::ResolveCountryCode(form.Ed_IT6);
        // Turns a 0 into 1 only in a near-empty state; an explicit 0 in a full state is kept.
        if (number == 13 && form.Cb_TipoPag6 == 0 && shortText) form.Cb_TipoPag6 = 1;
        // A blank currency becomes "EUR" whatever the length of the text.
        if (number == 16 && core::IsBlank(form.Cbt_Divisa4)) form.Cbt_Divisa4 = "EUR";
        if (number == 19 && form.Cb_CondPag6 == 0 && shortText) form.Cb_CondPag6 = 4;
    }
    // Derived after the loop, so it also follows a UPA flag that was kept because the state ended
    // before field 87.
    form.RadioButton_Prv6 = !form.RadioButton_UPA6;

    // When the format version is above 0, a single reason text moves into the first row of the
    // reason grid, but only if that row is blank. It is then cleared, so it is never stored in
    // both places.
    if (core::EInvoiceFormatVersion > 0 && !core::IsBlank(form.Ed_Causale) &&
        core::IsBlank(form.StringGrid_Causale.Cell(0, 1))) {
        form.StringGrid_Causale.SetCell(0, 1, form.Ed_Causale);
        form.Ed_Causale.clear();
    }
    if (report) core::ReportNumberError(numberError, "nei dati della Fattura Elettronica");
}

std::string EInvoiceDefaultsFileName() { return core::BuildPath(core::SharedDataFolder, "ParDocXml9.dat"); }

// A blank name writes nothing and gives false. The account is blanked on a copy, so the caller's
// form keeps its filled account.
bool SaveEInvoiceDefaults(const EInvoiceFormData& form, const std::string& fileName) {
    if (core::IsBlank(fileName)) return false;
    // The defaults of later documents never carry the seller's account as it is today (FillSellerAccounts).
    EInvoiceFormData kept = form;
    LeaveSellerAccountBlank(kept);
    return core::SaveSettingsText(fileName, BuildEInvoiceFormState(kept) + "\r\n",
                                  "Dati predefiniti della fattura elettronica non salvati");
}

// Only the first line is read. A blank name or a file that fails to open leaves the line empty, so
// the form gets what an empty state gives, including the short-text defaults.
void LoadEInvoiceDefaults(EInvoiceFormData& form, const std::string& fileName) {
    std::string line;
    if (!core::IsBlank(fileName)) {
        platform::TextReader reader;
        if (reader.Open(platform::NativePath(fileName)))
            reader.ReadLine(line);
        else
            core::CheckReadResult(2, "CaricaDa");
    }
    ParseEInvoiceFormState(form, line);
}

// An index outside the table, such as -1 for no choice, gives false.
bool IsContributionWithheldForFund(int fundTypeIndex) {
    return fundTypeIndex >= 0 && size_t(fundTypeIndex) < PensionFundTypes.size() &&
           PensionFundTypes[size_t(fundTypeIndex)].contributionWithheld;
}

namespace {

// How many fields after the format tag come before the fund type; none of them is a grid, so each is
// one "~" field.
size_t FundTypeFieldPosition() {
    // Worked out once, on a throwaway form, by finding the entry that points at Cb_TpCas4. With
    // the table above that is 12 (fields 2 to 13). If no entry matched, it would be the table's
    // size.
    static const size_t position = [] {
        EInvoiceFormData form;
        const std::vector<FieldRef> fields = StateFields(form);
        size_t i = 0;
        while (i < fields.size() && fields[i].index != &form.Cb_TpCas4) ++i;
        return i;
    }();
    return position;
}

// The fund type a "~"-list sets, as ParseEInvoiceFormState reads it: a missing or bad field gives 0.
int FundTypeOfStateText(std::string text) {
    // The text is taken by value because popping consumes it.
    core::PopTildeField(text);  // the format tag
    for (size_t i = 0; i < FundTypeFieldPosition(); ++i) core::PopTildeField(text);
    return core::TextToIntDef(core::PopTildeField(text));
}

}  // namespace

// Empty when the defaults file cannot be opened, which FundTypeOfStateText then reads as fund type
// 0.
std::string ReadEInvoiceDefaultsLine() {
    std::string line;
    platform::TextReader reader;
    if (reader.Open(platform::NativePath(EInvoiceDefaultsFileName()))) reader.ReadLine(line);
    return line;
}

int PensionFundTypeOfDocument(const std::string& state) {
    // A document whose e-invoice data were never stored opens the window with the defaults.
    return FundTypeOfStateText(state.empty() ? ReadEInvoiceDefaultsLine() : state);
}

int PensionFundTypeOfHeader(const documents::Rec_TestFatt2v& header) {
    // A fund type kept with the header's totals settings wins only while the header has no
    // e-invoice state; a stored state always decides otherwise.
    const auto& kept = header.TotalsSettingsUsed;
    if (header.sFattutaPa.empty() && kept && kept->defaultFundType) return *kept->defaultFundType;
    return PensionFundTypeOfDocument(header.sFattutaPa);
}

int DefaultPensionFundType() { return FundTypeOfStateText(ReadEInvoiceDefaultsLine()); }

bool IsDocumentContributionWithheld(const documents::Rec_TestFatt2v& header) {
    return IsContributionWithheldForFund(PensionFundTypeOfHeader(header));
}

void SetDefaultOfficeCode(EInvoiceFormData& form) { form.Ed_CodUf1 = "999999"; }

void ClearEInvoiceGrids(EInvoiceFormData& form) {
    // Grids 212 to 214 survive when core::KeepEInvoiceTables is set, and grid 242 when
    // core::KeepEInvoicePaymentTable is set. The others are always emptied, keeping row 0 and
    // their row counts.
    if (!core::KeepEInvoiceTables) {
        form.StringGrid_212.ClearRows();
        form.StringGrid_213.ClearRows();
        form.StringGrid_214.ClearRows();
    }
    if (!core::KeepEInvoicePaymentTable) form.StringGrid_242.ClearRows();
    for (StateGrid* g : {&form.StringGrid_215, &form.StringGrid_216, &form.StringGrid_217, &form.StringGrid_218,
                         &form.StringGrid_25, &form.StringGrid_Causale})
        g->ClearRows();
}

}  // namespace einvoice
