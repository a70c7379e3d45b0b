// The integrity check ("Controllo Archivi", both checks ticked) over every year of a data folder made by
// make_bench_data: the four archives' internal codes, then the documents of every type, year and series,
// main and mirror set compared document by document, each document's totals worked out again from its
// lines (every line finding its article by code, or by description when it has none). Timed with the
// articles archive in two orders, put so in memory as the archive's sort puts them (nothing written):
// ascending code (the order of the file) and descending code, where the articles a line names stand
// anywhere in the list. Against:
//   - baseline: every file the check reads (key, header and line files of both sets of each archive that
//     exists) read whole, streaming, in blocks of 1 MB into one buffer used again and again;
//   - peer: the system's "cat" reading the same files into /dev/null, one process for all of them.
// For each order, `rounds` rounds: a sort into that order (from the other one, after the first round),
// the first check after it timed on its own (it builds what the check keeps for the next ones), then the
// three, their order turned round each round so that no side always runs on what the one before left warm;
// wall and processor time, medians. Each check's
// writes, renames and removals are taken from the file layer and named. Apart, the same check over as
// many years before the first, where no archive exists: the part of the check that looks for the
// archives of every type, series and year, whatever they hold.
// For a folder whose invoices an earlier version saved (make_bench_data's kinds "earlier" and "unmatched"),
// the run's very first check, which finds each document's settings, is printed on its own too; and, to be
// timed over the rounds instead of once, a check after what the run kept of each document is forgotten
// (each round, in the turn of the three sides).
// Apart too, the opening of one invoice of 100 and of 1,000 lines (a discount on every fifth line, a gift line,
// a withholding) as an earlier version saved it, nothing kept of it yet: its records decoded and its totals
// judged, as the opening does, the invoice saved under today's settings, under others, and with a total no
// settings give; each against its own records decoded alone (what the opening reads), and beside the opening
// of the same invoice as this version saves it. Each the median of 9 rounds, the sides in turn.
// Usage: integrity_bench <data folder> [rounds 5]
// The sizes of the closing note: data folders made by
//   make_bench_data <folder> 1 2000 <articles> 1000     (1,000 invoices)
//   make_bench_data <folder> 2 2000 <articles> 10000    (20,000 invoices)
// with 2000 and 20000 articles.
#include <QCoreApplication>
#include <QDate>
#include <QProcess>

#include <ctime>

#include <map>
#include <string>
#include <vector>

#include "admin/integrity.h"
#include "app/wiring.h"
#include "archives/archive_model.h"
#include "archives/archive_sort.h"
#include "archives/predefined_fields.h"
#include "bench_common.h"
#include "core/messages.h"
#include "documents/current_document.h"
#include "documents/document_totals.h"
#include "documents/document_records.h"
#include "documents/kept_judgements.h"
#include "documents/type_parameters.h"
#include "platform/file_find.h"
#include "platform/file_result.h"

using namespace documents;

namespace {

using bench::Runs;

// The current series of every type kept and put back: looking for the archives of every series must not
// leave the check looking at the last one (a check of this year alone checks the current series only).
class KeptSeries {
public:
    KeptSeries() : m_type(CurrentDocumentType) {
        for (int type = 1; type <= 7; ++type) {
            CurrentDocumentType = type;
            m_series[type] = GetCurrentSeries();
        }
        CurrentDocumentType = m_type;
    }
    ~KeptSeries() {
        for (auto [type, series] : m_series) {
            CurrentDocumentType = type;
            SetCurrentSeries(series);
        }
        CurrentDocumentType = m_type;
    }

private:
    int m_type;
    std::map<int, int> m_series;
};

// The first year whose sales invoices exist, looking back from `last`.
int FirstYearWithInvoices(int last) {
    KeptSeries kept;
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
    KeptSeries kept;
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

// What the file layer wrote, renamed and removed while recording, by file (relative to the base folder).
class WrittenFiles {
public:
    explicit WrittenFiles(std::string base) : m_base(std::move(base)) {}
    void Start() {
        m_steps.clear();
        platform::SetFileFaultHook([this](const platform::FileFaultPoint& p) {
            if (p.step == platform::FileStep::Write || p.step == platform::FileStep::Rename ||
                p.step == platform::FileStep::Remove || p.step == platform::FileStep::Truncate)
                ++m_steps[Relative(p.path)][p.step];
            return platform::FileFault::None;
        });
    }
    void Stop() { platform::SetFileFaultHook({}); }
    std::string Describe() const {
        if (m_steps.empty()) return "nothing";
        std::string text = std::to_string(m_steps.size()) + " files:";
        for (const auto& [file, steps] : m_steps) {
            text += "\n      " + file + " (";
            bool first = true;
            for (const auto& [step, count] : steps) {
                text += (first ? "" : ", ") + std::to_string(count) + " " + StepName(step);
                first = false;
            }
            text += ")";
        }
        return text;
    }

private:
    static const char* StepName(platform::FileStep step) {
        switch (step) {
        case platform::FileStep::Write: return "writes";
        case platform::FileStep::Rename: return "renames";
        case platform::FileStep::Remove: return "removals";
        case platform::FileStep::Truncate: return "truncations";
        default: return "steps";
        }
    }
    std::string Relative(const std::string& path) const {
        return path.rfind(m_base, 0) == 0 ? path.substr(m_base.size() + 1) : path;
    }
    std::string m_base;
    std::map<std::string, std::map<platform::FileStep, int>> m_steps;
};

// One invoice as stored: its header's and its lines' bodies.
struct StoredInvoice {
    std::vector<uint8_t> header;
    std::vector<std::vector<uint8_t>> lines;
};

// An invoice of `count` lines at two VAT rates, a discount on every fifth line, a gift line and a withholding of
// 20%, its totals worked out under `under` (the lines kept as the totals left them, as a save keeps them) and
// `offset` added to its total; stored with the settings kept in its header (`thisVersion`) or without, as an
// earlier version stored it.
StoredInvoice MakeStoredInvoice(int count, const TotalsSettings& under, double offset, bool thisVersion) {
    std::vector<ARTC> nodes(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        ARTC& node = nodes[size_t(i)];
        InitDocumentLine(node);
        Rec_DettFatt2v& l = node.REC;
        l.CODART = "ART" + std::to_string(i % 500);
        l.DSCR = i == count / 2 ? "Omaggio al cliente" : "Articolo n. " + std::to_string(i);
        l.UM3 = "PZ";
        l.QTA1 = 1 + i % 7;
        l.PRZ = 10.55 + (i % 13) * 1.15;
        l.IVA3 = i % 3 == 0 ? 10 : 22;
        l.SC1 = i % 5 == 0 ? 7.5 : 0;
        node.Pasucc = i + 1 < count ? &nodes[size_t(i) + 1] : nullptr;
    }
    Rec_TestFatt2v h;
    h.NUM_FATT = 1;
    h.DAA = uint16_t(QDate::currentDate().year());
    h.PercRitAcc = 20;
    RecalculateTotals(h, nodes.empty() ? nullptr : &nodes[0], under);
    h.TOT_FATTURA += offset;
    // An earlier version kept neither the settings nor what each line took from its article.
    if (thisVersion) {
        h.TotalsSettingsUsed = under;
    } else {
        h.TotalsSettingsUsed.reset();
        for (ARTC& node : nodes) node.REC.ArticleTaken.reset();
    }
    StoredInvoice out;
    out.header.resize(HeaderBodySize);
    HeaderToDisk(h, out.header.data());
    for (const ARTC& node : nodes) LineToDisk(node.REC, out.lines.emplace_back(LineBodySize).data());
    return out;
}

// The invoice's records decoded into `work`, as the opening decodes them.
void DecodeInvoice(const StoredInvoice& invoice, StoredTotalsWork& work) {
    work.header = Rec_TestFatt2v{};
    HeaderFromDisk(invoice.header.data(), work.header);
    work.lineCount = invoice.lines.size();
    for (size_t i = 0; i < invoice.lines.size(); ++i) LineFromDisk(invoice.lines[i].data(), work.LineToFill(i));
}

// The opening's work on one invoice, nothing kept of it: decoded, then its totals judged.
bool OpenInvoice(const StoredInvoice& invoice, StoredTotalsWork& work) {
    const auto decode = [&invoice](StoredTotalsWork& w) { DecodeInvoice(invoice, w); };
    decode(work);
    work.fingerprint = 0;
    double stored = 0, fromLines = 0;
    std::optional<TotalsSettings> found;
    return StoredTotalsMatchLines(work, decode, stored, fromLines, &found);
}

void TimeOpenings() {
    const TotalsSettings today = TodaysTotalsSettings();
    TotalsSettings other = today;
    other.withholding = !today.withholding;
    other.amountFormatCode = 22;
    other.pricesIncludeVat = !today.pricesIncludeVat;
    struct Kind {
        const char* what;
        StoredInvoice invoice;
        bool agrees;
    };
    std::printf("opening one invoice (a discount on every fifth line, a gift line, a withholding), nothing kept; "
                "9 rounds, medians\n");
    for (const int count : {100, 1000}) {
        std::vector<Kind> kinds;
        kinds.push_back({"as this version saves it", MakeStoredInvoice(count, today, 0, true), true});
        kinds.push_back({"earlier version, today's settings", MakeStoredInvoice(count, today, 0, false), true});
        kinds.push_back({"earlier version, other settings", MakeStoredInvoice(count, other, 0, false), true});
        kinds.push_back({"earlier version, matching none", MakeStoredInvoice(count, today, 0.01, false), false});
        StoredTotalsWork work;
        // Each invoice against the decoding of its own records: an earlier version's lines hold no kept figures,
        // whose check this version's lines cost.
        std::vector<Runs> read(kinds.size()), opened(kinds.size());
        bool wrong = false;
        for (int round = 0; round < 9; ++round) {
            for (size_t k = 0; k < kinds.size(); ++k) {
                const size_t at = round % 2 == 0 ? k : kinds.size() - 1 - k;
                const auto readAlone = [&] { read[at].Time([&] { DecodeInvoice(kinds[at].invoice, work); }); };
                if (round % 2 == 0) readAlone();
                opened[at].Time([&] { wrong |= OpenInvoice(kinds[at].invoice, work) != kinds[at].agrees; });
                if (round % 2 == 1) readAlone();
            }
        }
        for (size_t k = 0; k < 2; ++k)
            std::printf("  %d lines: %-42s %8.3f ms\n", count,
                        k == 0 ? "this version's records decoded alone" : "an earlier version's decoded alone",
                        bench::Median(read[k].wall));
        for (size_t k = 0; k < kinds.size(); ++k) {
            const double t = bench::Median(opened[k].wall);
            std::printf("  %d lines: %-42s %8.3f ms  %.2f x the read of its records\n", count, kinds[k].what, t,
                        t / bench::Median(read[k].wall));
        }
        if (wrong) std::printf("  %d lines: A JUDGEMENT DIFFERS FROM THE ONE EXPECTED\n", count);
    }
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
    app::WireModules();  // as in the program: a type's parameters read for the first time name its models
    archives::RecArchivio* articles = archives::ArticlesArchive;
    const int codeField = articles ? archives::MapPredefinedField(*articles, 1) : 0;
    if (!articles || codeField <= 0) {
        std::fprintf(stderr, "the articles archive has no code field\n");
        return 2;
    }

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
    admin::IntegrityChoice before = choice;
    before.toYear = choice.fromYear - 1;
    before.fromYear = 2 * choice.fromYear - choice.toYear - 1;

    std::vector<char> buffer(size_t(1) << 20);
    size_t bytes = 0;
    const auto streamingRead = [&] {
        bytes = 0;
        for (const std::string& f : files) bytes += bench::StreamingRead(f, buffer);
    };
    const auto catRead = [&] {
        QProcess cat;
        cat.setStandardOutputFile(QProcess::nullDevice());
        cat.start("cat", catArguments);
        cat.waitForFinished(-1);
    };
    streamingRead();  // the files warm, as the rounds find them

    WrittenFiles firstWrites(base), laterWrites(base);
    admin::IntegrityOutcome outcome;
    bool anyErrors = false;
    std::printf("integrity check of %d-%d: %d articles, %zu files, %.1f MB read by the baseline; %d rounds, "
                "medians; wall (processor) time\n",
                choice.fromYear, choice.toYear, articles->NUM_EL_ARCH, files.size(), bench::Mb(bytes), rounds);
    for (const bool ascending : {true, false}) {
        archives::SortArchiveElements(*articles, codeField, codeField, ascending);
        Runs first, plain, peer, check, fresh;
        for (int round = 0; round < rounds; ++round) {
            // Each round begins with a sort that moves every article (to the other order and back), then
            // the first check after it: one sample of it would be the noise of the moment.
            if (round > 0) {
                archives::SortArchiveElements(*articles, codeField, codeField, !ascending);
                archives::SortArchiveElements(*articles, codeField, codeField, ascending);
            }
            firstWrites.Start();
            first.Time([&] { outcome = admin::CheckArchiveIntegrity(choice); });
            firstWrites.Stop();
            anyErrors |= outcome.Any();
            const auto checkRun = [&] {
                laterWrites.Start();
                check.Time([&] { outcome = admin::CheckArchiveIntegrity(choice); });
                laterWrites.Stop();
                anyErrors |= outcome.Any();
            };
            const auto freshRun = [&] {
                ForgetKeptJudgements();
                fresh.Time([&] { outcome = admin::CheckArchiveIntegrity(choice); });
                anyErrors |= outcome.Any();
            };
            if (round % 2 == 0) {
                plain.Time(streamingRead);
                peer.Time(catRead);
                checkRun();
                freshRun();
            } else {
                freshRun();
                checkRun();
                peer.Time(catRead);
                plain.Time(streamingRead);
            }
        }
        const int documents = std::max(outcome.documents, 1);
        const double base_ = bench::Median(plain.wall), baseCpu = bench::Median(plain.cpu);
        const double cat = bench::Median(peer.wall);
        const double checked = bench::Median(check.wall), checkedCpu = bench::Median(check.cpu);
        const double firstWall = bench::Median(first.wall), firstCpu = bench::Median(first.cpu);
        std::printf("articles in %s code order: %d documents checked (%s)\n", ascending ? "ascending" : "descending",
                    outcome.documents, outcome.Any() ? "FOUND ERRORS" : "nothing found");
        std::printf("  %-44s %8.1f ms (%7.1f)  %7.2f us/document  %6.2f ms/MB\n",
                    "baseline: streaming read of every file", base_, baseCpu, 1000 * base_ / documents,
                    base_ / bench::Mb(bytes));
        std::printf("  %-44s %8.1f ms            %7.2f us/document\n", "peer: cat of every file into /dev/null", cat,
                    1000 * cat / documents);
        std::printf("  %-44s %8.1f ms (%7.1f)  %7.2f us/document  %.2f x the baseline (%.2f processor), %.2f x cat\n",
                    "first check after the sort", firstWall, firstCpu, 1000 * firstWall / documents, firstWall / base_,
                    firstCpu / baseCpu, firstWall / cat);
        std::printf("  %-44s %8.1f ms (%7.1f)  %7.2f us/document  %.2f x the baseline (%.2f processor), %.2f x cat\n",
                    "checks after it", checked, checkedCpu, 1000 * checked / documents, checked / base_,
                    checkedCpu / baseCpu, checked / cat);
        // The run's very first check found, for each document an earlier version saved, the settings it was
        // saved under, which the checks after it find kept.
        if (ascending)
            std::printf("  %-44s %8.1f ms (%7.1f)  %7.2f us/document  %.2f x the baseline\n",
                        "the run's first check (nothing kept yet)", first.wall[0], first.cpu[0],
                        1000 * first.wall[0] / documents, first.wall[0] / base_);
        const double freshWall = bench::Median(fresh.wall), freshCpu = bench::Median(fresh.cpu);
        std::printf("  %-44s %8.1f ms (%7.1f)  %7.2f us/document  %.2f x the baseline (%.2f processor), %.2f x cat\n",
                    "a check with nothing kept", freshWall, freshCpu, 1000 * freshWall / documents, freshWall / base_,
                    freshCpu / baseCpu, freshWall / cat);
        std::printf("  the first check wrote %s\n", firstWrites.Describe().c_str());
        std::printf("  the last check wrote %s\n", laterWrites.Describe().c_str());
    }
    TimeOpenings();
    const bench::Timing empty = bench::Time(3, [&] { (void)admin::CheckArchiveIntegrity(before); });
    std::printf("%-46s %8.1f ms  (%d-%d, no archive there)\n", "the same check where no archive exists", empty.median,
                before.fromYear, before.toYear);
    core::SetMessageBackend(nullptr);
    return anyErrors ? 1 : 0;
}
