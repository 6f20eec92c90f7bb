// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// RenameOptions: every rule of the option pages as one value, with its modes and ranges; read by
// the pipeline, filled by the window and the CLI.

#include "base/text_lookup.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace norvanta {

// Whole-name change of the base name, in the order of the radio buttons of group "文件名";
// EachWordUppercase (the first letter of every word) has no radio button and comes from the
// command line.
enum class NameCaseMode {
    Uppercase,
    Lowercase,
    FirstUppercase,
    RandomName,
    IndexNumber,
    NoChange,
    EachWordUppercase
};

// Change of the extension, in the order of the radio buttons of group "扩展名".
enum class ExtCaseMode { Uppercase, Lowercase, NoChange, DeleteExt };

// Script and number conversions of the base name, in the order of the items of ComboBoxTransform.
// Unselected (an empty box, as after a reset) changes nothing, as None does.
enum class TransformMode {
    Unselected = -1,
    None,
    SimplifiedToTraditional,
    TraditionalToSimplified,
    ChineseNumberToNumber,
    NumberToChineseNumber,
    Pinyin,
    PinyinInitials,
    ComposedForm,
    DecomposedForm,
    AnyToLatin,
    PlainAscii,
};

// Where the insertion goes around the found text, in the order of ComboBoxInsertDirection.
enum class InsertDirectionMode { Unselected = -1, Before, After };

// Which characters around the found text are deleted, in the order of ComboBoxDeleteDirection:
// a count of them to the left or right, or all of them to the start or end.
enum class DeleteDirectionMode { Unselected = -1, Left, Right, LeftToStart, RightToEnd };

// A snapshot of every option page: all the new-name computation reads.
struct RenameOptions {
    // Page "整体"
    NameCaseMode NameCase = NameCaseMode::NoChange;
    TransformMode Transform = TransformMode::None;
    std::string NewName;
    ExtCaseMode ExtCase = ExtCaseMode::NoChange;
    std::string NewExt;

    // Page "替换"
    bool MatchCase = true;
    bool ReplaceAll = true;
    bool UseRegex = false;
    std::vector<std::string> FindList;
    std::vector<std::string> ReplaceList;

    // Page "添加"
    std::string Prefix;
    std::string Suffix;
    int InsertPosition = 0;
    bool InsertFromRight = false;
    std::string InsertPositionText;
    std::string InsertFindText;
    InsertDirectionMode InsertDirection = InsertDirectionMode::After;
    std::string InsertText;

    // Page "删除"
    std::string DeleteText;
    bool DeleteBlank = false;
    bool DeleteNumber = false;
    bool DeleteLowercase = false;
    bool DeleteUppercase = false;
    bool DeleteChinese = false;
    bool DeleteSymbol = false;
    int DeletePosition = 0;
    int DeletePositionCount = 0;
    bool DeleteFromRight = false;
    std::string DeleteFindText;
    DeleteDirectionMode DeleteDirection = DeleteDirectionMode::Right;
    int DeleteTextCount = 0;
    bool IncludeSelf = false;

    // Page "序号"
    bool SerialNumber = false;
    int SerialStart = 1;
    int SerialStep = 1;
    int SerialWidth = 1;
    // Counters count the rows whose new name, counters left out, is the same (a group) instead
    // of all rows: "<pdate>_<###>" numbers each day from the start value.
    bool RestartCounterPerName = false;

    // Page "模板"
    std::string Template;
    // What a tag gives for a file without its data (a text with no date taken, a song without
    // an album): by default nothing, never the file's own name.
    std::string MissingText;
    // A camera clock's error, added to dates taken before they are formatted ("+1:00", "-0:30",
    // "2:00:00:00" for two days); and whether dates taken with a known UTC offset are given in UTC.
    std::string DateShift;
    bool DateInUtc = false;

    // Page "脚本": Lua run for each checked row after every other rule (empty: none)
    std::string Script;

    // Page "选项": IgnoreExt feeds the computation; the other three are read when folders are
    // added and when clashes are resolved.
    bool IgnoreExt = true;
    bool IncludeSubDir = false;
    bool DirRename = false;
    bool SameName = false;

    bool operator==(const RenameOptions&) const = default;
};

// Ranges of the integer fields, as their spin edits allow them.
struct SpinRange {
    int Min;
    int Max;
};
inline constexpr SpinRange kInsertPositionRange{0, 255};
inline constexpr SpinRange kDeletePositionRange{0, 255};
inline constexpr SpinRange kDeletePositionCountRange{0, 255};
inline constexpr SpinRange kDeleteTextCountRange{0, 255};
inline constexpr SpinRange kSerialStartRange{0, 1000000};
inline constexpr SpinRange kSerialStepRange{0, 1000000};
inline constexpr SpinRange kSerialWidthRange{0, 255};

inline constexpr int kNameMaxLength = 255;   // ComboBoxFileName and the text boxes
inline constexpr int kExtNameMaxLength = 20; // ComboBoxExtName
inline constexpr int kReplaceMemoMaxLength = 255;

// The options as a new window shows them, before the settings file is read.
RenameOptions DefaultRenameOptions();

// Puts the options back as the reset command does: Transform becomes Unselected (empty box),
// ReplaceAll, IgnoreExt, IncludeSubDir, DirRename and SameName keep their values.
void ResetRenameOption(RenameOptions& options);

// A spin edit's text read as a decimal integer; anything that is not a whole number is 0.
int SpinEditValue(const std::string& text);

// Fixed item lists, each (language key, built-in default).
struct LanguageItem {
    const char* Key;
    const char* Default;
};
const std::vector<LanguageItem>& TransformItemKeys();
std::vector<std::string> TransformItems(const TextLookup& lookup);
std::vector<std::string> DeleteDirectionItems(const TextLookup& lookup);
std::vector<std::string> InsertDirectionItems(const TextLookup& lookup);
const std::vector<std::string>& ExtNameItems();

// Tag to description, in drop-down order; the tag is also the description's language key.
using TagDescriptionList = std::vector<std::pair<std::string, std::string>>;
TagDescriptionList TagDescriptions(const TextLookup& lookup);
const TagDescriptionList& BuiltInTagDescriptions();
// The first 17 descriptions serve every tag box; the picture tool's four follow (offered in the
// template box while the tool is present); the file-data and formatted-date tags come last.
inline constexpr int kTagDescriptionsForTextBoxes = 17;
inline constexpr int kPictureToolTagCount = 4;

// What a tag gives for the first row, a picture /photos/2024/IMG_0042.jpg taken and modified on
// 2024-07-14 at 09:05:30, on 1 January 2026 at 12:00:00 ("" for a tag not in the list); the
// command line's tag list and manual page show it beside the description.
std::string_view TagExample(std::string_view tag);

// A description without the tag it starts with and the blanks after it: "Folder name" of
// "<dir>       Folder name".
std::string TagMeaning(std::string_view tag, std::string_view description);

// When a tag box's text is exactly one of the descriptions, the bare tag; otherwise the text.
std::string TagFromDescription(const TagDescriptionList& descriptions, const std::string& text);

} // namespace norvanta
