// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The text an in-place edit of a new name starts with.

#include <optional>
#include <string>
#include <string_view>

namespace norvanta {

// The text the in-place editor of a row's new name starts with: the whole new name, or the name
// without its extension while extensions are left alone. A dot-file such as ".hidden" has no
// extension, so it shows whole.
std::string InPlaceEditText(std::string_view newName, bool ignoreExt);

// The name to keep for the row at `path` when the editor closes with `typed` (its bytes; the
// bytes it showed when the text was not touched). Nothing when `typed` is what the editor showed
// for `newName`, so an editor left unchanged changes nothing. Otherwise the typed text with the
// characters the file's folder cannot hold in a name replaced (all nine with `windowsSafe`),
// followed, while extensions are left alone, by the file's own extension (as the text mode does).
std::optional<std::string> InPlaceEditedName(std::string_view path, std::string_view newName, bool ignoreExt,
                                             std::string_view typed, bool windowsSafe = false);

} // namespace norvanta
