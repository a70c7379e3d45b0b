/*
 * Saves and loads documents through the store's current document and checks the archive files
 * written to both the main set and the mirror set. The fixture helpers build a document and
 * recalculate its totals, then SaveDocument writes the key, header and line records, with line
 * records chained through their first four bytes. The tests cover file sizes, filler key records,
 * rewriting chains in place, loading from the mirror when the main chain is broken, read-only
 * loading when both chains are, refused saves, the number counter, and walking listed documents
 * across years.
 */
#include <cstring>

#include "document_test_support.h"
#include "documents/document_list.h"
#include "documents/document_records.h"
#include "documents/document_store.h"
#include "documents/document_totals.h"
#include "platform/byte_codec.h"

using namespace documents;

class DocumentStoreTest : public DocumentTest {
protected:
    // A new document with the given lines (quantity, price) for party `party`, saved as new.
    void SaveNew(int number, int party, std::initializer_list<std::pair<double, double>> lines, int day = 10) {
        StartNewDocument(number, party);
        CurrentDocumentHeader.REC.NUM_FATT = number;
        // The date is the given day of month 3 in the current document year.
        CurrentDocumentHeader.REC.DGG = static_cast<uint16_t>(day);
        CurrentDocumentHeader.REC.DMM = 3;
        CurrentDocumentHeader.REC.DAA = static_cast<uint16_t>(CurrentDocumentYear);
        CurrentDocumentHeader.REC.DestFattNom1 = "Cliente " + std::to_string(party);
        int i = 0;
        for (auto [q, p] : lines) {
            Rec_DettFatt2v l;
            l.CODART = "A" + std::to_string(++i);
            l.QTA1 = q;
            l.PRZ = p;
            l.IVA3 = 22;
            AppendNewDocumentLine(l);
        }
        RecalculateDocumentTotals();  // as the editor does before every save
        ASSERT_TRUE(SaveDocument(true));
    }
    void Load(int number) {
        CurrentDocumentNumber = number;
        // The result of LoadDocument is not checked here; callers check the loaded state instead.
        LoadDocument();
    }
    std::vector<double> Quantities() {
        std::vector<double> q;
        // Lines form a list linked through Pasucc, so quantities come out in list order.
        for (ARTC* n = CurrentDocumentLines; n; n = n->Pasucc) q.push_back(n->REC.QTA1);
        return q;
    }
};

TEST_F(DocumentStoreTest, FirstInvoiceOfTheYearWritesEveryFileOfBothSets) {
    SaveNew(1, 7, {{2, 100}, {1, 50}});
    // Two lines give two 50-byte key records (a filler and the document), one 5126-byte header,
    // and two 380-byte records in both the lines file and the history, while DAT holds 2, the line
    // record count.
    EXPECT_EQ(SizeOf(ArchiveFile("KEY")), 100);
    EXPECT_EQ(SizeOf(ArchiveFile("TST")), 5126);
    EXPECT_EQ(SizeOf(ArchiveFile("DTT")), 760);
    EXPECT_EQ(SizeOf(ArchiveFile("DSV")), 760);
    EXPECT_EQ(ReadPath(ArchiveFile("DAT")), "2\r\n");
    EXPECT_EQ(SizeOf(ArchiveFile("KEY", true)), 100);
    EXPECT_EQ(SizeOf(ArchiveFile("TST", true)), 5126);
    EXPECT_EQ(SizeOf(ArchiveFile("DTT", true)), 760);
    EXPECT_EQ(ReadPath(ArchiveFile("DAT", true)), "2\r\n");
    // Record 0 of the key file is a filler; record 1 the document.
    const std::string key = ReadPath(ArchiveFile("KEY"));
    // Byte 15 of a key record is its state: A for the filler at record 0, N at 50 + 15 for record
    // 1.
    EXPECT_EQ(key[15], 'A');
    EXPECT_EQ(key[50 + 15], 'N');
    EXPECT_EQ(ReadPath(ArchiveFile("KEY")), ReadPath(ArchiveFile("KEY", true)));
    EXPECT_EQ(ReadPath(ArchiveFile("DTT")), ReadPath(ArchiveFile("DTT", true)));

    // The current document is cleared so the checks see only what Load reads back.
    FreeDocumentLines();
    ResetDocumentHeader();
    Load(1);
    EXPECT_EQ(CurrentDocumentHeader.REC.DestFattNom1, "Cliente 7");
    EXPECT_EQ(CurrentDocumentKey.PartyCode, 7);
    EXPECT_EQ(Quantities(), (std::vector<double>{2, 1}));
    EXPECT_FALSE(CurrentDocumentReadOnly);
}

TEST_F(DocumentStoreTest, SavingNumberFiveIntoTwoRecordKeyWritesFillers) {
    SaveNew(1, 7, {{1, 1}});
    SaveNew(5, 8, {{1, 1}});
    const std::string key = ReadPath(ArchiveFile("KEY"));
    // Number 5 on a two-record key file fills records 2 to 4, giving 300 bytes, or 6 records.
    ASSERT_EQ(key.size(), 300u);
    for (int n = 2; n <= 4; ++n) {
        DocumentKeyRecord k;
        DecodeKeyRecord(reinterpret_cast<const uint8_t*>(key.data()) + 50 * n, k);
        EXPECT_EQ(k.Stato, 'A') << n;
        EXPECT_EQ(k.NumDoc, n);
        EXPECT_EQ(k.PartyCode, -1);
    }
    DocumentKeyRecord k5;
    DecodeKeyRecord(reinterpret_cast<const uint8_t*>(key.data()) + 250, k5);
    EXPECT_EQ(k5.Stato, 'N');
    EXPECT_EQ(k5.NumDoc, 5);
}

TEST_F(DocumentStoreTest, DocumentWithoutLinesLoadsEmpty) {
    SaveNew(1, 7, {});
    Load(1);
    // A document with no lines stores NoRecord as its first line and loads without messages.
    EXPECT_EQ(CurrentDocumentKey.FirstLineRecord, NoRecord);
    EXPECT_EQ(CountDocumentLines(), 0);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(DocumentStoreTest, RewritingWithFewerLinesEndsTheChainAndRecordsHistoryOnlyOnChange) {
    SaveNew(1, 7, {{1, 1}, {2, 2}, {3, 3}});
    // Three lines put three 380-byte records into the history.
    EXPECT_EQ(SizeOf(ArchiveFile("DSV")), 3 * 380);
    Load(1);
    DeleteDocumentLine(CurrentDocumentLinesTail);
    bool changed = false;
    ASSERT_TRUE(LockDocumentArchiveForWrite() == false);
    // The lines are written directly under the archive lock, and changed reports that they differ
    // from the stored ones.
    ASSERT_TRUE(WriteDocumentLines(false, false, false, false, changed));
    UnlockDocumentArchive();
    EXPECT_TRUE(changed);
    RecalculateDocumentTotals();
    ASSERT_TRUE(SaveDocument(false));
    const long long afterChange = SizeOf(ArchiveFile("DSV"));
    ASSERT_TRUE(SaveDocument(false));  // identical lines: no history
    EXPECT_EQ(SizeOf(ArchiveFile("DSV")), afterChange);
    Load(1);
    EXPECT_EQ(Quantities(), (std::vector<double>{1, 2}));
    EXPECT_EQ(SizeOf(ArchiveFile("DTT")), 3 * 380);  // never shortened
}

// A document rewritten in place keeps the records it has, wherever they lie, and appends only what
// it adds, linked from its last old record; the records of the document between them stay as they were.
TEST_F(DocumentStoreTest, RewritingAChainSpreadOverTwoPlacesKeepsItsRecordsAndLinksTheNewOnes) {
    SaveNew(1, 7, {{1, 1}, {2, 2}});  // records 0 and 1
    SaveNew(2, 8, {{9, 9}});          // record 2
    // Document 2's only line record is kept to prove that later rewrites of document 1 leave it
    // untouched.
    const std::string other = ReadPath(ArchiveFile("DTT")).substr(2 * 380, 380);
    auto grow = [&](std::vector<double> quantities) {
        Load(1);
        int i = 0;
        // Existing lines get new quantities in place, and the rest are appended as new lines.
        for (ARTC* n = CurrentDocumentLines; n; n = n->Pasucc) n->REC.QTA1 = quantities[i++];
        for (; i < int(quantities.size()); ++i) {
            Rec_DettFatt2v l;
            l.QTA1 = quantities[i];
            AppendNewDocumentLine(l);
        }
        RecalculateDocumentTotals();
        ASSERT_TRUE(SaveDocument(false));
    };
    grow({11, 12, 13, 14});      // records 0, 1 in place; 3, 4 appended
    grow({21, 22, 23, 24, 25});  // 0, 1, 3, 4 in place (two runs); 5 appended

    for (bool mirror : {false, true}) {
        const std::string lines = ReadPath(ArchiveFile("DTT", mirror));
        ASSERT_EQ(lines.size(), 6u * 380) << mirror;
        std::vector<int32_t> chain;
        // Walks from record 0 by each record's first four bytes, its link to the next record; the
        // cap of 10 stops a loop.
        for (int32_t r = 0; r != NoRecord && chain.size() < 10; r = platform::GetI32(lines.data() + 380 * r))
            chain.push_back(r);
        // Record 2, which belongs to document 2, is stepped over, and six records in all leave DAT
        // at 6.
        EXPECT_EQ(chain, (std::vector<int32_t>{0, 1, 3, 4, 5})) << mirror;
        EXPECT_EQ(lines.substr(2 * 380, 380), other) << mirror;
        EXPECT_EQ(ReadPath(ArchiveFile("DAT", mirror)), "6\r\n") << mirror;
    }
    Load(1);
    EXPECT_EQ(Quantities(), (std::vector<double>{21, 22, 23, 24, 25}));
    Load(2);
    EXPECT_EQ(Quantities(), (std::vector<double>{9}));
    EXPECT_EQ(ReadFromOneSet(1, false), ReadFromOneSet(1, true));
}

TEST_F(DocumentStoreTest, BrokenMainChainLoadsFromMirrorAndMainIsRepaired) {
    SaveNew(1, 7, {{1, 10}, {2, 20}});
    SaveNew(2, 8, {{5, 50}});
    // Break document 1's main chain: its first line now points into document 2's line.
    {
        // Record 0's link is set to 2, so document 1's main chain runs into document 2's line.
        RecordFile dtt(LineRecordSize);
        ASSERT_TRUE(dtt.OpenWrite(ArchiveFile("DTT"), 1, false));
        uint8_t b[LineRecordSize];
        ASSERT_TRUE(dtt.Read(0, b));
        const int32_t wrong = 2;
        std::memcpy(b, &wrong, 4);
        ASSERT_TRUE(dtt.Write(0, b));
    }
    messages.Clear();
    Load(1);
    // Both lines come from the mirror, and the document stays editable.
    EXPECT_EQ(Quantities(), (std::vector<double>{1, 2}));
    EXPECT_FALSE(CurrentDocumentReadOnly);
    // The main set reads cleanly again.
    EXPECT_EQ(ReadIntoCurrent(1, false).lineError, "");
    EXPECT_EQ(Quantities(), (std::vector<double>{1, 2}));
}

TEST_F(DocumentStoreTest, BothSetsBrokenOpensReadOnlyAndRefusesToSave) {
    SaveNew(1, 7, {{1, 10}, {2, 20}});
    SaveNew(2, 8, {{5, 50}});
    // Both sets get the same broken link, leaving no good copy.
    for (bool mirror : {false, true}) {
        RecordFile dtt(LineRecordSize);
        ASSERT_TRUE(dtt.OpenWrite(ArchiveFile("DTT", mirror), 1, false));
        uint8_t b[LineRecordSize];
        ASSERT_TRUE(dtt.Read(0, b));
        const int32_t wrong = 2;
        std::memcpy(b, &wrong, 4);
        ASSERT_TRUE(dtt.Write(0, b));
    }
    const std::string mainBefore = ReadPath(ArchiveFile("DTT"));
    Load(1);
    EXPECT_TRUE(CurrentDocumentReadOnly);
    EXPECT_TRUE(messages.Contains("sola lettura"));
    // The read-only document is not saved, and the main lines file keeps its bytes.
    EXPECT_FALSE(SaveDocument(false));
    EXPECT_EQ(ReadPath(ArchiveFile("DTT")), mainBefore);
}

TEST_F(DocumentStoreTest, LoopingChainStopsAndIsReported) {
    SaveNew(1, 7, {{1, 10}, {2, 20}});
    {
        RecordFile dtt(LineRecordSize);
        ASSERT_TRUE(dtt.OpenWrite(ArchiveFile("DTT"), 1, false));
        uint8_t b[LineRecordSize];
        ASSERT_TRUE(dtt.Read(1, b));
        // Record 1 pointing back at record 0 makes a loop.
        const int32_t back = 0;
        std::memcpy(b, &back, 4);
        ASSERT_TRUE(dtt.Write(1, b));
    }
    EXPECT_NE(ReadIntoCurrent(1, false).lineError, "");
    // Reading stops with an error after no more than the two real lines.
    EXPECT_LE(CountDocumentLines(), 2);
}

TEST_F(DocumentStoreTest, TooLongEInvoiceStateStopsTheSaveBeforeTheKey) {
    CurrentDocumentNumber = 1;
    InitDocumentKeyRecord();
    ResetDocumentHeader();
    CurrentDocumentKey.PartyCode = 3;
    // 4600 characters exceed the 4572 the header chunks hold, so the save fails and the key file
    // is missing or empty.
    CurrentDocumentHeader.REC.sFattutaPa = std::string(4600, 'x');
    EXPECT_FALSE(SaveDocument(true));
    EXPECT_TRUE(messages.Contains("non \xE8 stato salvato"));
    EXPECT_LE(SizeOf(ArchiveFile("KEY")), 0);
}

TEST_F(DocumentStoreTest, AFifthVatCodeIsRefusedAndTheSavedDocumentStaysAsItWas) {
    SaveNew(1, 7, {{1, 100}, {1, 100}, {1, 100}, {1, 100}, {1, 100}});
    Load(1);
    // Five lines with four distinct rates are accepted.
    const double fourCodes[] = {22, 22, 10, 4, 5};
    int i = 0;
    for (ARTC* n = CurrentDocumentLines; n; n = n->Pasucc) n->REC.IVA3 = fourCodes[i++];
    RecalculateDocumentTotals();
    EXPECT_TRUE(SaveDocument(false));
    EXPECT_FALSE(messages.Contains(kTooManyVatCodes));
    const std::string lines = ReadPath(ArchiveFile("DTT")), header = ReadPath(ArchiveFile("TST"));
    Load(1);
    // With -1 the rates become -1, 22, 10, 4 and 5, five distinct codes, so the save is refused
    // and both files keep their bytes.
    CurrentDocumentLines->REC.IVA3 = -1;  // an exempt line: the fifth code
    EXPECT_FALSE(SaveDocument(false));
    EXPECT_TRUE(messages.Contains(kTooManyVatCodes));
    EXPECT_EQ(ReadPath(ArchiveFile("DTT")), lines);
    EXPECT_EQ(ReadPath(ArchiveFile("TST")), header);
}

TEST_F(DocumentStoreTest, CounterProposesNextNumberAndOnlyGrows) {
    // With no counter file, NextDocumentId returns false and proposes 1.
    EXPECT_FALSE(NextDocumentId());
    EXPECT_EQ(CurrentDocumentNumber, 1);
    CurrentDocumentNumber = 4;
    UpdateDocumentIdCounter();
    EXPECT_EQ(ReadPath(ArchiveFile("NID")), "4\r\n");
    // A lower number does not lower the counter, which stays at 4.
    CurrentDocumentNumber = 2;
    UpdateDocumentIdCounter();
    EXPECT_EQ(CurrentDocumentNumber, 2);
    EXPECT_EQ(ReadPath(ArchiveFile("NID")), "4\r\n");
    // A counter that was read gives true and proposes the number after it, 5.
    EXPECT_TRUE(NextDocumentId());
    EXPECT_EQ(CurrentDocumentNumber, 5);
    EXPECT_EQ(GetProposedDocumentId(5, true), 4);
    EXPECT_EQ(GetProposedDocumentId(1, true), 1);
}

TEST_F(DocumentStoreTest, CollectionOverTwoYearsPutsLaterYearFirstAndSkipsFreeRecords) {
    // CurrentDocumentYear selects the archive files, so each year gets its own set.
    CurrentDocumentYear = 2017;
    SaveNew(1, 7, {{1, 1}});
    SaveNew(2, 8, {{2, 1}});
    CurrentDocumentYear = 2018;
    SaveNew(1, 9, {{3, 1}});
    SaveNew(3, 10, {{4, 1}});  // record 2 is a filler
    DocumentListEntry* list = nullptr;
    EXPECT_TRUE(CollectDocuments(list, 0, 99999, 0, 99999999, 0, 0, 0, 2017, 2018, true, true, ""));
    std::vector<std::pair<int, int>> got;
    for (DocumentListEntry* e = list; e; e = e->Next) got.emplace_back(e->Year, e->NumDoc);
    // The later year comes first, numbers ascend within a year, and the filler at record 2 of 2018
    // is left out.
    EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{2018, 1}, {2018, 3}, {2017, 1}, {2017, 2}}));
    EXPECT_TRUE(LoadLinesOfDocumentList(list, 2017, 2018, "A"));
    EXPECT_EQ(Quantities(), (std::vector<double>{1, 2, 3, 4}));  // years ascending, list order within a year
    EXPECT_EQ(CurrentDocumentLines->ecAnno, 2017);
    // FreeDocumentList also sets the caller's pointer to null.
    FreeDocumentList(list);
    EXPECT_EQ(list, nullptr);
}

TEST_F(DocumentStoreTest, ListedHeadersAreVisitedInListOrderWhereverTheirRecordsStand) {
    // 150 header records of 2018, record r holding document 1000 + r.
    constexpr int32_t kRecords = 150;
    {
        RecordFile file(HeaderRecordSize);
        // One header file for 2018 with 150 records, each naming its own record number.
        ASSERT_TRUE(file.OpenWrite(DocArchivePath("TST", false), 1, true));
        for (int32_t r = 0; r < kRecords; ++r) {
            FileRec_TestFatt2v header;
            header.REC.NumDoc = header.NumDoc = 1000 + r;
            header.REC.DestFattNom1 = "Cliente " + std::to_string(r);
            bool tooLong = false;
            ASSERT_TRUE(WriteHeaderRecord(file, r, header, tooLong));
        }
        ASSERT_TRUE(file.Finish());
    }
    // A run longer than one read takes, records going back, gaps of every width, a record listed twice,
    // records past the end of the file, and a year without a header file.
    std::vector<std::pair<int32_t, int32_t>> listed;  // year, record
    for (int32_t r = 0; r < 100; ++r) listed.emplace_back(2018, r);
    for (int32_t r : {120, 110, 111, 119, 127, 128, 2, 2, 149, kRecords, 300, 148})
        listed.emplace_back(2018, r);
    listed.emplace_back(2017, 5);
    DocumentListEntry* list = nullptr;
    // Entries are pushed onto the front in reverse, so the list runs in the order of listed.
    for (auto at = listed.rbegin(); at != listed.rend(); ++at)
        list = new DocumentListEntry{1000 + at->second, 0, at->first, at->second, NoRecord, false, true, list};

    std::vector<int32_t> visited;
    // The callback receives each entry with its header already loaded into the current header.
    const bool whole = ForEachListedHeader(list, 2017, 2018, "A", [&](DocumentListEntry& e, int32_t year, int series) {
        EXPECT_EQ(year, 2018);
        EXPECT_EQ(series, 0);
        EXPECT_EQ(CurrentDocumentHeader.REC.NumDoc, e.NumDoc);
        EXPECT_EQ(CurrentDocumentHeader.REC.DestFattNom1, "Cliente " + std::to_string(e.HeaderRecord));
        visited.push_back(e.HeaderRecord);
    });
    // The walk reports true even though some entries lie past the file's end and 2017 has no
    // header file.
    EXPECT_TRUE(whole);
    std::vector<int32_t> expected;
    // Expected visits are the 2018 entries below 150, in list order, with record 2 visited twice.
    for (const auto& [year, record] : listed)
        if (year == 2018 && record < kRecords) expected.push_back(record);
    EXPECT_EQ(visited, expected);
    FreeDocumentList(list);
}
