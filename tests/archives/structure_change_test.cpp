// Changing an archive's layout converts every record: fields added blank, moved, deleted or resized
// with each element's texts where they belong, the record size following the total length; and the
// archive is never left half changed, whatever write fails or wherever the process dies.
#include <gtest/gtest.h>

#include <QDir>

#include <csignal>
#include <cstdio>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

#include "archive_fixture.h"
#include "archives/archive_load.h"
#include "archives/element_list_fixture.h"
#include "archives/predefined_fields.h"
#include "archives/record_file.h"
#include "archives/structure_change.h"
#include "archives/structure_files.h"
#include "core/messages.h"
#include "platform/file_result.h"
#include "platform/file_find.h"
#include "support/fault_hooks.h"
#include "support/peak_memory.h"

using namespace archives;
using archives_test::Change;
using testing_support::DefineFields;
using testing_support::FieldColumn;
using testing_support::MakeRecord;
using testing_support::WriteAndLoadArchive;

namespace {

using Rows = std::vector<std::vector<std::string>>;

std::vector<std::string> Names(const RecArchivio& a) {
    std::vector<std::string> names;
    for (int i = 1; i <= a.Arita; ++i) names.push_back(a.DatiCampi[size_t(i)].NomeCampo);
    return names;
}

std::vector<int> Lengths(const RecArchivio& a) {
    std::vector<int> lengths;
    for (int i = 1; i <= a.Arita; ++i) lengths.push_back(a.DatiCampi[size_t(i)].LunghCampo);
    return lengths;
}

// Every element's trimmed field values, in list order.
Rows Values(const RecArchivio& a) {
    Rows rows(size_t(CountElements(a.PE)));
    for (int n = 1; n <= a.Arita; ++n) {
        const std::vector<std::string> column = FieldColumn(a, n);
        for (size_t r = 0; r < rows.size(); ++r) rows[r].push_back(column[r]);
    }
    return rows;
}

const Rows kRows = {{"Rossi", "Roma", "a1"}, {"Bianchi", "Milano", "b2"}, {"Verdi", "Napoli", "c3"}};

class StructureChangeTest : public archives_test::ArchiveFolderTest {
protected:
    void SetUp() override {
        ArchiveFolderTest::SetUp();
        AllocateArchive(ClientsArchive, AClienti7, "CLIENTI");
        WriteThreeFields(".Archivi/");
    }
    void TearDown() override {
        platform::SetFileFaultHook({});
        ArchiveFolderTest::TearDown();
    }
    RecArchivio& A() { return *ClientsArchive; }
    // Three fields, 24 characters (size class 0), three clients, in the folder given.
    void WriteThreeFields(const std::string& folder) {
        core::ArchivesFolder = folder;
        DefineFields(A(), {{"Nome", 10}, {"Citta", 8}, {"Note", 6}});
        std::vector<std::string> records;
        for (const auto& row : kRows) records.push_back(MakeRecord(A(), row));
        WriteAndLoadArchive(A(), records);
    }
    // The archive as another run of the program finds it on disk.
    static std::unique_ptr<RecArchivio> LoadFresh() {
        auto a = std::make_unique<RecArchivio>();
        a->TipoArc7 = AClienti7;
        EXPECT_TRUE(LoadArchive(*a, "CLIENTI", false, true));
        return a;
    }
    std::string Folder() const { return Base() + "Dati/" + core::ArchivesFolder.substr(1); }
    QStringList FilesMatching(const QString& pattern) const {
        return QDir(QString::fromStdString(Folder())).entryList({pattern}, QDir::Files);
    }
};

}  // namespace

// Each operation on the three-field archive: the layout, the starts and every element's texts, as
// reloaded from disk.
TEST_F(StructureChangeTest, EachOperationConvertsEveryElement) {
    struct Case {
        const char* what;
        StructureChange change;
        std::vector<std::string> names;
        std::vector<int> lengths;
        Rows rows;
    };
    const std::vector<Case> cases = {
        {"add at 2 of 3", Change(AddArchiveField, 2, 10, "Telefono"), {"Nome", "Telefono", "Citta", "Note"},
         {10, 10, 8, 6}, {{"Rossi", "", "Roma", "a1"}, {"Bianchi", "", "Milano", "b2"}, {"Verdi", "", "Napoli", "c3"}}},
        {"add after the last", Change(AddArchiveField, 4, 3, "Zona"), {"Nome", "Citta", "Note", "Zona"}, {10, 8, 6, 3},
         {{"Rossi", "Roma", "a1", ""}, {"Bianchi", "Milano", "b2", ""}, {"Verdi", "Napoli", "c3", ""}}},
        {"move 1 to 3", Change(MoveArchiveField, 1, 3), {"Citta", "Note", "Nome"}, {8, 6, 10},
         {{"Roma", "a1", "Rossi"}, {"Milano", "b2", "Bianchi"}, {"Napoli", "c3", "Verdi"}}},
        {"move 3 to 1", Change(MoveArchiveField, 3, 1), {"Note", "Nome", "Citta"}, {6, 10, 8},
         {{"a1", "Rossi", "Roma"}, {"b2", "Bianchi", "Milano"}, {"c3", "Verdi", "Napoli"}}},
        {"delete 2", Change(DeleteArchiveField, 2, 0), {"Nome", "Note"}, {10, 6},
         {{"Rossi", "a1"}, {"Bianchi", "b2"}, {"Verdi", "c3"}}},
        {"lengthen 2", Change(ChangeFieldLength, 2, 20), {"Nome", "Citta", "Note"}, {10, 20, 6}, kRows},
        {"shorten 1", Change(ChangeFieldLength, 1, 3), {"Nome", "Citta", "Note"}, {3, 8, 6},
         {{"Ros", "Roma", "a1"}, {"Bia", "Milano", "b2"}, {"Ver", "Napoli", "c3"}}},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteThreeFields(".Archivi" + std::to_string(++round) + "/");
        messages.answers = {core::AnswerYes};  // shortening: the values are cut, as asked
        ASSERT_TRUE(ApplyStructureChange(A(), c.change));
        EXPECT_EQ(Names(A()), c.names);
        EXPECT_EQ(Values(A()), c.rows);
        const auto fresh = LoadFresh();
        EXPECT_EQ(Names(*fresh), c.names);
        EXPECT_EQ(Lengths(*fresh), c.lengths);
        EXPECT_EQ(Values(*fresh), c.rows);
        int start = 1;
        for (int i = 1; i <= fresh->Arita; ++i) {
            EXPECT_EQ(fresh->DatiCampi[size_t(i)].InizioCampo, start) << i;
            start += fresh->DatiCampi[size_t(i)].LunghCampo;
        }
        EXPECT_EQ(fresh->TP_ARC, GetRecordSizeClass(start - 1));
        EXPECT_TRUE(FilesMatching("*.nuovo").isEmpty());
        EXPECT_TRUE(FilesMatching("*.cambio").isEmpty());
    }
}

// A change of a large archive streams its records from the old file into the new one: the memory it takes
// beside the loaded archive stays a small part of the file (the records' texts and the new file were held
// whole, twice the file), and every element comes through converted.
TEST_F(StructureChangeTest, ALargeArchiveIsConvertedWithoutHoldingItsFile) {
    WriteThreeFields(".Archivi/");
    DefineFields(A(), {{"Nome", 200}, {"Citta", 200}, {"Note", 400}});
    const int count = 30000;
    std::vector<std::string> records;
    records.reserve(count);
    for (int i = 0; i < count; ++i)
        records.push_back(MakeRecord(A(), {"Nome " + std::to_string(i), "Citta " + std::to_string(i), std::string(300, 'n')}));
    WriteAndLoadArchive(A(), records);
    records = {};
    const long long fileBytes = platform::FileSize(Folder() + "CLIENTI.A1R");
    ASSERT_GT(fileBytes, 25LL << 20);
    struct Case {
        const char* what;
        StructureChange change;
        int nameField;  // where "Nome" stands afterwards
    };
    for (const Case& c : {Case{"delete", Change(DeleteArchiveField, 2, 0), 1}, Case{"add", Change(AddArchiveField, 1, 30, "Zona"), 2}}) {
        SCOPED_TRACE(c.what);
        const testing_support::PeakMemory peak;
        ASSERT_TRUE(ApplyStructureChange(A(), c.change));
        if (peak.Measured()) {
            EXPECT_LT(double(peak.Growth()), 0.25 * double(fileBytes))
                << peak.Growth() / 1000000 << " MB beside the archive, for a file of " << fileBytes / 1000000 << " MB";
        }
        ASSERT_EQ(CountElements(A().PE), count);
        const std::vector<std::string> names = FieldColumn(A(), c.nameField);
        EXPECT_EQ(names.front(), "Nome 0");
        EXPECT_EQ(names.back(), "Nome " + std::to_string(count - 1));
    }
}

// A new field takes its place's display flags, colour and page as before, its own file names and
// help, all four active flags, and the type of the predefined role chosen for it.
TEST_F(StructureChangeTest, ANewFieldGetsItsOwnAttributes) {
    A().DatiCampi[2].Colore = 0x800000;
    A().DatiCampi[2].NumPgVis = 3;
    A().DatiCampi[2].LFORM = "[Nome]";
    StructureChange c = Change(AddArchiveField, 2, 5, "  Sconto  ");
    c.type = 1;
    c.formatCode = 12;
    const ChangedLayout layout = BuildChangedLayout(A(), c);
    const INF_CAMPI& f = layout.fields[2];
    EXPECT_EQ(f.NomeCampo, "  Sconto  ");  // names are trimmed by the checks before this
    EXPECT_EQ(f.NUMOK, 1);
    EXPECT_EQ(f.ARRNM, 12);
    EXPECT_EQ(f.LFORM, "");
    EXPECT_EQ(f.Colore, 0x800000);
    EXPECT_EQ(f.NumPgVis, 3);
    EXPECT_EQ(f.CampoAttivoOk_0Ana1Ric_Def, (std::array<bool, 2>{true, true}));
    EXPECT_EQ(layout.fields[3].LFORM, "[Nome]");  // the old field 2, one place down
    EXPECT_EQ(layout.source, (std::vector<int>{0, 1, 0, 2, 3}));

    ASSERT_TRUE(CheckStructureChange(A(), c));
    EXPECT_EQ(c.name, "Sconto");
    StructureChange blank = Change(AddArchiveField, 2, 5, "   ");
    ASSERT_TRUE(CheckStructureChange(A(), blank));
    EXPECT_EQ(blank.name, "-");
    const INF_CAMPI added = BuildChangedLayout(A(), c).fields[2];
    EXPECT_EQ(added.NFTAB, "C_Sconto");
    EXPECT_EQ(added.NFINF, "C_Sconto");
    EXPECT_EQ(added.LHELP, "Sconto");
}

// Shortening a field says how many stored values it would cut and asks first ("No" is the default);
// values that fit, trailing blanks aside, are not counted, and lengthening asks nothing.
TEST_F(StructureChangeTest, ShorteningAFieldAsksBeforeCuttingValues) {
    DefineFields(A(), {{"Nome", 10}, {"Email", 30}});
    WriteAndLoadArchive(A(), {MakeRecord(A(), {"Rossi", "mario.rossi@esempio.it"}),
                              MakeRecord(A(), {"Bianchi", "anna@esempio.it"}), MakeRecord(A(), {"Verdi", ""})});
    EXPECT_EQ(CountValuesLongerThan(A(), 2, 15), 1);
    EXPECT_EQ(CountValuesLongerThan(A(), 2, 14), 2);
    EXPECT_EQ(CountValuesLongerThan(A(), 2, 22), 0);
    struct Case {
        int length;
        std::vector<int> answers;
        bool goesOn;
        std::string question;  // empty: none asked
    } cases[] = {
        {10,
         {},
         false,
         "Accorciando il campo \"Email\" a 10 caratteri verranno troncati 2 valori. Confermi la modifica"},
        {15, {core::AnswerYes}, true, "Accorciando il campo \"Email\" a 15 caratteri verr\xE0 troncato 1 valore."},
        {22, {}, true, ""},
        {40, {}, true, ""},
    };
    for (const Case& c : cases) {
        messages.Clear();
        messages.answers = c.answers;
        StructureChange change = Change(ChangeFieldLength, 2, c.length);
        EXPECT_EQ(CheckStructureChange(A(), change), c.goesOn) << c.length;
        if (c.question.empty()) {
            EXPECT_TRUE(messages.shown.empty()) << c.length;
        } else {
            EXPECT_TRUE(messages.Contains(c.question)) << c.length;
        }
    }
    // Refused, the records stay whole on disk.
    messages.Clear();
    EXPECT_FALSE(ApplyStructureChange(A(), Change(ChangeFieldLength, 2, 10)));
    EXPECT_EQ(Values(*LoadFresh())[0], (std::vector<std::string>{"Rossi", "mario.rossi@esempio.it"}));
}

// A total length going from 254 to 255 characters changes the record size from 260 to 391 bytes:
// each record holds its code, "R" and two chunks of 254 and 130 characters, and every text is intact.
TEST_F(StructureChangeTest, CrossingASizeClassRewritesEveryRecordInTheNewSize) {
    DefineFields(A(), {{"Descrizione", 200}, {"Codice", 54}});
    const std::string longText(200, 'x');
    WriteAndLoadArchive(A(), {MakeRecord(A(), {longText, "A1"}), MakeRecord(A(), {"Breve", "B2"}),
                              MakeRecord(A(), {"", std::string(54, 'z')})});
    ASSERT_EQ(ReadFile(ArchiveFile("CLIENTI.A1R")).size(), 3u * 260u);
    ASSERT_TRUE(ApplyStructureChange(A(), Change(ChangeFieldLength, 2, 55)));

    const std::string bytes = ReadFile(ArchiveFile("CLIENTI.A1R"));
    ASSERT_EQ(bytes.size(), 3u * 391u);
    for (size_t r = 0; r < 3; ++r) {
        const char* rec = bytes.data() + r * 391;
        EXPECT_EQ(int(static_cast<unsigned char>(rec[0])), int(r + 1)) << r;  // code, little-endian
        EXPECT_EQ(rec[4], 'R') << r;
        EXPECT_EQ(static_cast<unsigned char>(rec[5]), 254) << r;
        EXPECT_EQ(static_cast<unsigned char>(rec[5 + 1 + 254]), 130) << r;
    }
    const auto fresh = LoadFresh();
    EXPECT_EQ(fresh->TP_ARC, 101);
    EXPECT_EQ(Values(*fresh), (Rows{{longText, "A1"}, {"Breve", "B2"}, {"", std::string(54, 'z')}}));
}

// What a change refuses, with its message, and a length above the free room cut to it after a warning.
TEST_F(StructureChangeTest, RefusalsAndTheLengthLimit) {
    struct Case {
        const char* what;
        std::vector<int> lengths;
        StructureChange change;
        bool goesOn;
        std::string message;  // empty: none
        int second;           // the length or final place used when it goes on
    };
    const std::vector<Case> cases = {
        {"delete the only field", {10}, Change(DeleteArchiveField, 1, 0), false, "Esiste un solo campo", 0},
        {"a 241st field", std::vector<int>(240, 1), Change(AddArchiveField, 1, 1), false,
         "Raggiunto il max numero di campi", 0},
        {"a full record", {999, 999, 34}, Change(AddArchiveField, 1, 1), false,
         "Raggiunta la lunghezza max del record", 0},
        {"move onto itself", {5, 5}, Change(MoveArchiveField, 2, 2), false, "", 0},
        {"move beyond the last cut to it", {5, 5, 5}, Change(MoveArchiveField, 1, 9), true, "", 3},
        {"no field", {5, 5}, Change(ChangeFieldLength, 0, 5), false, "", 0},
        {"add beyond the room", {999, 999, 32}, Change(AddArchiveField, 4, 10), true,
         "La lunghezza massima di un campo \xE8 pari a 2 caratteri", 2},
        {"lengthen beyond the room", {999, 999, 32}, Change(ChangeFieldLength, 3, 999), true,
         "La lunghezza massima di un campo \xE8 pari a 34 caratteri", 34},
        {"lengthen beyond 999", {10, 10}, Change(ChangeFieldLength, 1, 1500), true,
         "La lunghezza massima di un campo \xE8 pari a 999 caratteri", 999},
        {"a length of 0 is 1", {10, 10}, Change(AddArchiveField, 1, 0, "X"), true, "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<testing_support::FieldSpec> fields;
        for (size_t i = 0; i < c.lengths.size(); ++i) fields.push_back({"F" + std::to_string(i + 1), c.lengths[i]});
        DefineFields(A(), fields);
        messages.Clear();
        StructureChange change = c.change;
        EXPECT_EQ(CheckStructureChange(A(), change), c.goesOn);
        if (c.message.empty()) {
            EXPECT_TRUE(messages.shown.empty());
        } else {
            EXPECT_TRUE(messages.Contains(c.message));
        }
        if (c.goesOn) {
            EXPECT_EQ(change.second, c.second);
        }
    }
    // A refused change touches nothing on disk.
    WriteThreeFields(".Archivi9/");
    const std::string before = ReadFile("Dati/Archivi9/CLIENTI.A1R");
    EXPECT_FALSE(ApplyStructureChange(A(), Change(MoveArchiveField, 2, 2)));
    EXPECT_EQ(ReadFile("Dati/Archivi9/CLIENTI.A1R"), before);
}

// After a change the old record file is kept, with the older copies of its layout, under ".Ss"
// names: the load's repair reads ".Sr" copies with the new record size and must never find them.
// The old structure is kept as a ".Sk" copy.
TEST_F(StructureChangeTest, CopiesOfTheOldLayoutLeaveTheRepairRotation) {
    const std::string old = ReadFile(ArchiveFile("CLIENTI.A1R"));
    ASSERT_TRUE(SaveArchive(A()));  // an ordinary rewrite keeps an ".Sr" copy
    ASSERT_EQ(FilesMatching("CLIENTI.Sr*").size(), 1);
    ASSERT_TRUE(ApplyStructureChange(A(), Change(AddArchiveField, 2, 10, "Telefono")));
    EXPECT_TRUE(FilesMatching("CLIENTI.Sr*").isEmpty());
    EXPECT_EQ(FilesMatching("CLIENTI.Ss*").size(), 2);
    bool oldKept = false;
    for (const QString& name : FilesMatching("CLIENTI.Ss*")) oldKept = oldKept || ReadFile(ArchiveFile(name.toStdString())) == old;
    EXPECT_TRUE(oldKept);
    EXPECT_FALSE(FilesMatching("CLIENTI.Sk*").isEmpty());
    // An emptied record file is not rebuilt from a copy of the other layout.
    WriteFile(ArchiveFile("CLIENTI.A1R"), "");
    const auto fresh = LoadFresh();
    EXPECT_EQ(fresh->PE, nullptr);
}

// Every step of the change that writes, syncs, links or renames is made to fail in turn, and every
// write is torn in turn: the archive on disk is then either the old one or the new one, whole, with
// every element; the change answers true exactly when the new one is in place.
TEST_F(StructureChangeTest, AChangeThatFailsAtAnyStepLeavesTheArchiveWhole) {
    const StructureChange add = Change(AddArchiveField, 2, 10, "Telefono");
    const Rows newRows = {{"Rossi", "", "Roma", "a1"}, {"Bianchi", "", "Milano", "b2"}, {"Verdi", "", "Napoli", "c3"}};
    const int steps = testing_support::CountWriteSteps([&] { ASSERT_TRUE(ApplyStructureChange(A(), add)); });
    ASSERT_GE(steps, 8);
    int oldKept = 0, newMade = 0, round = 0;
    for (platform::FileFault fault : {platform::FileFault::Fail, platform::FileFault::Torn}) {
        for (int k = 1; k <= steps; ++k) {
            SCOPED_TRACE("step " + std::to_string(k) + (fault == platform::FileFault::Torn ? " torn" : " failed"));
            WriteThreeFields(".Prova" + std::to_string(++round) + "/");
            int seen = 0;
            platform::SetFileFaultHook([&seen, k, fault](const platform::FileFaultPoint& p) {
                if (++seen != k) return platform::FileFault::None;
                return fault == platform::FileFault::Torn && p.step != platform::FileStep::Write ? platform::FileFault::Fail
                                                                                               : fault;
            });
            const bool changed = ApplyStructureChange(A(), add);
            platform::SetFileFaultHook({});
            const auto fresh = LoadFresh();
            if (Names(*fresh).size() == 4) {
                ++newMade;
                EXPECT_TRUE(changed);
                EXPECT_EQ(Values(*fresh), newRows);
            } else {
                ++oldKept;
                EXPECT_FALSE(changed);
                EXPECT_EQ(Names(*fresh), (std::vector<std::string>{"Nome", "Citta", "Note"}));
                EXPECT_EQ(Values(*fresh), kRows);
            }
            EXPECT_TRUE(FilesMatching("*.cambio").isEmpty());
        }
    }
    EXPECT_GT(oldKept, 0);
    EXPECT_GT(newMade, 0);
    std::printf("[ figures  ] structure change: %d steps, %d runs kept the old archive, %d the new one\n", steps,
                oldKept, newMade);
}

// The process dies at each step of the change in turn (before the step, or in the middle of a write):
// the next run of the program loads the old archive or the new one, whole, and a change that had
// written its files is finished by that load.
TEST_F(StructureChangeTest, AChangeKilledAtAnyStepIsWholeAtTheNextLoad) {
    const StructureChange add = Change(AddArchiveField, 2, 10, "Telefono");
    const Rows newRows = {{"Rossi", "", "Roma", "a1"}, {"Bianchi", "", "Milano", "b2"}, {"Verdi", "", "Napoli", "c3"}};
    const int steps = testing_support::CountWriteSteps([&] { ASSERT_TRUE(ApplyStructureChange(A(), add)); });
    int oldKept = 0, newMade = 0, finishedByLoad = 0, round = 0;
    for (bool tear : {false, true}) {
        for (int k = 1; k <= steps; ++k) {
            SCOPED_TRACE("killed at step " + std::to_string(k) + (tear ? " torn" : ""));
            WriteThreeFields(".Uccisa" + std::to_string(++round) + "/");
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                platform::SetFileFaultHook(testing_support::KillingFaultHook(k, tear));
                ApplyStructureChange(A(), add);
                _exit(0);
            }
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
            finishedByLoad += FilesMatching("*.cambio").isEmpty() ? 0 : 1;
            const auto fresh = LoadFresh();
            if (Names(*fresh).size() == 4) {
                ++newMade;
                EXPECT_EQ(Values(*fresh), newRows);
            } else {
                ++oldKept;
                EXPECT_EQ(Values(*fresh), kRows);
            }
            EXPECT_TRUE(FilesMatching("*.cambio").isEmpty());
        }
    }
    EXPECT_GT(oldKept, 0);
    EXPECT_GT(finishedByLoad, 0);
    std::printf("[ figures  ] structure change killed at %d steps (x2): %d old archives, %d new (%d finished by "
                "the next load)\n",
                steps, oldKept, newMade, finishedByLoad);
}

// While a change is stopped after its files were written (here every rename fails), the archive does
// not load and nothing writes records with the old layout in memory; once the disk answers again the
// next load finishes the change.
TEST_F(StructureChangeTest, WritersWaitForAStoppedChange) {
    RecArchivio stale;
    stale.TipoArc7 = AClienti7;
    ASSERT_TRUE(LoadArchive(stale, "CLIENTI", false, true));
    // Renames onto the archive's own files fail; the files of the change itself are written.
    platform::SetFileFaultHook([](const platform::FileFaultPoint& p) {
        const auto endsWith = [&p](const std::string& tail) {
            return p.path.size() >= tail.size() && p.path.compare(p.path.size() - tail.size(), tail.size(), tail) == 0;
        };
        const bool ours = endsWith("CLIENTI.A1R") || endsWith("CLIENTI.A1K");
        return p.step == platform::FileStep::Rename && ours ? platform::FileFault::Fail : platform::FileFault::None;
    });
    messages.Clear();
    EXPECT_FALSE(ApplyStructureChange(A(), Change(AddArchiveField, 2, 10, "Telefono")));
    EXPECT_TRUE(messages.Contains("non \xE8 stata completata"));
    messages.Clear();
    int code = 99;
    EXPECT_LT(AppendNewArchiveRecord(stale, MakeRecord(stale, {"Nuovo"}), code), 0);
    EXPECT_FALSE(SaveArchive(stale));
    EXPECT_TRUE(messages.Contains("modifica della struttura non completata"));
    platform::SetFileFaultHook({});
    const auto fresh = LoadFresh();
    EXPECT_EQ(Names(*fresh), (std::vector<std::string>{"Nome", "Telefono", "Citta", "Note"}));
    EXPECT_EQ(Values(*fresh).size(), 3u);
    EXPECT_TRUE(FilesMatching("*.cambio").isEmpty());
}

// Predefined roles and new fields: the names of the roles no field holds, the defaults of the one
// chosen, and the role that a field added under its default name takes.
TEST_F(StructureChangeTest, ANewFieldNamedAfterARoleTakesIt) {
    const std::vector<std::string> free = ListUnassignedRoleNames(A());
    ASSERT_EQ(free.size(), 61u);  // no field of this archive bears a clients role name
    EXPECT_EQ(free[8], "Partita IVA");
    // A new field takes the defaults of the role its name takes (the role's map ignores case), and a
    // name of no role makes a text field whatever was asked before.
    struct Case {
        const char* name;
        bool role;
        int length, type, format;
    } cases[] = {
        {"Fatturato Attuale", true, 12, 1, 12},
        {" fatturato attuale ", true, 12, 1, 12},
        {"Referente", false, 0, 0, 0},
        {"", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        int length = -1, type = -1, format = -1;
        EXPECT_EQ(NewFieldDefaults(A(), c.name, length, type, format), c.role) << c.name;
        EXPECT_EQ(std::vector<int>({length, type, format}), std::vector<int>({c.length, c.type, c.format})) << c.name;
    }

    // The role was renamed; a field named after its default name (any case) takes it under that name.
    A().NomeCampiDef3[9] = "P.IVA";
    ASSERT_TRUE(SavePredefinedFieldNames(A()));
    ASSERT_TRUE(ApplyStructureChange(A(), Change(AddArchiveField, 4, 11, "PARTITA iva")));
    EXPECT_EQ(MapPredefinedField(A(), 9), 0);
    EXPECT_TRUE(AssignPredefinedRoleByName(A(), "PARTITA iva"));
    EXPECT_EQ(MapPredefinedField(A(), 9), 4);
    LoadPredefinedFieldNames(A());
    EXPECT_EQ(A().NomeCampiDef3[9], "PARTITA iva");
    EXPECT_FALSE(AssignPredefinedRoleByName(A(), "Nome"));
}
