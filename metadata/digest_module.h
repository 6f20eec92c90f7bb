// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The digests OpenSSL and zlib compute, in a module of their own ("norvanta-digests.so") that
// FileHash opens on first use: binding libcrypto costs each start more than most commands take.

#include <cstddef>

namespace norvanta {

struct DigestFunctions {
    int Version;        // kDigestFunctionsVersion of the module's build
    unsigned long Size; // sizeof(DigestFunctions) of the module's build

    // A running digest of kind `kind` (HashKind's value); nullptr when it cannot be made.
    void* (*Begin)(int kind);
    bool (*Add)(void* digest, const unsigned char* data, size_t size);
    // Writes the digest's bytes (at most 64) and their count, and frees it; false on failure.
    bool (*Finish)(void* digest, unsigned char* bytes, unsigned* count);
    // Frees a digest that is not finished.
    void (*Drop)(void* digest);
};

// Raised whenever this struct changes shape.
inline constexpr int kDigestFunctionsVersion = 1;
inline constexpr const char* kDigestFunctionsModule = "norvanta-digests.so";
// The one symbol the module exports, of type `const void* ()`, returning the DigestFunctions table.
inline constexpr const char* kDigestFunctionsEntry = "norvanta_digest_functions";

} // namespace norvanta
