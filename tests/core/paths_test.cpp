#include "core/paths.h"

#include "core/folders.h"
#include "support/test_support.h"

using namespace core;

class PathsTest : public testing_support::BaseFolderTest {};

TEST_F(PathsTest, RelativeFoldersResolveAgainstTheDataFolder) {
    EXPECT_EQ(BuildPath(".Archivi", "Clienti.A1R"), DataFolder + "Archivi/Clienti.A1R");
    EXPECT_EQ(BuildPath(".Archivi\\Xml", "a.xml"), DataFolder + "Archivi/Xml/a.xml");
    EXPECT_EQ(ResolveFolder(".Archivi"), DataFolder + "Archivi");
    EXPECT_EQ(ResolveFolder("/srv/x"), "/srv/x");
    EXPECT_EQ(BuildPath("", "x.txt"), DataFolder + "x.txt");
    EXPECT_EQ(BuildPath("", "/abs/x.txt"), "/abs/x.txt");
    EXPECT_EQ(BuildPath("/srv/x/", "y"), "/srv/x/y");
    EXPECT_TRUE(messages.shown.empty());
}

// Nothing resolves against the folder the program was started from: a folder written without a root,
// and a blank one, are inside the data folder.
TEST_F(PathsTest, FoldersWithoutARootAreInsideTheDataFolder) {
    struct Case {
        const char* folder;
        const char* sub;
        std::string resolved;
        std::string joined;
    } cases[] = {
        {"", "Dati", "", DataFolder + "Dati"},
        {"   ", "Pdf", "   ", DataFolder + "Pdf"},
        {"Xml", "Anno_2024", DataFolder + "Xml", DataFolder + "Xml/Anno_2024"},
        {"Ditta/Archivi", "Dati", DataFolder + "Ditta/Archivi", DataFolder + "Ditta/Archivi/Dati"},
        {".Archivi", "File_Archiviati", DataFolder + "Archivi", DataFolder + "Archivi/File_Archiviati"},
        {"/srv/x", "Pdf", "/srv/x", "/srv/x/Pdf"},
        {"C:\\Dati", "", "C:\\Dati", "C:/Dati"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        EXPECT_EQ(ResolveFolder(c.folder), c.resolved);
        EXPECT_EQ(JoinSubfolder(c.folder, c.sub), c.joined);
    }
    WriteFile("Dati/XML/a.xml", "");  // an existing folder is found whatever its case
    EXPECT_EQ(BuildPath("Xml", "a.xml"), DataFolder + "XML/a.xml");
}

TEST_F(PathsTest, BlankNameWarnsAndUsesTemp) {
    EXPECT_EQ(BuildPath("/srv/X", ""), "/srv/X/Temp");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Attenzione: Nome File Vuoto \"/srv/X\"");
    EXPECT_EQ(BuildPathOrEmpty("/srv/X", " "), "");
}

TEST_F(PathsTest, ExistingFilesAreFoundWhateverTheirCase) {
    WriteFile("Dati/Archivi/CLIENTI.a1r", "");
    EXPECT_EQ(BuildPath(".Archivi", "Clienti.A1R"), DataFolder + "Archivi/CLIENTI.a1r");
    EXPECT_TRUE(FileExistsAt(DataFolder + "Archivi/clienti.A1R"));
}

TEST(FileNames, ExtensionRules) {
    struct Case {
        const char* name;
        const char* ext;
    } cases[] = {
        {"C:\\my.folder\\file", ""}, {"/srv/my.folder/file", ""}, {"a.b.json", "json"},
        {"name.abcdefgh", ""},       {"name.abcdefg", "abcdefg"}, {"noext", ""},
        {"tbSys.dat", "dat"},
    };
    for (const auto& c : cases) EXPECT_EQ(GetFileExtension(c.name), c.ext) << c.name;
    EXPECT_EQ(ChangeExtension("report", "pdf"), "report.pdf");
    EXPECT_EQ(ChangeExtension("tbSys.dat", "Old"), "tbSys.Old");
    EXPECT_EQ(ChangeExtension(" ", "pdf"), "");
    EXPECT_EQ(AddDefaultExtension("x.tab", "tab"), "x.tab");
    EXPECT_EQ(AddDefaultExtension("x", "tab"), "x.tab");
    EXPECT_EQ(FileBaseName("/a/b/IT01_0001.xml"), "IT01_0001");
    EXPECT_EQ(ReplaceExtension("/a.b/c", "txt"), "/a.b/c.txt");
    EXPECT_TRUE(SameFileName("a.dat", " A.DAT "));
    EXPECT_EQ(MakeXmlViewHtmlPath("/F/IT01_0001.xml", ""), "/F/Visualizza_IT01_0001.html");
}

TEST_F(PathsTest, DataRelativePaths) {
    EXPECT_EQ(ToDataRelativePath(DataFolder + "Archivi/Xml"), ".Archivi/Xml");
    EXPECT_EQ(ToDataRelativePath("/elsewhere/Xml"), "/elsewhere/Xml");
    EXPECT_EQ(MakeDataRelativePath(DataFolder + "Archivi", false), DataFolder + "Archivi");
    EXPECT_EQ(ToDataRelativePath(DataFolder), "");
}

TEST_F(PathsTest, RenameAndErrorList) {
    WriteFile("Dati/a.txt", "1");
    EXPECT_FALSE(RenameFileReplacing(DataFolder + "a.txt", DataFolder + "A.TXT"));
    EXPECT_TRUE(Exists("Dati/a.txt"));
    WriteFile("Dati/b.txt", "2");
    EXPECT_TRUE(RenameFileReplacing(DataFolder + "a.txt", DataFolder + "b.txt"));
    EXPECT_EQ(ReadFile("Dati/b.txt"), "1");
    EXPECT_FALSE(Exists("Dati/a.txt"));

    AppendToErrorList("primo");
    AppendToErrorList("secondo");
    const std::string list = ReadFile("Dati/Sys/ErrorNumGlobal.tmp");
    EXPECT_NE(list.find(" - primo\r\n"), std::string::npos);
    EXPECT_NE(list.find(" - secondo\r\n"), std::string::npos);
}
