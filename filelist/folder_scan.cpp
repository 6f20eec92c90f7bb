// SPDX-License-Identifier: GPL-3.0-or-later
#include "filelist/folder_scan.h"

#include "base/hash_slots.h"
#include "base/large_table.h"
#include "base/name_hash.h"
#include "platform/folder_entries.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace norvanta {
namespace {

std::string WithSlash(std::string_view folder) {
    std::string base(folder);
    if (base.empty() || base.back() != '/') base += '/';
    return base;
}

// Linux returns folder entries in no meaningful order (hash order on ext4), which would number
// the files of a folder at random. Entries are therefore put in name order, ASCII letter case
// aside as the usual desktop file systems list them, and byte order between names that differ
// only in case, so the order is the same on every run. Letters are folded as they are compared:
// a folder may hold a million names, and no folded copy of any is made.
inline unsigned char Folded(char c) {
    const auto u = static_cast<unsigned char>(c);
    return static_cast<unsigned>(u - 'A') < 26u ? static_cast<unsigned char>(u + ('a' - 'A')) : u;
}

// Names compared letter case aside, from byte `from` on (the bytes before it are equal).
int FoldedCompare(std::string_view a, std::string_view b, size_t from) {
    const size_t most = std::min(a.size(), b.size());
    for (size_t i = from; i < most; ++i) {
        const unsigned char x = Folded(a[i]);
        const unsigned char y = Folded(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// The names a scan lists of one folder's entries: all of them, or, when some are left out, those
// picked by entry number. Walked in name order, which is random order.
class ListedNames {
public:
    using Picked = std::vector<uint32_t, LargeTableAllocator<uint32_t>>;
    // Every entry.
    explicit ListedNames(const FolderEntries& entries) : m_entries(entries), m_all(true) {}
    ListedNames(const FolderEntries& entries, Picked picked)
        : m_entries(entries), m_picked(std::move(picked)), m_all(false) {}
    size_t size() const { return m_all ? m_entries.Entries.size() : m_picked.size(); }
    size_t EntryNumber(size_t i) const { return m_all ? i : m_picked[i]; }
    const FolderEntries::Entry& EntryAt(size_t i) const { return m_entries.Entries[EntryNumber(i)]; }
    std::string_view operator[](size_t i) const { return m_entries.NameOf(EntryAt(i)); }

private:
    const FolderEntries& m_entries;
    Picked m_picked;
    bool m_all;
};

// The order of the names, found through small keys that point into them: moving the names
// themselves costs more than comparing them. Names of one folder often share a long start
// ("IMG_2024…"): past what all share, eight bytes of each name make a number that orders most
// pairs without a look at the names. Where many names agree on those eight bytes too (a folder
// whose first listed name is unlike the rest), the run is ordered the same way by the next ones.
struct NameKey {
    uint64_t Lead; // the eight folded bytes after the shared start, first byte highest
    uint32_t Index;
};
using NameKeys = std::vector<NameKey, LargeTableAllocator<NameKey>>;

// Below this many names a run is ordered by comparing them.
constexpr size_t kRadixRun = 64;

// Orders keys[begin, end), whose names agree (letter case aside) on their first `from` bytes;
// `spare` has room for as many keys.
void OrderRun(NameKey* keys, size_t count, NameKey* spare, const ListedNames& names, size_t from) {
    const auto byName = [&names](size_t at) {
        return [&names, at](const NameKey& a, const NameKey& b) {
            const std::string_view x = names[a.Index];
            const std::string_view y = names[b.Index];
            const int order = FoldedCompare(x, y, at);
            return order != 0 ? order < 0 : x < y;
        };
    };
    if (count < kRadixRun) {
        std::sort(keys, keys + count, byName(from));
        return;
    }
    const std::string_view first = names[keys[0].Index];
    size_t shared = first.size();
    size_t longest = 0;
    for (size_t i = 1; i < count; ++i) {
        const std::string_view name = names[keys[i].Index];
        longest = std::max(longest, name.size());
        size_t same = from;
        const size_t most = std::min(shared, name.size());
        while (same < most && Folded(name[same]) == Folded(first[same]))
            ++same;
        shared = same;
    }
    longest = std::max(longest, first.size());
    // How often each value of each byte occurs does not change as the keys are reordered: all
    // eight are counted as the keys are made.
    std::array<std::array<size_t, 256>, 8> counts{};
    for (size_t i = 0; i < count; ++i) {
        const std::string_view name = names[keys[i].Index];
        uint64_t lead = 0;
        for (size_t k = 0; k < 8; ++k) {
            const size_t at = shared + k;
            lead = (lead << 8) | (at < name.size() ? Folded(name[at]) : 0u);
        }
        keys[i].Lead = lead;
        for (size_t byte = 0; byte < 8; ++byte)
            ++counts[byte][(lead >> (8 * byte)) & 0xFF];
    }
    // By the numbers first, a byte at a time from the lowest (bytes that all share are skipped),
    // then each run of equal numbers by the bytes after them.
    NameKey* in = keys;
    NameKey* out = spare;
    for (size_t byte = 0; byte < 8; ++byte) {
        std::array<size_t, 256>& countOf = counts[byte];
        if (std::find(countOf.begin(), countOf.end(), count) != countOf.end()) continue;
        // Each value's first place.
        size_t place = 0;
        for (size_t& c : countOf)
            place += std::exchange(c, place);
        const int shift = static_cast<int>(8 * byte);
        for (size_t i = 0; i < count; ++i)
            out[countOf[(in[i].Lead >> shift) & 0xFF]++] = in[i];
        std::swap(in, out);
    }
    if (in != keys) std::copy(in, in + count, keys);
    const size_t next = shared + 8;
    for (size_t begin = 0; begin < count;) {
        size_t end = begin + 1;
        while (end < count && keys[end].Lead == keys[begin].Lead)
            ++end;
        if (end - begin > 1) {
            // Names that end within the eight bytes are equal but for letter case.
            if (next >= longest)
                std::sort(keys + begin, keys + end, byName(next));
            else
                OrderRun(keys + begin, end - begin, spare + begin, names, next);
        }
        begin = end;
    }
}

std::vector<uint32_t> NameOrder(const ListedNames& names) {
    if (names.size() < 2) return std::vector<uint32_t>(names.size(), 0);
    NameKeys keys(names.size());
    for (size_t i = 0; i < names.size(); ++i)
        keys[i].Index = static_cast<uint32_t>(i);
    NameKeys spare(names.size() >= kRadixRun ? names.size() : 0);
    OrderRun(keys.data(), keys.size(), spare.data(), names, 0);
    decltype(spare)().swap(spare);
    std::vector<uint32_t> order;
    order.reserve(names.size());
    for (const NameKey& key : keys)
        order.push_back(key.Index);
    return order;
}

// Whether an entry is a real folder (not a link to one).
bool EntryIsFolder(int dirFd, const FolderEntries& entries, const FolderEntries::Entry& entry) {
    if (entry.Type == DT_DIR) return true;
    if (entry.Type != DT_UNKNOWN) return false;
    struct stat st;
    if (fstatat(dirFd, std::string(entries.NameOf(entry)).c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    return S_ISDIR(st.st_mode);
}

// What a scan does with one entry of a folder.
enum class EntryUse : unsigned char { List, GoInto, LeaveOut };

bool LeftOutByName(std::string_view name, bool folder, const TreeLimits& limits) {
    if (limits.SkipHidden && !name.empty() && name[0] == '.') return true;
    if (!folder) return false;
    if (limits.SkipVersionControl && IsVersionControlFolder(name)) return true;
    if (limits.ExcludeFolders.empty()) return false;
    const std::string text(name);
    for (const std::string& pattern : limits.ExcludeFolders)
        if (fnmatch(pattern.c_str(), text.c_str(), FNM_PERIOD) == 0) return true;
    return false;
}

// Whether the folder at `depth` (the given folder is 1) has its subfolders gone into.
bool GoesDeeper(bool recurse, const TreeLimits& limits, int depth) {
    return recurse && (limits.MaxDepth <= 0 || depth < limits.MaxDepth);
}

// `base` ends with "/". Opening with O_NOFOLLOW keeps a folder swapped for a link during the scan
// from being entered. A folder's entries are read and the folder closed before its subfolders are
// scanned, so a deep tree never holds more than one folder open. With `keep`, each folder's
// listing is kept there whole (folders and all) for a later step to use.
void ScanFiles(std::string& base, int openFlags, bool recurse, ScannedFileSink& sink, FolderListings* keep,
               const TreeLimits& limits, int depth) {
    const int fd = open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | openFlags);
    if (fd < 0) return;
    FolderEntries entries = ReadFolderEntries(fd);
    const size_t count = entries.Entries.size();
    const bool deeper = GoesDeeper(recurse, limits, depth);
    // By entry number; a folder is left out unless the scan goes into it.
    std::vector<EntryUse> use(count, EntryUse::List);
    size_t leftOut = 0;
    for (size_t e = 0; e < count; ++e) {
        const FolderEntries::Entry& entry = entries.Entries[e];
        const bool folder = EntryIsFolder(fd, entries, entry);
        if (folder) use[e] = deeper ? EntryUse::GoInto : EntryUse::LeaveOut;
        if (use[e] != EntryUse::LeaveOut && LeftOutByName(entries.NameOf(entry), folder, limits))
            use[e] = EntryUse::LeaveOut;
        if (use[e] == EntryUse::LeaveOut) ++leftOut;
    }
    close(fd);
    const ListedNames names = [&] {
        if (leftOut == 0) return ListedNames(entries);
        ListedNames::Picked picked;
        picked.reserve(count - leftOut);
        for (size_t e = 0; e < count; ++e)
            if (use[e] != EntryUse::LeaveOut) picked.push_back(static_cast<uint32_t>(e));
        return ListedNames(entries, std::move(picked));
    }();
    sink.Expect(names.size(), names.size() * base.size() + entries.Names.size());
    const std::vector<uint32_t> order = NameOrder(names);
    // A listing kept for a later step has its entries and names in the order the scan lists them
    // (those it leaves out last): the rows of that step come in this order, and so look their
    // entries up one after the other instead of at random.
    const bool keeping = keep && entries.Complete;
    FolderEntries listed;
    if (keeping) {
        listed.Dev = entries.Dev;
        listed.Complete = true;
        listed.Entries.reserve(entries.Entries.capacity());
        listed.Names.reserve(entries.Names.capacity());
    }
    // In name order the entries and their names are random reads of the listing: each is asked
    // for ahead.
    constexpr size_t kAhead = 16;
    for (size_t k = 0; k < order.size(); ++k) {
        if (k + 2 * kAhead < order.size()) __builtin_prefetch(&names.EntryAt(order[k + 2 * kAhead]));
        if (k + kAhead < order.size()) __builtin_prefetch(names[order[k + kAhead]].data());
        const uint32_t index = order[k];
        if (keeping) listed.Add(names[index], names.EntryAt(index).Type, names.EntryAt(index).Ino);
        const size_t keepLength = base.size();
        base += names[index];
        if (use[names.EntryNumber(index)] == EntryUse::GoInto) {
            base += '/';
            ScanFiles(base, O_NOFOLLOW, true, sink, keep, limits, depth + 1);
        } else {
            sink.Add(base);
        }
        base.resize(keepLength);
    }
    if (!keeping) return;
    for (size_t e = 0; e < count && leftOut > 0; ++e) {
        const FolderEntries::Entry& entry = entries.Entries[e];
        if (use[e] == EntryUse::LeaveOut) listed.Add(entries.NameOf(entry), entry.Type, entry.Ino);
    }
    keep->insert_or_assign(base, std::move(listed));
}

// The subfolders of the folder at `base` (ending with "/") that the limits let through, in name
// order, as full paths without a final "/".
std::vector<std::string> SubfoldersOf(const std::string& base, int openFlags, const TreeLimits& limits) {
    std::vector<std::string> out;
    const int fd = open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | openFlags);
    if (fd < 0) return out;
    const FolderEntries entries = ReadFolderEntries(fd);
    ListedNames::Picked folders;
    for (size_t e = 0; e < entries.Entries.size(); ++e) {
        const FolderEntries::Entry& entry = entries.Entries[e];
        if (EntryIsFolder(fd, entries, entry) && !LeftOutByName(entries.NameOf(entry), true, limits))
            folders.push_back(static_cast<uint32_t>(e));
    }
    close(fd);
    const ListedNames names(entries, std::move(folders));
    for (const uint32_t index : NameOrder(names))
        out.push_back(base + std::string(names[index]));
    return out;
}

void CollectDirTree(const std::string& base, int openFlags, const TreeLimits& limits, int depth,
                    std::vector<std::string>& out) {
    for (std::string& folder : SubfoldersOf(base, openFlags, limits)) {
        if (limits.MaxDepth <= 0 || depth < limits.MaxDepth)
            CollectDirTree(folder + "/", O_NOFOLLOW, limits, depth + 1, out);
        out.push_back(std::move(folder));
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

FolderEntries ListingInOrder(const FolderEntries& read, const std::vector<std::string_view>& names) {
    const size_t count = read.Entries.size();
    FolderEntries out;
    out.Dev = read.Dev;
    out.Complete = read.Complete;
    out.Entries.reserve(count);
    out.Names.reserve(read.Names.size());
    // The slots of a big folder are random reads of memory: each is asked for well ahead.
    constexpr size_t kAhead = 16;
    HashSlots index;
    index.Reserve(count);
    std::vector<uint64_t> hashes(count);
    for (size_t i = 0; i < count; ++i)
        hashes[i] = HashName(read.NameOf(read.Entries[i]));
    for (size_t i = 0; i < count; ++i) {
        if (i + kAhead < count) index.Prefetch(hashes[i + kAhead]);
        index.Insert(hashes[i], static_cast<uint32_t>(i));
    }
    hashes.resize(names.size());
    for (size_t k = 0; k < names.size(); ++k)
        hashes[k] = HashName(names[k]);
    std::vector<bool> taken(count);
    for (size_t k = 0; k < names.size(); ++k) {
        if (k + kAhead < names.size()) index.Prefetch(hashes[k + kAhead]);
        const uint32_t id =
            index.Find(hashes[k], [&](uint32_t i) { return read.NameOf(read.Entries[i]) == names[k]; });
        if (id == HashSlots::kNone || taken[id]) continue;
        taken[id] = true;
        out.Add(names[k], read.Entries[id].Type, read.Entries[id].Ino);
    }
    for (size_t i = 0; i < count; ++i)
        if (!taken[i]) out.Add(read.NameOf(read.Entries[i]), read.Entries[i].Type, read.Entries[i].Ino);
    return out;
}

bool IsVersionControlFolder(std::string_view name) {
    return name == ".git" || name == ".hg" || name == ".svn" || name == "_darcs" || name == ".bzr";
}

void ScanFileList(std::string_view folder, bool includeSubDir, ScannedFileSink& sink, FolderListings* keep,
                  const TreeLimits& limits) {
    std::string base = WithSlash(folder);
    // The folder named by the caller may itself be a link; links below it are not followed.
    ScanFiles(base, 0, includeSubDir, sink, keep, limits, 1);
}

void GetFileList(std::string_view folder, bool includeSubDir, std::vector<std::string>& out,
                 FolderListings* keep, const TreeLimits& limits) {
    struct Collect : ScannedFileSink {
        explicit Collect(std::vector<std::string>& paths) : Paths(paths) {}
        void Expect(size_t more, size_t /*bytes*/) override {
            if (Paths.capacity() < Paths.size() + more)
                Paths.reserve(std::max(Paths.size() + more, Paths.capacity() * 2));
        }
        void Add(std::string_view path) override { Paths.emplace_back(path); }
        std::vector<std::string>& Paths;
    } collect(out);
    ScanFileList(folder, includeSubDir, collect, keep, limits);
}

std::vector<std::string> GetFileList(std::string_view folder, bool includeSubDir, const TreeLimits& limits) {
    std::vector<std::string> out;
    GetFileList(folder, includeSubDir, out, nullptr, limits);
    return out;
}

std::vector<std::string> GetDirList(std::string_view folder, const TreeLimits& limits) {
    return SubfoldersOf(WithSlash(folder), 0, limits);
}

std::vector<std::string> GetDirTree(std::string_view folder, const TreeLimits& limits) {
    std::vector<std::string> out;
    CollectDirTree(WithSlash(folder), 0, limits, 1, out);
    return out;
}

} // namespace norvanta
