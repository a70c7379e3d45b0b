#pragma once
// Fixture of the document tests: an installation folder with the shared data folder created, the
// current document reset to sales invoices of 2018, series A.
#include <string>
#include <vector>

#include "archives/archive_model.h"
#include "core/paths.h"
#include "core/system_settings.h"
#include "documents/current_document.h"
#include "documents/document_records.h"
#include "documents/document_store.h"
#include "documents/stored_document.h"
#include "documents/type_parameters.h"
#include "platform/file_find.h"
#include "support/test_support.h"

// One document as one set stores it, read without repairs (DocumentTest::ReadFromOneSet).
struct StoredView {
    bool live = false;
    int party = 0;
    std::string name;                // the first header text
    std::vector<std::string> lines;  // the description of each line
    std::string error;               // a header of another number, or a broken chain
    bool operator==(const StoredView& o) const {
        return live == o.live && party == o.party && name == o.name && lines == o.lines && error == o.error;
    }
};

class DocumentTest : public testing_support::BaseFolderTest {
protected:
    void SetUp() override {
        BaseFolderTest::SetUp();
        documents::ResetCurrentDocument();
        documents::CurrentDocumentType = 1;
        documents::CurrentDocumentYear = 2018;
        documents::ResetDocTypeParameters();
        documents::SetCurrentSeries(0);
        clients.NUMARCH = 1;
        suppliers.NUMARCH = 2;
        archives::ClientsArchive = &clients;
        archives::SuppliersArchive = &suppliers;
        platform::MakeFolder(core::GetFolderOfPath(documents::DocArchivePath("KEY", false)));
    }
    void TearDown() override {
        archives::ClientsArchive = nullptr;
        archives::SuppliersArchive = nullptr;
        documents::ResetCurrentDocument();
        BaseFolderTest::TearDown();
    }
    archives::RecArchivio clients;
    archives::RecArchivio suppliers;

    // A blank 2018 header whose totals are computed (not locked), hidden decimals truncated.
    static void PrepareTotalsHeader() {
        core::TruncateHiddenDecimals = true;
        documents::ResetDocumentHeader();
        documents::CurrentDocumentHeader.REC.DAA = 2018;
        documents::CurrentDocumentHeader.REC.TpBloccaTot = 0;
    }

    static std::string ArchiveFile(const std::string& ext, bool mirror = false) {
        return documents::DocArchivePath(ext, mirror);
    }
    static std::string ReadPath(const std::string& path) {
        FILE* f = std::fopen(path.c_str(), "rb");
        if (!f) return {};
        std::string bytes;
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
        std::fclose(f);
        return bytes;
    }
    // A new document at `number` for `party`: its key empty, the header reset, no lines.
    static void StartNewDocument(int number, int party) {
        documents::CurrentDocumentNumber = number;
        documents::InitDocumentKeyRecord();
        documents::ResetDocumentHeader();
        documents::FreeDocumentLines();
        documents::CurrentDocumentKey.PartyCode = documents::CurrentRecipientCode = party;
        documents::CurrentDocumentHeader.REC.NOMECLIFATT = party;
    }
    // Document `number` of one set as it stands, read without repairs and taken into the current document;
    // the value read, for what else it tells (the chain's break, a file that could not be read).
    static documents::StoredDocument ReadIntoCurrent(int number, bool mirror) {
        documents::StoredDocument doc;
        documents::CurrentDocumentNumber = number;
        documents::ReadStoredDocument(mirror, number, doc, documents::ReadDepth::Records);
        documents::TakeIntoCurrentDocument(doc);
        return doc;
    }
    // One document of one set, read without repairs.
    static StoredView ReadFromOneSet(int number, bool mirror) {
        using namespace documents;
        StoredView s;
        const StoredDocument doc = ReadIntoCurrent(number, mirror);
        s.live = CurrentDocumentKey.Stato == 'N' && CurrentDocumentKey.NumDoc == number;
        if (!s.live) return s;
        s.party = CurrentDocumentKey.PartyCode;
        s.name = CurrentDocumentHeader.REC.DestFattNom1;
        if (CurrentDocumentHeader.REC.NumDoc != number) s.error = "header of " + std::to_string(CurrentDocumentHeader.REC.NumDoc);
        s.error += doc.Unreadable() ? JudgeDocument(doc).words : doc.lineError;
        for (ARTC* n = CurrentDocumentLines; n; n = n->Pasucc) s.lines.push_back(n->REC.DSCR);
        return s;
    }
    static long long SizeOf(const std::string& path) {
        return platform::FileExists(path) ? static_cast<long long>(ReadPath(path).size()) : -1;
    }
};
