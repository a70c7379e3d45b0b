#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "platform/shell.h"
#include "platform/text_file.h"

using namespace platform;

namespace {
std::string Slurp(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll().toStdString();
}
}  // namespace

TEST(TextFile, WritesCrLfAndReadsCrLfOrLf) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("a.txt").toStdString();
    ASSERT_TRUE(WriteTextLines(path, {"uno", "", "tr\xE8"}));
    EXPECT_EQ(Slurp(dir.filePath("a.txt")), "uno\r\n\r\ntr\xE8\r\n");

    QFile f(dir.filePath("b.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x\ny\r\nz");
    f.close();
    std::vector<std::string> lines;
    ASSERT_TRUE(ReadTextLines(dir.filePath("b.txt").toStdString(), lines));
    EXPECT_EQ(lines, (std::vector<std::string>{"x", "y", "z"}));
    EXPECT_FALSE(ReadTextLines(dir.filePath("missing.txt").toStdString(), lines));
}

// What the reader makes of the files a workstation meets: names written on Windows (another case,
// backslashes), a folder or a missing file where a file was expected, a file cut in its last line.
TEST(TextFile, ReadsWhatIsOnDiskWhateverTheSpellingAndRefusesWhatIsNoFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath("Cartella"));
    const auto put = [&](const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
    };
    put("Cartella/Dati.TXT", "uno\r\ndue\r\n");
    put("vuoto.txt", "");
    put("tagliato.txt", "uno\r\ndu");
    put("fine.txt", "uno\r\n\x1A");
    const std::string base = dir.path().toStdString();
    struct Case {
        std::string path;
        bool read;
        std::vector<std::string> lines;
        bool endsWithLineEnd;
    } cases[] = {
        {base + "/Cartella/Dati.TXT", true, {"uno", "due"}, true},
        {base + "/Cartella/dati.txt", true, {"uno", "due"}, true},
        {base + "\\Cartella\\DATI.txt", true, {"uno", "due"}, true},
        {base + "/vuoto.txt", true, {}, true},
        {base + "/tagliato.txt", true, {"uno", "du"}, false},
        {base + "/fine.txt", true, {"uno", "\x1A"}, true},
        {base + "/Cartella", false, {}, true},
        {base + "/mancante.txt", false, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::vector<std::string> lines{"left over"};
        bool endsWithLineEnd = !c.endsWithLineEnd;
        EXPECT_EQ(ReadTextLines(c.path, lines, &endsWithLineEnd), c.read);
        EXPECT_EQ(lines, c.lines);
        if (c.read) {
            EXPECT_EQ(endsWithLineEnd, c.endsWithLineEnd);
        }
    }
}

TEST(TextFile, UncommittedWriterLeavesTheOldFileWhole) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("p.dat").toStdString();
    ASSERT_TRUE(WriteTextLines(path, {"old"}));
    {
        TextWriter w;
        ASSERT_TRUE(w.Open(path));
        w.WriteLine("half");
        // dropped without Commit: as if the program died mid-write
    }
    EXPECT_EQ(Slurp(dir.filePath("p.dat")), "old\r\n");
}

TEST(TextFile, AppendCreatesOnlyWhenMissing) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("log.txt").toStdString();
    ASSERT_TRUE(AppendTextLine(path, "a"));
    ASSERT_TRUE(AppendTextLine(path, "b"));
    EXPECT_EQ(Slurp(dir.filePath("log.txt")), "a\r\nb\r\n");
    // A file that cannot be opened for appending is neither emptied nor replaced.
    QFile::setPermissions(dir.filePath("log.txt"), QFile::ReadOwner);
    if (!QFile(dir.filePath("log.txt")).open(QIODevice::Append)) {
        EXPECT_FALSE(AppendTextLine(path, "c"));
        EXPECT_EQ(Slurp(dir.filePath("log.txt")), "a\r\nb\r\n");
    }
}

TEST(TextFile, AppendThatCannotBeWrittenIsReportedAsAFailure) {
    QTemporaryDir dir;
    // A full disk: the append opens, the bytes never land.
    const std::string log = dir.filePath("registro.txt").toStdString();
    ASSERT_TRUE(AppendTextLine(log, "a"));
    SetFileFaultHook(
        [](const FileFaultPoint& p) { return p.step == FileStep::Write ? FileFault::Fail : FileFault::None; });
    EXPECT_FALSE(AppendTextLine(log, "riga"));
    EXPECT_EQ(Slurp(dir.filePath("registro.txt")), "a\r\n");
    // Torn on a disk that filled half-way: nothing of the line stays at the end of the old file.
    SetFileFaultHook(
        [](const FileFaultPoint& p) { return p.step == FileStep::Write ? FileFault::Torn : FileFault::None; });
    EXPECT_FALSE(AppendTextLine(log, "riga"));
    EXPECT_EQ(Slurp(dir.filePath("registro.txt")), "a\r\n");
    // A file the failed append would have made is not left behind empty.
    SetFileFaultHook(
        [](const FileFaultPoint& p) { return p.step == FileStep::Write ? FileFault::NoSpace : FileFault::None; });
    EXPECT_FALSE(AppendTextLine(dir.filePath("nuovo.txt").toStdString(), "riga"));
    SetFileFaultHook({});
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("nuovo.txt")));
    // A device is no file to append to (one that is always full, or one that swallows every byte).
    EXPECT_FALSE(AppendTextLine("/dev/full", "riga"));
    EXPECT_FALSE(AppendTextLine("/dev/null", "riga"));
    // An existing name that is not a file is neither replaced nor turned into one.
    ASSERT_TRUE(QDir(dir.path()).mkdir("log.txt"));
    EXPECT_FALSE(AppendTextLine(dir.filePath("log.txt").toStdString(), "riga"));
    EXPECT_TRUE(QFileInfo(dir.filePath("log.txt")).isDir());
}

TEST(Shell, OnlyExistingDocumentsAndWebLinksAreOpened) {
    QTemporaryDir dir;
    std::vector<ShellRequest> recorded;
    SetShellTestRecorder(&recorded);
    QFile doc(dir.filePath("fattura.pdf"));
    ASSERT_TRUE(doc.open(QIODevice::WriteOnly));
    doc.close();
    QFile exe(dir.filePath("run.sh"));
    ASSERT_TRUE(exe.open(QIODevice::WriteOnly));
    exe.close();
    exe.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    EXPECT_TRUE(OpenWithShell(dir.filePath("fattura.pdf").toStdString()));
    EXPECT_TRUE(OpenWithShell("https://www.indicepa.gov.it"));
    EXPECT_TRUE(OpenWithShell("mailto:info@example.it"));
    EXPECT_FALSE(OpenWithShell(dir.filePath("run.sh").toStdString()));
    EXPECT_FALSE(OpenWithShell(dir.filePath("missing.pdf").toStdString()));
    EXPECT_FALSE(OpenWithShell("file:///etc/passwd"));
    EXPECT_FALSE(OpenWithShell("javascript:alert(1)"));
    EXPECT_TRUE(ExploreFolder(dir.path().toStdString()));
    EXPECT_FALSE(ExploreFolder(dir.filePath("fattura.pdf").toStdString()));
    EXPECT_TRUE(StartProgram("/usr/bin/firma", {"a b.xml", "; rm -rf /"}));
    SetShellTestRecorder(nullptr);

    ASSERT_EQ(recorded.size(), 5u);
    EXPECT_EQ(recorded[4].kind, "start");
    // Arguments travel as a list: a blank or a shell character stays inside its argument.
    EXPECT_EQ(recorded[4].arguments, (std::vector<std::string>{"a b.xml", "; rm -rf /"}));
}
