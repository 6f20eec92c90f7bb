// SPDX-License-Identifier: GPL-3.0-or-later
#include "rename/plan_view.h"

#include "base/name_hash.h"
#include "base/path_text.h"
#include "platform/folder_entries.h"
#include "platform/folder_naming.h"
#include "rename/move_batch.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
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

} // namespace

// Far beyond what any file system takes; what a listing's entry can hold.
constexpr size_t kLongestName = UINT16_MAX;

bool FolderAccessWritable(const std::string& folder) {
    return access(folder.c_str(), W_OK | X_OK) == 0;
}

struct PlanView::Listing {
    using Entry = FolderEntries::Entry;
    enum EntryFlags : uint8_t { kIsDir = 1, kVacated = 2, kExact = 4 }; // kExact: Dev and Ino are lstat's
    bool Usable = false;      // read whole, and names are found only as spelled
    bool IgnoresCase = false; // finds a name in any letter case
    // The folder's entries, then those the dry run brings in; an entry's device is the folder's
    // unless OtherDevs has it (a mount point, a file brought from another device).
    FolderEntries Read;
    std::unordered_map<uint32_t, uint64_t> OtherDevs;
    HashSlots Index;
    size_t IndexRoom = 0;

    std::string_view NameOf(const Entry& entry) const { return Read.NameOf(entry); }
    uint32_t IdOf(const Entry& entry) const { return static_cast<uint32_t>(&entry - Read.Entries.data()); }
    PathStat StatOf(const Entry& entry) const {
        uint64_t dev = Read.Dev;
        if (!OtherDevs.empty())
            if (auto other = OtherDevs.find(IdOf(entry)); other != OtherDevs.end()) dev = other->second;
        return PathStat{true, (entry.Flags & kIsDir) != 0, dev, entry.Ino, 0};
    }
    bool Vacated(const Entry& entry) const { return (entry.Flags & kVacated) != 0; }
    void Describe(Entry& entry, const PathStat& stat, bool exact) {
        entry.Ino = stat.Ino;
        entry.Flags = static_cast<uint8_t>((stat.IsDir ? kIsDir : 0) | (exact ? kExact : 0));
        if (stat.Dev != Read.Dev)
            OtherDevs[IdOf(entry)] = stat.Dev;
        else if (!OtherDevs.empty())
            OtherDevs.erase(IdOf(entry));
    }
    Entry* Find(std::string_view name) { return Find(name, HashName(name)); }
    Entry* Find(std::string_view name, uint64_t hash) {
        const uint32_t id = FindId(name, hash);
        return id == HashSlots::kNone ? nullptr : &Read.Entries[id];
    }
    uint32_t FindId(std::string_view name, uint64_t hash) const {
        return Index.Find(hash, [&](uint32_t i) { return NameOf(Read.Entries[i]) == name; });
    }
    // The entry (stage 1) or name (stage 2) a look-up of the hash will compare.
    void PrefetchEntry(uint64_t hash, int stage) const {
        const uint32_t id = Index.Guess(hash);
        if (id == HashSlots::kNone) return;
        if (stage == 1)
            __builtin_prefetch(&Read.Entries[id]);
        else
            __builtin_prefetch(Read.Names.data() + Read.Entries[id].Offset);
    }
    void BuildIndex(size_t room) {
        IndexRoom = room;
        Index.Reserve(room);
        // The slots of a big folder are random reads of memory: each is asked for well ahead.
        constexpr size_t kAhead = 16;
        const auto count = static_cast<uint32_t>(Read.Entries.size());
        std::vector<uint64_t> hashes(std::min<size_t>(count, kAhead));
        for (uint32_t i = 0; i < hashes.size(); ++i) {
            hashes[i] = HashName(NameOf(Read.Entries[i]));
            Index.Prefetch(hashes[i]);
        }
        for (uint32_t i = 0; i < count; ++i) {
            const uint64_t hash = hashes[i % kAhead];
            if (i + kAhead < count) {
                hashes[i % kAhead] = HashName(NameOf(Read.Entries[i + kAhead]));
                Index.Prefetch(hashes[i % kAhead]);
            }
            Index.Insert(hash, i);
        }
    }
    // The entry takes the name a rename of the dry run gives it within its folder: no second
    // entry for it, and the index keeps one slot per entry.
    void Retarget(Entry& entry, uint64_t fromHash, std::string_view name, uint64_t toHash,
                  const PathStat& stat, bool exact) {
        const uint32_t id = IdOf(entry);
        Index.Remove(fromHash, id);
        entry.Offset = static_cast<uint32_t>(Read.Names.size());
        entry.Length = static_cast<uint16_t>(name.size());
        Read.Names += name;
        Describe(entry, stat, exact);
        Index.Insert(toHash, id);
    }
    // An entry that a rename of the dry run brought here.
    void Add(std::string_view name, const PathStat& stat, bool exact) {
        Add(name, stat, exact, HashName(name));
    }
    void Add(std::string_view name, const PathStat& stat, bool exact, uint64_t hash) {
        if (Read.Entries.size() >= IndexRoom) BuildIndex(IndexRoom * 2 + 16);
        Read.Add(name, stat.IsDir ? DT_DIR : DT_REG, 0);
        Describe(Read.Entries.back(), stat, exact);
        Index.Insert(hash, static_cast<uint32_t>(Read.Entries.size() - 1));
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
    if (fd < 0) return listing;
    listing->Read = ReadFolderEntries(fd, &m_stopReading);
    listing->Usable = listing->Read.Complete;
    // Where the listing's inode numbers are lstat's, a file that moves needs no lstat of its
    // own: one file of the folder is compared to make sure.
    bool trueInodes = m_exactSources && OnNativeFileSystem(fd); // listings give lstat's inode numbers
    bool compared = false;
    for (Listing::Entry& entry : listing->Read.Entries) {
        const bool unknown = entry.Type == DT_UNKNOWN;
        entry.Flags = entry.Type == DT_DIR ? Listing::kIsDir : 0;
        if (unknown || (trueInodes && !compared && entry.Type != DT_DIR)) {
            struct stat st {};
            if (fstatat(fd, std::string(listing->NameOf(entry)).c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
                const PathStat stat{true, S_ISDIR(st.st_mode), static_cast<uint64_t>(st.st_dev),
                                    static_cast<uint64_t>(st.st_ino), 0};
                if (!compared && !stat.IsDir) {
                    compared = true;
                    trueInodes = trueInodes && stat.Dev == listing->Read.Dev && stat.Ino == entry.Ino;
                }
                listing->Describe(entry, stat, true);
                continue;
            }
        }
        // A folder may be a mount point or a sub-volume, on a device of its own.
        if (trueInodes && entry.Type != DT_DIR && !unknown) entry.Flags |= Listing::kExact;
    }
    close(fd);
    FinishListing(*listing, folder, folders);
    return listing;
}

void PlanView::FinishListing(Listing& listing, const std::string& folder, FolderHandles& folders) const {
    if (!listing.Usable) return;
    // Known from the file system; on FUSE each spelling has an inode number of its own, so the
    // look-up below would not tell.
    if (NamingOf(folder).CaseBlind) {
        listing.Usable = false;
        listing.IgnoresCase = true;
        return;
    }
    // Room for the names the dry run gives, mostly one per entry; entries renamed within the
    // folder keep their place, so only those brought from elsewhere are added.
    const size_t count = listing.Read.Entries.size();
    listing.Read.Entries.reserve(count + count / 4 + 16);
    listing.Read.Names.reserve(listing.Read.Names.size() * 2 + 256);
    listing.BuildIndex(count + count / 4 + 16);
    // A folder that finds a name in other letter case (vfat, casefold) cannot be looked up by
    // spelling.
    for (const Listing::Entry& entry : listing.Read.Entries) {
        std::string_view name = listing.NameOf(entry);
        std::string swapped = SwapLetterCase(name);
        if (swapped == name) continue;
        if (listing.Find(swapped)) break;
        PathStat other = StatPath(folder + swapped, folders);
        if (other.Exists && other.Dev == listing.Read.Dev && other.Ino == entry.Ino) {
            listing.Usable = false;
            listing.IgnoresCase = true;
        }
        break;
    }
}

void PlanView::Adopt(FolderListings&& listings) {
    // A journal needs each moving entry's lstat, which a listing read elsewhere does not say.
    if (m_exactSources) return;
    for (auto& [folder, read] : listings) {
        const bool known = std::none_of(read.Entries.begin(), read.Entries.end(),
                                        [](const FolderEntries::Entry& e) { return e.Type == DT_UNKNOWN; });
        if (read.Complete && known && !m_listings.contains(folder))
            m_adopted.insert_or_assign(folder, std::move(read));
    }
    listings.clear();
    // Indexed on the reading thread at once, while the caller goes on with its rows.
    std::vector<std::string> folders;
    for (const auto& [folder, read] : m_adopted)
        folders.push_back(folder);
    ReadAhead(std::move(folders));
}

std::unique_ptr<PlanView::Listing> PlanView::AdoptedListing(const std::string& folder, FolderEntries&& read,
                                                            FolderHandles& folders) const {
    auto listing = std::make_unique<Listing>();
    listing->Read = std::move(read);
    listing->Usable = true;
    for (Listing::Entry& entry : listing->Read.Entries)
        entry.Flags = entry.Type == DT_DIR ? Listing::kIsDir : 0;
    FinishListing(*listing, folder, folders);
    return listing;
}

FolderEntries PlanView::TakeAdopted(const std::string& folder) {
    auto adopted = m_adopted.find(folder);
    if (adopted == m_adopted.end()) return {};
    FolderEntries read = std::move(adopted->second);
    m_adopted.erase(adopted);
    return read;
}

std::unique_ptr<PlanView::Listing> PlanView::ListingFrom(const std::string& folder, FolderEntries&& adopted,
                                                         FolderHandles& folders) const {
    // Adopt keeps only listings read whole.
    return adopted.Complete ? AdoptedListing(folder, std::move(adopted), folders)
                            : ReadListing(folder, folders);
}

void PlanView::ReadAhead(std::vector<std::string> folders) {
    // One reading thread at a time: what the last one read is taken in first.
    if (m_reader.joinable()) JoinReadAhead();
    std::erase_if(folders, [&](const std::string& folder) { return m_listings.contains(folder); });
    if (folders.empty()) return;
    // Adopted listings are indexed on the same thread, while the caller works on.
    std::vector<std::pair<std::string, FolderEntries>> work;
    for (std::string& folder : folders) {
        FolderEntries adopted = TakeAdopted(folder);
        work.emplace_back(std::move(folder), std::move(adopted));
    }
    m_reader = std::thread([this, work = std::move(work)]() mutable {
        FolderHandles handles;
        try {
            for (auto& [folder, adopted] : work) {
                if (m_stopReading.load(std::memory_order_relaxed)) break;
                std::unique_ptr<Listing> listing = ListingFrom(folder, std::move(adopted), handles);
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
    if (inserted) it->second = ListingFrom(it->first, TakeAdopted(it->first), m_folders);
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
    std::string_view folder = FolderWithSlash(path);
    Listing* listing = ListingOf(folder);
    if (!listing->Usable) {
        const std::string key = Key(path, *listing);
        if (auto moved = m_occupied.find(key); moved != m_occupied.end()) return moved->second;
        if (m_vacated.contains(key)) return {};
        return ExactStat(path);
    }
    const Listing::Entry* entry = listing->Find(std::string_view(path).substr(folder.size()));
    if (!entry || listing->Vacated(*entry)) return {};
    return listing->StatOf(*entry);
}

bool PlanView::FolderWritable(std::string_view folder) {
    if (m_lastWritableFolder.data() && folder == m_lastWritableFolder) return m_lastWritable;
    auto [it, inserted] = m_writableFolders.try_emplace(std::string(folder), false);
    if (inserted) it->second = m_writable(folder.empty() ? std::string(".") : it->first);
    m_lastWritableFolder = it->first;
    m_lastWritable = it->second;
    return it->second;
}

int PlanView::Rename(std::string_view from, std::string_view to, PathStat* moved, const NameHashes* hashes) {
    // A folder moved away takes everything under it along: nothing is found there any more.
    if (!m_vacatedFolders.empty() && (InVacatedFolder(from) || InVacatedFolder(to))) return ENOENT;
    // No file system of the system takes a name this long (a listing could not hold it).
    if (to.size() - FolderWithSlash(to).size() > kLongestName) return ENAMETOOLONG;
    const std::string_view folder = FolderWithSlash(from);
    Listing* listing = ListingOf(folder);
    if (!listing->Usable || FolderWithSlash(to) != folder)
        return RenameByName(std::string(from), std::string(to), moved);
    // The common case: one folder, read whole; one look-up of each name.
    const std::string_view sourceName = std::string_view(from).substr(folder.size());
    const std::string_view targetName = std::string_view(to).substr(folder.size());
    const NameHashes hash = hashes ? *hashes : NameHashes{HashName(sourceName), HashName(targetName)};
    Listing::Entry* source = listing->Find(sourceName, hash.From);
    if (!source || listing->Vacated(*source)) return ENOENT;
    Listing::Entry* target = listing->Find(targetName, hash.To);
    if (target && !listing->Vacated(*target)) return EEXIST;
    if (!FolderWritable(folder)) return MoveBatch::kFolderNotWritable;
    PathStat stat = listing->StatOf(*source);
    bool exact = (source->Flags & Listing::kExact) != 0;
    if (m_exactSources && !exact) {
        stat = ExactStat(std::string(from));
        if (!stat.Exists) return ENOENT; // gone since the folder was read
        exact = true;
    }
    if (target) {
        // Back to a name the dry run emptied before.
        source->Flags |= Listing::kVacated;
        listing->Describe(*target, stat, exact);
    } else {
        listing->Retarget(*source, hash.From, targetName, hash.To, stat, exact);
    }
    if (stat.IsDir) m_vacatedFolders.emplace(from);
    if (moved) *moved = stat;
    return 0;
}

int PlanView::Exchange(std::string_view a, std::string_view b, PathStat* first, PathStat* second) {
    if (!m_vacatedFolders.empty() && (InVacatedFolder(a) || InVacatedFolder(b))) return ENOENT;
    const std::string_view folder = FolderWithSlash(a);
    Listing* listing = ListingOf(folder);
    PathStat statA;
    PathStat statB;
    if (listing->Usable && FolderWithSlash(b) == folder) {
        Listing::Entry* entryA = listing->Find(a.substr(folder.size()));
        Listing::Entry* entryB = listing->Find(b.substr(folder.size()));
        if (!entryA || !entryB || listing->Vacated(*entryA) || listing->Vacated(*entryB)) return ENOENT;
        if (!FolderWritable(folder)) return MoveBatch::kFolderNotWritable;
        statA = listing->StatOf(*entryA);
        statB = listing->StatOf(*entryB);
        bool exactA = (entryA->Flags & Listing::kExact) != 0;
        bool exactB = (entryB->Flags & Listing::kExact) != 0;
        if (m_exactSources && !exactA) {
            statA = ExactStat(std::string(a));
            if (!statA.Exists) return ENOENT;
            exactA = true;
        }
        if (m_exactSources && !exactB) {
            statB = ExactStat(std::string(b));
            if (!statB.Exists) return ENOENT;
            exactB = true;
        }
        if (statA.SameEntryAs(statB)) return MoveBatch::kSameEntry;
        listing->Describe(*entryA, statB, exactB);
        listing->Describe(*entryB, statA, exactA);
    } else {
        const std::string pathA(a);
        const std::string pathB(b);
        statA = Stat(pathA);
        statB = Stat(pathB);
        if (!statA.Exists || !statB.Exists) return ENOENT;
        if (!FolderWritable(folder)) return MoveBatch::kFolderNotWritable;
        if (statA.SameEntryAs(statB)) return MoveBatch::kSameEntry;
        const std::string keyA = Key(pathA, *listing);
        const std::string keyB = Key(pathB, *ListingOf(FolderWithSlash(b)));
        m_vacated.erase(keyA);
        m_vacated.erase(keyB);
        m_occupied[keyA] = statB;
        m_occupied[keyB] = statA;
    }
    // What was under either name is under the other one now.
    if (statA.IsDir || statB.IsDir) {
        m_vacatedFolders.emplace(a);
        m_vacatedFolders.emplace(b);
    }
    if (first) *first = statA;
    if (second) *second = statB;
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
    if (const Listing* current = CurrentListing(folder)) current->PrefetchEntry(nameHash, stage);
}

// Where names are looked up one by one.
int PlanView::RenameByName(const std::string& from, const std::string& to, PathStat* moved) {
    PathStat source = Stat(from);
    if (!source.Exists) return ENOENT;
    // A rename that never replaces refuses a target that exists, even where the entry itself
    // answers to the new name (other letter case on vfat): the planner then goes through a
    // temporary name, as the run must.
    if (Stat(to).Exists) return EEXIST;
    const std::string_view folder = FolderWithSlash(from);
    if (!FolderWritable(folder)) return MoveBatch::kFolderNotWritable;
    Listing* listing = ListingOf(folder);
    if (listing->Usable) {
        Listing::Entry* entry = listing->Find(std::string_view(from).substr(folder.size()));
        if (m_exactSources && !(entry->Flags & Listing::kExact)) {
            source = ExactStat(from);
            if (!source.Exists) return ENOENT;
        }
        entry->Flags |= Listing::kVacated;
    } else {
        const std::string key = Key(from, *listing);
        m_occupied.erase(key);
        m_vacated.insert(key);
    }
    Listing* target = ListingOf(FolderWithSlash(to));
    const std::string_view targetName = std::string_view(to).substr(FolderWithSlash(to).size());
    if (target->Usable) {
        if (Listing::Entry* entry = target->Find(targetName))
            target->Describe(*entry, source, true);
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
    // As the moves compare names there (letters beyond ASCII too).
    const size_t folderLength = FolderWithSlash(path).size();
    return path.substr(0, folderLength) + FoldedName(std::string_view(path).substr(folderLength));
}

} // namespace norvanta
