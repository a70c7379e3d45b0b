/*
 * Drives the client price lists through a fixture whose SetUp prepares the shared data folder, a
 * client archive and mode 2. Each test writes invoice lines with Lines, folds them into a client's
 * list with UpdateClientPriceList, then reads the result back through LoadClientPriceList and
 * GetClientListPrice or as raw bytes of the DTT and KEY files. The DTT file is a chain of 104-byte
 * records whose record 0 holds the head of the free chain. Each client's entries are reached from
 * that client's 32-bit slot in the KEY file.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "archives/archive_model.h"
#include "core/folders.h"
#include "documents/chain_files.h"
#include "documents/document_test_support.h"
#include "documents/price_lists.h"

using namespace documents;

namespace {

class PriceListTest : public DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        platform::MakeFolder(core::ResolveFolder(core::SharedDataFolder));
        clients.TipoArc7 = archives::AClienti7;
        clients.NOME_ARCH7 = "CLIENTI";
        // Mode 2 lets an update create a list for a client that has none; the mode-one test lowers
        // it to 1 to see that it does not.
        PriceListMode = 2;
    }
    // Replaces the document's lines with one line per tuple of code, quantity and price, each at
    // VAT 22, so a test states only what the price list keeps.
    void Lines(std::initializer_list<std::tuple<const char*, double, double>> lines) {
        FreeDocumentLines();
        for (auto [code, qty, price] : lines) {
            Rec_DettFatt2v r;
            r.CODART = code;
            r.QTA1 = qty;
            r.PRZ = price;
            r.IVA3 = 22;
            AppendNewDocumentLine(r);
        }
    }
    std::string Dtt() const { return ReadPath(GetPriceListPath("DTT")); }
    // Reads the 32-bit integer at a byte offset of a file's contents; with 104-byte records,
    // offset 4 * 104 + 4 is the client field of record 4.
    int32_t Int(const std::string& bytes, size_t offset) const {
        return ReadInt32At(reinterpret_cast<const uint8_t*>(bytes.data()) + offset);
    }
    // Looks a code up in the loaded list; the "-" passed in comes back unchanged when the code is
    // not listed, as the NONE lookup shows.
    std::string Price(const char* code) {
        std::string result;
        GetClientListPrice(code, "-", result, 12);
        return result;
    }
};

}  // namespace

TEST_F(PriceListTest, EntryRecordGoldenBytes) {
    PriceListEntry e;
    e.price = 12.5;
    e.day = 15, e.month = 3, e.year = 2024;
    e.discount1 = 10;
    e.discount2 = 5;
    e.discount3 = 2;
    e.code = "ART01";
    uint8_t r[PriceEntryRecordSize];
    // Link 7, client 42 and status 'N' are passed apart from the entry and head the record at
    // offsets 0, 4 and 8, ahead of the entry's own fields.
    EncodePriceEntryRecord(e, 7, 42, 'N', r);
    const std::string b(reinterpret_cast<const char*>(r), sizeof r);
    double price, discount;
    // The price and the first discount are doubles, so they are copied out at 9 and 23 and
    // compared as values.
    std::memcpy(&price, r + 9, 8);
    std::memcpy(&discount, r + 23, 8);
    EXPECT_EQ(Int(b, 0), 7);
    EXPECT_EQ(Int(b, 4), 42);
    EXPECT_EQ(b[8], 'N');
    EXPECT_EQ(price, 12.5);
    // Day, month and year follow as three 16-bit fields at 17, 19 and 21.
    EXPECT_EQ(b.substr(17, 6), std::string("\x0F\x00\x03\x00\xE8\x07", 6));
    EXPECT_EQ(discount, 10.0);
    // The second and third discounts take one byte each, at 31 and 32; the byte at 33 comes before
    // the code's five characters at 34.
    EXPECT_EQ(b.substr(31, 3), std::string("\x05\x02\x05", 3));
    EXPECT_EQ(b.substr(34, 5), "ART01");
    // The 65 bytes after the code, up to the record's 104, stay zero.
    EXPECT_EQ(b.substr(39), std::string(65, '\0'));
}

TEST_F(PriceListTest, NewFileIsTheHeaderAlone) {
    // Saving an empty list when no file exists still writes record 0, with both leading integers
    // NoRecord and status 'V'.
    EXPECT_TRUE(SaveClientPriceList(3));
    const std::string b = Dtt();
    ASSERT_EQ(b.size(), 104u);
    EXPECT_EQ(Int(b, 0), NoRecord);
    EXPECT_EQ(Int(b, 4), NoRecord);
    EXPECT_EQ(b[8], 'V');
}

TEST_F(PriceListTest, FirstInvoiceCreatesTheListAndLaterDatesWin) {
    // Only art01 and ART03 are kept: ART02 has a zero price and the third line has no code; art01
    // is stored upper-cased.
    Lines({{"art01", 2, 10}, {"ART02", 1, 0}, {"", 1, 5}, {"ART03", 1, 4}});
    UpdateClientPriceList(5, 15, 3, 2024);
    LoadClientPriceList(5, false);
    ASSERT_EQ(LoadedClientPriceList.size(), 2u);  // no price, no code: not listed
    EXPECT_EQ(LoadedClientPriceList[0].code, "ART01");
    // The lookup ignores case and formats the price with a decimal comma.
    EXPECT_EQ(Price("Art01"), "10,00");
    EXPECT_EQ(Price("NONE"), "-");
    // Client 5's slot is at 5 * 4 = 20 and points at record 1, the first one after record 0.
    EXPECT_EQ(Int(ReadPath(GetPriceListPath("KEY")), 20), 1);  // client 5 starts at record 1

    // An older document leaves the entry alone; a later one overwrites it.
    Lines({{"ART01", 1, 9}});
    UpdateClientPriceList(5, 10, 3, 2024);
    LoadClientPriceList(5, false);
    EXPECT_EQ(Price("ART01"), "10,00");
    Lines({{"ART01", 1, 9}});
    // A document with the same date as the stored entry, 15 March, overwrites it too, so only an
    // older document is ignored.
    UpdateClientPriceList(5, 15, 3, 2024);
    LoadClientPriceList(5, false);
    EXPECT_EQ(Price("ART01"), "9,00");
}

TEST_F(PriceListTest, ModeOneOnlyUpdatesExistingLists) {
    PriceListMode = 1;
    Lines({{"ART01", 2, 10}});
    // Client 6 has no list yet, so under mode 1 nothing is created, not even the DTT file.
    UpdateClientPriceList(6, 1, 1, 2024);
    LoadClientPriceList(6, false);
    EXPECT_TRUE(LoadedClientPriceList.empty());
    EXPECT_FALSE(platform::FileExists(GetPriceListPath("DTT")));
}

TEST_F(PriceListTest, DiscountsAreClampedAndBadCodesRejected) {
    FreeDocumentLines();
    Rec_DettFatt2v r;
    r.CODART = "ART09";
    r.QTA1 = 1;
    r.PRZ = 100;
    // 300 does not fit the one-byte discount and is stored as 255; -4 becomes 0.
    r.SC2 = 300;
    r.SC_3 = -4;
    AppendNewDocumentLine(r);
    UpdateClientPriceList(7, 1, 1, 2024);
    LoadClientPriceList(7, false);
    ASSERT_EQ(LoadedClientPriceList.size(), 1u);
    EXPECT_EQ(LoadedClientPriceList[0].discount2, 255);
    EXPECT_EQ(LoadedClientPriceList[0].discount3, 0);
    // Client codes 0 and -3 are refused, so neither lands in another client's slot.
    UpdateClientPriceList(0, 1, 1, 2024);
    UpdateClientPriceList(-3, 1, 1, 2024);
    LoadClientPriceList(1, false);
    EXPECT_TRUE(LoadedClientPriceList.empty());  // code 0 never written as client 1
}

TEST_F(PriceListTest, ShrunkListFreesRecordsThatTheNextClientReuses) {
    Lines({{"A1", 1, 1}, {"A2", 1, 2}, {"A3", 1, 3}, {"A4", 1, 4}, {"A5", 1, 5}});
    UpdateClientPriceList(1, 1, 1, 2024);
    // Record 0 plus one record per line gives 6 * 104 bytes.
    ASSERT_EQ(Dtt().size(), 6 * 104u);
    LoadClientPriceList(1, false);
    LoadedClientPriceList.resize(3);
    // Saving three entries keeps records 1 to 3 and ends the chain at 3. Records 4 and 5 move onto
    // the free chain, marked 'V' and with no client.
    ASSERT_TRUE(SaveClientPriceList(1));
    const std::string b = Dtt();
    EXPECT_EQ(Int(b, 0), 4);              // free chain: 4 -> 5 -> end
    EXPECT_EQ(Int(b, 3 * 104), NoRecord);  // the list now ends at record 3
    EXPECT_EQ(Int(b, 4 * 104), 5);
    EXPECT_EQ(b[4 * 104 + 8], 'V');
    EXPECT_EQ(Int(b, 4 * 104 + 4), NoRecord);
    LoadClientPriceList(1, false);
    EXPECT_EQ(LoadedClientPriceList.size(), 3u);

    Lines({{"B1", 1, 1}, {"B2", 1, 2}, {"B3", 1, 3}});
    // Client 2's three entries take free records 4 and 5 first, then append record 6, which
    // empties the free chain.
    UpdateClientPriceList(2, 1, 1, 2024);
    const std::string after = Dtt();
    EXPECT_EQ(after.size(), 7 * 104u);  // records 4 and 5 reused, one new at the end
    EXPECT_EQ(Int(after, 0), NoRecord);
    EXPECT_EQ(Int(after, 4 * 104 + 4), 2);
    // Client 2's slot, at 2 * 4 = 8, points at reused record 4.
    EXPECT_EQ(Int(ReadPath(GetPriceListPath("KEY")), 8), 4);

    // An emptied list gives its chain back and clears its index entry.
    LoadClientPriceList(2, false);
    LoadedClientPriceList.clear();
    ASSERT_TRUE(SaveClientPriceList(2));
    EXPECT_EQ(Int(ReadPath(GetPriceListPath("KEY")), 8), NoRecord);
    EXPECT_EQ(Int(Dtt(), 0), 4);
}

TEST_F(PriceListTest, LoopingChainEndsTheLoad) {
    Lines({{"A1", 1, 1}, {"A2", 1, 2}});
    UpdateClientPriceList(1, 1, 1, 2024);
    // Make record 2 link back to record 1.
    std::string b = Dtt();
    int32_t one = 1;
    // Overwrites the link field at the start of record 2, so the chain runs 1 -> 2 -> 1.
    std::memcpy(&b[2 * 104], &one, 4);
    FILE* f = std::fopen(GetPriceListPath("DTT").c_str(), "wb");
    std::fwrite(b.data(), 1, b.size(), f);
    std::fclose(f);
    LoadClientPriceList(1, false);
    // The load stops at a record it has already read and keeps two entries instead of looping.
    EXPECT_EQ(LoadedClientPriceList.size(), 2u);
}
