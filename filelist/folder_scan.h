// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Adding files and folders: folder scans in name order, path kinds, the listings a scan keeps for
// the plan.

#include "platform/folder_entries.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace norvanta {

enum class PathKind { None, File, Folder };

// What a path names. A link to a folder counts as a folder here (the user named it); inside a
// scanned folder links are never followed. Anything else that exists, a dangling link included,
// counts as a file.
PathKind ClassifyPath(const std::string& path);

// ClassifyPath for many paths at once, as an import checks them: once a folder has been asked
// about a few times, it is listed once and later paths in it are answered from that listing
// instead of one system call each. Links are still resolved one by one. Meant for one operation:
// the listings are not refreshed.
class PathKindCache {
public:
    PathKindCache();
    ~PathKindCache();
    PathKindCache(const PathKindCache&) = delete;
    PathKindCache& operator=(const PathKindCache&) = delete;
    PathKind Classify(const std::string& path);

private:
    struct Folder;
    std::unordered_map<std::string, std::unique_ptr<Folder>> m_folders;
};

// What a scan of a tree leaves out below the folder it was given (that folder itself is always
// read, whatever its name).
struct TreeLimits {
    // The folders of version control (.git, .hg, .svn, _darcs, .bzr) are tools' data, never
    // names to rename.
    bool SkipVersionControl = true;
    // Files and folders whose name starts with ".".
    bool SkipHidden = false;
    // Shell patterns (fnmatch) on a folder's name; a matching folder is not gone into.
    std::vector<std::string> ExcludeFolders;
    // How many levels a scan lists: 1 the given folder's own entries, 2 also those of its
    // subfolders, and so on; 0 for no limit.
    int MaxDepth = 0;
    bool operator==(const TreeLimits&) const = default;
};

// Whether a folder of this name holds version control data.
bool IsVersionControlFolder(std::string_view name);

// The listing with the entries of `names` first, in that order (names it lacks are skipped), then
// the others as they were: a later step that looks the names up in that order then reads the
// listing from its start to its end instead of at random.
FolderEntries ListingInOrder(const FolderEntries& read, const std::vector<std::string_view>& names);

// Where a scan sends the files it finds, in order.
class ScannedFileSink {
public:
    virtual ~ScannedFileSink() = default;
    // About this many more files are coming, with paths of about `bytes` in all.
    virtual void Expect(size_t more, size_t bytes) {
        (void)more;
        (void)bytes;
    }
    virtual void Add(std::string_view path) = 0;
};

// The files of a folder in name order (letter case aside); with includeSubDir, each subfolder's files (depth
// first) where the subfolder was met. Links are listed as the entries they are and never entered,
// so a link back to a parent folder cannot loop. Empty when the folder does not exist.
// Entries are appended to `out`. With `keep`, the listing of every folder read whole is left
// there, by its path with a final "/", its entries in the order listed here (those left out last).
// Entries the limits leave out are not listed (a kept listing still holds them).
void GetFileList(std::string_view folder, bool includeSubDir, std::vector<std::string>& out,
                 FolderListings* keep = nullptr, const TreeLimits& limits = {});
std::vector<std::string> GetFileList(std::string_view folder, bool includeSubDir,
                                     const TreeLimits& limits = {});
// GetFileList, each file handed to `sink` as it comes instead of collected.
void ScanFileList(std::string_view folder, bool includeSubDir, ScannedFileSink& sink,
                  FolderListings* keep = nullptr, const TreeLimits& limits = {});

// The direct subfolders of a folder in name order (links to folders are not folders here),
// without those the limits leave out.
std::vector<std::string> GetDirList(std::string_view folder, const TreeLimits& limits = {});
// Every folder below `folder` within the limits, each after the folders inside it (a folder is
// renamed after everything in it, so the paths of the rows before it still hold), siblings in
// name order.
std::vector<std::string> GetDirTree(std::string_view folder, const TreeLimits& limits = {});

} // namespace norvanta
