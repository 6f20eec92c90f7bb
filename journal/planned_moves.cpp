// SPDX-License-Identifier: GPL-3.0-or-later
#include "journal/planned_moves.h"

#include "platform/file_system.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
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
            rows = std::max(rows, step.Row + 1);
        m_firstStep.assign(rows, SIZE_MAX);
        m_lastStep.assign(rows, SIZE_MAX);
        m_rowAtFinal.assign(rows, false);
        m_linked.assign(rows, false);
        for (size_t i = 0; i < steps.size(); ++i) {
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
            if (step.IsDir) continue;
            auto [it, inserted] = owners.try_emplace(key(step), Owner{step.Row, false});
            if (!inserted && it->second.Row != step.Row) it->second.Shared = true;
        }
        for (const MoveStep& step : steps)
            if (!step.IsDir && owners.at(key(step)).Shared) m_linked[step.Row] = true;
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

    bool IsTheFile(const std::string& path, const MoveStep& step) {
        PathStat stat = StatPath(path, m_folders);
        return stat.Exists && stat.Dev == step.Dev && stat.Ino == step.Ino;
    }

    bool Rename(const std::string& from, const std::string& to) {
        const Result<RenameMethod> moved = RenameNoReplace(from, to, m_folders);
        if (moved) m_folders.ForgetUnder(from);
        m_lastError = moved ? 0 : moved.error().Code;
        return moved.has_value();
    }

    StepState Carry(size_t i) {
        const MoveStep& step = m_steps[i];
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
