// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Carrying out journalled steps in order, groups turned back when a step fails; used by runs,
// undo, redo and recovery.

#include "journal/run_journal.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace norvanta {

enum class StepState : uint8_t {
    Pending,
    Moved,       // carried out now
    AlreadyDone, // the file was found where the step puts it
    Failed,
    TurnedBack, // carried out, then turned back with its group
};

struct PlannedMovesOutcome {
    std::vector<StepState> Steps;
    // Rows whose file is neither at its first step's source nor at its last step's target.
    std::unordered_map<uint32_t, std::string> Strays;
    // Why a step failed, for steps that failed with a reason worth showing (by step).
    std::unordered_map<size_t, std::string> Reasons;
    // The errno of each step the file system refused (by step), or kNotThePlannedFile.
    std::unordered_map<size_t, int> Errors;
    // Stopped on request: the steps after the last group carried out are still Pending.
    bool Stopped = false;
};

// The Error of a step whose source is not the file the plan recorded (a folder swapped, another
// process at work): nothing was moved.
inline constexpr int kNotThePlannedFile = -2;

// How a file is known to be the one a step moves.
enum class IdentityCheck : uint8_t {
    // The entry at the step's source must be the very file (device and inode) the plan recorded:
    // a fresh run, which never moves a file the plan did not see.
    Source,
    // As Source, and a file already where a step (or its row's last step) puts it is left there:
    // a replay, safe to repeat after any interruption.
    Replay,
};

// Told how many steps are settled, every so many steps and at the end.
using StepProgress = std::function<void(size_t done)>;
inline constexpr size_t kStepProgressInterval = 256;

// What the caller of a long carrying out may ask of it, from another thread.
struct StepWatch {
    // Once set, no group of steps starts: the run stops between two moves, never inside a group
    // (a cycle or a name change through a temporary name), so every file is under a name the
    // plan gives it.
    const std::atomic<bool>* Stop = nullptr;
    // Told every step's outcome once its group has ended, on the carrying thread.
    std::function<void(size_t step, StepState state)> Settled;
};

// Carries out planned steps in their order, never replacing anything, each file checked as
// `check` says; a folder found to be another than the one opened (swapped while the run went
// on) is opened again, so its files fail the check. When a step of a group fails, the group's
// steps done so far are turned back, nearest first. Replay is how undo, redo and the recovery
// of an interrupted run are carried out. Two rows of one file (hard links) are told apart by
// their names only: for them a file at a step's target is not taken for a step done.
PlannedMovesOutcome CarryOutPlannedMoves(const std::vector<MoveStep>& steps, IdentityCheck check,
                                         const StepProgress& progress = {}, const StepWatch& watch = {});

// The steps that bring every file back: the plan turned around, each step reversed.
std::vector<MoveStep> ReversedSteps(const std::vector<MoveStep>& steps);

// Whether a step's outcome leaves its file at the step's target.
inline bool StepDone(StepState state) {
    return state == StepState::Moved || state == StepState::AlreadyDone;
}

} // namespace norvanta
