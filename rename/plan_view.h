// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// PlanView: the folders as a run would leave them, read once and changed in memory, so that a
// plan is decided without touching the disk.

#include "platform/file_system.h"
#include "platform/folder_entries.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace norvanta {

// Whether the entries of a folder (ending with "/") may be changed by us.
using FolderWritableCheck = std::function<bool(const std::string& folder)>;
// access(2) for writing and searching.
bool FolderAccessWritable(const std::string& folder);

// The disk as a dry run sees it: each folder read once with readdir (a folder of a million
// entries is one pass, where a million stats take seconds), then changed by the renames of the
// dry run as the disk would be. Folders that cannot be read, or that find names whatever their
// letter case, are asked name by name instead. Anything under a folder that moved counts as gone.
class PlanView {
public:
    // With `exactSources` an entry that moves is described by lstat (device and inode as the
    // file system gives them, which a listing's inode numbers need not be): a journal needs them.
    explicit PlanView(FolderWritableCheck writable = {}, bool exactSources = false);
    ~PlanView();
    PlanView(const PlanView&) = delete;
    PlanView& operator=(const PlanView&) = delete;

    // Links is 0 (not known) for an entry found in a listing.
    PathStat Stat(const std::string& path);
    // lstat of the path itself; the moves of the dry run are not seen here.
    PathStat ExactStat(const std::string& path) { return StatPath(path, m_folders); }
    bool FolderWritable(std::string_view folder);
    // A no-replace rename as the system would do it, in the order it checks (ENOENT when the
    // source is gone, EEXIST when the target is there, then the permission): 0, or the errno it
    // would fail with (MoveBatch::kFolderNotWritable where the access check says no). `moved`
    // is told what moved.
    // `hashes`: HashName of the two names (what follows the folder), when the caller has them.
    struct NameHashes {
        uint64_t From;
        uint64_t To;
    };
    int Rename(std::string_view from, std::string_view to, PathStat* moved = nullptr,
               const NameHashes* hashes = nullptr);
    // An exchange of two entries of one folder as the system would do it (renameat2 with
    // RENAME_EXCHANGE): 0, ENOENT when either is gone, MoveBatch::kFolderNotWritable, or
    // MoveBatch::kSameEntry (nothing changed) for two names of one file. `first` and `second` are
    // told what was at `a` and at `b` before.
    int Exchange(std::string_view a, std::string_view b, PathStat* first = nullptr,
                 PathStat* second = nullptr);
    // Takes listings read moments ago (a scan of the same command) as the folders' contents,
    // instead of reading them again, and starts indexing them on a thread of their own. Ignored
    // by a view with exact sources.
    void Adopt(FolderListings&& listings);
    // Starts reading these folders on a thread of their own while the caller works on (once what
    // an earlier call reads is in); the first question to the view waits for it. Folders read
    // here are not read again.
    void ReadAhead(std::vector<std::string> folders);
    // Brings the look-ups of a Rename within `folder` into the cache (see MoveBatch::Prefetch).
    void Prefetch(std::string_view folder, const NameHashes& hashes) const;
    // The entry (stage 1) or name (stage 2) a look-up of the name will compare.
    void PrefetchEntry(std::string_view folder, uint64_t nameHash, int stage) const;

    struct Listing;

private:
    Listing* ListingOf(std::string_view folder);
    // The listing of the folder last looked in, if it is `folder` and usable; never reads one.
    const Listing* CurrentListing(std::string_view folder) const;
    // Reads a folder ("" is the current one); `folders` answers lstat of its names.
    std::unique_ptr<Listing> ReadListing(const std::string& folder, FolderHandles& folders) const;
    std::unique_ptr<Listing> AdoptedListing(const std::string& folder, FolderEntries&& read,
                                            FolderHandles& folders) const;
    // What Adopt took for the folder, now taken out of it; an empty, incomplete read if nothing.
    FolderEntries TakeAdopted(const std::string& folder);
    // The listing of the folder from what was adopted for it, else read now.
    std::unique_ptr<Listing> ListingFrom(const std::string& folder, FolderEntries&& adopted,
                                         FolderHandles& folders) const;
    // Indexes a listing read whole and finds whether its folder ignores letter case.
    void FinishListing(Listing& listing, const std::string& folder, FolderHandles& folders) const;
    void JoinReadAhead();
    bool InVacatedFolder(std::string_view path) const;
    int RenameByName(const std::string& from, const std::string& to, PathStat* moved);
    // The key of a path in a folder without a listing: folded to lower case where the folder
    // finds names in any letter case.
    std::string Key(const std::string& path, const Listing& listing) const;

    FolderWritableCheck m_writable;
    bool m_exactSources;
    FolderHandles m_folders;
    std::unordered_map<std::string, std::unique_ptr<Listing>> m_listings;
    std::string_view m_lastFolder;
    Listing* m_lastListing = nullptr;
    std::unordered_map<std::string, bool> m_writableFolders;
    std::string_view m_lastWritableFolder;
    bool m_lastWritable = false;
    // In folders without a listing: entries moved away, and entries moved in.
    std::unordered_set<std::string> m_vacated;
    std::unordered_map<std::string, PathStat> m_occupied;
    std::unordered_set<std::string> m_vacatedFolders; // folders moved away
    FolderListings m_adopted;                         // taken by Adopt, not yet indexed
    std::thread m_reader;
    std::atomic<bool> m_stopReading{false};
    std::vector<std::pair<std::string, std::unique_ptr<Listing>>> m_readAhead;
};

} // namespace norvanta
