#include "platform/file_result.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/text_file.h"

namespace platform {

namespace {

FileFaultHook& Hook() {
    static FileFaultHook hook;
    return hook;
}

FaultSteps& HookSteps() {
    static FaultSteps steps = FaultSteps::Writes;
    return steps;
}

thread_local FailureWatch* t_innermostWatch = nullptr;

// How well a failure tells why a command failed: a step that writes, then what stands at a name that is
// there, then a name missing or taken (most often a question the caller asked, not the failure).
int CauseRank(const FileResult& failure) {
    switch (failure.Step()) {
    case FileStep::Write:
    case FileStep::Truncate:
    case FileStep::Sync:
    case FileStep::Remove:
    case FileStep::Link:
    case FileStep::MakeFolder: return 3;
    case FileStep::Rename: return failure.Error() == EEXIST ? 1 : 3;
    case FileStep::Open:
    case FileStep::Read: return failure.Error() == ENOENT ? 1 : 2;
    case FileStep::Lock: return 1;
    }
    return 1;
}

WriteJournal& JournalHook() {
    static WriteJournal journal;
    return journal;
}

}  // namespace

FileResult FileResult::Failure(FileStep step, std::string path, int error) {
    FileResult r;
    r.m_ok = false;
    r.m_step = step;
    r.m_error = error;
    r.m_path = std::move(path);
    if (t_innermostWatch) t_innermostWatch->Offer(r);
    return r;
}

FailureWatch::FailureWatch() : m_outer(t_innermostWatch) { t_innermostWatch = this; }

FailureWatch::~FailureWatch() {
    t_innermostWatch = m_outer;
    // What this watch saw happened in the outer one's time too.
    if (m_outer && Seen()) m_outer->Offer(m_cause);
}

void FailureWatch::Clear() {
    m_cause = FileResult();
    m_rank = 0;
}

void FailureWatch::Offer(const FileResult& failure) {
    if (failure.Ok()) return;
    const int rank = CauseRank(failure);
    if (rank <= m_rank) return;
    m_cause = failure;
    m_rank = rank;
}

int FaultError(FileFault fault) {
    switch (fault) {
    case FileFault::NoSpace: return ENOSPC;
    case FileFault::Denied: return EACCES;
    case FileFault::ReadOnly: return EROFS;
    default: return EIO;
    }
}

std::string DescribeFileError(int error) {
    switch (error) {
    case 0: return "il file \xE8 pi\xF9 corto del previsto";
    case ENOSPC:
    case EDQUOT: return "disco pieno";
    case EACCES:
    case EPERM: return "accesso negato";
    case ENOENT: return "file non trovato";
    case EROFS: return "disco protetto da scrittura";
    case EISDIR: return "\xE8 una cartella";
    case EAGAIN: return "file in uso da un'altra postazione";
    case EIO: return "errore del disco o della rete";
    case EFBIG:
    case EOVERFLOW: return "file troppo grande";
    case kNotRegularFile: return "non \xE8 un file ordinario (\xE8 una pipe, un dispositivo o un socket)";
    case kDamagedFile: return "\xE8 danneggiato e non si legge intero: resta com'\xE8 finch\xE9 non viene ripristinato";
    case EEXIST: return "esiste gi\xE0 un file con questo nome";
    case ENOTDIR: return "nel percorso un file occupa il posto di una cartella";
    case ENOTEMPTY: return "la cartella non \xE8 vuota";
    case ENAMETOOLONG: return "nome o percorso troppo lungo";
    case ELOOP: return "il percorso rimanda a se stesso (collegamenti in cerchio)";
    case EMFILE:
    case ENFILE: return "troppi file aperti";
    case EBUSY:
    case ETXTBSY: return "file in uso";
    case EXDEV: return "il file \xE8 su un altro disco";
    case EINVAL: return "nome o operazione non validi";
    case ENOMEM: return "memoria insufficiente";
    case EINTR: return "operazione interrotta";
    case ENODEV:
    case ENXIO: return "dispositivo non disponibile";
    case EOPNOTSUPP: return "operazione non ammessa su questo disco";
    case ENOLCK: return "il disco di rete non permette di bloccare i file";
    case ESTALE: return "il file di rete non \xE8 pi\xF9 raggiungibile (disco di rete ricollegato)";
    case ETIMEDOUT:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ENETDOWN:
    case ENETUNREACH:
    case ECONNRESET: return "la rete non risponde";
    default: return "errore imprevisto del sistema (codice " + std::to_string(error) + ")";
    }
}

namespace {

// The first folder of `path` that is a file, for a path refused because one stands where a folder should.
std::string FileInPlaceOfFolder(const std::string& path) {
    const std::string native = NativePath(path);
    for (size_t slash = native.find('/', 1); slash != std::string::npos; slash = native.find('/', slash + 1)) {
        const std::string folder = native.substr(0, slash);
        struct stat st {};
        if (::stat(file_detail::SystemPath(folder).c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) return folder;
    }
    return {};
}

}  // namespace

std::string FileResult::Text() const {
    if (m_ok) return {};
    std::string what;
    switch (m_step) {
    case FileStep::Open: what = "Impossibile aprire il file "; break;
    case FileStep::Lock: what = "Impossibile bloccare il file "; break;
    case FileStep::Read: what = "Lettura non riuscita del file "; break;
    case FileStep::Write:
    case FileStep::Truncate:
    case FileStep::Sync: what = "Scrittura non riuscita sul file "; break;
    case FileStep::Rename: what = "Impossibile sostituire il file "; break;
    case FileStep::Remove: what = "Impossibile cancellare il file "; break;
    case FileStep::Link: what = "Impossibile copiare il file "; break;
    case FileStep::MakeFolder: what = "Impossibile creare la cartella "; break;
    }
    // A name missing because its folder is gone (a drive or a network share no longer mounted) is told as
    // the folder gone: the file itself may well be there once the drive is back.
    if (m_error == ENOENT && !m_path.empty()) {
        const std::string folder = file_detail::FolderOfPath(NativePath(m_path));
        struct stat st {};
        if (::stat(file_detail::SystemPath(folder).c_str(), &st) != 0 && errno == ENOENT)
            return what + m_path + ": la cartella " + folder + " non \xE8 raggiungibile (disco o rete scollegati)";
    }
    // A file where a folder should be: the user is told which, so that it can be moved away.
    if (m_step == FileStep::MakeFolder && m_error == EEXIST)
        return what + m_path + ": al suo posto c'\xE8 un file con lo stesso nome";
    if (m_error == ENOTDIR && !m_path.empty()) {
        const std::string file = FileInPlaceOfFolder(m_path);
        if (!file.empty()) return what + m_path + ": " + file + " \xE8 un file, non una cartella";
    }
    return what + m_path + ": " + DescribeFileError(m_error);
}

void SetFileFaultHook(FileFaultHook hook, FaultSteps steps) {
    Hook() = std::move(hook);
    HookSteps() = steps;
}

void SetWriteJournal(WriteJournal journal) { JournalHook() = std::move(journal); }

namespace file_detail {

void Journal(JournalStep step, const std::string& path, long long offset, const void* data, size_t size,
             const std::string* from) {
    const WriteJournal& journal = JournalHook();
    if (journal) journal(JournalEntry{step, path, from, offset, data, size});
}

bool JournalOn() { return static_cast<bool>(JournalHook()); }

FileFault AskFaultHook(FileStep step, const std::string& path, long long offset, const void* data, size_t size) {
    const FileFaultHook& hook = Hook();
    if (!hook || (step == FileStep::Open && HookSteps() == FaultSteps::Writes) ||
        (step == FileStep::Read && HookSteps() != FaultSteps::WritesOpensAndReads))
        return FileFault::None;
    return hook(FileFaultPoint{step, path, offset, data, size});
}

std::string FolderOfPath(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::string SystemPath(const std::string& path) {
    // ASCII is the same in every encoding: only the separators change.
    if (std::all_of(path.begin(), path.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return NativePath(path);
    return QFile::encodeName(ToQtPath(path)).toStdString();
}

int OpenRegularFile(const std::string& systemPath, int flags, struct stat& st, int& error) {
    if (const FileFault fault = AskFaultHook(FileStep::Open, systemPath, flags, nullptr, 0);
        fault != FileFault::None && fault != FileFault::Skip) {
        error = FaultError(fault);
        return -1;
    }
    int fd = -1;
    do {
        // Without waiting: opening a pipe waits for a writer (a serial line for its carrier), before
        // anything could tell what it is.
        fd = ::open(systemPath.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0666);
    } while (fd < 0 && errno == EINTR);
    // A regular file another holder keeps a lease on (a file server's) answers EWOULDBLOCK instead of
    // waiting for the lease to be given back: it is opened again, waiting as any open does.
    struct stat named {};
    if (fd < 0 && errno == EWOULDBLOCK && ::stat(systemPath.c_str(), &named) == 0 && S_ISREG(named.st_mode)) {
        do {
            fd = ::open(systemPath.c_str(), flags | O_CLOEXEC, 0666);
        } while (fd < 0 && errno == EINTR);
    }
    if (fd < 0) {
        // ENXIO is only ever a pipe opened for writing that nobody reads, a socket or a device without
        // its device.
        error = errno == ENXIO ? kNotRegularFile : errno;
        return -1;
    }
    error = ::fstat(fd, &st) != 0 ? errno : S_ISREG(st.st_mode) ? 0 : S_ISDIR(st.st_mode) ? EISDIR : kNotRegularFile;
    if (error != 0) {
        ::close(fd);
        return -1;
    }
    // A regular file reads and writes as it always does.
    (void)::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

int WriteAll(int fd, const std::string& path, long long offset, const void* data, size_t size) {
    const auto* in = static_cast<const char*>(data);
    size_t want = size;
    const FileFault fault = AskFaultHook(FileStep::Write, path, offset, data, size);
    if (fault == FileFault::Fail || fault == FileFault::NoSpace || fault == FileFault::Denied ||
        fault == FileFault::ReadOnly)
        return FaultError(fault);
    if (fault == FileFault::Torn) want = size / 2;
    size_t done = 0;
    while (done < want) {
        const ssize_t n = offset < 0 ? ::write(fd, in + done, want - done)
                                     : ::pwrite(fd, in + done, want - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return EIO;
        done += static_cast<size_t>(n);
    }
    if (want < size) return EIO;
    if (JournalHook()) {
        // An append lands at the end, where the descriptor's offset now stands past it.
        const long long at =
            offset >= 0 ? offset : static_cast<long long>(::lseek(fd, 0, SEEK_CUR)) - static_cast<long long>(size);
        Journal(JournalStep::Write, path, at, data, size);
    }
    return 0;
}

}  // namespace file_detail

}  // namespace platform
