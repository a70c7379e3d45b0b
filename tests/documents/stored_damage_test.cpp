// Damage already on the disk, in data folders written record by record (never by a save): a header whose
// totals are those of other lines, in both sets; a live key without its header and lines, in the main set
// only and in both (as a save leaves a key, and as an earlier check left one of no number); a header and
// lines whose key never reached the disk, and a main key file that lost the last record the mirror holds
// (at its end, or under a filler the next save wrote over its place).
// Opened, a damaged invoice is told, naming what disagrees, and stays read-only, unless the mirror holds it
// whole and repairs it (told too); one whose header's totals are not those of its lines is the invoice as
// saved: told with both figures, editable. The integrity check never copies a copy that fails its checks
// over the other set, even one that holds nothing or the same, and lists each finding once; the next invoice
// takes the number after the last one a saved invoice holds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/program_values.h"
#include "document_test_support.h"
#include "documents/document_store.h"
#include "documents/document_totals.h"
#include "platform/text_file.h"
#include "stored_archive.h"

using namespace documents;
using stored_archive::ReadSet;
using stored_archive::StoredInvoice;
using stored_archive::WriteSet;

namespace {

class StoredDamageTest : public DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        InstallShippedData();
        platform::MakeFolder(core::GetFolderOfPath(DocArchivePath("KEY", false)));
        testing_support::ShowEveryMessage();
        ContributionWithholdingHook = [](const Rec_TestFatt2v&) { return false; };
    }

    // The three invoices every folder holds whole in both sets.
    static std::vector<StoredInvoice> Whole() {
        return {{1, "Uno", {100}}, {2, "Due", {50, 25}}, {3, "Tre", {10, 20}}};
    }
    static std::vector<StoredInvoice> With(std::vector<StoredInvoice> invoices, const StoredInvoice& added) {
        invoices.push_back(added);
        return invoices;
    }
    // Opens invoice `number` as the editor does.
    bool Open(int number) {
        messages.Clear();
        ForgetShownDocuments();
        CurrentDocumentReadOnly = false;
        CurrentDocumentNumber = number;
        return LoadDocument();
    }
    static std::string Descriptions() {
        std::string text;
        for (const ARTC* n = CurrentDocumentLines; n; n = n->Pasucc) text += n->REC.DSCR + ";";
        return text;
    }
    // The integrity check of this year's invoices; the list of what it found.
    static std::string Check(bool& errorFound) {
        const std::string list = core::GetArchiveErrorListPath();
        std::remove(list.c_str());
        errorFound = false;
        EXPECT_TRUE(CheckDocumentArchives(1, 2018, 2018, errorFound)) << "every archive locked";
        CurrentDocumentYear = 2018;
        SetCurrentSeries(0);
        std::vector<std::string> lines;
        (void)platform::ReadTextLines(list, lines);
        std::string text;
        for (const std::string& line : lines) text += line + "\n";
        return text;
    }
    static int NextNumber() {
        NextDocumentId();
        return CurrentDocumentNumber;
    }
};

// What the opening makes of the invoice the damage is in.
enum class Opening {
    Nothing,     // no document there, nothing told
    Difference,  // its totals are not those of its lines: told with both figures, editable
    Damage,      // told as damaged, read-only
    Repaired,    // made again from the mirror's whole copy, told
};

struct DamageCase {
    const char* what;
    std::vector<StoredInvoice> main, mirror;
    int32_t counter;   // the internal-number counter of the folder
    int damaged;       // the invoice the damage is in
    Opening opening;
    const char* told;    // what the opening says disagrees
    const char* listed;  // what the check lists of it
    bool mainRepaired;   // the check (or the opening) makes the main set's copy again from the mirror
    int next;            // the number the next new invoice takes
};

}  // namespace

TEST_F(StoredDamageTest, DamageOnTheDiskIsToldAndNeverSpreadATotalsDifferenceStaysEditable) {
    core::TodayYear = 2018;
    const StoredInvoice v1{4, "Fattura v1", {40, 50, 50}, std::vector<double>{50, 50, 50}};  // 183,00 over 170,80
    const StoredInvoice keyAlone{4, "Quattro", {30, 30}, std::nullopt, true, false, false};
    const StoredInvoice phantom{4, "-", {}, std::nullopt, true, false, false, 0, 0, true};
    const StoredInvoice noKey{4, "Quattro", {30, 30}, std::nullopt, false};
    const StoredInvoice four{4, "Quattro", {30, 30}};
    const StoredInvoice five{5, "Cinque", {5}};
    std::vector<StoredInvoice> twoDamaged = Whole();
    twoDamaged[1].totalsOf = std::vector<double>{50, 50};
    twoDamaged.push_back(four);
    const std::vector<DamageCase> cases = {
        {"header totals over other lines in both sets", With(Whole(), v1), With(Whole(), v1), 4, 4, Opening::Difference,
         "i totali della testata (183,00) sono diversi da quelli delle righe (170,80)",
         "k=4 totali della Testata diversi dalle righe (Testata 183,00 - righe 170,80)", false, 5},
        {"the same in the middle of the year", twoDamaged, twoDamaged, 4, 2, Opening::Difference,
         "i totali della testata (122,00) sono diversi da quelli delle righe (91,50)",
         "k=2 totali della Testata diversi dalle righe (Testata 122,00 - righe 91,50)", false, 5},
        {"a live key without header and lines in the main set only", With(Whole(), keyAlone), Whole(), 3, 4,
         Opening::Damage, "la chiave \xE8 in uso ma mancano la testata e le righe",
         "k=4 copia di sicurezza diversa dall'archivio: non riparata (archivio: danneggiato; copia di sicurezza: "
         "chiave mancante)",
         false, 5},
        {"a live key without header and lines in both sets", With(Whole(), keyAlone), With(Whole(), keyAlone), 3, 4,
         Opening::Damage, "la chiave \xE8 in uso ma mancano la testata e le righe",
         "k=4 documento danneggiato anche nella copia di sicurezza, non riparato", false, 5},
        // A key of no party over no header nor lines holds nothing anyone saved: its number is the next one's.
        {"a key of no number, party 0, without header or lines, in the main set only", With(Whole(), phantom), Whole(),
         3, 4, Opening::Damage,
         "la chiave porta il numero 0; la chiave \xE8 in uso ma non indica alcun destinatario, la testata manca e "
         "non ci sono righe: non \xE8 un documento salvato",
         "k=4 copia di sicurezza diversa dall'archivio: non riparata", false, 4},
        {"a header and lines without their key", With(Whole(), noKey), Whole(), 3, 4, Opening::Nothing, "", "", false,
         4},
        {"the main key file lost the last record, the mirror holds it whole", With(Whole(), noKey), With(Whole(), four),
         3, 4, Opening::Repaired, "l'archivio ha perso la chiave del documento", "", true, 5},
        {"a filler over the main key record lost, an invoice saved after it", With(With(Whole(), noKey), five),
         With(With(Whole(), four), five), 5, 4, Opening::Repaired, "la chiave nell'archivio \xE8 vuota", "", true, 6},
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.what);
        WriteSet(false, c.main, c.counter);
        WriteSet(true, c.mirror, c.counter);
        const auto mainBefore = ReadSet(false), mirrorBefore = ReadSet(true);

        // Opened: told, naming the invoice and what disagrees; a difference of totals editable, damage read-only.
        const bool opened = Open(c.damaged);
        EXPECT_EQ(opened, c.opening == Opening::Nothing || c.opening == Opening::Repaired);
        EXPECT_EQ(CurrentDocumentReadOnly, c.opening == Opening::Damage);
        if (c.opening == Opening::Nothing) {
            EXPECT_TRUE(messages.shown.empty()) << messages.shown[0].text;
            EXPECT_FALSE(IsLiveDocument()) << "no invoice where no key holds one";
        } else {
            ASSERT_EQ(messages.shown.size(), 1u);
            const std::string& text = messages.shown[0].text;
            const std::string head = "Il documento N. " + std::to_string(c.damaged) +
                                     (c.opening == Opening::Damage     ? " \xE8 danneggiato: "
                                      : c.opening == Opening::Repaired ? " era danneggiato nell'archivio ("
                                                                       : " non \xE8 stato salvato per intero: ");
            EXPECT_NE(text.find(head + c.told), std::string::npos) << text;
        }
        if (c.opening == Opening::Damage) {
            EXPECT_NE(messages.shown[0].text.find("sola lettura"), std::string::npos) << messages.shown[0].text;
            messages.Clear();
            EXPECT_FALSE(SaveDocument(false));
            EXPECT_TRUE(messages.Contains("documento danneggiato aperto in sola lettura"));
        }
        if (c.opening == Opening::Repaired) {
            EXPECT_EQ(Descriptions(), "L1 di Quattro;L2 di Quattro;");
            EXPECT_EQ(ReadFromOneSet(c.damaged, false), ReadFromOneSet(c.damaged, true));
        } else {
            EXPECT_EQ(ReadSet(false), mainBefore) << "the opening writes nothing";
        }
        EXPECT_EQ(ReadSet(true), mirrorBefore) << "the opening writes nothing over the mirror";
        if (c.opening == Opening::Difference && c.damaged == 4) {
            // The invoice as saved: the header's 183,00 over the lines.
            EXPECT_NEAR(CurrentDocumentHeader.REC.TOT_FATTURA, 183, 0.001);
            EXPECT_EQ(Descriptions(), "L1 di Fattura v1;L2 di Fattura v1;L3 di Fattura v1;");
        }
        EXPECT_TRUE(Open(3)) << "the invoices beside it open whole";
        EXPECT_TRUE(messages.shown.empty());

        // The check: nothing copied from a copy that fails its checks, what it could not repair listed once.
        const auto mainOpened = ReadSet(false);
        bool errorFound = false;
        const std::string listed = Check(errorFound);
        EXPECT_EQ(errorFound, *c.listed != 0) << listed;
        if (*c.listed) {
            EXPECT_NE(listed.find(c.listed), std::string::npos) << listed;
        }
        EXPECT_EQ(listed.find("danneggiato anche nella copia di sicurezza, non riparato:"), std::string::npos)
            << "each finding listed once: " << listed;
        EXPECT_EQ(ReadSet(true), mirrorBefore) << "nothing copied over the mirror";
        EXPECT_EQ(ReadSet(false), mainOpened) << "nothing copied over the main set";
        if (c.mainRepaired) {
            EXPECT_TRUE(Open(c.damaged));
            EXPECT_EQ(Descriptions(), "L1 di Quattro;L2 di Quattro;");
            EXPECT_TRUE(messages.shown.empty());
        } else if (c.opening != Opening::Nothing) {
            EXPECT_FALSE(Open(c.damaged)) << "still told after the check";
        }
        // Checked again: the same findings, nothing written.
        Check(errorFound);
        EXPECT_EQ(ReadSet(false), mainOpened);
        EXPECT_EQ(ReadSet(true), mirrorBefore);

        // The next invoice takes the number after the last one a saved invoice holds, and opens whole with its
        // own records.
        messages.Clear();
        EXPECT_EQ(NextNumber(), c.next);
        StartNewDocument(c.next, 8);
        CurrentDocumentHeader.REC.DAA = 2018;
        CurrentDocumentHeader.REC.TpBloccaTot = 0;
        stored_archive::FillLines({c.next, "Nuova", {}}, {12});
        RecalculateDocumentTotals();
        ASSERT_TRUE(SaveDocument(true));
        EXPECT_EQ(CurrentDocumentNumber, c.next);
        UpdateDocumentIdCounter();
        EXPECT_TRUE(Open(c.next));
        EXPECT_EQ(Descriptions(), "L1 di Nuova;");
        EXPECT_EQ(ReadFromOneSet(c.next, true), ReadFromOneSet(c.next, false));
        if (c.opening == Opening::Damage && c.next != c.damaged) {
            EXPECT_FALSE(Open(c.damaged)) << "the damaged invoice is as it was";
            EXPECT_TRUE(CurrentDocumentReadOnly);
        }
    }
}

// A damaged main copy is made again at its opening from a mirror whose structure is whole, also one whose
// totals differ from its lines (then told too); a main copy whose totals differ is no damage: it is the
// invoice as saved, and a whole mirror is never copied over it.
TEST_F(StoredDamageTest, TheOpeningRepairsDamageFromAMirrorWhoseStructureIsWhole) {
    core::TodayYear = 2018;
    const StoredInvoice v1{4, "Fattura v1", {40, 50, 50}, std::vector<double>{50, 50, 50}};
    const StoredInvoice keyAlone{4, "Quattro", {30, 30}, std::nullopt, true, false, false};
    const StoredInvoice four{4, "Quattro", {30, 30}};
    struct Case {
        const char* what;
        StoredInvoice main, mirror;
        bool repaired;
        size_t told;  // messages: the repair, and a difference of totals
        const char* lines;
    };
    const Case cases[] = {
        {"header totals over other lines, the mirror whole", v1, four, false, 1,
         "L1 di Fattura v1;L2 di Fattura v1;L3 di Fattura v1;"},
        {"a live key alone, the mirror whole", keyAlone, four, true, 1, "L1 di Quattro;L2 di Quattro;"},
        {"a live key alone, the mirror's header over other lines", keyAlone, v1, true, 2,
         "L1 di Fattura v1;L2 di Fattura v1;L3 di Fattura v1;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteSet(false, With(Whole(), c.main));
        WriteSet(true, With(Whole(), c.mirror));
        const auto mainBefore = ReadSet(false), mirrorBefore = ReadSet(true);
        Open(4);
        EXPECT_FALSE(CurrentDocumentReadOnly) << "editable either way";
        EXPECT_EQ(messages.shown.size(), c.told);
        EXPECT_EQ(messages.Contains("ripristinato dalla copia di sicurezza"), c.repaired);
        EXPECT_EQ(Descriptions(), c.lines);
        EXPECT_EQ(ReadSet(true), mirrorBefore) << "the mirror is never written over";
        if (c.repaired) {
            EXPECT_EQ(ReadFromOneSet(4, false), ReadFromOneSet(4, true));
        } else {
            EXPECT_EQ(ReadSet(false), mainBefore);
        }
    }
}
