#pragma once

#include "base/result.h"
#include "rules/rename_options.h"

#include <optional>

namespace norvanta {

// Finds what in an options snapshot cannot work at all: a regular expression of the replacement
// list that does not compile (the message names the box, the line, the pattern and PCRE2's reason
// with its offset), or a script that does not compile (Memo2, the line and Lua's reason). The
// message starts with the box's name. The new-name computation skips such a regular expression
// and fails every row on such a script; callers that must not run half the rules refuse instead.
Result<void> CheckRenameOptions(const RenameOptions& options);

// The line (0-based) of MemoReplace whose pattern fails; nothing when every pattern compiles.
std::optional<size_t> FirstInvalidFindLine(const RenameOptions& options);

} // namespace norvanta
