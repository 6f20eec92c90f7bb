#include "rename/undo.h"

#include "config/plural_rules.h"
#include "config/text_registry.h"

namespace norvanta {

std::string UndoMessage(size_t failed, const TextLookup& text) {
    const TextKey& key = failed == 0 ? texts::kCancelSucceed : texts::kUndoFailed;
    std::string message = PluralText(text ? text : BuiltInText, key, failed);
    // The count goes where the translated text has "%d"; the text is never used as a format.
    if (size_t at = message.find("%d"); failed > 0 && at != std::string::npos)
        message.replace(at, 2, std::to_string(failed));
    return message;
}

} // namespace norvanta
