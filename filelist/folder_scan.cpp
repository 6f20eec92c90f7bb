#include "filelist/folder_scan.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace norvanta {
namespace {

std::string WithSlash(std::string_view folder) {
    std::string base(folder);
    if (base.empty() || base.back() != '/') base += '/';
    return base;
}

bool IsDotOrDotDot(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// Whether a directory entry is a real folder (not a link to one).
bool EntryIsFolder(int dirFd, const dirent* entry) {
    if (entry->d_type == DT_DIR) return true;
    if (entry->d_type != DT_UNKNOWN) return false;
    struct stat st;
    if (fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    return S_ISDIR(st.st_mode);
}

// Linux returns folder entries in no meaningful order (hash order on ext4), which would number
// the files of a folder at random. Entries are therefore put in name order, ASCII letter case
// aside as the usual desktop file systems list them, and byte order between names that differ
// only in case, so the order is the same on every run.
//
// A folder may hold a million entries, so each name's folded form is made once, not once per
// comparison; a name without capitals is its own folded form and keeps no copy.
std::string FoldedName(std::string_view name) {
    std::string folded;
    for (size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (static_cast<unsigned>(c - 'A') < 26u) {
            if (folded.empty()) folded.assign(name);
            folded[i] = static_cast<char>(c + ('a' - 'A'));
        }
    }
    return folded;
}

struct SortedName {
    std::string Name;
    std::string Folded; // empty when equal to Name
    bool Folder = false;

    std::string_view Key() const {
        return Folded.empty() ? std::string_view(Name) : std::string_view(Folded);
    }
};

// The order of the names, found through small keys that point into them: moving the names
// themselves costs more than comparing them. Names of one folder often share a long start ("IMG_2024…"): past
// what all share, eight bytes of each name make a number that orders most pairs without a look at the names.
std::vector<size_t> NameOrder(const std::vector<SortedName>& items) {
    if (items.size() < 2) return std::vector<size_t>(items.size(), 0);
    struct Key {
        uint64_t Lead; // the eight folded bytes after the shared start, first byte highest
        uint32_t Index;
    };
    size_t shared = items[0].Key().size();
    for (const SortedName& item : items) {
        const std::string_view folded = item.Key();
        const std::string_view first = items[0].Key();
        size_t same = 0;
        const size_t most = std::min({shared, folded.size(), first.size()});
        while (same < most && folded[same] == first[same])
            ++same;
        shared = same;
    }
    std::vector<Key> keys;
    keys.reserve(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        const std::string_view folded = items[i].Key();
        uint64_t lead = 0;
        for (size_t k = 0; k < 8; ++k) {
            const size_t at = shared + k;
            lead = (lead << 8) | (at < folded.size() ? static_cast<unsigned char>(folded[at]) : 0u);
        }
        keys.push_back(Key{lead, static_cast<uint32_t>(i)});
    }
    // By the numbers first, a byte at a time from the lowest (bytes that all share are skipped),
    // then each run of equal numbers by whole names.
    std::vector<Key> spare(keys.size());
    for (int shift = 0; shift < 64; shift += 8) {
        std::array<size_t, 257> counts{};
        for (const Key& key : keys)
            ++counts[((key.Lead >> shift) & 0xFF) + 1];
        if (std::find(counts.begin() + 1, counts.end(), keys.size()) != counts.end()) continue;
        for (size_t b = 1; b < counts.size(); ++b)
            counts[b] += counts[b - 1];
        for (const Key& key : keys)
            spare[counts[(key.Lead >> shift) & 0xFF]++] = key;
        keys.swap(spare);
    }
    const auto byName = [&items](const Key& a, const Key& b) {
        const SortedName& x = items[a.Index];
        const SortedName& y = items[b.Index];
        const int order = x.Key().compare(y.Key());
        return order != 0 ? order < 0 : x.Name < y.Name;
    };
    for (size_t begin = 0; begin < keys.size();) {
        size_t end = begin + 1;
        while (end < keys.size() && keys[end].Lead == keys[begin].Lead)
            ++end;
        if (end - begin > 1) std::sort(keys.begin() + begin, keys.begin() + end, byName);
        begin = end;
    }
    std::vector<size_t> order;
    order.reserve(items.size());
    for (const Key& key : keys)
        order.push_back(key.Index);
    return order;
}

// `base` ends with "/". Opening with O_NOFOLLOW keeps a folder swapped for a link during the scan
// from being entered. A folder's entries are read and the folder closed before its subfolders are
// scanned, so a deep tree never holds more than one folder open.
void ScanFiles(std::string& base, int openFlags, bool recurse, std::vector<std::string>& out) {
    int fd = open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | openFlags);
    if (fd < 0) return;
    DIR* dir = fdopendir(fd);
    if (dir == nullptr) {
        close(fd);
        return;
    }
    std::vector<SortedName> items;
    // A folder's size grows with its entries on most file systems: room for them up front.
    if (struct stat st{}; fstat(fd, &st) == 0 && st.st_size > 0)
        items.reserve(static_cast<size_t>(std::min<off_t>(st.st_size / 32, off_t{1} << 22)));
    while (const dirent* entry = readdir(dir)) {
        if (IsDotOrDotDot(entry->d_name)) continue;
        bool folder = EntryIsFolder(dirfd(dir), entry);
        if (folder && !recurse) continue;
        items.push_back({entry->d_name, FoldedName(entry->d_name), folder});
    }
    closedir(dir);
    if (out.empty()) out.reserve(items.size());
    for (const size_t index : NameOrder(items)) {
        const SortedName& item = items[index];
        size_t keep = base.size();
        base += item.Name;
        if (item.Folder) {
            base += '/';
            ScanFiles(base, O_NOFOLLOW, true, out);
        } else {
            out.push_back(base);
        }
        base.resize(keep);
    }
}

} // namespace

PathKind ClassifyPath(const std::string& path) {
    if (path.empty()) return PathKind::None;
    struct stat st;
    if (stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? PathKind::Folder : PathKind::File;
    if (lstat(path.c_str(), &st) == 0) return PathKind::File;
    return PathKind::None;
}

struct PathKindCache::Folder {
    static constexpr int kListAfter = 4;
    int Asked = 0;
    bool Listed = false;
    // Name -> kind, or File for a link (resolved on demand below).
    std::unordered_map<std::string, unsigned char> Entries;
};

PathKindCache::PathKindCache() = default;
PathKindCache::~PathKindCache() = default;

PathKind PathKindCache::Classify(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ClassifyPath(path);
    std::string name = path.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") return ClassifyPath(path);
    std::unique_ptr<Folder>& folder = m_folders[path.substr(0, slash + 1)];
    if (!folder) folder = std::make_unique<Folder>();
    if (!folder->Listed) {
        if (++folder->Asked <= Folder::kListAfter) return ClassifyPath(path);
        DIR* dir = opendir(path.substr(0, slash + 1).c_str());
        if (dir == nullptr) {
            // Not listable (no read permission): keep asking path by path.
            return ClassifyPath(path);
        }
        while (const dirent* entry = readdir(dir))
            folder->Entries.emplace(entry->d_name, entry->d_type);
        closedir(dir);
        folder->Listed = true;
    }
    auto found = folder->Entries.find(name);
    if (found == folder->Entries.end()) return PathKind::None;
    switch (found->second) {
    case DT_DIR:
        return PathKind::Folder;
    case DT_LNK:
    case DT_UNKNOWN:
        return ClassifyPath(path);
    default:
        return PathKind::File;
    }
}

void GetFileList(std::string_view folder, bool includeSubDir, std::vector<std::string>& out) {
    std::string base = WithSlash(folder);
    // The folder named by the caller may itself be a link; links below it are not followed.
    ScanFiles(base, 0, includeSubDir, out);
}

std::vector<std::string> GetFileList(std::string_view folder, bool includeSubDir) {
    std::vector<std::string> out;
    GetFileList(folder, includeSubDir, out);
    return out;
}

std::vector<std::string> GetDirList(std::string_view folder) {
    std::vector<std::string> out;
    std::string base = WithSlash(folder);
    DIR* dir = opendir(base.c_str());
    if (dir == nullptr) return out;
    std::vector<SortedName> names;
    while (const dirent* entry = readdir(dir)) {
        if (IsDotOrDotDot(entry->d_name)) continue;
        if (EntryIsFolder(dirfd(dir), entry))
            names.push_back({entry->d_name, FoldedName(entry->d_name), true});
    }
    closedir(dir);
    for (const size_t index : NameOrder(names))
        out.push_back(base + names[index].Name);
    return out;
}

} // namespace norvanta
