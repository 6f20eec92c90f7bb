// SPDX-License-Identifier: GPL-3.0-or-later
#include "metadata/file_hash.h"

#include "base/file_stamp_cache.h"
#include "base/program_module.h"
#include "metadata/digest_module.h"

#include <array>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace norvanta {

namespace {

// Large enough that the system calls cost nothing beside the digest, small enough for the cache.
constexpr size_t kBlockSize = 1 << 20;

std::string Hex(const unsigned char* bytes, size_t count) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text(count * 2, '0');
    for (size_t i = 0; i < count; ++i) {
        text[2 * i] = kDigits[bytes[i] >> 4];
        text[2 * i + 1] = kDigits[bytes[i] & 0xF];
    }
    return text;
}

struct Fd {
    int Value;
    ~Fd() {
        if (Value >= 0) close(Value);
    }
};

const ProgramModule& DigestModule() {
    static const ProgramModule loaded = [] {
        ProgramModule module =
            OpenProgramModule(kDigestFunctionsModule, kDigestFunctionsEntry, kDigestFunctionsVersion,
                              sizeof(DigestFunctions), "the digests");
        if (!module.Table) ReportModuleProblem(module.Error + "; hash tags are left empty");
        return module;
    }();
    return loaded;
}

// Every block of the file, given to `take`; false when a read failed or `cancel` was set.
template <typename Take> bool ReadBlocks(int fd, const std::atomic<bool>* cancel, Take take) {
    thread_local std::vector<unsigned char> buffer(kBlockSize);
    for (;;) {
        if (cancel && cancel->load(std::memory_order_relaxed)) return false;
        const ssize_t got = read(fd, buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (got == 0) return true;
        take(buffer.data(), static_cast<size_t>(got));
    }
}

// Nothing kept: the file could not be read.
FileStampCache<std::optional<std::string>> g_cache(250000);

std::string CacheKey(const std::string& path, HashKind kind) {
    return std::to_string(static_cast<int>(kind)) + ':' + path;
}

} // namespace

std::optional<HashKind> HashKindNamed(std::string_view name) {
    if (name == "md5") return HashKind::Md5;
    if (name == "sha1") return HashKind::Sha1;
    if (name == "sha256") return HashKind::Sha256;
    if (name == "crc32") return HashKind::Crc32;
    return std::nullopt;
}

std::optional<std::string> FileHash(const std::string& path, HashKind kind, const std::atomic<bool>* cancel) {
    struct stat st {};
    // Checked before opening: opening a FIFO could block, a device could be endless.
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    const Fd fd{open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
    if (fd.Value < 0 || fstat(fd.Value, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    posix_fadvise(fd.Value, 0, 0, POSIX_FADV_SEQUENTIAL);

    const auto* functions = static_cast<const DigestFunctions*>(DigestModule().Table);
    if (functions == nullptr) return std::nullopt;
    void* digest = functions->Begin(static_cast<int>(kind));
    if (digest == nullptr) return std::nullopt;
    bool failed = false;
    if (!ReadBlocks(fd.Value, cancel,
                    [&](const unsigned char* data, size_t size) {
                        failed = failed || !functions->Add(digest, data, size);
                    }) ||
        failed) {
        functions->Drop(digest);
        return std::nullopt;
    }
    std::array<unsigned char, 64> bytes{};
    unsigned count = 0;
    if (!functions->Finish(digest, bytes.data(), &count)) return std::nullopt;
    return Hex(bytes.data(), count);
}

std::string FileHashError() {
    return DigestModule().Error;
}

std::optional<std::string> CachedFileHash(const std::string& path, HashKind kind,
                                          const std::atomic<bool>* cancel) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    const std::string key = CacheKey(path, kind);
    if (std::optional<std::optional<std::string>> kept = g_cache.Find(key, st)) return *kept;
    std::optional<std::string> digest = FileHash(path, kind, cancel);
    // Kept under the stamp seen before reading: a file changed meanwhile is read again next time.
    // A failure is kept as well (else a window waiting for the digest would wait for ever),
    // unless it was the cancel.
    if (digest || !(cancel && cancel->load())) g_cache.Keep(key, st, digest);
    return digest;
}

KnownHash KnownFileHash(const std::string& path, HashKind kind) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {true, std::nullopt};
    if (std::optional<std::optional<std::string>> kept = g_cache.Find(CacheKey(path, kind), st))
        return {true, *kept};
    return {};
}

void ClearFileHashCache() {
    g_cache.Clear();
}

} // namespace norvanta
