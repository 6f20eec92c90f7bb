// SPDX-License-Identifier: GPL-3.0-or-later
#include "journal/planned_moves.h"

#include "platform/file_system.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace norvanta {

namespace {

class PlannedMoves {
public:
    PlannedMoves(const std::vector<MoveStep>& steps, IdentityCheck check)
        : m_steps(steps), m_checkIdentity(check == IdentityCheck::Replay) {
        m_out.Steps.assign(steps.size(), StepState::Pending);
        if (!m_checkIdentity) return;
        uint32_t rows = 0;
        for (const MoveStep& step : steps)
            rows = std::max({rows, step.Row + 1, step.IsExchange() ? step.OtherRow + 1 : 0});
        m_firstStep.assign(rows, SIZE_MAX);
        m_lastStep.assign(rows, SIZE_MAX);
        m_rowAtFinal.assign(rows, false);
        m_linked.assign(rows, false);
        // Rows of exchanges are settled by their groups (see RunExchanges).
        for (size_t i = 0; i < steps.size(); ++i) {
            if (steps[i].IsExchange()) continue;
            if (m_firstStep[steps[i].Row] == SIZE_MAX) m_firstStep[steps[i].Row] = i;
            m_lastStep[steps[i].Row] = i;
        }
        // Hard links: one file, several rows.
        struct Owner {
            uint32_t Row;
            bool Shared;
        };
        std::unordered_map<uint64_t, Owner> owners;
        const auto key = [](const MoveStep& step) { return step.Ino ^ (step.Dev << 40) ^ (step.Dev >> 24); };
        for (const MoveStep& step : steps) {
            if (step.IsDir || step.IsExchange()) continue;
            auto [it, inserted] = owners.try_emplace(key(step), Owner{step.Row, false});
            if (!inserted && it->second.Row != step.Row) it->second.Shared = true;
        }
        for (const MoveStep& step : steps)
            if (!step.IsDir && !step.IsExchange() && owners.at(key(step)).Shared) m_linked[step.Row] = true;
    }

    PlannedMovesOutcome Run(const StepProgress& progress, const StepWatch& watch) {
        size_t i = 0;
        while (i < m_steps.size()) {
            if (watch.Stop && watch.Stop->load(std::memory_order_relaxed)) {
                m_out.Stopped = true;
                break;
            }
            if (CheckFolderDue(i)) CheckFolder(m_steps[i].From);
            size_t end = i + 1;
            if (m_steps[i].Group != 0)
                while (end < m_steps.size() && m_steps[end].Group == m_steps[i].Group)
                    ++end;
            if (std::all_of(m_steps.begin() + static_cast<std::ptrdiff_t>(i),
                            m_steps.begin() + static_cast<std::ptrdiff_t>(end),
                            [](const MoveStep& step) { return step.IsExchange(); }))
                RunExchanges(i, end);
            else
                RunGroup(i, end);
            for (size_t k = i; k < end; ++k) {
                if (watch.Settled) watch.Settled(k, m_out.Steps[k]);
                if (progress && (k + 1) % kStepProgressInterval == 0) progress(k + 1);
            }
            i = end;
        }
        if (progress) progress(i);
        return std::move(m_out);
    }

private:
    // Every so many steps, and when the steps go on to another folder.
    bool CheckFolderDue(size_t i) {
        if (i == 0 || i % kFolderCheckInterval == 0) return true;
        const std::string& a = m_steps[i - 1].From;
        const std::string& b = m_steps[i].From;
        const size_t slash = a.rfind('/');
        return slash != b.rfind('/') || a.compare(0, slash, b, 0, slash) != 0;
    }
    // A folder handle follows its folder: when the folder was moved away (or swapped for another)
    // the handle is dropped, so that the path leads to whatever is there now.
    void CheckFolder(const std::string& path) {
        const FolderHandles::At at = m_folders.Resolve(path);
        if (at.Fd == AT_FDCWD) return;
        struct stat byHandle {};
        struct stat byPath {};
        if (fstat(at.Fd, &byHandle) != 0) return;
        const std::string folder(path, 0, path.rfind('/') + 1);
        if (stat(folder.c_str(), &byPath) != 0 || byPath.st_dev != byHandle.st_dev ||
            byPath.st_ino != byHandle.st_ino)
            m_folders.Forget();
    }

    bool IsTheFile(const std::string& path, const MoveStep& step) { return Holds(path, step.Dev, step.Ino); }
    bool Holds(const std::string& path, uint64_t dev, uint64_t ino) {
        PathStat stat = StatPath(path, m_folders);
        return stat.Exists && stat.Dev == dev && stat.Ino == ino;
    }

    bool Exchange(const std::string& a, const std::string& b) {
        const Result<void> exchanged = ExchangePaths(a, b, m_folders);
        m_lastError = exchanged ? 0 : exchanged.error().Code;
        return exchanged.has_value();
    }

    // An exchange is done when both files stand where it puts them; a replay takes that for a step
    // done (nothing but the step itself brings both there).
    StepState CarryExchange(size_t i) {
        const MoveStep& step = m_steps[i];
        const bool here = IsTheFile(step.From, step);
        const bool there = Holds(step.To, step.OtherDev, step.OtherIno);
        if (!here || !there) {
            if (m_checkIdentity && IsTheFile(step.To, step) && Holds(step.From, step.OtherDev, step.OtherIno))
                return StepState::AlreadyDone;
            const std::string& wrong = here ? step.To : step.From;
            const bool exists = StatPath(wrong, m_folders).Exists;
            m_out.Reasons[i] =
                exists ? wrong + " is no longer the file the run planned to rename" : wrong + " is missing";
            m_out.Errors[i] = exists ? kNotThePlannedFile : ENOENT;
            return StepState::Failed;
        }
        if (Exchange(step.From, step.To)) return StepState::Moved;
        m_out.Reasons[i] = step.From + " and " + step.To + ": " + std::strerror(m_lastError);
        m_out.Errors[i] = m_lastError;
        return StepState::Failed;
    }

    // A group of exchanges: the names it touches and the file expected at each, before the group
    // and as the steps go on.
    struct Identity {
        uint64_t Dev;
        uint64_t Ino;
        bool operator==(const Identity&) const = default;
    };
    struct ExchangeGroup {
        std::vector<const std::string*> Names;
        std::vector<std::pair<size_t, size_t>> Slots; // by step: the slots of From and To
        std::vector<Identity> Start;                  // by slot
        std::vector<uint32_t> RowAtStart;             // by slot: the row whose file is there
    };
    // False when the steps do not follow one from another (no plan of ours is like that).
    bool MakeGroup(size_t begin, size_t end, ExchangeGroup& group) {
        std::unordered_map<std::string_view, size_t> slotOf;
        std::vector<Identity> now;
        const auto slot = [&](const std::string& name, Identity id, uint32_t row) {
            auto [it, inserted] = slotOf.try_emplace(name, group.Names.size());
            if (inserted) {
                group.Names.push_back(&name);
                group.Start.push_back(id);
                group.RowAtStart.push_back(row);
                now.push_back(id);
            }
            return it->second;
        };
        for (size_t i = begin; i < end; ++i) {
            const MoveStep& step = m_steps[i];
            const Identity a{step.Dev, step.Ino};
            const Identity b{step.OtherDev, step.OtherIno};
            const size_t from = slot(step.From, a, step.Row);
            const size_t to = slot(step.To, b, step.OtherRow);
            if (from == to || !(now[from] == a) || !(now[to] == b) || a == b) return false;
            std::swap(now[from], now[to]);
            group.Slots.emplace_back(from, to);
        }
        return true;
    }

    // Exchanges are resolved by looking at the disk: the group's names are compared with the
    // arrangement before each step, and the steps that arrangement shows done are done. When a
    // step fails, every step of the group done so far (now or before) is exchanged back, nearest
    // first, so that the group's files end where they were before it, or where it puts them.
    void RunExchanges(size_t begin, size_t end) {
        // A swap: its two names tell all there is.
        if (end - begin == 1) {
            m_out.Steps[begin] = CarryExchange(begin);
            return;
        }
        ExchangeGroup group;
        if (!MakeGroup(begin, end, group)) {
            for (size_t i = begin; i < end; ++i) {
                m_out.Steps[i] = StepState::Failed;
                m_out.Reasons[i] = m_steps[i].From + ": the plan's exchanges do not follow one another";
                m_out.Errors[i] = kNotThePlannedFile;
            }
            return;
        }
        std::vector<Identity> now = group.Start;
        size_t first = begin;
        bool known = true; // `now` is what the names hold
        if (m_checkIdentity) {
            std::vector<Identity> disk(group.Names.size(), Identity{0, 0});
            size_t differ = 0;
            for (size_t k = 0; k < disk.size(); ++k) {
                const PathStat stat = StatPath(*group.Names[k], m_folders);
                if (stat.Exists) disk[k] = Identity{stat.Dev, stat.Ino};
                if (!(disk[k] == now[k])) ++differ;
            }
            std::vector<Identity> after = now;
            size_t done = begin;
            while (differ != 0 && done < end) {
                const auto [from, to] = group.Slots[done - begin];
                differ -= !(disk[from] == after[from]) + !(disk[to] == after[to]);
                std::swap(after[from], after[to]);
                differ += !(disk[from] == after[from]) + !(disk[to] == after[to]);
                ++done;
            }
            // No arrangement of the group is on disk (a file taken away or replaced since): each
            // step is then judged by its own two names.
            if (differ == 0) {
                for (size_t i = begin; i < done; ++i)
                    m_out.Steps[i] = StepState::AlreadyDone;
                now = std::move(after);
                first = done;
            } else {
                known = false;
            }
        }
        size_t i = first;
        for (; i < end; ++i) {
            m_out.Steps[i] = CarryExchange(i);
            if (m_out.Steps[i] == StepState::Failed) break;
            const auto [from, to] = group.Slots[i - begin];
            std::swap(now[from], now[to]);
        }
        if (i < end) {
            for (size_t k = i + 1; k < end; ++k)
                m_out.Steps[k] = StepState::Failed;
            for (size_t k = i; k-- > begin;) {
                const MoveStep& step = m_steps[k];
                const auto [from, to] = group.Slots[k - begin];
                // Back only when both files stand where the step put them.
                if (!StepDone(m_out.Steps[k]) || !Holds(step.To, step.Dev, step.Ino) ||
                    !Holds(step.From, step.OtherDev, step.OtherIno) || !Exchange(step.To, step.From))
                    continue;
                m_out.Steps[k] = StepState::TurnedBack;
                std::swap(now[from], now[to]);
            }
        }
        // Where each file of the group ends: at home, at its target, or else a stray. (Where the
        // disk matched no arrangement, the reasons say what was found.)
        if (!known) return;
        std::vector<Identity> final = group.Start;
        for (const auto& [from, to] : group.Slots)
            std::swap(final[from], final[to]);
        for (size_t k = 0; k < now.size(); ++k) {
            if (now[k] == group.Start[k] || now[k] == final[k]) continue;
            for (size_t home = 0; home < group.Start.size(); ++home)
                if (group.Start[home] == now[k]) m_out.Strays[group.RowAtStart[home]] = *group.Names[k];
        }
    }

    bool Rename(const std::string& from, const std::string& to) {
        const Result<RenameMethod> moved = RenameNoReplace(from, to, m_folders);
        if (moved) m_folders.ForgetUnder(from);
        m_lastError = moved ? 0 : moved.error().Code;
        return moved.has_value();
    }

    StepState Carry(size_t i) {
        const MoveStep& step = m_steps[i];
        if (step.IsExchange()) return CarryExchange(i);
        if (m_checkIdentity) {
            // A file with another row's name too: at the row's target it may be that other name.
            const bool linked = m_linked[step.Row];
            if (m_firstStep[step.Row] == i)
                m_rowAtFinal[step.Row] = !linked && IsTheFile(m_steps[m_lastStep[step.Row]].To, step);
            if (m_rowAtFinal[step.Row]) return StepState::AlreadyDone;
            if (!IsTheFile(step.From, step)) {
                if (IsTheFile(step.To, step)) return StepState::AlreadyDone;
                m_out.Reasons[i] = StatPath(step.From, m_folders).Exists
                                       ? step.From + " is no longer the file that was renamed"
                                       : step.From + " is missing";
                return StepState::Failed;
            }
        } else if (!IsTheFile(step.From, step)) {
            const bool there = StatPath(step.From, m_folders).Exists;
            m_out.Reasons[i] = there ? step.From + " is no longer the file the run planned to rename"
                                     : step.From + " is missing";
            m_out.Errors[i] = there ? kNotThePlannedFile : ENOENT;
            return StepState::Failed;
        }
        if (Rename(step.From, step.To)) return StepState::Moved;
        if (m_checkIdentity && m_lastError == EEXIST && !m_linked[step.Row] && IsTheFile(step.To, step)) {
            // Both names lead to the file: a move by link and unlink was cut short. Dropping the
            // old name loses nothing.
            FolderHandles::At from = m_folders.Resolve(step.From);
            if (unlinkat(from.Fd, from.Name, step.IsDir ? AT_REMOVEDIR : 0) == 0) return StepState::Moved;
        }
        m_out.Reasons[i] = step.To + ": " + std::strerror(m_lastError);
        m_out.Errors[i] = m_lastError;
        return StepState::Failed;
    }

    void RunGroup(size_t begin, size_t end) {
        size_t i = begin;
        for (; i < end; ++i) {
            m_out.Steps[i] = Carry(i);
            if (m_out.Steps[i] == StepState::Failed) break;
        }
        if (i == end) return;
        for (size_t k = i + 1; k < end; ++k)
            m_out.Steps[k] = StepState::Failed;
        // Turn back what was done, nearest first; the first step parked a file under a
        // temporary name, which goes home or else to its row's target.
        for (size_t k = i; k-- > begin + 1;) {
            const MoveStep& step = m_steps[k];
            if (m_out.Steps[k] == StepState::Moved && Rename(step.To, step.From))
                m_out.Steps[k] = StepState::TurnedBack;
        }
        if (begin == i || !StepDone(m_out.Steps[begin])) return;
        const MoveStep& park = m_steps[begin];
        if (Rename(park.To, park.From)) {
            m_out.Steps[begin] = StepState::TurnedBack;
            return;
        }
        std::string second;
        for (size_t k = end; k-- > begin + 1;)
            if (m_steps[k].Row == park.Row) {
                second = m_steps[k].To;
                break;
            }
        if (!second.empty() && Rename(park.To, second)) {
            m_out.Steps[begin] = StepState::TurnedBack;
            m_out.Strays[park.Row] = second;
            return;
        }
        m_out.Strays[park.Row] = park.To;
    }

    const std::vector<MoveStep>& m_steps;
    bool m_checkIdentity;
    FolderHandles m_folders;
    PlannedMovesOutcome m_out;
    int m_lastError = 0;
    std::vector<size_t> m_firstStep;
    std::vector<size_t> m_lastStep;
    std::vector<bool> m_rowAtFinal;
    std::vector<bool> m_linked; // by row: the row's file is also another row's
    static constexpr size_t kFolderCheckInterval = 16;
};

} // namespace

PlannedMovesOutcome CarryOutPlannedMoves(const std::vector<MoveStep>& steps, IdentityCheck check,
                                         const StepProgress& progress, const StepWatch& watch) {
    return PlannedMoves(steps, check).Run(progress, watch);
}

std::vector<MoveStep> ReversedSteps(const std::vector<MoveStep>& steps) {
    std::vector<MoveStep> reversed(steps.rbegin(), steps.rend());
    for (MoveStep& step : reversed)
        std::swap(step.From, step.To);
    return reversed;
}

} // namespace norvanta
