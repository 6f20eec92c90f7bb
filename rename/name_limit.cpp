// SPDX-License-Identifier: GPL-3.0-or-later
#include "rename/name_limit.h"

#include "base/utf8.h"

namespace norvanta {

std::string_view NameExtension(std::string_view name) {
    size_t dot = name.find_last_of("./");
    // The search stops at a slash as well, so a dot in a folder's name is never taken: "a.b/c" has
    // no extension, nor has "a/.b".
    if (dot == std::string_view::npos || name[dot] != '.' || dot == 0 || name[dot - 1] == '/') return {};
    return name.substr(dot);
}

std::string FitName(std::string_view base, std::string_view tail) {
    const size_t tailChars = utf8::Length(tail);
    if (tailChars > kMaxNameChars || tail.size() > kMaxNameBytes) {
        std::string whole = std::string(base) + std::string(tail);
        // With an empty tail this branch cannot be taken again, so the call nests only once.
        return FitName(whole, {});
    }
    size_t chars = tailChars;
    size_t end = 0;
    while (end < base.size()) {
        size_t len = utf8::CharLength(base, end);
        // With ".txt" as tail, 125 two-byte characters fit (254 bytes in all); one more would make
        // 256.
        if (chars + 1 > kMaxNameChars || end + len + tail.size() > kMaxNameBytes) break;
        end += len;
        ++chars;
    }
    std::string result(base.substr(0, end));
    result += tail;
    return result;
}

std::string CutLongName(std::string_view name) {
    // Within the byte limit means within the character limit too.
    if (name.size() <= kMaxNameBytes) return std::string(name);
    std::string_view ext = NameExtension(name);
    // An extension too long by itself is cut along with the rest.
    return FitName(name.substr(0, name.size() - ext.size()), ext);
}

std::string CutLongName(std::string&& name) {
    if (name.size() <= kMaxNameBytes) return std::move(name);
    return CutLongName(std::string_view(name));
}

} // namespace norvanta
