// Companies: the list and parameter files, default folders, choice by name and new company folders.
#include <gtest/gtest.h>

#include <QDir>

#include "core/companies.h"
#include "core/company_data.h"
#include "core/folders.h"
#include "platform/text_file.h"
#include "support/test_support.h"

using namespace core;

class CompaniesTest : public testing_support::BaseFolderTest {
protected:
    void SetUp() override {
        BaseFolderTest::SetUp();
        ResetCompanies();
    }
    // One company block of "Aziende.Dat" with the given lines between the flag and the marker.
    static std::string Block(const std::string& name, const std::string& folder, const std::string& flag,
                             int emptyLines = 20) {
        std::string text = name + "\r\n" + folder + "\r\n" + flag + "\r\n";
        for (int i = 0; i < emptyLines; ++i) text += "\r\n";
        return text + "ScNfilVx9Ukj\r\n";
    }
};

TEST_F(CompaniesTest, DefaultFolderOfEachPosition) {
    const std::pair<int, const char*> cases[] = {{-1, ".Archivi"}, {0, ".Archivi"}, {3, ".Archivi_03"},
                                                 {12, ".Archivi_12"}, {99, ".Archivi_99"}, {100, ".Archivi_100"}};
    for (const auto& [position, folder] : cases) EXPECT_EQ(CompanyDefaultFolder(position), folder) << position;
    // Positions past 99 keep names of their own.
    EXPECT_NE(CompanyFolderName(100), CompanyFolderName(10));
}

TEST_F(CompaniesTest, InactiveCompaniesAreMissingFromTheChoiceOnly) {
    WriteFile("Dati/Sys/Aziende.Dat", "3\r\n" + Block("Rossi", "", "") + Block("Bianchi", ".Altra", " n ") +
                                          Block("Verdi", "", "S", 25));
    std::vector<std::string> active, all, folders;
    LoadCompanyList(active, all, folders);
    EXPECT_EQ(active, (std::vector<std::string>{"Rossi", "Verdi"}));
    EXPECT_EQ(all, (std::vector<std::string>{"Rossi", "Bianchi", "Verdi"}));
    EXPECT_EQ(folders, (std::vector<std::string>{"", ".Altra", ""}));  // extra lines before a marker are skipped
    bool ask = false;
    EXPECT_EQ(FillCompanyRows(ask).size(), 3u);
}

TEST_F(CompaniesTest, MissingListGivesTheLetterheadCompany) {
    CompanyHeaderLines[1] = "Ditta Uno";
    std::vector<std::string> active, all, folders;
    LoadCompanyList(active, all, folders);
    EXPECT_EQ(active, std::vector<std::string>{"Ditta Uno"});
    EXPECT_EQ(folders, std::vector<std::string>{""});
}

TEST_F(CompaniesTest, ListIsWrittenAsTwentyFourLinesPerCompanyAndReadBack) {
    const std::vector<CompanyEntry> rows = {{"Rossi", "", ""}, {" ROSSI", "/dati/rossi2", "N"}};
    EXPECT_TRUE(SaveCompanyList(rows, true));
    // Same names trimmed and upper-cased: a warning, and both are saved.
    EXPECT_TRUE(messages.Contains("Azienda duplicata \"Rossi\""));
    const std::string expected = "2\r\n" + Block("Rossi", "", "") + Block("ROSSI", "/dati/rossi2", "N");
    EXPECT_EQ(ReadFile("Dati/Sys/Aziende.Dat"), expected);
    // The box changed: the parameters are saved with it.
    EXPECT_EQ(ReadFile("Dati/Sys/ParamAziende.Dat"), "1\r\n0\r\n0\r\n0\r\n\r\n");
    std::vector<CompanyEntry> back;
    ASSERT_TRUE(ReadCompanyList(back));
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[1].folder, "/dati/rossi2");
    EXPECT_FALSE(IsCompanyFlagActive(back[1].flag));
}

TEST_F(CompaniesTest, ParametersRoundTripAndBadNumbers) {
    AskCompanyEachStart = true;
    CurrentCompanyIndex = 2;
    KeepCommonCustomisation = true;
    CurrentCompanyName = "Verdi";
    SaveCompanyParams();
    ResetCompanies();
    EXPECT_TRUE(AskCompanyAtStart());
    EXPECT_EQ(CurrentCompanyIndex, 2);
    EXPECT_FALSE(KeepCommonLetterhead);
    EXPECT_TRUE(KeepCommonCustomisation);
    EXPECT_EQ(CurrentCompanyName, "Verdi");

    WriteFile("Dati/Sys/ParamAziende.Dat", "1\r\nx\r\n");
    LoadCompanyParams();
    EXPECT_TRUE(AskCompanyEachStart);
    EXPECT_EQ(CurrentCompanyIndex, 0);
    EXPECT_TRUE(messages.Contains("Valore numerico errato (x)"));
}

TEST_F(CompaniesTest, ChoosingACompanyGivesItsFolderOrTheDefault) {
    const std::vector<std::string> all = {"Rossi", "Bianchi", "Verdi"};
    const std::vector<std::string> folders = {"", ".Mia", ""};
    EXPECT_FALSE(SelectCompanyByName("Neri", all, folders));
    ASSERT_TRUE(SelectCompanyByName("Verdi", all, folders));
    EXPECT_EQ(ChosenCompanyFolder, ".Archivi_02");
    EXPECT_EQ(CurrentCompanyIndex, 2);
    ASSERT_TRUE(SelectCompanyByName("Bianchi", all, folders));
    EXPECT_EQ(ChosenCompanyFolder, ".Mia");

    // The current position comes from the server folder when the index is 0.
    CurrentCompanyIndex = 0;
    ServerFolder = ".Archivi_02";
    EXPECT_EQ(GuessCurrentCompanyPosition(3), 2);
    ServerFolder = ".Archivi_07";
    EXPECT_EQ(GuessCurrentCompanyPosition(3), 0);
    ServerFolder = ".Archivi_100";
    EXPECT_EQ(GuessCurrentCompanyPosition(120), 100);
}

TEST_F(CompaniesTest, NewCompanyFolderFromTheTemplateWritesOnlyItsOwnDataFile) {
    WriteFile("Dati/Archivi2/CLIENTI.A1K", "struttura");
    WriteFile("Dati/Archivi2/Xml/foglio.xsl", "xsl");
    WriteFile("Dati/BRndkey.DAT", "");
    CompanyHeaderLines[1] = "Ditta Attuale";
    MultiWorkstationEnabled = true;  // the shared copy of the current company must stay untouched
    CreateCompanyFolder("Nuova Ditta", 3);
    EXPECT_EQ(ReadFile("Dati/Archivi_03/CLIENTI.A1K"), "struttura");
    EXPECT_EQ(ReadFile("Dati/Archivi_03/Xml/foglio.xsl"), "xsl");
    EXPECT_TRUE(Exists("Dati/Archivi_03/DocPdf"));
    EXPECT_TRUE(Exists("Dati/Archivi_03/Pdf"));
    ASSERT_TRUE(Exists("Dati/Archivi_03/BRndkey.DAT"));
    EXPECT_NE(ReadFile("Dati/Archivi_03/BRndkey.DAT").find("Nuova Ditta"), std::string::npos);
    EXPECT_EQ(ReadFile("Dati/BRndkey.DAT"), "");
    EXPECT_FALSE(Exists("Dati/Archivi/BRndkey_Multi.DAT"));
    // The company data are those of the file again, not the new company's name.
    EXPECT_NE(CompanyHeaderLines[1], "Nuova Ditta");
    MultiWorkstationEnabled = false;

    // The folder of a company of the list is left untouched.
    ASSERT_TRUE(SaveCompanyList(
        {{"Prima", "", ""}, {"Seconda", "", ""}, {"Terza", "", ""}, {"Altra", "", ""}, {"Quinta", ".Archivi_04", ""}},
        false));
    WriteFile("Dati/Archivi_04/mio.txt", "x");
    CreateCompanyFolder("Altra", 4);
    EXPECT_FALSE(Exists("Dati/Archivi_04/CLIENTI.A1K"));
    // One no company works in (what a cancelled company left) is kept aside: the new company starts afresh.
    WriteFile("Dati/Archivi_05/BRndkey.DAT", "Fantasma");
    CreateCompanyFolder("Sesta", 5);
    EXPECT_EQ(ReadFile("Dati/Archivi_05/CLIENTI.A1K"), "struttura");
    EXPECT_NE(ReadFile("Dati/Archivi_05/BRndkey.DAT").find("Sesta"), std::string::npos);
    const QStringList aside = QDir(QString::fromStdString(Base() + "Dati")).entryList({"Archivi_05 non usata *"});
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(ReadFile("Dati/" + aside[0].toStdString() + "/BRndkey.DAT"), "Fantasma");
    EXPECT_TRUE(messages.Contains("\xE8 stata conservata come "));
    CreateCompanyFolder("Nessuna", 0);
    EXPECT_FALSE(Exists("Dati/Archivi_00"));
}

// A new company's data file holds its name and nothing of the company worked on that says who that one is
// (seller, VAT number, address, bank, transmitter, representative); only how this workstation works with the
// others and which panels "Dati Azienda" opens are kept. The company data in use stay those of the current
// company's file.
TEST_F(CompaniesTest, ANewCompanysDataFileNamesItAloneAndTheCurrentDataStayOnDisk) {
    WriteFile("Dati/Archivi2/CLIENTI.A1K", "struttura");
    CompanyHeaderLines[1] = "Ditta Attuale";
    CompanyHeaderLines[2] = "Via Roma 1 - Torino";
    MaxWorkstations = 3;
    MultiWorkstationEnabled = true;
    ShowCompanyExtraPanel = true;
    TransmitterTaxId = "07643520567";
    SellerVatNumber = "07643520567";
    SellerFiscalCode = "07643520567";
    SellerName = "Ditta Attuale S.r.l.";
    SellerAddress = "Via Roma";
    SellerTown = "Torino";
    SellerReaNumber = "123456";
    SellerHasRepresentative = true;
    RepresentativeVatNumber = "01234567897";
    SellerBankName = "Banca del Piemonte";
    SellerIban = "IT60X0542811101000000123456";
    ASSERT_TRUE(WriteCompanyDataFile(GetCompanyDataFilePath(), true));
    const std::string currentFile = ReadFile("Dati/BRndkey.DAT");

    ASSERT_TRUE(CreateCompanyFolder("Nuova Ditta", 1));
    std::vector<std::string> lines;
    ASSERT_TRUE(platform::ReadTextLines(Base() + "Dati/Archivi_01/BRndkey.DAT", lines));
    ASSERT_EQ(lines.size(), size_t(kCompanyDataLines));
    const struct {
        int line;
        const char* value;
    } expected[] = {{2, "Nuova Ditta"}, {3, ""},  {12, "3"}, {13, "1"}, {43, "0"}, {47, "1"}, {54, ""}, {64, ""},
                    {76, ""},           {77, ""}, {78, ""},  {79, ""},  {83, ""},  {91, ""},  {92, ""}};
    for (const auto& e : expected) EXPECT_EQ(lines[size_t(e.line - 1)], e.value) << "line " << e.line;

    // The company worked on is the one its file holds, unchanged.
    EXPECT_EQ(ReadFile("Dati/BRndkey.DAT"), currentFile);
    EXPECT_EQ(SellerVatNumber, "07643520567");
    EXPECT_EQ(SellerIban, "IT60X0542811101000000123456");
    EXPECT_EQ(CompanyHeaderLines[1], "Ditta Attuale");
}
