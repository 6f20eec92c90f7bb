// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/input_history.h"

#include "base/ini_document.h"
#include "config/text_registry.h"
#include "rules/rename_options.h"

#include <algorithm>

namespace norvanta {

namespace {

// Keeps the histories of the input boxes and of scripts, and moves both to and from the settings
// file. Saving a box relies on the user's entries standing before the built-in ones:
// AddComboboxItem puts text first, and HistoryValue stores only as many leading items as exceed
// the built-in count. LoadInputHistory returns the stored entries without the built-in ones, which
// BuiltInHistoryItems supplies. Scripts go through EncodeScriptHistory and DecodeScriptHistory
// instead, since they can hold line breaks and bars. TagNoteText stands apart and builds a note
// about the tags.
bool IsInsertBox(std::string_view name) {
    return name == "ComboBoxInsertPrefix" || name == "ComboBoxInsertSuffix" ||
           name == "ComboBoxInsertPositionText" || name == "ComboBoxInsertText";
}

// Gives one piece more than there are bars, empty ones included: "a||b" gives "a", "" and "b".
std::vector<std::string> SplitAtBars(const std::string& value) {
    std::vector<std::string> pieces;
    size_t pos = 0;
    for (;;) {
        size_t bar = value.find('|', pos);
        pieces.push_back(value.substr(pos, bar == std::string::npos ? std::string::npos : bar - pos));
        if (bar == std::string::npos) break;
        pos = bar + 1;
    }
    return pieces;
}

// Drops a '\r' only when '\n' follows; a lone '\r' stays.
std::string NormalizeLineBreaks(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        out += text[i];
    }
    return out;
}

} // namespace

const std::vector<std::string_view>& HistoryBoxNames() {
    static const std::vector<std::string_view> names = {
        "ComboBoxFileName",       "ComboBoxExtName",
        "ComboBoxInsertFindText", "ComboBoxDeleteText",
        "ComboBoxDeleteFindText", "ComboBoxTemplateAdd",
        "ComboBoxFilter",         "ComboBoxInsertPrefix",
        "ComboBoxInsertSuffix",   "ComboBoxInsertPositionText",
        "ComboBoxInsertText",     "ComboBoxTextReplace",
        "ComboBoxTextReplaceTo",  "ComboBoxTemplate",
    };
    return names;
}

// Boxes other than the extension, insert and template ones get an empty list. The choice of items
// must stay in step with BuiltInHistoryItemCount, or saving would miscount the user's entries.
std::vector<std::string> BuiltInHistoryItems(std::string_view boxName, const TextLookup& lookup,
                                             bool pictureToolPresent) {
    std::vector<std::string> items;
    if (boxName == "ComboBoxExtName") return ExtNameItems();
    if (!IsInsertBox(boxName) && boxName != "ComboBoxTemplate") return items;
    const bool pictureToolTags = boxName == "ComboBoxTemplate" && pictureToolPresent;
    int index = 0;
    for (const auto& [tag, description] : TagDescriptions(lookup)) {
        // The picture tool's tags are one block found by position, so index also counts the
        // descriptions left out. If the block began at 10 and held 3, indexes 10 to 12 would be
        // skipped.
        const bool forPictureTool = index >= kTagDescriptionsForTextBoxes &&
                                    index < kTagDescriptionsForTextBoxes + kPictureToolTagCount;
        if (!forPictureTool || pictureToolTags) items.push_back(description);
        ++index;
    }
    return items;
}

int BuiltInHistoryItemCount(std::string_view boxName, bool pictureToolPresent) {
    if (boxName == "ComboBoxExtName") return static_cast<int>(ExtNameItems().size());
    if (!IsInsertBox(boxName) && boxName != "ComboBoxTemplate") return 0;
    // Relies on TagDescriptions giving as many entries as BuiltInTagDescriptions, whatever the
    // lookup returns.
    const int all = static_cast<int>(BuiltInTagDescriptions().size());
    return boxName == "ComboBoxTemplate" && pictureToolPresent ? all : all - kPictureToolTagCount;
}

// Bare bars separate scripts, and bars inside them are escaped: "a|b" and "c" become a\|b|c. Every
// '\r' is dropped, so a CRLF break is stored as the escape for '\n' alone.
std::string EncodeScriptHistory(const std::vector<std::string>& scripts) {
    std::string value;
    for (size_t i = 0; i < scripts.size(); ++i) {
        if (i > 0) value += '|';
        for (char c : scripts[i]) {
            if (c == '\\')
                value += "\\\\";
            else if (c == '\n')
                value += "\\n";
            else if (c == '|')
                value += "\\|";
            else if (c != '\r')
                value += c;
        }
    }
    return value;
}

std::vector<std::string> DecodeScriptHistory(std::string_view value) {
    std::vector<std::string> scripts;
    // Without this an empty value would decode to one empty script instead of none.
    if (value.empty()) return scripts;
    std::string script;
    for (size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c == '|') {
            scripts.push_back(std::move(script));
            script.clear();
        } else if (c == '\\' && i + 1 < value.size()) {
            // Taking the next character here keeps an escaped bar from the separator test. 'n'
            // gives a line break, any other character stands for itself, and a backslash at the
            // very end is kept as it is.
            const char next = value[++i];
            script += next == 'n' ? '\n' : next;
        } else {
            script += c;
        }
    }
    scripts.push_back(std::move(script));
    return scripts;
}

// Puts the script first and removes its exact copies, so using it again moves it to the top. A
// script of blanks alone is ignored.
void AddScriptHistory(std::vector<std::string>& scripts, const std::string& script) {
    if (script.find_first_not_of(" \t\r\n") == std::string::npos) return;
    std::erase(scripts, script);
    scripts.insert(scripts.begin(), script);
}

std::vector<std::string> LoadScriptHistory(const SettingsFile& settings) {
    return DecodeScriptHistory(settings.ReadText(kHistorySection, "Memo2", ""));
}

void SaveScriptHistory(SettingsFile& settings, const std::vector<std::string>& scripts, int recordsCount) {
    // A negative recordsCount becomes 0 before the cast, which would otherwise make it a huge
    // size. Of 5 scripts with a count of 3, the first three are kept.
    const size_t kept = std::min(scripts.size(), static_cast<size_t>(std::max(recordsCount, 0)));
    settings.WriteText(
        kHistorySection, "Memo2",
        EncodeScriptHistory({scripts.begin(), scripts.begin() + static_cast<ptrdiff_t>(kept)}));
}

std::vector<HistoryBox> LoadInputHistory(const SettingsFile& settings) {
    std::vector<HistoryBox> boxes;
    for (std::string_view name : HistoryBoxNames()) {
        HistoryBox box;
        box.Name = std::string(name);
        std::string value = settings.ReadText(kHistorySection, name, "");
        // A box with nothing stored keeps an empty list; SplitAtBars would give it one empty item.
        if (!value.empty()) box.Items = SplitAtBars(value);
        boxes.push_back(std::move(box));
    }
    return boxes;
}

// With 12 items, 10 of them built in, 2 entries remain, so a recordsCount of 20 stores items 0 and
// 1. If either number is zero or less, the loop does not run and the value is empty.
std::string HistoryValue(const std::vector<std::string>& items, int builtInCount, int recordsCount) {
    const int entries = static_cast<int>(items.size()) - builtInCount;
    const int n = std::min(recordsCount, entries);
    std::string value;
    for (int i = 0; i < n; ++i) {
        if (i > 0) value += '|';
        value += items[static_cast<size_t>(i)];
    }
    return value;
}

// The flag must be the one the lists were filled with: the template box's built-in count differs
// by kPictureToolTagCount, and a wrong count would store built-in items or lose entries.
void SaveInputHistory(SettingsFile& settings, const std::vector<HistoryBox>& boxes, int recordsCount,
                      bool pictureToolPresentAtStart) {
    for (std::string_view name : HistoryBoxNames()) {
        auto box =
            std::find_if(boxes.begin(), boxes.end(), [&](const HistoryBox& b) { return b.Name == name; });
        // A box not passed in keeps what the settings already hold for it.
        if (box == boxes.end()) continue;
        settings.WriteText(
            kHistorySection, name,
            HistoryValue(box->Items, BuiltInHistoryItemCount(name, pictureToolPresentAtStart), recordsCount));
    }
}

// An item that differs only in letter case gives way to the new spelling. Returns 0, the index of
// the inserted text, or -1 for empty text, which is not added.
int AddComboboxItem(std::vector<std::string>& items, const std::string& text) {
    if (text.empty()) return -1;
    auto equal = std::find_if(items.begin(), items.end(),
                              [&](const std::string& item) { return EqualsIgnoringCase(item, text); });
    if (equal != items.end()) items.erase(equal);
    items.insert(items.begin(), text);
    return 0;
}

// Returns the index of the item that moved into the gap: of 3 items, deleting 1 returns 1, while
// deleting 2 returns -1 as nothing follows. An index out of range removes nothing and also gives
// -1.
int DeleteComboboxItem(std::vector<std::string>& items, int chosen) {
    if (chosen < 0 || chosen >= static_cast<int>(items.size())) return -1;
    items.erase(items.begin() + chosen);
    return chosen < static_cast<int>(items.size()) ? chosen : -1;
}

std::string TagNoteText(const TextLookup& lookup) {
    // Tags whose note text differs from their drop-down description.
    const TextKey noteDefaults[] = {texts::kTagNoteSerial, texts::kTagNoteLongDate, texts::kTagNoteShortDate};
    // The order here is the order of lines in the note, and each tag is also the key given to
    // lookup.
    const char* const noteOrder[] = {"<#>",
                                     "<##>",
                                     "<###>",
                                     "<n3s10i2#>",
                                     "<r>",
                                     "<name>",
                                     "<self>",
                                     "<dir>",
                                     "<now>",
                                     "<date>",
                                     "<time>",
                                     "<cdate>",
                                     "<ctime>",
                                     "<mdate>",
                                     "<mtime>",
                                     "<Y><M><D>",
                                     "<y>-<m>-<d>",
                                     "<pdate>",
                                     "<ptime>",
                                     "<w>",
                                     "<h>",
                                     "<camera>",
                                     "<lens>",
                                     "<iso>",
                                     "<exposure>",
                                     "<fnumber>",
                                     "<focal>",
                                     "<orientation>",
                                     "<gps>",
                                     "<artist>",
                                     "<album>",
                                     "<title>",
                                     "<track>",
                                     "<disc>",
                                     "<year>",
                                     "<genre>",
                                     "<duration>",
                                     "<vdate>",
                                     "<resolution>",
                                     "<date:%Y-%m-%d_%H%M>",
                                     "<pdate:%Y-%m-%d>",
                                     "<vdate:%Y%m%d_%H%M>",
                                     "<mdate:%Y%m%d>"};
    std::string note = lookup(texts::kTemplateNote.Key, texts::kTemplateNote.Default) + "\n\n";
    for (std::string_view tag : noteOrder) {
        // A default from noteDefaults comes first; the built-in descriptions are searched only
        // when it gives none.
        std::string_view defaultText;
        for (const TextKey& text : noteDefaults)
            if (text.Key == tag) defaultText = text.Default;
        if (defaultText.empty())
            for (const auto& [builtInTag, description] : BuiltInTagDescriptions())
                if (builtInTag == tag) defaultText = description;
        note += lookup(tag, defaultText) + "\n";
    }
    // Runs last because looked-up texts may bring CRLF breaks of their own.
    return NormalizeLineBreaks(note);
}

} // namespace norvanta
