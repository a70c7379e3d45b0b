// The support data folder (what it holds, and that the users file and the access log never go into
// it) and what the record and log viewers list and find.
#include <gtest/gtest.h>

#include <set>

#include "admin/record_viewer.h"
#include "admin/support_folder.h"
#include "admin_fixture.h"
#include "core/users.h"
#include "documents/document_totals.h"
#include "documents/document_types.h"
#include "platform/file_find.h"

using namespace admin;

namespace {

// Fills the archive and system folders with files that the support choices select or skip, plus
// three that IsPrivateFile flags. Each file's content is its own name.
class SupportFolderTest : public admin_test::AdminTest {
protected:
    void SetUp() override {
        AdminTest::SetUp();
        // The list holds series A and B of 2018, a 2017 key, the clients pair and files of other
        // extensions. Foto.jpeg is in none of the expected sets below, so it must never be copied.
        for (const char* name : {"FT_18A1.KEY", "FT_18A1.TST", "FT_18A1.DTT", "FT_18A1.NID", "FT_18A1.DAT", "FT_18A1.KE_",
                                 "FT_18A1.TS_", "FT_18B1.KEY", "FT_17A1.KEY", "CLIENTI.A1R", "CLIENTI.A1K",
                                 "Vend.LOG", "Fattura.PDP", "Note.TXT", "TamberPkey.dat", "TamberLog.dat",
                                 "TamberPkey.Old", "Foto.jpeg"})
            WriteFile(std::string("Dati/Archivi/") + name, name);
        WriteFile("Dati/Sys/Finestre.DAT", "finestre");
        WriteFile("Dati/Sys/CLIENTI_m.Dat", "opzioni");
        WriteFile("Dati/Sys/Leggimi.TXT", "testo");
    }
    // Collects only the names under the dated folder, so a case compares as a set regardless of
    // copy order. The date 15-3-2018 is the one CopySupportData is expected to return below.
    std::set<std::string> Copied() const {
        std::set<std::string> names;
        for (const auto& [name, bytes] : Tree("Altri/Tmp/InvioDati-15-3-2018")) names.insert(name);
        return names;
    }
};

}  // namespace

TEST_F(SupportFolderTest, EachChoiceCopiesItsFilesAndNeverTheUsersOrTheAccessLog) {
    struct Case {
        const char* what;
        SupportChoice choice;
        std::set<std::string> copied;
    };
    SupportChoice invoices;
    invoices.invoices = true;
    invoices.year = 2018;
    SupportChoice clients;
    clients.clients = true;
    clients.year = 2018;
    SupportChoice all;
    all.allArchives = true;
    all.year = 2018;
    // Every choice copies these four files, whatever else it selects.
    const std::set<std::string> always = {"FT_18A1.DAT", "Vend.LOG", "Finestre.DAT", "CLIENTI_m.Dat"};
    // Adds the four shared files to a case's own names, so each expectation is its own files plus
    // those.
    const auto with = [&always](std::set<std::string> more) {
        more.insert(always.begin(), always.end());
        return more;
    };
    const Case cases[] = {
        {"Fatture 2018", invoices,
         with({"FT_18A1.KEY", "FT_18A1.TST", "FT_18A1.DTT", "FT_18A1.NID", "FT_18A1.KE_", "FT_18A1.TS_", "FT_18B1.KEY"})},
        {"Clienti", clients, with({"CLIENTI.A1R", "CLIENTI.A1K"})},
        {"tutto", all,
         with({"FT_18A1.KEY", "FT_18A1.TST", "FT_18A1.DTT", "FT_18A1.NID", "FT_18A1.KE_", "FT_18A1.TS_", "FT_18B1.KEY",
               "FT_17A1.KEY", "CLIENTI.A1R", "CLIENTI.A1K", "Fattura.PDP", "Note.TXT", "Leggimi.TXT"})},
    };
    for (const Case& c : cases) {
        // Clears the folder before each case so files copied by an earlier case aren't counted in
        // the next.
        QDir(QString::fromStdString(Base() + "Altri/Tmp/InvioDati-15-3-2018")).removeRecursively();
        std::string folder;
        ASSERT_TRUE(CopySupportData(c.choice, folder)) << c.what;
        EXPECT_EQ(folder, Base() + "Altri/Tmp/InvioDati-15-3-2018");
        EXPECT_EQ(Copied(), c.copied) << c.what;
    }
    // The private-file check ignores case ("tamberlog.DAT"), and a name that merely starts the
    // same ("Tamber.dat") is not private.
    for (const char* name : {"TamberPkey.dat", "tamberlog.DAT", "TamberPkey.Old"}) EXPECT_TRUE(IsPrivateFile(name)) << name;
    EXPECT_FALSE(IsPrivateFile("Tamber.dat"));
}

TEST_F(SupportFolderTest, FolderNameAndTheRuleOfTheCreateButton) {
    // Day and month are written without leading zeros: 5 January 2019 gives "InvioDati-5-1-2019".
    EXPECT_EQ(SupportFolderName(5, 1, 2019), "InvioDati-5-1-2019");
    EXPECT_EQ(SupportFolderName(9, 3, 2018), "InvioDati-9-3-2018");
    SupportChoice c;
    c.year = 2018;
    // A year alone leaves the choice incomplete: some kind must be ticked. Year 0 makes it
    // incomplete again even with "other" ticked.
    EXPECT_FALSE(IsSupportChoiceComplete(c));
    c.other = true;
    EXPECT_TRUE(IsSupportChoiceComplete(c));
    c.year = 0;
    EXPECT_FALSE(IsSupportChoiceComplete(c));
}

// The file size is divided by the record count in whole numbers and compared with the record size.
// 5030/100 gives 50, the 30 left over is dropped, so 50 equals 50 and no error is shown. 80/1
// gives 80, which differs from 50, so the error marker is added. Zero records gives an empty text.
TEST(RecordViewerTest, SizeCheckDividesWholeNumbers) {
    struct Case {
        long long size, records;
        size_t recordSize;
        const char* info;
    } cases[] = {
        {5030, 100, 50, "Size file = 5030   N.rec = 100 >>>  Size File x Rec = 50  Size Rec = 50"},
        {80, 1, 50, "Size file = 80   N.rec = 1 >>>  Size File x Rec = 80  Size Rec = 50 >>>>>>  E R R O R E <<<<<<"},
        {0, 0, 50, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(RecordFileInfo(c.size, c.records, c.recordSize), c.info) << c.size;
}

TEST(RecordViewerTest, SearchesOfTheTwoViewers) {
    const ViewerRow a = {"1", "12", "99999999", "N", "ART1", "Vite da legno"};
    const ViewerRow b = {"2", "112", "3", "N", "ART2", "Bullone"};
    // The number is matched against the second column as a whole: "112" contains "12" but doesn't
    // match.
    EXPECT_TRUE(RecordRowMatches(a, "12", "", ""));
    EXPECT_FALSE(RecordRowMatches(b, "12", "", ""));  // the number is compared whole
    // A blank number matches any row. Both words must occur in the description, in any letter
    // case.
    EXPECT_TRUE(RecordRowMatches(a, " ", "vite", "LEGNO"));
    EXPECT_FALSE(RecordRowMatches(a, "", "vite", "bullone"));
    // With every field empty, any row matches.
    EXPECT_TRUE(RecordRowMatches(b, "", "", ""));

    const ViewerRow both = {"1", "12/03/2018 10:00 -> INS. FT N. 4"};
    const ViewerRow one = {"2", "12/03/2018 10:05 -> INS. CLIENTE"};
    // With true, every non-empty word must occur, case ignored. With false, any one is enough.
    // Empty words are skipped, and all-empty matches any row.
    EXPECT_TRUE(LogRowMatches(both, {"ins.", "ft", ""}, true));
    EXPECT_FALSE(LogRowMatches(one, {"ins.", "ft", ""}, true));
    EXPECT_TRUE(LogRowMatches(one, {"ins.", "ft", ""}, false));
    EXPECT_FALSE(LogRowMatches(one, {"xyz", "ft", ""}, false));
    EXPECT_TRUE(LogRowMatches(one, {"", "", ""}, true));
}

class RecordListingTest : public admin_test::AdminTest {};

TEST_F(RecordListingTest, KeyHeaderAndLineRecordsOfEitherSet) {
    using namespace documents;
    // Saves three documents, each with two lines, numbered 1 to 3.
    for (int n = 1; n <= 3; ++n) {
        StartNewDocument(n, n);
        CurrentDocumentHeader.REC.DestFattNom1 = "Cliente " + std::to_string(n);
        CurrentDocumentHeader.REC.NUM_FATT = n;
        for (int l = 0; l < 2; ++l) {
            Rec_DettFatt2v line;
            line.CODART = "A" + std::to_string(n);
            line.DSCR = "Riga " + std::to_string(l);
            AppendNewDocumentLine(line);
        }
        ASSERT_TRUE(SaveDocument(true));
    }
    const RecordListing keys = ReadDocumentRecords(RecordKind::Key, false, 0);
    ASSERT_TRUE(keys.opened);
    ASSERT_EQ(keys.rows.size(), 4u);  // record 0 holds no document
    // Columns 2 and 4 are copied from the row itself, so only the others are checked.
    EXPECT_EQ(keys.rows[2], (ViewerRow{"2", "2", keys.rows[2][2], "N", keys.rows[2][4], "2"}));
    EXPECT_EQ(keys.rows[0][0], "");  // "N." is blank for 0
    const RecordListing headers = ReadDocumentRecords(RecordKind::Header, true, 0);
    ASSERT_EQ(headers.rows.size(), 3u);
    EXPECT_EQ(headers.rows[1][4], "Cliente 2");
    EXPECT_EQ(headers.rows[1][5], "15/03/2018");
    // The last argument caps the rows listed. The record count still reports all six lines.
    const RecordListing lines = ReadDocumentRecords(RecordKind::Line, false, 4);
    ASSERT_EQ(lines.rows.size(), 4u);  // the maximum chosen
    EXPECT_EQ(lines.records, 6);
    EXPECT_EQ(lines.rows[3][4], "A2");
    // A year with no saved documents gives a listing that is not opened.
    CurrentDocumentYear = 2017;
    EXPECT_FALSE(ReadDocumentRecords(RecordKind::Key, true, 0).opened);
}

// The line file's viewer lists the lines of every document: what it shows of them is the same whichever
// document was opened last, one that keeps prices of three decimals among them.
TEST_F(RecordListingTest, TheLineFileReadsTheSameWhateverDocumentIsOpen) {
    using namespace documents;
    CurrentDocumentType = 1;
    // Saves one priced line under the given price format code, with totals recalculated so the
    // header records which settings it used.
    const auto save = [](int number, int priceCode, double price) {
        core::SalePriceFormatCode = priceCode;
        StartNewDocument(number, number);
        CurrentDocumentHeader.REC.DAA = 2018;
        CurrentDocumentHeader.REC.TpBloccaTot = 0;
        Rec_DettFatt2v line;
        line.CODART = "A" + std::to_string(number);
        line.DSCR = "Riga";
        line.QTA1 = 1;
        line.PRZ = price;
        line.IVA3 = 22;
        AppendNewDocumentLine(line);
        RecalculateDocumentTotals();
        ASSERT_TRUE(CurrentDocumentHeader.REC.TotalsSettingsUsed);
        ASSERT_TRUE(SaveDocument(true));
    };
    save(1, 15, 1.235);  // prices of three decimals then
    save(2, 12, 2.5);
    core::SalePriceFormatCode = 12;  // two today
    StartNewDocument(3, 3);
    const std::vector<ViewerRow> alone = ReadLineFileRows();
    ASSERT_GE(alone.size(), 2u);
    // 1.235 is shown with today's two decimals and a comma: "1,24".
    EXPECT_EQ(alone[0][7], "1,24");  // today's decimals, as its quantities show today's
    EXPECT_EQ(alone[1][7], "2,50");
    // Opening documents saved under different price settings must leave the line file's listing
    // unchanged.
    for (int open : {1, 2}) {
        SCOPED_TRACE(open);
        ReadIntoCurrent(open, false);
        ASSERT_EQ(CurrentDocumentHeader.REC.NumDoc, open);
        EXPECT_EQ(ReadLineFileRows(), alone);
    }
}
