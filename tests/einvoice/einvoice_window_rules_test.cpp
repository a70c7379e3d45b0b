// The rules behind the e-invoice window and its companions, without widgets: typed grid cells, the
// multi-column table files, the public index's answers, the launcher's settings and its guards on
// programs and links, the error list kept between openings, and the opening of the data, which never
// changes the document.
#include <QFile>
#include <QFileDevice>

#include "core/company_data.h"
#include "core/folders.h"
#include "core/last_values.h"
#include "core/messages.h"
#include "core/paths.h"
#include "documents/current_document.h"
#include "documents/document_records.h"
#include "documents/editing_state.h"
#include "einvoice/ddt_references.h"
#include "einvoice/docxml_session.h"
#include "einvoice/einvoice_settings.h"
#include "einvoice/launcher_settings.h"
#include "einvoice/lookup_tables.h"
#include "einvoice/office_lookup.h"
#include "einvoice/xml_schema.h"
#include "einvoice/xml_text_writer.h"
#include "einvoice_test_support.h"
#include "platform/shell.h"
#include "platform/text_file.h"
#include "platform/whole_file.h"

using namespace einvoice;

namespace {

// Walks the Pasucc links until a null pointer, so an empty list counts 0; the tests use it to
// compare the document's own lines with the copy the e-invoice opening builds.
int CountLines(const documents::ARTC* head) {
    int n = 0;
    for (; head; head = head->Pasucc) ++n;
    return n;
}

}  // namespace

// ---- Typed grid cells

struct CellCase {
    // Streamed after a failed expectation, so the failing row of the table is named in the output.
    const char* name;
    // typed is the raw text as entered; above is the cell of the row above, which a lone "+"
    // copies from row 2 on.
    std::string typed, above;
    // The cases show row 1 keeping "+" as text while rows 2 and 3 repeat the cell above; column
    // picks the kind of cell within the class table.
    int row, column;
    // Points at one of the grid class tables (payment, reference, delivery note, plain); taking
    // its address compiles only because each function returns an lvalue.
    const GridCellClasses* classes;
    std::string expected;
};

// Number texts follow the program's settings: the fixture starts from their defaults (blank separator).
class EInvoiceGridCells : public testing_support::BaseFolderTest {};

// Each case commits one typed text and checks the text kept, e.g. "1/2/18" becomes "01/02/2018",
// "30,4" days become "30" and "1234,5" as an amount becomes "1.234,50".
TEST_F(EInvoiceGridCells, TypedCellsAreCleanedRepeatedAndConverted) {
    // Zero days and blank dates are stored as empty text, and control characters such as the tab
    // are removed, not turned into blanks.
    const CellCase cases[] = {
        {"plus in row 3 repeats the cell above", "+", "15/03/2018", 3, 4, &PaymentGridClasses(), "15/03/2018"},
        {"plus in row 2 repeats too", "+", "MP05", 2, 1, &PaymentGridClasses(), "MP05"},
        {"plus in row 1 stays a text", "+", "title", 1, 1, &PaymentGridClasses(), "+"},
        {"plus with blanks is text", " + ", "x", 3, 11, &PaymentGridClasses(), "+"},
        {"controls and outer blanks go", "  Banca\tPopolare  ", "", 1, 6, &PaymentGridClasses(), "BancaPopolare"},
        {"short date re-formatted", "1/2/18", "", 1, 4, &PaymentGridClasses(), "01/02/2018"},
        {"blank date stays blank", "   ", "", 1, 2, &PaymentGridClasses(), ""},
        {"IBAN upper-cased", "it60x0542811101000000123456", "", 1, 7, &PaymentGridClasses(),
         "IT60X0542811101000000123456"},
        {"days as an integer", "30,4", "", 1, 3, &PaymentGridClasses(), "30"},
        {"zero days blank", "0", "", 1, 3, &PaymentGridClasses(), ""},
        {"amount with two decimals", "1234,5", "", 1, 5, &PaymentGridClasses(), "1.234,50"},
        {"empty amount stays empty", "", "", 1, 5, &PaymentGridClasses(), ""},
        {"reference number upper-cased", "ord-12a", "", 1, 1, &ReferenceGridClasses(), "ORD-12A"},
        {"reference date", "3/4/2018", "", 2, 2, &ReferenceGridClasses(), "03/04/2018"},
        {"delivery-note number upper-cased", "ddt7b", "", 1, 0, &DdtGridClasses(), "DDT7B"},
        {"plain grids only clean", "  allegato.pdf ", "", 1, 4, &PlainGridClasses(), "allegato.pdf"},
    };
    // Every case runs against its own class table; the name after << identifies which row failed.
    for (const CellCase& c : cases)
        EXPECT_EQ(CommittedCellText(c.typed, c.above, c.row, c.column, *c.classes), c.expected) << c.name;
}

TEST(EInvoiceSections, SectionHeightsFollowThePageScale) {
    // Open, the second height is scaled: 182 × 1.2 = 218.4, rounded to 218; closed, the first: 22
    // × 1.2 = 26.4, giving 26.
    EXPECT_EQ(ScaledSectionHeight(22, 182, true, 1.2), 218);
    EXPECT_EQ(ScaledSectionHeight(22, 182, false, 1.2), 26);
    // At scale 1.0 the closed height comes back as given.
    EXPECT_EQ(ScaledSectionHeight(57, 144, false, 1.0), 57);
    // 22.5 rounds to the even neighbour.
    EXPECT_EQ(ScaledSectionHeight(45, 0, false, 0.5), 22);
}

// ---- Multi-column table files

class LookupTableFileTest : public testing_support::BaseFolderTest {};

TEST_F(LookupTableFileTest, RowsAreWrittenTwoLinesEachWithoutBlankRowsAndReadBack) {
    const std::string path = Base() + "Tab_Int_212.tab";
    // The first row has a pipe inside a cell, outer blanks and a tab in its comment; the second is
    // blank throughout; the third fills only its middle cell.
    const std::vector<LookupTableRow> rows = {
        {{"1", " ORD|77 ", "03/04/2018"}, "ordine\tquadro"},
        {{"", "", ""}, "  "},  // entirely blank: left out
        {{"", "CIG9", ""}, ""},
    };
    ASSERT_TRUE(WriteLookupTable(path, rows));
    // Each row is a line of cells, each followed by "|", then its comment line, both ended by
    // CRLF; the pipe in a cell becomes a blank, outer blanks and the tab go, the blank row is
    // skipped and an empty comment still writes an empty line.
    EXPECT_EQ(ReadFile("Tab_Int_212.tab"), "1|ORD 77|03/04/2018|\r\nordinequadro\r\n|CIG9||\r\n\r\n");

    std::vector<LookupTableRow> read;
    // Reading with 3 columns returns the two written rows, with the cleaned text rather than the
    // texts first given.
    ASSERT_TRUE(ReadLookupTable(path, 3, read));
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].cells, (std::vector<std::string>{"1", "ORD 77", "03/04/2018"}));
    EXPECT_EQ(read[0].comment, "ordinequadro");
    EXPECT_EQ(read[1].cells, (std::vector<std::string>{"", "CIG9", ""}));
}

// "Importa" of a table another program wrote in UTF-8: the cells get the code page's letters, the Latin
// letter where it has none, and the user is told once; a character with no Latin form refuses the file.
TEST_F(LookupTableFileTest, ImportedUtf8TableKeepsItsCellsInTheCodePage) {
    // A byte order mark precedes the row; the cells hold letters the code page lacks and one it
    // has under a different encoding.
    WriteFile("altrove.tab",
              "\xEF\xBB\xBF"
              "Bank \xC5\x9Al\xC4\x85ski|PL61109010140000071219812874|\xE2\x82\xAC|\n"
              "conto in Polonia\n");
    // Every cell of this file holds characters with no Latin form, so nothing can be kept.
    WriteFile("cinese.tab", "\xE4\xB8\xAD\xE5\x9B\xBD|CN|\n\n");
    std::vector<LookupTableRow> rows;
    std::string notice;
    // Read means every character was placed in the code page, some through a simpler Latin letter;
    // the notice is filled only for those.
    ASSERT_EQ(ImportLookupTable(Base() + "altrove.tab", 3, rows, notice), core::ImportedFile::Read);
    ASSERT_EQ(rows.size(), 1u);
    // The letters without a code-page form come out as plain Latin letters, and the last cell
    // becomes a single code-page byte.
    EXPECT_EQ(rows[0].cells, (std::vector<std::string>{"Bank Slaski", "PL61109010140000071219812874", "\x80"}));
    EXPECT_EQ(rows[0].comment, "conto in Polonia");
    // One notice per file, naming it once and listing each replaced letter with the letter written
    // in its place.
    EXPECT_EQ(notice,
              "File \"altrove.tab\": l'archivio non pu\xF2 contenere alcune lettere, scritte con la lettera "
              "latina semplice: S con accento acuto come \"S\", a con ogonek come \"a\"");
    // A refused import also empties rows, which still held the previous file's row.
    EXPECT_EQ(ImportLookupTable(Base() + "cinese.tab", 2, rows, notice), core::ImportedFile::Refused);
    EXPECT_TRUE(rows.empty());
}

TEST_F(LookupTableFileTest, ShortLongAndUnfinishedRowsAreReadSafely) {
    // Fewer fields than columns, more fields than columns, and a last row without its comment line.
    WriteFile("t.tab", "A|B\r\nfirst\r\nC|D|E|F|G\r\nsecond\r\nH|I|J|\r\n");
    // "A|B" is padded with an empty third cell; "C|D|E|F|G" is cut to its first three; the last
    // row "H|I|J|" has no comment line, so its comment is empty.
    std::vector<LookupTableRow> rows;
    ASSERT_TRUE(ReadLookupTable(Base() + "t.tab", 3, rows));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].cells, (std::vector<std::string>{"A", "B", ""}));
    EXPECT_EQ(rows[1].cells, (std::vector<std::string>{"C", "D", "E"}));
    EXPECT_EQ(rows[2].cells, (std::vector<std::string>{"H", "I", "J"}));
    EXPECT_EQ(rows[2].comment, "");
    // A missing file gives false and clears rows, which held three rows from the call before.
    EXPECT_FALSE(ReadLookupTable(Base() + "missing.tab", 3, rows));
    EXPECT_TRUE(rows.empty());
}

TEST(LookupTableNames, BlankAndDotNamesOpenNothing) {
    // A name that is only blanks, or that starts with a dot after its leading blanks, opens no
    // table.
    EXPECT_TRUE(IsUnusableTableName("   "));
    EXPECT_TRUE(IsUnusableTableName(" .Tab_Int_212"));
    EXPECT_FALSE(IsUnusableTableName("Tab_Int_212"));
}

// CopyLookupRow writes the chosen cells from column 6 on; with the flag true, a blank chosen cell
// keeps the caller's text there.
TEST(LookupTableRows, IntegrateKeepsTheCallersCellsWhereTheChosenCellIsBlank) {
    const std::vector<std::string> chosen = {"BANCA X", "", "02008", ""};
    std::vector<std::string> caller = {"1", "MP05", "", "", "", "100,00", "Vecchia", "IT00A", "01111", "22222"};
    std::vector<std::string> integrated = caller;
    // Integrated: "IT00A" (column 7) and "22222" (column 9) survive because the chosen cells 1 and
    // 3 are blank; columns 6 and 8 take "BANCA X" and "02008".
    CopyLookupRow(chosen, true, 6, integrated);
    EXPECT_EQ(integrated, (std::vector<std::string>{"1", "MP05", "", "", "", "100,00", "BANCA X", "IT00A", "02008",
                                                    "22222"}));
    std::vector<std::string> replaced = caller;
    // Replaced: the same blank chosen cells now blank columns 7 and 9.
    CopyLookupRow(chosen, false, 6, replaced);
    EXPECT_EQ(replaced,
              (std::vector<std::string>{"1", "MP05", "", "", "", "100,00", "BANCA X", "", "02008", ""}));
    // A chosen row longer than the caller's row stops at its last column.
    std::vector<std::string> narrow = {"a", "b"};
    // Starting at column 1 of a two-column row, only the first chosen cell fits; the rest are
    // dropped without growing the row.
    CopyLookupRow(chosen, false, 1, narrow);
    EXPECT_EQ(narrow, (std::vector<std::string>{"a", "BANCA X"}));
}

// ---- The public index

namespace {
// One administration with three offices in the index's JSON layout; the count label comes from
// num_items, the rows from the OU entries.
std::string ThreeOfficesAnswer() {
    return "{\"result\":{\"cod_err\":0,\"desc_err\":\"\",\"num_items\":3},\"data\":[{\"cod_amm\":\"c_a944\","
           "\"des_amm\":\"Comune di Bologna\",\"OU\":[{\"cod_ou\":\"Uff_eFatturaPA\",\"des_ou\":\"Uff_eFatturaPA\","
           "\"stato_canale\":\"Q\",\"cod_uni_ou\":\"UFABCD\"},{\"cod_ou\":\"TRIB\",\"des_ou\":\"Settore Tributi\","
           "\"stato_canale\":\"A\",\"cod_uni_ou\":\"UFBCDE\"},{\"cod_ou\":\"SCU\",\"des_ou\":\"Servizi Scolastici\","
           "\"stato_canale\":\"Q\",\"cod_uni_ou\":\"UFCDEF\"}]}]}";
}
}  // namespace

TEST(OfficeIndexAnswer, ThreeOfficesGiveThreeRowsWithTheAdministrationInTheFirstOnly) {
    const OfficeAnswer answer = ScanOfficeAnswer(ThreeOfficesAnswer());
    ASSERT_FALSE(answer.tooShort);
    ASSERT_FALSE(answer.failed);
    // num_items 3 gives the plural label.
    EXPECT_EQ(answer.countLabel, "Trovati 3 Uffici");
    ASSERT_EQ(answer.rows.size(), 3u);
    // The administration's code and name go into the first row only; rows 1 and 2 leave them
    // empty, as checked below.
    EXPECT_EQ(answer.rows[0].adminCode, "c_a944");
    EXPECT_EQ(answer.rows[0].adminName, "Comune di Bologna");
    // office is read from des_ou, state from stato_canale and officeCode from cod_uni_ou; cod_ou
    // is not shown in any row.
    EXPECT_EQ(answer.rows[0].office, "Uff_eFatturaPA");
    EXPECT_EQ(answer.rows[0].state, "Q");
    EXPECT_EQ(answer.rows[0].officeCode, "UFABCD");
    // number is the office's 1-based position, as text.
    EXPECT_EQ(answer.rows[2].number, "3");
    EXPECT_EQ(answer.rows[2].office, "Servizi Scolastici");
    EXPECT_EQ(answer.rows[2].officeCode, "UFCDEF");
    EXPECT_EQ(answer.rows[1].adminCode, "");
    EXPECT_EQ(answer.rows[1].adminName, "");
}

TEST(OfficeIndexAnswer, OneOfficeErrorsShortAndBrokenAnswers) {
    // A single office, listed without cod_ou, still gives one row and the singular label.
    const OfficeAnswer one = ScanOfficeAnswer(
        "{\"result\":{\"cod_err\":0,\"desc_err\":\"\",\"num_items\":1},\"data\":[{\"cod_amm\":\"x\",\"des_amm\":"
        "\"Ente\","
        "\"OU\":[{\"des_ou\":\"Ufficio unico\",\"stato_canale\":\"Q\",\"cod_uni_ou\":\"UF0001\"}]}]}");
    EXPECT_EQ(one.countLabel, "Trovato un solo Ufficio");
    ASSERT_EQ(one.rows.size(), 1u);
    EXPECT_EQ(one.rows[0].officeCode, "UF0001");

    // A non-zero cod_err marks the answer failed, keeps the code as text and gives no rows.
    const OfficeAnswer error =
        ScanOfficeAnswer("{\"result\":{\"cod_err\":4,\"desc_err\":\"Codice fiscale non valido\",\"num_items\":0}}");
    EXPECT_TRUE(error.failed);
    EXPECT_EQ(error.errorCode, "4");
    EXPECT_TRUE(error.rows.empty());

    // A text too short to be an answer is flagged apart from a failed one.
    EXPECT_TRUE(ScanOfficeAnswer("{\"x\":1}").tooShort);

    // No offices, or no markers at all: no row, so no blank code can be carried back; nothing read past
    // the text.
    const OfficeAnswer none =
        ScanOfficeAnswer("{\"result\":{\"cod_err\":0,\"desc_err\":\"\",\"num_items\":0},\"data\":[]}");
    EXPECT_FALSE(none.failed);
    EXPECT_EQ(none.countLabel, "Trovati 0 Uffici");
    EXPECT_TRUE(none.rows.empty());
    const OfficeAnswer broken = ScanOfficeAnswer("\"cod_err\":0,\"desc_err\":\"\" and then nothing useful at all");
    EXPECT_FALSE(broken.failed);
    EXPECT_TRUE(broken.rows.empty());
    // An office listed without its code is passed over; the administration goes with the first one listed.
    const OfficeAnswer gap = ScanOfficeAnswer(
        "{\"result\":{\"cod_err\":0,\"desc_err\":\"\",\"num_items\":2},\"data\":[{\"cod_amm\":\"x\",\"des_amm\":"
        "\"Ente\",\"OU\":[{\"des_ou\":\"Archivio\",\"stato_canale\":\"Q\",\"cod_uni_ou\":\"\"},"
        "{\"des_ou\":\"Ragioneria\",\"stato_canale\":\"Q\",\"cod_uni_ou\":\"UF0002\"}]}]}");
    // The first office has an empty cod_uni_ou and is passed over, so the second becomes row 1 and
    // takes the administration's name.
    ASSERT_EQ(gap.rows.size(), 1u);
    EXPECT_EQ(gap.rows[0].number, "1");
    EXPECT_EQ(gap.rows[0].adminName, "Ente");
    EXPECT_EQ(gap.rows[0].office, "Ragioneria");
    EXPECT_EQ(gap.rows[0].officeCode, "UF0002");
}

TEST(OfficeIndexRequest, TheFiscalCodeIsFormEncodedAsTyped) {
    // Blanks, "&", "=", "+" and "%" are percent-encoded, so a typed code cannot add a field of its
    // own to the body.
    EXPECT_EQ(BuildOfficeLookupBody("KQZBRNEL", "80016350821"), "AUTH_ID=KQZBRNEL&CF=80016350821");
    EXPECT_EQ(BuildOfficeLookupBody("KQZBRNEL", "80 016&CF=1+2%"),
              "AUTH_ID=KQZBRNEL&CF=80%20016%26CF%3D1%2B2%25");
}

class OfficeIndexSettingsTest : public testing_support::BaseFolderTest {};

TEST_F(OfficeIndexSettingsTest, TheTokenAndAddressAreSettingsWithTheirDefaults) {
    // With no settings file the default token and an https address are used.
    EXPECT_EQ(LoadOfficeIndexSettings().token, "KQZBRNEL");
    EXPECT_EQ(LoadOfficeIndexSettings().url.rfind("https://", 0), 0u);
    // Saving writes the address and token, and the next load returns them.
    EXPECT_TRUE(SaveOfficeIndexSettings({"https://indice.example/ws.php", "NEWTOKEN"}));
    EXPECT_EQ(LoadOfficeIndexSettings().url, "https://indice.example/ws.php");
    EXPECT_EQ(LoadOfficeIndexSettings().token, "NEWTOKEN");
    // The site name is the host part of the saved address.
    EXPECT_EQ(OfficeIndexSiteName(LoadOfficeIndexSettings()), "indice.example");
    // A blank token line keeps the default rather than sending nothing.
    WriteFile("Dati/Sys/tbIndicePA.dat", "https://indice.example/ws.php\r\n\r\n");
    EXPECT_EQ(LoadOfficeIndexSettings().token, "KQZBRNEL");
}

// ---- The launcher's settings and guards

class LauncherSettingsTest : public testing_support::BaseFolderTest {
protected:
    // The launcher settings file lives in the shared data folder, so it is pointed at a folder
    // under the base and created by writing a .keep file.
    void SetUp() override {
        BaseFolderTest::SetUp();
        core::SharedDataFolder = Base() + "Condivisi/";
        WriteFile("Condivisi/.keep", "");
    }
    void TearDown() override {
        // Clears a recorder a test installed, so it does not outlive the local vector it points
        // to.
        platform::SetShellTestRecorder(nullptr);
        BaseFolderTest::TearDown();
    }
    // An executable file under the base folder.
    std::string MakeProgram(const std::string& name) {
        // A shell script that exits 0, made readable, writable and executable by its owner only.
        WriteFile(name, "#!/bin/sh\nexit 0\n");
        QFile::setPermissions(QString::fromStdString(Base() + name), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                                          QFileDevice::ExeOwner);
        return Base() + name;
    }
};

TEST_F(LauncherSettingsTest, TenLinesWrittenAndReadBackWithTheConfiguredFlags) {
    LauncherSettings s;
    s.signByProgram = true;
    s.signByLink = false;
    s.sendByProgram = false;
    s.sendByLink = true;
    s.signProgram = " /opt/firma/firma \t";
    s.sendLink = "https://pec.example/";
    s.stampByLink = true;
    s.stampLink = "";
    // The settings file is ten CRLF lines: each flag is "1" or empty, and the program path is
    // written trimmed of its outer blanks.
    ASSERT_TRUE(WriteLauncherSettings(s));
    EXPECT_EQ(ReadFile("Condivisi/tbF23Xml.dat"),
              "1\r\n\r\n\r\n1\r\n/opt/firma/firma\r\n\r\n\r\nhttps://pec.example/\r\n1\r\n\r\n");
    // Both globals are cleared first, so only reading the file can set them again.
    core::SigningConfigured = core::PecSendingConfigured = false;
    const LauncherSettings read = ReadLauncherSettings();
    EXPECT_EQ(read.signProgram, "/opt/firma/firma");
    // Signing by program with a path, and sending by link with a link, set the two core flags as
    // the file is read.
    EXPECT_TRUE(core::SigningConfigured);
    EXPECT_TRUE(core::PecSendingConfigured);
    // Stamping is chosen by link but its link is empty, so it does not count as configured.
    EXPECT_FALSE(read.StampConfigured());
}

TEST_F(LauncherSettingsTest, MissingFileAndEmptyChoicesLeaveTheToolsUnconfigured) {
    // With no file, the choices default to program signing and link sending and stamping, yet
    // signing stays unconfigured because no program path is set.
    const LauncherSettings defaults = ReadLauncherSettings();
    EXPECT_TRUE(defaults.signByProgram);
    EXPECT_TRUE(defaults.sendByLink);
    EXPECT_TRUE(defaults.stampByLink);
    EXPECT_FALSE(core::SigningConfigured);
    // Both signing lines empty: neither choice, and a program path alone does not configure signing.
    WriteFile("Condivisi/tbF23Xml.dat", "\r\n\r\n\r\n1\r\n/opt/firma\r\n\r\n\r\nhttps://pec.example/\r\n");
    const LauncherSettings none = ReadLauncherSettings();
    EXPECT_FALSE(none.signByProgram);
    EXPECT_FALSE(none.signByLink);
    EXPECT_FALSE(core::SigningConfigured);
    EXPECT_TRUE(core::PecSendingConfigured);
}

TEST_F(LauncherSettingsTest, OnlyExistingExecutablesConfirmedOnThisWorkstationAreStarted) {
    std::vector<platform::ShellRequest> shell;
    // The recorder collects shell requests instead of running them, so the tests can count starts.
    platform::SetShellTestRecorder(&shell);
    WriteFile("documento.txt", "non un programma");
    // A file that is not executable and a path that does not exist are both refused before any
    // shell request.
    EXPECT_FALSE(StartLauncherProgram(LauncherProgram::Signing, Base() + "documento.txt", {"f.xml"}));
    EXPECT_FALSE(StartLauncherProgram(LauncherProgram::Signing, Base() + "manca", {"f.xml"}));
    EXPECT_TRUE(shell.empty());
    EXPECT_TRUE(messages.Contains("non esiste o non \xE8 un programma eseguibile"));

    // Saved on this workstation: started at once with the argument list given.
    const std::string signer = MakeProgram("firma.sh");
    LauncherSettings s;
    s.signProgram = signer;
    // Writing the settings on this workstation counts as confirming that program here.
    ASSERT_TRUE(WriteLauncherSettings(s));
    messages.Clear();
    // The confirmed program starts at once, passing the argument list unchanged and showing no
    // message.
    ASSERT_TRUE(StartLauncherProgram(LauncherProgram::Signing, signer, {"/x/IT1_A.xml"}));
    ASSERT_EQ(shell.size(), 1u);
    EXPECT_EQ(shell[0].arguments, (std::vector<std::string>{"/x/IT1_A.xml"}));
    EXPECT_TRUE(messages.shown.empty());

    // Changed in the shared file by another workstation: asked first; "No" starts nothing.
    const std::string other = MakeProgram("altro.sh");
    WriteFile("Condivisi/tbF23Xml.dat", "1\r\n\r\n\r\n1\r\n" + other + "\r\n");
    // Queued answers reply to the next question shown; "No" refuses the start, so the shell count
    // stays at 1.
    messages.answers = {core::AnswerNo};
    EXPECT_FALSE(StartLauncherProgram(LauncherProgram::Signing, ReadLauncherSettings().signProgram, {"f.xml"}));
    EXPECT_EQ(shell.size(), 1u);
    EXPECT_TRUE(messages.Contains("Non \xE8 ancora stato confermato su questa postazione"));
    // "Yes" starts it and is remembered: the next start asks nothing.
    messages.answers = {core::AnswerYes};
    // "Yes" starts it (second request) and records the confirmation, so the start after it asks
    // nothing (third).
    EXPECT_TRUE(StartLauncherProgram(LauncherProgram::Signing, other, {"f.xml"}));
    messages.Clear();
    EXPECT_TRUE(StartLauncherProgram(LauncherProgram::Signing, other, {"f.xml"}));
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(shell.size(), 3u);
    // The confirmation is kept per program kind; the mail program was never confirmed, so it has
    // none.
    EXPECT_EQ(ConfirmedLauncherProgram(LauncherProgram::Signing), other);
    EXPECT_EQ(ConfirmedLauncherProgram(LauncherProgram::Mail), "");
}

TEST_F(LauncherSettingsTest, AProgramThatCannotStartIsReported) {
    // Executable, but its interpreter does not exist: the system refuses to run it.
    WriteFile("rotto.sh", "#!/percorso/inesistente/interprete\n");
    QFile::setPermissions(QString::fromStdString(Base() + "rotto.sh"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    LauncherSettings s;
    s.signProgram = Base() + "rotto.sh";
    ASSERT_TRUE(WriteLauncherSettings(s));
    // The start fails and the message names the program's path.
    EXPECT_FALSE(StartLauncherProgram(LauncherProgram::Signing, s.signProgram, {"f.xml"}));
    EXPECT_TRUE(messages.Contains("Impossibile avviare il programma: " + s.signProgram));
}

TEST_F(LauncherSettingsTest, OnlyHttpAndHttpsLinksAreOpened) {
    std::vector<platform::ShellRequest> shell;
    platform::SetShellTestRecorder(&shell);
    // Non-web schemes, a bare path, ftp and an https address with no host are all refused, and
    // none reaches the shell.
    for (const char* refused : {"file:///etc/passwd", "mailto:sdi@pec.example", "javascript:alert(1)", "/usr/bin/xterm",
                                "ftp://host/file", "https://"})
        EXPECT_FALSE(OpenLauncherLink(refused)) << refused;
    EXPECT_TRUE(shell.empty());
    // Outer blanks are trimmed before the check, and the trimmed link is what gets opened.
    EXPECT_TRUE(OpenLauncherLink(" https://firma.example/firma "));
    ASSERT_EQ(shell.size(), 1u);
    EXPECT_EQ(shell[0].target, "https://firma.example/firma");
}

// ---- Caption, error list and the opening of the data

class EInvoiceWindowDataTest : public EInvoiceTest {
protected:
    void SetUp() override {
        EInvoiceTest::SetUp();
        // The error list file is kept in the shared data folder, so it is pointed under the base
        // and created.
        core::SharedDataFolder = Base() + "Condivisi/";
        WriteFile("Condivisi/.keep", "");
        documents::ResetEditingState();
        SetSellerAndInvoice("Ferramenta Rossi S.r.l.", "Bianchi Costruzioni S.p.A.", "Via Emilia 40");
        // A known header caption, which both the window caption and the error list's key are built
        // from.
        documents::HeaderCaptionText = "Fattura N. 15 del 03/04/2018";
    }
    void TearDown() override {
        // Releases the line copy PrepareEInvoiceData built, before the editing state is reset.
        FreeLineCopy(m_lines);
        documents::ResetEditingState();
        EInvoiceTest::TearDown();
    }
    // The line copy the opening builds; owned by the fixture and null until a test prepares the
    // data.
    documents::ARTC* m_lines = nullptr;
};

// The caption is the fixed prefix, " -> " and the header caption, with " [modific.]" added for a
// changed document.
TEST_F(EInvoiceWindowDataTest, CaptionTellsProtectedAndModifiedDocuments) {
    documents::DocumentEditable = true;
    documents::DocumentModified = false;
    EXPECT_EQ(BuildEInvoiceWindowCaption(true), "Documento Elettronico in formato Xml -> Fattura N. 15 del 03/04/2018");
    documents::DocumentModified = true;
    EXPECT_EQ(BuildEInvoiceWindowCaption(true),
              "Documento Elettronico in formato Xml -> Fattura N. 15 del 03/04/2018 [modific.]");
    // Once the document is protected, the protected mark replaces the changed mark, even with
    // DocumentModified still true.
    documents::DocumentEditable = false;
    EXPECT_EQ(BuildEInvoiceWindowCaption(true),
              "Documento Elettronico in formato Xml -> Fattura N. 15 del 03/04/2018 <<<Doc. Protetto>>>");
}

TEST_F(EInvoiceWindowDataTest, TheErrorListComesBackOnlyForTheSameCaption) {
    // Saved as caption, two empty lines, then the errors: the same layout whose first three lines
    // Errors() skips.
    ASSERT_TRUE(SaveEInvoiceErrorList({"Documento A", "", "", "1 ->  - Manca il \"Progressivo File\""}));
    EXPECT_EQ(ReadFile("Condivisi/ErroriXml.dat"), "Documento A\r\n\r\n\r\n1 ->  - Manca il \"Progressivo File\"\r\n");
    // The list comes back only when its first line equals the caption given; after the document
    // changes, the caption gains " [modific.]" and the old list is not shown.
    EXPECT_EQ(LoadEInvoiceErrorList("Documento A").size(), 4u);
    EXPECT_TRUE(LoadEInvoiceErrorList("Documento B").empty());
    EXPECT_TRUE(LoadEInvoiceErrorList("Documento A [modific.]").empty());
}

TEST_F(EInvoiceWindowDataTest, OpeningImportsDeliveryNotesIntoACopyAndLeavesTheDocumentAlone) {
    core::MergeDescriptionOnlyLines = false;
    // Two delivery-note description lines, each followed by a priced line.
    AddLine("DDT N. 12 del 03/04/2018", 0, 0, 0);
    AddLine("Tubo rame", 2, 10, 22);
    AddLine("DDT N. 13 del 05/04/2018", 0, 0, 0);
    AddLine("Raccordo", 1, 5, 22);
    const std::string before = documents::CurrentDocumentHeader.REC.sFattutaPa;
    // Opening fills the form and writes a copy of the lines into m_lines, without touching the
    // document.
    PrepareEInvoiceData(EInvoiceForm, m_lines);

    // The document keeps all four lines, its stored e-invoice state and its unchanged mark.
    EXPECT_EQ(CountLines(documents::CurrentDocumentLines), 4);
    EXPECT_EQ(documents::CurrentDocumentLines->REC.DSCR, "DDT N. 12 del 03/04/2018");
    EXPECT_EQ(documents::CurrentDocumentHeader.REC.sFattutaPa, before);
    EXPECT_FALSE(documents::DocumentModified);
    // The copy keeps only the two priced lines; the notes move into the delivery-note grid
    // instead.
    ASSERT_EQ(CountLines(m_lines), 2);
    EXPECT_EQ(m_lines->REC.DSCR, "Tubo rame");
    const StateGrid& ddt = EInvoiceForm.StringGrid_218;
    EXPECT_TRUE(EInvoiceForm.CheckBox_218);
    // Column 0 holds the note's number, column 1 its date and column 2 the position of the line it
    // goes with in the copy, one row per note from row 1.
    EXPECT_EQ(ddt.Cell(0, 1), "12");
    EXPECT_EQ(ddt.Cell(1, 1), "03/04/2018");
    EXPECT_EQ(ddt.Cell(2, 1), "1");
    EXPECT_EQ(ddt.Cell(0, 2), "13");
    EXPECT_EQ(ddt.Cell(2, 2), "2");
}

// The schema is parsed as the window opens, not at its first "Crea doc. Xml" (the parse costs more than
// a build); a program folder without it opens the window without a word (the build then refuses the
// file naming the schema, as ExchangeReadyTest.SchemasAreKeptInTheProgramFolder shows).
TEST_F(EInvoiceWindowDataTest, OpeningParsesTheSchemaAndLeavesAMissingOneToTheBuild) {
    // A copy of the schemas at a path of its own, which nothing parsed before.
    for (const char* name : {"Schema_del_file_xml_FatturaPA_v1.2.2.xsd", "xmldsig-stub.xsd"}) {
        std::string bytes;
        // Reads each schema of the source tree's share folder, up to 1 MiB, into a new program
        // folder.
        ASSERT_TRUE(
            platform::ReadWholeFile(testing_support::SourceDir() + "/share/fatturapa/" + name, 1 << 20, bytes));
        WriteFile(std::string("programma/fatturapa/") + name, bytes);
    }
    core::ProgramFolder = Base() + "programma/";
    // Version 2 is not loaded before the window opens at this new path.
    ASSERT_FALSE(IsEInvoiceSchemaLoaded(2));
    PrepareEInvoiceData(EInvoiceForm, m_lines);
    EXPECT_TRUE(IsEInvoiceSchemaLoaded(2));

    core::ProgramFolder = Base() + "senza_schemi/";
    PrepareEInvoiceData(EInvoiceForm, m_lines);
    // A program folder without the schemas leaves version 2 unloaded and shows no message about
    // it.
    EXPECT_FALSE(IsEInvoiceSchemaLoaded(2));
    EXPECT_FALSE(messages.Contains("schema"));
}

TEST_F(EInvoiceWindowDataTest, CreditNotesAndSplitPaymentPresetTheirData) {
    auto& h = documents::CurrentDocumentHeader.REC;
    // A credit note with split payment: opening presets type TD04, checks CheckBox_216 and sets
    // chargeability "S".
    h.NotaCreditoOk = true;
    h.SplitPaymentOk = true;
    PrepareEInvoiceData(EInvoiceForm, m_lines);
    EXPECT_EQ(LeadingCode4(ComboItemText(DocumentTypeItems, EInvoiceForm.Cb_TipDoc4)), "TD04");
    EXPECT_TRUE(EInvoiceForm.CheckBox_216);
    EXPECT_EQ(LeadingCode1(ComboItemText(VatChargeabilityItems, EInvoiceForm.Cb_EsigIva5)), "S");
    EXPECT_FALSE(messages.Contains("Incongruenza"));

    // A stored state that contradicts the split payment: warned when the document is unchanged.
    EInvoiceForm.Cb_EsigIva5 = 1;
    // The form with chargeability index 1 is stored as the document's e-invoice state,
    // contradicting the split payment.
    h.sFattutaPa = BuildEInvoiceFormState(EInvoiceForm);
    // Unchanged document: the stored value is kept and only a warning is shown.
    PrepareEInvoiceData(EInvoiceForm, m_lines);
    EXPECT_TRUE(messages.Contains("Incongruenza fra lo Split Payment e l\x92" "esigibilit\xE0 IVA"));
    EXPECT_EQ(EInvoiceForm.Cb_EsigIva5, 1);
    // Changed document: the user is asked and the chargeability follows the split payment.
    documents::DocumentModified = true;
    messages.answers = {core::AnswerYes};
    PrepareEInvoiceData(EInvoiceForm, m_lines);
    // Changed document and "Yes": the chargeability is reset to index 3.
    EXPECT_EQ(EInvoiceForm.Cb_EsigIva5, 3);
}

TEST_F(EInvoiceWindowDataTest, LeavingWarnsOnAWrongTypeAndMarksTheDocumentChanged) {
    documents::DocumentEditable = true;
    EInvoiceForm.Cb_TipDoc4 = 3;  // TD04 on an invoice
    // Storing warns about TD04 on an invoice, writes the form state into sFattutaPa and marks the
    // document changed.
    ASSERT_TRUE(StoreEInvoiceDataInDocument(EInvoiceForm));
    EXPECT_TRUE(messages.Contains("\"Tipo Documento\" errato \xE8 impostato su Nota di Credito"));
    EXPECT_TRUE(documents::DocumentModified);
    EXPECT_EQ(documents::CurrentDocumentHeader.REC.sFattutaPa, BuildEInvoiceFormState(EInvoiceForm));
    // The same data again change nothing.
    documents::DocumentModified = false;
    // The stored state equals the new one, so the document is not marked changed again.
    ASSERT_TRUE(StoreEInvoiceDataInDocument(EInvoiceForm));
    EXPECT_FALSE(documents::DocumentModified);

    documents::CurrentDocumentHeader.REC.NotaCreditoOk = true;
    EInvoiceForm.Cb_TipDoc4 = 0;
    messages.Clear();
    // The opposite case: a credit note left on type index 0 gets the matching warning.
    StoreEInvoiceDataInDocument(EInvoiceForm);
    EXPECT_TRUE(messages.Contains("\"Tipo Documento\" errato non \xE8 impostato su Nota di Credito"));
}
