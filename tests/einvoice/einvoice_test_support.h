#pragma once
// Fixture of the e-invoice tests: a base folder with the e-invoice folder, the e-invoice state reset,
// format version 1.2 and a sales invoice of 2018, series A, as the current document.
#include <string>

#include "core/dates.h"
#include "core/folders.h"
#include "documents/current_document.h"
#include "documents/type_parameters.h"
#include "einvoice/einvoice_globals.h"
#include "support/test_support.h"

class EInvoiceTest : public testing_support::BaseFolderTest {
protected:
    void SetUp() override {
        BaseFolderTest::SetUp();
        documents::ResetCurrentDocument();
        documents::ResetDocTypeParameters();
        documents::CurrentDocumentType = 1;
        documents::CurrentDocumentYear = 2018;
        documents::SetCurrentSeries(0);
        einvoice::ResetEInvoiceState();
        core::EInvoiceFormatVersion = 2;
        core::EInvoiceFolder = Base() + "Xml/";
        MakeFolder("Xml");
    }
    void TearDown() override {
        documents::ResetCurrentDocument();
        einvoice::ResetEInvoiceState();
        BaseFolderTest::TearDown();
    }
    void MakeFolder(const std::string& relative) { WriteFile(relative + "/.keep", ""); }
    // The error lines after the caption and the two empty lines.
    static std::vector<std::string> Errors() {
        const auto& all = einvoice::XmlErrorLines;
        return all.size() > 3 ? std::vector<std::string>(all.begin() + 3, all.end()) : std::vector<std::string>{};
    }
};
