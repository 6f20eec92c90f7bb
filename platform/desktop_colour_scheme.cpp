// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop_colour_scheme.h"

#include "base/ini_document.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>
#include <vector>

namespace norvanta {

namespace {

// Turns text from GNOME's or KDE's settings into a light, dark or unknown preference, and works
// out where kdeglobals lies. The two parsers take text the caller has already obtained, and the
// path function only reads the environment. For KDE the window background decides, and the scheme
// name counts only when that colour is missing or malformed.
bool ContainsIgnoringCase(std::string_view text, std::string_view part) {
    return std::search(text.begin(), text.end(), part.begin(), part.end(), [](char a, char b) {
               // The casts matter: tolower is undefined for negative char values, which UTF-8
               // bytes can be.
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           }) != text.end();
}

// "r,g,b" (an alpha after them is ignored); nothing when any of the three is not 0..255.
std::optional<std::vector<int>> Rgb(std::string_view text) {
    std::vector<int> parts;
    size_t start = 0;
    while (parts.size() < 3) {
        // With no comma left, find gives npos, which the min turns into the end of the text.
        const size_t comma = std::min(text.find(',', start), text.size());
        const std::string part = TrimBlanks(text.substr(start, comma - start));
        // At most three digits get through, so stoi can neither throw nor overflow.
        if (part.empty() || part.size() > 3 ||
            !std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return std::nullopt;
        const int value = std::stoi(part);
        if (value > 255) return std::nullopt;
        parts.push_back(value);
        if (comma == text.size()) break;
        start = comma + 1;
    }
    // Reached with fewer parts when the text ends early, as "10,20" does.
    if (parts.size() != 3) return std::nullopt;
    return parts;
}

} // namespace

SchemePreference GnomeColourScheme(std::string_view gsettingsOutput) {
    if (ContainsIgnoringCase(gsettingsOutput, "prefer-dark")) return SchemePreference::Dark;
    if (ContainsIgnoringCase(gsettingsOutput, "prefer-light")) return SchemePreference::Light;
    return SchemePreference::Unknown;
}

SchemePreference KdeColourScheme(std::string_view kdeglobals) {
    const IniDocument document = IniDocument::Parse(kdeglobals);
    if (const auto background = document.Value("Colors:Window", "BackgroundNormal")) {
        if (const auto rgb = Rgb(*background)) {
            // The lightness of HSL, as Qt's QColor::lightness() gives it.
            const auto [low, high] = std::minmax_element(rgb->begin(), rgb->end());
            // Integer division rounds down: "0,0,255" gives 127, so Dark.
            return (*low + *high) / 2 < 128 ? SchemePreference::Dark : SchemePreference::Light;
        }
    }
    // Any non-empty name without "dark" counts as Light.
    if (const auto name = document.Value("General", "ColorScheme"); name && !name->empty())
        return ContainsIgnoringCase(*name, "dark") ? SchemePreference::Dark : SchemePreference::Light;
    return SchemePreference::Unknown;
}

std::string KdeGlobalsPath() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // An empty or relative value is treated as unset, and HOME is tried.
    if (config && config[0] == '/') return std::string(config) + "/kdeglobals";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.config/kdeglobals";
    return {};
}

} // namespace norvanta
