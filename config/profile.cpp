// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/profile.h"

#include "base/ini_document.h"
#include "config/language.h"
#include "config/language_items.h"
#include "config/settings_file.h"

#include <algorithm>
#include <charconv>
#include <utility>

namespace norvanta {

namespace {

// Carries rename options between RenameOptions, a Profile of named control entries and the option
// section of a file. The tables below tie each control name to its field: ProfileFromOptions reads
// through them and ApplyToOptions writes through them, while ProfileKeys sets which controls are
// stored and in what order. On import ReadEntryValue checks and decodes each text by its kind, and
// ApplyProfile sets the options in a separate step. ApplyOptionEntry does both steps for a single
// named option.
struct NameCaseRadio {
    std::string_view Name;
    NameCaseMode Mode;
};
// Several radio buttons share the one field NameCase, so each row names the mode its button stands
// for.
constexpr NameCaseRadio kNameCaseRadios[] = {
    {"RadioUppercase", NameCaseMode::Uppercase},           {"RadioLowercase", NameCaseMode::Lowercase},
    {"RadioFirstUppercase", NameCaseMode::FirstUppercase}, {"RadioRandomNumber", NameCaseMode::RandomName},
    {"RadioIncreaseNumber", NameCaseMode::IndexNumber},    {"RadioNoChange1", NameCaseMode::NoChange},
};

struct ExtCaseRadio {
    std::string_view Name;
    ExtCaseMode Mode;
};
// The same arrangement for the extension, with ExtCase as the shared field.
constexpr ExtCaseRadio kExtCaseRadios[] = {
    {"RadioUppercaseExt", ExtCaseMode::Uppercase},
    {"RadioLowercaseExt", ExtCaseMode::Lowercase},
    {"RadioNoChange2", ExtCaseMode::NoChange},
    {"RadioDeleteExt", ExtCaseMode::DeleteExt},
};

// The pointer to member lets one loop read or write any of the flags by control name.
struct BoolField {
    std::string_view Name;
    bool RenameOptions::*Field;
};
// A row here needs its name in ProfileKeys as well. Without that the flag would be neither
// exported nor imported, and ApplyOptionEntry would not know it.
constexpr BoolField kBoolFields[] = {
    {"CheckBoxMatchCase", &RenameOptions::MatchCase},
    {"CheckBoxRegex", &RenameOptions::UseRegex},
    {"CheckBoxReplaceAll", &RenameOptions::ReplaceAll},
    {"CheckBoxInsertFromRight", &RenameOptions::InsertFromRight},
    {"CheckBoxDeleteFromRight", &RenameOptions::DeleteFromRight},
    {"CheckBoxDeleteBlank", &RenameOptions::DeleteBlank},
    {"CheckBoxDeleteNumber", &RenameOptions::DeleteNumber},
    {"CheckBoxDeleteLowercase", &RenameOptions::DeleteLowercase},
    {"CheckBoxDeleteUppercase", &RenameOptions::DeleteUppercase},
    {"CheckBoxDeleteSymbol", &RenameOptions::DeleteSymbol},
    {"CheckBoxIncludeSelf", &RenameOptions::IncludeSelf},
    {"CheckBoxDeleteChinese", &RenameOptions::DeleteChinese},
    {"CheckBoxSerialNumber", &RenameOptions::SerialNumber},
    {"CheckBoxRestartCounter", &RenameOptions::RestartCounterPerName},
    {"CheckBoxLgnoreExt", &RenameOptions::IgnoreExt},
    {"CheckBoxIncludeSubDir", &RenameOptions::IncludeSubDir},
    {"CheckBoxDirRename", &RenameOptions::DirRename},
    {"CheckBoxSameName", &RenameOptions::SameName},
    {"CheckBoxDateUtc", &RenameOptions::DateInUtc},
};

// Text boxes copied as typed; tag boxes also turn a chosen description into its bare tag.
struct TextField {
    std::string_view Name;
    std::string RenameOptions::*Field;
    // True sends the text through TagOfText when it is applied.
    bool TagBox;
    // True removes blanks at the ends before the text is stored. The other boxes keep them, since
    // a blank may be part of the text to insert or delete.
    bool Trimmed;
};
constexpr TextField kTextFields[] = {
    {"ComboBoxFileName", &RenameOptions::NewName, false, true},
    {"ComboBoxExtName", &RenameOptions::NewExt, false, true},
    {"ComboBoxInsertPrefix", &RenameOptions::Prefix, true, false},
    {"ComboBoxInsertSuffix", &RenameOptions::Suffix, true, false},
    {"ComboBoxInsertPositionText", &RenameOptions::InsertPositionText, true, false},
    {"ComboBoxInsertText", &RenameOptions::InsertText, true, false},
    {"ComboBoxInsertFindText", &RenameOptions::InsertFindText, false, false},
    {"ComboBoxDeleteText", &RenameOptions::DeleteText, false, false},
    {"ComboBoxDeleteFindText", &RenameOptions::DeleteFindText, false, false},
    {"ComboBoxTemplateAdd", &RenameOptions::Template, false, false},
    {"ComboBoxMissingText", &RenameOptions::MissingText, false, false},
    {"ComboBoxDateShift", &RenameOptions::DateShift, false, true},
    {"Memo2", &RenameOptions::Script, false, false},
};

struct SpinField {
    std::string_view Name;
    int RenameOptions::*Field;
    // Used in two ways: ReadEntryValue refuses a number outside it, and ApplyToOptions cuts a
    // number to it.
    SpinRange Range;
};
// The last three controls are not in ProfileKeys, so ProfileFromOptions leaves them out.
// OptionControlsFromOptions adds those that IsDeleteSpin accepts, and ApplyOptionEntry takes them
// by name.
constexpr SpinField kSpinFields[] = {
    {"SpinEditStartNumber", &RenameOptions::SerialStart, kSerialStartRange},
    {"SpinEditIncreaNumber", &RenameOptions::SerialStep, kSerialStepRange},
    {"SpinEditNumberLength", &RenameOptions::SerialWidth, kSerialWidthRange},
    {"SpinEditInsertPosition", &RenameOptions::InsertPosition, kInsertPositionRange},
    {kSpinEditDeletePosition, &RenameOptions::DeletePosition, kDeletePositionRange},
    {kSpinEditDeletePositionNum, &RenameOptions::DeletePositionCount, kDeletePositionCountRange},
    {kSpinEditDeleteTextNum, &RenameOptions::DeleteTextCount, kDeleteTextCountRange},
};

// A list field is kept in a profile entry as one text with line breaks; JoinLines and MemoLines
// convert between the two.
struct MemoField {
    std::string_view Name;
    std::vector<std::string> RenameOptions::*Field;
};
constexpr MemoField kMemoFields[] = {
    {"MemoReplace", &RenameOptions::FindList},
    {"MemoReplaceTo", &RenameOptions::ReplaceList},
};

// A memo's lines: a line break at the very end starts no further line.
std::vector<std::string> MemoLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t pos = 0;
    // Ends as soon as the text is used up, so "a\nb\n" gives two lines and an empty text gives
    // none. An empty line in the middle is kept: "a\n\nb" gives three.
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        // Lines that end in "\r\n" lose the carriage return too, or it would become part of the
        // text to find or replace.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        pos = end + 1;
    }
    return lines;
}

// Breaks go between lines only: "a" and "b" become "a\nb", which MemoLines splits into the same
// two.
std::string JoinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) text += '\n';
        text += lines[i];
    }
    return text;
}

// An index outside the list, such as the -1 for "none chosen", gives an empty text, and
// ProfileDropDownItem reads that as -1 again.
std::string ItemText(const std::vector<std::string>& items, int index) {
    return index >= 0 && index < static_cast<int>(items.size()) ? items[static_cast<size_t>(index)]
                                                                : std::string();
}

// Casts the position straight to the mode, so the enumerators have to follow the order of the
// drop-down items. Anything outside the list, including -1, becomes Unselected.
template <typename Mode> Mode ModeFromItem(int item, size_t itemCount) {
    return item >= 0 && static_cast<size_t>(item) < itemCount ? static_cast<Mode>(item) : Mode::Unselected;
}

// A tag box's text: a description in the language shown or in any shipped one becomes its tag.
std::string TagOfText(const std::string& text, const TextLookup& lookup) {
    std::string tag = TagFromDescription(TagDescriptions(lookup), text);
    // A changed text means that the language shown knew the description. Only otherwise are the
    // shipped languages searched, and a text that none of them has is kept as typed.
    if (tag != text) return tag;
    std::optional<std::string> shipped = ShippedItems().Tag(text);
    return shipped ? *shipped : text;
}

// The drop-down's item the entry chooses, or the conversion error naming the control.
Result<int> DropDownItemOf(const ProfileEntry& entry, const TextLookup& lookup) {
    // The item may be -1 for "none chosen", which is a valid result and not an error.
    if (std::optional<int> item = ProfileDropDownItem(entry.Name, entry.Text, lookup)) return *item;
    return Fail(0, InvalidItemMessage(entry.Name, entry.Text, lookup));
}

// Sets the field that the control feeds; false for controls that feed none; the conversion
// error, with nothing changed, for a drop-down text that names no item.
Result<bool> ApplyToOptions(const ProfileEntry& entry, RenameOptions& options, const TextLookup& lookup) {
    // Names are compared exactly in the tables below, so the entry has to carry the spelling of
    // ProfileKeys or of the spin table. ApplyOptionEntry sees to that for names typed in another
    // letter case.
    const std::string_view name = entry.Name;
    for (const NameCaseRadio& radio : kNameCaseRadios) {
        if (radio.Name != name) continue;
        // An unchecked button resets the mode only if that mode is its own, so the entries of a
        // group work in any order. If Lowercase is set and RadioUppercase comes checked, the mode
        // becomes Uppercase, and a later unchecked RadioLowercase leaves it alone. A group with no
        // button checked ends at NoChange, because the button of the current mode clears it.
        if (entry.Checked)
            options.NameCase = radio.Mode;
        else if (options.NameCase == radio.Mode)
            options.NameCase = NameCaseMode::NoChange;
        return true;
    }
    for (const ExtCaseRadio& radio : kExtCaseRadios) {
        if (radio.Name != name) continue;
        // Works like the name group: only the button of the current mode can reset it.
        if (entry.Checked)
            options.ExtCase = radio.Mode;
        else if (options.ExtCase == radio.Mode)
            options.ExtCase = ExtCaseMode::NoChange;
        return true;
    }
    for (const BoolField& field : kBoolFields) {
        if (field.Name != name) continue;
        options.*field.Field = entry.Checked;
        return true;
    }
    for (const TextField& field : kTextFields) {
        if (field.Name != name) continue;
        std::string text = field.Trimmed ? TrimBlanks(entry.Text) : entry.Text;
        // The description becomes a tag only here, so the profile entry itself still holds the
        // text as it was chosen or typed.
        if (field.TagBox) text = TagOfText(text, lookup);
        options.*field.Field = std::move(text);
        return true;
    }
    for (const SpinField& field : kSpinFields) {
        if (field.Name != name) continue;
        // Entries that did not pass through ReadEntryValue have had no range check, so the number
        // is cut to the control's range here.
        options.*field.Field = std::clamp(SpinEditValue(entry.Text), field.Range.Min, field.Range.Max);
        return true;
    }
    for (const MemoField& field : kMemoFields) {
        if (field.Name != name) continue;
        options.*field.Field = MemoLines(entry.Text);
        return true;
    }
    if (name == "ComboBoxTransform" || name == "ComboBoxInsertDirection" ||
        name == "ComboBoxDeleteDirection") {
        // Settled before any field is written, so an unknown text leaves the options as they were.
        const Result<int> item = DropDownItemOf(entry, lookup);
        if (!item) return std::unexpected(item.error());
        if (name == "ComboBoxTransform") options.Transform = TransformFromItem(*item);
        if (name == "ComboBoxInsertDirection") options.InsertDirection = InsertDirectionFromItem(*item);
        if (name == "ComboBoxDeleteDirection") options.DeleteDirection = DeleteDirectionFromItem(*item);
        return true;
    }
    // Reached for controls that are stored in a profile but set no option, such as ComboBoxFilter
    // or Memo1. Callers get false, which is not an error.
    return false;
}

// The counterpart of ReadEntryValue: what is written here for a kind has to be readable there.
std::string FileValue(const ProfileEntry& entry) {
    switch (entry.Kind) {
    case ProfileKind::Memo:
        return EncodeMemo(entry.Text);
    case ProfileKind::Check:
        // ParseProfileBool takes any number other than zero as true, so "-1" reads back as
        // checked.
        return entry.Checked ? "-1" : "0";
    default:
        return entry.Text;
    }
}

bool IsDeleteSpin(std::string_view name) {
    return std::find(std::begin(kDeleteSpinEdits), std::end(kDeleteSpinEdits), name) !=
           std::end(kDeleteSpinEdits);
}

} // namespace

// The order here is the order of the entries in a profile, and so the order in which they are
// exported and imported. The third value is what import uses when the file lacks the key. A check
// box with "0" is then read as unchecked, while one without a third value is left out of the
// profile and keeps its state.
const std::vector<ProfileKey>& ProfileKeys() {
    using K = ProfileKind;
    static const std::vector<ProfileKey> keys = {
        // Page "整体" with its three groups
        {"ComboBoxFilter", K::ComboBox},
        {"RadioUppercase", K::Check},
        {"RadioLowercase", K::Check},
        {"RadioFirstUppercase", K::Check},
        {"RadioRandomNumber", K::Check},
        {"RadioIncreaseNumber", K::Check},
        {"ComboBoxFileName", K::ComboBox},
        {"RadioNoChange1", K::Check},
        {"ComboBoxTransform", K::DropDown},
        {"RadioUppercaseExt", K::Check},
        {"RadioLowercaseExt", K::Check},
        {"ComboBoxExtName", K::ComboBox},
        {"RadioNoChange2", K::Check},
        {"RadioDeleteExt", K::Check},
        // The spin edits, first written after the first page
        {"SpinEditStartNumber", K::Spin},
        {"SpinEditIncreaNumber", K::Spin},
        {"SpinEditNumberLength", K::Spin},
        {"SpinEditInsertPosition", K::Spin},
        // Page "替换"
        {"CheckBoxMatchCase", K::Check},
        {"CheckBoxRegex", K::Check},
        {"CheckBoxReplaceAll", K::Check},
        {"MemoReplace", K::Memo},
        {"MemoReplaceTo", K::Memo},
        // Page "添加"
        {"ComboBoxInsertPrefix", K::ComboBox},
        {"ComboBoxInsertSuffix", K::ComboBox},
        {"CheckBoxInsertFromRight", K::Check},
        {"ComboBoxInsertPositionText", K::ComboBox},
        {"ComboBoxInsertDirection", K::DropDown},
        {"ComboBoxInsertText", K::ComboBox},
        {"ComboBoxInsertFindText", K::ComboBox},
        // Page "删除"
        {"ComboBoxDeleteText", K::ComboBox},
        {"CheckBoxDeleteFromRight", K::Check},
        {"ComboBoxDeleteFindText", K::ComboBox},
        {"ComboBoxDeleteDirection", K::DropDown},
        {"CheckBoxDeleteBlank", K::Check},
        {"CheckBoxDeleteNumber", K::Check},
        {"CheckBoxDeleteLowercase", K::Check},
        {"CheckBoxDeleteUppercase", K::Check},
        {"CheckBoxDeleteSymbol", K::Check},
        {"CheckBoxIncludeSelf", K::Check},
        {"CheckBoxDeleteChinese", K::Check},
        // Page "序号"
        {"CheckBoxSerialNumber", K::Check},
        // Page "模板"
        {"ComboBoxTemplateAdd", K::ComboBox},
        {"ComboBoxTemplate", K::ComboBox},
        // Page "文本模式"
        {"Memo1", K::Memo},
        {"ComboBoxTextReplace", K::ComboBox},
        {"ComboBoxTextReplaceTo", K::ComboBox},
        // Hidden page "脚本模式"
        {"Memo2", K::Memo},
        // Page "选项"
        {"CheckBoxLgnoreExt", K::Check},
        {"CheckBoxIncludeSubDir", K::Check},
        {"CheckBoxDirRename", K::Check},
        {"CheckBoxSameName", K::Check},
        // Added later; a profile without them keeps the earlier behaviour
        {"CheckBoxRestartCounter", K::Check, "0"},
        {"ComboBoxMissingText", K::ComboBox, ""},
        {"ComboBoxDateShift", K::ComboBox, ""},
        {"CheckBoxDateUtc", K::Check, "0"},
    };
    return keys;
}

// Ignores letter case, while the control tables compare exactly. A caller should therefore go on
// with the Name of the key it gets, not with the name it passed in. Null means that no such key
// exists.
const ProfileKey* FindProfileKey(std::string_view name) {
    for (const ProfileKey& key : ProfileKeys())
        if (EqualsIgnoringCase(key.Name, name)) return &key;
    return nullptr;
}

// The number of item keys is the limit: an item at or above it, or below zero, gives Unselected.
TransformMode TransformFromItem(int item) {
    return ModeFromItem<TransformMode>(item, TransformItemKeys().size());
}

InsertDirectionMode InsertDirectionFromItem(int item) {
    // Only the length of the built-in list is needed, not its texts, so it is worked out once and
    // kept.
    static const size_t count = InsertDirectionItems(BuiltInText).size();
    return ModeFromItem<InsertDirectionMode>(item, count);
}

DeleteDirectionMode DeleteDirectionFromItem(int item) {
    // As for the insert direction, the built-in list serves only for its length.
    static const size_t count = DeleteDirectionItems(BuiltInText).size();
    return ModeFromItem<DeleteDirectionMode>(item, count);
}

// The reverse of TransformFromItem. ItemText takes the result as an index and gives an empty text
// if it lies outside the list.
int ItemOf(TransformMode mode) {
    return static_cast<int>(mode);
}

int ItemOf(InsertDirectionMode mode) {
    return static_cast<int>(mode);
}

int ItemOf(DeleteDirectionMode mode) {
    return static_cast<int>(mode);
}

// Compares names exactly and gives the first match, or null. The pointer leads into Entries, so
// adding or removing entries can make it invalid.
const ProfileEntry* Profile::Find(std::string_view name) const {
    for (const ProfileEntry& entry : Entries)
        if (entry.Name == name) return &entry;
    return nullptr;
}

ProfileEntry* Profile::Find(std::string_view name) {
    for (ProfileEntry& entry : Entries)
        if (entry.Name == name) return &entry;
    return nullptr;
}

// Makes one entry for each of ProfileKeys, in that order, by looking its name up in the tables. A
// control that no table has, such as ComboBoxTemplate, still gets an entry, with the default
// values of ProfileEntry.
Profile ProfileFromOptions(const RenameOptions& options, const TextLookup& lookup) {
    Profile profile;
    for (const ProfileKey& key : ProfileKeys()) {
        ProfileEntry entry;
        entry.Name = std::string(key.Name);
        entry.Kind = key.Kind;
        const std::string_view name = key.Name;
        // The button for NoChange is stored unchecked even when that mode is set. Reading still
        // works: with the whole group unchecked, ApplyToOptions falls back to NoChange.
        for (const NameCaseRadio& radio : kNameCaseRadios)
            if (radio.Name == name)
                entry.Checked = radio.Mode != NameCaseMode::NoChange && options.NameCase == radio.Mode;
        for (const ExtCaseRadio& radio : kExtCaseRadios)
            if (radio.Name == name)
                entry.Checked = radio.Mode != ExtCaseMode::NoChange && options.ExtCase == radio.Mode;
        for (const BoolField& field : kBoolFields)
            if (field.Name == name) entry.Checked = options.*field.Field;
        for (const TextField& field : kTextFields)
            if (field.Name == name) entry.Text = options.*field.Field;
        for (const SpinField& field : kSpinFields)
            if (field.Name == name) entry.Text = std::to_string(options.*field.Field);
        for (const MemoField& field : kMemoFields)
            if (field.Name == name) entry.Text = JoinLines(options.*field.Field);
        // Drop-downs are stored as the item's text in the language of the lookup, not as a number.
        // ProfileDropDownItem finds the item again, also when another language is shown by then.
        if (name == "ComboBoxTransform")
            entry.Text = ItemText(TransformItems(lookup), ItemOf(options.Transform));
        if (name == "ComboBoxInsertDirection")
            entry.Text = ItemText(InsertDirectionItems(lookup), ItemOf(options.InsertDirection));
        if (name == "ComboBoxDeleteDirection")
            entry.Text = ItemText(DeleteDirectionItems(lookup), ItemOf(options.DeleteDirection));
        profile.Entries.push_back(std::move(entry));
    }
    return profile;
}

// Adds the delete page's spin edits to the end of the stored profile, for callers that need these
// controls too.
Profile OptionControlsFromOptions(const RenameOptions& options, const TextLookup& lookup) {
    Profile profile = ProfileFromOptions(options, lookup);
    for (const SpinField& field : kSpinFields)
        if (IsDeleteSpin(field.Name))
            profile.Entries.push_back(
                {std::string(field.Name), ProfileKind::Spin, std::to_string(options.*field.Field), false});
    return profile;
}

// Stops at the first entry that cannot be applied. Entries before it have already changed the
// options by then, so a caller that needs all or nothing has to pass a copy. Entries that feed no
// option are passed over.
Result<> ApplyProfile(const Profile& profile, RenameOptions& options, const TextLookup& lookup) {
    for (const ProfileEntry& entry : profile.Entries)
        if (const Result<bool> applied = ApplyToOptions(entry, options, lookup); !applied)
            return std::unexpected(applied.error());
    return {};
}

// Puts a text of several lines into a single-line value by writing each break as a backslash and
// an "n". "\r\n", "\r" and "\n" each count as one break.
std::string EncodeMemo(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            // Skips the second half of a "\r\n" pair, which would otherwise be written as another
            // break.
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
            out += "\\n";
        } else if (text[i] == '\n') {
            out += "\\n";
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string DecodeMemo(std::string_view value) {
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        // Only a backslash followed by "n" is a break. One before another character, or at the
        // very end, is copied as it is.
        if (value[i] == '\\' && i + 1 < value.size() && value[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += value[i];
        }
    }
    return out;
}

// Accepts "true" and "false" in any letter case, and whole numbers with an optional sign: "-1" and
// "2" are true, "+0" and "00" are false. An empty text, a lone sign and "1.5" give no value.
std::optional<bool> ParseProfileBool(std::string_view value) {
    if (EqualsIgnoringCase(value, "true")) return true;
    if (EqualsIgnoringCase(value, "false")) return false;
    std::string_view digits = value;
    if (!digits.empty() && (digits[0] == '-' || digits[0] == '+')) digits.remove_prefix(1);
    if (digits.empty()) return std::nullopt;
    // The digits are looked at one by one and never converted, so a number of any length works
    // without overflow.
    bool zero = true;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        if (c != '0') zero = false;
    }
    return !zero;
}

std::string InvalidBooleanMessage(std::string_view name, std::string_view value, const TextLookup& lookup) {
    return FormatText(lookup(texts::kInvalidBoolean.Key, texts::kInvalidBoolean.Default), {name, value});
}

std::string InvalidItemMessage(std::string_view name, std::string_view value, const TextLookup& lookup) {
    return FormatText(lookup(texts::kInvalidItem.Key, texts::kInvalidItem.Default), {name, value});
}

// Tries the language shown, then the shipped languages, and last a bare index. No value means that
// the text names no item or that the control is no drop-down; -1 means that none is chosen.
std::optional<int> ProfileDropDownItem(std::string_view name, std::string_view text,
                                       const TextLookup& lookup) {
    const std::vector<std::string> items = DropDownItems(name, lookup);
    if (items.empty()) return std::nullopt;
    // An empty text is a valid choice, so it is settled before the searches, which would not find
    // it.
    if (text.empty()) return -1;
    // The language shown comes first, so a text that another language uses for a different item is
    // read the way the user sees it.
    if (auto it = std::find(items.begin(), items.end(), text); it != items.end())
        return static_cast<int>(it - items.begin());
    if (std::optional<int> shipped = ShippedItems().Item(name, text)) return shipped;
    // The bare index, as other programs may write it; -1 is none chosen.
    int index = 0;
    // The whole text has to be the number, so "2x" and "1 " are refused. With three items, -1 to 2
    // are accepted.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), index);
    if (ec == std::errc() && end == text.data() + text.size() && index >= -1 &&
        index < static_cast<int>(items.size()))
        return index;
    return std::nullopt;
}

std::string InvalidNumberMessage(std::string_view name, std::string_view value, SpinRange range,
                                 const TextLookup& lookup) {
    const std::string min = std::to_string(range.Min);
    const std::string max = std::to_string(range.Max);
    return FormatText(lookup(texts::kInvalidNumber.Key, texts::kInvalidNumber.Default),
                      {name, value, min, max});
}

// Writes one key for each entry of the profile. The result comes from Flush, so a caller learns
// there whether the file could be written.
Result<> ExportOption(const std::string& file, const Profile& profile) {
    SettingsFile settings(file);
    for (const ProfileEntry& entry : profile.Entries)
        settings.WriteText(kOptionSection, entry.Name, FileValue(entry));
    Result<> result = settings.Flush();
    // A failed export is reported, not retried on close.
    if (!result) settings.Discard();
    return result;
}

namespace {

// Null for a control that is no spin edit; ReadEntryValue then makes no range check.
const SpinField* FindSpinField(std::string_view name) {
    for (const SpinField& field : kSpinFields)
        if (field.Name == name) return &field;
    return nullptr;
}

// A spin text as a whole number within the range; nothing for any other text.
std::optional<int> SpinValueInRange(std::string_view text, SpinRange range) {
    std::string_view digits = text;
    // std::from_chars accepts a minus sign but no plus sign, so the plus is taken off first.
    if (!digits.empty() && digits[0] == '+') digits.remove_prefix(1);
    // Wider than the range's limits, so a number too large for int is still compared correctly.
    // One too large even for this type sets ec and is refused as well.
    long long value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    if (value < range.Min || value > range.Max) return std::nullopt;
    return static_cast<int>(value);
}

// Reads a value text of the file into the entry as its kind takes it; false with the conversion
// error for a boolean that is not one or a number outside its control's range.
bool ReadEntryValue(ProfileEntry& entry, std::string_view value, const TextLookup& lookup,
                    std::string& message) {
    // On failure only the message is set and the entry keeps its value. The caller has to set Name
    // and Kind first, because they choose the check and appear in the message.
    switch (entry.Kind) {
    case ProfileKind::Spin: {
        // A number the control cannot hold is refused rather than silently cut to its range.
        if (const SpinField* field = FindSpinField(entry.Name);
            field && !SpinValueInRange(TrimBlanks(value), field->Range)) {
            message = InvalidNumberMessage(entry.Name, value, field->Range, lookup);
            return false;
        }
        // The text is kept with its blanks, though the check above ignored them; ApplyToOptions
        // turns it into a number later.
        entry.Text = std::string(value);
        return true;
    }
    case ProfileKind::Check: {
        std::optional<bool> checked = ParseProfileBool(value);
        if (!checked) {
            message = InvalidBooleanMessage(entry.Name, value, lookup);
            return false;
        }
        entry.Checked = *checked;
        return true;
    }
    case ProfileKind::Memo:
        entry.Text = DecodeMemo(value);
        return true;
    case ProfileKind::DropDown: {
        // Read as the item text of the language shown, whichever language wrote it, so the
        // window's list finds it.
        const std::optional<int> item = ProfileDropDownItem(entry.Name, value, lookup);
        // Tests whether there is an item, not its number: for an empty text the item is -1, which
        // passes and becomes an empty text again below.
        if (!item) {
            message = InvalidItemMessage(entry.Name, value, lookup);
            return false;
        }
        // Whatever form the file used, the entry ends up with the text of the language shown: an
        // index of "1" becomes the second item's text.
        entry.Text = ItemText(DropDownItems(entry.Name, lookup), *item);
        return true;
    }
    default:
        entry.Text = std::string(value);
        return true;
    }
}

} // namespace

// Reads a profile without touching any options; the caller applies Read with ApplyProfile. The
// first bad value ends the reading with Ok false and a message. Entries read before it stay in
// Read, so Ok has to be tested before they are used.
ProfileImport ImportOption(const std::string& file, const TextLookup& lookup) {
    ProfileImport result;
    const SettingsFile settings(file);
    if (!settings.ReadErrorMessage().empty()) {
        // Found, so that the window shows why; nothing is read.
        result.Found = true;
        result.Ok = false;
        result.Message = settings.ReadErrorMessage();
        return result;
    }
    // A file without the option section, or with an empty one, is returned with Found not set and
    // without a message.
    if (settings.Entries(kOptionSection).empty()) return result;
    result.Found = true;
    // Only a warning: the import goes on with the sections read as one.
    if (const size_t sections = settings.Document().SectionCount(kOptionSection); sections > 1)
        result.Warning = "the profile " + file + " holds section [Option] " + std::to_string(sections) +
                         " times; they are read as one, the first value of a key counting";
    for (const ProfileKey& key : ProfileKeys()) {
        ProfileEntry entry;
        entry.Name = std::string(key.Name);
        entry.Kind = key.Kind;
        // A check box the file leaves out keeps its current state: a missing key is no error.
        if (key.MissingValue.empty() && key.Kind == ProfileKind::Check &&
            !settings.Document().Value(kOptionSection, key.Name))
            continue;
        // The key's own value comes first. A spin edit otherwise gets "1", because an empty text
        // is no number and would fail the whole import. For the other kinds an empty text is
        // valid: an empty box or memo, or no item chosen.
        const std::string_view missing = !key.MissingValue.empty()       ? key.MissingValue
                                         : key.Kind == ProfileKind::Spin ? "1"
                                                                         : "";
        // The fallback passes through the same checks as a value from the file.
        const std::string value = settings.ReadText(kOptionSection, key.Name, missing);
        if (!ReadEntryValue(entry, value, lookup, result.Message)) {
            result.Ok = false;
            return result;
        }
        result.Read.Entries.push_back(std::move(entry));
    }
    return result;
}

// Names are compared exactly. The delete page's spin edits are found too, though ProfileKeys does
// not list them; any other control gives no range.
std::optional<SpinRange> ProfileSpinRange(std::string_view name) {
    for (const SpinField& field : kSpinFields)
        if (field.Name == name) return field.Range;
    return std::nullopt;
}

std::vector<std::string> ProfileDropDownItems(std::string_view name, const TextLookup& lookup) {
    return DropDownItems(name, lookup);
}

// Sets one option by name in three steps: find the control's own spelling and kind, read the
// value, apply it. If a step fails, Ok is false, Message says why, and the options stay unchanged.
OptionEntryResult ApplyOptionEntry(std::string_view name, std::string_view value, RenameOptions& options,
                                   const TextLookup& lookup) {
    OptionEntryResult result;
    ProfileEntry entry;
    if (const ProfileKey* key = FindProfileKey(name)) {
        entry.Name = std::string(key->Name);
        entry.Kind = key->Kind;
    } else {
        // Tried only for names that ProfileKeys lacks. The entry takes the spelling from the list,
        // because later comparisons are exact.
        for (std::string_view spin : kDeleteSpinEdits)
            if (EqualsIgnoringCase(spin, name)) entry.Name = std::string(spin);
        // Without a match the name is still empty, so this also catches unknown options.
        if (!IsDeleteSpin(entry.Name)) {
            result.Ok = false;
            result.Message = "Unknown option: " + std::string(name);
            return result;
        }
        entry.Kind = ProfileKind::Spin;
    }
    // Held in a variable of its own, because the view passed below refers to it during the call.
    const std::string trimmed = TrimBlanks(value);
    // Booleans are read trimmed; texts keep their blanks, as the controls do.
    if (!ReadEntryValue(entry, entry.Kind == ProfileKind::Check ? std::string_view(trimmed) : value, lookup,
                        result.Message)) {
        result.Ok = false;
        return result;
    }
    // The entry is applied to a copy, so the caller's options change only after success.
    RenameOptions changed = options;
    const Result<bool> used = ApplyToOptions(entry, changed, lookup);
    if (!used) {
        result.Ok = false;
        result.Message = used.error().Message;
        return result;
    }
    options = std::move(changed);
    // False for a known option that feeds no field, such as ComboBoxFilter: the call succeeds, but
    // nothing has changed.
    result.Used = *used;
    return result;
}

} // namespace norvanta
