// Builds FatturaPA files as "Crea doc. Xml" does, on a copy of a data folder made by make_bench_data
// (its settings and archives; the documents and the e-invoices are not copied, and nothing is ever
// written into the folder given): the text, the saving, the validation against the schema of version
// 1.2 (parsed once before the timing) and the exchange system's checks, each timed apart.
//   - "Crea doc. Xml" as the user waits for it (the file name registered, the build, the durable save,
//     the reading back with the schema check, the exchange system's checks, the emission recorded in
//     the life-cycle record) for an invoice of 20 lines to a client from the middle of the archive, at
//     each size of e-invoice folder given (files
//     of e-invoice names, hard links of one file, and a year folder of four files for each of a tenth of
//     them) with a register of as many names as the folder holds files. Each session is a process of its
//     own, as a start of the program is (what the last one's close wrote is first synced to disk, as it
//     is long before a user's next start): its first build (the folders and the register met for the first
//     time; before it, what the window does as it opens: its data made ready from the document, the
//     defaults and the client's record, and the schema parsed; then the user's entries), then
//     `repeat` builds back to back, each beside the durable save alone of the same bytes (temporary file,
//     write, sync, rename), the two taken in alternate order; then a few builds at a user's pace. A user
//     never clicks twice within moments: the program waits while the user types, and every build ends
//     with a message to close (or errors to mend) before the next click, and the emission is recorded
//     once that message is closed. At a user's pace (the first build too), each click comes `pause` ms
//     after the last thing the program did, the message is closed as long after the build, and the
//     pauses are not timed: after a pause, the machine's caches have cooled as they do between two real
//     clicks, which builds back to back never meet. `sessions` sessions per size, the sizes in turn, in
//     alternate order from one round to the next. Per size: the first build, the repeated one at a
//     user's pace and back to back, and the ratios (wall and processor time; the processor time of each
//     step, the file's name taken and the emission recorded apart), the build back to back against its
//     save and against the smallest folder's; and what a session writes. Then the same sessions on a
//     shared folder: before each one, another workstation (a process of its own) adds a file to the
//     e-invoice folder and goes on working, in turn through a start of the program on the same data
//     folder that runs "Crea doc. Xml" and written by another program; per size and side, the first
//     build beside the repeated ones and the folder listings the first builds made.
//     Then an invoice of 1,000 lines, warm, in the largest folder;
//   - one invoice of 1,000 lines, built `repeat` times: the median of each step per build, against the
//     floor of its bytes copied once;
//   - `batch` invoices of 20 lines, built and written twice in the same run: each file saved durably on
//     its own (its own sync and rename), then all of them through one batch (one sync for all, then the
//     renames and one sync of the folder). Per file: the build, the write, and their ratio.
// Usage: einvoice_bench <data folder> [repeat 21] [batch 1000] [folder sizes 1000,5000,20000,50000]
//                       [sessions 5] [pause ms 100]
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include <utility>

#include "archives/archive_model.h"
#include "core/company_data.h"
#include "core/dates.h"
#include "core/folders.h"
#include "core/last_values.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/param_files.h"
#include "core/paths.h"
#include "core/program_values.h"
#include "core/system_settings.h"
#include "documents/current_document.h"
#include "documents/document_totals.h"
#include "documents/editing_state.h"
#include "documents/line_helpers.h"
#include "documents/numbering.h"
#include "documents/type_parameters.h"
#include "einvoice/ddt_references.h"
#include "einvoice/docxml_session.h"
#include "einvoice/einvoice_globals.h"
#include "einvoice/emission.h"
#include "einvoice/fatturapa_builder.h"
#include "einvoice/xml_schema.h"
#include "einvoice/xml_text_writer.h"
#include "platform/file_find.h"
#include "bench_invoice.h"
#include "bench_common.h"
#include "platform/whole_file.h"
#include <cstring>

using Clock = std::chrono::steady_clock;

namespace {

double Ms(double seconds) { return seconds * 1000; }

// The invoice's number and its file's: a distinct progressive per invoice, so every file stays on disk.
void RenumberInvoice(int number) {
    documents::CurrentDocumentHeader.REC.NUM_FATT = number;
    einvoice::EInvoiceFormData& f = einvoice::EInvoiceForm;
    f.Ed_NumInvio1 = "B" + std::to_string(number);
    static const char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string progressive = "B";
    for (int v = number, k = 0; k < 4; ++k, v /= 36) progressive += digits[v % 36];
    f.Ed_ProgrFile1 = progressive;
}

// What the user enters in the window before "Crea doc. Xml": the office code, the options, one payment.
void SetUserEntries(int number) {
    const auto& h = documents::CurrentDocumentHeader.REC;
    einvoice::EInvoiceFormData& f = einvoice::EInvoiceForm;
    // The recipient's code: a public office's has six characters, a private recipient's seven.
    f.Ed_CodUf1 = f.RadioButton_UPA6 ? "UFX123" : "M5UXCR1";
    f.CheckBox_CodArt5 = true;
    f.Cbt_TipCod5 = "SSC";
    f.CheckBox_24 = true;
    f.StringGrid_242.SetCell(1, 1, "MP05");
    f.StringGrid_242.SetCell(4, 1, "30/04/2018");
    f.StringGrid_242.SetCell(5, 1, core::FormatNumber(12, false, h.TOT_FATTURA));
    f.StringGrid_242.SetCell(7, 1, "IT60X0542811101000000123456");
    RenumberInvoice(number);
}

// A sales invoice of `lines` lines at two VAT rates, with its totals and one payment row. (Totalling
// looks the recipient up among the hundred thousand clients: the batches make it once and renumber it.)
void MakeInvoice(int number, int lines) {
    documents::ResetCurrentDocument();
    documents::CurrentDocumentType = 1;
    documents::CurrentDocumentYear = 2018;
    documents::SetCurrentSeries(0);
    auto& h = documents::CurrentDocumentHeader.REC;
    // To a client from the middle of the archive, taken as the document window takes it.
    archives::RecArchivio& clients = *archives::ClientsArchive;
    archives::PuntElem client = clients.PE;
    for (int i = 0; i < clients.NUM_EL_ARCH / 2 && client && client->Psucc; ++i) client = client->Psucc;
    if (client) {
        documents::CurrentRecipientCode = h.NOMECLIFATT = client->CodiceInt;
        documents::CopyRecipientToHeader(clients, client, true);
    }
    h.NUM_FATT = number;
    h.DGG = 3;
    h.DMM = 4;
    h.DAA = 2018;
    documents::CurrentDocumentHeader.Stato2 = 'N';
    AddBenchLines(lines);

    einvoice::EInvoiceFormData& f = einvoice::EInvoiceForm;
    f = einvoice::EInvoiceFormData{};
    SetUserEntries(number);
}

// Copies the data folder's small files (settings, layouts, archives of a few megabytes) into `to`:
// the documents and e-invoices of ten years are left out, and the e-invoice folder starts empty.
bool CopySmallFiles(const QString& from, const QString& to) {
    QDirIterator it(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.nextFileInfo());
        if (info.size() > 200 * 1000 * 1000) continue;
        const QString relative = QDir(from).relativeFilePath(info.filePath());
        if (relative.startsWith("Dati/Archivi/Xml/") || relative.startsWith("Dati/Archivi/FT_")) continue;
        const QString target = to + "/" + relative;
        if (!QDir().mkpath(QFileInfo(target).path()) || !QFile::copy(info.filePath(), target)) return false;
    }
    return true;
}

// The name of the `i`-th file of an e-invoice folder made by MakeEInvoiceFolder, without ".xml":
// "IT12345670017_F" + four base-36 digits, names no build of this benchmark asks for.
std::string FolderFileName(int i) {
    static const char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string name = "IT12345670017_F";
    for (int v = i, k = 0; k < 4; ++k, v /= 36) name += digits[v % 36];
    return name;
}

// An e-invoice folder of `count` files named as e-invoices, each a hard link of one small file of the
// folder's own (a file takes a limited number of links): as costly to look through as the folder of as
// many invoices, and made in moments. Its year folder holds what a year of a tenth of them left there.
std::string MakeEInvoiceFolder(const QString& base, int count) {
    const QString folder = base + "/Dati/Archivi/Xml" + QString::number(count);
    QDir().mkpath(folder);
    const QString sample = base + "/campione" + QString::number(count) + ".xml";
    {
        QFile f(sample);
        if (!f.open(QIODevice::WriteOnly) || f.write("<?xml version=\"1.0\"?><campione/>") <= 0) return {};
    }
    for (int i = 0; i < count; ++i) {
        const QByteArray target = QFile::encodeName(folder + "/" + QString::fromStdString(FolderFileName(i)) + ".xml");
        if (::link(QFile::encodeName(sample).constData(), target.constData()) != 0) return {};
    }
    // The year folder of the builds' invoices as a year of a tenth of the folder's invoices leaves it: per
    // invoice its copy, the signed file, the exchange system's receipt and the life-cycle record (links of
    // a sample of its own, under names no build asks for).
    const QString year = folder + "/Anno_2018";
    const QString yearSample = base + "/campione_anno" + QString::number(count) + ".xml";
    {
        QFile f(yearSample);
        if (!QDir().mkpath(year) || !f.open(QIODevice::WriteOnly) || f.write("<?xml version=\"1.0\"?><campione/>") <= 0)
            return {};
    }
    for (int i = 0; i < count / 10; ++i) {
        const QString name = QString::fromStdString(FolderFileName(i));
        for (const QString& file : {name + ".xml", name + ".xml.p7m", name + "_RC_001.xml",
                                    "FT-2018-A-" + QString::number(i + 1) + "-Comune di Esempio-03042018--00743110157-.cdx"}) {
            const QByteArray target = QFile::encodeName(year + "/" + file);
            if (::link(QFile::encodeName(yearSample).constData(), target.constData()) != 0) return {};
        }
    }
    return folder.toStdString() + "/";
}

// The register of e-invoice file names as the folder of `count` files has it: one name per file, each
// for an invoice of its own of earlier years. Written whole before a size's first session; the later
// sessions find it as the earlier ones left it (grown by their builds), as a user's next start does.
bool WriteRegister(int count) {
    std::string bytes(size_t(count) * documents::XmlRegisterRecordSize, '\0');
    for (int i = 0; i < count; ++i) {
        documents::XmlRegisterRecord r;
        r.year = uint16_t(2000 + i / 50000);
        r.number = 1 + i % 50000;
        r.name = FolderFileName(i);
        documents::EncodeXmlRegisterRecord(
            r, reinterpret_cast<uint8_t*>(bytes.data()) + size_t(i) * documents::XmlRegisterRecordSize);
    }
    return bool(platform::SaveWholeFile(documents::GetXmlRegisterPath(), bytes));
}

// The files under `folder` and their bytes, for what a session writes.
struct Tree {
    long long files = 0, bytes = 0;
};
Tree Measure(const QString& folder) {
    Tree tree;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        ++tree.files;
        tree.bytes += it.nextFileInfo().size();
    }
    return tree;
}

// Processor time (ms) of the last "Crea doc. Xml" outside the builder's own steps: what it does before
// the build (the file's name taken in the register, the payment checks, ...) and the emission recorded
// after it in the life-cycle record.
double LastNameCpu = 0, LastRecordCpu = 0;

// The steps of the last build, for the run that started the session: "<which>steps" in wall time (settings,
// text, save, schema, checks), "<which>cpusteps" in processor time (the name taken first, the emission
// recorded last).
void PrintLastBuildSteps(const char* which) {
    const einvoice::EInvoiceBuildTimes& t = einvoice::LastEInvoiceBuildTimes;
    std::printf("%ssteps %.3f %.3f %.3f %.3f %.3f\n", which, Ms(t.settings), Ms(t.text), Ms(t.save), Ms(t.schema),
                Ms(t.checks));
    std::printf("%scpusteps %.3f %.3f %.3f %.3f %.3f %.3f %.3f\n", which, LastNameCpu, Ms(t.settingsCpu),
                Ms(t.textCpu), Ms(t.saveCpu), Ms(t.schemaCpu), Ms(t.checksCpu), LastRecordCpu);
}

// Waits `ms` milliseconds, as the program does while the user reads, types or clicks: the processor
// is left to others, and what the build keeps in its caches cools as it does between two real clicks.
void UserPause(int ms) {
    if (ms > 0) ::usleep(useconds_t(ms) * 1000);
}

// Wall and processor time (ms) of the last "Crea doc. Xml", its pause for the message window left out.
double LastClickMs = 0, LastClickCpu = 0;

// "Crea doc. Xml" on the current invoice, as the window's button runs it without its windows. The
// window records the emission once its message of a clean build is closed: with `pauseMs`, the user
// takes that long to close it.
bool CreateXmlDocument(int pauseMs = 0) {
    documents::ARTC* lines = documents::CurrentDocumentLines;
    const auto start = Clock::now();
    const double from = bench::CpuMs();
    const bool built = einvoice::CreateEInvoiceXml(einvoice::EInvoiceForm, lines, false);
    const double between = bench::CpuMs();
    const auto builtAt = Clock::now();
    const einvoice::EInvoiceBuildTimes& t = einvoice::LastEInvoiceBuildTimes;
    LastNameCpu = between - from - Ms(t.settingsCpu + t.textCpu + t.saveCpu + t.schemaCpu + t.checksCpu);
    LastClickMs = bench::Ms(builtAt - start);
    LastClickCpu = between - from;
    if (!built) return false;
    UserPause(pauseMs);
    const auto closed = Clock::now();
    const double recordFrom = bench::CpuMs();
    const bool recorded = einvoice::RecordEmissionAfterBuild();
    LastRecordCpu = bench::CpuMs() - recordFrom;
    LastClickMs += bench::Ms(Clock::now() - closed);
    LastClickCpu += LastRecordCpu;
    return recorded;
}

// One session, in a process of its own (the program's start on the copy `base`): the register made as
// the folder of `size` files has it, then the first build and `repeat` more, each beside the durable save
// of its bytes. Prints its figures, one per line, for the run that started it.
// The first build errors told, the document and message backend left as the run found them.
int EndRun(int errors) {
    if (errors) {
        std::fprintf(stderr, "%d build errors, the first ones:\n", errors);
        for (size_t i = 3; i < einvoice::XmlErrorLines.size() && i < 13; ++i)
            std::fprintf(stderr, "  %s\n", einvoice::XmlErrorLines[i].c_str());
    }
    documents::ResetCurrentDocument();
    core::SetMessageBackend(nullptr);
    return errors ? 1 : 0;
}

// How many builds of a session come at a user's pace, after its first and its builds back to back.
constexpr int kPacedBuilds = 5;

int RunSession(const std::string& base, const std::string& folder, int size, int repeat, int pauseMs, int number,
               bool fresh) {
    core::RecordingMessageBackend messages;
    core::SetMessageBackend(&messages);
    bench::OpenProgramDataIn(base);
    core::EInvoiceFormatVersion = 2;
    SetBenchCompany();
    if (fresh && !WriteRegister(size)) {
        std::fprintf(stderr, "the register of %d names could not be written\n", size);
        return 1;
    }
    core::EInvoiceFolder = folder;
    const QString all = QString::fromStdString(base), own = QString::fromStdString(folder);
    const Tree allBefore = Measure(all), ownBefore = Measure(own);
    const long long registerBefore = platform::FileSize(documents::GetXmlRegisterPath());
    int errors = 0;
    MakeInvoice(number, 20);
    // What the window does as it opens, before the user can press the button: its data made ready from
    // the document, the defaults and the archives, the schema parsed. Then the user's own entries.
    {
        documents::ARTC* copy = nullptr;
        einvoice::PrepareEInvoiceData(einvoice::EInvoiceForm, copy);
        einvoice::FreeLineCopy(copy);
        SetUserEntries(number);
    }
    // One click on the button, `pauseMs` after the last thing the program did (the user typed, or closed
    // the last message), the message of a clean build closed as long after. Wall time, and the processor
    // time (user + system) of the same build: the machine is shared, so the processor time is what
    // compares across runs.
    const auto timed = [&](const char* name, const char* cpuName, int pause) {
        UserPause(pause);
        RenumberInvoice(++number);
        if (!CreateXmlDocument(pause) || einvoice::EInvoiceErrorCount) ++errors;
        std::printf("%s %.3f\n", name, LastClickMs);
        std::printf("%s %.3f\n", cpuName, LastClickCpu);
    };
    const long long listingsAtStart = platform::FolderListingsMade();
    const long long indexedAtStart = documents::XmlRegisterRecordsIndexed();
    timed("first", "firstcpu", pauseMs);
    // What the first build read whole: folder listings, register records (none where the copy the
    // last session kept served).
    std::printf("firstread %lld %lld\n", platform::FolderListingsMade() - listingsAtStart,
                documents::XmlRegisterRecordsIndexed() - indexedAtStart);
    // Where the first build's time goes, beside the same of the last repeated one below.
    PrintLastBuildSteps("first");
    QFile built(QString::fromStdString(einvoice::LastEInvoiceFilePath));
    const std::string text = built.open(QIODevice::ReadOnly) ? built.readAll().toStdString() : std::string();
    const std::string plain = folder + "plain-save.xml";
    auto save = [&] {
        if (!platform::SaveWholeFile(plain, text)) ++errors;
    };
    const long long listingsBefore = platform::FolderListingsMade();
    for (int r = 0; r < repeat; ++r) {
        // The two sides in alternate order, so that neither always meets the cache the other left.
        if (r % 2 == 0) {
            timed("build", "buildcpu", 0);
            std::printf("save %.3f\n", bench::Time(1, save).median);
        } else {
            std::printf("save %.3f\n", bench::Time(1, save).median);
            timed("build", "buildcpu", 0);
        }
    }
    PrintLastBuildSteps("last");
    // Then builds as a user makes them: none follows the last without a pause, since each ends with a
    // message to close (or errors to mend) before the next click.
    for (int r = 0; r < kPacedBuilds; ++r) timed("paced", "pacedcpu", pauseMs);
    PrintLastBuildSteps("paced");
    std::printf("listings %lld\n", platform::FolderListingsMade() - listingsBefore);
    // The program's close keeps what the session learnt of the register for the next.
    app::KeepLookupCopies();
    const Tree allAfter = Measure(all), ownAfter = Measure(own);
    std::printf("writes %lld %lld %lld %lld %lld\n", ownAfter.files - ownBefore.files, ownAfter.bytes - ownBefore.bytes,
                (allAfter.files - ownAfter.files) - (allBefore.files - ownBefore.files),
                (allAfter.bytes - ownAfter.bytes) - (allBefore.bytes - ownBefore.bytes),
                (platform::FileSize(documents::GetXmlRegisterPath()) - registerBefore) /
                    static_cast<long long>(documents::XmlRegisterRecordSize));
    return EndRun(errors);
}

// Another workstation adds one e-invoice file to the folder between two sessions of this one and goes
// on working (it does not close: what its close would keep for its own next start is not written).
// `byProgram`: a start of the program on the shared data folder, in a process of its own, that makes an
// invoice and runs "Crea doc. Xml" for it as the window's button does (the name registered, the file
// saved, checked and its emission recorded); otherwise another program that writes the file.
int RunWorkstation(const std::string& base, const std::string& folder, int number, bool byProgram) {
    if (!byProgram) {
        const std::string name = "IT01234567890_W" + std::to_string(number) + ".xml";
        return platform::SaveWholeFile(folder + name, "<?xml version=\"1.0\"?><p:FatturaElettronica/>\n") ? 0 : 1;
    }
    core::RecordingMessageBackend messages;
    core::SetMessageBackend(&messages);
    bench::OpenProgramDataIn(base);
    core::EInvoiceFormatVersion = 2;
    SetBenchCompany();
    core::EInvoiceFolder = folder;
    MakeInvoice(number, 20);
    {
        documents::ARTC* copy = nullptr;
        einvoice::PrepareEInvoiceData(einvoice::EInvoiceForm, copy);
        einvoice::FreeLineCopy(copy);
        SetUserEntries(number);
    }
    const int errors = CreateXmlDocument() && !einvoice::EInvoiceErrorCount ? 0 : 1;
    return EndRun(errors);
}

bool RunWorkstationProcess(const std::string& base, const std::string& folder, int number, bool byProgram) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {"--workstation", QString::fromStdString(base), QString::fromStdString(folder), QString::number(number),
                 QString::number(byProgram ? 1 : 0)});
    return child.waitForFinished(-1) && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
}

// The figures of the sessions at one folder size.
struct SessionFigures {
    double freshFirst = 0, freshFirstCpu = 0;  // the first session's first build: nothing kept from before
    std::vector<double> first, builds, saves, paced;  // repeated builds back to back, and at a user's pace
    std::vector<double> firstCpu, buildsCpu, pacedCpu;  // processor time of the same builds
    std::vector<double> firstSteps[5], lastSteps[5], pacedSteps[5];  // settings, text, save, schema, checks
    // Processor time: the name taken, settings, text, save, schema, checks, the emission recorded.
    std::vector<double> firstCpuSteps[7], lastCpuSteps[7], pacedCpuSteps[7];
    long long listings = 0;
    std::vector<long long> firstListings, firstIndexed;  // per session, what its first build read whole
    long long folderFiles = 0, folderBytes = 0, otherFiles = 0, otherBytes = 0, names = 0;  // of one session
};

bool RunSessionProcess(const std::string& base, const std::string& folder, int size, int repeat, int pauseMs,
                       int number, bool fresh, SessionFigures& out) {
    // What the last session's close wrote (its register index copy, unsynced) is on disk before the next
    // start, as it is long before a user starts the program again: otherwise the next session's first
    // durable save would flush it with its own file and the first build would pay for the last close.
    ::sync();
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {"--session", QString::fromStdString(base), QString::fromStdString(folder), QString::number(size),
                 QString::number(repeat), QString::number(pauseMs), QString::number(number),
                 QString::number(fresh ? 1 : 0)});
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) return false;
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> words = line.split(' ');
        if (words.size() < 2) continue;
        if (words[0] == "first" && fresh) out.freshFirst = words[1].toDouble();
        else if (words[0] == "firstcpu" && fresh) out.freshFirstCpu = words[1].toDouble();
        else if (words[0] == "first") out.first.push_back(words[1].toDouble());
        else if (words[0] == "build") out.builds.push_back(words[1].toDouble());
        else if (words[0] == "save") out.saves.push_back(words[1].toDouble());
        else if (words[0] == "firstcpu") out.firstCpu.push_back(words[1].toDouble());
        else if (words[0] == "buildcpu") out.buildsCpu.push_back(words[1].toDouble());
        else if (words[0] == "paced") out.paced.push_back(words[1].toDouble());
        else if (words[0] == "pacedcpu") out.pacedCpu.push_back(words[1].toDouble());
        else if ((words[0] == "firststeps" || words[0] == "laststeps" || words[0] == "pacedsteps") && words.size() >= 6)
            for (int i = 0; i < 5; ++i)
                (words[0] == "firststeps"  ? out.firstSteps
                 : words[0] == "laststeps" ? out.lastSteps
                                           : out.pacedSteps)[i].push_back(words[i + 1].toDouble());
        else if ((words[0] == "firstcpusteps" || words[0] == "lastcpusteps" || words[0] == "pacedcpusteps") &&
                 words.size() >= 8)
            for (int i = 0; i < 7; ++i)
                (words[0] == "firstcpusteps"  ? out.firstCpuSteps
                 : words[0] == "lastcpusteps" ? out.lastCpuSteps
                                              : out.pacedCpuSteps)[i].push_back(words[i + 1].toDouble());
        else if (words[0] == "listings") out.listings += words[1].toLongLong();
        else if (words[0] == "firstread" && words.size() >= 3) {
            out.firstListings.push_back(words[1].toLongLong());
            out.firstIndexed.push_back(words[2].toLongLong());
        }
        else if (words[0] == "writes" && words.size() >= 6) {
            out.folderFiles = words[1].toLongLong();
            out.folderBytes = words[2].toLongLong();
            out.otherFiles = words[3].toLongLong();
            out.otherBytes = words[4].toLongLong();
            out.names = words[5].toLongLong();
        }
    }
    return true;
}

struct BatchFigures {
    double build = 0, write = 0;  // ms, whole batch
    double commit = 0;            // ms, the part of `write` after the last build (the batch's commit)
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc == 6 && std::string(argv[1]) == "--workstation")
        return RunWorkstation(argv[2], argv[3], std::atoi(argv[4]), std::atoi(argv[5]) != 0);
    if (argc == 9 && std::string(argv[1]) == "--session")
        return RunSession(argv[2], argv[3], std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6]),
                          std::atoi(argv[7]), std::atoi(argv[8]) != 0);
    const std::string given = bench::BaseFolderArgument(argc, argv, 1);
    const int repeat = argc > 2 ? std::max(1, std::atoi(argv[2])) : 21;
    const int batch = argc > 3 ? std::max(1, std::atoi(argv[3])) : 1000;
    if (!bench::HasClientsAndArticles(given)) return 1;
    QTemporaryDir copy(QDir::tempPath() + "/einvoice_bench-XXXXXX");
    if (!copy.isValid() || !CopySmallFiles(QString::fromStdString(given), copy.path())) {
        std::fprintf(stderr, "the data folder could not be copied\n");
        return 1;
    }
    const std::string base = copy.path().toStdString();
    std::vector<int> sizes;
    for (const QString& size : QString(argc > 4 ? argv[4] : "1000,5000,20000,50000").split(','))
        if (size.toInt() > 0) sizes.push_back(size.toInt());
    std::sort(sizes.begin(), sizes.end());
    if (sizes.empty()) return 2;
    // Each size in a base folder of its own: its register and its folder live on from one session to
    // the next.
    std::vector<std::string> folders, bases;
    for (int size : sizes) {
        const QString own = copy.path() + "/" + QString::number(size);
        if (!CopySmallFiles(QString::fromStdString(given), own)) {
            std::fprintf(stderr, "the data folder could not be copied\n");
            return 1;
        }
        bases.push_back(own.toStdString());
        folders.push_back(MakeEInvoiceFolder(own, size));
        if (folders.back().empty()) {
            std::fprintf(stderr, "the e-invoice folder of %d files could not be made\n", size);
            return 1;
        }
    }
    const int sessions = argc > 5 ? std::max(1, std::atoi(argv[5])) : 5;
    // A user's shortest pause: a tenth of a second, less than anyone takes to read and close a message.
    const int pauseMs = argc > 6 ? std::max(0, std::atoi(argv[6])) : 100;
    int errors = 0;
    int number = 300000;
    {
        std::vector<SessionFigures> figures(sizes.size());
        for (int round = 0; round < sessions; ++round) {
            for (size_t i = 0; i < sizes.size(); ++i) {
                const size_t k = round % 2 == 0 ? i : sizes.size() - 1 - i;
                number += 10000;
                if (!RunSessionProcess(bases[k], folders[k], sizes[k], repeat, pauseMs, number, round == 0,
                                       figures[k])) {
                    std::fprintf(stderr, "the session in the folder of %d files failed\n", sizes[k]);
                    return 1;
                }
            }
        }
        std::printf(
            "\"Crea doc. Xml\", invoice of 20 lines, per build: %d sessions per folder (a process each, the "
            "sizes in turn, in alternate order), each its first build then %d more back to back, then %d at a "
            "user's pace, then the close that keeps what the session learnt of the register; "
            "the register holds as many names as the folder files, and grows with the builds. At a user's "
            "pace (the first build too), each click comes %d ms after the last thing the program did and the "
            "message that ends a build is closed as long after it; the pauses are not timed. Medians of the "
            "sessions after the first\n",
            sessions, repeat, kPacedBuilds, pauseMs);
        const double smallest = bench::Median(figures.front().builds);
        for (size_t k = 0; k < sizes.size(); ++k) {
            const SessionFigures& f = figures[k];
            const double first = f.first.empty() ? f.freshFirst : bench::Median(f.first);
            const double build = bench::Median(f.builds), save = bench::Median(f.saves);
            const double paced = bench::Median(f.paced);
            std::printf("  folder of %6d files: first %8.3f ms, repeated at a user's pace %8.3f ms, first %.2f x "
                        "that (goal 2); repeated back to back %8.3f ms, first %.2f x that; its bytes saved "
                        "durably %7.3f ms, the build back to back %.1f x that and %.2f x the one among %d files\n",
                        sizes[k], first, paced, first / paced, build, first / build, save, build / save,
                        build / smallest, sizes.front());
            const double firstCpu = f.firstCpu.empty() ? f.freshFirstCpu : bench::Median(f.firstCpu);
            const double buildCpu = bench::Median(f.buildsCpu), pacedCpu = bench::Median(f.pacedCpu);
            std::printf("    processor time (user + system): first %8.3f ms, repeated at a user's pace %8.3f ms, "
                        "first %.2f x that (goal 2); repeated back to back %8.3f ms, first %.2f x that\n",
                        firstCpu, pacedCpu, firstCpu / pacedCpu, buildCpu, firstCpu / buildCpu);
            std::printf("    the first session's first build (nothing kept from an earlier session): %8.3f ms, "
                        "processor %8.3f ms, %.2f x the repeated back to back\n",
                        f.freshFirst, f.freshFirstCpu, f.freshFirstCpu / buildCpu);
            const auto steps = [](const std::vector<double>* of) {
                double step[5];
                for (int i = 0; i < 5; ++i) step[i] = bench::Median(of[i]);
                return QString::asprintf("settings %.1f, text %.1f, save %.1f, reading back + schema %.1f, checks %.1f",
                                         step[0], step[1], step[2], step[3], step[4]).toStdString();
            };
            std::string read;
            for (size_t i = 0; i < f.firstListings.size(); ++i)
                read += QString::asprintf("%s%lld/%lld", i ? ", " : "", f.firstListings[i], f.firstIndexed[i])
                            .toStdString();
            std::printf("    the first build of each session read whole (folder listings/register records): %s\n",
                        read.c_str());
            std::printf("    steps in ms, first build: %s; repeated at a user's pace: %s; back to back: %s\n",
                        steps(f.firstSteps).c_str(), steps(f.pacedSteps).c_str(), steps(f.lastSteps).c_str());
            const auto cpuSteps = [](const std::vector<double>* of) {
                double step[7];
                for (int i = 0; i < 7; ++i) step[i] = bench::Median(of[i]);
                return QString::asprintf("name %.2f, settings %.2f, text %.2f, save %.2f, reading back + schema %.2f, "
                                         "checks %.2f, emission recorded %.2f",
                                         step[0], step[1], step[2], step[3], step[4], step[5], step[6]).toStdString();
            };
            std::printf("    processor time of the steps in ms, first build: %s; repeated at a user's pace: %s; back "
                        "to back: %s\n",
                        cpuSteps(f.firstCpuSteps).c_str(), cpuSteps(f.pacedCpuSteps).c_str(),
                        cpuSteps(f.lastCpuSteps).c_str());
            std::printf("    a session writes: %lld files (%.0f KB) into the e-invoice folder and its sub-folders "
                        "(with the save baseline's one file), %lld files (%.0f KB) elsewhere in the base folder, "
                        "%lld names into the register; %lld folder listings in its repeated builds\n",
                        f.folderFiles, f.folderBytes / 1e3, f.otherFiles, f.otherBytes / 1e3, f.names,
                        f.listings / sessions);
        }
        // A shared folder: before each session another workstation adds a file to the e-invoice folder,
        // in turn through a start of the program and written by another program, in alternate order.
        std::vector<SessionFigures> built(sizes.size()), written(sizes.size());
        for (int round = 0; round < sessions; ++round) {
            for (size_t i = 0; i < sizes.size(); ++i) {
                const size_t k = round % 2 == 0 ? i : sizes.size() - 1 - i;
                for (int side = 0; side < 2; ++side) {
                    const bool byProgram = (side + round) % 2 == 0;
                    number += 10000;
                    if (!RunWorkstationProcess(bases[k], folders[k], number, byProgram) ||
                        !RunSessionProcess(bases[k], folders[k], sizes[k], repeat, pauseMs, number + 1, false,
                                           byProgram ? built[k] : written[k])) {
                        std::fprintf(stderr, "the shared session in the folder of %d files failed\n", sizes[k]);
                        return 1;
                    }
                }
            }
        }
        std::printf(
            "Shared folder: another workstation added a file to the e-invoice folder since the last "
            "session (%d sessions per size and side); the session's first build against its repeated builds, "
            "medians\n",
            sessions);
        for (size_t k = 0; k < sizes.size(); ++k) {
            const auto line = [&](const char* side, const SessionFigures& f) {
                const double first = bench::Median(f.first), paced = bench::Median(f.paced);
                const double build = bench::Median(f.builds);
                const double firstCpu = bench::Median(f.firstCpu), pacedCpu = bench::Median(f.pacedCpu);
                const double buildCpu = bench::Median(f.buildsCpu);
                long long listings = 0;
                for (const long long l : f.firstListings) listings += l;
                std::printf(
                    "  folder of %6d files, %s: first %8.3f ms, repeated at a user's pace %8.3f ms, first %.2f x "
                    "that (goal 2); back to back %8.3f ms, first %.2f x that; folder listings in the first "
                    "builds: %lld in %zu sessions\n",
                    sizes[k], side, first, paced, first / paced, build, first / build, listings, f.first.size());
                std::printf("    processor time: first %7.3f ms, at a user's pace %7.3f ms, %.2f x (goal 2); back to "
                            "back %7.3f ms, %.2f x\n",
                            firstCpu, pacedCpu, firstCpu / pacedCpu, buildCpu, firstCpu / buildCpu);
            };
            line("added by its \"Crea doc. Xml\"", built[k]);
            line("written by another program  ", written[k]);
        }
    }
    // The sessions are over: this process opens the copy (a second program on the same folder would
    // have been told that the folder is in use).
    core::RecordingMessageBackend messages;
    core::SetMessageBackend(&messages);
    bench::OpenProgramDataIn(base);
    core::EInvoiceFormatVersion = 2;
    SetBenchCompany();
    auto create = [&] {
        RenumberInvoice(++number);
        if (!CreateXmlDocument() || einvoice::EInvoiceErrorCount) ++errors;
    };
    {
        MakeInvoice(number, 1000);
        core::EInvoiceFolder = folders.back();
        create();
        const bench::Timing warm = bench::Time(repeat, create);
        std::printf("  1,000 lines, folder of %d files: build %8.3f ms\n", sizes.back(), warm.median);
    }
    std::string schemaError;
    if (!einvoice::LoadEInvoiceSchema(2, &schemaError)) {
        std::fprintf(stderr, "%s\n", schemaError.c_str());
        return 1;
    }
    {
        MakeInvoice(90001, 1000);
        std::vector<double> settings, text, save, schema, checks;
        size_t bytes = 0;
        for (int i = 0; i < repeat; ++i) {
            const std::string path = einvoice::BuildFatturaPaText();
            errors += einvoice::EInvoiceErrorCount;
            const einvoice::EInvoiceBuildTimes& t = einvoice::LastEInvoiceBuildTimes;
            settings.push_back(Ms(t.settings));
            text.push_back(Ms(t.text));
            save.push_back(Ms(t.save));
            schema.push_back(Ms(t.schema));
            checks.push_back(Ms(t.checks));
            // A build that could not save (a full disk) gives no file: its size is not a length.
            const long long size = path.empty() ? -1 : platform::FileSize(path);
            if (size < 0) {
                std::fprintf(stderr, "the e-invoice could not be written (is the disk full?)\n");
                return 1;
            }
            bytes = size_t(size);
        }
        // The floor of the text: its bytes copied once into a buffer.
        std::string from(bytes, ' '), into(bytes, ' ');
        const bench::Timing floor = bench::Time(repeat, [&] {
            std::memcpy(into.data(), from.data(), bytes);
            asm volatile("" : : "r"(into.data()) : "memory");  // the copy is not optimised away
        });
        const double t = bench::Median(text);
        std::printf("FatturaPA file of 1 invoice of 1,000 lines (%.0f KB, %d lines), median of %d builds, per build\n",
                    bytes / 1e3, einvoice::XmlOutputLineCount(), repeat);
        std::printf("  %-46s %8.3f ms\n", "baseline: its bytes copied once", floor.median);
        std::printf("  %-46s %8.3f ms  %.0f x the baseline\n", "text of the file (amounts worked out, written)", t,
                    t / floor.median);
        std::printf("  %-46s %8.3f ms\n", "shared settings read again", bench::Median(settings));
        std::printf("  %-46s %8.3f ms\n", "reading back + schema validation", bench::Median(schema));
        std::printf("  %-46s %8.3f ms\n", "exchange system checks", bench::Median(checks));
        std::printf("  %-46s %8.3f ms\n", "saving (temporary file, one write, sync, rename)", bench::Median(save));
    }
    // Each way builds its own files (distinct names), in the same run on the same folder.
    auto run = [&](bool together, int firstNumber) {
        BatchFigures f;
        platform::WholeFileBatch files;
        MakeInvoice(firstNumber, 20);
        for (int n = 1; n <= batch; ++n) {
            RenumberInvoice(firstNumber + n);
            einvoice::BuildFatturaPaText(together ? &files : nullptr);
            errors += einvoice::EInvoiceErrorCount;
            const einvoice::EInvoiceBuildTimes& t = einvoice::LastEInvoiceBuildTimes;
            f.build += Ms(t.settings + t.text + t.schema + t.checks);
            f.write += Ms(t.save);
        }
        if (together) {
            const auto from = bench::Clock::now();
            const platform::FileResult committed = files.Commit();
            f.commit = bench::Ms(bench::Clock::now() - from);
            f.write += f.commit;
            if (!committed) {
                std::fprintf(stderr, "%s\n", committed.Text().c_str());
                ++errors;
            }
        }
        return f;
    };
    const BatchFigures single = run(false, 100000);
    const BatchFigures together = run(true, 200000);
    std::printf("%d FatturaPA files of invoices of 20 lines, per file (build: settings, text, validation, checks)\n",
                batch);
    for (const auto& [name, f] : {std::pair{"each saved with its own sync", single},
                                  std::pair{"one batch: one sync, renames, folder sync", together}})
        std::printf("  %-44s build %7.3f ms  write %7.3f ms (of which commit %7.3f ms)  write/build %.2f\n",
                    name, f.build / batch, f.write / batch, f.commit / batch, f.write / f.build);
    return EndRun(errors);
}
