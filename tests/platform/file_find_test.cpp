#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cctype>
#include <functional>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/file_find.h"
#include "platform/record_file.h"
#include "platform/whole_file.h"

using namespace platform;

namespace {
void Touch(const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}
}  // namespace

// Files copied from Windows may differ in case from the names the program uses: the exact name wins,
// then any spelling of it (the smallest one when there are several), else the exact path to create.
TEST(FileFind, MatchesAnySpellingAndPrefersTheExactOne) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string folder = dir.path().toStdString() + "/";
    Touch(dir.filePath("it01234567890_r9757.XML"));
    for (int i = 0; i < 50; ++i) Touch(dir.filePath(QString("altro_%1.xml").arg(i)));

    EXPECT_EQ(FindFileCaseInsensitive(folder, "IT01234567890_R9757.xml"), folder + "it01234567890_r9757.XML");
    EXPECT_EQ(FindFileCaseInsensitive(folder, "IT01234567890_R9758.xml"), folder + "IT01234567890_R9758.xml");
    EXPECT_EQ(FindPathCaseInsensitive(folder + "ALTRO_7.XML"), folder + "altro_7.xml");

    Touch(dir.filePath("IT01234567890_r9757.xml"));
    EXPECT_EQ(FindFileCaseInsensitive(folder, "it01234567890_R9757.xml"), folder + "IT01234567890_r9757.xml");
    Touch(dir.filePath("it01234567890_R9757.xml"));
    EXPECT_EQ(FindFileCaseInsensitive(folder, "it01234567890_R9757.xml"), folder + "it01234567890_R9757.xml");

    // Names with letters beyond ASCII (bytes of the engine's 8-bit code page) match as well.
    Touch(dir.filePath(QString::fromUtf8("CITT\xC3\x80.TXT")));
    EXPECT_EQ(FindFileCaseInsensitive(folder, "Citt\xE0.txt"), folder + "CITT\xC0.TXT");
    // A missing folder gives the exact path.
    EXPECT_EQ(FindFileCaseInsensitive(folder + "manca/", "A.xml"), folder + "manca/A.xml");
}

// Names that exist as written are answered by a quicker way than the folder lookup: the answer must be
// the lookup's, whatever the form of the path.
TEST(FileFind, TheQuickAnswerForExistingNamesIsTheFolderLookupsAnswer) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkpath("Dati/Archivi"));
    Touch(dir.filePath("Dati/Archivi/FT_18A1.KEY"));
    Touch(dir.filePath("Dati/Archivi/ft_18a1.dtt"));
    Touch(dir.filePath(QString::fromUtf8("Dati/Archivi/CITT\xC3\x80.TXT")));
    const std::string base = dir.path().toStdString();
    for (const std::string& path : {base + "/Dati/Archivi/FT_18A1.KEY", base + "/Dati/Archivi/FT_18A1.DTT",
                                    base + "/Dati/Archivi/ft_18a1.key", base + "/Dati/Archivi/FT_18A1.NID",
                                    base + "/Dati/Archivi", base + "/Dati/Archivi/", base + "/Dati//Archivi/FT_18A1.KEY",
                                    base + "/Dati/./Archivi/FT_18A1.KEY", base + "/Dati/Archivi/../Archivi/FT_18A1.KEY",
                                    base + "\\Dati\\Archivi\\FT_18A1.KEY", base + "/Dati/Archivi/Citt\xE0.txt"}) {
        const auto slash = path.find_last_of("/\\");
        EXPECT_EQ(FindPathCaseInsensitive(path), FindFileCaseInsensitive(path.substr(0, slash + 1), path.substr(slash + 1)))
            << path;
    }
    EXPECT_EQ(FindPathCaseInsensitive(base + "/Dati/Archivi/"), base + "/Dati/Archivi");
    EXPECT_EQ(FindPathCaseInsensitive(base + "/Dati/Archivi/FT_18A1.KEY"), base + "/Dati/Archivi/FT_18A1.KEY");
}

namespace {

// What a new start of the program answers: a process that has met none of the folder's names (a child
// of this one that forgets what it was given) asks for `name`.
std::string AnswerOfANewStart(const std::string& folder, const std::string& name) {
    int pipe[2];
    if (::pipe(pipe) != 0) return "(no pipe)";
    const pid_t child = fork();
    if (child == 0) {
        ::close(pipe[0]);
        ForgetFolderListings();
        const std::string answer = FindFileCaseInsensitive(folder, name);
        _exit(::write(pipe[1], answer.data(), answer.size()) == static_cast<ssize_t>(answer.size()) ? 0 : 1);
    }
    ::close(pipe[1]);
    std::string answer;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) > 0;) answer.append(buffer, static_cast<size_t>(n));
    ::close(pipe[0]);
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return "(failed)";
    return answer;
}

// A file the program makes (through the file layer, as every writer of the program does).
void Make(const std::string& path) { ASSERT_TRUE(SaveWholeFile(path, "", Durability::OnClose)); }

// Runs `work` in another process (another workstation, or another program on the same folder).
bool InAnotherProcess(const std::function<bool()>& work) {
    const pid_t child = fork();
    if (child == 0) _exit(work() ? 0 : 1);
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Folder times taken at one millisecond: a folder left alone for a few is settled, and its listing answers.
void TakeTimesAtAMillisecond() { SetFolderTimeGranularity(1000000); }
// Waits until every folder changed so far is settled at that granularity (two steps of its times).
void Settle() { ::usleep(3000); }

// The names in the folder that differ from `name` only in case, `name` included.
int Spellings(const QTemporaryDir& dir, const QString& name) {
    int count = 0;
    for (const QString& entry : QDir(dir.path()).entryList(QDir::Files))
        count += entry.compare(name, Qt::CaseInsensitive) == 0 ? 1 : 0;
    return count;
}

}  // namespace

// The folder is listed at most once in the process and every answer is still the one a new start gives,
// also after the program made the names it was answered (then asked under another case) or removed a file
// it found; names it lacks, asked by the hundred and made, read nothing more.
TEST(FileFind, AFolderIsListedOnceAndAnswersAsANewStartWould) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string folder = dir.path().toStdString() + "/";
    Touch(dir.filePath("it01234567890_r9757.XML"));
    Touch(dir.filePath("IT01234567890_R9757.xml.bak"));
    for (int i = 0; i < 200; ++i) Touch(dir.filePath(QString("altro_%1.xml").arg(i)));

    const long long before = FolderListingsMade();
    struct Step {
        const char* name;
        const char* touch;   // made after the answer (as the caller creates it), under this spelling
        const char* remove;  // removed after the answer
        const char* answer;  // what the lookup answers (the folder before it)
    } steps[] = {
        {"IT01234567890_R9757.xml", nullptr, nullptr, "it01234567890_r9757.XML"},
        {"ALTRO_7.XML", nullptr, nullptr, "altro_7.xml"},
        {"nuovo_1.xml", "nuovo_1.xml", nullptr, "nuovo_1.xml"},
        {"NUOVO_1.XML", nullptr, nullptr, "nuovo_1.xml"},
        {"nuovo_2.xml", nullptr, nullptr, "nuovo_2.xml"},  // answered, never made
        {"Nuovo_2.XML", "Nuovo_2.XML", nullptr, "Nuovo_2.XML"},
        {"nuovo_2.xml", nullptr, nullptr, "Nuovo_2.XML"},
        {"it01234567890_R9757.xml", nullptr, "it01234567890_r9757.XML", "it01234567890_r9757.XML"},
        {"IT01234567890_R9757.XML", nullptr, nullptr, "IT01234567890_R9757.XML"},  // gone: the exact path
        {"altro_8.XML", nullptr, "altro_8.xml", "altro_8.xml"},
        {"ALTRO_8.xml", "ALTRO_8.xml", nullptr, "ALTRO_8.xml"},
        {"altro_8.xml", nullptr, nullptr, "ALTRO_8.xml"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        const std::string answer = FindFileCaseInsensitive(folder, s.name);
        EXPECT_EQ(answer, folder + s.answer);
        EXPECT_EQ(answer, AnswerOfANewStart(folder, s.name));
        if (s.touch) Make(folder + s.touch);
        if (s.remove) {
            ASSERT_TRUE(RemoveFile(folder + s.remove));
        }
    }
    EXPECT_LE(FolderListingsMade() - before, 1);
    const long long listed = FolderListingsMade();
    for (int i = 0; i < 300; ++i) {
        const std::string name = "mai_" + std::to_string(i) + ".xml";
        EXPECT_EQ(FindPathCaseInsensitive(folder + name), folder + name);
        if (i % 3 == 0) Make(folder + name);
    }
    for (int i = 0; i < 300; i += 3)
        EXPECT_EQ(FindFileCaseInsensitive(folder, "MAI_" + std::to_string(i) + ".XML"),
                  folder + "mai_" + std::to_string(i) + ".xml");
    EXPECT_EQ(FindFileCaseInsensitive(folder, "ALTRO_9.XML"), folder + "altro_9.xml");
    EXPECT_EQ(FolderListingsMade() - listed, 0);
}

// Another workstation changes the folder while this one runs: what it adds, removes or writes over a
// name the folder holds in another case is answered as a new start would, and a write of the same name
// here replaces that file, never a second one beside it; so does a file another program puts in under
// another spelling. This workstation's own builds read the folder no more.
TEST(FileFind, WhatAnotherWorkstationWritesIsFoundAndNeverDoubled) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string folder = dir.path().toStdString() + "/";
    for (int i = 0; i < 200; ++i) Touch(dir.filePath(QString("IT01234567890_A%1.xml").arg(i)));
    Touch(dir.filePath("it01234567890_w1.XML"));  // written on Windows

    EXPECT_EQ(FindFileCaseInsensitive(folder, "IT01234567890_B0.xml"), folder + "IT01234567890_B0.xml");
    const long long listed = FolderListingsMade();
    for (int build = 1; build <= 20; ++build) {
        const std::string name = "IT01234567890_B" + std::to_string(build) + ".xml";
        EXPECT_EQ(FindFileCaseInsensitive(folder, name), folder + name);
        Make(folder + name);  // the build writes it
    }
    EXPECT_EQ(FolderListingsMade() - listed, 0);
    const auto otherWorkstationSaves = [&](const std::string& name) {
        return InAnotherProcess([&] {
            ForgetFolderListings();  // a start of its own
            return bool(SaveWholeFile(folder + name, "altra postazione"));
        });
    };
    struct Step {
        const char* what;
        std::function<bool()> before;  // another workstation's work, before the lookup
        const char* asked;
        const char* answer;
    } steps[] = {
        {"a file it added", [&] { return otherWorkstationSaves("IT01234567890_C1.xml"); }, "IT01234567890_C1.xml",
         "IT01234567890_C1.xml"},
        {"a file it removed",
         [&] { return InAnotherProcess([&] { return QFile::remove(dir.filePath("IT01234567890_A5.xml")); }); },
         "IT01234567890_A5.xml", "IT01234567890_A5.xml"},
        {"a file it replaced", [&] { return otherWorkstationSaves("IT01234567890_B3.xml"); }, "IT01234567890_B3.xml",
         "IT01234567890_B3.xml"},
        {"a Windows file it wrote over", [&] { return otherWorkstationSaves("IT01234567890_W1.xml"); },
         "IT01234567890_W1.xml", "it01234567890_w1.XML"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        ASSERT_TRUE(s.before());
        EXPECT_EQ(FindFileCaseInsensitive(folder, s.asked), folder + s.answer);
        EXPECT_EQ(AnswerOfANewStart(folder, s.asked), folder + s.answer);
        ASSERT_TRUE(SaveWholeFile(folder + s.asked, "questa postazione"));
        EXPECT_EQ(Spellings(dir, s.asked), 1);
    }

    // Another program's files; after the first, this workstation writes a file of its own without looking
    // at the folder first: its change does not hide the other's made before it.
    const struct {
        const char* other;  // another program's file
        const char* asked;
        bool ownWrite;  // this workstation writes a file of its own next, with no look at the folder
    } others[] = {
        {"it01234567890_d1.XML", "IT01234567890_D1.xml", true},
        {"it01234567890_d2.XML", "IT01234567890_D2.xml", false},
    };
    for (const auto& o : others) {
        SCOPED_TRACE(o.other);
        ASSERT_TRUE(InAnotherProcess([&] {
            QFile f(dir.filePath(o.other));
            return f.open(QIODevice::WriteOnly);
        }));
        if (o.ownWrite) {
            ASSERT_TRUE(SaveWholeFile(folder + "IT01234567890_E1.xml", "", Durability::OnClose, Spelling::AsWritten));
        }
        EXPECT_EQ(FindFileCaseInsensitive(folder, o.asked), folder + o.other);
        const std::string asked = o.asked;
        ASSERT_TRUE(SaveWholeFile(folder + asked, "questa postazione"));
        EXPECT_EQ(Spellings(dir, QString::fromStdString(asked)), 1);
    }
}

// A shared folder on a network: another workstation reaches it under another path and the system sends no
// notice of its changes; its modification time is even put back. The folder's change time, which nobody
// sets, tells this workstation to read it again, once.
TEST(FileFind, ANetworkFolderWithoutNoticesIsAnsweredAlike) {
    SetFolderNoticesHeard(false);  // the system hears no change made on another machine
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    ASSERT_TRUE(QDir(root.path()).mkdir("Condivisa"));
    ASSERT_TRUE(QFile::link(root.filePath("Condivisa"), root.filePath("Rete")));
    const std::string shared = root.filePath("Condivisa").toStdString() + "/";
    const std::string here = root.filePath("Rete").toStdString() + "/";  // this workstation's path
    Touch(root.filePath("Condivisa/Fattura Def.PDP"));

    EXPECT_EQ(FindFileCaseInsensitive(here, "Fattura Def.Pdp"), here + "Fattura Def.PDP");
    EXPECT_EQ(FindFileCaseInsensitive(here, "IT01234567890_N1.xml"), here + "IT01234567890_N1.xml");
    const long long listed = FolderListingsMade();
    struct stat was {};
    ASSERT_EQ(::stat(shared.c_str(), &was), 0);
    ASSERT_TRUE(InAnotherProcess([&] {
        ForgetFolderListings();
        const timespec times[2] = {{0, UTIME_OMIT}, was.st_mtim};
        return SaveWholeFile(shared + "IT01234567890_N2.xml", "altra postazione") &&
               SaveWholeFile(shared + "Fattura Def.Pdp", "modello") &&
               ::utimensat(AT_FDCWD, shared.c_str(), times, 0) == 0;
    }));
    EXPECT_EQ(FindFileCaseInsensitive(here, "IT01234567890_N2.xml"), here + "IT01234567890_N2.xml");
    EXPECT_EQ(FindFileCaseInsensitive(here, "fattura def.pdp"), here + "Fattura Def.PDP");
    EXPECT_EQ(FolderListingsMade() - listed, 1);
    ASSERT_TRUE(SaveWholeFile(here + "Fattura Def.Pdp", "modello nuovo"));
    EXPECT_EQ(QDir(root.filePath("Condivisa")).entryList(QDir::Files),
              (QStringList{"Fattura Def.PDP", "IT01234567890_N2.xml"}));
}

// A folder listed ahead, as a window does before its first command: the lookups that follow wait for that
// listing and read the folder no more. After a file the program writes there every answer is still a new
// start's. A folder changed moments ago is listed ahead only when the system tells its changes.
TEST(FileFind, AFolderListedAheadIsListedOnce) {
    // On a folder whose changes the system tells, and on one whose changes only its times show.
    for (const bool heard : {false, true}) {
        SCOPED_TRACE(heard ? "changes heard" : "changes unheard");
        SetFolderNoticesHeard(heard);
        SetFolderTimeGranularity(kDefaultFolderTimeGranularity);
        ForgetFolderListings();
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const std::string folder = dir.path().toStdString() + "/";
        for (int i = 0; i < 2000; ++i) Touch(dir.filePath(QString("IT01234567890_A%1.xml").arg(i)));
        Touch(dir.filePath("it01234567890_w1.XML"));

        const long long before = FolderListingsMade();
        ListFolderAhead(folder);  // changed moments ago (at the default granularity): listed when heard
        TakeTimesAtAMillisecond();
        Settle();
        ListFolderAhead(folder);
        EXPECT_EQ(FindFileCaseInsensitive(folder, "IT01234567890_W1.xml"), folder + "it01234567890_w1.XML");
        EXPECT_EQ(FindFileCaseInsensitive(folder, "it01234567890_a7.XML"), folder + "IT01234567890_A7.xml");
        EXPECT_EQ(FindFileCaseInsensitive(folder, "IT01234567890_N2.xml"), folder + "IT01234567890_N2.xml");
        ListFolderAhead(folder);  // known as it is: nothing to list
        EXPECT_EQ(FolderListingsMade() - before, 1);
        Make(folder + "IT01234567890_N1.xml");
        for (const std::string asked : {"it01234567890_n1.XML", "IT01234567890_W1.xml", "IT01234567890_N3.xml"}) {
            SCOPED_TRACE(asked);
            EXPECT_EQ(FindFileCaseInsensitive(folder, asked), AnswerOfANewStart(folder, asked));
        }
        EXPECT_EQ(FindFileCaseInsensitive(folder, "it01234567890_n1.XML"), folder + "IT01234567890_N1.xml");
    }
}

namespace {

// An e-invoice name as the program makes them: the transmitter, "_", a progressive of five letters and
// digits, most of them letters ("L3OWB"): too many letters to try each case of them one by one.
std::string EInvoiceName(char lead, int i) {
    std::string progressive{lead, static_cast<char>('0' + i % 10), static_cast<char>('A' + i / 10 % 26),
                            static_cast<char>('A' + i / 260 % 26), static_cast<char>('A' + i / 6760 % 26)};
    return "IT01234567890_" + progressive + ".xml";
}

std::string Lower(std::string name) {
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

}  // namespace

// A folder of ten years of e-invoices: it is listed at most once, never once for each name made in it.
// Every answer is still the one a new start gives: a name held in another case, one missing, one of the
// listing asked in another case, and names made here then asked in another case.
TEST(FileFind, AFolderOfFiftyThousandFilesIsAnsweredAsASmallOne) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string folder = dir.path().toStdString() + "/";
    const std::string sample = folder + "campione.xml";
    Touch(QString::fromStdString(sample));
    for (int i = 0; i < 50000; ++i)
        ASSERT_EQ(::link(sample.c_str(), (folder + EInvoiceName('L', i)).c_str()), 0) << EInvoiceName('L', i);
    Touch(dir.filePath("it01234567890_g1wxy.XML"));

    const long long before = FolderListingsMade();
    const struct {
        std::string asked, answer;
    } steps[] = {
        {"IT01234567890_G1WXY.xml", "it01234567890_g1wxy.XML"},
        {"IT01234567890_G2WXY.xml", "IT01234567890_G2WXY.xml"},
        {Lower(EInvoiceName('L', 7)), EInvoiceName('L', 7)},
        {Lower(EInvoiceName('L', 49999)), EInvoiceName('L', 49999)},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.asked);
        EXPECT_EQ(FindFileCaseInsensitive(folder, s.asked), folder + s.answer);
        EXPECT_EQ(AnswerOfANewStart(folder, s.asked), folder + s.answer);
    }
    // A year of e-invoices made here (as a batch makes them), then asked in another case.
    for (int i = 0; i < 3000; ++i) {
        const std::string made = EInvoiceName('N', i);
        ASSERT_EQ(FindFileCaseInsensitive(folder, made), folder + made);
        Make(folder + made);
    }
    for (int i = 0; i < 3000; i += 499)
        EXPECT_EQ(FindFileCaseInsensitive(folder, Lower(EInvoiceName('N', i))), folder + EInvoiceName('N', i));
    EXPECT_LE(FolderListingsMade() - before, 1);
}

// A process started by this one with fork (a helper program, a test's other workstation) shares its queue of
// notices: what it looks up after another program made a file is found all the same, and what this process
// looks up next too.
TEST(FileFind, AForkedProcessAnswersAsANewStartWould) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string folder = dir.path().toStdString() + "/";
    for (int i = 0; i < 100; ++i) Touch(dir.filePath(QString::fromStdString(EInvoiceName('A', i))));
    ASSERT_EQ(FindFileCaseInsensitive(folder, EInvoiceName('B', 0)), folder + EInvoiceName('B', 0));
    const std::string made = Lower(EInvoiceName('B', 1)), asked = EInvoiceName('B', 1);
    EXPECT_TRUE(InAnotherProcess([&] {
        if (!InAnotherProcess([&] {
                QFile other(QString::fromStdString(folder + made));
                return other.open(QIODevice::WriteOnly);
            }))
            return false;
        return FindFileCaseInsensitive(folder, asked) == folder + made;
    }));
    EXPECT_EQ(FindFileCaseInsensitive(folder, asked), folder + made);
}

// More changes at once than the system holds notices of (its queue overflows, and the notices after are
// lost): the names kept answer no more, and the folder is listed again. A file another program makes last,
// under another case of a name asked next, is found.
TEST(FileFind, NoticesLostInAFloodOfChangesListTheFolderAgain) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string folder = dir.path().toStdString() + "/";
    const std::string sample = folder + "campione.xml";
    Touch(QString::fromStdString(sample));
    ASSERT_EQ(FindFileCaseInsensitive(folder, EInvoiceName('A', 0)), folder + EInvoiceName('A', 0));
    long long held = 16384;  // the system's default
    if (QFile limit("/proc/sys/fs/inotify/max_queued_events"); limit.open(QIODevice::ReadOnly))
        held = limit.readAll().trimmed().toLongLong();
    const long long listed = FolderListingsMade();
    ASSERT_TRUE(InAnotherProcess([&] {
        for (long long i = 0; i <= held; ++i)
            if (::link(sample.c_str(), (folder + EInvoiceName('B', static_cast<int>(i))).c_str()) != 0) return false;
        QFile other(QString::fromStdString(folder + "it01234567890_z9zzz.XML"));
        return other.open(QIODevice::WriteOnly);
    }));
    EXPECT_EQ(FindFileCaseInsensitive(folder, "IT01234567890_Z9ZZZ.xml"), folder + "it01234567890_z9zzz.XML");
    EXPECT_EQ(FolderListingsMade() - listed, 1);
    ASSERT_TRUE(SaveWholeFile(folder + "IT01234567890_Z9ZZZ.xml", "questo programma"));
    EXPECT_EQ(Spellings(dir, "IT01234567890_Z9ZZZ.xml"), 1);
}

// A folder left alone is listed once, and its names answer every name asked, long ones too; a file another
// program adds then, under another case of a name asked next, is found at once, and so is one it adds while
// the program itself makes a file there (between the program's looks at the folder before and after its
// change): the program's own change vouches for nothing else. The save of that name writes over the file
// found, never a second spelling beside it.
TEST(FileFind, NoChangeSlipsPastAListingOrTheProgramsOwnChange) {
    TakeTimesAtAMillisecond();
    // On a folder whose changes the system tells, and on one whose changes only its times show.
    for (const bool heard : {false, true}) {
        SCOPED_TRACE(heard ? "changes heard" : "changes unheard");
        SetFolderNoticesHeard(heard);
        ForgetFolderListings();
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const std::string folder = dir.path().toStdString() + "/";
        for (int i = 0; i < 300; ++i) Touch(dir.filePath(QString("altro_%1.xml").arg(i)));
        Settle();

        // Long names, which no case-by-case look answers: the listing does, once.
        const long long before = FolderListingsMade();
        for (int i = 0; i < 100; ++i) {
            const std::string name = "documento_mancante_" + std::to_string(i) + ".txt";
            ASSERT_EQ(FindFileCaseInsensitive(folder, name), folder + name);
        }
        EXPECT_EQ(FindFileCaseInsensitive(folder, "ALTRO_7.XML"), folder + "altro_7.xml");
        EXPECT_EQ(FolderListingsMade() - before, 1);

        const auto anotherMakes = [&](const std::string& name) {
            return InAnotherProcess([&] {
                QFile f(dir.filePath(QString::fromStdString(name)));
                return f.open(QIODevice::WriteOnly);
            });
        };
        const struct {
            const char* what;
            const char* other;  // another program's file
            const char* asked;
            bool duringOwnChange;  // made while the program creates a file of its own in the folder
            bool settled;          // the lookup comes once the folder's times have settled
        } cases[] = {
            {"right after the listing", "DOCUMENTO_MANCANTE_7.TXT", "documento_mancante_7.txt", false, false},
            {"right after the listing, asked later", "Documento_Mancante_8.txt", "documento_mancante_8.txt", false, true},
            {"inside the program's own change", "RAPPORTO_MENSILE.TXT", "rapporto_mensile.txt", true, false},
            {"inside the program's own change, asked later", "Rapporto_Annuale.Txt", "rapporto_annuale.txt", true, true},
            {"a short name inside the program's own change", "REPORT.TXT", "report.txt", true, false},
        };
        int own = 0;
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            // The listing answers for the folder as it stands.
            Settle();
            ASSERT_EQ(FindFileCaseInsensitive(folder, "ancora_nessun_documento.txt"), folder + "ancora_nessun_documento.txt");
            if (c.duringOwnChange) {
                // The other program's file comes as the program opens its own new file to create it.
                const std::string ownName = "registro_" + std::to_string(++own) + ".log";
                bool made = false;
                platform::SetFileFaultHook(
                    [&](const platform::FileFaultPoint& p) {
                        if (!made && p.step == platform::FileStep::Open && (p.offset & O_CREAT) &&
                            p.path.find(ownName) != std::string::npos)
                            made = anotherMakes(c.other);
                        return platform::FileFault::None;
                    },
                    platform::FaultSteps::WritesAndOpens);
                const platform::FileResult appended = AppendToFile(folder + ownName, "riga\r\n", 6);
                platform::SetFileFaultHook({});
                ASSERT_TRUE(appended);
                ASSERT_TRUE(made);
            } else {
                ASSERT_TRUE(anotherMakes(c.other));
            }
            if (c.settled) Settle();
            EXPECT_EQ(FindFileCaseInsensitive(folder, c.asked), folder + c.other);
            EXPECT_EQ(AnswerOfANewStart(folder, c.asked), folder + c.other);
            ASSERT_TRUE(SaveWholeFile(folder + c.asked, "questo programma"));
            EXPECT_EQ(Spellings(dir, QString::fromStdString(c.asked)), 1);
        }
    }
}

// A file system whose times change only once a second, or less often (FAT, an older ext4, a server's): another
// program's file made in the same step of the folder's times as the program's listing leaves the times as
// they were. A listing taken within that step of the folder's last change never answers alone: the file is
// found, short name or long, and its save writes over it.
TEST(FileFind, AFileMadeInTheSameStepOfTheFoldersTimesIsFound) {
    SetFolderTimeGranularity(1000000000000000LL);  // times that step once in eleven days
    // On a folder whose changes the system tells, and on one whose changes only its times show.
    for (const bool heard : {false, true}) {
        SCOPED_TRACE(heard ? "changes heard" : "changes unheard");
        SetFolderNoticesHeard(heard);
        ForgetFolderListings();
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const std::string folder = dir.path().toStdString() + "/";
        for (int i = 0; i < 50; ++i) Touch(dir.filePath(QString("altro_%1.xml").arg(i)));
        for (const std::string& other : {std::string("REPORT.TXT"), std::string("RAPPORTO_MENSILE.TXT")}) {
            SCOPED_TRACE(other);
            const std::string asked = QString::fromStdString(other).toLower().toStdString();
            EXPECT_EQ(FindFileCaseInsensitive(folder, asked), folder + asked);  // listed or looked for now
            const auto step = [&folder] {
                struct stat st {};
                EXPECT_EQ(::stat(folder.c_str(), &st), 0);
                return (st.st_ctim.tv_sec * 1000000000LL + st.st_ctim.tv_nsec) / FolderTimeGranularity();
            };
            const long long was = step();
            ASSERT_TRUE(InAnotherProcess([&] {
                QFile f(dir.filePath(QString::fromStdString(other)));
                return f.open(QIODevice::WriteOnly);
            }));
            ASSERT_EQ(step(), was) << "the folder's times at their granularity are as they were";
            EXPECT_EQ(FindFileCaseInsensitive(folder, asked), folder + other);
            ASSERT_TRUE(SaveWholeFile(folder + asked, "questo programma"));
            EXPECT_EQ(Spellings(dir, QString::fromStdString(asked)), 1);
        }
    }
}

// A listing for names alone takes each entry's kind from the listing itself: the same names and kinds as the
// listing with times (a link followed to what it names, a dangling one not a file), no time.
TEST(FileFind, AListingWithoutTimesTellsTheSameKinds) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray root = QFile::encodeName(dir.path());
    Touch(dir.filePath("nota.CAN~"));
    ASSERT_TRUE(QDir(dir.path()).mkdir("Xml"));
    ASSERT_EQ(symlink("nota.CAN~", (root + "/legame-file").constData()), 0);
    ASSERT_EQ(symlink("Xml", (root + "/legame-cartella").constData()), 0);
    ASSERT_EQ(symlink("manca", (root + "/legame-rotto").constData()), 0);
    ASSERT_EQ(mkfifo((root + "/coda").constData(), 0600), 0);
    const std::string folder = dir.path().toStdString();
    const std::vector<FolderEntry> timed = ListFolder(folder), plain = ListFolder(folder, false);
    ASSERT_EQ(timed.size(), 6u);
    ASSERT_EQ(plain.size(), timed.size());
    for (size_t i = 0; i < timed.size(); ++i) {
        SCOPED_TRACE(timed[i].name);
        EXPECT_EQ(plain[i].name, timed[i].name);
        EXPECT_EQ(plain[i].folder, timed[i].folder);
        EXPECT_EQ(plain[i].modified, -1);
        const bool file = timed[i].name == "nota.CAN~" || timed[i].name == "legame-file";
        EXPECT_EQ(timed[i].folder, !file);
    }
}
