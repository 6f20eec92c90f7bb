#include "rename/move_batch.h"

#include <algorithm>

namespace norvanta {

std::string_view MoveBatch::Folder(std::string_view path) {
    size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1);
}

MoveBatch::MoveBatch(size_t rowCount) : m_rowToMove(rowCount, kNoRow), m_mayMove(rowCount, false) {
    m_sources.reserve(rowCount);
    m_inodes.reserve(rowCount);
}

void MoveBatch::AddSource(size_t row, const std::string& path, const PathStat& stat, bool mayMove) {
    m_mayMove[row] = mayMove;
    m_sources.try_emplace(path, row);
    auto [it, inserted] = m_inodes.try_emplace(InodeKey{stat.Dev, stat.Ino}, row);
    // Hard links listed twice: the entry at a name cannot be told apart, so it is nobody's.
    if (!inserted && it->second != row) it->second = kNoRow;
}

bool MoveBatch::SourceTakenByEarlierMove(size_t row, const std::string& path) {
    auto it = m_sources.find(path);
    if (it == m_sources.end() || it->second == row) return false;
    if (it->second < row && IsMoving(it->second)) return true;
    // The earlier row keeps the file: from here on the path is this row's.
    it->second = row;
    return false;
}

MoveBatch::TargetCheck MoveBatch::CheckTarget(size_t row, const std::string& target) const {
    if (auto claim = m_claims.find(target); claim != m_claims.end())
        return {TargetKind::Claimed, claim->second.IsDir, claim->second.Row};
    PathStat stat = StatPath(target);
    if (!stat.Exists) return {TargetKind::Free, false, kNoRow};
    auto movesAway = [&](size_t other) { return other < row ? IsMoving(other) : m_mayMove[other]; };
    if (auto source = m_sources.find(target); source != m_sources.end()) {
        size_t other = source->second;
        if (other != row && movesAway(other)) return {TargetKind::WaitFor, stat.IsDir, other};
        return {TargetKind::Held, stat.IsDir, kNoRow};
    }
    // Another name for a listed entry: on a file system that ignores letter case, the same entry.
    // A file with several hard links is not that: its other names are files of their own here.
    if (stat.IsDir || stat.Links == 1) {
        auto inode = m_inodes.find(InodeKey{stat.Dev, stat.Ino});
        if (inode != m_inodes.end() && inode->second != kNoRow) {
            size_t other = inode->second;
            if (other == row) return {TargetKind::Self, stat.IsDir, row};
            if (movesAway(other)) return {TargetKind::WaitFor, stat.IsDir, other};
        }
    }
    return {TargetKind::Held, stat.IsDir, kNoRow};
}

void MoveBatch::AddMove(size_t row, const std::string& from, std::string to, const TargetCheck& check,
                        bool isDir) {
    m_rowToMove[row] = m_moves.size();
    m_claims.insert_or_assign(to, Claim{row, isDir});
    m_moves.push_back(Move{row, from, std::move(to), check.Kind == TargetKind::WaitFor ? check.Row : kNoRow,
                           check.Kind == TargetKind::Self});
}

// Carries out the planned moves. Every move waits for at most one other (the one whose current
// name it takes), so the moves form chains that end either in a free target or in a cycle.
class MoveRunner {
public:
    MoveRunner(MoveBatch& batch, const ProgressFunction& progress, size_t alreadyDone, size_t total)
        : m_moves(batch.m_moves), m_progress(progress), m_done(alreadyDone), m_total(total),
          m_state(m_moves.size(), State::Pending), m_blocker(m_moves.size(), kNone),
          m_firstWaiter(m_moves.size(), kNone), m_nextWaiter(m_moves.size(), kNone),
          m_outcomes(m_moves.size()) {
        for (size_t m = 0; m < m_moves.size(); ++m) {
            size_t row = m_moves[m].WaitsForRow;
            if (row == kNoRow) continue;
            size_t blocker = batch.m_rowToMove[row];
            m_blocker[m] = blocker == kNoRow ? kStays : blocker;
            if (blocker != kNoRow) {
                m_nextWaiter[m] = m_firstWaiter[blocker];
                m_firstWaiter[blocker] = m;
            }
        }
    }

    std::vector<MoveBatch::Outcome> Run() {
        for (size_t m = 0; m < m_moves.size(); ++m) {
            if (m_state[m] != State::Pending) continue;
            if (m_blocker[m] == kNone) {
                RunChain(m);
            } else if (m_blocker[m] == kStays) {
                // The name it wants belongs to a row that keeps it.
                Settle(m, false, m_moves[m].From);
                FailWaiters(m);
            }
        }
        // What is left waits, directly or not, on a cycle of moves.
        std::vector<size_t> walkMark(m_moves.size(), kNone);
        for (size_t m = 0; m < m_moves.size(); ++m) {
            if (m_state[m] != State::Pending) continue;
            size_t x = m;
            while (walkMark[x] != m) {
                walkMark[x] = m;
                x = m_blocker[x];
            }
            std::vector<size_t> cycle{x};
            for (size_t y = m_blocker[x]; y != x; y = m_blocker[y])
                cycle.push_back(y);
            RunCycle(cycle);
            for (size_t c : cycle)
                ReleaseWaiters(c);
        }
        Report(true);
        return std::move(m_outcomes);
    }

private:
    enum class State : uint8_t { Pending, Moved, Failed };
    static constexpr size_t kNone = static_cast<size_t>(-1);
    static constexpr size_t kStays = static_cast<size_t>(-2);

    const MoveBatch::Move& At(size_t m) const { return m_moves[m]; }

    void Settle(size_t m, bool moved, std::string finalPath) {
        m_state[m] = moved ? State::Moved : State::Failed;
        m_outcomes[m] = MoveBatch::Outcome{moved, std::move(finalPath)};
        ++m_done;
        Report(false);
    }

    void Report(bool last) {
        if (m_progress && (last || m_done % 256 == 0)) m_progress(m_done, m_total);
    }

    bool MoveOne(size_t m, std::string* finalPath) {
        const MoveBatch::Move& move = At(m);
        if (!move.Self) {
            if (!RenameNoReplace(move.From, move.To).Ok) return false;
            *finalPath = move.To;
            return true;
        }
        // A change the file system sees as no change (letter case on vfat): the entry has to
        // leave its name before it can take the new spelling.
        std::optional<std::string> temp =
            RenameToTemporary(move.From, std::string(MoveBatch::Folder(move.From)));
        if (!temp) return false;
        if (RenameNoReplace(*temp, move.To).Ok) {
            *finalPath = move.To;
            return true;
        }
        *finalPath = Restore(*temp, move.From, {});
        return false;
    }

    // Brings a file parked at `temp` back to `home`, or else to `second`; if both are taken by
    // now (only a racing process can do that) it has to stay where it is.
    static std::string Restore(const std::string& temp, const std::string& home, const std::string& second) {
        if (RenameNoReplace(temp, home).Ok) return home;
        if (!second.empty() && RenameNoReplace(temp, second).Ok) return second;
        return temp;
    }

    void RunChain(size_t start) {
        std::vector<size_t> stack{start};
        while (!stack.empty()) {
            size_t m = stack.back();
            stack.pop_back();
            std::string finalPath;
            bool moved = MoveOne(m, &finalPath);
            Settle(m, moved, moved || !finalPath.empty() ? finalPath : At(m).From);
            if (!moved) {
                FailWaiters(m);
                continue;
            }
            for (size_t w = m_firstWaiter[m]; w != kNone; w = m_nextWaiter[w])
                if (m_state[w] == State::Pending) stack.push_back(w);
        }
    }

    // Rows that waited for the name of a row that did not move keep their own names.
    void FailWaiters(size_t start) {
        std::vector<size_t> stack{start};
        while (!stack.empty()) {
            size_t m = stack.back();
            stack.pop_back();
            for (size_t w = m_firstWaiter[m]; w != kNone; w = m_nextWaiter[w]) {
                if (m_state[w] != State::Pending) continue;
                Settle(w, false, At(w).From);
                stack.push_back(w);
            }
        }
    }

    void ReleaseWaiters(size_t m) {
        if (m_state[m] == State::Failed) return FailWaiters(m);
        for (size_t w = m_firstWaiter[m]; w != kNone; w = m_nextWaiter[w])
            if (m_state[w] == State::Pending) RunChain(w);
    }

    // cycle[k] takes the name of cycle[k + 1], the last one takes that of cycle[0]. The first
    // file steps aside to a temporary name, the others follow from the back, and the first one
    // comes last. If a move fails, the ones done are turned back so the cycle keeps its names.
    void RunCycle(const std::vector<size_t>& cycle) {
        const MoveBatch::Move& first = At(cycle[0]);
        std::optional<std::string> temp =
            RenameToTemporary(first.From, std::string(MoveBatch::Folder(first.From)));
        if (!temp) {
            for (size_t c : cycle)
                Settle(c, false, At(c).From);
            return;
        }
        size_t k = cycle.size() - 1;
        for (; k >= 1; --k)
            if (!RenameNoReplace(At(cycle[k]).From, At(cycle[k]).To).Ok) break;
        if (k == 0 && RenameNoReplace(*temp, first.To).Ok) {
            for (size_t c : cycle)
                Settle(c, true, At(c).To);
            return;
        }
        // Moves cycle[k + 1 .. end] were done; undo them nearest first.
        for (size_t j = k + 1; j < cycle.size(); ++j) {
            const MoveBatch::Move& move = At(cycle[j]);
            bool back = RenameNoReplace(move.To, move.From).Ok;
            Settle(cycle[j], !back, back ? move.From : move.To);
        }
        for (size_t j = 1; j <= k && j < cycle.size(); ++j)
            Settle(cycle[j], false, At(cycle[j]).From);
        std::string where = Restore(*temp, first.From, first.To);
        Settle(cycle[0], where == first.To, where);
    }

    std::vector<MoveBatch::Move>& m_moves;
    const ProgressFunction& m_progress;
    size_t m_done;
    size_t m_total;
    std::vector<State> m_state;
    std::vector<size_t> m_blocker;
    std::vector<size_t> m_firstWaiter;
    std::vector<size_t> m_nextWaiter;
    std::vector<MoveBatch::Outcome> m_outcomes;
};

std::vector<MoveBatch::Outcome> MoveBatch::Execute(const ProgressFunction& progress, size_t alreadyDone,
                                                   size_t total) {
    return MoveRunner(*this, progress, alreadyDone, total).Run();
}

} // namespace norvanta
