// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/option_table.h"

#include <cstdio>

#include "base/atomic_file.h"
#include "cli/option_values.h"
#include "config/profile.h"
#include "config/settings_file.h"

namespace norvanta {
namespace {

// Maps every command-line option to the function that carries out its effect on CliState.
// CliOptions builds the table once, and each row joins an option's names and help with its
// commands, its phase, a handler and, for many rows, the control names and words that handler
// needs. Rule options mostly go through SetProfileSwitch and SetProfileText under a control name,
// as profile entries do, while the others write fields of the state directly. The generic handlers
// hold no option names of their own, so a row's Controls and Choices must agree in order. Values
// the handlers reject themselves are thrown as UsageError, which main turns into exit status 2.
std::string Flag(const CliOption& option) {
    return "--" + std::string(option.Long);
}

// ---- Setup ----

void ApplyLanguage(CliState& state, const CliOption&, std::string_view value) {
    // ChooseLanguage falls back to the built-in texts when a file is missing, so without this test
    // a mistyped name would quietly give the wrong language instead of an error.
    if (!FileExists(LanguageFilePath(value)))
        throw UsageError{"language file not found: " + LanguageFilePath(value)};
    ChooseLanguage(state, value);
}

// The four switches the window keeps in its settings file, for those who want the command line
// to follow the window; without this option nothing outside the command line changes a result.
void ApplyWindowSettings(CliState& state, const CliOption& option, std::string_view value) {
    // The off form returns before the settings file is opened, so it neither changes the four
    // switches nor takes back an earlier on.
    if (!ParseSwitch(Flag(option), value)) return;
    const SettingsFile settings(SettingsFilePathOf("norvanta"));
    // These go straight into Options, not through a control name. The table row is marked Setup,
    // while --keep-ext, --recursive, --folders and --resolve-clashes are marked InOrder, so the
    // saved values serve as a starting point.
    state.Options.IgnoreExt = settings.Read(settings::kIgnoreExt);
    state.Options.IncludeSubDir = settings.Read(settings::kIncludeSubDir);
    state.Options.DirRename = settings.Read(settings::kDirRename);
    state.Options.SameName = settings.Read(settings::kSameName);
    // Set after the four reads, so it is true only when the window's values were really taken.
    state.WindowSettings = true;
}

// --finish or --rollback, once.
void ApplyRecoverChoice(CliState& state, const CliOption& option, std::string_view value) {
    // --finish=off leaves the choice as it stands; it does not clear one made earlier.
    if (!ParseSwitch(Flag(option), value)) return;
    // The option's long name is itself the stored value, so RecoverChoice becomes "finish" or
    // "rollback", and a renamed option would change what is stored.
    const std::string choice(option.Long);
    // Giving the same option twice passes, because the stored word equals the new one. --finish
    // followed by --rollback finds "finish" against "rollback" and is refused.
    if (!state.RecoverChoice.empty() && state.RecoverChoice != choice)
        throw UsageError{"recover takes either --finish or --rollback"};
    state.RecoverChoice = choice;
}

// ---- Profiles ----

void ApplyProfileFile(CliState& state, const CliOption&, std::string_view value) {
    const std::string file(value);
    if (!FileExists(file)) throw UsageError{"cannot read the profile " + file};
    // The import result is examined in full before ApplyProfile is called: a failed read, then a
    // missing section, each end the command here with its own message. state.Text supplies the
    // texts for the import, so the language must be chosen by then.
    const ProfileImport imported = ImportOption(file, state.Text);
    if (!imported.Ok) throw UsageError{imported.Message};
    if (!imported.Found) throw UsageError{"the profile " + file + " has no section [Option]"};
    // A warning does not stop the profile; it goes to standard error and the options are still
    // applied.
    if (!imported.Warning.empty()) std::fprintf(stderr, "norvanta-cli: %s\n", imported.Warning.c_str());
    // When this fails, the exception leaves before the filter and the saved lines below are
    // touched.
    if (const Result<> applied = ApplyProfile(imported.Read, state.Options, state.Text); !applied)
        throw UsageError{applied.error().Message};
    // The filter belongs to the selection of rows, not to the rename options, so it is copied
    // separately. A profile without this entry leaves an earlier --filter in force.
    if (const ProfileEntry* filter = imported.Read.Find("ComboBoxFilter"))
        state.Selection.Filter = filter->Text;
    // A profile carries rules; the names of the list it was saved with are taken only on request.
    const ProfileEntry* memo = imported.Read.Find("Memo1");
    // Assigned in either case, so a second profile without Memo1 clears the lines of the first
    // rather than leaving them to be paired with the wrong rules.
    state.ProfileLines = memo ? memo->Text : std::string();
}

// Sets only the wish to use the lines; the text itself sits in ProfileLines. As the two are stored
// apart, --profile-names may stand before or after --profile.
void ApplyProfileLines(CliState& state, const CliOption& option, std::string_view value) {
    state.UseProfileLines = ParseSwitch(Flag(option), value);
}

// Gives ApplySetEntry the signature the table needs. The option is not passed on, since the
// control name comes inside the value, as NAME=VALUE.
void ApplySet(CliState& state, const CliOption&, std::string_view value) {
    ApplySetEntry(state, value);
}

// ---- Rules: generic forms ----

// A switch that ticks or clears its one control.
void ApplyControlSwitch(CliState& state, const CliOption& option, std::string_view value) {
    // Controls is taken whole as one control name, not split at "|", so rows with this handler
    // must name exactly one, as --regex names CheckBoxRegex.
    SetProfileSwitch(state, option.Controls, ParseSwitch(Flag(option), value));
}

// A text copied into its one control.
void ApplyControlText(CliState& state, const CliOption& option, std::string_view value) {
    SetProfileText(state, option.Controls, std::string(value));
}

// A script read from a file, as if typed into the script page.
void ApplyScriptFile(CliState& state, const CliOption& option, std::string_view value) {
    // The file is read while the option is applied, so an unreadable script ends the command
    // before any row is worked on.
    Result<std::string> script = ReadFileContent(std::string(value));
    if (!script)
        throw UsageError{"cannot read the script " + std::string(value) + ": " + script.error().Message};
    // The row names Memo2, the same control as --lua, so code given inline and code read from a
    // file end up in one place.
    SetProfileText(state, option.Controls, std::move(*script));
}

// A number within its spin edit's range.
void ApplyControlNumber(CliState& state, const CliOption& option, std::string_view value) {
    // The range is dereferenced without a test, so a row may use this handler only if
    // ProfileSpinRange knows its control; a new number option needs a range there first.
    const int number = ParseNumber(Flag(option), value, *ProfileSpinRange(option.Controls));
    // The control is set by text, so the checked number is turned back into plain decimal digits.
    SetProfileText(state, option.Controls, std::to_string(number));
}

// A word that ticks the radio button at its place in Controls.
void ApplyRadioChoice(CliState& state, const CliOption& option, std::string_view value) {
    // The place of the word in Choices is the place of the button in Controls. For
    // --ext-case=keep, "upper|lower|keep|remove" gives index 2, and entry 2 of Controls is
    // RadioNoChange2. Changing the order of one list means changing the other.
    const size_t index = ParseChoice(Flag(option), value, option.Choices);
    SetProfileSwitch(state, SplitChoices(option.Controls)[index], true);
}

// A word that chooses the drop-down item at its place.
void ApplyDropDownChoice(CliState& state, const CliOption& option, std::string_view value) {
    // The words are fixed while the items come from the chosen language, so they are matched by
    // position: --insert-side=after gives index 1 and picks the second item, whatever its text.
    const size_t index = ParseChoice(Flag(option), value, option.Choices);
    // at() checks the index: a word without an item throws std::out_of_range, which main reports
    // with status 2, where plain indexing would read past the end.
    SetProfileText(state, option.Controls, ProfileDropDownItems(option.Controls, state.Text).at(index));
}

// ---- Rules: special forms ----

// Each --find (--replace) adds a line; the first on the command line starts a new list, so a
// profile's pairs are replaced rather than extended.
void ApplyListLine(CliState& state, const CliOption& option, std::string_view value) {
    // One handler serves both lists; any control other than MemoReplace counts as the --replace
    // side.
    const bool find = option.Controls == "MemoReplace";
    // A reference, so that setting it below marks the right list as started and leaves the other
    // alone.
    bool& started = find ? state.FindStarted : state.ReplaceStarted;
    std::string text;
    // The control takes its whole text at once, so the lines so far are put back in front of the
    // new one. With --find a --find b, the first call sets "a" and the second builds "a\n" and
    // adds "b". On the first call the old list is skipped, which drops it.
    if (started)
        for (const std::string& line : find ? state.Options.FindList : state.Options.ReplaceList)
            text += line + "\n";
    text += value;
    started = true;
    SetProfileText(state, option.Controls, std::move(text));
}

// The option and its control have opposite senses, so the value is turned round: --ignore-case
// clears CheckBoxMatchCase and --ignore-case=off ticks it.
void ApplyIgnoreCase(CliState& state, const CliOption& option, std::string_view value) {
    SetProfileSwitch(state, option.Controls, !ParseSwitch(Flag(option), value));
}

// "START:COUNT" sets both spin edits of the position deletion.
void ApplyDeleteRange(CliState& state, const CliOption& option, std::string_view value) {
    // Splits at the first colon, so for "1:2:3" the COUNT part is "2:3" and ParseNumber has to
    // judge it.
    const size_t colon = value.find(':');
    if (colon == std::string_view::npos)
        throw UsageError{Flag(option) + " takes START:COUNT (such as 1:3), not \"" + std::string(value) +
                         "\""};
    const std::vector<std::string> controls = SplitChoices(option.Controls);
    // Each half is held to the range of its own control, and the added word START or COUNT tells
    // the user which half was wrong.
    const int start =
        ParseNumber(Flag(option) + " START", value.substr(0, colon), *ProfileSpinRange(controls[0]));
    // With a colon at the very end, colon + 1 equals the size, which substr accepts; COUNT is then
    // an empty text for ParseNumber.
    const int count =
        ParseNumber(Flag(option) + " COUNT", value.substr(colon + 1), *ProfileSpinRange(controls[1]));
    // Both numbers are parsed before either is stored, so a bad COUNT cannot leave a new position
    // paired with an old count. "3:2" stores "3" and then "2".
    SetProfileText(state, controls[0], std::to_string(start));
    SetProfileText(state, controls[1], std::to_string(count));
}

// A comma-separated list of character classes; "letters" ticks both letter boxes.
void ApplyDeleteClasses(CliState& state, const CliOption& option, std::string_view value) {
    const std::vector<std::string> controls = SplitChoices(option.Controls);
    size_t pos = 0;
    // The test is <= so that an empty piece is still looked at: "digits," has size 7, and after
    // the comma pos is 7, which hands an empty word to ParseChoice instead of dropping it.
    while (pos <= value.size()) {
        size_t end = value.find(',', pos);
        // The last word has no comma after it and runs to the end of the value.
        if (end == std::string_view::npos) end = value.size();
        const size_t index = ParseChoice(Flag(option), value.substr(pos, end - pos), option.Choices);
        // Choices has seven words for six controls, in the same order. "letters" is last, at index
        // 6, has no box of its own and takes the other branch; a new class with a box must go
        // before it in both lists.
        if (index < controls.size()) {
            // Boxes are only ticked here, never cleared, so a repeated --delete adds its classes
            // to those already chosen.
            SetProfileSwitch(state, controls[index], true);
        } else {
            SetProfileSwitch(state, "CheckBoxDeleteLowercase", true);
            SetProfileSwitch(state, "CheckBoxDeleteUppercase", true);
        }
        // Steps over the comma. After the last word this gives size + 1, which ends the loop:
        // "digits,spaces" has size 13, and pos goes 0, 7, 14.
        pos = end + 1;
    }
}

// ---- Rows and output ----

void ApplyFilter(CliState& state, const CliOption& option, std::string_view value) {
    // The check comes before the assignment, so a pattern that makes it throw never replaces the
    // filter already set.
    CheckRegex(Flag(option), value);
    // A profile's ComboBoxFilter entry fills this same field, so whichever is applied last counts.
    state.Selection.Filter = std::string(value);
}

// Holds a single pattern: a second --exclude replaces the first, unlike --glob and --exclude-dir,
// which collect theirs.
void ApplyExclude(CliState& state, const CliOption& option, std::string_view value) {
    CheckRegex(Flag(option), value);
    state.Selection.Exclude = std::string(value);
}

// Added to the list rather than assigned, which is what makes the option repeatable.
void ApplyGlob(CliState& state, const CliOption&, std::string_view value) {
    state.Selection.Globs.emplace_back(value);
}

void ApplyExcludeDir(CliState& state, const CliOption&, std::string_view value) {
    state.Selection.ExcludeDirs.emplace_back(value);
}

void ApplyMaxDepth(CliState& state, const CliOption& option, std::string_view value) {
    // No control stands for the depth, so its range is written here. It starts at 1 because level
    // 1 is the named folder's own entries.
    state.Selection.MaxDepth = ParseNumber(Flag(option), value, SpinRange{1, 1000000});
}

void ApplyFrom0(CliState& state, const CliOption& option, std::string_view value) {
    // The off form writes None instead of leaving the field alone, so the last --from0 on the
    // command line decides.
    state.FromStdin = ParseSwitch(Flag(option), value) ? StdinPaths::Nul : StdinPaths::None;
}

void ApplyDryRun(CliState& state, const CliOption& option, std::string_view value) {
    state.DryRun = ParseSwitch(Flag(option), value);
}

// --case: a radio button of the window's, or "words", which none stands for.
void ApplyCase(CliState& state, const CliOption& option, std::string_view value) {
    const std::vector<std::string> controls = SplitChoices(option.Controls);
    const size_t index = ParseChoice(Flag(option), value, option.Choices);
    // Six buttons stand against seven words: "keep" is index 5 and ticks RadioNoChange1, while
    // "words" is index 6 and falls through to the direct assignment below.
    if (index < controls.size()) {
        SetProfileSwitch(state, controls[index], true);
        // Without this return, the assignment after the block would overwrite the case just chosen
        // by the button.
        return;
    }
    state.Options.NameCase = NameCaseMode::EachWordUppercase;
}

void ApplySort(CliState& state, const CliOption& option, std::string_view value) {
    // The order must follow the words in the --sort row: "ext" is index 3 and gives Extension,
    // "exif-date" is index 4 and gives DateTaken. A word added there without a key here would
    // index past the end of the array.
    constexpr SortKey kKeys[] = {SortKey::Name,      SortKey::Size,      SortKey::ModifyTime,
                                 SortKey::Extension, SortKey::DateTaken, SortKey::Artist,
                                 SortKey::Album,     SortKey::Track,     SortKey::VideoDate,
                                 SortKey::Duration,  SortKey::Resolution};
    state.Selection.Sort = kKeys[ParseChoice(Flag(option), value, option.Choices)];
}

// The field is a template argument, so each use is a function of its own with the same signature
// as the other handlers, and a row can name its target, such as &ListSelection::Hidden, without a
// handler written for it.
template <bool ListSelection::*Field>
void ApplySelectionSwitch(CliState& state, const CliOption& option, std::string_view value) {
    state.Selection.*Field = ParseSwitch(Flag(option), value);
}

// Each output switch writes just its own field: --json does not clear --null or --quiet, and any
// precedence between them has to be settled where the output is written.
template <bool OutputFormat::*Field>
void ApplyOutputSwitch(CliState& state, const CliOption& option, std::string_view value) {
    state.Output.*Field = ParseSwitch(Flag(option), value);
}

// Stores the text as given for --names, --log and --journal; no file is opened at this point. A
// repeated option replaces the earlier value.
template <std::string CliState::*Field>
void ApplyStateText(CliState& state, const CliOption&, std::string_view value) {
    state.*Field = std::string(value);
}

// Shared by --all-or-nothing and --strict, so the two act as one switch and the later wins:
// --all-or-nothing --strict=off ends with it off.
void ApplyAllOrNothing(CliState& state, const CliOption& option, std::string_view value) {
    state.AllOrNothing = ParseSwitch(Flag(option), value);
}

} // namespace

// Keeps LanguageName and Text in step: the name is resolved first and the lookup is made from the
// resolved name. Drop-down choices and profile imports read state.Text, so a language chosen after
// them would not affect what they have already done.
void ChooseLanguage(CliState& state, std::string_view stored) {
    state.LanguageName = ResolveLanguageName(stored);
    // The window's rules: only section "Language" counts, and the built-in texts where the file
    // (or the whole file, for the built-in language) is missing.
    state.Text = LazyLanguageFileLookup(state.LanguageName);
}

// The table is a local static, built on the first call and kept until the program ends, so
// pointers to its rows stay valid. A row gives the long name, the short letter or 0, the kind, the
// value's placeholder, the help, the group, the commands, the phase and the handler; Controls and
// Choices may be left out by handlers that do not read them.
const std::vector<CliOption>& CliOptions() {
    using G = OptionGroup;
    using K = ValueKind;
    // The phase of every row except --window-settings and --lang, which are marked Setup.
    constexpr ApplyPhase O = ApplyPhase::InOrder;
    // A set of bits, widened with | where an option also suits undo, redo or the journal commands;
    // rows such as --log leave it out and name their commands directly.
    constexpr unsigned L = kListCommands;
    static const std::vector<CliOption> options = {
        // ---- Rename rules ----
        {"find", 0, K::Value, "TEXT", "Find TEXT (a line of the replacement pairs); repeatable.", G::Rules, L,
         O, ApplyListLine, "MemoReplace"},
        {"replace", 0, K::Value, "TEXT", "Replace the matching --find by TEXT; repeatable, paired in order.",
         G::Rules, L, O, ApplyListLine, "MemoReplaceTo"},
        {"regex", 0, K::Switch, "", "The --find texts are regular expressions; $1 to $6 in --replace.",
         G::Rules, L, O, ApplyControlSwitch, "CheckBoxRegex"},
        {"ignore-case", 0, K::Switch, "", "Find without regard to letter case.", G::Rules, L, O,
         ApplyIgnoreCase, "CheckBoxMatchCase"},
        {"first-only", 0, K::Switch, "", "Replace only the first occurrence of a plain --find.", G::Rules, L,
         O,
         [](CliState& state, const CliOption& option, std::string_view value) {
             // Turned round like --ignore-case: the control means replace all, so --first-only
             // clears it.
             SetProfileSwitch(state, option.Controls, !ParseSwitch(Flag(option), value));
         },
         "CheckBoxReplaceAll"},
        {"case", 0, K::Value, "upper|lower|title|words|random|number|keep",
         "Letter case of the name (title: the first letter only, words: the first letter of every word), "
         "or a random or increasing number instead.",
         G::Rules, L, O, ApplyCase,
         "RadioUppercase|RadioLowercase|RadioFirstUppercase|RadioRandomNumber|RadioIncreaseNumber|"
         "RadioNoChange1",
         "upper|lower|title|random|number|keep|words"},
        {"ext-case", 0, K::Value, "upper|lower|keep|remove", "Letter case of the extension, or no extension.",
         G::Rules, L, O, ApplyRadioChoice,
         "RadioUppercaseExt|RadioLowercaseExt|RadioNoChange2|RadioDeleteExt", "upper|lower|keep|remove"},
        {"name", 0, K::Value, "TEXT", "A new name (without extension) for every row.", G::Rules, L, O,
         ApplyControlText, "ComboBoxFileName"},
        {"ext", 0, K::Value, "EXT", "A new extension.", G::Rules, L, O, ApplyControlText, "ComboBoxExtName"},
        {"convert", 0, K::Value, "none|s2t|t2s|num2digit|digit2num|pinyin|initials|nfc|nfd|latin|ascii",
         "Chinese script, numerals or pinyin; Unicode normal forms; any script to Latin letters or to plain "
         "ASCII.",
         G::Rules, L, O, ApplyDropDownChoice, "ComboBoxTransform",
         "none|s2t|t2s|num2digit|digit2num|pinyin|initials|nfc|nfd|latin|ascii"},
        {"prefix", 0, K::Value, "TEXT", "Put TEXT (tags allowed, such as <###>) before the name.", G::Rules,
         L, O, ApplyControlText, "ComboBoxInsertPrefix"},
        {"suffix", 0, K::Value, "TEXT", "Put TEXT (tags allowed) after the name.", G::Rules, L, O,
         ApplyControlText, "ComboBoxInsertSuffix"},
        {"insert", 0, K::Value, "TEXT", "Insert TEXT (tags allowed) at the --at position.", G::Rules, L, O,
         ApplyControlText, "ComboBoxInsertPositionText"},
        {"at", 0, K::Value, "N", "Characters before the --insert point.", G::Rules, L, O, ApplyControlNumber,
         "SpinEditInsertPosition"},
        {"from-end", 0, K::Switch, "", "Count --at from the end of the name.", G::Rules, L, O,
         ApplyControlSwitch, "CheckBoxInsertFromRight"},
        {"insert-text", 0, K::Value, "TEXT", "Insert TEXT (tags allowed) beside the --insert-near text.",
         G::Rules, L, O, ApplyControlText, "ComboBoxInsertText"},
        {"insert-near", 0, K::Value, "FIND", "Where --insert-text goes: at the first FIND.", G::Rules, L, O,
         ApplyControlText, "ComboBoxInsertFindText"},
        {"insert-side", 0, K::Value, "before|after", "Which side of FIND --insert-text goes.", G::Rules, L, O,
         ApplyDropDownChoice, "ComboBoxInsertDirection", "before|after"},
        {"delete-range", 0, K::Value, "START:COUNT", "Delete COUNT characters from position START (from 1).",
         G::Rules, L, O, ApplyDeleteRange, "SpinEditDeletePosition|SpinEditDeletePositionNum"},
        {"delete-from-end", 0, K::Switch, "", "Count --delete-range START from the end of the name.",
         G::Rules, L, O, ApplyControlSwitch, "CheckBoxDeleteFromRight"},
        {"delete-text", 0, K::Value, "TEXT", "Delete every TEXT.", G::Rules, L, O, ApplyControlText,
         "ComboBoxDeleteText"},
        {"delete", 0, K::Value, "CLASS[,CLASS...]",
         "Delete characters of these classes: digits, lowercase, uppercase, letters, symbols, spaces, "
         "chinese.",
         G::Rules, L, O, ApplyDeleteClasses,
         "CheckBoxDeleteNumber|CheckBoxDeleteLowercase|CheckBoxDeleteUppercase|CheckBoxDeleteSymbol|"
         "CheckBoxDeleteBlank|CheckBoxDeleteChinese",
         "digits|lowercase|uppercase|symbols|spaces|chinese|letters"},
        {"delete-near", 0, K::Value, "FIND", "Delete beside the first FIND (see --delete-side).", G::Rules, L,
         O, ApplyControlText, "ComboBoxDeleteFindText"},
        {"delete-side", 0, K::Value, "before|after|all-before|all-after",
         "What --delete-near deletes: --delete-count characters before or after FIND, or everything.",
         G::Rules, L, O, ApplyDropDownChoice, "ComboBoxDeleteDirection", "before|after|all-before|all-after"},
        {"delete-count", 0, K::Value, "N", "Characters --delete-near deletes.", G::Rules, L, O,
         ApplyControlNumber, "SpinEditDeleteTextNum"},
        {"delete-found", 0, K::Switch, "", "--delete-near deletes FIND itself too.", G::Rules, L, O,
         ApplyControlSwitch, "CheckBoxIncludeSelf"},
        {"serial", 0, K::Switch, "", "Replace the name by a serial number.", G::Rules, L, O,
         ApplyControlSwitch, "CheckBoxSerialNumber"},
        {"counter-per-name", 0, K::Switch, "",
         "Restart the counters for each new name: rows whose names differ only in the counter are numbered "
         "together.",
         G::Rules, L, O, ApplyControlSwitch, "CheckBoxRestartCounter"},
        {"counter-start", 0, K::Value, "N", "First number of the counters.", G::Rules, L, O,
         ApplyControlNumber, "SpinEditStartNumber"},
        {"counter-step", 0, K::Value, "N", "Increase per row.", G::Rules, L, O, ApplyControlNumber,
         "SpinEditIncreaNumber"},
        {"counter-width", 0, K::Value, "N", "Least number of digits, zero-padded.", G::Rules, L, O,
         ApplyControlNumber, "SpinEditNumberLength"},
        {"template", 0, K::Value, "TEXT",
         "Build the whole name from TEXT with tags such as <name> and <###>.", G::Rules, L, O,
         ApplyControlText, "ComboBoxTemplateAdd"},
        {"missing", 0, K::Value, "TEXT",
         "What a tag gives for a file without its data (no date taken, no album ...); empty by default.",
         G::Rules, L, O, ApplyControlText, "ComboBoxMissingText"},
        {"date-shift", 0, K::Value, "[+|-][D:]HH:MM[:SS]",
         "Correct a camera clock: add the shift to every date a picture was taken or a video recorded, "
         "before it is formatted (four fields: days first).",
         G::Rules, L, O, ApplyControlText, "ComboBoxDateShift"},
        {"date-utc", 0, K::Switch, "",
         "Give dates taken or recorded in UTC where the file records its offset from UTC (videos mostly "
         "do).",
         G::Rules, L, O, ApplyControlSwitch, "CheckBoxDateUtc"},
        {"lua", 0, K::Value, "CODE",
         "Run the Lua CODE for each checked row after every other rule: it returns the row's new name, or "
         "nil to keep the name so far (see SCRIPT MODE in the manual).",
         G::Rules, L, O, ApplyControlText, "Memo2"},
        {"script", 0, K::Value, "FILE", "The same as --lua with the script read from FILE.", G::Rules, L, O,
         ApplyScriptFile, "Memo2"},
        {"keep-ext", 0, K::Switch, "", "The rules leave the extension alone (on unless --window-settings).",
         G::Rules, L, O, ApplyControlSwitch, "CheckBoxLgnoreExt"},
        {"recursive", 'r', K::Switch, "",
         "List the files of subfolders too, at every depth (see --max-depth). Never goes into .git, .hg, "
         ".svn, _darcs or .bzr unless one is named as a PATH, and leaves hidden files and folders out "
         "unless --hidden.",
         G::Rules, L, O, ApplyControlSwitch, "CheckBoxIncludeSubDir"},
        {"folders", 0, K::Switch, "",
         "Rename the folders given instead of listing their files; with -r, every folder below them at "
         "every depth instead, each after the folders inside it, in one run that undo takes back whole.",
         G::Rules, L, O, ApplyControlSwitch, "CheckBoxDirRename"},
        {"resolve-clashes", 0, K::Switch, "", "Add (2), (3) ... to a new name that is taken.", G::Rules, L, O,
         ApplyControlSwitch, "CheckBoxSameName"},

        // ---- Rows and their order ----
        {"glob", 0, K::Value, "PATTERN",
         "Keep only the rows whose whole file name, extension included, matches the shell PATTERN (such "
         "as '*.txt'); repeatable, a row matching any is kept.",
         G::Selection, L, O, ApplyGlob},
        {"filter", 0, K::Value, "REGEX",
         "Keep only the rows whose name REGEX finds: the name without its extension while --keep-ext is "
         "on (the default), the whole file name with --keep-ext=off; as the window's list filter.",
         G::Selection, L, O, ApplyFilter, "ComboBoxFilter"},
        {"exclude", 0, K::Value, "REGEX",
         "Leave out the rows whose name REGEX finds, matched as --filter matches.", G::Selection, L, O,
         ApplyExclude},
        {"hidden", 0, K::Switch, "",
         "List hidden files and folders (names starting with \".\") found in folders too.", G::Selection, L,
         O, ApplySelectionSwitch<&ListSelection::Hidden>},
        {"exclude-dir", 0, K::Value, "GLOB", "Do not go into folders whose name matches GLOB; repeatable.",
         G::Selection, L, O, ApplyExcludeDir},
        {"max-depth", 0, K::Value, "N",
         "With -r, list N levels at most: 1 the named folder's own entries, 2 also its subfolders', and so "
         "on.",
         G::Selection, L, O, ApplyMaxDepth},
        {"sort", 0, K::Value, "COLUMN",
         "Order the rows (and so the counters) by COLUMN: name, size, mtime, ext, exif-date (the date a "
         "picture was taken), artist, album, track (audio tags), video-date (the date a video was "
         "recorded), duration or resolution (of a video; duration also of audio).",
         G::Selection, L, O, ApplySort, "",
         "name|size|mtime|ext|exif-date|artist|album|track|video-date|duration|resolution"},
        {"reverse", 0, K::Switch, "", "Sort in descending order.", G::Selection, L, O,
         ApplySelectionSwitch<&ListSelection::Reverse>},

        // ---- Profiles and name lists ----
        {"profile", 0, K::Value, "FILE",
         "Rename options from section \"Option\" of FILE (the format the window's profile export writes).",
         G::Input, L, O, ApplyProfileFile},
        {"profile-names", 0, K::Switch, "",
         "Give the rows, in list order, the text-mode lines a profile carries (its Memo1) as their new "
         "names; without it a profile brings only its rules.",
         G::Input, L, O, ApplyProfileLines},
        {"set", 0, K::Value, "NAME=VALUE",
         "One profile entry by its control name (see --list-options); multi-line boxes write line breaks as "
         "\\n. Repeatable.",
         G::Input, L, O, ApplySet},
        {"names", 0, K::Value, "FILE",
         "New names from a list: full paths, new names, or \"path<TAB>new name\" lines (UTF-8, or UTF-16 "
         "with a byte-order mark); its paths are listed too.",
         G::Input, L, O, ApplyStateText<&CliState::Names>},
        {"from0", 0, K::Switch, "",
         "Read the paths from standard input, each ended by NUL (what find -print0 writes); \"-\" as a "
         "PATH reads them one a line. Any number of them make one run.",
         G::Input, L, O, ApplyFrom0},
        {"window-settings", 0, K::Switch, "",
         "Start from the window's saved switches (\"LgnoreExt\", \"IncludeSubDir\", \"DirRename\", "
         "\"SameName\") instead of the defaults.",
         G::Input, L, ApplyPhase::Setup, ApplyWindowSettings},
        {"windows-safe", 0, K::Switch, "",
         "Replace the nine characters Windows forbids in names (\\ : * ? \" < > |) by look-alikes in every "
         "new "
         "name, not only on file systems that forbid them (FAT, exFAT, NTFS, SMB shares).",
         G::Rules, L, O,
         [](CliState& state, const CliOption& option, std::string_view value) {
             // No control name is involved, so this writes the state itself and the row ends with
             // the handler.
             state.WindowsSafeNames = ParseSwitch(Flag(option), value);
         }},

        // ---- Output and records ----
        {"dry-run", 'n', K::Switch, "",
         "rename: show the plan as preview does and rename nothing (perl rename's -n).", G::Output, L, O,
         ApplyDryRun},
        {"only-changed", 0, K::Switch, "", "Show only the rows whose name changes.", G::Output, kPreviewBit,
         O, ApplyOutputSwitch<&OutputFormat::OnlyChanged>},
        {"json", 0, K::Switch, "",
         "One JSON object per line: rows as old, new, outcome, reason, status; runs (history, recover) as "
         "run, time, kind, rows, folder, state. See JSON OUTPUT in the manual page.",
         G::Output, L | kJournalCommands, O, ApplyOutputSwitch<&OutputFormat::Json>},
        {"null", '0', K::Switch, "", "End every field with NUL instead of tab and line break.", G::Output,
         L | kUndoBit | kRedoBit, O, ApplyOutputSwitch<&OutputFormat::Null>},
        {"quiet", 'q', K::Switch, "", "Print no rows and no summary.", G::Output, L | kUndoBit | kRedoBit, O,
         ApplyOutputSwitch<&OutputFormat::Quiet>},
        {"verbose", 'v', K::Switch, "",
         "Print each file moved once, as OLD \u2192 NEW instead of its row (the --json and -0 rows already "
         "carry both paths).",
         G::Output, kRenameBit | kUndoBit | kRedoBit, O, ApplyOutputSwitch<&OutputFormat::Verbose>},
        {"lang", 0, K::Value, "NAME",
         "Texts (statuses, summary, messages) from Language/NAME.ini beside the program; without it "
         "they follow the locale, as the window's do.",
         G::Output, L | kUndoBit | kRedoBit, ApplyPhase::Setup, ApplyLanguage},
        {"log", 0, K::Value, "FILE",
         "Append the rename log entry to FILE; when it cannot be written, nothing is renamed (exit 1).",
         G::Output, kRenameBit, O, ApplyStateText<&CliState::Log>},
        {"journal", 0, K::Value, "DIR",
         "The private folder of the run journals (default: $XDG_STATE_HOME/norvanta/, or "
         "~/.local/state/norvanta/). A missing DIR is made private; an existing one is never changed "
         "and must be yours and closed to others (chmod 700).",
         G::Output, kRenameBit | kJournalCommands, O, ApplyStateText<&CliState::Journal>},
        {"finish", 0, K::Switch, "", "recover: carry every interrupted run to its end.", G::Output,
         kRecoverBit, O, ApplyRecoverChoice},
        {"rollback", 0, K::Switch, "",
         "recover: bring every file of an interrupted run back to its old name.", G::Output, kRecoverBit, O,
         ApplyRecoverChoice},
        {"all-or-nothing", 0, K::Switch, "",
         "Rename nothing when any row would fail; the rows that would fail are listed on standard "
         "error (exit status 1).",
         G::Output, kRenameBit, O, ApplyAllOrNothing},
        {"strict", 0, K::Switch, "", "The same as --all-or-nothing.", G::Output, kRenameBit, O,
         ApplyAllOrNothing},
    };
    return options;
}

// Takes the name without its dashes and compares it exactly, so "recur" does not find "recursive".
// Returns a pointer into the static table, not to be freed, or null for an unknown name; callers
// must test for it. The first match wins, so long names must be unique.
const CliOption* FindCliOption(std::string_view longName) {
    for (const CliOption& option : CliOptions())
        if (option.Long == longName) return &option;
    return nullptr;
}

// Builds the option's names for display: "-r, --recursive" where there is a short letter, and
// plain "--find" where there is none.
std::string OptionNames(const CliOption& option) {
    std::string names;
    // Zero means no short letter. The '0' of --null is the character, not the number, so it passes
    // this test and gives "-0, --null".
    if (option.Short != 0) {
        names += '-';
        names += option.Short;
        names += ", ";
    }
    names += "--";
    names += option.Long;
    return names;
}

} // namespace norvanta
