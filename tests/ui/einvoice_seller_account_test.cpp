// The e-invoice window's payment rows that stand for the seller's account follow the account changed from
// the window itself ("Visualizza Dati Mittente"), and a row typed with another account keeps it.
#include <QPushButton>
#include <QTableWidget>

#include "admin/ui/tform_sysazi.h"
#include "core/company_data.h"
#include "core/ui/window_kit.h"
#include "einvoice_window_fixture.h"
#include "platform/cp1252.h"
#include "support/test_seller.h"

using namespace einvoice;

namespace {

using testing_support::kChangedIban;
using testing_support::kOtherIban;
using testing_support::kSellerIban;
using testing_support::SetSellerAccount;

class EInvoiceSellerAccountTest : public EInvoiceWindowFixture {
protected:
    // Clears the sender-data driver and the seller's account so that neither carries over into
    // later tests.
    void TearDown() override {
        admin::SetSysAziTestDriver(nullptr);
        SetSellerAccount("", "");
        EInvoiceWindowFixture::TearDown();
    }
};

TEST_F(EInvoiceSellerAccountTest, TheSendersDataChangedFromTheWindowReachTheRowsOfItsAccount) {
    SetSellerAccount("Banca del Piemonte", kSellerIban);
    // This due-date text gives the two payment rows that the test reads as grid rows 1 and 2.
    documents::CurrentDocumentHeader.REC.sScadDoc = "2|30/04/2018|100,00|31/05/2018|100,00|";
    // Plays the user in the sender-data window: it types a new bank and IBAN and confirms with OK.
    admin::SetSysAziTestDriver([](admin::TFormSysAzi& w) {
        w.Ed_Banca2->setText("Banca Tre");
        w.Ed_Iban2->setText(kChangedIban);
        w.BitBtn_OK->click();
        return w.result();
    });
    std::vector<std::string> before, after;
    Open(0, [&](TFormDocXml& w) {
        QTableWidget* g = w.StringGrid_242;
        // Row 2 gets another account, so only row 1 still holds the seller's account.
        core::SetGridCell(g, 2, 6, "Banca Due");
        core::SetGridCell(g, 2, 7, kOtherIban);
        for (int r = 1; r <= 2; ++r) before.push_back(core::GridCell(g, r, 6) + " " + core::GridCell(g, r, 7));
        // Opening the sender data runs the driver above. Only the row that holds the old seller
        // account should take the new one.
        w.Button_Mitt->click();
        for (int r = 1; r <= 2; ++r) after.push_back(core::GridCell(g, r, 6) + " " + core::GridCell(g, r, 7));
        w.BitBtn2->click();
    });
    EXPECT_EQ(before, (std::vector<std::string>{std::string("Banca del Piemonte ") + kSellerIban,
                                                std::string("Banca Due ") + kOtherIban}));
    EXPECT_EQ(after, (std::vector<std::string>{std::string("Banca Tre ") + kChangedIban,
                                               std::string("Banca Due ") + kOtherIban}));
    // The change reaches the seller's IBAN held by the program, not only the grid.
    EXPECT_EQ(core::SellerIban, kChangedIban);
}

}  // namespace
