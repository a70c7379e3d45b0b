/*
 * Tests the per-type lookups, kind names, number text, series suffix and the linked list of
 * document lines. Each test sets the global CurrentDocumentType first and then reads back what
 * each helper returns for that type.
 */
#include "document_test_support.h"
#include "documents/document_types.h"

using namespace documents;

class DocumentTypesTest : public DocumentTest {};

TEST_F(DocumentTypesTest, PerTypeTable) {
    struct Row {
        int type;
        const char* prefix;
        char letter;
        int slot, lockBase;
        const char* params;
        const char* title;
    };
    // Each row pairs a type code with the value every getter must give. Type 30 shares the prefix,
    // slot, lock base and title of type 1 but gets the parameter file base of type 99.
    const Row rows[] = {
        {1, "FT", 'F', 2, 70, "SysFat", "Fatture di Vendita"},
        {30, "FT", 'F', 2, 70, "SysPre", "Fatture di Vendita"},  // no parameter file of its own
        {2, "DT", 'D', 1, 100, "SysDdt", "DdT di Vendita"},
        {5, "FF", 'F', 3, 310, "SysFatFo", "Fatture di Acquisto"},
        {7, "OF", 'O', 5, 370, "SysOrFo", "Ordini Fornitori"},
        {99, "PR", 'P', 0, 130, "SysPre", "Preventivi"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.type);
        CurrentDocumentType = r.type;
        EXPECT_EQ(GetDocumentTypePrefix(), r.prefix);
        EXPECT_EQ(GetDocumentKindLetter(), r.letter);
        EXPECT_EQ(GetTypeSlot(), r.slot);
        EXPECT_EQ(GetDocArchiveLockBase(), r.lockBase);
        EXPECT_EQ(GetDocParamsFileBase(), r.params);
        EXPECT_EQ(GetDocumentTypeTitle(), r.title);
    }
}

TEST_F(DocumentTypesTest, KindNamesNumbersAndLockIds) {
    CurrentDocumentType = 5;
    EXPECT_EQ(GetDocumentKindName(10), "Fattura Differita");
    EXPECT_EQ(GetDocumentKindName(11), "Fattura Immediata");
    EXPECT_EQ(GetDocumentKindName(-1), "Fattura");
    EXPECT_TRUE(IsPurchaseDocType());
    CurrentDocumentType = 1;
    AlphanumericNumbering = false;
    CurrentDocumentHeader.REC.NUM_FATT = 7;
    // With numeric numbering a number below ten is padded to two digits: 7 gives "07", 12 stays
    // "12", and 0 gives an empty text.
    EXPECT_EQ(GetDocumentNumberText(), "07");
    CurrentDocumentHeader.REC.NUM_FATT = 12;
    EXPECT_EQ(GetDocumentNumberText(), "12");
    CurrentDocumentHeader.REC.NUM_FATT = 0;
    EXPECT_EQ(GetDocumentNumberText(), "");
    EXPECT_EQ(GetSeriesNumberSuffix(), "");
    SetCurrentSeries(1);
    EXPECT_EQ(GetSeriesNumberSuffix(), "/B");
    CurrentDocumentType = 300;  // outside every set
    EXPECT_FALSE(DocTypeInSet({1, 2, 3}));
}

TEST_F(DocumentTypesTest, LineListUnlinksHeadAndTail) {
    ARTC* a = AppendNewDocumentLine({});
    ARTC* b = AppendNewDocumentLine({});
    // Deleting the tail moves the tail back to a and clears a's forward link. Deleting the last
    // line empties both head and tail, and a null line is accepted.
    DeleteDocumentLine(b);
    EXPECT_EQ(CurrentDocumentLinesTail, a);
    EXPECT_EQ(a->Pasucc, nullptr);
    DeleteDocumentLine(a);
    EXPECT_EQ(CurrentDocumentLines, nullptr);
    EXPECT_EQ(CurrentDocumentLinesTail, nullptr);
    DeleteDocumentLine(nullptr);
    ARTC* c = AppendNewDocumentLine({});
    c->REC.nRecDbase = 4;
    // True negates the record link, so 4 becomes -4. False sets it to zero rather than restoring
    // 4.
    SetLineBillLinks(true);
    EXPECT_EQ(c->REC.nRecDbase, -4);
    SetLineBillLinks(false);
    EXPECT_EQ(c->REC.nRecDbase, 0);
}
