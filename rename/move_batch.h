#pragma once

#include "platform/file_system.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace norvanta {

// Told how many rows of a run have their outcome settled so far, out of all rows.
using ProgressFunction = std::function<void(size_t done, size_t total)>;

inline constexpr size_t kNoRow = static_cast<size_t>(-1);

// A set of renames that may depend on each other (a shift of numbered names, a swap), planned in
// row order before the disk is touched and then carried out so that every target is free when its
// move happens. Cycles are broken through a temporary name in the same folder.
class MoveBatch {
public:
    enum class TargetKind {
        Free,    // nothing there, nobody claimed it
        Claimed, // an earlier row of the batch moves there
        Held,    // a file or folder that stays where it is
        WaitFor, // the current name of another row that moves away first
        Self,    // the row's own file under a name that differs only as the file system ignores
    };
    struct TargetCheck {
        TargetKind Kind = TargetKind::Free;
        bool IsDir = false;  // for Claimed and Held: what is (or will be) there
        size_t Row = kNoRow; // for WaitFor
    };

    struct Outcome {
        bool Moved = false;
        std::string FinalPath; // where the file is after the batch
    };

    explicit MoveBatch(size_t rowCount);

    // The folder part of a path, up to and including its last "/" (empty when there is none).
    static std::string_view Folder(std::string_view path);

    // Registers, before any planning, every row whose source exists; mayMove marks the rows that
    // want a new name. `path` must outlive the batch.
    void AddSource(size_t row, const std::string& path, const PathStat& stat, bool mayMove);

    // In row order. True when an earlier row lists the same path and moves it away.
    bool SourceTakenByEarlierMove(size_t row, const std::string& path);
    TargetCheck CheckTarget(size_t row, const std::string& target) const;
    // A row that may have moved but keeps its name.
    void Stay(size_t row) { m_mayMove[row] = false; }
    void AddMove(size_t row, const std::string& from, std::string to, const TargetCheck& check, bool isDir);
    bool IsMoving(size_t row) const { return m_rowToMove[row] != kNoRow; }

    size_t MoveCount() const { return m_moves.size(); }
    size_t MoveRow(size_t move) const { return m_moves[move].Row; }

    // Carries the moves out; outcomes are indexed like the moves (see MoveRow). `progress` is
    // told `alreadyDone` plus the moves settled so far, out of `total`.
    std::vector<Outcome> Execute(const ProgressFunction& progress, size_t alreadyDone, size_t total);

private:
    struct Move {
        size_t Row;
        std::string From;
        std::string To;
        size_t WaitsForRow;
        bool Self;
    };
    struct InodeKey {
        uint64_t Dev;
        uint64_t Ino;
        bool operator==(const InodeKey&) const = default;
    };
    struct InodeHash {
        size_t operator()(const InodeKey& k) const { return std::hash<uint64_t>()(k.Ino * 31 + k.Dev); }
    };
    struct Claim {
        size_t Row;
        bool IsDir;
    };

    std::vector<Move> m_moves;
    std::vector<size_t> m_rowToMove;
    std::vector<bool> m_mayMove;
    std::unordered_map<std::string_view, size_t> m_sources;
    std::unordered_map<InodeKey, size_t, InodeHash> m_inodes;
    std::unordered_map<std::string, Claim> m_claims;

    friend class MoveRunner;
};

} // namespace norvanta
