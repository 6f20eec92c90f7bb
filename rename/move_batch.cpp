// SPDX-License-Identifier: GPL-3.0-or-later
#include "rename/move_batch.h"

#include "base/name_hash.h"
#include "base/path_text.h"
#include "platform/file_system.h"
#include "rename/plan_view.h"

#include <bit>
#include <cerrno>
#include <stdexcept>

namespace norvanta {

namespace {

constexpr size_t kNone = static_cast<size_t>(-1);

inline uint64_t HashText(std::string_view text) {
    return HashName(text);
}

} // namespace

MoveBatch::MoveBatch(size_t rowCount, PlanView& view, ProgressFunction progress)
    : m_view(&view), m_progress(std::move(progress)), m_total(rowCount) {
    if (rowCount >= UINT32_MAX) throw std::length_error("too many rows for one batch");
}

// Made when the first row is given: a dry run decided at once gives none, and a million rows'
// tables take a while to fill.
void MoveBatch::EnsureRows() {
    if (m_rowsMade) return;
    m_rowsMade = true;
    m_rowToMove.assign(m_total, kNoRow);
    m_mayMove.assign(m_total, false);
    m_decided.assign(m_total, false);
    m_firstWaiter.assign(m_total, kNone);
    m_paths.assign(m_total, nullptr);
    m_moves.reserve(m_total);
    m_nextWaiter.reserve(m_total);
    m_claims.Reserve(m_total);
}

MoveBatch::~MoveBatch() = default;

PathStat MoveBatch::Stat(std::string_view path) {
    return m_view->Stat(std::string(path));
}

void MoveBatch::AddSource(size_t row, const RowPath& path, bool mayMove) {
    EnsureRows();
    m_paths[row] = &path;
    m_mayMove[row] = mayMove;
}

uint32_t MoveBatch::FindClaim(std::string_view path) const {
    return FindClaim(path, HashText(path));
}

uint32_t MoveBatch::FindClaim(std::string_view path, uint64_t hash) const {
    const uint32_t exact = m_claims.Find(hash, [&](uint32_t id) { return m_moves[id].To == path; });
    if (exact != HashSlots::kNone || m_foldedClaims.empty()) return exact;
    auto folded = m_foldedClaims.find(FoldedPath(path));
    return folded == m_foldedClaims.end() ? HashSlots::kNone : folded->second;
}

bool MoveBatch::CaseBlind(std::string_view folder) {
    if (folder != m_lastNamingFolder) {
        m_lastNamingFolder = folder;
        m_lastCaseBlind = NamingOf(folder).CaseBlind;
    }
    return m_lastCaseBlind;
}

std::string MoveBatch::FoldedPath(std::string_view path) {
    const std::string_view folder = FolderWithSlash(path);
    return std::string(folder) + FoldedName(path.substr(folder.size()));
}

void MoveBatch::ClaimFolded(std::string_view to, uint32_t move) {
    if (CaseBlind(FolderWithSlash(to))) m_foldedClaims.try_emplace(FoldedPath(to), move);
}

MoveBatch::RowHashes MoveBatch::HashesOf(std::string_view source, std::string_view target) {
    RowHashes hashes = NameHashesOf(source, target);
    hashes.Source = HashText(source);
    hashes.Target = HashText(target);
    return hashes;
}

MoveBatch::RowHashes MoveBatch::NameHashesOf(std::string_view source, std::string_view target) {
    return RowHashes{0, 0, HashText(source.substr(FolderWithSlash(source).size())),
                     HashText(target.substr(FolderWithSlash(target).size()))};
}

void MoveBatch::ReadAhead(std::vector<std::string> folders) {
    m_view->ReadAhead(std::move(folders));
}

void MoveBatch::Prefetch(size_t row, const RowHashes& hashes) const {
    m_claims.Prefetch(hashes.Target);
    m_claims.Prefetch(hashes.Source);
    m_view->Prefetch(FolderWithSlash(*m_paths[row]),
                     PlanView::NameHashes{hashes.SourceName, hashes.TargetName});
}

void MoveBatch::PrefetchEntry(size_t row, const RowHashes& hashes, int stage) const {
    m_view->PrefetchEntry(FolderWithSlash(*m_paths[row]), hashes.SourceName, stage);
}

void MoveBatch::EnsureSourceIndex() {
    if (m_sourceIndexBuilt) return;
    m_sourceIndexBuilt = true;
    m_sources.Reserve(m_paths.size());
    for (size_t row = 0; row < m_paths.size(); ++row) {
        if (!m_paths[row]) continue;
        const uint64_t hash = HashText(*m_paths[row]);
        if (FindSource(*m_paths[row], hash) == kNoRow) m_sources.Insert(hash, static_cast<uint32_t>(row));
        if (CaseBlind(FolderWithSlash(*m_paths[row])))
            m_foldedSources.try_emplace(FoldedPath(*m_paths[row]), row);
    }
}

size_t MoveBatch::FindSource(std::string_view path, uint64_t hash) const {
    const uint32_t row = m_sources.Find(hash, [&](uint32_t r) { return *m_paths[r] == path; });
    return row == HashSlots::kNone ? kNoRow : row;
}

// Whether `other` will leave its current name, as far as `row` can know.
bool MoveBatch::MovesAway(size_t row, size_t other) const {
    if (other == row) return false;
    if (!m_decided[other]) return m_mayMove[other];
    size_t move = MoveOf(other);
    return move != kNoRow && m_moves[move].Status == State::Pending;
}

void MoveBatch::EnsureInodeIndex() {
    if (m_inodeIndexBuilt) return;
    m_inodeIndexBuilt = true;
    for (size_t row = 0; row < m_paths.size(); ++row) {
        bool holdsItsFile = m_decided[row]
                                ? MoveOf(row) != kNoRow && m_moves[MoveOf(row)].Status == State::Pending
                                : m_mayMove[row];
        if (!m_paths[row] || !holdsItsFile) continue;
        PathStat stat = Stat(*m_paths[row]);
        if (!stat.Exists) continue;
        auto [it, inserted] = m_inodes.try_emplace(InodeKey{stat.Dev, stat.Ino}, row);
        // The same entry listed twice, or hard links: an entry found by another name cannot
        // be told apart, so it is nobody's.
        if (!inserted) it->second = kNoRow;
    }
}

size_t MoveBatch::EarlierRowOfPath(size_t row) {
    EnsureSourceIndex();
    const size_t source = FindSource(*m_paths[row], HashText(*m_paths[row]));
    return source < row ? source : kNoRow;
}

bool MoveBatch::HasMoved(size_t row) const {
    if (row >= m_rowToMove.size()) return false;
    const size_t move = MoveOf(row);
    return move != kNoRow && m_moves[move].Status == State::Moved;
}

bool MoveBatch::SourceReplaced(size_t row) const {
    return SourceReplaced(row, RowHashes{HashText(*m_paths[row]), 0, 0, 0});
}

bool MoveBatch::SourceReplaced(size_t row, const RowHashes& hashes) const {
    uint32_t claim = FindClaim(*m_paths[row], hashes.Source);
    return claim != HashSlots::kNone && m_moves[claim].Status == State::Moved;
}

PathStat MoveBatch::StatSource(size_t row) {
    EnsureRows();
    PathStat stat = Stat(*m_paths[row]);
    if (stat.Exists && SourceReplaced(row)) return PathStat{};
    return stat;
}

MoveBatch::Attempt MoveBatch::TryMove(size_t row, std::string_view to, int& error, const RowHashes& hashes) {
    EnsureRows();
    const std::string_view from = *m_paths[row];
    if (int failure = RenameRow(row, from, to, &hashes); failure != 0) {
        error = failure;
        // The source and the target share their folder: when that is gone (or is no folder any
        // more), so is the source.
        if (failure == ENOENT || failure == ENOTDIR) return Attempt::SourceMissing;
        return failure == EEXIST ? Attempt::TargetTaken : Attempt::Failed;
    }
    const int8_t isDir = m_lastIsDir;
    const size_t m = m_moves.size();
    m_rowToMove[row] = m;
    m_decided[row] = true;
    m_moves.push_back(Move{row, kNoRow, to, false, isDir, State::Pending});
    m_nextWaiter.push_back(kNone);
    m_claims.Insert(hashes.Target, static_cast<uint32_t>(m));
    ClaimFolded(to, static_cast<uint32_t>(m));
    Settle(m_moves[m], true);
    ReleaseWaiters(row);
    return Attempt::Moved;
}

MoveBatch::TargetCheck MoveBatch::CheckTarget(size_t row, std::string_view targetText) {
    EnsureRows();
    uint32_t claim = FindClaim(targetText);
    if (claim != HashSlots::kNone) {
        Move& claimer = m_moves[claim];
        if (claimer.IsDir < 0)
            claimer.IsDir = Stat(claimer.Status == State::Moved ? claimer.To : From(claimer)).IsDir;
        return {TargetKind::Claimed, claimer.IsDir == 1, claimer.Row};
    }
    const std::string target(targetText);
    PathStat stat = Stat(target);
    if (!stat.Exists) return {TargetKind::Free, false, kNoRow};
    EnsureSourceIndex();
    size_t other = FindSource(target, HashText(target));
    // Where letter case is ignored, the entry found may be a listed one under another spelling:
    // the row's own (a change of letter case only), or another row's.
    if (other == kNoRow && !m_foldedSources.empty())
        if (auto folded = m_foldedSources.find(FoldedPath(target)); folded != m_foldedSources.end())
            other = folded->second;
    if (other != kNoRow) {
        if (other == row) return {TargetKind::Self, stat.IsDir, row};
        if (MovesAway(row, other)) return {TargetKind::WaitFor, stat.IsDir, other};
        return {TargetKind::Held, stat.IsDir, other};
    }
    // A dry run's listing knows no link counts.
    if (stat.Links == 0) stat = m_view->ExactStat(target);
    // Another name for a listed entry: on a file system that ignores letter case, the same entry.
    // A file with several hard links is not that: its other names are files of their own here.
    if (stat.IsDir || stat.Links == 1) {
        EnsureInodeIndex();
        auto inode = m_inodes.find(InodeKey{stat.Dev, stat.Ino});
        if (inode != m_inodes.end() && inode->second != kNoRow) {
            other = inode->second;
            if (other == row) return {TargetKind::Self, stat.IsDir, row};
            if (MovesAway(row, other)) return {TargetKind::WaitFor, stat.IsDir, other};
        }
    }
    return {TargetKind::Held, stat.IsDir, kNoRow};
}

void MoveBatch::Stay(size_t row) {
    EnsureRows();
    m_decided[row] = true;
    ++m_done;
    Report(false);
    FailWaiters(row);
}

void MoveBatch::AddMove(size_t row, std::string_view to, const TargetCheck& check, bool isDir) {
    EnsureRows();
    const size_t m = m_moves.size();
    const size_t waitsFor = check.Kind == TargetKind::WaitFor ? check.Row : kNoRow;
    m_rowToMove[row] = m;
    m_decided[row] = true;
    m_moves.push_back(
        Move{row, waitsFor, to, check.Kind == TargetKind::Self, static_cast<int8_t>(isDir), State::Pending});
    m_nextWaiter.push_back(kNone);
    m_claims.Insert(HashText(m_moves[m].To), static_cast<uint32_t>(m));
    ClaimFolded(to, static_cast<uint32_t>(m));
    if (waitsFor == kNoRow) return RunChain(m);
    if (m_decided[waitsFor] &&
        (MoveOf(waitsFor) == kNoRow || m_moves[MoveOf(waitsFor)].Status == State::Failed)) {
        Settle(m_moves[m], false);
        return FailWaiters(row);
    }
    m_nextWaiter[m] = m_firstWaiter[waitsFor];
    m_firstWaiter[waitsFor] = m;
}

void MoveBatch::Settle(Move& move, bool moved, const std::string* finalPath, int error) {
    move.Status = moved ? State::Moved : State::Failed;
    move.Error = moved ? 0 : error;
    if (finalPath && *finalPath != (moved ? move.To : From(move))) m_strayPaths.emplace(move.Row, *finalPath);
    ++m_done;
    Report(false);
}

void MoveBatch::Report(bool last) {
    if (m_progress && (last || m_done % 256 == 0)) m_progress(m_done, m_total);
}

// Returns the errno of a failure, 0 on success. Nothing moves on disk: the view takes the move,
// and a plan records it as a step.
int MoveBatch::RenameRow(size_t row, std::string_view from, std::string_view to, const RowHashes* hashes) {
    PathStat moved;
    const PlanView::NameHashes names =
        hashes ? PlanView::NameHashes{hashes->SourceName, hashes->TargetName} : PlanView::NameHashes{};
    m_lastError = m_view->Rename(from, to, &moved, hashes ? &names : nullptr);
    if (m_lastError != 0) return m_lastError;
    m_lastIsDir = moved.IsDir ? 1 : 0;
    if (m_plan)
        m_plan->push_back(MoveStep{std::string(from), std::string(to), moved.Dev, moved.Ino,
                                   static_cast<uint32_t>(row), m_group, moved.IsDir});
    return 0;
}

std::optional<std::string> MoveBatch::Park(size_t row, std::string_view from) {
    const std::string folder(FolderWithSlash(from));
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string temp = TemporaryName(folder);
        const int error = RenameRow(row, from, temp);
        if (error == 0) return temp;
        if (error != EEXIST) return std::nullopt;
    }
    return std::nullopt;
}

// Brings a file parked at `temp` back to `home`, or else to `second`; if both are taken by now
// (only a racing process can do that) it has to stay where it is.
std::string MoveBatch::Restore(size_t row, const std::string& temp, std::string_view home,
                               std::string_view second) {
    if (Rename(row, temp, home)) return std::string(home);
    if (!second.empty() && Rename(row, temp, second)) return std::string(second);
    return temp;
}

bool MoveBatch::MoveOne(Move& move) {
    if (!move.Self) {
        bool moved = Rename(move.Row, From(move), move.To);
        Settle(move, moved, nullptr, m_lastError);
        return moved;
    }
    // A change the file system sees as no change (letter case on vfat): the entry has to leave
    // its name before it can take the new spelling.
    GroupSteps group(*this);
    std::optional<std::string> temp = Park(move.Row, From(move));
    if (temp && Rename(move.Row, *temp, move.To)) {
        Settle(move, true);
        return true;
    }
    const int error = m_lastError;
    if (!temp) {
        Settle(move, false, nullptr, error);
        return false;
    }
    std::string where = Restore(move.Row, *temp, From(move), {});
    Settle(move, false, &where, error);
    return false;
}

void MoveBatch::RunChain(size_t start) {
    std::vector<size_t> stack{start};
    while (!stack.empty()) {
        Move& move = m_moves[stack.back()];
        stack.pop_back();
        if (!MoveOne(move)) {
            FailWaiters(move.Row);
            continue;
        }
        for (size_t w = m_firstWaiter[move.Row]; w != kNone; w = m_nextWaiter[w])
            if (m_moves[w].Status == State::Pending) stack.push_back(w);
    }
}

// Rows that waited for the name of a row that did not move keep their own names.
void MoveBatch::FailWaiters(size_t row) {
    if (m_firstWaiter[row] == kNone) return;
    std::vector<size_t> stack{row};
    while (!stack.empty()) {
        size_t r = stack.back();
        stack.pop_back();
        for (size_t w = m_firstWaiter[r]; w != kNone; w = m_nextWaiter[w]) {
            Move& waiter = m_moves[w];
            if (waiter.Status != State::Pending) continue;
            Settle(waiter, false);
            stack.push_back(waiter.Row);
        }
    }
}

void MoveBatch::ReleaseWaiters(size_t row) {
    if (m_moves[MoveOf(row)].Status == State::Failed) return FailWaiters(row);
    for (size_t w = m_firstWaiter[row]; w != kNone; w = m_nextWaiter[w])
        if (m_moves[w].Status == State::Pending) RunChain(w);
}

int MoveBatch::ExchangeRows(size_t row, size_t other, std::string_view a, std::string_view b) {
    PathStat first;
    PathStat second;
    m_lastError = m_view->Exchange(a, b, &first, &second);
    if (m_lastError != 0) return m_lastError;
    if (m_plan) {
        MoveStep step{std::string(a), std::string(b), first.Dev, first.Ino, static_cast<uint32_t>(row),
                      m_group,        first.IsDir};
        step.Kind = StepKind::Exchange;
        step.OtherDev = second.Dev;
        step.OtherIno = second.Ino;
        step.OtherRow = static_cast<uint32_t>(other);
        step.OtherIsDir = second.IsDir;
        m_plan->push_back(std::move(step));
    }
    return 0;
}

// A cycle whose names are each another row's very name, in a folder whose file system exchanges
// names and tells letter case apart, of files that are not one another's hard links.
bool MoveBatch::CanExchange(const std::vector<size_t>& cycle) {
    const std::string_view folder = FolderWithSlash(From(m_moves[cycle[0]]));
    if (folder != m_lastExchangeFolder) {
        m_lastExchangeFolder = folder;
        m_lastExchanges = ExchangeWorksIn(folder);
    }
    if (!m_lastExchanges || CaseBlind(folder)) return false;
    for (size_t k = 0; k < cycle.size(); ++k) {
        const Move& move = m_moves[cycle[k]];
        const Move& next = m_moves[cycle[(k + 1) % cycle.size()]];
        if (move.Self || move.To != From(next) || FolderWithSlash(From(move)) != folder) return false;
    }
    // Two names of one file are found by the exchange itself, which then changes nothing.
    if (cycle.size() == 2) return true;
    std::unordered_map<uint64_t, uint64_t> inodes; // by inode: device
    for (size_t c : cycle) {
        const PathStat stat = Stat(From(m_moves[c]));
        if (!stat.Exists) return false;
        auto [it, inserted] = inodes.try_emplace(stat.Ino, stat.Dev);
        if (!inserted && it->second == stat.Dev) return false;
    }
    return true;
}

// cycle[k] takes the name of cycle[k + 1], the last one takes that of cycle[0]: the first name
// trades places with each of the others in turn, which brings every file to its new name and
// the last one to the first name. Should an exchange fail, those done are exchanged back. False,
// with nothing planned, when the first two names are one file's.
bool MoveBatch::RunExchanges(const std::vector<size_t>& cycle) {
    GroupSteps group(*this);
    const std::string_view hub = From(m_moves[cycle[0]]);
    size_t k = 1;
    for (; k < cycle.size(); ++k)
        if (ExchangeRows(m_moves[cycle[k - 1]].Row, m_moves[cycle[k]].Row, hub, From(m_moves[cycle[k]])) != 0)
            break;
    if (k == 1 && m_lastError == kSameEntry) return false;
    if (k == cycle.size()) {
        for (size_t c : cycle)
            Settle(m_moves[c], true);
        return true;
    }
    const int error = m_lastError;
    for (size_t j = k; j-- > 1;)
        (void)ExchangeRows(m_moves[cycle[j - 1]].Row, m_moves[cycle[j]].Row, From(m_moves[cycle[j]]), hub);
    for (size_t c : cycle)
        Settle(m_moves[c], false, nullptr, error);
    return true;
}

// cycle[k] takes the name of cycle[k + 1], the last one takes that of cycle[0]. Unless the names
// can be exchanged, the first file steps aside to a temporary name, the others follow from the
// back, and the first one comes last. If a move fails, the ones done are turned back so the
// cycle keeps its names.
void MoveBatch::RunCycle(const std::vector<size_t>& cycle) {
    if (CanExchange(cycle) && RunExchanges(cycle)) return;
    Move& first = m_moves[cycle[0]];
    GroupSteps group(*this);
    std::optional<std::string> temp = Park(first.Row, From(first));
    if (!temp) {
        for (size_t c : cycle)
            Settle(m_moves[c], false, nullptr, m_lastError);
        return;
    }
    size_t k = cycle.size() - 1;
    for (; k >= 1; --k) {
        Move& move = m_moves[cycle[k]];
        if (!Rename(move.Row, From(move), move.To)) {
            move.Error = m_lastError;
            break;
        }
    }
    if (k == 0 && Rename(first.Row, *temp, first.To)) {
        for (size_t c : cycle)
            Settle(m_moves[c], true);
        return;
    }
    // Moves cycle[k + 1 .. end] were done; undo them nearest first.
    for (size_t j = k + 1; j < cycle.size(); ++j) {
        Move& move = m_moves[cycle[j]];
        bool back = Rename(move.Row, move.To, From(move));
        Settle(move, !back);
    }
    for (size_t j = 1; j <= k && j < cycle.size(); ++j)
        Settle(m_moves[cycle[j]], false, nullptr, m_moves[cycle[j]].Error);
    const int lastError = k == 0 ? m_lastError : 0;
    std::string where = Restore(first.Row, *temp, From(first), first.To);
    Settle(first, where == first.To, &where, lastError);
}

void MoveBatch::Finish(const std::function<void(const Outcome&)>& outcome) {
    // What is still pending waits, directly or not, on a cycle of moves.
    std::vector<size_t> walkMark;
    for (size_t m = 0; m < m_moves.size(); ++m) {
        if (m_moves[m].Status != State::Pending) continue;
        if (walkMark.empty()) walkMark.assign(m_moves.size(), kNone);
        size_t x = m;
        while (walkMark[x] != m) {
            walkMark[x] = m;
            x = MoveOf(m_moves[x].WaitsForRow);
        }
        std::vector<size_t> cycle{x};
        for (size_t y = MoveOf(m_moves[x].WaitsForRow); y != x; y = MoveOf(m_moves[y].WaitsForRow))
            cycle.push_back(y);
        RunCycle(cycle);
        for (size_t c : cycle)
            ReleaseWaiters(m_moves[c].Row);
    }
    Report(true);
    for (const Move& move : m_moves)
        outcome(Outcome{move.Row, move.WaitsForRow, move.Error, move.Status == State::Moved});
}

} // namespace norvanta
