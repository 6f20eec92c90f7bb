// SPDX-License-Identifier: GPL-3.0-or-later
#include "rename/rename_plan.h"

#include "base/path_text.h"
#include "config/language.h"
#include "config/text_registry.h"
#include "platform/folder_naming.h"
#include "rename/name_limit.h"
#include "rules/new_name.h"
#include "rules/regex.h"
#include "rules/script_rule.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>

namespace norvanta {

namespace {

// A name the file system could take as one entry of the row's own folder.
bool UsableName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

RowReason ReasonOfError(int error) {
    if (error == MoveBatch::kFolderNotWritable) return RowReason::FolderNotWritable;
    return RowReason::SystemError;
}

bool IsClash(const MoveBatch::TargetCheck& check) {
    return check.Kind == MoveBatch::TargetKind::Claimed || check.Kind == MoveBatch::TargetKind::Held;
}

// Why a clash stops the row: another row's new name, a name a listed row keeps, or an entry
// outside the list.
RowReason ClashReason(const MoveBatch::TargetCheck& check) {
    if (check.Kind == MoveBatch::TargetKind::Claimed) return RowReason::SameTarget;
    return check.Row != kNoRow ? RowReason::TargetKept : RowReason::TargetExists;
}

// The rows with their folders resolved, when any folder is reached through a link or "..";
// nothing when every folder is already as the system resolves it.
std::shared_ptr<const std::vector<RenameRow>> ResolveRowFolders(const std::vector<RenameRow>& rows) {
    std::unordered_map<std::string_view, std::string> resolved;
    std::string_view last;
    const std::string* lastResolved = nullptr;
    bool any = false;
    const auto resolve = [&](std::string_view folder) -> const std::string& {
        if (lastResolved && folder == last) return *lastResolved;
        auto [it, inserted] = resolved.try_emplace(folder);
        if (inserted) {
            std::string path(folder);
            if (char* real = realpath(path.c_str(), nullptr)) {
                it->second = real;
                std::free(real);
                if (it->second.back() != '/') it->second += '/';
            } else {
                it->second = std::move(path);
            }
            any = any || it->second != folder;
        }
        last = folder;
        lastResolved = &it->second;
        return it->second;
    };
    for (const RenameRow& row : rows) {
        const std::string_view folder = FolderWithSlash(row.Path);
        if (!folder.empty()) resolve(folder);
    }
    if (!any) return nullptr;
    auto out = std::make_shared<std::vector<RenameRow>>(rows);
    // Looked up by the given rows' paths, which stay as they are.
    for (size_t i = 0; i < rows.size(); ++i) {
        const std::string_view folder = FolderWithSlash(rows[i].Path);
        if (folder.empty()) continue;
        const std::string& real = resolve(folder);
        if (real != folder) (*out)[i].Path = std::string(real).append(rows[i].Path.substr(folder.size()));
    }
    return out;
}

} // namespace

std::string UnreadText(std::string_view unread, const TextLookup& text) {
    std::string reason(unread);
    if (unread == kUnreadTooSlow)
        reason = Text(text, texts::kMetadataTooSlow);
    else if (unread == kUnreadTagTooLarge)
        reason = Text(text, texts::kTagBlockTooLarge);
    return FormatText(Text(text, texts::kNoData), {reason});
}

std::string ScriptFailureText(std::string_view failedName, const TextLookup& text) {
    const std::string detail(FailedNameDetail(failedName));
    switch (static_cast<ScriptFailure>(FailedNameKind(failedName))) {
    case ScriptFailure::TooLong:
        return Text(text, texts::kScriptTooLong);
    case ScriptFailure::TooMuchMemory:
        return Text(text, texts::kScriptTooMuchMemory);
    case ScriptFailure::NotAName:
        return FormatText(Text(text, texts::kScriptNotAName), {detail});
    case ScriptFailure::Error:
        break;
    }
    const ScriptProblem problem = ScriptProblemOf(detail);
    if (problem.Line == 0) return FormatText(Text(text, texts::kScriptError), {problem.Message});
    return FormatText(Text(text, texts::kScriptErrorOnLine), {std::to_string(problem.Line), problem.Message});
}

std::string RowReasonText(const RowOutcome& outcome, const TextLookup& text, const std::string& detail) {
    const std::string row = std::to_string(outcome.Other + 1);
    switch (outcome.Reason) {
    case RowReason::None:
        return outcome.Cut ? Text(text, texts::kNameCut) : std::string();
    case RowReason::SameTarget:
        return FormatText(Text(text, texts::kSameTargetAsRow), {row});
    case RowReason::TargetExists:
        return Text(text, texts::kTargetExists);
    case RowReason::TargetKept:
        return FormatText(Text(text, texts::kTargetKept), {row});
    case RowReason::TargetIsFolder:
        return Text(text, texts::kTargetIsFolder);
    case RowReason::NumberedTaken:
        return Text(text, texts::kNumberedNameTaken);
    case RowReason::UnusableName:
        return Text(text, texts::kUnusableName);
    case RowReason::InvalidRegex:
        return FormatText(Text(text, texts::kInvalidRegex), {detail});
    case RowReason::ScriptFailed:
        return ScriptFailureText(detail, text);
    case RowReason::SourceMissing:
        return Text(text, texts::kNoExist);
    case RowReason::FolderNotWritable:
        return Text(text, texts::kFolderNotWritable);
    case RowReason::SystemError:
        return std::strerror(outcome.Error);
    case RowReason::FileChanged:
        return Text(text, texts::kFileChanged);
    case RowReason::SameFileAsRow:
        return FormatText(Text(text, texts::kSameFileAsRow), {row});
    case RowReason::PatternTooSlow:
        return Text(text, texts::kPatternTooSlow);
    case RowReason::NotForThisFolder:
        return Text(text, texts::kNotForThisFolder);
    case RowReason::ContentPending:
        return Text(text, texts::kContentPending);
    case RowReason::Stopped:
        return Text(text, texts::kStoppedBeforeRow);
    }
    return {};
}

std::string RowStatusText(const RowOutcome& outcome, const TextLookup& text, const std::string& detail) {
    std::string status = RowStatusText(outcome.Result, text);
    if (((outcome.Result == RowResult::Failed || outcome.Result == RowResult::Unchanged) &&
         outcome.Reason != RowReason::None) ||
        (outcome.Result == RowResult::Succeeded && outcome.Cut))
        status += ": " + RowReasonText(outcome, text, detail);
    return status;
}

namespace {

// Decides a run's rows in row order over a batch. Two steps: every row's wanted name first (a
// row must know whether the file holding its target moves away), then each row's final target.
// On a big list a second thread names the rows ahead while this one decides.
class Planner {
public:
    Planner(const std::vector<RenameRow>& rows, const NewNameFunction& newName, bool resolveClashes,
            MoveBatch& batch, const std::string& invalidRegex, const std::atomic<bool>* cancel)
        : m_rows(rows), m_newName(newName), m_resolveClashes(resolveClashes), m_batch(batch),
          m_invalidRegex(invalidRegex), m_cancel(cancel), m_n(rows.size()),
          m_texts(std::make_shared<std::vector<TextArena>>(2)), m_gaveUp(new std::atomic<bool>[m_n]),
          m_cut(new std::atomic<bool>[m_n]) {
        m_plan.InvalidRegex = invalidRegex;
        m_plan.Rows.resize(m_n);
        m_plan.Names.resize(m_n);
        m_plan.Texts = m_texts;
    }
    // The naming thread uses every member: it is stopped and joined before any goes away.
    ~Planner() { StopNaming(); }
    Planner(const Planner&) = delete;
    Planner& operator=(const Planner&) = delete;

    RenamePlan Run() {
        // A thread costs more than it saves when there is little to read and name.
        if (m_n >= kReadAheadRows) ReadFoldersAhead();
        StartNaming();
        constexpr size_t kAhead = 16;
        for (size_t i = 0; i < m_n; ++i) {
            if (Cancelled(i) || !GiveSourcesUpTo(i + kAhead + 1)) return Stopped();
            HashUpTo(i + kAhead);
            // The look-ups of a big list are random reads of memory: asked for ahead.
            if (i + kAhead < m_n) m_batch.Prefetch(i + kAhead, HashesOf(i + kAhead));
            if (i + kAhead / 2 < m_n) m_batch.PrefetchEntry(i + kAhead / 2, HashesOf(i + kAhead / 2), 1);
            if (i + kAhead / 4 < m_n) m_batch.PrefetchEntry(i + kAhead / 4, HashesOf(i + kAhead / 4), 2);
            if (!DecideRow(i)) return Stopped();
        }
        if (!GiveSourcesUpTo(m_n)) return Stopped();
        StopNaming();
        SettleMoves();
        CountFailing();
        return std::move(m_plan);
    }

private:
    // From this many rows on, a second thread names the rows ahead.
    static constexpr size_t kNamesOnTwoThreads = 20000;
    static constexpr size_t kReadAheadRows = 1000;
    static constexpr size_t kChunk = 1024;

    // A row whose name the rules compute cannot move while the rules are broken, nor when its
    // pattern gave up on the name (that name is not the one the rules ask for).
    bool Blocked(const RenameRow& row) const {
        return (!m_invalidRegex.empty() && !row.CustomName) ||
               GaveUp(static_cast<size_t>(&row - m_rows.data()));
    }
    bool GaveUp(size_t i) const {
        return m_anyGaveUp.load(std::memory_order_relaxed) && m_gaveUp[i].load(std::memory_order_relaxed);
    }
    // Whether the file system of the row's folder takes its name (only Windows' file systems
    // refuse some); asked of the system once per folder. This thread only.
    bool Fits(size_t i, std::string_view name) {
        const std::string_view folder = FolderWithSlash(m_rows[i].Path);
        if (!m_fitsKnown || folder != m_fitsFolder) {
            m_fitsKnown = true;
            m_fitsFolder = folder;
            m_fitsNaming = NamingOf(folder);
        }
        return NameFitsFolder(name, m_fitsNaming);
    }

    // Hashes rows up to `last` (named by now); the ring holds them while they are decided.
    void HashUpTo(size_t last) {
        for (const size_t end = std::min(last + 1, m_n); m_hashed < end; ++m_hashed)
            m_hashRing[m_hashed % kHashRing] = MoveBatch::HashesOf(m_rows[m_hashed].Path, TargetOf(m_hashed));
    }
    const MoveBatch::RowHashes& HashesOf(size_t i) const { return m_hashRing[i % kHashRing]; }

    // A row's target is its folder and its name, kept as one text.
    std::string_view TargetOf(size_t i) const {
        const size_t folderLength = FolderWithSlash(m_rows[i].Path).size();
        return std::string_view(m_plan.Names[i].data() - folderLength, folderLength + m_plan.Names[i].size());
    }
    void KeepName(TextArena& arena, size_t i, std::string_view name) {
        const std::string_view folder = FolderWithSlash(m_rows[i].Path);
        m_plan.Names[i] = arena.Append(folder, name).substr(folder.size());
    }

    bool Cancelled(size_t i) {
        if (!m_cancel || (i & 4095) != 0 || !m_cancel->load(std::memory_order_relaxed)) return false;
        m_plan.Cancelled = true;
        return true;
    }
    // A plan cut short, once the naming thread is done with it.
    RenamePlan Stopped() {
        StopNaming();
        m_plan.Cancelled = true;
        return std::move(m_plan);
    }

    // The folders are read on a thread of the view's while the names are computed: both take
    // long on big lists.
    void ReadFoldersAhead() {
        std::unordered_set<std::string_view> seen;
        std::vector<std::string> folders;
        std::string_view last;
        for (const RenameRow& row : m_rows) {
            const std::string_view folder = FolderWithSlash(row.Path);
            // Rows of one folder mostly come together.
            if (!folders.empty() && folder == last) continue;
            last = folder;
            if (seen.insert(folder).second) folders.emplace_back(folder);
        }
        m_batch.ReadAhead(std::move(folders));
    }

    // --- Naming: each row's wanted name and its hashes, into the arena of the thread naming it.

    void NameRows(TextArena& arena, size_t begin, size_t end) {
        // The rules take the path as a string: one per thread, filled row by row.
        std::string path;
        for (size_t i = begin; i < end; ++i) {
            // Often enough that a script spending its budget on every row still hears a cancel soon.
            if ((i & 255) == 0 && (m_stopNaming.load(std::memory_order_relaxed) ||
                                   (m_cancel && m_cancel->load(std::memory_order_relaxed)))) {
                m_stopNaming = true;
                return;
            }
            const RenameRow& row = m_rows[i];
            std::string asked;
            bool gaveUp = false;
            if (row.CustomName) {
                asked = *row.CustomName;
            } else {
                ClearRegexGaveUp();
                path.assign(row.Path.View());
                asked = m_newName(i, path, row.Checked);
                gaveUp = RegexGaveUp();
            }
            m_gaveUp[i].store(gaveUp, std::memory_order_relaxed);
            if (gaveUp) m_anyGaveUp.store(true, std::memory_order_relaxed);
            const size_t askedSize = asked.size();
            KeepName(arena, i, CutLongName(std::move(asked)));
            // A name cut to fit: the run says so rather than just "succeeded".
            const bool cut = m_plan.Names[i].size() != askedSize;
            m_cut[i].store(cut, std::memory_order_relaxed);
            if (cut) m_anyCut.store(true, std::memory_order_relaxed);
        }
    }
    void NameChunk(TextArena& arena, size_t k) {
        NameRows(arena, k * kChunk, std::min(m_n, (k + 1) * kChunk));
        // A chunk cut short by a cancel is not named.
        if (!m_stopNaming.load()) m_named[k].store(true, std::memory_order_release);
    }
    // A chunk not named yet: the naming thread takes them from the front, this one from the back
    // while it waits. kNoRow when none is left.
    size_t TakeChunk(bool front) {
        uint64_t now = m_untaken.load();
        for (;;) {
            const uint64_t low = now >> 32;
            const uint64_t high = now & 0xFFFFFFFFu;
            if (low >= high) return kNoRow;
            const uint64_t next = front ? ((low + 1) << 32) | high : (low << 32) | (high - 1);
            if (m_untaken.compare_exchange_weak(now, next)) return front ? low : high - 1;
        }
    }
    void StartNaming() {
        if (m_n < kNamesOnTwoThreads) {
            NameRows((*m_texts)[0], 0, m_n);
            return;
        }
        const size_t chunks = (m_n + kChunk - 1) / kChunk;
        m_untaken = chunks;
        m_named = std::make_unique<std::atomic<bool>[]>(chunks);
        for (size_t k = 0; k < chunks; ++k)
            m_named[k].store(false, std::memory_order_relaxed);
        m_namer = std::thread([this] {
            try {
                for (size_t k;
                     !m_stopNaming.load(std::memory_order_relaxed) && (k = TakeChunk(true)) != kNoRow;)
                    NameChunk((*m_texts)[1], k);
            } catch (...) {
                m_failure = std::current_exception();
                m_stopNaming = true;
            }
        });
    }
    void StopNaming() {
        if (!m_namer.joinable()) return;
        m_stopNaming = true;
        m_namer.join();
    }
    // Rows are given to the batch in order once named: a row that may move away must be known
    // before another row's target is checked against it. Rows [0, end) named and given; false
    // when naming stopped (cancelled). A failure of the naming thread is thrown here.
    bool GiveSourcesUpTo(size_t end) {
        end = std::min(end, m_n);
        if (!m_named) {
            if (m_stopNaming) return false;
            for (; m_sourced < end; ++m_sourced)
                GiveSource(m_sourced);
            return true;
        }
        while (m_sourced < end) {
            const size_t k = m_sourced / kChunk;
            while (!m_named[k].load(std::memory_order_acquire)) {
                if (m_stopNaming.load()) {
                    StopNaming();
                    if (m_failure) std::rethrow_exception(m_failure);
                    return false;
                }
                if (const size_t back = TakeChunk(false); back != kNoRow)
                    NameChunk((*m_texts)[0], back);
                else
                    std::this_thread::yield();
            }
            for (const size_t chunkEnd = std::min(m_n, (k + 1) * kChunk); m_sourced < chunkEnd; ++m_sourced)
                GiveSource(m_sourced);
        }
        return true;
    }
    void GiveSource(size_t i) {
        const RenameRow& row = m_rows[i];
        const bool mayMove =
            row.Checked && !Blocked(row) && UsableName(m_plan.Names[i]) && Fits(i, m_plan.Names[i]);
        m_batch.AddSource(i, row.Path, mayMove && TargetOf(i) != row.Path);
    }

    // --- Deciding: each row's final target, in row order. A target claimed by an earlier row or
    // held by a file that stays is a clash.

    void Stay(size_t i, RowResult result, RowReason reason = RowReason::None, size_t other = kNoRow,
              int error = 0) {
        m_plan.Rows[i] =
            RowOutcome{result, reason, false, other, error == MoveBatch::kFolderNotWritable ? 0 : error};
        m_batch.Stay(i);
    }

    // A row whose file is gone because an earlier row of the same path moved it: the same file
    // listed twice, which is no failure.
    void Missing(size_t i) {
        const size_t first = GiveSourcesUpTo(m_n) ? m_batch.EarlierRowOfPath(i) : kNoRow;
        if (first != kNoRow && m_batch.HasMoved(first))
            Stay(i, RowResult::Unchanged, RowReason::SameFileAsRow, first);
        else
            Stay(i, RowResult::NoExist, RowReason::SourceMissing);
    }

    // Most targets are free: the move is tried at once. True when that settled the row.
    bool TriedAtOnce(size_t i, std::string_view target) {
        const MoveBatch::RowHashes& hashes = HashesOf(i);
        if (m_batch.IsClaimed(target, hashes)) return false;
        if (m_batch.SourceReplaced(i, hashes)) {
            Stay(i, RowResult::NoExist, RowReason::SourceMissing);
            return true;
        }
        int error = 0;
        switch (m_batch.TryMove(i, target, error, hashes)) {
        case MoveBatch::Attempt::Moved:
            return true;
        case MoveBatch::Attempt::SourceMissing:
            Missing(i);
            return true;
        case MoveBatch::Attempt::Failed:
            Stay(i, RowResult::Failed, ReasonOfError(error), kNoRow, error);
            return true;
        case MoveBatch::Attempt::TargetTaken:
            return false;
        }
        return false;
    }

    // False when naming stopped (cancelled) before the row could be decided.
    bool DecideRow(size_t i) {
        const RenameRow& row = m_rows[i];
        const std::string_view target = TargetOf(i);
        const std::string_view name = m_plan.Names[i];
        const bool wantsMove =
            row.Checked && !Blocked(row) && target != row.Path && UsableName(name) && Fits(i, name);
        if (wantsMove && TriedAtOnce(i, target)) return true;
        const PathStat source = m_batch.StatSource(i);
        if (!source.Exists) {
            Missing(i);
        } else if (row.Checked && GaveUp(i)) {
            // A pattern that gave up may have left the name as it was: that is no answer either.
            Stay(i, RowResult::Failed, RowReason::PatternTooSlow);
        } else if (target == row.Path || !row.Checked) {
            Stay(i, RowResult::Unchanged);
        } else if (Blocked(row)) {
            Stay(i, RowResult::Failed, RowReason::InvalidRegex);
        } else if (IsPendingName(name)) {
            // Never renamed to a name that is not known yet: the row keeps its own for now.
            KeepName((*m_texts)[0], i, SplitFileName(row.Path).FileName);
            Stay(i, RowResult::Failed, RowReason::ContentPending);
        } else if (IsFailedName(name)) {
            // The reason is kept aside; the row shows and keeps its own name. This thread alone
            // writes the first arena now (the numbered names go there too).
            m_plan.ScriptFailures.emplace(i, std::string(name));
            KeepName((*m_texts)[0], i, SplitFileName(row.Path).FileName);
            Stay(i, RowResult::Failed, RowReason::ScriptFailed);
        } else if (!UsableName(name)) {
            Stay(i, RowResult::Failed, RowReason::UnusableName);
        } else if (!Fits(i, name)) {
            Stay(i, RowResult::Failed, RowReason::NotForThisFolder);
        } else {
            // A target is checked against every row's wish to move.
            if (!GiveSourcesUpTo(m_n)) return false;
            DecideTarget(i, target, source.IsDir);
        }
        return true;
    }

    void DecideTarget(size_t i, std::string_view target, bool isDir) {
        MoveBatch::TargetCheck check = m_batch.CheckTarget(i, target);
        if (IsClash(check)) {
            if (!m_resolveClashes) return Stay(i, RowResult::Failed, ClashReason(check), check.Row);
            // Only a file is given a numbered name; a folder in the way fails the row.
            if (check.IsDir) return Stay(i, RowResult::Failed, RowReason::TargetIsFolder, check.Row);
            const std::string_view asked = m_plan.Names[i];
            const std::string_view numbered = NumberName(i, target);
            if (numbered == m_rows[i].Path) return Stay(i, RowResult::Same);
            // The numbered name is not numbered again: if it is taken too, the row fails.
            check = m_batch.CheckTarget(i, numbered);
            if (IsClash(check)) {
                m_plan.Names[i] = asked; // the row shows the name it asked for
                return Stay(i, RowResult::Failed, RowReason::NumberedTaken, check.Row);
            }
            m_plan.Rows[i].Numbered = true;
            target = numbered;
        }
        m_batch.AddMove(i, target, check, isDir);
    }

    // Gives the row its name with the next "(k)" of its target before the extension, and returns
    // the target path with it. The name asked for stays in the arena.
    std::string_view NumberName(size_t i, std::string_view target) {
        const std::string_view name = m_plan.Names[i];
        const int k = ++m_clashCounter.try_emplace(std::string(target), 1).first->second;
        const std::string_view ext = NameExtension(name);
        std::string suffix = "(";
        suffix.append(std::to_string(k)).append(")").append(ext);
        KeepName((*m_texts)[0], i, FitName(name.substr(0, name.size() - ext.size()), suffix));
        return TargetOf(i);
    }

    // The batch carries out what waited (chains and cycles) and tells how each move ended.
    void SettleMoves() {
        m_batch.Finish([this](const MoveBatch::Outcome& outcome) {
            RowOutcome& row = m_plan.Rows[outcome.Row];
            if (outcome.Moved) {
                row.Result = RowResult::Succeeded;
                return;
            }
            row.Result = RowResult::Failed;
            if (outcome.Error != 0) {
                row.Reason = ReasonOfError(outcome.Error);
                row.Error = outcome.Error == MoveBatch::kFolderNotWritable ? 0 : outcome.Error;
            } else {
                // It waited for a row that kept its name.
                row.Reason = RowReason::TargetKept;
                row.Other = outcome.WaitedFor;
            }
        });
        m_plan.Strays = m_batch.TakeStrayPaths();
    }

    void CountFailing() {
        if (m_anyCut)
            for (size_t i = 0; i < m_n; ++i)
                m_plan.Rows[i].Cut = m_plan.Rows[i].Result == RowResult::Succeeded && m_cut[i].load();
        for (size_t i = 0; i < m_n; ++i) {
            if (!Fails(m_plan.Rows[i].Result)) continue;
            if (m_plan.Failing++ == 0) m_plan.FirstFailing = i;
        }
    }

    const std::vector<RenameRow>& m_rows;
    const NewNameFunction& m_newName;
    const bool m_resolveClashes;
    MoveBatch& m_batch;
    const std::string& m_invalidRegex;
    const std::atomic<bool>* m_cancel;
    const size_t m_n;

    RenamePlan m_plan;
    // One arena for each naming thread; the first also takes the numbered names.
    std::shared_ptr<std::vector<TextArena>> m_texts;
    // The hashes of the rows being decided and the few ahead of them, by row modulo the ring's
    // size: kept for every row they would cost 32 bytes each.
    static constexpr size_t kHashRing = 32;
    std::array<MoveBatch::RowHashes, kHashRing> m_hashRing{};
    size_t m_hashed = 0; // rows hashed so far
    std::unordered_map<std::string, int> m_clashCounter;
    size_t m_sourced = 0; // rows given to the batch
    // Each written by the thread naming its row, read once it is named.
    std::unique_ptr<std::atomic<bool>[]> m_gaveUp; // the pattern gave up on the row's name
    std::unique_ptr<std::atomic<bool>[]> m_cut;    // the name asked for was cut to fit
    std::atomic<bool> m_anyGaveUp{false};
    std::atomic<bool> m_anyCut{false};
    bool m_fitsKnown = false;
    std::string_view m_fitsFolder;
    FolderNaming m_fitsNaming;

    // The naming thread and what it shares with this one.
    std::atomic<bool> m_stopNaming{false};
    std::unique_ptr<std::atomic<bool>[]> m_named; // by chunk
    std::atomic<uint64_t> m_untaken{0};           // chunks not taken: [low, high) in one word
    std::exception_ptr m_failure;
    std::thread m_namer;
};

} // namespace

RenamePlan DecideRenames(const std::vector<RenameRow>& rows, const NewNameFunction& newName,
                         bool resolveClashes, MoveBatch& batch, const std::string& invalidRegex,
                         const std::atomic<bool>* cancel) {
    std::shared_ptr<const std::vector<RenameRow>> resolved = ResolveRowFolders(rows);
    if (!resolved) return Planner(rows, newName, resolveClashes, batch, invalidRegex, cancel).Run();
    // A name is computed from the row as the user listed it (a folder tag names the link).
    const NewNameFunction listedName = [&](size_t i, const std::string&, bool checked) {
        return newName(i, rows[i].Path.String(), checked);
    };
    RenamePlan plan = Planner(*resolved, listedName, resolveClashes, batch, invalidRegex, cancel).Run();
    plan.ResolvedRows = std::move(resolved);
    return plan;
}

std::string RenamePlan::ReasonDetail(size_t row) const {
    if (row < Rows.size() && Rows[row].Reason == RowReason::ScriptFailed)
        if (const auto failure = ScriptFailures.find(row); failure != ScriptFailures.end())
            return failure->second;
    return InvalidRegex;
}

std::string RenamePlan::FinalPath(const std::vector<RenameRow>& rows, size_t row) const {
    if (auto stray = Strays.find(row); stray != Strays.end()) return stray->second;
    if (Rows[row].Result != RowResult::Succeeded) return rows[row].Path.String();
    std::string path(FolderWithSlash(rows[row].Path));
    return path.append(Names[row]);
}

RenamePlan PlanRename(const std::vector<RenameRow>& rows, const NewNameFunction& newName, bool resolveClashes,
                      const PlanSettings& settings) {
    PlanView view(settings.FolderWritable);
    return PlanRename(rows, newName, resolveClashes, view, settings);
}

RenamePlan PlanRename(const std::vector<RenameRow>& rows, const NewNameFunction& newName, bool resolveClashes,
                      PlanView& view, const PlanSettings& settings) {
    MoveBatch batch(rows.size(), view);
    return DecideRenames(rows, newName, resolveClashes, batch, settings.InvalidRegex, settings.Cancel);
}

std::string AskedName(size_t row, const std::string& path, bool checked, const std::string* customName,
                      const NewNameFunction& newName) {
    if (customName) return CutLongName(*customName);
    std::string name = newName(row, path, checked);
    // A failed name keeps its whole reason.
    return IsFailedName(name) ? name : CutLongName(std::move(name));
}

std::string ShownNewName(const RenamePlan* plan, size_t row, const std::function<std::string()>& asked) {
    if (plan && row < plan->Names.size()) return std::string(PlannedName(*plan, row));
    return asked();
}

std::string_view PlannedName(const RenamePlan& plan, size_t row) {
    return plan.Names[row];
}

namespace {

bool Conflicts(const RowOutcome& row) {
    return Fails(row.Result) && row.Reason != RowReason::ContentPending;
}

} // namespace

bool IsConflict(const RenamePlan& plan, size_t row) {
    return row < plan.Rows.size() && Conflicts(plan.Rows[row]);
}

size_t CountConflicts(const RenamePlan& plan) {
    size_t conflicts = 0;
    for (const RowOutcome& row : plan.Rows)
        if (Conflicts(row)) ++conflicts;
    return conflicts;
}

size_t CountPending(const RenamePlan& plan) {
    size_t pending = 0;
    for (const RowOutcome& row : plan.Rows)
        if (row.Reason == RowReason::ContentPending) ++pending;
    return pending;
}

} // namespace norvanta
