// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Names a screen reader reads out for the controls of a window, in the interface language.
// Used by the main window and its dialogs after their texts are set, and again when the
// language changes.

#include "base/text_lookup.h"
#include "config/text_registry.h"

#include <initializer_list>

class QWidget;

namespace norvanta {

// A control without a caption of its own and the text that names it.
struct ControlName {
    const char* Control;
    TextKey Name;
};

// Gives every control under `root` the Tab key can reach its name: the one `names` gives by its
// component name, else its own caption (a button's or a label's text, or a button's hint), with
// the access key and a closing colon left out. Drop-downs are thereby named for what they set,
// not for the item they show.
void SetAccessibleNames(QWidget& root, const TextLookup& text, std::initializer_list<ControlName> names);

} // namespace norvanta
