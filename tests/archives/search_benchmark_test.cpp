// How long a criterion search takes over a large clients archive (100,000 elements). The processor time
// is printed for the record; the bound only catches a search that became pathologically slow, and being
// on processor time, not on the clock, it holds on a busy machine.
#include <gtest/gtest.h>

#include <iostream>

#include "archives/archive_load.h"
#include "archives/archive_model.h"
#include "archives/element_list_fixture.h"
#include "archives/search.h"
#include "support/cpu_clock.h"
#include "support/test_support.h"

using namespace archives;
using testing_support::FieldSpec;

namespace {

class SearchBenchmarkTest : public testing_support::BaseFolderTest {
protected:
    void TearDown() override {
        // The elements were made with new in the test body; they are freed here, before the base
        // folder's own teardown.
        FreeArchiveElements(archive);
        BaseFolderTest::TearDown();
    }
    RecArchivio archive;
};

}  // namespace

TEST_F(SearchBenchmarkTest, CriterionSearchOverOneHundredThousandClients) {
    archive.TipoArc7 = AClienti7;
    testing_support::DefineFields(archive, {FieldSpec("CODICE", 6), FieldSpec("Ragione Sociale", 30),
                                            FieldSpec("Citta", 20), FieldSpec("Prov", 2), FieldSpec("Fido", 10, 1)});
    // Both active-field counts take all five fields, and the two loops below map each field number
    // to itself in both directions, so a row's position is the field's number.
    archive.AritaAtt2_0Ana1Ric = {archive.Arita, archive.Arita};
    for (int i = 1; i <= archive.Arita; ++i) archive.DatiCampi[i].CorrDaNumAAtt12_0Ana1Ric = {i, i};
    for (int i = 1; i <= archive.Arita; ++i) archive.DatiCampi[i].CorrDaAttANum21_0Ana1Ric = {i, i};
    const char* const cities[] = {"MILANO", "ROMA", "TORINO", "NAPOLI", "BARI"};
    const char* const provinces[] = {"MI", "RM", "TO", "NA", "BA"};
    const int count = 100000;
    // Elements are chained in code order: each new one points back to the last, the last points
    // forward to it, and the first becomes the archive's head.
    PuntElem last = nullptr;
    for (int i = 1; i <= count; ++i) {
        auto* e = new ELEM;
        e->CodiceInt = i;
        e->NUM_REC = i;
        // Every tenth code gets a name starting with "ROSSI ", so 100,000 elements hold 10,000 of
        // them, the count the first case expects; city and province cycle together by code modulo
        // 5.
        e->STR_ELEM.s = testing_support::MakeRecord(
            archive, {std::to_string(i), (i % 10 == 0 ? "ROSSI " : "BIANCHI ") + std::to_string(i), cities[i % 5],
                      provinces[i % 5], std::to_string(i % 1000)});
        e->Pprec = last;
        if (last) last->Psucc = e;
        else archive.PE = e;
        last = e;
    }
    SearchOptions options;
    struct Case {
        const char* what;
        SearchCriterion row;
        int hits;
    } cases[] = {
        {"che iniziano con ROSSI", {2, 0, "ROSSI"}, count / 10},
        {"che contengono 999 in tutti i campi", {0, 1, "999"}, -1},
        {"Fido maggiore di 500", {5, 4, "500"}, -1},
    };
    for (const Case& c : cases) {
        // Only this thread's processor time is measured, so waiting on a busy machine does not
        // count.
        const double start = testing_support::ThreadCpuSeconds();
        const int hits = RunSearchRows(archive, {c.row}, true, options);
        const double ms = (testing_support::ThreadCpuSeconds() - start) * 1000.0;
        std::cout << "[ search ] " << c.what << ": " << hits << " su " << count << " in " << ms << " ms\n";
        RecordProperty(c.what, std::to_string(ms));
        // A case with -1 hits has no exact count checked, only that something was found.
        if (c.hits >= 0) {
            EXPECT_EQ(hits, c.hits) << c.what;
        }
        EXPECT_GT(hits, 0) << c.what;
        // kHangCpuSeconds is in seconds; it is turned into milliseconds to compare with ms.
        EXPECT_LT(ms, 1000.0 * testing_support::kHangCpuSeconds) << c.what;
    }
}
