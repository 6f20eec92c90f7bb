#pragma once

#include "journal/run_journal.h"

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
    // The errno of each step the file system refused (by step).
    std::unordered_map<size_t, int> Errors;
};

// Told how many steps are settled, every so many steps and at the end.
using StepProgress = std::function<void(size_t done)>;
inline constexpr size_t kStepProgressInterval = 256;

// Carries out planned steps in their order, never replacing anything. When a step of a group
// fails, the group's steps done so far are turned back, nearest first.
//
// With `checkIdentity` each file is moved only if the entry at the step's source is the very file
// the plan recorded (device and inode); a file already at its row's final place, or at a step's
// target, is left there. That makes a replay safe to repeat after any interruption: it is how
// undo, redo and the recovery of an interrupted run are carried out.
PlannedMovesOutcome CarryOutPlannedMoves(const std::vector<MoveStep>& steps, bool checkIdentity,
                                         const StepProgress& progress = {});

// The steps that bring every file back: the plan turned around, each step reversed.
std::vector<MoveStep> ReversedSteps(const std::vector<MoveStep>& steps);

// Whether a step's outcome leaves its file at the step's target.
inline bool StepDone(StepState state) {
    return state == StepState::Moved || state == StepState::AlreadyDone;
}

} // namespace norvanta
