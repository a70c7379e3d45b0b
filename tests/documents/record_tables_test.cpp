// The field tables the document codecs run from, held against the offsets of the stored files.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

#include "documents/bills_of_materials.h"
#include "documents/document_records.h"
#include "documents/numbering.h"
#include "documents/price_lists.h"
#include "support/record_layout_expect.h"

using namespace documents;
using testing_support::ExpectRecordLayout;

TEST(DocumentRecordTables, KeyRecord) {
    ExpectRecordLayout(KeyRecordFields(),
                       {{"NumDoc", 0, 4},
                        {"NUM_FATT", 4, 4},
                        {"DateKey", 8, 4},
                        {"Stampato", 12, 1},
                        {"Trasferito", 13, 1},
                        {"Scaricato", 14, 1},
                        {"Stato", 15, 1},
                        {"HeaderRecord", 16, 4},
                        {"FirstLineRecord", 20, 4},
                        {"PartyCode", 24, 4},
                        {"Filler", 28, 22}},
                       KeyRecordSize);
}

TEST(DocumentRecordTables, HeaderRecord) {
    ExpectRecordLayout(HeaderBodyFields(),
                       {{"NumDoc", 0, 4},
                        {"NUM_FATT", 4, 4},
                        {"CodCli1", 8, 2},
                        {"CodCli2", 10, 2},
                        {"CodCli3", 12, 2},
                        {"SCONTO2PERC", 14, 2},
                        {"SCONTO3PERC", 16, 2},
                        {"NOMECLIFATT", 18, 4},
                        {"COPASC9", 22, 4},
                        {"Listino", 26, 2},
                        {"DGG", 28, 2},
                        {"DMM", 30, 2},
                        {"DAA", 32, 2},
                        {"IncG", 34, 2},
                        {"IncM", 36, 2},
                        {"IncA", 38, 2},
                        {"ImpIncasso", 40, 8},
                        {"SPEBOLLI", 48, 8},
                        {"SPEVARIE", 56, 8},
                        {"TrasportoDoc", 64, 8},
                        {"TOT_NON_SOGG", 72, 8},
                        {"TotaleRitAcc", 80, 8},
                        {"TOT_IMPONIBILE", 88, 8},
                        {"TOT_IMPOSTA", 96, 8},
                        {"TOT_SCONTOF", 104, 8},
                        {"TOT_FATTURA", 112, 8},
                        {"TotaleMerce", 120, 8},
                        {"TotaleContrb", 128, 8},
                        {"TotalePeso", 136, 8},
                        {"TotTrasportoDoc", 144, 8},
                        {"TotaleAcconti", 152, 8},
                        {"ScontoPerc1", 160, 4},
                        {"ScontoForf3", 164, 4},
                        {"IVAVARIE", 168, 4},
                        {"IVATRASP", 172, 4},
                        {"PercRitAcc", 176, 4},
                        {"PercContrb3", 180, 4},
                        {"IvaContrb3", 184, 4},
                        {"TOTALI_IMP", 188, 32},
                        {"ALQ_IVA", 220, 32},
                        {"NuovoCli", 252, 1},
                        {"StampatoDoc3", 253, 1},
                        {"TrasfIncass", 254, 1},
                        {"ScaricatoMag", 255, 1},
                        {"NotaCreditoOk", 256, 1},
                        {"TipoDocForn2", 257, 1},
                        {"NumUtenteIns5", 258, 1},
                        {"RgG", 259, 1},
                        {"RgM", 260, 1},
                        {"CpG", 261, 1},
                        {"CpM", 262, 1},
                        {"RgA", 263, 2},
                        {"CpA", 265, 2},
                        {"TpIvaPerCassa", 267, 1},
                        {"TpBloccaTot", 268, 1},
                        {"FatturaPaOk", 269, 1},
                        {"SplitPaymentOk", 269, 1},
                        {"BloccaScadOk", 269, 1},
                        {"TipoLavDoc", 270, 2},
                        {"NumFaseDoc", 272, 2},
                        {"FaseDocFineOk", 274, 1},
                        {"text stream", 275, 18 * 255},
                        {"InclusiveVatCents", 4865, 4},
                        {"TotalsSettingsUsed", 4869, 114},
                        {"reserved", 4983, 105},
                        {"TotaleOmaggio", 5088, 8},
                        {"ScontoPercAgg", 5096, 4},
                        {"ArrotVentIva", 5100, 16},
                        {"ArrotTotDoc", 5116, 4},
                        {"NumUtenteMod5", 5120, 1}},
                       HeaderBodySize);
    ExpectRecordLayout(HeaderRecordFields(), {{"REC", 0, 5121}, {"NumDoc", 5121, 4}, {"Stato2", 5125, 1}},
                       HeaderRecordSize);
}

// The settings a header's totals were worked out under, in the bytes the record held reserved: a version byte,
// the flags, the four roundings, the charge mode, the defaults' fund answer, the amounts, the total they gave and
// the keyword, then a check byte and a 64-bit check. They read back whole; bytes that are zeros (an earlier
// version's record), that do not check, or a total another program rewrote, read as none kept; what cannot be
// kept whole is not written. The check byte alone lets a damage through that changes two bytes so that it
// still agrees: the 64-bit check does not, while a record the version before wrote (its check byte alone) is read.
TEST(DocumentRecordTables, TheSettingsOfTheTotalsAreKeptWholeOrNotAtAll) {
    constexpr size_t at = 4869;
    FileRec_TestFatt2v written;
    written.REC.TOT_FATTURA = 305;
    TotalsSettings s;
    s.pricesIncludeVat = true;
    s.truncateHiddenDecimals = false;
    s.giftVat = true;
    s.withholdingIncludesExemptLines = false;
    s.priceFormatCode = 15;
    s.amountFormatCode = 1;
    s.totalsFormatCode = 18;
    s.quantityFormatCode = -50;
    s.chargeMode = 2;
    s.contributionVatCode = 122;
    s.stampDutyEnabled = true;
    s.stampDutyAmount = 2;
    s.stampDutyPerMille = 1.5;
    s.stampDutyKeyword = "Bollo assolto";
    s.defaultFundWithheld = false;
    s.defaultFundType = 21;
    written.REC.TotalsSettingsUsed = s;
    uint8_t bytes[HeaderRecordSize];
    ASSERT_TRUE(EncodeHeaderRecord(written, bytes));
    EXPECT_EQ(bytes[at], 2);                            // version
    EXPECT_EQ(bytes[at + 1], 1 | 8 | 64);               // prices with VAT, gifts, stamp duty
    EXPECT_EQ(bytes[at + 2] | bytes[at + 3] << 8, 15);  // prices' rounding
    EXPECT_EQ(bytes[at + 10], 2);                       // charge mode
    EXPECT_EQ(bytes[at + 11], 1 | 22 << 2);             // the defaults' fund: not withheld, its type 21
    EXPECT_EQ(bytes[at + 44], 13);                      // the keyword's length
    const auto read = [](const uint8_t* b) {
        FileRec_TestFatt2v header;
        DecodeHeaderRecord(b, header);
        return header.REC.TotalsSettingsUsed;
    };
    EXPECT_EQ(read(bytes), std::optional<TotalsSettings>(s));

    struct Spoilt {
        const char* what;
        std::function<void(uint8_t*)> spoil;
    };
    const Spoilt spoilt[] = {
        {"zeros, as earlier versions leave them", [](uint8_t* b) { std::fill(b + at, b + at + 114, 0); }},
        {"a byte changed", [](uint8_t* b) { b[at + 20] ^= 1; }},
        {"the check byte changed", [](uint8_t* b) { b[at + 105] ^= 1; }},
        {"a byte of the 64-bit check changed", [](uint8_t* b) { b[at + 110] ^= 0x40; }},
        {"another version", [](uint8_t* b) { b[at] = 3; }},
        {"the total rewritten by another program", [](uint8_t* b) { b[112] ^= 1; }},
    };
    for (const Spoilt& c : spoilt) {
        SCOPED_TRACE(c.what);
        uint8_t copy[HeaderRecordSize];
        std::copy(bytes, bytes + HeaderRecordSize, copy);
        c.spoil(copy);
        EXPECT_EQ(read(copy), std::nullopt);
    }

    // The version before kept the same bytes with the check byte alone: its record is found by trying every
    // check byte under that version, and read whole.
    uint8_t before[HeaderRecordSize];
    std::copy(bytes, bytes + HeaderRecordSize, before);
    before[at] = 1;
    int checkByte = 0;
    for (; checkByte < 256; ++checkByte) {
        before[at + 105] = uint8_t(checkByte);
        if (read(before)) break;
    }
    ASSERT_LT(checkByte, 256);
    EXPECT_EQ(read(before), std::optional<TotalsSettings>(s));
    // A damaged stamp duty (two bytes of its amount) that the check byte still agrees with, found under the
    // version before; the same damage in this version's record is refused.
    int agreeing = 0;
    for (int x = 1; x < 256 && !agreeing; ++x) {
        uint8_t damaged[HeaderRecordSize];
        std::copy(before, before + HeaderRecordSize, damaged);
        damaged[at + 26] ^= 0x01;
        damaged[at + 27] ^= uint8_t(x);
        const std::optional<TotalsSettings> got = read(damaged);
        if (got && got->stampDutyAmount != s.stampDutyAmount) agreeing = x;
    }
    ASSERT_NE(agreeing, 0);
    uint8_t damaged[HeaderRecordSize];
    std::copy(bytes, bytes + HeaderRecordSize, damaged);
    damaged[at + 26] ^= 0x01;
    damaged[at + 27] ^= uint8_t(agreeing);
    EXPECT_EQ(damaged[at + 105], bytes[at + 105]);
    EXPECT_EQ(read(damaged), std::nullopt);

    // None kept, or a keyword longer than its room: the bytes stay zeros.
    for (const size_t keyword : {size_t(0), size_t(61)}) {
        FileRec_TestFatt2v other = written;
        if (keyword == 0)
            other.REC.TotalsSettingsUsed.reset();
        else
            other.REC.TotalsSettingsUsed->stampDutyKeyword.assign(keyword, 'x');
        ASSERT_TRUE(EncodeHeaderRecord(other, bytes));
        EXPECT_TRUE(std::all_of(bytes + at, bytes + at + 114, [](uint8_t b) { return b == 0; }));
        EXPECT_EQ(read(bytes), std::nullopt);
    }
}

// What a line took from its article (the other charge and the weight), in the bytes its record held reserved:
// a version byte, the two values and a check over them and the line's texts. They read back whole; zeros (an
// earlier version's line), a value or the check changed, or the line's code or description rewritten by another
// program that left these bytes as they were, read as none kept.
TEST(DocumentRecordTables, WhatALineTookFromItsArticleIsKeptWholeOrNotAtAll) {
    constexpr size_t at = 9 + 271;  // the body's offset in the line record
    FileRec_DettFatt2v written;
    written.REC_F.CODART = "VITE";
    written.REC_F.DSCR = "Vite a legno";
    written.REC_F.QTA1 = 2;
    written.REC_F.ArticleTaken = Rec_DettFatt2v::ArticleFigures{5.25, 0.1};
    uint8_t bytes[LineRecordSize];
    EncodeLineRecord(written, bytes);
    EXPECT_EQ(bytes[at], 1);  // version
    const auto read = [](const uint8_t* b) {
        FileRec_DettFatt2v line;
        DecodeLineRecord(b, line);
        return line.REC_F.ArticleTaken;
    };
    EXPECT_EQ(read(bytes), written.REC_F.ArticleTaken);

    struct Spoilt {
        const char* what;
        std::function<void(uint8_t*)> spoil;
    };
    const Spoilt spoilt[] = {
        {"zeros, as earlier versions leave them", [](uint8_t* b) { std::fill(b + at, b + at + 21, 0); }},
        {"the charge changed", [](uint8_t* b) { b[at + 3] ^= 1; }},
        {"the weight changed", [](uint8_t* b) { b[at + 12] ^= 0x10; }},
        {"the check changed", [](uint8_t* b) { b[at + 20] ^= 1; }},
        {"another version", [](uint8_t* b) { b[at] = 2; }},
        {"the code rewritten by another program", [](uint8_t* b) { b[9 + 108 + 1] = 'B'; }},
        {"the description rewritten, as long", [](uint8_t* b) { b[9 + 108 + 7] ^= 0x20; }},
    };
    for (const Spoilt& c : spoilt) {
        SCOPED_TRACE(c.what);
        uint8_t copy[LineRecordSize];
        std::copy(bytes, bytes + LineRecordSize, copy);
        c.spoil(copy);
        EXPECT_EQ(read(copy), std::nullopt);
    }
    // A line that took nothing leaves the bytes zeros.
    written.REC_F.ArticleTaken.reset();
    EncodeLineRecord(written, bytes);
    EXPECT_TRUE(std::all_of(bytes + at, bytes + at + 21, [](uint8_t b) { return b == 0; }));
    EXPECT_EQ(read(bytes), std::nullopt);
}

TEST(DocumentRecordTables, LineRecord) {
    ExpectRecordLayout(LineBodyFields(),
                       {{"QTA1", 0, 8},
                        {"Ncolli", 8, 8},
                        {"PRZ", 16, 8},
                        {"CstUlt", 24, 8},
                        {"IVA3", 32, 8},
                        {"SC1", 40, 8},
                        {"SC2", 48, 4},
                        {"SC_3", 52, 4},
                        {"CodProd1", 56, 4},
                        {"CodProd2", 60, 4},
                        {"CodProd3", 64, 4},
                        {"CodProd0", 68, 4},
                        {"nRecDbase", 72, 4},
                        {"Numero", 76, 8},
                        {"Larghezza", 84, 8},
                        {"Altezza3", 92, 8},
                        {"Profondita", 100, 8},
                        {"text stream", 108, 163},
                        {"ArticleTaken", 271, 21},
                        {"reserved", 292, 58}},
                       LineBodySize);
    ExpectRecordLayout(LineRecordFields(),
                       {{"NREC_SUCC", 0, 4}, {"NumDoc", 4, 4}, {"Stato3", 8, 1}, {"REC_F", 9, 350}, {"reserved", 359, 21}},
                       LineRecordSize);
}

TEST(DocumentRecordTables, RegisterPriceListAndBillRecords) {
    ExpectRecordLayout(XmlRegisterRecordFields(),
                       {{"year", 0, 2}, {"number", 2, 4}, {"series", 6, 1}, {"name", 7, 25}, {"document", 32, 4}, {"reserved", 36, 24}},
                       XmlRegisterRecordSize);
    ExpectRecordLayout(PriceEntryRecordFields(),
                       {{"next record", 0, 4},
                        {"client", 4, 4},
                        {"status", 8, 1},
                        {"price", 9, 8},
                        {"day", 17, 2},
                        {"month", 19, 2},
                        {"year", 21, 2},
                        {"discount1", 23, 8},
                        {"discount2", 31, 1},
                        {"discount3", 32, 1},
                        {"code", 33, 46},
                        {"reserved", 79, 25}},
                       PriceEntryRecordSize);
    ExpectRecordLayout(BillRecordFields(),
                       {{"next record", 0, 4},
                        {"article", 4, 4},
                        {"tag", 8, 4},
                        {"status", 12, 1},
                        {"Qta", 13, 8},
                        {"Sfrido", 21, 8},
                        {"Costo", 29, 8},
                        {"reserved", 37, 8},
                        {"TipoPdp", 45, 1},
                        {"text", 46, 217},
                        {"reserved", 263, 37}},
                       BillRecordSize);
}
