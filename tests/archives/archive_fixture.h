#pragma once
// A base folder with an empty archive folder ("Dati/Archivi/") and the archive globals reset.
#include <algorithm>
#include <string>
#include <vector>

#include "archives/archive_model.h"
#include "archives/record_file.h"
#include "archives/structure_change.h"
#include "archives/structure_files.h"
#include "core/folders.h"
#include "support/test_support.h"

namespace archives_test {

// A clients archive of one 20-character field "Nome" (size class 0).
inline void WriteSmallStructure() {
    archives::TINF_CAMPI fields;
    archives::ClearFieldDefinitions(fields);
    fields[1].NomeCampo = "Nome";
    fields[1].InizioCampo = 1;
    fields[1].LunghCampo = 20;
    fields[1].NFTAB = "C_Nome";
    ASSERT_TRUE(archives::SaveArchiveStructure("CLIENTI", 1, 0, 2, fields));
}

// A structure operation on field `position` (its length, or its final place, as `second`).
inline archives::StructureChange Change(int mode, int position, int second, const std::string& name = {}) {
    archives::StructureChange c;
    c.mode = mode;
    c.position = position;
    c.second = second;
    c.name = name;
    return c;
}

// Records of size class 0 "R<n>" with code n + 1; those in `deleted` carry the status 'A'.
inline std::string SmallRecords(int count, const std::vector<int>& deleted) {
    std::string file;
    for (int i = 0; i < count; ++i) {
        std::string rec;
        const bool gone = std::find(deleted.begin(), deleted.end(), i) != deleted.end();
        archives::EncodeArchiveRecord(0, i + 1, gone ? archives::RecordStatusDeleted : archives::RecordStatusLive,
                                      "R" + std::to_string(i), rec);
        file += rec;
    }
    return file;
}

// The texts of the archive's elements, in list order.
inline std::vector<std::string> ElementTexts(const archives::RecArchivio& a) {
    std::vector<std::string> out;
    for (archives::PuntElem e = a.PE; e; e = e->Psucc) out.push_back(e->STR_ELEM.s);
    return out;
}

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
