#pragma once
// The company and the invoice lines the e-invoice benchmarks build from: a seller in Milan and lines
// at two VAT rates, some with a discount, totalled by the document engine.
#include <string>

#include "core/company_data.h"
#include "core/system_settings.h"
#include "documents/current_document.h"
#include "documents/document_totals.h"

inline void SetBenchCompany() {
    core::ResetCompanyData();
    core::TransmitterCountry = "IT";
    core::TransmitterTaxId = "12345670017";
    core::SellerVatCountry = "IT";
    core::SellerVatNumber = "12345670017";
    core::SellerName = "Ferramenta Citt\xE0 & Pi\xF9 S.r.l.";
    core::SellerAddress = "Via Roma";
    core::SellerStreetNumber = "12";
    core::SellerPostcode = "20100";
    core::SellerTown = "Milano";
    core::SellerProvince = "MI";
    core::SellerEmail = "info@ferramenta.example.it";
    core::DocumentTotalsFormatCode = 12;
    core::AmountFormatCode = 12;
}

// Appends `lines` lines to the current document and totals it.
inline void AddBenchLines(int lines) {
    for (int i = 0; i < lines; ++i) {
        documents::Rec_DettFatt2v r;
        r.CODART = "ART" + std::to_string(i % 500);
        r.DSCR = "Descrizione dell'articolo n. " + std::to_string(i) + " con qualit\xE0 e finitura standard";
        r.UM3 = "PZ";
        r.QTA1 = 1 + i % 7;
        r.PRZ = 10.5 + i % 13;
        r.IVA3 = i % 3 == 0 ? 10 : 22;
        r.SC1 = i % 5 == 0 ? 10 : 0;
        documents::AppendNewDocumentLine(r);
    }
    documents::RecalculateDocumentTotals();
}
