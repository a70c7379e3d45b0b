// Whole-archive rewrites that never lose an element: the new file replaces the old one only when
// complete, the old one is kept as a safety copy (the oldest replaced first), an archive left
// incomplete by an interrupted save is repaired at load, and a rewrite keeps what other workstations
// added, changed or deleted meanwhile.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <csignal>
#include <map>
#include <random>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

#include "archive_fixture.h"
#include "archives/archive_load.h"
#include "archives/field_values.h"
#include "archives/record_file.h"
#include "archives/structure_files.h"
#include "core/company_data.h"
#include "core/messages.h"
#include "core/param_files.h"
#include "core/slot_file.h"
#include "platform/file_find.h"
#include "platform/file_result.h"

using namespace archives;

using archives_test::ElementTexts;
namespace {

constexpr int kRecordSize = 33;  // size class 0


std::string Record(int code, const std::string& text, char status = RecordStatusLive) {
    std::string bytes;
    EncodeArchiveRecord(0, code, status, text, bytes);
    return bytes;
}

// Records named by their codes: "C<code>".
std::string Records(const std::vector<int>& codes, const std::set<int>& deleted = {}) {
    std::string file;
    for (int code : codes)
        file += Record(code, "C" + std::to_string(code), deleted.count(code) ? RecordStatusDeleted : RecordStatusLive);
    return file;
}

// Element texts in the file, live records only, in file order.
std::vector<std::string> LiveTexts(const std::string& bytes) {
    std::vector<std::string> out;
    for (size_t at = 0; at + kRecordSize <= bytes.size(); at += kRecordSize) {
        int code = 0;
        char status = 0;
        std::string text;
        DecodeArchiveRecord(0, bytes.data() + at, code, status, text);
        if (status != RecordStatusDeleted) out.push_back(text);
    }
    return out;
}

void Reverse(RecArchivio& a) {
    std::vector<PuntElem> nodes;
    for (PuntElem e = a.PE; e; e = e->Psucc) nodes.push_back(e);
    std::reverse(nodes.begin(), nodes.end());
    for (size_t i = 0; i < nodes.size(); ++i) {
        nodes[i]->Pprec = i ? nodes[i - 1] : nullptr;
        nodes[i]->Psucc = i + 1 < nodes.size() ? nodes[i + 1] : nullptr;
    }
    a.PE = nodes.empty() ? nullptr : nodes.front();
}

class ArchiveSaveSafetyTest : public archives_test::ArchiveFolderTest {
protected:
    void SetUp() override {
        ArchiveFolderTest::SetUp();
        AllocateArchive(ClientsArchive, AClienti7, "CLIENTI");
        archives_test::WriteSmallStructure();
    }
    void TearDown() override {
        platform::SetFileFaultHook({});
        ArchiveFolderTest::TearDown();
    }
    RecArchivio& Clients() { return *ClientsArchive; }
    std::string Folder() const { return Base() + "Dati/Archivi/"; }
    QStringList SafetyCopies() const { return QDir(QString::fromStdString(Folder())).entryList({"CLIENTI.Sr*"}); }
    void SetModified(const std::string& name, int minutesAgo) {
        QFile f(QString::fromStdString(Folder() + name));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-60 * minutesAgo), QFileDevice::FileModificationTime));
    }
};

}  // namespace

// Every step of the rewrite that touches the disk (the writes of the new file, its sync, the snapshot
// of the old one, the renames) is made to fail in turn, and torn: a save that reports a failure leaves
// the old file byte for byte, a save that reports success has written the new one, and nothing else is
// ever on disk. Only the naming of the safety copy may fail without failing the save.
TEST_F(ArchiveSaveSafetyTest, ARewriteThatFailsAtAnyStepKeepsTheOldFile) {
    WriteFile(ArchiveFile("CLIENTI.A1R"), Records({1, 2, 3, 4}, {2}));
    ASSERT_TRUE(LoadArchive(Clients(), "CLIENTI", false, true));
    int steps = 0;
    platform::SetFileFaultHook([&steps](const platform::FileFaultPoint&) {
        ++steps;
        return platform::FileFault::None;
    });
    ASSERT_TRUE(SaveArchive(Clients()));
    platform::SetFileFaultHook({});
    ASSERT_GE(steps, 4);
    const std::string inOrder = ReadFile(ArchiveFile("CLIENTI.A1R"));
    EXPECT_EQ(LiveTexts(inOrder), (std::vector<std::string>{"C1", "C3", "C4"}));
    Reverse(Clients());
    ASSERT_TRUE(SaveArchive(Clients()));
    const std::string reversed = ReadFile(ArchiveFile("CLIENTI.A1R"));

    int failed = 0;
    for (int failing = 1; failing <= steps; ++failing) {
        for (platform::FileFault fault : {platform::FileFault::Fail, platform::FileFault::Torn}) {
            SCOPED_TRACE(std::to_string(failing) + (fault == platform::FileFault::Torn ? " torn" : " failed"));
            core::ResetMessages();
            messages.Clear();
            const std::string before = ReadFile(ArchiveFile("CLIENTI.A1R"));
            Reverse(Clients());
            int seen = 0;
            bool folderSync = false;  // the failing step syncs the folder after the rename
            platform::SetFileFaultHook([&seen, &folderSync, failing, fault](const platform::FileFaultPoint& p) {
                if (++seen != failing) return platform::FileFault::None;
                folderSync = p.step == platform::FileStep::Sync && QFileInfo(QString::fromStdString(p.path)).isDir();
                return fault;
            });
            const bool saved = SaveArchive(Clients());
            platform::SetFileFaultHook({});
            const std::string after = ReadFile(ArchiveFile("CLIENTI.A1R"));
            if (saved) {
                EXPECT_NE(after, before);
                EXPECT_TRUE(after == inOrder || after == reversed);
                EXPECT_TRUE(messages.shown.empty());
            } else {
                ++failed;
                // A folder that cannot be synced leaves the new file in place, not known to be on the disk:
                // the save says so; any other failure leaves the old file byte for byte.
                if (folderSync) {
                    EXPECT_TRUE(after == before || after == inOrder || after == reversed);
                } else {
                    EXPECT_EQ(after, before);
                }
                EXPECT_TRUE(messages.Contains("Impossibile salvare l'archivio CLIENTI"));
                if (after == before) Reverse(Clients());  // back to the order on file
            }
            EXPECT_EQ(Clients().NUM_APRI, 0);
            EXPECT_EQ(LiveTexts(ReadFile(ArchiveFile("CLIENTI.A1R"))).size(), 3u);
        }
    }
    EXPECT_GE(failed, 2 * (steps - 1));
    // Nothing is left half-way: no temporary file.
    EXPECT_TRUE(QDir(QString::fromStdString(Folder())).entryList({"*.tmp~"}).isEmpty());
}

// A process killed at each step of a rewrite in turn: the archive on disk always holds every element,
// in the old order or the new one, and loads without a question.
TEST_F(ArchiveSaveSafetyTest, AProcessKilledDuringARewriteLeavesTheArchiveWhole) {
    const std::string file = Records({1, 2, 3, 4, 5});
    for (int killAt = 1; killAt <= 4; ++killAt) {
        SCOPED_TRACE(killAt);
        WriteFile(ArchiveFile("CLIENTI.A1R"), file);
        ASSERT_TRUE(LoadArchive(Clients(), "CLIENTI", false, true));
        Reverse(Clients());
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int seen = 0;
            platform::SetFileFaultHook([&seen, killAt](const platform::FileFaultPoint&) {
                if (++seen == killAt) raise(SIGKILL);
                return platform::FileFault::None;
            });
            SaveArchive(Clients());
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        messages.Clear();
        ASSERT_TRUE(LoadArchive(Clients(), "CLIENTI", false, true));
        std::vector<std::string> texts = ElementTexts(Clients());
        std::sort(texts.begin(), texts.end());
        EXPECT_EQ(texts, (std::vector<std::string>{"C1", "C2", "C3", "C4", "C5"}));
        EXPECT_TRUE(messages.shown.empty());
    }
}

TEST_F(ArchiveSaveSafetyTest, TheOldestSafetyCopyIsReplacedAndNeverTheNewest) {
    WriteFile(ArchiveFile("CLIENTI.A1R"), Records({1}));
    ASSERT_TRUE(LoadArchive(Clients(), "CLIENTI", false, true));
    // The first save keeps the old file under the first free name.
    ASSERT_TRUE(SaveArchive(Clients()));
    EXPECT_EQ(SafetyCopies(), QStringList{"CLIENTI.Sr"});
    // All nine names taken: Sr5 the newest, Sr2 the oldest.
    const std::vector<std::string> names = {"Sr", "Sr1", "Sr2", "Sr3", "Sr4", "Sr5", "Sr6", "Sr7", "Sr8"};
    const std::map<std::string, int> minutesAgo = {{"Sr", 30},  {"Sr1", 40}, {"Sr2", 90}, {"Sr3", 50}, {"Sr4", 60},
                                                   {"Sr5", 5},  {"Sr6", 70}, {"Sr7", 80}, {"Sr8", 20}};
    for (const std::string& n : names) {
        WriteFile(ArchiveFile("CLIENTI." + n), Records({100}));
        SetModified("CLIENTI." + n, minutesAgo.at(n));
    }
    WriteFile(ArchiveFile("CLIENTI.A1R"), Records({1, 2}));
    ASSERT_TRUE(LoadArchive(Clients(), "CLIENTI", false, true));
    ASSERT_TRUE(SaveArchive(Clients()));
    EXPECT_EQ(ReadFile(ArchiveFile("CLIENTI.Sr2")), Records({1, 2}));
    for (const std::string& n : names)
        if (n != "Sr2") {
            EXPECT_EQ(ReadFile(ArchiveFile("CLIENTI." + n)), Records({100})) << n;
        }
    EXPECT_EQ(SafetyCopies().size(), 9);
}

// An archive left empty, cut short or missing by a save interrupted in an older program is rebuilt at
// load from the newest whole safety copy, and the user is told; files that lack nothing stay as they are.
TEST_F(ArchiveSaveSafetyTest, AnIncompleteArchiveIsRepairedAtLoadFromTheNewestWholeSafetyCopy) {
    struct Case {
        const char* name;
        const char* main;  // "missing", or bytes below
        std::string mainBytes;
        std::vector<std::pair<std::string, std::string>> copies;  // name, content (oldest first)
        std::vector<std::string> loaded;
        bool told;
    };
    const std::string torn = Records({5}).substr(0, 20);
    const Case cases[] = {
        {"emptied", "", "", {{"Sr1", Records({1, 2})}, {"Sr3", Records({1, 2, 3})}}, {"C1", "C2", "C3"}, true},
        {"missing", "missing", "", {{"Sr", Records({7, 8})}}, {"C7", "C8"}, true},
        {"cut short during a rewrite", "", Records({3, 1}) + torn, {{"Sr4", Records({1, 2, 3, 4}, {4})}},
         {"C3", "C1", "C2"}, true},
        {"newest copy torn itself", "", "", {{"Sr", Records({1})}, {"Sr2", Records({1, 2}) + torn}}, {"C1"}, true},
        {"emptied after deleting everything", "", "", {{"Sr", Records({1, 2}, {1, 2})}}, {}, false},
        {"torn tail of an append", "", Records({1, 2, 9}) + torn, {{"Sr", Records({1, 2})}}, {"C1", "C2", "C9"}, false},
    };
    int minutes = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& old : SafetyCopies()) QFile::remove(QString::fromStdString(Folder()) + old);
        for (const auto& [name, bytes] : c.copies) {
            WriteFile(ArchiveFile("CLIENTI." + name), bytes);
            SetModified("CLIENTI." + name, --minutes);
        }
        if (std::string(c.main) == "missing")
            QFile::remove(QString::fromStdString(Folder() + "CLIENTI.A1R"));
        else
            WriteFile(ArchiveFile("CLIENTI.A1R"), c.mainBytes);
        messages.Clear();
        ASSERT_TRUE(LoadArchive(Clients(), "CLIENTI", false, true));
        EXPECT_EQ(ElementTexts(Clients()), c.loaded);
        EXPECT_EQ(messages.Contains("era incompleto su disco"), c.told);
        if (c.told) {
            EXPECT_EQ(LiveTexts(ReadFile(ArchiveFile("CLIENTI.A1R"))), c.loaded);
        }
    }
}

// A record file damaged otherwise than by a torn save: foreign bytes in its place (same size), zeros
// after its records (a sparse tail as long as two million records), or cut at a whole record (12 to 4,
// while its newest safety copy holds 12). The load says so and offers the newest whole safety copy.
// Taken, the archive comes back whole and the damaged file is kept as "CLIENTI.Dan"; refused, only the
// sound records are loaded, and a rewrite of that file keeps it as "CLIENTI.Dan", never as a copy.
TEST_F(ArchiveSaveSafetyTest, ADamagedRecordFileIsToldAndTheNewestWholeSafetyCopyOffered) {
    std::vector<int> all, four = {1, 2, 3, 4};
    for (int code = 1; code <= 12; ++code) all.push_back(code);
    const std::string whole = Records(all);
    std::string foreign(whole.size(), '\0');
    std::mt19937 random(7);
    for (char& c : foreign) c = static_cast<char>(random() & 0xFF);
    for (size_t at = 4; at < foreign.size(); at += kRecordSize)
        ASSERT_TRUE(foreign[at] != RecordStatusLive && foreign[at] != RecordStatusDeleted);
    const long long zeroRecords = 2098518;
    struct Case {
        const char* what;
        std::string main;
        long long zeroTail;  // records of zeros after the main bytes
        int answer;
        std::vector<std::string> loaded;
        const char* told;
    };
    std::vector<std::string> allTexts, fourTexts = {"C1", "C2", "C3", "C4"};
    for (int code : all) allTexts.push_back("C" + std::to_string(code));
    const Case cases[] = {
        {"foreign bytes, copy taken", foreign, 0, core::AnswerYes, allTexts, "12 record non sono leggibili"},
        {"foreign bytes, copy refused", foreign, 0, core::AnswerNo, {}, "12 record non sono leggibili"},
        {"zeros after, copy taken", whole, zeroRecords, core::AnswerYes, allTexts,
         "2098518 record non sono leggibili"},
        {"zeros after, copy refused", whole, zeroRecords, core::AnswerNo, allTexts,
         "2098518 record non sono leggibili"},
        {"cut at a record, copy taken", Records(four), 0, core::AnswerYes, allTexts,
         "incompleto su disco: ha 4 record, la copia di sicurezza CLIENTI.Sr2 ne ha 12"},
        {"cut at a record, copy refused", Records(four), 0, core::AnswerNo, fourTexts, "ha 4 record"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const QString& old : QDir(QString::fromStdString(Folder())).entryList({"CLIENTI.Sr*", "CLIENTI.Dan"}))
            QFile::remove(QString::fromStdString(Folder()) + old);
        WriteFile(ArchiveFile("CLIENTI.Sr2"), whole);
        SetModified("CLIENTI.Sr2", 60);
        WriteFile(ArchiveFile("CLIENTI.A1R"), c.main);
        if (c.zeroTail > 0) {
            QFile main(QString::fromStdString(Folder() + "CLIENTI.A1R"));
            ASSERT_TRUE(main.resize(static_cast<qint64>(c.main.size()) + c.zeroTail * kRecordSize));
        }
        const long long damagedSize = platform::FileSize(Folder() + "CLIENTI.A1R");
        ResetDamagedArchiveAnswers();
        messages.Clear();
        // One question: refused, the copy is held out of the rotation for a later start.
        messages.answers = {c.answer};
        ASSERT_TRUE(LoadArchive(Clients(), "CLIENTI", false, true));
        EXPECT_TRUE(messages.Contains(c.told));
        ASSERT_FALSE(messages.shown.empty());
        EXPECT_EQ(messages.shown.front().kind, "ask");
        EXPECT_TRUE(messages.Contains("Vuoi ricostruirlo con la copia di sicurezza CLIENTI.Sr2 del "));
        EXPECT_EQ(ElementTexts(Clients()), c.loaded);
        if (c.answer == core::AnswerYes) {
            EXPECT_TRUE(ReadFile(ArchiveFile("CLIENTI.A1R")) == whole);
            EXPECT_EQ(platform::FileSize(Folder() + "CLIENTI.Dan"), damagedSize);
            continue;
        }
        // Refused: the copy is held as "CLIENTI.Srt", the same file is not offered again in this run, and its
        // rewrite keeps every copy whole.
        EXPECT_EQ(std::count_if(messages.shown.begin(), messages.shown.end(), [](const auto& m) { return m.kind == "ask"; }),
                  1);
        EXPECT_TRUE(ReadFile(ArchiveFile("CLIENTI.Srt")) == whole);
        messages.Clear();
        ASSERT_TRUE(LoadArchive(Clients(), "CLIENTI", false, true));
        EXPECT_FALSE(messages.Contains("Vuoi ricostruirlo"));
        // A save of an archive left without elements is confirmed first ("Si" is not Return's answer).
        messages.answers = {core::AnswerYes};
        ASSERT_TRUE(SaveArchive(Clients()));
        EXPECT_EQ(LiveTexts(ReadFile(ArchiveFile("CLIENTI.A1R"))), c.loaded);
        // Held, or back in the rotation once the file holds everything it has: whole either way.
        bool copyKept = false;
        for (const QString& copy : SafetyCopies()) copyKept = copyKept || ReadFile(ArchiveFile(copy.toStdString())) == whole;
        EXPECT_TRUE(copyKept);
        const bool foreignRecords = c.main == foreign || c.zeroTail > 0;
        EXPECT_EQ(platform::FileSize(Folder() + "CLIENTI.Dan"), foreignRecords ? damagedSize : -1);
        for (const QString& copy : SafetyCopies()) {
            const std::string bytes = ReadFile(ArchiveFile(copy.toStdString()));
            for (size_t at = 4; at < bytes.size(); at += kRecordSize)
                EXPECT_TRUE(bytes[at] == RecordStatusLive || bytes[at] == RecordStatusDeleted) << copy.toStdString();
        }
    }
}

// Another workstation works on the same archive while this one holds an older copy of the list: its
// additions, changes and deletions survive this one's whole rewrite.
TEST_F(ArchiveSaveSafetyTest, ARewriteKeepsWhatAnotherWorkstationDidMeanwhile) {
    WriteFile(ArchiveFile("CLIENTI.A1R"), Records({1, 2, 3, 4}));
    ASSERT_TRUE(LoadArchive(Clients(), "CLIENTI", false, true));
    {
        RecArchivio other;
        other.TipoArc7 = AClienti7;
        ASSERT_TRUE(LoadArchive(other, "CLIENTI", false, true));
        int code = 5;
        ASSERT_GE(AppendNewArchiveRecord(other, "C5", code), 0);
        PuntElem second = other.PE->Psucc;
        ASSERT_TRUE(UpdateElement(other, second, "C2 cambiato"));
        ASSERT_TRUE(DeleteElementRecord(other, other.PE->Psucc->Psucc));  // C3
    }
    Reverse(Clients());
    ASSERT_TRUE(SaveArchive(Clients()));
    const std::vector<std::string> expected{"C4", "C2 cambiato", "C1", "C5"};
    EXPECT_EQ(ElementTexts(Clients()), expected);
    int position = 0;
    for (PuntElem e = Clients().PE; e; e = e->Psucc) EXPECT_EQ(e->NUM_REC, position++);
    EXPECT_EQ(Clients().NUM_EL_ARCH, 4);
    EXPECT_EQ(LiveTexts(ReadFile(ArchiveFile("CLIENTI.A1R"))), expected);

    // The other workstation now rewrites in another order: this one's next change still lands on its
    // own element, found by its code, and never on the element that took its old record number.
    {
        RecArchivio other;
        other.TipoArc7 = AClienti7;
        ASSERT_TRUE(LoadArchive(other, "CLIENTI", false, true));
        Reverse(other);
        ASSERT_TRUE(SaveArchive(other));
    }
    PuntElem c4 = Clients().PE;
    ASSERT_TRUE(UpdateElement(Clients(), c4, "C4 cambiato"));
    EXPECT_EQ(LiveTexts(ReadFile(ArchiveFile("CLIENTI.A1R"))),
              (std::vector<std::string>{"C5", "C1", "C2 cambiato", "C4 cambiato"}));
}

// One workstation in its own process, driven through pipes: each command letter is answered with one
// line ("+name" for a client on file, "." otherwise); "f" runs rounds freely, against the other process.
class Workstation {
public:
    Workstation(int number, RecArchivio& clients) {
        int commands[2], answers[2];
        if (pipe(commands) != 0 || pipe(answers) != 0) return;
        m_pid = fork();
        if (m_pid == 0) {
            close(commands[1]);
            close(answers[0]);
            Serve(number, clients, commands[0], answers[1]);
            _exit(0);
        }
        close(commands[0]);
        close(answers[1]);
        m_commands = commands[1];
        m_answers = answers[0];
    }
    bool Started() const { return m_pid > 0; }
    void Send(char command) { ASSERT_EQ(write(m_commands, &command, 1), 1); }
    // The next answer line; empty at the end of the stream.
    std::string ReadLine() {
        std::string line;
        char c = 0;
        while (read(m_answers, &c, 1) == 1 && c != '\n') line += c;
        return line;
    }
    bool Finish() {
        Send('q');
        close(m_commands);
        close(m_answers);
        int status = 0;
        return waitpid(m_pid, &status, 0) == m_pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

private:
    static void Serve(int number, RecArchivio& clients, int in, int out) {
        core::WorkstationNumber = number;
        // A busy slot is tried again after a short pause instead of the program's half-second waits.
        core::SetWaitFunctionForTests([](double) { usleep(1000); });
        srand(unsigned(number));
        int added = 0;
        auto answer = [out](const std::string& line) { return write(out, (line + "\n").data(), line.size() + 1) > 0; };
        auto add = [&]() {
            // As the element editor inserts: the code proposed from this copy of the list, raised on file.
            const std::string name = "W" + std::to_string(number) + "-" + std::to_string(added++);
            int code = clients.MAX_NUMCOD_EL + 1;
            const int record = AppendNewArchiveRecord(clients, name, code);
            if (record < 0) return answer(".");
            auto* e = new ELEM;
            e->CodiceInt = code;
            e->NUM_REC = record;
            e->STR_ELEM.s = name;
            PuntElem last = FindLastElement(clients.PE);
            e->Pprec = last;
            (last ? last->Psucc : clients.PE) = e;
            clients.MAX_NUMCOD_EL = std::max(clients.MAX_NUMCOD_EL, code);
            return answer("+" + name);
        };
        auto rewrite = [&]() {
            Reverse(clients);  // as a sort would
            return SaveArchive(clients);
        };
        if (!LoadArchive(clients, "CLIENTI", false, false)) _exit(1);
        for (char command = 0; read(in, &command, 1) == 1 && command != 'q';) {
            bool ok = true;
            switch (command) {
            case 'a': ok = add(); break;
            case 's': ok = answer(rewrite() ? "s" : "."); break;
            case 'r': ReloadArchivesIfChanged(AClienti7, false); ok = answer("."); break;
            case 'f':
                for (int round = 0; round < 30 && ok; ++round) {
                    ok = add();
                    if (rand() % 3 == 0 && rewrite()) ok = ok && answer("s");
                    if (rand() % 4 == 0) ReloadArchivesIfChanged(AClienti7, false);
                }
                ok = ok && answer("done");
                break;
            }
            if (!ok) _exit(1);
        }
    }

    pid_t m_pid = -1;
    int m_commands = -1;
    int m_answers = -1;
};

// Two real processes, two workstations on one data folder, each adding clients and rewriting the whole
// archive from its own, often outdated, copy of the list: first in an interleaving chosen step by step
// (so that each rewrites lists the other has overtaken), then freely at the same time. Every client
// either of them added is on file at the end, once, with a code of its own.
TEST_F(ArchiveSaveSafetyTest, TwoWorkstationsAddingAndRewritingLoseNothing) {
    core::MultiWorkstationEnabled = true;
    core::MaxWorkstations = 3;
    core::WorkstationNumber = 1;
    ASSERT_TRUE(core::CreateSlotFile());
    WriteFile(ArchiveFile("CLIENTI.A1R"), Records({1, 2}));
    Workstation one(1, Clients()), two(2, Clients());
    ASSERT_TRUE(one.Started() && two.Started());
    Workstation* stations[2] = {&one, &two};
    std::multiset<std::string> added;
    int rewrites = 0;
    auto take = [&added, &rewrites](const std::string& line) {
        if (!line.empty() && line[0] == '+') added.insert(line.substr(1));
        if (line == "s") ++rewrites;
    };
    srand(19);
    constexpr char kSteps[] = "aaasr";
    for (int step = 0; step < 120; ++step) {
        Workstation& w = *stations[rand() % 2];
        const char command = kSteps[rand() % 5];
        w.Send(command);
        take(w.ReadLine());
    }
    one.Send('f');
    two.Send('f');
    for (Workstation* w : stations)
        for (std::string line = w->ReadLine(); line != "done" && !line.empty(); line = w->ReadLine()) take(line);
    EXPECT_TRUE(one.Finish());
    EXPECT_TRUE(two.Finish());

    ASSERT_GT(added.size(), 60u);
    ASSERT_TRUE(LoadArchive(Clients(), "CLIENTI", false, true));
    std::multiset<std::string> onFile;
    for (const std::string& t : ElementTexts(Clients()))
        if (t[0] == 'W') onFile.insert(t);
    EXPECT_EQ(onFile, added);
    std::set<int> codes;
    for (PuntElem e = Clients().PE; e; e = e->Psucc) EXPECT_TRUE(codes.insert(e->CodiceInt).second) << e->CodiceInt;
    std::printf("[ figures  ] two workstations: %zu clients added, %d whole rewrites, %zu lost\n", added.size(),
                rewrites, added.size() - std::min(added.size(), onFile.size()));
    core::MultiWorkstationEnabled = false;
    core::MaxWorkstations = 1;
}
