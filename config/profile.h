// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Rename profiles: the option table (every profile key, its control and kind) and profiles read
// and written as INI; shared by the window and the CLI.

#include "base/atomic_file.h"
#include "base/result.h"
#include "base/text_lookup.h"
#include "rules/rename_options.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace norvanta {

// How a control of a profile is written and read.
enum class ProfileKind {
    Memo,     // multi-line text; line breaks written as the two characters "\n"
    Check,    // check box or radio button; written "-1" / "0"
    ComboBox, // editable combo box: its text
    DropDown, // drop-down list: the text of the chosen item, in the language shown
    Spin,     // spin edit: its text; a missing entry reads as "1"
};

struct ProfileKey {
    std::string_view Name; // the component name, also the key in section "Option"
    ProfileKind Kind;
    // What a file without the entry means, for controls newer than the first profiles (empty:
    // the kind's usual reading).
    std::string_view MissingValue = {};
};

// The controls a profile holds, in the order a new file lists them; controls added later
// come last, so older files keep their order.
const std::vector<ProfileKey>& ProfileKeys();
const ProfileKey* FindProfileKey(std::string_view name);

// A drop-down's chosen item (-1: none) as its option, and back. An index past the items reads
// as none chosen.
TransformMode TransformFromItem(int item);
InsertDirectionMode InsertDirectionFromItem(int item);
DeleteDirectionMode DeleteDirectionFromItem(int item);
int ItemOf(TransformMode mode);
int ItemOf(InsertDirectionMode mode);
int ItemOf(DeleteDirectionMode mode);

// One control's state. Memo texts use "\n" line breaks; Check uses Checked, the others Text.
struct ProfileEntry {
    std::string Name;
    ProfileKind Kind = ProfileKind::ComboBox;
    std::string Text;
    bool Checked = false;

    bool operator==(const ProfileEntry&) const = default;
};

// The state of the option controls as an ordered list; the main window sets its widgets from
// it and builds it from them.
struct Profile {
    std::vector<ProfileEntry> Entries;

    const ProfileEntry* Find(std::string_view name) const;
    ProfileEntry* Find(std::string_view name);
    bool operator==(const Profile&) const = default;
};

// The profile of the options; drop-down texts come from the lookup. Controls that are no
// rename option (filter, preset list, text-mode boxes, Memo1) are empty.
Profile ProfileFromOptions(const RenameOptions& options, const TextLookup& lookup);
// Sets the options from the entries, in order, as the controls would take them: the last
// ticked radio button of a group wins, an unticked one clears its group only when it was the
// chosen one; a drop-down takes its item's text in the language shown or in any shipped
// language, or the bare index (empty: none chosen); tag descriptions in any shipped language
// become bare tags; spin texts are read as whole numbers within their ranges; NewName and NewExt
// are trimmed. Entries that are no rename option are ignored. A drop-down text that names no item
// stops there with the conversion error naming the control (the entries before it applied).
Result<> ApplyProfile(const Profile& profile, RenameOptions& options, const TextLookup& lookup);

// ---- The value texts of the file ----

std::string EncodeMemo(std::string_view text);  // line breaks (CR LF, LF or CR) -> "\n"
std::string DecodeMemo(std::string_view value); // "\n" -> line break
// "0" false, any other whole number true, "true"/"false" in any letter case; else nothing.
std::optional<bool> ParseProfileBool(std::string_view value);

// The profile conversion error: names the control and the value.
std::string InvalidBooleanMessage(std::string_view name, std::string_view value,
                                  const TextLookup& lookup = BuiltInText);

// The profile conversion error of a drop-down: names the control and the value.
std::string InvalidItemMessage(std::string_view name, std::string_view value,
                               const TextLookup& lookup = BuiltInText);

// The item a drop-down text chooses (-1 for the empty text: none), as ApplyProfile reads it;
// nothing for a text that names no item and for a control that is no drop-down.
std::optional<int> ProfileDropDownItem(std::string_view name, std::string_view text,
                                       const TextLookup& lookup = BuiltInText);

// The profile conversion error of a spin edit: names the control, the value and the range.
std::string InvalidNumberMessage(std::string_view name, std::string_view value, SpinRange range,
                                 const TextLookup& lookup = BuiltInText);

// ---- Files ----

// Writes the profile into section "Option" of the file, keeping every other section and key,
// and writes the file back atomically.
Result<> ExportOption(const std::string& file, const Profile& profile);

struct ProfileImport {
    bool Found = false;  // section "Option" had entries; otherwise nothing changes
    Profile Read;        // the entries read, in order; on an error, those before it
    bool Ok = true;      // false on a conversion error, which stops the import
    std::string Message; // the conversion error, or why the file was not read
    // Said but not stopping the import: section "Option" more than once (their entries are read
    // as one, the first of a key counting).
    std::string Warning;
};
// Reads section "Option" of the file (a missing text entry reads as empty, a missing spin
// entry as "1", a missing boolean is left out so its control keeps its state; a drop-down text of
// any shipped language, or its bare index, is read as the item's text in the language shown; a
// bad boolean, a spin value outside its range or a drop-down text that names no item stops the
// import with the conversion error).
ProfileImport ImportOption(const std::string& file, const TextLookup& lookup = BuiltInText);

// ---- Single entries, for the command line ----

// The spin edits of the delete page, which a profile does not hold but a command line may set.
inline constexpr std::string_view kSpinEditDeletePosition = "SpinEditDeletePosition";
inline constexpr std::string_view kSpinEditDeletePositionNum = "SpinEditDeletePositionNum";
inline constexpr std::string_view kSpinEditDeleteTextNum = "SpinEditDeleteTextNum";
inline constexpr std::string_view kDeleteSpinEdits[] = {kSpinEditDeletePosition, kSpinEditDeletePositionNum,
                                                        kSpinEditDeleteTextNum};

// The profile of the options with the delete spin edits after its entries: every control the
// options come from, as the window sets them on a reset.
Profile OptionControlsFromOptions(const RenameOptions& options, const TextLookup& lookup);

// The range of a spin entry (the three delete spin edits included); nothing for other names.
std::optional<SpinRange> ProfileSpinRange(std::string_view name);
// The items of a drop-down entry in the language shown; empty for other names.
std::vector<std::string> ProfileDropDownItems(std::string_view name, const TextLookup& lookup = BuiltInText);

struct OptionEntryResult {
    bool Ok = true;
    bool Used = false; // false for a known control that is no rename option (e.g. ComboBoxFilter)
    std::string Message;
};
// Applies NAME=VALUE with VALUE written as in a profile file. Accepts the profile keys (letter
// case of the name ignored) and the three delete spin edits; an unknown name, a bad boolean, a
// number outside the control's range or a drop-down text that names no item is an error and
// changes nothing.
OptionEntryResult ApplyOptionEntry(std::string_view name, std::string_view value, RenameOptions& options,
                                   const TextLookup& lookup = BuiltInText);

} // namespace norvanta
