// The six settings files: defaults written on a first run, byte-identical load/save round trips,
// the corrections made while reading, truncated and damaged files.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/company_data.h"
#include "core/folders.h"
#include "core/last_values.h"
#include "core/messages.h"
#include "core/param_files.h"
#include "core/settings_lines.h"
#include "core/slot_file.h"
#include "core/system_settings.h"
#include "support/forked_workstation.h"
#include "support/test_support.h"

namespace {

using namespace core;

// Returns the whole file, or an empty string when it cannot be opened, so a missing fixture shows
// up as empty bytes.
std::string ReadBytes(const std::string& path) {
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll().toStdString();
}

// Fixtures are read from the source tree, not from the test's base folder.
std::string Fixture(const std::string& name) {
    return ReadBytes(testing_support::SourceDir() + "/tests/fixtures/settings/" + name);
}

// Splits on CRLF only. A final CRLF adds no empty element because the loop stops at the end:
// "a\r\nb\r\n" gives {a, b}, while text without a final CRLF keeps its tail as the last line.
std::vector<std::string> SplitCrlf(const std::string& bytes) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < bytes.size()) {
        const size_t end = bytes.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(bytes.substr(start));
            break;
        }
        lines.push_back(bytes.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// Every line gets a CRLF, the last one included, matching how the settings files end.
std::string JoinCrlf(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += l + "\r\n";
    return out;
}

// A file of `count` lines, all empty but those given (1-based).
std::string Lines(int count, std::vector<std::pair<int, std::string>> set) {
    // Line numbers are 1-based and must lie within 1..count.
    std::vector<std::string> lines(count);
    for (auto& [n, v] : set) lines[n - 1] = v;
    return JoinCrlf(lines);
}

// Lines are compared first so a failure names the line. The byte comparison then catches what
// splitting hides, such as a missing final CRLF, since "a" and "a\r\n" split alike.
void ExpectSameLines(const std::string& expected, const std::string& actual, const std::string& file) {
    const auto e = SplitCrlf(expected);
    const auto a = SplitCrlf(actual);
    ASSERT_EQ(e.size(), a.size()) << file << ": line count";
    for (size_t i = 0; i < e.size(); ++i) EXPECT_EQ(e[i], a[i]) << file << " line " << i + 1;
    EXPECT_TRUE(expected == actual) << file << ": bytes differ";
}

class SettingsFilesTest : public testing_support::BaseFolderTest {
protected:
    void SetUp() override {
        BaseFolderTest::SetUp();
        // Created before each test, so saves of the shared files have their folder.
        QDir().mkpath(QString::fromStdString(Base() + "Dati/Archivi"));
    }
    // Paths relative to the base folder: the workstation's own files are in Dati/Sys and the
    // shared ones in Dati/Archivi.
    std::string Sys(const std::string& name) const { return "Dati/Sys/" + name; }
    std::string Shared(const std::string& name) const { return "Dati/Archivi/" + name; }
    int CountShown(const std::string& text) const {
        int n = 0;
        // Counts the messages that contain the text, not how often it occurs, so a message naming
        // it twice counts once.
        for (const auto& e : messages.shown) n += e.text.find(text) != std::string::npos;
        return n;
    }
};

TEST_F(SettingsFilesTest, FirstRunWritesTheSixFilesWithTheirDefaultLines) {
    SetDefaultSystemSettings();
    SetDefaultLastValues();
    SetDefaultSharedLastValues();
    ResetCompanyData();
    MultiWorkstationEnabled = true;  // so that the shared copies are written too
    ASSERT_TRUE(SaveSystemSettings());
    ASSERT_TRUE(SaveLastValues());
    ASSERT_TRUE(SaveSharedLastValues());
    ASSERT_TRUE(SaveCompanyDataFile());

    ExpectSameLines(Fixture("tbSys_defaults.txt"), ReadFile(Sys("tbSys.dat")), "tbSys.dat");
    ExpectSameLines(Fixture("tbSysMul_defaults.txt"), ReadFile(Shared("tbSysMul.dat")), "tbSysMul.dat");
    std::string lastValues = Fixture("tbultima_defaults.txt");
    // The defaults fixture marks today's date key with @TODAY@. Each marker, 7 characters long, is
    // replaced by TodayDateKey35() before comparing.
    const std::string today = std::to_string(TodayDateKey35());
    for (size_t at; (at = lastValues.find("@TODAY@")) != std::string::npos;) lastValues.replace(at, 7, today);
    ExpectSameLines(lastValues, ReadFile(Sys("tbultima.dat")), "tbultima.dat");
    ExpectSameLines(Fixture("tbuMulti_defaults.txt"), ReadFile(Shared("tbuMulti.dat")), "tbuMulti.dat");

    // Company data: every text empty, the numbers "0" but MaxWorkstations and the master-data panel.
    std::vector<std::pair<int, std::string>> company = {{12, "1"}, {13, "1"}, {46, "1"}};
    for (int line = 37; line <= 47; ++line) {
        if (line != 46) company.push_back({line, "0"});
    }
    // The main company file has 92 lines.
    ExpectSameLines(Lines(92, company), ReadFile("Dati/BRndkey.DAT"), "BRndkey.DAT");
    std::vector<std::pair<int, std::string>> shared;
    for (auto& [line, v] : company) {
        if (line >= 37) shared.push_back({line - 28, v});
    }
    ExpectSameLines(Lines(64, shared), ReadFile(Shared("BRndkey_Multi.DAT")), "BRndkey_Multi.DAT");
}

// One file's round trip: the fixture, where it is placed, whether multi-workstation mode is on
// while it loads, and the calls that load and save it.
struct RoundTripCase {
    const char* fixture;
    const char* target;  // relative to the base folder
    bool multiWorkstation;
    std::function<void()> load;
    std::function<void()> save;
};

TEST_F(SettingsFilesTest, LoadThenSaveGivesByteIdenticalFiles) {
    const std::vector<RoundTripCase> cases = {
        {"tbSys_custom.txt", "Dati/Sys/tbSys.dat", false, [] { LoadSystemSettings(""); }, [] { SaveSystemSettings(); }},
        {"tbSysMul_custom.txt", "Dati/Archivi/tbSysMul.dat", true, [] { LoadSystemSettings(""); },
         [] { SaveSystemSettings(); }},
        {"tbultima_custom.txt", "Dati/Sys/tbultima.dat", false, [] { LoadLastValues(""); }, [] { SaveLastValues(); }},
        {"tbuMulti_custom.txt", "Dati/Archivi/tbuMulti.dat", false, [] { LoadSharedLastValues(); },
         [] { SaveSharedLastValues(); }},
        {"BRndkey_custom.DAT", "Dati/BRndkey.DAT", false, [] { LoadCompanyData(false); },
         [] { SaveCompanyDataFile(); }},
        {"BRndkey_Multi_custom.DAT", "Dati/Archivi/BRndkey_Multi.DAT", true,
         [] { LoadCompanyDataFile(GetSharedCompanyDataFilePath(), false); }, [] { SaveCompanyDataFile(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        // Every global is reset to its defaults before each case, so values left by the previous
        // file cannot reach this file's save.
        ResetCompanyData();
        SetDefaultSystemSettings();
        SetDefaultLastValues();
        SetDefaultSharedLastValues();
        MultiWorkstationEnabled = c.multiWorkstation;
        const std::string bytes = Fixture(c.fixture);
        ASSERT_FALSE(bytes.empty());
        // The fixture is put where the program expects the file, then loaded and saved in place.
        WriteFile(c.target, bytes);
        c.load();
        c.save();
        ExpectSameLines(bytes, ReadFile(c.target), c.target);
        // The file is removed so it cannot be read by a later case.
        QFile::remove(QString::fromStdString(Base() + c.target));
    }
    // None of the six files may be reported as holding bad numeric data.
    EXPECT_EQ(0, CountShown("Dati numerici errati"));
}

TEST_F(SettingsFilesTest, CustomValuesReachTheirGlobals) {
    WriteFile(Sys("tbSys.dat"), Fixture("tbSys_custom.txt"));
    WriteFile(Sys("tbultima.dat"), Fixture("tbultima_custom.txt"));
    WriteFile(Shared("tbuMulti.dat"), Fixture("tbuMulti_custom.txt"));
    // The system settings and last values are loaded from the files just written. The shared last
    // values are loaded whatever the mode.
    ASSERT_TRUE(LoadSystemSettings(""));
    ASSERT_TRUE(LoadLastValues(""));
    LoadSharedLastValues();
    EXPECT_EQ(2, ThousandsSeparatorMode);
    EXPECT_FALSE(TruncateHiddenDecimals);
    EXPECT_DOUBLE_EQ(10.5, DefaultVatRate);
    EXPECT_EQ("Postazione \xE8 1", WorkstationUserName);
    EXPECT_FALSE(BackupIncludesPhotos);      // inverted: "1" is false
    EXPECT_EQ(2, GridCellTextIndent);        // margin 1
    EXPECT_DOUBLE_EQ(2.25, PdfScaleFactor);
    EXPECT_EQ("Colonna \x92 uno", ExtraLineColumnNames[1]);
    EXPECT_FALSE(CalculatorOption);
    EXPECT_EQ("ABCDE", ActiveAccountCode);
    EXPECT_EQ('F', ActiveAccountKind);
    EXPECT_DOUBLE_EQ(0.5, IntegrityCheckLastTime);
    EXPECT_FALSE(SummaryAllDocuments);
    EXPECT_EQ(3, SeriesCountByType[0]);
    EXPECT_EQ(2, DefaultSeriesByType[0]);
    EXPECT_EQ("MARIO", LoggedUserName);
    EXPECT_EQ("Serie \x92" "A", SeriesNamesByType[0][1]);
    EXPECT_EQ("con Rit. d\x92" "Acconto", SeriesNamesByType[2][3]);
    EXPECT_TRUE(AccessControlActive);
    EXPECT_EQ(80, LongDescriptionLineLengthSales);
    EXPECT_FALSE(ConservationAgentIsPerson);
    EXPECT_TRUE(ConservationIndexAsXml);
    EXPECT_TRUE(SharedLastValuesLoaded);
}

TEST_F(SettingsFilesTest, SystemSettingsCorrectionsWhenRead) {
    MaxWorkstations = 3;
    // Every set line triggers a correction made while reading, and all other lines are empty.
    WriteFile(Sys("tbSys.dat"), Lines(138, {{15, "1"}, {19, "11"}, {28, "7"}, {52, "  "}, {72, "150"}, {91, "0"},
                                            {105, "5"}, {107, "-1"}, {117, "1"}, {137, "0,001"}}));
    ASSERT_TRUE(LoadSystemSettings(""));
    // Stored as 7 with MaxWorkstations at 3, the workstation number reads as 3.
    EXPECT_EQ(3, WorkstationNumber);
    EXPECT_EQ(11, TextPrintFontSize);
    // The backup path comes out as .Salva1, although the file gives none.
    EXPECT_EQ(".Salva1", BackupFolder1Path);
    // Reserved entries 72 and 91, stored as 150 and 0, read as 99 and 6.
    EXPECT_EQ(99, SystemSettingsReserved[72].integer);
    EXPECT_EQ(6, SystemSettingsReserved[91].integer);
    EXPECT_EQ(15269887, ClientGridColor);
    EXPECT_EQ(16510950, SupplierGridColor);
    EXPECT_EQ(2, GridCellTextIndent);
    EXPECT_DOUBLE_EQ(1.332, PdfScaleFactor);
    EXPECT_FALSE(IsServerWorkstation);  // single workstation
    EXPECT_DOUBLE_EQ(1936.27, EuroLiraRate);
    ASSERT_TRUE(SaveSystemSettings());
    EXPECT_EQ("", SplitCrlf(ReadFile(Sys("tbSys.dat")))[14]);  // line 15 always written false
}

TEST_F(SettingsFilesTest, WorkstationOneIsTheServerInMultiWorkstationMode) {
    for (const auto& [number, server] : std::vector<std::pair<std::string, bool>>{{"1", true}, {"2", false}}) {
        MultiWorkstationEnabled = true;
        MaxWorkstations = 3;
        WriteFile(Sys("tbSys.dat"), Lines(138, {{28, number}}));
        LoadSystemSettings("");
        EXPECT_EQ(server, IsServerWorkstation) << number;
    }
}

TEST_F(SettingsFilesTest, ShortSystemSettingsFileKeepsDefaultsForMissingLines) {
    WriteFile(Sys("tbSys.dat"), Lines(10, {{1, "2"}, {3, "4"}, {7, "13"}}));
    ASSERT_TRUE(LoadSystemSettings(""));
    EXPECT_EQ(2, ThousandsSeparatorMode);
    EXPECT_FALSE(TruncateHiddenDecimals);  // line 2 present and empty
    EXPECT_DOUBLE_EQ(4, DefaultVatRate);
    EXPECT_EQ(13, SalePriceFormatCode);
    // Beyond line 10 the defaults stay: the backups are not silently turned off.
    EXPECT_TRUE(PeriodicBackupEnabled);
    EXPECT_TRUE(BackupAtExit);
    EXPECT_TRUE(BackupFolder1Enabled);
    EXPECT_EQ(13, TimedBackupHour);
    EXPECT_EQ(".Salva3", BackupFolder3Path);
    EXPECT_EQ(1, WorkstationNumber);
    EXPECT_EQ(15269887, ClientGridColor);
    EXPECT_DOUBLE_EQ(1.332, PdfScaleFactor);
    EXPECT_EQ("BCEFGHDAIJKLMNOPQRSTUVWXYZ", CustomColumnOrder);
    // A short file does not count as bad numeric data.
    EXPECT_EQ(0, CountShown("Dati numerici errati"));
}

// A line that does not read as its kind makes the file damaged: it is named once, with the first such
// line, and (with no safety copy) its values are read as they are, a bad number as 0.
TEST_F(SettingsFilesTest, BadNumbersReadAsZeroAndTheFileIsNamedOnce) {
    WriteFile(Sys("tbSys.dat"), Lines(138, {{1, "abc"}, {3, "x,5"}, {47, "1O"}}));
    WriteFile(Sys("tbultima.dat"), Lines(506, {{23, "??"}, {47, "z"}}));
    LoadSystemSettings("");
    EXPECT_EQ(0, ThousandsSeparatorMode);
    EXPECT_DOUBLE_EQ(0, DefaultVatRate);
    EXPECT_EQ(0, TimedBackupHour);
    EXPECT_TRUE(SettingsNumberError);
    EXPECT_FALSE(SystemSettingsReadOk);
    EXPECT_EQ(1, CountShown("\"tbSys.dat\" \xE8 danneggiato (la riga 1 non contiene un numero)"));
    LoadLastValues("");
    EXPECT_EQ(1, CountShown("\"tbultima.dat\" \xE8 danneggiato (la riga 23 non contiene un numero)"));
    EXPECT_EQ(0, CountShown("Dati numerici errati"));
    // Exactly two messages appear in total, one for each damaged file.
    EXPECT_EQ(2u, messages.shown.size());
}

TEST_F(SettingsFilesTest, LastValuesCorrectionsWhenRead) {
    WriteFile(Sys("tbultima.dat"), Lines(506, {{43, "123456"}, {139, "ROSSI"}, {252, " "}, {313, "0"}, {314, "4"},
                                               {315, "1"}, {316, "3"}, {317, "5"}, {318, "2"}, {504, "0"}}));
    ASSERT_TRUE(LoadLastValues(""));
    EXPECT_EQ("12345", ActiveAccountCode);
    EXPECT_EQ("RiBaCost", LastValuesReserved[252].text);
    EXPECT_EQ("", LoggedUserName);  // not remembered
    EXPECT_EQ(6, SeriesCountByType[0]);
    EXPECT_EQ(4, DefaultSeriesByType[0]);
    EXPECT_EQ(1, SeriesCountByType[1]);
    EXPECT_EQ(0, DefaultSeriesByType[1]);  // a single series is always the default
    EXPECT_EQ(5, SeriesCountByType[2]);
    EXPECT_EQ(2, DefaultSeriesByType[2]);
}

TEST_F(SettingsFilesTest, LongDescriptionWidthsAreBroughtIntoRange) {
    // Values below 15 or above 160, such as 10, 200 and 0, read as 160, while 15, 80 and 160 are
    // kept.
    const std::vector<std::pair<std::string, int>> cases = {{"10", 160}, {"200", 160}, {"15", 15}, {"160", 160},
                                                            {"80", 80}, {"0", 160}};
    for (const auto& [stored, expected] : cases) {
        // Both width lines, 27 and 73, get the same stored value.
        WriteFile(Shared("tbuMulti.dat"), Lines(122, {{27, stored}, {73, stored}}));
        LoadSharedLastValues();
        EXPECT_EQ(expected, LongDescriptionLineLengthSales) << stored;
        EXPECT_EQ(expected, LongDescriptionLineLengthPurchase) << stored;
    }
}

TEST_F(SettingsFilesTest, MissingFilesLeaveTheDefaults) {
    // With no files, both loads return false, the shared load leaves its flag false, and the
    // defaults below stay in place.
    EXPECT_FALSE(LoadSystemSettings(""));
    EXPECT_FALSE(LoadLastValues(""));
    LoadSharedLastValues();
    EXPECT_FALSE(SharedLastValuesLoaded);
    EXPECT_EQ(0, ThousandsSeparatorMode);  // "10.000,00"
    EXPECT_EQ("CONTATTI", ContactsArchiveName);
    EXPECT_EQ(TodayDateKey35(), BackupFolder2LastDate);
    EXPECT_EQ("Fatture Elettroniche", SeriesNamesByType[2][4]);
    EXPECT_EQ(60, LongDescriptionLineLengthSales);
}

TEST_F(SettingsFilesTest, OldCopyIsReadWhenTheMainFileIsMissingAndThenNoBackupsAreMade) {
    // Only the .Old copy exists, and it is read in place of the missing main file.
    WriteFile(Sys("tbSys.Old"), Lines(138, {{1, "2"}}));
    ASSERT_TRUE(LoadSystemSettings(""));
    EXPECT_EQ(2, ThousandsSeparatorMode);
    // The settings were read from a copy rather than the main file, so the read-ok flag stays
    // false.
    EXPECT_FALSE(SystemSettingsReadOk);
    ASSERT_TRUE(SaveSystemSettings());
    EXPECT_TRUE(Exists(Sys("tbSys.dat")));
    // After a read from .Old, the save writes the main file but none of the .Sv0 to .Sv9 copies.
    for (int d = 0; d <= 9; ++d) EXPECT_FALSE(Exists(Sys("tbSys.Sv" + std::to_string(d))));
    // Read from the main file, the next save keeps the previous file as ".Old".
    ASSERT_TRUE(LoadSystemSettings(""));
    EXPECT_TRUE(SystemSettingsReadOk);
    ThousandsSeparatorMode = 0;
    ASSERT_TRUE(SaveSystemSettings());
    EXPECT_EQ("2", SplitCrlf(ReadFile(Sys("tbSys.Old")))[0]);
}

TEST_F(SettingsFilesTest, FailedSaveIsReportedAndKeepsNothingHalfWritten) {
    // Pointing SysFolder at a folder that does not exist makes the save fail. The message names
    // the file, and no partial file is left behind.
    SysFolder = Base() + "NonEsiste/";
    EXPECT_FALSE(SaveLastValues());
    EXPECT_GE(CountShown("tbultima.dat"), 1);
    EXPECT_FALSE(Exists("NonEsiste/tbultima.dat"));
}

TEST_F(SettingsFilesTest, SharedSystemSettingsOverrideInMultiWorkstationMode) {
    MultiWorkstationEnabled = true;
    WriteFile(Sys("tbSys.dat"), Lines(138, {{1, "2"}, {126, "ABC"}}));
    WriteFile(Shared("tbSysMul.dat"), Lines(67, {{1, "0"}}));
    ASSERT_TRUE(LoadSystemSettings(""));
    EXPECT_EQ(0, ThousandsSeparatorMode);
    EXPECT_EQ("", CustomColumnOrder);  // line 59 present and empty in the shared file
    // Outside multi-workstation mode the shared file is not read.
    MultiWorkstationEnabled = false;
    ASSERT_TRUE(LoadSystemSettings(""));
    EXPECT_EQ(2, ThousandsSeparatorMode);
}

TEST_F(SettingsFilesTest, CompanyDataMainAndSharedCopies) {
    WriteFile("Dati/BRndkey.DAT", Fixture("BRndkey_custom.DAT"));
    WriteFile(Shared("BRndkey_Multi.DAT"), Fixture("BRndkey_Multi_custom.DAT"));
    // With false, the letterhead and VAT number come from the main file. With true, the shared
    // copy's values replace them.
    LoadCompanyData(false);
    EXPECT_EQ("Ditta Rossi s.r.l.", CompanyHeaderLines[1]);
    EXPECT_EQ("Caff\xE8 \x92 bar", CompanyHeaderLines[8]);
    EXPECT_TRUE(MultiWorkstationEnabled);
    EXPECT_EQ(3, MaxWorkstations);
    EXPECT_EQ(5, SellerFiscalRegime);
    EXPECT_EQ(2, SellerShareholders);
    EXPECT_TRUE(SellerInReaRegister);
    EXPECT_FALSE(ShowCompanyMasterDataPanel);
    EXPECT_EQ("IT", TransmitterCountry);
    EXPECT_EQ("01234567890", SellerVatNumber);
    EXPECT_EQ("RM", SellerReaOffice);
    LoadCompanyData(true);
    EXPECT_EQ("Ditta Condivisa", CompanyHeaderLines[1]);
    EXPECT_EQ("09876543210", SellerVatNumber);
    EXPECT_EQ(3, MaxWorkstations);  // the shared copy has no workstation part

    // Written with and without the workstation part, read back the same.
    SellerName = "Nuova \x92 Ditta";
    // The save is followed by a reset and a load, and the name set here together with the shared
    // letterhead must read back.
    ASSERT_TRUE(SaveCompanyDataFile());
    ResetCompanyData();
    LoadCompanyData(true);
    EXPECT_EQ("Nuova \x92 Ditta", SellerName);
    EXPECT_EQ("Ditta Condivisa", CompanyHeaderLines[1]);
    EXPECT_TRUE(MultiWorkstationEnabled);
}

TEST_F(SettingsFilesTest, CompanyDataSingleWorkstationNeverReadsTheSharedCopy) {
    WriteFile("Dati/BRndkey.DAT", Lines(90, {{2, "Locale"}, {13, "0"}}));
    WriteFile(Shared("BRndkey_Multi.DAT"), Lines(62, {{1, "Condivisa"}}));
    LoadCompanyData(true);
    EXPECT_EQ("Locale", CompanyHeaderLines[1]);
    EXPECT_FALSE(MultiWorkstationEnabled);
}

TEST_F(SettingsFilesTest, CompanyDataClampsAndTruncation) {
    const std::vector<std::pair<std::string, int>> cases = {{"25", 10}, {"0", 1}, {"-3", 1}, {"10", 10}, {"4", 4}};
    for (const auto& [stored, expected] : cases) {
        WriteFile("Dati/BRndkey.DAT", Lines(90, {{12, stored}}));
        LoadCompanyData(false);
        EXPECT_EQ(expected, MaxWorkstations) << stored;
    }
    // Cut after line 9, with no safety copy: told, the letterhead it holds read, the set-up as it was.
    std::string cut;
    // Nine lines, the first empty and the others "Riga N", each ending in CRLF.
    for (int i = 1; i <= 9; ++i) cut += (i == 1 ? std::string() : "Riga " + std::to_string(i)) + "\r\n";
    WriteFile("Dati/BRndkey.DAT", cut);
    LoadCompanyData(true);
    EXPECT_TRUE(messages.Contains("\"BRndkey.DAT\" \xE8 danneggiato (termina alla riga 9 di 92)"));
    EXPECT_EQ("Riga 9", CompanyHeaderLines[8]);
    EXPECT_FALSE(MultiWorkstationEnabled);
    EXPECT_EQ(4, MaxWorkstations);
    // A missing main copy: empty letterhead, single workstation.
    QFile::remove(QString::fromStdString(Base() + "Dati/BRndkey.DAT"));
    // With the main file gone, the letterhead is empty and the mode is off.
    LoadCompanyData(true);
    EXPECT_EQ("", CompanyHeaderLines[1]);
    EXPECT_FALSE(MultiWorkstationEnabled);
}

// The seller's bank account came after the file's other lines: a file of the earlier 90 lines reads as no
// account and keeps the rest; the account written is read back.
TEST_F(SettingsFilesTest, CompanyDataOfTheEarlierLengthReadsWithoutABankAccount) {
    SellerBankName = "Vecchia Banca";
    SellerIban = "IT60X0542811101000000123456";
    WriteFile("Dati/BRndkey.DAT", Lines(90, {{2, "Rossi s.r.l."}, {90, "RM"}}));
    LoadCompanyData(false);
    EXPECT_EQ("Rossi s.r.l.", CompanyHeaderLines[1]);
    EXPECT_EQ("RM", SellerReaOffice);
    // The bank name and IBAN set before the load are cleared, not kept, when the file has no lines
    // for them.
    EXPECT_EQ("", SellerBankName);
    EXPECT_EQ("", SellerIban);
    SellerBankName = "Banca Popolare";
    SellerIban = "IT02L1234512345123456789012";
    // The save writes the full length, so the account set here reads back.
    ASSERT_TRUE(SaveCompanyDataFile());
    SellerBankName.clear();
    SellerIban.clear();
    LoadCompanyData(false);
    EXPECT_EQ("Banca Popolare", SellerBankName);
    EXPECT_EQ("IT02L1234512345123456789012", SellerIban);
    EXPECT_EQ("RM", SellerReaOffice);
}

TEST_F(SettingsFilesTest, CompanyDataBadNumberReportedWithThePath) {
    WriteFile("Dati/BRndkey.DAT", Lines(90, {{12, "tre"}, {37, "x"}}));
    LoadCompanyData(false);
    EXPECT_EQ(1, MaxWorkstations);
    EXPECT_EQ(1, CountShown("\"BRndkey.DAT\" \xE8 danneggiato (la riga 12 non contiene un numero)"));
    EXPECT_EQ(1, CountShown("BRndkey.DAT")) << "told once";
}

TEST_F(SettingsFilesTest, StopRequestLeavesTheSharedFilesAlone) {
    bool quit = true;
    QuitRequestFlag = &quit;
    MultiWorkstationEnabled = true;
    WriteFile(Shared("tbuMulti.dat"), Lines(122, {{25, "1"}}));
    WriteFile(Shared("tbSysMul.dat"), Lines(67, {{1, "2"}}));
    LoadSharedLastValues();
    EXPECT_FALSE(AccessControlActive);
    EXPECT_FALSE(SharedLastValuesLoaded);
    LoadSystemSettings("");
    EXPECT_EQ(0, ThousandsSeparatorMode);
    // The shared save still returns true but leaves the file's bytes as they were.
    EXPECT_TRUE(SaveSharedSystemSettings());
    EXPECT_EQ(Lines(67, {{1, "2"}}), ReadFile(Shared("tbSysMul.dat")));
    quit = false;
    LoadSharedLastValues();
    EXPECT_TRUE(AccessControlActive);
    // The flag points at a local variable, so it is cleared before that variable goes out of
    // scope.
    QuitRequestFlag = nullptr;
}

TEST(DefaultArticleFieldNames, ListAndExtraColumns) {
    // Program state is reset, so the extra column names start from their defaults.
    testing_support::ResetProgramState();
    std::string name;
    const std::vector<std::pair<int, std::string>> cases = {
        {1, "Codice Articolo"}, {4, "Unit\xE0 di Misura"}, {72, "Tabella Prezzi x Quantit\xE0"},
        {78, "Colonna aggiuntiva dett. 6"}, {79, "Descrizione Breve"}, {83, "Esportare su Ecommerce S/N"},
        {84, ""}, {0, ""}, {-5, ""}};
    for (const auto& [field, expected] : cases) {
        GetDefaultArticleFieldName(field, name);
        EXPECT_EQ(expected, name) << field;
    }
    ExtraLineColumnNames[1] = "Lotto";
    // Field 73 takes its name from ExtraLineColumnNames[1] once that is set, while field 83 keeps
    // its fixed text.
    GetDefaultArticleFieldName(73, name);
    EXPECT_EQ("Lotto", name);
    GetDefaultArticleFieldName(83, name);
    EXPECT_EQ("Esportare su Ecommerce S/N", name);
}

}  // namespace

// A settings or last-values file overwritten with zeros is said so and its newest whole safety copy is
// offered. Taken, the copy comes back in the file's place and is read; refused, the damaged file is
// read as it is. Either way no save copies the damaged file over a safety copy, and without a whole
// copy the defaults stay and the user is told.
TEST_F(SettingsFilesTest, AZeroFilledSettingsFileIsToldAndItsNewestWholeCopyOffered) {
    // One file under test: its length, the line holding the marker value, its load and save, a
    // check that the copy's value is in use, and a reference to the global flag telling whether
    // the main file was read.
    struct File {
        const char* name;
        int lines;
        int line;  // holds the value below
        bool (*load)(const std::string&);
        bool (*save)();
        std::function<bool()> valueRead;  // the value of the whole copy is in use
        bool& readFromMain;
    } files[] = {
        {"tbSys", 138, 1, LoadSystemSettings, SaveSystemSettings, [] { return ThousandsSeparatorMode == 2; },
         SystemSettingsReadOk},
        {"tbultima", 506, 2, LoadLastValues, SaveLastValues, [] { return !CalculatorOption; }, LastValuesReadOk},
    };
    enum class Copy { Newest, None };
    struct Case {
        const char* what;
        Copy copy;
        int answer;
        bool fromCopy;
    } cases[] = {{"copy taken", Copy::Newest, AnswerYes, true},
                 {"copy refused", Copy::Newest, AnswerNo, false},
                 {"no whole copy", Copy::None, AnswerYes, false}};
    for (const File& f : files) {
        const std::string name = f.name;
        const std::string good = Lines(f.lines, {{f.line, f.line == 1 ? "2" : "0"}});
        const std::string older = Lines(f.lines, {});
        const std::string zeros(good.size(), '\0');
        for (const Case& c : cases) {
            SCOPED_TRACE(name + ": " + c.what);
            // The main file and every copy are removed first, so each case starts with only the
            // files it writes.
            for (const std::string ext : {"dat", "Old", "Sv0", "Sv1", "Sv2", "Sv3", "Sv4", "Sv5", "Sv6", "Sv7", "Sv8",
                                          "Sv9"})
                QFile::remove(QString::fromStdString(Base() + Sys(name + "." + ext)));
            if (c.copy == Copy::Newest) {
                WriteFile(Sys(name + ".Old"), older);
                // The .Old copy is backdated by an hour, so .Sv5, written after it, is the newest
                // whole copy and the one offered.
                QFile old(QString::fromStdString(Base() + Sys(name + ".Old")));
                ASSERT_TRUE(old.open(QIODevice::ReadWrite));
                ASSERT_TRUE(old.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                            QFileDevice::FileModificationTime));
                WriteFile(Sys(name + ".Sv5"), good);
            } else {
                WriteFile(Sys(name + ".Sv7"), zeros);  // a damaged copy is no copy
            }
            WriteFile(Sys(name + ".dat"), zeros);
            // Parameter-file state is reset, so an offer made in an earlier case does not stop
            // this one.
            ResetParameterFileState();
            messages.Clear();
            // The queued answer replies to the question that offers the copy.
            messages.answers = {c.answer};
            f.load("");
            EXPECT_TRUE(messages.Contains("Il file parametri \"" + name + ".dat\" \xE8 danneggiato"));
            if (c.copy == Copy::Newest) {
                EXPECT_EQ(messages.shown.front().kind, "ask");
                EXPECT_TRUE(messages.Contains("\"" + name + ".Sv5\" del "));
            } else {
                EXPECT_TRUE(messages.Contains("non ha copie di sicurezza integre"));
            }
            // Only a copy that is taken puts its value in the globals, counts as a read from the
            // main file, and replaces the main file's bytes.
            EXPECT_EQ(f.valueRead(), c.fromCopy);
            EXPECT_EQ(f.readFromMain, c.fromCopy);
            EXPECT_EQ(ReadFile(Sys(name + ".dat")) == good, c.fromCopy);
            // The save that follows (the program's close) keeps every safety copy whole. With no whole copy the
            // damaged file is the only place what it held is kept: the save is refused, told naming it, and it
            // keeps its bytes.
            if (c.copy == Copy::None) {
                messages.Clear();
                EXPECT_FALSE(f.save());
                EXPECT_TRUE(messages.Contains(Base() + Sys(name + ".dat") + ": \xE8 danneggiato"))
                    << (messages.shown.empty() ? "nothing told" : messages.shown.back().text);
                EXPECT_EQ(ReadFile(Sys(name + ".dat")), zeros);
            } else {
                ASSERT_TRUE(f.save());
            }
            // .Sv7 is not checked, because in the case without a whole copy it is the zero-filled
            // file written as damaged.
            for (const std::string ext : {"Old", "Sv0", "Sv1", "Sv2", "Sv3", "Sv4", "Sv5", "Sv6", "Sv8", "Sv9"}) {
                const std::string copy = Sys(name + "." + ext);
                if (Exists(copy)) {
                    EXPECT_NE(ReadFile(copy), zeros) << copy;
                }
            }
            // The same file is not offered twice in a run.
            if (c.copy == Copy::Newest && !c.fromCopy) {
                messages.Clear();
                // The file is damaged again, but no question or message may follow in the same
                // run.
                WriteFile(Sys(name + ".dat"), zeros);
                f.load("");
                EXPECT_TRUE(messages.shown.empty());
            }
        }
    }
}

// A safety copy taken for a damaged tbSys.dat never changes the workstation's number where the damaged
// file still holds it whole (cut after it); where it no longer does (filled with zeros), the question says
// what the copy sets.
TEST_F(SettingsFilesTest, ACopyTakenKeepsTheSetUpTheDamagedFileStillHolds) {
    MaxWorkstations = 3;
    const std::string copy = Lines(138, {{28, "2"}, {36, "CASSA"}, {47, "9"}});
    const std::string own = Lines(138, {{28, "3"}, {36, "BANCO"}, {47, "10"}});
    size_t afterLine40 = 0;
    for (int line = 1; line <= 40; ++line) afterLine40 = own.find("\r\n", afterLine40) + 2;
    struct Case {
        const char* what;
        std::string damaged;
        int number;           // in use after the copy was taken
        const char* told;     // what the question says of the copy's set-up ("": nothing)
    } cases[] = {
        {"cut inside line 41", own.substr(0, afterLine40) + "1", 3, ""},
        {"filled with zeros", std::string(own.size(), '\0'), 2,
         "La copia imposta questa postazione con: postazione N\xB0 2, nome CASSA."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(Sys("tbSys.Sv4"), copy);
        WriteFile(Sys("tbSys.dat"), c.damaged);
        ResetParameterFileState();
        messages.Clear();
        messages.answers = {AnswerYes};
        LoadSystemSettings("");
        // Exactly one message appears: the question offering the copy.
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_NE(messages.shown[0].text.find("\"tbSys.dat\" \xE8 danneggiato"), std::string::npos);
        // The copy's set-up is mentioned only when the damaged file no longer holds it.
        EXPECT_EQ(messages.shown[0].text.find("La copia imposta") != std::string::npos, *c.told != '\0');
        if (*c.told) {
            EXPECT_NE(messages.shown[0].text.find(c.told), std::string::npos) << messages.shown[0].text;
        }
        EXPECT_EQ(WorkstationNumber, c.number);
        EXPECT_EQ(TimedBackupHour, 9) << "the rest from the copy";
        EXPECT_TRUE(SystemSettingsReadOk);
    }
}

// The workstation's safety copies of tbSys.dat follow its set-up: after it becomes workstation 2 (the
// save's own copies hold the file from before, number 1), every copy holds number 2 and its name; the
// older copies keep the rest of their settings and their age.
TEST_F(SettingsFilesTest, SafetyCopiesTakeTheSetUpTheSaveWrote) {
    MultiWorkstationEnabled = true;
    MaxWorkstations = 2;
    WriteFile(Sys("tbSys.dat"), Lines(138, {{28, "1"}, {47, "10"}}));
    const QDateTime hourAgo = QDateTime::currentDateTime().addSecs(-3600);
    std::vector<std::string> copies = {Sys("tbSys.Old")};
    for (int digit = 0; digit <= 9; ++digit) {
        copies.push_back(Sys("tbSys.Sv" + std::to_string(digit)));
        WriteFile(copies.back(), Lines(138, {{28, "1"}, {47, "9"}}));
        QFile older(QString::fromStdString(Base() + copies.back()));
        ASSERT_TRUE(older.open(QIODevice::ReadWrite));
        ASSERT_TRUE(older.setFileTime(hourAgo, QFileDevice::FileModificationTime));
    }
    ASSERT_TRUE(LoadSystemSettings(""));
    ASSERT_TRUE(SystemSettingsReadOk);

    // The workstation becomes number 2 named CASSA, and the save must carry this into every copy.
    WorkstationNumber = 2;
    WorkstationUserName = "CASSA";
    ASSERT_TRUE(SaveSystemSettings());
    ASSERT_EQ(SplitCrlf(ReadFile(Sys("tbSys.dat")))[27], "2");
    int older = 0;
    for (const std::string& copy : copies) {
        const std::vector<std::string> lines = SplitCrlf(ReadFile(copy));
        ASSERT_EQ(lines.size(), 138u) << copy;
        EXPECT_EQ(lines[27], "2") << copy;
        EXPECT_EQ(lines[35], "CASSA") << copy;
        if (lines[46] != "9") continue;
        ++older;
        const QDateTime modified = QFileInfo(QString::fromStdString(Base() + copy)).lastModified();
        EXPECT_LE(std::abs(modified.secsTo(hourAgo)), 1) << copy << ": the copy keeps its age";
    }
    EXPECT_EQ(older, 9) << "the save's own copies hold the settings from before it";
}

// The question offering a copy of a damaged tbSys.dat that no longer tells the workstation's number says
// when the number the copy brings is held by another workstation running on the server folder.
TEST_F(SettingsFilesTest, TheQuestionSaysWhenTheCopysNumberIsInUse) {
    MultiWorkstationEnabled = true;
    MaxWorkstations = 2;
    // Writes the folder file with ServerFolder and WorkingFolder first, followed by four empty
    // lines.
    WriteFile("Dati/3Dir_Sys.dat", JoinCrlf({ServerFolder, WorkingFolder, "", "", "", ""}));
    // The copy that will be offered sets workstation 1, named SERVER.
    WriteFile(Sys("tbSys.Sv4"), Lines(138, {{28, "1"}, {36, "SERVER"}}));
    for (const bool running : {false, true}) {
        SCOPED_TRACE(running ? "workstation 1 running" : "nobody running");
        std::optional<testing_support::ForkedWorkstation> server;
        if (running) {
            // The forked workstation takes number 1, reports whether HoldPresence succeeded, then
            // waits for a message, so it is still running while the question is built.
            server.emplace([](testing_support::ForkedWorkstation& self) {
                WorkstationNumber = 1;
                self.Send(HoldPresence() ? "up" : "failed");
                self.Receive();
                return true;
            });
            ASSERT_EQ(server->Receive(), "up");
        }
        // 500 zero bytes: the damaged file no longer tells the number, so the question says what
        // the copy sets.
        WriteFile(Sys("tbSys.dat"), std::string(500, '\0'));
        ResetParameterFileState();
        messages.Clear();
        // Only the question's text is checked, and refusing leaves the damaged file in place for
        // the next pass.
        messages.answers = {AnswerNo};
        LoadSystemSettings("");
        ASSERT_FALSE(messages.shown.empty());
        const std::string& question = messages.shown[0].text;
        // The number appears in both passes, and the in-use note only while the forked workstation
        // holds number 1.
        EXPECT_NE(question.find("postazione N\xB0 1"), std::string::npos) << question;
        EXPECT_EQ(question.find("postazione N\xB0 1 (numero gi\xE0 usato da un'altra postazione in esecuzione)") !=
                      std::string::npos,
                  running)
            << question;
        if (server) {
            // Releases the forked workstation and waits for it to finish successfully.
            server->Send("done");
            EXPECT_TRUE(server->Finish());
        }
    }
}
