#include "archives/structure_files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "archive_fixture.h"
#include "archives/archive_load.h"
#include "archives/option_lines.h"
#include "archives/predefined_fields.h"

using namespace archives;

namespace {

std::string Lines(std::initializer_list<std::string> lines) {
    std::string out;
    for (const std::string& l : lines) out += l + "\r\n";
    return out;
}

std::string RepeatLines(const std::string& line, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += line + "\r\n";
    return out;
}

int CountLines(const std::string& text) {
    int n = 0;
    for (char c : text) n += c == '\n' ? 1 : 0;
    return n;
}

}  // namespace

class StructureFilesTest : public archives_test::ArchiveFolderTest {
protected:
    void SetUp() override {
        ArchiveFolderTest::SetUp();
        archive.TipoArc7 = AClienti7;
        archive.NOME_ARCH7 = "CLIENTI";
    }
    RecArchivio archive;
};

TEST_F(StructureFilesTest, StructureFileHasFourPlusSixteenLinesPerFieldAndReadsBack) {
    TINF_CAMPI fields;
    ClearFieldDefinitions(fields);
    for (int i = 1; i <= 3; ++i) {
        fields[i].NomeCampo = "Campo " + std::to_string(i);
        fields[i].InizioCampo = 1 + 10 * (i - 1);
        fields[i].LunghCampo = 10;
        fields[i].NUMOK = i % 3;
        fields[i].ARRNM = 12;
        fields[i].LHELP = "Aiuto";
        fields[i].NFTAB = "C_Campo" + std::to_string(i);
        fields[i].MODIF = 3;
        fields[i].Colore = 0x800000;
        fields[i].NumPgVis = i;
        fields[i].CampoAttivoOk_0Ana1Ric_Def = {i != 2, i == 2};
    }
    ASSERT_TRUE(SaveArchiveStructure("CLIENTI", 3, 2, 5, fields));
    const std::string text = ReadFile(ArchiveFile("CLIENTI.A1K"));
    EXPECT_EQ(CountLines(text), 4 + 16 * 3);
    EXPECT_EQ(text.substr(0, 12), "0\r\n3\r\n5\r\n2\r\n");

    TINF_CAMPI back;
    int n = 0, sizeClass = 0, number = 0;
    ASSERT_TRUE(LoadArchiveStructure("CLIENTI", n, sizeClass, number, back));
    EXPECT_EQ(n, 3);
    EXPECT_EQ(sizeClass, 2);
    EXPECT_EQ(number, 5);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(back[i].NomeCampo, fields[i].NomeCampo);
        EXPECT_EQ(back[i].InizioCampo, fields[i].InizioCampo);
        EXPECT_EQ(back[i].NUMOK, fields[i].NUMOK);
        EXPECT_EQ(back[i].NFTAB, fields[i].NFTAB);
        EXPECT_EQ(back[i].NumPgVis, i);
        EXPECT_EQ(back[i].CampoAttivoOk_0Ana1Ric_Def, fields[i].CampoAttivoOk_0Ana1Ric_Def);
        // Without per-user activation the current flags are the defaults.
        EXPECT_EQ(back[i].CampoAttivoOk_0Ana1Ric_Att, fields[i].CampoAttivoOk_0Ana1Ric_Def);
    }
    // Saving again keeps the previous file as one of three older copies.
    ASSERT_TRUE(SaveArchiveStructure("CLIENTI", 3, 2, 5, fields));
    const QStringList copies = QDir(QString::fromStdString(Base() + "Dati/Archivi"))
                                   .entryList({"CLIENTI.Sk*"}, QDir::Files);
    ASSERT_EQ(copies.size(), 1);
    EXPECT_TRUE(copies[0] == "CLIENTI.Sk0" || copies[0] == "CLIENTI.Sk1" || copies[0] == "CLIENTI.Sk2");
}

TEST_F(StructureFilesTest, ShortAndOldStructureFilesLoad) {
    // Ends right after the name block: types 0, other blocks empty, the active flags kept on.
    WriteFile(ArchiveFile("CLIENTI.A1K"), Lines({"0", "2", "1", "0", "", "1", "10", "Nome Cliente", "11", "5"}));
    TINF_CAMPI f;
    int n = 0, sizeClass = 0, number = 0;
    ASSERT_TRUE(LoadArchiveStructure("CLIENTI", n, sizeClass, number, f));
    EXPECT_EQ(n, 2);
    EXPECT_EQ(f[1].NomeCampo, "#");
    EXPECT_EQ(f[2].NUMOK, 0);
    EXPECT_EQ(f[2].ARRNM, 0);
    EXPECT_EQ(f[2].NFTAB, "X_NomeCliente");  // default table name of a blank one
    EXPECT_TRUE(f[2].CampoAttivoOk_0Ana1Ric_Def[0]);
    EXPECT_TRUE(messages.shown.empty());

    // Starts above 14999 mark the older layout: 15000 comes off, lengths keep their last two digits.
    RecArchivio a;
    a.Arita = 2;
    a.DatiCampi[1].InizioCampo = 15001;
    a.DatiCampi[1].LunghCampo = 230;
    a.DatiCampi[2].InizioCampo = 15031;
    a.DatiCampi[2].LunghCampo = 40;
    DecodeLegacyFieldLayout(a);
    EXPECT_EQ(a.DatiCampi[1].InizioCampo, 1);
    EXPECT_EQ(a.DatiCampi[1].LunghCampo, 30);
    EXPECT_EQ(a.DatiCampi[2].InizioCampo, 31);
    EXPECT_EQ(a.DatiCampi[2].LunghCampo, 40);
}

TEST_F(StructureFilesTest, MissingOrDamagedStructureGivesTheMessages) {
    TINF_CAMPI f;
    int n = 0, sizeClass = 0, number = 0;
    EXPECT_FALSE(LoadArchiveStructure("CLIENTI", n, sizeClass, number, f));
    EXPECT_TRUE(messages.Contains("L' archivio CLIENTI non e' su disco"));
    messages.Clear();
    EXPECT_FALSE(LoadArchiveStructure("CONTATTI", n, sizeClass, number, f));
    EXPECT_TRUE(messages.shown.empty());

    // A bad number reads as 0; one message names the file. A count above 240 never overflows the table.
    WriteFile(ArchiveFile("FORNITOR.A1K"), Lines({"0", "300", "x1", "2"}) + RepeatLines("N", 900));
    EXPECT_TRUE(LoadArchiveStructure("FORNITOR", n, sizeClass, number, f));
    EXPECT_EQ(n, 240);
    EXPECT_EQ(number, 0);
    EXPECT_TRUE(messages.Contains("Dati numerici errati -> "));
    EXPECT_TRUE(messages.Contains("FORNITOR.A1K"));

    // A count the file cannot hold (two thousand million fields once kept the load running for minutes)
    // is reported and cut to the fields whose names are there.
    for (const char* count : {"4", "2000000000"}) {
        SCOPED_TRACE(count);
        core::ResetMessages();
        messages.Clear();
        WriteFile(ArchiveFile("FORNITOR.A1K"), Lines({"0", count, "2", "1", "Nome", "1", "30", "Citta", "31", "20"}));
        EXPECT_TRUE(LoadArchiveStructure("FORNITOR", n, sizeClass, number, f));
        EXPECT_EQ(n, 2);
        EXPECT_EQ(f[2].NomeCampo, "Citta");
        EXPECT_EQ(f[2].LunghCampo, 20);
        EXPECT_TRUE(messages.Contains("FORNITOR.A1K"));
    }
}

TEST_F(StructureFilesTest, OptionFilesClampAndConvertTheirValues) {
    std::string dat = RepeatLines("1", 21) + Lines({"0", "45", "1", "", "", "", "", "", "", "7"});
    WriteFile(ArchiveFile("CLIENTI.DAT"), dat);
    LoadSharedArchiveOptions(archive);
    EXPECT_EQ(archive.DAT.NumCodFornit, 1);
    EXPECT_EQ(archive.DAT.PasCodFornit, 30);
    EXPECT_EQ(archive.DAT.NumMagazzini, 7);
    EXPECT_EQ(archive.DAT.NomeFArchivio7, "1");
    EXPECT_EQ(archive.DAT.NomeElementoArchivio7, "1");

    // The workstation file: 50 results shown become 100; line 59 decides the articles handling.
    struct Case {
        Tarchivio kind;
        std::string line59;
        bool articles;
    };
    const Case cases[] = {{AClienti7, "1", true}, {AClienti7, "2", false}, {AClienti7, "0", false},
                          {AArticoli78, "2", true}, {AArticoli78, "0", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line59);
        RecArchivio a;
        a.TipoArc7 = c.kind;
        a.NOME_ARCH7 = "CLIENTI";
        WriteFile(SysFile("CLIENTI_m.Dat"), Lines({"0", "50"}) + RepeatLines("", 56) + Lines({c.line59}));
        LoadLocalArchiveOptions(a);
        EXPECT_EQ(a.DAT.NumElemRicerca, 100);
        EXPECT_EQ(a.DAT.TipoArchArticoliOk, c.articles);
        EXPECT_TRUE(a.DAT.ParGestireRicercaRapidaOk);  // line 61 missing reads 0: quick search wanted
    }
}

TEST_F(StructureFilesTest, ShortNamesFileLeavesTheMissingNamesEmpty) {
    WriteFile(ArchiveFile("CLIENTI.NCD"), Lines({" Ragione Sociale", "Partita IVA"}));
    archive.Arita = 1;
    archive.DatiCampi[1].NomeCampo = "partita iva";
    LoadPredefinedFieldNames(archive);
    EXPECT_EQ(archive.NomeCampiDef3[1], " Ragione Sociale");  // read raw
    EXPECT_EQ(archive.NomeCampiDef3[3], "");                  // default overwritten by the missing line
    EXPECT_EQ(MapPredefinedField(archive, 2), 1);             // case ignored

    QFile::remove(QString::fromStdString(Base() + ArchiveFile("CLIENTI.NCD")));
    LoadPredefinedFieldNames(archive);
    EXPECT_EQ(archive.NomeCampiDef3[9], "Partita IVA");
    EXPECT_EQ(archive.NomeCampiDef3[4], "Citt\xE0");
    EXPECT_EQ(archive.NomeCampiDef3[62], "");
}

TEST(ExponentReal, FixedWidthForm) {
    EXPECT_EQ(FormatExponentReal(21000000), " 2.10000000000000E+0007");
    EXPECT_EQ(FormatExponentReal(150), " 1.50000000000000E+0002");
    EXPECT_EQ(FormatExponentReal(0), " 0.00000000000000E+0000");
    EXPECT_EQ(FormatExponentReal(-0.5), "-5.00000000000000E-0001");
    bool failed = false;
    EXPECT_EQ(ReadIntOrExponentReal(" 1.23000000000000E+0002", failed), 123);
    EXPECT_FALSE(failed);
}

// Every option file of the fixture folder loads and saves back byte for byte.
TEST_F(StructureFilesTest, EveryOptionFileRoundTripsByteForByte) {
    const std::string fixture = testing_support::SourceDir() + "/tests/fixtures/archives/roundtrip/";
    auto copy = [&](const std::string& from, const std::string& to) {
        QFile f(QString::fromStdString(fixture + from));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        WriteFile(to, f.readAll().toStdString());
    };
    for (const char* name : {"CLIENTI.A1K", "CLIENTI.NCD", "CLIENTI.DAT", "CLIENTI.A1R"}) copy(name, ArchiveFile(name));
    for (const char* name : {"CLIENTI_m.Dat", "LarCol2.DAT"}) copy(std::string("Sys/") + name, SysFile(name));
    std::map<std::string, std::string> before;
    for (const char* name : {"CLIENTI.A1K", "CLIENTI.NCD", "CLIENTI.DAT", "CLIENTI.A1R"}) {
        before[ArchiveFile(name)] = ReadFile(ArchiveFile(name));
    }
    for (const char* name : {"CLIENTI_m.Dat", "LarCol2.DAT"}) before[SysFile(name)] = ReadFile(SysFile(name));

    AllocateArchive(ClientsArchive, AClienti7, "CLIENTI");
    RecArchivio& a = *ClientsArchive;
    ASSERT_TRUE(LoadArchive(a, "CLIENTI", true, true));
    EXPECT_EQ(a.NUM_EL_ARCH, 3);
    EXPECT_EQ(a.DAT.UltimoCodBar, 21000005.0);
    EXPECT_EQ(RecentSearchTexts[1][1], "BIANCHI");
    ASSERT_TRUE(SaveArchive(a));
    ASSERT_TRUE(SaveArchiveStructure(a.NOME_ARCH7, a.Arita, a.TP_ARC, a.NUMARCH, a.DatiCampi));
    ASSERT_TRUE(SavePredefinedFieldNames(a));
    ASSERT_TRUE(SaveArchiveOptions(a));
    ASSERT_TRUE(LoadSearchColumnWidths(2));
    EXPECT_EQ(SearchColumnWidths[90], 270);
    EXPECT_EQ(SearchColumnLayoutKey, 123);
    ASSERT_TRUE(SaveSearchColumnWidths(2));
    for (const auto& [file, bytes] : before) EXPECT_EQ(ReadFile(file), bytes) << file;
    EXPECT_TRUE(messages.shown.empty());
}
