// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// TextLookup: how the core asks for a user-visible text by its language key; the built-in lookup.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace norvanta {

// Looks up a user-visible text by its language key; returns the built-in default when the
// language table has no entry. The language tables provide the real lookup.
using TextLookup = std::function<std::string(std::string_view key, std::string_view defaultText)>;

// The lookup used when no language file is loaded: every text is its built-in default.
inline std::string BuiltInText(std::string_view, std::string_view defaultText) {
    return std::string(defaultText);
}

// The same lookup asking the source once per key (a language file's lookup searches the file's
// entries on every call, and a run wants the same few texts for each of its rows). For one
// thread: the copies share one cache.
inline TextLookup LookupOnce(TextLookup source) {
    if (!source) return source;
    auto cache = std::make_shared<std::unordered_map<std::string, std::string>>();
    return [source = std::move(source), cache](std::string_view key, std::string_view defaultText) {
        std::string name(key);
        auto found = cache->find(name);
        if (found == cache->end()) found = cache->emplace(std::move(name), source(key, defaultText)).first;
        return found->second;
    };
}

} // namespace norvanta
