#pragma once

#include "base/text_lookup.h"

#include <cstddef>
#include <string>

namespace norvanta {

// The status-bar text after an undo: "CancelSucceed", or "UndoFailed" with the count of failed
// pairs.
std::string UndoMessage(size_t failed, const TextLookup& text = BuiltInText);

} // namespace norvanta
