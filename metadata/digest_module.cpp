// SPDX-License-Identifier: GPL-3.0-or-later
// The digests of the hash tags on OpenSSL and zlib, opened by FileHash on first use.
#include "metadata/digest_module.h"

#include "metadata/file_hash.h"

#include <openssl/evp.h>
#include <zlib.h>

#include <cstdlib>

namespace norvanta {

namespace {

// Computes a running digest behind an opaque pointer: CRC32 lives as a plain number in Crc, the
// other kinds in an OpenSSL context. Callers reach the functions through the exported table: Begin
// once, Add for each block in file order, then either Finish or Drop, but not both, because each
// frees the digest. A failed Add frees nothing, so Drop is still due.
struct Digest {
    HashKind Kind;
    uLong Crc = 0;
    EVP_MD_CTX* Context = nullptr;
};

// A plain struct from malloc: the module needs nothing of the C++ run-time.
void* Begin(int kind) {
    auto* digest = static_cast<Digest*>(std::malloc(sizeof(Digest)));
    if (digest == nullptr) return nullptr;
    *digest = Digest{static_cast<HashKind>(kind)};
    if (digest->Kind == HashKind::Crc32) {
        digest->Crc = crc32_z(0, nullptr, 0);
        return digest;
    }
    // Any kind that is not Crc32, Md5 or Sha1 ends up as SHA-256, so a new HashKind needs its own
    // branch here.
    const EVP_MD* method = digest->Kind == HashKind::Md5    ? EVP_md5()
                           : digest->Kind == HashKind::Sha1 ? EVP_sha1()
                                                            : EVP_sha256();
    digest->Context = EVP_MD_CTX_new();
    if (digest->Context == nullptr || EVP_DigestInit_ex(digest->Context, method, nullptr) != 1) {
        // Freeing a null context does nothing, so this path serves both failures.
        EVP_MD_CTX_free(digest->Context);
        std::free(digest);
        return nullptr;
    }
    return digest;
}

bool Add(void* opaque, const unsigned char* data, size_t size) {
    auto* digest = static_cast<Digest*>(opaque);
    if (digest->Kind == HashKind::Crc32) {
        digest->Crc = crc32_z(digest->Crc, data, size);
        return true;
    }
    return EVP_DigestUpdate(digest->Context, data, size) == 1;
}

void Drop(void* opaque) {
    auto* digest = static_cast<Digest*>(opaque);
    EVP_MD_CTX_free(digest->Context);
    std::free(digest);
}

bool Finish(void* opaque, unsigned char* bytes, unsigned* count) {
    auto* digest = static_cast<Digest*>(opaque);
    bool done = true;
    // The shifts are 24, 16, 8 and 0: 0xCBF43926 is written as CB F4 39 26.
    if (digest->Kind == HashKind::Crc32) {
        // Big-endian, as crc32 tools print it.
        for (int i = 0; i < 4; ++i)
            bytes[i] = static_cast<unsigned char>(digest->Crc >> (24 - 8 * i));
        *count = 4;
    } else {
        static_assert(EVP_MAX_MD_SIZE <= 64);
        done = EVP_DigestFinal_ex(digest->Context, bytes, count) == 1;
    }
    // Freed even when the final step failed, so the caller must not call Drop after Finish.
    Drop(digest);
    return done;
}

constexpr DigestFunctions kFunctions = {
    kDigestFunctionsVersion, sizeof(DigestFunctions), Begin, Add, Finish, Drop};

} // namespace

} // namespace norvanta

extern "C" __attribute__((visibility("default"))) const void* norvanta_digest_functions() {
    return &norvanta::kFunctions;
}
