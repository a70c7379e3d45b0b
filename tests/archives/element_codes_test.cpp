#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "archives/element_list_fixture.h"
#include "archives/code_checks.h"
#include "archives/element_codes.h"
#include "archives/element_editor.h"
#include "archives/element_index.h"
#include "archives/archive_sort.h"
#include "archives/field_values.h"
#include "core/company_data.h"
#include "core/system_settings.h"
#include "core/text_lists.h"
#include "support/test_support.h"

using namespace archives;
using testing_support::AddElement;
using testing_support::DefineFields;
using testing_support::MakeRecord;

class ElementCodesTest : public testing_support::BaseFolderTest {
protected:
    void SetUp() override {
        BaseFolderTest::SetUp();
        ResetArchiveGlobals();
        core::MultiWorkstationEnabled = false;
        AllocateArchive(ClientsArchive, AClienti7, "CLIENTI");
        DefineFields(A(), {{"Ragione Sociale", 20}, {"CODICE", 10}, {"Partita IVA", 13}, {"Barcode", 13}});
    }
    void TearDown() override {
        ResetArchiveGlobals();
        core::MultiWorkstationEnabled = false;
        BaseFolderTest::TearDown();
    }
    RecArchivio& A() { return *ClientsArchive; }
};

TEST_F(ElementCodesTest, AllocateElementCode) {
    for (int code : {1, 2, 4}) AddElement(A(), code, MakeRecord(A(), {}));
    // The counter at its end: the smallest free code.
    A().MAX_NUMCOD_EL = 99999999;
    EXPECT_EQ(AllocateElementCode(A()), 3);
    EXPECT_EQ(A().MAX_NUMCOD_EL, 99999999);
    // Single workstation, counter far above the element count: free code too.
    A().MAX_NUMCOD_EL = 99000000;
    A().NUM_EL_ARCH = 10;
    EXPECT_EQ(AllocateElementCode(A()), 3);
    A().NUM_EL_ARCH = 30000000;
    EXPECT_EQ(AllocateElementCode(A()), 99000001);
    EXPECT_EQ(A().NUM_EL_ARCH, 30000001);
    // Unknown counter: recomputed from the list.
    A().MAX_NUMCOD_EL = 0;
    EXPECT_EQ(AllocateElementCode(A()), 5);
    EXPECT_EQ(A().NUM_EL_ARCH, 4);
    // Multi-workstation: the sparse rule does not apply.
    core::MultiWorkstationEnabled = true;
    A().MAX_NUMCOD_EL = 99000000;
    A().NUM_EL_ARCH = 10;
    EXPECT_EQ(AllocateElementCode(A()), 99000001);
}

TEST_F(ElementCodesTest, RepairDuplicateCodesOnFileAndInTheErrorList) {
    testing_support::WriteAndLoadArchive(A(), {MakeRecord(A(), {"Alfa"}), MakeRecord(A(), {"Beta"}),
                                               MakeRecord(A(), {"Gamma"}), MakeRecord(A(), {"Delta"})});
    // Alfa, Gamma and Delta share code 1.
    PuntElem alfa = A().PE, beta = alfa->Psucc, gamma = beta->Psucc, delta = gamma->Psucc;
    ASSERT_TRUE(OpenArchiveRecordFile(A(), true, false));
    for (PuntElem e : {gamma, delta}) {
        e->CodiceInt = 1;
        ASSERT_TRUE(UpdateArchiveRecord(A(), e->NUM_REC, e->STR_ELEM.s, 1, false));
    }
    ASSERT_TRUE(CloseArchiveRecordFile(A()));
    A().MAX_NUMCOD_EL = 4;
    RecArchivio* empty = nullptr;
    AllocateArchive(empty, AClienti7, "VUOTO");
    EXPECT_FALSE(RepairDuplicateElementCodes(*empty));
    ReleaseArchive(empty);

    EXPECT_TRUE(RepairDuplicateElementCodes(A()));
    EXPECT_EQ(gamma->CodiceInt, 5);
    EXPECT_EQ(delta->CodiceInt, 6);
    const std::string list = ReadFile("Altri/Tmp/ErrArch.txt");
    EXPECT_EQ(list.find("***** Errori su archivio Clienti rilevati il "), 0u) << list;
    EXPECT_NE(list.find("Alfa  =  Gamma (modificato)\r\n"), std::string::npos) << list;
    EXPECT_NE(list.find("Alfa  =  Delta (modificato)\r\n"), std::string::npos) << list;
    // On file too, and nothing left to repair.
    ASSERT_TRUE(LoadArchive(A(), "CLIENTI", false, true));
    std::vector<int> codes;
    for (PuntElem e = A().PE; e; e = e->Psucc) codes.push_back(e->CodiceInt);
    EXPECT_EQ(codes, (std::vector<int>{1, 2, 5, 6}));
    EXPECT_FALSE(RepairDuplicateElementCodes(A()));
}

TEST_F(ElementCodesTest, RepairKeepsTheListOrderAndGivesCodesNobodyHolds) {
    testing_support::WriteAndLoadArchive(A(), {MakeRecord(A(), {"Alfa"}), MakeRecord(A(), {"Beta"}),
                                               MakeRecord(A(), {"Gamma"}), MakeRecord(A(), {"Delta"}),
                                               MakeRecord(A(), {"Epsilon"})});
    // Two codes held twice, their pairs crossed (Alfa and Delta 1, Beta and Gamma 2), and a counter behind
    // the list: the next code it would give, 3, is Epsilon's.
    std::vector<PuntElem> e;
    for (PuntElem p = A().PE; p; p = p->Psucc) e.push_back(p);
    ASSERT_EQ(e.size(), 5u);
    ASSERT_TRUE(OpenArchiveRecordFile(A(), true, false));
    const int codes[] = {1, 2, 2, 1, 3};
    for (size_t i = 0; i < e.size(); ++i) {
        e[i]->CodiceInt = codes[i];
        ASSERT_TRUE(UpdateArchiveRecord(A(), e[i]->NUM_REC, e[i]->STR_ELEM.s, codes[i], false));
    }
    ASSERT_TRUE(CloseArchiveRecordFile(A()));
    A().MAX_NUMCOD_EL = 2;

    EXPECT_TRUE(RepairDuplicateElementCodes(A()));
    // The first holder keeps its code; the pairs are repaired in the order of their first holders.
    std::vector<int> repaired;
    for (PuntElem p : e) repaired.push_back(p->CodiceInt);
    EXPECT_EQ(repaired, (std::vector<int>{1, 2, 5, 4, 3}));
    const std::string list = ReadFile("Altri/Tmp/ErrArch.txt");
    const size_t alfa = list.find("Alfa  =  Delta (modificato)\r\n"), beta = list.find("Beta  =  Gamma (modificato)\r\n");
    ASSERT_NE(alfa, std::string::npos) << list;
    ASSERT_NE(beta, std::string::npos) << list;
    EXPECT_LT(alfa, beta) << list;
    EXPECT_EQ(list.find("Epsilon"), std::string::npos) << list;
    // On file as in memory.
    ASSERT_TRUE(LoadArchive(A(), "CLIENTI", false, true));
    std::vector<int> onFile;
    for (PuntElem p = A().PE; p; p = p->Psucc) onFile.push_back(p->CodiceInt);
    EXPECT_EQ(onFile, repaired);
    EXPECT_FALSE(RepairDuplicateElementCodes(A()));
}

TEST_F(ElementCodesTest, AutomaticCodeAndBarcode) {
    EXPECT_EQ(ComputeNextAutomaticCode(A(), 6), 0);  // no code field chosen
    A().DAT.NUMC_CODICE_AUT = 2;
    EXPECT_EQ(ComputeNextAutomaticCode(A(), 6), 1);  // empty archive
    for (const char* code : {"12", "7A", " 99", "123456789", "40"}) AddElement(A(), 1, MakeRecord(A(), {"", code}));
    // " 99" starts with a blank (no leading digits); "123456789" has more digits than allowed.
    EXPECT_EQ(ComputeNextAutomaticCode(A(), 6), 41);
    // The values are kept until an element is saved again.
    StoreElementRecordText(A().PE, MakeRecord(A(), {"", "500"}));
    EXPECT_EQ(ComputeNextAutomaticCode(A(), 6), 41);
    A().PE->NumCodAuto = -1;
    EXPECT_EQ(ComputeNextAutomaticCode(A(), 6), 501);

    double last = 21000000;
    EXPECT_FALSE(ComputeNextBarcode(A(), last));  // automatic barcodes off
    A().DAT.InsCodBarAutoOk = true;
    A().DAT.NumCCodBarAuto = 4;
    EXPECT_TRUE(ComputeNextBarcode(A(), last));
    EXPECT_TRUE(IsValidEanNumber(last));
    EXPECT_LT(last, 21000010);
    for (double outside : {9999999.0, 99999999.0, 123456789.0}) {
        double value = outside;
        EXPECT_FALSE(ComputeNextBarcode(A(), value)) << outside;
    }
    last = 8001234567890;
    EXPECT_TRUE(ComputeNextBarcode(A(), last));
    EXPECT_EQ(last, 8001234567897);
}

TEST_F(ElementCodesTest, DuplicateControlValue) {
    AddElement(A(), 1, MakeRecord(A(), {"Rossi", "", " 12345670017"}));
    EXPECT_FALSE(IsDuplicateControlValue(A(), "12345670017"));  // no control field
    A().DAT.CAMPO_EL_CONTR = 3;
    EXPECT_TRUE(IsDuplicateControlValue(A(), " 12345670017 "));
    EXPECT_FALSE(IsDuplicateControlValue(A(), "01234567897"));
    EXPECT_FALSE(IsDuplicateControlValue(A(), "  "));
    A().DAT.CAMPO_EL_CONTR = 1;
    EXPECT_TRUE(IsDuplicateControlValue(A(), "rossi"));
}

TEST_F(ElementCodesTest, PhotoPathNotesAndLockNames) {
    A().NUMARCH = 7;
    PuntElem e = AddElement(A(), 1234, MakeRecord(A(), {}));
    std::string path;
    GetElementPhotoPath(A(), e, path);
    EXPECT_EQ(path, core::BuildPath(core::ArchivesFolder, "Dati/d4/F007_000001234.jpg"));
    GetElementPhotoPath(A(), nullptr, path);
    EXPECT_EQ(path, core::BuildPath(core::ArchivesFolder, "Null.jpg"));
    e->CodiceInt = -3;  // a damaged code names no photo
    GetElementPhotoPath(A(), e, path);
    EXPECT_EQ(path, core::BuildPath(core::ArchivesFolder, "Null.jpg"));

    struct Case {
        char letter;
        const char* notes;
        bool marked;
    } cases[] = {{'F', "pagamento #f anticipato", true}, {'F', "#D solo bolle", false},
                 {'A', "avviso #t ovunque", true},      {'O', "", false}};
    for (const Case& c : cases) EXPECT_EQ(HasNoteMarker(c.letter, c.notes), c.marked) << c.notes;

    EXPECT_EQ(GetArchiveKindColour(APersonale78, false), 0xFBFBFB);
    EXPECT_EQ(GetArchiveKindColour(AArticoli78, false), 0xEFEFEF);
    EXPECT_EQ(GetArchiveKindColour(AClienti7, false), core::ClientGridColor);
    EXPECT_EQ(GetArchiveKindColour(AFornitori7, true), core::ShadeColor(core::SupplierGridColor, 60));

    std::string name;
    MakeElementLockName("RecArc", AClienti7, 42, name);
    EXPECT_EQ(name, "RecArc142");
    MakeElementLockName("RecArc", AArticoli78, 7, name);
    EXPECT_EQ(name, "RecArc37");
    MakeElementLockName("LisPer", AFornitori7, 1, name);
    EXPECT_EQ(name, "LisPer21");
    MakeElementLockName("RecArc", APersonale78, 9, name);
    EXPECT_EQ(name, "RecArc49");
}

// A field value that names the element's folder of archived files must never lead outside it.
TEST_F(ElementCodesTest, ArchivedFilesFolderNameStaysInsideItsFolder) {
    const int n = MapPredefinedField(A(), 8);
    ASSERT_GE(n, 1);
    const std::string root = core::BuildPath(core::ArchivesFolder, "File_Archiviati/Clienti");
    struct Case {
        const char* value;
        int code;
        const char* folder;
    } cases[] = {{"Rossi Srl", 5, "Rossi Srl"},       {"../../../etc", 5, "etc"},
                 {"Rossi/Bianchi", 5, "RossiBianchi"}, {"..", 12, "000012"},
                 {"  ", 0, "Def"},                     {"/", -4, "Def"}};
    for (const Case& c : cases) {
        FieldValues values(size_t(A().Arita) + 1);
        values[size_t(n)] = c.value;
        std::string folder = GetElementFolderPath(A(), values, c.code);
        while (!folder.empty() && folder.back() == '/') folder.pop_back();
        EXPECT_EQ(folder, root + "/" + c.folder) << c.value;
        EXPECT_TRUE(IsFolderInsideArchives(folder)) << c.value;
    }
}

// The look-up by internal code answers what a walk of the list answers (the first element of a code in
// list order, none for a code nobody holds), on a list long enough to be sorted by its codes' digits, in
// no order of its codes, with codes shared and codes below zero. Every load numbers the list as it reads
// it, whatever changed on file (nothing, a record added, deleted or given another code elsewhere): no
// look-up after a reload walks the list; a sort does, once, at the next look-up.
TEST_F(ElementCodesTest, TheLookupByCodeAgreesWithAWalkAndOutlivesAReload) {
    testing_support::WriteAndLoadArchive(A(), {});
    const int count = 20000;
    ASSERT_TRUE(OpenArchiveRecordFile(A(), true, false));
    for (int i = 0; i < count; ++i) {
        // A permutation of 1..count spread over both halves of the codes' digits, a few shared.
        int code = 1 + int((uint64_t(i) * 7919u) % uint64_t(count)) * 9;
        if (i % 997 == 5) code = 1 + int((uint64_t(i - 5) * 7919u) % uint64_t(count)) * 9;
        ASSERT_GE(AppendArchiveRecord(A(), MakeRecord(A(), {"Cliente " + std::to_string(i)}), code, false), 0);
    }
    ASSERT_TRUE(CloseArchiveRecordFile(A()));
    ASSERT_TRUE(LoadArchive(A(), A().NOME_ARCH7, false, true));
    ASSERT_EQ(CountElements(A().PE), count);
    const auto agreesWithAWalk = [&](const char* step) {
        std::map<int, PuntElem> first;
        for (PuntElem e = A().PE; e; e = e->Psucc) first.try_emplace(e->CodiceInt, e);
        int wrong = 0;
        for (const auto& [code, element] : first) wrong += FindElementByCode(A(), code) != element;
        for (int code : {-70001, -4, 0, 2, 10, count * 9 + 2, 1 << 20})
            wrong += FindElementByCode(A(), code) != (first.count(code) ? first[code] : nullptr);
        EXPECT_EQ(wrong, 0) << step;
    };
    const long long builds = ElementIndexBuilds;
    agreesWithAWalk("loaded");
    EXPECT_EQ(ElementIndexBuilds, builds) << "the first look-up after a load walked the list";
    const auto onFile = [&](const std::function<void()>& change) {
        ASSERT_TRUE(OpenArchiveRecordFile(A(), true, false));
        change();
        ASSERT_TRUE(CloseArchiveRecordFile(A()));
        ASSERT_TRUE(LoadArchive(A(), A().NOME_ARCH7, false, true));
    };
    onFile([] {});
    agreesWithAWalk("loaded again, nothing changed");
    int added = 900001;
    onFile([&] { ASSERT_GE(AppendArchiveRecord(A(), MakeRecord(A(), {"Nuovo"}), added, false), 0); });
    ASSERT_NE(FindElementByCode(A(), 900001), nullptr);
    agreesWithAWalk("a record added elsewhere");
    EXPECT_EQ(ElementIndexBuilds, builds) << "a reload numbered the list again";
    // The first holder of a code held twice deleted here: the second is found by it.
    const int shared = 1;  // records 0 and 5
    PuntElem holder = FindElementByCode(A(), shared);
    ASSERT_NE(holder, nullptr);
    ASSERT_TRUE(DeleteEditedElement(A(), holder, "Cancella", false));
    ASSERT_NE(FindElementByCode(A(), shared), nullptr);
    agreesWithAWalk("the first of a code held twice deleted here");
    // The last element deleted here, and one of its code added elsewhere: its place in the list.
    PuntElem gone = FindLastElement(A().PE);
    const int goneCode = gone->CodiceInt;
    ASSERT_TRUE(DeleteEditedElement(A(), gone, "Cancella", false));
    agreesWithAWalk("an element deleted here");
    int again = goneCode;
    onFile([&] { ASSERT_GE(AppendArchiveRecord(A(), MakeRecord(A(), {"Stesso codice"}), again, false), 0); });
    ASSERT_NE(FindElementByCode(A(), goneCode), nullptr);
    agreesWithAWalk("deleted here, its code added elsewhere");
    const int deleted = 1 + int((uint64_t(400) * 7919u) % uint64_t(count)) * 9;
    onFile([&] { ASSERT_TRUE(DeleteArchiveRecord(A(), 400)); });
    EXPECT_EQ(FindElementByCode(A(), deleted), nullptr);
    agreesWithAWalk("a record deleted elsewhere");
    onFile([&] { ASSERT_TRUE(UpdateArchiveRecord(A(), 9000, MakeRecord(A(), {"Ricodificato"}), 123457, false)); });
    ASSERT_NE(FindElementByCode(A(), 123457), nullptr);
    agreesWithAWalk("a record given another code elsewhere");
    EXPECT_EQ(ElementIndexBuilds, builds) << "a look-up after a reload numbered the list again";
    // Codes below zero (as damage may leave them), told to the index, then sorted with the others.
    for (PuntElem e : {A().PE->Psucc, FindLastElement(A().PE)}) {
        const int code = e == A().PE->Psucc ? -3 : -70000;
        NoteElementCodeChanging(A(), e, code);
        e->CodiceInt = code;
    }
    agreesWithAWalk("codes below zero");
    EXPECT_EQ(ElementIndexBuilds, builds);
    ASSERT_TRUE(SortArchiveElements(A(), 1, 1, false));
    agreesWithAWalk("sorted by name");
    EXPECT_EQ(ElementIndexBuilds, builds + 1);
}
