// The integrity check: duplicate element codes repaired on file under the archive's lock (and left
// alone, reported, when another workstation holds it), a mirror that drifted repaired, the summary
// lines, the start-up rule in day keys.
#include <gtest/gtest.h>

#include "admin/integrity.h"
#include "admin_fixture.h"
#include "archives/archive_load.h"
#include "core/messages.h"
#include "core/program_values.h"
#include "core/slot_file.h"
#include "documents/document_totals.h"
#include "platform/text_file.h"

using namespace admin;

namespace {

class IntegrityTest : public admin_test::AdminTest {
protected:
    void SetUp() override {
        AdminTest::SetUp();
        admin_test::WriteClientsStructure();
        std::string records;
        for (int code : {1, 2, 2, 3}) {
            std::string one;
            archives::EncodeArchiveRecord(0, code, archives::RecordStatusLive, "Cliente " + std::to_string(records.size()), one);
            records += one;
        }
        WriteFile("Dati/Archivi/CLIENTI.A1R", records);
        archives::ClientsArchive = nullptr;  // the fixture's own clients stay untouched
        archives::AllocateArchive(archives::ClientsArchive, archives::AClienti7, "CLIENTI");
        ASSERT_TRUE(archives::LoadArchive(*archives::ClientsArchive, "CLIENTI", false, true));
        documents::StartYear = 2018;
    }
    void TearDown() override {
        archives::ReleaseArchive(archives::ClientsArchive);
        AdminTest::TearDown();
    }
    // Documents 1..count, each for the client of its number with one line.
    static void SaveDocuments(int count) {
        using namespace documents;
        for (int n = 1; n <= count; ++n) {
            StartNewDocument(n, n);
            CurrentDocumentHeader.REC.DestFattNom1 = "Cliente " + std::to_string(n);
            Rec_DettFatt2v line;
            line.DSCR = "Riga";
            AppendNewDocumentLine(line);
            ASSERT_TRUE(SaveDocument(true));
        }
    }
    // The mirror set's key of document `number` marked cancelled: the two sets differ.
    static void DropMirrorKey(int number) {
        const std::string mirrorKey = ArchiveFile("KEY", true);
        std::string bytes = ReadPath(mirrorKey);
        ASSERT_GE(bytes.size(), size_t(number + 1) * documents::KeyRecordSize);
        bytes[size_t(number) * documents::KeyRecordSize + 15] = 'A';
        ASSERT_TRUE(platform::SaveWholeFile(mirrorKey, bytes));
    }
    std::vector<int> CodesOnFile() {
        const std::string bytes = ReadFile("Dati/Archivi/CLIENTI.A1R");
        std::vector<int> codes;
        for (size_t at = 0; at + 33 <= bytes.size(); at += 33) {
            int code = 0;
            char status = 0;
            std::string text;
            archives::DecodeArchiveRecord(0, bytes.data() + at, code, status, text);
            codes.push_back(code);
        }
        return codes;
    }
    std::string ErrorList() const { return ReadFile("Altri/Tmp/ErrArch.txt"); }
    IntegrityChoice Choice(bool archives, bool documents) const {
        IntegrityChoice c;
        c.archives = archives;
        c.documents = documents;
        c.fromYear = c.toYear = 2018;
        return c;
    }
};

}  // namespace

TEST_F(IntegrityTest, DuplicateCodesAreRepairedOnFileAndListed) {
    WriteFile("Altri/Tmp/ErrArch.txt", "lista vecchia\r\n");
    const IntegrityOutcome out = CheckArchiveIntegrity(Choice(true, false));
    EXPECT_TRUE(out.clientsErr);
    EXPECT_FALSE(out.docErr);
    const std::vector<int> codes = CodesOnFile();
    ASSERT_EQ(codes.size(), 4u);
    EXPECT_EQ(std::set<int>(codes.begin(), codes.end()).size(), 4u);
    EXPECT_EQ(codes[1], 2);  // the earlier element keeps its code
    EXPECT_EQ(ErrorList().find("lista vecchia"), std::string::npos);
    EXPECT_NE(ErrorList().find("(modificato)"), std::string::npos);
    EXPECT_EQ(core::IntegrityCheckLastDate, Today());
    // A second run finds nothing.
    EXPECT_FALSE(CheckArchiveIntegrity(Choice(true, false)).Any());
}

// With several workstations the check keeps the locks: a repair waits for the archive, and when
// another workstation holds it nothing is written and the list says so.
TEST_F(IntegrityTest, ARepairNeedsTheArchiveLock) {
    HoldSlotForAnotherWorkstation(core::ClientsArchiveSlot);
    const std::string before = ReadFile("Dati/Archivi/CLIENTI.A1R");
    const IntegrityOutcome out = CheckArchiveIntegrity(Choice(true, false));
    EXPECT_TRUE(out.clientsErr);
    EXPECT_EQ(ReadFile("Dati/Archivi/CLIENTI.A1R"), before);
    EXPECT_NE(ErrorList().find("in uso da un'altra postazione"), std::string::npos);
    EXPECT_TRUE(core::MultiWorkstationEnabled);
    // Released by the other workstation: the repair goes through.
    SetSlot(core::ClientsArchiveSlot, core::SlotFree);
    CheckArchiveIntegrity(Choice(true, false));
    const std::vector<int> codes = CodesOnFile();
    EXPECT_EQ(std::set<int>(codes.begin(), codes.end()).size(), 4u);
}

TEST_F(IntegrityTest, ADriftedMirrorIsRepairedAndCounted) {
    using namespace documents;
    ASSERT_NO_FATAL_FAILURE(SaveDocuments(3));
    ASSERT_NO_FATAL_FAILURE(DropMirrorKey(2));  // the mirror loses document 2's key
    ASSERT_FALSE(ReadFromOneSet(2, true).live);

    const IntegrityOutcome out = CheckArchiveIntegrity(Choice(false, true));
    EXPECT_TRUE(out.docErr);
    EXPECT_EQ(out.documents, 3);
    EXPECT_EQ(ReadFromOneSet(2, true), ReadFromOneSet(2, false));
    const std::string list = ErrorList();
    EXPECT_NE(list.find("copia di sicurezza diversa dall'archivio"), std::string::npos);
    EXPECT_NE(list.find(">>> Controllati ["), std::string::npos);
    EXPECT_NE(list.find(">>> 3 doc. controllati, 1 con copia di sicurezza diversa."), std::string::npos);
    EXPECT_EQ(CurrentDocumentType, 1);  // the document context is as before
    EXPECT_EQ(CurrentDocumentYear, 2018);
}

// Invoice 2 saved with two lines, then a third: a copy of the files made while the third was being
// saved holds the old line files beside the new key and header files, in both sets alike. Each set reads
// whole and the two agree; only the totals tell that the header is not that of the lines.
TEST_F(IntegrityTest, AHeaderWhoseTotalsAreNotThoseOfItsLinesIsReported) {
    using namespace documents;
    const auto saveInvoice = [](int number, const std::vector<double>& prices, bool isNew) {
        if (isNew) {
            StartNewDocument(number, number);
        } else {
            CurrentDocumentNumber = number;
            ASSERT_TRUE(LoadDocument());
            CurrentRecipientCode = CurrentDocumentKey.PartyCode;
        }
        for (size_t i = CountDocumentLines(); i < prices.size(); ++i) {
            Rec_DettFatt2v line;
            line.DSCR = "Riga " + std::to_string(i + 1);
            line.QTA1 = 1;
            line.PRZ = prices[i];
            line.IVA3 = 22;
            AppendNewDocumentLine(line);
        }
        RecalculateDocumentTotals();  // as the editor does before every save
        ASSERT_TRUE(SaveDocument(isNew));
    };
    ASSERT_NO_FATAL_FAILURE(saveInvoice(1, {50}, true));
    ASSERT_NO_FATAL_FAILURE(saveInvoice(2, {100, 100}, true));
    EXPECT_FALSE(CheckArchiveIntegrity(Choice(false, true)).Any()) << "totals made by the program agree";
    const std::string lines = ReadPath(ArchiveFile("DTT")), mirrorLines = ReadPath(ArchiveFile("DTT", true));
    ASSERT_NO_FATAL_FAILURE(saveInvoice(2, {100, 100, 30}, false));
    ASSERT_TRUE(platform::SaveWholeFile(ArchiveFile("DTT"), lines));
    ASSERT_TRUE(platform::SaveWholeFile(ArchiveFile("DTT", true), mirrorLines));

    const IntegrityOutcome out = CheckArchiveIntegrity(Choice(false, true));
    EXPECT_TRUE(out.docErr);
    const std::string list = ErrorList();
    EXPECT_NE(list.find("Fatture di Vendita Anno 2018/A k=2 totali della Testata diversi dalle righe (Testata "
                        "280,60 - righe 244,00)"),
              std::string::npos)
        << list;
    EXPECT_EQ(list.find("k=1 "), std::string::npos) << "a sound invoice is not listed";
    EXPECT_NE(list.find(" 1 con errore nella Testata,"), std::string::npos) << list;
    EXPECT_EQ(list.find("copia di sicurezza diversa"), std::string::npos) << "the two sets agree";
}

// One document checked is named in the singular.
TEST_F(IntegrityTest, OneCheckedDocumentIsSingularInTheList) {
    using namespace documents;
    ASSERT_NO_FATAL_FAILURE(SaveDocuments(1));
    ASSERT_NO_FATAL_FAILURE(DropMirrorKey(1));

    const IntegrityOutcome out = CheckArchiveIntegrity(Choice(false, true));
    EXPECT_EQ(out.documents, 1);
    EXPECT_NE(ErrorList().find(">>> 1 doc. controllato, 1 con copia di sicurezza diversa."), std::string::npos)
        << ErrorList();
}

TEST_F(IntegrityTest, StartUpRuleInDayKeys) {
    core::MultiWorkstationEnabled = true;
    core::IsServerWorkstation = true;
    core::IntegrityCheckEnabled = true;
    core::IntegrityCheckIntervalDays = 15;
    struct Case {
        int day, month;
        bool server, multi;
        bool due;
    } cases[] = {
        {7, 4, true, true, false},   // last check 28 March: due from the 8th of April
        {8, 4, true, true, true},    {8, 4, false, true, false},  // a client workstation never
        {8, 4, true, false, false},  // single workstation: only from the menu
    };
    core::IntegrityCheckLastDate = core::DateKey35(28, 3, 2018);
    for (const Case& c : cases) {
        core::SetTodayAndFormatVersion(c.day, c.month, 2018);
        core::IsServerWorkstation = c.server;
        core::MultiWorkstationEnabled = c.multi;
        EXPECT_EQ(IsIntegrityCheckDueAtStart(), c.due) << c.day << "/" << c.month;
    }
    core::MultiWorkstationEnabled = false;
    core::IntegrityCheckLastDate = core::DateKey35(1, 3, 2018);
    core::IntegrityCheckLastTime = -(1.0 / 24 + 2.0 / 1440 + 3.0 / 86400);
    EXPECT_EQ(BuildIntegrityWarningText(),
              "Attenzione!\r\nL'operazione pu\xF2 richiedere alcuni minuti \r\n(ultimo controllo 01/03/2018 tempo "
              "impiegato 01:02:03)");
}
