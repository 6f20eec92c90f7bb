// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/case_insensitive_folder.h"

#include "platform/file_system.h"

#include <cctype>
#include <cerrno>
#include <dirent.h>
#include <optional>
#include <string_view>

namespace norvanta::test {

namespace {

// Makes name lookups and renames in one folder ignore letter case by installing two test hooks
// that share a scan of the real directory. The constructor gives both hooks the folder path with a
// slash added; Match reads the folder afresh on each call and compares names through
// EqualIgnoringCase. End puts empty hooks in place, and the destructor calls it too.
bool EqualIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The path of the entry of `folder` (ending with "/") that `path` finds, if any.
std::optional<std::string> Match(const std::string& folder, const std::string& path) {
    if (!path.starts_with(folder)) return std::nullopt;
    const std::string_view name = std::string_view(path).substr(folder.size());
    // Only direct children count: for the folder "/t/" the path "/t/a/b" leaves "a/b", which finds
    // nothing.
    if (name.find('/') != std::string_view::npos) return std::nullopt;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return std::nullopt;
    std::optional<std::string> found;
    while (dirent* entry = readdir(dir)) {
        if (EqualIgnoringCase(entry->d_name, name)) {
            found = folder + entry->d_name;
            break;
        }
    }
    closedir(dir);
    return found;
}

} // namespace

CaseInsensitiveFolder::CaseInsensitiveFolder(const std::string& folder) {
    const std::string withSlash = folder + "/";
    SetEntryLookupForTesting([withSlash](const std::string& path) { return Match(withSlash, path); });
    // Gives EEXIST when the target matches an entry, even the renamed file itself, and 0
    // otherwise.
    SetBeforeRenameHookForTesting(
        [withSlash](const std::string&, const std::string& to) { return Match(withSlash, to) ? EEXIST : 0; });
}

void CaseInsensitiveFolder::End() {
    SetEntryLookupForTesting({});
    SetBeforeRenameHookForTesting({});
}

} // namespace norvanta::test
