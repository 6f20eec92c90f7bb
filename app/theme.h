// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The light and dark themes of the window.

#include <QColor>

#include <string_view>

namespace norvanta {

enum class ThemeMode { Untouched, Light, Dark, FollowSystem };

ThemeMode ThemeModeFromSetting(std::string_view value);
// Applies the mode to the running application, at start or later: Light gives back the look it
// started with, Dark puts a dark palette on the Fusion style, FollowSystem uses the dark one when
// the desktop prefers dark. Returns whether the dark palette is in use.
bool ApplyTheme(ThemeMode mode);
// The desktop's colour-scheme preference: GNOME's color-scheme key, else KDE's (and Qt's) colour
// scheme in kdeglobals, else the platform palette's lightness.
bool DesktopPrefersDark();
// A text colour picked for a light background, made light enough to read when the application's
// palette is dark (the hue stays: red is still red).
QColor ReadableColour(const QColor& onLight);

} // namespace norvanta
