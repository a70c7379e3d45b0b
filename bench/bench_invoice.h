#pragma once
// The company and the invoice lines the e-invoice benchmarks build from: a seller in Milan and lines
// at two VAT rates, some with a discount, totalled by the document engine; the folders and settings of
// a benchmark that works in a temporary base folder; an invoice to a company in Bologna.
#include <QCoreApplication>
#include <string>

#include "core/company_data.h"
#include "core/dates.h"
#include "core/folders.h"
#include "core/last_values.h"
#include "core/program_values.h"
#include "core/system_settings.h"
#include "documents/current_document.h"
#include "documents/document_totals.h"
#include "documents/type_parameters.h"
#include "einvoice/form_state.h"
#include "platform/file_find.h"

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

// The program's folders under a fresh base folder (with its e-invoice folder), the default settings,
// format version 1.2 and the seller; the share folder is the one next to the benchmark's build.
inline void UseBenchBaseFolder(const std::string& base) {
    core::ProgramFolder = QCoreApplication::applicationDirPath().toStdString() + "/../share/";
    core::BaseFolder = core::AppDataFolder = base;
    core::OtherFolder = base + "Altri/";
    core::TempFolder = base + "Altri/Tmp/";
    core::DataFolder = base + "Dati/";
    core::SysFolder = base + "Dati/Sys/";
    for (const std::string& f : {core::TempFolder, core::SysFolder}) platform::MakeFolder(f);
    core::SetDefaultSubfolders(".Archivi");
    core::SetDefaultSystemSettings();
    core::SetDefaultLastValues();
    core::SetDefaultSharedLastValues();
    core::EnsureFolder(core::ArchivesFolder);
    core::EnsureFolder(core::EInvoiceFolder);
    core::EInvoiceFormatVersion = 2;
    documents::ResetDocTypeParameters();
    SetBenchCompany();
}

// The current document: sales invoice `number` of 3 April 2018, series A, to Bianchi Costruzioni in
// Bologna (client `client`), with `lines` lines.
inline void MakeBenchInvoice(int number, int lines, int client = 0) {
    documents::ResetCurrentDocument();
    documents::CurrentDocumentType = 1;
    documents::CurrentDocumentYear = 2018;
    documents::SetCurrentSeries(0);
    documents::CurrentRecipientCode = client;
    auto& h = documents::CurrentDocumentHeader.REC;
    h.NUM_FATT = number;
    h.DGG = 3;
    h.DMM = 4;
    h.DAA = 2018;
    h.NOMECLIFATT = client;
    h.DestFattNom1 = "Bianchi Costruzioni S.p.A.";
    h.DestFattInd = "Via Emilia 40";
    h.Cap = "40100";
    h.DestFattCit = "Bologna";
    h.Prov = "BO";
    h.PartitaIva = "00743110157";
    h.sScadDoc = "";
    documents::CurrentDocumentHeader.Stato2 = 'N';
    AddBenchLines(lines);
}

// The recipient's code and kind and the article codes, as the user typed them at an earlier opening
// of the e-invoice window.
inline einvoice::EInvoiceFormData BenchFormData() {
    einvoice::EInvoiceFormData f;
    f.RadioButton_UPA6 = false;
    f.RadioButton_Prv6 = true;
    f.Ed_CodUf1 = "ABC1234";
    f.CheckBox_CodArt5 = true;
    return f;
}
