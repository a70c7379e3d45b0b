// Every command that writes, run on a fresh installation as a user runs it, with each step of its write
// path failing in turn (a full disk): it tells its failure once, naming the file and the cause, and says
// nothing of success; the disk holds what it held before or the command's whole result; what the program
// holds in memory is what the disk holds; and the same command run again succeeds, storing its result once.
// Then the files each command reads, replaced in turn by a pipe, a folder, a device and a file the user may
// not read: each is told for what it is, and nothing waits for the pipe's other end.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QCheckBox>
#include <QTextEdit>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "admin/backup.h"
#include "admin/file_copy.h"
#include "admin/restore.h"
#include "admin/settings_rules.h"
#include "admin/ui/tform_datsys.h"
#include "admin/ui/admin_entries.h"
#include "admin/ui/tform_editor.h"
#include "admin/ui/tform_sysazi.h"
#include "archives/element_editor.h"
#include "archives/field_values.h"
#include "archives/record_file.h"
#include "archives/structure_change.h"
#include "archives/structure_files.h"
#include "archives/categories.h"
#include "archives/ui/archive_parameters_entry.h"
#include "archives/ui/field_activation_entry.h"
#include "archives/ui/tform_categ.h"
#include "core/company_data.h"
#include "core/dates.h"
#include "core/file_names.h"
#include "core/folders.h"
#include "core/last_values.h"
#include "core/param_files.h"
#include "core/paths.h"
#include "core/rtf.h"
#include "core/settings_save.h"
#include "core/system_settings.h"
#include "core/text_lists.h"
#include "core/ui/table_window.h"
#include "core/ui/tform_datipassword.h"
#include "core/ui/tform_password.h"
#include "core/ui/radio_group.h"
#include "core/ui/window_kit.h"
#include "core/users.h"
#include "documents/document_records.h"
#include "documents/document_store.h"
#include "documents/editing_state.h"
#include "documents/numbering.h"
#include "documents/type_parameters.h"
#include "documents/ui/tform_sysfat.h"
#include "documents/ui/tform_sysfat_entry.h"
#include "einvoice/conservation.h"
#include "einvoice/einvoice_globals.h"
#include "einvoice/lifecycle_record.h"
#include "einvoice/year_folder.h"
#include "einvoice/ui/einvoice_entries.h"
#include "einvoice/ui/tform_docxml.h"
#include "einvoice/ui/tform_shaxml.h"
#include "einvoice/ui/tform_vsxml3.h"
#include "platform/cp1252.h"
#include "platform/file_result.h"
#include "platform/text_file.h"
#include "platform/whole_file.h"
#include "printing/print_model_file.h"
#include "printing/ui/printing_entries.h"
#include "printing/ui/tform_modpdp.h"
#include "printing/ui/tform_fattst.h"
#include "program_fixture.h"
#include "support/fault_hooks.h"
#include "support/modal_script.h"
#include "support/pipe_file.h"
#include "support/test_seller.h"

namespace {

using platform::FileFault;
using platform::FileFaultPoint;

// The files and folders below a folder, relative to it: each file's bytes, each folder with an empty text.
using Tree = std::map<std::string, std::string>;

Tree ReadTree(const std::string& root, const std::string& skip = {}) {
    Tree tree;
    const QDir base(QString::fromStdString(root));
    QDirIterator it(base.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const std::string relative = base.relativeFilePath(path).toStdString();
        if (!skip.empty() && relative.rfind(skip, 0) == 0) continue;
        const QFileInfo info(path);
        if (info.isSymLink() || (!info.isDir() && !info.isFile())) {
            tree[relative] = "<not a file>";
        } else if (info.isDir()) {
            tree[relative + "/"] = "";
        } else {
            QFile f(path);
            tree[relative] = f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : "<unreadable>";
        }
    }
    return tree;
}

// Puts the folder back as `tree` holds it: what is not in it removed, what differs written again.
void PutTreeBack(const std::string& root, const Tree& tree) {
    const Tree now = ReadTree(root);
    for (auto it = now.rbegin(); it != now.rend(); ++it) {
        const auto& [relative, bytes] = *it;
        const auto kept = tree.find(relative);
        if (kept != tree.end() && kept->second == bytes) continue;
        const QString path = QString::fromStdString(root + relative);
        const QFileInfo info(path);
        if (!info.isSymLink() && info.isDir()) {
            if (kept == tree.end()) QDir(path).removeRecursively();
        } else {
            QFile::remove(path);
        }
    }
    for (const auto& [relative, bytes] : tree) {
        const QString path = QString::fromStdString(root + relative);
        if (relative.back() == '/') {
            QDir().mkpath(path);
            continue;
        }
        if (now.count(relative) && now.at(relative) == bytes && QFileInfo(path).isFile()) continue;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << relative;
        ASSERT_EQ(f.write(bytes.data(), qint64(bytes.size())), qint64(bytes.size())) << relative;
    }
}

// What stands in a file's place for the readers of the second test.
enum class Standing { Pipe, Folder, Device, Unreadable };
const char* StandingName(Standing s) {
    switch (s) {
    case Standing::Pipe: return "pipe";
    case Standing::Folder: return "cartella";
    case Standing::Device: return "dispositivo";
    case Standing::Unreadable: return "illeggibile";
    }
    return "";
}
// The cause the user reads for each.
const char* StandingCause(Standing s) {
    switch (s) {
    case Standing::Pipe:
    case Standing::Device: return "non \xE8 un file ordinario";
    case Standing::Folder: return "\xE8 una cartella";
    case Standing::Unreadable: return "accesso negato";
    }
    return "";
}

// While it lives, a reader still waiting on one of the pipes after a minute (a hang, never a slow reader)
// is let go by a writer opening the pipe's other end, and the hang is noted, so that the test fails instead
// of hanging. The command itself runs on the test's own thread, as its windows need.
class PipeWatch {
public:
    explicit PipeWatch(std::string pipe) : m_pipe(std::move(pipe)) {
        m_thread = std::thread([this] {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (m_done.wait_for(lock, std::chrono::minutes(1), [this] { return m_over; })) return;
            m_hung = true;
            while (!m_done.wait_for(lock, std::chrono::milliseconds(100), [this] { return m_over; })) {
                const int fd = ::open(m_pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) ::close(fd);
            }
        });
    }
    ~PipeWatch() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_over = true;
        }
        m_done.notify_all();
        m_thread.join();
    }
    bool Hung() const { return m_hung; }

private:
    std::string m_pipe;
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_over = false;
    std::atomic<bool> m_hung{false};
    std::thread m_thread;
};

// One command that writes, as the table below runs it.
struct Command {
    // The state before the command, made through the program's own routines on the fresh installation.
    std::function<void()> prepare;
    // After the files were put back as they were before the command: the program's memory brought back too.
    std::function<void()> reset;
    // The command as the user runs it. The user's action runs inside `faulted`, which installs the fault
    // hook of the run for it alone (opening and closing a window write what those commands write).
    std::function<void(const std::function<void(const std::function<void()>&)>& faulted)> run;
    // The disk as the program reads it, in parts: each part holds what it held before the command or what
    // the command writes, whole; with `whole`, all parts together hold the one or the other.
    std::function<std::map<std::string, std::string>()> disk;
    bool whole = true;
    // What the program holds in memory agrees with the disk (a test failure when it does not).
    std::function<void()> agree;
    // A text of the message the command shows when it succeeds (empty: it succeeds without a word).
    std::string success;
    // After a failure: the next start, which finishes what the command left to finish (a restore).
    std::function<void()> nextStart;
    // The files the command reads, below the base folder, for the second test.
    std::vector<std::string> reads;
    // What stands in their place in the second test (all four unless a command names fewer).
    std::vector<Standing> standings = {Standing::Pipe, Standing::Folder, Standing::Device, Standing::Unreadable};
    // Whether what stood at a file's name is left there (a save refused rather than put in its place).
    bool keepsWhatStands = false;
};

// The causes a failure names.
const char* const kCauses[] = {"disco pieno", "errore del disco", "accesso negato", "non \xE8 un file ordinario",
                               "\xE8 una cartella", "file non trovato"};

class FailingCommandsTest : public testing_support::ProgramTest, public ::testing::WithParamInterface<std::string> {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        // Messages are recorded: every text is counted, and questions take their default answer.
        core::SetMessageBackend(&messages);
        testing_support::SetMilanSeller("Ferramenta Rossi S.r.l.");
        year = core::TodayYear;
        einvoice::SetVsXml3TestDriver([](einvoice::TFormVsXml3&) {});
    }
    void TearDown() override {
        platform::SetFileFaultHook({});
        einvoice::SetDocXmlTestDriver(nullptr);
        einvoice::SetShaXmlTestDriver(nullptr);
        einvoice::SetVsXml3TestDriver(nullptr);
        admin::SetEditorTestDriver(nullptr);
        admin::SetSysAziTestDriver(nullptr);
        admin::SetDatSysTestDriver(nullptr);
        documents::SetSysFatTestDriver(nullptr);
        printing::SetFattStTestDriver(nullptr);
        printing::SetModPdPTestDriver(nullptr);
        core::SetFileDialogHook(nullptr);
        core::SetDatiPasswordTestDriver(nullptr);
        ProgramTest::TearDown();
    }

    // The messages shown (not the questions), but the command's own success.
    std::vector<std::string> Told(const std::string& success) const {
        std::vector<std::string> told;
        for (const auto& m : messages.shown)
            if (m.kind == "message" && (success.empty() || m.text.find(success) == std::string::npos))
                told.push_back(m.text);
        return told;
    }
    bool SawSuccess(const std::string& success) const { return !success.empty() && messages.Contains(success); }

    // The step that writes the window's placement or a grid's column widths belongs to every window: not
    // to the command the window runs.
    static bool LayoutFile(const std::string& path) {
        const std::string name = core::GetFileNameOfPath(path);
        return name.find(".pos") != std::string::npos || name.rfind("LC_", 0) == 0;
    }

    // ---- the data the commands work on

    // Invoice `n` of this year to the client, one line of `pieces` pieces at 100, ready to be saved.
    void SetUpInvoice(int n, int pieces) {
        using namespace documents;
        Rec_TestFatt2v& h = StartNewInvoice(client, n, year);
        h.DestFattNom1 = "Bianchi Costruzioni S.p.A.";
        h.DestFattInd = "Via Emilia 40";
        h.Cap = "40100";
        h.DestFattCit = "Bologna";
        h.Prov = "BO";
        h.PartitaIva = "00743110157";
        h.FatturaPaOk = true;
        CurrentDocumentHeader.Stato2 = 'N';
        FreeDocumentLines();
        Rec_DettFatt2v l;
        l.DSCR = "Tubo rame";
        l.QTA1 = pieces;
        l.PRZ = 100;
        l.IVA3 = 22;
        AppendNewDocumentLine(l);
        RecalculateDocumentTotals();
    }
    void LoadInvoiceOne() {
        using namespace documents;
        ResetCurrentDocument();
        CurrentDocumentType = 1;
        CurrentDocumentYear = StartYear = year;
        SetCurrentSeries(0);
        CurrentDocumentNumber = 1;
        ASSERT_TRUE(LoadDocument());
        CurrentRecipientCode = client;
    }
    // The VAT table as the first start installs it.
    static void InstallVatTable() {
        const std::string vat = core::BuildPath(core::ArchivesFolder, "A_Iva.tab");
        if (!QFileInfo::exists(QString::fromStdString(vat))) {
            ASSERT_TRUE(QFile::copy(
                QString::fromStdString(testing_support::SourceDir() + "/share/initial/Dati/Archivi/A_Iva.tab"),
                QString::fromStdString(vat)));
        }
    }
    void AddBuyer() {
        client = AddClient({{1, "Bianchi Costruzioni S.p.A."}, {3, "Via Emilia 40"}, {6, "40100"}, {4, "Bologna"},
                            {5, "BO"}, {9, "00743110157"}});
    }
    std::string DocFile(const char* extension) const {
        return documents::DocArchivePath(extension, false).substr(Base().size());
    }
    // The invoices of the main set as the program finds them: each live key, its header and its lines.
    std::map<std::string, std::string> InvoicesOnDisk() const {
        using namespace documents;
        std::string text;
        RecordFile keys(KeyRecordSize), headers(HeaderRecordSize), lines(LineRecordSize);
        if (!keys.OpenRead(DocArchivePath("KEY", false))) return {{"fatture", ""}};  // no invoice yet
        (void)headers.OpenRead(DocArchivePath("TST", false));
        (void)lines.OpenRead(DocArchivePath("DTT", false));
        for (int32_t n = 0; n < keys.Count(); ++n) {
            DocumentKeyRecord key;
            if (!ReadKeyRecord(keys, n, key) || IsFreeKey(key)) continue;
            text += "doc " + std::to_string(n) + " N. " + std::to_string(key.NUM_FATT);
            FileRec_TestFatt2v h;
            if (!ReadHeaderRecord(headers, key.HeaderRecord, h)) {
                text += " senza testata\n";
                continue;
            }
            text += " a " + h.REC.DestFattNom1 + " stampato " + std::to_string(h.REC.StampatoDoc3);
            int32_t record = key.FirstLineRecord;
            for (int guard = 0; record != NoRecord && guard < 100; ++guard) {
                FileRec_DettFatt2v l;
                if (!ReadLineRecord(lines, record, l)) {
                    text += " riga illeggibile";
                    break;
                }
                text += " | " + l.REC_F.DSCR + " x " + std::to_string(int(l.REC_F.QTA1));
                record = l.NREC_SUCC;
            }
            text += "\n";
        }
        return {{"fatture", text}};
    }

    // The clients, as the file holds them and as the program's list holds them.
    static std::string ClientName(const std::string& record) {
        std::string name;
        archives::GetFieldText(*archives::ClientsArchive, record, 1, name);
        return core::TrimBlanks(name);
    }
    static std::string Listed(std::multiset<std::string> names) {
        std::string all;
        for (const std::string& n : names) all += n + "\n";
        return all;
    }
    std::map<std::string, std::string> ClientsOnDisk() const {
        const archives::RecArchivio& a = *archives::ClientsArchive;
        const int size = archives::GetRecordSize(a.TP_ARC);
        platform::RecordFile file(size_t(std::max(size, 1)));
        if (!file.Open(archives::GetArchiveRecordFilePath(a), platform::FileAccess::Read)) return {{"clienti", "?"}};
        std::multiset<std::string> names;
        std::string bytes(size_t(std::max(size, 1)), '\0');
        for (int32_t r = 0; r < file.Count(); ++r) {
            if (!file.Read(r, bytes.data()) || bytes[4] == archives::RecordStatusDeleted) continue;
            int code = 0;
            char status = 0;
            std::string text;
            archives::DecodeArchiveRecord(a.TP_ARC, bytes.data(), code, status, text);
            names.insert(std::to_string(code) + " " + ClientName(text));
        }
        return {{"clienti", Listed(names)}};
    }
    std::map<std::string, std::string> ClientsInMemory() const {
        std::multiset<std::string> names;
        for (archives::PuntElem e = archives::ClientsArchive->PE; e; e = e->Psucc)
            names.insert(std::to_string(e->CodiceInt) + " " + ClientName(e->STR_ELEM.s));
        return {{"clienti", Listed(names)}};
    }
    static void ReloadClients() { ASSERT_TRUE(archives::LoadArchive(*archives::ClientsArchive, "CLIENTI", false, true)); }
    static archives::PuntElem ClientNamed(const std::string& name) {
        for (archives::PuntElem e = archives::ClientsArchive->PE; e; e = e->Psucc)
            if (ClientName(e->STR_ELEM.s) == name) return e;
        return nullptr;
    }
    static std::string ClientRecord(const archives::PuntElem from, const std::string& name) {
        std::string record = from ? from->STR_ELEM.s.str() : std::string(size_t(archives::BlankRecordLength), ' ');
        archives::SetFieldText(*archives::ClientsArchive, record, name, 1);
        return record;
    }
    // The clients' layout: its number of fields, as the structure file holds it and as the program does.
    std::map<std::string, std::string> LayoutOnDisk() const {
        std::vector<std::string> lines;
        (void)platform::ReadTextLines(
            platform::FindPathCaseInsensitive(core::BuildPath(core::ArchivesFolder, "CLIENTI.A1K")), lines);
        std::map<std::string, std::string> parts = ClientsOnDisk();
        parts["campi"] = lines.size() > 1 ? lines[1] : "?";
        return parts;
    }
    std::map<std::string, std::string> LayoutInMemory() const {
        std::map<std::string, std::string> parts = ClientsInMemory();
        parts["campi"] = std::to_string(archives::ClientsArchive->Arita);
        return parts;
    }

    // Each file below a folder of the base folder, a part of its own.
    std::map<std::string, std::string> FilesBelow(const std::string& relative) const {
        std::map<std::string, std::string> parts;
        for (const auto& [path, bytes] : ReadTree(Base() + relative)) parts[relative + path] = bytes;
        return parts;
    }
    // The folders below a folder of the base folder.
    std::set<std::string> FoldersBelow(const std::string& relative) const {
        std::set<std::string> folders;
        for (const auto& [path, bytes] : ReadTree(Base() + relative))
            if (path.back() == '/') folders.insert(path);
        return folders;
    }
    std::string YearFolder() const {
        return core::AddTrailingBackslash(
            core::BuildPath(core::ResolveFolder(core::EInvoiceFolder), "Anno_" + std::to_string(year)));
    }
    std::string EInvoiceRelative() const {
        return core::AddTrailingBackslash(core::ResolveFolder(core::EInvoiceFolder)).substr(Base().size());
    }
    std::string YearRelative(const std::string& name) const { return (YearFolder() + name).substr(Base().size()); }

    static std::string LetterheadOnDisk() {
        std::vector<std::string> lines;
        (void)platform::ReadTextLines(core::GetCompanyDataFilePath(), lines);
        return lines.size() > 1 ? lines[1] : "";
    }

    // The company's letterhead and the settings files named, as the disk holds them.
    std::map<std::string, std::string> SettingsOnDisk(std::initializer_list<const char*> files) const {
        std::map<std::string, std::string> parts{{"intestazione", LetterheadOnDisk()}};
        for (const char* name : files) {
            const std::string path = std::string(name) == core::kFolderListFile ? core::BuildDataFolderPath(name)
                                                                                 : core::BuildSystemFolderPath(name);
            parts[name] = ReadFile(path.substr(Base().size()));
        }
        return parts;
    }
    // What the program goes on with is what the next start reads: the letterhead, the settings and the last
    // values in use are those the disk holds.
    static void AgreeWithSettingsOnDisk() {
        EXPECT_EQ(core::CompanyHeaderLines[1], LetterheadOnDisk());
        const int rate = core::DefaultVatRate;
        const bool withVat = core::SalesPricesIncludeVat;
        const std::vector<std::string> lastValues = core::KeptLastValues();
        core::ReloadSystemSettings();
        EXPECT_EQ(core::DefaultVatRate, rate);
        EXPECT_EQ(core::SalesPricesIncludeVat, withVat);
        ASSERT_TRUE(core::LoadLastValues(""));
        EXPECT_EQ(core::KeptLastValues(), lastValues);
    }

    // The invoice's print model as the files hold it.
    std::string ModelOnDisk() const {
        return ReadFile(
            core::BuildPathWithExtension(core::SharedDataFolder, "Fattura Def", "Pdp").substr(Base().size()));
    }

    // ---- the table

    Command Make(const std::string& name);
    // The state before the command made, the messages forgotten, the program's memory as at a start: the
    // tree as it is then, for each run to start from.
    // Each entry below the base folder with its size, modification time and inode besides its bytes: a file
    // written again with the same bytes, or a temporary made and removed in a folder, shows. The windows'
    // placements are every window's.
    Tree Stamped() const {
        Tree tree;
        for (const auto& [relative, bytes] : ReadTree(Base())) {
            if (LayoutFile(relative)) continue;
            struct stat st {};
            EXPECT_EQ(::lstat((Base() + relative).c_str(), &st), 0) << relative;
            tree[relative] = bytes + "|" + std::to_string(st.st_size) + "|" + std::to_string(st.st_mtim.tv_sec) + "." +
                             std::to_string(st.st_mtim.tv_nsec) + "|" + std::to_string(st.st_ino);
        }
        return tree;
    }
    // The entries that differ from `before` by name (their bytes would fill a report); the folders' own times
    // left out when `foldersMayChange`.
    std::vector<std::string> ChangedSince(const Tree& before, bool foldersMayChange) const {
        const Tree after = Stamped();
        std::vector<std::string> changed;
        for (const auto& [relative, stamp] : after)
            if (!before.count(relative) ||
                (before.at(relative) != stamp && !(foldersMayChange && relative.back() == '/')))
                changed.push_back(relative);
        for (const auto& [relative, stamp] : before)
            if (!after.count(relative)) changed.push_back(relative + " (gone)");
        return changed;
    }

    Tree Prepare(Command& c) {
        EXPECT_TRUE(c.run);
        c.prepare();
        messages.Clear();
        Tree before = ReadTree(Base());
        c.reset();
        return before;
    }

    int year = 0;
    int client = 0;
    // What the windows showed in the last run.
    bool stayedOpen = false, modified = false;
    std::string shown, chosen;
    std::set<std::string> foldersBefore;
};

Command FailingCommandsTest::Make(const std::string& name) {
    using namespace documents;
    Command c;
    // The invoices of this year, series A.
    CurrentDocumentType = 1;
    CurrentDocumentYear = StartYear = year;
    SetCurrentSeries(0);
    if (name == "FatturaNuova") {
        // Invoice 2, after invoice 1: the number a failed save must give back is one of a set that exists.
        c.prepare = [this] {
            AddBuyer();
            SetUpInvoice(1, 1);
            ASSERT_TRUE(SaveDocument(true));
        };
        c.reset = [this] { SetUpInvoice(2, 2); };
        c.run = [](const auto& faulted) { faulted([] { (void)SaveDocument(true); }); };
        c.disk = [this] { return InvoicesOnDisk(); };
        c.reads = {DocFile("KEY")};
    } else if (name == "FatturaEsistente" || name == "SoloTestata") {
        const bool header = name == "SoloTestata";
        c.prepare = [this] {
            AddBuyer();
            SetUpInvoice(1, 2);
            ASSERT_TRUE(SaveDocument(true));
        };
        c.reset = [this, header] {
            LoadInvoiceOne();
            if (header) CurrentDocumentHeader.REC.StampatoDoc3 = 1;
            else CurrentDocumentLines->REC.QTA1 = 5;
        };
        c.run = [header](const auto& faulted) {
            faulted([header] { (void)(header ? SaveDocumentHeader() : SaveDocument(false)); });
        };
        c.disk = [this] { return InvoicesOnDisk(); };
        c.reads = {DocFile("TST")};
    } else if (name == "ClienteNuovo" || name == "ClienteModificato" || name == "ClienteCancellato") {
        c.prepare = [this] { client = AddClient({{1, "Rossi Mario"}}); };
        c.reset = [] { ReloadClients(); };
        if (name == "ClienteNuovo") {
            c.run = [](const auto& faulted) {
                faulted([] {
                    (void)archives::InsertNewElement(*archives::ClientsArchive, ClientRecord(nullptr, "Verdi Luca"),
                                                     "Clienti");
                });
            };
        } else if (name == "ClienteModificato") {
            c.run = [](const auto& faulted) {
                archives::PuntElem e = ClientNamed("Rossi Mario");
                ASSERT_NE(e, nullptr);
                const std::string before = e->STR_ELEM.s;
                faulted([&] {
                    (void)archives::SaveModifiedElement(*archives::ClientsArchive, e, before,
                                                        ClientRecord(e, "Rossi Maria"), "Clienti", false);
                });
            };
        } else {
            c.run = [](const auto& faulted) {
                archives::PuntElem e = ClientNamed("Rossi Mario");
                ASSERT_NE(e, nullptr);
                faulted([&] { (void)archives::DeleteEditedElement(*archives::ClientsArchive, e, "Clienti", true); });
            };
        }
        c.disk = [this] { return ClientsOnDisk(); };
        c.agree = [this] { EXPECT_EQ(ClientsInMemory(), ClientsOnDisk()); };
        c.reads = {"Dati/Archivi/CLIENTI.A1R"};
    } else if (name == "Struttura") {
        c.prepare = [this] { client = AddClient({{1, "Rossi Mario"}}); };
        c.reset = [] { ReloadClients(); };
        c.run = [](const auto& faulted) {
            archives::StructureChange change;
            change.mode = archives::AddArchiveField;
            change.position = 2;
            change.second = 10;
            change.name = "Zona";
            faulted([&] { (void)archives::ApplyStructureChange(*archives::ClientsArchive, change); });
        };
        c.disk = [this] { return LayoutOnDisk(); };
        c.agree = [this] { EXPECT_EQ(LayoutInMemory(), LayoutOnDisk()); };
        c.reads = {"Dati/Archivi/CLIENTI.A1R"};
    } else if (name == "CreaDocXml") {
        c.prepare = [this] {
            InstallVatTable();
            AddBuyer();
            SetUpInvoice(1, 2);
            ASSERT_TRUE(SaveDocument(true));
        };
        c.reset = [this] {
            LoadInvoiceOne();
            documents::DocumentEditable = true;
            documents::DocumentModified = false;
            documents::HeaderCaptionText = "Fattura N. 1";
            einvoice::ResetEInvoiceState();
        };
        c.run = [this](const auto& faulted) {
            einvoice::SetDocXmlTestDriver([this, &faulted](einvoice::TFormDocXml& w) {
                w.CheckBox_Altre6x->setChecked(true);
                w.RadioButton_Prv6->click();
                w.Ed_CodUf1->setText("ABC1234");
                faulted([&w] { w.BitBtn1->click(); });  // "Crea doc. Xml"
                shown = platform::FromQt(w.Memo_Err->toPlainText());  // the "Errori" page
                w.BitBtn2->click();
            });
            (void)einvoice::OpenEInvoiceForm(0);
        };
        c.disk = [this] {
            std::map<std::string, std::string> parts = FilesBelow(EInvoiceRelative());
            parts["registro"] = ReadFile(GetXmlRegisterPath().substr(Base().size()));
            return parts;
        };
        c.whole = false;
        c.success = "creata con successo";
        c.reads = {"Dati/Archivi/A_Iva.tab"};
        // The table is read once a session: only a pipe met then is the command's to tell.
        c.standings = {Standing::Pipe};
    } else if (name == "IndiceConservazione") {
        c.prepare = [this] {
            AddBuyer();
            SetUpInvoice(1, 2);
            ASSERT_TRUE(SaveDocument(true));
            const std::string record = einvoice::LoadCurrentLifecycleRecord();
            einvoice::CurrentLifecycle.CheckBox_Fs1 = true;
            einvoice::CurrentLifecycle.Ed_Fs1_File = "IT12345670017_00001.xml";
            einvoice::CurrentLifecycle.CheckBox_Fs2 = true;
            einvoice::CurrentLifecycle.Ed_Fs2_File = "IT12345670017_00001.xml.p7m";
            WriteFile(YearRelative("IT12345670017_00001.xml.p7m"), "firmato 1");
            ASSERT_TRUE(einvoice::SaveLifecycleRecord(record));
        };
        c.reset = [] {};
        c.run = [this](const auto& faulted) {
            einvoice::SetShaXmlTestDriver([&](einvoice::TFormShaXml& w) {
                w.Button_Ricerca->click();
                w.Button_Avanti->click();
                w.Button_Avanti->click();
                ASSERT_EQ(w.Step(), 3);
                faulted([&w] { w.Button_CreaIndice->click(); });
                shown = platform::FromQt(w.Memo_Indice->toPlainText());
                stayedOpen = w.Step() == 3 && w.Button_FirmaIndice->isVisible();
            });
            einvoice::OpenConservationWindow(1);
        };
        const std::string index = "File_di_chiusura_001_Anno_" + std::to_string(year) + ".Xml";
        // The index states the moment it was written: that line is left out of the comparison.
        c.disk = [this, index] {
            std::string text = ReadFile(YearRelative(index));
            const size_t from = text.find("<TimeInfo>"), to = text.find("</TimeInfo>");
            if (from != std::string::npos && to != std::string::npos) text.erase(from, to - from);
            return std::map<std::string, std::string>{{"indice", text}};
        };
        // The page shows the index the file holds, and "Firma indice" is offered for it; nothing when none
        // was written.
        c.agree = [this, index] {
            const std::string file = ReadFile(YearRelative(index));
            EXPECT_EQ(shown.empty(), file.empty());
            EXPECT_EQ(stayedOpen, !file.empty());
        };
        c.reads = {YearRelative("IT12345670017_00001.xml.p7m")};
    } else if (name == "Salvataggio") {
        c.prepare = [this] {
            client = AddClient({{1, "Rossi Mario"}});
            InstallVatTable();
            ASSERT_TRUE(core::SaveCompanyDataFile());
        };
        c.reset = [this] {
            core::BackupFolder1LastDate = 0;
            foldersBefore = FoldersBelow("Altri/Salva1/");
        };
        c.run = [](const auto& faulted) {
            admin::ManualBackupChoice choice;
            choice.folder = 1;
            choice.paths[0] = ".Salva1";
            faulted([&] { (void)admin::RunManualSave(choice); });
        };
        // The set's lists record the data's times, which putting the files back changes: only the data
        // files' bytes are compared.
        c.disk = [this] {
            std::map<std::string, std::string> parts;
            // A folder holds no data: only the files are compared. The marker only tells when the folder
            // was last written whole: a set whose commit the next start finished has none.
            for (const auto& [path, bytes] : ReadTree(Base() + "Altri/Salva1/"))
                if (path.back() != '/' && path != admin::kBackupMarkerName)
                    parts[path] = path.rfind("0-", 0) == 0 ? "" : bytes;
            return std::map<std::string, std::string>{{"copia", [&] {
                std::string all;
                for (const auto& [path, bytes] : parts) all += path + "\n" + bytes + "\n";
                return all;
            }()}};
        };
        c.agree = [this] {
            // The date of the last backup is set only by a set told written.
            EXPECT_EQ(core::BackupFolder1LastDate != 0, SawSuccess("Salvataggio Dati terminato"));
            // A set told not written left the target as it was: not even an empty folder of its own.
            if (messages.Contains("non \xE8 stato modificato")) {
                EXPECT_EQ(FoldersBelow("Altri/Salva1/"), foldersBefore);
            }
        };
        c.nextStart = [] { admin::FinishStoppedBackups(); };
        c.success = "Salvataggio Dati terminato";
        // Each data file the set must hold, whatever stands at its name: the records, the company data, the
        // VAT table, the clients' field names and options.
        c.reads = {"Dati/Archivi/CLIENTI.A1R", core::GetCompanyDataFilePath().substr(Base().size()),
                   "Dati/Archivi/A_Iva.tab", "Dati/Archivi/CLIENTI.NCD", "Dati/Archivi/CLIENTI.DAT"};
    } else if (name == "Ripristino") {
        c.prepare = [this] {
            client = AddClient({{1, "Rossi Mario"}});
            admin::ManualBackupChoice choice;
            choice.folder = 1;
            choice.paths[0] = ".Salva1";
            ASSERT_EQ(admin::RunManualSave(choice), admin::BackupResult::Written);
            (void)AddClient({{1, "Neri Paolo"}});
            messages.Clear();
        };
        c.reset = [] {};
        c.run = [this](const auto& faulted) {
            admin::RestoreRequest request;
            request.source = Base() + "Altri/Salva1/";
            request.systemFolder = request.source;
            request.options.all = true;
            request.systemData = true;
            faulted([&] { (void)admin::RunRestoreCopy(request, {}); });
        };
        c.disk = [this] { return std::map<std::string, std::string>{{"clienti", ReadFile("Dati/Archivi/CLIENTI.A1R")}}; };
        c.nextStart = [] { (void)admin::FinishInterruptedRestore(); };
        // A run that told nothing is done: no note of it is left for the next start to finish.
        c.agree = [] {
            EXPECT_FALSE(platform::FileExists(platform::FindPathCaseInsensitive(admin::RestoreJournalPath())));
        };
        c.reads = {"Altri/Salva1/CLIENTI.A1R"};
    } else if (name == "DatiAzienda") {
        // "Dati Azienda" confirmed with another letterhead and prices typed with VAT the other way: the company
        // file and the settings, both or neither.
        c.prepare = [] {
            ASSERT_TRUE(admin::SaveAllSettingsFiles());
            ASSERT_TRUE(core::SaveCompanyDataFile());
        };
        c.reset = [] {
            core::LoadCompanyData(true);
            core::ReloadSystemSettings();
            (void)core::LoadLastValues("");
        };
        c.run = [this](const auto& faulted) {
            admin::SetSysAziTestDriver([this, &faulted](admin::TFormSysAzi& w) {
                w.Edit15->setText("Ferramenta Bianchi S.r.l.");
                (w.RadioButton_c1->isChecked() ? w.RadioButton_c1N : w.RadioButton_c1)->setChecked(true);
                faulted([&w] { w.BitBtn_OK->click(); });
                stayedOpen = w.isVisible();
                if (stayedOpen) {
                    shown = platform::FromQt(w.Edit15->text());
                    w.BitBtn_Annulla->click();
                }
                return w.result();
            });
            admin::ShowBusinessSettings(false, false, false, false);
        };
        c.disk = [this] { return SettingsOnDisk({core::kSystemSettingsFile}); };
        // What the program goes on with is what the disk holds; a window that could not save kept what was
        // typed.
        c.agree = [this] {
            AgreeWithSettingsOnDisk();
            if (stayedOpen) {
                EXPECT_EQ(shown, "Ferramenta Bianchi S.r.l.");
            }
        };
        c.nextStart = [] { core::FinishInterruptedSettingsSave(); };
        c.reads = {core::GetCompanyDataFilePath().substr(Base().size())};
        c.keepsWhatStands = true;
    } else if (name == "Impostazioni") {
        // "Dati Sistema" confirmed with another default VAT rate and another first letterhead line: the
        // settings and the company file, both or neither.
        c.prepare = [] {
            ASSERT_TRUE(admin::SaveAllSettingsFiles());
            ASSERT_TRUE(core::SaveCompanyDataFile());
        };
        c.reset = [] {
            core::ReloadSystemSettings();
            (void)core::LoadLastValues("");
            core::LoadCompanyData(true);
        };
        c.run = [this](const auto& faulted) {
            admin::SetDatSysTestDriver([this, &faulted](admin::TFormDatSys& w) {
                w.SpinEdit_Iva->setValue(4);
                w.Edit_Riga[0]->setText("Ferramenta Verdi");
                faulted([&w] { w.BitBtn_OK->click(); });
                stayedOpen = w.result() != QDialog::Accepted;
                if (stayedOpen) {
                    shown = std::to_string(w.SpinEdit_Iva->value()) + " " + platform::FromQt(w.Edit_Riga[0]->text());
                    w.BitBtn_Annulla->click();
                }
                return w.result();
            });
            admin::ShowSystemSettings(false, true);
        };
        c.disk = [this] {
            return SettingsOnDisk({core::kSystemSettingsFile, core::kLastValuesFile, core::kFolderListFile});
        };
        c.agree = [this] {
            AgreeWithSettingsOnDisk();
            if (stayedOpen) {
                EXPECT_EQ(shown, "4 Ferramenta Verdi");
            }
        };
        c.nextStart = [] { core::FinishInterruptedSettingsSave(); };
    } else if (name == "ParametriFatture") {
        // "Parametri Fatture" confirmed with the numbering's gap check switched and another e-mail subject:
        // the parameters (shared and this user's) and the e-mail text, all or none.
        c.prepare = [] {};
        c.reset = [] { documents::ReadDocParamsFile(documents::GetDocParamsPath(1)); };
        c.run = [this](const auto& faulted) {
            documents::SetSysFatTestDriver([this, &faulted](documents::TFormSysFat& w) {
                w.CheckBox_Buchi->setChecked(!w.CheckBox_Buchi->isChecked());
                w.Edit_Oggetto->setText("Fattura in allegato");
                faulted([&w] { w.BitBtn_OK->click(); });
                stayedOpen = w.isVisible() || w.result() != QDialog::Accepted;
                if (stayedOpen) {
                    shown = platform::FromQt(w.Edit_Oggetto->text());
                    w.BitBtn_Annulla->click();
                }
                return w.result();
            });
            (void)documents::EditDocumentParams(1);
        };
        c.disk = [this] {
            const std::string params = documents::GetDocParamsPath(1);
            return std::map<std::string, std::string>{
                {"parametri", ReadFile(params.substr(Base().size()))},
                {"parametri utente", ReadFile(core::BuildPerUserFileName(params).substr(Base().size()))},
                {"email", ReadFile(documents::GetDocMailTextPath().substr(Base().size()))}};
        };
        c.agree = [this] {
            const bool gaps = documents::GapCheckEnabled;
            documents::ReadDocParamsFile(documents::GetDocParamsPath(1));
            EXPECT_EQ(documents::GapCheckEnabled, gaps);
            if (stayedOpen) {
                EXPECT_EQ(shown, "Fattura in allegato");
            }
        };
        c.nextStart = [] { core::FinishInterruptedSettingsSave(); };
    } else if (name == "TabellaIva") {
        // "Tabelle > IVA": a comment typed in the table and "OK".
        c.prepare = [] { InstallVatTable(); };
        c.reset = [] {};
        c.run = [this](const auto& faulted) {
            testing_support::ModalScript script;
            script.WaitForWindow("TFormTabell").Do([this, &faulted] {
                auto* t = testing_support::ActiveModalWindowOf<core::TFormTabell>();
                ASSERT_NE(t, nullptr);
                t->BitBtn_Modifica->click();
                core::SetGridCell(t->StringGrid1_Vis, 1, 1, "Aliquota ordinaria modificata");
                faulted([t] { t->BitBtn1->click(); });
                stayedOpen = t->isVisible();
                if (stayedOpen) {
                    shown = core::GridCell(t->StringGrid1_Vis, 1, 1);
                    t->BitBtn2->click();
                }
            });
            script.Start();
            core::ShowArchiveFieldTable(archives::ArticlesArchive, 5);
            EXPECT_TRUE(script.Finished());
        };
        c.disk = [this] {
            return std::map<std::string, std::string>{{"tabella", ReadFile("Dati/Archivi/A_Iva.tab")}};
        };
        // A table that could not be saved stays on screen with what was typed.
        c.agree = [this] {
            if (stayedOpen) {
                EXPECT_EQ(shown, "Aliquota ordinaria modificata");
            }
        };
    } else if (name == "ModelloStampa") {
        // The print model editor confirmed with another description and another name of a question: the model
        // and the invoices' parameters that name its questions, both or neither.
        // The model as the installation ships it.
        c.prepare = [] {
            ASSERT_TRUE(QFile::copy(
                QString::fromStdString(testing_support::SourceDir() + "/share/initial/Dati/Archivi/Fattura Def.Pdp"),
                QString::fromStdString(core::BuildPathWithExtension(core::SharedDataFolder, "Fattura Def", "Pdp"))));
            ASSERT_TRUE(documents::WriteDocParamsFile(documents::GetDocParamsPath(1)));
        };
        c.reset = [] { documents::ReadDocParamsFile(documents::GetDocParamsPath(1)); };
        c.run = [this](const auto& faulted) {
            printing::SetModPdPTestDriver([this, &faulted](printing::TFormModPdP& w) {
                w.Edit1->setText("Fattura di prova");
                core::SetGridCell(w.Grid(printing::Header2Grid), 1, 1, "Cantiere");
                faulted([&w] { w.BitBtn_OK->click(); });
                stayedOpen = w.result() != QDialog::Accepted;
                if (stayedOpen) {
                    shown = platform::FromQt(w.Edit1->text());
                    w.BitBtn_Annulla->click();
                }
                return w.result();
            });
            (void)printing::EditPrintModel("Fattura Def", "Pdp", 0, 0, 0);
        };
        c.disk = [this] {
            return std::map<std::string, std::string>{
                {"modello", ModelOnDisk()},
                {"parametri", ReadFile(documents::GetDocParamsPath(1).substr(Base().size()))}};
        };
        // The model and the labels in use are those the files hold.
        c.agree = [this] {
            printing::PrintModel onDisk;
            ASSERT_TRUE(printing::ParsePrintModelText(ModelOnDisk(), onDisk, true).signatureOk);
            EXPECT_EQ(printing::CurrentPrintModel.ModelDescription, onDisk.ModelDescription);
            const std::string label = documents::AdditionalQuestionLabels[0];
            documents::ReadDocParamsFile(documents::GetDocParamsPath(1));
            EXPECT_EQ(documents::AdditionalQuestionLabels[0], label);
            if (stayedOpen) {
                EXPECT_EQ(shown, "Fattura di prova");
            }
        };
        c.nextStart = [] { core::FinishInterruptedSettingsSave(); };
    } else if (name == "ParametriArchivio") {
        // "Clienti > Parametri": a shared option (the VAT number check) and this workstation's (the elements a
        // search lists), both files or neither.
        c.prepare = [] { ASSERT_TRUE(archives::SaveArchiveOptions(*archives::ClientsArchive)); };
        c.reset = [] { archives::LoadLocalArchiveOptions(*archives::ClientsArchive); };
        c.run = [this](const auto& faulted) {
            testing_support::ModalScript script;
            script.WaitForWindow("TFormParArc").Do([this, &faulted] {
                auto* w = testing_support::ActiveModalWindowOf<archives::TFormParArc>();
                ASSERT_NE(w, nullptr);
                w->CheckBoxPiva->setChecked(!w->CheckBoxPiva->isChecked());
                w->SpinEditNumElem->setValue(700);
                faulted([w] { w->BitBtnOk->click(); });
                stayedOpen = w->isVisible();
                if (stayedOpen) {
                    shown = std::to_string(w->SpinEditNumElem->value());
                    w->BitBtnAnnulla->click();
                }
            });
            script.Start();
            archives::EditArchiveParameters(archives::ClientsArchive);
            EXPECT_TRUE(script.Finished());
        };
        c.disk = [this] {
            return std::map<std::string, std::string>{{"opzioni", ReadFile("Dati/Archivi/CLIENTI.DAT")},
                                                      {"opzioni postazione", ReadFile("Dati/Sys/CLIENTI_m.Dat")}};
        };
        c.agree = [this] {
            archives::RecArchivio& a = *archives::ClientsArchive;
            const bool vat = a.DAT.ControllarePivaOk;
            const int listed = a.DAT.NumElemRicerca;
            archives::LoadLocalArchiveOptions(a);
            EXPECT_EQ(a.DAT.ControllarePivaOk, vat);
            EXPECT_EQ(a.DAT.NumElemRicerca, listed);
            if (stayedOpen) {
                EXPECT_EQ(shown, "700");
            }
        };
        c.nextStart = [] { core::FinishInterruptedSettingsSave(); };
    } else if (name == "AttivaCampi") {
        // "Clienti > Attiva Campi" confirmed with the ticks kept for the element editor alone and one more field
        // left out: this workstation's options (the view choice) and the structure that keeps the ticks, both
        // files or neither.
        c.prepare = [] {};
        c.reset = [] { ReloadClients(); };
        c.run = [this](const auto& faulted) {
            testing_support::ModalScript script;
            script.WaitForWindow("TFormArcAtt").Do([this, &faulted] {
                auto* w = testing_support::ActiveModalWindowOf<archives::TFormArcAtt>();
                ASSERT_NE(w, nullptr);
                w->RadioGroup4_cl->SetItemIndex(1);
                QListWidgetItem* item = w->CheckListBox1->item(w->CheckListBox1->count() - 1);
                item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
                const auto typed = [w] {
                    std::string ticks = std::to_string(w->RadioGroup4_cl->ItemIndex()) + " ";
                    for (const bool tick : w->Ticks()) ticks += tick ? "1" : "0";
                    return ticks;
                };
                chosen = typed();
                faulted([w] { w->BitBtn1->click(); });
                stayedOpen = w->isVisible();
                if (stayedOpen) {
                    shown = typed();
                    w->BitBtn2->click();
                }
            });
            script.Start();
            archives::EditFieldActivation(archives::ClientsArchive, 0);
            EXPECT_TRUE(script.Finished());
        };
        c.disk = [this] {
            return std::map<std::string, std::string>{
                {"struttura", ReadFile("Dati/Archivi/CLIENTI.A1K")},
                {"opzioni postazione", ReadFile(core::BuildSystemFolderPath("CLIENTI_m.Dat").substr(Base().size()))}};
        };
        // The view choice and the ticks in use are those the files hold; a window that could not save kept
        // what was ticked.
        c.agree = [this] {
            archives::RecArchivio& a = *archives::ClientsArchive;
            const int choice = a.DAT.TpAttivaCampi;
            std::vector<bool> ticks;
            for (int i = 1; i <= a.Arita; ++i) ticks.push_back(a.DatiCampi[size_t(i)].CampoAttivoOk_0Ana1Ric_Att[0]);
            archives::LoadLocalArchiveOptions(a);
            EXPECT_EQ(a.DAT.TpAttivaCampi, choice);
            int count = 0, number = 0, sizeClass = 0;
            bool numbersFailed = false;
            archives::TINF_CAMPI fields;
            ASSERT_TRUE(archives::ReadArchiveStructureFile(Base() + "Dati/Archivi/CLIENTI.A1K", count, sizeClass,
                                                           number, fields, numbersFailed));
            ASSERT_EQ(count, a.Arita);
            std::vector<bool> stored;
            for (int i = 1; i <= count; ++i) stored.push_back(fields[size_t(i)].CampoAttivoOk_0Ana1Ric_Def[0]);
            EXPECT_EQ(ticks, stored);
            if (stayedOpen) {
                EXPECT_EQ(shown, chosen);
            }
        };
        c.nextStart = [] { core::FinishInterruptedSettingsSave(); };
    } else if (name == "Categorie") {
        // A clients' category renamed, with a value named: the categories file, the kind's table, and the
        // clients' and suppliers' structures and roles that take the new name, all or none.
        c.prepare = [] {};
        c.reset = [] {
            archives::ReadCategoriesFile(false);
            ReloadClients();
            ASSERT_TRUE(archives::LoadArchive(*archives::SuppliersArchive, "FORNITOR", false, true));
        };
        c.run = [this](const auto& faulted) {
            archives::SetCategTestDriver([this, &faulted](archives::TFormCateg& w) {
                w.Edit1->setText("Zona");
                core::SetGridCell(w.StringGrid1, 1, 1, "Nord");
                faulted([&w] { w.BitBtn1->click(); });
                stayedOpen = w.result() != QDialog::Accepted;
                if (stayedOpen) shown = platform::FromQt(w.Edit1->text()) + " " + core::GridCell(w.StringGrid1, 1, 1);
                return w.result();
            });
            archives::EditCategories(0);
            archives::SetCategTestDriver(nullptr);
        };
        c.disk = [this] {
            std::map<std::string, std::string> parts;
            for (const char* file : {"CatAnalV.dat", "CLIENTI.A1K", "CLIENTI.NCD", "FORNITOR.A1K", "FORNITOR.NCD"})
                parts[file] = ReadFile(std::string("Dati/Archivi/") + file);
            const archives::RecArchivio& a = *archives::ClientsArchive;
            const int field = archives::GetCategoryFieldOfKind(&a, 0);
            EXPECT_GT(field, 0);
            if (field > 0)
                parts["tabella"] = ReadFile(
                    core::TableFilePath(core::TrimBlanks(a.DatiCampi[size_t(field)].NFTAB)).substr(Base().size()));
            return parts;
        };
        // The names, the fields and the roles in use are those the files hold; a window that could not save
        // kept what was typed.
        c.agree = [this] {
            const auto names = archives::CategoryKindNames;
            const auto values = archives::CategoryValueNames;
            archives::ReadCategoriesFile(false);
            EXPECT_EQ(archives::CategoryKindNames, names);
            EXPECT_EQ(archives::CategoryValueNames, values);
            for (auto [archive, base] : {std::pair{archives::ClientsArchive, "CLIENTI"},
                                         std::pair{archives::SuppliersArchive, "FORNITOR"}}) {
                SCOPED_TRACE(base);
                std::vector<std::string> fieldNames;
                for (int i = 1; i <= archive->Arita; ++i) fieldNames.push_back(archive->DatiCampi[size_t(i)].NomeCampo);
                const auto roles = archive->NomeCampiDef3;
                archives::LoadPredefinedFieldNames(*archive);
                EXPECT_EQ(archive->NomeCampiDef3, roles);
                int count = 0, number = 0, sizeClass = 0;
                bool numbersFailed = false;
                archives::TINF_CAMPI fields;
                ASSERT_TRUE(archives::ReadArchiveStructureFile(archives::ArchiveStructurePath(base), count, sizeClass,
                                                               number, fields, numbersFailed));
                std::vector<std::string> stored;
                for (int i = 1; i <= count; ++i) stored.push_back(fields[size_t(i)].NomeCampo);
                EXPECT_EQ(fieldNames, stored);
            }
            if (stayedOpen) {
                EXPECT_EQ(shown, "Zona Nord");
            }
        };
        c.nextStart = [] { core::FinishInterruptedSettingsSave(); };
    } else if (name == "ControlloAccessi") {
        // "Controllo Accessi" confirmed with a new user and the access control switched on: the users file and
        // the shared last values that carry the switch to every workstation, both or neither.
        c.prepare = [] {
            ASSERT_TRUE(core::SaveUsersFile());
            ASSERT_TRUE(core::SaveSharedLastValues());
        };
        c.reset = [] {
            core::LoadUsersFile();
            core::LoadSharedLastValues();
        };
        c.run = [this](const auto& faulted) {
            core::SetLoginDialogFunction([](std::string& name, std::string& password) {
                name = "AMMINISTRATORE";
                password = "RTOL PAV";
                return true;
            });
            core::SetDatiPasswordTestDriver([this, &faulted](core::TFormDatiPassword& w) {
                core::SetGridCell(w.StringGrid1, 1, core::TFormDatiPassword::ColName, "LUCIA");
                w.RadioAccessoControllato->setChecked(true);
                faulted([&w] { w.BitBtnOk->click(); });
                stayedOpen = w.result() != QDialog::Accepted;
                if (stayedOpen) {
                    shown = core::GridCell(w.StringGrid1, 1, core::TFormDatiPassword::ColName) +
                            (w.RadioAccessoControllato->isChecked() ? " controllato" : " libero");
                    w.BitBtnAnnulla->click();
                }
                return w.result();
            });
            core::EditAccessControl();
            core::SetLoginDialogFunction(core::ShowLoginWindow);  // the program's own, as wired
        };
        c.disk = [this] {
            return std::map<std::string, std::string>{
                {"utenti", ReadFile(core::UsersFilePath().substr(Base().size()))},
                {"ultimi valori comuni", ReadFile(core::SharedLastValuesFilePath().substr(Base().size()))}};
        };
        // The users and the switch in use are those the files hold; a window that could not save kept what
        // was typed.
        c.agree = [this] {
            const std::string user = core::UserNames[1];
            const bool active = core::AccessControlActive;
            core::LoadUsersFile();
            core::LoadSharedLastValues();
            EXPECT_EQ(core::UserNames[1], user);
            EXPECT_EQ(core::AccessControlActive, active);
            if (stayedOpen) {
                EXPECT_EQ(shown, "LUCIA controllato");
            }
        };
        c.nextStart = [] { core::FinishInterruptedSettingsSave(); };
    } else if (name == "StampaPdf") {
        // "-> PDF" of two invoices into the exchange folder: each PDF, and each invoice marked as put in one.
        c.prepare = [this] {
            AddBuyer();
            SetUpInvoice(1, 1);
            ASSERT_TRUE(SaveDocument(true));
            SetUpInvoice(2, 2);
            ASSERT_TRUE(SaveDocument(true));
        };
        c.reset = [] {};
        c.run = [](const auto& faulted) {
            printing::SetFattStTestDriver([&faulted](printing::TFormFattSt& w) {
                w.RadioButton4->setChecked(true);
                w.SpinEdit1->setValue(1);
                w.SpinEdit2->setValue(2);
                faulted([&w] { w.BitBtn_Pdf->click(); });
                return int(QDialog::Rejected);
            });
            printing::OpenDocumentPrintFromMenu(1, 1);
        };
        // Each invoice is marked by a save of its own. A PDF names the moment it was made: only whether each
        // is there whole is compared.
        c.disk = [this] {
            std::map<std::string, std::string> parts;
            std::istringstream invoices(InvoicesOnDisk()["fatture"]);
            for (std::string line; std::getline(invoices, line);) parts[line.substr(0, line.find(" a "))] = line;
            for (const auto& [path, bytes] : FilesBelow(
                     core::AddTrailingBackslash(core::ResolveFolderOrData(core::ExchangeFolder)).substr(Base().size())))
                if (path.size() > 4 && path.compare(path.size() - 4, 4, ".pdf") == 0)
                    parts[path] =
                        bytes.rfind("%PDF", 0) == 0 && bytes.find("%%EOF") != std::string::npos ? "intero" : "rotto";
            return parts;
        };
        c.whole = false;
    } else if (name == "Lettera" || name == "Modello") {
        const bool model = name == "Modello";
        const std::string file = model ? "Sollecito.mlc" : "lettera.rtf";
        c.prepare = [this, file] {
            core::RtfDocument doc;
            core::RtfBlock block;
            core::RtfRun run;
            run.text = "Testo di prima";
            block.paragraph.runs.push_back(run);
            doc.blocks.push_back(block);
            ASSERT_TRUE(core::SaveRtfFile(Base() + file, doc));
        };
        c.reset = [] {};
        c.run = [this, file, model](const auto& faulted) {
            // A letter opened to write is merged and has no name of its own: "Salva" asks one, and the user
            // gives the letter's name again and confirms its replacement.
            // (asked again, the user cancels: a refused name never loops)
            core::SetFileDialogHook([this, file, asked = 0](bool, const std::string&, const std::string&,
                                                            const std::string&) mutable {
                return ++asked == 1 ? Base() + file : std::string();
            });
            admin::SetEditorTestDriver([&faulted, this](admin::TEditorMainForm& w) {
                w.Editor->setPlainText("Testo nuovo");
                w.Editor->document()->setModified(true);
                messages.answers = {core::AnswerYes};
                faulted([&w] { w.FileSaveItem->trigger(); });
                modified = w.Editor->document()->isModified();
                shown = platform::FromQt(w.Editor->toPlainText());
                // Closed without saving what was typed.
                messages.answers = {core::AnswerNo};
                return int(QDialog::Rejected);
            });
            admin::OpenLetterEditor(Base() + file, false, model, false);
        };
        c.disk = [this, file] {
            core::RtfDocument doc;
            std::string text = core::LoadRtfFile(Base() + file, doc) ? doc.PlainText() : "?";
            return std::map<std::string, std::string>{{"lettera", text}};
        };
        // The letter is "saved" (a close asks nothing) only when the file holds it. A save told failed
        // keeps the text to save again, even when the file took its place before its folder's sync failed.
        c.agree = [this, file] {
            core::RtfDocument doc;
            ASSERT_TRUE(core::LoadRtfFile(Base() + file, doc));
            if (!modified) {
                EXPECT_EQ(doc.PlainText(), shown);
            } else {
                EXPECT_EQ(shown, "Testo nuovo");
            }
        };
        c.reads = {file};
    } else if (name == "Allegato") {
        c.prepare = [this] {
            WriteFile("contratto.pdf", "%PDF-1.4 contratto");
            SetUpInvoice(1, 1);
        };
        c.reset = [] {};
        c.run = [this](const auto& faulted) {
            core::SetFileDialogHook([this](bool, const std::string&, const std::string&, const std::string&) {
                return Base() + "contratto.pdf";
            });
            faulted([this] {
                std::string picked;
                bool copied = false;
                shown = einvoice::ChooseAttachmentFile(einvoice::EInvoiceForm, "File da allegare", "",
                                                       core::EInvoiceFolder, true, "", "*", 0, picked, copied);
                modified = copied;
            });
        };
        c.disk = [this] { return FilesBelow(YearFolder().substr(Base().size())); };
        // (the year folder holds nothing of the attachment before the command)
        c.whole = false;
        // The grid names a copy only when the year folder holds it whole.
        c.agree = [this] {
            if (modified) {
                EXPECT_EQ(ReadFile(YearRelative(shown)), "%PDF-1.4 contratto") << shown;
            } else {
                EXPECT_EQ(shown, "");
            }
        };
        c.reads = {"contratto.pdf"};
    }
    return c;
}

const char* const kCommands[] = {"FatturaNuova",  "FatturaEsistente",    "SoloTestata", "ClienteNuovo",
                                 "ClienteModificato", "ClienteCancellato", "Struttura",   "CreaDocXml",
                                 "IndiceConservazione", "Salvataggio",    "Ripristino",  "DatiAzienda",
                                 "Lettera",       "Modello",             "Allegato",    "Impostazioni",
                                 "StampaPdf",     "ParametriFatture",    "TabellaIva",  "ParametriArchivio",
                                 "ModelloStampa", "ControlloAccessi", "AttivaCampi", "Categorie"};
// The windows that save settings or tables, run again on a disk of each free size.
const char* const kSettingsWindows[] = {"DatiAzienda",       "Impostazioni",  "ParametriFatture",
                                        "TabellaIva",        "ParametriArchivio", "ModelloStampa",
                                        "ControlloAccessi",  "AttivaCampi",   "Categorie"};

}  // namespace

// Each write and each sync of the command failing in turn, as on a full disk.
TEST_P(FailingCommandsTest, EachWriteAndSyncFailingInTurnIsToldOnceAndLeavesTheOldStateOrTheNew) {
    Command c = Make(GetParam());
    const Tree before = Prepare(c);
    const std::map<std::string, std::string> oldDisk = c.disk();

    // The command as it runs on a sound disk: its steps counted, its result the new state.
    int steps = 0;
    const auto counting = [&steps](const std::function<void()>& action) {
        platform::SetFileFaultHook([&steps](const FileFaultPoint& p) {
            if (!LayoutFile(p.path)) ++steps;
            return FileFault::None;
        });
        action();
        platform::SetFileFaultHook({});
    };
    c.run(counting);
    ASSERT_EQ(Told(c.success), std::vector<std::string>{});
    if (!c.success.empty()) {
        ASSERT_TRUE(SawSuccess(c.success));
    }
    const std::map<std::string, std::string> newDisk = c.disk();
    ASSERT_NE(newDisk, oldDisk);
    ASSERT_GT(steps, 0);
    if (c.agree) c.agree();

    int failed = 0;
    for (int failing = 1; failing <= steps; ++failing) {
        SCOPED_TRACE(GetParam() + ": step " + std::to_string(failing) + " of " + std::to_string(steps) + " failing");
        PutTreeBack(Base(), before);
        c.reset();
        messages.Clear();
        int seen = 0;
        std::string failedPath;
        const auto failingAt = [&](const std::function<void()>& action) {
            platform::SetFileFaultHook([&](const FileFaultPoint& p) {
                if (LayoutFile(p.path) || ++seen != failing) return FileFault::None;
                failedPath = p.path;
                return FileFault::NoSpace;
            });
            action();
            platform::SetFileFaultHook({});
        };
        c.run(failingAt);
        const std::vector<std::string> told = Told(c.success);
        if (told.empty()) {
            // Nothing told: the command mended what failed (a safety copy made again), and its result is whole.
            EXPECT_TRUE(c.success.empty() || SawSuccess(c.success));
            EXPECT_EQ(c.disk(), newDisk);
        } else {
            ++failed;
            // Told once, naming a file and the cause; never a success besides.
            EXPECT_EQ(told.size(), 1u) << told.front() << " / " << told.back();
            EXPECT_NE(told.front().find(Base()), std::string::npos) << told.front();
            EXPECT_NE(told.front().find("disco pieno"), std::string::npos) << told.front() << " (" << failedPath << ")";
            EXPECT_FALSE(SawSuccess(c.success));
            if (c.nextStart) c.nextStart();
            const std::map<std::string, std::string> now = c.disk();
            if (c.whole) {
                const auto text = [](const std::map<std::string, std::string>& parts) {
                    std::string all;
                    for (const auto& [part, bytes] : parts) all += part + ": " + bytes.substr(0, 400) + "\n";
                    return all;
                };
                EXPECT_TRUE(now == oldDisk || now == newDisk)
                    << "now:\n" << text(now) << "before:\n" << text(oldDisk) << "after:\n" << text(newDisk)
                    << "told: " << told.front() << " (" << failedPath << ")";
            } else {
                for (const auto& [part, bytes] : now)
                    EXPECT_TRUE((oldDisk.count(part) && oldDisk.at(part) == bytes) ||
                                (newDisk.count(part) && newDisk.at(part) == bytes))
                        << part;
            }
        }
        if (c.agree) c.agree();
        // A command whose result is whole on disk is done (what failed after it was told): not repeated.
        if (told.empty() || c.disk() == newDisk) continue;
        // Tried again on a sound disk: done, once.
        messages.Clear();
        c.run([](const std::function<void()>& action) { action(); });
        EXPECT_EQ(Told(c.success), std::vector<std::string>{});
        if (!c.success.empty()) {
            EXPECT_TRUE(SawSuccess(c.success));
        }
        EXPECT_EQ(c.disk(), newDisk);
        if (c.agree) c.agree();
    }
    EXPECT_GT(failed, 0);
    std::printf("[ figures  ] %s: %d steps, %d failures told\n", GetParam().c_str(), steps, failed);
}

// Each file the command reads replaced by a pipe, a folder, a device and a file the user may not read: told
// for what it is, no success, and nothing waits for the pipe's other end.
TEST_P(FailingCommandsTest, EachFileReadThatIsNoReadableFileIsToldForItsCause) {
    Command c = Make(GetParam());
    c.prepare();
    messages.Clear();
    const Tree before = ReadTree(Base());
    const auto plain = [](const std::function<void()>& action) { action(); };
    for (const std::string& relative : c.reads) {
        for (const Standing standing : c.standings) {
            SCOPED_TRACE(GetParam() + ": " + relative + " " + StandingName(standing));
            PutTreeBack(Base(), before);
            c.reset();
            messages.Clear();
            const std::string path = Base() + relative;
            ASSERT_TRUE(QFileInfo::exists(QString::fromStdString(path)));
            if (standing != Standing::Unreadable) {
                ASSERT_TRUE(QFile::remove(QString::fromStdString(path)));
            }
            switch (standing) {
            case Standing::Pipe: ASSERT_TRUE(testing_support::MakePipe(path)); break;
            case Standing::Folder: ASSERT_TRUE(QDir().mkpath(QString::fromStdString(path))); break;
            case Standing::Device: ASSERT_EQ(::symlink("/dev/zero", path.c_str()), 0); break;
            case Standing::Unreadable:
                platform::SetFileFaultHook(
                    [path](const FileFaultPoint& p) {
                        return p.step == platform::FileStep::Open && p.path == path ? FileFault::Denied : FileFault::None;
                    },
                    platform::FaultSteps::WritesAndOpens);
                break;
            }
            bool hung = false;
            {
                PipeWatch watch(path);
                c.run(plain);
                hung = watch.Hung();
            }
            platform::SetFileFaultHook({});
            EXPECT_FALSE(hung);
            EXPECT_FALSE(SawSuccess(c.success));
            bool named = false;
            for (const std::string& text : Told(c.success))
                named = named || (text.find(path) != std::string::npos && text.find(StandingCause(standing)) != std::string::npos);
            EXPECT_TRUE(named) << (Told(c.success).empty() ? "nothing told" : Told(c.success).front());
            if (c.keepsWhatStands && standing != Standing::Unreadable) {
                EXPECT_FALSE(QFileInfo(QString::fromStdString(path)).isFile());
            }
        }
    }
    PutTreeBack(Base(), before);
}

// The windows that save settings or tables, on a disk with each free size from none to what they write (in
// blocks of 4 KiB): a failure is told once, naming the data file (never a safety copy nor the save's own note)
// and "disco pieno"; the disk holds all the old files or all the new ones, after the next start too; what the
// program holds agrees with it; and nothing of the save is left behind.
class FailingCommandsFreeSizeTest : public FailingCommandsTest {};

TEST_P(FailingCommandsFreeSizeTest, AtEachFreeSizeTheDiskHoldsAllOldOrAllNew) {
    Command c = Make(GetParam());
    const Tree before = Prepare(c);
    const std::map<std::string, std::string> oldDisk = c.disk();
    long long blocks = 0;
    c.run([&blocks](const std::function<void()>& action) {
        platform::SetFileFaultHook(testing_support::DiskWithRoomHook(1LL << 40, &blocks));
        action();
        platform::SetFileFaultHook({});
    });
    ASSERT_EQ(Told(c.success), std::vector<std::string>{});
    const std::map<std::string, std::string> newDisk = c.disk();
    ASSERT_NE(newDisk, oldDisk);
    ASSERT_GT(blocks, 0);
    int failed = 0;
    for (long long room = 0; room <= blocks; ++room) {
        SCOPED_TRACE(GetParam() + ": " + std::to_string(room * 4096) + " bytes free");
        PutTreeBack(Base(), before);
        c.reset();
        messages.Clear();
        c.run([room](const std::function<void()>& action) {
            platform::SetFileFaultHook(testing_support::DiskWithRoomHook(room * 4096));
            action();
            platform::SetFileFaultHook({});
        });
        const std::vector<std::string> told = Told(c.success);
        const std::map<std::string, std::string> now = c.disk();
        EXPECT_TRUE(now == oldDisk || now == newDisk);
        if (told.empty()) {
            EXPECT_EQ(now, newDisk);
        } else {
            ++failed;
            EXPECT_EQ(told.size(), 1u) << told.front() << " / " << told.back();
            const std::string& text = told.front();
            EXPECT_NE(text.find(Base()), std::string::npos) << text;
            EXPECT_NE(text.find("disco pieno"), std::string::npos) << text;
            for (const char* copy : {".Old", ".Sv", "~"}) EXPECT_EQ(text.find(copy), std::string::npos) << text;
        }
        if (c.agree) c.agree();
        for (const auto& [path, bytes] : ReadTree(Base()))
            EXPECT_TRUE(path.back() != '~' || before.count(path)) << path << " left behind";
        // Started again: the same state, and the program reads it.
        if (c.nextStart) c.nextStart();
        EXPECT_EQ(c.disk(), now);
        if (c.agree) c.agree();
        if (room == blocks) {
            EXPECT_TRUE(told.empty()) << told.front();
        }
    }
    EXPECT_GT(failed, 0);
    std::printf("[ figures  ] %s: %lld blocks, %d sizes refused\n", GetParam().c_str(), blocks, failed);
}

// "Parametri Fatture" opened on a new installation whose disk is full: the reading of its parameters completes
// the print modules' names in memory and writes nothing, so Annulla leaves every file and folder as it was (bytes,
// size, time, inode); OK tells its one failure, naming the file and "disco pieno", and leaves them as they were
// too. On a disk with room, OK writes the names the window was opened with.
TEST_F(FailingCommandsFreeSizeTest, ParametriFattureOnAFullDiskWritesOnlyAtItsOk) {
    documents::CurrentDocumentType = 1;
    documents::SetCurrentSeries(0);
    const std::string params = documents::GetDocParamsPath(1);
    ASSERT_FALSE(QFileInfo::exists(QString::fromStdString(params))) << "a new installation has none yet";
    std::string moduleOpened;
    const auto open = [&](bool ok, long long room) {
        messages.Clear();
        stayedOpen = false;
        documents::SetSysFatTestDriver([&](documents::TFormSysFat& w) {
            moduleOpened = documents::PrintModelFile2;
            if (ok) w.BitBtn_OK->click();
            stayedOpen = ok && (w.isVisible() || w.result() != QDialog::Accepted);
            if (!ok || stayedOpen) w.BitBtn_Annulla->click();
            return w.result();
        });
        platform::SetFileFaultHook(testing_support::DiskWithRoomHook(room));
        const bool saved = documents::EditDocumentParams(1);
        platform::SetFileFaultHook({});
        return saved;
    };
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Annulla");
        const Tree before = Stamped();
        EXPECT_FALSE(open(ok, 0));
        const std::vector<std::string> told = Told("");
        if (ok) {
            ASSERT_EQ(told.size(), 1u) << told.front() << " / " << told.back();
            EXPECT_NE(told.front().find(params), std::string::npos) << told.front();
            EXPECT_NE(told.front().find("disco pieno"), std::string::npos) << told.front();
            EXPECT_TRUE(stayedOpen);
        } else {
            EXPECT_EQ(told, std::vector<std::string>{});
        }
        // The save OK tried made its temporaries and took them away: only the folders' own times may tell it.
        EXPECT_EQ(ChangedSince(before, ok), std::vector<std::string>{});
    }
    ASSERT_NE(moduleOpened, "-") << "the names completed in memory";
    EXPECT_TRUE(open(true, 1LL << 40));
    std::vector<std::string> lines;
    ASSERT_TRUE(platform::ReadTextLines(params, lines));
    ASSERT_GE(lines.size(), 156u);
    EXPECT_EQ(lines[155], moduleOpened);  // the second print module's name
}

// The print window's page of the print modules, shown on a new installation whose disk is full: the modules'
// names it completes are for the window, and nothing is written or told.
TEST_F(FailingCommandsFreeSizeTest, ThePrintWindowsModelPageOnAFullDiskWritesNothing) {
    documents::CurrentDocumentType = 1;
    documents::SetCurrentSeries(0);
    const Tree before = Stamped();
    messages.Clear();
    bool shownPage = false;
    printing::SetFattStTestDriver([&shownPage](printing::TFormFattSt& w) {
        w.PageControl1->setCurrentIndex(1);
        shownPage = w.PageControl1->currentIndex() == 1;
        return int(QDialog::Rejected);
    });
    platform::SetFileFaultHook(testing_support::DiskWithRoomHook(0));
    printing::OpenDocumentPrintFromMenu(1, 1);
    platform::SetFileFaultHook({});
    EXPECT_TRUE(shownPage);
    EXPECT_EQ(Told(""), std::vector<std::string>{});
    EXPECT_EQ(ChangedSince(before, false), std::vector<std::string>{});
}

// "Crea doc. Xml" on a disk of each free size: the message tells what the "Errori" page tells, the file that
// could not be written before the year folder's style sheets that could not be copied, and never that a file
// is incomplete when none was built.
TEST_F(FailingCommandsFreeSizeTest, CreaDocXmlTellsWhatItsErrorPageTells) {
    Command c = Make("CreaDocXml");
    c.prepare();
    const Tree before = ReadTree(Base());
    long long blocks = 0;
    c.reset();
    c.run([&blocks](const std::function<void()>& action) {
        platform::SetFileFaultHook(testing_support::DiskWithRoomHook(1LL << 40, &blocks));
        action();
        platform::SetFileFaultHook({});
    });
    ASSERT_GT(blocks, 0);
    int failed = 0;
    for (long long room = 0; room <= blocks; ++room) {
        SCOPED_TRACE(std::to_string(room * 4096) + " bytes free");
        PutTreeBack(Base(), before);
        c.reset();
        messages.Clear();
        shown.clear();
        c.run([room](const std::function<void()>& action) {
            platform::SetFileFaultHook(testing_support::DiskWithRoomHook(room * 4096));
            action();
            platform::SetFileFaultHook({});
        });
        const std::vector<std::string> told = Told(c.success);
        if (told.empty()) continue;
        ++failed;
        ASSERT_EQ(told.size(), 1u);
        const std::string& box = told.front();
        EXPECT_EQ(box.find("non \xE8 completa"), std::string::npos) << box;
        // The cause the box gives ("Scrittura non riuscita sul file ...: disco pieno") stands on the page.
        const size_t cause = box.find("Scrittura non riuscita sul file ");
        ASSERT_NE(cause, std::string::npos) << box;
        const std::string named = box.substr(cause, box.find("disco pieno", cause) - cause);
        EXPECT_NE(shown.find(named), std::string::npos) << box << "\n" << shown;
        EXPECT_EQ(box.find("~"), std::string::npos) << box;
    }
    EXPECT_GT(failed, 0);
    PutTreeBack(Base(), before);
}

INSTANTIATE_TEST_SUITE_P(SettingsWindows, FailingCommandsFreeSizeTest,
                         ::testing::ValuesIn(std::vector<std::string>(std::begin(kSettingsWindows),
                                                                      std::end(kSettingsWindows))),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

INSTANTIATE_TEST_SUITE_P(Commands, FailingCommandsTest, ::testing::ValuesIn(std::vector<std::string>(
                                                            std::begin(kCommands), std::end(kCommands))),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });
