#pragma once

#include "rules/name_context.h"
#include "rules/rename_options.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace norvanta {

// The proposed new file name (name and extension, no folder) of the row with this full path,
// 0-based row index and check mark, with the clock and readers of `context`. Never fails.
std::string GetNewFileName(const RenameOptions& options, const std::string& path, int64_t index, bool checked,
                           const NameContext& context);

// The nine characters a file name may not hold, and their mapping to full-width look-alikes.
inline constexpr std::string_view kInvalidFileNameChars = "\\/:*?\"<>|";
std::string ReplaceInvalidFileNameChars(std::string_view text);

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
