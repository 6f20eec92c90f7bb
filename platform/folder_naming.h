// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// FolderNaming: how a folder compares and takes names (case-blind, Windows names only), from
// statfs and a probe; used by the planner and the name rules.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace norvanta {

// How the file system of a folder treats the names in it.
struct FolderNaming {
    // A name finds an entry whatever its letter case (vfat, exFAT, NTFS, SMB shares, ext4 folders
    // with casefold): two names that differ only so are one entry.
    bool CaseBlind = false;
    // Names may not hold \ : * ? " < > | nor control characters, nor end in a dot or a space
    // (the file systems of Windows). Elsewhere only "/" cannot be in a name.
    bool WindowsNames = false;
    // Only ASCII names (fusefat refuses every other character, and DEL).
    bool AsciiOnly = false;
    bool operator==(const FolderNaming&) const = default;
};

// What the folder's file system is known to do, from statfs, the mount table and, on FUSE (whose
// type statfs does not tell, and which gives each spelling of a name its own inode number), a
// probe: a hidden name is created and looked up in other letter case. `folder` may end with "/".
// Asked once per folder and process; a folder that cannot be opened reads as case-sensitive
// with Linux names.
FolderNaming NamingOf(std::string_view folder);

// A name as a case-blind folder compares it: letters of the Basic Multilingual Plane in upper
// case, as exFAT's and NTFS's upcase tables have them (a folder that compares only ASCII so,
// such as vfat's, then takes a few names as one that are two there: the safe side).
std::string FoldedName(std::string_view name);

// Whether a name is one the folder's file system can take (its characters and its end).
bool NameFitsFolder(std::string_view name, const FolderNaming& naming);

// Whether the open folder `folder` is on one of the kernel's own local file systems that have long
// exchanged names in one call and listed each entry with the inode number lstat gives it: ext2/3/4,
// xfs, btrfs, tmpfs, f2fs. FUSE, overlays, network and Windows file systems are not.
bool OnNativeFileSystem(int folder);

// Test seam: what NamingOf says for folders the function answers (nullopt: ask the system).
// {}: none. Clears what was learnt so far.
using FolderNamingHook = std::function<std::optional<FolderNaming>(const std::string& folder)>;
void SetFolderNamingForTesting(FolderNamingHook hook);

} // namespace norvanta
