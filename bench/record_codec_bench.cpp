// Encodes and decodes the document records in memory, without a file: the cost of the codecs alone,
// which every document load and save pays once per header, key and line.
// Usage: record_codec_bench [rounds]   (default 200000).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "documents/current_document.h"
#include "documents/document_records.h"

using namespace documents;
using Clock = std::chrono::steady_clock;

// Times three codec pairs in turn, each pair an encode and then a decode of the bytes just
// written. Only a failed header encode ends the run, with exit code 1.
int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 200000;
    FileRec_TestFatt2v header;
    header.REC.NUM_FATT = 12;
    header.REC.DestFattNom1 = "Cliente di prova";
    header.REC.TOT_FATTURA = 122;
    header.REC.TOTALI_IMP = {100, 10, 0, 0};
    FileRec_DettFatt2v line;
    line.REC_F.CODART = "ART1";
    line.REC_F.DSCR = "Descrizione della riga";
    line.REC_F.QTA1 = 2;
    line.REC_F.PRZ = 10.5;
    DocumentKeyRecord key;
    key.NumDoc = 3;

    // Static buffers sized by the record-size constants are reused by every round of their loop.
    static uint8_t headerBytes[HeaderRecordSize], lineBytes[LineRecordSize], keyBytes[KeyRecordSize];
    double sink = 0;
    const auto t0 = Clock::now();
    for (int i = 0; i < rounds; ++i) {
        // Changing NumDoc and, below, nRecDbase and FirstLineRecord makes each round encode a
        // different record.
        header.REC.NumDoc = i;
        if (!EncodeHeaderRecord(header, headerBytes)) return 1;
        FileRec_TestFatt2v back;
        DecodeHeaderRecord(headerBytes, back);
        // The printed checksum depends on every decoded value.
        sink += back.REC.TOT_FATTURA;
    }
    const auto t1 = Clock::now();
    // Lines and keys run rounds * 20 times, and the division at the end uses that same count.
    for (int i = 0; i < rounds * 20; ++i) {
        line.REC_F.nRecDbase = i;
        EncodeLineRecord(line, lineBytes);
        FileRec_DettFatt2v back;
        DecodeLineRecord(lineBytes, back);
        sink += back.REC_F.PRZ;
    }
    const auto t2 = Clock::now();
    for (int i = 0; i < rounds * 20; ++i) {
        key.FirstLineRecord = i;
        EncodeKeyRecord(key, keyBytes);
        DocumentKeyRecord back;
        DecodeKeyRecord(keyBytes, back);
        sink += back.FirstLineRecord;
    }
    const auto t3 = Clock::now();
    // Per-pair cost: for example, 200000 header rounds in 0.1 s print 500 ns.
    auto ns = [](auto d, double n) { return std::chrono::duration<double, std::nano>(d).count() / n; };
    std::printf("header encode + decode: %.0f ns\n", ns(t1 - t0, rounds));
    std::printf("line encode + decode: %.0f ns\n", ns(t2 - t1, rounds * 20.0));
    std::printf("key encode + decode: %.0f ns\n", ns(t3 - t2, rounds * 20.0));
    std::printf("(checksum %.0f)\n", sink);
    return 0;
}
