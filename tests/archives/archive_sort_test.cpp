#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include "archives/element_list_fixture.h"
#include "archives/archive_sort.h"
#include "core/system_settings.h"
#include "support/test_support.h"

using namespace archives;
using testing_support::DefineFields;
using testing_support::FieldColumn;
using testing_support::MakeRecord;

class ArchiveSortTest : public testing_support::BaseFolderTest {
protected:
    void SetUp() override {
        BaseFolderTest::SetUp();
        ResetArchiveGlobals();
        AllocateArchive(ClientsArchive, AClienti7, "CLIENTI");
        DefineFields(A(), {{"Cognome", 12}, {"Nome", 10}, {"Importo", 5, 1, 1}});
    }
    void TearDown() override {
        ResetArchiveGlobals();
        BaseFolderTest::TearDown();
    }
    RecArchivio& A() { return *ClientsArchive; }
    void Load(const std::vector<std::vector<std::string>>& rows) {
        std::vector<std::string> records;
        for (const auto& r : rows) records.push_back(MakeRecord(A(), r));
        testing_support::WriteAndLoadArchive(A(), records);
    }
    bool SafetyCopyExists() const {
        for (const char* ext : {"Sr", "Sr1", "Sr2", "Sr3", "Sr4", "Sr5", "Sr6", "Sr7", "Sr8"})
            if (Exists(std::string("Dati/Archivi/CLIENTI.") + ext)) return true;
        return false;
    }
};

TEST_F(ArchiveSortTest, NumericFieldSortsByValueAndTheFileFollows) {
    Load({{"C", "", "100"}, {"A", "", "5"}, {"B", "", "40"}});
    EXPECT_EQ(MakeArchiveSortKey(A(), A().PE->STR_ELEM.s, 3, 3), "00100");
    SortArchive(A(), 3, 3, true);
    EXPECT_EQ(FieldColumn(A(), 3), (std::vector<std::string>{"5", "40", "100"}));
    EXPECT_TRUE(messages.Contains("Ordino Archivio Clienti"));
    EXPECT_FALSE(messages.waitShown);
    // The file was rewritten in the new order: a fresh load sees it, with codes travelling along.
    ASSERT_TRUE(LoadArchive(A(), "CLIENTI", false, true));
    EXPECT_EQ(FieldColumn(A(), 1), (std::vector<std::string>{"A", "B", "C"}));
    std::vector<int> codes;
    for (PuntElem e = A().PE; e; e = e->Psucc) codes.push_back(e->CodiceInt);
    EXPECT_EQ(codes, (std::vector<int>{2, 3, 1}));
    SortArchive(A(), 3, 3, false);
    EXPECT_EQ(FieldColumn(A(), 3), (std::vector<std::string>{"100", "40", "5"}));
}

TEST_F(ArchiveSortTest, TwoTextFieldsSurnameThenName) {
    core::SortAlphanumericOnly = true;
    Load({{"Rossi", "Mario"}, {"rossi", "Anna"}, {"D'Amico", "Luca"}, {"Bianchi", "Zeno"}});
    SortArchive(A(), 1, 2, true);
    EXPECT_EQ(FieldColumn(A(), 2), (std::vector<std::string>{"Zeno", "Luca", "Anna", "Mario"}));
}

TEST_F(ArchiveSortTest, SortedArchiveIsNotRewrittenAndBadFieldsDoNothing) {
    Load({{"A", "", "1"}, {"B", "", "2"}, {"C", "", "3"}});
    const std::string before = ReadFile("Dati/Archivi/CLIENTI.A1R");
    SortArchive(A(), 1, 1, true);
    EXPECT_FALSE(SafetyCopyExists());
    EXPECT_EQ(ReadFile("Dati/Archivi/CLIENTI.A1R"), before);
    for (auto [first, second] : {std::pair{0, 1}, {1, 4}, {-1, -1}}) {
        SortArchive(A(), first, second, false);
        EXPECT_EQ(FieldColumn(A(), 1), (std::vector<std::string>{"A", "B", "C"}));
    }
    EXPECT_FALSE(SafetyCopyExists());
}

TEST_F(ArchiveSortTest, AnArchiveAlreadyInOrderIsLeftAsItIs) {
    // The order is judged on the sort's own keys (numbers by value, equal keys in place, either
    // direction): an archive already in that order is neither rewritten nor waited on; one element
    // out of place, even the last, makes the whole sort run.
    using Rows = std::vector<std::vector<std::string>>;
    struct Case {
        const char* name;
        Rows rows;
        int first, second;
        bool ascending;
        std::vector<std::string> column1;  // after the sort; empty: the archive is left as it is
    };
    const Case cases[] = {
        {"equal keys, ascending", {{"A", "", "1"}, {"A", "", "2"}, {"B", "", "3"}}, 1, 1, true, {}},
        {"numbers by value, not as text", {{"x", "", "5"}, {"y", "", "40"}, {"z", "", "100"}}, 3, 3, true, {}},
        {"descending with equal keys", {{"C"}, {"B"}, {"B"}, {"A"}}, 1, 1, false, {}},
        {"surname then name", {{"Rossi", "Anna"}, {"Rossi", "Mario"}}, 1, 2, true, {}},
        {"the last one out of place", {{"A"}, {"B"}, {"C"}, {"B"}}, 1, 1, true, {"A", "B", "B", "C"}},
        {"the name decides", {{"Rossi", "Mario"}, {"Rossi", "Anna"}}, 1, 2, true, {"Rossi", "Rossi"}},
        {"ascending asked, descending found", {{"B"}, {"A"}}, 1, 1, true, {"A", "B"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* ext : {"Sr", "Sr1", "Sr2", "Sr3", "Sr4", "Sr5", "Sr6", "Sr7", "Sr8"})
            QFile::remove(QString::fromStdString(Base() + "Dati/Archivi/CLIENTI." + ext));
        Load(c.rows);
        messages.Clear();
        const std::string before = ReadFile("Dati/Archivi/CLIENTI.A1R");
        SortArchive(A(), c.first, c.second, c.ascending);
        const bool sorted = !c.column1.empty();
        EXPECT_EQ(SafetyCopyExists(), sorted);
        EXPECT_EQ(ReadFile("Dati/Archivi/CLIENTI.A1R") == before, !sorted);
        EXPECT_EQ(messages.Contains("Ordino Archivio Clienti"), sorted);
        if (sorted) {
            EXPECT_EQ(FieldColumn(A(), 1), c.column1);
        }
    }
}

TEST_F(ArchiveSortTest, DescendingKeepsEqualKeysInTheirOrder) {
    Load({{"X", "1"}, {"Y", "2"}, {"X", "3"}, {"Z", "4"}, {"Y", "5"}});
    SortArchive(A(), 1, 1, false);
    EXPECT_EQ(FieldColumn(A(), 2), (std::vector<std::string>{"4", "2", "5", "1", "3"}));
}

TEST_F(ArchiveSortTest, SortAtStartFollowsTheArchiveOptions) {
    Load({{"B"}, {"A"}});
    A().DAT.TP_ORDINA_AUTO = 0;
    SortArchiveAtStart(A());
    EXPECT_EQ(FieldColumn(A(), 1), (std::vector<std::string>{"B", "A"}));
    // The reload inside the sort reads the options again: set them on file's behalf afterwards.
    A().DAT.TP_ORDINA_AUTO = 1;
    A().DAT.N1CAMPO_ORDINA = 1;
    A().DAT.N2CAMPO_ORDINA = 1;
    A().DAT.ORDINA_CRESCENTE_OK = true;
    SortArchiveAtStart(A());
    EXPECT_EQ(FieldColumn(A(), 1), (std::vector<std::string>{"A", "B"}));
    EXPECT_FALSE(A().DAT.ArchModifOk);
}
