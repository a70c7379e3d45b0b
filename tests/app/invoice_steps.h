#pragma once
// Steps shared by the tests that write an invoice as a user does: a client stored in the clients
// archive, a button pressed in a window, a cell of the lines grid typed and committed with Enter.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableWidget>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "archives/archive_model.h"
#include "archives/ui/tform_inser_entries.h"
#include "archives/ui/tform_ricer.h"
#include "core/companies.h"
#include "support/test_seller.h"
#include "core/company_data.h"
#include "core/ui/window_kit.h"
#include "core/users.h"
#include "documents/current_document.h"
#include "documents/editing_state.h"
#include "documents/line_articles.h"
#include "documents/line_editing.h"
#include "documents/type_parameters.h"
#include "documents/ui/editing_session.h"
#include "documents/ui/editing_windows.h"
#include "documents/ui/tform_mfat3.h"
#include "einvoice/einvoice_globals.h"
#include "einvoice/exchange_checks.h"
#include "einvoice/fatturapa_builder.h"
#include "einvoice/fill_from_document.h"
#include "einvoice/xml_schema.h"
#include "program_fixture.h"
#include "support/window_controls.h"

namespace invoice_steps {

// A seller in Milan with a valid VAT number, who also transmits its own files.
inline void TypeSeller(const std::string& name) { testing_support::SetMilanSeller(name); }

// A client written into the clients archive through the archive engine (fields by predefined role).
inline int AddClient(const std::vector<std::pair<int, std::string>>& fields) {
    return testing_support::AddArchiveElement(*archives::ClientsArchive, fields);
}

// Invoices take a 20 % withholding and a 4 % fund contribution at 22 % VAT, as their parameters file says.
inline void ChargeWithholdingAndFund() {
    documents::CurrentDocumentType = 1;
    documents::LoadCurrentDocParams();
    documents::WithholdingEnabled = true;
    documents::NewDocWithholdingPercent = 20;
    documents::NewDocContributionPercent = 4;
    documents::ContributionVatCode = 22;
    ASSERT_TRUE(documents::WriteDocParamsFile(documents::GetDocParamsPath(1)));
}

// The five base-36 digits of the file progressive, least significant first, for series A and number n.
inline std::string Progressive(int year, int number) {
    int value = (year % 59) * 1000000 + number;
    std::string text;
    for (int i = 0; i < 5; ++i, value /= 36) text += "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"[value % 36];
    return text;
}

inline int Click(QDialog& w, const char* button) {
    QPushButton* b = w.findChild<QPushButton*>(button);
    EXPECT_NE(b, nullptr) << button;
    if (b) b->click();
    return w.result();
}

// Types text into a cell of the lines grid and commits it with Enter, as the user does.
inline void Type(documents::TFormMfat3& w, int row, int lineColumn, const std::string& text) {
    w.SetCurrentCell(row, documents::LinePos(lineColumn));
    core::SetGridCell(testing_support::Child<QTableWidget>(w, "JvSg"), row, documents::LinePos(lineColumn), text);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(testing_support::Child<QTableWidget>(w, "JvSg"), &press);
}

// The windows of the editing session, answered in turn by the steps queued (a window no step waits
// for fails the test).
using Step = std::function<int(QDialog&)>;
inline void AnswerEditingWindows(std::deque<Step>& steps) {
    documents::SetEditingWindowDriver([&steps](QDialog& w) -> int {
        if (steps.empty()) {
            ADD_FAILURE() << "unexpected window " << w.objectName().toStdString();
            return QDialog::Rejected;
        }
        Step step = steps.front();
        steps.pop_front();
        return step(w);
    });
}

// The test drivers and the wired hooks go back to their stand-ins, so that the other tests of the
// program see the modules as they were.
inline void UnwireEditing() {
    documents::SetEditingWindowDriver(nullptr);
    archives::SetSearchWindowTestDriver(nullptr);
    documents::SetMfat3TestDriver(nullptr);
    documents::ResetEditingState();
    documents::ResetLineEditingState();
    documents::ResetEditorOutputRoutines();
    documents::RecipientSearchHook = nullptr;
    core::SetLoginDialogFunction(nullptr);
    core::CompanyChoiceWindow = nullptr;
    core::CompanyEntryWindow = nullptr;
}

// The FatturaPA file of the current document for a private client: the form filled from the client's
// archive element, "Privato" chosen and the recipient code typed when the archive has no field for it,
// as the user does in the e-invoice window. The file's path; the build's errors go to `errors`.
inline std::string BuildPrivateClientEInvoice(std::string& errors) {
    einvoice::ResetEInvoiceState();
    einvoice::EInvoiceFormData& form = einvoice::EInvoiceForm;
    einvoice::FillRecipientFromArchive(form);
    EXPECT_FALSE(einvoice::RecipientNotFound);
    form.RadioButton_UPA6 = false;
    form.RadioButton_Prv6 = true;
    if (form.Ed_CodUf1.empty()) form.Ed_CodUf1 = "ABC1234";
    form.Ed_ProgrFile1 = "A0001";
    const std::string path = einvoice::BuildFatturaPaText();
    errors.clear();
    for (const std::string& e : einvoice::XmlErrorLines) errors += e + "\n";
    return path;
}

// The problems the schema and the exchange system's checks find in an e-invoice's text; empty when it passes.
inline std::string EInvoiceRefusals(const std::string& xml) {
    einvoice::XmlProblem problem;
    const einvoice::XmlDocPtr doc = einvoice::ParseXmlSafely(xml, true, &problem);
    if (!doc) return "not well formed: " + problem.message;
    std::string schemaError, found;
    for (const einvoice::XmlProblem& p : einvoice::ValidateAgainstEInvoiceSchema(doc.get(), 2, &schemaError))
        found += std::to_string(p.line) + ": " + p.message + "\n";
    for (const einvoice::ExchangeProblem& p : einvoice::CheckExchangeRules(doc.get())) found += p.message + "\n";
    return schemaError + found;
}

// The program's own validation of a written file against the schema kept in the project.
inline std::vector<std::string> ValidateAgainstSchema(const std::string& xml) {
    einvoice::XmlProblem problem;
    const einvoice::XmlDocPtr doc = einvoice::ParseXmlSafely(xml, true, &problem);
    if (!doc) return {"not well formed: " + problem.message};
    std::string schemaError;
    std::vector<std::string> errors;
    for (const einvoice::XmlProblem& p : einvoice::ValidateAgainstEInvoiceSchema(doc.get(), 2, &schemaError))
        errors.push_back("line " + std::to_string(p.line) + ": " + p.message);
    if (!schemaError.empty()) errors.push_back(schemaError);
    return errors;
}

}  // namespace invoice_steps
