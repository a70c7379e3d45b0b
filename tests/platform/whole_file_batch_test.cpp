// Many whole files replaced with one sync: whatever step fails, or wherever the process dies, every
// target holds its old content or its new one, whole; a failure is reported in Italian naming a file.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/whole_file.h"
#include "support/fault_hooks.h"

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
