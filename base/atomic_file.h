// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Whole-file reads and crash-safe writes (temporary file, flush, rename) for settings, profiles,
// lists and logs; used by config/, filelist/, rename/ and the front ends.

#include <cstdint>

#include "base/result.h"

#include <string>
#include <sys/types.h>

namespace norvanta {

// Settings, profiles and logs may hold paths and names the user keeps to themselves; home folders
// are often readable by all.
inline constexpr mode_t kPrivateFileMode = 0600;

// Replaces the file's content as a whole: the text goes to a new file in the same folder, which
// is flushed to disk and then renamed over the old one. A crash or a full disk therefore leaves
// either the old or the new content, never a truncated file; on failure the old file is
// untouched. An existing file keeps its permissions, and a symbolic link of the user keeps
// pointing at its (updated) target; a link of another user is refused (see WriteTarget).
// A failure carries the errno value and a message naming the file. A new file is created with
// `newFileMode` (less the umask): 0600 for what only its user should read.
Result<> WriteFileAtomically(const std::string& path, const std::string& content, mode_t newFileMode = 0666);

// Where a write to `path` lands: the path itself, or, for a symbolic link, the file it points at
// (through every link on the way). A link that belongs to another user is refused with
// EPERM and a message naming it: in a folder others may write to, anyone could plant one that
// points at a file of ours.
Result<std::string> WriteTarget(const std::string& path);

// Opens `path` for writing (created with `mode` when missing, `flags` such as O_APPEND or
// O_TRUNC added) after WriteTarget's checks; the final open does not follow a link, so one
// planted in between fails instead of being written, and only a regular file is opened (a FIFO
// is refused without blocking).
Result<int> OpenForWriting(const std::string& path, int flags, mode_t mode = 0644);

// OpenForWriting for appending.
Result<int> OpenForAppend(const std::string& path, mode_t mode = 0644);

// The bytes of a whole file; a failure carries the errno value and names the file.
Result<std::string> ReadFileContent(const std::string& path);

// What a settings file, a profile or a language file may weigh: far beyond any the program
// writes, and small enough to be read at once.
inline constexpr uint64_t kMaxTextFileBytes = uint64_t{4} << 20;
// The same for such a text file: only a regular file (a FIFO is refused without blocking) of at
// most `maxBytes`; a larger one fails with EFBIG and says so.
Result<std::string> ReadTextFile(const std::string& path, uint64_t maxBytes = kMaxTextFileBytes);

bool FileExists(const std::string& path);      // a regular file (links followed)
bool DirectoryExists(const std::string& path); // a folder (links followed)

// Stages at which tests can make WriteFileAtomically fail, as a full disk or a lost device would.
enum class AtomicWriteFault { None, Create, Write, Sync, Rename };
void SetAtomicWriteFaultForTesting(AtomicWriteFault fault);

} // namespace norvanta
