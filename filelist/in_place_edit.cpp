// SPDX-License-Identifier: GPL-3.0-or-later
#include "filelist/in_place_edit.h"

#include "base/path_text.h"
#include "rules/new_name.h"

namespace norvanta {

// Gives the editor its starting text and turns the typed text back into a name; both steps must
// get the same ignoreExt, or an untouched editor would count as a change.
std::string InPlaceEditText(std::string_view newName, bool ignoreExt) {
    return std::string(ignoreExt ? NameWithoutExtension(newName) : newName);
}

std::optional<std::string> InPlaceEditedName(std::string_view path, std::string_view newName, bool ignoreExt,
                                             std::string_view typed, bool windowsSafe) {
    if (typed == InPlaceEditText(newName, ignoreExt)) return std::nullopt;
    NameContext context;
    context.WindowsSafeNames = windowsSafe;
    std::string name = ReplaceForbiddenFileNameChars(std::string(typed), path, context);
    // Added after the replacement, so the file's own extension is kept as it is.
    if (ignoreExt) name += ExtensionOf(path);
    return name;
}

} // namespace norvanta
