#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace norvanta {

// Looks up a user-visible text by its language key; returns the built-in default when the
// language table has no entry. The language tables provide the real lookup.
using TextLookup = std::function<std::string(std::string_view key, std::string_view defaultText)>;

// The lookup used when no language file is loaded: every text is its built-in default.
inline std::string BuiltInText(std::string_view, std::string_view defaultText) {
    return std::string(defaultText);
}

} // namespace norvanta
