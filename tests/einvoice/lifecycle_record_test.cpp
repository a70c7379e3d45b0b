// The life-cycle records of issued and received e-invoices: their byte layout, the reader's edge
// cases, the record's name, the services that record each phase, and a save that cannot be made
// keeping the old record; the year folder and its stock; notification names.
#include <gtest/gtest.h>

#include <QFile>

#include <functional>

#include "core/dates.h"
#include "core/folders.h"
#include "core/last_values.h"
#include "core/system_settings.h"
#include "einvoice/einvoice_test_support.h"
#include "einvoice/lifecycle_record.h"
#include "einvoice/purchase_record.h"
#include "einvoice/year_folder.h"
#include "platform/file_find.h"
#include "platform/file_result.h"
#include "platform/text_file.h"

using namespace einvoice;

namespace {

std::vector<std::string> SplitCrLf(const std::string& bytes) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < bytes.size()) {
        const size_t end = bytes.find("\r\n", start);
        EXPECT_NE(end, std::string::npos) << "every line ends with CR LF";
        if (end == std::string::npos) break;
        lines.push_back(bytes.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

class LifecycleTest : public EInvoiceTest {
protected:
    void SetUp() override {
        EInvoiceTest::SetUp();
        SetSellerAndInvoice("Ferramenta Rossi S.r.l.", "ROSSI - BIANCHI", "Via Emilia 40");
        documents::CurrentDocumentHeader.REC.DestFattNom2 = "SRL";
        documents::CurrentDocumentHeader.REC.FatturaPaOk = true;
        core::TodayDay = 20;
        core::TodayMonth = 4;
        core::TodayYear = 2018;
    }
    std::string RecordRelative() const { return "Xml/Anno_2018/FT-2018-A-15-ROSSI   BIANCHI SRL-03042018-00743110157--.cdx"; }
};

}  // namespace

TEST_F(LifecycleTest, TheRecordNameIsMadeOfTheDocumentsCleanedParts) {
    EXPECT_EQ(CleanRecordNamePart("ROSSI - BIANCHI"), "ROSSI   BIANCHI");
    EXPECT_EQ(BuildRecordFileName({"FT", "2018", "A", "12", "ROSSI SRL", "15032018", "01234567890", ""}),
              "FT-2018-A-12-ROSSI SRL-15032018-01234567890--.cdx");
    // Letters outside A-Z, slashes and dots go; the name never leaves the year folder.
    EXPECT_EQ(CleanRecordNamePart(" Caff\xE8 ../Bar S.p.A. "), "Caff Bar SpA");
    PrepareConservationYearFolder();
    EXPECT_EQ(LifecycleRecordPath(), Base() + RecordRelative());
}

// A record is named after the document's internal number, which no change of the header touches: the
// signed phase stays in view whatever header field is changed after the record was saved, for the issued
// invoices' records and the received ones' alike.
TEST_F(LifecycleTest, ARecordStaysWithItsDocumentWhateverHeaderFieldChanges) {
    auto& h = documents::CurrentDocumentHeader.REC;
    h.NumDoc = 15;
    const documents::Rec_TestFatt2v saved = h;
    const struct {
        const char* field;
        std::function<void(documents::Rec_TestFatt2v&)> change;
    } changes[] = {
        {"fiscal code", [](documents::Rec_TestFatt2v& r) { r.CodiceFisc = "RSSMRA80A01H501U"; }},
        {"VAT number", [](documents::Rec_TestFatt2v& r) { r.PartitaIva = "01234567890"; }},
        {"recipient", [](documents::Rec_TestFatt2v& r) { r.DestFattNom1 = "VERDI SPA"; }},
        {"recipient's second line", [](documents::Rec_TestFatt2v& r) { r.DestFattNom2 = "IN LIQUIDAZIONE"; }},
        {"date", [](documents::Rec_TestFatt2v& r) { r.DGG = 4; }},
        {"printed number", [](documents::Rec_TestFatt2v& r) { r.NUM_FATT = 16; }},
    };
    PrepareConservationYearFolder();
    EXPECT_EQ(LifecycleRecordPath(), Base() + "Xml/Anno_2018/FT-2018-A-N15.cdx");
    std::string emission, record;
    GetEmissionFilePath(emission, record);
    ASSERT_TRUE(RecordSignedFile(record, "IT12345670017_00A2X.xml.p7m"));
    for (const auto& c : changes) {
        c.change(h);
        std::string signedPath, recordPath, emissionFile;
        bool isSigned = false, validated = false;
        GetConservationInfo(signedPath, recordPath, emissionFile, isSigned, validated);
        EXPECT_TRUE(isSigned) << c.field;
        EXPECT_EQ(recordPath, record) << c.field;
        EXPECT_EQ(GetEInvoiceLifecycleStatus(), "2||IT12345670017_00A2X.xml.p7m|") << c.field;
        h = saved;
    }

    documents::CurrentDocumentType = 5;
    ASSERT_EQ(LoadCurrentPurchaseRecord(), Base() + "Xml/Anno_2018/FF-2018-A-N15.cdx");
    CurrentPurchase.CheckBox_Fs2 = true;
    CurrentPurchase.Ed_Fs2_File = "IT01234567890_AB123.xml.p7m";
    ASSERT_TRUE(SavePurchaseRecord(PurchaseRecordPath()));
    for (const auto& c : changes) {
        c.change(h);
        std::string signedPath, recordPath, emissionFile;
        bool isSigned = false, validated = false;
        GetPurchaseConservationInfo(signedPath, recordPath, emissionFile, isSigned, validated);
        EXPECT_TRUE(isSigned) << c.field;
        h = saved;
    }
    EXPECT_TRUE(messages.shown.empty());
}

// Records an earlier version kept under the name it made from the header are still found: the first
// look takes the record over under the document's own name, where every later save goes, and leaves the
// old file as it was. A record already under the document's name is never replaced by an old one.
TEST_F(LifecycleTest, ARecordKeptUnderItsOldNameIsTakenOverAndTheOldFileKept) {
    auto& h = documents::CurrentDocumentHeader.REC;
    PrepareConservationYearFolder();
    // The name an earlier version gave the record (the document then had no internal number here).
    ASSERT_EQ(LifecycleRecordPath(), Base() + RecordRelative());
    std::string emission, old;
    GetEmissionFilePath(emission, old);
    ASSERT_TRUE(RecordSignedFile(old, "firmato.xml.p7m"));
    const std::string oldBytes = ReadFile(RecordRelative());

    h.NumDoc = 15;
    std::string signedPath, recordPath, emissionFile;
    bool isSigned = false, validated = false;
    GetConservationInfo(signedPath, recordPath, emissionFile, isSigned, validated);
    EXPECT_TRUE(isSigned);
    EXPECT_EQ(recordPath, Base() + "Xml/Anno_2018/FT-2018-A-N15.cdx");
    EXPECT_EQ(ReadFile("Xml/Anno_2018/FT-2018-A-N15.cdx"), oldBytes);
    ASSERT_TRUE(RecordTransmission());
    EXPECT_EQ(ReadFile(RecordRelative()), oldBytes);
    // Now tied to the document: a header change no longer loses it.
    h.CodiceFisc = "RSSMRA80A01H501U";
    EXPECT_EQ(GetEInvoiceLifecycleStatus(), "2-3||firmato.xml.p7m|");

    // An old record that turns up later under the header's name never replaces the document's own.
    h.CodiceFisc.clear();
    WriteFile(RecordRelative(), "$cFe#1\r\n1\r\n");
    EXPECT_EQ(GetEInvoiceLifecycleStatus(), "2-3||firmato.xml.p7m|");
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(LifecycleTest, AWrittenRecordHasTheLayoutLineByLine) {
    LifecycleRecord& r = CurrentLifecycle;
    r.CheckBox_Fs1 = true;
    r.Ed_Fs1_Numr = " 15 ";
    r.Ed_Fs1_Data = "03/04/2018";
    r.Ed_Fs1_File = "IT12345670017_00A2X.xml";
    r.CheckBox_Fs2 = true;
    r.Ed_Fs2_File = "IT12345670017_00A2X.xml.p7m";
    r.Ed_Fs2_Data = "04/04/2018";
    r.CheckBox_Fs3 = true;
    r.Ed_Fs3_DataTra = "05/04/2018";
    r.TransmissionChannel = 2;
    r.CheckBox_Fs4 = true;
    r.Ed_Fs5_File = "marca.tsr";
    ResetNotificationTable(r, 10);  // 9 data rows
    r.StringGrid_Fs4[1] = {"1", "06/04/2018", "3", "IT12345670017_00A2X_RC_001.xml", "con\ttab"};
    r.StringGrid_Fs4[3] = {"3", "", "", "", "solo note"};  // row 2 stays blank but is written
    ASSERT_TRUE(SaveLifecycleRecord(Base() + "r.cdx"));
    const std::vector<std::string> lines = SplitCrLf(ReadFile("r.cdx"));
    ASSERT_EQ(lines.size(), 47u + 3 * 16);
    const std::vector<std::string> head = {"$cFe#1", "1", "15", "03/04/2018", "IT12345670017_00A2X.xml", "1",
                                           "IT12345670017_00A2X.xml.p7m", "04/04/2018", "1", "05/04/2018", "2",
                                           "1", "", "marca.tsr", ""};
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 15), head);
    for (int i = 16; i <= 45; ++i) EXPECT_EQ(lines[size_t(i - 1)], "") << "line " << i;
    EXPECT_EQ(lines[45], "ScNfilVx9Ukj");
    EXPECT_EQ(lines[46], "3");
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 47, lines.begin() + 52),
              (std::vector<std::string>{"1", "06/04/2018", "3", "IT12345670017_00A2X_RC_001.xml", "contab"}));
    EXPECT_EQ(lines[47 + 16], "2");  // the blank row keeps its number
    EXPECT_EQ(lines[47 + 15], "ScNfilVx9Ukj");
    EXPECT_EQ(lines.back(), "ScNfilVx9Ukj");

    // Read back: every value, then five empty rows after the three stored ones; written again, n = 3.
    LoadLifecycleRecord(Base() + "r.cdx");
    EXPECT_TRUE(LifecycleRecordLoaded);
    EXPECT_EQ(CurrentLifecycle.Ed_Fs1_Numr, "15");
    EXPECT_EQ(CurrentLifecycle.TransmissionChannel, 2);
    EXPECT_FALSE(CurrentLifecycle.CheckBox_Fs5);
    EXPECT_EQ(CurrentLifecycle.StringGrid_Fs4.size(), 9u);
    EXPECT_EQ(CurrentLifecycle.StringGrid_Fs4[8][0], "8");
    ASSERT_TRUE(SaveLifecycleRecord(Base() + "r2.cdx"));
    EXPECT_EQ(ReadFile("r2.cdx"), ReadFile("r.cdx"));
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(LifecycleTest, TheReaderSurvivesEveryDamagedFile) {
    std::string head = "$cFe#1\r\n1\r\n15\r\n03/04/2018\r\nf.xml\r\n\r\n\r\n\r\n\r\n\r\nxx\r\n\r\n\r\n\r\n\r\n";
    std::string blank30;
    for (int i = 0; i < 30; ++i) blank30 += "\r\n";
    const struct {
        const char* what;
        std::string bytes;
        size_t tableRows;
        bool wrongTag;
        bool badNumber;
    } cases[] = {
        {"a received invoice's record", "$cFA#1\r\n1\r\n" + blank30, 6, true, false},
        {"bad channel and count", head + blank30 + "ScNfilVx9Ukj\r\nmolti\r\n", 6, false, true},
        {"empty count", "$cFe#1\r\n" + blank30 + blank30 + "ScNfilVx9Ukj\r\n\r\n", 6, false, false},
        {"negative count", "$cFe#1\r\n" + blank30 + "ScNfilVx9Ukj\r\n-7\r\n", 6, false, false},
        {"a count far beyond the rows", "$cFe#1\r\n" + blank30 + "ScNfilVx9Ukj\r\n2000000000\r\n", 999, false, false},
        {"no marker at all", head, 6, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bool wrongTag = false, badNumber = false;
        std::vector<std::string> lines;
        WriteFile("d.cdx", c.bytes);
        ASSERT_TRUE(platform::ReadTextLines(Base() + "d.cdx", lines));
        LifecycleRecord r;
        ParseLifecycleRecordLines(lines, true, r, wrongTag, badNumber);
        EXPECT_EQ(r.StringGrid_Fs4.size(), c.tableRows);
        EXPECT_EQ(wrongTag, c.wrongTag);
        EXPECT_EQ(badNumber, c.badNumber);
    }
    // The tag is reported and the rest is read all the same; a bad number names the file.
    WriteFile("d.cdx", "$cFA#1\r\n1\r\n77\r\n" + blank30);
    LoadLifecycleRecord(Base() + "d.cdx");
    EXPECT_TRUE(messages.Contains("Versione File Archiviazione Fattura Elettronica errato"));
    EXPECT_TRUE(CurrentLifecycle.CheckBox_Fs1);
    EXPECT_EQ(CurrentLifecycle.Ed_Fs1_Numr, "77");
    WriteFile("d.cdx", head + blank30 + "ScNfilVx9Ukj\r\n\r\n");
    LoadLifecycleRecord(Base() + "d.cdx");
    EXPECT_TRUE(messages.Contains("Dati numerici errati -> " + Base() + "d.cdx"));
    // A marker missing after the reserved lines: up to 1001 lines are read looking for it, the next is n.
    std::string late = "$cFe#1\r\n";
    for (int i = 0; i < 14; ++i) late += "\r\n";
    for (int i = 0; i < 1001; ++i) late += "riservata\r\n";
    late += "2\r\n1\r\n06/04/2018\r\n3\r\nf.xml\r\nnota\r\n";
    WriteFile("d.cdx", late);
    std::vector<std::string> lines;
    ASSERT_TRUE(platform::ReadTextLines(Base() + "d.cdx", lines));
    LifecycleRecord r;
    bool wrongTag = false, badNumber = false;
    ParseLifecycleRecordLines(lines, true, r, wrongTag, badNumber);
    EXPECT_EQ(r.StringGrid_Fs4.size(), 6u + 2);
    EXPECT_EQ(r.StringGrid_Fs4[1][4], "nota");
}

TEST_F(LifecycleTest, NoRecordGivesThreeBarsAndNoMessage) {
    EXPECT_EQ(GetEInvoiceLifecycleStatus(), "|||");
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_TRUE(Exists("Xml/Anno_2018/AT_v1.1.xsl"));  // the year folder was prepared and stocked
    EXPECT_FALSE(Exists(RecordRelative()));
}

TEST_F(LifecycleTest, EachPhaseIsRecordedInTheCurrentDocumentsRecord) {
    WriteFile("Xml/IT12345670017_00A2X.xml", "<x/>");
    core::EInvoiceHtmlCopy = true;
    WriteFile("Xml/Visualizza_Fat_15_2018 _IT12345670017_00A2X.html", "<html>");
    core::UseExchangeFolderForCopies = true;
    core::ExchangeFolder = Base() + "Scambio/";
    MakeFolder("Scambio");
    ASSERT_TRUE(RegisterEmission(Base() + "Xml/IT12345670017_00A2X.xml", "Fat_15_2018"));
    EXPECT_TRUE(Exists("Xml/Anno_2018/IT12345670017_00A2X.xml"));
    EXPECT_TRUE(Exists("Xml/Anno_2018/Visualizza_Fat_15_2018 _IT12345670017_00A2X.html"));
    EXPECT_TRUE(Exists("Scambio/IT12345670017_00A2X.xml"));
    EXPECT_TRUE(Exists("Scambio/Visualizza_Fat_15_2018 _IT12345670017_00A2X.html"));
    EXPECT_EQ(LifecycleEmissionCaption, "Fase 1 - Emissione del documento digitale (Xml) N.15 Anno 2018 di "
                                        "ROSSI - BIANCHI SRL");

    std::string emission, record;
    GetEmissionFilePath(emission, record);
    EXPECT_EQ(emission, Base() + "Xml/Anno_2018/IT12345670017_00A2X.xml");
    EXPECT_EQ(record, Base() + RecordRelative());
    WriteFile("Xml/Anno_2018/IT12345670017_00A2X.xml.p7m", "firmato");
    ASSERT_TRUE(RecordSignedFile(record, "IT12345670017_00A2X.xml.p7m"));
    // Sending is always by certified e-mail, whatever channel was stored.
    CurrentLifecycle.TransmissionChannel = 3;
    ASSERT_TRUE(SaveLifecycleRecord(record));
    ASSERT_TRUE(RecordTransmission());
    EXPECT_EQ(GetEInvoiceLifecycleStatus(), "1-2-3|IT12345670017_00A2X.xml|IT12345670017_00A2X.xml.p7m|");
    EXPECT_EQ(CurrentLifecycle.TransmissionChannel, 0);
    EXPECT_EQ(CurrentLifecycle.Ed_Fs3_DataTra, "20/04/2018");

    std::string signedPath, recordPath, emissionFile;
    bool isSigned = false, validated = true;
    GetConservationInfo(signedPath, recordPath, emissionFile, isSigned, validated);
    EXPECT_TRUE(isSigned);
    EXPECT_FALSE(validated);
    EXPECT_EQ(signedPath, Base() + "Xml/Anno_2018/IT12345670017_00A2X.xml.p7m");
    ASSERT_TRUE(RecordTimeValidation(recordPath, "marca|1.tsr"));
    GetConservationInfo(signedPath, recordPath, emissionFile, isSigned, validated);
    EXPECT_TRUE(validated);
    EXPECT_EQ(GetEInvoiceLifecycleStatus(), "1-2-3-5|IT12345670017_00A2X.xml|IT12345670017_00A2X.xml.p7m|");
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(LifecycleTest, NothingIsRecordedWhenTheCopyIntoTheYearFolderFails) {
    EXPECT_FALSE(RegisterEmission(Base() + "Xml/manca.xml", "Fat_15_2018"));
    EXPECT_TRUE(messages.Contains("Impossibile aprire il file " + Base() + "Xml/manca.xml: file non trovato"));
    EXPECT_FALSE(Exists(RecordRelative()));

    // A copy whose write fails (a full disk) leaves no record either.
    WriteFile("Xml/IT12345670017_00A2X.xml", "<x/>");
    platform::SetFileFaultHook([](const platform::FileFaultPoint& p) {
        return p.step == platform::FileStep::Write ? platform::FileFault::Fail : platform::FileFault::None;
    });
    EXPECT_FALSE(RegisterEmission(Base() + "Xml/IT12345670017_00A2X.xml", "Fat_15_2018"));
    platform::SetFileFaultHook(nullptr);
    EXPECT_FALSE(Exists(RecordRelative()));
    EXPECT_FALSE(Exists("Xml/Anno_2018/IT12345670017_00A2X.xml"));
}

TEST_F(LifecycleTest, ARecordThatCannotBeSavedIsReportedAndTheOldOneKept) {
    WriteFile("Xml/IT12345670017_00A2X.xml", "<x/>");
    ASSERT_TRUE(RegisterEmission(Base() + "Xml/IT12345670017_00A2X.xml", ""));
    const std::string before = ReadFile(RecordRelative());
    // The same error again within seconds is taken for a repetition: each case is ten seconds later.
    core::SetMessageClockForTests([] {
        static double now = 0;
        return now += 10;
    });
    for (const platform::FileStep step : {platform::FileStep::Write, platform::FileStep::Sync, platform::FileStep::Rename}) {
        SCOPED_TRACE(int(step));
        messages.Clear();
        platform::SetFileFaultHook([step](const platform::FileFaultPoint& p) {
            return p.step == step ? platform::FileFault::Torn : platform::FileFault::None;
        });
        EXPECT_FALSE(RecordTransmission());
        platform::SetFileFaultHook(nullptr);
        EXPECT_TRUE(messages.Contains("Nel salvataggio dei dati di archiviazione del documento"));
        EXPECT_EQ(ReadFile(RecordRelative()), before);
    }
}

TEST_F(LifecycleTest, TheYearFolderIsStockedWithStylesheetsOnlyAndOnlyWhenIncomplete) {
    ASSERT_TRUE(PrepareConservationYearFolder());
    EXPECT_EQ(ConservationYearFolder, Base() + "Xml/Anno_2018");
    for (const std::string& name : YearFolderStock()) EXPECT_TRUE(Exists("Xml/Anno_2018/" + name)) << name;
    // No program and no library ever lands in a data folder.
    for (const char* name : {"Visualizza.exe", "Zorurozazo.exe", "libeay32.dll"})
        EXPECT_FALSE(Exists(std::string("Xml/Anno_2018/") + name));
    // Complete: not touched. The marker missing: the whole stock is copied again over what is there.
    WriteFile("Xml/Anno_2018/fatturapa_v1.2.xsl", "mio");
    ASSERT_TRUE(PrepareConservationYearFolder());
    EXPECT_EQ(ReadFile("Xml/Anno_2018/fatturapa_v1.2.xsl"), "mio");
    QFile::remove(QString::fromStdString(Base() + "Xml/Anno_2018/AT_v1.1.xsl"));
    ASSERT_TRUE(PrepareConservationYearFolder());
    EXPECT_NE(ReadFile("Xml/Anno_2018/fatturapa_v1.2.xsl"), "mio");
    EXPECT_TRUE(Exists("Xml/Anno_2018/AT_v1.1.xsl"));

    // A folder that cannot be made is reported, and the windows show it marked.
    WriteFile("Blocco", "un file, non una cartella");
    core::EInvoiceFolder = Base() + "Blocco/";
    EXPECT_FALSE(PrepareConservationYearFolder());
    EXPECT_TRUE(messages.Contains("Nella creazione della cartella " + Base() + "Blocco/Anno_2018"));
    EXPECT_EQ(ActiveYearFolderText(false), "> > > Errore < < < " + Base() + "Blocco/Anno_2018");
}

TEST_F(LifecycleTest, NotificationNamesSelectTheirOutcome) {
    const struct {
        const char* name;
        int outcome;
    } cases[] = {
        {"IT01234567890_00001_RC_001.xml", 3}, {"x_ns_001.xml", 1},   {"a_RC_b_NS_c.xml", 1},
        {"C:\\Fatture\\IT01_AT_1.XML", 10},    {"IT01_MT_001.xml", 2}, {"IT01_00001.xml", 0},
        {"IT01_DT_.xml.p7m", 9},               {"IT01.xml_RC_", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(NotificationKindFromFileName(c.name), c.outcome) << c.name;
    EXPECT_EQ(NotificationStylesheetName(6), "SE_v1.0.xsl");
    EXPECT_EQ(NotificationStylesheetName(10), "AT_v1.1.xsl");
    EXPECT_EQ(NotificationStylesheetName(0), "AT_v1.1.xsl");
    EXPECT_EQ(NotificationOutcomeText(3), "Ricevuta di consegna");
    EXPECT_EQ(NotificationOutcomeText(12), "");
}

TEST_F(LifecycleTest, TheReceivedInvoicesRecordHasItsOwnTagAndLayout) {
    PrepareConservationYearFolder();
    documents::CurrentDocumentType = 5;
    documents::CurrentDocumentHeader.NumDoc = 7;
    const std::string path = LoadCurrentPurchaseRecord();
    EXPECT_EQ(path, Base() + "Xml/Anno_2018/FF-2018-A-N7.cdx");
    // A record without protocol is completed from the document, but nothing is written yet.
    EXPECT_EQ(CurrentPurchase.Ed_Fs1_Progr, "7");
    EXPECT_EQ(CurrentPurchase.Ed_Fs1_RagSoc, "ROSSI - BIANCHI SRL");
    EXPECT_FALSE(CurrentPurchase.CheckBox_Fs1);
    EXPECT_FALSE(platform::FileExists(path));
    CurrentPurchase.CheckBox_Fs2 = true;
    CurrentPurchase.Ed_Fs2_File = "IT01234567890_AB123.xml.p7m";
    CurrentPurchase.CheckBox_Xml = IsXmlSignedFileName(CurrentPurchase.Ed_Fs2_File);
    ASSERT_TRUE(SavePurchaseRecord(path));
    const std::vector<std::string> lines = SplitCrLf(ReadFile(path.substr(Base().size())));
    ASSERT_EQ(lines.size(), 43u);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 12),
              (std::vector<std::string>{"$cFA#1", "", "7", "15", "03/04/2018", "ROSSI - BIANCHI SRL", "1",
                                        "IT01234567890_AB123.xml.p7m", "", "", "", "1"}));
    EXPECT_EQ(lines[42], "ScNfilVx9Ukj");
    ASSERT_TRUE(RecordPurchaseTimeValidation(path, "marca.tsr"));
    std::string signedPath, recordPath, emissionFile;
    bool isSigned = false, validated = false;
    GetPurchaseConservationInfo(signedPath, recordPath, emissionFile, isSigned, validated);
    EXPECT_TRUE(isSigned && validated);
    EXPECT_EQ(emissionFile, "");
    // Read by the issued invoices' reader, the record is the wrong kind.
    LoadLifecycleRecord(path);
    EXPECT_TRUE(messages.Contains("Versione File Archiviazione Fattura Elettronica errato"));
}
