// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/generated_docs.h"

#include "base/atomic_file.h"
#include "base/version.h"
#include "cli/commands.h"
#include "cli/help_text.h"
#include "cli/option_table.h"
#include "cli/option_values.h"
#include "cli/row_output.h"
#include "config/language.h"
#include "journal/run_journal.h"
#include "rules/script_rule.h"

#include <algorithm>
#include <filesystem>

namespace norvanta {
namespace {

// Builds the roff manual page and the bash, zsh and fish completion scripts as strings, and writes
// the four to a folder. The builders walk CliCommands() and CliOptions(), so their lists follow
// those tables. SourceOf decides what an option's value is completed from, and each shell builder
// puts that answer into its shell's own syntax. Roff escapes text for the page, while SingleQuoted
// and ZshDescription do so for the shells.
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
enum class ValueSource { None, Words, WordList, Files, Folders, Languages, Settable, Free };

// The first match wins. A fixed list of choices comes before the names, so an option with choices
// is completed from them even if its value is called FILE. After that the value names FILE and DIR
// decide, then the long names lang and set; the rest is Free, a value nothing is offered for.
ValueSource SourceOf(const CliOption& option) {
    if (option.Kind == ValueKind::Switch) return ValueSource::None;
    // "CLASS[,CLASS...]": words separated by commas.
    if (!option.Choices.empty())
        return option.ValueName.find("[,") != std::string_view::npos ? ValueSource::WordList
                                                                     : ValueSource::Words;
    if (option.ValueName == "FILE") return ValueSource::Files;
    if (option.ValueName == "DIR") return ValueSource::Folders;
    if (option.Long == "lang") return ValueSource::Languages;
    if (option.Long == "set") return ValueSource::Settable;
    return ValueSource::Free;
}

// The languages the program ships (the files of its language folder), for --lang.
std::string LanguageWords() {
    // The English file's path serves only to find the folder, cut after the last '/':
    // "/x/lang/ENG.ini" gives "/x/lang/". Without a '/' rfind returns npos, npos + 1 wraps to 0
    // and the folder is empty.
    const std::string path = LanguageFilePath("ENG");
    const std::string folder = path.substr(0, path.rfind('/') + 1);
    std::vector<std::string> names;
    // The listing goes into subfolders, but the search for '/' starts behind the folder prefix, so
    // a hit means a deeper file and only the .ini files directly in the folder count.
    for (const std::string& file : ListFilesRecursive(folder))
        if (file.size() > 4 && file.ends_with(".ini") && file.find('/', folder.size()) == std::string::npos)
            names.push_back(FileBaseName(file));
    // Sorted, so that the same set of files gives the same scripts whatever order the listing has.
    std::sort(names.begin(), names.end());
    // When no language file is found, two fixed names keep the completion from being empty.
    if (names.empty()) names = {"CNS", "ENG"};
    std::string words;
    for (const std::string& name : names)
        words += (words.empty() ? "" : " ") + name;
    return words;
}

// Every name of the option as typed: "-r --recursive".
std::string TypedNames(const CliOption& option) {
    // The long name is there for each option; a Short of 0 means the option has no short one.
    std::string names = "--" + std::string(option.Long);
    if (option.Short != 0) names = "-" + std::string(1, option.Short) + " " + names;
    return names;
}

// Puts an option's choices into the form all three shells take for a word list: words with one
// space between them, as in compgen -W, zsh's (a b c) and fish's -a.
std::string Words(std::string_view choices) {
    std::string words;
    for (const std::string& word : SplitChoices(choices))
        words += (words.empty() ? "" : " ") + word;
    return words;
}

// Each name ends in "=", because --set takes NAME=VALUE and the value is typed right behind the
// sign.
std::string SettableWords() {
    std::string words;
    for (const std::string& name : SettableNames())
        words += (words.empty() ? "" : " ") + name + "=";
    return words;
}

// The help's first sentence, for the short descriptions of completions.
std::string FirstSentence(std::string_view help) {
    // A sentence ends at a stop followed by a space, so "Read .ini files. More" gives "Read .ini
    // files": the stop in ".ini" does not count. Without such a place the whole text is taken.
    const size_t end = help.find(". ");
    std::string text(help.substr(0, end == std::string_view::npos ? help.size() : end));
    // A text of one sentence still has its closing stop here; a text cut above has already lost
    // it.
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text;
}

// ---- roff ----

std::string Roff(std::string_view text) {
    std::string out;
    // A backslash starts an escape in roff, so a literal one is written \e. A bare '-' may be set
    // as a hyphen, while \- stays the minus sign that a shell understands when the text is copied.
    for (const char c : text) {
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
    }
    // A line that starts with '.' or a single quote is a request in roff; the zero-width \& in
    // front makes it text again. Only the first character of the whole text is looked at, so text
    // of several lines has to be passed line by line.
    if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
    return out;
}

// ---- Shell quoting ----

std::string SingleQuoted(std::string_view text) {
    // A single quote cannot be escaped inside single quotes. It closes the string, adds an escaped
    // quote and opens the string again: it's becomes 'it'\''s'.
    std::string out = "'";
    for (const char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Text inside the brackets of a zsh _arguments description.
std::string ZshDescription(std::string_view text) {
    std::string out;
    for (const char c : text) {
        // In an _arguments spec ']' ends the description and ':' separates the parts, so both need
        // a backslash to stay text. The backslash itself is escaped too, or it would take the next
        // character with it.
        if (c == '[' || c == ']' || c == ':' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

} // namespace

// Passages written here are already escaped, with \- for '-'; what comes from the tables, the tags
// and the other text functions goes through Roff. The appends follow the order of the page. Each
// block has to end in a newline, because roff sees a request only at the start of a line.
std::string ManPage(const TextLookup& text) {
    const std::string version(ProgramVersion());
    // The empty third field of .TH is the date, so the page does not change with the day it is
    // generated.
    std::string out = ".TH NORVANTA\\-CLI 1 \"\" \"norvanta-cli " + version + "\" \"User Commands\"\n";
    out += ".SH NAME\nnorvanta\\-cli \\- rename files in batches by rules, with a preview and undo\n";
    out += ".SH SYNOPSIS\n";
    for (const CliCommand& command : CliCommands()) {
        // .B makes only its own line bold. The arguments therefore follow on a line of their own
        // in the normal font, and .br keeps the next command from running on in the same line.
        out += ".B norvanta\\-cli " + Roff(command.Name) + "\n";
        out += Roff(command.Arguments) + "\n.br\n";
    }
    out += ".B norvanta\\-cli\n\\-\\-help | \\-\\-version | \\-\\-list\\-options | \\-\\-list\\-tags\n";
    out += ".SH DESCRIPTION\n" + Roff(CliDescription()) + "\n";
    out += ".SH COMMANDS\n";
    for (const CliCommand& command : CliCommands())
        out += ".TP\n.B " + Roff(command.Name) + "\n" + Roff(command.Summary) + "\n";
    // Options appear under their group in the order of the table. A group gets its heading even
    // when no option belongs to it; HelpText leaves such a group out.
    for (const OptionGroup group : OptionGroups()) {
        out += ".SH \"" + Roff(OptionGroupTitle(group)) + "\"\n";
        for (const CliOption& option : CliOptions()) {
            if (option.Group != group) continue;
            // .BI sets its arguments in bold and italic by turns and joins them without a space.
            // The space between the names and the value's name is therefore inside the first pair
            // of quotes.
            if (option.Kind == ValueKind::Value)
                out += ".TP\n.BI \"" + Roff(OptionNames(option)) + " \" \"" + Roff(option.ValueName) + "\"\n";
            else
                out += ".TP\n.B " + Roff(OptionNames(option)) + "\n";
            out += Roff(option.Help);
            if (!option.Controls.empty()) {
                // The controls are separated by '|', so "A|B" is printed as "Sets: A B."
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
        "kind, range or items and default.\n.TP\n.B \\-\\-list\\-tags\nList the tags below, in the language "
        "of the messages.\n.TP\n.B \\-\\-language\\-template\nPrint the template of a new "
        "language file: every text with its English wording and where it shows.\n.TP\n.BI "
        "\\-\\-check\\-language \" FILE\"\nList the missing, extra and mismatched texts of a language "
        "file; exit status 1 when there are any. Repeatable.\n";
    out +=
        ".SH \"STANDARD INPUT\"\nA PATH of \\- reads paths from standard input, one a line; "
        "\\-\\-from0 reads them ended by NUL, as find \\-print0 writes them. However many there are, "
        "they make one run: one journal, one numbering, one undo. A path that names nothing is a row "
        "of its own, reported as missing.\n.PP\n.nf\n" +
        Roff("find ~/Pictures -type f -name '*.JPG' -print0 | norvanta-cli rename --from0 --ext-case lower") +
        "\n" + Roff("norvanta-cli preview --case upper - < list.txt") + "\n.fi\n";
    out += ".SH TAGS\nTags expand in \\-\\-prefix, \\-\\-suffix, \\-\\-insert, \\-\\-insert\\-text "
           "and \\-\\-template; <name> and <self> in \\-\\-template only. The examples are for the first "
           "row, a picture /photos/2024/IMG_0042.jpg taken on 2024\\-07\\-14 at 09:05:30, on 1 January 2026 "
           "at noon.\n";
    for (const TagLine& line : TagLines(text))
        out += ".TP\n.B " + Roff(line.Tag) + "\n" + Roff(line.Meaning) + ". Example: " + Roff(line.Example) +
               "\n";
    out += ".SH \"JSON OUTPUT\"\nWith \\-\\-json every line of standard output is one JSON object "
           "(the summary goes to standard error). preview, rename, undo and redo write one object per "
           "row:\n.TP\n.B old\nthe row's path.\n.TP\n.B new\nthe full path the row asks for: its new "
           "path, the path a failing row would have taken, its own path when it keeps its name.\n.TP\n"
           ".B outcome\none of ";
    // The outcome words are taken from OutcomeWords(), so the page lists a new word without a
    // change here.
    std::string words;
    for (const std::string_view word : OutcomeWords())
        words += (words.empty() ? "" : ", ") + std::string(word);
    out += Roff(words) +
           ". A preview's word for a row is the word the run then gives it.\n.TP\n.B reason\nwhy the row "
           "fails or is numbered, in the language of the messages; empty otherwise.\n.TP\n.B status\nthe "
           "status text a person sees (empty in a preview for a row that is fine).\n.PP\nhistory and "
           "recover write one object per run: run (its number), time, kind, rows, folder and state.\n.PP\n"
           "Paths are bytes. A byte that is no part of valid UTF\\-8 is written as the escape \\\\udcXX, "
           "XX being the byte in hexadecimal (the \"surrogateescape\" of Python: "
           "json.loads(line)[\"old\"].encode(\"utf\\-8\", \"surrogateescape\") gives the bytes back).\n";
    out += ".SH \"SCRIPT MODE\"\n" + Roff(ScriptModeDescription()) + "\n";
    for (const ScriptExample& example : ScriptExamples()) {
        out += ".PP\n.nf\n";
        // The script is passed to Roff one line at a time, since any of its lines may begin with a
        // character that roff would take for a request.
        std::string_view script = example.Script;
        while (!script.empty()) {
            const size_t end = script.find('\n');
            std::string line(script.substr(0, end));
            // Each tab becomes four spaces, whatever its column. The search starts anew after each
            // replacement and ends because the spaces bring in no new tab.
            for (size_t tab; (tab = line.find('\t')) != std::string::npos;)
                line.replace(tab, 1, "    ");
            out += Roff(line) + "\n";
            // Removes the line and its newline. The last line may have none: end is then npos, end
            // + 1 would wrap to 0 and remove nothing, and the loop would not end, so the whole
            // rest is removed instead.
            script.remove_prefix(end == std::string_view::npos ? script.size() : end + 1);
        }
        out += ".fi\n";
    }
    out += ".SH EXAMPLES\n.nf\n";
    for (std::string_view example : CliExamples())
        out += Roff(example) + "\n";
    out += ".fi\n";
    out += ".SH \"EVERYDAY TASKS\"\n";
    for (const EverydayTask& task : EverydayTasks())
        out += ".TP\n" + Roff(task.Task) + "\n.B " + Roff(task.Command) + "\n";
    out +=
        ".SH \"EXIT STATUS\"\n0 when every row was carried out, 1 when a row failed or was missing, a name "
        "list named a path that does not exist, or (recover) interrupted runs remain, 2 on a command line "
        "that cannot be carried out (nothing is renamed then).\n";
    // RunJournalPath itself makes the path, for run 0, so the page shows the naming the program
    // uses. The variable's name stays in it as plain text. The first six zeros are then replaced
    // by NNNNNN; if the path had none, it would be printed as it is.
    std::string journal = RunJournalPath("$XDG_STATE_HOME/norvanta/", 0);
    if (const size_t digits = journal.find("000000"); digits != std::string::npos)
        journal.replace(digits, 6, "NNNNNN");
    out += ".SH FILES\n.TP\n.I " + Roff(journal) +
           "\nThe journal of one run (rename, undo or redo), numbered in order; the newest \"HistorySize\" "
           "(20 by default) are kept. undo, redo, history and recover read them; ~/.local/state stands "
           "for $XDG_STATE_HOME when it is not set, \\-\\-journal names another folder.\n.TP\n.I " +
           Roff("$XDG_CONFIG_HOME/norvanta/norvanta.ini") +
           "\nThe window's settings, read for \\-\\-window\\-settings and \"HistorySize\".\n";
    return out;
}

// The script first sorts out "=", then looks for the command, and then tries four cases in turn:
// the value of the option before the cursor, a command, an option, a path. The first three return
// when they apply, so their order decides what is offered. Names and choices are put between
// single quotes as they are and must not contain one.
std::string BashCompletion() {
    std::string commands;
    for (const CliCommand& command : CliCommands())
        commands += (commands.empty() ? "" : " ") + std::string(command.Name);
    std::string out = "# bash completion for norvanta-cli\n_norvanta_cli() {\n";
    out += "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]} command= i\n";
    // "--sort=mt": bash splits at "=" when COMP_WORDBREAKS holds it (the usual case), else not.
    // Without that split, the word is "--sort=mt" and what is offered keeps the "--sort=".
    out += "    local eqpre=\n";
    // Brings three shapes of "--sort=mt" to one. Split with nothing typed yet, cur is "=" and is
    // emptied, while prev is already "--sort". Split with letters, cur is "mt" and prev is "=", so
    // the option is found two words back. Unsplit, the word is cut at its first "=" into prev
    // "--sort" and cur "mt", and eqpre keeps "--sort=".
    out +=
        "    if [[ $cur == = ]]; then\n        cur=\n    elif [[ $prev == = && $COMP_CWORD -gt 1 ]]; then\n"
        "        prev=${COMP_WORDS[COMP_CWORD-2]}\n    elif [[ $cur == --*=* ]]; then\n"
        "        prev=${cur%%=*}\n        eqpre=$prev=\n        cur=${cur#*=}\n    fi\n";
    // Options may come before the command, so it need not be the first word: the loop takes the
    // first word before the cursor that is a command's name, and stops there.
    out += "    for ((i = 1; i < COMP_CWORD; i++)); do\n";
    out += "        case ${COMP_WORDS[i]} in\n";
    for (const CliCommand& command : CliCommands())
        out += "            " + std::string(command.Name) + ") command=" + std::string(command.Name) +
               "; break ;;\n";
    out += "        esac\n    done\n";
    out += "    case $prev in\n";
    for (const CliOption& option : CliOptions()) {
        const ValueSource source = SourceOf(option);
        // A switch needs no branch: no value has to follow it, so the word after it is handled by
        // the cases further down.
        if (source == ValueSource::None) continue;
        std::string pattern = "--" + std::string(option.Long);
        // Both spellings lead to the same branch, as the case pattern "-x|--name)".
        if (option.Short != 0) pattern = "-" + std::string(1, option.Short) + "|" + pattern;
        out += "        " + pattern + ")\n";
        switch (source) {
        case ValueSource::Words:
            out += "            COMPREPLY=($(compgen -W '" + Words(option.Choices) + "' -- \"$cur\"))\n";
            break;
        case ValueSource::WordList:
            // Each word after the last comma, the ones before kept.
            out +=
                "            local pre=\n            [[ $cur == *,* ]] && pre=${cur%,*}, && cur=${cur##*,}\n";
            // No space is added after the word, so a comma and the next word can follow at once.
            out += "            compopt -o nospace 2>/dev/null\n";
            // bash replaces the whole word, so the part already typed has to come back: "a,b,c" is
            // split into pre "a,b," and cur "c", and -P puts pre in front of each match.
            out += "            COMPREPLY=($(compgen -P \"$pre\" -W '" + Words(option.Choices) +
                   "' -- \"$cur\"))\n";
            break;
        case ValueSource::Files:
            // The filenames option makes bash treat the replies as paths, with a slash after
            // folders and special characters quoted. A bash that has no compopt stays quiet
            // because its message is thrown away.
            out += "            compopt -o filenames 2>/dev/null\n            COMPREPLY=($(compgen -f -- "
                   "\"$cur\"))\n";
            break;
        case ValueSource::Folders:
            out += "            compopt -o filenames 2>/dev/null\n            COMPREPLY=($(compgen -d -- "
                   "\"$cur\"))\n";
            break;
        case ValueSource::Languages:
            out += "            COMPREPLY=($(compgen -W '" + LanguageWords() + "' -- \"$cur\"))\n";
            break;
        case ValueSource::Settable:
            // The offered entries end in "="; without nospace bash would put a space between the
            // sign and the value.
            out += "            compopt -o nospace 2>/dev/null\n";
            out += "            COMPREPLY=($(compgen -W '" + SettableWords() + "' -- \"$cur\"))\n";
            break;
        // For a free value the reply is empty. Together with the return below, this keeps options
        // and paths from being offered in its place.
        default:
            out += "            COMPREPLY=()\n";
        }
        // When bash did not split at "=", the whole word is replaced, so each reply gets the
        // "--sort=" kept in eqpre in front again. In the other shapes eqpre is empty and nothing
        // is added.
        out += "            [[ -n $eqpre ]] && COMPREPLY=(\"${COMPREPLY[@]/#/$eqpre}\")\n            return "
               ";;\n";
    }
    out += "    esac\n";
    // As long as no command is typed, the commands are offered together with the options that
    // stand without one.
    out += "    if [[ -z $command ]]; then\n";
    out +=
        "        COMPREPLY=($(compgen -W '" + commands +
        " --help --version --list-options --list-tags --language-template --check-language' -- \"$cur\"))\n";
    out += "        return\n    fi\n";
    out += "    if [[ $cur == -* ]]; then\n        local options\n        case $command in\n";
    // The options of each command are fixed in the script when it is generated, so completing them
    // does not run the program.
    for (const CliCommand& command : CliCommands()) {
        std::string options = "-h --help";
        for (const CliOption& option : CliOptions())
            if (AppliesTo(option, command)) options += " " + TypedNames(option);
        out += "            " + std::string(command.Name) + ") options='" + options + "' ;;\n";
    }
    out +=
        "        esac\n        COMPREPLY=($(compgen -W \"$options\" -- \"$cur\"))\n        return\n    fi\n";
    // What is left is completed as a path, whatever the command: TakesPaths is not looked at here,
    // unlike in the zsh and fish scripts.
    out += "    compopt -o filenames 2>/dev/null\n    COMPREPLY=($(compgen -f -- \"$cur\"))\n}\n";
    out += "complete -F _norvanta_cli norvanta-cli\n";
    return out;
}

// The function has two stages. At the second word it offers the commands and the general options.
// Later it picks the specs of the command typed and leaves the rest to _arguments.
std::string ZshCompletion() {
    std::string out = "#compdef norvanta-cli\n\n_norvanta-cli() {\n    local -a commands\n    commands=(\n";
    // _describe takes "name:description" and splits at the first ':', so a command's name must not
    // contain one.
    for (const CliCommand& command : CliCommands())
        out += "        " + SingleQuoted(std::string(command.Name) + ":" + FirstSentence(command.Summary)) +
               "\n";
    out += "    )\n    if (( CURRENT == 2 )); then\n";
    out += "        _describe -t commands 'norvanta-cli command' commands\n";
    // "(- *)" stops everything else from being offered once the option is there, since it stands
    // alone. The "*" before --check-language lets it be given again.
    out += "        _arguments '(- *)'{-h,--help}'[show the help]' '(- *)--version[show the version]' "
           "'(- *)--list-options[list the profile entries]' '(- *)--list-tags[list the tags]' "
           "'(- *)--language-template[print a new language file]' '*--check-language[check a language "
           "file]:file:_files'\n";
    // The command is read while it is still the second word. The shift then drops the program's
    // name so that the command takes its place, and CURRENT, the index of the word at the cursor,
    // has to go down by one with it, or _arguments would complete the wrong word.
    out += "        return\n    fi\n    local command=${words[2]}\n    shift words\n    (( CURRENT-- ))\n";
    out += "    case $command in\n";
    for (const CliCommand& command : CliCommands()) {
        out += "    " + std::string(command.Name) + ")\n        _arguments -s \\\n";
        out += "            '(- *)'{-h,--help}'[show the help]' \\\n";
        for (const CliOption& option : CliOptions()) {
            if (!AppliesTo(option, command)) continue;
            const std::string description = "[" + ZshDescription(FirstSentence(option.Help)) + "]";
            std::string action;
            // The action is the ":message:action" tail of a spec. A switch has none, which tells
            // _arguments that no value follows.
            switch (SourceOf(option)) {
            case ValueSource::None:
                break;
            case ValueSource::Words:
                action = ":" + ZshDescription(std::string(option.Long)) + ":(" + Words(option.Choices) + ")";
                break;
            case ValueSource::WordList:
                // _sequence completes a list with commas between its parts, and calls compadd with
                // the words for each part.
                action = ":" + ZshDescription(std::string(option.Long)) + ":_sequence compadd - " +
                         Words(option.Choices);
                break;
            case ValueSource::Files:
                action = ":file:_files";
                break;
            case ValueSource::Folders:
                action = ":folder:_files -/";
                break;
            case ValueSource::Languages:
                action = ":language:(" + LanguageWords() + ")";
                break;
            case ValueSource::Settable:
                action = ":entry:(" + SettableWords() + ")";
                break;
            case ValueSource::Free:
                // A single space as the action shows the value's name as a hint and offers
                // nothing.
                action = ":" + ZshDescription(option.ValueName) + ": ";
                break;
            }
            // The "=" lets the value follow as --name=value or as the next word. The "*" in front
            // of the spec allows the option more than once.
            const std::string equals = option.Kind == ValueKind::Value ? "=" : "";
            std::string spec = "*--" + std::string(option.Long) + equals + description + action;
            out += "            " + SingleQuoted(spec) + " \\\n";
            // The short name needs a spec of its own, without the "=", which belongs to the long
            // form.
            if (option.Short != 0)
                out += "            " +
                       SingleQuoted("*-" + std::string(1, option.Short) + description + action) + " \\\n";
        }
        // The lines before this one all end in a backslash, so one more line has to come: the spec
        // for paths, or a blank line that ends the _arguments call.
        if (command.TakesPaths)
            out += "            '*:path:_files'\n";
        else
            out += "            \n";
        out += "        ;;\n";
    }
    out += "    esac\n}\n\n_norvanta-cli \"$@\"\n";
    return out;
}

// The script is a list of independent "complete" lines, each with its condition after -n:
// __fish_use_subcommand holds until a command is typed, __fish_seen_subcommand_from once one of
// the named commands is there.
std::string FishCompletion() {
    std::string commands;
    for (const CliCommand& command : CliCommands())
        commands += (commands.empty() ? "" : " ") + std::string(command.Name);
    // This -f turns file names off for the whole program; the lines with -F below bring them back
    // where a path belongs.
    std::string out = "# fish completion for norvanta-cli\ncomplete -c norvanta-cli -f\n";
    for (const CliCommand& command : CliCommands())
        out += "complete -c norvanta-cli -n __fish_use_subcommand -a " + std::string(command.Name) + " -d " +
               SingleQuoted(FirstSentence(command.Summary)) + "\n";
    out += "complete -c norvanta-cli -n __fish_use_subcommand -s h -l help -d 'show the help'\n";
    out += "complete -c norvanta-cli -n __fish_use_subcommand -l version -d 'show the version'\n";
    out +=
        "complete -c norvanta-cli -n __fish_use_subcommand -l list-options -d 'list the profile entries'\n";
    out += "complete -c norvanta-cli -n __fish_use_subcommand -l list-tags -d 'list the tags'\n";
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
        // One line serves all commands of the option, because the condition takes the whole list
        // from CommandsOf; bash and zsh repeat the option for each command.
        std::string line =
            "complete -c norvanta-cli -n '__fish_seen_subcommand_from " + CommandsOf(option) + "'";
        if (option.Short != 0) line += " -s " + std::string(1, option.Short);
        line += " -l " + std::string(option.Long);
        // -x asks for a value and offers no files, -r -F asks for one and offers files, and a
        // switch gets neither.
        switch (SourceOf(option)) {
        case ValueSource::None:
            break;
        case ValueSource::Words:
            line += " -x -a " + SingleQuoted(Words(option.Choices));
            break;
        case ValueSource::WordList:
            // __fish_complete_list cuts the word at its commas and runs the quoted command for the
            // part being typed. fish reads candidates one a line, so string split turns "a b" into
            // two lines.
            line += " -x -a " + SingleQuoted("(__fish_complete_list , 'string split \" \" \"" +
                                             Words(option.Choices) + "\"')");
            break;
        case ValueSource::Files:
            line += " -r -F";
            break;
        case ValueSource::Folders:
            line += " -x -a '(__fish_complete_directories)'";
            break;
        case ValueSource::Languages:
            line += " -x -a " + SingleQuoted(LanguageWords());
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

// The four texts are built before the first one is written, so a failure while building them
// leaves the folder as it was. A failed write throws at once: files already written stay, and the
// later ones are not tried.
void WriteGeneratedDocs(const std::string& folder) {
    const std::pair<std::string, std::string> files[] = {
        {"man/norvanta-cli.1", ManPage(LanguageFileLookup(LanguageFilePath("ENG")))},
        {"completions/norvanta-cli.bash", BashCompletion()},
        {"completions/_norvanta-cli", ZshCompletion()},
        {"completions/norvanta-cli.fish", FishCompletion()},
    };
    for (const auto& [name, text] : files) {
        const std::filesystem::path path = std::filesystem::path(folder) / name;
        // The error is not looked at. Passing it keeps create_directories from throwing, and if
        // the folder could not be made, the write below fails and its message is reported.
        std::error_code error;
        std::filesystem::create_directories(path.parent_path(), error);
        const Result<> written = WriteFileAtomically(path.string(), text);
        if (!written) throw UsageError{"cannot write " + path.string() + ": " + written.error().Message};
    }
}

} // namespace norvanta
