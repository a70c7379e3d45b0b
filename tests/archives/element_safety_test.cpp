// What the element editor hands to the outside: the clipboard file never carries hidden cost
// fields, only folders inside the archive folder are opened, emptied notes clear their index
// entry, and a category list that cannot be written leaves everything as it was.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "archive_fixture.h"
#include "archives/archive_model.h"
#include "archives/categories.h"
#include "archives/element_editor.h"
#include "archives/element_notes.h"
#include "core/folders.h"
#include "platform/text_file.h"

using namespace archives;

namespace {

class ElementSafetyTest : public archives_test::ArchiveFolderTest {};

}  // namespace

TEST_F(ElementSafetyTest, ClipboardLeavesHiddenCostFieldsBlankAndNeverFillsThem) {
    AllocateArchive(ArticlesArchive, AArticoli78, "ARTICOLI");
    RecArchivio& a = *ArticlesArchive;
    a.DAT.TipoArchArticoliOk = true;
    a.Arita = 3;
    for (int n = 1; n <= 3; ++n) a.DatiCampi[n].LunghCampo = 20;
    a.DAT.CorrCampiDef3[15] = 2;  // field 2 holds the purchase cost
    core::ExchangeFolder = Base() + "Scambio/";
    const FieldValues values = {"", "ART01", "12,50", "Vite"};
    struct Case {
        int state;
        std::vector<std::string> written;
    } cases[] = {{2, {"ART01", "", "Vite"}}, {0, {"ART01", "12,50", "Vite"}}};
    for (const Case& c : cases) {
        CostFieldsState = c.state;
        ASSERT_TRUE(WriteElementClipboard(a, values)) << c.state;
        std::vector<std::string> lines;
        ASSERT_TRUE(platform::ReadTextLines(GetElementClipboardPath(), lines));
        EXPECT_EQ(lines, c.written) << c.state;
    }
    // Pasting while the costs are hidden keeps the element's own cost.
    CostFieldsState = 2;
    FieldValues pasted = {"", "", "9,99", ""};
    ASSERT_TRUE(ReadElementClipboard(a, pasted));
    EXPECT_EQ(pasted, (FieldValues{"", "ART01", "9,99", "Vite"}));
    CostFieldsState = 0;
}

TEST_F(ElementSafetyTest, OnlyExistingFoldersInsideTheArchiveFolderAreOpened) {
    const std::string root = Base() + "Dati/Archivi/";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(root + "File_Archiviati/Clienti/Rossi")));
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(Base() + "Fuori")));
    WriteFile("Dati/Archivi/File_Archiviati/nota.txt", "x");
    ASSERT_TRUE(QFile::link(QString::fromStdString(Base() + "Fuori"),
                            QString::fromStdString(root + "File_Archiviati/Collegamento")));
    core::ArchivesFolder = root;
    struct Case {
        std::string folder;
        bool opened;
    } cases[] = {
        {root + "File_Archiviati/Clienti/Rossi", true},
        {root + "File_Archiviati/Clienti/Rossi/", true},
        {"  " + root + "File_Archiviati  ", true},
        {root, true},
        {root + "File_Archiviati/Clienti/Bianchi", false},        // missing
        {root + "File_Archiviati/nota.txt", false},               // a file, not a folder
        {Base() + "Fuori", false},                                // outside
        {root + "File_Archiviati/../../../Fuori", false},         // climbing out
        {root + "File_Archiviati/Collegamento", false},           // a link leading outside
        {Base() + "Dati/Archivi_altra", false},                   // same prefix, another folder
        {"", false},
    };
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(Base() + "Dati/Archivi_altra")));
    for (const Case& c : cases) EXPECT_EQ(IsFolderInsideArchives(c.folder), c.opened) << c.folder;
}

TEST_F(ElementSafetyTest, EmptiedNoteClearsItsIndexEntry) {
    AllocateArchive(ClientsArchive, AClienti7, "CLIENTI");
    ClientsArchive->NUMARCH = 1;
    ASSERT_TRUE(SaveNoteLines(*ClientsArchive, 2, {"pagamento anticipato"}));
    const std::string none("\xFF\xE0\xF5\x05", 4);
    ASSERT_NE(ReadFile("Dati/Archivi/Note_001.key").substr(8, 4), none);
    for (const std::vector<std::string>& emptied : {std::vector<std::string>{}, {"   ", ""}}) {
        ASSERT_TRUE(SaveNoteLines(*ClientsArchive, 2, emptied));
        EXPECT_EQ(ReadFile("Dati/Archivi/Note_001.key").substr(8, 4), none);
        ASSERT_TRUE(SaveNoteLines(*ClientsArchive, 2, {"di nuovo"}));
    }
}

TEST_F(ElementSafetyTest, UnwritableCategoryListIsReportedAndChangesNothing) {
    core::SharedDataFolder = Base() + "manca/del/tutto/";
    CategoryKindNames[1] = "Zona";
    CategoryValueNames[1][1] = "Nord";
    std::vector<std::string> values(250);
    values[0] = "Sud";
    EXPECT_FALSE(StoreCategoryKind(1, "Area", values));
    // Told with the file and the cause.
    EXPECT_TRUE(messages.Contains("Categorie non salvate: "));
    EXPECT_TRUE(messages.Contains(Base() + "manca/del/tutto/"));
    EXPECT_EQ(CategoryKindNames[1], "Zona");
    EXPECT_EQ(CategoryValueNames[1][1], "Nord");
}
