// The search engine: conditions as tables of cases, chaining, duplicates, history, saved
// configurations, recent values and the search groups.
#include <gtest/gtest.h>

#include "archives/archive_load.h"
#include "archives/archive_model.h"
#include "archives/search.h"
#include "archives/search_groups.h"
#include "core/folders.h"
#include "core/paths.h"
#include "core/text_lists.h"
#include "support/test_support.h"

using namespace archives;

namespace {

struct FieldSpec {
    std::string name;
    int length;
    int type;  // 0 text, 1 number, 2 date
};

// An archive in memory with the given fields (all active for the search, in order) and records.
void BuildArchive(RecArchivio& a, Tarchivio kind, const std::vector<FieldSpec>& fields,
                  const std::vector<std::vector<std::string>>& records) {
    a.TipoArc7 = kind;
    a.Arita = static_cast<int>(fields.size());
    a.AritaAtt2_0Ana1Ric = {a.Arita, a.Arita};
    int start = 1;
    for (int i = 1; i <= a.Arita; ++i) {
        INF_CAMPI& f = a.DatiCampi[i];
        f.NomeCampo = fields[i - 1].name;
        f.LunghCampo = fields[i - 1].length;
        f.NUMOK = fields[i - 1].type;
        f.InizioCampo = start;
        start += f.LunghCampo;
        f.CorrDaNumAAtt12_0Ana1Ric = {i, i};
        a.DatiCampi[i].CorrDaAttANum21_0Ana1Ric = {i, i};
    }
    PuntElem last = nullptr;
    int code = 0;
    for (const auto& values : records) {
        auto* e = new ELEM;
        e->CodiceInt = ++code;
        for (int i = 1; i <= a.Arita; ++i) {
            e->STR_ELEM.s += core::FitWidthLeft(i - 1 < int(values.size()) ? values[i - 1] : "", a.DatiCampi[i].LunghCampo);
        }
        e->Pprec = last;
        if (last) last->Psucc = e;
        else a.PE = e;
        last = e;
    }
}

std::vector<std::string> Hits(const RecArchivio& a, int field = 1) {
    std::vector<std::string> names;
    for (PuntElem e = a.PE; e; e = e->Psucc) {
        if (!e->ValidoGrd) continue;
        const INF_CAMPI& f = a.DatiCampi[field];
        names.push_back(core::TrimBlanks(e->STR_ELEM.s.substr(size_t(f.InizioCampo - 1), size_t(f.LunghCampo))));
    }
    return names;
}

class SearchTest : public testing_support::BaseFolderTest {
protected:
    void TearDown() override {
        FreeArchiveElements(archive);
        BaseFolderTest::TearDown();
    }
    void Build(const std::vector<std::vector<std::string>>& records) {
        BuildArchive(archive, AClienti7,
                     {{"Nome", 30, 0}, {"Importo", 10, 1}, {"Data", 10, 2}, {"Prov", 2, 0}, {"Testo", 6, 0}}, records);
    }
    std::vector<std::string> Search(int position, int condition, const std::string& value) {
        RunSearchRows(archive, {{position, condition, value}}, true, options);
        return Hits(archive);
    }
    RecArchivio archive;
    SearchOptions options;
};

}  // namespace

TEST_F(SearchTest, ConditionsOnTextNumberAndDateFields) {
    Build({{"ROSSI", "1000", "15/03/2017", "MI", "99"},
           {"ROSA", "100", "01/01/2018", "TO", "100"},
           {"POSTA", "99", "", "RM", "1000"},
           {"BOSCO", "5", "02/01/2018", "NA", "5"},
           {"COSTI", "", "31/12/2017", "", ""},
           {"ROSSI MARIO", "0", "", "mi", ""},
           {"A*B SRL", "", "", "", ""}});
    using V = std::vector<std::string>;
    struct Case {
        int position, condition;
        std::string value;
        V expected;
    } cases[] = {
        {1, 0, "ros", {"ROSSI", "ROSA", "ROSSI MARIO"}},
        {1, 0, "*OS", {"ROSSI", "ROSA", "POSTA", "BOSCO", "COSTI", "ROSSI MARIO"}},
        {1, 0, "*O*T", {"POSTA", "COSTI"}},
        {1, 0, "A*B", {"A*B SRL"}},                        // not a pattern: the literal characters
        {1, 10, "ROS", {"POSTA", "BOSCO", "COSTI", "A*B SRL"}},
        {1, 2, "ROSSI", {"ROSSI"}},                        // padded to the field, not ROSSI MARIO
        {1, 3, "ROSSI", {"ROSA", "POSTA", "BOSCO", "COSTI", "ROSSI MARIO", "A*B SRL"}},
        {2, 4, "100", {"ROSSI"}},                          // numbers: 1000 > 100 > 99
        {5, 4, "100", {"ROSSI", "POSTA", "BOSCO"}},        // texts: "99" and "5" come after "100"
        {3, 5, "01/01/2018", {"ROSSI", "POSTA", "COSTI", "ROSSI MARIO", "A*B SRL"}},  // empty dates too
        {3, 6, "01/01/2018", {"ROSA", "BOSCO"}},
        {4, 9, "MI,TO,RM", {"ROSSI", "ROSA", "POSTA", "ROSSI MARIO"}},  // never an empty field
        {4, 13, "MI,TO,RM", {"BOSCO", "COSTI", "A*B SRL"}},
        {0, 1, "srl", {"A*B SRL"}},
        {0, 11, "O", {"A*B SRL"}},
        {0, 2, "NA", {"BOSCO"}},                           // all fields: "uguali a" becomes "che contengono"
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Search(c.position, c.condition, c.value), c.expected)
            << c.position << " " << SearchConditionCaptions[c.condition] << " " << c.value;
    }
    EXPECT_EQ(NormaliseCondition(0, 2), 1);
    EXPECT_EQ(NormaliseCondition(0, 11), 11);
    EXPECT_EQ(NormaliseCondition(3, 2), 2);
}

TEST_F(SearchTest, LettersAndDigitsOnly) {
    Build({{"O'BRIEN S.R.L."}, {"OBRIEN"}, {"BRIAN"}});
    options.lettersAndDigitsOnly = true;
    // The value box is upper-case: the value is only reduced, the element values also upper-cased.
    EXPECT_EQ(Search(1, 1, "O'BRIEN"), (std::vector<std::string>{"O'BRIEN S.R.L.", "OBRIEN"}));
}

// With the option the typed value is reduced as the element values are, whatever the condition: the
// name as the user reads it finds the client. Without it both sides keep their blanks and marks.
TEST_F(SearchTest, LettersAndDigitsOnlyReducesBothSidesForEveryCondition) {
    Build({{"Rossi Mario srl"}, {"Rossi Anna"}, {"Bianchi S.p.A."}});
    using V = std::vector<std::string>;
    const V mario = {"Rossi Mario srl"}, anna = {"Rossi Anna"}, bianchi = {"Bianchi S.p.A."};
    const V none;
    struct Case {
        int condition;
        std::string value;
        V ticked, unticked;
    } cases[] = {
        {0, "ROSSI MARIO", mario, mario},
        {0, "ROSSIMARIO", mario, none},
        {0, "*OSSI*A", mario, anna},  // the pattern's "*" stands for one character of the compared text
        {10, "ROSSI M", {"Rossi Anna", "Bianchi S.p.A."}, {"Rossi Anna", "Bianchi S.p.A."}},
        {1, "MARIO SRL", mario, mario},
        {1, "rossi", {"Rossi Mario srl", "Rossi Anna"}, {"Rossi Mario srl", "Rossi Anna"}},
        {1, "S.P.A.", bianchi, bianchi},
        {11, "S.P.A.", {"Rossi Mario srl", "Rossi Anna"}, {"Rossi Mario srl", "Rossi Anna"}},
        {2, "ROSSI MARIO SRL", mario, mario},
        {2, "BIANCHI S.P.A.", bianchi, bianchi},
        {2, "BIANCHI SPA", bianchi, none},
        {3, "ROSSI ANNA", {"Rossi Mario srl", "Bianchi S.p.A."}, {"Rossi Mario srl", "Bianchi S.p.A."}},
        {4, "ROSSI B", mario, mario},
        {5, "ROSSI", bianchi, bianchi},
        {6, "ROSSIANNA", {"Rossi Mario srl", "Rossi Anna"}, none},
        {7, "BIANCHIS.", none, bianchi},
        {9, "ROSSI ANNA, BIANCHI S.P.A.", {"Rossi Anna", "Bianchi S.p.A."}, {"Rossi Anna", "Bianchi S.p.A."}},
        {9, "ROSSI ANNA,BIANCHI SPA", {"Rossi Anna", "Bianchi S.p.A."}, anna},
        {9, "ROSSI,ANNA", none, none},  // the items stay apart: "ROSSIANNA" is not one of them
        {13, "ROSSI ANNA", {"Rossi Mario srl", "Bianchi S.p.A."}, {"Rossi Mario srl", "Bianchi S.p.A."}},
    };
    for (const Case& c : cases) {
        for (const bool ticked : {true, false}) {
            options.lettersAndDigitsOnly = ticked;
            EXPECT_EQ(Search(1, c.condition, c.value), ticked ? c.ticked : c.unticked)
                << SearchConditionCaptions[c.condition] << " " << c.value << (ticked ? " (ticked)" : " (unticked)");
        }
    }
    // Numbers and dates are compared as typed: the option does not drop their separators.
    FreeArchiveElements(archive);
    Build({{"A", "1.500,50", "02/01/2018"}, {"B", "99", "31/12/2017"}});
    options.lettersAndDigitsOnly = true;
    EXPECT_EQ(Search(2, 4, "1.000,5"), V{"A"});
    EXPECT_EQ(Search(3, 5, "01/01/2018"), V{"B"});
}

// Accents, marks and numbers with the option: an accented letter is a letter, a typed value with no
// letter or digit is compared as typed, and a numeric field is compared as numbers, never reduced.
// Unticked, each value finds the elements that hold it as typed.
TEST_F(SearchTest, LettersAndDigitsOnlyKeepsAccentsMarksAndNumbers) {
    Build({{"Perch\xE8", "99,00"},
           {"PERCH", "12,50"},
           {"Rossi & Figli", "5"},
           {"Dell'Orto", "0,5"},
           {"-Citt\xE0 Alta", "1.250,00"}});
    using V = std::vector<std::string>;
    const V perche = {"Perch\xE8"}, perch = {"PERCH"}, rossi = {"Rossi & Figli"}, orto = {"Dell'Orto"},
            citta = {"-Citt\xE0 Alta"};
    const V none;
    // Every element but one.
    const V notCitta = {"Perch\xE8", "PERCH", "Rossi & Figli", "Dell'Orto"},
            notOrto = {"Perch\xE8", "PERCH", "Rossi & Figli", "-Citt\xE0 Alta"},
            notPerche = {"PERCH", "Rossi & Figli", "Dell'Orto", "-Citt\xE0 Alta"},
            notRossi = {"Perch\xE8", "PERCH", "Dell'Orto", "-Citt\xE0 Alta"};
    struct Case {
        int position, condition;
        std::string value;
        V ticked, unticked;
    } cases[] = {
        {1, 1, "\xC8", perche, perche},  // an accented letter is kept, as a letter
        {1, 1, "\xE8", perche, perche},
        {1, 1, "&", rossi, rossi},  // nothing left once reduced: compared as typed
        {1, 1, "'", orto, orto},
        {0, 1, "&", rossi, rossi},  // over every field too
        {1, 0, "-", citta, citta},
        {1, 0, "-CITT\xC0", citta, citta},
        {1, 0, "CITT\xC0", citta, none},
        {1, 11, "\xC0", notCitta, notCitta},
        {0, 11, "'", notOrto, notOrto},
        {1, 2, "PERCH\xC8", perche, perche},
        {1, 2, "PERCH", perch, perch},
        {1, 3, "PERCH\xC8", notPerche, notPerche},
        {1, 9, "DELL'ORTO;&", orto, orto},  // in list: the item "&" reduces to nothing and is dropped
        {1, 9, "&;'", none, none},          // a list of marks only is compared as typed: no field is one
        {1, 1, "\x92", none, none},
        // A numeric field: its comma is its decimal separator, never dropped, and a list splits on ";".
        {2, 1, ",5", {"PERCH", "Dell'Orto"}, {"PERCH", "Dell'Orto"}},
        {2, 0, "1.", citta, citta},
        {2, 9, "99,00;12,50", {"Perch\xE8", "PERCH"}, {"Perch\xE8", "PERCH", "Rossi & Figli"}},
        {2, 9, "99;12,5;1250", {"Perch\xE8", "PERCH", "-Citt\xE0 Alta"}, rossi},  // unticked: "5" is part of the text
        {2, 13, "99,00;12,50", {"Rossi & Figli", "Dell'Orto", "-Citt\xE0 Alta"}, {"Dell'Orto", "-Citt\xE0 Alta"}},
        {2, 2, "12,5", perch, none},
        {2, 2, "0,50", orto, none},
        {2, 3, "5", notRossi, notRossi},
        {2, 4, "12,5", {"Perch\xE8", "-Citt\xE0 Alta"}, {"Perch\xE8", "-Citt\xE0 Alta"}},
    };
    for (const Case& c : cases) {
        for (const bool ticked : {true, false}) {
            options.lettersAndDigitsOnly = ticked;
            EXPECT_EQ(Search(c.position, c.condition, c.value), ticked ? c.ticked : c.unticked)
                << c.position << " " << SearchConditionCaptions[c.condition] << " " << c.value
                << (ticked ? " (ticked)" : " (unticked)");
        }
    }
}

// "Contains" reads the record in place through a byte map; it must find exactly what reducing the
// value first (letters and digits only, then upper case) and searching the reduced text finds.
TEST(SearchMatchTest, ContainsInPlaceAgreesWithTheReducedText) {
    const auto reference = [](std::string v, const std::string& p, bool upper, bool lettersOnly) {
        if (lettersOnly) v = core::KeepLettersAndDigits(v);
        if (upper) v = core::UpperText(v);
        return v.find(p) != std::string::npos;
    };
    RecArchivio none;
    struct Case {
        std::string value, pattern;
        bool lettersOnly;
        bool expected;
    } cases[] = {
        {"O'Brien S.R.L. - Milano", "OBRIENSRL", true, true},  // dropped bytes between the letters
        {"O'Brien S.R.L. - Milano", "OBRIENSRL", false, false},
        {"rossi, mario", "ROSSI, M", false, true},
        {"Citt\xE0 di Castello", "CITT\xC0 DI", false, true},   // accented bytes upper-cased in place
        {"Citt\xE0 di Castello", "CITT\xC0\x44I", true, true},  // kept, as letters, with letters and digits only
        {"Citt\xE0 di Castello", "CITTDI", true, false},
        {"via Roma 12/b", "12B", true, true},  // a digit first: one byte to look for
        {"ab", "ABC", true, false},            // the value runs out in the middle
        {"a-b-c-", "ABC", true, true},         // the match ends on the last letter
        {"aaaaab", "AAB", false, true},        // a false start just before the match
        {"IIIii i.i", "IIIIIII", true, true},
        {"IIIii i.i", "IIIIIIII", true, false},
        {"", "A", true, false},
        {"anything", "", true, true},
    };
    for (const Case& c : cases) {
        const PreparedPattern prepared = PreparePattern(none, 0, true, 1, c.pattern, c.lettersOnly);
        EXPECT_EQ(MatchValue(prepared, c.value), c.expected) << c.value << " / " << c.pattern;
        EXPECT_EQ(reference(c.value, prepared.text, true, c.lettersOnly), c.expected) << c.value << " / " << c.pattern;
    }
    // Every value of a small alphabet with the bytes that are dropped or upper-cased, against patterns
    // that start with letters of either case and with a digit, each looked for from each of its
    // characters (the one a search looks for first is the archive's rarest); a pattern made by hand (its
    // start bytes not prepared) too.
    const std::string alphabet = "aA1 .\xE0";
    const std::string patterns[] = {"A", "AA", "A1", "1A", "AAA", "A A", "\xC0" "A", "A.1"};
    for (int n = 0; n < 6 * 6 * 6 * 6 * 6; ++n) {
        std::string v;
        for (int k = n; k > 0 || v.empty(); k /= 6) v += alphabet[size_t(k % 6)];
        for (const std::string& pattern : patterns) {
            for (const bool lettersOnly : {false, true}) {
                for (const bool upper : {false, true}) {
                    for (size_t anchor = 0; anchor < pattern.size(); ++anchor) {
                        PreparedPattern p;
                        p.text = pattern;
                        p.upperCase = upper;
                        p.lettersAndDigitsOnly = lettersOnly;
                        p.anchor = anchor;
                        ASSERT_EQ(MatchValue(p, v), reference(v, pattern, upper, lettersOnly))
                            << "[" << v << "] [" << pattern << "] letters " << lettersOnly << " upper " << upper
                            << " from character " << anchor;
                    }
                }
            }
        }
    }
}

TEST_F(SearchTest, DuplicatesWithAndWithoutTheOriginal) {
    Build({{"A", "", "", "", "111"}, {"B", "", "", "", "222"}, {"C", "", "", "", "111"}, {"D", "", "", "", "111"},
           {"E", "", "", "", "333"}});
    options.showOriginalDuplicates = false;
    EXPECT_EQ(Search(5, 8, ""), (std::vector<std::string>{"C", "D"}));
    options.showOriginalDuplicates = true;
    EXPECT_EQ(Search(5, 8, ""), (std::vector<std::string>{"A", "C", "D"}));
    options.showOriginalDuplicates = false;
    EXPECT_EQ(Search(5, 12, ""), (std::vector<std::string>{"B", "E"}));  // the original counts as a copy
    EXPECT_TRUE(options.showOriginalDuplicates);
}

TEST_F(SearchTest, RowsAreChainedWithAnd) {
    Build({{"ROSSI SRL"}, {"ROSSI SNC"}, {"ROSA SRL"}, {"BIANCHI"}});
    RunSearchRows(archive, {{1, 0, "ROS"}, {1, 11, "SRL"}}, true, options);
    EXPECT_EQ(Hits(archive), std::vector<std::string>{"ROSSI SNC"});
    // Among the current hits only.
    RunSearchRows(archive, {{1, 0, "ROSSI"}}, true, options);
    RunSearchRows(archive, {{0, 1, "SRL"}}, false, options);
    EXPECT_EQ(Hits(archive), std::vector<std::string>{"ROSSI SRL"});
}

// A row whose position is none of the search fields (a field deleted or no longer active) runs nothing,
// whatever its condition: never every field, never the rows before it; the hits stay as they were.
TEST_F(SearchTest, ARowWhoseFieldIsNoneOfTheSearchFieldsRunsNothing) {
    Build({{"ROSSI", "1"}, {"BIANCHI", "2"}, {"VERDI", "1"}});
    RunSearchRows(archive, {{1, 0, "ROSSI"}}, true, options);
    const std::vector<std::vector<SearchCriterion>> refused = {
        {{-1, 1, "1"}},               // the box at none
        {{6, 2, "1"}},                // past the active fields
        {{1, 1, "I"}, {-1, 11, "1"}}, // a later row: the first does not run either
    };
    for (const auto& rows : refused) {
        EXPECT_EQ(RunSearchRows(archive, rows, true, options), -1);
        EXPECT_EQ(Hits(archive), std::vector<std::string>{"ROSSI"});
        EXPECT_EQ(RunSearchCriterion(archive, rows.back(), true, true, false, options), -1);
        EXPECT_EQ(Hits(archive), std::vector<std::string>{"ROSSI"});
    }
    EXPECT_EQ(UnknownSearchFieldText(archive, "Zona"), "il campo \"Zona\" non esiste pi\xF9 nell'archivio");
    archive.AritaAtt2_0Ana1Ric[1] = 4;  // "Testo" no longer active for the search
    EXPECT_EQ(UnknownSearchFieldText(archive, " testo "), "il campo \"testo\" non \xE8 attivo per la ricerca");
    EXPECT_EQ(RunSearchRows(archive, {{5, 1, "x"}}, true, options), -1);
}

TEST_F(SearchTest, HistoryStepsBackAndForward) {
    core::TempFolder = Base() + "Altri/Tmp/";
    // Recorded by walking the archive, or from the hit list a window already holds: the same bits.
    for (const bool fromHitList : {false, true}) {
        SCOPED_TRACE(fromHitList ? "from the hit list" : "walking the archive");
        FreeArchiveElements(archive);
        Build({{"ROSSI"}, {"ROSA"}, {"BIANCHI"}, {"VERDI"}});
        archive.DAT.MaskNumPrecRic = 0;
        const auto record = [&](const SearchConfiguration& c) {
            if (!fromHitList) return RecordSearchHistory(archive, c);
            std::vector<PuntElem> hits;
            for (PuntElem e = archive.PE; e; e = e->Psucc) {
                if (e->ValidoGrd) hits.push_back(e);
            }
            return RecordSearchHistory(archive, c, hits);
        };
        SearchConfiguration config;
        const std::vector<std::string> values = {"ROS", "ROSSI", "VERDI"};
        for (const std::string& v : values) {
            Search(1, 0, v);
            config.values[0] = v;
            record(config);
        }
        EXPECT_EQ(archive.DAT.MaskNumPrecRic, 4);
        EXPECT_EQ(InitialHistoryPosition(archive), 8);
        SearchConfiguration back;
        EXPECT_EQ(ShowHistoryPosition(archive, 2, back), 1);
        EXPECT_EQ(back.values[0], "ROSSI");
        EXPECT_EQ(Hits(archive), std::vector<std::string>{"ROSSI"});
        ShowHistoryPosition(archive, 1, back);
        EXPECT_EQ(back.values[0], "ROS");
        EXPECT_EQ(Hits(archive), (std::vector<std::string>{"ROSSI", "ROSA"}));
        ShowHistoryPosition(archive, 4, back);
        EXPECT_EQ(Hits(archive), std::vector<std::string>{"VERDI"});
        // The history stops advancing at its last bit.
        archive.DAT.MaskNumPrecRic = kLastHistoryBit;
        EXPECT_EQ(record(config), kLastHistoryBit);
        EXPECT_EQ(InitialHistoryPosition(archive), kLastHistoryBit);
    }
}

TEST_F(SearchTest, SavedConfigurationHas36LinesAndReportsBadNumbers) {
    SearchConfiguration c;
    c.conditions = {0, 11, 2};
    c.fieldTexts = {"Nome", kAllFieldsItem, "Prov"};
    c.values = {"ROS", "SRL", "MI"};
    c.activeChoice = 0;
    c.row2Shown = true;
    c.singleChoice = true;
    const std::string path = Base() + "prova.~12";
    ASSERT_TRUE(WriteSearchConfiguration(path, c));
    const std::string text = ReadFile("prova.~12");
    std::string expected = "1\r\n11\r\n1\r\n0\r\nNome\r\nROS\r\n2\r\nSRL\r\n0\r\n>>>  Tutti i campi  <<<\r\n"
                           "Prov\r\nMI\r\n1\r\n0\r\n0\r\n";
    for (int i = 0; i < 20; ++i) expected += "\r\n";
    EXPECT_EQ(text, expected + "ScNfilVx9Ukj\r\n");
    SearchConfiguration back;
    ASSERT_TRUE(ReadSearchConfiguration(path, back));
    EXPECT_EQ(back.conditions, c.conditions);
    EXPECT_EQ(back.fieldTexts, c.fieldTexts);
    EXPECT_EQ(back.values, c.values);
    EXPECT_TRUE(back.row2Shown);
    EXPECT_FALSE(back.row3Shown);
    EXPECT_TRUE(messages.shown.empty());

    WriteFile("rotto.~12", "1\r\n1\r\n0\r\nx\r\nNome\r\n");
    SearchConfiguration bad;
    bad.conditions[0] = 5;
    ASSERT_TRUE(ReadSearchConfiguration(Base() + "rotto.~12", bad));
    EXPECT_EQ(bad.conditions[0], 0);
    EXPECT_TRUE(messages.Contains("Dati numerici errati -> " + Base() + "rotto.~12"));
    EXPECT_FALSE(ReadSearchConfiguration(Base() + "manca.~12", bad));

    RecArchivio other;
    const std::pair<Tarchivio, const char*> extensions[] = {
        {AClienti7, "~12"}, {AFornitori7, "~13"}, {APersonale78, "~15"}, {AArticoli78, "~14"}};
    for (const auto& [kind, ext] : extensions) {
        other.TipoArc7 = kind;
        EXPECT_EQ(SearchConfigurationExtension(other), ext);
    }
}

TEST_F(SearchTest, ListingHelpers) {
    EXPECT_EQ(DefaultSearchColumnWidth(10), 67);
    EXPECT_EQ(DefaultSearchColumnWidth(3), 32);
    EXPECT_EQ(SearchOkCaption(0), "Ok elemento attivo");
    EXPECT_EQ(SearchOkCaption(1), "Ok elemento selezionato");
    EXPECT_EQ(SearchOkCaption(8), "Ok gli 8 selezionati");
    EXPECT_EQ(SearchOkCaption(11), "Ok gli 11 selezionati");
    EXPECT_EQ(SearchOkCaption(25), "Ok i 25 selezionati");
    EXPECT_EQ(NumberArticle("1.100"), "i ");
    std::vector<std::string> recent = {"A", "B"};
    EXPECT_FALSE(AddRecentSearchValue(recent, "  "));
    EXPECT_TRUE(AddRecentSearchValue(recent, "B"));
    EXPECT_TRUE(AddRecentSearchValue(recent, "C"));
    EXPECT_EQ(recent, (std::vector<std::string>{"C", "B", "A"}));
}

TEST_F(SearchTest, ActiveFilter) {
    Build({{"A", "", "", "", "S"}, {"B", "", "", "", "N"}, {"C", "", "", "", ""}, {"D", "", "", "", "si"}});
    archive.DAT.iNcAttivo = 5;
    SetAllElementsHit(archive.PE, true);
    ApplyActiveFilter(archive, 0);
    EXPECT_EQ(Hits(archive), (std::vector<std::string>{"A", "C", "D"}));
    SetAllElementsHit(archive.PE, true);
    ApplyActiveFilter(archive, 1);
    EXPECT_EQ(Hits(archive), std::vector<std::string>{"B"});
}

TEST_F(SearchTest, GroupsTreeCodesPathsAndFile) {
    core::SharedDataFolder = Base() + "Dati/";
    WriteFile("Dati/CatRc1.dat", "1|NORD\r\n\t3|LOMBARDIA\r\n\t\t6|MILANO\r\n2|LAZIO\r\n\t4|LATINA\r\n5|SUD\r\n");
    SearchGroupTree tree;
    ASSERT_TRUE(LoadSearchGroups(1, tree));
    EXPECT_EQ(HighestGroupCode(tree), 6);
    SearchGroup* lazio = FindGroup(tree, 2);
    ASSERT_NE(lazio, nullptr);
    SearchGroup* roma = AddSubGroup(tree, lazio, "ROMA");
    EXPECT_EQ(roma->code, 7);
    EXPECT_EQ(GroupPathText(roma), "|7|2|");
    EXPECT_EQ(GroupPathText(FindGroup(tree, 6)), "|6|3|1|");
    EXPECT_EQ(AddGroupAfter(tree, lazio, "")->name, "  ...  ");
    ASSERT_TRUE(SaveSearchGroups(1, tree));
    EXPECT_EQ(ReadFile("Dati/CatRc1.dat"),
              "1|NORD\r\n\t3|LOMBARDIA\r\n\t\t6|MILANO\r\n2|LAZIO\r\n\t4|LATINA\r\n\t7|ROMA\r\n8|  ...  \r\n5|SUD\r\n");

    // An element of ROMA is found by group 7 and by group 2.
    BuildArchive(archive, AClienti7, {{"Nome", 10, 0}, {"Gruppi", 20, 0}},
                 {{"ROSSI", "|7|2|"}, {"BIANCHI", "|4|2|"}, {"VERDI", "|6|3|1|"}});
    archive.DAT.iNcCatRic = 2;
    EXPECT_EQ(MarkGroupHits(archive, 7), 1);
    EXPECT_EQ(MarkGroupHits(archive, 2), 2);

    // Deleting every group deletes the file.
    for (int code : {1, 2, 5, 8}) DeleteGroup(FindGroup(tree, code));
    ASSERT_TRUE(tree.Empty());
    SaveSearchGroups(1, tree);
    EXPECT_FALSE(SearchGroupsFileExists(1));
}

// A new group's code stands above every code given before: those of the tree and those that the
// elements' paths still hold after their group was deleted (a path cut short by its field included),
// whatever groups file was written earlier, or none.
TEST_F(SearchTest, ANewGroupNeverTakesACodeThatElementsStillHold) {
    core::SharedDataFolder = Base() + "Dati/";
    RecArchivio* const loaded = ClientsArchive;
    struct Case {
        const char* what;
        const char* file;  // nullptr: no groups file
        std::vector<std::string> paths;
        int expected;
    } cases[] = {
        {"ROMA deleted, its element kept |2|1|", "1|LAZIO\r\n", {"|2|1|", ""}, 3},
        {"every group deleted, the file with them", nullptr, {"|2|1|"}, 3},
        {"the tree's own codes", "1|LAZIO\r\n\t2|ROMA\r\n", {"", ""}, 3},
        {"a path cut by its field", "1|A\r\n", {"|15|14|3|1"}, 16},
        {"a run of digits too long for a code", "1|A\r\n", {"|1234567890|"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FreeArchiveElements(archive);
        std::vector<std::vector<std::string>> records;
        for (const std::string& path : c.paths) records.push_back({"X", path});
        BuildArchive(archive, AClienti7, {{"Nome", 10, 0}, {"Gruppi", 20, 0}}, records);
        archive.DAT.iNcCatRic = 2;
        archive.NUMARCH = 1;
        ClientsArchive = &archive;
        core::DeleteFileIfExists(Base() + "Dati/CatRc1.dat");
        if (c.file) WriteFile("Dati/CatRc1.dat", c.file);
        SearchGroupTree tree;
        EXPECT_EQ(LoadSearchGroups(1, tree), c.file != nullptr);
        EXPECT_EQ(AddSubGroup(tree, nullptr, "MILANO")->code, c.expected);
        EXPECT_EQ(AddSubGroup(tree, nullptr, "TORINO")->code, c.expected + 1);
        // The archive of another number holds other codes.
        SearchGroupTree other;
        LoadSearchGroups(2, other);
        EXPECT_EQ(AddSubGroup(other, nullptr, "X")->code, 1);
    }
    ClientsArchive = loaded;
}
