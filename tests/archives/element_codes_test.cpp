#include <gtest/gtest.h>

#include "archives/element_list_fixture.h"
#include "archives/code_checks.h"
#include "archives/element_codes.h"
#include "archives/element_editor.h"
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
