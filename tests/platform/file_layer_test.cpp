// The record-file layer and the whole-file save: what they keep on disk when a step fails, what they
// never do to an existing file, and the messages that name the file.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "platform/file_find.h"
#include "platform/record_file.h"
#include "platform/text_file.h"
#include "platform/whole_file.h"

using namespace platform;

namespace {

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
    EXPECT_TRUE(f.Write(0, "XXXX"));
    EXPECT_EQ(Slurp(path), "XXXXBBBB");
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
