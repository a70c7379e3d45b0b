/*
 * Tests of how the archive code reads, writes and computes field values: reading text by field
 * number or by role, writing fitted values, case rules, extra column names, macro expansion,
 * formula evaluation and settling, and updating a stored element. The fixture resets the archive
 * globals and sets a known session (date, user, workstation, company), so macro results can be
 * compared with fixed strings. Each test declares its fields with DefineFields, builds records
 * with MakeRecord and reads them back through the same field accessors.
 */
#include <gtest/gtest.h>

#include <QTime>

#include "archives/element_list_fixture.h"
#include "archives/field_values.h"
#include "core/dates.h"
#include "core/companies.h"
#include "core/last_values.h"
#include "core/number_text.h"
#include "core/system_settings.h"
#include "core/text_lists.h"
#include "support/test_support.h"

using namespace archives;
using testing_support::DefineFields;
using testing_support::MakeRecord;

class FieldValuesTest : public testing_support::BaseFolderTest {
protected:
    void SetUp() override {
        BaseFolderTest::SetUp();
        // The reset comes first, so the session values set below are the ones every test starts
        // from.
        ResetArchiveGlobals();
        // The session the macros read (the program state is reset before every test).
        core::SetTodayAndFormatVersion(15, 6, 2024);
        core::LoggedUserName = "Anna";
        core::WorkstationUserName = "Cassa";
        core::CurrentCompanyName = "Ditta Srl";
        AllocateArchive(ClientsArchive, AClienti7, "CLIENTI");
    }
    void TearDown() override {
        // Resetting again keeps archive globals a test changed from reaching the next test.
        ResetArchiveGlobals();
        BaseFolderTest::TearDown();
    }
    RecArchivio& A() { return *ClientsArchive; }
};

TEST_F(FieldValuesTest, FieldTextByNumberAndByRole) {
    // "partita iva" matches role 9 despite its case, while "Codice Fiscale " has a trailing blank
    // and so matches no role.
    DefineFields(A(), {{"Ragione Sociale", 20}, {"partita iva", 13}, {"Codice Fiscale ", 16}, {"Sconto", 6, 1, 12}});
    std::string record = MakeRecord(A(), {"  Rossi Spa", "12345670017", "RSSMRA80A01H501U", "10,5"});
    std::string text;
    GetFieldText(A(), record, 1, text);
    // Plain field text keeps the field's full width: "  Rossi Spa" has 11 characters, so 9 blanks
    // pad it to the field's 20.
    EXPECT_EQ(text, "  Rossi Spa" + std::string(9, ' '));
    GetPredefinedFieldText(A(), record, 1, text);
    EXPECT_EQ(text, "Rossi Spa");
    // Role names are matched with case ignored, but not with a trailing blank.
    EXPECT_EQ(MapPredefinedField(A(), 9), 2);
    EXPECT_EQ(MapPredefinedField(A(), 10), 0);
    GetPredefinedFieldText(A(), record, 10, text);
    EXPECT_EQ(text, "");
    // Zero, a negative number, 5 (past the four defined fields) and 241 all give empty text.
    for (int bad : {0, -1, 5, 241}) {
        GetFieldText(A(), record, bad, text);
        EXPECT_EQ(text, "") << bad;
    }
    // The value starts at 7, so the failing read of field 9 shows that a failure also resets it to
    // zero.
    double value = 7;
    EXPECT_TRUE(GetFieldNumericValue(A(), value, record, 4));
    EXPECT_DOUBLE_EQ(value, 10.5);
    EXPECT_FALSE(GetFieldNumericValue(A(), value, record, 9));
    EXPECT_DOUBLE_EQ(value, 0);

    // Values are cleaned and fitted to the field; the other fields stay.
    SetFieldText(A(), record, "Verdi\tS.n.c. con un nome lungo", 1);
    GetFieldText(A(), record, 1, text);
    // The long value is cut to the field's 20 characters and the tab is removed.
    EXPECT_EQ(text.size(), 20u);
    EXPECT_EQ(text.find('\t'), std::string::npos);
    GetPredefinedFieldText(A(), record, 9, text);
    EXPECT_EQ(text, "12345670017");
    // A short (old) record is widened, never overwritten out of place.
    std::string shortRecord = "abc";
    // "abc" ends before field 4 starts, so the record is widened; field 4 is 6 wide, so "5" is
    // followed by 5 blanks.
    SetFieldText(A(), shortRecord, "5", 4);
    GetFieldText(A(), shortRecord, 4, text);
    EXPECT_EQ(text, "5     ");
    EXPECT_EQ(shortRecord.substr(0, 3), "abc");

    PuntElem element = testing_support::AddElement(A(), 1, record);
    GetElementPredefinedFieldRawText(A(), element, 9, text);
    // The raw role text keeps the field's width: 11 digits in a 13-wide field leave two blanks.
    EXPECT_EQ(text, "12345670017  ");
    GetElementPredefinedFieldText(A(), element, 9, text);
    EXPECT_EQ(text, "12345670017");
    // A null element gives empty text.
    GetElementFieldText(A(), nullptr, 1, text);
    EXPECT_EQ(text, "");
}

TEST_F(FieldValuesTest, CaseRules) {
    struct Case {
        int rule;
        const char* result;
    } cases[] = {{1, "VIA PIO IX"}, {2, "via pio ix"}, {3, "Via pio ix"}, {4, "Via Pio Ix"},
                 {5, "Via Pio IX"}, {0, "via pio IX"}, {6, "via pio IX"}};
    // Rule 1 gives upper case, 2 lower case, 3 a capital first letter and 4 a capital on every
    // word. Rule 5 also keeps "IX" as written. Rules 0 and 6 leave the text unchanged.
    for (const Case& c : cases) {
        std::string result;
        ApplyCaseTransform("via pio IX", c.rule, result);
        EXPECT_EQ(result, c.result) << c.rule;
    }
    std::string result;
    // Rule 5 keeps Roman numerals such as "XX" in capitals, lowers "di" and writes "S.P.A." as
    // "S.p.a.".
    ApplyCaseTransform("ROSSI MARIO S.P.A. VIA XX SETTEMBRE DI SOPRA", 5, result);
    EXPECT_EQ(result, "Rossi Mario S.p.a. Via XX Settembre di Sopra");
    ApplyCaseTransform("", 1, result);
    EXPECT_EQ(result, "");
    // The field's rule applies only to non-blank text fields.
    DefineFields(A(), {{"Indirizzo", 20, 0, 5}, {"Importo", 10, 1, 5}});
    ApplyFieldCaseRule(A(), "via pio ix", 1, result);
    EXPECT_EQ(result, "Via Pio IX");
    ApplyFieldCaseRule(A(), "via pio ix", 2, result);
    EXPECT_EQ(result, "via pio ix");
}

TEST_F(FieldValuesTest, ExtraColumnNames) {
    // Stored column names are trimmed; a column with no stored name gets the short name "C" plus
    // its number.
    core::ExtraLineColumnNames[2] = " Lotto ";
    std::string name;
    GetExtraColumnName("Colonna ", 2, name);
    EXPECT_EQ(name, "Lotto");
    GetExtraColumnShortName(3, name);
    EXPECT_EQ(name, "C3");
    GetExtraColumnName("Colonna ", 7, name);
    EXPECT_EQ(name, "");
    // The name lives in a core global, so the test clears it itself.
    core::ExtraLineColumnNames[2].clear();
}

TEST_F(FieldValuesTest, Macros) {
    struct Case {
        const char* text;
        const char* result;
    } cases[] = {
        {"Oggi [DATA OGGI].", "Oggi 15/06/2024."},
        {"[data doc] / [Data Doc]", "01/02/2024 / 01/02/2024"},
        {"[NOME UTENTE]-[NOTE UTENTE]", "Anna-"},
        {"[POSTAZIONE] [NOME AZIENDA]", "Cassa Ditta Srl"},
        {"[DATA AVANTIERI] [DATA IERI] [DATA DOMANI] [DATA DOPODOMANI]",
         "13/06/2024 14/06/2024 16/06/2024 17/06/2024"},
        {"Testo [SCONOSCIUTO] resta", "Testo [SCONOSCIUTO] resta"},
    };
    // "[DATA DOC]" takes the second argument and is matched without regard to case. The dates near
    // today are counted from the fixture's 15/06/2024. An unknown token stays as written.
    for (const Case& c : cases) {
        std::string result;
        ExpandFieldMacros(c.text, "01/02/2024", result);
        EXPECT_EQ(result, c.result) << c.text;
    }
    // The clock's time of day: read around the expansion, so a minute turning meanwhile is no failure.
    const std::string before = QTime::currentTime().toString(QStringLiteral("hh:mm")).toStdString();
    std::string result;
    ExpandFieldMacros("ore [ORA OGGI]", "", result);
    const std::string after = QTime::currentTime().toString(QStringLiteral("hh:mm")).toStdString();
    EXPECT_TRUE(result == "ore " + before || result == "ore " + after) << result;
    // A "%" in a value stays in a plain text (formulas drop it).
    core::LoggedUserName = "Anna 50%";
    ExpandFieldMacros("[NOME UTENTE]", "", result);
    EXPECT_EQ(result, "Anna 50%");
    // A value holding its own token is not expanded again.
    core::LoggedUserName = "x[NOME UTENTE]";
    ExpandFieldMacros("[NOME UTENTE]", "", result);
    EXPECT_EQ(result, "x[NOME UTENTE]");
}

TEST_F(FieldValuesTest, FormulaEvaluation) {
    DefineFields(A(), {{"Prezzo 1", 10, 1, 12}, {"Prezzo IVA", 10, 1, 12, "[PREZZO 1]*1,2"}, {"Codice", 11},
                       {"Codice Segreto", 15, 0, 0, "COD(ABCDEFGHIJK)[CODICE]"}, {"Nota", 20},
                       {"Quantita", 8, 1, 12}, {"Resto", 8, 1, 12, "RISPOS [QUANTITA]-5"},
                       {"Sconto", 6, 1, 12, "[SCONTO %]"}});
    struct Case {
        int field;
        const char* formula;
        std::vector<std::string> values;
        const char* current;
        std::string expected;
    } cases[] = {
        {2, "[PREZZO 1]*1,2", {"10,00"}, "", "12,00"},
        {2, "[PREZZO 1]*1,2", {""}, "", ""},  // blank operand: zero is blank
        {4, "COD(ABCDEFGHIJK)12,5", {}, "", "BCKF"},
        {4, "COD(ABCDEFGHIJK)[CODICE]", {"", "", "123"}, "", "BCD"},
        {4, "COD(ABC)12", {}, "", "COD(ABC)12"},  // short key: the formula as it is
        {5, "[DATA OGGI]", {}, "", "15/06/2024"},
        {5, "#[NOME UTENTE][NOTE UTENTE]", {}, "", "Anna 50"},  // "%" removed from macro values
        {5, "[CAMPO INESISTENTE]", {}, "old", "old"},           // names no field: it cannot be evaluated
        {5, "#[Prezzo 1] [CAMPO INESISTENTE]", {"10,00"}, "", ""},
        {7, "RISPOS [QUANTITA]-5", {"", "", "", "", "", "8"}, "old", core::FormatNumber(12, true, 3)},
        {7, "RISPOS [QUANTITA]-5", {"", "", "", "", "", "3"}, "old", "old"},
        {2, "[PREZZO 1]*", {"10,00"}, "old", "old"},  // a wrong expression: the value stays, never its text
    };
    // The "%" in the user name is there for the "#[NOME UTENTE][NOTE UTENTE]" case, which must
    // give "Anna 50".
    core::LoggedUserName = "Anna 50%";
    for (const Case& c : cases) {
        const std::string record = MakeRecord(A(), c.values);
        EXPECT_EQ(EvaluateFieldFormula(c.field, c.current, c.formula, A(), record), c.expected) << c.formula;
    }
    std::string coded;
    ApplyCodeFormula("COD(ABCDEFGHIJK)12,5", coded);
    EXPECT_EQ(coded, "BCKF");
}

TEST_F(FieldValuesTest, FormulasSettleAndRespectBlankOnlyFormulas) {
    DefineFields(A(), {{"Prezzo 1", 10, 1, 12}, {"Prezzo IVA", 10, 1, 12, "[PREZZO 1]*1,2"},
                       {"Data", 10, 0, 0, "#[DATA OGGI]"}, {"Doppio", 10, 1, 12, "[PREZZO IVA]*2"},
                       {"Nome", 10, 0, 1, "[NOME UTENTE]x"}});
    // Field 4 depends on field 2: Prezzo IVA becomes 10×1,2=12, and Doppio then becomes 12×2=24.
    // Field 5 gets "Annax", which its case rule 1 turns into "ANNAX".
    std::string record = MakeRecord(A(), {"10,00", "", "01/01/2020"});
    ApplyFieldFormulas(A(), record);
    std::string text;
    GetFieldText(A(), record, 2, text);
    EXPECT_EQ(core::TrimBlanks(text), core::FormatNumber(12, true, 12));
    GetFieldText(A(), record, 4, text);
    EXPECT_EQ(core::TrimBlanks(text), core::FormatNumber(12, true, 24));
    GetFieldText(A(), record, 3, text);
    EXPECT_EQ(core::TrimBlanks(text), "01/01/2020");  // "#": only a blank field is filled
    GetFieldText(A(), record, 5, text);
    EXPECT_EQ(core::TrimBlanks(text), "ANNAX");        // the field's case rule 1
    // Without a date in the record, field 3 is blank, so its "#" formula fills in today's date.
    record = MakeRecord(A(), {"10,00"});
    ApplyFieldFormulas(A(), record);
    GetFieldText(A(), record, 3, text);
    EXPECT_EQ(core::TrimBlanks(text), "15/06/2024");
}

TEST_F(FieldValuesTest, MutuallyDependentFormulasStopAfterTheLastPass) {
    // Each field takes the other's value plus one: they never settle, so the passes are capped.
    DefineFields(A(), {{"A", 10, 1, 1, "[B]+1"}, {"B", 10, 1, 1, "[A]+1"}});
    // Fields are evaluated A then B on each pass. Pass 1 gives A=1, B=2; pass 2 gives A=3, B=4.
    // After n passes A=2n-1 and B=2n, which is what the cap must leave.
    std::string record = MakeRecord(A(), {"0", "0"});
    ApplyFieldFormulas(A(), record);
    double a = 0, b = 0;
    ASSERT_TRUE(GetFieldNumericValue(A(), a, record, 1));
    ASSERT_TRUE(GetFieldNumericValue(A(), b, record, 2));
    EXPECT_DOUBLE_EQ(a, 2 * MaxFormulaPasses - 1);
    EXPECT_DOUBLE_EQ(b, 2 * MaxFormulaPasses);
}

TEST_F(FieldValuesTest, UpdateElementAppliesFormulasAndRewritesTheRecord) {
    DefineFields(A(), {{"Ragione Sociale", 20}, {"Prezzo 1", 10, 1, 12}, {"Prezzo IVA", 10, 1, 12, "[PREZZO 1]*2"}});
    testing_support::WriteAndLoadArchive(A(), {MakeRecord(A(), {"Uno", "1"}), MakeRecord(A(), {"Due", "2"})});
    PuntElem second = A().PE->Psucc;
    ASSERT_NE(second, nullptr);
    // NumCodAuto is set to 5 so the test can see UpdateElement set it to -1.
    second->NumCodAuto = 5;
    ASSERT_TRUE(UpdateElement(A(), second, MakeRecord(A(), {"Due bis", "3"})));
    EXPECT_EQ(second->NumCodAuto, -1);
    // Reloading from the file shows that the new record was written to disk. The formula field
    // holds 3×2=6, and the second element's internal code is 2.
    ASSERT_TRUE(LoadArchive(A(), "CLIENTI", false, true));
    EXPECT_EQ(testing_support::FieldColumn(A(), 1), (std::vector<std::string>{"Uno", "Due bis"}));
    EXPECT_EQ(testing_support::FieldColumn(A(), 3)[1], core::FormatNumber(12, true, 6));
    EXPECT_EQ(A().PE->Psucc->CodiceInt, 2);

    // A null element makes the update fail, and a message is shown.
    EXPECT_FALSE(UpdateElement(A(), nullptr, ""));
    EXPECT_TRUE(messages.Contains("Elemento nullo I\xB0"));
}
