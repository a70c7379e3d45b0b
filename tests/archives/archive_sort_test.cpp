#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

#include "archives/element_list_fixture.h"
#include "archives/archive_sort.h"
#include "core/system_settings.h"
#include "platform/file_find.h"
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

// A sort rewrites the whole file: the file before it is the one safety copy it leaves (the older copies
// of an archive sorted at every start would each hold a whole archive), and never the copy held for the
// user's decision. The room for the new file is checked first: on a disk where it fits only once the
// older copies are gone, they go first; where it does not fit at all the user is told and nothing
// changes.
TEST_F(ArchiveSortTest, ASortLeavesOneSafetyCopyAndChecksTheRoomFirst) {
    std::vector<std::vector<std::string>> rows;
    for (int i = 40; i > 0; --i) rows.push_back({"Cliente" + std::to_string(100 + i), "", std::to_string(i)});
    const QString folder = QString::fromStdString(Base() + "Dati/Archivi/");
    auto used = [&] {
        long long bytes = 0;
        for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files)) bytes += f.size();
        return bytes;
    };
    // A small disk: what the archive folder's files leave of `capacity`.
    long long capacity = 0;
    platform::SetDiskSpaceHook([&](const std::string&) { return capacity - used(); });
    auto rotation = [&] {
        std::vector<std::string> copies;
        for (const char* ext : RecordSafetyCopyExtensions)
            if (Exists(std::string("Dati/Archivi/CLIENTI.") + ext)) copies.push_back(ext);
        return copies;
    };
    struct Case {
        const char* what;
        long long beyondTheNeed;  // free bytes, with the older copies there, beyond what the new file needs
        bool sorted;
    };
    const Case cases[] = {
        {"room enough", 10000, true}, {"room only without the older copies", -2000, true}, {"no room", -5000, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        capacity = 1LL << 40;
        for (const char* ext : RecordSafetyCopyExtensions) QFile::remove(folder + "CLIENTI." + ext);
        QFile::remove(folder + "CLIENTI.Srt");
        Load(rows);
        const std::string unsorted = ReadFile("Dati/Archivi/CLIENTI.A1R");
        for (const char* ext : {"Sr", "Sr1", "Sr2"}) WriteFile(std::string("Dati/Archivi/CLIENTI.") + ext, unsorted);
        // A copy the user keeps for a later decision: it holds a client the file lacks.
        std::string held;
        ASSERT_TRUE(EncodeArchiveRecord(A().TP_ARC, 99, RecordStatusLive, MakeRecord(A(), {"Tenuto", "", "7"}), held));
        WriteFile("Dati/Archivi/CLIENTI.Srt", held);
        ResetDamagedArchiveAnswers();
        // Three older copies of 1,320 bytes: without them 3,960 more bytes are free.
        capacity = used() + static_cast<long long>(unsorted.size()) + RewriteSpareBytes + c.beyondTheNeed;
        messages.Clear();
        messages.answers = {core::AnswerNo, core::AnswerYes};  // the reload after the sort offers it: kept aside
        SortArchive(A(), 3, 3, true);
        EXPECT_EQ(ReadFile("Dati/Archivi/CLIENTI.Srt"), held);
        if (c.sorted) {
            EXPECT_EQ(FieldColumn(A(), 3).front(), "1");
            EXPECT_EQ(rotation().size(), 1u);
            EXPECT_EQ(ReadFile("Dati/Archivi/CLIENTI." + rotation().front()), unsorted);
            EXPECT_FALSE(messages.Contains("Spazio su disco"));
        } else {
            EXPECT_TRUE(messages.Contains("Spazio su disco insufficiente per salvare l'archivio CLIENTI"));
            EXPECT_EQ(ReadFile("Dati/Archivi/CLIENTI.A1R"), unsorted);
            EXPECT_EQ(rotation(), (std::vector<std::string>{"Sr", "Sr1", "Sr2"}));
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

namespace {

// How the archive was sorted before: exchanges of neighbours from the back, pass after pass, each pass
// ending where the last one's last exchange was, equal keys never exchanged. Kept as the reference the
// sort must agree with place by place: the positions of the keys in their sorted order.
std::vector<size_t> NeighbourExchangeOrder(std::vector<std::string> keys, bool ascending) {
    std::vector<size_t> order(keys.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    if (keys.size() < 2) return order;
    size_t boundary = 0;
    for (;;) {
        size_t lastExchange = 0;
        for (size_t i = keys.size() - 1; i > boundary; --i) {
            const int c = keys[i].compare(keys[i - 1]);
            if (ascending ? c < 0 : c > 0) {
                std::swap(keys[i], keys[i - 1]);
                std::swap(order[i], order[i - 1]);
                lastExchange = i;
            }
        }
        if (lastExchange == 0) return order;
        boundary = lastExchange;
    }
}

class ArchiveSortOrderTest : public ArchiveSortTest {
protected:
    static constexpr int kTag = 6;  // the field that tells the rows apart
    void SetUp() override {
        ArchiveSortTest::SetUp();
        DefineFields(A(), {{"Cognome", 12}, {"Nome", 10}, {"Importo", 5, 1, 1}, {"Note", 200}, {"Altro", 200},
                           {"Riga", 6}});
    }
    // Loads the rows (each tagged with its place), sorts, and gives the places in the new order with
    // the places the reference order gives for the same keys.
    std::pair<std::vector<std::string>, std::vector<std::string>> SortRows(
        std::vector<std::vector<std::string>> rows, int first, int second, bool ascending) {
        for (size_t i = 0; i < rows.size(); ++i) {
            rows[i].resize(size_t(kTag));
            rows[i][size_t(kTag - 1)] = std::to_string(i);
        }
        Load(rows);
        std::vector<std::string> keys;
        for (PuntElem e = A().PE; e; e = e->Psucc) keys.push_back(MakeArchiveSortKey(A(), e->STR_ELEM.s, first, second));
        std::vector<std::string> expected;
        for (size_t place : NeighbourExchangeOrder(keys, ascending)) expected.push_back(std::to_string(place));
        SortArchive(A(), first, second, ascending);
        return {FieldColumn(A(), kTag), expected};
    }
};

}  // namespace

// The sort puts the elements exactly where the exchange of neighbours did: ties in their order in
// both directions, numbers by their padded text whatever they hold, keys that differ only past their
// 254th character, bytes above 127, prefixes, the alphanumeric-only rule.
TEST_F(ArchiveSortOrderTest, SameOrderAsTheExchangeOfNeighbours) {
    using Rows = std::vector<std::vector<std::string>>;
    const std::string a200(200, 'A');
    const std::string b53(53, 'B');
    struct Case {
        const char* name;
        Rows rows;
        int first, second;
        bool alphanumericOnly;
    };
    const Case cases[] = {
        {"names with ties and case", {{"Rossi"}, {"Bianchi"}, {"Rossi"}, {"anna"}, {"Bianchi"}, {"rossi"}, {"Anna"}},
         1, 1, false},
        {"numbers, blanks, signs, letters",
         {{"a", "", "5"}, {"b", "", ""}, {"c", "", "-3"}, {"d", "", "abc"}, {"e", "", " 40"}, {"f", "", "1.5"},
          {"g", "", "007"}, {"h", "", "5"}, {"i", "", "0"}},
         3, 3, false},
        {"surname and name, letters and digits only",
         {{"D'Amico", "Luca"}, {"DAmico", "Luca"}, {"Rossi", "Anna"}, {"Rossi", "anna"}, {"ROSSI", "Mario"},
          {"De Luca", "Zeno"}, {"Deluca", "Zeno"}},
         1, 2, true},
        {"text then number: case counts", {{"rossi", "", "2"}, {"Rossi", "", "10"}, {"Rossi", "", "2"},
                                           {"rossi", "", "1"}, {"Rossi", "", "10"}},
         1, 3, false},
        {"number then text", {{"b", "", "2"}, {"a", "", "2"}, {"a", "", "10"}, {"", "", ""}, {"b", "", "10"}}, 3, 1,
         false},
        {"prefixes and empty", {{"ABC"}, {"AB"}, {""}, {"A"}, {"AB"}, {"ABCD"}, {""}}, 1, 1, false},
        {"bytes above 127", {{"\xE0lfa"}, {"Zeta"}, {"\xC0ncora"}, {"\xFF"}, {"alfa"}, {"\xE8"}, {"Zeta"}}, 1, 1,
         false},
        {"keys cut at 254 characters",
         {{"", "", "", a200, b53 + "2"}, {"", "", "", a200, b53 + "1"}, {"", "", "", a200, b53.substr(1) + "A"},
          {"", "", "", a200, b53 + "0"}, {"", "", "", a200, b53}},
         4, 5, false},
    };
    for (const Case& c : cases) {
        for (bool ascending : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (ascending ? ", ascending" : ", descending"));
            core::SortAlphanumericOnly = c.alphanumericOnly;
            const auto [sorted, expected] = SortRows(c.rows, c.first, c.second, ascending);
            EXPECT_EQ(sorted, expected);
        }
    }
    core::SortAlphanumericOnly = false;
}

// Many ties in a few hundred rows, in both directions and on two fields either way round.
TEST_F(ArchiveSortOrderTest, SameOrderOnRowsFullOfTies) {
    const char* const names[] = {"A", "b", "B", "", "ab", "AB", "a b"};
    const char* const amounts[] = {"1", "01", "", "2", "-1", "x"};
    std::vector<std::vector<std::string>> rows;
    unsigned seed = 7;
    for (int i = 0; i < 300; ++i) {
        seed = seed * 1103515245u + 12345u;
        rows.push_back({names[(seed >> 8) % std::size(names)], "", amounts[(seed >> 16) % std::size(amounts)]});
    }
    for (auto [first, second] : {std::pair{1, 3}, {3, 1}, {1, 1}}) {
        for (bool ascending : {true, false}) {
            SCOPED_TRACE(std::to_string(first) + "," + std::to_string(second) + (ascending ? " ascending" : " descending"));
            const auto [sorted, expected] = SortRows(rows, first, second, ascending);
            EXPECT_EQ(sorted, expected);
        }
    }
}

// The comparisons grow as n log n with the elements: four times the elements, about five times the
// comparisons (sixteen times, pass after pass, with the exchange of neighbours).
TEST_F(ArchiveSortOrderTest, ComparisonsGrowAsNLogN) {
    auto comparisons = [&](int n) {
        std::vector<std::vector<std::string>> rows;
        for (int i = n; i > 0; --i) rows.push_back({"C" + std::to_string(i % 97), "", std::to_string(i)});
        Load(rows);
        SortArchive(A(), 1, 3, true);
        const std::vector<std::string> names = FieldColumn(A(), 1);
        EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
        return double(ArchiveSortComparisons);
    };
    const double small = comparisons(500), large = comparisons(2000);
    EXPECT_LT(large, 2 * 2000 * std::log2(2000.0));
    EXPECT_LT(large / small, 6.0) << small << " then " << large;
}
