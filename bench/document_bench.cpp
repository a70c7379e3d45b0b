// Saves then loads N invoices of 20 lines in one series, then collects them as the summaries do.
// Usage: bench_documents [count]   (default 10000). Works in a temporary folder it removes afterwards.
#include <QCoreApplication>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>

#include "core/folders.h"
#include "core/param_files.h"
#include "core/paths.h"
#include "documents/current_document.h"
#include "documents/document_list.h"
#include "documents/document_records.h"
#include "documents/document_store.h"
#include "platform/file_find.h"

using namespace documents;
using Clock = std::chrono::steady_clock;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 10000;
    QTemporaryDir dir;
    const std::string base = dir.path().toStdString() + "/";
    core::DataFolder = base + "Dati/";
    core::SetDefaultSubfolders(".Archivi");
    CurrentDocumentType = 1;
    CurrentDocumentYear = 2018;
    SetCurrentSeries(0);
    platform::MakeFolder(core::GetFolderOfPath(DocArchivePath("KEY", false)));

    const auto t0 = Clock::now();
    for (int n = 1; n <= count; ++n) {
        CurrentDocumentNumber = n;
        InitDocumentKeyRecord();
        ResetDocumentHeader();
        FreeDocumentLines();
        CurrentDocumentKey.PartyCode = n % 50;
        CurrentDocumentHeader.REC.NUM_FATT = n;
        CurrentDocumentHeader.REC.DGG = 1;
        CurrentDocumentHeader.REC.DMM = 2;
        CurrentDocumentHeader.REC.DAA = 2018;
        CurrentDocumentHeader.REC.DestFattNom1 = "Cliente di prova";
        for (int i = 0; i < 20; ++i) {
            Rec_DettFatt2v l;
            l.CODART = "ART" + std::to_string(i);
            l.DSCR = "Descrizione della riga numero " + std::to_string(i);
            l.QTA1 = i + 1;
            l.PRZ = 10.5;
            l.IVA3 = 22;
            AppendNewDocumentLine(l);
        }
        if (!SaveDocument(true)) return 1;
    }
    const auto t1 = Clock::now();
    size_t lines = 0;
    for (int n = 1; n <= count; ++n) {
        CurrentDocumentNumber = n;
        if (!LoadDocument()) return 1;
        lines += static_cast<size_t>(CountDocumentLines());
    }
    const auto t2 = Clock::now();
    DocumentListEntry* list = nullptr;
    CollectDocuments(list, 0, 99999999, 0, 99999999, 0, 0, 0, 2018, 2018, false, true, "");
    const auto t3 = Clock::now();
    size_t collected = 0;
    for (DocumentListEntry* e = list; e; e = e->Next) ++collected;
    FreeDocumentList(list);
    auto ms = [](auto d) { return std::chrono::duration<double, std::milli>(d).count(); };
    std::printf("documents %d, lines loaded %zu, collected %zu\n", count, lines, collected);
    std::printf("save: %.1f ms total, %.3f ms per document\n", ms(t1 - t0), ms(t1 - t0) / count);
    std::printf("load: %.1f ms total, %.3f ms per document\n", ms(t2 - t1), ms(t2 - t1) / count);
    std::printf("save + load of one document: %.3f ms\n", (ms(t1 - t0) + ms(t2 - t1)) / count);
    std::printf("collect: %.1f ms\n", ms(t3 - t2));
    return 0;
}
