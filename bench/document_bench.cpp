// Saving an invoice of 20 lines in this year's invoices of a data folder made by make_bench_data
// (10,000 invoices a year): a new invoice (appended, then deleted again so the folder stays as it was)
// and an existing one saved again, each the median of `rounds` saves; loading one invoice; against the
// baseline of the same records written with one pwrite each (key, header, 20 lines; main set and
// mirror set) into a file of the temporary folder.
// Usage: document_bench <data folder> [rounds 31]
#include <QCoreApplication>
#include <QDate>

#include <fcntl.h>
#include <unistd.h>

#include "admin/document_deletion.h"
#include "bench_common.h"
#include "core/folders.h"
#include "core/messages.h"
#include "core/paths.h"
#include "documents/current_document.h"
#include "documents/document_records.h"
#include "documents/document_store.h"
#include "documents/document_totals.h"
#include "documents/type_parameters.h"

using namespace documents;

namespace {

void MakeInvoice(int number) {
    InitDocumentKeyRecord();
    ResetDocumentHeader();
    FreeDocumentLines();
    CurrentDocumentNumber = number;
    Rec_TestFatt2v& h = CurrentDocumentHeader.REC;
    CurrentDocumentKey.PartyCode = CurrentRecipientCode = 4242;
    h.NOMECLIFATT = 4242;
    h.NUM_FATT = number;
    h.DGG = 31;
    h.DMM = 12;
    h.DAA = uint16_t(CurrentDocumentYear);
    h.DestFattNom1 = "Rossi Mario S.r.l. 4242";
    h.DestFattInd = "Via Roma, 12";
    h.DestFattCit = "Bologna";
    h.Prov = "BO";
    h.Cap = "40121";
    h.PartitaIva = "01234560157";
    CurrentDocumentHeader.Stato2 = 'N';
    for (int i = 0; i < 20; ++i) {
        Rec_DettFatt2v l;
        l.CODART = "ART" + std::to_string(100000 + i);
        l.DSCR = "Vite inox A2 M6 x 40 n. " + std::to_string(i);
        l.UM3 = "PZ";
        l.QTA1 = i + 1;
        l.PRZ = 10.5 + i;
        l.IVA3 = i % 5 == 0 ? 10 : 22;
        AppendNewDocumentLine(l);
    }
    RecalculateDocumentTotals();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const std::string base = bench::BaseFolderArgument(argc, argv, 1);
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 31;
    core::RecordingMessageBackend messages;
    core::SetMessageBackend(&messages);
    bench::OpenProgramDataIn(base);
    CurrentDocumentType = 1;
    CurrentDocumentYear = QDate::currentDate().year();
    SetCurrentSeries(0);
    LoadCurrentDocParams();
    const int32_t last = HighestDocumentNumberInUse();

    // The baseline: key, header and 20 lines, main and mirror, one pwrite each, at the end of a file.
    const std::string scratch = core::BuildPath(core::TempFolder, "document_bench.tmp");
    const int fd = ::open(scratch.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    std::vector<char> record(HeaderRecordSize, 'x');
    off_t end = 0;
    const bench::Timing raw = bench::Time(rounds, [&] {
        for (int set = 0; set < 2; ++set) {
            end += ::pwrite(fd, record.data(), KeyRecordSize, end);
            end += ::pwrite(fd, record.data(), HeaderRecordSize, end);
            for (int i = 0; i < 20; ++i) end += ::pwrite(fd, record.data(), LineRecordSize, end);
        }
    });
    ::close(fd);
    ::unlink(scratch.c_str());

    std::vector<int> made;
    const bench::Timing added = bench::Time(rounds, [&] {
        MakeInvoice(last + 1 + int(made.size()));
        if (SaveDocument(true)) made.push_back(CurrentDocumentNumber);
    });
    CurrentDocumentNumber = last / 2;
    LoadDocument();
    const bench::Timing saved = bench::Time(rounds, [&] { SaveDocument(false); });
    const bench::Timing loaded = bench::Time(rounds, [&] {
        CurrentDocumentNumber = 1 + (CurrentDocumentNumber * 7919) % last;
        LoadDocument();
    });
    // The new invoices go again: the folder stays as the generator made it.
    if (!made.empty()) admin::DeleteDocumentRange(made.front(), made.back());

    std::printf("invoices of %d: %d; %d new ones saved and removed again\n", CurrentDocumentYear, last, int(made.size()));
    std::printf("%-52s %8.3f ms\n", "baseline: the records written, one pwrite each", raw.median);
    std::printf("%-52s %8.3f ms  %.1f x the baseline\n", "save of a new invoice of 20 lines", added.median,
                added.median / raw.median);
    std::printf("%-52s %8.3f ms  %.1f x the baseline\n", "save of an existing invoice of 20 lines", saved.median,
                saved.median / raw.median);
    std::printf("%-52s %8.3f ms\n", "load of an invoice of 20 lines", loaded.median);
    core::SetMessageBackend(nullptr);
    return made.size() == size_t(rounds) ? 0 : 1;
}
