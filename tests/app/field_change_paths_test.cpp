// Every way a field of the installed clients archive is renamed, deleted or moved, worked as a user works it
// on a fresh installation: "Rinomina  Campi", a category's new name in "Personalizza Categorie",
// "Cancella  Campi", "Sposta  Campi", and a damaged structure put back from an older copy. Whatever names
// the field ("Categoria A") follows it or, when it is gone, is told: the formula of another field, its role,
// the sort and duplicate-check parameters, a stored search, a print model's slot and the search window's
// column width. Then a stored search whose field is gone, loaded in the search window: told, and nothing
// runs until the user chooses a field.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <functional>
#include <string>
#include <vector>

#include "admin/backup.h"
#include "admin/restore.h"
#include "admin/ui/tform_cpxper.h"
#include "app/startup.h"
#include "archives/background_load.h"
#include "archives/field_references.h"
#include "archives/search.h"
#include "archives/structure_files.h"
#include "archives/structure_change.h"
#include "archives/ui/structure_editor_entry.h"
#include "archives/ui/field_attributes_entry.h"
#include "archives/ui/tform_categ.h"
#include "archives/ui/tform_ricer.h"
#include "core/folders.h"
#include "core/last_values.h"
#include "core/paths.h"
#include "core/ui/window_kit.h"
#include "platform/file_find.h"
#include "printing/print_model.h"
#include "printing/print_model_file.h"
#include "printing/model_slot_fixture.h"
#include "program_fixture.h"

using namespace archives;
using printing_test::ActiveSlot;
using testing_support::ActiveModalWindowOf;
using testing_support::ModalScript;

namespace {

constexpr int kCategory = 22;  // "Categoria A" of the installed clients archive, holding role 22
constexpr int kNextField = 23;
constexpr const char* kSearchName = "Per categoria";
constexpr const char* kNote = "Note ...";

int Same(int n) { return n; }
int Deleted(int n) { return n < kCategory ? n : n == kCategory ? 0 : n - 1; }
int MovedToSecond(int n) { return n == kCategory ? 2 : n >= 2 && n < kCategory ? n + 1 : n; }

class FieldChangePathsTest;

// One way of changing the field: what it does, the name the field has afterwards (empty when deleted)
// and each field's number afterwards.
struct PathCase {
    const char* name;
    std::function<void(FieldChangePathsTest&)> change;
    std::string fieldName;
    int (*numberAfter)(int);
};

void PrintTo(const PathCase& path, std::ostream* os) { *os << path.name; }

int FieldNamed(const RecArchivio& a, const std::string& name) {
    for (int i = 1; i <= a.Arita; ++i)
        if (a.DatiCampi[size_t(i)].NomeCampo == name) return i;
    return 0;
}

class FieldChangePathsTest : public testing_support::ProgramTest,
                             public ::testing::WithParamInterface<PathCase> {
public:
    // The paths below work the fixture from outside it.
    using BaseFolderTest::Base;
    using BaseFolderTest::ReadFile;
    using BaseFolderTest::WriteFile;
    using ProgramTest::seen;

    std::string ProgramBase() const override { return Base() + "nuova/"; }
    void SetUp() override {
        ProgramTest::SetUp();
        FinishBackgroundLoadNow();
        ASSERT_EQ(Clients().DatiCampi[kCategory].NomeCampo, "Categoria A");
        ASSERT_EQ(MapPredefinedField(Clients(), kCategory), kCategory);
    }
    void TearDown() override {
        core::SetFileDialogHook(nullptr);
        core::FileDialogOption = false;
        SetSearchWindowTestDriver(nullptr);
        ProgramTest::TearDown();
    }
    static RecArchivio& Clients() { return *ClientsArchive; }
    // The clients archive as the next run of the program loads it.
    static std::unique_ptr<RecArchivio> Reloaded() {
        auto a = std::make_unique<RecArchivio>();
        a->TipoArc7 = AClienti7;
        EXPECT_TRUE(LoadArchive(*a, "CLIENTI", false, true));
        return a;
    }
    static std::string SearchPath() {
        return core::BuildPath(core::DataFolder, std::string(kSearchName) + "." + SearchConfigurationExtension(Clients()));
    }
    static std::string ModelPath() {
        return platform::FindPathCaseInsensitive(core::BuildPath(core::ResolveFolder(core::SharedDataFolder), "Fattura Def.Pdp"));
    }
    static printing::PrintModel Model() {
        printing::PrintModel model;
        EXPECT_TRUE(printing::ReadPrintModelInto(ModelPath(), model));
        return model;
    }
    std::string StructurePath() const {
        return platform::FindPathCaseInsensitive(core::BuildPath(core::ResolveFolder(core::ArchivesFolder), "CLIENTI.A1K"));
    }

    // What names "Categoria A": the formula of "Note ...", its role (installed), the second sort field and
    // the duplicate check, the stored search "Categoria A = 1", the invoice model's slot 22 and a column
    // width of 400 pixels; "Categoria B" has a slot and a width of its own, to see them move too.
    void NameTheField() {
        RecArchivio& a = Clients();
        a.DatiCampi[size_t(FieldNamed(a, kNote))].LFORM = "[Categoria A]";
        ASSERT_TRUE(SaveArchiveDefinition(a, false, false));
        a.DAT.N2CAMPO_ORDINA = kCategory;
        a.DAT.CAMPO_EL_CONTR = kCategory;
        ASSERT_TRUE(SaveArchiveOptions(a));
        SearchConfiguration search;
        search.fieldTexts[0] = "Categoria A";
        search.conditions[0] = 2;  // "=   uguali a"
        search.values[0] = "1";
        ASSERT_TRUE(WriteSearchConfiguration(SearchPath(), search));
        printing::PrintModel model = Model();
        model.RecipientFieldSlots[kCategory - 1] = ActiveSlot(77);
        model.RecipientFieldSlots[kNextField - 1] = ActiveSlot(88);
        ASSERT_TRUE(printing::WritePrintModel(ModelPath(), model));
        SearchColumnWidths.fill(0);
        SearchColumnWidths[kCategory] = 400;
        SearchColumnWidths[kNextField] = 123;
        ASSERT_TRUE(SaveSearchColumnWidths(a.NUMARCH));
        ResetSearchWindowState();
        modelBefore = model;
    }

    // A main-menu command whose window `step` works; questions are answered "Si".
    void Menu(const std::string& path, const QString& windowName, std::function<void()> step) {
        Run(path, windowName, std::move(step));
    }
    bool Told(const std::string& fragment) const {
        for (const std::string& m : seen)
            if (m.find(fragment) != std::string::npos) return true;
        return false;
    }

    printing::PrintModel modelBefore;
};

const PathCase kPaths[] = {
    {"RinominaCampi",
     [](FieldChangePathsTest& t) {
         t.Menu("&Archivi > &Clienti > Rinomina  Campi", "TFormDatiCampi", [] {
             auto* w = ActiveModalWindowOf<TFormDatiCampi>();
             ASSERT_TRUE(
                 testing_support::TypeAndConfirm(w->StringGrid1, kCategory, TFormDatiCampi::ColName, "Zona"));
             w->BitBtnOk->click();  // what names the field is listed and asked about: yes
         });
     },
     "Zona", Same},
    {"NuovoNomeDellaCategoria",
     [](FieldChangePathsTest& t) {
         ModalScript s;
         s.WaitForWindow("TFormCateg").Do([] {
             auto* w = ActiveModalWindowOf<TFormCateg>();
             w->Edit1->setText("Zona");
             w->BitBtn1->click();
         });
         s.Start();
         EditCategories(0);  // "Modifica" on the table of a clients' category A field
         ASSERT_TRUE(s.Finished());
         t.seen.insert(t.seen.end(), s.Messages().begin(), s.Messages().end());
     },
     "Zona", Same},
    {"CancellaCampi",
     [](FieldChangePathsTest& t) {
         t.Menu("&Archivi > &Clienti > Cancella  Campi", "TFormModStr", [] {
             auto* w = ActiveModalWindowOf<TFormModStr>();
             w->ClickRow(kCategory);
             w->BitBtnOk->click();  // "Confermi cancellazione campo", then the places listed: yes
         });
     },
     "", Deleted},
    {"SpostaCampi",
     [](FieldChangePathsTest& t) {
         t.Menu("&Archivi > &Clienti > Sposta  Campi", "TFormModStr", [] {
             auto* w = ActiveModalWindowOf<TFormModStr>();
             w->ClickRow(kCategory);  // the starting position
             w->ClickRow(2);          // the final one
             w->BitBtnOk->click();
         });
     },
     "Categoria A", MovedToSecond},
    // The field renamed "Zona" (everything follows), then its structure damaged: the copy offered holds the
    // layout of before the rename, and everything follows it back.
    {"StrutturaDallaCopia",
     [](FieldChangePathsTest& t) {
         const std::string older = t.ReadFile(t.StructurePath().substr(t.Base().size()));
         ASSERT_FALSE(older.empty());
         ASSERT_TRUE(RenameArchiveField(*ClientsArchive, kCategory, "Zona"));
         SearchConfiguration search;
         ASSERT_TRUE(ReadSearchConfiguration(t.SearchPath(), search));
         ASSERT_EQ(search.fieldTexts[0], "Zona");
         const std::string base = core::RemoveExtension(t.StructurePath()).substr(t.Base().size());
         for (const char* copy : StructureCopyExtensions) (void)platform::RemoveFile(t.Base() + base + "." + copy);
         t.WriteFile(base + ".Sk0", older);
         t.WriteFile(base + ".A1K", "danneggiata");
         ModalScript s;  // "Vuoi usare la copia di sicurezza CLIENTI.Sk0": yes
         s.Start();
         EXPECT_TRUE(LoadArchive(*ClientsArchive, "CLIENTI", false, true));
         t.seen.insert(t.seen.end(), s.Messages().begin(), s.Messages().end());
         ASSERT_TRUE(t.Told("Vuoi usare la copia di sicurezza CLIENTI.Sk0"));
     },
     "Categoria A", Same},
};

std::string CaseName(const ::testing::TestParamInfo<PathCase>& info) { return info.param.name; }

}  // namespace

// The path changes the field; what named it, read back as the next run reads it, follows or is told.
TEST_P(FieldChangePathsTest, WhatNamesTheFieldFollowsItOrIsTold) {
    const PathCase& path = GetParam();
    NameTheField();
    path.change(*this);
    const auto a = Reloaded();
    const bool deleted = path.fieldName.empty();
    const int field = path.numberAfter(kCategory);
    ASSERT_EQ(FieldNamed(*a, path.fieldName), field) << "the field itself";
    const std::string remaining = deleted ? std::string("Categoria A") : path.fieldName;

    // The formula of "Note ..." names the field by its name, or is told as naming one that is gone.
    EXPECT_EQ(a->DatiCampi[size_t(FieldNamed(*a, kNote))].LFORM, "[" + remaining + "]");
    if (deleted) {
        EXPECT_TRUE(Told("la formula del campo \"Note ...\"")) << "formula";
    }

    // Its role (the clients' category A the documents and summaries read) stays with it.
    EXPECT_EQ(MapPredefinedField(*a, kCategory), field) << "role";
    if (deleted) {
        EXPECT_TRUE(Told("il dato gestito dal programma \"Categoria A\" resta senza campo"));
    }

    // The sort and duplicate-check parameters name it by its number.
    EXPECT_EQ(a->DAT.N1CAMPO_ORDINA, path.numberAfter(1)) << "first sort field";
    EXPECT_EQ(a->DAT.N2CAMPO_ORDINA, field) << "second sort field";
    EXPECT_EQ(a->DAT.CAMPO_EL_CONTR, field) << "duplicate check";
    if (deleted) {
        EXPECT_TRUE(Told("\"secondo campo di ordinamento\" non ha pi\xF9 il suo campo \"Categoria A\""));
        EXPECT_TRUE(Told("\"campo controllato per i duplicati\" non ha pi\xF9 il suo campo \"Categoria A\""));
    }

    // The stored search names it by its name.
    SearchConfiguration search;
    ASSERT_TRUE(ReadSearchConfiguration(SearchPath(), search));
    EXPECT_EQ(search.fieldTexts[0], remaining) << "stored search";
    if (deleted) {
        EXPECT_TRUE(Told("la ricerca memorizzata \"Per categoria\" nomina il campo \"Categoria A\""));
    }

    // Every slot of the invoice model prints the field it printed before, at its new number.
    const printing::PrintModel model = Model();
    for (int i = 1; i <= int(model.RecipientFieldSlots.size()) && i < 62; ++i) {
        const int to = path.numberAfter(i);
        if (to == 0) continue;
        EXPECT_EQ(printing::IsSlotActive(model.RecipientFieldSlots[size_t(to - 1)]),
                  printing::IsSlotActive(modelBefore.RecipientFieldSlots[size_t(i - 1)])) << "slot of field " << i;
        EXPECT_EQ(model.RecipientFieldSlots[size_t(to - 1)].x1, modelBefore.RecipientFieldSlots[size_t(i - 1)].x1)
            << "slot of field " << i;
    }
    if (deleted) {
        EXPECT_TRUE(Told("il modello di stampa \"Fattura Def\" non stampa pi\xF9 il campo \"Categoria A\""));
        EXPECT_FALSE(printing::IsSlotActive(model.RecipientFieldSlots[size_t(a->Arita)]));  // the last moved up
    }

    // The search window's widths, kept by field number, stay with their fields.
    ResetSearchWindowState();
    ASSERT_TRUE(LoadSearchColumnWidths(a->NUMARCH));
    std::array<int, SearchColumnWidthCount> widths{};
    if (!deleted) widths[size_t(field)] = 400;
    widths[size_t(path.numberAfter(kNextField))] = 123;
    EXPECT_EQ(SearchColumnWidths, widths) << "column widths";
}

INSTANTIATE_TEST_SUITE_P(Paths, FieldChangePathsTest, ::testing::ValuesIn(kPaths), CaseName);

namespace {

using StoredSearchWindowTest = FieldChangePathsTest;

}  // namespace

// Three clients of categories 1, 2 and 3; "Categoria A = 1" stored, then "Categoria A" deleted. In
// "Clienti > Modifica" the search finds Rossi; "Carica" of the stored search tells which field is gone and
// shows it in the empty field box with its condition kept; "Ricerca su archivio" tells that nothing ran and
// leaves Rossi listed (a search of "1" in every field would list all three). "Categoria B" chosen, the same
// condition and value search it.
TEST_F(StoredSearchWindowTest, AStoredSearchWhoseFieldIsGoneIsToldAndRunsNothing) {
    AddClient({{1, "ROSSI"}, {kCategory, "1"}, {kNextField, "2"}});
    AddClient({{1, "BIANCHI"}, {kCategory, "2"}, {kNextField, "1"}});
    AddClient({{1, "VERDI"}, {kCategory, "3"}, {kNextField, "1"}});
    NameTheField();
    Menu("&Archivi > &Clienti > Cancella  Campi", "TFormModStr", [] {
        auto* w = ActiveModalWindowOf<TFormModStr>();
        w->ClickRow(kCategory);
        w->BitBtnOk->click();
    });
    ASSERT_EQ(FieldNamed(Clients(), "Categoria A"), 0);
    seen.clear();

    core::FileDialogOption = true;  // the platform dialog, answered here
    core::SetFileDialogHook([](bool, const std::string&, const std::string&, const std::string&) {
        return core::RemoveExtension(SearchPath());
    });
    int hitsAfterRefusal = -1;
    std::string placeholder;
    int conditionLoaded = -1;
    int hitsOfCategoryB = -1;
    Menu("&Clienti > Modifica", "FormRicer", [&] {
        auto* w = ActiveModalWindowOf<TFormRicer>();
        w->FieldBoxes[0]->setCurrentIndex(1);  // "Ragione Sociale"
        w->ConditionBoxes[0]->setCurrentIndex(1);
        w->ValueBoxes[0]->setCurrentText("ROSSI");
        w->BitBtnRicArchivio->click();
        ASSERT_EQ(w->Hits(), 1);
        w->BitBtnCarica->click();
        placeholder = platform::FromQt(w->FieldBoxes[0]->placeholderText());
        conditionLoaded = w->FieldBoxes[0]->currentIndex() < 0 ? w->ConditionBoxes[0]->currentIndex() : -1;
        w->BitBtnRicArchivio->click();
        hitsAfterRefusal = w->Hits();
        w->FieldBoxes[0]->setCurrentIndex(w->FieldBoxes[0]->findText("Categoria B"));
        w->BitBtnRicArchivio->click();
        hitsOfCategoryB = w->Hits();
        w->BitBtnAnnulla->click();
    });
    EXPECT_TRUE(Told("Ricerca memorizzata \"Per categoria\":\r\nil campo \"Categoria A\" non esiste pi\xF9 "
                     "nell'archivio (riga 1)\r\nScegliere il campo prima di cercare."));
    EXPECT_EQ(placeholder, "Categoria A");
    EXPECT_EQ(conditionLoaded, 2);  // "=   uguali a", as stored
    EXPECT_TRUE(Told("Ricerca non eseguita:\r\nil campo \"Categoria A\" non esiste pi\xF9 nell'archivio (riga 1)"));
    EXPECT_EQ(hitsAfterRefusal, 1);
    EXPECT_EQ(hitsOfCategoryB, 2);
}

namespace {

// The clients archive alone restored from a backup made before the field changed: the restore brings back
// the structure, the roles and the parameters as they were; what it does not bring back (the stored
// search, the print model's slots, the search window's column widths) followed the change and now follows
// the restored layout back, at the next start. The restore's wait window is left to the end of the process:
// run alone (as ctest runs each test), the process ends with 0 after "PASSED", the window freed as the
// application ends.
class RestoreOfAnOlderLayoutTest : public FieldChangePathsTest {
public:
    void TearDown() override {
        admin::SetCpxPerTestDriver(nullptr);
        FieldChangePathsTest::TearDown();
    }
    // "Importa e Ripristina Archivi" from the set of the third backup folder, "Clienti" alone.
    void RestoreTheClients() {
        admin::SetCpxPerTestDriver([](admin::TFormCpxPer& w) {
            w.CheckBoxPrecedenti->click();
            w.BitBtnPrecedente[2]->click();
            if (w.CheckBoxTutti->isChecked()) w.CheckBoxTutti->click();
            if (!w.CheckBoxClienti->isChecked()) w.CheckBoxClienti->click();
            if (w.CheckBoxFatture->isChecked()) w.CheckBoxFatture->click();
            w.BitBtnRipristina->click();
            return w.result();
        });
        ModalScript s;  // "Ripristino archivi": yes
        s.Start();
        window->FindMenuAction("&Utilit\xE0 > Importa e Ripristina Archivi")->trigger();
        seen.insert(seen.end(), s.Messages().begin(), s.Messages().end());
        ASSERT_TRUE(Told("Il programma ora si chiude"));
    }
    // The program ends as after a restore and starts again, loading the clients archive.
    void StartAgain() {
        ModalScript s;
        s.Start();
        ProgramTest::StartAgain(widgets);
        seen.insert(seen.end(), s.Messages().begin(), s.Messages().end());
        ASSERT_FALSE(app::QuitRequested);
    }
    static std::string NotePath() {
        return core::BuildPath(core::ResolveFolder(core::ArchivesFolder), "CLIENTI.A1K.ripristino~");
    }
};

}  // namespace

// Named, backed up, changed by the path, restored: everything names "Categoria A" at its place again, as
// before the change; only what the change told as lost (a deleted field's slot and width) stays lost.
TEST_P(RestoreOfAnOlderLayoutTest, WhatNamesTheFieldFollowsTheRestoredLayout) {
    const PathCase& path = GetParam();
    NameTheField();
    core::BackupFolder3LastDate = 0;
    ASSERT_EQ(admin::RunPeriodicBackup(false), admin::BackupResult::Written);
    path.change(*this);
    ASSERT_EQ(FieldNamed(Clients(), path.fieldName), path.numberAfter(kCategory));
    RestoreTheClients();
    ASSERT_TRUE(platform::FileExists(platform::FindPathCaseInsensitive(NotePath())));
    seen.clear();
    StartAgain();
    const RecArchivio& a = Clients();
    ASSERT_EQ(FieldNamed(a, "Categoria A"), kCategory);
    EXPECT_FALSE(platform::FileExists(platform::FindPathCaseInsensitive(NotePath()))) << "the note is followed once";
    EXPECT_FALSE(Told("Riferimenti a campi che non esistono")) << "nothing names a field the backup lacks";

    // What the restore brought back, as it was.
    EXPECT_EQ(a.DatiCampi[size_t(FieldNamed(a, kNote))].LFORM, "[Categoria A]");
    EXPECT_EQ(MapPredefinedField(a, kCategory), kCategory);
    EXPECT_EQ(a.DAT.N2CAMPO_ORDINA, kCategory);
    EXPECT_EQ(a.DAT.CAMPO_EL_CONTR, kCategory);

    // What stayed behind follows the restored layout.
    SearchConfiguration search;
    ASSERT_TRUE(ReadSearchConfiguration(SearchPath(), search));
    EXPECT_EQ(search.fieldTexts[0], "Categoria A") << "stored search";
    const bool deleted = path.fieldName.empty();
    const printing::PrintModel model = Model();
    for (size_t i = 0; i < 61; ++i) {
        const bool lost = deleted && i == size_t(kCategory - 1);
        EXPECT_EQ(printing::IsSlotActive(model.RecipientFieldSlots[i]),
                  !lost && printing::IsSlotActive(modelBefore.RecipientFieldSlots[i])) << "slot of field " << i + 1;
        if (!lost) {
            EXPECT_EQ(model.RecipientFieldSlots[i].x1, modelBefore.RecipientFieldSlots[i].x1) << i + 1;
        }
    }
    ResetSearchWindowState();
    ASSERT_TRUE(LoadSearchColumnWidths(a.NUMARCH));
    std::array<int, SearchColumnWidthCount> widths{};
    widths[size_t(kCategory)] = deleted ? 0 : 400;
    widths[size_t(kNextField)] = 123;
    EXPECT_EQ(SearchColumnWidths, widths) << "column widths";
}

INSTANTIATE_TEST_SUITE_P(Paths, RestoreOfAnOlderLayoutTest, ::testing::ValuesIn(std::begin(kPaths), std::begin(kPaths) + 4),
                         CaseName);

// A field added after the backup ("Zona", second) and named by a stored search and a model's slot: the
// restored layout lacks it, so both are told; everything else moves back to its place.
TEST_F(RestoreOfAnOlderLayoutTest, WhatNamesAFieldTheBackupLacksIsTold) {
    NameTheField();
    core::BackupFolder3LastDate = 0;
    ASSERT_EQ(admin::RunPeriodicBackup(false), admin::BackupResult::Written);
    StructureChange add;
    add.mode = AddArchiveField;
    add.position = 2;
    add.second = 10;
    add.name = "Zona";
    ASSERT_TRUE(ApplyStructureChange(Clients(), add));
    ASSERT_EQ(FieldNamed(Clients(), "Zona"), 2);
    SearchConfiguration search;
    search.fieldTexts[0] = "Zona";
    search.conditions[0] = 2;
    search.values[0] = "Nord";
    const std::string zoneSearch = core::BuildPath(core::DataFolder, "Per zona." + SearchConfigurationExtension(Clients()));
    ASSERT_TRUE(WriteSearchConfiguration(zoneSearch, search));
    printing::PrintModel model = Model();
    ASSERT_EQ(model.RecipientFieldSlots[kCategory].x1, 77);  // moved with its field
    model.RecipientFieldSlots[1] = ActiveSlot(55);
    ASSERT_TRUE(printing::WritePrintModel(ModelPath(), model));
    RestoreTheClients();
    seen.clear();
    StartAgain();

    ASSERT_EQ(FieldNamed(Clients(), "Zona"), 0);
    EXPECT_TRUE(Told("la ricerca memorizzata \"Per zona\" nomina il campo \"Zona\""));
    EXPECT_TRUE(Told("il modello di stampa \"Fattura Def\" non stampa pi\xF9 il campo \"Zona\""));
    ASSERT_TRUE(ReadSearchConfiguration(zoneSearch, search));
    EXPECT_EQ(search.fieldTexts[0], "Zona");  // kept as the user stored it, to be chosen again
    ASSERT_TRUE(ReadSearchConfiguration(SearchPath(), search));
    EXPECT_EQ(search.fieldTexts[0], "Categoria A");
    model = Model();
    for (size_t i = 0; i < 61; ++i) {
        EXPECT_EQ(printing::IsSlotActive(model.RecipientFieldSlots[i]), printing::IsSlotActive(modelBefore.RecipientFieldSlots[i]))
            << "slot of field " << i + 1;
        if (printing::IsSlotActive(modelBefore.RecipientFieldSlots[i])) {
            EXPECT_EQ(model.RecipientFieldSlots[i].x1, modelBefore.RecipientFieldSlots[i].x1) << "slot of field " << i + 1;
        }
    }
}
