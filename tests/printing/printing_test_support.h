#pragma once
// Fixture of the printing tests: a base folder with the shared data folder, the current document a
// sales invoice of 2018, series A, the print model and the render state cleared.
#include <string>
#include <vector>

#include "archives/archive_model.h"
#include "core/folders.h"
#include "core/system_settings.h"
#include "documents/current_document.h"
#include "documents/document_totals.h"
#include "documents/type_parameters.h"
#include "platform/file_find.h"
#include "printing/print_model.h"
#include "printing/render_state.h"
#include "support/test_support.h"

class PrintingTest : public testing_support::BaseFolderTest {
protected:
    void SetUp() override {
        BaseFolderTest::SetUp();
        documents::ResetCurrentDocument();
        documents::CurrentDocumentType = 1;
        documents::CurrentDocumentYear = 2018;
        documents::ResetDocTypeParameters();
        documents::SetCurrentSeries(0);
        documents::ResetDocumentHeader();
        printing::ClearPrintModel();
        printing::ResetRenderState();
        clients.NUMARCH = 1;
        suppliers.NUMARCH = 2;
        archives::ClientsArchive = &clients;
        archives::SuppliersArchive = &suppliers;
        core::SharedDataFolder = Base() + "Dati/Archivi/";
        platform::MakeFolder(core::SharedDataFolder);
        core::TruncateHiddenDecimals = true;
    }
    void TearDown() override {
        archives::ClientsArchive = nullptr;
        archives::SuppliersArchive = nullptr;
        documents::ResetCurrentDocument();
        printing::ResetRenderState();
        BaseFolderTest::TearDown();
    }

    struct Line {
        std::string code, description;
        double quantity, price, vat, discount;
    };
    // The current document: invoice 7 of 2018 to a recipient, with its lines and totals computed.
    void MakeInvoice(const std::vector<Line>& lines) {
        documents::Rec_TestFatt2v& h = documents::CurrentDocumentHeader.REC;
        h.NUM_FATT = 7;
        h.NumDoc = 7;
        h.DGG = 15;
        h.DMM = 3;
        h.DAA = 2018;
        h.NomeDoc = "Fattura";
        h.DestFattNom1 = "Rossi Mario S.r.l.";
        h.DestFattInd = "Via Roma 1";
        h.Cap = "20100";
        h.DestFattCit = "Milano";
        h.Prov = "MI";
        h.PartitaIva = "01234567890";
        documents::CurrentDocumentHeader.Stato2 = 'N';
        for (const Line& in : lines) {
            documents::Rec_DettFatt2v l;
            l.CODART = in.code;
            l.DSCR = in.description;
            l.QTA1 = in.quantity;
            l.PRZ = in.price;
            l.IVA3 = in.vat;
            l.SC1 = in.discount;
            documents::AppendNewDocumentLine(l);
        }
        documents::RecalculateDocumentTotals();
    }

    archives::RecArchivio clients;
    archives::RecArchivio suppliers;
};
