#include <gtest/gtest.h>

#include <cstdio>
#include <algorithm>
#include <functional>
#include <vector>

#include "core/dates.h"
#include "core/folders.h"
#include "core/last_values.h"
#include "core/param_files.h"
#include "core/program_values.h"
#include "documents/document_test_support.h"
#include "documents/document_types.h"
#include "documents/numbering.h"
#include "platform/record_file.h"
#include "platform/derived_copy.h"
#include "platform/file_find.h"
#include "support/copy_layout.h"
#include "platform/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>

using namespace documents;

namespace {

class NumberingTest : public DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        platform::MakeFolder(core::GetFolderOfPath(GetXmlRegisterPath()));
    }
    std::string Register() const { return ReadPath(GetXmlRegisterPath()); }
    static std::string Record(const std::string& name, uint16_t year, int32_t number, uint8_t series,
                              int32_t document = 0) {
        std::string r(60, '\0');
        r[0] = static_cast<char>(year & 0xFF);
        r[1] = static_cast<char>(year >> 8);
        for (int i = 0; i < 4; ++i) r[2 + i] = static_cast<char>((static_cast<uint32_t>(number) >> (8 * i)) & 0xFF);
        r[6] = static_cast<char>(series);
        r[7] = static_cast<char>(name.size());
        r.replace(8, name.size(), name);
        for (int i = 0; i < 4; ++i) r[32 + i] = static_cast<char>((static_cast<uint32_t>(document) >> (8 * i)) & 0xFF);
        return r;
    }
};

}  // namespace

TEST_F(NumberingTest, FileProgressiveIsBase36LeastSignificantFirst) {
    CurrentDocumentHeader.REC.NUM_FATT = 15;
    EXPECT_EQ(BuildXmlFileProgressive(0), "R9757");
    EXPECT_EQ(BuildXmlFileProgressive(1), "R9757");
    EXPECT_EQ(BuildXmlFileProgressive(2), "7UXDR");
    // Variant 3: 2018 + 33 = 2051, 2051 mod 59 = 45.
    EXPECT_EQ(BuildXmlFileProgressive(3), "F8ISQ");
    CurrentDocumentHeader.REC.NUM_FATT = 16;
    EXPECT_EQ(BuildXmlFileProgressive(0), "S9757");
    CurrentDocumentHeader.REC.NUM_FATT = 15;
    SeriesCountByType[static_cast<size_t>(GetTypeSlot())] = 3;
    SetCurrentSeries(1);
    EXPECT_EQ(BuildXmlFileProgressive(0), "NU967");
}

TEST_F(NumberingTest, TransmissionProgressiveAddsThreeCheckCharacters) {
    CurrentDocumentHeader.REC.NUM_FATT = 15;
    EXPECT_EQ(BuildXmlTransmissionProgressive("  "), "R9757");
    const std::string p = BuildXmlTransmissionProgressive("IT01234567890");
    ASSERT_EQ(p.size(), 8u);
    EXPECT_EQ(p.substr(0, 3), core::ComputeCheckChar("IT0") + core::ComputeCheckChar("1234") +
                                  core::ComputeCheckChar("567890"));
    EXPECT_EQ(p.substr(3), "R9757");
    // Short texts are doubled until they exceed nine characters.
    EXPECT_EQ(BuildXmlTransmissionProgressive("AB1").substr(0, 3),
              core::ComputeCheckChar("AB1") + core::ComputeCheckChar("AB1A") + core::ComputeCheckChar("B1AB1"));
}

TEST_F(NumberingTest, RegisterRecordGoldenBytes) {
    EXPECT_TRUE(RegisterXmlFileName(" it01234567890_r9757 ", 2018, 15, 0));
    const std::string expected = std::string("\xE2\x07\x0F\x00\x00\x00\x00\x13", 8) + "IT01234567890_R9757" +
                                 std::string(5, '\0') + std::string(28, '\0');
    ASSERT_EQ(expected.size(), 60u);
    EXPECT_EQ(Register(), expected);
    // The same name for the same document: accepted, nothing written.
    EXPECT_TRUE(RegisterXmlFileName("IT01234567890_R9757", 2018, 15, 0));
    EXPECT_EQ(Register(), expected);
    EXPECT_TRUE(messages.shown.empty());
    // A second name is appended, with its document's internal number at offset 32.
    EXPECT_TRUE(RegisterXmlFileName("IT01234567890_S9757", 2018, 16, 1, 300));
    const std::string second = std::string("\xE2\x07\x10\x00\x00\x00\x01\x13", 8) + "IT01234567890_S9757" +
                               std::string(5, '\0') + std::string("\x2C\x01\x00\x00", 4) + std::string(24, '\0');
    EXPECT_EQ(Register(), expected + second);
    XmlRegisterRecord r;
    DecodeXmlRegisterRecord(reinterpret_cast<const uint8_t*>(Register().data()) + 60, r);
    EXPECT_EQ(r.year, 2018);
    EXPECT_EQ(r.number, 16);
    EXPECT_EQ(r.series, 1);
    EXPECT_EQ(r.name, "IT01234567890_S9757");
    EXPECT_EQ(r.document, 300);
}

// Two documents of a year and series printed with the same number hold names of their own: a name belongs to
// the document kept under its internal number, whatever number it is printed with; a record of an earlier
// version (no internal number) to the document of its printed number. The question of a number deleted
// twice names the last name given under it.
TEST_F(NumberingTest, ANameBelongsToItsDocumentNotToItsPrintedNumber) {
    const std::string r = "IT01234567890_R9757", s = "IT01234567890_S9757", t = "IT01234567890_T9757";
    ASSERT_TRUE(RegisterXmlFileName(r, 2018, 1, 0, 1));
    messages.Clear();
    EXPECT_FALSE(RegisterXmlFileName(r, 2018, 1, 0, 2));
    EXPECT_FALSE(IsXmlFileNameFreeFor(r, 2018, 1, 0, 2));
    EXPECT_TRUE(messages.Contains("Nome file duplicato: " + r + " (anno 2018 N. doc. 1/A)"));
    EXPECT_EQ(FindRegisteredXmlFileName(2018, 1, 0, 2), "");
    EXPECT_EQ(FindRegisteredXmlFileName(2018, 1, 0, 1), r);
    // The same document printed with another number keeps it.
    EXPECT_TRUE(RegisterXmlFileName(r, 2018, 4, 0, 1));
    EXPECT_TRUE(MoveXmlFileName(r, XmlNameHolder(2018, 1, 0, 1), XmlNameHolder(2018, 4, 0, 1)));
    EXPECT_EQ(FindXmlFileNameHolder(r)->number, 4);
    EXPECT_FALSE(MoveXmlFileName(r, XmlNameHolder(2018, 4, 0, 2), XmlNameHolder(2018, 5, 0, 2)));
    messages.Clear();
    EXPECT_FALSE(RegisterXmlFileName(r, 2018, 4, 0, 3));
    EXPECT_TRUE(messages.Contains("Nome file duplicato: " + r + " (anno 2018 N. doc. 4/A, N. progressivo 1)"));
    // A record of an earlier version names its document by the printed number alone.
    ASSERT_TRUE(platform::SaveWholeFile(GetXmlRegisterPath(), Register() + Record(s, 2018, 7, 0)));
    EXPECT_TRUE(IsXmlFileNameFreeFor(s, 2018, 7, 0, 9));
    EXPECT_FALSE(IsXmlFileNameFreeFor(s, 2018, 8, 0, 9));

    // Printed number 7 deleted twice: the question names the name given last.
    EXPECT_EQ(RetireXmlFileNames(2018, 0, {s}), std::vector<std::string>{s});
    ASSERT_TRUE(RegisterXmlFileName(t, 2018, 7, 0, 12));
    EXPECT_EQ(RetireXmlFileNames(2018, 0, {t}), std::vector<std::string>{t});
    EXPECT_EQ(DeletedEInvoiceNameOfNumber(2018, 7, 0), t);
}

TEST_F(NumberingTest, NameOfAnotherDocumentIsRefused) {
    ASSERT_TRUE(RegisterXmlFileName("IT01234567890_R9757", 2018, 15, 0));
    const std::string before = Register();
    messages.answers = {core::AnswerYes};  // no question may turn the refusal into an overwrite
    for (auto [year, number, series] : {std::tuple{2019, 15, 0}, {2018, 16, 0}, {2018, 15, 1}}) {
        EXPECT_FALSE(RegisterXmlFileName("it01234567890_r9757", year, number, series));
    }
    EXPECT_EQ(Register(), before);
    ASSERT_FALSE(messages.shown.empty());
    EXPECT_TRUE(messages.Contains("Nome file duplicato: IT01234567890_R9757 (anno 2018 N. doc. 15/A)"));
}

// A name once given is never given again: the register brought back as a backup held it (a restore) no
// longer knows the names given since, and the journal of the names given beside it, which no backup holds
// and no restore replaces, still refuses them, to any document; the derived name of a document whose name
// the journal holds gives way to a spare one.
TEST_F(NumberingTest, ANameGivenIsNeverGivenAgainAfterTheRegisterWentBack) {
    ASSERT_TRUE(RegisterXmlFileName("IT01234567890_R9757", 2018, 15, 0));
    const std::string backedUp = Register();
    ASSERT_TRUE(RegisterXmlFileName("IT01234567890_S9757", 2018, 16, 0));
    EXPECT_TRUE(WasXmlFileNameGiven("it01234567890_s9757"));
    EXPECT_FALSE(WasXmlFileNameGiven("IT01234567890_T9757"));
    // The restore: the register as it was saved, the index's copy too.
    CloseXmlRegisterIndex();
    ASSERT_TRUE(platform::SaveWholeFile(GetXmlRegisterPath(), backedUp));
    EXPECT_FALSE(IsXmlFileNameRegistered("IT01234567890_S9757"));
    for (const int number : {16, 17}) {
        messages.Clear();
        EXPECT_FALSE(RegisterXmlFileName("IT01234567890_S9757", 2018, number, 0)) << number;
        EXPECT_FALSE(IsXmlFileNameFreeFor("IT01234567890_S9757", 2018, number, 0)) << number;
        EXPECT_TRUE(
            messages.Contains("Nome file duplicato: IT01234567890_S9757 \xE8 gi\xE0 stato dato a una fattura "
                              "elettronica prima di un ripristino dei dati"));
    }
    EXPECT_EQ(Register(), backedUp);
    // A name the register still holds for its document stays that document's.
    EXPECT_TRUE(RegisterXmlFileName("IT01234567890_R9757", 2018, 15, 0));
    EXPECT_TRUE(RegisterXmlFileName("IT01234567890_T9757", 2018, 17, 0));
    EXPECT_TRUE(WasXmlFileNameGiven("IT01234567890_T9757"));
}

// A document renumbered keeps the names made for it (the number it left finds none), a deleted one's names
// stay taken by no document, and each name moves only from the document that holds it. The register only
// grows: the new holder's record is appended, the old one emptied; the index and its copy see both.
TEST_F(NumberingTest, ANameFollowsItsDocumentAndStaysTakenWhenTheDocumentIsDeleted) {
    const std::string r = "IT01234567890_R9757", s = "IT01234567890_S9757", t = "IT01234567890_T9757";
    ASSERT_TRUE(RegisterXmlFileName(r, 2018, 15, 0));
    ASSERT_TRUE(RegisterXmlFileName(s, 2018, 16, 0));
    ASSERT_TRUE(RegisterXmlFileName(t, 2019, 15, 0));
    const std::string before = Register();

    EXPECT_TRUE(MoveXmlFileName(r, XmlNameHolder(2018, 15, 0), XmlNameHolder(2018, 5, 0)));
    EXPECT_EQ(Register(), std::string(60, '\0') + before.substr(60) + Record(r, 2018, 5, 0));
    EXPECT_EQ(FindRegisteredXmlFileName(2018, 5, 0), r);
    EXPECT_EQ(FindRegisteredXmlFileName(2018, 15, 0), "");
    // Asked again, or from a document that does not hold it: nothing moves.
    EXPECT_TRUE(MoveXmlFileName(r, XmlNameHolder(2018, 15, 0), XmlNameHolder(2018, 5, 0)));
    EXPECT_FALSE(MoveXmlFileName(r, XmlNameHolder(2018, 15, 0), XmlNameHolder(2018, 6, 0)));
    EXPECT_FALSE(MoveXmlFileName(s, XmlNameHolder(2018, 17, 0), XmlNameHolder(2018, 6, 0)));
    EXPECT_EQ(Register().size(), before.size() + 60);
    // The number the document left takes the name no longer.
    EXPECT_FALSE(RegisterXmlFileName(r, 2018, 15, 0));
    EXPECT_TRUE(messages.Contains("Nome file duplicato: " + r + " (anno 2018 N. doc. 5/A)"));

    // Documents 5 and 16 deleted: their names stay taken, by no document; the other year's stay as they are.
    EXPECT_EQ(RetireXmlFileNames(2018, 0, {r, s}), (std::vector<std::string>{s, r}));
    EXPECT_EQ(FindXmlFileNameHolder(r)->number, -5);
    EXPECT_EQ(FindXmlFileNameHolder(s)->number, -16);
    EXPECT_EQ(FindRegisteredXmlFileName(2018, 5, 0), "");
    EXPECT_EQ(FindRegisteredXmlFileName(2019, 15, 0), t);
    CloseXmlRegisterIndex();  // the next start reads the index's copy
    messages.Clear();
    EXPECT_FALSE(RegisterXmlFileName(s, 2018, 16, 0));
    EXPECT_TRUE(messages.Contains("Nome file duplicato: " + s + " (anno 2018 N. doc. 16/A, documento cancellato)"));
    EXPECT_TRUE(RetireXmlFileNames(2018, 0, {r, s}).empty());  // retired once
    EXPECT_EQ(RetireXmlFileNames(2019, 0, {r, s, t}), std::vector<std::string>{t});
}

// Each write and sync of a name's move failed in turn: the move answers false and is told naming the
// register, which is left as it was (the name with its old holder, no record added), and the move asked
// again succeeds.
TEST_F(NumberingTest, AMoveThatCannotWriteLeavesTheRegisterAsItWasAndIsTold) {
    testing_support::ShowEveryMessage();  // the same failure, met again at the next step, is told again
    const std::string r = "IT01234567890_R9757";
    ASSERT_TRUE(RegisterXmlFileName(r, 2018, 15, 0));
    for (int failing = 0;; ++failing) {
        SCOPED_TRACE(failing);
        const std::string before = Register();
        int step = 0;
        platform::SetFileFaultHook([&](const platform::FileFaultPoint& p) {
            const bool write = p.step == platform::FileStep::Write || p.step == platform::FileStep::Sync;
            return write && p.path.find("NumDocPA") != std::string::npos && step++ == failing
                       ? platform::FileFault::Fail
                       : platform::FileFault::None;
        });
        messages.Clear();
        const bool moved = MoveXmlFileName(r, XmlNameHolder(2018, 15, 0), XmlNameHolder(2018, 5, 0));
        platform::SetFileFaultHook({});
        if (moved) {
            EXPECT_EQ(failing, 4);  // two writes and two syncs
            EXPECT_EQ(FindXmlFileNameHolder(r)->number, 5);
            break;
        }
        EXPECT_EQ(Register(), before);
        EXPECT_EQ(FindXmlFileNameHolder(r)->number, 15);
        EXPECT_TRUE(messages.Contains("NumDocPA.Arc"));
        EXPECT_TRUE(messages.Contains("non \xE8 stato aggiornato per il nome " + r));
        ASSERT_TRUE(MoveXmlFileName(r, XmlNameHolder(2018, 15, 0), XmlNameHolder(2018, 5, 0)));
        ASSERT_TRUE(MoveXmlFileName(r, XmlNameHolder(2018, 5, 0), XmlNameHolder(2018, 15, 0)));
    }
}

// A year's register spans several read blocks; a partly written last record (a workstation stopped in
// the middle of its append) is no record and is written over by the next name.
TEST_F(NumberingTest, LargeRegisterIsSearchedWhole) {
    std::string bytes;
    for (int i = 1; i <= 1300; ++i) bytes += Record("IT01234567890_" + std::to_string(10000 + i), 2018, i, 0);
    const std::string whole = bytes;
    bytes += std::string(17, 'x');
    FILE* f = std::fopen(GetXmlRegisterPath().c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    std::fclose(f);

    struct Case {
        std::string name;
        int32_t number;
        bool accepted;
    };
    for (const Case& c : std::vector<Case>{{"IT01234567890_11300", 1300, true},   // last record, same document
                                           {"IT01234567890_10513", 7, false},     // third block, other document
                                           {"IT01234567890_10001", 2, false}}) {  // first record
        EXPECT_EQ(RegisterXmlFileName(c.name, 2018, c.number, 0), c.accepted) << c.name;
    }
    EXPECT_TRUE(messages.Contains("Nome file duplicato: IT01234567890_10513 (anno 2018 N. doc. 513/A)"));
    EXPECT_EQ(FindRegisteredXmlFileName(2018, 1025, 0), "IT01234567890_11025");
    EXPECT_EQ(FindRegisteredXmlFileName(2018, 1301, 0), "");

    EXPECT_TRUE(RegisterXmlFileName("IT01234567890_99999", 2018, 1301, 0));
    EXPECT_EQ(Register(), whole + Record("IT01234567890_99999", 2018, 1301, 0));
    EXPECT_EQ(FindRegisteredXmlFileName(2018, 1301, 0), "IT01234567890_99999");
}

// The names already read are kept between builds; what changed in the file since is still seen: names
// another workstation appended, a register put back by a restore (shorter, or another one of the same
// length), a name registered twice by an older version (the first record holds it).
TEST_F(NumberingTest, RegisterChangedBetweenLookupsIsSeen) {
    auto write = [&](const std::string& bytes, const char* mode) {
        FILE* f = std::fopen(GetXmlRegisterPath().c_str(), mode);
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
        std::fclose(f);
    };
    std::string first;
    for (int i = 1; i <= 700; ++i) first += Record("IT01234567890_" + std::to_string(20000 + i), 2018, i, 0);
    write(first, "wb");
    EXPECT_FALSE(RegisterXmlFileName("IT01234567890_20005", 2018, 99, 0));
    EXPECT_EQ(FindRegisteredXmlFileName(2018, 700, 0), "IT01234567890_20700");

    struct Step {
        const char* what;
        std::string bytes;
        const char* mode;
        std::string name;
        int32_t number;
        int32_t holder;               // the document the name is refused for; 0: accepted
        std::string registeredAs701;  // the name FindRegisteredXmlFileName answers for number 701 afterwards
    } steps[] = {
        {"appended by another workstation", Record("IT01234567890_AAAAA", 2018, 701, 0), "ab",
         "IT01234567890_AAAAA", 5000, 701, "IT01234567890_AAAAA"},
        {"a name twice, the first holder answers", Record("IT01234567890_20003", 2018, 800, 0), "ab",
         "IT01234567890_20003", 800, 3, "IT01234567890_AAAAA"},
        {"put back shorter by a restore", first.substr(0, 600 * 60), "wb", "IT01234567890_20650", 5001, 0, ""},
        {"another register, longer, other first record",
         Record("IT01234567890_BBBBB", 2018, 701, 0) + first.substr(60, 600 * 60) +
             Record("IT01234567890_CCCCC", 2018, 702, 0),
         "wb", "IT01234567890_20001", 5002, 0, "IT01234567890_BBBBB"},
        {"another register, as long, other last record",
         Record("IT01234567890_BBBBB", 2018, 701, 0) + first.substr(60, 600 * 60) +
             Record("IT01234567890_20001", 2018, 702, 0) + Record("IT01234567890_DDDDD", 2018, 703, 0),
         "wb", "IT01234567890_20001", 5003, 702, "IT01234567890_BBBBB"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        write(step.bytes, step.mode);
        messages.shown.clear();
        EXPECT_EQ(RegisterXmlFileName(step.name, 2018, step.number, 0), step.holder == 0);
        if (step.holder != 0) {
            EXPECT_TRUE(messages.Contains("Nome file duplicato: " + step.name + " (anno 2018 N. doc. " +
                                          std::to_string(step.holder) + "/A)"));
        }
        EXPECT_EQ(FindRegisteredXmlFileName(2018, 701, 0), step.registeredAs701);
    }
}

TEST_F(NumberingTest, EmptyNameIsAcceptedWithoutARegister) {
    EXPECT_TRUE(RegisterXmlFileName("   ", 2018, 1, 0));
    EXPECT_FALSE(platform::FileExists(GetXmlRegisterPath()));
}

TEST_F(NumberingTest, BusyRegisterIsReportedAndNeverRecreated) {
    ASSERT_TRUE(RegisterXmlFileName("IT01234567890_R9757", 2018, 15, 0));
    const std::string before = Register();
    std::vector<double> waits;
    static std::vector<double>* seen;
    seen = &waits;
    core::SetWaitFunctionForTests([](double s) { seen->push_back(s); });
    platform::RecordFile other;  // another workstation in the middle of its update
    ASSERT_TRUE(other.Open(GetXmlRegisterPath(), platform::FileAccess::ReadWrite, platform::FileLocking::Wait));
    // A name that cannot be registered is not given: the build stops, told why.
    EXPECT_FALSE(RegisterXmlFileName("IT01234567890_S9757", 2018, 16, 0));
    other.Close();
    EXPECT_EQ(waits, (std::vector<double>{0.15, 0.3}));
    EXPECT_EQ(Register(), before);
    EXPECT_TRUE(messages.Contains("il nome IT01234567890_S9757 non \xE8 stato registrato: Impossibile bloccare il file " +
                                  GetXmlRegisterPath() + ": file in uso da un'altra postazione"));
}

TEST_F(NumberingTest, SeriesNamesLettersAndSuffixes) {
    const size_t slot = static_cast<size_t>(GetTypeSlot());
    SeriesCountByType[slot] = 1;
    DefaultSeriesByType[slot] = 5;
    EXPECT_EQ(GetDefaultSeries(), 0);
    EXPECT_EQ(GetSeriesCaptionSuffix(), "");
    SetCurrentSeries(1);
    EXPECT_EQ(GetSeriesLetterIfMultiple(), "");
    SeriesCountByType[slot] = 4;
    EXPECT_EQ(GetDefaultSeries(), 5);
    DefaultSeriesByType[slot] = 40;
    EXPECT_EQ(GetDefaultSeries(), 11);
    EXPECT_EQ(GetLastSeriesIndex(), 3);
    EXPECT_EQ(GetSeriesLetterIfMultiple(), "B");
    EXPECT_EQ(GetSeriesNumberSuffix(), "/B");
    EXPECT_EQ(GetSeriesName(3), "Bollettario D");
    SeriesNamesByType[slot][2] = "Negozio";  // series B
    EXPECT_EQ(GetSeriesCaptionSuffix(), " (bollettario Negozio)");
    SetCurrentSeries(0);
    EXPECT_EQ(GetSeriesLetterIfMultiple(), "");
    EXPECT_EQ(GetSeriesNumberSuffix(), "");
    EXPECT_EQ(GetSeriesCaptionSuffix(), " (bollettario Bollettario A)");
}

namespace {

// A key file whose records 1..n are live documents of the given parties (0: an empty record).
void WriteKeyFile(const std::vector<int32_t>& parties, int32_t dateKey = 0, const std::vector<int32_t>& printed = {}) {
    RecordFile file(KeyRecordSize);
    ASSERT_TRUE(file.OpenWrite(DocArchivePath("KEY", false), 1, true));
    DocumentKeyRecord filler;
    ASSERT_TRUE(WriteKeyRecord(file, 0, filler));
    for (size_t i = 0; i < parties.size(); ++i) {
        DocumentKeyRecord key;
        key.NumDoc = static_cast<int32_t>(i + 1);
        key.NUM_FATT = i < printed.size() ? printed[i] : key.NumDoc;
        key.DateKey = dateKey;
        key.PartyCode = parties[i] > 0 ? parties[i] : -1;
        key.Stato = parties[i] > 0 ? 'N' : 'A';
        ASSERT_TRUE(WriteKeyRecord(file, key.NumDoc, key));
    }
}

// Answers the suppressible warning by ticking "do not show again".
class SuppressingBackend : public core::RecordingMessageBackend {
public:
    int MessageDialog(const std::string& title, const std::string& text, bool requireRead, bool offerSuppress,
                      bool& showAgain) override {
        if (offerSuppress) showAgain = false;
        return RecordingMessageBackend::MessageDialog(title, text, requireRead, offerSuppress, showAgain);
    }
};

}  // namespace

TEST_F(NumberingTest, MissingDocumentIsTheFirstGapUpToTheNumberBeforeTheNewOne) {
    GapCheckEnabled = true;
    struct Case {
        std::vector<int32_t> parties;
        int32_t upTo;  // the new number - 1, as the number window passes it
        std::string expected;
    };
    const Case cases[] = {
        {{5, 6, 7}, 3, ""},                          // the usual next number: nothing to say
        {{5, 6, 7, 0}, 5, "Manca il documento N. 4"}, // an empty record inside the file
        {{5, 0, 7}, 5, "Manca il documento N. 2"},    // the hole in the middle comes first
        {{5, 6, 7}, 4, "Manca il documento N. 4"},    // a number skipped past the end
        {{5}, 3, ""},                                 // a single document: no check
        {{5, 6, 7}, 0, ""},
    };
    for (const Case& c : cases) {
        messages.Clear();
        WriteKeyFile(c.parties);
        CheckMissingDocuments(c.upTo);
        if (c.expected.empty()) {
            EXPECT_TRUE(messages.shown.empty()) << c.upTo;
        } else {
            ASSERT_EQ(messages.shown.size(), 1u) << c.expected;
            EXPECT_NE(messages.shown[0].text.find(c.expected), std::string::npos) << messages.shown[0].text;
        }
        std::remove(DocArchivePath("KEY", false).c_str());
    }
}

TEST_F(NumberingTest, StoppingTheGapWarningTurnsItOffInTheParameterFileOnly) {
    const std::string path = GetDocParamsPath(1);
    ReadDocParamsFile(path);  // creates the file with the defaults (check on for invoices)
    ASSERT_TRUE(GapCheckEnabled);
    PrintCopies = 3;          // changed in memory only: must not reach the file
    WriteKeyFile({5, 0, 7});
    SuppressingBackend backend;
    core::SetMessageBackend(&backend);
    CheckMissingDocuments(3);
    core::SetMessageBackend(nullptr);
    ASSERT_EQ(backend.shown.size(), 1u);
    EXPECT_FALSE(GapCheckEnabled);
    ReadDocParamsFile(path);
    EXPECT_FALSE(GapCheckEnabled);
    EXPECT_EQ(PrintCopies, 1);
}

TEST_F(NumberingTest, DuplicateDocumentOfTheSamePartyAndDate) {
    const int32_t date = core::DateKey(5, 3, 2018);
    WriteKeyFile({40, 41, 40, 0}, date, {10, 11, 12, 13});
    // Invoices: party and date only; the document itself is excluded.
    EXPECT_EQ(FindDuplicateDocument(40, 0, 5, 3, 2018, ""), 1);
    EXPECT_EQ(FindDuplicateDocument(40, 1, 5, 3, 2018, ""), 3);
    EXPECT_EQ(FindDuplicateDocument(41, 2, 5, 3, 2018, ""), 0);
    EXPECT_EQ(FindDuplicateDocument(40, 0, 6, 3, 2018, ""), 0);
    // Purchase invoices with numeric numbering also compare the printed number.
    CurrentDocumentType = 5;
    AlphanumericNumbering = false;
    platform::MakeFolder(core::GetFolderOfPath(DocArchivePath("KEY", false)));
    WriteKeyFile({40, 41, 40}, date, {10, 11, 12});
    EXPECT_EQ(FindDuplicateDocument(40, 0, 5, 3, 2018, "12"), 3);
    EXPECT_EQ(FindDuplicateDocument(40, 0, 5, 3, 2018, "11"), 0);
}

TEST_F(NumberingTest, DuplicateAlphanumericNumberIsFoundInTheHeaders) {
    CurrentDocumentType = 5;
    AlphanumericNumbering = true;
    platform::MakeFolder(core::GetFolderOfPath(DocArchivePath("TST", false)));
    RecordFile file(HeaderRecordSize);
    ASSERT_TRUE(file.OpenWrite(DocArchivePath("TST", false), 1, true));
    bool tooLong = false;
    const char* numbers[] = {"a-17", "A-17", "A-17"};
    const char states[] = {'A', 'N', 'N'};
    for (int i = 0; i < 3; ++i) {
        FileRec_TestFatt2v h;
        h.Stato2 = states[i];
        h.NumDoc = h.REC.NumDoc = i + 1;
        h.REC.NOMECLIFATT = 40;
        h.REC.ALFN_FATT2 = numbers[i];
        h.REC.DGG = 5;
        h.REC.DMM = 3;
        h.REC.DAA = 2018;
        ASSERT_TRUE(WriteHeaderRecord(file, i, h, tooLong));
    }
    file.Close();
    EXPECT_EQ(FindDuplicateDocument(40, 0, 5, 3, 2018, "a-17"), 2);  // record 0 is deleted
    EXPECT_EQ(FindDuplicateDocument(40, 2, 5, 3, 2018, "A-17"), 3);
    EXPECT_EQ(FindDuplicateDocument(40, 0, 5, 3, 2018, "A-18"), 0);
    EXPECT_EQ(FindDuplicateDocument(41, 0, 5, 3, 2018, "A-17"), 0);
}

// The series names and counts the documents use are the ones of the saved settings: what the settings
// file holds is what the number and series windows show, and a name written by the series window is
// saved with the settings.
TEST_F(NumberingTest, SeriesComeFromTheSavedSettings) {
    CurrentDocumentType = 1;
    const size_t slot = static_cast<size_t>(GetTypeSlot());
    core::SetDefaultSharedLastValues();
    EXPECT_EQ(GetSeriesName(0), "Fatture");
    EXPECT_EQ(GetSeriesName(3), "Fatture Elettroniche");
    EXPECT_EQ(GetSeriesName(4), "Bollettario E");

    core::SeriesCountByType[slot] = 4;
    EXPECT_EQ(GetSeriesCount(), 4);
    SeriesNamesByType[slot][2] = "Negozio";
    ASSERT_TRUE(core::SaveSharedLastValues());
    core::SetDefaultSharedLastValues();
    EXPECT_EQ(GetSeriesName(1), "Note di Credito");
    core::LoadSharedLastValues();
    EXPECT_EQ(GetSeriesName(1), "Negozio");
}

TEST(ChosenNumberCheck, GapAndSizeVerdicts) {
    struct Case {
        int32_t number, proposed;
        bool confirming;
        int32_t gap;
        bool tooLarge;
    };
    const Case cases[] = {
        {150, 50, true, 0, false},                // a jump of exactly 100 passes
        {151, 50, true, 101, false},              // one more is asked about
        {151, 50, false, 0, false},               // not while the user is still browsing
        {10, 500, true, 0, false},                // going back is never a gap
        {999999, 999950, true, 0, false},         // six digits fit
        {1000000, 999950, true, 0, true},         // seven do not, confirming or not
        {1000000, 999950, false, 0, true},
        {1000000, 1, true, 999999, true},         // both questions at once
    };
    for (const Case& c : cases) {
        const ChosenNumberVerdict verdict = CheckChosenNumber(c.number, c.proposed, c.confirming);
        EXPECT_EQ(verdict.gap, c.gap) << c.number << " after " << c.proposed;
        EXPECT_EQ(verdict.tooLarge, c.tooLarge) << c.number;
    }
}

// ---- The index of the register kept on disk for the next start
namespace {

class RegisterCopyTest : public NumberingTest {
protected:
    void SetUp() override {
        NumberingTest::SetUp();
        for (int i = 1; i <= 1300; ++i) records += Record("IT01234567890_" + std::to_string(10000 + i), 2018, i, 0);
        Write(records, "wb");
    }
    void TearDown() override {
        (void)CloseXmlRegisterIndex();
        NumberingTest::TearDown();
    }
    static void Write(const std::string& bytes, const char* mode, long offset = -1) {
        FILE* f = std::fopen(GetXmlRegisterPath().c_str(), mode);
        ASSERT_NE(f, nullptr);
        if (offset >= 0) {
            ASSERT_EQ(std::fseek(f, offset, SEEK_SET), 0);
        }
        ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
        std::fclose(f);
    }
    static std::string Copy() { return GetXmlRegisterPath() + ".indice~"; }
    // A start's first name: whether it was taken, and the records the start read into its index.
    struct Start {
        bool accepted;
        long long indexed;
    };
    static Start FirstName(const std::string& name, int32_t number) {
        const long long before = XmlRegisterRecordsIndexed();
        const bool accepted = RegisterXmlFileName(name, 2018, number, 0);
        return {accepted, XmlRegisterRecordsIndexed() - before};
    }
    std::string records;
};

}  // namespace

// The close keeps the index beside the register; the next start takes it instead of reading the register,
// and still refuses a name of another document and finds every document's name.
TEST_F(RegisterCopyTest, TheNextStartTakesTheIndexFromTheCopy) {
    Start start = FirstName("IT01234567890_N0001", 5000);
    EXPECT_TRUE(start.accepted);
    EXPECT_EQ(start.indexed, 1300);
    EXPECT_TRUE(CloseXmlRegisterIndex());
    EXPECT_TRUE(platform::FileExists(Copy()));

    start = FirstName("IT01234567890_10513", 5001);
    EXPECT_FALSE(start.accepted);
    EXPECT_EQ(start.indexed, 0);
    EXPECT_TRUE(messages.Contains("Nome file duplicato: IT01234567890_10513 (anno 2018 N. doc. 513/A)"));
    // Names from all over the register (their keys in every page of the copy) are refused as well,
    // without reading the register.
    const long long before = XmlRegisterRecordsIndexed();
    for (int i = 1; i <= 1300; i += 37)
        EXPECT_FALSE(RegisterXmlFileName("IT01234567890_" + std::to_string(10000 + i), 2018, 6000 + i, 0)) << i;
    EXPECT_EQ(XmlRegisterRecordsIndexed(), before);
    EXPECT_EQ(FindRegisteredXmlFileName(2018, 5000, 0), "IT01234567890_N0001");
    EXPECT_EQ(FindRegisteredXmlFileName(2018, 1025, 0), "IT01234567890_11025");
    EXPECT_FALSE(CloseXmlRegisterIndex());  // nothing changed: the copy on disk stands

    // The copy holds the names: the documents are indexed when first asked for, and kept up after.
    EXPECT_TRUE(FirstName("IT01234567890_N0002", 5002).accepted);
    EXPECT_EQ(FindRegisteredXmlFileName(2018, 5002, 0), "IT01234567890_N0002");
    EXPECT_TRUE(RegisterXmlFileName("IT01234567890_N0003", 2018, 5003, 0));
    EXPECT_EQ(FindRegisteredXmlFileName(2018, 5003, 0), "IT01234567890_N0003");
    EXPECT_EQ(FindRegisteredXmlFileName(2018, 7, 0), "IT01234567890_10007");
}

// The copy's bytes: a body of the register's state, the moment its reading began, the clock's tick, the
// hash of a fixed name, the records covered, the length of the register's path, its first and last
// records as stored, the count of pages, each page's first key, each page's checksum and the path; then
// each record's name key (32 bits kept) with its number, sorted by key and number, 512 to a 4 KB page. The
// copy written again by a start that took it and registered a name keeps the same layout.
TEST_F(RegisterCopyTest, TheCopysBytesKeepTheirLayout) {
    const auto expectLayout = [&] {
        const std::string stored = Register();
        const size_t count = stored.size() / 60;
        std::vector<std::pair<uint32_t, uint32_t>> keyed;
        for (size_t r = 0; r < count; ++r) {
            const std::string name = stored.substr(r * 60 + 8, static_cast<unsigned char>(stored[r * 60 + 7]));
            const uint64_t key = std::hash<std::string>{}(name) * 0x9E3779B97F4A7C15ull;
            keyed.emplace_back(static_cast<uint32_t>(key >> 32), static_cast<uint32_t>(r));
        }
        std::sort(keyed.begin(), keyed.end());
        std::string tail;
        for (const auto& [key, record] : keyed) {
            tail.append(reinterpret_cast<const char*>(&key), 4);
            tail.append(reinterpret_cast<const char*>(&record), 4);
        }
        const std::string path = GetXmlRegisterPath();
        const copy_layout::Copy copy = copy_layout::Read(Copy(), "XmlKeyed");
        const uint64_t pages = (count + 511) / 512;
        ASSERT_EQ(copy.body.size(), 208 + 12 * pages + path.size());
        platform::FileState state;
        ASSERT_TRUE(platform::StateOf(path, state));
        EXPECT_EQ(copy_layout::At<platform::FileState>(copy.body, 0), state);
        EXPECT_GT(copy_layout::At<int64_t>(copy.body, 40), state.changed);
        EXPECT_EQ(copy_layout::At<int64_t>(copy.body, 48), platform::TimestampGranularityNs());
        EXPECT_EQ(copy_layout::At<uint64_t>(copy.body, 56), std::hash<std::string>{}("IT01234567890_PROVA"));
        EXPECT_EQ(copy_layout::At<uint64_t>(copy.body, 64), count);
        EXPECT_EQ(copy_layout::At<uint64_t>(copy.body, 72), path.size());
        EXPECT_EQ(copy.body.substr(80, 60), stored.substr(0, 60));
        EXPECT_EQ(copy.body.substr(140, 60), stored.substr(stored.size() - 60));
        EXPECT_EQ(copy_layout::At<uint64_t>(copy.body, 200), pages);
        EXPECT_EQ(copy.body.substr(208 + 12 * pages), path);
        EXPECT_EQ(copy.tail, tail);
        copy_layout::ExpectPages(copy, 8, pages, 208);
    };
    ASSERT_TRUE(FirstName("IT01234567890_N0001", 5000).accepted);
    ASSERT_TRUE(CloseXmlRegisterIndex());
    expectLayout();
    ASSERT_EQ(FirstName("IT01234567890_N0002", 5001).indexed, 0);
    ASSERT_TRUE(CloseXmlRegisterIndex());
    expectLayout();
}

// What happens to the register or to its copy while the program is not running: a copy that no longer
// stands for the register is not taken, so no name registered meanwhile is ever given to another
// document; the close makes the copy again, and the start after takes it.
TEST_F(RegisterCopyTest, ACopyThatNoLongerHoldsIsNotTakenAndNoNameIsReused) {
    ASSERT_TRUE(FirstName("IT01234567890_N0001", 5000).accepted);
    ASSERT_TRUE(CloseXmlRegisterIndex());
    struct Change {
        const char* what;
        std::function<void()> make;
        std::string name;  // registered for another document by the change: refused afterwards
    } changes[] = {
        {"grown by another workstation",
         [&] { Write(Record("IT01234567890_C0001", 2018, 7001, 0), "ab"); }, "IT01234567890_C0001"},
        {"a record changed in place, the file's modification time put back",
         [&] {
             struct stat st {};
             ASSERT_EQ(::stat(GetXmlRegisterPath().c_str(), &st), 0);
             Write(Record("IT01234567890_C0002", 2018, 7002, 0), "r+b", 500 * 60);
             const timespec times[2] = {{0, UTIME_OMIT}, st.st_mtim};
             ASSERT_EQ(::utimensat(AT_FDCWD, GetXmlRegisterPath().c_str(), times, 0), 0);
         },
         "IT01234567890_C0002"},
        {"put back by a restore: another file, as long",
         [&] {
             const std::string now = ReadPath(GetXmlRegisterPath());
             ASSERT_TRUE(platform::SaveWholeFile(GetXmlRegisterPath(),
                                                 now.substr(0, 60) + Record("IT01234567890_C0003", 2018, 7003, 0) +
                                                     now.substr(120)));
         },
         "IT01234567890_C0003"},
        {"the copy damaged in its body",
         [&] {
             std::string copy = ReadPath(Copy());
             copy[40] = static_cast<char>(copy[40] ^ 0x5A);
             ASSERT_TRUE(platform::SaveWholeFile(Copy(), copy));
         },
         "IT01234567890_C0001"},
        // The keys are read a page at a time as lookups need them: whichever page the name's key falls
        // in is refused before it is used.
        {"the copy damaged in every page of its keys",
         [&] {
             std::string copy = ReadPath(Copy());
             // The keys end the copy, eight bytes a record.
             const size_t keys = ReadPath(GetXmlRegisterPath()).size() / 64 * 8;
             ASSERT_LT(keys, copy.size());
             for (size_t at = copy.size() - keys; at < copy.size(); at += 4096)
                 copy[at] = static_cast<char>(copy[at] ^ 0x5A);
             ASSERT_TRUE(platform::SaveWholeFile(Copy(), copy));
         },
         "IT01234567890_C0002"},
        {"the copy cut short",
         [&] { ASSERT_TRUE(platform::SaveWholeFile(Copy(), ReadPath(Copy()).substr(0, 200))); },
         "IT01234567890_C0002"},
    };
    int32_t number = 9000;
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        change.make();
        const Start start = FirstName(change.name, ++number);
        EXPECT_FALSE(start.accepted);
        EXPECT_GT(start.indexed, 0);
        EXPECT_TRUE(CloseXmlRegisterIndex());
        EXPECT_EQ(FirstName(change.name, ++number).indexed, 0);
        (void)CloseXmlRegisterIndex();
    }
}

// A register whose modification time lies ahead of the clock gets no copy: a write in the same tick
// would leave its times as they are.
// A register in a folder whose name is not plain ASCII (the program's own spelling, Windows-1252)
// keeps its copy and the next start takes it like any other.
TEST_F(RegisterCopyTest, ARegisterInAFolderNamedWithAnAccentKeepsItsCopyToo) {
    core::ServerFolder = Base() + "Societ\xE0/";
    ASSERT_TRUE(platform::MakeFolder(core::GetFolderOfPath(GetXmlRegisterPath())));
    ASSERT_TRUE(FirstName("IT01234567890_N0001", 5000).accepted);
    ASSERT_TRUE(RegisterXmlFileName("IT01234567890_N0002", 2018, 5001, 0));
    EXPECT_TRUE(CloseXmlRegisterIndex());
    EXPECT_TRUE(platform::FileExists(Copy()));
    const Start start = FirstName("IT01234567890_N0002", 5002);
    EXPECT_FALSE(start.accepted);
    EXPECT_EQ(start.indexed, 0);
}

TEST_F(RegisterCopyTest, ARegisterWhoseTimeIsNotBehindTheClockGetsNoCopy) {
    ASSERT_TRUE(FirstName("IT01234567890_N0001", 5000).accepted);
    struct stat st {};
    ASSERT_EQ(::stat(GetXmlRegisterPath().c_str(), &st), 0);
    timespec ahead = st.st_mtim;
    ahead.tv_sec += 3600;
    const timespec times[2] = {{0, UTIME_OMIT}, ahead};
    ASSERT_EQ(::utimensat(AT_FDCWD, GetXmlRegisterPath().c_str(), times, 0), 0);
    EXPECT_FALSE(CloseXmlRegisterIndex());
    EXPECT_FALSE(platform::FileExists(Copy()));
    EXPECT_EQ(FirstName("IT01234567890_N0002", 5001).indexed, 1301);
}
