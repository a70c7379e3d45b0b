// A stop at any step of what changes an invoice's e-invoice: an edit that rebuilds it and is saved or left, a
// deletion by range and of the whole year, a restore. The process killed at each step of the write path in
// turn, and each state a power cut can leave (the file layer's journal replayed), then the next start, the
// program started again as main() starts it (its archives' load left until its window is painted): each road
// ends with every invoice's file, copies (year folder, exchange folder), register entry and record equal to its
// saved document, no name given twice, nothing sendable that no invoice names and nothing left waiting in the
// staging folder; what an edit's stop set aside is told, by the edit before it stopped or by the next start.
// The roads are the calls the editor and the deletion window make (their windows are driven elsewhere).
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "admin/backup.h"
#include "admin/document_deletion.h"
#include "admin/restore.h"
#include "archives/element_index.h"
#include "core/folders.h"
#include "core/named_locks.h"
#include "core/slot_file.h"
#include "core/paths.h"
#include "documents/editing_state.h"
#include "documents/numbering.h"
#include "einvoice/ddt_references.h"
#include "einvoice/docxml_session.h"
#include "einvoice/einvoice_globals.h"
#include "einvoice/lifecycle_record.h"
#include "einvoice/staged_build.h"
#include "einvoice_state_check.h"
#include "invoice_steps.h"
#include "platform/whole_file.h"
#include "program_fixture.h"
#include "support/fault_hooks.h"
#include "support/document_open_elsewhere.h"
#include "support/forked_workstation.h"
#include "support/power_cut.h"

using namespace documents;
using testing_support::PowerCutJournal;

namespace {

// The messages of a run that may be killed at any moment, each kept as it is shown: written at once into a
// pipe (`fd`), which the test reads once the process is gone, and noted with the step of the write path the
// run had reached (`step`), which a power cut's state is compared with.
class ToldMessages : public core::RecordingMessageBackend {
public:
    int MessageDialog(const std::string& title, const std::string& text, bool requireRead, bool offerSuppress,
                      bool& showAgain) override {
        if (fd >= 0) {
            const std::string record = text + '\0';
            (void)!::write(fd, record.data(), record.size());
        }
        told.emplace_back(step ? step() : 0, text);
        return RecordingMessageBackend::MessageDialog(title, text, requireRead, offerSuppress, showAgain);
    }
    int fd = -1;
    std::function<size_t()> step;
    std::vector<std::pair<size_t, std::string>> told;
};

// What a killed process wrote into the pipe `fd` (closed here).
std::vector<std::string> ReadTold(int fd) {
    std::string bytes;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) bytes.append(buffer, size_t(n));
    ::close(fd);
    std::vector<std::string> texts;
    for (size_t at = 0, end; (end = bytes.find('\0', at)) != std::string::npos; at = end + 1)
        texts.push_back(bytes.substr(at, end - at));
    return texts;
}

class EInvoiceCrashTest : public testing_support::ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        core::SetMessageBackend(&messages);
        testing_support::ShowEveryMessage();
        // Kept on the disk, as the settings windows keep them: every start reads them again. The e-invoices are
        // copied into the exchange folder too, one more copy that each stop must leave equal.
        invoice_steps::TypeSeller("Ferramenta Rossi S.r.l.");
        ASSERT_TRUE(core::SaveCompanyDataFile());
        core::UseExchangeFolderForCopies = true;
        ASSERT_TRUE(core::SaveSystemSettings());
        m_client = AddBianchiCostruzioni();
    }
    void TearDown() override {
        platform::SetFileFaultHook({});
        platform::SetWriteJournal({});
        ProgramTest::TearDown();
    }
    // The archive folder, where the documents, the register and the e-invoice folder live (the data folder
    // for a restore, whose note and the data it keeps aside are there).
    std::string Root() const {
        std::string root = core::ResolveFolder(m_wholeDataFolder ? core::DataFolder : core::ArchivesFolder);
        while (root.size() > 1 && root.back() == '/') root.pop_back();
        return root;
    }

    // A new invoice saved, of one line described after `description` at `price`.
    void NewInvoice(int number, const std::string& description, double price) {
        StartNewInvoice(m_client, number, core::TodayYear);
        FreeDocumentLines();
        // What the header window does with the client chosen for a new document.
        CopyRecipientToHeader(*archives::ClientsArchive,
                              archives::FindElementByCode(*archives::ClientsArchive, m_client), true);
        Rec_TestFatt2v& h = CurrentDocumentHeader.REC;
        h.NUM_FATT = number;
        h.DGG = 2;
        h.DMM = 1;
        h.DAA = uint16_t(core::TodayYear);
        Rec_DettFatt2v l;
        l.DSCR = description;
        l.QTA1 = 2;
        l.PRZ = price;
        l.IVA3 = 22;
        AppendNewDocumentLine(l);
        RecalculateDocumentTotals();
        ASSERT_TRUE(SaveDocument(true));
    }
    // What the editor does for invoice `number`: opened, its price changed (none when 0), "Crea doc. Xml"
    // (staged); then "Salva" (the note, the save, the promotion), or the edit left without saving.
    static void EditRebuildAndSave(int number, double price, bool withHtmlView = false) {
        EditAndRebuild(number, price, withHtmlView);
        (void)einvoice::NoteStagedBuildBeforeSave();
        const bool saved = SaveDocument(false);
        (void)einvoice::SettleEInvoiceOfEditedDocument(saved);
    }
    static void EditRebuildAndLeave(int number, double price) {
        EditAndRebuild(number, price);
        (void)einvoice::SettleEInvoiceOfEditedDocument(false);
    }
    // With `withHtmlView` the build's HTML view is kept beside it, as the window's preview keeps it.
    static void EditAndRebuild(int number, double price, bool withHtmlView = false) {
        LoadInvoice(number);
        NoteSessionOpenedDocument();
        CurrentRecipientCode = CurrentDocumentHeader.REC.NOMECLIFATT;
        DocumentEditable = true;
        if (price > 0) {
            CurrentDocumentLines->REC.PRZ = price;
            DocumentModified = true;
        }
        RecalculateDocumentTotals();
        einvoice::ResetEInvoiceState();
        einvoice::EInvoiceFormData& form = einvoice::EInvoiceForm;
        ARTC* lines = nullptr;
        einvoice::PrepareEInvoiceData(form, lines);
        form.RadioButton_UPA6 = false;
        form.RadioButton_Prv6 = true;
        if (form.Ed_CodUf1.empty() || form.Ed_CodUf1 == "0000000") form.Ed_CodUf1 = "ABC1234";
        if (einvoice::BeginStagedBuild(form)) {
            const bool created = einvoice::CreateEInvoiceXml(form, lines, true);
            if (created && withHtmlView)
                (void)platform::WriteTextLines(
                    core::MakeXmlViewHtmlPath(einvoice::LastEInvoiceFilePath, einvoice::BuildDocumentTag()),
                    {"<html><body>" + std::to_string(price) + "</body></html>"});
            einvoice::EndStagedBuild(created && einvoice::EInvoiceErrorCount == 0 ? einvoice::StagedOutcome::Complete
                                                                                  : einvoice::StagedOutcome::Failed);
        }
        einvoice::FreeLineCopy(lines);
        (void)einvoice::StoreEInvoiceDataInDocument(form);
    }
    // The life-cycle record of the invoice says its file was signed and sent.
    void SignAndSend(int number) {
        LoadInvoice(number);
        const std::string record = einvoice::LoadCurrentLifecycleRecord();
        const std::string signedName = einvoice::CurrentLifecycle.Ed_Fs1_File + ".p7m";
        ASSERT_TRUE(platform::WriteTextLines(core::BuildPath(einvoice_state::YearFolder(), signedName), {"firmato"}));
        ASSERT_TRUE(einvoice::RecordSignedFile(record, signedName));
        ASSERT_TRUE(einvoice::RecordTransmission());
        m_signed.insert(CurrentDocumentLines->REC.DSCR);
    }
    static void SetInvoiceArchive() {
        CurrentDocumentType = 1;
        CurrentDocumentYear = StartYear = core::TodayYear;
        SetCurrentSeries(0);
        LoadCurrentDocParams();
    }

    // The next start: the program started again as main() starts it, as a new process after the stop; what it
    // told is in `messages`. The test's own side skips the syncs from then on: a kill loses nothing a sync
    // keeps, and a power cut is replayed from a road's journal, never from the start's.
    void NextStart() {
        messages.Clear();
        StartAgain(messages, [] {
            testing_support::ShowEveryMessage();
            platform::SetFileFaultHook(testing_support::SkippingSyncsHook());
        });
        ASSERT_FALSE(app::QuitRequested) << [this] {
            std::string texts;
            for (const auto& e : messages.shown) texts += e.text + "\n";
            return texts;
        }();
    }
    void Check() { einvoice_state::ExpectEInvoicesStateTheirInvoices(m_given, m_signed); }
    // Every file in "Scartati" that was not there before the road (`before`, below the root) is named by a
    // message: of the road before it stopped (`roadTold`), or of the next start.
    void ExpectSetAsideTold(const PowerCutJournal::Files& before, const std::vector<std::string>& roadTold) {
        const std::string folder = einvoice::RefusedEInvoiceFolder();
        const std::string below = core::ResolveFolder(folder).substr(Root().size() + 1);
        std::vector<std::string> told = roadTold;
        for (const auto& e : messages.shown) told.push_back(e.text);
        for (const platform::FolderEntry& e : einvoice_state::ListDataFolder(folder)) {
            if (e.folder || before.count(below + e.name)) continue;
            EXPECT_TRUE(std::any_of(told.begin(), told.end(),
                                    [&e](const std::string& text) { return text.find(e.name) != std::string::npos; }))
                << e.name << " set aside and never told; told: " << testing::PrintToString(told);
        }
    }

    // `road` killed at each step of its write path in turn (with its write torn in half too), the folder
    // put back before each; after the next start `known` (what the test learns of the outcome), the checks
    // (with `tellsSetAside`, that what it set aside was told), and `after` (what the user does next).
    void KilledAtEachStep(const std::function<void()>& road, const std::function<void()>& after,
                          const std::function<void()>& known = {}, bool tears = true, bool tellsSetAside = false) {
        const PowerCutJournal::Files before = PowerCutJournal::ReadFiles(Root());
        const std::map<std::string, std::string> given = m_given;
        const std::set<std::string> signedBefore = m_signed;
        const int steps = testing_support::CountWriteSteps(road);
        ASSERT_GT(steps, 0);
        std::printf("[ figures  ] %d steps\n", steps);
        for (int step = 1; step <= steps && !HasFailure(); ++step) {
            for (const bool tear : {false, true}) {
                if (tear && !tears) continue;
                SCOPED_TRACE("ucciso al passo " + std::to_string(step) + " di " + std::to_string(steps) +
                             (tear ? " (scrittura a met\xE0)" : ""));
                // The test's own side skips the syncs (NextStart): a kill loses nothing a sync keeps.
                PowerCutJournal::Put(Root(), before);
                m_given = given;
                m_signed = signedBefore;
                NextStart();
                int pipe[2];
                ASSERT_EQ(::pipe(pipe), 0);
                const pid_t child = fork();
                ASSERT_GE(child, 0);
                if (child == 0) {
                    ::close(pipe[0]);
                    ToldMessages told;
                    told.fd = pipe[1];
                    told.answers = messages.answers;
                    core::SetMessageBackend(&told);
                    platform::SetFileFaultHook(testing_support::KillingFaultHook(step, tear, true));
                    road();
                    _exit(0);
                }
                ::close(pipe[1]);
                const std::vector<std::string> roadTold = ReadTold(pipe[0]);
                int status = 0;
                ASSERT_EQ(waitpid(child, &status, 0), child);
                // A folder the counted run made stays made (the folder put back keeps it): the last steps
                // may be fewer, and the road then ends whole.
                EXPECT_TRUE((WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) ||
                            (WIFEXITED(status) && WEXITSTATUS(status) == 0 && step > steps / 2))
                    << status;
                NextStart();
                if (known) known();
                Check();
                if (tellsSetAside) ExpectSetAsideTold(before, roadTold);
                if (after) after();
            }
        }
        platform::SetFileFaultHook({});
        PowerCutJournal::Put(Root(), before);
        m_given = given;
        m_signed = signedBefore;
    }

    // Each state a power cut during `road` can leave, put in place; after the next start the checks (with
    // `tellsSetAside`, that what it set aside was told: by the road before the cut, or by the start) and `after`.
    // A road of thousands of states is sampled: only the cuts after the steps `sampledCuts` takes, and of their
    // states every `stride`th. The states' count.
    size_t PowerCutAtEachStep(const std::function<void()>& road, const std::function<void()>& after,
                              const std::function<bool(size_t)>& sampledCuts = {}, size_t stride = 1,
                              bool tellsSetAside = false, const std::function<void()>& known = {}) {
        const std::map<std::string, std::string> given = m_given;
        const std::set<std::string> signedBefore = m_signed;
        NextStart();
        platform::SetFileFaultHook({});  // the road's syncs are what the journal replays
        PowerCutJournal journal(Root());
        ToldMessages told;
        told.answers = messages.answers;
        told.step = [&journal] { return journal.Steps(); };
        core::SetMessageBackend(&told);
        road();
        core::SetMessageBackend(&messages);
        journal.Stop();
        EXPECT_GT(journal.DataSyncs(), 0u);
        // Each state once, with the first cut that leaves it: what the road told by then. Only the states
        // replayed are kept; the others are known by a fingerprint alone (a restore leaves thousands of states,
        // each a copy of the whole tree).
        std::vector<std::pair<PowerCutJournal::Files, size_t>> states;
        std::set<size_t> seen;
        size_t distinct = 0;
        for (size_t cut = 0; cut <= journal.Steps(); ++cut) {
            if (sampledCuts && !sampledCuts(cut)) continue;
            for (PowerCutJournal::Files& state : journal.States([cut](size_t c) { return c == cut; })) {
                size_t print = state.size();
                for (const auto& [name, bytes] : state)
                    for (const std::string* part : {&name, &bytes})
                        print = (print ^ std::hash<std::string>{}(*part)) * 0x100000001B3ull;
                if (seen.insert(print).second && distinct++ % stride == 0) states.emplace_back(std::move(state), cut);
            }
        }
        for (size_t i = 0; i < states.size() && !HasFailure(); ++i) {
            SCOPED_TRACE("interruzione di corrente: stato " + std::to_string(i * stride) + " di " +
                         std::to_string(distinct) + " (dopo il passo " + std::to_string(states[i].second) + ")");
            PowerCutJournal::Put(Root(), states[i].first);
            m_given = given;
            m_signed = signedBefore;
            NextStart();
            if (known) known();
            Check();
            if (tellsSetAside) {
                std::vector<std::string> roadTold;
                for (const auto& [step, text] : told.told)
                    if (step <= states[i].second) roadTold.push_back(text);
                ExpectSetAsideTold(journal.Before(), roadTold);
            }
            if (after) after();
        }
        platform::SetFileFaultHook({});
        PowerCutJournal::Put(Root(), journal.Before());
        m_given = given;
        m_signed = signedBefore;
        return distinct;
    }

    // `road` with each write and sync of its path failing in turn as on a full disk: one failure told (none
    // when what failed was mended, the road then whole: `whole`), and after the next start the checks.
    void FailingAtEachStep(const std::function<void()>& road, const std::function<bool()>& whole) {
        const PowerCutJournal::Files before = PowerCutJournal::ReadFiles(Root());
        const int steps = testing_support::CountWriteSteps(road);
        ASSERT_GT(steps, 0);
        for (int step = 1; step <= steps && !HasFailure(); ++step) {
            SCOPED_TRACE("disco pieno al passo " + std::to_string(step) + " di " + std::to_string(steps));
            PowerCutJournal::Put(Root(), before);
            NextStart();
            messages.Clear();
            int seen = 0;
            platform::SetFileFaultHook([&seen, step](const platform::FileFaultPoint&) {
                return ++seen == step ? platform::FileFault::NoSpace : platform::FileFault::None;
            });
            road();
            platform::SetFileFaultHook({});
            int told = 0;
            for (const auto& e : messages.shown) told += e.text.find("disco pieno") != std::string::npos ? 1 : 0;
            EXPECT_LE(told, 1);
            NextStart();
            Check();
            if (told == 0) {
                EXPECT_TRUE(whole()) << "nothing told, and the road is not whole";
            }
        }
        PowerCutJournal::Put(Root(), before);
        NextStart();
    }

    // A program that ends during an edit of invoice `number` (1 saved, 2 never saved) after "Crea doc. Xml" of
    // the invoice at 300 a line, before any save: its staging folder is left as it stood.
    void StopAnEditAfterItsBuild(int number) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (number == 1) {
                LoadInvoice(1);
                NoteSessionOpenedDocument();
            } else {
                StartNewInvoice(m_client, 2, core::TodayYear);
                FreeDocumentLines();
                CopyRecipientToHeader(*archives::ClientsArchive,
                                      archives::FindElementByCode(*archives::ClientsArchive, m_client), true);
                Rec_DettFatt2v l;
                l.DSCR = "Articolo 2";
                l.QTA1 = 1;
                l.IVA3 = 22;
                AppendNewDocumentLine(l);
                NoteSessionOpenedDocument();
            }
            CurrentRecipientCode = CurrentDocumentHeader.REC.NOMECLIFATT;
            DocumentEditable = DocumentModified = true;
            CurrentDocumentLines->REC.PRZ = 300;
            RecalculateDocumentTotals();
            einvoice::ResetEInvoiceState();
            ARTC* lines = nullptr;
            einvoice::PrepareEInvoiceData(einvoice::EInvoiceForm, lines);
            einvoice::EInvoiceForm.RadioButton_UPA6 = false;
            einvoice::EInvoiceForm.RadioButton_Prv6 = true;
            const bool built = einvoice::BeginStagedBuild(einvoice::EInvoiceForm) &&
                               einvoice::CreateEInvoiceXml(einvoice::EInvoiceForm, lines, true);
            einvoice::EndStagedBuild(einvoice::StagedOutcome::Complete);
            _exit(built && einvoice::EInvoiceErrorCount == 0 ? 0 : 1);  // ends without a save
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    // Invoices 1 and 2 with their e-invoices backed up (`request` restores that backup whole); then invoice 2
    // deleted and a new invoice 2 built, which takes a spare name.
    void PrepareRestoreRoad(admin::RestoreRequest& request) {
        m_wholeDataFolder = true;
        // The exchange folder is where backups go, never restored: its copies are no part of this road.
        core::UseExchangeFolderForCopies = false;
        ASSERT_TRUE(core::SaveSystemSettings());
        core::BackupFolder1LastDate = core::BackupFolder2LastDate = core::BackupFolder3LastDate = 0;
        NewInvoice(1, "Articolo 1", 100);
        EditRebuildAndSave(1, 0);
        NewInvoice(2, "Articolo 2", 200);
        EditRebuildAndSave(2, 0);
        ASSERT_EQ(admin::RunPeriodicBackup(false), admin::BackupResult::Written);
        request.source = admin::BackupTargetFolder(3);
        request.options.all = true;
        SetInvoiceArchive();
        ASSERT_EQ(admin::DeleteDocumentRange(2, 2).deleted, std::vector<int>{2});
        NewInvoice(2, "Articolo 2 nuovo", 300);
        EditRebuildAndSave(2, 0);
        NextStart();
        Check();
    }
    // The restore of the road: it takes back the second invoice 2, whose e-invoice was built after the backup,
    // and asks first; the user says "Sì".
    static void RestoreSayingYes(const admin::RestoreRequest& request) {
        auto* backend = static_cast<core::RecordingMessageBackend*>(core::GetMessageBackend());
        backend->answers.insert(backend->answers.begin(), core::AnswerYes);
        (void)admin::RunRestoreCopy(request, {});
    }
    // After a restore, whole or stopped: invoice 2 deleted again, and the next new invoice 2 takes a name of
    // its own.
    void DeleteAndBuildAgain() {
        SetInvoiceArchive();
        (void)admin::DeleteDocumentRange(2, 2);
        NewInvoice(2, "Articolo 2 rifatto", 400);
        EditRebuildAndSave(2, 0);
        Check();
    }

    int m_client = 0;
    bool m_wholeDataFolder = false;
    einvoice_state::GivenNames m_given;
    std::set<std::string> m_signed;
};

}  // namespace

// Invoice 1 at 244.00 with its e-invoice, edited to 150 a line (366.00), rebuilt and saved; invoice 2 signed
// and sent beside it. However the edit stops, the invoice afterwards is saved at one price or the other and its
// file, copies, name and record state that price; anything set aside is told.
TEST_F(EInvoiceCrashTest, AnEditThatRebuildsStoppedAtAnyStepLeavesTheInvoiceAndItsEInvoiceAlike) {
    NewInvoice(1, "Consulenza tecnica", 100);
    EditRebuildAndSave(1, 0);
    NewInvoice(2, "Cavo di rete", 50);
    EditRebuildAndSave(2, 0);
    SignAndSend(2);
    NextStart();
    Check();
    ASSERT_FALSE(HasFailure());
    const auto road = [] { EditRebuildAndSave(1, 150); };
    KilledAtEachStep(road, {}, {}, true, true);
    FailingAtEachStep(road, [] {
        LoadInvoice(1);
        einvoice::LoadCurrentLifecycleRecord();
        return std::abs(CurrentDocumentLines->REC.PRZ - 150) < 1e-9 && einvoice::CurrentLifecycle.CheckBox_Fs1;
    });
    const size_t states = PowerCutAtEachStep(road, {}, {}, 1, true);
    std::printf("[ figures  ] an edit that rebuilds: %zu power-cut states\n", states);
    // Run whole: the new price, its file.
    road();
    NextStart();
    Check();
    LoadInvoice(1);
    EXPECT_NEAR(CurrentDocumentLines->REC.PRZ, 150, 1e-9);
}

// The same edit with the HTML view of its file kept beside the build: the file and its view go into their place
// together, then their copies (year folder, exchange folder) and the record, each folder synced once. However a
// power cut leaves it, the next start leaves the invoice and its e-invoice alike; run whole, every copy of the
// view is the view.
TEST_F(EInvoiceCrashTest, AnEditThatRebuildsWithItsHtmlViewIsAlikeAfterAPowerCutAtAnyStep) {
    NewInvoice(1, "Consulenza tecnica", 100);
    EditRebuildAndSave(1, 0, true);
    NextStart();
    Check();
    ASSERT_FALSE(HasFailure());
    const auto road = [] { EditRebuildAndSave(1, 150, true); };
    const size_t states = PowerCutAtEachStep(road, {}, {}, 1, true);
    std::printf("[ figures  ] an edit that rebuilds with its view: %zu power-cut states\n", states);
    road();
    NextStart();
    Check();
    int views = 0;
    for (const platform::FolderEntry& e : einvoice_state::ListDataFolder(core::EInvoiceFolder)) {
        if (e.folder || !platform::MatchesFileMask(e.name, "*.htm*")) continue;
        ++views;
        std::string view;
        ASSERT_TRUE(platform::ReadWholeFile(core::BuildPath(core::EInvoiceFolder, e.name), 1 << 20, view).Ok());
        EXPECT_NE(view.find("150"), std::string::npos) << e.name;
        for (const std::string& folder : {einvoice_state::YearFolder(), core::ExchangeFolder}) {
            std::string copy;
            EXPECT_TRUE(platform::ReadWholeFile(core::BuildPath(folder, e.name), 1 << 20, copy).Ok() && copy == view)
                << folder << " " << e.name;
        }
    }
    EXPECT_EQ(views, 1);
}

// Invoice 1 at 244.00 with its e-invoice, edited to 300 a line (732.00), rebuilt and left without a save.
// However the edit stops, the invoice afterwards is at 244.00 with its file, copies, name and record; what the
// edit built and set aside is told, before the stop or by the next start, as the changes of a saved document.
TEST_F(EInvoiceCrashTest, AnEditThatRebuildsAndIsLeftStoppedAtAnyStepKeepsTheSavedInvoiceAndTellsWhatItSetAside) {
    NewInvoice(1, "Consulenza tecnica", 100);
    EditRebuildAndSave(1, 0);
    NextStart();
    Check();
    ASSERT_FALSE(HasFailure());
    const auto road = [] { EditRebuildAndLeave(1, 300); };
    const auto keptAsSaved = [this] {
        LoadInvoice(1);
        EXPECT_NEAR(CurrentDocumentLines->REC.PRZ, 100, 1e-9);
        EXPECT_FALSE(messages.Contains("documento non salvato"));
        if (messages.Contains("durante la modifica")) {
            EXPECT_TRUE(messages.Contains("gi\xE0 salvato: le modifiche non sono state salvate"));
        }
    };
    KilledAtEachStep(road, {}, keptAsSaved, true, true);
    const size_t states = PowerCutAtEachStep(road, {}, {}, 1, true, keptAsSaved);
    std::printf("[ figures  ] an edit that rebuilds and is left: %zu power-cut states\n", states);
}

// The same for a rebuild of a file already sent: it is never touched, whatever the stop.
TEST_F(EInvoiceCrashTest, ARebuildAfterSendingStoppedAtAnyStepNeverTouchesTheSentFile) {
    NewInvoice(1, "Consulenza tecnica", 100);
    EditRebuildAndSave(1, 0);
    SignAndSend(1);
    LoadInvoice(1);
    einvoice::LoadCurrentLifecycleRecord();
    const std::string sent = core::BuildPath(core::EInvoiceFolder, einvoice::CurrentLifecycle.Ed_Fs1_File);
    std::string sentBytes;
    ASSERT_TRUE(platform::ReadWholeFile(sent, 1 << 20, sentBytes));
    const auto sentStays = [&] {
        std::string now;
        EXPECT_TRUE(platform::ReadWholeFile(sent, 1 << 20, now) && now == sentBytes) << sent;
    };
    // Once the rebuild took its place, the invoice's present file is the rebuild's, not signed.
    const auto road = [] { EditRebuildAndSave(1, 150); };
    KilledAtEachStep(road, sentStays, [&] {
        LoadInvoice(1);
        einvoice::LoadCurrentLifecycleRecord();
        if (!einvoice::CurrentLifecycle.CheckBox_Fs2) m_signed.erase("Consulenza tecnica");
    });
}

// Invoices 1 to 3 with their e-invoices, 2 signed and sent; invoice 2 deleted, then the whole year. A stop at
// any step of either deletion leaves every invoice still there with its e-invoice, and none of a deleted
// one where files are sent from or under the number of the next invoice; the next invoice of the deleted
// number gets a name of its own.
TEST_F(EInvoiceCrashTest, ADeletionStoppedAtAnyStepLeavesEveryInvoiceWithItsOwnEInvoice) {
    for (int n = 1; n <= 3; ++n) {
        NewInvoice(n, "Articolo " + std::to_string(n), 100.0 * n);
        EditRebuildAndSave(n, 0);
    }
    SignAndSend(2);
    NextStart();
    Check();
    ASSERT_FALSE(HasFailure());
    const auto nextInvoiceOfTheNumber = [this](int number) {
        return [this, number] {
            // The deletion done (whole or finished by the start) or not: a new invoice at the number, if free.
            SetInvoiceArchive();
            CurrentDocumentNumber = number;
            LoadDocumentHeader();
            if (IsLiveDocument()) return;
            NewInvoice(number, "Nuovo articolo " + std::to_string(number), 70);
            EditRebuildAndSave(number, 0);
            Check();
        };
    };
    const auto range = [] {
        SetInvoiceArchive();
        (void)admin::DeleteDocumentRange(2, 2);
    };
    KilledAtEachStep(range, nextInvoiceOfTheNumber(2));
    const size_t rangeStates = PowerCutAtEachStep(range, nextInvoiceOfTheNumber(2));
    const auto year = [] {
        SetInvoiceArchive();
        // Answered by whichever backend the run tells through (a killed run's is its own).
        static_cast<core::RecordingMessageBackend*>(core::GetMessageBackend())->answers = {core::AnswerYes};
        (void)admin::DeleteWholeYear();
    };
    KilledAtEachStep(year, nextInvoiceOfTheNumber(1));
    const size_t yearStates = PowerCutAtEachStep(year, nextInvoiceOfTheNumber(1));
    std::printf("[ figures  ] deletions: %zu and %zu power-cut states\n", rangeStates, yearStates);
}

// On two workstations, a deletion of invoices 2 and 3 stopped once its note was on the disk; workstation 2 then
// opens invoice 2, as the editor opens it. The next start leaves both invoices and the note while invoice 2 is
// open there, and says why; the start after workstation 2 closed it finishes the deletion.
TEST_F(EInvoiceCrashTest, AStoppedDeletionIsNeverFinishedOverAnInvoiceOpenOnAnotherWorkstation) {
    ASSERT_TRUE(testing_support::BecomeServer(2));
    ASSERT_TRUE(core::HoldPresence());
    for (int n = 1; n <= 3; ++n) NewInvoice(n, "Articolo " + std::to_string(n), 100.0 * n);
    SetInvoiceArchive();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The first record of the documents cleared: the note and the documents' locks are taken by then.
        platform::SetFileFaultHook([](const platform::FileFaultPoint& p) {
            const std::string& path = p.path;
            if (p.step == platform::FileStep::Write && path.size() > 4 && path.compare(path.size() - 4, 4, ".TST") == 0)
                raise(SIGKILL);
            return platform::FileFault::None;
        });
        (void)admin::DeleteDocumentRange(2, 3);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    // What the stopped program held is freed, as every start frees it.
    ASSERT_TRUE(core::FreeLocksLeftBehind());
    SetInvoiceArchive();
    testing_support::ForkedWorkstation other(testing_support::DocumentOpenElsewhere(2, 2, "CASSA", "Cliente"));
    ASSERT_EQ(other.Receive(), "open");
    // The step of the start that finishes a stopped deletion runs alone: the forked workstation shares this
    // one's base folder and its holds, so a whole start here would find its own program still running.
    const auto startStep = [this] {
        messages.Clear();
        ForgetShownDocuments();
        admin::FinishInterruptedDeletions();
    };
    const auto live = [] {
        std::vector<int> numbers;
        SetInvoiceArchive();
        for (int n = 1; n <= 3; ++n) {
            CurrentDocumentNumber = n;
            LoadDocumentHeader();
            if (IsLiveDocument()) numbers.push_back(n);
        }
        return numbers;
    };
    startStep();
    EXPECT_EQ(live(), (std::vector<int>{1, 2, 3}));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text,
              "Errore: Cancellazione dei documenti interrotta non completata\r\nIl documento N. 2 \xE8 in uso dalla "
              "postazione N\xB0 2 - CASSA.");
    other.Send("close");
    EXPECT_TRUE(other.Finish());
    startStep();
    EXPECT_EQ(live(), std::vector<int>{1});
    EXPECT_TRUE(messages.Contains("Il programma si \xE8 interrotto durante una cancellazione di documenti"));
    core::DropPresenceHold();
}

// Invoices 1 and 2 with their e-invoices backed up; then invoice 2 deleted and a new invoice 2 built, which
// takes a spare name (its number's is the deleted one's); then the backup restored, stopped at any step. After
// the next start every invoice's e-invoice is its own, and once invoice 2 is deleted again, the next new
// invoice 2 takes a name of its own: neither the one the restore took out of the register nor the deleted
// one's.
TEST_F(EInvoiceCrashTest, ARestoreStoppedAtAnyStepGivesNoNameASecondTime) {
    admin::RestoreRequest request;
    PrepareRestoreRoad(request);
    ASSERT_FALSE(HasFailure());
    const auto deleteAndBuildAgain = [this] { DeleteAndBuildAgain(); };
    // Its copies are whole files renamed into place: a write torn in half is a temporary file's.
    KilledAtEachStep([&] { RestoreSayingYes(request); }, deleteAndBuildAgain, {}, false);
    // Run whole: the restore-then-new-name road.
    RestoreSayingYes(request);
    NextStart();
    Check();
    deleteAndBuildAgain();
}

// The same road cut by a power cut. The restore leaves thousands of states (more than ten thousand with each
// folder's names kept only by that folder's sync), too many to replay each in the suite: the cuts after every
// 5th step, and every 16th of their states, cover its staging, the note that it is replacing the data (the
// staged files and their notes are on the disk before it), the moves into place and the notes' going.
TEST_F(EInvoiceCrashTest, ARestoreCutByAPowerCutGivesNoNameASecondTime) {
    admin::RestoreRequest request;
    PrepareRestoreRoad(request);
    ASSERT_FALSE(HasFailure());
    const size_t states = PowerCutAtEachStep([&] { RestoreSayingYes(request); }, [this] { DeleteAndBuildAgain(); },
                                             [](size_t cut) { return cut % 5 == 0; }, 16);
    std::printf("[ figures  ] a restore: %zu power-cut states, every 16th replayed\n", states);
    EXPECT_GT(states, 100u);
}

// Two workstations edit at once: the start of one leaves alone the build the other keeps staged while its
// program runs, and the other's save then promotes it.
TEST_F(EInvoiceCrashTest, AStartLeavesAloneWhatAnotherWorkstationStaged) {
    NewInvoice(1, "Articolo 1", 100);
    EditRebuildAndSave(1, 0);
    const std::string root = core::JoinSubfolder(core::EInvoiceFolder, "creazione-in-corso~");
    testing_support::ForkedWorkstation other([](testing_support::ForkedWorkstation& self) {
        core::WorkstationNumber = 2;
        // Its edit of invoice 1: the price changed, "Crea doc. Xml"; the save waits for the word.
        LoadInvoice(1);
        NoteSessionOpenedDocument();
        CurrentRecipientCode = CurrentDocumentHeader.REC.NOMECLIFATT;
        DocumentEditable = true;
        DocumentModified = true;
        CurrentDocumentLines->REC.PRZ = 120;
        RecalculateDocumentTotals();
        einvoice::ResetEInvoiceState();
        ARTC* lines = nullptr;
        einvoice::PrepareEInvoiceData(einvoice::EInvoiceForm, lines);
        einvoice::EInvoiceForm.RadioButton_UPA6 = false;
        einvoice::EInvoiceForm.RadioButton_Prv6 = true;
        const bool built = einvoice::BeginStagedBuild(einvoice::EInvoiceForm) &&
                           einvoice::CreateEInvoiceXml(einvoice::EInvoiceForm, lines, true);
        einvoice::EndStagedBuild(built && einvoice::EInvoiceErrorCount == 0 ? einvoice::StagedOutcome::Complete
                                                                            : einvoice::StagedOutcome::Failed);
        einvoice::FreeLineCopy(lines);
        self.Send(built ? "staged" : "failed");
        if (self.Receive() != "save") return false;
        (void)einvoice::StoreEInvoiceDataInDocument(einvoice::EInvoiceForm);
        (void)einvoice::NoteStagedBuildBeforeSave();
        const bool saved = SaveDocument(false);
        (void)einvoice::SettleEInvoiceOfEditedDocument(saved);
        self.Send(saved ? "saved" : "not saved");
        return true;
    });
    ASSERT_EQ(other.Receive(), "staged");
    const PowerCutJournal::Files staged = PowerCutJournal::ReadFiles(root);
    ASSERT_FALSE(staged.empty());
    // This workstation starts: the other's staging is its program's, alive. The step of the start that finishes
    // what stopped runs staged: the forked workstation shares this one's base folder and its holds, so a whole
    // start here would find its own program still running.
    messages.Clear();
    einvoice::RecoverStagedBuilds();
    EXPECT_EQ(PowerCutJournal::ReadFiles(root), staged);
    EXPECT_FALSE(messages.Contains("non \xE8 da inviare"));
    ASSERT_TRUE(other.Send("save"));
    EXPECT_EQ(other.Receive(), "saved");
    EXPECT_TRUE(other.Finish());
    Check();
    LoadInvoice(1);
    EXPECT_NEAR(CurrentDocumentLines->REC.PRZ, 120, 1e-9);
}

// A program that ends during an edit after "Crea doc. Xml", before any save: its next start discards what it
// staged, moving the file where the user is told, in the words that fit the edit: the changes of a saved
// invoice (which keeps the e-invoice it was saved with), or an invoice never saved.
TEST_F(EInvoiceCrashTest, TheNextStartDiscardsWhatAnEditStagedAndTellsItInTheWordsOfThatEdit) {
    NewInvoice(1, "Articolo 1", 100);
    EditRebuildAndSave(1, 0);
    struct Case {
        const char* name;
        int number;  // the invoice edited: 1 saved, 2 never saved
        const char* words;
    };
    const Case cases[] = {
        {"fattura salvata", 1,
         "Il programma si \xE8 interrotto durante la modifica del documento N. 01 del 02/01/"},
        {"fattura nuova", 2,
         "Il programma si \xE8 interrotto durante la modifica di un documento non salvato: la fattura elettronica "
         "creata per esso non \xE8 da inviare."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StopAnEditAfterItsBuild(c.number);
        ASSERT_FALSE(HasFailure());
        NextStart();
        const std::string name = "IT12345670017_" + invoice_steps::Progressive(core::TodayYear, c.number);
        const std::string discardedPath =
            core::BuildPath(einvoice::RefusedEInvoiceFolder(), name + "_non_salvato.xml");
        EXPECT_TRUE(messages.Contains(c.words)) << testing::PrintToString(messages.shown.size());
        if (c.number == 1) {
            EXPECT_TRUE(messages.Contains(
                ", gi\xE0 salvato: le modifiche non sono state salvate e la fattura elettronica creata con esse non "
                "\xE8 da inviare."));
            EXPECT_FALSE(messages.Contains("documento non salvato"));
        }
        EXPECT_TRUE(messages.Contains(discardedPath));
        std::string discarded;
        ASSERT_TRUE(platform::ReadWholeFile(discardedPath, 1 << 20, discarded));
        EXPECT_NE(discarded.find("<PrezzoUnitario>300.00</PrezzoUnitario>"), std::string::npos);
        Check();
        LoadInvoice(1);
        EXPECT_NEAR(CurrentDocumentLines->REC.PRZ, 100, 1e-9);
    }
}

// The start that sets aside what a stopped edit of saved invoice 1 staged is itself killed at each step it
// takes in the staging folder or in "Scartati": the file set aside is told, by that start before it died or by
// the one after, always as the changes of a saved document; the invoice keeps its price and its e-invoice.
TEST_F(EInvoiceCrashTest, AStartKilledWhileSettingAsideAnEditsBuildLeavesItToldByTheNext) {
    NewInvoice(1, "Articolo 1", 100);
    EditRebuildAndSave(1, 0);
    StopAnEditAfterItsBuild(1);
    ASSERT_FALSE(HasFailure());
    const PowerCutJournal::Files stopped = PowerCutJournal::ReadFiles(Root());
    // The start's steps in the staging folders and in "Scartati" (the rest of its start is other tests' business).
    const auto settingAside = [](const platform::FileFaultPoint& p) {
        return p.path.find("creazione-in-corso~") != std::string::npos || p.path.find("Scartati") != std::string::npos;
    };
    int steps = 0;
    messages.Clear();
    StartAgain(messages, [&] {
        platform::SetFileFaultHook([&](const platform::FileFaultPoint& p) {
            if (settingAside(p)) ++steps;
            return p.step == platform::FileStep::Sync ? platform::FileFault::Skip : platform::FileFault::None;
        });
    });
    platform::SetFileFaultHook({});
    ASSERT_TRUE(messages.Contains("_non_salvato.xml")) << "the start whole sets the build aside";
    ASSERT_GT(steps, 2);
    for (int step = 1; step <= steps && !HasFailure(); ++step) {
        SCOPED_TRACE("avvio ucciso al passo " + std::to_string(step) + " di " + std::to_string(steps));
        PowerCutJournal::Put(Root(), stopped);
        StopProgram();  // the start below is the only program running
        int pipe[2];
        ASSERT_EQ(::pipe(pipe), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipe[0]);
            ToldMessages told;
            told.fd = pipe[1];
            StartAgain(told, [&] {
                testing_support::ShowEveryMessage();
                platform::SetFileFaultHook([&, seen = 0](const platform::FileFaultPoint& p) mutable {
                    if (settingAside(p) && ++seen == step) raise(SIGKILL);
                    return p.step == platform::FileStep::Sync ? platform::FileFault::Skip : platform::FileFault::None;
                });
            });
            _exit(0);
        }
        ::close(pipe[1]);
        const std::vector<std::string> startTold = ReadTold(pipe[0]);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        NextStart();
        Check();
        ExpectSetAsideTold(stopped, startTold);
        std::vector<std::string> told = startTold;
        for (const auto& e : messages.shown) told.push_back(e.text);
        for (const std::string& text : told)
            EXPECT_EQ(text.find("documento non salvato"), std::string::npos) << text;
        LoadInvoice(1);
        EXPECT_NEAR(CurrentDocumentLines->REC.PRZ, 100, 1e-9);
    }
    PowerCutJournal::Put(Root(), stopped);
    NextStart();
}

// Workstation 2 of two, its save of an invoice it had rebuilt stopped in the middle of the rewrite: the next
// start puts the invoice back as last saved, sets the stopped build aside and tells it once, and its note of the
// rewrite names no document any more; the start after finds nothing to do.
TEST_F(EInvoiceCrashTest, TheStartAfterAStoppedSaveOnAWorkstationOfSeveralLeavesNoNoteOfIt) {
    ASSERT_TRUE(testing_support::BecomeServer(2));
    core::WorkstationNumber = 2;
    core::IsServerWorkstation = false;
    ASSERT_TRUE(core::SaveCompanyDataFile());
    ASSERT_TRUE(core::SaveSystemSettings());
    ASSERT_TRUE(core::HoldPresence());
    NewInvoice(1, "Consulenza tecnica", 100);
    EditRebuildAndSave(1, 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        platform::SetFileFaultHook([](const platform::FileFaultPoint& p) {
            if (p.step == platform::FileStep::Write && DocumentRewriteNoted()) raise(SIGKILL);
            return platform::FileFault::None;
        });
        EditRebuildAndSave(1, 150);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    SetInvoiceArchive();
    ASSERT_TRUE(DocumentRewriteNoted()) << "stopped in the middle of the rewrite";
    // Told in the words of the saved invoice's edit (its number and date), once.
    const std::string told = "Il programma si \xE8 interrotto durante la modifica del documento N. ";
    for (const int start : {1, 2}) {
        SCOPED_TRACE("start " + std::to_string(start));
        app::QuitRequested = true;
        delete window;
        app::ResetMainWindowState();
        app::QuitRequested = false;
        messages.Clear();
        window = new app::TForm1(Base() + "brevoria-test");
        EXPECT_EQ(messages.Contains(told), start == 1);
        SetInvoiceArchive();
        EXPECT_FALSE(DocumentRewriteNoted());
        Check();
    }
    LoadInvoice(1);
    EXPECT_NEAR(CurrentDocumentLines->REC.PRZ, 100, 1e-9) << "as last saved";
    core::DropPresenceHold();
}
