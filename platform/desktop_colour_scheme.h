// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the desktop says of light and dark (GNOME's gsettings, KDE's kdeglobals), for the window's
// theme.

#include <string>
#include <string_view>

namespace norvanta {

// What a desktop's own setting says about light or dark windows.
enum class SchemePreference { Unknown, Light, Dark };

// GNOME's org.gnome.desktop.interface color-scheme as gsettings prints it ('prefer-dark',
// 'prefer-light'; 'default' says nothing, since other desktops leave it so).
SchemePreference GnomeColourScheme(std::string_view gsettingsOutput);
// KDE's kdeglobals: the window background of [Colors:Window] BackgroundNormal ("r,g,b"), which
// every KDE and Qt colour scheme writes, else the scheme name in [General] ColorScheme.
SchemePreference KdeColourScheme(std::string_view kdeglobals);
// $XDG_CONFIG_HOME (or ~/.config) + "/kdeglobals"; empty when neither is an absolute path.
std::string KdeGlobalsPath();

} // namespace norvanta
