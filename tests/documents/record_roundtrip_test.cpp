// Every file of tests/fixtures/roundtrip/ is decoded record by record and encoded again, and must come
// back byte for byte: a field the codecs drop, move or normalise shows up here on files the program's
// own writers made. The files are committed; `MakeRoundTripFixtures` below is how they were made
// (run the suite with BREVORIA_WRITE_ROUNDTRIP_FIXTURES=<folder> to make them again).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/folders.h"
#include "document_test_support.h"
#include "documents/chain_files.h"
#include "documents/document_records.h"
#include "documents/document_store.h"
#include "documents/numbering.h"
#include "documents/price_lists.h"
#include "documents/type_parameters.h"

using namespace documents;
namespace fs = std::filesystem;

namespace {

// Resolved under the source tree, so the round trip reads the committed files wherever the suite
// runs.
std::string FixtureFolder() { return testing_support::SourceDir() + "/tests/fixtures/roundtrip"; }

std::vector<uint8_t> ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A missing file gives an empty vector, which the round-trip test refuses.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One record decoded into its members and encoded again.
using RoundTrip = void (*)(const uint8_t* in, uint8_t* out);

// Each helper decodes one record into its struct and encodes it straight back into out. Any byte
// the struct does not carry has to be rebuilt by the encoder to match.
void KeyRoundTrip(const uint8_t* in, uint8_t* out) {
    DocumentKeyRecord k;
    DecodeKeyRecord(in, k);
    EncodeKeyRecord(k, out);
}

void HeaderRoundTrip(const uint8_t* in, uint8_t* out) {
    FileRec_TestFatt2v h;
    DecodeHeaderRecord(in, h);
    ASSERT_TRUE(EncodeHeaderRecord(h, out));
}

void LineRoundTrip(const uint8_t* in, uint8_t* out) {
    FileRec_DettFatt2v l;
    DecodeLineRecord(in, l);
    EncodeLineRecord(l, out);
}

void PriceEntryRoundTrip(const uint8_t* in, uint8_t* out) {
    PriceListEntry e;
    DecodePriceEntryRecord(in, e);
    // The entry struct lacks the link, client and status that head the record. They are read from
    // the input at 0, 4 and 8 and handed to the encoder as its arguments.
    EncodePriceEntryRecord(e, ReadInt32At(in), ReadInt32At(in + 4), static_cast<char>(in[8]), out);
}

void RegisterRoundTrip(const uint8_t* in, uint8_t* out) {
    XmlRegisterRecord r;
    DecodeXmlRegisterRecord(in, r);
    EncodeXmlRegisterRecord(r, out);
}

struct RecordKind {
    // A size of 0 marks a file name that no codec claims; FixtureFiles skips such files.
    size_t size = 0;
    RoundTrip roundTrip = nullptr;
};

// The codec of a file, by its name as the program names it.
RecordKind KindOf(const std::string& name) {
    // For a name with no dot, rfind gives npos and npos + 1 wraps to 0. The whole name is then
    // taken as the extension and matches none of the cases below.
    const std::string ext = name.substr(name.rfind('.') + 1);
    // Price list files share the DTT extension with line files, so the ARTCL_ prefix has to be
    // tested before the generic DTT case below.
    if (name.rfind("ARTCL_", 0) == 0 && ext == "DTT") return {PriceEntryRecordSize, PriceEntryRoundTrip};
    if (name == "NumDocPA.Arc") return {XmlRegisterRecordSize, RegisterRoundTrip};
    // KE_, TS_ and DT_ names go through the same codecs as KEY, TST and DTT.
    if (ext == "KEY" || ext == "KE_") return {KeyRecordSize, KeyRoundTrip};
    if (ext == "TST" || ext == "TS_") return {HeaderRecordSize, HeaderRoundTrip};
    if (ext == "DTT" || ext == "DT_") return {LineRecordSize, LineRoundTrip};
    return {};
}

std::vector<std::string> FixtureFiles() {
    std::vector<std::string> names;
    std::error_code error;
    // The error_code overload turns a missing folder into an empty list instead of an exception
    // while tests are being instantiated.
    for (const auto& entry : fs::directory_iterator(FixtureFolder(), error))
        if (entry.is_regular_file() && KindOf(entry.path().filename().string()).size > 0)
            names.push_back(entry.path().filename().string());
    // Sorting gives the instantiated tests a fixed order.
    std::sort(names.begin(), names.end());
    return names;
}

class RecordRoundTrip : public testing::TestWithParam<std::string> {};

}  // namespace

// Each instance gets one fixture file, and its name picks the codec through KindOf.
TEST_P(RecordRoundTrip, EveryRecordComesBackByteForByte) {
    const RecordKind kind = KindOf(GetParam());
    const std::vector<uint8_t> bytes = ReadBytes(fs::path(FixtureFolder()) / GetParam());
    ASSERT_FALSE(bytes.empty());
    // A length that is not a multiple of the record size would let the loop below read past the
    // end of the buffer.
    ASSERT_EQ(bytes.size() % kind.size, 0u) << "not whole records";
    // Filling with 0xEE makes any byte the encoder leaves unwritten differ from the file, unless
    // the file itself holds 0xEE there.
    std::vector<uint8_t> again(bytes.size(), 0xEE);
    for (size_t at = 0; at < bytes.size(); at += kind.size) kind.roundTrip(bytes.data() + at, again.data() + at);
    // Stops at the first differing byte and reports its place: byte 385 of a file of 104-byte
    // records is record 3, offset 73.
    for (size_t at = 0; at < bytes.size(); ++at)
        ASSERT_EQ(again[at], bytes[at]) << "record " << at / kind.size << ", offset " << at % kind.size;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, RecordRoundTrip, testing::ValuesIn(FixtureFiles()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             // Test names may hold only letters, digits and underscores, so every
                             // other character becomes '_': FT_18A1.KEY gives FT_18A1_KEY.
                             std::string name = info.param;
                             std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(
                                                 static_cast<unsigned char>(c)); }, '_');
                             return name;
                         });
// Lets the run pass with an empty fixture folder; FolderHoldsEveryRecordKind is the test that
// reports the missing files.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(RecordRoundTrip);

namespace {

class RoundTripFixtures : public DocumentTest {
protected:
    // Two invoices (one rewritten with fewer lines, so the line file holds a freed chain), a client's
    // price list and two e-invoice file names, all through the program's writers.
    void MakeRoundTripFixtures(const std::string& folder) {
        // The writers below need the shared data and server folders to exist.
        platform::MakeFolder(core::ResolveFolder(core::SharedDataFolder));
        platform::MakeFolder(core::ResolveFolder(core::ServerFolder));
        clients.TipoArc7 = archives::AClienti7;
        clients.NOME_ARCH7 = "CLIENTI";
        // Same client archive and mode 2 as the price list tests, so UpdateClientPriceList creates
        // a list for a client that has none.
        PriceListMode = 2;

        StartNewDocument(1, 5);
        Rec_TestFatt2v& h = CurrentDocumentHeader.REC;
        h.NUM_FATT = 1;
        h.DGG = 15;
        h.DMM = 3;
        h.DAA = 2018;
        h.CodCli1 = 70000;  // wider than its 16 stored bits
        h.DestFattNom1 = "Rossi S.r.l.";
        h.DestFattInd = "Via Roma 1";
        h.sScadDoc = "1|15/04/2018|122,00|";
        h.RISPOSTE3[0] = "Bollo ~ virtuale";
        h.sFattutaPa = "inviata~2018-03-16~";
        h.ScontoPerc1 = 2.5;
        h.TrasportoDoc = 12;
        h.IVATRASP = 22;
        h.TOTALI_IMP = {100, 10, 0, 0};
        h.ALQ_IVA = {22, 10, 0, 0};
        h.TOT_FATTURA = 134.64;
        h.FatturaPaOk = true;
        h.BloccaScadOk = true;
        h.TpBloccaTot = 3;
        h.ArrotVentIva = {0.01f, 0, 0, 0};
        // Three lines that include a negative quantity and a second VAT code, so both show up in
        // the stored line records.
        for (int i = 0; i < 3; ++i) {
            Rec_DettFatt2v l;
            l.CODART = "ART0" + std::to_string(i + 1);
            l.DSCR = i == 2 ? "Omaggio - OMAGGIO" : "Riga " + std::to_string(i + 1);
            l.UM3 = "pz";
            l.QTA1 = i == 1 ? -2 : 3;
            l.PRZ = 10.25 * (i + 1);
            l.IVA3 = i == 2 ? 122 : 22;
            l.SC1 = 10;
            l.SC2 = 5;
            l.ColAgg[1] = "lotto 7";
            AppendNewDocumentLine(l);
        }
        ASSERT_TRUE(SaveDocument(true));
        // Given the invoice's own date, 15/3/2018, so its prices go into client 5's list.
        UpdateClientPriceList(5, 15, 3, 2018);

        StartNewDocument(2, 6);
        CurrentDocumentHeader.REC.NUM_FATT = 2;
        CurrentDocumentHeader.REC.DestFattNom1 = "Bianchi";
        for (int i = 0; i < 2; ++i) {
            Rec_DettFatt2v l;
            l.CODART = "B" + std::to_string(i);
            l.QTA1 = 1;
            l.PRZ = 99.99;
            l.IVA3 = 4;
            AppendNewDocumentLine(l);
        }
        ASSERT_TRUE(SaveDocument(true));
        UpdateClientPriceList(6, 16, 3, 2018);

        CurrentDocumentNumber = 1;
        ASSERT_TRUE(LoadDocument());
        DeleteDocumentLine(CurrentDocumentLines);
        ASSERT_TRUE(SaveDocument(false));

        ASSERT_TRUE(RegisterXmlFileName("IT01234567890_00001.xml", 2018, 1, 0));
        ASSERT_TRUE(RegisterXmlFileName("IT01234567890_00002.xml", 2018, 2, 1));

        platform::MakeFolder(folder);
        for (const std::string& path : {DocArchivePath("KEY", false), DocArchivePath("TST", false),
                                        DocArchivePath("DTT", false), GetPriceListPath("DTT"), GetXmlRegisterPath()}) {
            // The stored file's case may differ from the path the program builds. The real file is
            // found first and copied under its own name, which is the name KindOf later reads.
            const fs::path source = platform::FindPathCaseInsensitive(path);
            ASSERT_TRUE(fs::exists(source)) << path;
            fs::copy_file(source, fs::path(folder) / source.filename(), fs::copy_options::overwrite_existing);
        }
    }
};

}  // namespace

// The folder holds a file of every kind the round trip knows (a lost fixture would silently shrink
// the round trip); with BREVORIA_WRITE_ROUNDTRIP_FIXTURES set, the writers make them there first.
TEST_F(RoundTripFixtures, FolderHoldsEveryRecordKind) {
    // The writers run only when the variable names a folder. FixtureFiles still reads the fixture
    // folder, so new files count here only once they are in it.
    if (const char* target = std::getenv("BREVORIA_WRITE_ROUNDTRIP_FIXTURES")) MakeRoundTripFixtures(target);
    const std::vector<std::string> files = FixtureFiles();
    // Each name reaches a different codec in KindOf: key, header, line, price entry and register.
    for (const char* name : {"FT_18A1.KEY", "FT_18A1.TST", "FT_18A1.DTT", "ARTCL_1.DTT", "NumDocPA.Arc"})
        EXPECT_NE(std::find(files.begin(), files.end(), name), files.end()) << name;
}
