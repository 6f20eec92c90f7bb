#include "filelist/in_place_edit.h"

#include "base/path_text.h"
#include "rules/new_name.h"

namespace norvanta {

std::string InPlaceEditText(std::string_view newName, bool ignoreExt) {
    return std::string(ignoreExt ? NameWithoutExtension(newName) : newName);
}

std::optional<std::string> InPlaceEditedName(std::string_view path, std::string_view newName, bool ignoreExt,
                                             std::string_view typed) {
    if (typed == InPlaceEditText(newName, ignoreExt)) return std::nullopt;
    std::string name = ReplaceInvalidFileNameChars(typed);
    if (ignoreExt) name += ExtensionOf(path);
    return name;
}

} // namespace norvanta
