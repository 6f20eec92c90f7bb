// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// GetNewFileName and its steps: the new-name pipeline every front end computes names with.

#include "rules/name_context.h"
#include "rules/rename_options.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace norvanta {

// The proposed new file name (name and extension, no folder) of the row with this full path,
// 0-based row index and check mark, with the clock and readers of `context`. Only a script fails:
// then the result is a failed name (see FailedName).
std::string GetNewFileName(const RenameOptions& options, const std::string& path, int64_t index, bool checked,
                           const NameContext& context);

// A row's failure where its name would be: no file name starts with a NUL byte. After the NUL
// come the failure's kind (a ScriptFailure letter) and its detail.
std::string FailedName(char kind, std::string_view detail);
inline bool IsFailedName(std::string_view name) {
    return !name.empty() && name.front() == '\0';
}
// The kind and detail of a failed name.
inline char FailedNameKind(std::string_view name) {
    return name.size() > 1 ? name[1] : '\0';
}
inline std::string_view FailedNameDetail(std::string_view name) {
    return name.size() > 2 ? name.substr(2) : std::string_view();
}
// The kind of failed name of a row whose name needs a file's content not read yet (see
// KnownContentOnly); not a script's failure: the row waits for its data.
inline constexpr char kContentPending = 'p';
std::string PendingName();
inline bool IsPendingName(std::string_view name) {
    return IsFailedName(name) && FailedNameKind(name) == kContentPending;
}
// The context with readers of files' content (metadata, digests, the picture tool) that answer
// only from what those readers have read before, and never open a file: for a window that must
// not wait while a worker reads with the real readers. A name that needs content not read yet
// comes out of GetNewFileName as the pending name.
NameContext KnownContentOnly(NameContext context);
// Tells the GetNewFileName running on this thread that its name depends on content not read yet.
void NoteUnknownContent();

// What the list shows as a row's new name: a failed row keeps the name in its path.
std::string_view ShownNewName(std::string_view name, std::string_view path);

// The nine characters a file name may not hold, and their mapping to full-width look-alikes.
inline constexpr std::string_view kInvalidFileNameChars = "\\/:*?\"<>|";
std::string ReplaceInvalidFileNameChars(std::string_view text);
// The same for the characters the file system of the folder of `path` forbids: all nine where it
// takes Windows names (or with `windowsSafe`), else only "/". Other characters are left alone.
std::string ReplaceForbiddenFileNameChars(std::string text, std::string_view path,
                                          const NameContext& context);

// 32 lower-case hex digits from a fresh random 128-bit value.
std::string RandomName();
// A fresh 128-bit value to draw stable random names from.
struct RandomSeed {
    uint64_t High = 0;
    uint64_t Low = 0;
};
RandomSeed NewRandomSeed();
// 32 lower-case hex digits drawn from the seed for one row (its path) and slot: the same
// arguments give the same digits, any other row or slot others.
std::string StableRandomName(const RandomSeed& seed, std::string_view path, std::string_view slot);
// A context's RandomText drawing from the seed.
std::function<std::string(const std::string&, std::string_view)> StableRandomNames(RandomSeed seed);
// The row's random name for the slot under the context.
std::string RandomNameFor(const NameContext& context, const std::string& path, std::string_view slot);

// Parts of a path's last component: the extension with its dot (or empty) and the base name.
struct NameParts {
    std::string_view FileName;
    std::string_view BaseName;
    std::string_view Ext;
};
NameParts SplitFileName(std::string_view path);

} // namespace norvanta
