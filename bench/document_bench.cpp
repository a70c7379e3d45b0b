// Saving one invoice of 20 lines into this year's invoices of a ten-year data folder made by
// make_bench_data (10,000 invoices a year). The data folder is never written: the folder is copied into
// a temporary folder first (without the e-invoice files and without the other years' documents), and
// the copies are put on the disk before the first timing, so that the write-back of the copy does not
// fall into the saves.
//
// Timed, each the median of `rounds` saves (the third needs the clients archive: a folder whose clients
// file is small enough to be copied, e.g. one made with 2000 clients):
// - a new invoice of 20 lines (as the editing session saves it);
// - an existing invoice of 20 lines saved again after one of its lines was changed, each round another
//   invoice, loaded beforehand (not timed);
// - the same with its e-invoice built first ("Crea doc. Xml", staged), the save promoting it (below);
// against the baseline: a plain durable writer of the same final bytes into the same files, with no note
// and no safety scheme of its own: each file the save changes opened once, one pwrite per run of records
// (the line count written over in place), one fdatasync per file, the key last (no name is made, so no
// folder is synced). For an existing invoice the two sides write the same pages of the same files, each
// first in every other round (the first finds the pages clean). The steps of one save of each kind
// (writes, syncs, renames, removals) are counted through the file layer's fault hook, in a run of their
// own, and one fdatasync of a line record is timed for what the disk alone costs. The save keeps every
// guarantee of its own (the rewrite's note and each file synced in the order a power cut can be undone or
// finished from), so the ratio is what those guarantees cost over the plain writer; the goal is 1.5. A save
// that issued no sync would be said to be so, and printed beside it with one sync added.
// The lines of an invoice entered, their articles looked up among the archive's and the totals worked
// out, are timed too, with the articles in ascending and in descending code order (put so in memory as
// the archive's sort puts them; nothing written), against the same lines totalled with no articles
// archive to look in (what entering them costs without a look-up); each round runs the two sides in
// turn, the side that goes first changing every round. A save looks up no article: the saves are timed
// in the file's order. The load of an invoice is timed too.
// With `e-invoice files` given, the e-invoice folder first holds that many files of e-invoice names (hard
// links of one small file), as that of an installation with as many invoices sent: the staged save's
// promotion looks its names up there.
// Usage: document_bench <data folder> [rounds 31] [e-invoice files 0]
// The sizes of the closing note: data folders made by make_bench_data with 2000 and 20000 articles.
#include <QCoreApplication>
#include <QDate>
#include <QTemporaryDir>

#include <ctime>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "app/wiring.h"
#include "archives/archive_model.h"
#include "archives/archive_sort.h"
#include "archives/predefined_fields.h"
#include "bench_common.h"
#include "core/folders.h"
#include "core/messages.h"
#include "core/paths.h"
#include "documents/current_document.h"
#include "documents/document_records.h"
#include "documents/document_store.h"
#include "documents/document_totals.h"
#include "documents/editing_state.h"
#include "documents/type_parameters.h"
#include "einvoice/ddt_references.h"
#include "einvoice/docxml_session.h"
#include "einvoice/einvoice_globals.h"
#include "einvoice/form_state.h"
#include "einvoice/staged_build.h"
#include "platform/file_result.h"

using namespace documents;
namespace fs = std::filesystem;

namespace {

using bench::Runs;

void FillLines(int variant) {
    FreeDocumentLines();
    for (int i = 0; i < 20; ++i) {
        Rec_DettFatt2v l;
        l.CODART = "ART" + std::to_string(100000 + i);
        l.DSCR = "Vite inox A2 M6 x 40 n. " + std::to_string(i);
        l.UM3 = "PZ";
        l.QTA1 = i + 1 + (i == 7 ? variant : 0);
        l.PRZ = 10.5 + i;
        l.IVA3 = i % 5 == 0 ? 10 : 22;
        AppendNewDocumentLine(l);
    }
    RecalculateDocumentTotals();
}

// Twenty lines as a user enters them: eighteen articles from all over the archive (each line's article
// is looked up by its code when the totals are worked out) and two lines of description alone (looked
// up by code, then by description, through the whole archive).
void FillLinesAcrossTheArticles(int articles) {
    FreeDocumentLines();
    for (int i = 0; i < 20; ++i) {
        Rec_DettFatt2v l;
        if (i % 10 == 9) {
            l.DSCR = "Spese di trasporto " + std::to_string(i);
        } else {
            l.CODART = "ART" + std::to_string(100000 + (i * 7919) % std::max(articles, 1));
            l.DSCR = "Vite inox A2 M6 x 40 n. " + std::to_string(i);
            l.UM3 = "PZ";
            l.QTA1 = i + 1;
        }
        l.PRZ = 10.5 + i;
        l.IVA3 = 22;
        AppendNewDocumentLine(l);
    }
    RecalculateDocumentTotals();
}

void MakeInvoice(int number) {
    InitDocumentKeyRecord();
    ResetDocumentHeader();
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
    FillLines(0);
}

constexpr uintmax_t kLargeFile = uintmax_t(32) << 20;

// The data folder without what no invoice save touches: the e-invoice files, the large archives and the
// documents of every year (the year saved into is copied afterwards, once its file names are known).
void CopyDataFolder(const fs::path& from, const fs::path& to) {
    for (auto it = fs::recursive_directory_iterator(from); it != fs::recursive_directory_iterator(); ++it) {
        const fs::path relative = fs::relative(it->path(), from);
        const std::string name = it->path().filename().string();
        if (it->is_directory()) {
            if (name == "Xml" || name == "Pdf" || name == "DocPdf") {
                it.disable_recursion_pending();
                fs::create_directories(to / relative);
                continue;
            }
            fs::create_directories(to / relative);
        } else if (it->is_regular_file() && name.rfind("FT_", 0) != 0) {
            // The large archives (clients, 300 MB) are left empty: no document save reads them, and
            // the disk of a shared machine has no room to spare.
            if (it->file_size() <= kLargeFile)
                fs::copy_file(it->path(), to / relative, fs::copy_options::overwrite_existing);
            else
                std::ofstream(to / relative, std::ios::binary);
        }
    }
}

// `count` files of e-invoice names in the e-invoice folder ("IT01234567890_" and a progressive of letters
// and digits, "A0BCD"), hard links of one small file; names no save of the run makes.
bool FillEInvoiceFolder(int count) {
    const fs::path folder = core::ResolveFolder(core::EInvoiceFolder);
    const fs::path sample = folder / "campione_fatture.xml";
    const std::string text = "<?xml version=\"1.0\"?><campione/>";
    if (!std::ofstream(sample, std::ios::binary).write(text.data(), std::streamsize(text.size()))) return false;
    for (int i = 0; i < count; ++i) {
        const std::string name = std::string("IT01234567890_") + char('A' + i % 26) + char('0' + i / 26 % 10) +
                                 char('A' + i / 260 % 26) + char('A' + i / 6760 % 26) + char('A' + i / 175760 % 26) + ".xml";
        if (::link(sample.c_str(), (folder / name).c_str()) != 0) return false;
    }
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = ::syncfs(fd) == 0;
    ::close(fd);
    return synced;
}

// The copies on the disk, so that their write-back does not fall into the timed saves.
void SyncFolder(const fs::path& folder) {
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        if (!e.is_regular_file()) continue;
        const int fd = ::open(e.path().c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        (void)::fdatasync(fd);
        ::close(fd);
    }
}

// Steps of the file layer during `action`, by kind; the syncs of folders counted apart too.
struct StepCounts {
    std::map<platform::FileStep, int> steps;
    int folderSyncs = 0;
    std::vector<std::string> trace;  // each sync, rename and removal, in order, with its path
    int Syncs() const { return steps.count(platform::FileStep::Sync) ? steps.at(platform::FileStep::Sync) : 0; }
};

StepCounts CountSteps(const std::function<void()>& action) {
    StepCounts counts;
    platform::SetFileFaultHook([&counts](const platform::FileFaultPoint& p) {
        ++counts.steps[p.step];
        std::error_code error;
        if (p.step == platform::FileStep::Sync && fs::is_directory(p.path, error)) ++counts.folderSyncs;
        if (p.step == platform::FileStep::Sync || p.step == platform::FileStep::Rename ||
            p.step == platform::FileStep::Remove)
            counts.trace.push_back(std::string(p.step == platform::FileStep::Sync     ? "sync   "
                                               : p.step == platform::FileStep::Rename ? "rename "
                                                                                      : "remove ") +
                                   p.path);
        return platform::FileFault::None;
    });
    action();
    platform::SetFileFaultHook({});
    return counts;
}

std::string Describe(StepCounts c) {
    std::map<platform::FileStep, int>& s = c.steps;
    return std::to_string(s[platform::FileStep::Write]) + " writes, " + std::to_string(c.Syncs()) + " syncs (" +
           std::to_string(c.Syncs() - c.folderSyncs) + " of files, " + std::to_string(c.folderSyncs) +
           " of folders), " + std::to_string(s[platform::FileStep::Rename]) + " renames, " +
           std::to_string(s[platform::FileStep::Remove]) + " removals";
}

// ---- the baseline: a plain program writing the same records into the same files

int OpenFile(const std::string& path) { return ::open(path.c_str(), O_RDWR | O_CLOEXEC); }

off_t EndOf(int fd) { return ::lseek(fd, 0, SEEK_END); }

void Put(int fd, const std::string& bytes, off_t at) {
    if (::pwrite(fd, bytes.data(), bytes.size(), at) != ssize_t(bytes.size())) std::perror("pwrite");
}

std::string Get(int fd, size_t size, off_t at) {
    std::string bytes(size, '\0');
    if (::pread(fd, bytes.data(), size, at) != ssize_t(size)) std::perror("pread");
    return bytes;
}

// A small text file written over in place, as a plain program keeps a count: one write at its start, the
// file cut to its length when it was longer, one fdatasync.
void WriteSmallFilePlainly(const std::string& path, const std::string& text) {
    const int fd = OpenFile(path);
    Put(fd, text, 0);
    if (EndOf(fd) > off_t(text.size()) && ::ftruncate(fd, off_t(text.size())) != 0) std::perror("ftruncate");
    (void)::fdatasync(fd);
    ::close(fd);
}

// One document as one set stores it: its records with their places, read back after a save.
struct SetImage {
    off_t key = 0, header = 0;
    std::string keyBytes, headerBytes;
    std::vector<std::pair<off_t, std::string>> lines;  // runs of records that follow each other on file
};

SetImage ReadImage(int number, bool mirror) {
    SetImage image;
    const int k = OpenFile(DocArchivePath("KEY", mirror));
    image.key = off_t(number) * off_t(KeyRecordSize);
    image.keyBytes = Get(k, KeyRecordSize, image.key);
    ::close(k);
    DocumentKeyRecord key;
    DecodeKeyRecord(reinterpret_cast<const uint8_t*>(image.keyBytes.data()), key);
    const int t = OpenFile(DocArchivePath("TST", mirror));
    image.header = off_t(key.HeaderRecord) * off_t(HeaderRecordSize);
    image.headerBytes = Get(t, HeaderRecordSize, image.header);
    ::close(t);
    const int d = OpenFile(DocArchivePath("DTT", mirror));
    for (int32_t r = key.FirstLineRecord, n = 0; r >= 0 && r < NoRecord && n < 1000; ++n) {
        const off_t at = off_t(r) * off_t(LineRecordSize);
        const std::string bytes = Get(d, LineRecordSize, at);
        if (!image.lines.empty() && image.lines.back().first + off_t(image.lines.back().second.size()) == at)
            image.lines.back().second += bytes;
        else
            image.lines.emplace_back(at, bytes);
        FileRec_DettFatt2v line;
        DecodeLineRecord(reinterpret_cast<const uint8_t*>(bytes.data()), line);
        r = line.NREC_SUCC;
    }
    ::close(d);
    return image;
}

// The records of one set written as a plain durable program writes them: each file opened once, one
// pwrite per run of records and one fdatasync, the key last. Appended (`append`) the header and the
// lines go to the ends of their files, the key at `number` as a free record and the line count
// replaced; otherwise each record goes back where the save put it.
void WriteSetPlainly(const SetImage& image, bool mirror, bool append, int number) {
    const int t = OpenFile(DocArchivePath("TST", mirror));
    Put(t, image.headerBytes, append ? EndOf(t) : image.header);
    (void)::fdatasync(t);
    ::close(t);
    const int d = OpenFile(DocArchivePath("DTT", mirror));
    for (const auto& [at, bytes] : image.lines) Put(d, bytes, append ? EndOf(d) : at);
    (void)::fdatasync(d);
    const off_t lineEnd = EndOf(d);
    ::close(d);
    if (append)
        WriteSmallFilePlainly(DocArchivePath("DAT", mirror), std::to_string(lineEnd / off_t(LineRecordSize)) + "\r\n");
    const int k = OpenFile(DocArchivePath("KEY", mirror));
    if (append) {
        const DocumentKeyRecord kept = CurrentDocumentKey;
        InitDocumentKeyRecord();
        CurrentDocumentKey.NumDoc = number;
        std::string free(KeyRecordSize, '\0');
        EncodeKeyRecord(CurrentDocumentKey, reinterpret_cast<uint8_t*>(free.data()));
        CurrentDocumentKey = kept;
        Put(k, free, off_t(number) * off_t(KeyRecordSize));
    } else {
        Put(k, image.keyBytes, image.key);
    }
    (void)::fdatasync(k);
    ::close(k);
}

void AppendHistoryPlainly(const SetImage& image) {
    const int h = OpenFile(DocArchivePath("DSV", false));
    for (const auto& run : image.lines) Put(h, run.second, EndOf(h));
    ::close(h);
}

// ---- a save with an e-invoice staged

// "Crea doc. Xml" of the editing window on the loaded invoice: its file staged, not yet in its place.
bool StageEInvoiceBuild() {
    NoteSessionOpenedDocument();
    CurrentRecipientCode = CurrentDocumentHeader.REC.NOMECLIFATT;
    DocumentEditable = true;
    DocumentModified = true;
    einvoice::ResetEInvoiceState();
    einvoice::EInvoiceFormData& form = einvoice::EInvoiceForm;
    ARTC* lines = nullptr;
    einvoice::PrepareEInvoiceData(form, lines);
    bool built = einvoice::BeginStagedBuild(form);
    if (built) {
        built = einvoice::CreateEInvoiceXml(form, lines, true) && einvoice::EInvoiceErrorCount == 0;
        einvoice::EndStagedBuild(built ? einvoice::StagedOutcome::Complete : einvoice::StagedOutcome::Failed);
    }
    einvoice::FreeLineCopy(lines);
    return built && einvoice::StoreEInvoiceDataInDocument(form);
}

// The editing window's "Salva" with the build staged: the note, the document's save, the promotion.
bool SaveWithStagedBuild() {
    if (!einvoice::NoteStagedBuildBeforeSave()) return false;
    const bool saved = SaveDocument(false);
    return !einvoice::SettleEInvoiceOfEditedDocument(saved) && saved;
}

// Every file of the e-invoice folder's tree with its size and time, the staging folder left out.
std::map<std::string, std::pair<uintmax_t, fs::file_time_type>> EInvoiceFiles() {
    std::map<std::string, std::pair<uintmax_t, fs::file_time_type>> files;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(core::ResolveFolder(core::EInvoiceFolder), error); !error && it != fs::end(it);
         it.increment(error)) {
        if (it->is_directory() && it->path().filename() == "creazione-in-corso~") {
            it.disable_recursion_pending();
            continue;
        }
        if (it->is_regular_file()) files[it->path().string()] = {it->file_size(), it->last_write_time()};
    }
    return files;
}

// The files the promotion made or changed, whole: what a plain program writes for the same e-invoice.
std::vector<std::pair<std::string, std::string>> FilesChanged(
    const std::map<std::string, std::pair<uintmax_t, fs::file_time_type>>& before) {
    std::vector<std::pair<std::string, std::string>> changed;
    for (const auto& [path, state] : EInvoiceFiles()) {
        const auto was = before.find(path);
        if (was != before.end() && was->second == state) continue;
        std::string bytes;
        if (platform::ReadWholeFile(path, size_t(64) << 20, bytes).Ok()) changed.emplace_back(path, std::move(bytes));
    }
    return changed;
}

// Each file written as a plain durable program writes a new file (created, one write, one fdatasync),
// beside the one the save wrote, then one fsync of each folder that got a name.
void WriteNewFilesPlainly(const std::vector<std::pair<std::string, std::string>>& files) {
    std::vector<std::string> folders;
    for (const auto& [path, bytes] : files) {
        const std::string plain = path + ".plain";
        const int fd = ::open(plain.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) {
            std::perror("open");
            continue;
        }
        Put(fd, bytes, 0);
        (void)::fdatasync(fd);
        ::close(fd);
        const std::string folder = fs::path(path).parent_path().string();
        if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
    }
    for (const std::string& folder : folders) {
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        (void)::fsync(fd);
        ::close(fd);
    }
    for (const auto& file : files) (void)::unlink((file.first + ".plain").c_str());
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const std::string source = bench::BaseFolderArgument(argc, argv, 1);
    if (!bench::HasClientsAndArticles(source)) return 1;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 31;
    const int einvoiceFiles = argc > 3 ? std::max(0, std::atoi(argv[3])) : 0;
    QTemporaryDir temporary(QDir::tempPath() + "/document_bench-XXXXXX");
    if (!temporary.isValid()) return 2;
    const std::string base = temporary.path().toStdString();
    CopyDataFolder(source, base);

    core::RecordingMessageBackend messages;
    core::SetMessageBackend(&messages);
    bench::OpenProgramDataIn(base);
    app::WireModules();  // as in the program: the e-invoice build asks the documents' hooks
    if (einvoiceFiles > 0 && !FillEInvoiceFolder(einvoiceFiles)) {
        std::fprintf(stderr, "the e-invoice folder could not be filled\n");
        return 2;
    }
    CurrentDocumentType = 1;
    CurrentDocumentYear = QDate::currentDate().year();
    SetCurrentSeries(0);
    LoadCurrentDocParams();
    // This year's documents, main and mirror files, from the data folder.
    const fs::path keyFile = DocArchivePath("KEY", false);
    const std::string prefix = keyFile.stem().string() + ".";
    const fs::path relativeFolder = fs::relative(keyFile.parent_path(), base);
    for (const auto& e : fs::directory_iterator(fs::path(source) / relativeFolder))
        if (e.is_regular_file() && e.path().filename().string().rfind(prefix, 0) == 0)
            fs::copy_file(e.path(), keyFile.parent_path() / e.path().filename(), fs::copy_options::overwrite_existing);
    SyncFolder(base);
    const int32_t last = HighestDocumentNumberInUse();
    if (last < 2) {
        std::fprintf(stderr, "no invoices of %d in %s\n", CurrentDocumentYear, source.c_str());
        return 2;
    }

    // The first openings, before anything else: each round another invoice, opened for the first time in the
    // run; then the same invoices opened again (what the opening found of a document saved by an earlier
    // version is kept for the run). Printed at once: a folder of an earlier version's invoices has no
    // e-invoices for the saves below.
    {
        CurrentDocumentNumber = 1;
        const bench::Timing first = bench::Time(rounds, [&] {
            CurrentDocumentNumber = 1 + (CurrentDocumentNumber * 7919) % last;
            LoadDocument();
        });
        CurrentDocumentNumber = 1;
        const bench::Timing again = bench::Time(rounds, [&] {
            CurrentDocumentNumber = 1 + (CurrentDocumentNumber * 7919) % last;
            LoadDocument();
        });
        std::printf("%-58s %8.3f ms\n", "first opening of an invoice of 20 lines", first.median);
        std::printf("%-58s %8.3f ms\n", "  the same invoices opened again", again.median);
        std::fflush(stdout);
    }

    // One fdatasync after a line record written in place: what the disk alone costs.
    const bench::Timing sync = bench::Time(rounds, [&] {
        const int d = OpenFile(DocArchivePath("DTT", false));
        Put(d, Get(d, LineRecordSize, 0), 0);
        (void)::fdatasync(d);
        ::close(d);
    });

    // The steps of one save of each kind, counted in a run of their own (the hook is not timed).
    int32_t next = last + 1;
    MakeInvoice(next);
    const auto newSteps = CountSteps([] { SaveDocument(true); });
    next = CurrentDocumentNumber + 1;
    // The rewrite's note is made by the first rewrite in a data folder, and kept: one rewrite before.
    CurrentDocumentNumber = last / 2 + 1;
    LoadDocument();
    FillLines(1);
    SaveDocument(false);
    CurrentDocumentNumber = last / 2;
    LoadDocument();
    FillLines(1);
    const auto existingSteps = CountSteps([] { SaveDocument(false); });

    // Saves and baselines alternate round by round, so that both see the same load of the machine.
    Runs added, addedPlain, saved, savedPlain;
    int failures = 0;
    SetImage main, mirror;
    for (int round = 0; round < rounds; ++round) {
        // A new invoice, and the same records again appended by the plain writer under a free key of the
        // next number: after the save in the even rounds, before it in the odd ones (the records of the
        // last round's save, of the same size).
        const auto addPlainly = [&] {
            addedPlain.Time([&] {
                WriteSetPlainly(main, false, true, next);
                WriteSetPlainly(mirror, true, true, next);
                AppendHistoryPlainly(main);
            });
            ++next;
        };
        if (round % 2 == 1) addPlainly();
        MakeInvoice(next);
        added.Time([&] { failures += SaveDocument(true) ? 0 : 1; });
        next = CurrentDocumentNumber + 1;
        main = ReadImage(CurrentDocumentNumber, false);
        mirror = ReadImage(CurrentDocumentNumber, true);
        if (round % 2 == 0) addPlainly();

        // Each round another existing invoice, one line changed.
        CurrentDocumentNumber = 1 + (round * 7919) % (last - 1);
        LoadDocument();
        FillLines(round % 2 + 2);
        // The same records written again where the save puts them. The side that goes first changes every
        // round: the first to write a record finds its page clean, the second finds it just written.
        const auto writePlainly = [&] {
            main = ReadImage(CurrentDocumentNumber, false);
            mirror = ReadImage(CurrentDocumentNumber, true);
            savedPlain.Time([&] {
                WriteSetPlainly(main, false, false, CurrentDocumentNumber);
                WriteSetPlainly(mirror, true, false, CurrentDocumentNumber);
                AppendHistoryPlainly(main);
            });
        };
        if (round % 2 == 1) writePlainly();
        saved.Time([&] { failures += SaveDocument(false) ? 0 : 1; });
        if (round % 2 == 0) writePlainly();
    }
    // An existing invoice saved with its e-invoice staged ("Crea doc. Xml", then "Salva"), each round
    // another one, its steps counted in a first round of their own; against a plain durable writer of
    // what the save leaves: the document's records as above, and each file the promotion made or changed
    // in the e-invoice folder's tree written new and synced, one fsync for each folder given a name. The
    // side that goes first changes every round: going first, the plain writer writes what the last round's
    // save left (another invoice's records and files, of the same sizes), so that neither side always finds
    // the pages the other just wrote.
    StepCounts stagedSteps;
    Runs staged, stagedPlain;
    int stagedFailures = 0;
    size_t promotedFiles = 0;
    struct Left {
        int32_t number = 0;
        SetImage main, mirror;
        std::vector<std::pair<std::string, std::string>> files;
    } left;
    const auto writeStagedPlainly = [&stagedPlain](const Left& what) {
        stagedPlain.Time([&what] {
            WriteSetPlainly(what.main, false, false, what.number);
            WriteSetPlainly(what.mirror, true, false, what.number);
            AppendHistoryPlainly(what.main);
            WriteNewFilesPlainly(what.files);
        });
    };
    for (int round = 0; round <= rounds; ++round) {
        CurrentDocumentNumber = 1 + (round * 104729 + 13) % (last - 1);
        LoadDocument();
        FillLines(round % 2 + 4);
        if (!StageEInvoiceBuild()) {
            ++stagedFailures;
            continue;
        }
        const auto before = EInvoiceFiles();
        const bool plainFirst = round % 2 == 1 && !left.files.empty();
        if (plainFirst) writeStagedPlainly(left);
        if (round == 0) {
            stagedSteps = CountSteps([&] { stagedFailures += SaveWithStagedBuild() ? 0 : 1; });
        } else {
            bool ok = false;
            staged.Time([&] { ok = SaveWithStagedBuild(); });
            stagedFailures += ok ? 0 : 1;
        }
        left.files = FilesChanged(before);
        promotedFiles = left.files.size();
        // A save that promoted nothing measured nothing of what this names.
        stagedFailures += left.files.empty() ? 1 : 0;
        left.number = CurrentDocumentNumber;
        left.main = ReadImage(CurrentDocumentNumber, false);
        left.mirror = ReadImage(CurrentDocumentNumber, true);
        if (round > 0 && !plainFirst) writeStagedPlainly(left);
    }
    if (stagedFailures > 0 || staged.wall.empty()) {
        std::fprintf(stderr, "%d saves with an e-invoice staged failed or built nothing:\n", stagedFailures);
        for (const auto& m : messages.shown) std::fprintf(stderr, "  %s\n", m.text.c_str());
        for (const std::string& line : einvoice::XmlErrorLines) std::fprintf(stderr, "  %s\n", line.c_str());
        return 1;
    }

    // Entering the lines of an invoice: their articles are looked up among all of the archive's, in
    // either order; beside it the same lines with no archive to look in.
    archives::RecArchivio* const articles = archives::ArticlesArchive;
    const int articleCount = articles ? articles->NUM_EL_ARCH : 0;
    const int codeField = articles ? archives::MapPredefinedField(*articles, 1) : 0;
    struct Entry {
        const char* order;
        Runs lookedUp, alone;
    };
    Entry entries[] = {{"ascending", {}, {}}, {"descending", {}, {}}};
    for (Entry& entry : entries) {
        if (articles && codeField > 0)
            archives::SortArchiveElements(*articles, codeField, codeField, entry.order[0] == 'a');
        for (int round = 0; round < rounds; ++round) {
            const auto withArticles = [&] { entry.lookedUp.Time([&] { FillLinesAcrossTheArticles(articleCount); }); };
            const auto withoutArticles = [&] {
                archives::ArticlesArchive = nullptr;
                entry.alone.Time([&] { FillLinesAcrossTheArticles(articleCount); });
                archives::ArticlesArchive = articles;
            };
            if (round % 2 == 0) {
                withArticles();
                withoutArticles();
            } else {
                withoutArticles();
                withArticles();
            }
        }
    }
    if (articles && codeField > 0) archives::SortArchiveElements(*articles, codeField, codeField, true);
    // Loading is timed too, for comparison with the save.
    const bench::Timing loaded = bench::Time(rounds, [&] {
        CurrentDocumentNumber = 1 + (CurrentDocumentNumber * 7919) % last;
        LoadDocument();
    });

    std::printf("invoices of %d: %d, in a copy of the data folder; %d rounds, medians\n", CurrentDocumentYear, last,
                rounds);
    std::printf("%-58s %8.3f ms\n", "one fdatasync of a line record (the disk alone)", sync.median);
    auto show = [&sync](const char* what, const Runs& save, const Runs& plain, const StepCounts& steps) {
        const double wall = bench::Median(save.wall), plainWall = bench::Median(plain.wall);
        const double cpu = bench::Median(save.cpu), plainCpu = bench::Median(plain.cpu);
        std::printf("%-58s %8.3f ms  %5.2f x the baseline (%.3f ms); goal 1.5\n", what, wall, wall / plainWall,
                    plainWall);
        std::printf("%-58s %8.3f ms  %5.2f x the baseline (%.3f ms)\n", "  processor time of it", cpu, cpu / plainCpu,
                    plainCpu);

        std::printf("%-58s %s\n", "  steps of the file layer", Describe(steps).c_str());
        // Beside a durable save (the e-invoice batch), the figure the save would have with one sync.
        const int syncs = steps.Syncs();
        if (syncs == 0)
            std::printf("%-58s %8.3f ms  (no sync issued: %.3f ms + one fdatasync)\n", "  the same with one sync",
                        wall + sync.median, wall);
        else
            std::printf("%-58s %d\n", "  syncs the save issues", syncs);
    };
    show("save of a new invoice of 20 lines", added, addedPlain, newSteps);
    show("save of an existing invoice of 20 lines, one line changed", saved, savedPlain, existingSteps);
    show("save of an existing invoice with its e-invoice staged", staged, stagedPlain, stagedSteps);
    std::printf("%-58s %zu\n", "  files the promotion made or changed", promotedFiles);
    std::printf("  its syncs, renames and removals in order:\n");
    for (const std::string& step : stagedSteps.trace) {
        const size_t at = step.find(base);
        std::printf("    %s\n", at == std::string::npos ? step.c_str()
                                                        : (step.substr(0, at) + step.substr(at + base.size() + 1)).c_str());
    }
    std::printf("%-58s %8.3f ms\n", "load of an invoice of 20 lines", loaded.median);
    std::printf("20 lines entered, articles looked up among %d, totals worked out:\n", articleCount);
    for (const Entry& entry : entries) {
        const double wall = bench::Median(entry.lookedUp.wall), cpu = bench::Median(entry.lookedUp.cpu);
        const double aloneWall = bench::Median(entry.alone.wall), aloneCpu = bench::Median(entry.alone.cpu);
        std::printf("  articles in %-10s code order %26s %8.3f ms  %5.2f x the baseline (%.3f ms); processor "
                    "%.3f ms, %5.2f x (%.3f ms)\n",
                    entry.order, "", wall, wall / aloneWall, aloneWall, cpu, cpu / aloneCpu, aloneCpu);
    }
    std::printf("  %-56s the same lines with no articles archive to look in\n", "baseline:");
    if (failures) std::printf("saves that failed: %d\n", failures);
    core::SetMessageBackend(nullptr);
    return failures == 0 ? 0 : 1;
}
