#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cctype>
#include <functional>
#include <set>
#include <string_view>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/derived_copy.h"
#include "platform/file_find.h"
#include "support/copy_layout.h"
#include "support/pipe_file.h"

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

// A batch lists each folder once and answers every name as a lookup of its own would, also after the
// batch created the names it was answered (then asked under another case) or removed a file it found.
TEST(FileFind, AListingScopeListsAFolderOnceAndAnswersAsTheLookup) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string folder = dir.path().toStdString() + "/";
    Touch(dir.filePath("it01234567890_r9757.XML"));
    Touch(dir.filePath("IT01234567890_R9757.xml.bak"));
    for (int i = 0; i < 200; ++i) Touch(dir.filePath(QString("altro_%1.xml").arg(i)));
    // The answer of a lookup of its own: on a thread of its own, where no scope lives.
    auto alone = [&](const std::string& name) {
        std::string answer;
        std::thread([&] { answer = FindFileCaseInsensitive(folder, name); }).join();
        return answer;
    };

    const FolderListingScope scope;
    const long long listed = FolderListingScope::ListingsMade();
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
        EXPECT_EQ(answer, alone(s.name));
        if (s.touch) Touch(dir.filePath(s.touch));
        if (s.remove) {
            ASSERT_TRUE(QFile::remove(dir.filePath(s.remove)));
        }
    }
    for (int i = 0; i < 300; ++i) (void)FindPathCaseInsensitive(folder + "mai_" + std::to_string(i) + ".xml");
    EXPECT_EQ(FolderListingScope::ListingsMade() - listed, 1);
    {
        const FolderListingScope inner;  // nested: the outer scope's listing serves
        EXPECT_EQ(FindFileCaseInsensitive(folder, "ALTRO_9.XML"), folder + "altro_9.xml");
    }
    EXPECT_EQ(FolderListingScope::ListingsMade() - listed, 1);
}

// A scope asking for a name its folder lacks (an e-invoice build asks for its new file in a folder of ten
// years of files) lists the folder only the first time on this thread: later scopes read none of it, and
// still answer as a lookup of its own would, also about names another process made or removed meanwhile
// in any case. A process started by fork keeps to its own knowledge.
TEST(FileFind, LaterScopesDoNotReadTheFolderAndMissNothing) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string folder = dir.path().toStdString() + "/";
    for (int i = 0; i < 200; ++i) Touch(dir.filePath(QString("IT01234567890_A%1.xml").arg(i)));
    auto alone = [&](const std::string& name) {
        std::string answer;
        std::thread([&] { answer = FindFileCaseInsensitive(folder, name); }).join();
        return answer;
    };
    auto inScope = [&](const std::string& name) {
        const FolderListingScope scope;
        return FindFileCaseInsensitive(folder, name);
    };
    auto inAnotherProcess = [](const std::function<void()>& work) {
        const pid_t child = fork();
        if (child == 0) {
            work();
            _exit(0);
        }
        int status = 0;
        return waitpid(child, &status, 0) == child && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };

    EXPECT_EQ(inScope("IT01234567890_B0.xml"), folder + "IT01234567890_B0.xml");
    const long long listed = FolderListingScope::ListingsMade();
    for (int build = 1; build <= 20; ++build) {
        const std::string name = "IT01234567890_B" + std::to_string(build) + ".xml";
        EXPECT_EQ(inScope(name), folder + name);
        Touch(dir.filePath(QString::fromStdString(name)));  // the build writes it
    }
    EXPECT_EQ(FolderListingScope::ListingsMade() - listed, 0);

    struct Step {
        const char* make;    // made by another process before the lookup
        const char* remove;  // removed by another process before the lookup
        const char* asked;
        const char* answer;
    } steps[] = {
        {"it01234567890_c1.XML", nullptr, "IT01234567890_C1.xml", "it01234567890_c1.XML"},
        {nullptr, "it01234567890_c1.XML", "IT01234567890_C1.xml", "IT01234567890_C1.xml"},
        {"It01234567890_b5.xml", nullptr, "it01234567890_B5.XML", "IT01234567890_B5.xml"},
        {nullptr, nullptr, "IT01234567890_B21.XML", "IT01234567890_B21.XML"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.asked);
        EXPECT_EQ(inAnotherProcess([&] {
                      if (s.make) Touch(dir.filePath(s.make));
                      if (s.remove) QFile::remove(dir.filePath(s.remove));
                  }),
                  0);
        EXPECT_EQ(inScope(s.asked), folder + s.answer);
        EXPECT_EQ(inScope(s.asked), alone(s.asked));
    }
    // A child of this process answers from its own knowledge, not from its parent's notices.
    EXPECT_EQ(inAnotherProcess([&] {
                  Touch(dir.filePath("it01234567890_d1.xml"));
                  _exit(inScope("IT01234567890_D1.XML") == folder + "it01234567890_d1.xml" ? 0 : 1);
              }),
              0);
    EXPECT_EQ(inScope("IT01234567890_D1.XML"), folder + "it01234567890_d1.xml");
}

// A folder of ten years of e-invoices: its first look keeps tables far larger than a small folder's
// (and grown past their first size by the names made afterwards). Every answer is still the one a
// lookup of its own gives: a name held in another case, one missing, one made meanwhile by another
// process in another case, and names made in this scope then asked in another case.
TEST(FileFind, AFolderOfFiftyThousandFilesIsAnsweredAsASmallOne) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string folder = dir.path().toStdString() + "/";
    const std::string sample = folder + "campione.xml";
    Touch(QString::fromStdString(sample));
    auto name = [](int i) { return "IT01234567890_F" + std::to_string(100000 + i) + ".xml"; };
    for (int i = 0; i < 50000; ++i)
        ASSERT_EQ(::link(sample.c_str(), (folder + name(i)).c_str()), 0) << name(i);
    Touch(dir.filePath("it01234567890_g1.XML"));
    auto alone = [&](const std::string& asked) {
        std::string answer;
        std::thread([&] { answer = FindFileCaseInsensitive(folder, asked); }).join();
        return answer;
    };

    // On a thread of its own: its first look at the folder is made here.
    std::thread([&] {
        const FolderListingScope scope;
        struct Step {
            std::string asked, answer;
            const char* madeElsewhere;  // by another process, before the lookup
        } steps[] = {
            {"IT01234567890_G1.xml", "it01234567890_g1.XML", nullptr},
            {"IT01234567890_G2.xml", "IT01234567890_G2.xml", nullptr},
            {"it01234567890_f100007.XML", name(7), nullptr},
            {"IT01234567890_G3.xml", "it01234567890_g3.xml", "it01234567890_g3.xml"},
        };
        for (const Step& s : steps) {
            SCOPED_TRACE(s.asked);
            if (s.madeElsewhere) {
                const pid_t child = fork();
                if (child == 0) {
                    const QString made = QString::fromStdString(folder + s.madeElsewhere);
                    QFile f(made);
                    _exit(f.open(QIODevice::WriteOnly) ? 0 : 1);
                }
                int status = 0;
                ASSERT_EQ(waitpid(child, &status, 0), child);
                ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
            }
            EXPECT_EQ(FindFileCaseInsensitive(folder, s.asked), folder + s.answer);
            EXPECT_EQ(alone(s.asked), folder + s.answer);
        }
        // Names made here (as a batch makes them), then asked in another case.
        for (int i = 0; i < 3000; ++i) {
            const std::string made = "Nuovo_" + std::to_string(i) + ".xml";
            ASSERT_EQ(FindFileCaseInsensitive(folder, made), folder + made);
            Touch(QString::fromStdString(folder + made));
        }
        for (int i = 0; i < 3000; i += 499)
            EXPECT_EQ(FindFileCaseInsensitive(folder, "NUOVO_" + std::to_string(i) + ".XML"),
                      folder + "Nuovo_" + std::to_string(i) + ".xml");
    }).join();
}

// ---- What a start keeps of a large folder's names for the next one
namespace {

// A start of the program: on a thread of its own (its knowledge of folders is its own), `work` in one
// scope, then the close that keeps the folder's copy. The listings the start made, and whether it
// wrote a copy.
struct Start {
    long long listings = 0;
    bool kept = false;
};
Start RunStart(const std::string& folder, const std::function<void()>& work) {
    Start start;
    std::thread([&] {
        const long long before = FolderListingScope::ListingsMade();
        {
            const FolderListingScope scope;
            work();
        }
        start.listings = FolderListingScope::ListingsMade() - before;
        start.kept = KeepFolderNoteCopy(folder);
    }).join();
    return start;
}

void SetModifiedTime(const std::string& path, const timespec& modified) {
    const timespec times[2] = {{0, UTIME_OMIT}, modified};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

timespec ModifiedTimeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mtim;
}

class FolderCopyTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(QDir(root.path()).mkdir("Xml"));
        ASSERT_TRUE(QDir(root.path()).mkdir("Altra"));
        for (int i = 0; i < 300; ++i) {
            Touch(root.filePath(QString("Xml/IT01234567890_A%1.xml").arg(i)));
            Touch(root.filePath(QString("Altra/IT01234567890_B%1.xml").arg(i)));
        }
    }
    // Asks `asked` in a start of its own; the answer, relative to the folder.
    std::string Ask(const std::string& asked, Start* start = nullptr) {
        std::string answer;
        const Start made = RunStart(folder, [&] { answer = FindFileCaseInsensitive(folder, asked); });
        if (start) *start = made;
        return answer.substr(std::min(answer.size(), folder.size()));
    }
    std::string Copy() const { return root.filePath("Xml.nomi~").toStdString(); }

    QTemporaryDir root;
    const std::string folder = root.path().toStdString() + "/Xml/";
};

}  // namespace

// The first start lists the folder and keeps its copy beside it; the next one answers a new name from the
// copy without listing the folder, and a name held in another case is still found on the folder's
// entries. A start that changed nothing rewrites nothing.
TEST_F(FolderCopyTest, TheNextStartAnswersFromTheCopy) {
    Start start;
    EXPECT_EQ(Ask("IT01234567890_N1.xml", &start), "IT01234567890_N1.xml");
    EXPECT_EQ(start.listings, 1);
    EXPECT_TRUE(start.kept);
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(Copy())));

    EXPECT_EQ(Ask("IT01234567890_N2.xml", &start), "IT01234567890_N2.xml");
    EXPECT_EQ(start.listings, 0);
    EXPECT_FALSE(start.kept);  // the copy on disk still says it all
    EXPECT_EQ(Ask("it01234567890_a7.XML", &start), "IT01234567890_A7.xml");

    // A name another process makes while a start that took the copy is running is notified.
    start = RunStart(folder, [&] {
        EXPECT_EQ(FindFileCaseInsensitive(folder, "IT01234567890_N3.xml"), folder + "IT01234567890_N3.xml");
        std::thread([&] { Touch(QString::fromStdString(folder + "it01234567890_n4.xml")); }).join();
        EXPECT_EQ(FindFileCaseInsensitive(folder, "IT01234567890_N4.XML"), folder + "it01234567890_n4.xml");
    });
    EXPECT_TRUE(start.kept);  // the folder changed: the copy is made again
}

// A copy of a folder whose names fill several pages: every name the folder holds, whichever page its
// hash falls in, is still found in another case, and names it never held are answered without a listing.
TEST_F(FolderCopyTest, EveryPageOfALargeCopyAnswers) {
    for (int i = 300; i < 2600; ++i) Touch(root.filePath(QString("Xml/IT01234567890_A%1.xml").arg(i)));
    Start start;
    ASSERT_EQ(Ask("IT01234567890_N1.xml", &start), "IT01234567890_N1.xml");
    ASSERT_TRUE(start.kept);
    start = RunStart(folder, [&] {
        for (int i = 0; i < 40; ++i)
            EXPECT_EQ(FindFileCaseInsensitive(folder, "IT01234567890_N" + std::to_string(100 + i) + ".xml"),
                      folder + "IT01234567890_N" + std::to_string(100 + i) + ".xml");
    });
    EXPECT_EQ(start.listings, 0);
    start = RunStart(folder, [&] {
        for (int i = 0; i < 2600; i += 97)
            EXPECT_EQ(FindFileCaseInsensitive(folder, "it01234567890_a" + std::to_string(i) + ".XML"),
                      folder + "IT01234567890_A" + std::to_string(i) + ".xml");
    });
}

// The copy's bytes: a body of the folder's state (device, inode, size, modification and change times),
// the moment its reading began, the clock's tick, the hash of a fixed name, the counts of hashes and of
// pages, the length of the folder's path, each page's first hash, each page's checksum and the path;
// then every name's hash (lower-cased, 32 bits kept), sorted, 1024 to a 4 KB page. The copy written
// again by a start that took it and saw a name made meanwhile keeps the same layout.
TEST_F(FolderCopyTest, TheCopysBytesKeepTheirLayout) {
    std::vector<std::string> names;
    for (int i = 0; i < 2350; ++i) {
        if (i >= 300) Touch(root.filePath(QString("Xml/IT01234567890_A%1.xml").arg(i)));
        names.push_back("IT01234567890_A" + std::to_string(i) + ".xml");
    }
    const auto hashOf = [](std::string name) {
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const size_t wide = std::hash<std::string_view>{}(name);
        const auto narrow = static_cast<uint32_t>(wide ^ (uint64_t{wide} >> 32));
        return narrow == 0 ? 1u : narrow;
    };
    const std::string path = root.filePath("Xml").toStdString();
    const auto expectLayout = [&] {
        std::set<uint32_t> sorted;
        for (const std::string& name : names) sorted.insert(hashOf(name));
        const std::vector<uint32_t> hashes(sorted.begin(), sorted.end());
        const copy_layout::Copy copy = copy_layout::Read(Copy(), "FoldHash");
        const uint64_t pages = (hashes.size() + 1023) / 1024;
        ASSERT_EQ(copy.body.size(), 88 + 12 * pages + path.size());
        FileState state;
        ASSERT_TRUE(StateOf(path, state));
        EXPECT_EQ(copy_layout::At<FileState>(copy.body, 0), state);
        EXPECT_GT(copy_layout::At<int64_t>(copy.body, 40), state.changed);
        EXPECT_EQ(copy_layout::At<int64_t>(copy.body, 48), TimestampGranularityNs());
        EXPECT_EQ(copy_layout::At<uint64_t>(copy.body, 56), std::hash<std::string_view>{}("it01234567890_prova.xml"));
        EXPECT_EQ(copy_layout::At<uint64_t>(copy.body, 64), hashes.size());
        EXPECT_EQ(copy_layout::At<uint64_t>(copy.body, 72), pages);
        EXPECT_EQ(copy_layout::At<uint64_t>(copy.body, 80), path.size());
        EXPECT_EQ(copy.body.substr(88 + 12 * pages), path);
        EXPECT_EQ(copy.tail, std::string(reinterpret_cast<const char*>(hashes.data()), hashes.size() * 4));
        copy_layout::ExpectPages(copy, 4, pages, 88);
    };
    ASSERT_TRUE(RunStart(folder, [&] { (void)FindFileCaseInsensitive(folder, "IT01234567890_N1.xml"); }).kept);
    expectLayout();
    const Start start = RunStart(folder, [&] {
        (void)FindFileCaseInsensitive(folder, "IT01234567890_N2.xml");
        std::thread([&] { Touch(QString::fromStdString(folder + "IT01234567890_N3.xml")); }).join();
    });
    EXPECT_EQ(start.listings, 0);
    ASSERT_TRUE(start.kept);
    names.push_back("IT01234567890_N3.xml");
    expectLayout();
}

// What happens to the folder or to its copy while the program is not running: a copy that no longer
// stands for the folder is not taken (the start lists the folder and answers as a lookup of its own),
// and the close makes it again, which the start after takes.
TEST_F(FolderCopyTest, ACopyThatNoLongerHoldsIsNotTakenAndIsMadeAgain) {
    ASSERT_EQ(Ask("IT01234567890_N1.xml"), "IT01234567890_N1.xml");
    const std::string other = root.filePath("Altra").toStdString();
    ASSERT_TRUE(RunStart(other, [&] { (void)FindFileCaseInsensitive(other, "nuovo.xml"); }).kept);

    struct Change {
        const char* what;
        std::function<void()> make;
        std::string asked, answer;
    } changes[] = {
        {"a file made by another process in another case",
         [&] { Touch(QString::fromStdString(folder + "it01234567890_c1.xml")); }, "IT01234567890_C1.xml",
         "it01234567890_c1.xml"},
        {"a file made, the folder's modification time put back",
         [&] {
             const timespec was = ModifiedTimeOf(folder);
             Touch(QString::fromStdString(folder + "it01234567890_c2.xml"));
             SetModifiedTime(folder, was);
         },
         "IT01234567890_C2.xml", "it01234567890_c2.xml"},
        {"another folder put at its path",
         [&] {
             ASSERT_TRUE(QDir(root.path()).rename("Xml", "Xml.vecchia"));
             ASSERT_TRUE(QDir(root.path()).mkdir("Xml"));
             Touch(QString::fromStdString(folder + "it01234567890_c3.xml"));
         },
         "IT01234567890_C3.xml", "it01234567890_c3.xml"},
        {"the copy damaged",
         [&] {
             QFile f(QString::fromStdString(Copy()));
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             ASSERT_TRUE(f.seek(f.size() / 2));
             const QByteArray b = f.read(1);
             ASSERT_TRUE(f.seek(f.size() / 2));
             ASSERT_EQ(f.write(QByteArray(1, char(b.at(0) ^ 0x5A))), 1);
         },
         "IT01234567890_C3.XML", "it01234567890_c3.xml"},
        {"the copy cut short", [&] { ASSERT_TRUE(QFile::resize(QString::fromStdString(Copy()), 100)); },
         "IT01234567890_C3.XML", "it01234567890_c3.xml"},
        {"the copy of another folder put in its place",
         [&] {
             ASSERT_TRUE(QFile::remove(QString::fromStdString(Copy())));
             ASSERT_TRUE(QFile::copy(root.filePath("Altra.nomi~"), QString::fromStdString(Copy())));
         },
         "IT01234567890_C3.XML", "it01234567890_c3.xml"},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        change.make();
        Start start;
        EXPECT_EQ(Ask(change.asked, &start), change.answer);
        EXPECT_EQ(start.listings, 1);
        EXPECT_TRUE(start.kept);
        EXPECT_EQ(Ask("IT01234567890_N9.xml", &start), "IT01234567890_N9.xml");
        EXPECT_EQ(start.listings, 0);
    }
}

// A copy stands for the folder only while a change to it must show in its times: the close writes none
// for a folder whose modification time lies ahead of the clock (a change in the same tick would leave
// it as it is), and the next start lists the folder.
// A folder whose name is not plain ASCII (the program's spelling is Windows-1252, the system's UTF-8)
// keeps its copy and takes it back like any other.
TEST_F(FolderCopyTest, AFolderNamedWithAnAccentKeepsItsCopyToo) {
    const QString named = root.filePath(QString::fromUtf8("Gi\xC3\xA0 inviate"));
    ASSERT_TRUE(QDir().mkdir(named));
    Touch(named + "/IT01234567890_A1.xml");
    const std::string accented = root.path().toStdString() + "/Gi\xE0 inviate/";
    Start start = RunStart(accented, [&] {
        EXPECT_EQ(FindFileCaseInsensitive(accented, "IT01234567890_N1.xml"), accented + "IT01234567890_N1.xml");
    });
    EXPECT_EQ(start.listings, 1);
    EXPECT_TRUE(start.kept);
    start = RunStart(accented, [&] {
        EXPECT_EQ(FindFileCaseInsensitive(accented, "IT01234567890_N2.xml"), accented + "IT01234567890_N2.xml");
    });
    EXPECT_EQ(start.listings, 0);
    RunStart(accented, [&] {
        EXPECT_EQ(FindFileCaseInsensitive(accented, "it01234567890_a1.XML"), accented + "IT01234567890_A1.xml");
    });
}

TEST_F(FolderCopyTest, AFolderWhoseTimeIsNotBehindTheClockGetsNoCopy) {
    timespec ahead = ModifiedTimeOf(folder);
    ahead.tv_sec += 3600;
    SetModifiedTime(folder, ahead);
    Start start;
    EXPECT_EQ(Ask("IT01234567890_N1.xml", &start), "IT01234567890_N1.xml");
    EXPECT_FALSE(start.kept);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(Copy())));
    EXPECT_EQ(Ask("IT01234567890_N2.xml", &start), "IT01234567890_N2.xml");
    EXPECT_EQ(start.listings, 1);
}

// ---- Names another workstation adds while this one is closed
namespace {

// Another workstation at work in the folder: a process of its own, a start that takes the copy, makes
// `made` (as its builds write them; `meanwhile` runs after its first name, as anyone else may add a file
// then), and goes on to its next batch once the folder has settled, without closing. Whether it ran whole.
bool AnotherWorkstationMakes(const std::string& folder, const std::vector<std::string>& made,
                             const std::function<void()>& meanwhile = {}) {
    const pid_t child = fork();
    if (child == 0) {
        bool ok = true;
        {
            const FolderListingScope scope;
            for (const std::string& name : made) {
                ok = ok && FindFileCaseInsensitive(folder, name) == folder + name;
                QFile file(QString::fromStdString(folder + name));
                ok = ok && file.open(QIODevice::WriteOnly);
                if (meanwhile && &name == &made.front()) meanwhile();
            }
        }
        FileState state;
        ok = ok && StateOf(folder, state) && WaitUntilSettled(state, TimestampGranularityNs(), 1'000'000'000);
        { const FolderListingScope next; }
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

// A name another workstation's start adds is journaled beside the copy: the next start takes copy and
// journal without listing the folder and still finds that name, and any other the folder held, in
// another case; its close folds the journal into a new copy. A file anyone else adds while that start
// watches the folder joins its journal too; one added when no start watches, or a journal damaged, cut
// short or another folder's, leaves the next start to list the folder, and it misses nothing.
TEST_F(FolderCopyTest, NamesAnotherWorkstationAddsKeepTheCopyValid) {
    const std::string journal = root.filePath("Xml.nomi+~").toStdString();
    const std::string other = root.filePath("Altra").toStdString() + "/";
    ASSERT_EQ(Ask("IT01234567890_N1.xml"), "IT01234567890_N1.xml");
    ASSERT_TRUE(RunStart(other, [&] { (void)FindFileCaseInsensitive(other, "nuovo.xml"); }).kept);
    ASSERT_TRUE(AnotherWorkstationMakes(other, {"it01234567890_z1.xml"}));
    ASSERT_TRUE(QFileInfo::exists(root.filePath("Altra.nomi+~")));

    auto damage = [&](qint64 at) {
        QFile f(QString::fromStdString(journal));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.seek(at < 0 ? f.size() + at : at));
        const QByteArray b = f.read(1);
        ASSERT_TRUE(f.seek(at < 0 ? f.size() + at : at));
        ASSERT_EQ(f.write(QByteArray(1, char(b.at(0) ^ 0x5A))), 1);
    };
    struct Case {
        const char* what;
        std::function<void()> make;
        std::string asked, answer;
        long long listings;
    } cases[] = {
        {"a name another workstation added",
         [&] { ASSERT_TRUE(AnotherWorkstationMakes(folder, {"it01234567890_w1.xml"})); }, "IT01234567890_W1.XML",
         "it01234567890_w1.xml", 0},
        {"names two workstations added in turn",
         [&] {
             ASSERT_TRUE(AnotherWorkstationMakes(folder, {"it01234567890_w2.xml", "IT01234567890_W3.xml"}));
             ASSERT_TRUE(AnotherWorkstationMakes(folder, {"It01234567890_w4.xml"}));
         },
         "IT01234567890_W2.XML", "it01234567890_w2.xml", 0},
        {"a file put in by hand while a workstation watched the folder",
         [&] {
             ASSERT_TRUE(AnotherWorkstationMakes(folder, {"it01234567890_w5.xml"}, [&] {
                 Touch(QString::fromStdString(folder + "iT01234567890_h1.xml"));
             }));
         },
         "IT01234567890_H1.xml", "iT01234567890_h1.xml", 0},
        {"a file put in by hand after the workstation's last batch",
         [&] {
             ASSERT_TRUE(AnotherWorkstationMakes(folder, {"it01234567890_w6.xml"}));
             Touch(QString::fromStdString(folder + "it01234567890_h2.xml"));
         },
         "IT01234567890_H2.xml", "it01234567890_h2.xml", 1},
        {"the journal's last entry damaged",
         [&] {
             ASSERT_TRUE(AnotherWorkstationMakes(folder, {"it01234567890_w7.xml"}));
             ASSERT_TRUE(AnotherWorkstationMakes(folder, {"it01234567890_w8.xml"}));
             damage(-12);
         },
         "IT01234567890_W8.xml", "it01234567890_w8.xml", 1},
        {"the journal's head damaged",
         [&] {
             ASSERT_TRUE(AnotherWorkstationMakes(folder, {"it01234567890_w9.xml"}));
             damage(10);
         },
         "IT01234567890_W9.xml", "it01234567890_w9.xml", 1},
        {"the journal cut short",
         [&] {
             ASSERT_TRUE(AnotherWorkstationMakes(folder, {"it01234567890_w10.xml"}));
             ASSERT_TRUE(QFile::resize(QString::fromStdString(journal), QFileInfo(journal.c_str()).size() - 3));
         },
         "IT01234567890_W10.xml", "it01234567890_w10.xml", 1},
        {"another folder's journal put in its place",
         [&] {
             ASSERT_TRUE(AnotherWorkstationMakes(folder, {"it01234567890_w11.xml"}));
             ASSERT_TRUE(QFile::remove(QString::fromStdString(journal)));
             ASSERT_TRUE(QFile::copy(root.filePath("Altra.nomi+~"), QString::fromStdString(journal)));
         },
         "IT01234567890_W11.xml", "it01234567890_w11.xml", 1},
        // Opened as a file is, it would be waited on forever.
        {"a pipe in the journal's place",
         [&] {
             ASSERT_TRUE(AnotherWorkstationMakes(folder, {"it01234567890_w12.xml"}));
             ASSERT_TRUE(QFile::remove(QString::fromStdString(journal)));
             ASSERT_TRUE(testing_support::MakePipe(journal));
         },
         "IT01234567890_W12.xml", "it01234567890_w12.xml", 1},
    };
    // A start asks a name the folder never held (answered without a listing when the copy stands), then
    // `asked`, which the folder holds in another case (its scope then lists the folder to find it).
    auto askNewThen = [&](const std::string& asked, long long& listings) {
        std::string fresh, found;
        long long before = 0;
        // Its close makes the copy again and drops the journal.
        (void)RunStart(folder, [&] {
            before = FolderListingScope::ListingsMade();
            fresh = FindFileCaseInsensitive(folder, "IT01234567890_NUOVO.xml");
            listings = FolderListingScope::ListingsMade() - before;
            found = FindFileCaseInsensitive(folder, asked);
        });
        EXPECT_EQ(fresh, folder + "IT01234567890_NUOVO.xml");
        return found.substr(std::min(found.size(), folder.size()));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        ASSERT_TRUE(QFileInfo::exists(QString::fromStdString(journal)));
        long long listings = -1;
        EXPECT_EQ(askNewThen(c.asked, listings), c.answer);
        EXPECT_EQ(listings, c.listings);
        EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(journal)));
        // Every name the folder holds is still found in another case, and a new one without a listing.
        ASSERT_TRUE(AnotherWorkstationMakes(folder, {"it01234567890_x" + std::string(c.what).substr(0, 1) + ".xml"}));
        EXPECT_EQ(askNewThen("iT01234567890_a7.XML", listings), "IT01234567890_A7.xml");
        EXPECT_EQ(listings, 0);
        EXPECT_EQ(askNewThen("IT01234567890_W1.XML", listings), "it01234567890_w1.xml");
        EXPECT_EQ(listings, 0);
    }
    EXPECT_EQ(Ask("IT01234567890_W4.XML"), "It01234567890_w4.xml");
    EXPECT_EQ(Ask("IT01234567890_W3.xml"), "IT01234567890_W3.xml");
}
