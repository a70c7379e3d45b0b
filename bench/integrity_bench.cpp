// The integrity check ("Controllo Archivi", both checks ticked) over every year of a data folder made by
// make_bench_data: the four archives' internal codes, then the documents of every type, year and series,
// main and mirror set compared document by document. It writes nothing on a sound folder. Against:
//   - baseline: every file the check reads (key, header and line files of both sets of each archive that
//     exists) read whole, streaming, in blocks of 1 MB into one buffer used again and again;
//   - peer: the system's "cat" reading the same files into /dev/null, one process for all of them.
// Apart, the same check over as many years before the first, where no archive exists: the part of the
// check that looks for the archives of every type, series and year, whatever they hold.
// Rounds alternate the three, on the warm files; the figures are medians, per document and per MB.
// Usage: integrity_bench <data folder> [rounds 5]
#include <QCoreApplication>
#include <QDate>
#include <QProcess>

#include <string>
#include <vector>

#include "admin/integrity.h"
#include "bench_common.h"
#include "core/messages.h"
#include "documents/current_document.h"
#include "documents/document_records.h"
#include "documents/type_parameters.h"
#include "platform/file_find.h"

using namespace documents;

namespace {

// The first year whose sales invoices exist, looking back from `last`.
int FirstYearWithInvoices(int last) {
    CurrentDocumentType = 1;
    SetCurrentSeries(0);
    int first = last + 1;
    for (int year = last; year > last - 50; --year) {
        CurrentDocumentYear = year;
        if (platform::FileExists(platform::FindPathCaseInsensitive(DocArchivePath("KEY", false)))) first = year;
    }
    return first;
}

// The files the check reads: the key, header and line files of both sets of every archive it opens.
std::vector<std::string> FilesTheCheckReads(int firstYear, int lastYear) {
    std::vector<std::string> files;
    for (int type : {4, 3, 2, 1, 7, 6, 5}) {
        CurrentDocumentType = type;
        for (int series = 0; series < SeriesMax; ++series) {
            SetCurrentSeries(series);
            for (int year = firstYear; year <= lastYear; ++year) {
                CurrentDocumentYear = year;
                if (!platform::FileExists(platform::FindPathCaseInsensitive(DocArchivePath("KEY", false)))) continue;
                for (bool mirror : {false, true})
                    for (const char* extension : {"KEY", "TST", "DTT"}) {
                        const std::string path = platform::FindPathCaseInsensitive(DocArchivePath(extension, mirror));
                        if (platform::FileExists(path)) files.push_back(path);
                    }
            }
        }
    }
    return files;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const std::string base = bench::BaseFolderArgument(argc, argv, 1);
    if (!bench::HasClientsAndArticles(base)) return 1;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    core::RecordingMessageBackend messages;
    core::SetMessageBackend(&messages);
    bench::OpenProgramDataIn(base);

    admin::IntegrityChoice choice;
    choice.toYear = QDate::currentDate().year();
    choice.fromYear = FirstYearWithInvoices(choice.toYear);
    const std::vector<std::string> files = FilesTheCheckReads(choice.fromYear, choice.toYear);
    if (files.empty()) {
        std::fprintf(stderr, "no invoices in %s\n", base.c_str());
        return 2;
    }
    QStringList catArguments;
    for (const std::string& f : files) catArguments << QString::fromStdString(f);

    std::vector<char> buffer(size_t(1) << 20);
    size_t bytes = 0;
    std::vector<double> plain, peer, check, empty;
    admin::IntegrityOutcome outcome;
    admin::IntegrityChoice before = choice;
    before.toYear = choice.fromYear - 1;
    before.fromYear = 2 * choice.fromYear - choice.toYear - 1;
    for (int round = 0; round < rounds; ++round) {
        plain.push_back(bench::Time(1, [&] {
                            bytes = 0;
                            for (const std::string& f : files) bytes += bench::StreamingRead(f, buffer);
                        }).median);
        peer.push_back(bench::Time(1, [&] {
                           QProcess cat;
                           cat.setStandardOutputFile(QProcess::nullDevice());
                           cat.start("cat", catArguments);
                           cat.waitForFinished(-1);
                       }).median);
        check.push_back(bench::Time(1, [&] { outcome = admin::CheckArchiveIntegrity(choice); }).median);
        empty.push_back(bench::Time(1, [&] { (void)admin::CheckArchiveIntegrity(before); }).median);
    }

    const double base_ = bench::Median(plain), cat = bench::Median(peer), checked = bench::Median(check);
    const int documents = std::max(outcome.documents, 1);
    std::printf("integrity check of %d-%d: %d documents checked, %zu files, %.1f MB read by the baseline; %d rounds, "
                "medians\n",
                choice.fromYear, choice.toYear, outcome.documents, files.size(), bench::Mb(bytes), rounds);
    std::printf("%-46s %8.1f ms  %7.2f us/document  %6.2f ms/MB\n", "baseline: streaming read of every file", base_,
                1000 * base_ / documents, base_ / bench::Mb(bytes));
    std::printf("%-46s %8.1f ms  %7.2f us/document  %6.2f ms/MB\n", "peer: cat of every file into /dev/null", cat,
                1000 * cat / documents, cat / bench::Mb(bytes));
    std::printf("%-46s %8.1f ms  %7.2f us/document  %.2f x the baseline, %.2f x cat  (%s)\n",
                "CheckArchiveIntegrity (archives and documents)", checked, 1000 * checked / documents,
                checked / base_, checked / cat, outcome.Any() ? "FOUND ERRORS" : "nothing found");
    std::printf("%-46s %8.1f ms  (%d-%d, no archive there)\n", "  the same check where no archive exists",
                bench::Median(empty), before.fromYear, before.toYear);
    core::SetMessageBackend(nullptr);
    return outcome.Any() ? 1 : 0;
}
