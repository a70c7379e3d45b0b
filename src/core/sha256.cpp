/*
 * Computes SHA-256 through OpenSSL's EVP interface. A Sha256 owns a Context whose EVP_MD_CTX is
 * initialised at construction and again after each FinishHex, so one object can hash several
 * inputs in turn. If any library step fails, ok is cleared, later Updates are skipped and
 * FinishHex gives an empty string. FileSha256Hex feeds an opened regular file through one Sha256
 * in 1 MiB blocks and reports an empty digest as a read failure.
 */
#include "core/sha256.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_result.h"

namespace core {

namespace {

// The algorithm looked up once for the process: an implicit look-up at every start costs more than
// hashing a document of a few kilobytes (a fingerprint is made at every save).
const EVP_MD* Sha256Algorithm() {
    static const EVP_MD* const fetched = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    // If the fetch fails, it falls back to the built-in EVP_sha256 descriptor.
    return fetched ? fetched : EVP_sha256();
}

}  // namespace

struct Sha256::Context {
    Context() : ctx(EVP_MD_CTX_new()) { Start(); }
    ~Context() { EVP_MD_CTX_free(ctx); }
    // ok stays false when the context could not be allocated or initialised.
    void Start() { ok = ctx && EVP_DigestInit_ex(ctx, Sha256Algorithm(), nullptr) == 1; }
    EVP_MD_CTX* ctx;
    bool ok = false;
};

Sha256::Sha256() : m_context(std::make_unique<Context>()) {}
Sha256::~Sha256() = default;

void Sha256::Update(std::string_view bytes) {
    // Empty input is skipped because it would not change the digest.
    if (!m_context->ok || bytes.empty()) return;
    m_context->ok = EVP_DigestUpdate(m_context->ctx, bytes.data(), bytes.size()) == 1;
}

std::string Sha256::FinishHex() {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    const bool ok = m_context->ok && EVP_DigestFinal_ex(m_context->ctx, md, &size) == 1;
    // The context restarts before the early return, so the next use begins from no bytes even
    // after a failure.
    m_context->Start();
    if (!ok) return {};
    static const char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    hex.reserve(size * 2);
    for (unsigned int i = 0; i < size; ++i) {
        // High nibble first: 0x3A becomes "3A", and 32 digest bytes give 64 characters.
        hex += kDigits[md[i] >> 4];
        hex += kDigits[md[i] & 0x0F];
    }
    return hex;
}

std::string Sha256Hex(std::string_view bytes) {
    Sha256 digest;
    digest.Update(bytes);
    return digest.FinishHex();
}

namespace {

struct FileDescriptor {
    explicit FileDescriptor(int f) : fd(f) {}
    ~FileDescriptor() {
        if (fd >= 0) ::close(fd);
    }
    int fd;
};

}  // namespace

bool FileSha256Hex(const std::string& path, std::string& hex, platform::FileResult& failure) {
    hex.clear();
    const std::string system = platform::file_detail::SystemPath(path);
    struct stat st {};
    int error = 0;
    // The descriptor is closed by FileDescriptor on every return path.
    FileDescriptor file(platform::file_detail::OpenRegularFile(system, O_RDONLY, st, error));
    if (file.fd < 0) {
        failure = platform::FileResult::Failure(platform::FileStep::Open, path, error);
        return false;
    }
    Sha256 digest;
    // The whole file once, in blocks: signed files may be large and are never held whole in memory.
    constexpr size_t kBlock = 1 << 20;
    const std::unique_ptr<unsigned char[]> buffer(new unsigned char[kBlock]);
    for (;;) {
        const ssize_t n = ::read(file.fd, buffer.get(), kBlock);
        if (n == 0) break;
        if (n < 0) {
            // A read interrupted by a signal is retried, not treated as a failure.
            if (errno == EINTR) continue;
            failure = platform::FileResult::Failure(platform::FileStep::Read, path, errno);
            return false;
        }
        digest.Update(std::string_view(reinterpret_cast<const char*>(buffer.get()), static_cast<size_t>(n)));
    }
    hex = digest.FinishHex();
    if (hex.empty()) {
        // No errno explains a library failure, so EIO is reported.
        failure = platform::FileResult::Failure(platform::FileStep::Read, path, EIO);
        return false;
    }
    return true;
}

}  // namespace core
