#pragma once
// SHA-256 fingerprints (OpenSSL's EVP), made in one pass over bytes that arrive in blocks: a copy
// fingerprints what it copies, a check what it reads.
#include <memory>
#include <string>
#include <string_view>

namespace platform {
class FileResult;
}

namespace core {

class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void Update(std::string_view bytes);
    // The fingerprint of every byte given, in upper-case hexadecimal (64 characters); empty when the
    // library failed. The object then starts again from no bytes.
    std::string FinishHex();

private:
    struct Context;
    std::unique_ptr<Context> m_context;
};

// The fingerprint of bytes held whole.
std::string Sha256Hex(std::string_view bytes);
// The fingerprint of a file's bytes, read once in blocks. False when the file cannot be opened or
// read; `failure` then names the file and the reason.
bool FileSha256Hex(const std::string& path, std::string& hex, platform::FileResult& failure);

}  // namespace core
