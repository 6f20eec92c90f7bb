// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// MoveBatch: the moves of a run decided in row order over the plan view, chains and cycles
// included, recorded as the steps the journal carries out.

#include "base/hash_slots.h"
#include "base/large_table.h"
#include "base/progress.h"
#include "journal/run_journal.h"
#include "platform/file_system.h"
#include "platform/folder_naming.h"
#include "rename/rename_row.h"
#include "rename/row_outcome.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace norvanta {

class PlanView;

// A set of renames that may depend on each other (a shift of numbered names, a swap), planned in
// row order. A move whose target is free is carried out at once; one whose target is the current
// name of another row that moves away waits for that row. Cycles of waiting moves are carried out
// at the end (Finish): where the file system exchanges two names in one call, a cycle of k files
// is k - 1 exchanges; elsewhere (and where letter case is ignored) its first file steps aside to a
// temporary name in the same folder.
class MoveBatch {
public:
    enum class TargetKind {
        Free,    // nothing there, nobody claimed it
        Claimed, // an earlier row of the batch moves there
        Held,    // a file or folder that stays where it is
        WaitFor, // the current name of another row that moves away
        Self,    // the row's own file under a name that differs only as the file system ignores
    };
    struct TargetCheck {
        TargetKind Kind = TargetKind::Free;
        bool IsDir = false;  // for Claimed and Held: what is (or will be) there
        size_t Row = kNoRow; // for WaitFor
    };

    struct Outcome {
        size_t Row = kNoRow;
        size_t WaitedFor = kNoRow; // the row whose name the move waited for
        int Error = 0;             // errno of a failed move; 0 when it failed for its waiting
        bool Moved = false;
    };
    // The Error of a move that a dry run finds in a folder it may not change.
    static constexpr int kFolderNotWritable = -1;
    // What an exchange in the view answers for two names of one file (hard links): the system
    // would take it for no change at all.
    static constexpr int kSameEntry = -3;

    // The batch decides over the view and touches nothing on disk: a run records its steps
    // (PlanOnly) and carries them out once they are in its journal; a preview only decides.
    // progress is told the rows settled so far (Stay, or a move done or failed), out of all.
    MoveBatch(size_t rowCount, PlanView& view, ProgressFunction progress = {});
    ~MoveBatch();
    MoveBatch(const MoveBatch&) = delete;
    MoveBatch& operator=(const MoveBatch&) = delete;

    // Every rename the run will carry out is appended to `plan` in order (temporary names
    // included, each with the device and inode of the entry that moves). Call before anything
    // else.
    void PlanOnly(std::vector<MoveStep>* plan) { m_plan = plan; }

    // The view starts reading these folders on a thread of its own.
    void ReadAhead(std::vector<std::string> folders);

    // lstat through the view.
    PathStat Stat(std::string_view path);

    // First, before any planning: every row's path, and whether it wants a new name (if its
    // file exists). `path` must outlive the batch.
    void AddSource(size_t row, const RowPath& path, bool mayMove);

    // Then in row order, every row exactly once: Stay, or AddMove after CheckTarget.
    // What is at the row's path now; Exists is false when an earlier row of the batch took the
    // file away (the same path listed twice) or moved another file there.
    PathStat StatSource(size_t row);
    // True when an earlier row moved another file to this row's path: the row's own file was
    // missing (or was the one taken).
    bool SourceReplaced(size_t row) const;
    // The first row listed with the same path as `row`, when that is an earlier row; else
    // kNoRow. Every row's source must have been given.
    size_t EarlierRowOfPath(size_t row);
    // Whether the row's file has been moved by the batch so far.
    bool HasMoved(size_t row) const;

    // What the quick way below looks up for a row, hashed ahead of time (while the folders are
    // still being read): the two paths, and the two names within their folder.
    struct RowHashes {
        uint64_t Source;
        uint64_t Target;
        uint64_t SourceName;
        uint64_t TargetName;
    };
    static RowHashes HashesOf(std::string_view source, std::string_view target);
    // The names' hashes only (the paths' are 0).
    static RowHashes NameHashesOf(std::string_view source, std::string_view target);
    bool SourceReplaced(size_t row, const RowHashes& hashes) const;
    bool IsClaimed(std::string_view target, const RowHashes& hashes) const {
        return FindClaim(target, hashes.Target) != HashSlots::kNone;
    }
    // Brings what deciding `row` will look up into the cache, a few rows ahead: on big lists the
    // look-ups are random reads of memory.
    void Prefetch(size_t row, const RowHashes& hashes) const;
    // Then, closer to the row, what those look-ups will compare: the row's entry in its folder's
    // listing (`stage` 1), then its name (`stage` 2).
    void PrefetchEntry(size_t row, const RowHashes& hashes, int stage) const;
    // The quick way for a row whose target nobody claimed: the move is tried at once and
    // succeeds when the target is free. On anything but Moved the row is still undecided.
    enum class Attempt { Moved, SourceMissing, TargetTaken, Failed };
    // `to` (as with AddMove) must outlive the batch.
    Attempt TryMove(size_t row, std::string_view to, int& error, const RowHashes& hashes);
    TargetCheck CheckTarget(size_t row, std::string_view target);
    // A row that keeps its name; rows that waited for it fail.
    void Stay(size_t row);
    // The move of the row's source (as given to AddSource); `to` must outlive the batch.
    void AddMove(size_t row, std::string_view to, const TargetCheck& check, bool isDir);

    // Carries out what is left, then tells `outcome` how every move ended, in row order (told
    // one by one: a list of a million outcomes would be a copy of the moves).
    void Finish(const std::function<void(const Outcome&)>& outcome);
    // After Finish: where files ended that are neither at their source nor their target, by row.
    std::unordered_map<size_t, std::string> TakeStrayPaths() { return std::move(m_strayPaths); }

private:
    enum class State : uint8_t { Pending, Moved, Failed };
    struct Move {
        Number32 Row;
        Number32 WaitsForRow;
        std::string_view To; // from the row's source, m_paths[Row]
        bool Self;
        int8_t IsDir; // -1: not known yet (a move tried at once)
        State Status;
        int Error = 0;
    };

    // While alive, the planned steps form one group (a cycle, or a name change through a
    // temporary name): turned back together if one of them fails.
    struct GroupSteps {
        explicit GroupSteps(MoveBatch& batch) : Batch(batch) {
            if (batch.m_plan) batch.m_group = ++batch.m_groups;
        }
        ~GroupSteps() { Batch.m_group = 0; }
        MoveBatch& Batch;
    };

    void EnsureRows();
    bool MovesAway(size_t row, size_t other) const;
    uint32_t FindClaim(std::string_view path) const;
    uint32_t FindClaim(std::string_view path, uint64_t hash) const;
    void EnsureSourceIndex();
    void EnsureInodeIndex();
    void Settle(Move& move, bool moved, const std::string* finalPath = nullptr, int error = 0);
    void Report(bool last);
    int RenameRow(size_t row, std::string_view from, std::string_view to, const RowHashes* hashes = nullptr);
    bool Rename(size_t row, std::string_view from, std::string_view to) {
        return RenameRow(row, from, to) == 0;
    }
    std::optional<std::string> Park(size_t row, std::string_view from);
    std::string Restore(size_t row, const std::string& temp, std::string_view home, std::string_view second);
    bool MoveOne(Move& move);
    void RunChain(size_t move);
    void FailWaiters(size_t row);
    void ReleaseWaiters(size_t row);
    void RunCycle(const std::vector<size_t>& cycle);
    bool CanExchange(const std::vector<size_t>& cycle);
    // The entries at `a` and `b` (the files of rows `row` and `other`) trade names; the errno of a
    // failure, 0 on success.
    int ExchangeRows(size_t row, size_t other, std::string_view a, std::string_view b);
    bool RunExchanges(const std::vector<size_t>& cycle);
    size_t MoveOf(size_t row) const { return m_rowToMove[row]; }
    std::string_view From(const Move& move) const { return *m_paths[move.Row]; }

    PlanView* m_view;
    std::vector<MoveStep>* m_plan = nullptr;
    uint32_t m_group = 0; // the group the steps being planned belong to
    uint32_t m_groups = 0;
    int m_lastError = 0;     // of the last rename or park that failed
    int8_t m_lastIsDir = -1; // what the last rename over the view moved
    ProgressFunction m_progress;
    size_t m_done = 0;
    size_t m_total = 0;

    bool m_rowsMade = false;                              // the tables below by row (see EnsureRows)
    std::vector<Move, LargeTableAllocator<Move>> m_moves; // one per row reserved: views of To stay valid
    std::vector<Number32> m_rowToMove;
    std::vector<bool> m_mayMove;
    std::vector<bool> m_decided; // the row was given Stay or AddMove
    // Moves waiting for a row's name: a list per row, linked through the moves.
    std::vector<Number32> m_firstWaiter;
    std::vector<Number32> m_nextWaiter;

    std::vector<const RowPath*> m_paths; // sources by row
    HashSlots m_claims;                  // move by target
    // Where a file ended up when it could go neither forward nor back (only a racing process
    // can cause that).
    std::unordered_map<size_t, std::string> m_strayPaths;
    // The indexes of the rows' paths and entries are built only when first needed: a run whose
    // targets are all free never pays for them.
    bool m_sourceIndexBuilt = false;
    HashSlots m_sources; // the first row of each path
    size_t FindSource(std::string_view path, uint64_t hash) const;
    // Folders whose file system finds a name in any letter case: there the sources and the
    // claims are also found by their folded names (a path's folder, then its folded name).
    bool CaseBlind(std::string_view folder);
    static std::string FoldedPath(std::string_view path);
    void ClaimFolded(std::string_view to, uint32_t move);
    std::string m_lastNamingFolder{"\0"};
    bool m_lastCaseBlind = false;
    std::string m_lastExchangeFolder{"\0"};
    bool m_lastExchanges = false;
    std::unordered_map<std::string, size_t> m_foldedSources;
    std::unordered_map<std::string, uint32_t> m_foldedClaims;
    struct InodeKey {
        uint64_t Dev;
        uint64_t Ino;
        bool operator==(const InodeKey&) const = default;
    };
    struct InodeHash {
        size_t operator()(const InodeKey& k) const { return std::hash<uint64_t>()(k.Ino ^ (k.Dev << 40)); }
    };
    bool m_inodeIndexBuilt = false;
    std::unordered_map<InodeKey, size_t, InodeHash> m_inodes; // kNoRow: listed more than once
};

} // namespace norvanta
