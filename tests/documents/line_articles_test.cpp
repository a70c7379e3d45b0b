#include <QFile>
#include <gtest/gtest.h>

#include <cstdio>

#include "archives/archive_model.h"
#include "archives/categories.h"
#include "archives/element_codes.h"
#include "archives/element_editor.h"
#include "archives/element_index.h"
#include "archives/archive_load.h"
#include "archives/archive_sort.h"
#include "archives/element_list_fixture.h"
#include "archives/field_values.h"
#include "archives/predefined_fields.h"
#include "archives/record_file.h"
#include "core/dates.h"
#include "core/folders.h"
#include "core/system_settings.h"
#include "core/text_lists.h"
#include "documents/document_test_support.h"
#include "documents/document_totals.h"
#include "documents/line_articles.h"
#include "documents/line_editing.h"
#include "documents/line_helpers.h"
#include "documents/type_parameters.h"

using namespace documents;
using archives::ArticlesArchive;
using testing_support::FieldSpec;

namespace {

// Articles with code (1), barcode (2, numeric), description (3), two supplier codes (14 and the
// field after it), committed (47) and incoming (49) quantities.
class LineArticlesTest : public DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        archives::AllocateArchive(ArticlesArchive, archives::AArticoli78, "ARTICOLI");
        ArticlesArchive->NUMARCH = 0;
        ArticlesArchive->DAT.TipoArchArticoliOk = true;
        testing_support::DefineFields(*ArticlesArchive,
                                      {FieldSpec(Name(1), 10), FieldSpec(Name(2), 13, 1, 0), FieldSpec(Name(3), 20),
                                       FieldSpec(Name(14), 8), FieldSpec("Cod. Fornitore 2", 8),
                                       FieldSpec(Name(47), 10, 1, 0), FieldSpec(Name(49), 10, 1, 0)});
        ArticlesArchive->DAT.CorrCampiDef3[14] = 4;
        ArticlesArchive->DAT.NumCodFornit = 2;
        ArticlesArchive->DAT.PasCodFornit = 1;
    }
    void TearDown() override {
        archives::ReleaseArchive(ArticlesArchive);
        DocumentTest::TearDown();
    }
    static std::string Name(int role) { return archives::GetDefaultArticleFieldName(role); }
    std::vector<std::string> Rows() const {
        return {testing_support::MakeRecord(*ArticlesArchive, {"VITE4", "8001234567890", "Vite 4x20", "F-11", "G-21"}),
                testing_support::MakeRecord(*ArticlesArchive, {"dado", "8001234567891", "Dado M4", "F-12", "G-22"}),
                testing_support::MakeRecord(*ArticlesArchive, {"VITE", "", "Vite 6x30", "", "G-23"})};
    }
    void AddInMemory() {
        int code = 10;
        for (const std::string& r : Rows()) testing_support::AddElement(*ArticlesArchive, code++, r);
    }
    // The article a walk of the list from its first element finds: what every look-up must answer.
    static archives::ELEM* Walked(const std::string& text, int role, bool start) {
        const std::string t = core::UpperText(core::TrimBlanks(text));
        const int field = archives::MapPredefinedField(*ArticlesArchive, role);
        const archives::INF_CAMPI& info = ArticlesArchive->DatiCampi[field];
        const bool numeric = info.NUMOK == 1 || info.ARRNM == 1;
        for (archives::ELEM* e = ArticlesArchive->PE; e; e = e->Psucc) {
            std::string value;
            archives::GetElementFieldRawText(*ArticlesArchive, e, field, value);
            if (start) {
                if (!numeric) value = core::UpperText(value);
                if (value.size() >= t.size() && value.compare(0, t.size(), t) == 0) return e;
            } else {
                value = core::FitWidthLeft(value, info.LunghCampo);
                if (!numeric) value = core::UpperText(value);
                if (value == core::FitWidthLeft(t, info.LunghCampo)) return e;
            }
        }
        return nullptr;
    }
    static archives::ELEM* Nth(int n) {
        archives::ELEM* e = ArticlesArchive->PE;
        while (e && n-- > 0) e = e->Psucc;
        return e;
    }
};

}  // namespace

TEST_F(LineArticlesTest, FindArticleByMode) {
    AddInMemory();
    struct Case {
        std::string text;
        int mode;
        int expected;  // element index, -1 none
    };
    const Case cases[] = {
        {" vite4 ", 1, 0}, {"DADO", 1, 1},         // whole code, any case
        {"VIT", 1, -1},                             // whole field only
        {"8001234567891", 2, 1}, {"800123", 2, -1}, // barcode whole
        {"800123", 5, 0},                           // barcode start
        {"DADO", 3, 1}, {"8001234567890", 3, 0},    // barcode, then code
        {"vite 6", 4, 2}, {"Vite", 4, 0},           // description start, first match
        {"VITE4", 6, -1}, {"  ", 1, -1},
    };
    for (const Case& c : cases) {
        archives::ELEM* e = FindArticle(c.text, c.mode);
        EXPECT_EQ(e, c.expected < 0 ? nullptr : Nth(c.expected)) << c.text << " mode " << c.mode;
    }
    EXPECT_TRUE(IsArticleCode("vite"));
    EXPECT_FALSE(IsArticleCode("Vite 4x20"));
}

// The lookups compare each field in place; they find what comparing the copies says: for a whole
// field, the field trimmed and fitted to its width, in upper case for a text field, equal to the text
// trimmed, in upper case and fitted to the same width; for a start, the field as it stands, in upper
// case, starting with the text trimmed and in upper case. Fields with blanks around, accented and
// special letters, full width, cut short by a short record, and a numeric field (never upper-cased).
TEST_F(LineArticlesTest, LookupsFindWhatTheFittedUpperCaseCopiesSay) {
    const std::vector<std::vector<std::string>> rows = {
        {"vite4", "8001234567890", "Vite 4x20"},     {" VITE4", "800123456789a", " vite 4X20"},
        {"citt\xE0", "abc", "CITT\xC0 alta"},      {"CITT\xC0", " 12 ", "\xFF\x9A end"},
        {"A B", "", "\x9F\x8A END"},              {"ABCDEFGHIJ", "8001234567891", "Dado M4 zincato lungo"},
        {"", "0", ""},                              {"a\xF7" "b", "a", "A\xD7" "B desc"},
    };
    for (size_t i = 0; i < rows.size(); ++i)
        testing_support::AddElement(*ArticlesArchive, int(i) + 1,
                                    testing_support::MakeRecord(*ArticlesArchive, rows[i]));
    // A record shorter than the layout: its description is cut to 4 characters.
    const std::string whole = testing_support::MakeRecord(*ArticlesArchive, {"SHORT", "77", "Vite"});
    testing_support::AddElement(*ArticlesArchive, 99, whole.substr(0, 27));
    const std::vector<std::string> texts = {
        "vite4", " VITE4 ", "VITE", "citt\xE0", "CITT\xC0", "citt\xC0", "a b", "A  B", "abcdefghij", "ABCDEFGHIJK",
        "8001234567890", "800123456789A", "800123456789a", "12", "abc", "ABC", "vite 4", "VITE 4X", "\xFF\x9A",
        "\x9F\x8A", "citt\xE0 a", "A\xF7" "B", "a\xF7" "b", "A\xD7" "B", "a\xF7" "B d", "0", "vite", "Vite", "short",
        "77", "x"};
    const auto expected = &LineArticlesTest::Walked;
    for (const std::string& text : texts) {
        EXPECT_EQ(FindArticle(text, 1), expected(text, 1, false)) << text << " mode 1";
        EXPECT_EQ(FindArticle(text, 2), expected(text, 2, false)) << text << " mode 2";
        EXPECT_EQ(FindArticle(text, 5), expected(text, 2, true)) << text << " mode 5";
        EXPECT_EQ(FindArticle(text, 4), expected(text, 3, true)) << text << " mode 4";
    }
    // The cases that tell the rules apart find what they should.
    EXPECT_EQ(FindArticle(" VITE4 ", 1), Nth(0));
    EXPECT_EQ(FindArticle("citt\xE0", 1), Nth(2));
    // A numeric field keeps its case, the text is in upper case: "a" is never found there.
    EXPECT_EQ(FindArticle("800123456789a", 2), nullptr);
    EXPECT_EQ(FindArticle("8001234567891", 2), Nth(5));
    EXPECT_EQ(FindArticle("ABCDEFGHIJK", 1), Nth(5));     // the text is cut to the field's width
    EXPECT_EQ(FindArticle("vite", 4), Nth(0));
    EXPECT_EQ(FindArticle("\xFF\x9A", 4), Nth(3));      // \xFF and \x9A in upper case are \x9F and \x8A
    EXPECT_EQ(FindArticle("77", 2), Nth(8));              // in the record shorter than the layout
    EXPECT_EQ(FindArticle("A\xF7" "B", 1), Nth(7));        // the division sign is no letter: it stays
    EXPECT_EQ(FindArticle("vite 4", 4), Nth(0));
}

TEST_F(LineArticlesTest, LineArticleIsLookedUpByCodeThenDescriptionAndCached) {
    AddInMemory();
    ARTC byCode, byDescription, none, cached;
    byCode.REC.CODART = "dado";
    byDescription.REC.DSCR = "VITE 6X30 zincata";  // longer than the field: no match
    EXPECT_EQ(ResolveLineArticle(byCode), Nth(1));
    EXPECT_EQ(byCode.PArtc3, Nth(1));
    EXPECT_EQ(ResolveLineArticle(byDescription), nullptr);
    ARTC shorter;
    shorter.REC.DSCR = "vite 6";
    EXPECT_EQ(ResolveLineArticle(shorter), Nth(2));
    EXPECT_EQ(ResolveLineArticle(none), nullptr);
    // A line that found no article is not looked up again: only a new line sees an article added since.
    ARTC missing;
    missing.REC.CODART = "BULL";
    EXPECT_EQ(ResolveLineArticle(missing), nullptr);
    archives::ELEM* bull = testing_support::AddElement(*ArticlesArchive, 20, testing_support::MakeRecord(*ArticlesArchive, {"BULL"}));
    EXPECT_EQ(ResolveLineArticle(missing), nullptr);
    ARTC again;
    again.REC.CODART = "bull";
    EXPECT_EQ(ResolveLineArticle(again), bull);
    cached.REC.CODART = "DADO";
    cached.PArtc3 = Nth(0);
    EXPECT_EQ(ResolveLineArticle(cached), Nth(0));
}

// The look-ups go through an index kept with the loaded list: after each change it answers what a walk
// of the list answers, the first article in list order among equal ones included, without being built
// again from the whole list for an element added, changed (text or internal code) or deleted. The same
// for the look-up by internal code (the components of a bill of materials).
TEST_F(LineArticlesTest, LookupsFollowArticlesAddedChangedDeletedSortedAndReloaded) {
    testing_support::WriteAndLoadArchive(*ArticlesArchive, Rows());  // VITE4, dado, VITE
    // "VITE" shares the internal code of "VITE4" behind it, as a list with duplicate codes has it.
    archives::NoteElementCodeChanging(*ArticlesArchive, Nth(2), Nth(0)->CodiceInt);
    Nth(2)->CodiceInt = Nth(0)->CodiceInt;
    const std::vector<std::pair<std::string, int>> asked = {
        {"VITE4", 1}, {"dado", 1}, {"DADO8", 1}, {"VITE", 1}, {"BULL", 1}, {"vite", 4},
        {"VITE 6", 4}, {"dado m", 4}, {"8001234567891", 2}, {"800123", 5}, {"", 4}};
    const auto walkedByCode = [](int code) {
        for (archives::ELEM* e = ArticlesArchive->PE; e; e = e->Psucc)
            if (e->CodiceInt == code) return e;
        return static_cast<archives::ELEM*>(nullptr);
    };
    const auto agreesWithAWalk = [&](const char* step) {
        for (const auto& [text, mode] : asked) {
            const int role = mode == 4 ? 3 : mode == 1 ? 1 : 2;
            EXPECT_EQ(FindArticle(text, mode), text.empty() ? nullptr : Walked(text, role, mode >= 4))
                << step << ": " << text << " mode " << mode;
        }
        for (int code = -1; code <= ArticlesArchive->MAX_NUMCOD_EL + 1; ++code)
            EXPECT_EQ(FindArticleByInternalCode(code), walkedByCode(code)) << step << ": internal code " << code;
    };
    agreesWithAWalk("loaded");
    const long long builds = archives::ElementIndexBuilds;

    archives::ELEM* added = archives::InsertNewElement(
        *ArticlesArchive, testing_support::MakeRecord(*ArticlesArchive, {"BULL", "", "Dado M8"}), "Inserisci");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(FindArticle("bull", 1), added);
    EXPECT_EQ(FindArticleByInternalCode(added->CodiceInt), added);
    agreesWithAWalk("added");

    // The duplicate code repaired: "VITE" takes a new one, found by it; the old one finds "VITE4" alone.
    const int shared = Nth(0)->CodiceInt;
    EXPECT_EQ(FindArticleByInternalCode(shared), Nth(0));
    ASSERT_TRUE(archives::RepairDuplicateElementCodes(*ArticlesArchive));
    ASSERT_NE(Nth(2)->CodiceInt, shared);
    EXPECT_EQ(FindArticleByInternalCode(Nth(2)->CodiceInt), Nth(2));
    agreesWithAWalk("code repaired");

    // The code of "dado" changed on file and in memory; "VITE" takes the code "VITE4" too, behind the first.
    std::string record = Nth(1)->STR_ELEM.s;
    archives::SetFieldText(*ArticlesArchive, record, "DADO8", archives::MapPredefinedField(*ArticlesArchive, 1));
    ASSERT_TRUE(archives::OpenArchiveRecordFile(*ArticlesArchive, true, false));
    ASSERT_TRUE(archives::UpdateElementInOpenFile(*ArticlesArchive, Nth(1), record));
    archives::CloseArchiveRecordFile(*ArticlesArchive);
    record = Nth(2)->STR_ELEM.s;
    archives::SetFieldText(*ArticlesArchive, record, "VITE4", archives::MapPredefinedField(*ArticlesArchive, 1));
    archives::StoreElementRecordText(Nth(2), record);
    EXPECT_EQ(FindArticle("dado", 1), nullptr);
    EXPECT_EQ(FindArticle("dado8", 1), Nth(1));
    EXPECT_EQ(FindArticle("VITE4", 1), Nth(0));
    agreesWithAWalk("changed");

    // The first "VITE4" deleted: the second is the one found.
    archives::ELEM* second = Nth(2);
    ASSERT_TRUE(archives::DeleteEditedElement(*ArticlesArchive, Nth(0), "Cancella", false));
    EXPECT_EQ(FindArticle("VITE4", 1), second);
    agreesWithAWalk("deleted");
    EXPECT_EQ(FindArticleByInternalCode(second->CodiceInt), second);
    EXPECT_EQ(archives::ElementIndexBuilds, builds) << "an element added, changed or deleted rebuilt the index";

    // Sorted by description both ways: the first description starting with the text changes with the order.
    const int description = archives::MapPredefinedField(*ArticlesArchive, 3);
    const auto codeOf = [](archives::ELEM* e) {
        std::string code;
        archives::GetElementPredefinedFieldText(*ArticlesArchive, e, 1, code);
        return core::TrimBlanks(code);
    };
    for (const auto& [ascending, first] : {std::pair{true, "DADO8"}, std::pair{false, "BULL"}}) {
        ASSERT_TRUE(archives::SortArchiveElements(*ArticlesArchive, description, description, ascending));
        EXPECT_EQ(codeOf(FindArticle("dado m", 4)), first);  // "Dado M4" or "Dado M8", as the order puts them
        agreesWithAWalk(ascending ? "sorted up" : "sorted down");
    }

    // Loaded again: new elements, found as the file has them.
    ASSERT_TRUE(archives::LoadArchive(*ArticlesArchive, ArticlesArchive->NOME_ARCH7, false, true));
    EXPECT_NE(FindArticle("bull", 1), nullptr);
    agreesWithAWalk("reloaded");
}

// A stored document's totals, recomputed to be compared with its header, take the charges the header holds:
// a charge or a weight of an article changed after the document was saved leaves it as saved, whatever the
// charges mode (per unit, or per unit of weight).
TEST_F(LineArticlesTest, StoredTotalsTakeTheChargesTheHeaderHolds) {
    testing_support::DefineFields(*ArticlesArchive, {FieldSpec(Name(1), 10), FieldSpec(Name(3), 20),
                                                     FieldSpec(Name(48), 10, 1, 0), FieldSpec(Name(53), 10, 1, 0)});
    const int keptMode = ChargeMode;
    struct Case {
        int chargeMode;
        int role;  // the article's field changed: 48 weight, 53 charge, 0 none
    };
    const Case cases[] = {{0, 0}, {0, 48}, {1, 0}, {1, 53}, {1, 48}, {2, 0}, {2, 48}, {2, 53}};
    for (const Case& c : cases) {
        SCOPED_TRACE("charges mode " + std::to_string(c.chargeMode) + ", field " + std::to_string(c.role));
        archives::FreeArchiveElements(*ArticlesArchive);
        testing_support::AddElement(*ArticlesArchive, 1,
                                    testing_support::MakeRecord(*ArticlesArchive, {"VITE4", "Vite", "2", "1.5"}));
        testing_support::AddElement(*ArticlesArchive, 2,
                                    testing_support::MakeRecord(*ArticlesArchive, {"DADO", "Dado", "3", "0.5"}));
        ChargeMode = c.chargeMode;
        ResetDocumentHeader();
        CurrentDocumentHeader.REC.IVAVARIE = 22;
        std::vector<Rec_DettFatt2v> lines(2);
        lines[0].CODART = "VITE4", lines[0].QTA1 = 2, lines[0].PRZ = 10, lines[0].IVA3 = 22;
        lines[1].CODART = "DADO", lines[1].QTA1 = 4, lines[1].PRZ = 5, lines[1].IVA3 = 22;
        for (const Rec_DettFatt2v& line : lines) AppendNewDocumentLine(line);
        RecalculateDocumentTotals();
        const Rec_TestFatt2v saved = CurrentDocumentHeader.REC;
        ARTC* const current = CurrentDocumentLines;

        if (c.role != 0) {
            std::string record = ArticlesArchive->PE->STR_ELEM.s;
            archives::SetFieldText(*ArticlesArchive, record, "9",
                                   archives::MapPredefinedField(*ArticlesArchive, c.role));
            archives::StoreElementRecordText(ArticlesArchive->PE, record);
        }
        double stored = 0, fromLines = 0;
        EXPECT_TRUE(StoredTotalsMatchLines(saved, lines, stored, fromLines));
        EXPECT_EQ(stored, saved.TOT_FATTURA);
        EXPECT_EQ(fromLines, stored);
        // The document being edited is left as it was.
        EXPECT_EQ(CurrentDocumentLines, current);
        EXPECT_EQ(CurrentDocumentHeader.REC.TOT_FATTURA, saved.TOT_FATTURA);
        EXPECT_EQ(CurrentDocumentHeader.REC.TotalePeso, saved.TotalePeso);
        FreeDocumentLines();
    }
    ChargeMode = keptMode;
}

TEST_F(LineArticlesTest, SelectArticleByAnySupplierCode) {
    AddInMemory();
    Nth(0)->ValidoSel = true;
    EXPECT_TRUE(SelectArticleByAnyCode("g-23"));
    EXPECT_EQ(ArticlesArchive->PElemtr, Nth(2));
    EXPECT_TRUE(Nth(2)->ValidoSel);
    EXPECT_FALSE(Nth(0)->ValidoSel);
    EXPECT_TRUE(SelectArticleByAnyCode("f-12"));
    EXPECT_EQ(ArticlesArchive->PElemtr, Nth(1));
    EXPECT_FALSE(SelectArticleByAnyCode("zzz"));
    EXPECT_EQ(ArticlesArchive->PElemtr, nullptr);
    EXPECT_FALSE(SelectArticleByAnyCode(""));
}

TEST_F(LineArticlesTest, OrderQuantitiesAreAddedToTheArticlesOnFile) {
    testing_support::WriteAndLoadArchive(*ArticlesArchive, Rows());
    core::CommittedStockEnabled = true;
    CurrentDocumentType = 3;
    EXPECT_TRUE(IsOrderQuantityTracked());
    Rec_DettFatt2v line;
    line.CODART = "VITE4";
    line.QTA1 = 5;
    AppendNewDocumentLine(line);
    line.CODART = "DADO";
    line.QTA1 = 0;  // no quantity: left alone
    AppendNewDocumentLine(line);
    line.CODART = "XX";
    line.QTA1 = 3;  // no article
    AppendNewDocumentLine(line);
    EXPECT_EQ(UpdateOrderQuantities(47, 1), 1);
    EXPECT_EQ(UpdateOrderQuantities(47, 1), 1);
    EXPECT_FALSE(messages.waitShown);
    EXPECT_DOUBLE_EQ(GetArticleFieldValue(Nth(0), 47), 10);
    // The record on file holds the new value too.
    std::string text;
    ASSERT_TRUE(archives::OpenArchiveRecordFile(*ArticlesArchive, true, true));
    ASSERT_TRUE(archives::ReadArchiveRecord(*ArticlesArchive, Nth(0)->NUM_REC, text));
    archives::CloseArchiveRecordFile(*ArticlesArchive);
    double onFile = 0;
    archives::GetFieldNumericValue(*ArticlesArchive, onFile, text, 6);
    EXPECT_DOUBLE_EQ(onFile, 10);
    SubtractOrderQuantities();
    SubtractOrderQuantities();
    EXPECT_DOUBLE_EQ(GetArticleFieldValue(Nth(0), 47), 0);
    FreeDocumentLines();
}

TEST_F(LineArticlesTest, MissingStockFieldsAskWhetherToKeepCommittedStock) {
    core::CommittedStockEnabled = true;
    messages.answers = {core::AnswerNo};
    CheckCommittedQuantityFields();  // no field 68
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(messages.shown[0].text.find("Non \xE8 assegnato il campo \"68 - "), std::string::npos);
    EXPECT_FALSE(core::CommittedStockEnabled);
}

TEST_F(LineArticlesTest, LinesCopiedToAFileAndBack) {
    const std::string path = Base() + "righe.dat";
    Rec_DettFatt2v line;
    line.CODART = "VITE4";
    line.DSCR = "Vite";
    line.QTA1 = 2;
    line.nRecDbase = 57;
    AppendNewDocumentLine(line);
    SaveLinesToFile(path, false);
    SaveLinesToFile(path, true);
    EXPECT_EQ(SizeOf(path), 2 * static_cast<long long>(LineRecordSize));
    SaveLinesToFile(path, false);  // replaced, not appended
    EXPECT_EQ(SizeOf(path), static_cast<long long>(LineRecordSize));
    FreeDocumentLines();

    core::KeepArticleLinksOnCopy = false;
    ASSERT_TRUE(LoadLinesFromFile(path));
    ASSERT_EQ(CountDocumentLines(), 1);
    EXPECT_EQ(CurrentDocumentLines->REC.CODART, "VITE4");
    EXPECT_DOUBLE_EQ(CurrentDocumentLines->REC.QTA1, 2);
    EXPECT_EQ(CurrentDocumentLines->REC.nRecDbase, 0);
    core::KeepArticleLinksOnCopy = true;
    ASSERT_TRUE(LoadLinesFromFile(path));
    EXPECT_EQ(CurrentDocumentLinesTail->REC.nRecDbase, 57);
    EXPECT_FALSE(LoadLinesFromFile(Base() + "nessuno.dat"));
    FreeDocumentLines();

    // A single line without description is not worth a file.
    line.DSCR = "";
    AppendNewDocumentLine(line);
    SaveLinesToFile(Base() + "vuoto.dat", false);
    EXPECT_FALSE(platform::FileExists(Base() + "vuoto.dat"));
    FreeDocumentLines();
}

TEST_F(LineArticlesTest, AppendToAFileThatCannotBeOpenedKeepsItsLines) {
    const std::string path = Base() + "righe.dat";
    Rec_DettFatt2v line;
    line.DSCR = "Vite";
    AppendNewDocumentLine(line);
    ASSERT_TRUE(SaveLinesToFile(path, false));
    const QString qpath = QString::fromStdString(path);
    ASSERT_TRUE(QFile::setPermissions(qpath, QFile::ReadOwner));
    // Root opens every file: the case can only be shown under an ordinary user.
    if (!QFile(qpath).open(QIODevice::ReadWrite)) {
        EXPECT_FALSE(SaveLinesToFile(path, true));
        EXPECT_EQ(SizeOf(path), static_cast<long long>(LineRecordSize));  // never recreated empty
        EXPECT_EQ(messages.shown.size(), 1u);
    }
    QFile::setPermissions(qpath, QFile::ReadOwner | QFile::WriteOwner);
    FreeDocumentLines();
}

TEST_F(LineArticlesTest, PromotionalPriceInsideItsPeriodOnly) {
    core::TodayDay = 15;
    core::TodayMonth = 3;
    core::TodayYear = 2024;
    struct Case {
        std::string period, promo;
        bool applied;
    };
    const Case cases[] = {
        {"01/03/2024 31/03/2024", "8,00", true},
        {"15/03/2024 15/03/2024", "8,00", true},   // both ends included
        {"16/03/2024 31/03/2024", "8,00", false},
        {"01/03/2024 31/03/2024", "12,00", false}, // not below the normal price
        {"01/03/2024 31/03/2024", "0", false},
        {"01/03/2024", "8,00", false},             // no end date
    };
    for (const Case& c : cases) {
        const std::string price = GetPromotionalPrice(c.period, "10,00", c.promo);
        EXPECT_EQ(price, c.applied ? c.promo : "10,00") << c.period << " " << c.promo;
        EXPECT_EQ(PromotionalPriceApplied, c.applied);
    }
}

TEST_F(LineArticlesTest, RecipientByCodeThenNameThenSearch) {
    archives::RecArchivio& archive = clients;
    archive.TipoArc7 = archives::AClienti7;
    testing_support::DefineFields(archive, {FieldSpec(archives::GetPredefinedFieldName(1, archives::AClienti7), 20)});
    FindDocumentRecipient(archive, 5, true);
    EXPECT_TRUE(messages.Contains("Archivio vuoto"));
    testing_support::AddElement(archive, 5, testing_support::MakeRecord(archive, {"Rossi Spa"}));
    testing_support::AddElement(archive, 7, testing_support::MakeRecord(archive, {"Bianchi Srl"}));
    FindDocumentRecipient(archive, 7, false);
    EXPECT_EQ(archive.PElemtr, archive.PE->Psucc);
    FindDocumentRecipient(archive, 99, false);
    EXPECT_EQ(archive.PElemtr, nullptr);

    CurrentDocumentHeader.REC.DestFattNom1 = " rossi spa";
    FindDocumentRecipient(archive, 99, true);
    EXPECT_EQ(CurrentDocumentHeader.REC.NOMECLIFATT, 5);
    EXPECT_EQ(CurrentRecipientCode, 5);

    CurrentDocumentHeader.REC.DestFattNom1 = "Verdi";
    std::string title;
    RecipientSearchHook = [&](archives::RecArchivio& a, const std::string& t) {
        title = t;
        a.PElemtr = a.PE->Psucc;
        return true;
    };
    messages.Clear();
    messages.answers = {core::AnswerYes};
    FindDocumentRecipient(archive, 99, true);
    EXPECT_TRUE(messages.Contains("Destinatario (Verdi) non trovato. Ricercare"));
    EXPECT_EQ(title, "Destinatario documento");
    EXPECT_EQ(CurrentDocumentHeader.REC.NOMECLIFATT, 7);
    // A party still to be replaced after an export is never searched.
    messages.Clear();
    FindDocumentRecipient(archive, 9999993, true);
    EXPECT_TRUE(messages.shown.empty());
    RecipientSearchHook = nullptr;
    archives::FreeArchiveElements(archive);
}

TEST_F(LineArticlesTest, ColumnCaptionsAndAttachmentNames) {
    core::ExtraLineColumnNames[2] = "Lotto";
    EXPECT_EQ(GetLineColumnCaption("A"), "Codice");
    EXPECT_EQ(GetLineColumnCaption("C"), "Quantit\xE0");
    EXPECT_EQ(GetLineColumnCaption("N"), "Costo");
    EXPECT_EQ(GetLineColumnCaption("P"), "Lotto");
    EXPECT_EQ(GetLineColumnCaption("O"), "Colonna agg. 1");
    EXPECT_EQ(GetLineColumnCaption("Z"), "");
    std::string kindName;
    archives::GetCategoryKindName(6, kindName);
    EXPECT_EQ(GetLineColumnCaption("J"), kindName);

    CurrentDocumentNumber = 42;
    const std::string folder = Base() + "Pdf/";
    EXPECT_EQ(BuildDocumentAttachmentPath(folder, "pdf", 0), folder + "FT_18A1-42.pdf");
    EXPECT_EQ(BuildDocumentAttachmentPath(folder, "pdf", 1), folder + "FT_18A1-42.pdf");
    EXPECT_EQ(BuildDocumentAttachmentPath(folder, "pdf", 3), folder + "FT_18A1-42_3.pdf");
    EXPECT_EQ(BuildDocumentAttachmentPath(folder, "pdf", AllAttachmentVariants), folder + "FT_18A1-42*.pdf");
}

TEST_F(LineArticlesTest, FieldColourFromTheArticlesField) {
    ArticlesArchive->DatiCampi[3].Colore = 0x00204060;
    EXPECT_EQ(GetArticleFieldColour(3, 7, false), 0x00204060);
    EXPECT_EQ(GetArticleFieldColour(3, 7, true), core::ShadeColor(0x00204060, -15));
    ArticlesArchive->DatiCampi[3].Colore = 9;
    EXPECT_EQ(GetArticleFieldColour(3, 7, false), 7);
    EXPECT_EQ(GetArticleFieldColour(50, 7, false), 7);  // no such field
}
