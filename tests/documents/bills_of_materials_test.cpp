/*
 * Checks the fixed-size bill-of-materials records and the chains they form, where each record's
 * first int32 is the number of the next record and NoRecord ends the chain. It covers the byte
 * layout, the text cut at BillTextMax, loading a document line's or an article's chain into the
 * global BillOfMaterialsList, committing the chains of pending lines, and giving freed records
 * back for reuse. The fixture builds an articles archive holding a screw (internal code 3) and a
 * nut (code 8), and it creates the folder of the bill files. Record 0 of each file is the header.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "archives/archive_model.h"
#include "archives/element_list_fixture.h"
#include "archives/predefined_fields.h"
#include "core/folders.h"
#include "core/system_settings.h"
#include "documents/bills_of_materials.h"
#include "documents/chain_files.h"
#include "documents/document_test_support.h"

using namespace documents;
using archives::ArticlesArchive;
using testing_support::FieldSpec;

namespace {

class BillsTest : public DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        archives::AllocateArchive(ArticlesArchive, archives::AArticoli78, "ARTICOLI");
        // The archive number shows up in the line-bill file name, which contains "DbaseN_4.dbd" as
        // the last test checks.
        ArticlesArchive->NUMARCH = 4;
        testing_support::DefineFields(*ArticlesArchive, {FieldSpec(archives::GetDefaultArticleFieldName(1), 10)});
        screw = testing_support::AddElement(*ArticlesArchive, 3, testing_support::MakeRecord(*ArticlesArchive, {"VITE"}));
        nut = testing_support::AddElement(*ArticlesArchive, 8, testing_support::MakeRecord(*ArticlesArchive, {"DADO"}));
        // The bill files' folder must exist before any chain can be written or its file created.
        platform::MakeFolder(core::GetFolderOfPath(GetBillFilePath("dbd")));
    }
    void TearDown() override {
        FreeBillOfMaterials();
        archives::ReleaseArchive(ArticlesArchive);
        DocumentTest::TearDown();
    }
    // Fixed values, so the layout test knows every byte the encoder should produce.
    static RecArtcDbase2v Component(const std::string& code, double qta) {
        RecArtcDbase2v c;
        c.CodArt = code;
        c.UM3 = "pz";
        c.Formula3 = "[L]*2";
        c.Qta = qta;
        c.Sfrido = 0.5;
        c.Costo = 1.25;
        c.TipoPdp = 3;
        return c;
    }
    // A file of records: header, then the given chains (each a list of components, linked in order).
    void WriteBillFile(const std::string& path, const std::vector<std::vector<std::pair<int32_t, RecArtcDbase2v>>>& chains,
                       int32_t tag = 77) {
        RecordFile file(BillRecordSize);
        ASSERT_TRUE(file.OpenWrite(path, 1, true));
        uint8_t r[BillRecordSize];
        EncodeBillHeaderRecord(r);
        ASSERT_TRUE(file.Write(0, r));
        // Components start at record 1, because record 0 holds the header.
        int32_t at = 1;
        for (const auto& chain : chains) {
            for (size_t i = 0; i < chain.size(); ++i, ++at) {
                // Each component links to the record that follows it, and the last one of a chain
                // links to NoRecord. The pair's int is the article internal code that gets stored.
                EncodeBillRecord(chain[i].second, i + 1 < chain.size() ? at + 1 : NoRecord, chain[i].first, tag, 'N', r);
                ASSERT_TRUE(file.Write(at, r));
            }
        }
    }
    std::vector<std::string> LoadedCodes() const {
        std::vector<std::string> codes;
        for (const ArtcDbase* n = BillOfMaterialsList; n; n = n->Psucc) codes.push_back(n->Rec.CodArt);
        return codes;
    }
    archives::ELEM* screw = nullptr;
    archives::ELEM* nut = nullptr;
};

// Reads an 8-byte double from an unaligned offset in host byte order.
double F64At(const uint8_t* p) {
    double v;
    std::memcpy(&v, p, 8);
    return v;
}

}  // namespace

TEST_F(BillsTest, RecordLayoutByteForByte) {
    uint8_t r[BillRecordSize];
    // The 0xAA fill shows that the encoder writes every byte, the padding included.
    std::memset(r, 0xAA, sizeof r);
    EncodeBillRecord(Component("VITE", 2), 12, 3, 77, 'N', r);
    EXPECT_EQ(ReadInt32At(r + 0), 12);
    EXPECT_EQ(ReadInt32At(r + 4), 3);
    EXPECT_EQ(ReadInt32At(r + 8), 77);
    EXPECT_EQ(r[12], 'N');
    EXPECT_DOUBLE_EQ(F64At(r + 13), 2);
    EXPECT_DOUBLE_EQ(F64At(r + 21), 0.5);
    EXPECT_DOUBLE_EQ(F64At(r + 29), 1.25);
    // Offsets 0..12 hold the link, article code, tag and one flag byte; 13, 21 and 29 hold Qta,
    // Sfrido and Costo. Bytes 37..44 are zero, 45 is TipoPdp, 46 is the text length and 47 starts
    // the text.
    for (int i = 37; i < 45; ++i) EXPECT_EQ(r[i], 0) << i;
    EXPECT_EQ(r[45], 3);
    const std::string text = "VITE~pz~[L]*2~";
    // "VITE~pz~[L]*2~" is 14 bytes: the code, unit and formula, each followed by '~'.
    EXPECT_EQ(r[46], text.size());
    EXPECT_EQ(std::string(reinterpret_cast<char*>(r + 47), text.size()), text);
    for (size_t i = 47 + text.size(); i < BillRecordSize; ++i) EXPECT_EQ(r[i], 0) << i;

    // The header record has every link field set to NoRecord, 'V' as its flag byte and no text.
    EncodeBillHeaderRecord(r);
    EXPECT_EQ(ReadInt32At(r + 0), NoRecord);
    EXPECT_EQ(ReadInt32At(r + 4), NoRecord);
    EXPECT_EQ(ReadInt32At(r + 8), NoRecord);
    EXPECT_EQ(r[12], 'V');
    EXPECT_EQ(r[46], 0);
}

TEST_F(BillsTest, LongTextIsCutAt216AndTheFormulaLosesItsEnd) {
    RecArtcDbase2v c = Component(std::string(40, 'C'), 1);
    c.UM3 = std::string(15, 'U');
    c.Formula3 = std::string(250, 'F');
    const std::string text = EncodeBillText(c);
    ASSERT_EQ(text.size(), BillTextMax);
    // The code is cut to 35 characters and the unit to 12, so 35+1+12+1 = 49 bytes come before the
    // formula. The formula fills the remaining BillTextMax-49 bytes and loses its closing '~'.
    EXPECT_EQ(text.substr(0, 36), std::string(35, 'C') + "~");
    EXPECT_EQ(text.substr(36, 13), std::string(12, 'U') + "~");
    EXPECT_EQ(text.substr(49), std::string(BillTextMax - 49, 'F'));
    uint8_t r[BillRecordSize];
    EncodeBillRecord(c, NoRecord, NoRecord, NoRecord, 'N', r);
    RecArtcDbase2v back;
    int32_t article = 0, tag = 0;
    DecodeBillRecord(r, back, article, tag);
    EXPECT_EQ(back.CodArt, std::string(35, 'C'));
    EXPECT_EQ(back.UM3, std::string(12, 'U'));
    EXPECT_EQ(back.Formula3, std::string(BillTextMax - 49, 'F'));
}

TEST_F(BillsTest, ComponentsLinkByInternalCodeOrByCode) {
    // The screw component names a deleted article (internal code 50): it is linked by its code.
    WriteBillFile(GetBillFilePath("dbd"), {{{8, Component("DADO", 1)}, {50, Component("vite", 2)}, {-1, Component("X", 3)}}});
    ARTC line;
    // On a document line, nRecDbase is the first record of its chain in the "dbd" file.
    line.REC.nRecDbase = 1;
    LoadLineBillOfMaterials(line);
    ASSERT_EQ(CountBillComponents(), 3);
    EXPECT_EQ(BillOfMaterialsList->PArtc, nut);
    EXPECT_EQ(BillOfMaterialsList->Psucc->PArtc, screw);
    EXPECT_EQ(BillOfMaterialsTail->PArtc, nullptr);
    EXPECT_EQ(BillOfMaterialsTag, 77);
    for (const ArtcDbase* n = BillOfMaterialsList; n; n = n->Psucc) {
        // Loading resets Numero and Importo to zero for every component.
        EXPECT_EQ(n->Rec.Numero, 0);
        EXPECT_EQ(n->Importo, 0);
    }
    // With linking by code, the stored internal code is not used: "DADO" stays the nut even when the
    // stored code names the screw.
    WriteBillFile(GetBillFilePath("dbd"), {{{3, Component("DADO", 1)}}});
    // With linking by code, the article is looked up from CodArt alone, so the stored 3 is
    // ignored.
    core::BomLinkByCode = true;
    LoadLineBillOfMaterials(line);
    EXPECT_EQ(BillOfMaterialsList->PArtc, nut);
    core::BomLinkByCode = false;
    LoadLineBillOfMaterials(line);
    EXPECT_EQ(BillOfMaterialsList->PArtc, screw);
}

TEST_F(BillsTest, ArticleBillThroughTheIndexAndLoopingChainsEnd) {
    WriteBillFile(GetBillFilePath("DTT"), {{{3, Component("VITE", 1)}, {8, Component("DADO", 4)}}});
    // The KEY index maps article internal code 8 to record 1 of the DTT file; an article's bill is
    // found through this index.
    ASSERT_TRUE(WriteIndexEntry(GetBillFilePath("KEY"), 8, 1, "Indice"));
    ARTC line;
    line.PArtc3 = nut;  // internal code 8
    LoadLineBillOfMaterials(line);
    EXPECT_EQ(LoadedCodes(), (std::vector<std::string>{"VITE", "DADO"}));
    line.PArtc3 = screw;  // no entry for code 3
    LoadLineBillOfMaterials(line);
    EXPECT_EQ(CountBillComponents(), 0);

    // A chain that links back to itself ends where it loops.
    RecordFile file(BillRecordSize);
    ASSERT_TRUE(file.OpenWrite(GetBillFilePath("DTT"), 1, false));
    uint8_t r[BillRecordSize];
    // Record 2 now links back to record 1, so the chain loops. Loading stops at the repeat and
    // still gives exactly two components.
    EncodeBillRecord(Component("DADO", 4), 1, 8, 77, 'N', r);
    ASSERT_TRUE(file.Write(2, r));
    file.Close();
    line.PArtc3 = nut;
    LoadLineBillOfMaterials(line);
    EXPECT_EQ(LoadedCodes(), (std::vector<std::string>{"VITE", "DADO"}));
}

TEST_F(BillsTest, CommitCopiesPendingChainsAndLeavesOthersAlone) {
    // Records 1..2 a chain of two components, 3 a chain of one.
    WriteBillFile(GetBillFilePath("dbd"), {{{3, Component("VITE", 1)}, {8, Component("DADO", 2)}}, {{8, Component("DADO", 5)}}});
    const std::string before = ReadPath(GetBillFilePath("dbd"));
    Rec_DettFatt2v pending, kept, none;
    pending.nRecDbase = -1;
    kept.nRecDbase = 3;
    AppendNewDocumentLine(pending);
    AppendNewDocumentLine(kept);
    AppendNewDocumentLine(none);
    // The pending line (-1) gets a fresh copy of the chain at record 1, appended as records 4..5.
    // The line already on record 3 keeps it, and the line with 0 stays without a chain.
    CommitLineBillsOfMaterials();
    ARTC* first = CurrentDocumentLines;
    EXPECT_EQ(first->REC.nRecDbase, 4);  // the copy goes to the end of the file
    EXPECT_EQ(first->Pasucc->REC.nRecDbase, 3);
    EXPECT_EQ(CurrentDocumentLinesTail->REC.nRecDbase, 0);
    const std::string after = ReadPath(GetBillFilePath("dbd"));
    // After the commit the file holds the header, the three original records and the two copied
    // ones.
    ASSERT_EQ(after.size(), 6 * BillRecordSize);
    EXPECT_EQ(after.substr(0, before.size()), before);  // the chain copied from is left as it was
    // The copy: same components, its own links, the tag carried over, the articles' codes.
    const auto* copy = reinterpret_cast<const uint8_t*>(after.data()) + 4 * BillRecordSize;
    EXPECT_EQ(ReadInt32At(copy + 0), 5);
    EXPECT_EQ(ReadInt32At(copy + 4), 3);
    EXPECT_EQ(ReadInt32At(copy + 8), 77);
    EXPECT_EQ(ReadInt32At(copy + BillRecordSize + 0), NoRecord);
    EXPECT_EQ(ReadInt32At(copy + BillRecordSize + 4), 8);
    // Past the link, article and tag fields, the copied record matches its source byte for byte.
    EXPECT_EQ(std::memcmp(copy + 12, after.data() + BillRecordSize + 12, BillRecordSize - 12), 0);
    ARTC line;
    line.REC.nRecDbase = 4;
    LoadLineBillOfMaterials(line);
    EXPECT_EQ(LoadedCodes(), (std::vector<std::string>{"VITE", "DADO"}));
    FreeDocumentLines();
}

TEST_F(BillsTest, EmptyListGivesItsChainBackToTheFreeChainForReuse) {
    WriteBillFile(GetBillFilePath("dbd"), {{{3, Component("VITE", 1)}, {8, Component("DADO", 2)}}});
    int32_t head = 1;
    FreeBillOfMaterials();
    // An empty list releases the chain: head becomes NoRecord and its records join the free chain
    // that starts in the header's first field.
    ASSERT_TRUE(WriteBillChain(head, 0));
    EXPECT_EQ(head, NoRecord);
    std::string bytes = ReadPath(GetBillFilePath("dbd"));
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
    EXPECT_EQ(ReadInt32At(p), 1);  // free chain 1 -> 2
    EXPECT_EQ(ReadInt32At(p + BillRecordSize), 2);
    // Freed records carry the header's 'V' flag, NoRecord as article code and an empty text.
    EXPECT_EQ(p[BillRecordSize + 12], 'V');
    EXPECT_EQ(ReadInt32At(p + BillRecordSize + 4), NoRecord);
    EXPECT_EQ(p[BillRecordSize + 46], 0);
    // A new chain takes the free records first, and a code-less component is dropped.
    AppendBillComponent(Component("DADO", 9), nut);
    AppendBillComponent(Component("", 9), nullptr);
    int32_t fresh = NoRecord;
    // The new chain reuses free record 1 instead of growing the file. The header's free pointer
    // moves on to 2, and the file stays at three records.
    ASSERT_TRUE(WriteBillChain(fresh, 5));
    EXPECT_EQ(fresh, 1);
    // Only the nut is counted, because the code-less component was dropped from the list.
    EXPECT_EQ(CountBillComponents(), 1);
    bytes = ReadPath(GetBillFilePath("dbd"));
    EXPECT_EQ(bytes.size(), 3 * BillRecordSize);
    EXPECT_EQ(ReadInt32At(reinterpret_cast<const uint8_t*>(bytes.data())), 2);
}

TEST_F(BillsTest, MissingLineBillFileIsCreatedWithItsHeader) {
    AppendBillComponent(Component("VITE", 1), screw);
    int32_t head = NoRecord;
    ASSERT_TRUE(WriteBillChain(head, 9));
    // Since no file existed, it is created with the header at record 0 and the chain starts at
    // record 1.
    EXPECT_EQ(head, 1);
    const std::string bytes = ReadPath(GetBillFilePath("dbd"));
    ASSERT_EQ(bytes.size(), 2 * BillRecordSize);
    uint8_t header[BillRecordSize];
    EncodeBillHeaderRecord(header);
    EXPECT_EQ(bytes.substr(0, BillRecordSize), std::string(reinterpret_cast<char*>(header), BillRecordSize));
    EXPECT_NE(GetBillFilePath("dbd").find("DbaseN_4.dbd"), std::string::npos);
}
