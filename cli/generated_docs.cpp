#include "cli/generated_docs.h"

#include "base/atomic_file.h"
#include "base/version.h"
#include "cli/commands.h"
#include "cli/help_text.h"
#include "cli/option_table.h"
#include "cli/option_values.h"

#include <filesystem>

namespace norvanta {
namespace {

bool AppliesTo(const CliOption& option, const CliCommand& command) {
    return (option.Commands & command.Bit) != 0;
}

// The commands an option belongs to, separated by spaces.
std::string CommandsOf(const CliOption& option) {
    std::string names;
    for (const CliCommand& command : CliCommands())
        if (AppliesTo(option, command)) names += (names.empty() ? "" : " ") + std::string(command.Name);
    return names;
}

// What the option's value is completed from.
enum class ValueSource { None, Words, Files, Settable, Free };

ValueSource SourceOf(const CliOption& option) {
    if (option.Kind == ValueKind::Switch) return ValueSource::None;
    if (!option.Choices.empty()) return ValueSource::Words;
    if (option.ValueName == "FILE") return ValueSource::Files;
    if (option.Long == "set") return ValueSource::Settable;
    return ValueSource::Free;
}

std::string Words(std::string_view choices) {
    std::string words;
    for (const std::string& word : SplitChoices(choices))
        words += (words.empty() ? "" : " ") + word;
    return words;
}

std::string SettableWords() {
    std::string words;
    for (const std::string& name : SettableNames())
        words += (words.empty() ? "" : " ") + name + "=";
    return words;
}

// The help's first sentence, for the short descriptions of completions.
std::string FirstSentence(std::string_view help) {
    const size_t end = help.find(". ");
    std::string text(help.substr(0, end == std::string_view::npos ? help.size() : end));
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text;
}

// ---- roff ----

std::string Roff(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
    }
    if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
    return out;
}

// ---- Shell quoting ----

std::string SingleQuoted(std::string_view text) {
    std::string out = "'";
    for (const char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Text inside the brackets of a zsh _arguments description.
std::string ZshDescription(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c == '[' || c == ']' || c == ':' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

} // namespace

std::string ManPage() {
    const std::string version(ProgramVersion());
    std::string out = ".TH NORVANTA\\-CLI 1 \"\" \"norvanta-cli " + version + "\" \"User Commands\"\n";
    out += ".SH NAME\nnorvanta\\-cli \\- rename files in batches by rules, with a preview and undo\n";
    out += ".SH SYNOPSIS\n";
    for (const CliCommand& command : CliCommands()) {
        out += ".B norvanta\\-cli " + Roff(command.Name) + "\n";
        out += Roff(command.Arguments) + "\n.br\n";
    }
    out += ".B norvanta\\-cli\n\\-\\-help | \\-\\-version | \\-\\-list\\-options\n";
    out += ".SH DESCRIPTION\n" + Roff(CliDescription()) + "\n";
    out += ".SH COMMANDS\n";
    for (const CliCommand& command : CliCommands())
        out += ".TP\n.B " + Roff(command.Name) + "\n" + Roff(command.Summary) + "\n";
    for (const OptionGroup group : OptionGroups()) {
        out += ".SH \"" + Roff(OptionGroupTitle(group)) + "\"\n";
        for (const CliOption& option : CliOptions()) {
            if (option.Group != group) continue;
            if (option.Kind == ValueKind::Value)
                out += ".TP\n.BI \"" + Roff(OptionNames(option)) + " \" \"" + Roff(option.ValueName) + "\"\n";
            else
                out += ".TP\n.B " + Roff(OptionNames(option)) + "\n";
            out += Roff(option.Help);
            if (!option.Controls.empty()) {
                std::string controls(option.Controls);
                std::replace(controls.begin(), controls.end(), '|', ' ');
                out += " Sets: " + Roff(controls) + ".";
            }
            out += " Commands: " + CommandsOf(option) + ".\n";
        }
    }
    out +=
        ".SH \"GENERAL OPTIONS\"\n.TP\n.B \\-h, \\-\\-help\nShow the help.\n.TP\n.B \\-\\-version\nShow the "
        "version.\n.TP\n.B \\-\\-list\\-options\nList every profile entry that \\-\\-set takes, with its "
        "kind, "
        "range or items and default.\n.TP\n.B \\-\\-language\\-template\nPrint the template of a new "
        "language file: every text with its English wording and where it shows.\n.TP\n.BI "
        "\\-\\-check\\-language \" FILE\"\nList the missing, extra and mismatched texts of a language "
        "file; exit status 1 when there are any. Repeatable.\n";
    out += ".SH EXAMPLES\n.nf\n";
    for (std::string_view example : CliExamples())
        out += Roff(example) + "\n";
    out += ".fi\n";
    out +=
        ".SH \"EXIT STATUS\"\n0 when every row was carried out, 1 when a row failed or was missing, 2 on a "
        "command line that cannot be carried out (nothing is renamed then).\n";
    out += ".SH FILES\n.TP\n.I $XDG_STATE_HOME/norvanta/last\\-rename.journal\nThe last run, for undo.\n";
    return out;
}

std::string BashCompletion() {
    std::string commands;
    for (const CliCommand& command : CliCommands())
        commands += (commands.empty() ? "" : " ") + std::string(command.Name);
    std::string out = "# bash completion for norvanta-cli\n_norvanta_cli() {\n";
    out += "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]} command= i\n";
    out += "    for ((i = 1; i < COMP_CWORD; i++)); do\n";
    out += "        case ${COMP_WORDS[i]} in " + std::string(commands.empty() ? "" : "") + "\n";
    for (const CliCommand& command : CliCommands())
        out += "            " + std::string(command.Name) + ") command=" + std::string(command.Name) +
               "; break ;;\n";
    out += "        esac\n    done\n";
    out += "    if [[ -z $command ]]; then\n";
    out += "        COMPREPLY=($(compgen -W '" + commands +
           " --help --version --list-options --language-template --check-language' -- \"$cur\"))\n";
    out += "        return\n    fi\n";
    out += "    case $prev in\n";
    for (const CliOption& option : CliOptions()) {
        const ValueSource source = SourceOf(option);
        if (source == ValueSource::None) continue;
        std::string pattern = "--" + std::string(option.Long);
        if (option.Short != 0) pattern = "-" + std::string(1, option.Short) + "|" + pattern;
        out += "        " + pattern + ")\n";
        switch (source) {
        case ValueSource::Words:
            out += "            COMPREPLY=($(compgen -W '" + Words(option.Choices) + "' -- \"$cur\"))\n";
            break;
        case ValueSource::Files:
            out += "            COMPREPLY=($(compgen -f -- \"$cur\"))\n";
            break;
        case ValueSource::Settable:
            out += "            compopt -o nospace 2>/dev/null\n";
            out += "            COMPREPLY=($(compgen -W '" + SettableWords() + "' -- \"$cur\"))\n";
            break;
        default:
            out += "            COMPREPLY=()\n";
        }
        out += "            return ;;\n";
    }
    out += "    esac\n";
    out += "    if [[ $cur == -* ]]; then\n        local options\n        case $command in\n";
    for (const CliCommand& command : CliCommands()) {
        std::string options = "--help";
        for (const CliOption& option : CliOptions())
            if (AppliesTo(option, command)) options += " --" + std::string(option.Long);
        out += "            " + std::string(command.Name) + ") options='" + options + "' ;;\n";
    }
    out +=
        "        esac\n        COMPREPLY=($(compgen -W \"$options\" -- \"$cur\"))\n        return\n    fi\n";
    out += "    compopt -o filenames 2>/dev/null\n    COMPREPLY=($(compgen -f -- \"$cur\"))\n}\n";
    out += "complete -F _norvanta_cli norvanta-cli\n";
    return out;
}

std::string ZshCompletion() {
    std::string out = "#compdef norvanta-cli\n\n_norvanta-cli() {\n    local -a commands\n    commands=(\n";
    for (const CliCommand& command : CliCommands())
        out += "        " + SingleQuoted(std::string(command.Name) + ":" + FirstSentence(command.Summary)) +
               "\n";
    out += "    )\n    if (( CURRENT == 2 )); then\n";
    out += "        _describe -t commands 'norvanta-cli command' commands\n";
    out += "        _arguments '(- *)'{-h,--help}'[show the help]' '(- *)--version[show the version]' "
           "'(- *)--list-options[list the profile entries]' '(- *)--language-template[print a new language "
           "file]' '*--check-language[check a language file]:file:_files'\n";
    out += "        return\n    fi\n    local command=${words[2]}\n    shift words\n    (( CURRENT-- ))\n";
    out += "    case $command in\n";
    for (const CliCommand& command : CliCommands()) {
        out += "    " + std::string(command.Name) + ")\n        _arguments -s \\\n";
        out += "            '(- *)'{-h,--help}'[show the help]' \\\n";
        for (const CliOption& option : CliOptions()) {
            if (!AppliesTo(option, command)) continue;
            const std::string description = "[" + ZshDescription(FirstSentence(option.Help)) + "]";
            std::string action;
            switch (SourceOf(option)) {
            case ValueSource::None:
                break;
            case ValueSource::Words:
                action = ":" + ZshDescription(std::string(option.Long)) + ":(" + Words(option.Choices) + ")";
                break;
            case ValueSource::Files:
                action = ":file:_files";
                break;
            case ValueSource::Settable:
                action = ":entry:(" + SettableWords() + ")";
                break;
            case ValueSource::Free:
                action = ":" + ZshDescription(option.ValueName) + ": ";
                break;
            }
            const std::string equals = option.Kind == ValueKind::Value ? "=" : "";
            std::string spec = "*--" + std::string(option.Long) + equals + description + action;
            out += "            " + SingleQuoted(spec) + " \\\n";
            if (option.Short != 0)
                out += "            " +
                       SingleQuoted("*-" + std::string(1, option.Short) + description + action) + " \\\n";
        }
        if (command.TakesPaths)
            out += "            '*:path:_files'\n";
        else
            out += "            \n";
        out += "        ;;\n";
    }
    out += "    esac\n}\n\n_norvanta-cli \"$@\"\n";
    return out;
}

std::string FishCompletion() {
    std::string commands;
    for (const CliCommand& command : CliCommands())
        commands += (commands.empty() ? "" : " ") + std::string(command.Name);
    std::string out = "# fish completion for norvanta-cli\ncomplete -c norvanta-cli -f\n";
    for (const CliCommand& command : CliCommands())
        out += "complete -c norvanta-cli -n __fish_use_subcommand -a " + std::string(command.Name) + " -d " +
               SingleQuoted(FirstSentence(command.Summary)) + "\n";
    out += "complete -c norvanta-cli -n __fish_use_subcommand -s h -l help -d 'show the help'\n";
    out += "complete -c norvanta-cli -n __fish_use_subcommand -l version -d 'show the version'\n";
    out +=
        "complete -c norvanta-cli -n __fish_use_subcommand -l list-options -d 'list the profile entries'\n";
    out += "complete -c norvanta-cli -n __fish_use_subcommand -l language-template -d 'print a new language "
           "file'\n";
    out += "complete -c norvanta-cli -n __fish_use_subcommand -l check-language -r -F -d 'check a language "
           "file'\n";
    out += "complete -c norvanta-cli -n '__fish_seen_subcommand_from " + commands +
           "' -s h -l help -d 'show the "
           "help'\n";
    for (const CliCommand& command : CliCommands())
        if (command.TakesPaths)
            out += "complete -c norvanta-cli -n '__fish_seen_subcommand_from " + std::string(command.Name) +
                   "' -F\n";
    for (const CliOption& option : CliOptions()) {
        std::string line =
            "complete -c norvanta-cli -n '__fish_seen_subcommand_from " + CommandsOf(option) + "'";
        if (option.Short != 0) line += " -s " + std::string(1, option.Short);
        line += " -l " + std::string(option.Long);
        switch (SourceOf(option)) {
        case ValueSource::None:
            break;
        case ValueSource::Words:
            line += " -x -a " + SingleQuoted(Words(option.Choices));
            break;
        case ValueSource::Files:
            line += " -r -F";
            break;
        case ValueSource::Settable:
            line += " -x -a " + SingleQuoted(SettableWords());
            break;
        case ValueSource::Free:
            line += " -x";
            break;
        }
        out += line + " -d " + SingleQuoted(FirstSentence(option.Help)) + "\n";
    }
    return out;
}

void WriteGeneratedDocs(const std::string& folder) {
    const std::pair<std::string, std::string> files[] = {
        {"man/norvanta-cli.1", ManPage()},
        {"completions/norvanta-cli.bash", BashCompletion()},
        {"completions/_norvanta-cli", ZshCompletion()},
        {"completions/norvanta-cli.fish", FishCompletion()},
    };
    for (const auto& [name, text] : files) {
        const std::filesystem::path path = std::filesystem::path(folder) / name;
        std::error_code error;
        std::filesystem::create_directories(path.parent_path(), error);
        const Result<> written = WriteFileAtomically(path.string(), text);
        if (!written) throw UsageError{"cannot write " + path.string() + ": " + written.error().Message};
    }
}

} // namespace norvanta
