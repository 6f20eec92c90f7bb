#include "rules/option_check.h"

#include "rules/regex.h"
#include "rules/script_rule.h"

namespace norvanta {

namespace {

uint32_t FindFlags(const RenameOptions& options) {
    return options.MatchCase ? 0u : uint32_t{kRegexCaseless};
}

} // namespace

std::optional<size_t> FirstInvalidFindLine(const RenameOptions& options) {
    if (!options.UseRegex) return std::nullopt;
    for (size_t i = 0; i < options.FindList.size(); ++i) {
        // An empty line is no rule; the pipeline skips it.
        if (options.FindList[i].empty()) continue;
        // The pipeline's cache holds failed patterns too, so a repaint does not compile again.
        if (!CompiledRegex(options.FindList[i], FindFlags(options))) return i;
    }
    return std::nullopt;
}

Result<void> CheckRenameOptions(const RenameOptions& options) {
    const std::optional<size_t> line = FirstInvalidFindLine(options);
    if (!line) {
        if (options.Script.empty()) return {};
        const std::optional<ScriptProblem> problem = CheckScript(options.Script);
        if (!problem) return {};
        return Fail(0, "Memo2 line " + std::to_string(problem->Line) + ": script error: " + problem->Message);
    }
    const std::string& pattern = options.FindList[*line];
    Result<void> compiled = CheckRegex(pattern, FindFlags(options));
    const std::string reason = compiled ? std::string("does not compile") : compiled.error().Message;
    return Fail(0, "MemoReplace line " + std::to_string(*line + 1) + ": invalid regular expression \"" +
                       pattern + "\": " + reason);
}

} // namespace norvanta
