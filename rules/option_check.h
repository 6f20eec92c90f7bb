// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Checks of a set of options before they are used (regular expressions, ranges), for the window's
// messages and the CLI's errors.

#include "base/result.h"
#include "rules/rename_options.h"

#include <optional>

namespace norvanta {

// The message of a find pattern that does not compile, in the interface language. It names what
// the user sees (the page, the box and its line) with the pattern, where it fails and, in
// English, PCRE2's own reason. Named holders, as the languages put them in different orders.
inline constexpr LanguageItem kInvalidFindRegexText{
    "InvalidFindRegex", "替换页“查找”框第 {line} 行的正则表达式“{pattern}”无效：第 {offset} 个字符处有误"};

inline constexpr LanguageItem kInvalidDateShiftText{
    "InvalidDateShift", "拍摄时间调整“{shift}”无效：应为 ±时:分、±时:分:秒 或 ±天:时:分:秒，如 +1:30"};
// The message of a script that does not compile, in the interface language.
inline constexpr LanguageItem kInvalidScriptText{"InvalidScript", "脚本页第 {line} 行有误：{reason}"};

// Finds what in an options snapshot cannot work at all: a date shift that is no shift, a regular
// expression of the replacement list that does not compile, or a script that does not compile;
// the message is in the interface language. The new-name computation skips such a regular
// expression and fails every row on such a script; callers that must not run half the rules
// refuse instead.
Result<void> CheckRenameOptions(const RenameOptions& options, const TextLookup& text);

// The line (0-based) of MemoReplace whose pattern fails; nothing when every pattern compiles.
std::optional<size_t> FirstInvalidFindLine(const RenameOptions& options);

} // namespace norvanta
