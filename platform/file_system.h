// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The file system as the core sees it: lstat, renames that never replace, temporary names, open
// folder handles; used by rename/ and journal/.

#include "base/result.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace norvanta {

// What lstat says about a path: symbolic links are entries of their own and are never followed.
struct PathStat {
    bool Exists = false;
    bool IsDir = false;
    uint64_t Dev = 0;
    uint64_t Ino = 0;
    uint64_t Links = 0;

    bool SameEntryAs(const PathStat& other) const {
        return Exists && other.Exists && Dev == other.Dev && Ino == other.Ino;
    }
};

PathStat StatPath(const std::string& path);
bool PathExists(const std::string& path);

// Keeps each folder open once so that calls on many names of one folder need not walk the whole
// path every time. A handle follows its folder when it moves, so whoever moves something must
// call ForgetUnder() with its old path before going on with paths.
class FolderHandles {
public:
    FolderHandles() = default;
    ~FolderHandles() { Forget(); }
    FolderHandles(const FolderHandles&) = delete;
    FolderHandles& operator=(const FolderHandles&) = delete;

    // The folder's descriptor and the name within it (AT_FDCWD and the path itself when the
    // folder cannot be opened). The name points into `path`.
    struct At {
        int Fd;
        const char* Name;
    };
    At Resolve(const std::string& path);
    void Forget();
    // Drops every handle when one of the open folders lies inside `path`.
    void ForgetUnder(const std::string& path);

private:
    std::string m_lastFolder;
    int m_lastFd = -1;
    std::vector<std::pair<std::string, int>> m_open;
};

PathStat StatPath(const std::string& path, FolderHandles& folders);

// How a no-replace rename was carried out.
enum class RenameMethod {
    NoReplace,      // renameat2 with RENAME_NOREPLACE: atomic, the normal case
    LinkUnlink,     // link then unlink: atomic no-replace for files where the flag is refused
    LookThenRename, // where the flag and hard links are refused: a plain rename right after the
                    // kernel found the name free (a save landing in between is replaced)
};

// Renames a file or folder; fails when anything already exists at `to`, and never replaces it
// (but for the moment told at RenameMethod::LookThenRename).
// Returns how it was done; a failure carries the errno value and names both paths.
Result<RenameMethod> RenameNoReplace(const std::string& from, const std::string& to);
Result<RenameMethod> RenameNoReplace(const std::string& from, const std::string& to, FolderHandles& folders);

// Whether two entries of the folder (which may end with "/") can trade names in one atomic call
// (renameat2 with RENAME_EXCHANGE), with no temporary name. Known per device: first from the
// file system's type (never FUSE, FAT or exFAT, whose servers and drivers may not keep to the
// flag), then from what an exchange there answered (see ExchangePaths).
bool ExchangeWorksIn(std::string_view folder);
// Makes the entries at `a` and `b` (both there, in one folder) trade names atomically. A failure
// carries the errno; where the file system refuses the call (ExchangeRefused) its device is
// remembered as one without exchanges, and nothing has moved.
Result<void> ExchangePaths(const std::string& a, const std::string& b, FolderHandles& folders);
// The errno values by which a file system says it does not know the call.
bool ExchangeRefused(int error);

// A fresh name for a file parked in `folder` (which ends with "/") during a run of this process.
std::string TemporaryName(const std::string& folder);
// Moves `from` to a fresh unused name in `folder` (which ends with "/"); returns that path, or
// the failure of the last attempt.
Result<std::string> RenameToTemporary(const std::string& from, const std::string& folder);

// Test seams: a hook that runs just before every rename, to let a test create the target as a
// racing process would, or fail the rename with the errno it returns (0: go on); and a switch
// that makes the no-replace flag look unsupported so the fallbacks run. {} / false: normal.
using BeforeRenameHook = std::function<int(const std::string& from, const std::string& to)>;
void SetBeforeRenameHookForTesting(BeforeRenameHook hook);
void SetNoReplaceUnsupportedForTesting(bool unsupported);
// And a hook that runs just after every rename or exchange that succeeded. {}: none.
using AfterRenameHook = std::function<void(const std::string& from, const std::string& to)>;
void SetAfterRenameHookForTesting(AfterRenameHook hook);
// And exchanges refused: `untried` makes ExchangeWorksIn say no (the planner then goes through
// temporary names), `refused` makes every exchange call fail with EINVAL as a file system
// without it would (after the hook above, which exchanges run too). false, false: normal; every
// call clears what was learnt of devices.
void SetExchangeRefusedForTesting(bool untried, bool refused);
// And one that runs when the fallbacks found no other way (see RenameMethod::LookThenRename),
// right before the last look at the target and the rename: where another program's save would
// land. {}: none.
using LastLookHook = std::function<void(const std::string& to)>;
void SetLastLookHookForTesting(LastLookHook hook);
// And a lookup asked for a path that does not exist, which may name the entry found instead (as
// a case-insensitive file system would); {}: none.
using EntryLookupHook = std::function<std::optional<std::string>(const std::string& path)>;
void SetEntryLookupForTesting(EntryLookupHook hook);

} // namespace norvanta
