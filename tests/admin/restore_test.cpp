// The restore of archives: a round trip through a backup brings a changed client and a changed
// invoice back, the data as they were before the restore are kept aside, a failed restore changes
// nothing, and the stored options come back as they were written.
#include <gtest/gtest.h>

#include "admin/backup.h"
#include "admin/restore.h"
#include "admin_fixture.h"
#include "archives/archive_load.h"
#include "archives/field_values.h"
#include "archives/record_file.h"
#include "core/company_data.h"
#include "core/messages.h"
#include "core/slot_file.h"
#include "documents/numbering.h"
#include "platform/file_find.h"
#include "platform/liveness.h"

using namespace admin;

namespace {

class RestoreTest : public admin_test::AdminTest {
protected:
    void SetUp() override {
        AdminTest::SetUp();
        admin_test::WriteClientsStructure();
        std::string records;
        for (int code = 1; code <= 3; ++code) {
            std::string one;
            archives::EncodeArchiveRecord(0, code, archives::RecordStatusLive, "Cliente " + std::to_string(code), one);
            records += one;
        }
        WriteFile("Dati/Archivi/CLIENTI.A1R", records);
        SaveInvoice(1, "Rossi", {"Vite", "Bullone"});
        SaveInvoice(2, "Bianchi", {"Dado"});
    }
    void TearDown() override {
        archives::ReleaseArchive(loaded);
        AdminTest::TearDown();
    }
    void SaveInvoice(int number, const std::string& name, const std::vector<std::string>& lines) {
        using namespace documents;
        StartNewDocument(number, number);
        CurrentDocumentHeader.REC.DestFattNom1 = name;
        for (const std::string& l : lines) {
            Rec_DettFatt2v line;
            line.DSCR = l;
            line.QTA1 = 1;
            AppendNewDocumentLine(line);
        }
        ASSERT_TRUE(SaveDocument(true));
    }
    void ChangeInvoice(int number, const std::string& name) {
        using namespace documents;
        CurrentDocumentNumber = number;
        ASSERT_TRUE(LoadDocument());
        CurrentRecipientCode = CurrentDocumentKey.PartyCode;
        CurrentDocumentHeader.REC.DestFattNom1 = name;
        CurrentDocumentLines->REC.DSCR = "Cambiata";
        ASSERT_TRUE(SaveDocument(false));
    }
    std::vector<std::string> Clients() {
        archives::ReleaseArchive(loaded);
        archives::AllocateArchive(loaded, archives::AClienti7, "CLIENTI");
        EXPECT_TRUE(archives::LoadArchive(*loaded, "CLIENTI", false, true));
        std::vector<std::string> texts;
        for (archives::PuntElem e = loaded->PE; e; e = e->Psucc) texts.push_back(e->STR_ELEM.s);
        return texts;
    }
    void ChangeClient(int index, const std::string& text) {
        Clients();
        archives::PuntElem e = loaded->PE;
        for (int i = 0; i < index; ++i) e = e->Psucc;
        ASSERT_TRUE(archives::UpdateElement(*loaded, e, text));
    }
    RestoreRequest WholeFolderFrom(const std::string& source) const {
        RestoreRequest r;
        r.source = source;
        r.options.all = true;
        return r;
    }
    archives::RecArchivio* loaded = nullptr;
};

}  // namespace

TEST_F(RestoreTest, ARoundTripBringsBackAClientAndAnInvoiceAndKeepsThePresentDataAside) {
    ASSERT_EQ(RunPeriodicBackup(false), BackupResult::Written);
    const std::vector<std::string> clientsBefore = Clients();
    const StoredView invoiceBefore = ReadFromOneSet(1, false);
    ASSERT_EQ(invoiceBefore.name, "Rossi");

    ChangeClient(1, "Cambiato");
    ChangeInvoice(1, "Verdi");
    ASSERT_NE(Clients(), clientsBefore);
    const std::map<std::string, std::string> changed = Tree("Dati/Archivi");

    std::vector<std::string> pane;
    const RestoreResult restored =
        RunRestoreCopy(WholeFolderFrom(BackupTargetFolder(3)), [&](const std::string& l) { pane.push_back(l); });
    EXPECT_GT(restored.items, 0);
    const std::string aside = restored.asideFolder;
    EXPECT_EQ(Clients(), clientsBefore);
    EXPECT_EQ(ReadFromOneSet(1, false), invoiceBefore);
    EXPECT_EQ(ReadFromOneSet(1, true), invoiceBefore);
    EXPECT_EQ(ReadFromOneSet(2, false).name, "Bianchi");
    EXPECT_NE(std::find(pane.begin(), pane.end(), "-> CLIENTI.A1R"), pane.end());

    // The data as they were just before: every file of the archive folder, byte for byte.
    ASSERT_FALSE(aside.empty());
    const std::string asideRelative = aside.substr(Base().size()) + "Archivi";
    std::map<std::string, std::string> kept = Tree(asideRelative);
    for (const auto& [name, bytes] : changed) {
        if (name.find('/') != std::string::npos) continue;  // top level only
        EXPECT_EQ(kept[name], bytes) << name;
    }
    EXPECT_EQ(aside.find(Base() + "Altri/Prima del ripristino "), 0u);
}

TEST_F(RestoreTest, ChosenGroupsComeBackAndNothingElse) {
    ASSERT_EQ(RunPeriodicBackup(false), BackupResult::Written);
    ChangeClient(0, "Cambiato");
    ChangeInvoice(2, "Neri");
    struct Case {
        bool clients, invoices;
        bool clientBack, invoiceBack;
    } cases[] = {{true, false, true, false}, {false, true, false, true}};
    for (const Case& c : cases) {
        ChangeClient(0, "Cambiato");
        ChangeInvoice(2, "Neri");
        RestoreRequest r;
        r.source = BackupTargetFolder(3);
        r.options.clients = c.clients;
        r.options.invoices = c.invoices;
        r.year = 2018;
        EXPECT_GT(RunRestoreCopy(r, {}).items, 0);
        EXPECT_EQ(Clients()[0] == "Cliente 1", c.clientBack) << c.clients;
        EXPECT_EQ(ReadFromOneSet(2, false).name == "Bianchi", c.invoiceBack) << c.invoices;
    }
}

// Invoice 3 is saved after the backup and its e-invoice built (its name registered, as "Salva" registers it):
// a restore that puts the invoices of 2018 back names it and asks first; "No", its default, changes nothing.
// "Sì" takes the invoice back, and the next new invoice is numbered 4, never 3 again. A restore that does not
// put 2018's invoices back asks nothing.
TEST_F(RestoreTest, ARestoreThatTakesBackASentInvoiceAsksFirstAndItsNumberIsNeverGivenAgain) {
    using namespace documents;
    ASSERT_EQ(RunPeriodicBackup(false), BackupResult::Written);
    SaveInvoice(3, "Gialli", {"Chiave"});
    ASSERT_TRUE(RegisterXmlFileName("IT01234567890_BG4ZY", 2018, 3, 0, 3));
    const std::string question =
        "\r\n- fattura N. 3/A dell'anno 2018 (file IT01234567890_BG4ZY.xml)\r\nIl ripristino la riporta a com'era "
        "nel salvataggio";
    RestoreRequest invoices2017, invoices2018;
    for (RestoreRequest* r : {&invoices2017, &invoices2018}) {
        r->source = BackupTargetFolder(3);
        r->options.invoices = true;
    }
    invoices2017.year = 2017;
    invoices2018.year = 2018;
    const struct {
        const char* what;
        RestoreRequest request;
        bool asks;
    } cases[] = {
        {"the whole set", WholeFolderFrom(BackupTargetFolder(3)), true},
        {"the invoices of 2018", invoices2018, true},
        {"the invoices of 2017", invoices2017, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::map<std::string, std::string> before = Tree("Dati");
        messages.Clear();
        messages.answers = {core::AnswerNo};
        const RestoreResult restored = RunRestoreCopy(c.request, {});
        EXPECT_EQ(messages.Contains(question), c.asks);
        if (!c.asks) continue;
        EXPECT_TRUE(restored.failed);
        EXPECT_FALSE(restored.dataChanged);
        EXPECT_EQ(Tree("Dati"), before);
        EXPECT_TRUE(ReadFromOneSet(3, false).live);
    }
    messages.Clear();
    messages.answers = {core::AnswerYes};
    const RestoreResult restored = RunRestoreCopy(WholeFolderFrom(BackupTargetFolder(3)), {});
    EXPECT_TRUE(messages.Contains(question));
    EXPECT_GT(restored.items, 0);
    EXPECT_FALSE(ReadFromOneSet(3, false).live);
    CurrentDocumentType = 1;
    CurrentDocumentYear = 2018;
    SetCurrentSeries(0);
    (void)NextDocumentId();
    EXPECT_EQ(CurrentDocumentNumber, 4);
    // The register is the backup's again: a second restore takes nothing back and asks nothing.
    messages.Clear();
    EXPECT_GT(RunRestoreCopy(WholeFolderFrom(BackupTargetFolder(3)), {}).items, 0);
    EXPECT_FALSE(messages.Contains("Il salvataggio in "));
    // A register that cannot be read cannot tell: asked all the same, "No" changes nothing.
    ASSERT_TRUE(platform::MakeFolder(GetXmlRegisterPath()));
    const std::map<std::string, std::string> before = Tree("Dati");
    messages.Clear();
    messages.answers = {core::AnswerNo};
    EXPECT_TRUE(RunRestoreCopy(WholeFolderFrom(BackupTargetFolder(3)), {}).failed);
    EXPECT_TRUE(
        messages.Contains("non si pu\xF2 sapere se il ripristino riporta a prima della loro fattura "
                          "elettronica delle fatture"));
    EXPECT_EQ(Tree("Dati"), before);
}

TEST_F(RestoreTest, NothingFoundChangesNothingAndMakesNoCopy) {
    WriteFile("Altri/Vuota/leggimi.html", "solo una pagina");
    const std::map<std::string, std::string> before = Tree("Dati");
    const RestoreResult restored = RunRestoreCopy(WholeFolderFrom(Base() + "Altri/Vuota"), {});
    EXPECT_EQ(restored.items, 0);
    EXPECT_FALSE(restored.dataChanged);
    EXPECT_TRUE(restored.asideFolder.empty());
    EXPECT_EQ(Tree("Dati"), before);
}

TEST_F(RestoreTest, AFailedCopyChangesNoByteOfTheData) {
    ASSERT_EQ(RunPeriodicBackup(false), BackupResult::Written);
    ChangeClient(1, "Cambiato");
    ChangeInvoice(1, "Verdi");
    const std::map<std::string, std::string> before = Tree("Dati/Archivi");
    int writes = 0;
    platform::SetFileFaultHook([&writes](const platform::FileFaultPoint& p) {
        return p.step == platform::FileStep::Write && ++writes == 3 ? platform::FileFault::Torn : platform::FileFault::None;
    });
    const RestoreResult restored = RunRestoreCopy(WholeFolderFrom(BackupTargetFolder(3)), {});
    EXPECT_EQ(restored.items, 0);
    EXPECT_FALSE(restored.dataChanged);
    platform::SetFileFaultHook({});
    EXPECT_TRUE(messages.Contains("Ripristino non eseguito"));
    std::map<std::string, std::string> after = Tree("Dati/Archivi");
    EXPECT_EQ(after, before);
}

// The settings of the restored installation, with this one's folders and workstation.
TEST_F(RestoreTest, SystemDataKeepTheFoldersAndWorkstationOfThisInstallation) {
    core::WorkstationUserName = "BANCO";
    core::TimedBackupHour = 18;
    ASSERT_TRUE(core::SaveSystemSettings());
    ASSERT_EQ(RunPeriodicBackup(false), BackupResult::Written);
    core::TimedBackupHour = 9;
    core::WorkstationUserName = "UFFICIO";
    ASSERT_TRUE(core::SaveSystemSettings());
    RestoreRequest r = WholeFolderFrom(BackupTargetFolder(3));
    r.systemData = true;
    r.systemFolder = BackupTargetFolder(3);
    std::vector<std::string> pane;
    EXPECT_GT(RunRestoreCopy(r, [&](const std::string& l) { pane.push_back(l); }).items, 0);
    EXPECT_NE(std::find(pane.begin(), pane.end(), "-> Dati Sistema"), pane.end());
    EXPECT_EQ(core::ServerFolder, ".Archivi/");
    core::TimedBackupHour = 0;
    core::WorkstationUserName.clear();
    ASSERT_TRUE(core::LoadSystemSettings(""));
    EXPECT_EQ(core::TimedBackupHour, 18);
    EXPECT_EQ(core::WorkstationUserName, "UFFICIO");
}

// The backup's company data read well but cannot be written on the data disk: the message names the data
// folder and the writing, not the backup's file.
TEST_F(RestoreTest, CompanyDataThatCannotBeWrittenBlameTheDataDiskNotTheBackup) {
    core::SellerName = "Officina Rossi";
    ASSERT_TRUE(core::SaveCompanyDataFile());
    ASSERT_EQ(RunPeriodicBackup(false), BackupResult::Written);
    const std::string data = Base() + "Dati/";
    platform::SetFileFaultHook([&data](const platform::FileFaultPoint& p) {
        const bool companyData = p.path.find("BRndkey") != std::string::npos && p.path.rfind(data, 0) == 0;
        return p.step == platform::FileStep::Write && companyData ? platform::FileFault::Fail
                                                                  : platform::FileFault::None;
    });
    RestoreRequest r = WholeFolderFrom(BackupTargetFolder(3));
    r.systemData = true;
    r.systemFolder = BackupTargetFolder(3);
    const RestoreResult restored = RunRestoreCopy(r, {});
    platform::SetFileFaultHook({});
    EXPECT_FALSE(restored.dataChanged);
    std::string shown;
    for (const auto& m : messages.shown) shown += m.text + "\n";
    EXPECT_TRUE(messages.Contains("impossibile scrivere il file BRndkey.DAT nella cartella")) << shown;
    EXPECT_FALSE(messages.Contains("non si legge")) << shown;
}

TEST_F(RestoreTest, OtherWorkstationsConnectedRefuseTheRestore) {
    core::MultiWorkstationEnabled = true;
    core::MaxWorkstations = 3;
    core::WorkstationNumber = 1;
    ASSERT_TRUE(core::CreateSlotFile());
    EXPECT_FALSE(OtherWorkstationsConnected());
    // Workstation 3 crashed: its token is left in the slot file, but it holds nothing and is no obstacle.
    SetSlot(3, 9);
    {
        platform::LivenessHold stopped;
        ASSERT_TRUE(stopped.Hold(core::GetPresenceFilePath(), 1));  // the presence file exists
    }
    EXPECT_FALSE(OtherWorkstationsConnected());
    // Workstation 2 runs: its presence token in the slot file and its hold.
    SetSlot(2, 7);
    platform::LivenessHold running;
    ASSERT_TRUE(running.Hold(core::GetPresenceFilePath(), 2));
    EXPECT_TRUE(OtherWorkstationsConnected());
    EXPECT_TRUE(messages.Contains("utenti collegati 2)"));
}

// On several workstations the run replaces the data only while no other workstation runs and no other
// restore does, checked again when "Ripristina" is pressed (a workstation may have started while the
// window was open); during the run its hold tells starting workstations to stop.
TEST_F(RestoreTest, ARunOnSeveralWorkstationsHoldsTheDataAndIsRefusedWhileOthersRun) {
    core::MultiWorkstationEnabled = true;
    core::MaxWorkstations = 3;
    core::WorkstationNumber = 1;
    ASSERT_TRUE(core::CreateSlotFile());
    ASSERT_EQ(RunPeriodicBackup(false), BackupResult::Written);
    ChangeClient(1, "Cambiato");
    const auto data = [this] {  // the archives without the workstations' shared files
        std::map<std::string, std::string> files = Tree("Dati/Archivi");
        for (const char* shared : {"InfoMu.dat", "InfoMuPs.dat"}) files.erase(shared);
        return files;
    };
    const std::map<std::string, std::string> before = data();

    struct Case {
        long long heldByte;  // held by "another process" (an open file description of its own)
        const char* told;
    };
    for (const Case& c : {Case{0, "un altro ripristino degli archivi \xE8 in corso"}, Case{2, "utenti collegati 2"}}) {
        messages.shown.clear();
        platform::LivenessHold other;
        ASSERT_TRUE(other.Hold(core::GetPresenceFilePath(), c.heldByte));
        if (c.heldByte > 0) SetSlot(static_cast<int>(c.heldByte), 7);  // a started workstation's token
        const RestoreResult refused = RunRestoreCopy(WholeFolderFrom(BackupTargetFolder(3)), nullptr);
        EXPECT_TRUE(refused.failed) << c.heldByte;
        EXPECT_FALSE(refused.dataChanged);
        EXPECT_TRUE(messages.Contains(c.told)) << c.heldByte;
        EXPECT_TRUE(data() == before) << c.heldByte;
        EXPECT_FALSE(platform::FileExists(RestoreJournalPath()));
        if (c.heldByte > 0) SetSlot(static_cast<int>(c.heldByte), 0);
    }
    EXPECT_FALSE(core::IsRestoreRunningElsewhere());

    bool heldDuringRun = false;
    const RestoreResult restored = RunRestoreCopy(WholeFolderFrom(BackupTargetFolder(3)), [&](const std::string&) {
        heldDuringRun = heldDuringRun || core::IsRestoreRunningElsewhere();
    });
    EXPECT_FALSE(restored.failed);
    EXPECT_TRUE(heldDuringRun);
    EXPECT_FALSE(core::IsRestoreRunningElsewhere());
    EXPECT_TRUE(data() != before);
}

TEST_F(RestoreTest, StoredOptions) {
    struct Case {
        const char* text;
        RestoreOptions options;
        const char* written;
    } cases[] = {
        {"SNS3N", {true, false, true, 3, false}, "SNS3N"},
        {"NSN12S", {false, true, false, 12, true}, "NSN12S"},
        {"", {}, "NNN0N"},
        {"SSN", {true, true, false, 0, false}, "SSN0N"},
        {"NNNxS", {false, false, false, 0, true}, "NNN0S"},
    };
    for (const Case& c : cases) {
        const RestoreOptions o = ParseRestoreOptions(c.text);
        EXPECT_EQ(o.clients, c.options.clients) << c.text;
        EXPECT_EQ(o.invoices, c.options.invoices) << c.text;
        EXPECT_EQ(o.all, c.options.all) << c.text;
        EXPECT_EQ(o.series, c.options.series) << c.text;
        EXPECT_EQ(o.exportAll, c.options.exportAll) << c.text;
        EXPECT_EQ(FormatRestoreOptions(o), c.written) << c.text;
    }
    EXPECT_EQ(SameSystemFolder("D:\\Copie\\Archivi\\"), "D:\\Copie");
    EXPECT_EQ(SameSystemFolder("/mnt/copie/Archivi"), "/mnt/copie");
    EXPECT_EQ(SameSystemFolder("/mnt/copie"), "/mnt/copie");
}
