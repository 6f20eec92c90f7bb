// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/folder_naming.h"

#include "base/utf8.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <linux/fs.h>
#include <linux/magic.h>
#include <mutex>
#include <sstream>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>
#include <unistd.h>
#include <unordered_map>

namespace norvanta {

namespace {

// Not every kernel header names these.
constexpr unsigned long kExfatMagic = 0x2011BAB0;
constexpr unsigned long kNtfsMagic = 0x5346544E; // ntfs and ntfs3
constexpr unsigned long kSmbMagic = 0x517B;
constexpr unsigned long kCifsMagic = 0xFF534D42;
constexpr unsigned long kSmb2Magic = 0xFE534D42;
constexpr unsigned long kFuseMagic = 0x65735546;
constexpr unsigned long kMsdosMagic = 0x4d44;
#ifndef FS_CASEFOLD_FL
#define FS_CASEFOLD_FL 0x40000000
#endif

// Guards g_known and g_hook. NamingOf holds it while it calls the hook or probes a folder, so a
// hook that calls NamingOf again would lock it twice.
std::mutex g_mutex;
// What was learnt of a folder, while it is on the same device (a stick mounted later at the same
// place is asked again).
struct Known {
    dev_t Device;
    FolderNaming Naming;
};
// Keyed by the folder's path without trailing slashes.
std::unordered_map<std::string, Known> g_known;
FolderNamingHook g_hook;
std::atomic<uint64_t> g_probes{0};

struct CasePair {
    char32_t Code;
    char32_t Upper;
};
// Has to be in ascending order of Code, because UpperCaseOf searches it by halves.
constexpr CasePair kUpperCase[] = {
#include "platform/case_fold_table.inc"
};

const CasePair* UpperCaseOf(char32_t c) {
    const CasePair* found =
        std::lower_bound(std::begin(kUpperCase), std::end(kUpperCase), c,
                         [](const CasePair& pair, char32_t code) { return pair.Code < code; });
    // lower_bound gives the first entry not below c, which may belong to a later character, hence
    // the check for equality.
    return found != std::end(kUpperCase) && found->Code == c ? found : nullptr;
}

// The type the mount table gives the folder's device ("fuseblk", "fuse.fusefat", ...).
std::string MountType(dev_t device) {
    // The third field of a line is the device as major:minor. A varying number of optional fields
    // follows the mount options, so the type is found behind the " - " separator: "36 35 8:1 /
    // /mnt rw shared:1 - fuseblk /dev/sdb1 rw" gives "fuseblk" for device 8:1. The result is empty
    // when no line matches.
    std::ifstream table("/proc/self/mountinfo");
    const std::string wanted = std::to_string(major(device)) + ":" + std::to_string(minor(device));
    std::string line;
    std::string type;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string id, parent, numbers;
        fields >> id >> parent >> numbers;
        if (numbers != wanted) continue;
        const size_t dash = line.find(" - ");
        if (dash == std::string::npos) continue;
        std::istringstream rest(line.substr(dash + 3));
        // The last mount of the device is the one on top.
        rest >> type;
    }
    return type;
}

bool WindowsFuseType(const std::string& type) {
    // exfat-fuse and ntfs-3g mount as fuseblk; fusefat as fuse.fusefat.
    return type == "fuseblk" || type.find("fat") != std::string::npos ||
           type.find("ntfs") != std::string::npos;
}

std::string Upper(std::string_view name) {
    std::string upper(name);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

// Creates a hidden name and looks it up in upper case; nullopt when the folder does not let us.
std::optional<bool> ProbeCaseBlind(int folder) {
    const std::string probe =
        ".norvanta-probe-" + std::to_string(getpid()) + "-" + std::to_string(++g_probes) + "-case";
    const std::string upper = Upper(probe);
    struct stat st {};
    // The upper-case name must be absent beforehand, or finding it later would say nothing about
    // letter case.
    if (fstatat(folder, upper.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return std::nullopt;
    // O_EXCL makes this fail on a name that is already there, so the unlinkat below takes away a
    // file created here.
    const int fd = openat(folder, probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return std::nullopt;
    close(fd);
    const bool found = fstatat(folder, upper.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    unlinkat(folder, probe.c_str(), 0);
    return found;
}

// Gives the default FolderNaming when the folder cannot be opened or its file system cannot be
// determined.
FolderNaming Learn(const std::string& folder) {
    const int fd =
        open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return {};
    FolderNaming naming;
    struct statfs fs {};
    if (fstatfs(fd, &fs) == 0) {
        switch (static_cast<unsigned long>(fs.f_type)) {
        case kMsdosMagic:
        case kExfatMagic:
        case kNtfsMagic:
        case kSmbMagic:
        case kCifsMagic:
        case kSmb2Magic:
            naming = {true, true};
            break;
        // The magic number is the same for every FUSE server, so the mount table has to tell which
        // one it is.
        case kFuseMagic: {
            struct stat st {};
            const std::string type = fstat(fd, &st) == 0 ? MountType(st.st_dev) : std::string();
            const bool windows = WindowsFuseType(type);
            naming.WindowsNames = windows;
            naming.AsciiOnly = type == "fuse.fusefat";
            const std::optional<bool> probed = ProbeCaseBlind(fd);
            // What the probe saw outranks the type: a fuseblk folder that tells the two cases
            // apart is not case-blind. Where no probe file can be made, as on a read-only mount,
            // the type decides.
            naming.CaseBlind = probed ? *probed : windows;
            break;
        }
        case EXT4_SUPER_MAGIC: {
            int flags = 0;
            // On ext4 case folding is a flag of the single folder, so two folders of one device
            // can differ. A flag that cannot be read counts as not set.
            naming.CaseBlind = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_CASEFOLD_FL) != 0;
            break;
        }
        default:
            break;
        }
    }
    close(fd);
    return naming;
}

} // namespace

FolderNaming NamingOf(std::string_view folderText) {
    std::string folder(folderText);
    // "/a//" and "/a" share one entry, while "/" stays as it is.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    struct stat st {};
    // A folder that cannot be reached is remembered under device 0, so once it appears on a device
    // with another number it is asked again.
    if (stat(folder.empty() ? "." : folder.c_str(), &st) != 0) st.st_dev = 0;
    // Held until the answer is stored, so two threads never probe the same folder at once.
    std::lock_guard lock(g_mutex);
    if (auto known = g_known.find(folder); known != g_known.end() && known->second.Device == st.st_dev)
        return known->second.Naming;
    std::optional<FolderNaming> hooked = g_hook ? g_hook(folder) : std::nullopt;
    const FolderNaming naming = hooked ? *hooked : Learn(folder);
    g_known.insert_or_assign(folder, Known{st.st_dev, naming});
    return naming;
}

// Gives a key under which names differing only in case are equal: "a.Txt" and "A.txt" both become
// "A.TXT". A name of ASCII alone is done after the first pass; any byte from 0x80 up discards that
// result and the name is decoded character by character.
std::string FoldedName(std::string_view name) {
    std::string folded(name);
    bool ascii = true;
    for (char& c : folded) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    }
    if (ascii) return folded;
    folded.clear();
    for (size_t pos = 0; pos < name.size();) {
        size_t length = 1;
        const char32_t c = utf8::Decode(name, pos, &length);
        if (c < 0x80) {
            folded += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : static_cast<char>(c);
        } else if (const CasePair* upper = UpperCaseOf(c)) {
            utf8::Append(folded, upper->Upper);
        } else {
            // Invalid bytes too are kept as they are.
            folded.append(name, pos, length);
        }
        // Counts the bytes read from name, not those written, since an upper-case form can have
        // another length.
        pos += length;
    }
    return folded;
}

// With WindowsNames "a:b", "name." and "name " do not fit; with AsciiOnly neither does any byte
// from 0x7F up. An empty name passes, and its check comes before back(), which needs a character.
bool NameFitsFolder(std::string_view name, const FolderNaming& naming) {
    if (naming.AsciiOnly)
        for (char c : name)
            if (static_cast<unsigned char>(c) >= 0x7F) return false;
    if (!naming.WindowsNames) return true;
    for (char c : name)
        if (static_cast<unsigned char>(c) < 32 ||
            std::string_view("\\:*?\"<>|").find(c) != std::string_view::npos)
            return false;
    return name.empty() || (name.back() != '.' && name.back() != ' ');
}

void SetFolderNamingForTesting(FolderNamingHook hook) {
    std::lock_guard lock(g_mutex);
    g_hook = std::move(hook);
    // Answers learnt under the former hook would otherwise still be given.
    g_known.clear();
}

// ExchangeWorksIn relies on this to decide whether names may be exchanged on a device. FUSE and
// network file systems fall to the default, and a failed fstatfs also counts as no.
bool OnNativeFileSystem(int folder) {
    struct statfs fs {};
    if (fstatfs(folder, &fs) != 0) return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case EXT4_SUPER_MAGIC: // also ext2 and ext3
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case TMPFS_MAGIC:
    case F2FS_SUPER_MAGIC:
        return true;
    default:
        return false;
    }
}

} // namespace norvanta
