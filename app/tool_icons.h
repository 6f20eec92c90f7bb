// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The tool bar's icons.

#include <QIcon>

class QAbstractButton;
class QWidget;

namespace norvanta {

// The pictures of the small, medium and large image lists, by index: 0 pin, 2 rename, 3 undo,
// 4 refresh, 5 add file, 6 add folder, 7 clear, 8 reset, 9 copy, 10 import, 11 replace,
// 12/13 regular expression off/on, 14/15 match case off/on, 16 undo replace. Named freedesktop
// theme icons first; a standard style picture when the theme has none, so something shows.
QIcon ToolIcon(int index);
// The picture as given, unless it is a single grey of nearly the window's own shade (a symbolic
// icon drawn for another theme, which would look switched off): then in the text colour.
QIcon LegibleIcon(const QIcon& icon);

// Gives a button picture `index`, kept with it so a change of theme can draw it again.
void SetToolIcon(QAbstractButton* button, int index);
// Draws every kept picture under `root` again, for the palette now in use.
void RefreshToolIcons(QWidget& root);

} // namespace norvanta
