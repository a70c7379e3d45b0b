// The four-slot VAT summary through the real windows: the line that would need a fifth VAT code is
// refused when typed, the invoice is neither saved nor sent to its electronic form while it needs five,
// and once put right it is saved with every line in its totals. An invoice written with five codes by an
// older version is opened with the warning and cannot be saved as it is.
#include <QPushButton>
#include <QTableWidget>

#include "core/dates.h"
#include "core/ui/window_kit.h"
#include "documents/document_records.h"
#include "documents/document_store.h"
#include "documents/document_totals.h"
#include "documents/line_editing.h"
#include "documents/ui/tform_mfat3.h"
#include "program_fixture.h"
#include "support/window_controls.h"

using namespace documents;
using testing_support::ActiveModalWindow;
using testing_support::Child;
using testing_support::TypeAndConfirm;

namespace {

class VatCodesTest : public testing_support::ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        core::DefaultVatRate = 22;
        clientCode = AddClient({{1, "Rossi Mario Srl"}, {9, "00743110157"}, {10, "00743110157"}});
    }
    static TFormMfat3* Lines() { return qobject_cast<TFormMfat3*>(ActiveModalWindow()); }
    // One line typed cell by cell, each confirmed with Enter in its editor.
    static void TypeLine(int row, const char* vat) {
        QTableWidget* grid = Child<QTableWidget>(Lines(), "JvSg");
        EXPECT_TRUE(TypeAndConfirm(grid, row, LinePos(LcDescription), QString("Riga %1").arg(row)));
        EXPECT_TRUE(TypeAndConfirm(grid, row, LinePos(LcQuantity), "1"));
        EXPECT_TRUE(TypeAndConfirm(grid, row, LinePos(LcPrice), "100"));
        EXPECT_TRUE(TypeAndConfirm(grid, row, LinePos(LcVat), vat));
    }
    int clientCode = 0;
};

}  // namespace

TEST_F(VatCodesTest, AFifthCodeIsRefusedUntilTheLineIsPutRight) {
    int refusals = 0;
    ToNewInvoiceLines(script);
    script
        .Do([&] {
            TypeLine(1, "22");
            TypeLine(2, "10");
            TypeLine(3, "4");
            TypeLine(4, "5");
            EXPECT_EQ(script.CountMessages(kTooManyVatCodes), 0);
            TypeLine(5, "21");
            refusals = script.CountMessages(kTooManyVatCodes);
            // the typed text stays
            EXPECT_EQ(core::GridCell(Child<QTableWidget>(Lines(), "JvSg"), 5, LinePos(LcVat)), "21");
            Child<QPushButton>(Lines(), "BitBtn3")->click();  // "Salva"
            EXPECT_EQ(script.CountMessages(kTooManyVatCodes), refusals + 1);
            Child<QPushButton>(Lines(), "Button_FtPa")->click();  // the electronic invoice
            EXPECT_EQ(script.CountMessages(kTooManyVatCodes), refusals + 2);
            ASSERT_NE(Lines(), nullptr);  // still in the lines window
            TypeAndConfirm(Child<QTableWidget>(Lines(), "JvSg"), 5, LinePos(LcVat), "22");
            EXPECT_EQ(script.CountMessages(kTooManyVatCodes), refusals + 2);
            Child<QPushButton>(Lines(), "BitBtn3")->click();
        });
    RunMenuCommand("&Fatture > Nuova");
    EXPECT_TRUE(script.Finished());
    EXPECT_EQ(refusals, 1);

    LoadInvoice(1);
    const Rec_TestFatt2v& h = CurrentDocumentHeader.REC;
    EXPECT_EQ(CountDocumentLines(), 5);
    EXPECT_EQ(h.ALQ_IVA, (std::array<double, 4>{22, 10, 4, 5}));
    EXPECT_NEAR(h.TOTALI_IMP[0], 200, 1e-9);
    EXPECT_NEAR(h.TOT_FATTURA, 563, 1e-9);
}

TEST_F(VatCodesTest, AnOldInvoiceWithFiveCodesOpensWithTheWarningAndIsNotSaved) {
    // An invoice saved with four codes, whose last line a former version stored with a fifth.
    SaveInvoice(clientCode, {22, 10, 4, 5, 5});
    for (bool mirror : {false, true}) {
        RecordFile dtt(LineRecordSize);
        ASSERT_TRUE(dtt.OpenWrite(DocArchivePath("DTT", mirror), 1, false));
        uint8_t b[LineRecordSize];
        int fives = 0;
        for (int32_t r = 0; dtt.Read(r, b); ++r) {
            FileRec_DettFatt2v record;
            DecodeLineRecord(b, record);
            if (record.REC_F.IVA3 != 5 || ++fives < 2) continue;
            record.REC_F.IVA3 = 21;
            EncodeLineRecord(record, b);
            ASSERT_TRUE(dtt.Write(r, b));
        }
        ASSERT_EQ(fives, 2);
    }
    const std::string linesFile = DocArchivePath("DTT", false).substr(Base().size());
    const std::string stored = ReadFile(linesFile);
    ResetCurrentDocument();
    StartYear = core::TodayYear;

    script.WaitForWindow("TFormNumFat")
        .Do([] { ClickButton("BitBtn1"); })  // "Modifica" on the proposed invoice 1
        .WaitForWindow("TFormMfat3")
        .Do([&] {
            EXPECT_EQ(script.CountMessages(kTooManyVatCodes), 1);  // told when the invoice opens
            Child<QPushButton>(Lines(), "BitBtn3")->click();
            EXPECT_EQ(script.CountMessages(kTooManyVatCodes), 2);
            script.Answers().push_back(core::AnswerNo);  // "Vuoi salvare le modifiche": no
            Child<QPushButton>(Lines(), "BitBtn1")->click();  // "Chiudi"
        });
    RunMenuCommand("&Fatture > &Modifica");
    EXPECT_TRUE(script.Finished());
    EXPECT_EQ(ReadFile(linesFile), stored);
}
