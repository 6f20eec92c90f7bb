// SPDX-License-Identifier: GPL-3.0-or-later
#include "rules/option_check.h"

#include "rules/metadata_tags.h"
#include "rules/regex.h"
#include "rules/script_rule.h"

#include <algorithm>
#include <utility>

namespace norvanta {

namespace {

// Checks options for a bad date shift, find pattern or script, and words the first problem found
// as one message from the language lookup. CheckRenameOptions asks FirstInvalidFindLine for the
// failing pattern, and both take their flags from FindFlags, so the pattern that failed is the one
// explained.
uint32_t FindFlags(const RenameOptions& options) {
    return options.MatchCase ? 0u : uint32_t{kRegexCaseless};
}

} // namespace

std::optional<size_t> FirstInvalidFindLine(const RenameOptions& options) {
    // Without UseRegex the find lines are plain text, so there is nothing to compile.
    if (!options.UseRegex) return std::nullopt;
    for (size_t i = 0; i < options.FindList.size(); ++i) {
        // An empty line is no rule; the pipeline skips it.
        if (options.FindList[i].empty()) continue;
        // The pipeline's cache holds failed patterns too, so a repaint does not compile again.
        if (!CompiledRegex(options.FindList[i], FindFlags(options))) return i;
    }
    return std::nullopt;
}

// The order decides which problem is told: date shift, then find lines, then script. A script is
// compiled only when the find lines pass.
Result<void> CheckRenameOptions(const RenameOptions& options, const TextLookup& text) {
    if (!ParseDateShift(options.DateShift)) {
        std::string message = text(kInvalidDateShiftText.Key, kInvalidDateShiftText.Default);
        // A translation without the holder is used as it stands; 7 is the length of "{shift}".
        if (const size_t at = message.find("{shift}"); at != std::string::npos)
            message.replace(at, 7, options.DateShift);
        return Fail(0, message);
    }
    const std::optional<size_t> line = FirstInvalidFindLine(options);
    if (!line) {
        if (options.Script.empty()) return {};
        const std::optional<ScriptProblem> problem = CheckScript(options.Script);
        if (!problem) return {};
        std::string message = text(kInvalidScriptText.Key, kInvalidScriptText.Default);
        // {line} is filled before {reason}, so a reason that happens to hold "{line}" is left as
        // it is.
        for (const auto& [holder, value] :
             {std::pair<std::string_view, std::string>{"{line}", std::to_string(problem->Line)},
              std::pair<std::string_view, std::string>{"{reason}", problem->Message}})
            if (const size_t at = message.find(holder); at != std::string::npos)
                message.replace(at, holder.size(), value);
        return Fail(0, message);
    }
    const std::string& pattern = options.FindList[*line];
    const std::optional<RegexProblem> problem = FindRegexProblem(pattern, FindFlags(options));
    // The offset in characters, as the user counts them in the box.
    size_t offset = 0;
    // With no problem to explain, the offset falls back to the pattern's end; the limit keeps the
    // loop inside the pattern.
    const size_t bytes = problem ? std::min(problem->Offset, pattern.size()) : pattern.size();
    for (size_t i = 0; i < bytes; ++i)
        offset += (static_cast<unsigned char>(pattern[i]) & 0xC0) != 0x80;
    std::string message = text(kInvalidFindRegexText.Key, kInvalidFindRegexText.Default);
    const std::pair<std::string_view, std::string> holders[] = {
        {"{line}", std::to_string(*line + 1)},
        {"{pattern}", pattern},
        {"{offset}", std::to_string(offset)},
        {"{reason}", problem ? problem->Reason : std::string()},
    };
    // One pass from left to right, so a pattern holding "{offset}" stays as typed.
    std::string filled;
    // Inserted values go straight to `filled` and are never scanned again; only the message itself
    // is searched for holders.
    for (size_t i = 0; i < message.size();) {
        bool replaced = false;
        for (const auto& [holder, value] : holders)
            if (message.compare(i, holder.size(), holder) == 0) {
                filled += value;
                i += holder.size();
                replaced = true;
                break;
            }
        if (!replaced) filled += message[i++];
    }
    return Fail(0, filled);
}

} // namespace norvanta
