// The rules behind the field windows: rounding codes composed from the choices, formulas written with
// "$k" and checked against the fields, renames that carry formulas and roles along, default colours,
// pages and names, matching roles to fields by name, activation levels and profiles, and the names of
// field files taken from a shared structure file.
#include <gtest/gtest.h>

#include "archive_fixture.h"
#include "archives/archive_load.h"
#include "archives/code_checks.h"
#include "archives/element_codes.h"
#include "archives/element_list_fixture.h"
#include "archives/field_activation.h"
#include "archives/field_attributes.h"
#include "archives/field_roles.h"
#include "archives/initial_archives.h"
#include "archives/predefined_fields.h"
#include "archives/record_file.h"
#include "archives/structure_files.h"
#include "core/company_data.h"
#include "core/slot_file.h"
#include "core/system_settings.h"
#include "core/text_lists.h"

using namespace archives;
using testing_support::DefineFields;

namespace {

class FieldLayoutRulesTest : public archives_test::ArchiveFolderTest {
protected:
    void SetUp() override {
        ArchiveFolderTest::SetUp();
        AllocateArchive(ClientsArchive, AClienti7, "CLIENTI");
    }
    RecArchivio& A() { return *ClientsArchive; }
    // The installation's clients layout (61 fields named after their roles).
    void StandardClients() {
        BuildStandardArchiveLayout(A());
        RebuildPredefinedFieldMap(A());
    }
};

FieldNameList Names(std::initializer_list<const char*> names) {
    FieldNameList list(1);
    for (const char* n : names) list.push_back(n);
    return list;
}

}  // namespace

// The code of every choice of the rounding groups, and the choices a stored code shows again.
TEST(FieldRoundingTest, CodesComposedFromTheChoicesAndBack) {
    struct Case {
        int rounding, decimals, zeros, code;
    };
    // 0 migliaia .. 3 unità, 4 nessuno, 5 "1 decimale" .. 10 "8 decimali"; decimals 0 "se diverse
    // da zero", 1 "quante ne servono", 2 "sempre", 3 "minimo due"; zeros 1 "si due zeri (...,00)".
    const std::vector<Case> cases = {
        {3, -1, 0, 1},  {2, -1, 0, 2},  {1, -1, 0, 3},  {0, -1, 0, 4},  {3, -1, 1, 5},  {0, -1, 1, 8},
        {4, -1, -1, 0}, {5, 0, -1, 21}, {5, 2, -1, 22}, {6, 0, -1, 10}, {6, 1, -1, 11}, {6, 2, -1, 12},
        {6, 3, -1, 12}, {7, 0, -1, 13}, {7, 3, -1, 23}, {8, 2, -1, 18}, {8, 3, -1, 24}, {9, 1, -1, 26},
        {9, 3, -1, 28}, {10, 0, -1, 29}, {10, 3, -1, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(ComposeFieldRoundingCode({c.rounding, c.decimals, c.zeros}), c.code);
    }
    // Shown again: the groups a code sets (codes no choice makes keep a sensible display).
    struct Back {
        int code, rounding, decimals, zeros;
    };
    const std::vector<Back> back = {
        {1, 3, -1, 0}, {8, 0, -1, 1}, {0, 4, -1, -1}, {9, 4, -1, -1}, {19, 4, -1, -1}, {20, 6, 2, -1},
        {12, 6, 2, -1}, {23, 7, 3, -1}, {22, 5, 1, -1}, {21, 5, 0, -1}, {30, 10, 1, -1}, {33, 4, -1, -1},
    };
    for (const Back& b : back) {
        SCOPED_TRACE(b.code);
        const FieldRoundingChoices c = FieldRoundingChoicesForCode(b.code);
        EXPECT_EQ(c.rounding, b.rounding);
        EXPECT_EQ(c.decimals, b.decimals);
        EXPECT_EQ(c.zeros, b.zeros);
    }
}

TEST(FieldFormulaTest, DollarNumbersBecomeFieldNames) {
    const FieldNameList three = Names({"Prezzo 1", "Quantita", "Totale"});
    EXPECT_EQ(NormalizeFieldFormula("  $3*2 ", three), "[Totale]*2");
    EXPECT_EQ(NormalizeFieldFormula("$1+$2", three), "[Prezzo 1]+[Quantita]");
    EXPECT_EQ(NormalizeFieldFormula("\xE0$2", three), "#[Quantita]");
    EXPECT_EQ(NormalizeFieldFormula("\xE8Totale]", three), "[Totale]");
    EXPECT_EQ(NormalizeFieldFormula("$9", three), "$9");  // no such field: left as written
    // With twelve fields "$12" is field 12, not field 1 followed by "2".
    FieldNameList twelve(1);
    for (int i = 1; i <= 12; ++i) twelve.push_back("C" + std::to_string(i));
    EXPECT_EQ(NormalizeFieldFormula("$12-$1", twelve), "[C12]-[C1]");
    // A name holding "$" does not make the replacement start again.
    EXPECT_EQ(NormalizeFieldFormula("$1", Names({"Costo $1"})), "[Costo $1]");
}

TEST(FieldFormulaTest, TokensMustBeFieldsOrKeywords) {
    const FieldNameList names = Names({"Prezzo 1", "Quantita"});
    struct Case {
        const char* formula;
        bool valid;
    };
    const std::vector<Case> cases = {
        {"[Prezzo 1]*2", true},     {"[prezzo 1]*[QUANTITA]", true}, {"[PREZZO]*2", false}, {"[DATA OGGI]", true},
        {"#[LOTTO]", true},         {"[ Quantita ]", true},          {"[]", false},         {"]x[", false},
        {"[Quantita", true},        {"RISPOS [Quantita]-5", true},   {"", true},            {"[Prezzo 1]]", false},
        {"[DATA DOC]", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsFieldFormulaValid(c.formula, names), c.valid) << c.formula;
}

TEST_F(FieldLayoutRulesTest, AWrongFormulaIsShownWithItsText) {
    EXPECT_FALSE(ValidateFieldFormulas({"[Quantita]", "[PREZZO]*2", ""}, Names({"Quantita"})));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(messages.shown[0].text.find("Formula errata: [PREZZO]*2"), std::string::npos);
}

// Renames are applied together, so two fields may swap their names: in the formulas and in the roles.
TEST_F(FieldLayoutRulesTest, RenamesCarryFormulasAndRolesAlong) {
    const std::vector<FieldRename> swap = {{"Prezzo 1", "Listino 1"}, {"Listino 1", "Prezzo 1"}};
    // The evaluator finds "[prezzo 1]" and "[ PREZZO 1 ]" as "Prezzo 1": the rename takes them too.
    EXPECT_EQ(RenameFieldsInFormula("[Prezzo 1]*2+[Listino 1]-[prezzo 1]+[ PREZZO 1 ]", swap),
              "[Listino 1]*2+[Prezzo 1]-[Listino 1]+[Listino 1]");
    EXPECT_EQ(RenameFieldsInFormula("[[Prezzo 1]", swap), "[[Listino 1]");
    EXPECT_EQ(RenameFieldsInFormula("[Prezzo 1", swap), "[Prezzo 1");

    DefineFields(A(), {{"Ragione Sociale", 20}, {"Partita IVA", 11}, {"Codice Fiscale", 16}});
    ASSERT_EQ(MapPredefinedField(A(), 9), 2);
    A().DatiCampi[2].NomeCampo = "Codice Fiscale";
    A().DatiCampi[3].NomeCampo = "Partita IVA";
    ASSERT_TRUE(RenameRolesWithFields(A(), {{"Partita IVA", "Codice Fiscale"}, {"Codice Fiscale", "Partita IVA"}}));
    EXPECT_EQ(MapPredefinedField(A(), 9), 2);   // role 9 followed field 2 under its new name
    EXPECT_EQ(MapPredefinedField(A(), 10), 3);
    LoadPredefinedFieldNames(A());
    EXPECT_EQ(A().NomeCampiDef3[9], "Codice Fiscale");
}

TEST_F(FieldLayoutRulesTest, DefaultColoursPagesAndNames) {
    DefineFields(A(), {{"Ragione Sociale", 20}, {"Telefono casa", 12}, {"Conto IBAN", 27}, {"Fax", 12}, {"Sconto", 3}});
    const FieldNameList names = Names({"Ragione Sociale", "Telefono casa", "Conto IBAN", "Fax", "Sconto"});
    EXPECT_EQ(DefaultFieldColours(A(), names), (std::vector<int>{0, 0x800000, 0x4080FF, 0x800080, 0, 0x0000FF}));
    EXPECT_EQ(DefaultFieldPages(A(), names), (std::vector<int>{0, 1, 2, 4, 2, 5}));
    // An archive handled as articles keeps only the roles' defaults.
    A().DAT.TipoArchArticoliOk = true;
    SetDefaultPredefinedFieldNames(A());
    RebuildPredefinedFieldMap(A());
    EXPECT_EQ(DefaultFieldColours(A(), names), (std::vector<int>{0, 0x800000, 0, 0, 0, 0x0000FF}));
    A().DAT.TipoArchArticoliOk = false;
    SetDefaultPredefinedFieldNames(A());

    // A role renamed away from its default: "Default" gives the field the default name back.
    A().DatiCampi[5].NomeCampo = "Sconto %";
    A().NomeCampiDef3[20] = "Sconto %";
    RebuildPredefinedFieldMap(A());
    const std::vector<DefaultNameChange> changes = ListDefaultNameChanges(A(), Names({"Ragione Sociale", "Telefono casa",
                                                                                       "Conto IBAN", "Fax", "Sconto %"}));
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].field, 5);
    EXPECT_EQ(DescribeDefaultNameChanges(changes), "Assegnato un solo nome di campi di default: [Sconto % -> Sconto]  ");
    EXPECT_EQ(DescribeDefaultNameChanges({}), "Nessun nome di campo assegnato");
    EXPECT_EQ(DescribeDefaultNameChanges({changes[0], changes[0]}),
              "Assegnati 2 nomi di campi di default: [Sconto % -> Sconto]  [Sconto % -> Sconto]  ");
}

// A role is matched to the field of the same name, else to the one whose letters and digits agree.
TEST_F(FieldLayoutRulesTest, RolesMatchFieldsByName) {
    DefineFields(A(), {{"Ragione sociale", 20}, {"Partita I.V.A.", 11}, {"Codice  Fiscale", 16}, {"Ragione Sociale", 5}});
    EXPECT_EQ(FindFieldForRoleName(A(), "Partita IVA"), 2);
    EXPECT_EQ(FindFieldForRoleName(A(), "Codice Fiscale"), 3);
    EXPECT_EQ(FindFieldForRoleName(A(), "Ragione Sociale"), 4);  // the exact name first
    EXPECT_EQ(FindFieldForRoleName(A(), "Email"), 0);
    EXPECT_EQ(FindFieldForRoleName(A(), "..."), 0);
    EXPECT_EQ(DescribeChangedCorrespondences(0), "Nessuna corrispondenza modificata");
    EXPECT_EQ(DescribeChangedCorrespondences(1), "Una corrispondenza modificata");
    EXPECT_EQ(DescribeChangedCorrespondences(3), "3 corrispondenze modificate");
    // Storing the names gives role 9 to the field whose name it takes; "< Nessuno >" to none.
    std::vector<std::string> names(A().NomeCampiDef3.begin(), A().NomeCampiDef3.begin() + 62);
    names[9] = "Partita I.V.A.";
    names[1] = NoFieldChoice;
    ASSERT_TRUE(StoreRoleNames(A(), names));
    EXPECT_EQ(MapPredefinedField(A(), 9), 2);
    EXPECT_EQ(MapPredefinedField(A(), 1), 0);
}

TEST(FieldActivationTextTest, CountOfActiveFields) {
    EXPECT_EQ(ActivationCountText(0), "Attenzione! Nessun campo attivato");
    EXPECT_EQ(ActivationCountText(1), "Attivato un solo campo");
    EXPECT_EQ(ActivationCountText(7), "Attivati 7 campi");
}

// Levels on the installation's clients layout: Completa ticks all; the others tick the address and
// tax roles, leave the rest to the level, and keep required fields ticked.
TEST_F(FieldLayoutRulesTest, ActivationLevels) {
    StandardClients();
    const int n = A().Arita;
    A().DatiCampi[size_t(MapPredefinedField(A(), 19))].MODIF = 3;  // "Codice Scadenze" required
    FieldTicks ticks;
    ApplyActivationLevel(A(), 3, ticks);
    EXPECT_EQ(std::count(ticks.begin(), ticks.end(), true), n);
    for (int level = 0; level <= 2; ++level) {
        SCOPED_TRACE(level);
        ApplyActivationLevel(A(), level, ticks);
        for (int p : {1, 2, 3, 4, 5, 6, 9, 10}) EXPECT_TRUE(RoleTick(A(), p, ticks)) << p;
        EXPECT_EQ(RoleTick(A(), 20, ticks), level >= 1);
        EXPECT_EQ(RoleTick(A(), 8, ticks), level >= 2);
        EXPECT_EQ(RoleTick(A(), 25, ticks), level >= 2);
        EXPECT_FALSE(RoleTick(A(), 22, ticks));
        EXPECT_FALSE(RoleTick(A(), 19, ticks));  // set off by the level, though required
        EXPECT_FALSE(RoleTick(A(), 30, ticks));  // "Email": no level names it
    }
    // Stored for the editor, the required field stays active all the same.
    ASSERT_TRUE(StoreFieldActivation(A(), ticks, 1));
    EXPECT_TRUE(A().DatiCampi[size_t(MapPredefinedField(A(), 19))].CampoAttivoOk_0Ana1Ric_Att[0]);
    EXPECT_FALSE(A().DatiCampi[size_t(MapPredefinedField(A(), 30))].CampoAttivoOk_0Ana1Ric_Att[0]);
}

// A profile of n fields has 2n lines (the item, "S" or "N"); reading matches items without regard to
// case, skips blank names and ignores names no item has; a field whose required state changed is not
// matched.
TEST_F(FieldLayoutRulesTest, ProfilesKeepTheTicksByName) {
    DefineFields(A(), {{"Nome", 10}, {"Citta", 8}, {"Note", 6}, {"Codice", 5}, {"Email", 20}, {"Fax", 12}, {"Web", 9}});
    A().DatiCampi[4].MODIF = 3;
    const std::vector<std::string> items = ActivationItems(A());
    EXPECT_EQ(items[3], "Codice (obbligatorio)");
    const std::string path = Base() + "Dati/Archivi/Base.pac";
    ASSERT_TRUE(WriteActivationProfile(path, items, {true, false, true, true, false, false, true}));
    const std::string text = ReadFile("Dati/Archivi/Base.pac");
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 14);
    EXPECT_EQ(text.substr(0, 25), "Nome\r\nS\r\nCitta\r\nN\r\nNote\r\n");

    WriteFile("Dati/Archivi/Altro.pac", "CITTA\r\ns\r\n\r\nS\r\nSconosciuto\r\nS\r\nCodice\r\nN\r\nnome\r\nNo\r\n");
    FieldTicks ticks(items.size(), false);
    ticks[6] = true;
    ASSERT_TRUE(ReadActivationProfile(Base() + "Dati/Archivi/Altro.pac", items, ticks));
    EXPECT_EQ(ticks, (FieldTicks{false, true, false, false, false, false, true}));
    FieldTicks unchanged = ticks;
    EXPECT_FALSE(ReadActivationProfile(Base() + "Dati/Archivi/Manca.pac", items, unchanged));
    EXPECT_EQ(unchanged, ticks);
    EXPECT_EQ(ListActivationProfiles("pac").size(), 2u);
}

// Per-user activation keeps the ticks in this user's "_c.Dat" and leaves the shared structure alone;
// otherwise the structure file keeps them for everyone.
TEST_F(FieldLayoutRulesTest, ActivationIsStoredWhereItIsKept) {
    DefineFields(A(), {{"Nome", 10}, {"Citta", 8}, {"Note", 6}});
    ASSERT_TRUE(SaveArchiveStructure("CLIENTI", 3, A().TP_ARC, 1, A().DatiCampi));
    const std::string structure = ReadFile(ArchiveFile("CLIENTI.A1K"));
    core::MultiWorkstationEnabled = true;
    core::PerUserFieldActivation = true;
    ASSERT_TRUE(StoreFieldActivation(A(), {true, false, true}, 2));
    EXPECT_EQ(ReadFile(ArchiveFile("CLIENTI.A1K")), structure);
    EXPECT_EQ(ReadFile(SysFile("CLIENTI_c.Dat")), "1\r\n1\r\n1\r\n0\r\n1\r\n1\r\n");
    EXPECT_EQ(A().DAT.TpAttivaCampi, 2);
    EXPECT_TRUE(A().DatiCampi[2].CampoAttivoOk_0Ana1Ric_Def[1]);  // the shared default stays
    core::PerUserFieldActivation = false;
    core::MultiWorkstationEnabled = false;
    ASSERT_TRUE(StoreFieldActivation(A(), {true, false, true}, 0));
    TINF_CAMPI loaded;
    int count = 0, sizeClass = 0, number = 0;
    ASSERT_TRUE(LoadArchiveStructure("CLIENTI", count, sizeClass, number, loaded));
    EXPECT_FALSE(loaded[2].CampoAttivoOk_0Ana1Ric_Def[0]);
    EXPECT_FALSE(loaded[2].CampoAttivoOk_0Ana1Ric_Def[1]);
    EXPECT_TRUE(loaded[3].CampoAttivoOk_0Ana1Ric_Def[0]);
}

// Information and table names come from a structure file every workstation shares: each is only ever
// a file name of its own folder.
TEST_F(FieldLayoutRulesTest, FieldFileNamesStayInTheirFolder) {
    struct Case {
        const char* stored;
        const char* kept;
    };
    const std::vector<Case> cases = {
        {"C_Provincia", "C_Provincia"}, {"../../../etc/passwd", "passwd"}, {"..\\..\\Sys\\tbSys", "tbSys"},
        {"C:\\Windows\\win", "win"},    {"..", ""},                        {"Tab\x01" "ella", "Tabella"},
        {"  Note  ", "Note"},
    };
    for (const Case& c : cases) EXPECT_EQ(SafeFieldFileName(c.stored), c.kept) << c.stored;
    DefineFields(A(), {{"Provincia", 2}, {"Note", 20}});
    A().DatiCampi[1].NFTAB = "../../Sys/tbSys";
    A().DatiCampi[2].NFINF = "/tmp/help";
    A().DatiCampi[2].NFTAB = "..";
    ASSERT_TRUE(SaveArchiveStructure("CLIENTI", 2, A().TP_ARC, 1, A().DatiCampi));
    TINF_CAMPI loaded;
    int count = 0, sizeClass = 0, number = 0;
    ASSERT_TRUE(LoadArchiveStructure("CLIENTI", count, sizeClass, number, loaded));
    EXPECT_EQ(loaded[1].NFTAB, "tbSys");
    EXPECT_EQ(loaded[2].NFINF, "help");
    EXPECT_EQ(loaded[2].NFTAB, "X_Note");  // emptied, then the default name
}

// With several workstations a barcode is read, advanced and written back under the archive's
// exclusive slot: the next workstation goes on from it even before the first saves its element.
TEST_F(FieldLayoutRulesTest, EachWorkstationGetsItsOwnBarcode) {
    core::MultiWorkstationEnabled = true;
    core::MaxWorkstations = 3;
    core::WorkstationNumber = 1;
    ASSERT_TRUE(core::CreateSlotFile());
    DefineFields(A(), {{"Descrizione", 20}, {"Codice a barre", 13}});
    A().DAT.InsCodBarAutoOk = true;
    A().DAT.NumCCodBarAuto = 2;
    A().DAT.UltimoCodBar = 21000000;
    ASSERT_TRUE(SaveSharedArchiveOptions(A()));
    RecArchivio other;
    other.TipoArc7 = AClienti7;
    other.NOME_ARCH7 = "CLIENTI";
    DefineFields(other, {{"Descrizione", 20}, {"Codice a barre", 13}});
    LoadSharedArchiveOptions(other);

    ASSERT_TRUE(ComputeNextBarcode(A(), A().DAT.UltimoCodBar));
    const double first = A().DAT.UltimoCodBar;
    core::WorkstationNumber = 2;
    ASSERT_TRUE(ComputeNextBarcode(other, other.DAT.UltimoCodBar));
    EXPECT_GT(other.DAT.UltimoCodBar, first);
    EXPECT_TRUE(IsValidEanNumber(first));
    EXPECT_TRUE(IsValidEanNumber(other.DAT.UltimoCodBar));
    // The slot is free again afterwards.
    EXPECT_FALSE(core::LockSlot(static_cast<unsigned char>(GetArchiveLockId(A())), false));
    core::UnlockSlot(static_cast<unsigned char>(GetArchiveLockId(A())), false, false);
    core::MultiWorkstationEnabled = false;
    core::MaxWorkstations = 1;
}
