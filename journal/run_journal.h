// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// RunJournal: the write-ahead journal of one run (header, plan, progress marks, end) and its
// reader.

#include "base/result.h"

#include <cstdint>
#include <ctime>
#include <string>
#include <unordered_map>
#include <vector>

namespace norvanta {

enum class StepKind : uint8_t {
    Move,     // From to To, which must be free
    Exchange, // the entries at From and To trade names in one atomic call
};

// One rename on disk, as planned before any file moves. A step never leaves its folder: the
// target is a name in the folder of the source.
struct MoveStep {
    std::string From;
    std::string To;
    uint64_t Dev = 0; // the file that moves, as lstat saw it when the plan was made
    uint64_t Ino = 0;
    uint32_t Row = 0;   // the row of the run the file belongs to
    uint32_t Group = 0; // non-zero: steps that are turned back together when one fails (a cycle)
    bool IsDir = false;
    StepKind Kind = StepKind::Move;
    // An exchange: the entry at To, which goes to From, and its row.
    uint64_t OtherDev = 0;
    uint64_t OtherIno = 0;
    uint32_t OtherRow = 0;
    bool OtherIsDir = false;
    bool operator==(const MoveStep&) const = default;

    bool IsExchange() const { return Kind == StepKind::Exchange; }
};

// One file's part in a step: a move has one, an exchange two (the second file goes the other way).
struct StepMovement {
    uint32_t Row;
    const std::string* From;
    const std::string* To;
    uint64_t Dev;
    uint64_t Ino;
};
template <typename Function> void ForEachMovement(const MoveStep& step, Function&& function) {
    function(StepMovement{step.Row, &step.From, &step.To, step.Dev, step.Ino});
    if (step.IsExchange())
        function(StepMovement{step.OtherRow, &step.To, &step.From, step.OtherDev, step.OtherIno});
}

enum class RunKind : uint8_t { Rename = 'R', Undo = 'U', Redo = 'D' };
// How a run ended: carried out, brought to an end after an interruption, or stopped by the user
// between two moves (the steps it never started are among NotDone, so an undo takes back exactly
// the moves that happened).
enum class RunEnd : uint8_t { Done = 'd', Finished = 'f', RolledBack = 'b', Stopped = 's' };

struct RunHeader {
    RunKind Kind = RunKind::Rename;
    std::time_t Time = 0;
    uint64_t Of = 0;    // undo and redo: the run they turn back
    uint64_t Rows = 0;  // rows of the run
    std::string Folder; // the folder of the first row, to show
};

// Everything a journal file holds.
struct RunRecord {
    uint64_t Id = 0;
    std::string Path;
    RunHeader Header;
    std::vector<MoveStep> Steps;
    bool HasHeader = false; // the header is there whole (a journal cut short at its start has none)
    bool Planned = false;   // the plan was written completely
    uint64_t StepCount = 0; // steps of the plan, also when they are not read
    uint64_t Marked = 0;    // steps known to be carried out (progress marks)
    bool Complete = false;  // the run (or its recovery) came to an end
    RunEnd End = RunEnd::Done;
    std::vector<uint64_t> NotDone;                    // steps that did not happen (failed or turned back)
    std::unordered_map<uint32_t, std::string> Strays; // rows whose file is neither home nor at its target
    // Why the journal cannot be trusted from some record on (a checksum that does not match, a
    // record that makes no sense, a file that cannot be read); empty when it is whole. What was
    // read before the damage stands.
    std::string Damage;
    uint64_t WholeBytes = 0; // where the last whole record ends: anything after it is cut away

    // A run that may have moved files and has no end record: it can be finished or rolled back.
    bool Interrupted() const { return !Complete && Planned; }
    // Damaged where nothing of the run can be proved: its header or its plan.
    bool Unusable() const { return !Damage.empty() && !Complete && (!HasHeader || !Planned); }
};

// The journal of one run, written ahead of its moves: the header when created, the whole plan
// (flushed to disk) before the first move, progress marks while moving, the end record last. The
// file lives in the user's private state folder, is created 0600 and never through a link, and
// stays locked while the run is under way so that no other process takes it for an interrupted
// one.
class RunJournal {
public:
    RunJournal() = default;
    ~RunJournal();
    RunJournal(RunJournal&& other) noexcept;
    RunJournal& operator=(RunJournal&& other) noexcept;
    RunJournal(const RunJournal&) = delete;
    RunJournal& operator=(const RunJournal&) = delete;

    // A new journal with the next number in `folder` (which ends with "/").
    static Result<RunJournal> Create(const std::string& folder, const RunHeader& header);
    // An interrupted journal taken over by a recovery; fails when another process holds it, and
    // when the journal is damaged before its plan is whole. A record torn at the end (by a kill,
    // a full disk or a power cut), or damaged after the plan, is cut away first, so that what the
    // recovery writes follows the last whole record. `record` gets the journal as read (no steps).
    static Result<RunJournal> Resume(const std::string& path, RunRecord* record = nullptr);

    uint64_t Id() const { return m_id; }
    const std::string& Path() const { return m_path; }
    bool IsOpen() const { return m_fd >= 0; }

    // The plan, flushed to disk; nothing may move before this returns success.
    Result<void> WritePlan(const std::vector<MoveStep>& steps);
    // Steps carried out so far; not flushed (the plan and the files themselves are what recovery
    // relies on), and written only once kMarkInterval more steps are done. A failure is
    // remembered and reported by End.
    void Mark(uint64_t done);
    static constexpr uint64_t kMarkInterval = 4096;
    Result<void> End(RunEnd end, const std::vector<uint64_t>& notDone,
                     const std::unordered_map<uint32_t, std::string>& strays);
    void Close();

private:
    Result<void> Append(char type, const std::string& payload, bool sync);

    int m_fd = -1;
    uint64_t m_id = 0;
    std::string m_path;
    int m_markError = 0;
    uint64_t m_marked = 0;
    uint64_t m_end = 0; // where the next record goes
};

// Reads a journal; every record's checksum is checked. Refused: a file that is not a regular file
// of the user's own, and (unless `acceptDamage`) a damaged one; a plan with a step that leaves
// its folder or uses a name that is no name is damage. Without `withSteps` the plan is checked
// and counted, not decoded.
Result<RunRecord> ReadRunJournal(const std::string& path, bool withSteps = true, bool acceptDamage = false);

// The journals of a folder, oldest first (Steps left empty unless `withSteps`). None is left
// out: one that cannot be read is listed with its Damage.
std::vector<RunRecord> ListRunJournals(const std::string& folder, bool withSteps = false);
std::string RunJournalPath(const std::string& folder, uint64_t id);
// Whether a process is carrying out the run now (it holds the journal's lock).
bool RunJournalInUse(const std::string& path);
// Deletes the oldest complete journals beyond `keep`.
void PruneRunJournals(const std::string& folder, size_t keep);

} // namespace norvanta
