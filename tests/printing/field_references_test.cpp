// A field of the clients archive deleted or renamed while a formula, a print model's slot and a stored
// search name it: each is listed before the change is asked for, each follows the change or is told as
// broken afterwards, and nothing writes a wrong value.
#include <gtest/gtest.h>

#include "archives/archive_fixture.h"
#include "archives/archive_hooks.h"
#include "archives/archive_load.h"
#include "archives/element_editor.h"
#include "archives/element_list_fixture.h"
#include "archives/field_references.h"
#include "archives/field_values.h"
#include "archives/search.h"
#include "archives/structure_change.h"
#include "archives/structure_files.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/paths.h"
#include "core/text_lists.h"
#include "printing/model_field_slots.h"
#include "printing/model_slot_fixture.h"
#include "printing/print_model.h"
#include "printing/print_model_file.h"
#include "platform/file_result.h"
#include "platform/whole_file.h"

using namespace archives;
using printing_test::ActiveSlot;
using archives_test::Change;
using testing_support::DefineFields;
using testing_support::FieldColumn;
using testing_support::MakeRecord;
using testing_support::WriteAndLoadArchive;

namespace {

class FieldReferencesTest : public archives_test::ArchiveFolderTest {
protected:
    void SetUp() override {
        ArchiveFolderTest::SetUp();
        core::SharedDataFolder = Base() + "Dati/Archivi/";
        ArchiveServices.PrintModelFields = printing::ModelFieldSlotsKeeper();
        AllocateArchive(ClientsArchive, AClienti7, "CLIENTI");
        DefineFields(
            A(), {{"Nome", 20}, {"Prezzo 1", 10, 1, 12}, {"Prezzo IVA", 10, 1, 12, "#[PREZZO 1]*1,22"}, {"Note", 10}});
        WriteAndLoadArchive(A(), {MakeRecord(A(), {"Rossi", "100,00", "122,00", "a"})});
        // Sorted at start by "Prezzo 1", then "Prezzo IVA".
        A().DAT.N1CAMPO_ORDINA = 2;
        A().DAT.N2CAMPO_ORDINA = 3;
        ASSERT_TRUE(SaveArchiveOptions(A()));
        // The invoice model prints the client's name, "Prezzo 1" and "Prezzo IVA".
        printing::PrintModel model;
        printing::ClearPrintModel(model);
        model.RecipientFieldSlots[0] = ActiveSlot(10);
        model.RecipientFieldSlots[1] = ActiveSlot(20);
        model.RecipientFieldSlots[2] = ActiveSlot(30);
        model.ArticleFieldSlots[1] = ActiveSlot(50);  // the articles' field 2: no business of the clients
        ASSERT_TRUE(printing::WritePrintModel(ModelPath(), model));
        // A stored search on "Prezzo 1", and one on "Nome" alone.
        SearchConfiguration search;
        search.fieldTexts[0] = "Prezzo 1";
        search.values[0] = "100";
        ASSERT_TRUE(WriteSearchConfiguration(SearchPath("Listino"), search));
        search.fieldTexts[0] = "Nome";
        ASSERT_TRUE(WriteSearchConfiguration(SearchPath("Per nome"), search));
        messages.Clear();
    }
    void TearDown() override {
        ArchiveServices = ArchiveServiceHooks{};
        ArchiveFolderTest::TearDown();
    }
    RecArchivio& A() { return *ClientsArchive; }
    std::string ModelPath() const { return core::SharedDataFolder + "Fattura.Pdp"; }
    std::string SearchPath(const std::string& name) const {
        return core::BuildPath(core::ResolveFolderOrData(""),
                               name + "." + SearchConfigurationExtension(*ClientsArchive));
    }
    printing::PrintModel Model() const {
        printing::PrintModel model;
        EXPECT_TRUE(printing::ReadPrintModelInto(ModelPath(), model));
        return model;
    }
    std::array<std::string, 3> SearchFields(const std::string& name) const {
        SearchConfiguration c;
        EXPECT_TRUE(ReadSearchConfiguration(SearchPath(name), c));
        return c.fieldTexts;
    }
    // The texts of the question asked and of the warnings shown.
    std::string Shown(const std::string& kind) const {
        std::string text;
        for (const auto& m : messages.shown)
            if (m.kind == kind) text += m.text + "\n";
        return text;
    }
};

void ExpectMentions(const std::string& text, const std::vector<std::string>& parts) {
    for (const std::string& part : parts) EXPECT_NE(text.find(part), std::string::npos) << part << " in:\n" << text;
}

}  // namespace

// Deleting "Prezzo 1": the formula, the model's slot and the stored search are listed first, and "No"
// changes nothing. "Yes" deletes it: the model's slots move with their fields (the deleted one's
// emptied), the formula and the search are told as broken, and the formula writes nothing any more.
TEST_F(FieldReferencesTest, DeletingAFieldListsWhatNamesItAndLeavesNothingWrong) {
    const StructureChange remove = Change(DeleteArchiveField, 2, 0);
    messages.answers = {core::AnswerNo};
    EXPECT_FALSE(ApplyStructureChange(A(), remove));
    ExpectMentions(Shown("ask"),
                   {"\"Prezzo 1\"", "la formula del campo \"Prezzo IVA\": #[PREZZO 1]*1,22",
                    "il modello di stampa \"Fattura\" (casella del campo 2", "la ricerca memorizzata \"Listino\"",
                    "il parametro dell'archivio \"primo campo di ordinamento\""});
    EXPECT_EQ(Shown("ask").find("Per nome"), std::string::npos);
    EXPECT_EQ(A().Arita, 4);
    EXPECT_TRUE(printing::IsSlotActive(Model().RecipientFieldSlots[1]));

    messages.Clear();
    messages.answers = {core::AnswerYes};
    ASSERT_TRUE(ApplyStructureChange(A(), remove));
    ASSERT_EQ(A().Arita, 3);
    EXPECT_EQ(A().DatiCampi[2].NomeCampo, "Prezzo IVA");
    ExpectMentions(Shown("message"), {"la formula del campo \"Prezzo IVA\"", "\"PREZZO 1\", che non esiste",
                                      "il modello di stampa \"Fattura\" non stampa pi\xF9 il campo \"Prezzo 1\"",
                                      "la ricerca memorizzata \"Listino\" nomina il campo \"Prezzo 1\""});
    // Slot 2 now prints "Prezzo IVA" (the old slot 3), slot 3 "Note"'s place is empty as "Note" had none.
    const printing::PrintModel model = Model();
    EXPECT_EQ(model.RecipientFieldSlots[0].x1, 10);
    EXPECT_EQ(model.RecipientFieldSlots[1].x1, 30);
    EXPECT_FALSE(printing::IsSlotActive(model.RecipientFieldSlots[2]));
    EXPECT_EQ(model.ArticleFieldSlots[1].x1, 50);
    EXPECT_EQ(SearchFields("Listino")[0], "Prezzo 1");  // left as it was, and told
    // The sort: "Prezzo IVA" is now field 2; the first sort field is gone, and told, on disk too.
    EXPECT_NE(Shown("message").find("\"primo campo di ordinamento\" non ha pi\xF9 il suo campo \"Prezzo 1\""),
              std::string::npos);
    LoadLocalArchiveOptions(A());
    EXPECT_EQ(A().DAT.N1CAMPO_ORDINA, 0);
    EXPECT_EQ(A().DAT.N2CAMPO_ORDINA, 2);

    // The broken formula leaves the value as it is, in the editor and on saving.
    EXPECT_EQ(FieldColumn(A(), 2), std::vector<std::string>{"122,00"});
    FieldValues values = {"", "Rossi", "122,00", "a"};
    EXPECT_FALSE(ApplyEditorFormulas(A(), values));
    EXPECT_EQ(values[2], "122,00");
    std::string record = A().PE->STR_ELEM.s;
    ApplyFieldFormulas(A(), record);
    EXPECT_EQ(record, A().PE->STR_ELEM.s);
}

// Renaming "Prezzo 1" lists the same places and asks; every one follows the new name: the formula
// still computes from the field, the stored search names it, the model's slots stay where they are.
TEST_F(FieldReferencesTest, RenamingAFieldCarriesWhatNamesItAlong) {
    FieldChange rename = RenameChange(A(), {{"Prezzo 1", "Listino 1"}});
    messages.answers = {core::AnswerNo};
    EXPECT_FALSE(ConfirmFieldChange(A(), rename));
    ExpectMentions(Shown("ask"), {"\"Prezzo 1\" (nuovo nome \"Listino 1\")", "la formula del campo \"Prezzo IVA\"",
                                  "il modello di stampa \"Fattura\" (casella del campo 2",
                                  "la ricerca memorizzata \"Listino\"", "seguiranno il nuovo nome"});
    messages.Clear();
    messages.answers = {core::AnswerYes};
    ASSERT_TRUE(ConfirmFieldChange(A(), rename));
    A().DatiCampi[2].NomeCampo = "Listino 1";
    EXPECT_TRUE(FollowFieldChange(A(), rename).empty());
    EXPECT_EQ(Shown("message"), "");
    EXPECT_EQ(A().DatiCampi[3].LFORM, "#[Listino 1]*1,22");
    EXPECT_EQ(SearchFields("Listino")[0], "Listino 1");
    EXPECT_EQ(SearchFields("Per nome")[0], "Nome");
    const printing::PrintModel model = Model();
    EXPECT_EQ(model.RecipientFieldSlots[1].x1, 20);
    EXPECT_EQ(model.RecipientFieldSlots[2].x1, 30);

    // The renamed formula computes from the renamed field.
    FieldValues values = {"", "Rossi", "200,00", "", "a"};
    EXPECT_TRUE(ApplyEditorFormulas(A(), values));
    EXPECT_EQ(core::TrimBlanks(values[3]), core::FormatNumber(12, true, 244));
}

// Moving and adding fields renumber them: the model's slots follow, nothing is asked or told.
TEST_F(FieldReferencesTest, MovingAndAddingFieldsCarryTheModelSlotsAlong) {
    ASSERT_TRUE(ApplyStructureChange(A(), Change(MoveArchiveField, 4, 1)));  // Note, Nome, Prezzo 1, Prezzo IVA
    ASSERT_TRUE(ApplyStructureChange(A(), Change(AddArchiveField, 3, 5, "Sconto")));
    EXPECT_EQ(Shown("ask"), "");
    EXPECT_EQ(Shown("message"), "");
    const printing::PrintModel model = Model();
    EXPECT_FALSE(printing::IsSlotActive(model.RecipientFieldSlots[0]));  // "Note"
    EXPECT_EQ(model.RecipientFieldSlots[1].x1, 10);                      // "Nome"
    EXPECT_FALSE(printing::IsSlotActive(model.RecipientFieldSlots[2]));  // the new "Sconto"
    EXPECT_EQ(model.RecipientFieldSlots[3].x1, 20);                      // "Prezzo 1"
    EXPECT_EQ(model.RecipientFieldSlots[4].x1, 30);                      // "Prezzo IVA"
    EXPECT_EQ(A().DAT.N1CAMPO_ORDINA, 4);
    EXPECT_EQ(A().DAT.N2CAMPO_ORDINA, 5);
}

// The search window's widths, kept by field number, follow a move; a widths file that cannot be written is
// told, keeps the old numbering on disk, and the window reads it again rather than keep what memory holds.
TEST_F(FieldReferencesTest, ColumnWidthsFollowAMoveAndAFailedWriteIsTold) {
    SearchColumnWidths.fill(0);
    SearchColumnWidths[1] = 150;  // "Nome"
    SearchColumnWidths[4] = 400;  // "Note"
    ASSERT_TRUE(SaveSearchColumnWidths(A().NUMARCH));
    ResetSearchWindowState();
    ASSERT_TRUE(ApplyStructureChange(A(), Change(MoveArchiveField, 4, 1)));  // Note, Nome, Prezzo 1, Prezzo IVA
    ASSERT_TRUE(LoadSearchColumnWidths(A().NUMARCH));
    EXPECT_EQ(SearchColumnWidths[1], 400);
    EXPECT_EQ(SearchColumnWidths[2], 150);
    EXPECT_EQ(SearchColumnWidths[4], 0);
    const std::string before = [&] {
        std::string bytes;
        EXPECT_TRUE(platform::ReadWholeFile(GetSearchColumnWidthsPath(A().NUMARCH), 1 << 16, bytes).Ok());
        return bytes;
    }();

    LoadedSearchColumnWidthsArchive = A().NUMARCH;  // the window has them in memory
    const std::string widthsFile = core::GetFileNameOfPath(GetSearchColumnWidthsPath(A().NUMARCH));
    platform::SetFileFaultHook([&](const platform::FileFaultPoint& p) {
        return p.path.find(widthsFile) != std::string::npos ? platform::FileFault::Fail : platform::FileFault::None;
    });
    const bool moved = ApplyStructureChange(A(), Change(MoveArchiveField, 1, 4));  // back: Nome, ..., Note
    platform::SetFileFaultHook({});
    ASSERT_TRUE(moved);
    EXPECT_NE(Shown("message").find("le larghezze delle colonne della ricerca (" + widthsFile +
                                    ") non sono state aggiornate"),
              std::string::npos)
        << Shown("message");
    std::string after;
    ASSERT_TRUE(platform::ReadWholeFile(GetSearchColumnWidthsPath(A().NUMARCH), 1 << 16, after).Ok());
    EXPECT_EQ(after, before);
    EXPECT_EQ(LoadedSearchColumnWidthsArchive, -1);
}

// A category's new name renames its field through the same routine: a structure that cannot be saved is
// told by the save, and leaves the field, its formulas and what names it as they were.
TEST_F(FieldReferencesTest, ARenameWhoseStructureCannotBeSavedChangesNothing) {
    platform::SetFileFaultHook([](const platform::FileFaultPoint& p) {
        return p.path.find(".A1K") != std::string::npos && p.step == platform::FileStep::Write
                   ? platform::FileFault::Fail
                   : platform::FileFault::None;
    });
    const bool renamed = RenameArchiveField(A(), 2, "Listino 1");
    platform::SetFileFaultHook({});
    EXPECT_FALSE(renamed);
    EXPECT_NE(Shown("message").find("Impossibile salvare la struttura dell'archivio CLIENTI"), std::string::npos)
        << Shown("message");
    EXPECT_EQ(A().DatiCampi[2].NomeCampo, "Prezzo 1");
    EXPECT_EQ(A().DatiCampi[3].LFORM, "#[PREZZO 1]*1,22");
    EXPECT_EQ(SearchFields("Listino")[0], "Prezzo 1");

    ASSERT_TRUE(RenameArchiveField(A(), 2, " Listino 1 "));
    EXPECT_EQ(A().DatiCampi[2].NomeCampo, "Listino 1");
    EXPECT_EQ(A().DatiCampi[3].LFORM, "#[Listino 1]*1,22");
    EXPECT_EQ(SearchFields("Listino")[0], "Listino 1");
    LoadArchive(A(), "CLIENTI", false, true);
    EXPECT_EQ(A().DatiCampi[2].NomeCampo, "Listino 1");
}
