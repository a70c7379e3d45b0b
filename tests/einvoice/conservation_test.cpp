// Conservation batches: the batch names, the SHA-256 fingerprints of the signed files, and the three
// files written for a batch (text index, SinCRO index, submission report) compared byte for byte with
// what a conservation service receives, and read back with libxml2 whatever the values hold.
#include <gtest/gtest.h>

#include <cerrno>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTimeZone>

#include "core/folders.h"
#include "core/paths.h"
#include "core/program_values.h"
#include "core/sha256.h"
#include "einvoice/conservation.h"
#include "einvoice/einvoice_globals.h"
#include "einvoice/einvoice_test_support.h"
#include "einvoice/xml_schema.h"
#include "platform/cp1252.h"
#include "support/pipe_file.h"

using namespace einvoice;

namespace {

// The expected fingerprints of the contents "abc" and "" in the cases below, in upper-case
// hexadecimal. The first is also checked against Sha256Hex.
constexpr const char* kAbcSha256 = "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD";
constexpr const char* kEmptySha256 = "E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855";

// Each test starts with the e-invoice state reset, the year folder set to Xml/Anno_2018 under
// Base(), and a fixed program name and version. The SinCRO index and the submission report write
// that name and version into their text. TearDown resets the state again so that no global carries
// over into the next test.
class ConservationTest : public testing_support::BaseFolderTest {
protected:
    void SetUp() override {
        BaseFolderTest::SetUp();
        ResetEInvoiceState();
        // ConservationIndexPath and SubmissionReportPath resolve names inside this folder.
        ConservationYearFolder = Base() + "Xml/Anno_2018/";
        // The expected XML texts contain these two values as Name, Version and Software.
        core::ProgramName = "Brevoria";
        core::ProgramVersion = "1.0";
    }
    void TearDown() override {
        ResetEInvoiceState();
        BaseFolderTest::TearDown();
    }
    // A signed file of the year folder with the content, last modified on 5 March 2018 at noon.
    std::string Signed(const std::string& name, const std::string& content) {
        // WriteFile takes a path relative to Base(), while the writers need the absolute path
        // returned below.
        WriteFile("Xml/Anno_2018/" + name, content);
        const std::string path = Base() + "Xml/Anno_2018/" + name;
        QFile f(platform::ToQtPath(path));
        // QFile::setFileTime needs an open file, and ReadWrite leaves the content as written.
        EXPECT_TRUE(f.open(QIODevice::ReadWrite));
        // A fixed modification time makes the text index's date column read 05/03/2018 whenever
        // the test runs.
        EXPECT_TRUE(f.setFileTime(QDateTime(QDate(2018, 3, 5), QTime(12, 0)), QFileDevice::FileModificationTime));
        return path;
    }
    // The row is the progressive number that missingRows reports. The number and date fill "N. ...
    // del ...", and the "Si" mark adds "Elettronica" to the labels, as the escaping test shows by
    // clearing it.
    static ConservationEntry Entry(int row, const std::string& path, const std::string& number) {
        ConservationEntry e;
        e.row = row;
        e.number = number;
        e.date = "15/03/2018";
        e.xmlMark = "Si";
        e.signedPath = path;
        e.senderName = "Ferramenta Rossi S.r.l.";
        e.senderTaxId = "12345670017";
        e.recipientSurname = "Bianchi Costruzioni S.p.A.";
        e.recipientTaxId = "00743110157";
        return e;
    }
    // Batch 1 of 2018, so every ID ends in "_ID_2018-001". The creation date, hour and minute
    // become the report's 2018-03-31T09:05:00 and the closing date becomes datachiusura. A person
    // agent is written with FirstName and LastName.
    static ConservationBatch Batch() {
        ConservationBatch b;
        b.year = "2018";
        b.names = MakeConservationBatchNames("2018", 1);
        b.closingDate = "31/03/2018";
        b.agentFirstName = "Mario";
        b.agentSurname = "Verdi";
        b.agentIsPerson = true;
        b.creationDate = "31/03/2018";
        b.creationHour = 9;
        b.creationMinute = 5;
        b.producer = "Ferramenta Rossi S.r.l.";
        return b;
    }
    // SaveConservationLines writes lines in this form, each ending in CRLF, so the text index test
    // compares the saved bytes with this result.
    static std::string Joined(const std::vector<std::string>& lines) {
        std::string s;
        for (const std::string& l : lines) s += l + "\r\n";
        return s;
    }
    // The saved file parsed by libxml2 with the program's safe settings.
    XmlDocPtr Parse(const std::string& relative, XmlProblem* problem) {
        return ParseXmlSafely(ReadFile(relative), true, problem);
    }
    // Winter in Rome (the tests' zone): one hour ahead of UTC.
    static QDateTime Winter() { return QDateTime(QDate(2018, 1, 31), QTime(17, 45, 30), QTimeZone::utc()); }
};

}  // namespace

// Numbers below 1000 are padded to three digits and larger ones are left as they are. Out-of-range
// ones are brought in: 0 gives 001 and 20000 gives 10000.
TEST_F(ConservationTest, BatchNamesPadTheNumberToThreeDigitsAndLeaveLongerOnesAlone) {
    const struct {
        int n;
        const char* text;
        const char* id;
    } cases[] = {{1, "001", "_ID_2018-001"},
                 {42, "042", "_ID_2018-042"},
                 {999, "999", "_ID_2018-999"},
                 {1000, "1000", "_ID_2018-1000"},
                 {10000, "10000", "_ID_2018-10000"},
                 {0, "001", "_ID_2018-001"},
                 {20000, "10000", "_ID_2018-10000"}};
    for (const auto& c : cases) {
        const ConservationBatchNames n = MakeConservationBatchNames("2018", c.n);
        EXPECT_EQ(n.batchText, c.text) << c.n;
        EXPECT_EQ(n.batchId, c.id) << c.n;
    }
    // The SinCRO IDs are the IDC, VDC and F prefixes put before batchId, while the index and
    // report names carry batchText and the year.
    const ConservationBatchNames first = MakeConservationBatchNames("2018", 1);
    EXPECT_EQ("IDC" + first.batchId, "IDC_ID_2018-001");
    EXPECT_EQ("VDC" + first.batchId, "VDC_ID_2018-001");
    EXPECT_EQ("F" + first.batchId, "F_ID_2018-001");
    EXPECT_EQ(first.indexName, "File_di_chiusura_001_Anno_2018");
    EXPECT_EQ(first.reportName, "Rapporto_di_Versamento_001_Anno_2018");
}

// The next number is one past the highest batch number found, whether it is on an index or a
// report, signed or not, in any case. Names with another year, another pattern or no digits are
// ignored. A folder already holding batch 10000 gives kMaxBatchNumber rather than a number beyond
// it.
TEST_F(ConservationTest, ANewBatchTakesTheNumberAfterEveryBatchTheYearFolderHolds) {
    const struct {
        std::vector<const char*> files;
        int next;
    } cases[] = {
        {{}, 1},
        {{"File_di_chiusura_001_Anno_2018.Xml", "Rapporto_di_Versamento_001_Anno_2018.Xml"}, 2},
        // A report alone, in another case, and a signed index count as well as the index itself.
        {{"rapporto_di_versamento_004_anno_2018.xml"}, 5},
        {{"File_di_chiusura_003_Anno_2018.Xml.p7m", "File_di_chiusura_001_Anno_2018.txt"}, 4},
        {{"File_di_chiusura_1000_Anno_2018.txt"}, 1001},
        // Another year's batch, a name the user gave, a number that is no number: not batches of 2018.
        {{"File_di_chiusura_007_Anno_2017.Xml", "Chiusura_marzo.Xml", "File_di_chiusura_x1_Anno_2018.Xml",
          "File_di_chiusura__Anno_2018.Xml"},
         1},
        {{"File_di_chiusura_10000_Anno_2018.Xml"}, kMaxBatchNumber},
    };
    for (const auto& c : cases) {
        // Emptied between cases so that each one sees only its own files.
        QDir(platform::ToQtPath(ConservationYearFolder)).removeRecursively();
        for (const char* name : c.files) WriteFile(std::string("Xml/Anno_2018/") + name, "lotto");
        EXPECT_EQ(NextFreeConservationBatch("2018"), c.next) << (c.files.empty() ? "" : c.files[0]);
    }
}

TEST_F(ConservationTest, NamesTypedByTheUserKeepOnlyTheirBaseNameInsideTheYearFolder) {
    // True gives the SinCRO index its ".Xml" extension, and false gives the text index ".txt".
    EXPECT_EQ(ConservationIndexPath("File_di_chiusura_001_Anno_2018", true),
              Base() + "Xml/Anno_2018/File_di_chiusura_001_Anno_2018.Xml");
    EXPECT_EQ(ConservationIndexPath("File_di_chiusura_001_Anno_2018", false),
              Base() + "Xml/Anno_2018/File_di_chiusura_001_Anno_2018.txt");
    // A folder or an extension typed with the name never takes the file out of the year folder.
    EXPECT_EQ(SubmissionReportPath("../../etc/Rapporto.Xml"), Base() + "Xml/Anno_2018/Rapporto.Xml");
    EXPECT_EQ(SubmissionReportPath("C:\\Dati\\Rapporto.xml"), Base() + "Xml/Anno_2018/Rapporto.Xml");
    EXPECT_EQ(SubmissionReportPath("   "), "");
}

TEST_F(ConservationTest, FingerprintsAreUpperCaseSha256OfTheExactBytes) {
    platform::FileResult failure;
    std::string hex;
    const struct {
        const char* name;
        std::string content;
        const char* expected;
    } cases[] = {{"vuoto.p7m", "", kEmptySha256}, {"abc.p7m", "abc", kAbcSha256}};
    // Each file's fingerprint is the digest of its exact bytes, compared with the constants above.
    for (const auto& c : cases) {
        ASSERT_TRUE(core::FileSha256Hex(Signed(c.name, c.content), hex, failure)) << c.name;
        EXPECT_EQ(hex, c.expected) << c.name;
    }
    EXPECT_EQ(core::Sha256Hex("abc"), kAbcSha256);
    // A file larger than one read block, with every byte value and CR LF pairs kept as they are.
    std::string big;
    // 2.5 million bytes, well over one read block, so a file read in blocks must give the same
    // digest as Sha256Hex over the whole string at once.
    for (int i = 0; i < 2500000; ++i) big += static_cast<char>((i * 7 + i / 251) & 0xFF);
    ASSERT_TRUE(core::FileSha256Hex(Signed("grande.p7m", big), hex, failure));
    EXPECT_EQ(hex, core::Sha256Hex(big));
    EXPECT_EQ(hex.size(), 64u);
}

TEST_F(ConservationTest, AFileThatCannotBeReadIsAFailureNamingIt) {
    platform::FileResult failure;
    std::string hex = "old";
    // On failure the result string is emptied, so the earlier "old" is gone, and the failure text
    // names the file.
    EXPECT_FALSE(core::FileSha256Hex(Base() + "manca.p7m", hex, failure));
    EXPECT_TRUE(hex.empty());
    EXPECT_NE(failure.Text().find("manca.p7m"), std::string::npos);
    // A folder, and a pipe that would keep the fingerprint waiting for a writer, are refused as they open.
    WriteFile("cartella.p7m/dentro", "");
    // A folder fails at the Open step with EISDIR rather than being read.
    EXPECT_FALSE(core::FileSha256Hex(Base() + "cartella.p7m", hex, failure));
    EXPECT_EQ(failure.Step(), platform::FileStep::Open);
    EXPECT_EQ(failure.Error(), EISDIR);
    const std::string pipe = Base() + "tubo.xml.p7m";
    // MakePipe creates a named pipe. ReturnsWithoutWaitingOn checks that the call returns with no
    // writer at the other end.
    ASSERT_TRUE(testing_support::MakePipe(pipe));
    EXPECT_TRUE(
        testing_support::ReturnsWithoutWaitingOn(pipe, [&] { EXPECT_FALSE(core::FileSha256Hex(pipe, hex, failure)); }));
    // The refusal message names the path, in the program's single-byte text.
    EXPECT_EQ(failure.Text(), "Impossibile aprire il file " + pipe +
                                  ": non \xE8 un file ordinario (\xE8 una pipe, un dispositivo o un socket)");
}

TEST_F(ConservationTest, TextIndexLinesHaveFixedColumnsAndTheFingerprint) {
    // Row 3 follows row 1 with no row 2, and the second file is empty, so its byte count is 0.
    ConservationBatch b = Batch();
    b.entries = {Entry(1, Signed("IT12345670017_00001.xml.p7m", "abc"), "1"),
                 Entry(3, Signed("IT12345670017_un_nome_molto_lungo_oltre_45_caratteri.xml.p7m", ""), "3")};
    const ConservationOutput out = BuildTextIndex(b);
    ASSERT_TRUE(out.failure.Ok());
    // One header line followed by one line for each entry.
    ASSERT_EQ(out.lines.size(), 3u);
    EXPECT_EQ(out.lines[0],
              "Nome File                                    Data        byte       "
              "Indice calcolato con algoritmo SHA 256");
    // The columns are the name padded to 45 characters, the date with two blanks (12), the byte
    // count padded to 11, then the fingerprint.
    EXPECT_EQ(out.lines[1],
              std::string("IT12345670017_00001.xml.p7m                  05/03/2018  3          ") + kAbcSha256);
    // A name longer than 45 characters is cut at 45, so the date follows it with no blank between.
    EXPECT_EQ(out.lines[2],
              std::string("IT12345670017_un_nome_molto_lungo_oltre_45_ca05/03/2018  0          ") + kEmptySha256);
    EXPECT_EQ(out.files, 2);
    EXPECT_TRUE(out.missingRows.empty());

    // False saves the lines as the text index, under the name ending ".txt".
    ASSERT_TRUE(SaveConservationLines(ConservationIndexPath(b.names.indexName, false), out.lines, false).Ok());
    EXPECT_EQ(ReadFile("Xml/Anno_2018/File_di_chiusura_001_Anno_2018.txt"), Joined(out.lines));
}

TEST_F(ConservationTest, SincroIndexIsWrittenLineByLineAsTheServiceReadsIt) {
    ConservationBatch b = Batch();
    b.entries = {Entry(1, Signed("IT12345670017_00001.xml.p7m", "abc"), "1")};
    // The time reference comes from the given time, not from the clock.
    const ConservationOutput out = BuildSincroIndex(b, Winter());
    ASSERT_TRUE(out.failure.Ok());
    // True marks the lines as XML, and the file is compared byte for byte below.
    ASSERT_TRUE(SaveConservationLines(ConservationIndexPath(b.names.indexName, true), out.lines, true).Ok());
    const std::string expected = std::string() +
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "<IdC>\r\n"
        "  <SelfDescription>\r\n"
        "    <ID>IDC_ID_2018-001</ID>\r\n"
        "    <CreatingApplication>\r\n"
        "      <Name>Brevoria</Name>\r\n"
        "      <Version>1.0</Version>\r\n"
        "      <Producer>" + IndexProducerText() + "</Producer>\r\n"
        "    </CreatingApplication>\r\n"
        "  </SelfDescription>\r\n"
        "  <VdC>\r\n"
        "    <ID>VDC_ID_2018-001</ID>\r\n"
        "    <VdCGroup>\r\n"
        "      <Label>FatturaPA</Label>\r\n"
        "      <ID>F_ID_2018-001</ID>\r\n"
        "      <Description>Conservazione Fatture Elettroniche anno 2018 lotto 001</Description>\r\n"
        "    </VdCGroup>\r\n"
        "  </VdC>\r\n"
        "  <FileGroup>\r\n"
        "    <Label>Fatture Elettroniche</Label>\r\n"
        "    <File>\r\n"
        "      <ID>IT12345670017_00001.xml.p7m</ID>\r\n"
        "      <Hash  function=\"SHA-256\">" + kAbcSha256 + "</Hash>\r\n"
        "      <MoreInfo>\r\n"
        "        <Documento IDDocumento=\"IT12345670017_00001.xml.p7m\">\r\n"
        "          <datachiusura>31/03/2018</datachiusura>\r\n"
        "          <oggettodocumento>Fattura Elettronica N. 1 del 15/03/2018</oggettodocumento>\r\n"
        "          <soggettoproduttore>\r\n"
        "            <nome>Ferramenta Rossi S.r.l.</nome>\r\n"
        "            <codicefiscale>12345670017</codicefiscale>\r\n"
        "          </soggettoproduttore>\r\n"
        "          <destinatario>\r\n"
        "            <cognome>Bianchi Costruzioni S.p.A.</cognome>\r\n"
        "            <codicefiscale>00743110157</codicefiscale>\r\n"
        "          </destinatario>\r\n"
        "        </Documento>\r\n"
        "      </MoreInfo>\r\n"
        "    </File>\r\n"
        "  </FileGroup>\r\n"
        "  <Process>\r\n"
        "    <Agent type=\"person\" role=\"PreservationManager\">\r\n"
        "      <NameAndSurname>\r\n"
        "        <FirstName>Mario</FirstName>\r\n"
        "        <LastName>Verdi</LastName>\r\n"
        "      </NameAndSurname>\r\n"
        "    </Agent>\r\n"
        "    <TimeReference>\r\n"
        "      <TimeInfo>2018-01-31T18:45:30+01:00</TimeInfo>\r\n"
        "    </TimeReference>\r\n"
        "  </Process>\r\n"
        "</IdC>\r\n";
    EXPECT_EQ(ReadFile("Xml/Anno_2018/File_di_chiusura_001_Anno_2018.Xml"), expected);
}

TEST_F(ConservationTest, SubmissionReportListsEveryFileWithItsAlgorithmAndFingerprint) {
    ConservationBatch b = Batch();
    b.entries = {Entry(1, Signed("IT12345670017_00001.xml.p7m", "abc"), "1"),
                 Entry(2, Signed("IT12345670017_00002.xml.p7m", ""), "2")};
    const ConservationOutput out = BuildSubmissionReport(b);
    ASSERT_TRUE(out.failure.Ok());
    // The report ID takes the prefix RDV before batchId. DataCreazione is built from the creation
    // date, hour and minute with seconds 00, and the files follow in entry order.
    const std::string expected = std::string() +
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "<RdV>\r\n"
        "  <Dati>\r\n"
        "    <ID>RDV_ID_2018-001</ID>\r\n"
        "    <DataCreazione>2018-03-31T09:05:00</DataCreazione>\r\n"
        "    <Produttore>Ferramenta Rossi S.r.l.</Produttore>\r\n"
        "    <Software>Brevoria 1.0</Software>\r\n"
        "  </Dati>\r\n"
        "  <PdV_FileGroup>\r\n"
        "    <File>\r\n"
        "      <NomeFile>IT12345670017_00001.xml.p7m</NomeFile>\r\n"
        "      <AlgoritmoHash>SHA-256</AlgoritmoHash>\r\n"
        "      <Hash>" + kAbcSha256 + "</Hash>\r\n"
        "    </File>\r\n"
        "    <File>\r\n"
        "      <NomeFile>IT12345670017_00002.xml.p7m</NomeFile>\r\n"
        "      <AlgoritmoHash>SHA-256</AlgoritmoHash>\r\n"
        "      <Hash>" + kEmptySha256 + "</Hash>\r\n"
        "    </File>\r\n"
        "  </PdV_FileGroup>\r\n"
        "</RdV>\r\n";
    EXPECT_EQ(Joined(out.lines), expected);
}

// Hours and minutes are clamped to the clock, so -5 gives 00 and 77:99 gives 23:59, and
// single-digit days and months are read. An empty date or an impossible one such as 31/02 leaves
// the element out.
TEST_F(ConservationTest, CreationTimeIsLeftOutWithoutADateAndClampedToTheClock) {
    const struct {
        const char* date;
        int hour, minute;
        const char* expected;  // empty: no DataCreazione element
    } cases[] = {{"31/03/2018", 0, -5, "2018-03-31T00:00:00"},
                 {"1/4/2018", 23, 59, "2018-04-01T23:59:00"},
                 {"31/03/2018", 77, 99, "2018-03-31T23:59:00"},
                 {"", 10, 30, ""},
                 {"31/02/2018", 10, 30, ""}};
    for (const auto& c : cases) {
        ConservationBatch b = Batch();
        b.creationDate = c.date;
        b.creationHour = c.hour;
        b.creationMinute = c.minute;
        const std::string text = Joined(BuildSubmissionReport(b).lines);
        if (*c.expected)
            EXPECT_NE(text.find(std::string("<DataCreazione>") + c.expected + "</DataCreazione>"), std::string::npos)
                << c.date;
        else
            EXPECT_EQ(text.find("DataCreazione"), std::string::npos) << c.date;
    }
}

// Each value is escaped so that the XML stays well formed, converted to UTF-8 and cut to its
// field's length. Parsing the saved file with libxml2 then reads every value back as it was meant.
TEST_F(ConservationTest, ValuesThatWouldBreakTheXmlAreEscapedCutAndReadBackIntact) {
    ConservationBatch b = Batch();
    b.electronicOnly = false;
    // An agent that is not a person is written as an organization, with its entity name in
    // FormalName cut to 40 characters.
    b.agentIsPerson = false;
    b.agentFirstName.clear();
    b.agentSurname.clear();
    b.agentEntity = "Conservatore \"Sicuro\" & <Figli> S.p.A. con un nome lungo davvero";
    // A file name with the characters that end an attribute or start markup, and a non-ASCII letter.
    const std::string hostile = "Fattura \"A&B\" <1> citt\xE0.p7m";
    // A number of 120 digits makes the document object longer than its 100-character limit.
    ConservationEntry e = Entry(4, Signed(hostile, "abc"), std::string(120, '9'));
    e.xmlMark.clear();
    // A sender given as surname and name rather than as a company name.
    e.senderSurname = "Rossi";
    e.senderName = "Mario";
    e.recipientName = "Anna & Co <srl>";
    e.recipientSurname = "Bianchi De' Medici Bianchi De' Medici Bianchi De' Medici";  // 56 characters
    e.recipientTaxId = "RSSMRA80A01H501UXXXX";
    b.entries = {e};
    const ConservationOutput out = BuildSincroIndex(b, Winter());
    ASSERT_TRUE(out.failure.Ok());
    ASSERT_TRUE(SaveConservationLines(ConservationIndexPath("indice", true), out.lines, true).Ok());

    XmlProblem problem;
    const XmlDocPtr doc = Parse("Xml/Anno_2018/indice.Xml", &problem);
    // A successful parse shows that the quotes, ampersands and angle brackets were escaped.
    ASSERT_TRUE(doc) << problem.message;
    const xmlNode* root = xmlDocGetRootElement(doc.get());
    ASSERT_STREQ(reinterpret_cast<const char*>(root->name), "IdC");
    std::vector<const xmlNode*> files, documents, groups, descriptions;
    CollectXmlElements(root, "File", files);
    CollectXmlElements(root, "Documento", documents);
    CollectXmlElements(root, "FileGroup", groups);
    CollectXmlElements(root, "VdCGroup", descriptions);
    ASSERT_EQ(files.size(), 1u);
    ASSERT_EQ(documents.size(), 1u);
    // The name is written in the year folder in the single-byte encoding, while the index must
    // carry it in UTF-8.
    const std::string utf8Name = platform::Cp1252ToUtf8(hostile);
    EXPECT_EQ(XmlChildText(files[0], "ID"), utf8Name);
    // xmlGetProp returns a copy that the caller frees with xmlFree.
    xmlChar* attribute = xmlGetProp(documents[0], reinterpret_cast<const xmlChar*>("IDDocumento"));
    ASSERT_NE(attribute, nullptr);
    EXPECT_EQ(reinterpret_cast<const char*>(attribute), utf8Name);
    xmlFree(attribute);
    // Without "solo Fatture El." and without the e-invoice mark: no "Elettronica", the blanks stay.
    EXPECT_EQ(XmlChildText(groups[0], "Label"), "Fatture ");
    EXPECT_EQ(XmlChildText(descriptions[0], "Description"), "Conservazione Fatture  anno 2018 lotto 001");
    const std::string object = XmlChildText(documents[0], "oggettodocumento");
    // Without the mark the object reads "Fattura N." followed by the number, cut to 100
    // characters.
    EXPECT_EQ(object, ("Fattura N. " + std::string(120, '9')).substr(0, 100));
    std::vector<const xmlNode*> recipient, agent, names;
    CollectXmlElements(root, "destinatario", recipient);
    CollectXmlElements(root, "Agent", agent);
    CollectXmlElements(root, "NameAndSurname", names);
    ASSERT_EQ(recipient.size(), 1u);
    EXPECT_EQ(XmlChildText(recipient[0], "nome"), "Anna & Co <srl>");
    // The 56-character surname is cut to 40 characters, and the 20-character tax code to 16.
    EXPECT_EQ(XmlChildText(recipient[0], "cognome"), e.recipientSurname.substr(0, 40));
    EXPECT_EQ(XmlChildText(recipient[0], "codicefiscale"), "RSSMRA80A01H501U");
    ASSERT_EQ(agent.size(), 1u);
    xmlChar* type = xmlGetProp(agent[0], reinterpret_cast<const xmlChar*>("type"));
    EXPECT_STREQ(reinterpret_cast<const char*>(type), "organization");
    xmlFree(type);
    EXPECT_EQ(XmlChildText(agent[0], "FormalName"), b.agentEntity.substr(0, 40));
    // The empty name parts are left out, their enclosing element stays.
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(xmlFirstElementChild(const_cast<xmlNode*>(names[0])), nullptr);
}

// Twelve real files, then a path that does not exist and an empty path. Both last rows count as
// missing rather than as failures, and neither writer leaves out any of the twelve.
TEST_F(ConservationTest, EveryFileOfTheBatchIsInTheIndexAndTheReportAndMissingOnesAreNamed) {
    ConservationBatch b = Batch();
    for (int i = 1; i <= 12; ++i) {
        const std::string name = "IT12345670017_000" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".xml.p7m";
        b.entries.push_back(Entry(i, Signed(name, "fattura " + std::to_string(i)), std::to_string(i)));
    }
    b.entries.push_back(Entry(20, Base() + "Xml/Anno_2018/non_esiste.p7m", "20"));
    b.entries.push_back(Entry(21, "", "21"));
    const ConservationOutput index = BuildSincroIndex(b, Winter());
    const ConservationOutput report = BuildSubmissionReport(b);
    ASSERT_TRUE(index.failure.Ok());
    ASSERT_TRUE(report.failure.Ok());
    // Missing rows are reported in entry order, the same by the index and by the report.
    EXPECT_EQ(index.missingRows, (std::vector<int>{20, 21}));
    EXPECT_EQ(report.missingRows, (std::vector<int>{20, 21}));
    // Each row is listed after "  - " inside the parentheses. An empty list gives no message at
    // all.
    EXPECT_EQ(MissingSignedFilesMessage(index.missingRows),
              "Per i seguenti numeri progressivi (  - 20  - 21) non \xE8 stato trovato il file documento firmato");
    EXPECT_EQ(MissingSignedFilesMessage({}), "");
    // Saved outside the year folder: a full path is used as given.
    ASSERT_TRUE(SaveConservationLines(Base() + "indice.Xml", index.lines, true).Ok());
    ASSERT_TRUE(SaveConservationLines(Base() + "rapporto.Xml", report.lines, true).Ok());
    const struct {
        const char* file;
        const char* nameTag;
    } written[] = {{"indice.Xml", "ID"}, {"rapporto.Xml", "NomeFile"}};
    // The file name is in ID in the SinCRO index and in NomeFile in the report.
    for (const auto& [file, nameTag] : written) {
        XmlProblem problem;
        const XmlDocPtr doc = Parse(file, &problem);
        ASSERT_TRUE(doc) << file << ": " << problem.message;
        std::vector<const xmlNode*> files;
        CollectXmlElements(xmlDocGetRootElement(doc.get()), "File", files);
        ASSERT_EQ(files.size(), 12u) << file;
        for (int i = 0; i < 12; ++i) {
            const std::string name = core::GetFileNameOfPath(b.entries[size_t(i)].signedPath);
            EXPECT_EQ(XmlChildText(files[size_t(i)], nameTag), name) << file;
            // Entries are numbered from 1, so the file at index i holds "fattura " followed by i +
            // 1.
            EXPECT_EQ(XmlChildText(files[size_t(i)], "Hash"), core::Sha256Hex("fattura " + std::to_string(i + 1)))
                << file;
        }
    }
}

TEST_F(ConservationTest, AnUnreadableSignedFileStopsTheWriterAndAFailedSaveKeepsTheOldFile) {
    ConservationBatch b = Batch();
    WriteFile("Xml/Anno_2018/cartella.p7m/dentro", "");
    // A folder named like a signed file, in the year folder.
    b.entries = {Entry(1, Signed("buono.p7m", "abc"), "1"), Entry(2, Base() + "Xml/Anno_2018/cartella.p7m", "2")};
    // A folder is not a signed file, nor a missing one: it stops the writer, told for what it is.
    for (const ConservationOutput& out : {BuildTextIndex(b), BuildSincroIndex(b, Winter()), BuildSubmissionReport(b)}) {
        EXPECT_TRUE(out.missingRows.empty());
        EXPECT_EQ(out.failure.Path(), Base() + "Xml/Anno_2018/cartella.p7m");
        EXPECT_EQ(out.failure.Error(), EISDIR);
    }
    // A file that is there but cannot be read (the kernel refuses reads of this one, even to root)
    // stops the writer: its failure names the file and no file list is complete. A name not there is missing.
    b.entries = {Entry(1, Signed("buono.p7m", "abc"), "1"), Entry(2, Base() + "Xml/Anno_2018/manca.p7m", "2"),
                 Entry(3, "/proc/self/mem", "3")};
    for (const ConservationOutput& out : {BuildTextIndex(b), BuildSincroIndex(b, Winter()), BuildSubmissionReport(b)}) {
        EXPECT_FALSE(out.failure.Ok());
        EXPECT_EQ(out.failure.Path(), "/proc/self/mem");
        EXPECT_EQ(out.missingRows, (std::vector<int>{2}));
    }

    WriteFile("Xml/Anno_2018/rapporto.Xml", "vecchio");
    // Every write step fails from here on, while opening and the other steps go through.
    platform::SetFileFaultHook([](const platform::FileFaultPoint& p) {
        return p.step == platform::FileStep::Write ? platform::FileFault::Fail : platform::FileFault::None;
    });
    const platform::FileResult saved =
        SaveConservationLines(Base() + "Xml/Anno_2018/rapporto.Xml", BuildSubmissionReport(b).lines, true);
    // Removed before the checks so that ReadFile and later tests run without the injected fault.
    platform::SetFileFaultHook(nullptr);
    EXPECT_FALSE(saved.Ok());
    // A failed save leaves the earlier content of the file in place.
    EXPECT_EQ(ReadFile("Xml/Anno_2018/rapporto.Xml"), "vecchio");
}

TEST_F(ConservationTest, TheTimeReferenceCarriesTheRealOffsetOfTheSeason) {
    // The same UTC hour is shown with the zone's winter offset in January (+01:00) and its summer
    // offset in July (+02:00).
    EXPECT_EQ(FormatTimeWithOffset(QDateTime(QDate(2018, 1, 10), QTime(8, 0), QTimeZone::utc())),
              "2018-01-10T09:00:00+01:00");
    EXPECT_EQ(FormatTimeWithOffset(QDateTime(QDate(2018, 7, 10), QTime(8, 0), QTimeZone::utc())),
              "2018-07-10T10:00:00+02:00");
}
