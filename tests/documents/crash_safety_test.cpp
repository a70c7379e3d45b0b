// Saving under crashes and failing writes: a process that saves clients and invoices in a loop is
// killed (SIGKILL) again and again, at a chosen write or at a random moment; and a fixed series of saves
// is run with each write of the file layer failing in turn. After each, every client and invoice whose
// save had answered success loads as saved, the mirror set agrees with the main set, and no internal
// number or element code is given twice.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "archives/archive_load.h"
#include "archives/element_editor.h"
#include "archives/field_values.h"
#include "archives/record_file.h"
#include "archives/structure_files.h"
#include "core/folders.h"
#include "core/dates.h"
#include "core/text_lists.h"
#include "platform/whole_file.h"
#include "document_test_support.h"
#include "documents/document_store.h"
#include "platform/file_result.h"
#include "support/fault_hooks.h"

using namespace documents;

namespace {

constexpr int kFieldLength = 40;

// An invoice as the test writes it: a name, and that many lines named after it.
struct Invoice {
    std::string name;
    int lines = 0;
    bool operator==(const Invoice& o) const { return name == o.name && lines == o.lines; }
    bool operator<(const Invoice& o) const { return name < o.name || (name == o.name && lines < o.lines); }
};

std::string Describe(const Invoice& i) { return i.name + "/" + std::to_string(i.lines); }

// What has been saved so far, from the reports of the process that saved it. A save that was under way
// when the process died may have landed or not: both versions are allowed until the disk says which.
struct Ledger {
    std::map<int, std::set<std::string>> clients;  // code -> allowed texts
    std::map<int, std::set<Invoice>> invoices;     // internal number -> allowed versions
    int clientsAdded = 0, clientsChanged = 0, rewrites = 0, invoicesAdded = 0, invoicesChanged = 0;
    std::vector<std::string> faults;               // what was found wrong
};

class CrashSafetyTest : public DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        core::TodayYear = 2018;  // the integrity check then walks only the current series
        archives::TINF_CAMPI fields;
        archives::ClearFieldDefinitions(fields);
        fields[1].NomeCampo = "Nome";
        fields[1].InizioCampo = 1;
        fields[1].LunghCampo = kFieldLength;
        ASSERT_TRUE(platform::MakeFolder(core::ResolveFolder(core::ArchivesFolder)));
        ASSERT_TRUE(archives::SaveArchiveStructure("CLIENTI", 1, archives::GetRecordSizeClass(kFieldLength), 1, fields));
        ASSERT_TRUE(platform::SaveWholeFile(core::BuildPath(core::ArchivesFolder, "CLIENTI.A1R"), {}));
        clients.TipoArc7 = archives::AClienti7;
        ASSERT_TRUE(archives::LoadArchive(clients, "CLIENTI", false, true));
    }
    void TearDown() override {
        platform::SetFileFaultHook({});
        DocumentTest::TearDown();
    }

    // ---- the saves, as the program makes them

    archives::PuntElem AddClient(const std::string& name) {
        return archives::InsertNewElement(clients, name, "Inserisci");
    }
    // Every other change as the editor saves on several workstations: only over the record it showed.
    bool ChangeClient(archives::PuntElem e, const std::string& name) {
        if (m_changes++ % 2 == 1) return archives::UpdateElement(clients, e, name);
        return archives::UpdateElementIfUnchanged(clients, e, e->STR_ELEM.s, name) == archives::ElementUpdate::Written;
    }
    int m_changes = 0;
    bool RewriteClients() {
        // In a new order, as a sort would.
        std::vector<archives::PuntElem> nodes;
        for (archives::PuntElem e = clients.PE; e; e = e->Psucc) nodes.insert(nodes.begin(), e);
        for (size_t i = 0; i < nodes.size(); ++i) {
            nodes[i]->Pprec = i ? nodes[i - 1] : nullptr;
            nodes[i]->Psucc = i + 1 < nodes.size() ? nodes[i + 1] : nullptr;
        }
        clients.PE = nodes.empty() ? nullptr : nodes.front();
        return archives::SaveArchive(clients);
    }
    void FillInvoice(const Invoice& invoice, int party) {
        CurrentDocumentHeader.REC.DestFattNom1 = invoice.name;
        CurrentDocumentHeader.REC.NOMECLIFATT = party;
        CurrentDocumentKey.PartyCode = CurrentRecipientCode = party;
        FreeDocumentLines();
        for (int i = 1; i <= invoice.lines; ++i) {
            Rec_DettFatt2v line;
            line.DSCR = invoice.name + "#" + std::to_string(i);
            line.QTA1 = i;
            AppendNewDocumentLine(line);
        }
    }
    // A new invoice numbered as the editing session numbers it; its number, or 0 when the save failed.
    int AddInvoice(const Invoice& invoice, int party) {
        NextDocumentId();
        StartNewDocument(CurrentDocumentNumber, party);
        FillInvoice(invoice, party);
        if (!SaveDocument(true)) return 0;
        UpdateDocumentIdCounter();
        return CurrentDocumentNumber;
    }
    bool ChangeInvoice(int number, const Invoice& invoice) {
        CurrentDocumentNumber = number;
        if (!LoadDocument()) return false;
        FillInvoice(invoice, CurrentDocumentKey.PartyCode);
        return SaveDocument(false);
    }

    // ---- what is on disk

    struct Stored {
        bool live = false;
        Invoice invoice;
        bool sound = false;
        bool operator==(const Stored& o) const { return live == o.live && invoice == o.invoice && sound == o.sound; }
    };
    static Stored ReadSet(int number, bool mirror) {
        const StoredView view = ReadFromOneSet(number, mirror);
        Stored s;
        s.live = view.live;
        s.invoice = Invoice{view.name, int(view.lines.size())};
        s.sound = view.error.empty();
        for (size_t i = 0; i < view.lines.size(); ++i)
            if (view.lines[i] != view.name + "#" + std::to_string(i + 1)) s.sound = false;
        return s;
    }

    // Checks the disk against the ledger and narrows each allowed set to what was found. Every invoice
    // but the one whose save was under way (`underWay`, 0 for none) has the same content in both sets
    // as found; then the program's own repairs run, as at the next start (the archive load and the
    // integrity check), and every invoice loads as saved from both sets.
    void Verify(Ledger& ledger, const std::string& when, int underWay = 0) {
        for (const auto& [number, allowed] : ledger.invoices) {
            if (number == underWay) continue;
            const Stored main = ReadSet(number, false);
            if (!(ReadSet(number, true) == main))
                ledger.faults.push_back(when + ": invoice " + std::to_string(number) +
                                        " differs in the mirror after a save that answered success");
        }
        core::ResetMessages();
        if (!archives::LoadArchive(clients, "CLIENTI", false, true)) {
            ledger.faults.push_back(when + ": the clients archive does not load");
            return;
        }
        std::map<int, std::string> onFile;
        for (archives::PuntElem e = clients.PE; e; e = e->Psucc)
            if (!onFile.emplace(e->CodiceInt, core::TrimBlanks(e->STR_ELEM.s)).second)
                ledger.faults.push_back(when + ": client code " + std::to_string(e->CodiceInt) + " twice");
        for (auto& [code, allowed] : ledger.clients) {
            const auto it = onFile.find(code);
            if (it == onFile.end() || !allowed.count(it->second)) {
                ledger.faults.push_back(when + ": client " + std::to_string(code) + " lost or wrong");
                continue;
            }
            allowed = {it->second};
        }
        int headerErrors = IntegrityHeaderErrors, lineErrors = IntegrityLineErrors;
        bool errorFound = false;
        EXPECT_TRUE(CheckDocumentArchives(1, 2018, 2018, errorFound));
        CurrentDocumentYear = 2018;
        SetCurrentSeries(0);
        if (IntegrityHeaderErrors != headerErrors || IntegrityLineErrors != lineErrors)
            ledger.faults.push_back(when + ": the integrity check found a broken document");
        for (auto& [number, allowed] : ledger.invoices) {
            const Stored main = ReadSet(number, false);
            const Stored mirror = ReadSet(number, true);
            if (!main.live || !main.sound || !allowed.count(main.invoice)) {
                ledger.faults.push_back(when + ": invoice " + std::to_string(number) + " lost or wrong (" +
                                        Describe(main.invoice) + ")");
                continue;
            }
            if (!(mirror == main))
                ledger.faults.push_back(when + ": invoice " + std::to_string(number) + " differs in the mirror (" +
                                        Describe(mirror.invoice) + ")");
            allowed = {main.invoice};
        }
    }
};

// ---- the process that saves in a loop and reports each save that answered success

// Report lines: "b..." before a save, then one of "C code text", "U code text", "S", "D number name
// lines", "R number name lines" once it answered success.
void Report(int out, const std::string& line) {
    const std::string text = line + "\n";
    if (write(out, text.data(), text.size()) != ssize_t(text.size())) _exit(3);
}

// Applies one report line to the ledger; the line before it said what was under way.
void Apply(Ledger& ledger, const std::string& line, std::string& underWay) {
    std::istringstream in(line);
    std::string kind;
    in >> kind;
    if (kind[0] == 'b') {
        underWay = line;
        // A change under way may land or not; a client the ledger does not know (added by a save that
        // never answered) is not followed.
        if (kind == "bU") {
            int code = 0;
            std::string text;
            in >> code >> text;
            if (ledger.clients.count(code)) ledger.clients[code].insert(text);
        } else if (kind == "bR") {
            int number = 0;
            Invoice i;
            in >> number >> i.name >> i.lines;
            if (ledger.invoices.count(number)) ledger.invoices[number].insert(i);
        }
        return;
    }
    underWay.clear();
    if (kind == "C" || kind == "U") {
        int code = 0;
        std::string text;
        in >> code >> text;
        if (kind == "C" && ledger.clients.count(code)) ledger.faults.push_back("client code " + std::to_string(code) + " given twice");
        ledger.clients[code] = {text};
        ++(kind == "C" ? ledger.clientsAdded : ledger.clientsChanged);
    } else if (kind == "S") {
        ++ledger.rewrites;
    } else if (kind == "D" || kind == "R") {
        int number = 0;
        Invoice i;
        in >> number >> i.name >> i.lines;
        if (kind == "D" && ledger.invoices.count(number))
            ledger.faults.push_back("invoice number " + std::to_string(number) + " given twice");
        ledger.invoices[number] = {i};
        ++(kind == "D" ? ledger.invoicesAdded : ledger.invoicesChanged);
    }
}

}  // namespace

TEST_F(CrashSafetyTest, AProcessKilledAtRandomWhileSavingLosesNothing) {
    constexpr int kKills = 150;
    Ledger ledger;
    std::mt19937 random(2024);
    int killedAtWrite = 0, killedTorn = 0, killedFromOutside = 0;
    for (int round = 0; round < kKills && ledger.faults.empty(); ++round) {
        int reports[2];
        ASSERT_EQ(pipe(reports), 0);
        // Either the process kills itself at a chosen step of the write path (before it, or after half
        // of a write's bytes), or it is killed from outside after a random number of saves.
        const int mode = int(random() % 3);
        const int killAt = 1 + int(random() % 90);
        const int reportsBeforeKill = 1 + int(random() % 4);
        const unsigned seed = unsigned(random());
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(reports[0]);
            const int out = reports[1];
            if (mode < 2) {
                const bool tear = mode == 1;
                platform::SetFileFaultHook(testing_support::KillingFaultHook(killAt, tear));
            }
            std::mt19937 mine(seed);
            if (!archives::LoadArchive(clients, "CLIENTI", false, false)) _exit(2);
            std::vector<int> invoices;
            for (const auto& [number, unused] : ledger.invoices) invoices.push_back(number);
            for (int n = 0;; ++n) {
                const std::string tag = std::to_string(round) + "_" + std::to_string(n);
                switch (mine() % 6) {
                case 0:
                case 1: {
                    Report(out, "bC");
                    if (archives::PuntElem e = AddClient("K" + tag)) Report(out, "C " + std::to_string(e->CodiceInt) + " K" + tag);
                    break;
                }
                case 2: {
                    if (!clients.PE) break;
                    archives::PuntElem e = clients.PE;
                    for (unsigned skip = mine() % 8; skip && e->Psucc; --skip) e = e->Psucc;
                    const std::string code = std::to_string(e->CodiceInt);
                    Report(out, "bU " + code + " U" + tag);
                    if (ChangeClient(e, "U" + tag)) Report(out, "U " + code + " U" + tag);
                    break;
                }
                case 3:
                    Report(out, "bS");
                    if (RewriteClients()) Report(out, "S");
                    break;
                case 4: {
                    const Invoice invoice{"F" + tag, 1 + int(mine() % 4)};
                    Report(out, "bD");
                    if (const int number = AddInvoice(invoice, 7)) {
                        invoices.push_back(number);
                        Report(out, "D " + std::to_string(number) + " " + invoice.name + " " + std::to_string(invoice.lines));
                    }
                    break;
                }
                case 5: {
                    if (invoices.empty()) break;
                    const int number = invoices[mine() % invoices.size()];
                    const Invoice invoice{"R" + tag, 1 + int(mine() % 4)};
                    const std::string what = std::to_string(number) + " " + invoice.name + " " + std::to_string(invoice.lines);
                    Report(out, "bR " + what);
                    if (ChangeInvoice(number, invoice)) Report(out, "R " + what);
                    break;
                }
                }
            }
        }
        close(reports[1]);
        FILE* in = fdopen(reports[0], "r");
        ASSERT_NE(in, nullptr);
        std::string underWay;
        int successes = 0;
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, in)) {
            std::string line(buffer);
            if (!line.empty() && line.back() == '\n') line.pop_back();
            Apply(ledger, line, underWay);
            if (line[0] != 'b' && ++successes == reportsBeforeKill && mode == 2) kill(child, SIGKILL);
        }
        std::fclose(in);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "round " << round << " status " << status;
        (mode == 0 ? killedAtWrite : mode == 1 ? killedTorn : killedFromOutside)++;
        const int invoiceUnderWay = underWay.rfind("bR ", 0) == 0 ? std::atoi(underWay.c_str() + 3) : 0;
        Verify(ledger, "after kill " + std::to_string(round + 1) + " (" + underWay + ")", invoiceUnderWay);
    }
    for (const std::string& fault : ledger.faults) ADD_FAILURE() << fault;
    EXPECT_GT(ledger.invoicesAdded, 20);
    EXPECT_GT(ledger.clientsAdded, 20);
    std::printf("[ figures  ] kills: %d (%d at a write, %d in the middle of a write, %d from outside); saved: %d clients "
                "added, %d changed, %d archive rewrites, %d invoices added, %d changed; lost or wrong: %zu\n",
                killedAtWrite + killedTorn + killedFromOutside, killedAtWrite, killedTorn, killedFromOutside,
                ledger.clientsAdded, ledger.clientsChanged, ledger.rewrites, ledger.invoicesAdded,
                ledger.invoicesChanged, ledger.faults.size());
}

// A fixed series of saves (a client added, changed, the archive rewritten, an invoice added and one
// changed) run again and again from the same files, each time with one step of the write path failing
// (nothing written, or half of it): each save answers success with its data on disk, or failure with
// the data as they were before it, and the other saves of the series are not disturbed.
TEST_F(CrashSafetyTest, EachWriteFailingInTurnLosesNothing) {
    Ledger base;
    std::string ignored;
    for (const char* name : {"Alfa", "Beta", "Gamma"}) {
        archives::PuntElem e = AddClient(name);
        ASSERT_NE(e, nullptr);
        Apply(base, "C " + std::to_string(e->CodiceInt) + " " + name, ignored);
    }
    for (const Invoice& i : {Invoice{"Prima", 2}, Invoice{"Seconda", 3}}) {
        const int number = AddInvoice(i, 7);
        ASSERT_GT(number, 0);
        Apply(base, "D " + std::to_string(number) + " " + i.name + " " + std::to_string(i.lines), ignored);
    }
    // The files as they are now, to start every run from.
    const QDir folder(QString::fromStdString(core::ResolveFolder(core::ArchivesFolder)));
    std::map<QString, QByteArray> files;
    for (const QString& name : folder.entryList(QDir::Files)) {
        QFile f(folder.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        files[name] = f.readAll();
    }
    auto restore = [&] {
        for (const QString& name : folder.entryList(QDir::Files))
            if (!files.count(name)) QFile::remove(folder.filePath(name));
        for (const auto& [name, bytes] : files) {
            QFile f(folder.filePath(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(f.write(bytes), bytes.size());
        }
        ResetCurrentDocument();
        CurrentDocumentType = 1;
        CurrentDocumentYear = 2018;
        SetCurrentSeries(0);
        ASSERT_TRUE(archives::LoadArchive(clients, "CLIENTI", false, true));
    };
    // The series; each save that answers success is written into the ledger.
    auto series = [&](Ledger& ledger) {
        std::string unused;
        if (archives::PuntElem e = AddClient("Delta")) Apply(ledger, "C " + std::to_string(e->CodiceInt) + " Delta", unused);
        archives::PuntElem first = clients.PE;
        const int code = first->CodiceInt;
        if (ChangeClient(first, "Alfa2")) Apply(ledger, "U " + std::to_string(code) + " Alfa2", unused);
        if (RewriteClients()) Apply(ledger, "S", unused);
        const Invoice third{"Terza", 2};
        if (const int n = AddInvoice(third, 8)) Apply(ledger, "D " + std::to_string(n) + " Terza 2", unused);
        if (ChangeInvoice(1, Invoice{"Prima2", 4})) Apply(ledger, "R 1 Prima2 4", unused);
        if (ChangeInvoice(2, Invoice{"Seconda2", 1})) Apply(ledger, "R 2 Seconda2 1", unused);
    };

    int steps = 0;
    restore();
    platform::SetFileFaultHook([&steps](const platform::FileFaultPoint&) {
        ++steps;
        return platform::FileFault::None;
    });
    Ledger clean = base;
    series(clean);
    platform::SetFileFaultHook({});
    ASSERT_EQ(clean.invoicesChanged, 2);
    ASSERT_GT(steps, 20);

    int runs = 0, failedSaves = 0;
    std::vector<std::string> faults;
    for (int failing = 1; failing <= steps; ++failing) {
        for (platform::FileFault fault : {platform::FileFault::Fail, platform::FileFault::Torn}) {
            restore();
            Ledger ledger = base;
            int seen = 0;
            platform::SetFileFaultHook([&seen, failing, fault](const platform::FileFaultPoint&) {
                return ++seen == failing ? fault : platform::FileFault::None;
            });
            series(ledger);
            platform::SetFileFaultHook({});
            ++runs;
            failedSaves += (clean.clientsAdded + clean.clientsChanged + clean.rewrites + clean.invoicesAdded +
                            clean.invoicesChanged) -
                           (ledger.clientsAdded + ledger.clientsChanged + ledger.rewrites + ledger.invoicesAdded +
                            ledger.invoicesChanged);
            Verify(ledger, "write " + std::to_string(failing) + (fault == platform::FileFault::Torn ? " torn" : " failed"));
            faults.insert(faults.end(), ledger.faults.begin(), ledger.faults.end());
        }
    }
    for (const std::string& f : faults) ADD_FAILURE() << f;
    EXPECT_GT(failedSaves, steps / 2);
    std::printf("[ figures  ] failing writes: %d steps in the series, %d runs, %d saves answered failure; lost or "
                "wrong: %zu\n", steps, runs, failedSaves, faults.size());
}
