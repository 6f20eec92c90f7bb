// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The input history of the window's combo boxes, kept in the settings file.

#include "base/text_lookup.h"
#include "config/settings_file.h"

#include <string>
#include <string_view>
#include <vector>

namespace norvanta {

// The history boxes in load and save order (the two replace names of the list belong to no
// combo box and are left out).
const std::vector<std::string_view>& HistoryBoxNames();

// The built-in items appended after a box's entries at start-up: the ten extensions, the
// seventeen list-tag descriptions of the four insert boxes, and for the preset list those and,
// when the picture tool is present, the four picture tags.
std::vector<std::string> BuiltInHistoryItems(std::string_view boxName, const TextLookup& lookup,
                                             bool pictureToolPresent);
int BuiltInHistoryItemCount(std::string_view boxName, bool pictureToolPresent);

struct HistoryBox {
    std::string Name;
    std::vector<std::string> Items; // entries, newest first (and any built-in items after them)
};

// The entries of every history box from section "ComboboxItems" (split at every "|").
std::vector<HistoryBox> LoadInputHistory(const SettingsFile& settings);
// Writes, for each box, its first min(recordsCount, items - built-in items) items joined by "|".
// builtInCounts come from BuiltInHistoryItemCount with the picture tool as found at start-up.
void SaveInputHistory(SettingsFile& settings, const std::vector<HistoryBox>& boxes, int recordsCount,
                      bool pictureToolPresentAtStart);
std::string HistoryValue(const std::vector<std::string>& items, int builtInCount, int recordsCount);

// Moves the text to the top of the items (removing an equal item, letter case ignored); returns
// the index to choose: 0, or -1 when the text is empty and nothing changed.
int AddComboboxItem(std::vector<std::string>& items, const std::string& text);
// Removes the chosen item; returns the index to choose afterwards (the same position when an
// item stands there, else -1). A chosen index out of range changes nothing and gives -1.
int DeleteComboboxItem(std::vector<std::string>& items, int chosen);

// The script page's recent scripts, newest first, under key "Memo2" of section "ComboboxItems".
// A script may hold "|" and line breaks, so each is written with "\\" for a backslash, "\n" for a
// line break and "\|" for a bar; the bars between them stay bare.
std::vector<std::string> LoadScriptHistory(const SettingsFile& settings);
void SaveScriptHistory(SettingsFile& settings, const std::vector<std::string>& scripts, int recordsCount);
std::string EncodeScriptHistory(const std::vector<std::string>& scripts);
std::vector<std::string> DecodeScriptHistory(std::string_view value);
// Puts the script first (an equal one, exactly equal, moves up); blank scripts are not kept.
void AddScriptHistory(std::vector<std::string>& scripts, const std::string& script);

// The tag note of the template page: the note, an empty line, then each tag's description in
// note order, each followed by a line break. Line breaks are "\n" (the defaults' CR LF pairs too).
std::string TagNoteText(const TextLookup& lookup);

} // namespace norvanta
