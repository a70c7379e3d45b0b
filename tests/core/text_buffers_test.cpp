/*
 * Tests the text-buffer helpers. They map buffer numbers to temporary files, save and reload lines
 * with CRLF endings, write the company heading, trim oversized logs to their newer half with a
 * ".BAK" copy, and turn grid rows into tab-separated clipboard lines. The fixture works inside the
 * base test folder and resets the shared CompanyHeaderLines and MultiWorkstationEnabled after each
 * test. The startup trim draw is replaced with fixed functions so its outcome is predictable.
 */
#include "core/text_buffers.h"

#include "core/company_data.h"
#include "core/folders.h"
#include "core/paths.h"
#include "core/program_values.h"
#include "support/test_support.h"

using namespace core;

namespace {
// Fixed draws for SetTrimDrawForTests: the startup test shows 9 lets trimming run and 10 stops it.
int AlwaysTrim() { return 9; }
int NeverTrim() { return 10; }

// Builds "riga N\r\n" lines from `from` to `to` inclusive, so (6, 10) is exactly the newer half of
// (1, 10).
std::string NumberedLines(int from, int to) {
    std::string s;
    for (int i = from; i <= to; ++i) s += "riga " + std::to_string(i) + "\r\n";
    return s;
}
}  // namespace

class TextBuffersTest : public testing_support::BaseFolderTest {
protected:
    // These globals outlive a single test, so they are cleared before the base class removes the
    // folder.
    void TearDown() override {
        for (auto& l : CompanyHeaderLines) l.clear();
        MultiWorkstationEnabled = false;
        BaseFolderTest::TearDown();
    }
};

TEST_F(TextBuffersTest, BuffersAreNumberedTemporaryFiles) {
    // Buffer numbers are offset from the file names: 49 gives Note1 and 50 gives Note2.
    EXPECT_EQ(GetTextBufferFileName(49), TempFolder + "Note1StGraf.tmp");
    EXPECT_EQ(GetTextBufferFileName(50), TempFolder + "Note2StGraf.tmp");
    AppendTextBufferLine("uno");
    AppendTextBufferLine("  due  ");
    // Lines are stored as given, with inner and outer spaces kept, each ending in CRLF.
    ASSERT_TRUE(SaveTextBuffer(50));
    EXPECT_EQ(ReadFile("Altri/Tmp/Note2StGraf.tmp"), "uno\r\n  due  \r\n");
    ClearTextBuffer();
    LoadTextBuffer(50);
    EXPECT_EQ(TextBufferLines(), (std::vector<std::string>{"uno", "  due  "}));
    LoadTextBuffer(51);  // missing: empty buffer
    EXPECT_TRUE(TextBufferLines().empty());
}

TEST_F(TextBuffersTest, CompanyHeadingKeepsOnlyFilledLetterheadLines) {
    CompanyHeaderLines[1] = "Rossi srl";
    CompanyHeaderLines[3] = "Via Roma 1";
    // With 2, two empty lines come before the filled entries, and the empty entries 0 and 2 are
    // dropped.
    SaveCompanyHeadingText(2);
    EXPECT_EQ(ReadFile("Altri/Tmp/Note1StGraf.tmp"), "\r\n\r\nRossi srl\r\nVia Roma 1\r\n");
    for (auto& l : CompanyHeaderLines) l.clear();
    // With no filled entries and 0, the file still holds one empty line.
    SaveCompanyHeadingText(0);
    EXPECT_EQ(ReadFile("Altri/Tmp/Note1StGraf.tmp"), "\r\n");
}

TEST_F(TextBuffersTest, TrimKeepsTheNewerHalfAndTheWholeOldFileAsBak) {
    const std::string all = NumberedLines(1, 10);
    WriteFile("Dati/Sys/ErrorNumGlobal.tmp", all);
    // Not above the limit: untouched.
    EXPECT_FALSE(TrimTextFile(GetErrorListPath(), static_cast<double>(all.size()) / 1e6));
    EXPECT_FALSE(Exists("Dati/Sys/ErrorNumGlobal.BAK"));
    EXPECT_TRUE(TrimTextFile(GetErrorListPath(), 0.00001));  // 10 bytes
    // Ten bytes is far below the file, so the first five of ten lines go and the whole old file
    // becomes the ".BAK".
    EXPECT_EQ(ReadFile("Dati/Sys/ErrorNumGlobal.tmp"), NumberedLines(6, 10));
    EXPECT_EQ(ReadFile("Dati/Sys/ErrorNumGlobal.BAK"), all);
    // An odd count keeps the larger half; an old ".BAK" is replaced.
    WriteFile("Dati/Sys/ErrorNumGlobal.tmp", NumberedLines(1, 5));
    EXPECT_TRUE(TrimTextFile(GetErrorListPath(), 0.00001));
    EXPECT_EQ(ReadFile("Dati/Sys/ErrorNumGlobal.tmp"), NumberedLines(3, 5));
    EXPECT_EQ(ReadFile("Dati/Sys/ErrorNumGlobal.BAK"), NumberedLines(1, 5));
    // A missing file is never trimmed, even with a zero limit.
    EXPECT_FALSE(TrimTextFile(Base() + "manca.dat", 0));
}

TEST_F(TextBuffersTest, StartupTrimmingAppliesEachLogsLimit) {
    EnsureFolder(ArchivesFolder);
    const std::string justOver1 = std::string(1000001 - 6, 'x') + "\r\nfine\r\n";  // 1,000,001 bytes
    WriteFile("Dati/Sys/ErrorNumGlobal.tmp", justOver1);
    WriteFile("Dati/Archivi/" + GetActivityLogFileName(4), justOver1);  // under its 3 MB
    WriteFile("Dati/Archivi/TamberLog.dat", std::string(3000001 - 6, 'x') + "\r\nfine\r\n");  // under 12 MB

    // The error list is over its limit, but a losing draw leaves every log alone.
    SetTrimDrawForTests(&NeverTrim);
    EXPECT_FALSE(TrimLogsAtStartup());
    EXPECT_FALSE(Exists("Dati/Sys/ErrorNumGlobal.BAK"));

    SetTrimDrawForTests(&AlwaysTrim);
    MultiWorkstationEnabled = true;  // multi-workstation: only the server trims, and this one is it
    EXPECT_TRUE(TrimLogsAtStartup());
    // The two lines "xxx..." and "fine" are halved, leaving only the newer one.
    EXPECT_EQ(ReadFile("Dati/Sys/ErrorNumGlobal.tmp"), "fine\r\n");
    EXPECT_TRUE(Exists("Dati/Sys/ErrorNumGlobal.BAK"));
    // Both archive logs are under their own larger limits, so no ".BAK" appears even with a
    // winning draw.
    EXPECT_FALSE(Exists("Dati/Archivi/" + RemoveExtension(GetActivityLogFileName(4)) + ".BAK"));
    EXPECT_FALSE(Exists("Dati/Archivi/TamberLog.BAK"));
}

// Mode 0 copies cells as they are. Mode 2 trims and rewrites numbers with a dot decimal and no
// thousands dots, leaving "x.y" alone. Mode 1 only drops thousands dots. A false check skips its
// column.
TEST_F(TextBuffersTest, GridClipboardText) {
    const std::vector<std::vector<std::string>> rows = {
        {"Codice", "Importo", "Note", "Qta"},
        {"A1", "1.234,50", "x.y", " 2 "},
        {"B2", "-7,00", "", "3"},
    };
    const struct {
        std::vector<bool> checks;
        int mode;
        std::vector<std::string> lines;
    } cases[] = {
        {{true, true, true, true}, 0,
         {"Codice\tImporto\tNote\tQta", "A1\t1.234,50\tx.y\t 2 ", "B2\t-7,00\t\t3"}},
        {{true, true, true, true}, 2, {"Codice\tImporto\tNote\tQta", "A1\t1234.50\tx.y\t2", "B2\t-7.00\t\t3"}},
        {{false, true}, 1, {"Importo\t", "1234,50\t", "-7,00\t"}},  // columns past the checks are not copied
        {{true, false, false, true}, 0, {"Codice\tQta", "A1\t 2 ", "B2\t3"}},
    };
    for (const auto& c : cases) EXPECT_EQ(BuildGridClipboardLines(rows, c.checks, c.mode), c.lines) << c.mode;
    // After the loop the buffer holds the last case's three lines.
    EXPECT_EQ(TextBufferLines().size(), 3u);  // the lines also become the buffer's content
}
