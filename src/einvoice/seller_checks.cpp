/*
 * Checks who issues an e-invoice before it is built, and the accounts its payment rows carry.
 * ConfirmSellerOfBuild asks first whether to go on when the seller is another company's of the
 * list; only after "Yes" does it run OfferOwnAccount over the payment grid. OfferOwnAccount
 * gathers every row whose IBAN belongs to another company, asks one question for all of them and,
 * on "Yes", rewrites those rows in place.
 */
#include "einvoice/seller_checks.h"

#include <string>
#include <vector>

#include "core/companies.h"
#include "core/company_data.h"
#include "core/messages.h"
#include "core/text_lists.h"

namespace einvoice {

namespace {

// The payment rows whose IBAN is another company's of the list and not this one's: copied there while this
// company's data were a copy of the other's.
void OfferOwnAccount(EInvoiceFormData& form) {
    StateGrid& grid = form.StringGrid_242;
    // IBANs are compared upper-cased and without spaces, so a grouped or lower-case IBAN still
    // matches the seller's own.
    const std::string own = core::UpperText(core::RemoveSpaces(core::SellerIban));
    std::vector<int> rows;
    std::string other, otherIban;
    // Row 0 is never examined. Column 7 holds the IBAN and column 6 the bank name, as the rewrite
    // below sets them.
    for (int r = 1; r < grid.RowCount(); ++r) {
        const std::string iban = core::UpperText(core::RemoveSpaces(grid.Cell(7, r)));
        if (iban.empty() || iban == own) continue;
        const std::string company = core::OtherCompanyWithIban(iban);
        if (company.empty()) continue;
        // Only the first company and IBAN found are named in the question, though rows with any
        // other company's account are collected too.
        if (other.empty()) {
            other = company;
            otherIban = iban;
        }
        rows.push_back(r);
    }
    if (rows.empty()) return;
    std::string numbers;
    // Rows 2 and 5 give "2, 5".
    for (const int r : rows) numbers += (numbers.empty() ? "" : ", ") + std::to_string(r);
    // There is an own account when either the bank name or the IBAN is typed. Trimming the joined
    // text drops the space left by a blank name.
    const bool hasOwn = !core::IsBlank(core::SellerBankName) || !own.empty();
    const std::string ownAccount = core::TrimBlanks(core::TrimBlanks(core::SellerBankName) + " " + own);
    const std::string head = "Nei pagamenti (" + std::string(rows.size() == 1 ? "riga " : "righe ") + numbers +
                             ") c'\xE8 il conto dell'azienda \"" + other + "\" (IBAN " + otherIban +
                             "), non quello di questa azienda";
    const std::string question =
        hasOwn ? head + " (" + ownAccount + ").\r\nLo sostituisco con il conto di questa azienda?"
               : head +
                     ", che non ne ha uno in Utilit\xE0 > Dati Azienda, pagina \"Fattura PA\".\r\n"
                     "Lo tolgo dalla fattura elettronica?";
    if (!core::AskYesNo(question)) return;
    for (const int r : rows) {
        // Without an own account both cells are emptied, since `own` is then empty.
        grid.SetCell(6, r, hasOwn ? core::TrimBlanks(core::SellerBankName) : std::string());
        grid.SetCell(7, r, own);
    }
}

}  // namespace

bool ConfirmSellerOfBuild(EInvoiceFormData& form) {
    const std::string other = core::OtherCompanyOfCurrentSeller();
    // Declining returns before the account offer, so no row is touched.
    if (!other.empty() &&
        !core::AskYesNoDefaultNo("Il cedente di questa fattura (Partita IVA " +
                                 core::TrimBlanks(core::SellerVatNumber) + ") \xE8 lo stesso dell'azienda \"" + other +
                                 "\": se questa \xE8 un'altra azienda, scrivere prima i suoi dati in Utilit\xE0 > "
                                 "Dati Azienda, pagina \"Fattura PA\".\r\nCreo comunque la fattura elettronica con "
                                 "questo cedente?"))
        return false;
    // The answer to the account question never changes the result.
    OfferOwnAccount(form);
    return true;
}

}  // namespace einvoice
