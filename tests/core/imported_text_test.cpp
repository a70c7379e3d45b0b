// Text brought in from files made outside the program: the program's own code page taken as it stands, UTF-8
// letters the records cannot hold written as their Latin letters and told, a character with no Latin form
// refusing the file; and the two-column tables "Importa" reads that way.
#include "core/typed_text.h"

#include <string>
#include <vector>

#include "core/folders.h"
#include "core/two_column_table.h"
#include "support/test_support.h"

using namespace core;

namespace {

struct ImportCase {
    const char* name;
    std::string bytes;
    bool accepted;
    std::string text;    // what the records receive
    std::string notice;  // what the user is told
};

}  // namespace

TEST(ImportedText, CodePageTextIsKeptAndUtf8BecomesTheCodePagesLettersOrIsRefused) {
    const ImportCase cases[] = {
        {"codice della pagina", "Caff\xE8\r\nperch\xE9 \x80", true, "Caff\xE8\r\nperch\xE9 \x80", ""},
        {"UTF-8 con lettere della pagina",
         "\xEF\xBB\xBF"
         "Caff\xC3\xA8 \xE2\x82\xAC",
         true, "Caff\xE8 \x80", ""},
        {"UTF-8 con lettere latine", "Fornitore\r\n\xC5\x81\xC3\xB3\x64\xC5\xBA Sp. z o.o.", true,
         "Fornitore\r\nL\xF3"
         "dz Sp. z o.o.",
         "File \"a.tab\": l'archivio non pu\xF2 contenere alcune lettere, scritte con la lettera latina semplice: "
         "L barrata come \"L\", z con accento acuto come \"z\""},
        {"UTF-8 senza forma latina", "riga uno\nriga due\nTokyo \xE4\xB8\xAD \xC5\x82", false, "",
         "File \"a.tab\": l'archivio non pu\xF2 contenere il carattere U+4E2D (il primo alla riga 3), che non ha "
         "una lettera latina corrispondente: il file non \xE8 stato letto"},
    };
    for (const ImportCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = "prima", notice;
        EXPECT_EQ(ImportedTextForRecord(c.bytes, "File \"a.tab\"", text, notice), c.accepted);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(notice, c.notice);
    }
}

class ImportedTableTest : public testing_support::BaseFolderTest {};

// "Importa" of a table: a table of the program comes in byte for byte; one written by another program in
// UTF-8 comes in with the Latin letters and one warning naming the file; a refused or unreadable file gives
// its error and no rows for the window to take.
TEST_F(ImportedTableTest, TablesWrittenElsewhereComeInAsTheRecordsHoldThem) {
    WriteFile("Dati/Archivi/nostra.tab", "Citt\xE0\r\ncommento \x80\r\n");
    WriteFile("Dati/Archivi/altrove.tab", "\xC5\x81\xC3\xB3\x64\xC5\xBA\nPolonia\nKrak\xC3\xB3w\n");
    WriteFile("Dati/Archivi/cinese.tab", "Pechino\n\xE5\x8C\x97\xE4\xBA\xAC\n");
    std::vector<TableRow> rows;
    std::string notice;

    ASSERT_EQ(ImportTableFile(TableFilePath("nostra"), rows, notice), ImportedFile::Read);
    EXPECT_EQ(rows, (std::vector<TableRow>{{"Citt\xE0", "commento \x80"}}));
    EXPECT_TRUE(TellImportedFile(ImportedFile::Read, TableFilePath("nostra"), notice));
    EXPECT_TRUE(messages.shown.empty());

    ASSERT_EQ(ImportTableFile(TableFilePath("altrove"), rows, notice), ImportedFile::Read);
    EXPECT_EQ(rows, (std::vector<TableRow>{{"L\xF3"
                                            "dz",
                                            "Polonia"},
                                           {"Krak\xF3w", ""}}));
    EXPECT_TRUE(TellImportedFile(ImportedFile::Read, TableFilePath("altrove"), notice));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(
        messages.Contains("File \"altrove.tab\": l'archivio non pu\xF2 contenere alcune lettere, scritte con "
                          "la lettera latina semplice: L barrata come \"L\", z con accento acuto come \"z\""));
    messages.Clear();

    EXPECT_EQ(ImportTableFile(TableFilePath("cinese"), rows, notice), ImportedFile::Refused);
    EXPECT_TRUE(rows.empty());
    EXPECT_FALSE(TellImportedFile(ImportedFile::Refused, TableFilePath("cinese"), notice));
    EXPECT_TRUE(
        messages.Contains("File \"cinese.tab\": l'archivio non pu\xF2 contenere i caratteri U+5317, U+4EAC "
                          "(il primo alla riga 2)"));
    messages.Clear();

    EXPECT_EQ(ImportTableFile(TableFilePath("mancante"), rows, notice), ImportedFile::Unreadable);
    EXPECT_FALSE(TellImportedFile(ImportedFile::Unreadable, TableFilePath("mancante"), notice));
    EXPECT_TRUE(messages.Contains("Lettura non riuscita: "));
    EXPECT_TRUE(messages.Contains("mancante.tab"));
}
