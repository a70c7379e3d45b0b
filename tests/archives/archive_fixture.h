#pragma once
// A base folder with an empty archive folder ("Dati/Archivi/") and the archive globals reset.
#include <string>

#include "archives/archive_model.h"
#include "core/folders.h"
#include "support/test_support.h"

namespace archives_test {

class ArchiveFolderTest : public testing_support::BaseFolderTest {
protected:
    void SetUp() override {
        BaseFolderTest::SetUp();
        archives::ResetArchiveGlobals();
        core::ArchivesFolder = ".Archivi/";
        WriteFile("Dati/Archivi/.keep", "");
    }
    void TearDown() override {
        archives::ResetArchiveGlobals();
        BaseFolderTest::TearDown();
    }
    static std::string ArchiveFile(const std::string& name) { return "Dati/Archivi/" + name; }
    static std::string SysFile(const std::string& name) { return "Dati/Sys/" + name; }
};

}  // namespace archives_test
