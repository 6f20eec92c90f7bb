#include "rename/undo.h"

#include "config/text_registry.h"

namespace norvanta {

std::string UndoMessage(size_t failed, const TextLookup& text) {
    const TextKey& key = failed == 0 ? texts::kCancelSucceed : texts::kUndoFailed;
    std::string message = text ? text(key.Key, key.Default) : std::string(key.Default);
    // The count goes where the translated text has "%d"; the text is never used as a format.
    if (size_t at = message.find("%d"); failed > 0 && at != std::string::npos)
        message.replace(at, 2, std::to_string(failed));
    return message;
}

UndoResult UndoRenamedList(std::vector<RenamedPair>& renamedList, const TextLookup& text,
                           const ProgressFunction& progress) {
    // Planned last pair first: a child renamed before its folder comes back after the folder has.
    const size_t n = renamedList.size();
    MoveBatch batch(n, progress);
    auto pairOf = [&](size_t k) -> const RenamedPair& { return renamedList[n - 1 - k]; };
    for (size_t k = 0; k < n; ++k) {
        const RenamedPair& pair = pairOf(k);
        batch.AddSource(k, pair.NewPath, pair.OldPath != pair.NewPath);
    }

    UndoResult result;
    for (size_t k = 0; k < n; ++k) {
        const RenamedPair& pair = pairOf(k);
        if (pair.OldPath == pair.NewPath) {
            batch.Stay(k);
            continue;
        }
        MoveBatch::TargetCheck check;
        PathStat source = batch.StatSource(k);
        bool possible = source.Exists;
        if (possible) {
            check = batch.CheckTarget(k, pair.OldPath);
            possible =
                check.Kind != MoveBatch::TargetKind::Claimed && check.Kind != MoveBatch::TargetKind::Held;
        }
        if (!possible) {
            batch.Stay(k);
            ++result.Failed;
            continue;
        }
        batch.AddMove(k, pair.NewPath, pair.OldPath, check, source.IsDir);
    }
    for (const MoveBatch::Outcome& outcome : batch.Finish())
        if (!outcome.Moved) ++result.Failed;

    for (RenamedPair& pair : renamedList)
        std::swap(pair.OldPath, pair.NewPath);
    result.Message = UndoMessage(static_cast<size_t>(result.Failed), text);
    return result;
}

UndoResult CancelRenameThread(std::vector<RenamedPair>& renamedList, RenameHost& host,
                              const TextLookup& text) {
    if (renamedList.empty()) return {};
    UndoResult result = UndoRenamedList(renamedList, text,
                                        [&](size_t done, size_t total) { host.ShowProgress(done, total); });
    host.SetUndoEnabled(false);
    host.ShowStatusText(result.Message);
    host.StartTimer(DelayedAction::Refresh, 2000);
    return result;
}

} // namespace norvanta
