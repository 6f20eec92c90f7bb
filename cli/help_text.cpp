// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/help_text.h"

#include "base/atomic_file.h"
#include "base/version.h"
#include "cli/cli_state.h"
#include "cli/commands.h"
#include "cli/option_table.h"
#include "cli/option_values.h"
#include "config/language.h"
#include "config/language_kit.h"
#include "config/profile.h"
#include "platform/program_location.h"
#include "rules/rename_options.h"

#include <algorithm>

namespace norvanta {
namespace {

// Makes the texts in which norvanta-cli describes itself, and checks language files. HelpText lays
// out the command and option tables in 80 columns with AppendWrapped. Descriptions, examples,
// tasks and tag lines are returned as data, so that ManPage can use the same wording with its own
// markup. The fixed lists are static locals, built at the first call and returned by reference.
// CheckLanguageFiles is the one that prints, and it returns an exit status.
constexpr size_t kWidth = 80;

// Appends `text` wrapped at word boundaries to `out`; the first line continues whatever `out`
// ends with (at column `column`), the others are indented by `indent`.
void AppendWrapped(std::string& out, std::string_view text, size_t column, size_t indent) {
    size_t pos = 0;
    // True until this call has put a word on the current line. The first word therefore gets no
    // space before it, even when `out` already ends with other text at `column`.
    bool lineEmpty = true;
    while (pos < text.size()) {
        size_t end = text.find(' ', pos);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view word = text.substr(pos, end - pos);
        // The 1 is the space before the word: at column 74 a word of 5 letters gives 80 and stays,
        // one of 6 gives 81 and moves to the next line. The first word of a line is not tested, so
        // a word longer than the line is kept whole instead of wrapping for ever.
        if (!lineEmpty && column + 1 + word.size() > kWidth) {
            out += '\n';
            out.append(indent, ' ');
            column = indent;
            lineEmpty = true;
        }
        if (!lineEmpty) {
            out += ' ';
            ++column;
        }
        out += word;
        column += word.size();
        lineEmpty = false;
        // Steps over the space. After the last word end is text.size(), so pos lies behind the end
        // and the loop stops. Two spaces in a row give an empty word and so stay two within a
        // line.
        pos = end + 1;
    }
    // The newline comes even for an empty text, so callers can start their next line at once.
    out += '\n';
}

// A switch is listed by its names alone, although CliDescription says that =on or =off may follow.
std::string OptionSynopsis(const CliOption& option) {
    std::string text = OptionNames(option);
    if (option.Kind == ValueKind::Value) {
        text += ' ';
        text += option.ValueName;
    }
    return text;
}

// "A|B" as "A, B".
std::string ControlList(std::string_view controls) {
    std::string text;
    for (const char c : controls)
        text += c == '|' ? std::string(", ") : std::string(1, c);
    return text;
}

} // namespace

// The switch has no default, so a compiler can warn when a new group has no title; the empty title
// is left for a value outside the enumeration.
std::string_view OptionGroupTitle(OptionGroup group) {
    switch (group) {
    case OptionGroup::Rules:
        return "Rename rules";
    case OptionGroup::Selection:
        return "Rows and their order";
    case OptionGroup::Input:
        return "Profiles and name lists";
    case OptionGroup::Output:
        return "Output and records";
    }
    return "";
}

// Sets the order of the groups in both the help and the manual page. A group missing here would
// lose all its options in both, since they walk this list and not the table alone.
const std::vector<OptionGroup>& OptionGroups() {
    static const std::vector<OptionGroup> groups = {OptionGroup::Rules, OptionGroup::Selection,
                                                    OptionGroup::Input, OptionGroup::Output};
    return groups;
}

// One paragraph without line breaks: AppendWrapped looks only for spaces, and a newline inside
// would put its column count out.
std::string_view CliDescription() {
    return "Lists files (folders are expanded as -r/--recursive and --folders say), computes every row's "
           "new name with the rename rules, and shows or carries out the renames. Options apply in the "
           "order given, starting from the defaults of a new window; later ones override earlier ones. "
           "They may come before or after the command. Switches also take =on|off, true|false, yes|no, 1|0 "
           "or -1.";
}

// The limits (a million steps, 0.3 s, 16 MB) are plain words here, not read from the code that
// applies them, so a change there has to be repeated in this text. Like CliDescription it has no
// line breaks, as it is wrapped the same way.
std::string_view ScriptModeDescription() {
    return "A script (--lua, --script) is the body of a Lua 5.4 function run for each checked row after "
           "every "
           "other rule. It reads the read-only table row and returns the new name, or nil to keep the name "
           "so "
           "far; anything else, or an error, fails that row with the reason. row.name is the new name so "
           "far, "
           "row.base and row.ext its parts (ext with its dot), row.original the file's current name, "
           "row.folder the name of the folder holding it, row.path its full path, row.index its place (from "
           "1) "
           "and row.count the number of rows, row.size its size in bytes, row.mtime and row.ctime its "
           "modification and creation times in seconds since 1970. Pictures and audio files add row.taken "
           "(the "
           "date taken, in seconds), row.camera, row.lens, row.iso, row.exposure, row.fnumber, row.focal, "
           "row.orientation, row.gps, row.width, row.height, row.artist, row.album, row.title, row.track, "
           "row.disc, row.year, row.genre and row.duration; each is nil when the file has none, and the file "
           "is "
           "read only when the script asks. A script has string, table, math, utf8, coroutine, os.date, "
           "os.time "
           "and date(format, time), which writes a time with the letters yyyy, mm, dd, hh, nn and ss (the "
           "time "
           "now when it is left out), and nothing else of the system: no files, programs or modules. A row "
           "that runs more than a million Lua steps (a string pattern is charged the most it may take before "
           "it runs) or longer than 0.3 s, or a "
           "script that holds more than 16 MB, stops with an error for that row (\"script stopped: took too "
           "long\" or \"used too much memory\").";
}

// Each entry is one command line that HelpText prints unwrapped, so it can be copied whole. A
// backslash is doubled for C++ only: the pattern is shown as \d.
const std::vector<std::string_view>& CliExamples() {
    static const std::vector<std::string_view> examples = {
        "norvanta-cli preview --case upper --keep-ext ~/Photos",
        "norvanta-cli rename --regex --find 'IMG_(\\d+)' --replace 'Photo_$1' ~/Pictures",
        "norvanta-cli rename -r --sort mtime --prefix '<###>_' ~/Music",
        "norvanta-cli rename --profile my-profile.ini --names new-names.txt ~/scans",
        "find . -name '*.JPG' -print0 | norvanta-cli rename --from0 --ext-case lower",
        "norvanta-cli preview --lua 'return row.name:gsub(\"^IMG_\", \"Photo_\")' .",
        "norvanta-cli rename --script swap-artist.lua ~/Music",
        "norvanta-cli undo",
    };
    return examples;
}

std::vector<TagLine> TagLines(const TextLookup& text) {
    std::vector<TagLine> lines;
    // Keeps the order of TagDescriptions; the text lookup reaches only the descriptions, while the
    // example is made from the tag alone.
    for (const auto& [tag, description] : TagDescriptions(text))
        lines.push_back({tag, TagMeaning(tag, description), TagExample(tag)});
    return lines;
}

std::string TagListText(const TextLookup& text) {
    std::string out =
        "Tags for --prefix, --suffix, --insert, --insert-text and --template (<name> and <self> in "
        "--template only); examples for the first row, /photos/2024/IMG_0042.jpg:\n";
    for (const TagLine& line : TagLines(text)) {
        std::string row = "  " + line.Tag;
        // The meaning starts at column 26, or two spaces after a longer tag. A tag of 6 characters
        // makes a row of 8, filled up to 26; one of 30 makes 32, and the meaning starts at 34.
        row.resize(std::max<size_t>(row.size() + 2, 26), ' ');
        row += line.Meaning;
        row += "  (e.g. ";
        row += line.Example;
        row += ")\n";
        out += row;
    }
    return out;
}

const std::vector<EverydayTask>& EverydayTasks() {
    static const std::vector<EverydayTask> tasks = {
        {"See what would change, change nothing", "norvanta-cli rename -n --case lower ~/Photos"},
        {"Lower-case every extension", "norvanta-cli rename --ext-case lower ~/Downloads"},
        {"Lower-case every name in a project tree (.git is left alone)",
         "norvanta-cli rename -r --case lower ."},
        {"Capitalise each word of the names", "norvanta-cli rename --case words ~/Music/Album"},
        {"Replace spaces by underscores", "norvanta-cli rename --find ' ' --replace _ ~/Documents"},
        {"Regular expression with groups",
         "norvanta-cli rename --regex --find '(\\d+)-(\\d+)' --replace '${2}-${1}' ."},
        {"Number the files in date order", "norvanta-cli rename --sort mtime --template 'trip_<###>' ~/trip"},
        {"Name photos by the day taken",
         "norvanta-cli rename --sort exif-date --template '<pdate>_<###>' --counter-per-name ~/DCIM"},
        {"Only the .txt files", "norvanta-cli rename --glob '*.txt' --prefix 'old_' ."},
        {"Leave out the drafts", "norvanta-cli rename --exclude draft --prefix 'v2_' ."},
        {"Files from find, NUL-separated, as one run",
         "find . -type f -name '*.JPG' -print0 | norvanta-cli rename --from0 --ext-case lower"},
        {"Paths from a list, one a line", "norvanta-cli rename --case upper - < files.txt"},
        {"Rename folders at every depth",
         "norvanta-cli rename --folders -r --find ' ' --replace - ~/Projects"},
        {"Two levels deep only, skipping node_modules",
         "norvanta-cli rename -r --max-depth 2 --exclude-dir node_modules --case lower ."},
        {"Hidden files too, by their whole name",
         "norvanta-cli rename -r --hidden --glob '*.bak' --ext old ~/conf"},
        {"Names from a list", "norvanta-cli rename --names new-names.txt ~/scans"},
        {"Numbered on clashes instead of failing",
         "norvanta-cli rename --resolve-clashes --name photo ~/pick"},
        {"Rename nothing unless every row can be renamed",
         "norvanta-cli rename --all-or-nothing --case upper ."},
        {"Take the last run back, then again", "norvanta-cli undo; norvanta-cli redo"},
        {"Plan as JSON for a script", "norvanta-cli preview --json --case lower . | jq -r .new"},
    };
    return tasks;
}

std::string JoinedCommandNames() {
    std::string text;
    const auto& commands = CliCommands();
    for (size_t i = 0; i < commands.size(); ++i) {
        // The last name is joined by " or " and the ones before by commas: three names give "a, b
        // or c", two give "a or b", and one stands alone.
        if (i > 0) text += i + 1 == commands.size() ? " or " : ", ";
        text += commands[i].Name;
    }
    return text;
}

std::string LanguageTemplateText() {
    // An English file that cannot be read is no error here: the template is then made from an
    // empty text.
    const Result<std::string> english = ReadFileContent(LanguageFilePath("ENG"));
    return LanguageTemplate(english ? *english : std::string());
}

// A bad file does not stop the others from being checked, and once the status is 1 it stays 1.
// Findings and "complete" go to standard output; a file that cannot be read is reported on
// standard error.
int CheckLanguageFiles(const std::vector<std::string>& files) {
    int status = 0;
    for (const std::string& file : files) {
        // The English file beside the one checked is its reference: a translator's working copy
        // of the folder, or the source tree, may be newer than the program's.
        const size_t slash = file.rfind('/');
        // "a/b/XYZ.ini" gives "a/b/ENG.ini"; a name without a '/' gives "ENG.ini" in the current
        // folder.
        const std::string sibling =
            (slash == std::string::npos ? std::string() : file.substr(0, slash + 1)) + "ENG.ini";
        // Without an English file beside it, the file is checked against the one the program uses.
        const Result<std::string> english =
            ReadFileContent(FileExists(sibling) ? sibling : LanguageFilePath("ENG"));
        const Result<std::string> text = ReadFileContent(file);
        if (!text) {
            std::fprintf(stderr, "%s: %s\n", file.c_str(), text.error().Message.c_str());
            status = 1;
            continue;
        }
        const bool isEnglish = FileBaseName(file) == "ENG";
        // The last argument is true for the English file itself and also when no reference could
        // be read, since in both cases there is no other English text to compare with.
        const std::vector<std::string> problems =
            CheckLanguageFile(*text, english ? *english : std::string(), isEnglish || !english);
        for (const std::string& problem : problems)
            std::printf("%s: %s\n", file.c_str(), problem.c_str());
        if (!problems.empty())
            status = 1;
        else
            std::printf("%s: complete\n", file.c_str());
    }
    return status;
}

std::string VersionText() {
    return "norvanta-cli " + std::string(ProgramVersion()) + "\n";
}

std::string HelpText() {
    std::string out = "Usage:\n";
    // The longest name is measured first, so that the arguments line up: if it has 8 letters, a
    // name of 4 is followed by 8 - 4 + 1 = 5 spaces.
    size_t nameWidth = 0;
    for (const CliCommand& command : CliCommands())
        nameWidth = std::max(nameWidth, command.Name.size());
    for (const CliCommand& command : CliCommands()) {
        out += "  norvanta-cli ";
        out += command.Name;
        out.append(nameWidth - command.Name.size() + 1, ' ');
        out += command.Arguments;
        out += '\n';
    }
    out += "  norvanta-cli --help | --version | --list-options | --list-tags\n\n";
    AppendWrapped(out, CliDescription(), 0, 0);
    out += "\nCommands:\n";
    for (const CliCommand& command : CliCommands()) {
        out += "  ";
        out += command.Name;
        // Two spaces and a name filled up to 10 put the summary at column 12, which is also its
        // indent. A name has to be shorter than 10 letters: at 10 the gap is gone, and beyond that
        // the unsigned difference would wrap to a huge count.
        out.append(10 - command.Name.size(), ' ');
        AppendWrapped(out, command.Summary, 12, 12);
    }
    constexpr size_t kColumn = 30;
    for (const OptionGroup group : OptionGroups()) {
        // A group that no option belongs to gets no heading.
        if (std::none_of(CliOptions().begin(), CliOptions().end(),
                         [group](const CliOption& option) { return option.Group == group; }))
            continue;
        out += '\n';
        out += OptionGroupTitle(group);
        out += group == OptionGroup::Rules ? " (each sets the window's controls in brackets):\n" : ":\n";
        for (const CliOption& option : CliOptions()) {
            if (option.Group != group) continue;
            std::string synopsis = "  " + OptionSynopsis(option);
            out += synopsis;
            size_t column = synopsis.size();
            // The help starts at column 30 with at least two spaces before it. A synopsis of 28
            // columns still fits, one of 29 stays alone on its line and the help begins on the
            // next. This also keeps kColumn - column, which is unsigned, from wrapping.
            if (column + 2 > kColumn) {
                out += '\n';
                column = 0;
            }
            out.append(kColumn - column, ' ');
            std::string help(option.Help);
            // The controls are added before wrapping, so that they break and indent with the help.
            if (!option.Controls.empty()) help += " [" + ControlList(option.Controls) + "]";
            AppendWrapped(out, help, kColumn, kColumn);
        }
    }
    out += "\nScript mode:\n  ";
    AppendWrapped(out, ScriptModeDescription(), 2, 2);
    out += "\nGeneral:\n";
    // These lines are written by hand, aligned to the same column 30 as the options above. A new
    // general option needs its line here as well as in ManPage and the three completion scripts.
    out += "  -h, --help                  show this text\n";
    out += "  --version                   show the version\n";
    out += "  --list-options              list the profile entries that --set takes\n";
    out += "  --list-tags                 list the tags, with their meaning and an example\n";
    out += "  --language-template         print the template of a new language file\n";
    out += "  --check-language FILE       list missing, extra and mismatched texts of a\n"
           "                              language file (repeatable)\n";
    out += "\nExamples:\n";
    for (std::string_view example : CliExamples()) {
        out += "  ";
        out += example;
        out += '\n';
    }
    out += "\nFiles (--window-settings, logs and journals):\n";
    out += "  ";
    AppendWrapped(out, FileLocationsDescription(), 2, 2);
    return out;
}

std::string ProfileOptionList(const TextLookup& text) {
    // The defaults are converted from DefaultRenameOptions() instead of being written down again,
    // so the list follows a change made there.
    const Profile defaults = OptionControlsFromOptions(DefaultRenameOptions(), text);
    std::string out = "Profile entries for --set NAME=VALUE (the window's control names):\n";
    for (const std::string& name : SettableNames()) {
        const ProfileKey* key = FindProfileKey(name);
        // A name without a profile key is listed as a number.
        const ProfileKind kind = key != nullptr ? key->Kind : ProfileKind::Spin;
        const ProfileEntry* entry = defaults.Find(name);
        std::string kindText;
        std::string values;
        // There may be no entry for the name; the default then shows as empty text, or as "0" for
        // a switch.
        std::string value = entry != nullptr ? entry->Text : std::string();
        switch (kind) {
        case ProfileKind::Check:
            kindText = "switch";
            values = "on|off|true|false|yes|no|1|0|-1";
            // A switch has its state in Checked and not in Text, so the value is set anew, as "-1"
            // for on and "0" for off, both among the values listed for it.
            value = entry != nullptr && entry->Checked ? "-1" : "0";
            break;
        case ProfileKind::Spin: {
            kindText = "number";
            const std::optional<SpinRange> range = ProfileSpinRange(name);
            // Without a known range, values stays empty and its column is left out of the line.
            if (range) values = std::to_string(range->Min) + ".." + std::to_string(range->Max);
            break;
        }
        case ProfileKind::DropDown:
            kindText = "item";
            for (const std::string& item : ProfileDropDownItems(name, text))
                values += (values.empty() ? "" : "|") + item;
            break;
        case ProfileKind::Memo:
            kindText = "lines";
            values = "text, \\n between lines";
            // A memo may have several lines but gets one line in this list, so its default is
            // shown encoded.
            value = EncodeMemo(value);
            break;
        case ProfileKind::ComboBox:
            kindText = "text";
            break;
        }
        std::string line = name;
        // The kind starts at column 28 and the values at 36, each at least one space after what
        // precedes it: a name of 30 letters moves the kind to 31, and "switch" there moves the
        // values to 38.
        line.resize(std::max<size_t>(line.size() + 1, 28), ' ');
        line += kindText;
        line.resize(std::max<size_t>(line.size() + 1, 36), ' ');
        if (!values.empty()) line += values + "  ";
        line += "default \"" + value + "\"";
        out += line + "\n";
    }
    return out;
}

} // namespace norvanta
