#include "rename/rename_plan.h"

#include "config/text_registry.h"
#include "platform/folder_naming.h"
#include "rename/name_limit.h"
#include "rules/regex.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstring>
#include <exception>
#include <optional>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>

namespace norvanta {

namespace {

// From this many rows on, the names are computed on two threads.
constexpr size_t kNamesOnTwoThreads = 20000;

std::string Text(const TextLookup& text, const TextKey& key) {
    return text ? text(key.Key, key.Default) : std::string(key.Default);
}

// The value goes where the translated text has its place holder; the text is never a format.
std::string Filled(std::string text, std::string_view holder, const std::string& value) {
    size_t at = text.find(holder);
    if (at != std::string::npos) text.replace(at, holder.size(), value);
    return text;
}

// A name the file system could take as one entry of the row's own folder.
bool UsableName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

RowReason ReasonOfError(int error) {
    if (error == MoveBatch::kFolderNotWritable) return RowReason::FolderNotWritable;
    return RowReason::SystemError;
}

// Decides the rows at once where that gives what deciding them one by one gives: all rows in one
// folder, read whole and not yet changed by the dry run, which may be changed; every row that
// asks for a new name asks for one that no entry of the folder and no other row has, and no two
// rows name the same file. Then each move goes through the moment it is tried, and a row's
// outcome depends on nothing but itself. Each row is looked at by the thread that names it, a
// few rows after it is named, so that what it looks up is fetched meanwhile.
class RowsAtOnce {
public:
    // Rows are named by two threads, each in a lane of its own.
    static constexpr size_t kLanes = 2;

    RowsAtOnce(const std::vector<RenameRow>& rows, const RenamePlan& plan, const MoveBatch::RowHashes* hashes,
               PlanView::FolderLookup lookup, std::string_view folder)
        : m_rows(rows), m_plan(plan), m_hashes(hashes), m_lookup(lookup), m_folder(folder),
          m_states(rows.size()), m_entryWords(lookup.EntryCount() / 64 + 1),
          m_askedWords(std::bit_ceil(std::max<size_t>(rows.size() * 16, 64)) / 64) {
        for (Lane& lane : m_lanes) {
            lane.Entries.assign(m_entryWords, 0);
            lane.Asked.assign(m_askedWords, 0);
            lane.AskedTwice.assign(m_askedWords, 0);
        }
    }

    // Row i of [begin, end) was just named by the thread of this lane.
    void Named(size_t lane, size_t i, size_t begin) {
        m_lookup.Prefetch(m_hashes[i].SourceName, 0);
        m_lookup.Prefetch(m_hashes[i].TargetName, 0);
        __builtin_prefetch(&m_lanes[lane].Asked[AskedBit(i) / 64]);
        if (i >= begin + kEntryLag) m_lookup.Prefetch(m_hashes[i - kEntryLag].SourceName, 1);
        if (i >= begin + kNameLag) m_lookup.Prefetch(m_hashes[i - kNameLag].SourceName, 2);
        if (i >= begin + kLookLag) Look(m_lanes[lane], i - kLookLag);
    }
    // The rows of [begin, end) not looked at yet.
    void NamedAll(size_t lane, size_t begin, size_t end) {
        for (size_t i = std::max(begin, end > kLookLag ? end - kLookLag : 0); i < end; ++i)
            Look(m_lanes[lane], i);
    }

    // After every row was named and looked at (both threads done): whether they may be decided
    // at once, and if so their outcomes.
    bool Decide(std::vector<RowOutcome>& outcomes) {
        static_assert(kLanes == 2);
        Lane& first = m_lanes[0];
        const Lane& second = m_lanes[1];
        if (first.Clash || second.Clash) return false;
        // A file named by rows of both lanes.
        for (size_t w = 0; w < m_entryWords; ++w)
            if (first.Entries[w] & second.Entries[w]) return false;
        // Names asked for twice, in one lane or across them: the rows whose name shares a bit
        // with another's are compared, ordered by their names' hashes. Nothing is written before
        // that is settled.
        std::vector<uint64_t>& twice = first.AskedTwice;
        bool any = false;
        for (size_t w = 0; w < m_askedWords; ++w) {
            twice[w] |= second.AskedTwice[w] | (first.Asked[w] & second.Asked[w]);
            any = any || twice[w] != 0;
        }
        if (any) {
            std::vector<std::pair<uint64_t, uint32_t>> shared;
            constexpr size_t kAhead = 16;
            for (size_t i = 0; i < m_rows.size(); ++i) {
                if (i + kAhead < m_rows.size()) __builtin_prefetch(&twice[AskedBit(i + kAhead) / 64]);
                if (m_states[i] != State::Moves) continue;
                const size_t bit = AskedBit(i);
                if ((twice[bit / 64] >> (bit % 64)) & 1)
                    shared.emplace_back(m_hashes[i].TargetName, static_cast<uint32_t>(i));
            }
            std::sort(shared.begin(), shared.end());
            for (size_t k = 1; k < shared.size(); ++k)
                for (size_t j = k; j-- > 0 && shared[j].first == shared[k].first;)
                    if (m_plan.Names[shared[j].second] == m_plan.Names[shared[k].second]) return false;
        }
        for (size_t i = 0; i < m_rows.size(); ++i) {
            RowOutcome& outcome = outcomes[i];
            switch (m_states[i]) {
            case State::Missing:
                outcome = RowOutcome{RowResult::NoExist, RowReason::SourceMissing, false, kNoRow, 0};
                break;
            case State::Moves:
                outcome.Result = RowResult::Succeeded;
                break;
            case State::Unusable:
                outcome = RowOutcome{RowResult::Failed, RowReason::UnusableName, false, kNoRow, 0};
                break;
            case State::Stays:
                outcome = RowOutcome{RowResult::Unchanged, RowReason::None, false, kNoRow, 0};
                break;
            }
        }
        return true;
    }

private:
    static constexpr size_t kEntryLag = 4;
    static constexpr size_t kNameLag = 8;
    static constexpr size_t kLookLag = 12;

    // What a row's outcome is when the rows are decided at once.
    enum class State : uint8_t { Missing, Moves, Unusable, Stays };
    // What one thread found; only that thread writes it.
    struct Lane {
        std::vector<uint64_t> Entries;    // a bit per entry: a row's file
        std::vector<uint64_t> Asked;      // a bit per name asked for (by its hash)
        std::vector<uint64_t> AskedTwice; // bits asked for by two rows of the lane
        bool Clash = false;               // a name asked for is taken, or a file named twice
    };

    std::string_view NameOf(size_t i) const {
        return std::string_view(m_rows[i].Path).substr(m_folder.size());
    }
    size_t AskedBit(size_t i) const { return (m_hashes[i].TargetName >> 20) & (m_askedWords * 64 - 1); }
    static bool SetBit(std::vector<uint64_t>& bits, size_t bit) {
        const uint64_t mask = uint64_t{1} << (bit % 64);
        const bool was = (bits[bit / 64] & mask) != 0;
        bits[bit / 64] |= mask;
        return was;
    }
    void Look(Lane& lane, size_t i) {
        const std::string_view name = m_plan.Names[i];
        const uint32_t entry = m_lookup.Find(NameOf(i), m_hashes[i].SourceName);
        const bool changes = m_rows[i].Checked && name != NameOf(i);
        const bool moves = changes && UsableName(name);
        m_states[i] = entry == PlanView::FolderLookup::kNotListed ? State::Missing
                      : moves                                     ? State::Moves
                      : changes                                   ? State::Unusable
                                                                  : State::Stays;
        // Two rows of one file.
        if (entry != PlanView::FolderLookup::kNotListed && SetBit(lane.Entries, entry)) lane.Clash = true;
        // A row whose file is missing never takes the name it asks for.
        if (m_states[i] != State::Moves) return;
        if (m_lookup.Find(name, m_hashes[i].TargetName) != PlanView::FolderLookup::kNotListed)
            lane.Clash = true;
        if (const size_t bit = AskedBit(i); SetBit(lane.Asked, bit)) SetBit(lane.AskedTwice, bit);
    }

    const std::vector<RenameRow>& m_rows;
    const RenamePlan& m_plan;
    const MoveBatch::RowHashes* m_hashes;
    PlanView::FolderLookup m_lookup;
    std::string_view m_folder;
    std::vector<State> m_states; // by row
    size_t m_entryWords;
    size_t m_askedWords;
    std::array<Lane, kLanes> m_lanes;
};

bool IsClash(const MoveBatch::TargetCheck& check) {
    return check.Kind == MoveBatch::TargetKind::Claimed || check.Kind == MoveBatch::TargetKind::Held;
}

// Why a clash stops the row: another row's new name, a name a listed row keeps, or an entry
// outside the list.
RowReason ClashReason(const MoveBatch::TargetCheck& check) {
    if (check.Kind == MoveBatch::TargetKind::Claimed) return RowReason::SameTarget;
    return check.Row != kNoRow ? RowReason::TargetKept : RowReason::TargetExists;
}

} // namespace

std::string RowReasonText(const RowOutcome& outcome, const TextLookup& text, const std::string& detail) {
    const std::string row = std::to_string(outcome.Other + 1);
    switch (outcome.Reason) {
    case RowReason::None:
        return outcome.Cut ? Text(text, texts::kNameCut) : std::string();
    case RowReason::SameTarget:
        return Filled(Text(text, texts::kSameTargetAsRow), "%d", row);
    case RowReason::TargetExists:
        return Text(text, texts::kTargetExists);
    case RowReason::TargetKept:
        return Filled(Text(text, texts::kTargetKept), "%d", row);
    case RowReason::TargetIsFolder:
        return Text(text, texts::kTargetIsFolder);
    case RowReason::NumberedTaken:
        return Text(text, texts::kNumberedNameTaken);
    case RowReason::UnusableName:
        return Text(text, texts::kUnusableName);
    case RowReason::InvalidRegex:
        return Filled(Text(text, texts::kInvalidRegex), "%s", detail);
    case RowReason::SourceMissing:
        return Text(text, texts::kNoExist);
    case RowReason::FolderNotWritable:
        return Text(text, texts::kFolderNotWritable);
    case RowReason::SystemError:
        return std::strerror(outcome.Error);
    case RowReason::PatternTooSlow:
        return Text(text, texts::kPatternTooSlow);
    case RowReason::NotForThisFolder:
        return Text(text, texts::kNotForThisFolder);
    }
    return {};
}

std::string RowStatusText(const RowOutcome& outcome, const TextLookup& text, const std::string& detail) {
    std::string status = RowStatusText(outcome.Result, text);
    if ((outcome.Result == RowResult::Failed && outcome.Reason != RowReason::None) ||
        (outcome.Result == RowResult::Succeeded && outcome.Cut))
        status += ": " + RowReasonText(outcome, text, detail);
    return status;
}

RenamePlan DecideRenames(const std::vector<RenameRow>& rows, const NewNameFunction& newName,
                         bool resolveClashes, MoveBatch& batch, const std::string& invalidRegex,
                         const std::atomic<bool>* cancel) {
    const size_t n = rows.size();
    RenamePlan plan;
    plan.InvalidRegex = invalidRegex;
    plan.Rows.resize(n);
    plan.Names.resize(n);
    // One arena for each naming thread; the first also takes the numbered names.
    auto texts = std::make_shared<std::vector<TextArena>>(2);
    plan.Texts = texts;
    const auto cancelled = [&](size_t i) {
        if (!cancel || (i & 4095) != 0 || !cancel->load(std::memory_order_relaxed)) return false;
        plan.Cancelled = true;
        return true;
    };

    // A row whose name the rules compute cannot move while the rules are broken, nor when its
    // pattern gave up on the name (that name is not the one the rules ask for).
    std::unique_ptr<std::atomic<bool>[]> gaveUp(new std::atomic<bool>[n]);
    std::atomic<bool> anyGaveUp{false};
    // Rows whose name asked for was cut to fit: a run says so rather than just "succeeded".
    std::unique_ptr<std::atomic<bool>[]> cut(new std::atomic<bool>[n]);
    std::atomic<bool> anyCut{false};
    const auto blocked = [&](const RenameRow& row) {
        return (!invalidRegex.empty() && !row.CustomName) ||
               (anyGaveUp.load(std::memory_order_relaxed) &&
                gaveUp[static_cast<size_t>(&row - rows.data())].load(std::memory_order_relaxed));
    };

    // The folders are read while the names are computed: both take long on big lists.
    std::string onlyFolder; // when all rows are in one
    if (batch.ReadsAhead()) {
        std::unordered_set<std::string_view> seen;
        std::vector<std::string> folders;
        std::string_view last;
        for (const RenameRow& row : rows) {
            const std::string_view folder = MoveBatch::Folder(row.Path);
            // Rows of one folder mostly come together.
            if (!folders.empty() && folder == last) continue;
            last = folder;
            if (seen.insert(folder).second) folders.emplace_back(folder);
        }
        if (folders.size() == 1) onlyFolder = folders.front();
        batch.ReadAhead(std::move(folders));
    }
    // A big dry run in one folder is first tried at once (see RowsAtOnce), the rows looked at as
    // they are named: all are named before any is decided.
    PlanView* const deciding = n >= kNamesOnTwoThreads && invalidRegex.empty() && !onlyFolder.empty()
                                   ? batch.DecidingView()
                                   : nullptr;

    // Whether the file system of the row's folder takes its name (only Windows' file systems
    // refuse some); asked of the system once per folder.
    std::string_view fitsFolder{"\0", 1};
    FolderNaming fitsNaming;
    const auto fits = [&](size_t i, std::string_view name) {
        const std::string_view folder = MoveBatch::Folder(rows[i].Path);
        if (folder != fitsFolder) {
            fitsFolder = folder;
            fitsNaming = NamingOf(folder);
        }
        return NameFitsFolder(name, fitsNaming);
    };

    // Every row's wanted name, so that a row can tell whether the file holding its target is one
    // that moves away in this run. The names of a big list are computed on two threads.
    // Each is first written by the thread that names its row.
    std::unique_ptr<MoveBatch::RowHashes[]> hashes(new MoveBatch::RowHashes[n]);
    std::optional<RowsAtOnce> atOnce;
    if (deciding && deciding->FolderWritable(onlyFolder) && !NamingOf(onlyFolder).WindowsNames)
        if (std::optional<PlanView::FolderLookup> lookup = deciding->UntouchedFolder(onlyFolder))
            atOnce.emplace(rows, plan, hashes.get(), *lookup, onlyFolder);
    std::atomic<bool> stopNaming{false};
    // A row's target is its folder and its name, kept as one text.
    const auto targetOf = [&](size_t i) {
        const size_t folderLength = MoveBatch::Folder(rows[i].Path).size();
        return std::string_view(plan.Names[i].data() - folderLength, folderLength + plan.Names[i].size());
    };
    const auto keepName = [&](TextArena& arena, size_t i, std::string_view name) {
        const std::string_view folder = MoveBatch::Folder(rows[i].Path);
        plan.Names[i] = arena.Append(folder, name).substr(folder.size());
    };
    const auto nameRows = [&](TextArena& arena, size_t begin, size_t end) {
        // Each naming thread has an arena (and a lane of the rows decided at once) of its own.
        const auto lane = static_cast<size_t>(&arena - texts->data());
        for (size_t i = begin; i < end; ++i) {
            if ((i & 4095) == 0 && (stopNaming.load(std::memory_order_relaxed) ||
                                    (cancel && cancel->load(std::memory_order_relaxed)))) {
                stopNaming = true;
                return;
            }
            const RenameRow& row = rows[i];
            std::string asked;
            if (row.CustomName) {
                asked = *row.CustomName;
                gaveUp[i].store(false, std::memory_order_relaxed);
            } else {
                ClearRegexGaveUp();
                asked = newName(i, row.Path, row.Checked);
                const bool stopped = RegexGaveUp();
                gaveUp[i].store(stopped, std::memory_order_relaxed);
                if (stopped) anyGaveUp.store(true, std::memory_order_relaxed);
            }
            const size_t askedSize = asked.size();
            keepName(arena, i, CutLongName(std::move(asked)));
            const bool wasCut = plan.Names[i].size() != askedSize;
            cut[i].store(wasCut, std::memory_order_relaxed);
            if (wasCut) anyCut.store(true, std::memory_order_relaxed);
            // Rows decided at once look up names only; the paths are hashed if that fails.
            hashes[i] = atOnce ? MoveBatch::NameHashesOf(row.Path, targetOf(i))
                               : MoveBatch::HashesOf(row.Path, targetOf(i));
            if (atOnce) atOnce->Named(lane, i, begin);
        }
        if (atOnce) atOnce->NamedAll(lane, begin, end);
    };
    // Rows are given to the batch in order once named: a row that may move away must be known
    // before another row's target is checked against it.
    size_t sourced = 0;
    const auto giveSource = [&](size_t i) {
        const RenameRow& row = rows[i];
        const bool mayMove =
            row.Checked && !blocked(row) && UsableName(plan.Names[i]) && fits(i, plan.Names[i]);
        batch.AddSource(i, row.Path, mayMove && targetOf(i) != row.Path);
    };
    // Over a view nothing moves while the rows are decided, so a big list is decided while a
    // second thread names the rows ahead (this thread names from the end while it waits). A
    // run that moves files names every row first: a name may read the file.
    const bool pipelined = n >= kNamesOnTwoThreads && batch.ReadsAhead() && !atOnce;
    constexpr size_t kChunk = 1024;
    const size_t chunks = (n + kChunk - 1) / kChunk;
    std::unique_ptr<std::atomic<bool>[]> named;
    // Chunks not yet taken: [low, high), the helper taking from the front, this thread from the back.
    std::atomic<uint64_t> untaken{chunks};
    const auto take = [&](bool front) -> size_t {
        uint64_t now = untaken.load();
        for (;;) {
            const uint64_t low = now >> 32;
            const uint64_t high = now & 0xFFFFFFFFu;
            if (low >= high) return kNoRow;
            const uint64_t next = front ? ((low + 1) << 32) | high : (low << 32) | (high - 1);
            if (untaken.compare_exchange_weak(now, next)) return front ? low : high - 1;
        }
    };
    const auto nameChunk = [&](TextArena& arena, size_t k) {
        nameRows(arena, k * kChunk, std::min(n, (k + 1) * kChunk));
        // A chunk cut short by a cancel is not named.
        if (!stopNaming.load()) named[k].store(true, std::memory_order_release);
    };
    std::exception_ptr failure;
    std::thread helper;
    // The helper is stopped and joined however this function is left.
    struct Joiner {
        std::thread& Thread;
        std::atomic<bool>& Stop;
        ~Joiner() {
            if (!Thread.joinable()) return;
            Stop = true;
            Thread.join();
        }
    } joiner{helper, stopNaming};
    if (pipelined) {
        named = std::make_unique<std::atomic<bool>[]>(chunks);
        for (size_t k = 0; k < chunks; ++k)
            named[k].store(false, std::memory_order_relaxed);
        helper = std::thread([&] {
            try {
                for (size_t k; !stopNaming.load(std::memory_order_relaxed) && (k = take(true)) != kNoRow;)
                    nameChunk((*texts)[1], k);
            } catch (...) {
                failure = std::current_exception();
                stopNaming = true;
            }
        });
    } else if (n >= kNamesOnTwoThreads) {
        // In runs of rows taken in turn, so that neither thread waits for the other at the end.
        std::atomic<size_t> untakenRows{0};
        const auto nameRuns = [&](TextArena& arena) {
            constexpr size_t kRun = 4096;
            for (size_t begin;
                 !stopNaming.load(std::memory_order_relaxed) && (begin = untakenRows.fetch_add(kRun)) < n;)
                nameRows(arena, begin, std::min(n, begin + kRun));
        };
        helper = std::thread([&] {
            try {
                nameRuns((*texts)[1]);
            } catch (...) {
                failure = std::current_exception();
                stopNaming = true;
            }
        });
        nameRuns((*texts)[0]);
        helper.join();
        if (failure) std::rethrow_exception(failure);
    } else {
        nameRows((*texts)[0], 0, n);
    }
    // Rows [0, end) named and given to the batch; false when naming stopped (cancelled).
    const auto giveSourcesUpTo = [&](size_t end) {
        end = std::min(end, n);
        if (!pipelined) {
            if (stopNaming) return false;
            for (; sourced < end; ++sourced)
                giveSource(sourced);
            return true;
        }
        while (sourced < end) {
            const size_t k = sourced / kChunk;
            while (!named[k].load(std::memory_order_acquire)) {
                if (stopNaming.load()) {
                    if (helper.joinable()) helper.join();
                    if (failure) std::rethrow_exception(failure);
                    return false;
                }
                if (const size_t back = take(false); back != kNoRow)
                    nameChunk((*texts)[0], back);
                else
                    std::this_thread::yield();
            }
            for (const size_t chunkEnd = std::min(n, (k + 1) * kChunk); sourced < chunkEnd; ++sourced)
                giveSource(sourced);
        }
        return true;
    };
    // A plan cut short; the helper is done with it first.
    const auto stopped = [&]() {
        stopNaming = true;
        if (helper.joinable()) helper.join();
        plan.Cancelled = true;
        return plan;
    };
    const auto countFailing = [&]() {
        if (anyCut)
            for (size_t i = 0; i < n; ++i)
                plan.Rows[i].Cut = plan.Rows[i].Result == RowResult::Succeeded && cut[i].load();
        for (size_t i = 0; i < n; ++i) {
            if (!Fails(plan.Rows[i].Result)) continue;
            if (plan.Failing++ == 0) plan.FirstFailing = i;
        }
    };
    if (atOnce && !stopNaming) {
        if (!anyGaveUp && atOnce->Decide(plan.Rows)) {
            countFailing();
            return plan;
        }
        atOnce.reset();
        for (size_t i = 0; i < n; ++i)
            hashes[i] = MoveBatch::HashesOf(rows[i].Path, targetOf(i));
    }

    // Then each row's final target, in row order: a target claimed by an earlier row or held by
    // a file that stays is a clash. The batch moves a file as soon as its target is free.
    std::unordered_map<std::string, int> clashCounter;
    const auto stay = [&](size_t i, RowResult result, RowReason reason = RowReason::None,
                          size_t other = kNoRow, int error = 0) {
        plan.Rows[i] =
            RowOutcome{result, reason, false, other, error == MoveBatch::kFolderNotWritable ? 0 : error};
        batch.Stay(i);
    };
    constexpr size_t kAhead = 16;
    for (size_t i = 0; i < n; ++i) {
        if (cancelled(i) || !giveSourcesUpTo(i + kAhead + 1)) return stopped();
        if (i + kAhead < n) batch.Prefetch(i + kAhead, hashes[i + kAhead]);
        if (i + kAhead / 2 < n) batch.PrefetchEntry(i + kAhead / 2, hashes[i + kAhead / 2], 1);
        if (i + kAhead / 4 < n) batch.PrefetchEntry(i + kAhead / 4, hashes[i + kAhead / 4], 2);
        const RenameRow& row = rows[i];
        std::string_view target = targetOf(i);
        std::string_view name = plan.Names[i];
        const bool wantsMove =
            row.Checked && !blocked(row) && target != row.Path && UsableName(name) && fits(i, name);
        if (wantsMove && !batch.IsClaimed(target, hashes[i])) {
            // Most targets are free: try the move at once, and look closer only if it fails.
            if (batch.SourceReplaced(i, hashes[i])) {
                stay(i, RowResult::NoExist, RowReason::SourceMissing);
                continue;
            }
            int error = 0;
            MoveBatch::Attempt attempt = batch.TryMove(i, target, error, hashes[i]);
            if (attempt == MoveBatch::Attempt::Moved) continue;
            if (attempt == MoveBatch::Attempt::SourceMissing) {
                stay(i, RowResult::NoExist, RowReason::SourceMissing);
                continue;
            }
            if (attempt == MoveBatch::Attempt::Failed) {
                stay(i, RowResult::Failed, ReasonOfError(error), kNoRow, error);
                continue;
            }
        }
        PathStat source = batch.StatSource(i);
        if (!source.Exists) {
            stay(i, RowResult::NoExist, RowReason::SourceMissing);
            continue;
        }
        // A pattern that gave up may have left the name as it was: that is no answer either.
        const bool patternGaveUp = anyGaveUp && gaveUp[i].load(std::memory_order_relaxed);
        if (row.Checked && patternGaveUp) {
            stay(i, RowResult::Failed, RowReason::PatternTooSlow);
            continue;
        }
        if (target == row.Path || !row.Checked) {
            stay(i, RowResult::Unchanged);
            continue;
        }
        if (blocked(row)) {
            stay(i, RowResult::Failed, RowReason::InvalidRegex);
            continue;
        }
        if (!UsableName(name)) {
            stay(i, RowResult::Failed, RowReason::UnusableName);
            continue;
        }
        if (!fits(i, name)) {
            stay(i, RowResult::Failed, RowReason::NotForThisFolder);
            continue;
        }
        // A target is checked against every row's wish to move.
        if (!giveSourcesUpTo(n)) return stopped();
        MoveBatch::TargetCheck check = batch.CheckTarget(i, target);
        bool numbered = false;
        if (IsClash(check)) {
            // Only a file is given a numbered name; a folder in the way fails the row.
            if (!resolveClashes) {
                stay(i, RowResult::Failed, ClashReason(check), check.Row);
                continue;
            }
            if (check.IsDir) {
                stay(i, RowResult::Failed, RowReason::TargetIsFolder, check.Row);
                continue;
            }
            auto [entry, inserted] = clashCounter.try_emplace(std::string(target), 1);
            int k = ++entry->second;
            std::string_view ext = NameExtension(name);
            const std::string suffixedName = FitName(name.substr(0, name.size() - ext.size()),
                                                     "(" + std::to_string(k) + ")" + std::string(ext));
            keepName((*texts)[0], i, suffixedName);
            const std::string_view suffixed = targetOf(i);
            if (suffixed == row.Path) {
                stay(i, RowResult::Same);
                continue;
            }
            // The numbered name is not numbered again: if it is taken too, the row fails.
            check = batch.CheckTarget(i, suffixed);
            if (IsClash(check)) {
                plan.Names[i] = name; // the row shows the name it asked for
                stay(i, RowResult::Failed, RowReason::NumberedTaken, check.Row);
                continue;
            }
            target = suffixed;
            numbered = true;
        }
        plan.Rows[i].Numbered = numbered;
        batch.AddMove(i, target, check, source.IsDir);
    }

    if (!giveSourcesUpTo(n)) return stopped();
    if (helper.joinable()) helper.join();
    hashes.reset();
    batch.Finish([&plan](const MoveBatch::Outcome& outcome) {
        RowOutcome& row = plan.Rows[outcome.Row];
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
    plan.Strays = batch.TakeStrayPaths();
    countFailing();
    return plan;
}

std::string RenamePlan::FinalPath(const std::vector<RenameRow>& rows, size_t row) const {
    if (auto stray = Strays.find(row); stray != Strays.end()) return stray->second;
    if (Rows[row].Result != RowResult::Succeeded) return rows[row].Path;
    std::string path(MoveBatch::Folder(rows[row].Path));
    return path.append(Names[row]);
}

RenamePlan PlanRename(const std::vector<RenameRow>& rows, const NewNameFunction& newName, bool resolveClashes,
                      const PlanSettings& settings) {
    PlanView view(settings.FolderWritable);
    return PlanRename(rows, newName, resolveClashes, view, settings);
}

RenamePlan PlanRename(const std::vector<RenameRow>& rows, const NewNameFunction& newName, bool resolveClashes,
                      PlanView& view, const PlanSettings& settings) {
    MoveBatch batch(rows.size(), {}, &view);
    return DecideRenames(rows, newName, resolveClashes, batch, settings.InvalidRegex, settings.Cancel);
}

} // namespace norvanta
