// The record-file layer, the whole-file save and the batch of whole files: what they keep on disk when
// a step fails or the process dies, what they never do to an existing file, and the messages that name
// the file.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <csignal>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/file_find.h"
#include "platform/large_pages.h"
#include "platform/record_file.h"
#include "platform/text_file.h"
#include "platform/whole_file.h"
#include "support/fault_hooks.h"
#include "support/power_cut.h"
#include "support/pipe_file.h"

using namespace platform;

namespace {

// The journal's step in a word; a switch, so a step added to the file layer cannot index past a table.
const char* StepName(JournalStep step) {
    switch (step) {
    case JournalStep::Create: return "create";
    case JournalStep::Write: return "write";
    case JournalStep::Truncate: return "truncate";
    case JournalStep::SyncData: return "data";
    case JournalStep::SyncNames: return "names";
    case JournalStep::SyncAll: return "all";
    case JournalStep::Rename: return "rename";
    case JournalStep::Remove: return "remove";
    case JournalStep::Link: return "link";
    case JournalStep::MakeFolder: return "mkdir";
    }
    return "?";
}

std::string Slurp(const std::string& path) {
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly)) return "<missing>";
    return f.readAll().toStdString();
}

void Spill(const std::string& path, const std::string& bytes) {
    QFile f(QString::fromStdString(path));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes.data(), qint64(bytes.size())), qint64(bytes.size()));
}

// Every name in the folder: a failed save must not leave its temporary file behind.
QStringList Names(const QTemporaryDir& dir) { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }

// Fails the n-th step of the given kind (1-based), with the given fault; counts every step seen.
struct FaultAt {
    FileStep step;
    int n;
    FileFault fault;
    int seen = 0;
};

class FileLayerTest : public ::testing::Test {
protected:
    void TearDown() override { SetFileFaultHook({}); }
    void Inject(FaultAt& at) {
        SetFileFaultHook([&at](const FileFaultPoint& p) {
            if (p.step != at.step) return FileFault::None;
            return ++at.seen == at.n ? at.fault : FileFault::None;
        });
    }
    std::string Path(const char* name) const { return dir.filePath(name).toStdString(); }
    QTemporaryDir dir;
};

}  // namespace

TEST_F(FileLayerTest, AWholeFileSaveThatFailsAtAnyStepKeepsTheOldFile) {
    struct Case {
        const char* name;
        FileStep step;
        FileFault fault;
        const char* reason;
    };
    const Case cases[] = {
        {"write", FileStep::Write, FileFault::Fail, "Scrittura non riuscita sul file "},
        {"torn write", FileStep::Write, FileFault::Torn, "Scrittura non riuscita sul file "},
        {"sync", FileStep::Sync, FileFault::Fail, "Scrittura non riuscita sul file "},
        {"rename", FileStep::Rename, FileFault::Fail, "Impossibile sostituire il file "},
    };
    const std::string path = Path("CLIENTI.DAT");
    const std::string big(600000, 'x');  // more than one buffer: the writes happen before the commit
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Spill(path, "vecchio\r\n");
        FaultAt at{c.step, 1, c.fault};
        Inject(at);
        const FileResult saved = SaveWholeFile(path, big);
        SetFileFaultHook({});
        EXPECT_FALSE(saved);
        EXPECT_EQ(Slurp(path), "vecchio\r\n");
        EXPECT_EQ(Names(dir), QStringList{"CLIENTI.DAT"});
        EXPECT_EQ(saved.Path(), path);
        EXPECT_EQ(saved.Text().rfind(std::string(c.reason) + path + ": ", 0), 0u) << saved.Text();
    }
    EXPECT_TRUE(SaveWholeFile(path, big));
    EXPECT_EQ(Slurp(path), big);
    EXPECT_EQ(Names(dir), QStringList{"CLIENTI.DAT"});
}

TEST_F(FileLayerTest, AWholeFileSaveKeepsTheOldPermissionsAndRefusesAFolder) {
    const std::string path = Path("tbSys.dat");
    Spill(path, "1\r\n");
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    ASSERT_TRUE(SaveWholeFile(path, "2\r\n"));
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    ASSERT_TRUE(QDir(dir.path()).mkdir("Cartella"));
    const FileResult onFolder = SaveWholeFile(Path("Cartella"), "x");
    EXPECT_FALSE(onFolder);
    EXPECT_EQ(onFolder.Error(), EISDIR);
    EXPECT_TRUE(QFileInfo(dir.filePath("Cartella")).isDir());
}

TEST_F(FileLayerTest, ATextWriterDroppedBeforeCommitLeavesNoTrace) {
    const std::string path = Path("a.txt");
    ASSERT_TRUE(WriteTextLines(path, {"uno"}));
    {
        TextWriter w;
        ASSERT_TRUE(w.Open(path));
        w.WriteLine("due");
    }
    EXPECT_EQ(Slurp(path), "uno\r\n");
    EXPECT_EQ(Names(dir), QStringList{"a.txt"});
}

TEST_F(FileLayerTest, OpeningNeverEmptiesAFileAndCreatesOnlyWhenAsked) {
    const std::string path = Path("FT_18A1.KEY");
    EXPECT_EQ(RecordFile(4).Open(path, FileAccess::ReadWrite).Error(), ENOENT);
    EXPECT_EQ(RecordFile(4).Open(path, FileAccess::Read).Error(), ENOENT);
    EXPECT_FALSE(FileExists(path));
    Spill(path, std::string("ABCDEFGH", 8));
    {
        RecordFile f(4);
        ASSERT_TRUE(f.Open(path, FileAccess::Create));
        EXPECT_EQ(f.Count(), 2);
    }
    EXPECT_EQ(Slurp(path), "ABCDEFGH");
    // A name written on Windows in another case is the file opened.
    RecordFile upper(4);
    ASSERT_TRUE(upper.Open(Path("ft_18a1.key"), FileAccess::Read));
    EXPECT_EQ(upper.Path(), path);
    // A folder is not a record file.
    ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
    EXPECT_EQ(RecordFile(4).Open(Path("sub"), FileAccess::Read).Error(), EISDIR);
}

// A pipe (or a device) under a file's name is refused by every way a file is opened, at once and naming
// it: opening a pipe as a file waits for a writer, reading it never ends.
TEST_F(FileLayerTest, APipeOrADeviceUnderAFileNameIsRefusedAtOnce) {
    const std::string pipe = Path("fattura.xml");
    ASSERT_TRUE(testing_support::MakePipe(pipe));
    const std::string target = Path("copia.xml");
    const struct {
        const char* what;
        std::function<FileResult(const std::string&)> open;
    } ways[] = {
        {"read whole",
         [](const std::string& p) {
             std::string b;
             return ReadWholeFile(p, 1000, b);
         }},
        {"read its start",
         [](const std::string& p) {
             std::string b;
             return ReadFileStart(p, 1000, b);
         }},
        {"copied", [&target](const std::string& p) { return CopyWholeFile(p, target); }},
        {"opened to read", [](const std::string& p) { return RecordFile(1).Open(p, FileAccess::Read); }},
        {"opened to write", [](const std::string& p) { return RecordFile(1).Open(p, FileAccess::ReadWrite); }},
        {"opened to create", [](const std::string& p) { return RecordFile(1).Open(p, FileAccess::Create); }},
        {"opened locked",
         [](const std::string& p) { return RecordFile(1).Open(p, FileAccess::Read, FileLocking::Wait); }},
        {"appended to", [](const std::string& p) { return AppendToFile(p, "x", 1); }},
    };
    const std::string reason = ": non \xE8 un file ordinario (\xE8 una pipe, un dispositivo o un socket)";
    for (const auto& way : ways) {
        for (const std::string& path : {pipe, std::string("/dev/zero")}) {
            SCOPED_TRACE(std::string(way.what) + " " + path);
            FileResult result;
            EXPECT_TRUE(testing_support::ReturnsWithoutWaitingOn(pipe, [&] { result = way.open(path); }));
            EXPECT_EQ(result.Error(), kNotRegularFile);
            EXPECT_EQ(result.Text(), "Impossibile aprire il file " + path + reason);
        }
    }
    // The readers of text files too; nothing was made beside the pipe.
    std::vector<std::string> lines;
    TextReader reader;
    EXPECT_TRUE(testing_support::ReturnsWithoutWaitingOn(pipe, [&] {
        EXPECT_FALSE(ReadTextLines(pipe, lines));
        EXPECT_FALSE(reader.Open(pipe));
        EXPECT_FALSE(AppendTextLine(pipe, "riga"));
    }));
    EXPECT_EQ(Names(dir), QStringList());
    struct stat st {};
    ASSERT_EQ(::stat(pipe.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// A failure is told in words: what could not be done to which file and why. A file standing where a folder
// should be is named; a cause the program does not expect keeps words beside its number.
TEST_F(FileLayerTest, EveryCauseIsToldInWords) {
    const std::string blocking = Path("Scartati");
    ASSERT_TRUE(WriteTextLines(blocking, {"non una cartella"}));
    const struct {
        FileResult failure;
        std::string text;
    } cases[] = {
        {FileResult::Failure(FileStep::MakeFolder, blocking, EEXIST),
         "Impossibile creare la cartella " + blocking + ": al suo posto c'\xE8 un file con lo stesso nome"},
        {FileResult::Failure(FileStep::Open, blocking + "/nota.xml", ENOTDIR),
         "Impossibile aprire il file " + blocking + "/nota.xml: " + blocking + " \xE8 un file, non una cartella"},
        {FileResult::Failure(FileStep::Rename, Path("a.xml"), EEXIST),
         "Impossibile sostituire il file " + Path("a.xml") + ": esiste gi\xE0 un file con questo nome"},
        {FileResult::Failure(FileStep::Open, Path("a.xml"), 4095),
         "Impossibile aprire il file " + Path("a.xml") + ": errore imprevisto del sistema (codice 4095)"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.failure.Text(), c.text);
    // The causes met on files and folders are words, no number.
    for (const int error : {EEXIST, ENOTDIR, ENOTEMPTY, ENAMETOOLONG, ELOOP, EMFILE, ENFILE, EBUSY, ETXTBSY, EXDEV,
                            EINVAL, ENOMEM, EINTR, ENODEV, ENXIO, EOPNOTSUPP, ENOLCK, ESTALE, ETIMEDOUT, EHOSTDOWN,
                            EHOSTUNREACH, ENETDOWN, ENETUNREACH, ECONNRESET, EOVERFLOW}) {
        const std::string cause = DescribeFileError(error);
        EXPECT_EQ(cause.find_first_of("0123456789"), std::string::npos) << error << ": " << cause;
    }
}

TEST_F(FileLayerTest, AFailedWriteLeavesTheFileAsItWas) {
    const std::string path = Path("lines.DTT");
    Spill(path, "AAAABBBB");
    RecordFile f(4);
    ASSERT_TRUE(f.Open(path, FileAccess::ReadWrite));
    for (FileFault fault : {FileFault::Fail, FileFault::Torn}) {
        FaultAt at{FileStep::Write, 1, fault};
        Inject(at);
        int32_t first = -1;
        EXPECT_FALSE(f.Append("CCCCDDDD", 2, first));
        EXPECT_EQ(first, 2);
        EXPECT_EQ(Slurp(path), "AAAABBBB");
    }
    SetFileFaultHook({});
    // In place, the bytes a torn write overwrote are put back; across the end, both at once.
    FaultAt torn{FileStep::Write, 1, FileFault::Torn};
    Inject(torn);
    EXPECT_FALSE(f.Write(0, "XXXX"));
    FaultAt across{FileStep::Write, 1, FileFault::Torn};
    Inject(across);
    EXPECT_FALSE(f.WriteAt(6, "YYYYYY", 6));
    SetFileFaultHook({});
    EXPECT_EQ(Slurp(path), "AAAABBBB");
    // Records the caller has just read are put back from what it read, with nothing asked of the file.
    FaultAt over{FileStep::Write, 1, FileFault::Torn};
    Inject(over);
    EXPECT_FALSE(f.WriteManyOver(0, 2, "XXXXYYYY", "AAAABBBB"));
    SetFileFaultHook({});
    EXPECT_EQ(Slurp(path), "AAAABBBB");
    EXPECT_TRUE(f.Write(0, "XXXX"));
    EXPECT_EQ(Slurp(path), "XXXXBBBB");
    EXPECT_TRUE(f.WriteManyOver(1, 1, "ZZZZ", "BBBB"));
    EXPECT_EQ(Slurp(path), "XXXXZZZZ");
}

// A file this process alone writes keeps what was read and written through any handle sharing it:
// reads and sizes are answered from memory and follow every write, a failed write over kept bytes puts
// them back, and after a failed write or a cut the file is asked again.
TEST_F(FileLayerTest, AFileKeptWhileWrittenAloneFollowsItsOwnWrites) {
    const std::string path = Path("FT_18A1.DTT");
    Spill(path, "AAAABBBBCCCC");
    RecordFile owner(4);
    ASSERT_TRUE(owner.Open(path, FileAccess::ReadWrite));
    owner.KeepWhatIsRead();
    char got[9] = {};
    ASSERT_TRUE(owner.ReadMany(0, 2, got));
    // Read once: a change made behind the handle is not asked for again (no one else may write it).
    Spill(path, "aaaabbbbCCCC");
    ASSERT_TRUE(owner.ReadMany(0, 2, got));
    EXPECT_EQ(std::string(got, 8), "AAAABBBB");
    Spill(path, "AAAABBBBCCCC");

    RecordFile borrower(4);
    borrower.ShareOpen(owner);
    ASSERT_TRUE(borrower.Write(1, "XXXX"));  // over a kept record
    ASSERT_TRUE(borrower.Write(3, "DDDD"));  // past the end
    EXPECT_EQ(owner.Count(), 4);
    ASSERT_TRUE(owner.ReadMany(0, 2, got));
    EXPECT_EQ(std::string(got, 8), "AAAAXXXX");
    EXPECT_EQ(Slurp(path), "AAAAXXXXCCCCDDDD");

    // A torn write over kept bytes: they go back, and the next read asks the file.
    FaultAt torn{FileStep::Write, 1, FileFault::Torn};
    Inject(torn);
    EXPECT_FALSE(owner.WriteMany(0, 2, "YYYYZZZZ"));
    SetFileFaultHook({});
    EXPECT_EQ(Slurp(path), "AAAAXXXXCCCCDDDD");
    Spill(path, "EEEEXXXXCCCCDDDD");
    ASSERT_TRUE(owner.ReadMany(0, 2, got));
    EXPECT_EQ(std::string(got, 8), "EEEEXXXX");

    ASSERT_TRUE(borrower.Truncate(1));
    EXPECT_EQ(owner.Count(), 1);
    EXPECT_FALSE(owner.Read(1, got)) << "a cut record is not answered from memory";
    borrower.Close();
    ASSERT_TRUE(owner.Write(1, "FFFF"));
    EXPECT_EQ(Slurp(path), "EEEEFFFF");
}

// Ranges kept that meet or overlap answer a read across them from memory, whichever was read first; a gap
// between them sends the read to the file.
TEST_F(FileLayerTest, KeptRangesThatMeetAnswerAReadAcrossThem) {
    const std::string path = Path("FT_18A1.DT_");
    struct Case {
        const char* name;
        int32_t firstAt, firstCount, thenAt, thenCount;
        int32_t across, acrossCount;
        const char* got;
    };
    const Case cases[] = {
        {"the second after the first", 0, 2, 2, 2, 0, 4, "AAAABBBBCCCCDDDD"},
        {"the second before the first", 2, 2, 0, 2, 0, 4, "AAAABBBBCCCCDDDD"},
        {"overlapping", 1, 2, 0, 2, 0, 3, "AAAABBBBCCCC"},
        {"inside", 0, 4, 1, 2, 0, 4, "AAAABBBBCCCCDDDD"},
        {"a gap between them", 0, 1, 2, 1, 0, 3, "aaaabbbbcccc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Spill(path, "AAAABBBBCCCCDDDD");
        RecordFile f(4);
        ASSERT_TRUE(f.Open(path, FileAccess::ReadWrite));
        f.KeepWhatIsRead();
        char got[17] = {};
        ASSERT_TRUE(f.ReadMany(c.firstAt, c.firstCount, got));
        ASSERT_TRUE(f.ReadMany(c.thenAt, c.thenCount, got));
        Spill(path, "aaaabbbbccccdddd");  // behind the handle: seen only by a read that asks the file
        ASSERT_TRUE(f.ReadMany(c.across, c.acrossCount, got));
        EXPECT_EQ(std::string(got, static_cast<size_t>(c.acrossCount) * 4), c.got);
    }
}

TEST_F(FileLayerTest, CountsAreWholeRecordsAndShortReadsSaySo) {
    const std::string path = Path("NumDocPA.Arc");
    Spill(path, std::string(125, 'z'));  // two records of 60 and a torn tail of 5
    RecordFile f(60);
    ASSERT_TRUE(f.Open(path, FileAccess::Read));
    EXPECT_EQ(f.Count(), 2);
    char buffer[60];
    EXPECT_TRUE(f.Read(1, buffer));
    const FileResult past = f.Read(2, buffer);
    EXPECT_FALSE(past);
    EXPECT_EQ(past.Error(), 0);
    EXPECT_EQ(past.Text(), "Lettura non riuscita del file " + path + ": il file \xE8 pi\xF9 corto del previsto");
    EXPECT_FALSE(f.Read(-1, buffer));
}

TEST_F(FileLayerTest, ALockedFileRefusesASecondHolderUntilItIsClosed) {
    const std::string path = Path("InfoMu.dat");
    Spill(path, std::string(8, '\0'));
    RecordFile first(4), second(4);
    ASSERT_TRUE(first.Open(path, FileAccess::ReadWrite, FileLocking::Wait));
    const FileResult busy = second.Open(path, FileAccess::ReadWrite, FileLocking::Try);
    EXPECT_FALSE(busy);
    EXPECT_EQ(busy.Step(), FileStep::Lock);
    EXPECT_FALSE(second.IsOpen());
    first.Close();
    EXPECT_TRUE(second.Open(path, FileAccess::ReadWrite, FileLocking::Try));
}

TEST_F(FileLayerTest, ASnapshotKeepsTheOldContentAfterTheFileIsReplaced) {
    const std::string path = Path("CLIENTI.A1R");
    Spill(path, "vecchio");
    std::string snapshot;
    ASSERT_TRUE(SnapshotFile(path, snapshot));
    ASSERT_TRUE(SaveWholeFile(path, "nuovo"));
    EXPECT_EQ(Slurp(snapshot), "vecchio");
    ASSERT_TRUE(ReplaceFile(snapshot, Path("CLIENTI.Sr")));
    EXPECT_EQ(Slurp(Path("CLIENTI.Sr")), "vecchio");
    EXPECT_EQ(Slurp(path), "nuovo");
    EXPECT_TRUE(RemoveFile(Path("CLIENTI.Sr")));
    EXPECT_TRUE(RemoveFile(Path("CLIENTI.Sr")));  // already gone: no failure
}

TEST_F(FileLayerTest, CopyReplacesTheTargetOnlyWhenComplete) {
    const std::string source = Path("FT_18A1.TST");
    const std::string target = Path("FT_18A1.TS_");
    Spill(source, std::string(300000, 's'));
    Spill(target, "mirror");
    FaultAt at{FileStep::Write, 1, FileFault::Fail};
    Inject(at);
    EXPECT_FALSE(CopyWholeFile(source, target));
    SetFileFaultHook({});
    EXPECT_EQ(Slurp(target), "mirror");
    EXPECT_TRUE(CopyWholeFile(source, target));
    EXPECT_EQ(Slurp(target), Slurp(source));
    EXPECT_EQ(CopyWholeFile(Path("missing"), target).Error(), ENOENT);
}

TEST_F(FileLayerTest, ACopyThatKeepsExistingFilesNeverReplacesOne) {
    const std::string source = Path("fornitoreB.pdf");
    const std::string target = Path("fattura.pdf");
    Spill(source, "B");
    CopyOptions keep;
    keep.keepExisting = true;
    ASSERT_TRUE(CopyWholeFile(source, target, keep));
    EXPECT_EQ(Slurp(target), "B");
    // The name is taken now, also by a file that appeared after the copy began: refused, nothing left.
    Spill(source, "C");
    const FileResult second = CopyWholeFile(source, target, keep);
    EXPECT_FALSE(second);
    EXPECT_EQ(second.Step(), FileStep::Rename);
    EXPECT_EQ(second.Error(), EEXIST);
    EXPECT_EQ(Slurp(target), "B");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);  // no temporary left
}

// A folder written on Windows holds the program's files under spellings of its own. Every way of writing
// a whole file replaces the file of that name whatever its case, never making a second one beside it; a
// copy that must take a free name counts the other spelling as taken; the readers find it; and each
// answer under another spelling is heard by the observer.
TEST_F(FileLayerTest, WritersReplaceAFileSpeltInAnotherCaseAndReadersFindIt) {
    std::vector<std::pair<std::string, std::string>> heard;
    SetSpellingObserver([&](const std::string& asked, const std::string& found) { heard.emplace_back(asked, found); });
    const struct {
        const char* what;
        std::function<FileResult(const std::string&)> write;  // writes "nuovo" under the name given
    } writers[] = {
        {"whole file", [](const std::string& p) { return SaveWholeFile(p, "nuovo"); }},
        {"text writer",
         [](const std::string& p) {
             return WriteTextLines(p, {"nuovo"}) ? FileResult() : FileResult::Failure(FileStep::Write, p, EIO);
         }},
        {"copy",
         [this](const std::string& p) {
             Spill(Path("sorgente.bin"), "nuovo");
             return CopyWholeFile(Path("sorgente.bin"), p);
         }},
        {"batch",
         [](const std::string& p) {
             WholeFileBatch batch;
             const FileResult added = batch.Add(p, "nuovo");
             return added ? batch.Commit() : added;
         }},
        {"rename",
         [this](const std::string& p) {
             Spill(Path("rinomina.tmp"), "nuovo");
             return ReplaceFile(Path("rinomina.tmp"), p);
         }},
    };
    for (const auto& w : writers) {
        QFile::remove(dir.filePath("BRndkey.DAT"));
        Spill(Path("BRndkey.DAT"), "vecchio");
        heard.clear();
        ASSERT_TRUE(w.write(Path("BRndkey.dat"))) << w.what;
        EXPECT_EQ(Slurp(Path("BRndkey.DAT")), w.what == std::string("text writer") ? "nuovo\r\n" : "nuovo") << w.what;
        EXPECT_FALSE(QFile::exists(dir.filePath("BRndkey.dat"))) << w.what;
        ASSERT_FALSE(heard.empty()) << w.what;
        EXPECT_EQ(heard.front(), std::make_pair(Path("BRndkey.dat"), Path("BRndkey.DAT"))) << w.what;
    }

    // A name that must be free is not free when another spelling holds it.
    CopyOptions keep;
    keep.keepExisting = true;
    const FileResult taken = CopyWholeFile(Path("sorgente.bin"), Path("brndkey.dat"), keep);
    EXPECT_EQ(taken.Error(), EEXIST);
    EXPECT_FALSE(QFile::exists(dir.filePath("brndkey.dat")));

    // The readers find it; only the case of a rename's own file changes when asked to.
    std::vector<std::string> lines;
    EXPECT_TRUE(ReadTextLines(Path("brndkey.dat"), lines));
    EXPECT_EQ(lines, std::vector<std::string>{"nuovo"});
    std::string bytes;
    EXPECT_TRUE(ReadWholeFile(Path("BRNDKEY.DAT"), 100, bytes));
    EXPECT_EQ(bytes, "nuovo");
    ASSERT_TRUE(ReplaceFile(Path("BRndkey.DAT"), Path("BRNDKEY.DAT")));
    EXPECT_EQ(Names(dir).filter("brndkey", Qt::CaseInsensitive), QStringList{"BRNDKEY.DAT"});

    // Names that exist as asked are not heard.
    heard.clear();
    EXPECT_TRUE(ReadTextLines(Path("BRNDKEY.DAT"), lines));
    EXPECT_TRUE(SaveWholeFile(Path("nuovo.txt"), "x"));
    EXPECT_TRUE(heard.empty());
    SetSpellingObserver(nullptr);

    // A record file opened to be created takes the file of that name in another case, never a second one.
    {
        RecordFile f(1);
        ASSERT_TRUE(f.Open(Path("brndkey.dat"), FileAccess::Create));
        EXPECT_EQ(f.Path(), Path("BRNDKEY.DAT"));
        char c = 0;
        EXPECT_TRUE(f.ReadAt(0, &c, 1));
        EXPECT_EQ(c, 'n');
    }
    EXPECT_EQ(Names(dir).filter("brndkey", Qt::CaseInsensitive), QStringList{"BRNDKEY.DAT"});
    // The program's own file asked for as written is that one: another spelling is neither looked for
    // nor touched.
    ASSERT_TRUE(SaveWholeFile(Path("brndkey.dat"), "proprio", Durability::OnClose, Spelling::AsWritten));
    EXPECT_EQ(Slurp(Path("brndkey.dat")), "proprio");
    EXPECT_EQ(Slurp(Path("BRNDKEY.DAT")), "nuovo");
}

// ---- Many whole files with one sync pass

namespace {

// Three e-invoices in two folders: two replace older files, one is new; one is larger than a pipe's
// worth of bytes so that a torn write really cuts it.
struct Target {
    const char* name;
    const char* old;  // nullptr: the file does not exist before
    std::string fresh;
};

class WholeFileBatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QDir(dir.path()).mkpath("2026"));
        targets = {{"IT01_A0001.xml", "vecchia A\r\n", "<nuova A/>\r\n"},
                   {"2026/IT01_A0002.xml", "vecchia B\r\n", std::string(200000, 'b')},
                   {"IT01_A0003.xml", nullptr, "<nuova C/>\r\n"}};
    }
    void TearDown() override { SetFileFaultHook({}); }

    std::string Path(const Target& t) const { return dir.filePath(t.name).toStdString(); }
    void WriteOldFiles() {
        for (const Target& t : targets) {
            if (t.old) Spill(Path(t), t.old);
            else QFile::remove(QString::fromStdString(Path(t)));
        }
    }
    FileResult RunBatch() {
        WholeFileBatch batch;
        for (const Target& t : targets) {
            FileResult added = batch.Add(Path(t), t.fresh);
            if (!added) return added;
        }
        return batch.Commit();
    }
    // Each target old or new, whole; counts how many are new.
    int CheckEachWholeAndCountNew() {
        int fresh = 0;
        for (const Target& t : targets) {
            const std::string now = Slurp(Path(t));
            if (now == t.fresh) {
                ++fresh;
                continue;
            }
            EXPECT_EQ(now, t.old ? t.old : "<missing>") << t.name;
        }
        return fresh;
    }
    // Every file of both folders that is no target (a temporary left behind).
    QStringList Strays() const {
        QStringList strays;
        for (const QString& folder : {dir.path(), dir.filePath("2026")})
            for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
                if (!name.startsWith("IT01_A000") || !name.endsWith(".xml")) strays << name;
        return strays;
    }

    QTemporaryDir dir;
    std::vector<Target> targets;
};

}  // namespace

TEST_F(WholeFileBatchTest, ReplacesEveryFileAndKeepsTheirPermissions) {
    WriteOldFiles();
    ASSERT_EQ(chmod(Path(targets[0]).c_str(), 0640), 0);
    ASSERT_TRUE(RunBatch());
    EXPECT_EQ(CheckEachWholeAndCountNew(), 3);
    EXPECT_TRUE(Strays().isEmpty()) << Strays().join(",").toStdString();
    struct stat st {};
    ASSERT_EQ(stat(Path(targets[0]).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // Every file is synced before the first rename; then each folder once for the new names.
    std::vector<FileStep> order;
    SetFileFaultHook([&order](const FileFaultPoint& p) {
        if (p.step != FileStep::Write) order.push_back(p.step);
        return FileFault::None;
    });
    ASSERT_TRUE(RunBatch());
    const std::vector<FileStep> expected = {FileStep::Sync,   FileStep::Sync,   FileStep::Sync, FileStep::Rename,
                                            FileStep::Rename, FileStep::Rename, FileStep::Sync, FileStep::Sync};
    EXPECT_EQ(order, expected);
}

TEST_F(WholeFileBatchTest, ABatchDroppedOrRefusedLeavesTheOldFilesAndNoTrace) {
    WriteOldFiles();
    {
        WholeFileBatch batch;
        for (const Target& t : targets) ASSERT_TRUE(batch.Add(Path(t), t.fresh));
        EXPECT_EQ(batch.Count(), 3u);
    }
    EXPECT_EQ(CheckEachWholeAndCountNew(), 0);
    EXPECT_TRUE(Strays().isEmpty()) << Strays().join(",").toStdString();

    // A folder where a file should go is refused; the files added before are still written.
    ASSERT_TRUE(QDir(dir.path()).mkdir("Cartella.xml"));
    WholeFileBatch batch;
    ASSERT_TRUE(batch.Add(Path(targets[0]), targets[0].fresh));
    const FileResult onFolder = batch.Add(dir.filePath("Cartella.xml").toStdString(), "x");
    EXPECT_EQ(onFolder.Error(), EISDIR);
    EXPECT_EQ(batch.Count(), 1u);
    ASSERT_TRUE(batch.Commit());
    EXPECT_EQ(Slurp(Path(targets[0])), targets[0].fresh);
    EXPECT_EQ(batch.Count(), 0u);
}

// Each step of the batch fails in turn (a write also torn): no target is ever cut, nothing is
// renamed before every temporary reached the disk, and the failure names the file in Italian.
TEST_F(WholeFileBatchTest, ABatchThatFailsAtAnyStepLeavesEveryFileWhole) {
    WriteOldFiles();
    const int steps = testing_support::CountWriteSteps([&] { ASSERT_TRUE(RunBatch()); });
    ASSERT_EQ(steps, 3 + 3 + 3 + 2);  // writes, syncs, renames, folder syncs
    for (FileFault fault : {FileFault::Fail, FileFault::Torn}) {
        for (int k = 1; k <= steps; ++k) {
            SCOPED_TRACE("step " + std::to_string(k) + (fault == FileFault::Torn ? " torn" : ""));
            WriteOldFiles();
            FileStep failed = FileStep::Open;
            int seen = 0;
            SetFileFaultHook([&](const FileFaultPoint& p) {
                if (++seen != k) return FileFault::None;
                failed = p.step;
                // Only writes tear; any other step simply fails.
                return p.step == FileStep::Write ? fault : FileFault::Fail;
            });
            const FileResult result = RunBatch();
            SetFileFaultHook({});
            EXPECT_FALSE(result);
            const int fresh = CheckEachWholeAndCountNew();
            EXPECT_TRUE(Strays().isEmpty()) << Strays().join(",").toStdString();
            const std::string text = result.Text();
            switch (failed) {
            case FileStep::Write:
                EXPECT_EQ(fresh, 0);
                EXPECT_EQ(text.rfind("Scrittura non riuscita sul file " + Path(targets[size_t(k - 1)]), 0), 0u) << text;
                break;
            case FileStep::Sync:
                // A file's sync: nothing renamed; a folder's sync: every file is already new.
                if (k <= 6) {
                    EXPECT_EQ(fresh, 0);
                    EXPECT_EQ(text.rfind("Scrittura non riuscita sul file " + Path(targets[size_t(k - 4)]), 0), 0u)
                        << text;
                } else {
                    EXPECT_EQ(fresh, 3);
                    EXPECT_EQ(text.rfind("Scrittura non riuscita sul file " + dir.path().toStdString(), 0), 0u)
                        << text;
                }
                break;
            case FileStep::Rename: {
                // The other files are renamed: each is independent of the others.
                const Target& kept = targets[size_t(k - 7)];
                EXPECT_EQ(fresh, 2);
                EXPECT_EQ(Slurp(Path(kept)), kept.old ? std::string(kept.old) : "<missing>");
                EXPECT_EQ(text, "Impossibile sostituire il file " + Path(kept) + ": errore del disco o della rete");
                break;
            }
            default: ADD_FAILURE() << "unexpected step";
            }
            EXPECT_NE(text.find(": errore del disco o della rete"), std::string::npos) << text;
        }
    }
}

// ---- A batch with a note: all of its files or none

namespace {

class NotedBatchTest : public WholeFileBatchTest {
protected:
    std::string Note() const { return dir.filePath("nota~").toStdString(); }
    FileResult RunNotedBatch() {
        WholeFileBatch batch;
        batch.KeepNote(Note(), dir.path().toStdString());
        for (const Target& t : targets) {
            FileResult added = batch.Add(Path(t), t.fresh);
            if (!added) return added;
        }
        return batch.Commit();
    }
    NotedBatchEnd NextStart() const { return FinishNotedBatch(Note(), dir.path().toStdString()); }
    // A batch stopped once its note is written: every rename of a file refused.
    void StopAfterTheNote() {
        SetFileFaultHook([this](const FileFaultPoint& p) {
            return p.step == FileStep::Rename && p.path != Note() ? FileFault::Fail : FileFault::None;
        });
        EXPECT_FALSE(RunNotedBatch());
        SetFileFaultHook({});
        ASSERT_TRUE(QFile::exists(QString::fromStdString(Note())));
        ASSERT_EQ(CheckEachWholeAndCountNew(), 0);
    }
    // The temporaries a stopped batch left, with their folder.
    QStringList Temporaries() const {
        QStringList found;
        for (const QString& folder : {dir.path(), dir.filePath("2026")})
            for (const QString& name : QDir(folder).entryList({"*.tmp~"}, QDir::Files | QDir::Hidden))
                found << folder + "/" + name;
        return found;
    }
};

}  // namespace

// Each step failing in turn, then the next start: the files are all old or all new, and neither the note
// nor a temporary is left. A failure before the note changes nothing; from the note on the batch is
// decided, and a rename that fails once is tried again.
TEST_F(NotedBatchTest, EachStepFailingInTurnLeavesAllOldOrAllNewAfterTheNextStart) {
    WriteOldFiles();
    const int steps = testing_support::CountWriteSteps([&] { ASSERT_TRUE(RunNotedBatch()); });
    ASSERT_EQ(CheckEachWholeAndCountNew(), 3);
    EXPECT_TRUE(Strays().isEmpty()) << Strays().join(",").toStdString();
    int before = 0, after = 0;
    for (int k = 1; k <= steps; ++k) {
        SCOPED_TRACE("step " + std::to_string(k));
        WriteOldFiles();
        int seen = 0;
        FileStep failed = FileStep::Open;
        SetFileFaultHook([&](const FileFaultPoint& p) {
            if (++seen != k) return FileFault::None;
            failed = p.step;
            return FileFault::NoSpace;
        });
        const FileResult result = RunNotedBatch();
        SetFileFaultHook({});
        const int fresh = CheckEachWholeAndCountNew();
        if (!result) {
            EXPECT_EQ(result.Error(), ENOSPC);
            EXPECT_TRUE(fresh == 0 || fresh == 3) << fresh;
        } else {
            EXPECT_EQ(fresh, 3);  // a rename tried again, or the note's removal left to the start
        }
        before += fresh == 0;
        after += fresh == 3;
        const NotedBatchEnd end = NextStart();
        EXPECT_TRUE(end.failure.Ok()) << end.failure.Text();
        EXPECT_TRUE(end.notPlaced.empty() && end.newerKept.empty());
        EXPECT_EQ(CheckEachWholeAndCountNew(), fresh);
        EXPECT_TRUE(Strays().isEmpty()) << Strays().join(",").toStdString() << " (" << int(failed) << ")";
    }
    EXPECT_GT(before, 0);
    EXPECT_GT(after, 0);
}

// A power cut at each step of the batch, each state it may leave replayed and the program started on it:
// the files are all old or all new, whole.
TEST_F(NotedBatchTest, APowerCutAtAnyStepLeavesAllOldOrAllNewAfterTheNextStart) {
    WriteOldFiles();
    std::vector<testing_support::PowerCutJournal::Files> states;
    {
        testing_support::PowerCutJournal journal(dir.path().toStdString());
        ASSERT_TRUE(RunNotedBatch());
        journal.Stop();
        EXPECT_GT(journal.DataSyncs(), 3u);
        states = journal.States();
    }
    int allOld = 0, allNew = 0;
    for (size_t i = 0; i < states.size(); ++i) {
        SCOPED_TRACE("state " + std::to_string(i));
        testing_support::PowerCutJournal::Put(dir.path().toStdString(), states[i]);
        ASSERT_TRUE(QDir(dir.path()).mkpath("2026"));
        const bool noted = QFile::exists(QString::fromStdString(Note()));
        const NotedBatchEnd end = NextStart();
        const int fresh = CheckEachWholeAndCountNew();
        EXPECT_TRUE(fresh == 0 || fresh == 3) << fresh;
        allOld += fresh == 0;
        allNew += fresh == 3;
        EXPECT_FALSE(QFile::exists(QString::fromStdString(Note())));
        // A note found is told whole: every file new (put in place now or before), or every file as it was.
        if (noted) {
            EXPECT_EQ(end.placed.size() + end.foundPlaced.size(), fresh == 3 ? 3u : 0u);
            EXPECT_EQ(end.notPlaced.size(), fresh == 0 ? 3u : 0u);
        }
        // Cut before its note, the batch leaves temporaries only: the start's clean-up takes them (nothing
        // names them).
        for (const QString& stray : Strays()) EXPECT_TRUE(stray.endsWith(".tmp~")) << stray.toStdString();
    }
    EXPECT_GT(allOld, 0);
    EXPECT_GT(allNew, 0);
}

// The next start's own finishing cut by a power cut at any step, or killed at any step, then the program
// started again: every file new, no note and no temporary left, and what was done told by the start that
// removed the note (its telling comes first) or by the next one, which finds the files in place.
TEST_F(NotedBatchTest, AStartStoppedWhileFinishingIsToldByItOrByTheNext) {
    const auto stoppedAfterTheNote = [this] {
        WriteOldFiles();
        StopAfterTheNote();
        ASSERT_EQ(Temporaries().size(), 3);
    };
    // Told: the targets the start says are new now.
    std::vector<std::string> told;
    const auto startTelling = [this, &told] {
        return FinishNotedBatch(Note(), dir.path().toStdString(), [&told](const NotedBatchEnd& end) {
            told = end.placed;
            told.insert(told.end(), end.foundPlaced.begin(), end.foundPlaced.end());
        });
    };
    const auto checkAfterNextStart = [&](bool toldBefore) {
        const bool noted = QFile::exists(QString::fromStdString(Note()));
        told.clear();
        (void)startTelling();
        EXPECT_EQ(CheckEachWholeAndCountNew(), 3);
        EXPECT_TRUE(Strays().isEmpty()) << Strays().join(",").toStdString();
        // The note gone, the start that removed it had told; left, this start tells every file.
        if (noted) {
            EXPECT_EQ(told.size(), 3u);
        } else {
            EXPECT_TRUE(toldBefore);
        }
    };

    stoppedAfterTheNote();
    std::vector<testing_support::PowerCutJournal::Files> states;
    size_t toldAt = 0;  // the journal's steps when the start told
    {
        testing_support::PowerCutJournal journal(dir.path().toStdString());
        const NotedBatchEnd end = FinishNotedBatch(Note(), dir.path().toStdString(),
                                                   [&](const NotedBatchEnd&) { toldAt = journal.Steps(); });
        journal.Stop();
        ASSERT_EQ(end.placed.size(), 3u);
        ASSERT_GT(toldAt, 0u);
        // Cut before the telling, the note is always there: each state says whether the start had told.
        for (size_t cut = 0; cut <= journal.Steps(); ++cut)
            for (auto& state : journal.States([cut](size_t c) { return c == cut; })) {
                state["~told"] = cut >= toldAt ? "1" : "0";
                states.push_back(std::move(state));
            }
    }
    ASSERT_GT(states.size(), 3u);
    for (size_t i = 0; i < states.size(); ++i) {
        SCOPED_TRACE("state " + std::to_string(i));
        const bool toldBefore = states[i]["~told"] == "1";
        states[i].erase("~told");
        testing_support::PowerCutJournal::Put(dir.path().toStdString(), states[i]);
        checkAfterNextStart(toldBefore);
    }

    stoppedAfterTheNote();
    const int steps = testing_support::CountWriteSteps([&] { (void)startTelling(); });
    ASSERT_GT(steps, 3);
    for (int k = 1; k <= steps; ++k) {
        SCOPED_TRACE("start killed at step " + std::to_string(k));
        stoppedAfterTheNote();
        // The telling is the last thing before the note's removal: a start killed at the removal had told.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            SetFileFaultHook(testing_support::KillingFaultHook(k, false));
            (void)startTelling();
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        checkAfterNextStart(true);
    }
}

// Started after a stop past the note: a file another workstation saved meanwhile is left as it is, the
// others are put in place; a temporary that is not whole any more puts none in place.
TEST_F(NotedBatchTest, TheNextStartKeepsANewerSaveAndPutsNothingWithATemporaryNotWhole) {
    WriteOldFiles();
    StopAfterTheNote();
    Spill(Path(targets[0]), "salvata da un'altra postazione\r\n");
    NotedBatchEnd end = NextStart();
    EXPECT_TRUE(end.noted);
    EXPECT_EQ(end.newerKept, std::vector<std::string>{Path(targets[0])});
    EXPECT_EQ(end.placed.size(), 2u);
    EXPECT_EQ(Slurp(Path(targets[0])), "salvata da un'altra postazione\r\n");
    EXPECT_TRUE(Slurp(Path(targets[1])) == targets[1].fresh);
    EXPECT_TRUE(Slurp(Path(targets[2])) == targets[2].fresh);
    EXPECT_TRUE(Strays().isEmpty()) << Strays().join(",").toStdString();

    WriteOldFiles();
    StopAfterTheNote();
    const QStringList left = Temporaries();
    ASSERT_EQ(left.size(), 3);
    ASSERT_TRUE(QFile::resize(left[1], 5));
    end = NextStart();
    EXPECT_TRUE(end.placed.empty());
    EXPECT_EQ(end.notPlaced.size(), 3u);
    EXPECT_EQ(CheckEachWholeAndCountNew(), 0);
    EXPECT_TRUE(Strays().isEmpty()) << Strays().join(",").toStdString();
    // Without a note the start looks no further.
    EXPECT_FALSE(NextStart().noted);
}

// What a note still there names, as the removal of leftovers asks it: each temporary of the stopped batch, in
// both folders; nothing without a note; and "not known" for a note that does not read as one (cut, emptied,
// foreign bytes), so that no temporary is taken for a leftover then.
TEST_F(NotedBatchTest, ANoteTellsTheTemporariesItNamesOrThatTheyAreNotKnown) {
    std::vector<std::string> named;
    EXPECT_TRUE(TemporariesNamedByNote(Note(), dir.path().toStdString(), named));
    EXPECT_TRUE(named.empty());

    WriteOldFiles();
    StopAfterTheNote();
    ASSERT_TRUE(TemporariesNamedByNote(Note(), dir.path().toStdString(), named));
    const QStringList left = Temporaries();
    std::vector<std::string> expected;
    for (const QString& path : left) expected.push_back(NativePath(path.toStdString()));
    std::sort(named.begin(), named.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(named, expected);
    ASSERT_EQ(expected.size(), 3u);

    const std::string whole = Slurp(Note());
    const struct {
        const char* what;
        std::string note;
    } damaged[] = {{"cut before its end", whole.substr(0, whole.size() / 2)},
                   {"emptied", ""},
                   {"foreign bytes", std::string(whole.size(), '\0')}};
    for (const auto& d : damaged) {
        SCOPED_TRACE(d.what);
        Spill(Note(), d.note);
        named = {"x"};
        EXPECT_FALSE(TemporariesNamedByNote(Note(), dir.path().toStdString(), named));
        EXPECT_TRUE(named.empty());
    }
}

// The process is killed at each step in turn (a write also half done): afterwards every target is its
// old content or its new one, whole, never a cut file.
TEST_F(WholeFileBatchTest, ABatchKilledAtAnyStepLeavesEveryFileWhole) {
    WriteOldFiles();
    const int steps = testing_support::CountWriteSteps([&] { ASSERT_TRUE(RunBatch()); });
    int allOld = 0, allNew = 0;
    for (bool tear : {false, true}) {
        for (int k = 1; k <= steps; ++k) {
            SCOPED_TRACE("killed at step " + std::to_string(k) + (tear ? " torn" : ""));
            WriteOldFiles();
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                SetFileFaultHook(testing_support::KillingFaultHook(k, tear));
                (void)RunBatch();
                _exit(0);
            }
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
            const int fresh = CheckEachWholeAndCountNew();
            allOld += fresh == 0;
            allNew += fresh == 3;
            // A killed process may leave its temporaries; they never carry a target's name.
            for (const QString& stray : Strays()) EXPECT_TRUE(stray.endsWith(".tmp~")) << stray.toStdString();
            for (const QString& folder : {dir.path(), dir.filePath("2026")})
                for (const QString& name : QDir(folder).entryList({"*.tmp~"}, QDir::Files | QDir::Hidden))
                    QFile::remove(folder + "/" + name);
        }
    }
    EXPECT_GT(allOld, 0);
    EXPECT_GT(allNew, 0);
}

// A table made zeros holds only zeros, whether it takes fresh mapped memory (large, growing) or clears
// memory it already holds (smaller than what it had, or small), after values were written into it; so
// does a table grown by elements made without a value.
TEST(LargeTables, MadeZerosHoldNothingElse) {
    struct Case {
        size_t before, count;
    };
    for (const Case c : {Case{0, 10}, Case{0, 100000}, Case{50, 100000}, Case{200000, 100000}, Case{100, 10},
                         Case{100000, 100000}}) {
        SCOPED_TRACE(testing::Message() << c.before << " values, then " << c.count << " zeros");
        std::vector<uint32_t, LargeTableAllocator<uint32_t>> table(c.before, 0xA5A5A5A5u);
        AssignZeroes(table, c.count);
        ASSERT_EQ(table.size(), c.count);
        EXPECT_EQ(std::count(table.begin(), table.end(), 0u), static_cast<std::ptrdiff_t>(c.count));
    }
    // A table grown again within memory that held values, small or mapped, shows zeros past what it kept.
    for (const size_t size : {size_t{100}, size_t{100000}}) {
        std::vector<uint32_t, LargeTableAllocator<uint32_t>> table(size, 0xA5A5A5A5u);
        table.resize(10);
        table.resize(size);
        EXPECT_EQ(std::count(table.begin() + 10, table.end(), 0u), static_cast<std::ptrdiff_t>(size - 10)) << size;
    }
    // Freed and mapped again: fresh memory never shows what an earlier table held.
    for (int round = 0; round < 3; ++round) {
        std::vector<uint32_t, LargeTableAllocator<uint32_t>> table;
        table.reserve(100000);
        table.assign(100000, 0xA5A5A5A5u);
        table = {};
        AssignZeroes(table, 100000);
        EXPECT_EQ(std::count(table.begin(), table.end(), 0u), 100000);
    }
}

// What a durable save puts on the disk, in order, as the write journal hears it: a whole file's data
// synced before its rename and the folder synced after it (not for a save that only survives a crash of
// the program); a record file created has its folder synced before anything is written to it; an append
// carries the offset it landed at.
TEST_F(FileLayerTest, TheJournalHearsADurableSaveInTheOrderThePowerCutReplayNeeds) {
    std::vector<std::string> heard;
    const std::string folder = dir.path().toStdString();
    SetWriteJournal([&heard, &folder](const JournalEntry& e) {
        std::string name = e.path.substr(e.path.rfind('/') + 1);
        if (name.size() > 5 && name.compare(name.size() - 5, 5, ".tmp~") == 0) name = "temporary";
        if (e.path == folder) name = "folder";
        std::string line = std::string(StepName(e.step)) + " " + name;
        if (e.step == JournalStep::Write) line += " @" + std::to_string(e.offset) + "+" + std::to_string(e.size);
        heard.push_back(line);
    });
    ASSERT_TRUE(SaveWholeFile(Path("a.txt"), "uno"));
    EXPECT_EQ(heard, (std::vector<std::string>{"create temporary", "write temporary @0+3", "data temporary",
                                               "rename a.txt", "names folder"}));
    heard.clear();
    ASSERT_TRUE(SaveWholeFile(Path("a.txt"), "due", Durability::OnClose));
    EXPECT_EQ(heard, (std::vector<std::string>{"create temporary", "write temporary @0+3", "rename a.txt"}));
    heard.clear();
    {
        RecordFile file(4);
        ASSERT_TRUE(file.Open(Path("r.dat"), FileAccess::Create));
        int32_t first = 0;
        ASSERT_TRUE(file.Append("abcdefgh", 2, first));
        ASSERT_TRUE(file.Sync());
        ASSERT_TRUE(AppendToFile(Path("r.dat"), "ijkl", 4));
    }
    ASSERT_TRUE(RemoveFile(Path("a.txt")));
    EXPECT_EQ(heard, (std::vector<std::string>{"create r.dat", "names folder", "write r.dat @0+8", "data r.dat",
                                               "write r.dat @8+4", "remove a.txt"}));
    // A tree removed is heard name by name, each folder after what it held (a staging folder's note goes with
    // it); an empty folder removed too.
    ASSERT_TRUE(MakeFolderDurably(Path("t/u")));
    ASSERT_TRUE(MakeFolderDurably(Path("e")));
    ASSERT_TRUE(SaveWholeFile(Path("t/u/nota.txt"), "nota"));
    ASSERT_TRUE(SaveWholeFile(Path("t/b.xml"), "b"));
    heard.clear();
    ASSERT_TRUE(RemoveFolderTree(Path("t")));
    ASSERT_TRUE(RemoveEmptyFolder(Path("e")));
    SetWriteJournal({});
    EXPECT_EQ(heard, (std::vector<std::string>{"remove b.xml", "remove nota.txt", "remove u", "remove t", "remove e"}));
}

// A small file written over in place: the same file (no temporary, no rename, no folder sync once it exists),
// cut when it was longer, created with its name on the disk when missing, its old bytes kept when the write
// or the cut fails; a failed sync is a failed save; more than a sector is refused.
TEST_F(FileLayerTest, ASmallFileIsWrittenOverInPlaceAndSyncedOnce) {
    std::vector<std::string> heard;
    SetWriteJournal([&heard](const JournalEntry& e) {
        heard.push_back(std::string(StepName(e.step)) + " " + e.path.substr(e.path.rfind('/') + 1));
    });
    const std::string path = Path("FT_18A1.DAT");
    ASSERT_TRUE(OverwriteSmallFile(path, "9\r\n"));
    EXPECT_EQ(heard, (std::vector<std::string>{"create FT_18A1.DAT", "names " + dir.path().section('/', -1).toStdString(),
                                               "write FT_18A1.DAT", "data FT_18A1.DAT"}));
    struct stat first {};
    ASSERT_EQ(stat(path.c_str(), &first), 0);
    struct Case {
        const char* name;
        std::string old, written;
    };
    const Case cases[] = {
        {"grows", "9\r\n", "10\r\n"},
        {"same length", "10\r\n", "11\r\n"},
        {"shorter: cut after the write", "1000\r\nresto\r\n", "999\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Spill(path, c.old);
        heard.clear();
        ASSERT_TRUE(OverwriteSmallFile(path, c.written));
        EXPECT_EQ(Slurp(path), c.written);
        std::vector<std::string> expected = {"write FT_18A1.DAT", "data FT_18A1.DAT"};
        if (c.old.size() > c.written.size()) expected.insert(expected.begin() + 1, "truncate FT_18A1.DAT");
        EXPECT_EQ(heard, expected);
        struct stat now {};
        ASSERT_EQ(stat(path.c_str(), &now), 0);
        EXPECT_EQ(now.st_ino, first.st_ino) << "written in place";
        EXPECT_EQ(Names(dir), QStringList{"FT_18A1.DAT"});
    }
    SetWriteJournal({});
    const struct {
        const char* name;
        FileStep step;
        FileFault fault;
        const char* left;
    } failures[] = {
        {"write", FileStep::Write, FileFault::Fail, "1000\r\nresto\r\n"},
        {"torn write", FileStep::Write, FileFault::Torn, "1000\r\nresto\r\n"},
        {"cut", FileStep::Truncate, FileFault::Fail, "999\r\n\nresto\r\n"},
        {"sync", FileStep::Sync, FileFault::Fail, "999\r\n"},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.name);
        Spill(path, "1000\r\nresto\r\n");
        FaultAt at{f.step, 1, f.fault};
        Inject(at);
        const FileResult written = OverwriteSmallFile(path, "999\r\n");
        SetFileFaultHook({});
        EXPECT_FALSE(written);
        EXPECT_EQ(written.Path(), path);
        // The first line is the old one or, once the write is whole, the new one.
        EXPECT_EQ(Slurp(path), f.left);
    }
    EXPECT_EQ(OverwriteSmallFile(path, std::string(kSmallFileMaxBytes + 1, 'x')).Error(), EINVAL);
    EXPECT_TRUE(OverwriteSmallFile(path, std::string(kSmallFileMaxBytes, 'x')));
}

// Every sync failing: a whole-file save, a record file's creation and its sync answer failure.
TEST_F(FileLayerTest, AFailingSyncIsAFailedSave) {
    Spill(Path("old.dat"), "abcd");
    SetFileFaultHook(
        [](const FileFaultPoint& p) { return p.step == FileStep::Sync ? FileFault::Fail : FileFault::None; });
    const FileResult saved = SaveWholeFile(Path("a.txt"), "uno");
    EXPECT_FALSE(saved);
    EXPECT_EQ(saved.Step(), FileStep::Sync);
    RecordFile created(4);
    const FileResult opened = created.Open(Path("r.dat"), FileAccess::Create);
    EXPECT_FALSE(opened);
    EXPECT_EQ(opened.Step(), FileStep::Sync);
    RecordFile existing(4);
    ASSERT_TRUE(existing.Open(Path("old.dat"), FileAccess::ReadWrite));
    ASSERT_TRUE(existing.Write(0, "efgh"));
    const FileResult synced = existing.Sync();
    EXPECT_FALSE(synced);
    EXPECT_NE(synced.Text().find("old.dat"), std::string::npos);
    SetFileFaultHook({});
}

// A filled table on large pages (from the ordinary heap below 256 KB, a whole large page just past it and
// just past 2 MB) keeps what it holds when it grows past its room, is moved, and is made again after it
// was freed: the room up to the next 2 MB is the table's own, never given back short.
TEST(LargeTables, FilledTablesOnLargePagesKeepWhatTheyHold) {
    using Table = std::vector<uint64_t, LargeFilledTableAllocator<uint64_t>>;
    const size_t heapEdge = (size_t{256} << 10) / sizeof(uint64_t), pageEdge = (size_t{2} << 20) / sizeof(uint64_t);
    for (const size_t count : {size_t{10}, heapEdge - 1, heapEdge, heapEdge + 1, pageEdge, pageEdge + 1, size_t{600000}}) {
        SCOPED_TRACE(count);
        for (int round = 0; round < 2; ++round) {
            Table table;
            table.reserve(count / 2 + 1);
            for (size_t i = 0; i < count; ++i) table.push_back(i * 2654435761u);
            Table moved = std::move(table);
            ASSERT_EQ(moved.size(), count);
            size_t wrong = 0;
            for (size_t i = 0; i < count; ++i) wrong += moved[i] != i * 2654435761u;
            EXPECT_EQ(wrong, 0u);
            moved.assign(moved.capacity(), 7u);
            EXPECT_EQ(std::count(moved.begin(), moved.end(), 7u), static_cast<std::ptrdiff_t>(moved.size()));
        }
    }
}

// A block of texts in mapped memory (under and over 128 KB and 2 MB, grown past its reserve, moved, shrunk
// and made again after it was freed) keeps every text it was given, long and short; a block on the 2 MB
// edge and one just over it both hold their last element.
TEST(LargeTables, TextsInMappedTablesKeepWhatTheyHold) {
    using Texts = std::vector<std::string, LargeTableAllocator<std::string>>;
    const auto text = [](size_t i) { return i % 3 ? std::to_string(i) : "Ragione sociale lunga " + std::to_string(i); };
    const size_t onEdge = (size_t{2} << 20) / sizeof(std::string);
    for (const size_t count : {size_t{10}, onEdge, onEdge + 1, size_t{300000}}) {
        SCOPED_TRACE(count);
        for (int round = 0; round < 2; ++round) {
            Texts texts;
            texts.reserve(count / 2);
            for (size_t i = 0; i < count; ++i) texts.push_back(text(i));
            Texts moved = std::move(texts);
            ASSERT_EQ(moved.size(), count);
            EXPECT_EQ(moved.back(), text(count - 1));
            size_t wrong = 0;
            for (size_t i = 0; i < count; ++i) wrong += moved[i] != text(i);
            EXPECT_EQ(wrong, 0u);
            moved.resize(count / 3);
            moved.shrink_to_fit();
            EXPECT_EQ(moved.back(), text(count / 3 - 1));
        }
    }
}
