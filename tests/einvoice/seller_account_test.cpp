// The payment rows of a bank transfer that stand for the seller's account: a document keeps them empty and
// every reading of its e-invoice data fills them from the company data as they stand, so that a changed bank
// or IBAN reaches the next build and page; a row typed with another account keeps it.
#include "documents/current_document.h"
#include "einvoice/fill_from_document.h"
#include "einvoice/form_state.h"
#include "einvoice/header_state.h"

#include "einvoice_test_support.h"

using namespace einvoice;

namespace {

using testing_support::kChangedIban;
using testing_support::kOtherIban;
using testing_support::kSellerIban;
using testing_support::SetSellerAccount;

class SellerAccountTest : public EInvoiceTest {
protected:
    void SetUp() override {
        EInvoiceTest::SetUp();
        documents::CurrentDocumentHeader.REC.sFattutaPa.clear();
        SetSellerAccount("Banca del Piemonte", kSellerIban);
    }
    void TearDown() override {
        SetSellerAccount("", "");
        EInvoiceTest::TearDown();
    }
    // Three payment rows as the window shows them: the seller's account filled in, another account of the
    // company typed, a RIBA (the client's bank, never the seller's).
    static EInvoiceFormData ShownRows() {
        EInvoiceFormData f;
        f.CheckBox_24 = true;
        StateGrid& g = f.StringGrid_242;
        g.SetRowCount(4);
        const char* rows[3][4] = {{"MP05", "100,00", "Banca del Piemonte", kSellerIban},
                                  {"MP05", "50,00", "Banca Due", kOtherIban},
                                  {"MP12", "10,00", "", ""}};
        for (int r = 1; r <= 3; ++r) {
            g.SetCell(1, r, rows[r - 1][0]);
            g.SetCell(5, r, rows[r - 1][1]);
            g.SetCell(6, r, rows[r - 1][2]);
            g.SetCell(7, r, rows[r - 1][3]);
        }
        return f;
    }
};

TEST_F(SellerAccountTest, TheRowOfTheSellersAccountFollowsTheCompanyDataAndATypedOneIsKept) {
    bool changed = false;
    ASSERT_TRUE(StoreEInvoiceFormState(ShownRows(), changed));
    EXPECT_TRUE(changed);
    const std::string stored = documents::CurrentDocumentHeader.REC.sFattutaPa;
    EXPECT_EQ(stored.find(kSellerIban), std::string::npos) << stored;
    EXPECT_EQ(stored.find("Banca del Piemonte"), std::string::npos) << stored;
    EXPECT_NE(stored.find(kOtherIban), std::string::npos) << stored;

    // The company's account changes after the save: the next reading of the document takes the new one.
    SetSellerAccount("Banca Tre", kChangedIban);
    EInvoiceFormData read;
    ParseEInvoiceFormState(read, stored);
    FillSellerAccounts(read);
    const struct {
        int row;
        const char* bank;
        const char* iban;
    } expected[] = {{1, "Banca Tre", kChangedIban}, {2, "Banca Due", kOtherIban}, {3, "", ""}};
    for (const auto& e : expected) {
        EXPECT_EQ(read.StringGrid_242.Cell(6, e.row), e.bank) << e.row;
        EXPECT_EQ(read.StringGrid_242.Cell(7, e.row), e.iban) << e.row;
    }
    EXPECT_EQ(DescribeDocumentPayment().iban, kChangedIban);

    // Without an account in the company data the row states none: the page names the typed one.
    SetSellerAccount("", "");
    EXPECT_EQ(DescribeDocumentPayment().iban, kOtherIban);
}

// A document saved while its rows held the seller's account itself states what the packed rows state: closing
// its e-invoice data unchanged marks nothing to save; a real change packs the rows without the account.
TEST_F(SellerAccountTest, ADocumentSavedWithTheAccountItselfIsNoChange) {
    EInvoiceFormData f = ShownRows();
    const std::string earlier = BuildEInvoiceFormState(f);
    documents::CurrentDocumentHeader.REC.sFattutaPa = earlier;
    bool changed = true;
    ASSERT_TRUE(StoreEInvoiceFormState(f, changed));
    EXPECT_FALSE(changed);
    EXPECT_EQ(documents::CurrentDocumentHeader.REC.sFattutaPa, earlier);

    f.StringGrid_242.SetCell(5, 1, "120,00");
    ASSERT_TRUE(StoreEInvoiceFormState(f, changed));
    EXPECT_TRUE(changed);
    EXPECT_EQ(documents::CurrentDocumentHeader.REC.sFattutaPa.find(kSellerIban), std::string::npos);
}

// The defaults saved for later documents never carry the account as it is today.
TEST_F(SellerAccountTest, TheSavedDefaultsLeaveTheSellersAccountToEachDocument) {
    core::SharedDataFolder = Base() + "Dati/";
    ASSERT_TRUE(SaveEInvoiceDefaults(ShownRows(), EInvoiceDefaultsFileName()));
    core::SellerIban = kChangedIban;
    EInvoiceFormData defaults;
    LoadEInvoiceDefaults(defaults, EInvoiceDefaultsFileName());
    FillSellerAccounts(defaults);
    EXPECT_EQ(defaults.StringGrid_242.Cell(7, 1), kChangedIban);
    EXPECT_EQ(defaults.StringGrid_242.Cell(7, 2), kOtherIban);
}

}  // namespace
