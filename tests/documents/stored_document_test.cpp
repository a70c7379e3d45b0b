// A stored document is judged by what its files hold, never by today's settings: invoices saved and then
// opened and checked after a setting that changes totals was changed open editable and as saved; a file
// that cannot be read is told, naming it and the cause, and nothing on the disk changes; a key in use that
// holds nothing anyone saved (the shared phantom-key data folder) is told, never spread to the mirror, and
// its number goes to the next invoice; a missing mirror is made again without the damaged documents; a main
// set that lost a document the mirror holds whole is repaired at its opening and the user told; the line
// history is on the disk with the save; a header change keeps the party its key names.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "archives/archive_model.h"
#include "archives/element_list_fixture.h"
#include "archives/field_values.h"
#include "archives/predefined_fields.h"
#include "core/program_values.h"
#include "core/system_settings.h"
#include "document_test_support.h"
#include "documents/document_store.h"
#include "documents/document_totals.h"
#include "documents/editing_state.h"
#include "documents/line_editing.h"
#include "documents/stored_document.h"
#include "documents/type_parameters.h"
#include "platform/byte_codec.h"
#include "platform/file_result.h"
#include "platform/text_file.h"
#include "platform/whole_file.h"
#include "stored_archive.h"
#include "support/fault_hooks.h"
#include "support/invoice_lines.h"
#include "support/totals_settings.h"

using namespace documents;
using stored_archive::ReadSet;
using stored_archive::StoredInvoice;
using stored_archive::WriteSet;
using testing_support::FieldSpec;
using testing_support::PutBackProgramSettings;
using testing_support::TotalUnder;

namespace {

using Files = std::map<std::string, std::string>;

using Line = testing_support::InvoiceLine;

class StoredDocumentTest : public DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        InstallShippedData();
        LoadCurrentDocParams();
        // The parameters as their window confirmed them once: the tests put that file back after each change.
        ASSERT_TRUE(WriteDocParamsFile(GetDocParamsPath(CurrentDocumentType)));
        platform::MakeFolder(Folder());
        testing_support::ShowEveryMessage();
        ContributionWithholdingHook = [](const Rec_TestFatt2v&) { return false; };
        core::TodayYear = 2018;
    }
    void TearDown() override {
        platform::SetFileFaultHook({});
        if (archives::ArticlesArchive) archives::ReleaseArchive(archives::ArticlesArchive);
        DocumentTest::TearDown();
    }
    static std::string Folder() { return core::GetFolderOfPath(DocArchivePath("KEY", false)); }
    static std::string FileName(const std::string& extension, bool mirror = false) {
        return core::GetFileNameOfPath(DocArchivePath(extension, mirror));
    }
    // Every file of both sets, the note of a rewrite and the line history.
    static Files Disk() {
        Files files = ReadSet(false);
        for (const auto& [extension, bytes] : ReadSet(true)) files["mirror " + extension] = bytes;
        for (const char* extension : {"SAL", "DSV"}) {
            std::string bytes;
            if (platform::ReadWholeFile(DocArchivePath(extension, false), 1 << 26, bytes).Ok())
                files[extension] = bytes;
        }
        return files;
    }
    // The state `files` put back on the disk, every other file of the archive removed.
    static void Put(const Files& files) {
        RemoveArchive();
        for (const auto& [name, bytes] : files) {
            const bool mirror = name.rfind("mirror ", 0) == 0;
            const std::string extension = mirror ? name.substr(7) : name;
            // Placed, not saved: no sync is waited for.
            const std::string path = DocArchivePath(extension, mirror);
            ASSERT_TRUE(platform::SaveWholeFile(path, bytes, platform::Durability::OnClose).Ok()) << name;
        }
    }
    static void RemoveArchive() {
        for (const char* extension : {"KEY", "TST", "DTT", "DAT", "NID", "SAL", "DSV"})
            for (bool mirror : {false, true}) (void)platform::RemoveFile(DocArchivePath(extension, mirror));
    }
    // Opens invoice `number` as the editor does.
    bool Open(int number) {
        messages.Clear();
        ForgetShownDocuments();
        CurrentDocumentNumber = number;
        return LoadDocument();
    }
    // The integrity check of this year's invoices: the list of what it found.
    static std::string Check(bool& errorFound) {
        core::DeleteFileIfExists(core::GetArchiveErrorListPath());
        errorFound = false;
        EXPECT_TRUE(CheckDocumentArchives(1, 2018, 2018, errorFound));
        CurrentDocumentYear = 2018;
        SetCurrentSeries(0);
        std::vector<std::string> lines;
        (void)platform::ReadTextLines(core::GetArchiveErrorListPath(), lines);
        std::string text;
        for (const std::string& line : lines) text += line + "\n";
        return text;
    }
    // A new invoice for `party`, dated 2 March 2018, its lines given, its totals worked out and saved as the
    // editor saves it; `fill` sets what else the case needs on its header.
    // `earlier`: saved as an earlier version saved it, without the settings its totals were worked out under.
    static void SaveInvoice(int number, const std::vector<Line>& lines,
                            const std::function<void(Rec_TestFatt2v&)>& fill = {}, int party = 7,
                            bool earlier = false) {
        StartNewDocument(number, party);
        Rec_TestFatt2v& h = CurrentDocumentHeader.REC;
        h.DestFattNom1 = "Cliente " + std::to_string(number);
        h.NUM_FATT = number;
        h.ALFN_FATT2 = std::to_string(number);
        h.DGG = 2;
        h.DMM = 3;
        h.DAA = 2018;
        h.TpBloccaTot = 0;
        testing_support::AppendInvoiceLines(lines);
        if (fill) fill(h);
        RecalculateDocumentTotals();
        if (earlier) {
            h.TotalsSettingsUsed.reset();
            for (ARTC* node = CurrentDocumentLines; node; node = node->Pasucc) node->REC.ArticleTaken.reset();
        }
        ASSERT_TRUE(SaveDocument(true));
        UpdateDocumentIdCounter();
    }
    static void WriteTypeParameters() {
        ASSERT_TRUE(WriteDocParamsFile(GetDocParamsPath(CurrentDocumentType)));
        LoadCurrentDocParams();
    }
    // Fails the first `times` opens (or reads, `step`) of the file named `name`, as a busy share or a disk
    // fault does: `fault` (EIO, EACCES) is the cause.
    static void FailOpens(const std::string& name, int times, platform::FileStep step = platform::FileStep::Open,
                          platform::FileFault fault = platform::FileFault::Fail) {
        platform::SetFileFaultHook(
            [name, step, fault, left = times](const platform::FileFaultPoint& p) mutable {
                if (p.step != step || core::GetFileNameOfPath(p.path) != name || left == 0)
                    return platform::FileFault::None;
                --left;
                return fault;
            },
            platform::FaultSteps::WritesOpensAndReads);
    }
    // Invoices 1 and 2 saved, then invoice 2 saved again, its first line now "Riga nuova": the disk after each
    // save of invoice 2, and the states a stop between the two sets leaves.
    struct TwoSaves {
        Files first, second;
        // The main set of the second save with the mirror of the first (a save stopped between the two sets).
        Files MainNewer() const { return Mixed(second, first); }
        // The main set of the first save with the mirror of the second, under the note of a rewrite of invoice 2
        // that stopped.
        Files MainOlder() const {
            Files files = Mixed(first, second);
            files["SAL"] = "         2          2\r\n";
            return files;
        }
        static Files Mixed(const Files& main, const Files& mirror) {
            Files files = main;
            for (const auto& [name, bytes] : mirror)
                if (name.rfind("mirror ", 0) == 0) files[name] = bytes;
            return files;
        }
    };
    TwoSaves SaveInvoiceTwice() {
        TwoSaves saves;
        SaveInvoice(1, {{1, 50, 22}});
        SaveInvoice(2, {{1, 100, 22}, {2, 10, 22}});
        saves.first = Disk();
        EXPECT_TRUE(Open(2));
        CurrentRecipientCode = CurrentDocumentKey.PartyCode;
        CurrentDocumentLines->REC.DSCR = "Riga nuova";
        RecalculateDocumentTotals();
        EXPECT_TRUE(SaveDocument(false));
        saves.second = Disk();
        return saves;
    }
    static std::string Descriptions() {
        std::string text;
        for (const ARTC* n = CurrentDocumentLines; n; n = n->Pasucc) text += n->REC.DSCR + ";";
        return text;
    }
    static std::string Shown(const std::vector<std::string>& shown) { return testing::PrintToString(shown); }
    std::vector<std::string> ShownTexts() const {
        std::vector<std::string> texts;
        for (const auto& m : messages.shown) texts.push_back(m.text);
        return texts;
    }
    // An articles archive with a code, a description, a unit weight and an extra charge, and one article.
    static void MakeArticles(const std::string& weight, const std::string& charge = "1.5") {
        archives::AllocateArchive(archives::ArticlesArchive, archives::AArticoli78, "ARTICOLI");
        archives::RecArchivio& a = *archives::ArticlesArchive;
        a.NUMARCH = 0;
        a.DAT.TipoArchArticoliOk = true;
        const auto name = [](int role) { return archives::GetDefaultArticleFieldName(role); };
        testing_support::DefineFields(a, {FieldSpec(name(1), 10), FieldSpec(name(3), 20), FieldSpec(name(48), 10, 1, 0),
                                          FieldSpec(name(53), 10, 1, 0)});
        testing_support::AddElement(a, 1, testing_support::MakeRecord(a, {"VITE", "Vite", weight, charge}));
    }
    static void SetArticleCharge(const std::string& charge) {
        archives::RecArchivio& a = *archives::ArticlesArchive;
        std::string record = a.PE->STR_ELEM.s;
        archives::SetFieldText(a, record, charge, archives::MapPredefinedField(a, 53));
        archives::StoreElementRecordText(a.PE, record);
    }
    static void SetArticleWeight(const std::string& weight) {
        archives::RecArchivio& a = *archives::ArticlesArchive;
        std::string record = a.PE->STR_ELEM.s;
        archives::SetFieldText(a, record, weight, archives::MapPredefinedField(a, 48));
        archives::StoreElementRecordText(a.PE, record);
    }
};

// A setting that changes totals, as the save had it and as it is changed after.
struct SettingCase {
    const char* what;
    std::vector<Line> lines;
    std::function<void(Rec_TestFatt2v&)> fill;
    std::function<void()> before, after;
    // `after` changes a source the charges are worked out from (an article), not a setting: the judge takes the
    // charges as saved, the editor works them out again from the source.
    bool sourceChanged = false;
};

// The figures of a header that the page, the file and the lines window state.
struct Figures {
    double total, taxable, vat, notSubject, stamp, charges, withheld;
    explicit Figures(const Rec_TestFatt2v& h)
        : total(h.TOT_FATTURA),
          taxable(h.TOT_IMPONIBILE),
          vat(h.TOT_IMPOSTA),
          notSubject(h.TOT_NON_SOGG),
          stamp(h.SPEBOLLI),
          charges(h.SPEVARIE),
          withheld(h.TotaleRitAcc) {}
    bool operator==(const Figures& o) const {
        const auto same = [](double a, double b) { return std::fabs(a - b) < 0.005; };
        return same(total, o.total) && same(taxable, o.taxable) && same(vat, o.vat) && same(notSubject, o.notSubject) &&
               same(stamp, o.stamp) && same(charges, o.charges) && same(withheld, o.withheld);
    }
};
void PrintTo(const Figures& f, std::ostream* os) {
    *os << "total " << f.total << " taxable " << f.taxable << " vat " << f.vat << " not subject " << f.notSubject
        << " stamp " << f.stamp << " charges " << f.charges << " withheld " << f.withheld;
}

}  // namespace

// Invoices saved under each setting the totals read (prices with VAT, hidden decimals, the decimals of prices,
// amounts, totals and quantities, header discounts in the lines, gifts, withholding and its base, the stamp
// duty's amount, keyword and rate, the charges by weight, the e-invoice defaults' fund type), by this version
// (which keeps the settings in the header) and by an earlier one (whose settings are found), the setting then
// changed: each invoice opens editable and as saved, with no word; the editor's opening works the same figures
// out; the judge and the editor hold one settings value; the check lists none and nothing is written. An edit
// works the document out under its own settings, and its save keeps them. Today's settings would give another
// total: the case proves something.
TEST_F(StoredDocumentTest, EverySettingOfTheTotalsChangedAfterSavingLeavesEveryInvoiceAsSaved) {
    const std::string parameters = GetDocParamsPath(CurrentDocumentType);
    std::string shippedParameters;
    ASSERT_TRUE(platform::ReadWholeFile(parameters, 1 << 20, shippedParameters).Ok());
    const TotalsSettings shipped = TodaysTotalsSettings();
    const auto putBack = [&] {
        PutBackProgramSettings(shipped);
        if (archives::ArticlesArchive) archives::ReleaseArchive(archives::ArticlesArchive);
        ASSERT_TRUE(platform::SaveWholeFile(parameters, shippedParameters).Ok());
        ResetDocParams();
        LoadCurrentDocParams();
    };
    const auto stampDuty = [this](const std::string& keyword, double amount, double perMille) {
        StampDutyEnabled = true;
        StampDutyKeyword = keyword;
        StampDutyAmount = amount;
        StampDutyPerMille = perMille;
        WriteTypeParameters();
    };
    const auto withholding = [this](bool onExemptLines) {
        WithholdingEnabled = true;
        WithholdingIncludesExemptLines = onExemptLines;
        WriteTypeParameters();
    };
    const auto chargeMode = [this](int mode) {
        ChargeMode = mode;
        WriteTypeParameters();
    };
    // The fund type of the e-invoice defaults, which a document naming none takes; the settings every answer
    // was asked under, which must be today's: nothing is flipped to try another.
    bool defaultFundWithheld = false;
    std::vector<TotalsSettings> askedUnder;
    ContributionWithholdingHook = [&](const Rec_TestFatt2v&) {
        askedUnder.push_back(TodaysTotalsSettings());
        return defaultFundWithheld;
    };
    const auto stampAnswer = [](Rec_TestFatt2v& h) { h.RISPOSTE3[0] = "Bollo assolto"; };
    const std::vector<SettingCase> cases = {
        {"prices with VAT switched on",
         {{1, 75, 22}},
         {},
         [] { core::SalesPricesIncludeVat = false; },
         [] { core::SalesPricesIncludeVat = true; }},
        {"prices with VAT switched off",
         {{1, 91.5, 22}},
         {},
         [] { core::SalesPricesIncludeVat = true; },
         [] { core::SalesPricesIncludeVat = false; }},
        {"hidden decimals no longer cut",
         {{1.5, 1.23456, 22}, {1.5, 1.23456, 10}, {1.5, 1.23456, 4}},
         {},
         [] { core::TruncateHiddenDecimals = true; },
         [] { core::TruncateHiddenDecimals = false; }},
        {"hidden decimals cut",
         {{3, 1.23456, 22}},
         {},
         [] { core::TruncateHiddenDecimals = false; },
         [] { core::TruncateHiddenDecimals = true; }},
        {"prices of three decimals, then two",
         {{3, 1.235, 22}},
         {},
         [] { core::SalePriceFormatCode = 15; },
         [] { core::SalePriceFormatCode = 12; }},
        {"amounts of two decimals, then whole",
         {{1, 10.4, 22}},
         {},
         [] { core::AmountFormatCode = 12; },
         [] { core::AmountFormatCode = 1; }},
        {"totals of two decimals, then three",
         {{1, 1.2, 22}, {1, 1.1, 4}},
         {},
         [] { core::DocumentTotalsFormatCode = 12; },
         [] { core::DocumentTotalsFormatCode = 15; }},
        {"quantities of three decimals, then whole",
         {{1.5, 10, 22}},
         {},
         [] { core::QuantityFormatCode = 14; },
         [] { core::QuantityFormatCode = 1; }},
        {"header discounts no longer in the lines",
         {{1, 100, 22}},
         [](Rec_TestFatt2v& h) { h.ScontoPerc1 = 10; },
         [] { core::AddHeaderDiscountsToLines = true; },
         [] { core::AddHeaderDiscountsToLines = false; }},
        {"gifts no longer taken out",
         {{1, 100, 22}, {1, 50, 22, "", "Omaggio"}},
         {},
         [] { core::GiftVatEnabled = true; },
         [] { core::GiftVatEnabled = false; }},
        {"withholding switched off",
         {{1, 1000, 22}},
         [](Rec_TestFatt2v& h) { h.PercRitAcc = 20; },
         [&] { withholding(false); },
         [this] {
             WithholdingEnabled = false;
             WriteTypeParameters();
         }},
        {"withholding on exempt lines",
         {{1, 1000, 22}, {1, 200, -10}},
         [](Rec_TestFatt2v& h) { h.PercRitAcc = 20; },
         [&] { withholding(false); },
         [&] { withholding(true); }},
        {"the defaults' fund type no longer withheld",
         {{1, 1000, 22}},
         [](Rec_TestFatt2v& h) {
             h.PercRitAcc = 20;
             h.PercContrb3 = 4;
             h.IvaContrb3 = 22;
         },
         [&] {
             withholding(false);
             defaultFundWithheld = true;
         },
         [&] { defaultFundWithheld = false; }},
        {"the stamp duty's amount",
         {{1, 100, 0}},
         stampAnswer,
         [&] { stampDuty("BOLLO", 1.81, 0); },
         [&] { stampDuty("BOLLO", 2.00, 0); }},
        {"the stamp duty's keyword",
         {{1, 100, 0}},
         stampAnswer,
         [&] { stampDuty("IMPOSTA", 2.00, 0); },
         [&] { stampDuty("BOLLO", 2.00, 0); }},
        {"the stamp duty's rate per thousand",
         {{1, 1000, 0}},
         stampAnswer,
         [&] { stampDuty("BOLLO", 0, 1); },
         [&] { stampDuty("BOLLO", 0, 2); }},
        {"other charges per weight, then per unit",
         {{4, 10, 22, "VITE", "Vite"}},
         [](Rec_TestFatt2v& h) { h.IVAVARIE = 22; },
         [&] {
             MakeArticles("2");
             chargeMode(2);
         },
         [&] { chargeMode(1); }},
        {"an article's weight, other charges by weight",
         {{4, 10, 22, "VITE", "Vite"}},
         [](Rec_TestFatt2v& h) { h.IVAVARIE = 22; },
         [&] {
             MakeArticles("2");
             chargeMode(2);
         },
         [] { SetArticleWeight("3"); },
         true},
        {"an article's charge, other charges per unit",
         {{2, 100, 22, "VITE", "Vite"}},
         [](Rec_TestFatt2v& h) { h.IVAVARIE = 22; },
         [&] {
             MakeArticles("2", "5");
             chargeMode(1);
         },
         [] { SetArticleCharge("7"); },
         true},
    };
    for (const SettingCase& c : cases) {
        for (const bool earlier : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (earlier ? ", saved by an earlier version" : ""));
            RemoveArchive();
            c.before();
            const TotalsSettings savedUnder = TodaysTotalsSettings();
            SaveInvoice(1, c.lines, c.fill, 7, earlier);
            const Figures saved(CurrentDocumentHeader.REC);
            SaveInvoice(2, {{1, 10, 22}}, {}, 7, earlier);
            const Figures savedTwo(CurrentDocumentHeader.REC);
            c.after();
            const Files before = Disk();

            ASSERT_TRUE(Open(1));
            ASSERT_TRUE(CurrentDocumentHeader.REC.TotalsSettingsUsed.has_value());
            const TotalsSettings own = *CurrentDocumentHeader.REC.TotalsSettingsUsed;
            if (!earlier) {
                // Today's settings as the save took them: the defaults' fund answered where the document asked.
                TotalsSettings expected = savedUnder;
                expected.defaultFundWithheld = own.defaultFundWithheld;
                EXPECT_EQ(own, expected) << "the settings kept with the save";
            }
            // Not a case that proves nothing: today's settings (or, for a source, the document's own settings with
            // the lines taking their articles as they are now) give the invoice another total.
            // (A source changed since a save of an earlier version: the charges are kept as saved.)
            if (!(c.sourceChanged && earlier)) {
                const TotalsSettings under = c.sourceChanged ? own : TodaysTotalsSettings();
                std::vector<std::optional<Rec_DettFatt2v::ArticleFigures>> taken;
                for (ARTC* n = CurrentDocumentLines; n; n = n->Pasucc)
                    taken.push_back(std::exchange(n->REC.ArticleTaken, {}));
                EXPECT_GT(std::fabs(TotalUnder(CurrentDocumentHeader.REC, under) - saved.total), 0.005)
                    << "the change gives the invoice no other total";
                size_t i = 0;
                for (ARTC* n = CurrentDocumentLines; n; n = n->Pasucc) n->REC.ArticleTaken = taken[i++];
            }

            for (int number : {1, 2}) {
                SCOPED_TRACE(number);
                EXPECT_TRUE(Open(number));
                EXPECT_FALSE(CurrentDocumentReadOnly);
                EXPECT_TRUE(messages.shown.empty()) << Shown(ShownTexts());
                EXPECT_EQ(Figures(CurrentDocumentHeader.REC), number == 1 ? saved : savedTwo) << "as saved";
                // The editor's opening works the figures out under the document's own settings.
                RecalculateDocumentTotals();
                EXPECT_EQ(Figures(CurrentDocumentHeader.REC), number == 1 ? saved : savedTwo) << "restated";
            }
            // The judge and the editor hold the same value, and the judge asked nothing under flipped settings.
            askedUnder.clear();
            StoredDocument judged;
            ASSERT_FALSE(LockDocumentArchive());
            ReadStoredDocument(false, 1, judged);
            UnlockDocumentArchive();
            EXPECT_EQ(JudgeDocument(judged).standing, Standing::Whole);
            EXPECT_EQ(judged.totalsSettings, std::optional<TotalsSettings>(own));
            for (const TotalsSettings& asked : askedUnder) EXPECT_EQ(asked, TodaysTotalsSettings());
            bool errorFound = false;
            const std::string listed = Check(errorFound);
            EXPECT_FALSE(errorFound) << listed;
            EXPECT_EQ(Disk(), before) << "nothing written by the opening or the check";

            // An edit: a line added, worked out under the document's own settings, and saved with them.
            ASSERT_TRUE(Open(1));
            CurrentRecipientCode = CurrentDocumentKey.PartyCode;
            Rec_DettFatt2v added;
            added.DSCR = "Riga aggiunta";
            added.QTA1 = 2;
            added.PRZ = 10.125;
            added.IVA3 = 22;
            AppendNewDocumentLine(added);
            const double expected = TotalUnder(CurrentDocumentHeader.REC, own);
            RecalculateDocumentTotals();
            EXPECT_NEAR(CurrentDocumentHeader.REC.TOT_FATTURA, expected, 0.001) << "worked out under its own";
            ASSERT_TRUE(SaveDocument(false));
            ASSERT_TRUE(Open(1));
            EXPECT_EQ(CurrentDocumentHeader.REC.TotalsSettingsUsed, std::optional<TotalsSettings>(own));
            EXPECT_NEAR(CurrentDocumentHeader.REC.TOT_FATTURA, expected, 0.001);
            EXPECT_TRUE(messages.shown.empty()) << Shown(ShownTexts());

            putBack();
            defaultFundWithheld = false;
        }
    }
}

// A source a saved invoice took a value from when it was typed (the articles' other charge per unit and weight
// per weight, the e-invoice defaults' fund type), changed after the save: the invoice opens as saved with no
// word, the editor's opening works the same figures out, a save of it untouched keeps them, and the settings it
// keeps name what it took; an edit re-takes a source only for the line whose article changed; saved as a new
// document it takes today's sources, which give it another total (so each row can fail).
TEST_F(StoredDocumentTest, EverySourceChangedAfterTheSaveLeavesTheInvoiceAsSavedOnEveryRoad) {
    const std::string parameters = GetDocParamsPath(CurrentDocumentType);
    std::string shippedParameters;
    ASSERT_TRUE(platform::ReadWholeFile(parameters, 1 << 20, shippedParameters).Ok());
    // The e-invoice defaults' fund type as the e-invoice engine answers it: TC22 (index 21) is the INPS
    // "rivalsa", whose contribution is withheld on; a document naming none takes the defaults'.
    constexpr int kTc22 = 21, kTc04 = 3;
    int defaultsFund = kTc22;
    DefaultFundTypeHook = [&] { return defaultsFund; };
    ContributionWithholdingHook = [&](const Rec_TestFatt2v& h) {
        const auto& kept = h.TotalsSettingsUsed;
        return (kept && kept->defaultFundType ? *kept->defaultFundType : defaultsFund) == kTc22;
    };
    const auto typeParameters = [this](int chargeMode, bool withholding) {
        ChargeMode = chargeMode;
        WithholdingEnabled = withholding;
        WriteTypeParameters();
    };
    struct SourceCase {
        const char* what;
        std::vector<Line> lines;
        std::function<void(Rec_TestFatt2v&)> fill;
        std::function<void()> before, after;
        bool article;  // the source is the line's article: an edit of the line re-takes it
    };
    const std::vector<SourceCase> cases = {
        {"an article's other charge per unit, 5 then 7",
         {{2, 100, 22, "VITE", "Vite"}},
         [](Rec_TestFatt2v& h) { h.IVAVARIE = 22; },
         [&] {
             MakeArticles("2", "5");
             typeParameters(1, false);
         },
         [] { SetArticleCharge("7"); },
         true},
        {"an article's weight, other charges per weight",
         {{4, 10, 22, "VITE", "Vite"}},
         [](Rec_TestFatt2v& h) { h.IVAVARIE = 22; },
         [&] {
             MakeArticles("2");
             typeParameters(2, false);
         },
         [] { SetArticleWeight("3"); },
         true},
        {"the e-invoice defaults' fund type, TC22 then TC04",
         {{1, 1000, 22}},
         [](Rec_TestFatt2v& h) {
             h.PercRitAcc = 20;
             h.PercContrb3 = 4;
             h.IvaContrb3 = 22;
         },
         [&] { typeParameters(0, true); },
         [&] { defaultsFund = kTc04; },
         false},
    };
    for (const SourceCase& c : cases) {
        SCOPED_TRACE(c.what);
        RemoveArchive();
        defaultsFund = kTc22;
        c.before();
        SaveInvoice(1, c.lines, c.fill);
        const Figures saved(CurrentDocumentHeader.REC);
        c.after();
        const Files before = Disk();

        // Opened: as saved, with no word; the editor's opening works the same figures out.
        ASSERT_TRUE(Open(1));
        EXPECT_TRUE(messages.shown.empty()) << Shown(ShownTexts());
        EXPECT_EQ(Figures(CurrentDocumentHeader.REC), saved) << "opened";
        RecalculateDocumentTotals();
        EXPECT_EQ(Figures(CurrentDocumentHeader.REC), saved) << "restated";
        ASSERT_TRUE(CurrentDocumentHeader.REC.TotalsSettingsUsed.has_value());
        if (!c.article) {
            EXPECT_EQ(CurrentDocumentHeader.REC.TotalsSettingsUsed->defaultFundType, kTc22);
        }
        EXPECT_EQ(Disk(), before) << "nothing written by the opening";
        // Saved again untouched: the archive keeps the figures.
        CurrentRecipientCode = CurrentDocumentKey.PartyCode;
        ASSERT_TRUE(SaveDocument(false));
        ASSERT_TRUE(Open(1));
        EXPECT_EQ(Figures(CurrentDocumentHeader.REC), saved) << "saved again";

        if (c.article) {
            // The quantity changed: the charge per unit the line took, times the new quantity.
            CurrentDocumentLines->REC.QTA1 *= 2;
            const std::optional<Rec_DettFatt2v::ArticleFigures> kept = CurrentDocumentLines->REC.ArticleTaken;
            ASSERT_TRUE(kept.has_value());
            RecalculateDocumentTotals();
            EXPECT_EQ(CurrentDocumentLines->REC.ArticleTaken, kept);
            const double doubled = CurrentDocumentHeader.REC.SPEVARIE;
            EXPECT_NEAR(doubled, 2 * saved.charges, 0.005) << "the kept charge for the new quantity";
            // The article picked again (the lines window drops what a changed article took): today's values.
            CurrentDocumentLines->REC.ArticleTaken.reset();
            RecalculateDocumentTotals();
            EXPECT_GT(std::fabs(CurrentDocumentHeader.REC.SPEVARIE - doubled), 0.005) << "today's article";
            ASSERT_TRUE(Open(1));
        }

        // Saved as a new document: today's settings and sources, which give another total.
        InitHeaderDefaults(true);
        EXPECT_FALSE(CurrentDocumentHeader.REC.TotalsSettingsUsed.has_value());
        for (const ARTC* n = CurrentDocumentLines; n; n = n->Pasucc) EXPECT_FALSE(n->REC.ArticleTaken.has_value());
        RecalculateDocumentTotals();
        EXPECT_GT(std::fabs(CurrentDocumentHeader.REC.TOT_FATTURA - saved.total), 0.005) << "today's sources";
        if (!c.article) {
            EXPECT_EQ(CurrentDocumentHeader.REC.TotalsSettingsUsed->defaultFundType, kTc04);
        }

        if (archives::ArticlesArchive) archives::ReleaseArchive(archives::ArticlesArchive);
        ASSERT_TRUE(platform::SaveWholeFile(parameters, shippedParameters).Ok());
        ResetDocParams();
        LoadCurrentDocParams();
    }
}

// What a line took from its article rides the lines window's hidden column with the article it was taken for:
// read back as it was while the row names the same article, dropped once the row names another (the code
// changed, or for a line without a code its description), so that the totals take that article's now.
TEST(LineArticleTaken, TheLinesWindowKeepsWhatALineTookWhileItNamesTheSameArticle) {
    Rec_DettFatt2v line;
    line.CODART = "VITE";
    line.DSCR = "Vite";
    line.ArticleTaken = Rec_DettFatt2v::ArticleFigures{0.1 + 0.2, 1.0 / 3};
    const std::string cell = ArticleTakenCellText(line);
    struct Case {
        const char* what;
        std::function<void(Rec_DettFatt2v&)> edit;
        bool kept;
    };
    const Case cases[] = {
        {"untouched", [](Rec_DettFatt2v&) {}, true},
        {"quantity and description changed", [](Rec_DettFatt2v& l) { l.QTA1 = 9; l.DSCR = "Altra"; }, true},
        {"another code", [](Rec_DettFatt2v& l) { l.CODART = "BULLONE"; }, false},
        {"the code cleared", [](Rec_DettFatt2v& l) { l.CODART.clear(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rec_DettFatt2v row = line;
        row.ArticleTaken.reset();
        c.edit(row);
        TakeArticleTakenCell(cell, row);
        EXPECT_EQ(row.ArticleTaken, c.kept ? line.ArticleTaken : std::nullopt);
    }
    // A line without a code names its article by its description.
    line.CODART.clear();
    const std::string byDescription = ArticleTakenCellText(line);
    Rec_DettFatt2v row = line;
    TakeArticleTakenCell(byDescription, row);
    EXPECT_EQ(row.ArticleTaken, line.ArticleTaken);
    row.DSCR = "Bullone";
    TakeArticleTakenCell(byDescription, row);
    EXPECT_EQ(row.ArticleTaken, std::nullopt);
    // Nothing taken, nothing written; a cell that does not read gives nothing.
    EXPECT_EQ(ArticleTakenCellText(Rec_DettFatt2v{}), "");
    TakeArticleTakenCell("x;y;CVITE", row);
    EXPECT_EQ(row.ArticleTaken, std::nullopt);
}

// Invoice 2 saved twice; then the main set's key, header or line file, or the note of a stopped rewrite,
// cannot be opened or read, once up to six times in a row (a disk error, then a file the user may not read),
// with the main set newer than the mirror (a save that stopped between the two) and older (a stopped rewrite
// noted, its mirror the last whole save): the opening tells the file and the cause, opens nothing for saving
// and writes nothing; once the file reads again the newer save opens whole. An invoice that did open is
// changed and saved with the failures still to come: the save writes over the newer save, or tells the file
// and the cause and writes nothing; never the older copy. The check of an archive whose file cannot be read
// tells it and writes nothing.
TEST_F(StoredDocumentTest, AFileThatCannotBeReadIsToldAndNothingIsWritten) {
    const TwoSaves saves = SaveInvoiceTwice();
    ASSERT_EQ(saves.second.count("SAL"), 1u) << "the note stays between saves";
    const Files mainNewer = saves.MainNewer(), mainOlder = saves.MainOlder();
    struct State {
        const char* what;
        const Files* files;
    };
    struct Failing {
        const char* what;
        platform::FileStep step;
        platform::FileFault fault;
        const char* cause;
        int fewestTimes;  // the rows start at failing this many times in a row
    };
    const Failing failings[] = {
        {"open", platform::FileStep::Open, platform::FileFault::Fail, "errore del disco o della rete", 1},
        {"read", platform::FileStep::Read, platform::FileFault::Fail, "errore del disco o della rete", 1},
        // Another cause, told as it is: refused at every try.
        {"open refused", platform::FileStep::Open, platform::FileFault::Denied, "accesso negato", 6},
    };
    for (const State& state : {State{"the main set newer than the mirror", &mainNewer},
                               State{"the main set older than the mirror, its rewrite noted", &mainOlder}}) {
        for (const char* extension : {"KEY", "TST", "DTT", "SAL"}) {
            for (const Failing& failing : failings) {
                int told = 0;
                for (int times = failing.fewestTimes; times <= 6; ++times) {
                    SCOPED_TRACE(std::string(state.what) + ", " + extension + ", " + failing.what + " failing " +
                                 std::to_string(times) + " times");
                    Put(*state.files);
                    const std::string name = FileName(extension);
                    FailOpens(name, times, failing.step, failing.fault);
                    // The file layer tries a name again in its spelling on disk, and the note is read more than
                    // once: a file that fails once may still read. Either the newer save opens whole, or the
                    // user is told.
                    if (!Open(2)) {
                        ++told;
                        EXPECT_TRUE(CurrentDocumentUnreadable);
                        EXPECT_TRUE(CurrentDocumentReadOnly);
                        ASSERT_EQ(messages.shown.size(), 1u) << Shown(ShownTexts());
                        const std::string& text = messages.shown[0].text;
                        EXPECT_NE(text.find("Il documento N. 2 non \xE8 leggibile"), std::string::npos) << text;
                        EXPECT_NE(text.find(name), std::string::npos) << text;
                        EXPECT_NE(text.find(failing.cause), std::string::npos) << text;
                        messages.Clear();
                        EXPECT_FALSE(SaveDocument(false));
                        EXPECT_TRUE(messages.Contains("non leggibile")) << Shown(ShownTexts());
                        platform::SetFileFaultHook({});
                        EXPECT_EQ(Disk(), *state.files) << "nothing written";
                        // Readable again: the newer save opens whole and editable.
                        EXPECT_TRUE(Open(2)) << Shown(ShownTexts());
                        EXPECT_EQ(Descriptions(), "Riga nuova;Riga;");
                    } else {
                        EXPECT_TRUE(messages.shown.empty()) << Shown(ShownTexts());
                        EXPECT_FALSE(CurrentDocumentReadOnly);
                        EXPECT_EQ(Descriptions(), "Riga nuova;Riga;");
                        // Changed and saved while the file may still fail.
                        CurrentRecipientCode = CurrentDocumentKey.PartyCode;
                        Rec_DettFatt2v added;
                        added.DSCR = "Aggiunta";
                        added.QTA1 = 1;
                        AppendNewDocumentLine(added);
                        RecalculateDocumentTotals();
                        messages.Clear();
                        const bool saved = SaveDocument(false);
                        platform::SetFileFaultHook({});
                        std::vector<std::string> expected = {"Riga nuova", "Riga"};
                        if (saved) {
                            expected.push_back("Aggiunta");
                            EXPECT_TRUE(messages.shown.empty()) << Shown(ShownTexts());
                            EXPECT_EQ(ReadFromOneSet(2, true), ReadFromOneSet(2, false));
                        } else {
                            ASSERT_EQ(messages.shown.size(), 1u) << Shown(ShownTexts());
                            const std::string& text = messages.shown[0].text;
                            EXPECT_NE(text.find(name), std::string::npos) << text;
                            EXPECT_NE(text.find(failing.cause), std::string::npos) << text;
                        }
                        EXPECT_EQ(ReadFromOneSet(2, false).lines, expected);
                        continue;
                    }
                    EXPECT_FALSE(CurrentDocumentReadOnly);
                    // The main set holds the newer save: the stopped rewrite put back from the mirror, never the
                    // older mirror copied over the newer main set.
                    EXPECT_EQ(ReadFromOneSet(2, false).lines, (std::vector<std::string>{"Riga nuova", "Riga"}));
                }
                // A note read three times over: only failing at every try is it told; the document's own files
                // are told once they fail more often than the file layer tries them again.
                EXPECT_GE(told, std::string(extension) == "SAL" || failing.fewestTimes > 1 ? 1 : 4)
                    << "a file failing at every try is told";
            }
        }
    }
    for (const char* extension : {"KEY", "TST", "DTT", "SAL"}) {
        SCOPED_TRACE(std::string("the check, ") + extension + " failing");
        Put(mainNewer);
        FailOpens(FileName(extension), 1000);
        bool errorFound = false;
        const std::string listed = Check(errorFound);
        platform::SetFileFaultHook({});
        EXPECT_TRUE(errorFound);
        EXPECT_NE(listed.find("archivio non leggibile, non controllato"), std::string::npos) << listed;
        EXPECT_NE(listed.find(FileName(extension)), std::string::npos) << listed;
        EXPECT_EQ(Disk(), mainNewer) << "nothing written";
    }
}

// The data folder an interrupted save of an earlier build left: invoices 1-3 whole in both sets, key 4 of
// the main set in use over a header blank but for its number, without lines, free in the mirror. Opened,
// it is told and not for saving; the check lists it and copies nothing; number 4 goes to the next invoice,
// which is saved over the key that held nothing; the invoices around it open and save whole.
TEST_F(StoredDocumentTest, TheKeyOfNoSavedInvoiceIsToldNeverSpreadAndHoldsNoNumber) {
    const std::string fixture =
        testing_support::SourceDir() + "/tests/fixtures/stored-damage/phantom-key/Dati/Archivi/";
    for (const char* extension : {"KEY", "TST", "DTT", "DAT", "NID", "DSV"})
        for (bool mirror : {false, true}) {
            std::string bytes;
            if (!platform::ReadWholeFile(fixture + FileName(extension, mirror), 1 << 20, bytes).Ok()) continue;
            ASSERT_TRUE(platform::SaveWholeFile(DocArchivePath(extension, mirror), bytes).Ok());
        }
    const Files before = Disk();
    ASSERT_EQ(before.count("mirror KEY"), 1u);

    EXPECT_FALSE(Open(4));
    EXPECT_TRUE(CurrentDocumentReadOnly);
    ASSERT_EQ(messages.shown.size(), 1u) << Shown(ShownTexts());
    EXPECT_NE(messages.shown[0].text.find("Il documento N. 4 \xE8 danneggiato: la chiave \xE8 in uso ma non indica "
                                          "alcun destinatario, la testata \xE8 vuota e non ci sono righe: non \xE8 un "
                                          "documento salvato"),
              std::string::npos)
        << messages.shown[0].text;
    messages.Clear();
    EXPECT_FALSE(SaveDocument(false));
    EXPECT_TRUE(messages.Contains("documento danneggiato aperto in sola lettura"));
    for (int number : {1, 2, 3}) {
        EXPECT_TRUE(Open(number)) << number;
        EXPECT_TRUE(messages.shown.empty());
    }
    bool errorFound = false;
    std::string listed = Check(errorFound);
    EXPECT_TRUE(errorFound);
    EXPECT_NE(listed.find("k=4 la chiave \xE8 in uso ma non indica alcun destinatario"), std::string::npos) << listed;
    EXPECT_NE(listed.find("k=4 copia di sicurezza diversa dall'archivio: non riparata (archivio: danneggiato; copia "
                          "di sicurezza: chiave mancante)"),
              std::string::npos)
        << listed;
    EXPECT_EQ(Disk(), before) << "nothing written by the opening or the check";

    // Number 4 is free: the next invoice takes it, in both sets.
    NextDocumentId();
    EXPECT_EQ(CurrentDocumentNumber, 4);
    EXPECT_TRUE(OpenNewDocument());
    EXPECT_FALSE(IsLiveDocument());
    SaveInvoice(4, {{2, 30, 22, "", "Nuova"}});
    EXPECT_EQ(CurrentDocumentNumber, 4);
    EXPECT_TRUE(Open(4));
    EXPECT_EQ(Descriptions(), "Nuova;");
    EXPECT_EQ(ReadFromOneSet(4, true), ReadFromOneSet(4, false));
    // Around it: invoice 3 changed and saved, the next number after 4.
    ASSERT_TRUE(Open(3));
    CurrentRecipientCode = CurrentDocumentKey.PartyCode;
    CurrentDocumentLines->REC.QTA1 = 5;
    RecalculateDocumentTotals();
    EXPECT_TRUE(SaveDocument(false));
    NextDocumentId();
    EXPECT_EQ(CurrentDocumentNumber, 5);
    listed = Check(errorFound);
    EXPECT_FALSE(errorFound) << listed;
}

// Invoice 3's key in the main set zero-filled, the mirror set lost, the number counter zero-filled too or not;
// invoice 3 the last one (the key file ends in a zero record) or one before another. Its header and lines are
// still in the archive: it is a damaged invoice, never a free number. Opened, it is told and read-only; the next
// number is never 3, a new invoice saved at 3 moves past it, and the start tells the zero record for what it
// holds; the check lists it, makes the mirror again without it, and writes nothing over it.
TEST_F(StoredDocumentTest, AZeroFilledKeyWhoseRecordsAreLeftKeepsItsNumber) {
    for (const bool last : {true, false}) {
        for (const bool counterZeroed : {true, false}) {
            SCOPED_TRACE(std::string(last ? "the last invoice" : "an invoice before another") +
                         (counterZeroed ? ", the counter zero-filled" : ""));
            RemoveArchive();
            for (int n = 1; n <= (last ? 3 : 4); ++n) SaveInvoice(n, {{1, 10.0 * n, 22}, {2, 5, 22}});
            const std::string key = DocArchivePath("KEY", false);
            {
                RecordFile keys(KeyRecordSize);
                ASSERT_TRUE(keys.OpenWrite(key, 1, false));
                const std::string zeros(KeyRecordSize, '\0');
                ASSERT_TRUE(keys.Write(3, zeros.data()));
            }
            for (const char* extension : {"KEY", "TST", "DTT", "DAT", "NID"})
                (void)platform::RemoveFile(DocArchivePath(extension, true));
            if (counterZeroed) {
                std::string counter;
                ASSERT_TRUE(platform::ReadWholeFile(DocArchivePath("NID", false), 64, counter).Ok());
                ASSERT_TRUE(platform::SaveWholeFile(DocArchivePath("NID", false), std::string(counter.size(), '\0')).Ok());
            }
            const std::string third = ReadSet(false).at("TST");

            messages.Clear();
            NextDocumentId();
            EXPECT_EQ(CurrentDocumentNumber, last ? 4 : 5);
            // Told once a run for a key file of that length: the first time here.
            if (last && counterZeroed) {
                ASSERT_EQ(messages.shown.size(), 1u) << Shown(ShownTexts());
                const std::string& text = messages.shown[0].text;
                EXPECT_NE(text.find("termina con 1 record azzerati"), std::string::npos) << text;
                EXPECT_NE(text.find("documenti N. 3 sono ancora nell'archivio"), std::string::npos) << text;
                EXPECT_EQ(text.find("non contengono documenti"), std::string::npos) << text;
            }
            CurrentDocumentNumber = 3;
            EXPECT_FALSE(OpenNewDocument()) << "number 3 is taken";

            EXPECT_FALSE(Open(3));
            EXPECT_TRUE(CurrentDocumentReadOnly);
            ASSERT_EQ(messages.shown.size(), 1u) << Shown(ShownTexts());
            EXPECT_NE(messages.shown[0].text.find("Il documento N. 3 \xE8 danneggiato: la chiave nell'archivio \xE8 "
                                                  "azzerata, ma ne restano la testata o le righe"),
                      std::string::npos)
                << messages.shown[0].text;
            messages.Clear();
            EXPECT_FALSE(SaveDocument(false));
            EXPECT_TRUE(messages.Contains("documento danneggiato aperto in sola lettura"));

            // A new invoice asked at number 3 is saved past it, the mirror made again on the way.
            SaveInvoice(3, {{1, 99, 22, "", "Nuova"}});
            EXPECT_EQ(CurrentDocumentNumber, last ? 4 : 5);
            EXPECT_TRUE(Open(CurrentDocumentNumber));
            EXPECT_EQ(Descriptions(), "Nuova;");
            bool errorFound = false;
            const std::string listed = Check(errorFound);
            EXPECT_TRUE(errorFound);
            EXPECT_NE(listed.find("k=3 la chiave nell'archivio \xE8 azzerata, ma ne restano la testata o le righe"),
                      std::string::npos)
                << listed;
            EXPECT_NE(listed.find("k=3 documento danneggiato senza copia di sicurezza, non riparato"),
                      std::string::npos)
                << listed;
            EXPECT_FALSE(ReadFromOneSet(3, true).live) << "no copy of damage in the mirror";
            EXPECT_EQ(ReadSet(false).at("TST").substr(0, third.size()), third) << "nothing written over invoice 3";
            StoredDocument zero;
            ReadStoredDocument(false, 3, zero);
            EXPECT_TRUE(zero.zeroKey && zero.recordsLeft);
        }
    }
}

// A main set whose mirror is missing, invoice 4 damaged in it (its key without header and lines): the mirror
// is made again, by a save and by the check, with every whole invoice and never invoice 4; the check then
// tells it as damaged in the archive alone. A mirror holding invoice 4 whole is never replaced by such a copy.
TEST_F(StoredDocumentTest, AMissingMirrorIsMadeAgainWithoutTheDamagedDocuments) {
    const std::vector<StoredInvoice> main = {{1, "Uno", {100}},
                                             {2, "Due", {50, 25}},
                                             {3, "Tre", {10, 20}},
                                             {4, "Quattro", {30, 30}, std::nullopt, true, false, false},
                                             {5, "Cinque", {5}}};
    for (const bool byTheCheck : {false, true}) {
        SCOPED_TRACE(byTheCheck ? "made by the check" : "made by a save");
        RemoveArchive();
        WriteSet(false, main, 5);
        if (byTheCheck) {
            bool errorFound = false;
            (void)Check(errorFound);
        } else {
            SaveInvoice(6, {{1, 60, 22}});
        }
        ASSERT_TRUE(platform::FileExists(DocArchivePath("KEY", true)));
        for (int number : {1, 2, 3, 5})
            EXPECT_EQ(ReadFromOneSet(number, true), ReadFromOneSet(number, false)) << number;
        EXPECT_FALSE(ReadFromOneSet(4, true).live) << "no copy of the damage in the mirror";
        bool errorFound = false;
        const std::string listed = Check(errorFound);
        EXPECT_NE(
            listed.find("k=4 copia di sicurezza diversa dall'archivio: non riparata (archivio: danneggiato; copia "
                        "di sicurezza: chiave vuota)"),
            std::string::npos)
            << listed;
        EXPECT_EQ(listed.find("anche nella copia di sicurezza"), std::string::npos) << listed;
    }
    // A mirror that cannot be written during a save is never replaced by the main set while it holds invoice 4
    // whole: the save tells it, and the check then repairs the main set from it.
    RemoveArchive();
    WriteSet(false, main, 5);
    WriteSet(
        true,
        {{1, "Uno", {100}}, {2, "Due", {50, 25}}, {3, "Tre", {10, 20}}, {4, "Quattro", {30, 30}}, {5, "Cinque", {5}}},
        5);
    const StoredView whole = ReadFromOneSet(4, true);
    platform::SetFileFaultHook(
        [mirror = FileName("TST", true)](const platform::FileFaultPoint& p) {
            return p.step == platform::FileStep::Open && core::GetFileNameOfPath(p.path) == mirror
                       ? platform::FileFault::Fail
                       : platform::FileFault::None;
        },
        platform::FaultSteps::WritesAndOpens);
    messages.Clear();
    StartNewDocument(6, 7);
    CurrentDocumentHeader.REC.DAA = 2018;
    EXPECT_TRUE(SaveDocument(true));
    platform::SetFileFaultHook({});
    EXPECT_TRUE(messages.Contains("Nel salvataggio della copia di sicurezza del documento N. 6"))
        << Shown(ShownTexts());
    EXPECT_EQ(ReadFromOneSet(4, true), whole);
    bool errorFound = false;
    const std::string listed = Check(errorFound);
    EXPECT_NE(listed.find("k=4 copia di sicurezza diversa dall'archivio: archivio ripristinato dalla copia di "
                          "sicurezza"),
              std::string::npos)
        << listed;
    EXPECT_EQ(ReadFromOneSet(4, false), whole);
}

// Invoice 4 lost or damaged in the main set, whole in the mirror: the opening makes it again from the mirror
// and tells the user, and a new invoice never takes its number.
TEST_F(StoredDocumentTest, AMainSetThatLostADocumentTheMirrorHoldsWholeIsRepairedAtTheOpening) {
    const std::vector<StoredInvoice> whole = {
        {1, "Uno", {100}}, {2, "Due", {50, 25}}, {3, "Tre", {10, 20}}, {4, "Quattro", {30, 30}}};
    const StoredInvoice noKey{4, "Quattro", {30, 30}, std::nullopt, false};
    struct Case {
        const char* what;
        std::function<void()> damage;
        const char* told;
    };
    const auto patchMain = [](const char* extension, size_t recordSize, int32_t record, const std::string& bytes) {
        RecordFile file(recordSize);
        ASSERT_TRUE(file.OpenWrite(DocArchivePath(extension, false), 1, false));
        ASSERT_TRUE(file.WriteAt(static_cast<long long>(record) * static_cast<long long>(recordSize), bytes.data(),
                                 bytes.size()));
    };
    const Case cases[] = {
        {"its key record zero-filled", [&] { patchMain("KEY", KeyRecordSize, 4, std::string(KeyRecordSize, '\0')); },
         "la chiave nell'archivio \xE8 azzerata, ma ne restano la testata o le righe"},
        {"the key file ends before it",
         [&] {
             WriteSet(false, {whole[0], whole[1], whole[2], noKey}, 4);
         },
         "l'archivio ha perso la chiave del documento"},
        {"a filler written over its key",
         [&] {
             WriteSet(false, {whole[0], whole[1], whole[2], noKey, {5, "Cinque", {5}}}, 5);
         },
         "la chiave nell'archivio \xE8 vuota"},
        {"the header of another invoice",
         [&] {
             std::string number(4, '\0');
             platform::PutI32(reinterpret_cast<uint8_t*>(number.data()), 9);
             patchMain("TST", HeaderRecordSize, 3, number);
         },
         "la testata \xE8 quella del documento N. 9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RemoveArchive();
        WriteSet(false, whole, 4);
        WriteSet(true, whole, 4);
        c.damage();
        // The counter behind the lost invoice, as a save that stopped before it leaves it.
        ASSERT_TRUE(WriteSmallTextFile(DocArchivePath("NID", false), "3"));
        const Files mirrorBefore = ReadSet(true);
        NextDocumentId();
        EXPECT_GT(CurrentDocumentNumber, 4) << "never the number the mirror holds";
        messages.Clear();
        EXPECT_TRUE(Open(4));
        EXPECT_EQ(Descriptions(), "L1 di Quattro;L2 di Quattro;");
        ASSERT_EQ(messages.shown.size(), 1u) << Shown(ShownTexts());
        const std::string& told = messages.shown[0].text;
        EXPECT_NE(told.find("Il documento N. 4 era danneggiato nell'archivio (" + std::string(c.told) +
                            "): \xE8 stato ripristinato dalla copia di sicurezza"),
                  std::string::npos)
            << told;
        EXPECT_EQ(ReadFromOneSet(4, false), ReadFromOneSet(4, true));
        EXPECT_EQ(ReadSet(true), mirrorBefore) << "the mirror is never written over";
        EXPECT_TRUE(Open(4));
        EXPECT_TRUE(messages.shown.empty());
    }
}

// Invoice 4's main set damaged (its header another invoice's), the mirror whole: the opening repairs it, and
// the main set cannot be read any more once the repair wrote it. The user is told one thing, that it was
// repaired, and the invoice opens as the repair wrote it; readable again, it opens with nothing to tell.
TEST_F(StoredDocumentTest, ARepairTellsWhatItWroteEvenWhenTheArchiveNoLongerReads) {
    const std::vector<StoredInvoice> whole = {
        {1, "Uno", {100}}, {2, "Due", {50, 25}}, {3, "Tre", {10, 20}}, {4, "Quattro", {30, 30}}};
    WriteSet(false, whole, 4);
    WriteSet(true, whole, 4);
    {
        RecordFile headers(HeaderRecordSize);
        ASSERT_TRUE(headers.OpenWrite(DocArchivePath("TST", false), 1, false));
        std::string number(4, '\0');
        platform::PutI32(reinterpret_cast<uint8_t*>(number.data()), 9);
        ASSERT_TRUE(headers.WriteAt(3LL * static_cast<long long>(HeaderRecordSize), number.data(), number.size()));
    }
    // Every read of the main set's files fails once the repair has written the key, its last step.
    const std::string header = FileName("TST"), lines = FileName("DTT"), key = FileName("KEY");
    bool written = false;
    platform::SetFileFaultHook(
        [&](const platform::FileFaultPoint& p) {
            const std::string name = core::GetFileNameOfPath(p.path);
            const bool mainFile = name == header || name == lines || name == key;
            if (p.step == platform::FileStep::Write && name == key) written = true;
            return written && mainFile && p.step == platform::FileStep::Read ? platform::FileFault::Fail
                                                                             : platform::FileFault::None;
        },
        platform::FaultSteps::WritesOpensAndReads);
    EXPECT_TRUE(Open(4));
    platform::SetFileFaultHook({});
    EXPECT_TRUE(written);
    ASSERT_EQ(messages.shown.size(), 1u) << Shown(ShownTexts());
    EXPECT_NE(messages.shown[0].text.find("Il documento N. 4 era danneggiato nell'archivio (la testata \xE8 quella del "
                                          "documento N. 9): \xE8 stato ripristinato dalla copia di sicurezza"),
              std::string::npos)
        << messages.shown[0].text;
    EXPECT_FALSE(CurrentDocumentReadOnly);
    EXPECT_EQ(Descriptions(), "L1 di Quattro;L2 di Quattro;");
    EXPECT_EQ(ReadFromOneSet(4, false), ReadFromOneSet(4, true));
    EXPECT_TRUE(Open(4));
    EXPECT_TRUE(messages.shown.empty()) << Shown(ShownTexts());
}

// The line history of a save is on the disk before the save answers; a history that cannot be written is
// told once, naming the file and the cause, the invoice itself saved.
TEST_F(StoredDocumentTest, TheLineHistoryIsOnTheDiskWithTheSave) {
    std::vector<std::string> steps;
    const std::string history = FileName("DSV");
    platform::SetWriteJournal([&](const platform::JournalEntry& e) {
        if (core::GetFileNameOfPath(e.path) != history) return;
        if (e.step == platform::JournalStep::Write) steps.push_back("write");
        if (e.step == platform::JournalStep::SyncData) steps.push_back("sync");
    });
    SaveInvoice(1, {{1, 50, 22}, {2, 5, 22}});
    platform::SetWriteJournal({});
    EXPECT_EQ(steps, (std::vector<std::string>{"write", "sync"}));
    const Files saved = Disk();

    platform::SetFileFaultHook([&history](const platform::FileFaultPoint& p) {
        return p.step == platform::FileStep::Write && core::GetFileNameOfPath(p.path) == history
                   ? platform::FileFault::NoSpace
                   : platform::FileFault::None;
    });
    ASSERT_TRUE(Open(1));
    CurrentRecipientCode = CurrentDocumentKey.PartyCode;
    CurrentDocumentLines->REC.DSCR = "Cambiata";
    messages.Clear();
    EXPECT_TRUE(SaveDocument(false));
    platform::SetFileFaultHook({});
    ASSERT_EQ(messages.shown.size(), 1u) << Shown(ShownTexts());
    EXPECT_NE(messages.shown[0].text.find("storico del dettaglio del documento N. 1"), std::string::npos);
    EXPECT_NE(messages.shown[0].text.find(history), std::string::npos) << messages.shown[0].text;
    EXPECT_NE(messages.shown[0].text.find("disco pieno"), std::string::npos) << messages.shown[0].text;
    EXPECT_EQ(Disk().at("DSV"), saved.at("DSV")) << "no piece of a record";
    EXPECT_TRUE(Open(1));
    EXPECT_EQ(Descriptions(), "Cambiata;Riga;");
}

// A header changed from the summary while the recipient of another invoice is the last one chosen keeps the
// party its key names; a header is never written over an invoice damaged on file.
TEST_F(StoredDocumentTest, AHeaderChangeKeepsThePartyAndNeverWritesOverDamage) {
    SaveInvoice(1, {{1, 50, 22}}, {}, 7);
    SaveInvoice(2, {{1, 60, 22}}, {}, 9);
    CurrentRecipientCode = 7;  // the last invoice edited
    CurrentDocumentNumber = 2;
    ASSERT_TRUE(LoadDocumentHeader());
    CurrentDocumentHeader.REC.TipoLavDoc = 3;
    EXPECT_TRUE(SaveDocumentHeader());
    for (bool mirror : {false, true}) EXPECT_EQ(ReadFromOneSet(2, mirror).party, 9) << mirror;

    RecordFile headers(HeaderRecordSize);
    ASSERT_TRUE(headers.OpenWrite(DocArchivePath("TST", false), 1, false));
    std::string number(4, '\0');
    platform::PutI32(reinterpret_cast<uint8_t*>(number.data()), 9);
    ASSERT_TRUE(headers.WriteAt(static_cast<long long>(HeaderRecordSize), number.data(), number.size()));
    headers.Close();
    const Files before = Disk();
    ForgetShownDocuments();  // a run that did not save it
    CurrentDocumentNumber = 2;
    ASSERT_TRUE(LoadDocumentHeader());
    CurrentDocumentHeader.REC.TipoLavDoc = 4;
    messages.Clear();
    EXPECT_FALSE(SaveDocumentHeader());
    ASSERT_EQ(messages.shown.size(), 1u) << Shown(ShownTexts());
    EXPECT_NE(messages.shown[0].text.find("la testata \xE8 quella del documento N. 9"), std::string::npos)
        << Shown(ShownTexts());
    EXPECT_EQ(Disk(), before);
}

// A save stopped between the two sets leaves the main set of invoice 2 newer than its mirror. The next save of
// the invoice, failing at each of its writes and syncs in turn, leaves in the main set the newer save or the
// new one, whole, and the invoice opens as that; never the older copy the mirror held, put back over it.
TEST_F(StoredDocumentTest, ASaveThatFailsOverAMainSetNewerThanItsMirrorKeepsTheNewerSave) {
    const Files mainNewer = SaveInvoiceTwice().MainNewer();
    const auto edit = [this, &mainNewer] {
        Put(mainNewer);
        ASSERT_TRUE(Open(2));
        CurrentRecipientCode = CurrentDocumentKey.PartyCode;
        CurrentDocumentLines->REC.DSCR = "Terza";
        RecalculateDocumentTotals();
    };
    edit();
    const int steps = testing_support::CountWriteSteps([] { EXPECT_TRUE(SaveDocument(false)); });
    ASSERT_GT(steps, 4);
    for (int step = 1; step <= steps; ++step) {
        SCOPED_TRACE("write " + std::to_string(step) + " of " + std::to_string(steps) + " failing");
        edit();
        platform::SetFileFaultHook([step, seen = 0](const platform::FileFaultPoint&) mutable {
            return ++seen == step ? platform::FileFault::Fail : platform::FileFault::None;
        });
        messages.Clear();
        const bool saved = SaveDocument(false);
        platform::SetFileFaultHook({});
        if (!saved) {
            EXPECT_TRUE(messages.Contains("errore del disco o della rete")) << Shown(ShownTexts());
        }
        const std::string lines = saved ? "Terza;Riga;" : "Riga nuova;Riga;";
        EXPECT_TRUE(Open(2)) << Shown(ShownTexts());
        EXPECT_EQ(Descriptions(), lines);
        EXPECT_EQ(ReadFromOneSet(2, false).lines,
                  (std::vector<std::string>{saved ? "Terza" : "Riga nuova", "Riga"}));
    }
}
