// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Digests of a file's content (MD5, SHA-1, SHA-256, CRC32) for the hash tags, streamed and kept
// by path, size and modification time; used by rules/.

#include <atomic>
#include <optional>
#include <string>
#include <string_view>

namespace norvanta {

enum class HashKind { Md5, Sha1, Sha256, Crc32 };

// "md5", "sha1", "sha256", "crc32": the tag names.
std::optional<HashKind> HashKindNamed(std::string_view name);

// The digest of a regular file's content in lower-case hex, read in large blocks so that a big
// file costs no memory; nothing when the file can't be read, or when `cancel` was set meanwhile.
std::optional<std::string> FileHash(const std::string& path, HashKind kind,
                                    const std::atomic<bool>* cancel = nullptr);
// Why no digest can be made at all (the module of digests is missing); empty when they can.
std::string FileHashError();

// The same, remembered per path, size and modification time: painting the same rows again, and
// the run after the preview, read no file twice. A cancelled digest is not remembered.
// A file that could not be read is remembered too (until it changes).
std::optional<std::string> CachedFileHash(const std::string& path, HashKind kind,
                                          const std::atomic<bool>* cancel = nullptr);
// What CachedFileHash would give without reading the file: `Read` is false when the digest of
// the file as it is now was never computed (or was cancelled). Never opens the file.
struct KnownHash {
    bool Read = false;
    std::optional<std::string> Digest;
};
KnownHash KnownFileHash(const std::string& path, HashKind kind);
void ClearFileHashCache();

} // namespace norvanta
