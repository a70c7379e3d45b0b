/*
 * Checks the byte layouts the document records use on disk: the 50-byte key record, the header
 * record with its fixed fields and its text stream cut into length-prefixed chunks, and the
 * 380-byte line record. Each is encoded into a buffer, checked at fixed offsets and decoded back.
 * Archive file names are checked against type, year, series and the mirror set. A last test drives
 * RecordFile under an OpenFilesMemo to show one kept descriptor serving every open of a path until
 * the memo is forgotten.
 */
#include <cstring>
#include <tuple>

#include "document_test_support.h"
#include "documents/document_records.h"
#include "documents/document_types.h"
#include "platform/whole_file.h"

using namespace documents;

namespace {
// Reads a T at a byte offset through memcpy, so offsets that are not aligned for T, such as 14 or
// 5121, are read without an unaligned access.
template <typename T>
T At(const uint8_t* p, size_t offset) {
    T v;
    std::memcpy(&v, p + offset, sizeof v);
    return v;
}
}  // namespace

class DocumentRecordsTest : public DocumentTest {};

TEST_F(DocumentRecordsTest, FileNamesFollowTypeYearSeriesAndArchive) {
    // With the fixture's defaults the name is FT_18A1; the mirror set keeps the name and swaps the
    // extension's last letter for an underscore, so KEY becomes KE_.
    EXPECT_EQ(core::GetFileNameOfPath(DocArchivePath("KEY", false)), "FT_18A1.KEY");
    EXPECT_EQ(core::GetFileNameOfPath(DocArchivePath("KEY", true)), "FT_18A1.KE_");
    // Series 1 turns the letter after the year from A to B.
    SetCurrentSeries(1);
    EXPECT_EQ(core::GetFileNameOfPath(DocArchivePath("DTT", true)), "FT_18B1.DT_");
    // Type 5 and year 2007 change the prefix to FF, the year part to 07 and the digit before the
    // dot to 2.
    CurrentDocumentType = 5;
    CurrentDocumentYear = 2007;
    SetCurrentSeries(0);
    EXPECT_EQ(core::GetFileNameOfPath(DocArchivePath("NID", true)), "FF_07A2.NI_");
}

TEST_F(DocumentRecordsTest, EmptyKeyImageGolden) {
    // An initialized key has zeros in its first fifteen bytes, state A, 99999999 as header and
    // first-line record, party -1, and a length byte of 21 followed by 21 spaces in bytes 29 to
    // 49.
    InitDocumentKeyRecord();
    uint8_t b[KeyRecordSize];
    EncodeKeyRecord(CurrentDocumentKey, b);
    for (int i = 0; i <= 14; ++i) EXPECT_EQ(b[i], 0) << i;
    EXPECT_EQ(b[15], 'A');
    EXPECT_EQ(At<int32_t>(b, 16), 99999999);
    EXPECT_EQ(At<int32_t>(b, 20), 99999999);
    EXPECT_EQ(At<int32_t>(b, 24), -1);
    EXPECT_EQ(b[28], 21);
    for (int i = 29; i < 50; ++i) EXPECT_EQ(b[i], ' ') << i;
}

TEST_F(DocumentRecordsTest, KeyRecordFieldsAtTheirOffsetsAndBack) {
    // Every field gets a distinct value, so a field written at another field's offset would show
    // up.
    DocumentKeyRecord k;
    k.NumDoc = 5;
    k.NUM_FATT = 17;
    k.DateKey = 3 + 31 * 4 + 372 * 2018;
    k.Stampato = 1;
    k.Trasferito = 2;
    k.Scaricato = 3;
    k.Stato = 'N';
    k.HeaderRecord = 4;
    k.FirstLineRecord = 40;
    k.PartyCode = 123;
    uint8_t b[KeyRecordSize];
    EncodeKeyRecord(k, b);
    EXPECT_EQ(At<int32_t>(b, 0), 5);
    EXPECT_EQ(At<int32_t>(b, 4), 17);
    EXPECT_EQ(At<int32_t>(b, 8), k.DateKey);
    EXPECT_EQ(b[12], 1);
    EXPECT_EQ(b[13], 2);
    EXPECT_EQ(b[14], 3);
    EXPECT_EQ(b[15], 'N');
    EXPECT_EQ(At<int32_t>(b, 16), 4);
    EXPECT_EQ(At<int32_t>(b, 20), 40);
    EXPECT_EQ(At<int32_t>(b, 24), 123);
    DocumentKeyRecord back;
    DecodeKeyRecord(b, back);
    EXPECT_EQ(back.FirstLineRecord, 40);
    EXPECT_EQ(back.PartyCode, 123);
    // The filler was never set, yet it decodes to its full 21 spaces.
    EXPECT_EQ(back.Filler, std::string(21, ' '));
    // A list reads every field but the filler.
    DocumentKeyRecord listed;
    // The filler is preset so the check below can show that the list decoding leaves it alone.
    listed.Filler = "kept";
    DecodeKeyRecordForList(b, listed);
    EXPECT_EQ(std::tie(listed.NumDoc, listed.NUM_FATT, listed.DateKey, listed.Stampato, listed.Trasferito,
                       listed.Scaricato, listed.Stato, listed.HeaderRecord, listed.FirstLineRecord, listed.PartyCode),
              std::tie(k.NumDoc, k.NUM_FATT, k.DateKey, k.Stampato, k.Trasferito, k.Scaricato, k.Stato,
                       k.HeaderRecord, k.FirstLineRecord, k.PartyCode));
    EXPECT_EQ(listed.Filler, "kept");
}

TEST_F(DocumentRecordsTest, HeaderGoldenOffsets) {
    // The values expose width and sign: 70000 needs more than 16 bits, -1 goes into an unsigned
    // 16-bit slot, and decimals sit in both 8-byte and 4-byte float fields.
    FileRec_TestFatt2v r;
    Rec_TestFatt2v& h = r.REC;
    h.NumDoc = 7;
    h.NUM_FATT = 9;
    h.CodCli1 = 1;
    h.SCONTO2PERC = 70000;  // stored as its low 16 bits
    h.SCONTO3PERC = -1;
    h.NOMECLIFATT = 42;
    h.COPASC9 = -300;
    h.Listino = 2;
    h.DGG = 3;
    h.DMM = 4;
    h.DAA = 2018;
    h.SPEBOLLI = 2.0;
    h.TOT_FATTURA = 293.62;
    h.TotTrasportoDoc = 1.5f;
    h.ScontoPerc1 = 12.345;
    h.IVAVARIE = 22;
    h.ALQ_IVA = {22, 10, 0, 0};
    h.TOTALI_IMP = {171, 50, 0, 0};
    h.NotaCreditoOk = true;
    h.TipoDocForn2 = 11;
    h.RgA = 2019;
    h.TpBloccaTot = 3;
    h.FatturaPaOk = true;
    h.BloccaScadOk = true;
    h.NumFaseDoc = 513;
    h.TotaleOmaggio = 4.25;
    h.ArrotVentIva = {0.01, 0, 0, -0.01};
    h.PercContrb3 = 2.3;
    h.NumUtenteMod5 = 6;
    h.DestFattNom1 = "Rossi";
    r.NumDoc = 7;
    r.Stato2 = 'N';
    std::vector<uint8_t> b(HeaderRecordSize);
    ASSERT_TRUE(EncodeHeaderRecord(r, b.data()));
    EXPECT_EQ(At<int32_t>(b.data(), 0), 7);
    EXPECT_EQ(At<int32_t>(b.data(), 4), 9);
    EXPECT_EQ(At<uint16_t>(b.data(), 8), 1);
    // 70000 minus 65536 is 4464, its low 16 bits; -1 becomes 65535 in the next slot.
    EXPECT_EQ(At<uint16_t>(b.data(), 14), 4464);
    EXPECT_EQ(At<uint16_t>(b.data(), 16), 65535);
    EXPECT_EQ(At<int32_t>(b.data(), 18), 42);
    EXPECT_EQ(At<int32_t>(b.data(), 22), -300);
    EXPECT_EQ(At<uint16_t>(b.data(), 26), 2);
    EXPECT_EQ(At<uint16_t>(b.data(), 32), 2018);
    EXPECT_EQ(At<double>(b.data(), 48), 2.0);
    EXPECT_EQ(At<double>(b.data(), 112), 293.62);
    EXPECT_EQ(At<double>(b.data(), 144), 1.5);
    // ScontoPerc1 is held in four bytes, so 12.345 is compared as a float.
    EXPECT_EQ(At<float>(b.data(), 160), 12.345f);
    EXPECT_EQ(At<float>(b.data(), 168), 22.0f);
    EXPECT_EQ(At<double>(b.data(), 188), 171.0);
    EXPECT_EQ(At<double>(b.data(), 196), 50.0);
    EXPECT_EQ(At<double>(b.data(), 220), 22.0);
    EXPECT_EQ(b[256], 1);
    EXPECT_EQ(b[257], 11);
    EXPECT_EQ(At<uint16_t>(b.data(), 263), 2019);
    EXPECT_EQ(b[268], 3);
    EXPECT_EQ(b[269], 5);  // FatturaPaOk + BloccaScadOk, no split payment
    EXPECT_EQ(At<uint16_t>(b.data(), 272), 513);
    EXPECT_EQ(b[275], BuildHeaderTextStream(h).size());  // one chunk holds the whole short stream
    // Each chunk is a length byte and 254 characters, so the second chunk's length byte sits 255
    // bytes after the first; a stream that fits in one chunk leaves it zero.
    EXPECT_EQ(b[275 + 255], 0);
    // The stream starts with the destination name, and each text is ended by a tilde.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[276]), 6), "Rossi~");
    // The chunks run from 275 to 4864, 4590 bytes or 18 chunks of 255, holding at most 18 × 254 =
    // 4572 characters; the bytes from 4865 to 5087 stay zero.
    for (size_t i = 4865; i < 5088; ++i) ASSERT_EQ(b[i], 0) << i;
    EXPECT_EQ(At<double>(b.data(), 5088), 4.25);
    EXPECT_EQ(At<float>(b.data(), 5100), 0.01f);
    EXPECT_EQ(At<float>(b.data(), 5112), -0.01f);
    // The record ends with its file-level fields: a byte at 5120, NumDoc at 5121 and the state at
    // 5125, for 5126 bytes in all.
    EXPECT_EQ(b[5120], 6);
    EXPECT_EQ(At<int32_t>(b.data(), 5121), 7);
    EXPECT_EQ(b[5125], 'N');

    FileRec_TestFatt2v back;
    DecodeHeaderRecord(b.data(), back);
    // Reading back gives the cut 16-bit values, 4464 and 65535, not the values assigned.
    EXPECT_EQ(back.REC.SCONTO2PERC, 4464);
    EXPECT_EQ(back.REC.SCONTO3PERC, 65535);
    // Four-byte fields read back as the decimals typed, never as the floats' tails.
    EXPECT_EQ(At<float>(b.data(), 180), 2.3f);
    // These are exact comparisons with double literals, and widening 12.345f to double gives a
    // different value, so they fail if the decoder only widens the stored float.
    EXPECT_EQ(back.REC.ScontoPerc1, 12.345);
    EXPECT_EQ(back.REC.PercContrb3, 2.3);
    EXPECT_EQ(back.REC.ArrotVentIva[0], 0.01);
    EXPECT_EQ(back.REC.ArrotVentIva[3], -0.01);
    EXPECT_EQ(back.REC.TotTrasportoDoc, 1.5);
    EXPECT_TRUE(back.REC.FatturaPaOk);
    EXPECT_FALSE(back.REC.SplitPaymentOk);
    EXPECT_TRUE(back.REC.BloccaScadOk);
    EXPECT_EQ(back.REC.DestFattNom1, "Rossi");
    EXPECT_EQ(back.REC.ALQ_IVA[1], 10.0);
    EXPECT_EQ(back.Stato2, 'N');
}

TEST_F(DocumentRecordsTest, HeaderTextStreamKeepsQuestionsAndRawEInvoiceState) {
    // HeaderToDisk and HeaderFromDisk handle the header body alone, without the file-level fields
    // around it.
    Rec_TestFatt2v h;
    h.DestFattNom1 = "  Bianchi ~ srl ";
    h.sScadDoc = "1|01/02/2018|100|";
    h.DOMANDE3[32] = "Domanda 33";
    h.RISPOSTE3[0] = "bollo";
    h.sFattutaPa = "a~b~~c|d~";  // any characters, "~" included
    std::vector<uint8_t> b(HeaderBodySize);
    ASSERT_TRUE(HeaderToDisk(h, b.data()));
    Rec_TestFatt2v back;
    HeaderFromDisk(b.data(), back);
    // Outer spaces are trimmed and a tilde inside an ordinary text becomes a space: "  Bianchi ~
    // srl " reads back as "Bianchi   srl".
    EXPECT_EQ(back.DestFattNom1, "Bianchi   srl");
    EXPECT_EQ(back.sScadDoc, "1|01/02/2018|100|");
    EXPECT_EQ(back.DOMANDE3[32], "Domanda 33");
    EXPECT_EQ(back.RISPOSTE3[0], "bollo");
    // Unlike the other texts, the e-invoice state comes back with every tilde and bar it had.
    EXPECT_EQ(back.sFattutaPa, "a~b~~c|d~");
    // LungStrDoc is set on h by the encoding and read back equal.
    EXPECT_EQ(back.LungStrDoc, h.LungStrDoc);
}

// The stream is cut into chunks of 254 characters: texts that end before, on and across the cut, and
// streams of one chunk or several, read back whole, and read by a summary as far as it asks.
TEST_F(DocumentRecordsTest, HeaderStreamTextsReadAcrossItsChunks) {
    // Each case sets the first text's length, an optional answer slot and the e-invoice state's
    // length; 900 and 3000 characters of state make streams of several chunks.
    const struct {
        size_t nameLength;  // the first text: where the cut falls
        int answerSlot;     // an answer after it (-1: none)
        size_t stateLength;
    } cases[] = {{10, -1, 0}, {236, -1, 0}, {237, -1, 0}, {250, 3, 0}, {40, 32, 900}, {160, 0, 3000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nameLength);
        FileRec_TestFatt2v h;
        // NumDoc is set in the body and at file level, since the summary check reads the
        // file-level one.
        h.REC.NumDoc = h.NumDoc = 7;
        h.Stato2 = 'N';
        h.REC.TOT_FATTURA = 12.5;
        h.REC.ALQ_IVA[0] = 22;
        h.REC.TOTALI_IMP[0] = 245;
        h.REC.ALQ_IVA[1] = 104;
        h.REC.TOTALI_IMP[1] = 100;
        h.REC.DestFattNom1 = std::string(c.nameLength, 'n');
        h.REC.sScadDoc = "1|31/01/2018|12,50|";
        if (c.answerSlot >= 0) h.REC.RISPOSTE3[size_t(c.answerSlot)] = "risposta";
        h.REC.sFattutaPa = std::string(c.stateLength, 's');
        std::vector<uint8_t> b(HeaderRecordSize);
        ASSERT_TRUE(EncodeHeaderRecord(h, b.data()));
        FileRec_TestFatt2v whole;
        DecodeHeaderRecord(b.data(), whole);
        EXPECT_EQ(whole.REC.DestFattNom1, h.REC.DestFattNom1);
        EXPECT_EQ(whole.REC.sScadDoc, h.REC.sScadDoc);
        EXPECT_EQ(whole.REC.RISPOSTE3, h.REC.RISPOSTE3);
        EXPECT_EQ(whole.REC.sFattutaPa, h.REC.sFattutaPa);
        EXPECT_EQ(whole.REC.LungStrDoc, h.REC.LungStrDoc);

        // The summary's reading: its fields as the whole reading gives them, the rest left alone.
        FileRec_TestFatt2v summary;
        // Two fields the summary does not read are preset, so the checks can show they are left
        // alone.
        summary.REC.SPEBOLLI = -1;
        summary.REC.sFattutaPa = "kept";
        // The summary reads texts up to and including the answer slot when there is one, and
        // otherwise only the header's own texts.
        const int texts = c.answerSlot >= 0 ? HeaderAnswerText(c.answerSlot) + 1 : HeaderOwnTexts;
        DecodeSummaryHeaderFields(b.data(), summary, texts);
        EXPECT_EQ(summary.NumDoc, 7);
        EXPECT_EQ(summary.Stato2, 'N');
        EXPECT_EQ(summary.REC.TOT_FATTURA, 12.5);
        EXPECT_EQ(summary.REC.ALQ_IVA, h.REC.ALQ_IVA);  // the VAT summary: its taxable amount at no rate is apart
        EXPECT_EQ(summary.REC.TOTALI_IMP, h.REC.TOTALI_IMP);
        EXPECT_EQ(summary.REC.DestFattNom1, h.REC.DestFattNom1);
        EXPECT_EQ(summary.REC.sScadDoc, h.REC.sScadDoc);
        EXPECT_EQ(summary.REC.RISPOSTE3, h.REC.RISPOSTE3);
        EXPECT_EQ(summary.REC.SPEBOLLI, -1);
        EXPECT_EQ(summary.REC.sFattutaPa, "kept");
    }
    // A damaged record whose first chunk is empty while a later one is not: the chunks are still joined.
    std::vector<uint8_t> b(HeaderRecordSize);
    FileRec_TestFatt2v h;
    ASSERT_TRUE(EncodeHeaderRecord(h, b.data()));
    const size_t first = 275, second = first + 255;
    // The first chunk is moved to the second place and the first is emptied, so the reader must go
    // on past an empty chunk.
    b[second] = b[first];
    std::memcpy(&b[second + 1], &b[first + 1], b[first]);
    b[first] = 0;
    FileRec_TestFatt2v back;
    back.REC.DestFattNom1 = "old";
    DecodeHeaderRecord(b.data(), back);
    // The name in h is empty, so the preset "old" is replaced by an empty name, and the length
    // still counts the whole stream.
    EXPECT_EQ(back.REC.DestFattNom1, "");
    EXPECT_EQ(back.REC.LungStrDoc, int32_t(BuildHeaderTextStream(h.REC).size()));
}

TEST_F(DocumentRecordsTest, EmptyEInvoiceStateStillStoresMarkerAndOldStreamsReadEmpty) {
    Rec_TestFatt2v h;
    // Even an empty header ends its stream with the six-character marker.
    const std::string stream = BuildHeaderTextStream(h);
    EXPECT_EQ(stream.substr(stream.size() - 6), "~#$*!~");
    Rec_TestFatt2v old;
    // A stream without the marker leaves the e-invoice state empty, whatever follows the ordinary
    // texts.
    ParseHeaderTextStream(std::string(17 + 66, '~') + "x~y~", old);  // written before the marker existed
    EXPECT_EQ(old.sFattutaPa, "");
}

TEST_F(DocumentRecordsTest, TooLongHeaderStreamIsReportedNotCutSilently) {
    Rec_TestFatt2v h;
    // 5000 characters exceed the 4572 the chunks can hold, so the encoding fails and LungStrDoc
    // keeps the full length, not a cut one.
    h.sFattutaPa = std::string(5000, 'x');
    std::vector<uint8_t> b(HeaderBodySize);
    EXPECT_FALSE(HeaderToDisk(h, b.data()));
    EXPECT_GT(h.LungStrDoc, 4572);
}

TEST_F(DocumentRecordsTest, LineGoldenOffsetsWithOnlyFourthExtraColumn) {
    // The line record holds the next-record link at 0, the document number at 4 and a state byte
    // at 8, with the body from 9.
    FileRec_DettFatt2v r;
    r.NREC_SUCC = 12;
    r.NumDoc = 3;
    Rec_DettFatt2v& l = r.REC_F;
    l.CODART = "ART1";
    l.DSCR = "Vite";
    l.UM3 = "pz";
    l.ColAgg[3] = "quarta";
    l.QTA1 = 2;
    l.PRZ = 100;
    l.IVA3 = 22;
    l.SC1 = 10;
    l.SC2 = 5;
    l.CodProd0 = 8;
    l.nRecDbase = -4;
    l.Profondita = 1.25;
    uint8_t b[LineRecordSize];
    // The buffer is filled with 0xEE first, so the zero check below proves that the encoder writes
    // the unused tail itself.
    std::memset(b, 0xEE, sizeof b);
    EncodeLineRecord(r, b);
    EXPECT_EQ(At<int32_t>(b, 0), 12);
    EXPECT_EQ(At<int32_t>(b, 4), 3);
    EXPECT_EQ(b[8], 'N');
    const uint8_t* body = b + 9;
    EXPECT_EQ(At<double>(body, 0), 2.0);
    EXPECT_EQ(At<double>(body, 16), 100.0);
    EXPECT_EQ(At<double>(body, 32), 22.0);
    EXPECT_EQ(At<double>(body, 40), 10.0);
    EXPECT_EQ(At<int32_t>(body, 48), 5);
    EXPECT_EQ(At<int32_t>(body, 68), 8);
    EXPECT_EQ(At<int32_t>(body, 72), -4);
    EXPECT_EQ(At<double>(body, 100), 1.25);
    const std::string expected = "ART1~Vite~pz~~~~quarta~";  // four column fields, the last one filled
    // A length byte at body offset 108 comes before the text stream.
    EXPECT_EQ(body[108], expected.size());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(body + 109), expected.size()), expected);
    // The body ends at 371, which is 380 minus 9.
    for (size_t i = 109 + expected.size(); i < 380 - 9; ++i) ASSERT_EQ(body[i], 0) << i;
    FileRec_DettFatt2v back;
    DecodeLineRecord(b, back);
    EXPECT_EQ(back.REC_F.ColAgg[3], "quarta");
    // A column past the last stored field reads empty.
    EXPECT_EQ(back.REC_F.ColAgg[5], "");
    EXPECT_EQ(back.REC_F.UM3, "pz");
}

TEST_F(DocumentRecordsTest, LineWithoutExtraColumnsStoresThreeFields) {
    Rec_DettFatt2v l;
    l.CODART = std::string(40, 'C');  // cut to 35
    l.DSCR = "d";
    // With no extra columns only code, description and unit are stored, each ended by a tilde, and
    // the code is cut to 35 characters.
    EXPECT_EQ(BuildLineTextStream(l), std::string(35, 'C') + "~d~~");
}

TEST_F(DocumentRecordsTest, CorruptLengthByteIsNotTrustedPastTheField) {
    // With a length byte of 200 on a zeroed key, the filler is still read as 21 characters, its
    // field width.
    uint8_t b[KeyRecordSize] = {};
    b[28] = 200;
    DocumentKeyRecord k;
    DecodeKeyRecord(b, k);
    EXPECT_EQ(k.Filler.size(), 21u);
}

// While files are kept open, one descriptor serves every open of a path: a file opened to be read is
// written through it, a handle closed leaves it open for the next, and a file replaced whole under its
// name is found anew only once the kept files are forgotten (as a save does before it copies a set).
TEST_F(DocumentRecordsTest, FilesKeptOpenServeEveryOpenOfTheirPathUntilForgotten) {
    const std::string path = DocArchivePath("KEY", false);
    ASSERT_TRUE(platform::SaveWholeFile(path, std::string(KeyRecordSize * 2, 'a')));
    // While kept lives, opened files stay open; Forget below drops them.
    const OpenFilesMemo kept;
    {
        RecordFile reader(KeyRecordSize);
        ASSERT_TRUE(reader.OpenRead(path));
        // The reader's handle closes at the end of the block, but its descriptor stays kept for
        // the writer.
        EXPECT_EQ(reader.Count(), 2);
    }
    uint8_t record[KeyRecordSize];
    std::memset(record, 'b', sizeof record);
    {
        RecordFile writer(KeyRecordSize);
        // Writing record 2 of a two-record file appends a third.
        ASSERT_TRUE(writer.OpenWrite(path, 1, false));
        ASSERT_TRUE(writer.Write(2, record));
        ASSERT_TRUE(writer.Finish());
    }
    const std::string created = DocArchivePath("DSV", false);
    RecordFile history(LineRecordSize);
    // Opening a missing file to read fails, while the write open with true succeeds on it.
    EXPECT_FALSE(history.OpenRead(created));
    ASSERT_TRUE(history.OpenWrite(created, 1, true));
    history.Close();

    // The key file is replaced whole by one record of 'c' while its old descriptor is still kept.
    ASSERT_TRUE(platform::SaveWholeFile(path, std::string(KeyRecordSize, 'c')));
    RecordFile before(KeyRecordSize);
    ASSERT_TRUE(before.OpenRead(path));
    EXPECT_EQ(before.Count(), 3);  // the file as it was opened, with the record written through it
    before.Close();
    // A handle still in use when the files are forgotten keeps the file it was lent: its descriptor is
    // not closed under it, so a file opened next can never take its number.
    RecordFile held(KeyRecordSize);
    ASSERT_TRUE(held.OpenRead(path));
    // held was opened before Forget and keeps its descriptor, while after opens the path anew.
    OpenFilesMemo::Forget();
    RecordFile after(KeyRecordSize);
    ASSERT_TRUE(after.OpenRead(path));
    // The new open sees the replacement: one record, of 'c'.
    EXPECT_EQ(after.Count(), 1);
    ASSERT_TRUE(after.Read(0, record));
    EXPECT_EQ(record[0], 'c');
    // held still reads the old file: three records, with the 'b' record last.
    EXPECT_EQ(held.Count(), 3);
    ASSERT_TRUE(held.Read(2, record));
    EXPECT_EQ(record[0], 'b');
}
