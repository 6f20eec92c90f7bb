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

#include <algorithm>

namespace norvanta {
namespace {

constexpr size_t kWidth = 80;

// Appends `text` wrapped at word boundaries to `out`; the first line continues whatever `out`
// ends with (at column `column`), the others are indented by `indent`.
void AppendWrapped(std::string& out, std::string_view text, size_t column, size_t indent) {
    size_t pos = 0;
    bool lineEmpty = true;
    while (pos < text.size()) {
        size_t end = text.find(' ', pos);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view word = text.substr(pos, end - pos);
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
        pos = end + 1;
    }
    out += '\n';
}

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

const std::vector<OptionGroup>& OptionGroups() {
    static const std::vector<OptionGroup> groups = {OptionGroup::Rules, OptionGroup::Selection,
                                                    OptionGroup::Input, OptionGroup::Output};
    return groups;
}

std::string_view CliDescription() {
    return "Lists files (folders are expanded as -r/--recursive and --folders say), computes every row's "
           "new name with the rename rules, and shows or carries out the renames. Options apply in the "
           "order given, starting from the defaults of a new window; later ones override earlier ones. "
           "They may come before or after the command. Switches also take =on|off, true|false, yes|no, 1|0 "
           "or -1.";
}

const std::vector<std::string_view>& CliExamples() {
    static const std::vector<std::string_view> examples = {
        "norvanta-cli preview --case upper --keep-ext ~/Photos",
        "norvanta-cli rename --regex --find 'IMG_(\\d+)' --replace 'Photo_$1' ~/Pictures",
        "norvanta-cli rename -r --sort mtime --prefix '<###>_' ~/Music",
        "norvanta-cli rename --profile my-profile.ini --names new-names.txt ~/scans",
        "norvanta-cli undo",
    };
    return examples;
}

std::string JoinedCommandNames() {
    std::string text;
    const auto& commands = CliCommands();
    for (size_t i = 0; i < commands.size(); ++i) {
        if (i > 0) text += i + 1 == commands.size() ? " or " : ", ";
        text += commands[i].Name;
    }
    return text;
}

std::string LanguageTemplateText() {
    const Result<std::string> english = ReadFileContent(LanguageFilePath("ENG"));
    return LanguageTemplate(english ? *english : std::string());
}

int CheckLanguageFiles(const std::vector<std::string>& files) {
    int status = 0;
    for (const std::string& file : files) {
        // The English file beside the one checked is its reference: a translator's working copy
        // of the folder, or the source tree, may be newer than the program's.
        const size_t slash = file.rfind('/');
        const std::string sibling =
            (slash == std::string::npos ? std::string() : file.substr(0, slash + 1)) + "ENG.ini";
        const Result<std::string> english =
            ReadFileContent(FileExists(sibling) ? sibling : LanguageFilePath("ENG"));
        const Result<std::string> text = ReadFileContent(file);
        if (!text) {
            std::fprintf(stderr, "%s: %s\n", file.c_str(), text.error().Message.c_str());
            status = 1;
            continue;
        }
        const bool isEnglish = FileBaseName(file) == "ENG";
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
    out += "  norvanta-cli --help | --version | --list-options\n\n";
    AppendWrapped(out, CliDescription(), 0, 0);
    out += "\nCommands:\n";
    for (const CliCommand& command : CliCommands()) {
        out += "  ";
        out += command.Name;
        out.append(10 - command.Name.size(), ' ');
        AppendWrapped(out, command.Summary, 12, 12);
    }
    constexpr size_t kColumn = 30;
    for (const OptionGroup group : OptionGroups()) {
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
            if (column + 2 > kColumn) {
                out += '\n';
                column = 0;
            }
            out.append(kColumn - column, ' ');
            std::string help(option.Help);
            if (!option.Controls.empty()) help += " [" + ControlList(option.Controls) + "]";
            AppendWrapped(out, help, kColumn, kColumn);
        }
    }
    out += "\nGeneral:\n";
    out += "  -h, --help                  show this text\n";
    out += "  --version                   show the version\n";
    out += "  --list-options              list the profile entries that --set takes\n";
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
    const Profile defaults = OptionControlsFromOptions(DefaultRenameOptions(), text);
    std::string out = "Profile entries for --set NAME=VALUE (the window's control names):\n";
    for (const std::string& name : SettableNames()) {
        const ProfileKey* key = FindProfileKey(name);
        const ProfileKind kind = key != nullptr ? key->Kind : ProfileKind::Spin;
        const ProfileEntry* entry = defaults.Find(name);
        std::string kindText;
        std::string values;
        std::string value = entry != nullptr ? entry->Text : std::string();
        switch (kind) {
        case ProfileKind::Check:
            kindText = "switch";
            values = "on|off|true|false|yes|no|1|0|-1";
            value = entry != nullptr && entry->Checked ? "-1" : "0";
            break;
        case ProfileKind::Spin: {
            kindText = "number";
            const std::optional<SpinRange> range = ProfileSpinRange(name);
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
            value = EncodeMemo(value);
            break;
        case ProfileKind::ComboBox:
            kindText = "text";
            break;
        }
        std::string line = name;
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
