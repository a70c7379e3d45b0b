#include "archives/archive_load.h"

#include <gtest/gtest.h>

#include <QDir>
#include <sys/wait.h>
#include <unistd.h>

#include "archive_fixture.h"
#include "archives/initial_archives.h"
#include "archives/predefined_fields.h"
#include "archives/record_file.h"
#include "archives/structure_files.h"
#include "core/company_data.h"
#include "core/slot_file.h"

using namespace archives;

namespace {


using archives_test::ElementTexts;
using archives_test::SmallRecords;

}  // namespace

class ArchiveLoadTest : public archives_test::ArchiveFolderTest {
protected:
    void SetUp() override {
        ArchiveFolderTest::SetUp();
        AllocateArchive(ClientsArchive, AClienti7, "CLIENTI");
        archives_test::WriteSmallStructure();
    }
    RecArchivio& Clients() { return *ClientsArchive; }
};

TEST_F(ArchiveLoadTest, LoadBuildsTheListInFileOrderAndSkipsDeletedRecords) {
    WriteFile(ArchiveFile("CLIENTI.A1R"), SmallRecords(5, {1, 3}));
    ASSERT_TRUE(LoadArchive(Clients(), "CLIENTI", false, true));
    EXPECT_EQ(ElementTexts(Clients()), (std::vector<std::string>{"R0", "R2", "R4"}));
    EXPECT_EQ(Clients().NUM_EL_ARCH, 3);
    EXPECT_EQ(Clients().MAX_NUMCOD_EL, 5);
    EXPECT_EQ(Clients().PE->Psucc->NUM_REC, 2);
    EXPECT_EQ(Clients().PE->Psucc->Pprec, Clients().PE);
    EXPECT_EQ(Clients().PE->NumCodAuto, -1);
    EXPECT_EQ(Clients().NUM_APRI, 0);
    EXPECT_EQ(Clients().AritaAtt2_0Ana1Ric[0], 1);
    EXPECT_EQ(Clients().DAT.NomeFArchivio7, "Clienti");
}

TEST_F(ArchiveLoadTest, CompactionThreshold) {
    struct Case {
        int total;
        int deleted;
        bool compacted;
    };
    for (const Case& c : {Case{700, 70, false}, Case{700, 71, true}, Case{710, 71, false}}) {
        SCOPED_TRACE(std::to_string(c.total) + "/" + std::to_string(c.deleted));
        std::vector<int> deleted;
        for (int i = 0; i < c.deleted; ++i) deleted.push_back(i * 9);
        const std::string file = SmallRecords(c.total, deleted);
        WriteFile(ArchiveFile("CLIENTI.A1R"), file);
        ASSERT_TRUE(LoadArchive(Clients(), "CLIENTI", true, true));
        const std::string after = ReadFile(ArchiveFile("CLIENTI.A1R"));
        EXPECT_EQ(after.size(), static_cast<size_t>(c.compacted ? c.total - c.deleted : c.total) * 33);
        EXPECT_EQ(Clients().NUM_EL_ARCH, c.total - c.deleted);
        // Not allowed: never compacted.
        WriteFile(ArchiveFile("CLIENTI.A1R"), file);
        ASSERT_TRUE(LoadArchive(Clients(), "CLIENTI", false, true));
        EXPECT_EQ(ReadFile(ArchiveFile("CLIENTI.A1R")), file);
    }
}

TEST_F(ArchiveLoadTest, LoadChangeSaveLoadKeepsEveryElementInListOrder) {
    WriteFile(ArchiveFile("CLIENTI.A1R"), SmallRecords(4, {2}));
    ASSERT_TRUE(LoadArchive(Clients(), "CLIENTI", false, true));
    // Change: one element appended on file, then the list reversed (as a sort would).
    int code = 9;
    ASSERT_EQ(AppendNewArchiveRecord(Clients(), "NEW", code), 4);
    auto* added = new ELEM;
    added->CodiceInt = code;
    added->NUM_REC = 4;
    added->STR_ELEM.s = "NEW";
    PuntElem last = FindLastElement(Clients().PE);
    last->Psucc = added;
    added->Pprec = last;
    std::vector<PuntElem> nodes;
    for (PuntElem e = Clients().PE; e; e = e->Psucc) nodes.push_back(e);
    std::reverse(nodes.begin(), nodes.end());
    for (size_t i = 0; i < nodes.size(); ++i) {
        nodes[i]->Pprec = i ? nodes[i - 1] : nullptr;
        nodes[i]->Psucc = i + 1 < nodes.size() ? nodes[i + 1] : nullptr;
    }
    Clients().PE = nodes.front();

    ASSERT_TRUE(SaveArchive(Clients()));
    int position = 0;
    for (PuntElem e = Clients().PE; e; e = e->Psucc) EXPECT_EQ(e->NUM_REC, position++);
    const std::vector<std::string> expected{"NEW", "R3", "R1", "R0"};
    EXPECT_EQ(ElementTexts(Clients()), expected);
    ASSERT_TRUE(LoadArchive(Clients(), "CLIENTI", false, true));
    EXPECT_EQ(ElementTexts(Clients()), expected);
    EXPECT_EQ(Clients().PE->CodiceInt, 9);
    EXPECT_EQ(ReadFile(ArchiveFile("CLIENTI.A1R")).size(), 4u * 33);
    // The old file stays as the safety copy.
    EXPECT_EQ(QDir(QString::fromStdString(Base() + "Dati/Archivi")).entryList({"CLIENTI.Sr*"}).size(), 1);
}

TEST_F(ArchiveLoadTest, ALargeArchiveLoadsWholeAgainAndAgain) {
    // Enough records to fill several of the elements' memory blocks and many read blocks of the file:
    // every element must hold its own record, in file order, with its code, whichever block it landed
    // in; a load over a loaded archive (its blocks given back as the new ones fill) and an edit that
    // moves a text out of its block after the load must find the memory intact.
    constexpr int kCount = 80000;
    std::vector<int> deleted;
    for (int i = 0; i < kCount; i += 7) deleted.push_back(i);
    WriteFile(ArchiveFile("CLIENTI.A1R"), SmallRecords(kCount, deleted));
    std::vector<std::string> expected;
    for (int i = 0; i < kCount; ++i)
        if (i % 7) expected.push_back("R" + std::to_string(i));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(LoadArchive(Clients(), "CLIENTI", false, true));
        ASSERT_EQ(ElementTexts(Clients()), expected);
        EXPECT_EQ(Clients().NUM_EL_ARCH, static_cast<int>(expected.size()));
        EXPECT_EQ(Clients().MAX_NUMCOD_EL, kCount);
        int n = 0;
        for (PuntElem e = Clients().PE; e; e = e->Psucc, ++n) {
            ASSERT_EQ(e->CodiceInt, e->NUM_REC + 1);
            if (e->Psucc) {
                ASSERT_EQ(e->Psucc->Pprec, e);
            }
        }
        EXPECT_EQ(n, static_cast<int>(expected.size()));
    }
    PuntElem last = FindLastElement(Clients().PE);
    last->STR_ELEM.s = std::string(3000, 'x');
    EXPECT_EQ(ElementTexts(Clients()).front(), expected.front());
    EXPECT_EQ(ElementTexts(Clients()).back(), std::string(3000, 'x'));
}

TEST_F(ArchiveLoadTest, SavingAnEmptyListAsksFirst) {
    const std::string file = SmallRecords(3, {0, 1, 2});
    WriteFile(ArchiveFile("CLIENTI.A1R"), file);
    ASSERT_TRUE(LoadArchive(Clients(), "CLIENTI", false, true));
    messages.answers = {core::AnswerNo};
    EXPECT_FALSE(SaveArchive(Clients()));
    EXPECT_TRUE(messages.Contains("L'archivio non ha elementi; confermi aggiornamento"));
    EXPECT_EQ(ReadFile(ArchiveFile("CLIENTI.A1R")), file);
    messages.answers = {core::AnswerYes};
    EXPECT_TRUE(SaveArchive(Clients()));
    EXPECT_EQ(ReadFile(ArchiveFile("CLIENTI.A1R")), "");
}

TEST_F(ArchiveLoadTest, MissingFilesFailTheLoadWithTheirMessages) {
    EXPECT_FALSE(LoadArchive(Clients(), "CLIENTI", true, true));
    EXPECT_TRUE(messages.Contains("Nell'apertura dell'archivio CLIENTI"));
    EXPECT_EQ(Clients().PE, nullptr);
    messages.Clear();

    // Told once, for its cause: the archive that is not on the disk, not besides it as not found.
    QFile::remove(QString::fromStdString(Base() + ArchiveFile("CLIENTI.A1K")));
    EXPECT_FALSE(EnsureArchiveLoaded(AClienti7));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.Contains("L' archivio CLIENTI non e' su disco"));
}

TEST_F(ArchiveLoadTest, ReloadOnlyWhatTheKindAsksFor) {
    WriteFile(ArchiveFile("CLIENTI.A1R"), SmallRecords(2, {}));
    EXPECT_TRUE(EnsureArchiveLoaded(AClienti7));
    ASSERT_NE(Clients().PE, nullptr);
    PuntElem first = Clients().PE;
    // Loaded and not changed elsewhere: nothing is read again.
    EXPECT_FALSE(ReloadArchivesIfChanged(AClienti7, false));
    EXPECT_EQ(Clients().PE, first);
    // Asked to free first, the list comes back from the file.
    EXPECT_FALSE(ReloadArchivesIfChanged(AClienti7, true));
    EXPECT_NE(Clients().PE, nullptr);
    EXPECT_EQ(ElementTexts(Clients()), (std::vector<std::string>{"R0", "R1"}));
}

TEST_F(ArchiveLoadTest, ElementListHelpers) {
    WriteFile(ArchiveFile("CLIENTI.A1R"), SmallRecords(5, {}));
    ASSERT_TRUE(LoadArchive(Clients(), "CLIENTI", false, true));
    PuntElem pe = Clients().PE;
    EXPECT_EQ(CountElements(pe), 5);
    MarkFirstElementsHit(pe, 2);
    EXPECT_EQ(CountHitElements(pe), 2);
    EXPECT_TRUE(pe->Psucc->ValidoGrd);
    MarkLastElementsHit(pe, 3);
    EXPECT_EQ(CountHitElements(pe), 3);
    EXPECT_FALSE(pe->Psucc->ValidoGrd);
    EXPECT_TRUE(FindLastElement(pe)->ValidoGrd);
    SetAllElementsHitAndSelected(pe, true);
    EXPECT_EQ(CountSelectedElements(pe), 5);
    SetAllElementsSelected(pe, false);
    EXPECT_EQ(CountSelectedElements(pe), 0);
    EXPECT_EQ(CountElements(nullptr), 0);
    FreeAllArchiveElements();
    EXPECT_EQ(Clients().PE, nullptr);
}

TEST_F(ArchiveLoadTest, ActiveFieldMapsNumberTheActiveFields) {
    RecArchivio& a = Clients();
    a.Arita = 4;
    for (int i = 1; i <= 4; ++i) a.DatiCampi[i].CampoAttivoOk_0Ana1Ric_Att = {i % 2 == 0, false};
    RebuildActiveFieldMaps(a);
    EXPECT_EQ(a.AritaAtt2_0Ana1Ric[0], 2);
    EXPECT_EQ(a.DatiCampi[4].CorrDaNumAAtt12_0Ana1Ric[0], 2);
    EXPECT_EQ(a.DatiCampi[2].CorrDaAttANum21_0Ana1Ric[0], 4);
    EXPECT_EQ(a.DatiCampi[3].CorrDaNumAAtt12_0Ana1Ric[0], 0);
    // No active field in the search view: all become active, identity maps.
    EXPECT_EQ(a.AritaAtt2_0Ana1Ric[1], 4);
    EXPECT_EQ(a.DatiCampi[3].CorrDaAttANum21_0Ana1Ric[1], 3);
    EXPECT_TRUE(a.DatiCampi[3].CampoAttivoOk_0Ana1Ric_Att[1]);
}

class FreshArchivesTest : public archives_test::ArchiveFolderTest {};

TEST_F(FreshArchivesTest, StandardArchivesLoadEmptyWithoutAQuestion) {
    ASSERT_TRUE(EnsureStandardArchives(""));
    AllocateArchive(ClientsArchive, AClienti7, "CLIENTI");
    AllocateArchive(SuppliersArchive, AFornitori7, "FORNITOR");
    AllocateArchive(ArticlesArchive, AArticoli78, "ARTICOLI");
    AllocateArchive(ContactsArchive, APersonale78, "CONTATTI");
    for (RecArchivio* a : {ClientsArchive, SuppliersArchive, ArticlesArchive, ContactsArchive}) {
        SCOPED_TRACE(a->NOME_ARCH7);
        ASSERT_TRUE(LoadArchive(*a, a->NOME_ARCH7, true, true));
        EXPECT_EQ(a->PE, nullptr);
        EXPECT_GT(a->Arita, 10);
        int total = 0;
        for (int i = 1; i <= a->Arita; ++i) total += a->DatiCampi[i].LunghCampo;
        EXPECT_EQ(a->TP_ARC, GetRecordSizeClass(total));
        EXPECT_LE(total, MaxRecordTextLength);
    }
    EXPECT_TRUE(messages.shown.empty());
    // Roles are mapped by name: the VAT number of the clients, the quick-search field of the articles.
    EXPECT_GT(MapPredefinedField(*ClientsArchive, 9), 0);
    // The VAT field has room for a foreign number with its prefix, not only an Italian one.
    EXPECT_EQ(ClientsArchive->DatiCampi[MapPredefinedField(*ClientsArchive, 9)].LunghCampo, 30);
    EXPECT_EQ(ArticlesArchive->DAT.iNcRicRapd, MapPredefinedField(*ArticlesArchive, 71));
    EXPECT_TRUE(ArticlesArchive->DAT.TipoArchArticoliOk);
    EXPECT_TRUE(Exists("Dati/Archivi2/CLIENTI.A1K"));
    // Existing data are never replaced.
    int code = 1;
    ASSERT_EQ(AppendNewArchiveRecord(*ClientsArchive, "KEEP", code), 0);
    const std::string records = ReadFile(ArchiveFile("CLIENTI.A1R"));
    QFile::remove(QString::fromStdString(Base() + ArchiveFile("CLIENTI.A1K")));
    ASSERT_TRUE(EnsureStandardArchives(""));
    EXPECT_FALSE(Exists(ArchiveFile("CLIENTI.A1K")));
    EXPECT_EQ(ReadFile(ArchiveFile("CLIENTI.A1R")), records);
}

// Two workstations sharing the data folder, simulated in one process by switching the workstation
// number over the real slot file.
class SharedArchiveTest : public ArchiveLoadTest {
protected:
    void SetUp() override {
        ArchiveLoadTest::SetUp();
        core::MultiWorkstationEnabled = true;
        core::MaxWorkstations = 3;
        core::WorkstationNumber = 1;
        ASSERT_TRUE(core::CreateSlotFile());
    }
    void TearDown() override {
        core::MultiWorkstationEnabled = false;
        core::MaxWorkstations = 1;
        core::WorkstationNumber = 1;
        ArchiveLoadTest::TearDown();
    }
    int32_t SlotRecord(int n) const {
        const std::string bytes = ReadFile("Dati/Archivi/InfoMu.dat");
        const auto* b = reinterpret_cast<const unsigned char*>(bytes.data() + n * 4);
        return static_cast<int32_t>(b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24);
    }
};

TEST_F(SharedArchiveTest, ASaveTellsTheOtherWorkstationsWhichThenReload) {
    WriteFile(ArchiveFile("CLIENTI.A1R"), SmallRecords(3, {1}));
    ASSERT_TRUE(LoadArchive(Clients(), "CLIENTI", false, true));
    // Loading reads under the shared lock and leaves no notice behind.
    EXPECT_EQ(SlotRecord(51), 0);
    EXPECT_EQ(SlotRecord(51 + 10 * 2 + 140), 0);

    // Workstation 2 has its own copy of the list in memory.
    core::WorkstationNumber = 2;
    EXPECT_FALSE(ReloadArchivesIfChanged(AClienti7, false));
    // A mark only this copy of the list carries: a reload builds new elements without it. (The allocator
    // may hand the same addresses back, so addresses cannot tell.)
    Clients().PE->VALORE_CAMPO = -12345;

    core::WorkstationNumber = 1;
    ASSERT_TRUE(SaveArchive(Clients()));
    EXPECT_EQ(SlotRecord(51), 0);
    EXPECT_EQ(SlotRecord(51 + 10 * 2 + 140), 3);
    EXPECT_EQ(SlotRecord(51 + 10 * 3 + 140), 3);
    EXPECT_EQ(SlotRecord(51 + 10 * 1 + 140), 0);

    core::WorkstationNumber = 2;
    EXPECT_FALSE(ReloadArchivesIfChanged(AClienti7, false));
    EXPECT_NE(Clients().PE->VALORE_CAMPO, -12345);  // reloaded
    EXPECT_EQ(Clients().PE->Psucc->NUM_REC, 1);
    EXPECT_EQ(SlotRecord(51 + 10 * 2 + 140), 0);
    Clients().PE->VALORE_CAMPO = -12345;
    EXPECT_FALSE(ReloadArchivesIfChanged(AClienti7, false));
    EXPECT_EQ(Clients().PE->VALORE_CAMPO, -12345);  // the notice was used once
}

TEST_F(SharedArchiveTest, AppendingRaisesTheCodeAboveTheLastOnFile) {
    WriteFile(ArchiveFile("CLIENTI.A1R"), SmallRecords(3, {}));
    ASSERT_TRUE(LoadArchive(Clients(), "CLIENTI", false, true));
    int code = 2;  // proposed from an old copy of the list: already taken on file
    EXPECT_EQ(AppendNewArchiveRecord(Clients(), "NEW", code), 3);
    EXPECT_EQ(code, 4);
    // An exclusive writer's release leaves notices for the others.
    EXPECT_EQ(SlotRecord(51 + 10 * 2 + 140), 3);
}

// The same through two real processes on one data folder: workstation 2 holds its own copy of the list,
// workstation 1 reorders and saves, and workstation 2's next check reloads the new order from the file.
TEST_F(SharedArchiveTest, AnotherProcessSeesTheSaveAndReloads) {
    WriteFile(ArchiveFile("CLIENTI.A1R"), SmallRecords(3, {}));
    ASSERT_TRUE(LoadArchive(Clients(), "CLIENTI", false, true));
    int saved[2];
    int checked[2];
    ASSERT_EQ(pipe(saved), 0);
    ASSERT_EQ(pipe(checked), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        core::WorkstationNumber = 2;
        bool ok = !ReloadArchivesIfChanged(AClienti7, false) && ElementTexts(Clients()) ==
                  std::vector<std::string>{"R0", "R1", "R2"};
        char c = 0;
        ok = ok && write(checked[1], "1", 1) == 1 && read(saved[0], &c, 1) == 1;
        ok = ok && !ReloadArchivesIfChanged(AClienti7, false) &&
             ElementTexts(Clients()) == std::vector<std::string>{"R2", "R1", "R0"};
        _exit(ok ? 0 : 1);
    }
    char c = 0;
    ASSERT_EQ(read(checked[0], &c, 1), 1);
    // Reverse the list, as a sort would, and save it.
    std::vector<PuntElem> nodes;
    for (PuntElem e = Clients().PE; e; e = e->Psucc) nodes.push_back(e);
    std::reverse(nodes.begin(), nodes.end());
    for (size_t i = 0; i < nodes.size(); ++i) {
        nodes[i]->Pprec = i ? nodes[i - 1] : nullptr;
        nodes[i]->Psucc = i + 1 < nodes.size() ? nodes[i + 1] : nullptr;
    }
    Clients().PE = nodes.front();
    const bool savedOk = SaveArchive(Clients());
    ASSERT_EQ(write(saved[1], "1", 1), 1);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(savedOk);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "workstation 2 did not reload the new order";
    EXPECT_EQ(SlotRecord(51), 0) << "no lock left behind";
    EXPECT_EQ(SlotRecord(51 + 10 * 2 + 140), 0) << "workstation 2 used its notice";
    EXPECT_EQ(SlotRecord(51 + 10 * 3 + 140), 3) << "workstation 3 still has its notice";
}
