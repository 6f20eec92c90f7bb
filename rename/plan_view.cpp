#include "rename/plan_view.h"

#include "base/name_hash.h"
#include "rename/move_batch.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>
#include <vector>

namespace norvanta {

namespace {

std::string SwapLetterCase(std::string_view name) {
    std::string swapped(name);
    for (char& c : swapped) {
        auto u = static_cast<unsigned char>(c);
        if (std::islower(u))
            c = static_cast<char>(std::toupper(u));
        else if (std::isupper(u))
            c = static_cast<char>(std::tolower(u));
    }
    return swapped;
}

// File systems whose listings give each entry the inode number lstat gives it, on the folder's
// device (an overlay, for one, need not).
bool ListsTrueInodes(int folder) {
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

} // namespace

bool FolderAccessWritable(const std::string& folder) {
    return access(folder.c_str(), W_OK | X_OK) == 0;
}

struct PlanView::Listing {
    struct Entry {
        uint32_t Offset;
        uint32_t Length;
        uint64_t Dev;
        uint64_t Ino;
        bool IsDir;
        bool Vacated;
        bool Exact; // Dev and Ino are lstat's
    };
    bool Usable = false;      // read whole, and names are found only as spelled
    bool IgnoresCase = false; // finds a name in any letter case
    uint64_t Dev = 0;
    std::string Names;
    std::vector<Entry, LargeTableAllocator<Entry>> Entries;
    HashSlots Index;
    size_t IndexRoom = 0;

    std::string_view NameOf(const Entry& entry) const {
        return std::string_view(Names).substr(entry.Offset, entry.Length);
    }
    Entry* Find(std::string_view name) { return Find(name, HashName(name)); }
    Entry* Find(std::string_view name, uint64_t hash) {
        uint32_t id = Index.Find(hash, [&](uint32_t i) { return NameOf(Entries[i]) == name; });
        return id == HashSlots::kNone ? nullptr : &Entries[id];
    }
    void BuildIndex(size_t room) {
        IndexRoom = room;
        Index.Reserve(room);
        // The slots of a big folder are random reads of memory: each is asked for well ahead.
        constexpr size_t kAhead = 16;
        const auto count = static_cast<uint32_t>(Entries.size());
        std::vector<uint64_t> hashes(std::min<size_t>(count, kAhead));
        for (uint32_t i = 0; i < hashes.size(); ++i) {
            hashes[i] = HashName(NameOf(Entries[i]));
            Index.Prefetch(hashes[i]);
        }
        for (uint32_t i = 0; i < count; ++i) {
            const uint64_t hash = hashes[i % kAhead];
            if (i + kAhead < count) {
                hashes[i % kAhead] = HashName(NameOf(Entries[i + kAhead]));
                Index.Prefetch(hashes[i % kAhead]);
            }
            Index.Insert(hash, i);
        }
    }
    // An entry that a rename of the dry run brought here.
    void Add(std::string_view name, const PathStat& stat, bool exact) {
        Add(name, stat, exact, HashName(name));
    }
    void Add(std::string_view name, const PathStat& stat, bool exact, uint64_t hash) {
        if (Entries.size() >= IndexRoom) BuildIndex(IndexRoom * 2 + 16);
        const auto id = static_cast<uint32_t>(Entries.size());
        Entries.push_back(Entry{static_cast<uint32_t>(Names.size()), static_cast<uint32_t>(name.size()),
                                stat.Dev, stat.Ino, stat.IsDir, false, exact});
        Names += name;
        Index.Insert(hash, id);
    }
};

PlanView::PlanView(FolderWritableCheck writable, bool exactSources)
    : m_writable(std::move(writable)), m_exactSources(exactSources) {
    if (!m_writable) m_writable = FolderAccessWritable;
}

PlanView::~PlanView() {
    if (!m_reader.joinable()) return;
    m_stopReading = true;
    m_reader.join();
}

std::unique_ptr<PlanView::Listing> PlanView::ReadListing(const std::string& folder,
                                                         FolderHandles& folders) const {
    auto listing = std::make_unique<Listing>();
    const std::string path = folder.empty() ? std::string(".") : folder;
    const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat folderStat {};
    if (fd >= 0 && fstat(fd, &folderStat) == 0) {
        listing->Usable = true;
        listing->Dev = static_cast<uint64_t>(folderStat.st_dev);
        // A folder's size grows with its entries on most file systems: room for them, and for
        // those the dry run brings in, without growing while reading (pages are taken only as
        // they are filled).
        const auto hint = static_cast<size_t>(std::clamp<off_t>(folderStat.st_size, 0, off_t{1} << 30));
        listing->Entries.reserve(hint / 8 + 16);
        listing->Names.reserve(hint + 256);
        // Where the listing's inode numbers are lstat's, a file that moves needs no lstat of
        // its own: one file of the folder is compared to make sure.
        bool trueInodes = m_exactSources && ListsTrueInodes(fd);
        bool compared = false;
        // Read in big blocks: a folder of a million entries is a few hundred calls.
        std::vector<char> block(size_t{128} << 10);
        for (;;) {
            const ssize_t got = getdents64(fd, block.data(), block.size());
            if (got <= 0) {
                if (got < 0) listing->Usable = false;
                break;
            }
            if (m_stopReading.load(std::memory_order_relaxed)) {
                listing->Usable = false;
                break;
            }
            for (ssize_t at = 0; at < got;) {
                const auto* entry = reinterpret_cast<const dirent64*>(block.data() + at);
                at += entry->d_reclen;
                std::string_view name = entry->d_name;
                if (name == "." || name == "..") continue;
                bool isDir = entry->d_type == DT_DIR;
                uint64_t dev = listing->Dev;
                uint64_t ino = entry->d_ino;
                bool exact = false;
                if (entry->d_type == DT_UNKNOWN || (trueInodes && !compared && entry->d_type != DT_DIR)) {
                    struct stat st {};
                    if (fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
                        isDir = S_ISDIR(st.st_mode);
                        const bool same = dev == static_cast<uint64_t>(st.st_dev) &&
                                          ino == static_cast<uint64_t>(st.st_ino);
                        if (!compared && !isDir) {
                            compared = true;
                            trueInodes = trueInodes && same;
                        }
                        dev = static_cast<uint64_t>(st.st_dev);
                        ino = static_cast<uint64_t>(st.st_ino);
                        exact = true;
                    }
                }
                // A folder may be a mount point or a sub-volume, on a device of its own.
                exact = exact || (trueInodes && entry->d_type != DT_DIR && entry->d_type != DT_UNKNOWN);
                listing->Entries.push_back(Listing::Entry{static_cast<uint32_t>(listing->Names.size()),
                                                          static_cast<uint32_t>(name.size()), dev, ino, isDir,
                                                          false, exact});
                listing->Names += name;
            }
        }
    }
    if (fd >= 0) close(fd);
    if (listing->Usable) {
        // Room for the names the dry run brings in, mostly one per entry.
        listing->Entries.reserve(listing->Entries.size() * 2 + 16);
        listing->Names.reserve(listing->Names.size() * 2 + 256);
        listing->BuildIndex(listing->Entries.size() * 2 + 16);
        // A folder that finds a name in other letter case (vfat, casefold) cannot be
        // looked up by spelling.
        for (const Listing::Entry& entry : listing->Entries) {
            std::string_view name = listing->NameOf(entry);
            std::string swapped = SwapLetterCase(name);
            if (swapped == name) continue;
            if (listing->Find(swapped)) break;
            PathStat other = StatPath(folder + swapped, folders);
            if (other.Exists && other.Dev == listing->Dev && other.Ino == entry.Ino) {
                listing->Usable = false;
                listing->IgnoresCase = true;
            }
            break;
        }
    }
    return listing;
}

void PlanView::ReadAhead(std::vector<std::string> folders) {
    if (m_reader.joinable() || folders.empty()) return;
    m_reader = std::thread([this, folders = std::move(folders)] {
        FolderHandles handles;
        try {
            for (const std::string& folder : folders) {
                if (m_stopReading.load(std::memory_order_relaxed)) break;
                std::unique_ptr<Listing> listing = ReadListing(folder, handles);
                // A read cut short is read again when asked for.
                if (!listing->Usable && !listing->IgnoresCase && m_stopReading.load()) break;
                m_readAhead.emplace_back(folder, std::move(listing));
            }
        } catch (...) {
            // Out of memory: whatever was not read is read when asked for.
        }
    });
}

void PlanView::JoinReadAhead() {
    m_reader.join();
    for (auto& [folder, listing] : m_readAhead)
        m_listings.try_emplace(std::move(folder), std::move(listing));
    m_readAhead.clear();
}

PlanView::Listing* PlanView::ListingOf(std::string_view folder) {
    if (m_lastListing && folder == m_lastFolder) return m_lastListing;
    if (m_reader.joinable()) JoinReadAhead();
    auto [it, inserted] = m_listings.try_emplace(std::string(folder));
    if (inserted) it->second = ReadListing(it->first, m_folders);
    m_lastFolder = it->first;
    m_lastListing = it->second.get();
    return m_lastListing;
}

bool PlanView::InVacatedFolder(std::string_view path) const {
    for (size_t slash = path.rfind('/'); slash != std::string_view::npos && slash > 0;
         slash = path.rfind('/', slash - 1))
        if (m_vacatedFolders.contains(std::string(path.substr(0, slash)))) return true;
    return false;
}

PathStat PlanView::Stat(const std::string& path) {
    if (!m_vacatedFolders.empty() && InVacatedFolder(path)) return {};
    std::string_view folder = MoveBatch::Folder(path);
    Listing* listing = ListingOf(folder);
    if (!listing->Usable) {
        const std::string key = Key(path, *listing);
        if (auto moved = m_occupied.find(key); moved != m_occupied.end()) return moved->second;
        if (m_vacated.contains(key)) return {};
        return ExactStat(path);
    }
    const Listing::Entry* entry = listing->Find(std::string_view(path).substr(folder.size()));
    if (!entry || entry->Vacated) return {};
    return PathStat{true, entry->IsDir, entry->Dev, entry->Ino, 0};
}

bool PlanView::FolderWritable(std::string_view folder) {
    if (m_lastWritableFolder.data() && folder == m_lastWritableFolder) return m_lastWritable;
    auto [it, inserted] = m_writableFolders.try_emplace(std::string(folder), false);
    if (inserted) it->second = m_writable(folder.empty() ? std::string(".") : it->first);
    m_lastWritableFolder = it->first;
    m_lastWritable = it->second;
    return it->second;
}

int PlanView::Rename(const std::string& from, const std::string& to, PathStat* moved,
                     const NameHashes* hashes) {
    // A folder moved away takes everything under it along: nothing is found there any more.
    if (!m_vacatedFolders.empty() && (InVacatedFolder(from) || InVacatedFolder(to))) return ENOENT;
    const std::string_view folder = MoveBatch::Folder(from);
    Listing* listing = ListingOf(folder);
    if (!listing->Usable || MoveBatch::Folder(to) != folder) return RenameByName(from, to, moved);
    // The common case: one folder, read whole; one look-up of each name.
    const std::string_view sourceName = std::string_view(from).substr(folder.size());
    const std::string_view targetName = std::string_view(to).substr(folder.size());
    const NameHashes hash = hashes ? *hashes : NameHashes{HashName(sourceName), HashName(targetName)};
    Listing::Entry* source = listing->Find(sourceName, hash.From);
    if (!source || source->Vacated) return ENOENT;
    Listing::Entry* target = listing->Find(targetName, hash.To);
    if (target && !target->Vacated) return EEXIST;
    if (!FolderWritable(folder)) return MoveBatch::kFolderNotWritable;
    PathStat stat{true, source->IsDir, source->Dev, source->Ino, 0};
    bool exact = source->Exact;
    if (m_exactSources && !exact) {
        stat = ExactStat(from);
        if (!stat.Exists) return ENOENT; // gone since the folder was read
        exact = true;
    }
    source->Vacated = true;
    if (target)
        *target =
            Listing::Entry{target->Offset, target->Length, stat.Dev, stat.Ino, stat.IsDir, false, exact};
    else
        listing->Add(targetName, stat, exact, hash.To);
    if (stat.IsDir) m_vacatedFolders.insert(from);
    if (moved) *moved = stat;
    return 0;
}

const PlanView::Listing* PlanView::CurrentListing(std::string_view folder) const {
    if (!m_lastListing || !m_lastListing->Usable || folder != m_lastFolder) return nullptr;
    return m_lastListing;
}

void PlanView::Prefetch(std::string_view folder, const NameHashes& hashes) const {
    if (const Listing* listing = CurrentListing(folder)) {
        listing->Index.Prefetch(hashes.From);
        listing->Index.Prefetch(hashes.To);
    }
}

void PlanView::PrefetchEntry(std::string_view folder, uint64_t nameHash, int stage) const {
    const Listing* current = CurrentListing(folder);
    if (!current) return;
    const Listing& listing = *current;
    const uint32_t id = listing.Index.Guess(nameHash);
    if (id == HashSlots::kNone) return;
    if (stage == 1)
        __builtin_prefetch(&listing.Entries[id]);
    else
        __builtin_prefetch(listing.Names.data() + listing.Entries[id].Offset);
}

// Where names are looked up one by one.
int PlanView::RenameByName(const std::string& from, const std::string& to, PathStat* moved) {
    PathStat source = Stat(from);
    if (!source.Exists) return ENOENT;
    // Where names are found in any letter case, the entry itself may answer to the new name.
    const PathStat there = Stat(to);
    if (there.Exists && !there.SameEntryAs(source)) return EEXIST;
    const std::string_view folder = MoveBatch::Folder(from);
    if (!FolderWritable(folder)) return MoveBatch::kFolderNotWritable;
    Listing* listing = ListingOf(folder);
    if (listing->Usable) {
        Listing::Entry* entry = listing->Find(std::string_view(from).substr(folder.size()));
        if (m_exactSources && !entry->Exact) {
            source = ExactStat(from);
            if (!source.Exists) return ENOENT;
        }
        entry->Vacated = true;
    } else {
        const std::string key = Key(from, *listing);
        m_occupied.erase(key);
        m_vacated.insert(key);
    }
    Listing* target = ListingOf(MoveBatch::Folder(to));
    const std::string_view targetName = std::string_view(to).substr(MoveBatch::Folder(to).size());
    if (target->Usable) {
        if (Listing::Entry* entry = target->Find(targetName))
            *entry = Listing::Entry{entry->Offset, entry->Length, source.Dev, source.Ino,
                                    source.IsDir,  false,         true};
        else
            target->Add(targetName, source, true);
    } else {
        const std::string key = Key(to, *target);
        m_vacated.erase(key);
        m_occupied[key] = source;
    }
    if (source.IsDir) m_vacatedFolders.insert(from);
    if (moved) *moved = source;
    return 0;
}

std::string PlanView::Key(const std::string& path, const Listing& listing) const {
    if (!listing.IgnoresCase) return path;
    std::string key = path;
    const size_t folderLength = MoveBatch::Folder(path).size();
    for (size_t i = folderLength; i < key.size(); ++i)
        key[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(key[i])));
    return key;
}

} // namespace norvanta
