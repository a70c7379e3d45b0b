#pragma once
// Fixture of the document tests: an installation folder with the shared data folder created, the
// current document reset to sales invoices of 2018, series A.
#include <string>

#include "core/paths.h"
#include "documents/current_document.h"
#include "documents/document_records.h"
#include "documents/type_parameters.h"
#include "platform/file_find.h"
#include "support/test_support.h"

class DocumentTest : public testing_support::BaseFolderTest {
protected:
    void SetUp() override {
        BaseFolderTest::SetUp();
        documents::ResetCurrentDocument();
        documents::CurrentDocumentType = 1;
        documents::CurrentDocumentYear = 2018;
        documents::ResetDocTypeParameters();
        documents::SetCurrentSeries(0);
        platform::MakeFolder(core::GetFolderOfPath(documents::DocArchivePath("KEY", false)));
    }
    void TearDown() override {
        documents::ResetCurrentDocument();
        BaseFolderTest::TearDown();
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
    static long long SizeOf(const std::string& path) {
        return platform::FileExists(path) ? static_cast<long long>(ReadPath(path).size()) : -1;
    }
};
