// "Utilità > Controllo Archivi" only looks where it finds nothing wrong: on a fresh installation with an
// invoice of this year, the check goes through the parameters of every document type (most never used, so
// without a parameters file) and writes none of them, nor any other file of the data folders, the first
// time in the program's life or after.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "admin/ui/tform_cntarc.h"
#include "core/folders.h"
#include "core/paths.h"
#include "documents/current_document.h"
#include "documents/document_records.h"
#include "documents/document_store.h"
#include "documents/type_parameters.h"
#include "platform/file_find.h"
#include "platform/file_result.h"
#include "program_fixture.h"

namespace {

class IntegrityCheckWritesTest : public testing_support::ProgramTest {
protected:
    std::string ProgramBase() const override { return Base() + "nuova/"; }
    void TearDown() override {
        platform::SetFileFaultHook({});
        admin::SetCntArcTestDriver(nullptr);
        ProgramTest::TearDown();
    }
    // What the check changed in the base folder (files written, renamed or removed), by path; the temporary
    // folder, where the check keeps its list of errors, left out.
    std::map<std::string, int> CheckFromTheMenu(testing_support::ModalScript& script) {
        std::map<std::string, int> changed;
        platform::SetFileFaultHook([&changed](const platform::FileFaultPoint& p) {
            const bool changes = p.step == platform::FileStep::Write || p.step == platform::FileStep::Rename ||
                                 p.step == platform::FileStep::Remove || p.step == platform::FileStep::Truncate;
            if (changes && p.path.rfind(core::TempFolder, 0) != 0) ++changed[p.path];
            return platform::FileFault::None;
        });
        admin::SetCntArcTestDriver([](admin::TFormCntArc& w) {
            w.BitBtnControlla->click();
            return w.result();
        });
        script.Start();  // answers the warning before the check and closes the message at its end
        window->FindMenuAction("&Utilit\xE0 > Controllo Archivi")->trigger();
        platform::SetFileFaultHook({});
        return changed;
    }
};

TEST_F(IntegrityCheckWritesTest, ACheckThatFindsNothingWritesNoParametersOrDataFile) {
    using namespace documents;
    CurrentDocumentType = 1;
    CurrentDocumentYear = StartYear;
    SetCurrentSeries(0);
    LoadCurrentDocParams();
    platform::MakeFolder(core::GetFolderOfPath(DocArchivePath("KEY", false)));
    CurrentDocumentNumber = 1;
    InitDocumentKeyRecord();
    ResetDocumentHeader();
    FreeDocumentLines();
    CurrentDocumentHeader.REC.DestFattNom1 = "Cliente 1";
    Rec_DettFatt2v line;
    line.DSCR = "Riga";
    AppendNewDocumentLine(line);
    ASSERT_TRUE(SaveDocument(true));
    // A type never used has no parameters file: the check reads its defaults without making one.
    const std::string ordersParams = GetDocParamsPath(3);
    ASSERT_FALSE(platform::FileExists(platform::FindPathCaseInsensitive(ordersParams))) << ordersParams;

    for (const char* when : {"first check", "second check"}) {
        testing_support::ModalScript script;
        const std::map<std::string, int> changed = CheckFromTheMenu(script);
        std::string named;
        for (const auto& [path, count] : changed) named += "\n  " + path;
        EXPECT_TRUE(changed.empty()) << when << " wrote:" << named;
        EXPECT_TRUE(script.SawMessage("non \xE8 stata trovata nessuna anomalia")) << when;
    }
    EXPECT_FALSE(platform::FileExists(platform::FindPathCaseInsensitive(ordersParams)));
    // The current type's parameters are back as they were before the check.
    EXPECT_EQ(CurrentDocumentType, 1);
    EXPECT_EQ(CurrentDocParamsPath, GetDocParamsPath(1));
}

}  // namespace
