#include "core/program_values.h"

#include <regex>

#include "core/companies.h"
#include "core/company_data.h"
#include "core/folders.h"
#include "core/last_values.h"
#include "core/slot_file.h"
#include "core/system_settings.h"
#include "core/users.h"
#include "support/test_support.h"

using namespace core;

class ProgramValuesTest : public testing_support::BaseFolderTest {
protected:
    void SetUp() override {
        BaseFolderTest::SetUp();
        MultiWorkstationEnabled = false;
        AccessControlEnabled = false;
        WorkstationNumber = 0;
        WorkstationUserName.clear();
        LoggedUserName.clear();
        CurrentCompanyIndex = 0;
        CurrentCompanyName.clear();
    }
};

TEST_F(ProgramValuesTest, VatRatesOfCodes) {
    const struct {
        double code, rate;
    } cases[] = {{22, 22}, {422, 22}, {100, 0}, {-5, 0}, {-1, 0}, {0, 0}, {4, 4}, {210, 10}, {99, 99}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(GetVatRateOfCode(c.code), c.rate) << c.code;
    EXPECT_DOUBLE_EQ(GetVatFactorOfCode(10), 1.1);
    EXPECT_DOUBLE_EQ(RemoveIncludedVat(true, 122, 22), 100);
    EXPECT_DOUBLE_EQ(RemoveIncludedVat(false, 122, 22), 122);
    EXPECT_DOUBLE_EQ(ConvertLireToEuro(1936.27), 1);
    EXPECT_DOUBLE_EQ(ConvertEuroToLire(2), 3872.54);
    EXPECT_DOUBLE_EQ(GetVatFactorOfCodeText("422"), 1.22);
    EXPECT_DOUBLE_EQ(GetVatFactorOfCodeText("abc"), 1);  // unreadable: rate 0
}

TEST_F(ProgramValuesTest, StoredRealsInBothNotations) {
    bool failed = true;
    EXPECT_DOUBLE_EQ(ParseStoredReal("1234,5", failed), 1234.5);
    EXPECT_FALSE(failed);
    EXPECT_DOUBLE_EQ(ParseStoredReal("1.23456789012E-5", failed), 1.23456789012e-5);
    EXPECT_FALSE(failed);
    ParseStoredReal("1.234567890xE-5", failed);
    EXPECT_TRUE(failed);
    EXPECT_EQ(FormatRealUpToSixDecimals(0), "");
}

TEST_F(ProgramValuesTest, CheckCharacter) {
    EXPECT_EQ(ComputeCheckChar("AB1"), "2");
    // Odd positions I 0 2 4 6 8 0 map to 19+1+5+9+15+19+1 = 69; even T 1 3 5 7 9 add 19+25: 113.
    EXPECT_EQ(ComputeCheckChar("IT01234567890"), "3");
    EXPECT_EQ(ComputeCheckChar("a"), "*");
    EXPECT_EQ(ComputeCheckChar("   "), "*");
    EXPECT_EQ(ComputeCheckChar("A-1"), "*");
}

TEST_F(ProgramValuesTest, CompanyAndWorkstationSuffixes) {
    EXPECT_EQ(GetCompanyFileSuffix(), "");
    EXPECT_EQ(GetCompanyTitlePart(), "");
    EXPECT_EQ(ResolveBackupFolder(".Backup"), OtherFolder + "Backup");
    CurrentCompanyIndex = 1;
    CurrentCompanyName = "Rossi srl";
    EXPECT_EQ(GetCompanyFileSuffix(), "_02");
    EXPECT_EQ(ResolveBackupFolder(".Backup"), OtherFolder + "Backup_01");
    EXPECT_EQ(ResolveBackupFolder("/mnt/copie/"), "/mnt/copie/");
    EXPECT_EQ(GetCompanyTitlePart(), "Azienda: Rossi srl");
    EXPECT_EQ(BuildCompanySysFilePath("tbSys", "dat"), SysFolder + "tbSys_02.dat");
    MaxWorkstations = 4;
    WorkstationNumber = 7;
    EXPECT_EQ(GetWorkstationFileSuffix(), "_04");
    WorkstationNumber = 0;
    EXPECT_EQ(GetWorkstationFileSuffix(), "_01");
    MaxWorkstations = 1;
}

TEST_F(ProgramValuesTest, FileResultChecks) {
    EXPECT_TRUE(CheckReadResult(IoOk, "x"));
    EXPECT_FALSE(CheckReadResult(IoFileNotFound, "x"));
    EXPECT_TRUE(CheckWriteResult(IoOk, "x"));
    // A write that reports "file not found" did not happen: it must not pass as a success.
    EXPECT_FALSE(CheckWriteResult(IoFileNotFound, "x"));
    EXPECT_FALSE(CheckWriteResult(IoDiskFull, "x"));
    SetIoResult(IoReadPastEnd);
    EXPECT_FALSE(CheckReadResult("Clienti.A1R"));
    EXPECT_FALSE(Exists("Dati/Sys/ErrDebug.dat"));  // traces only with the debug switch
    DebugLogging = true;
    EXPECT_FALSE(CheckReadResult("Clienti.A1R"));
    const std::string trace = ReadFile("Dati/Sys/ErrDebug.dat");
    EXPECT_NE(trace.find("Lettura Clienti.A1R Errore IO  = 100"), std::string::npos) << trace;
}

TEST_F(ProgramValuesTest, CanCreateMissingArchive) {
    const std::string path = Base() + "Dati/Clienti.A1R";
    EXPECT_TRUE(CanCreateMissingArchive(IoFileNotFound, path, "Archivio", true));
    messages.answers = {AnswerNo};
    EXPECT_FALSE(CanCreateMissingArchive(IoFileNotFound, path, "Archivio", false));
    EXPECT_TRUE(messages.Contains("Archivio vuoto, lo creo?"));
    MultiWorkstationEnabled = true;
    EXPECT_FALSE(CanCreateMissingArchive(IoAccessDenied, path, "Archivio", true));
    EXPECT_TRUE(CanCreateMissingArchive(IoFileNotFound, path, "Archivio", true));
    WriteFile("Dati/Clienti.A1R", "x");
    EXPECT_FALSE(CanCreateMissingArchive(IoFileNotFound, path, "Archivio", true));
}

TEST_F(ProgramValuesTest, ActivityLogLineLayout) {
    const std::string when = "05/03/2024 10:11:12";
    WorkstationUserName = "CASSA";
    EXPECT_EQ(BuildActivityLogLine(when, "Ins. 12"), when + " ->  - [CASSA] Ins. 12");
    WorkstationUserName.clear();
    EXPECT_EQ(BuildActivityLogLine(when, "Ins. 12"), when + " -> Ins. 12");  // nobody to name
    AccessControlEnabled = true;
    LoggedUserName = "MARIO";
    EXPECT_EQ(BuildActivityLogLine(when, "Mod. 3"), when + " ->  - [MARIO] Mod. 3");
    MultiWorkstationEnabled = true;
    WorkstationNumber = 3;
    EXPECT_EQ(BuildActivityLogLine(when, "Mod. 3"), when + " ->  - [3/MARIO] Mod. 3");
    AccessControlEnabled = false;
    EXPECT_EQ(BuildActivityLogLine(when, "Mod. 3"), when + " ->  - [3] Mod. 3");
}

TEST_F(ProgramValuesTest, WriteActivityLogAppendsToTheAreaFile) {
    EXPECT_EQ(GetActivityLogFileName(1), "Brevoria10_Anag.dat");
    EXPECT_EQ(GetActivityLogFileName(8), "Brevoria10_QtAt.dat");
    EXPECT_EQ(GetActivityLogFileName(9), "");
    EnsureFolder(ArchivesFolder);
    LoggedUserName = "MARIO";
    WriteActivityLog(2, "Ins. Fattura 1");
    WriteActivityLog(2, "Mod. Fattura 1");
    const std::string log = ReadFile("Dati/Archivi/Brevoria10_Vend.dat");
    const std::regex line(R"(\d\d/\d\d/\d{4} \d\d:\d\d:\d\d ->  - \[MARIO\] (Ins|Mod)\. Fattura 1\r\n)");
    EXPECT_TRUE(std::regex_match(log.substr(0, log.find('\n') + 1), line)) << log;
    EXPECT_NE(log.find("Mod. Fattura 1\r\n"), std::string::npos);
}

TEST_F(ProgramValuesTest, ColumnsAndSortButtons) {
    EXPECT_TRUE(IsColumnSelected("", 7));
    EXPECT_TRUE(IsColumnSelected("SNS", 2));
    EXPECT_FALSE(IsColumnSelected("SNS", 1));
    EXPECT_FALSE(IsColumnSelected("SNS", 3));  // beyond the text
    BeginColumnWidths(200);
    EXPECT_EQ(TakeColumnWidth(0.25), 50);
    EXPECT_EQ(TakeColumnWidth(0.5), 100);
    EXPECT_EQ(TakeRemainingColumnWidth(), 200 - 2 - 51 - 101);
    EXPECT_EQ(BuildSortButtonCaption("Descrizione", 6), "Ordina x Descr.");
    EXPECT_EQ(BuildSortButtonCaption("Data", 6), "Ordina x Data");
    EXPECT_EQ(BuildSortButtonHint("Data"), "Ordina rispetto alla colonna \"Data\"");
    EXPECT_FALSE(AskSkipLongSort(1499));
    EXPECT_TRUE(messages.shown.empty());
    messages.answers = {AnswerNo};
    EXPECT_TRUE(AskSkipLongSort(1500));
    // Custom column order "BCEFGHDA...": column 1 ("A") is 8th, column 4 ("D") is 7th.
    EXPECT_EQ(GetLineColumnPosition(1, 1, 10), 8);
    EXPECT_EQ(GetLineColumnPosition(1, 1, 7), 1);  // beyond the count: the default
    CustomColumnOrderEnabled = false;
    EXPECT_EQ(GetLineColumnPosition(5, 1, 10), 5);
    CustomColumnOrderEnabled = true;
}

TEST_F(ProgramValuesTest, NamesAndFolders) {
    EXPECT_EQ(GetQuoteKindPluralName(), "Preventivi");
    OrderKindName = "Commessa";
    EXPECT_EQ(GetOrderKindName(), "Commessa");
    OrderKindName.clear();
    EXPECT_EQ(StripFromPlusSign(" AB12 +3"), "AB12");
    EXPECT_EQ(ResolveCountryCode(" "), "IT");
    EXPECT_EQ(FormatIntOrEmpty(0), "");
    EXPECT_EQ(FormatIntOrEmpty(12), "12");
    EXPECT_TRUE(PassesFlagFilter(0, false));
    EXPECT_FALSE(PassesFlagFilter(2, true));
    EXPECT_FALSE(PassesFlagFilter(3, true));
    EXPECT_EQ(BuildHelpRtfPath("X_", 3), ProgramFolder + "Help/X_03.rtf");
    EXPECT_EQ(BuildHelpRtfPath("X_", 12), ProgramFolder + "Help/X_12.rtf");
    EXPECT_EQ(BuildHelpRtfPath("FormDocXml_T", 21162), ProgramFolder + "Help/FormDocXml_T21162.rtf");
    EXPECT_FALSE(EnsureFolder("  "));
    EXPECT_TRUE(EnsureFolder(".Nuova/Sotto"));
    EXPECT_TRUE(Exists("Dati/Nuova/Sotto"));
    EXPECT_EQ(GetArchiveErrorListPath(), TempFolder + "ErrArch.txt");
    AppendArchiveErrorLine("riga 1");
    EXPECT_EQ(ReadFile("Altri/Tmp/ErrArch.txt"), "riga 1\r\n");
    {
        // A check's lines reach the list together when it ends, in order, after the lines already there; a
        // gathering inside it joins it instead of writing on its own.
        const ArchiveErrorLinesGathered check;
        AppendArchiveErrorLine("riga 2");
        {
            const ArchiveErrorLinesGathered inner;
            AppendArchiveErrorLine("riga 3");
        }
        EXPECT_EQ(ReadFile("Altri/Tmp/ErrArch.txt"), "riga 1\r\n");
        AppendArchiveErrorLine("riga 4");
    }
    EXPECT_EQ(ReadFile("Altri/Tmp/ErrArch.txt"), "riga 1\r\nriga 2\r\nriga 3\r\nriga 4\r\n");
}
