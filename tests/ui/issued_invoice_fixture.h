#pragma once
// An issued invoice for the life-cycle windows: invoice 15 of 3 April 2018, marked as sent as an
// e-invoice, on 20 April 2018; its own file, when emitted, is IT12345670017_00A2X.xml from the project's
// fixtures. The file dialog's answers and the life-cycle window's driver are cleared after each test.
#include <QFile>

#include <string>

#include "core/dates.h"
#include "core/ui/window_kit.h"
#include "einvoice/einvoice_test_support.h"
#include "einvoice/lifecycle_record.h"
#include "einvoice/ui/tform_conxml.h"

class IssuedInvoiceTest : public EInvoiceTest {
protected:
    void SetUp() override {
        EInvoiceTest::SetUp();
        SetSellerAndInvoice("Ferramenta Rossi S.r.l.", "Bianchi Costruzioni S.p.A.", "Via Emilia 40");
        documents::CurrentDocumentHeader.REC.FatturaPaOk = true;
        core::TodayDay = 20;
        core::TodayMonth = 4;
        core::TodayYear = 2018;
    }
    void TearDown() override {
        core::SetFileDialogHook(nullptr);
        einvoice::SetConXmlTestDriver(nullptr);
        EInvoiceTest::TearDown();
    }
    // A fixture of the project's, by its path under tests/fixtures/einvoice/ (empty when unreadable).
    static std::string Fixture(const std::string& path) {
        QFile f(QString::fromStdString(testing_support::SourceDir() + "/tests/fixtures/einvoice/" + path));
        return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
    }
    // Writes the invoice's own file into the e-invoice folder and records its emission (phase 1);
    // true when both were done.
    bool EmitOwnFile() {
        const std::string bytes = Fixture("private_invoice_fpr12.xml");
        EXPECT_FALSE(bytes.empty()) << "private_invoice_fpr12.xml";
        WriteFile("Xml/IT12345670017_00A2X.xml", bytes);
        return !bytes.empty() && einvoice::RegisterEmission(Base() + "Xml/IT12345670017_00A2X.xml", "");
    }
};
