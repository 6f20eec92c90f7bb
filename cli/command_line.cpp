// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/command_line.h"

#include "cli/generated_docs.h"
#include "cli/help_text.h"
#include "cli/option_table.h"
#include "cli/suggest.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <map>
#include <string_view>

namespace norvanta {
namespace {

std::vector<std::string> LongNamesFor(unsigned commandBit) {
    std::vector<std::string> names = {"--help"};
    for (const CliOption& option : CliOptions())
        if ((option.Commands & commandBit) != 0) names.push_back("--" + std::string(option.Long));
    return names;
}

std::vector<std::string> CommandNames() {
    std::vector<std::string> names;
    for (const CliCommand& command : CliCommands())
        names.emplace_back(command.Name);
    return names;
}

struct ParsedApp {
    CLI::App App{"", "norvanta-cli"};
    bool Help = false;
    bool Version = false;
    bool ListOptions = false;
    bool ListTags = false;
    bool LanguageTemplate = false;
    std::vector<std::string> CheckLanguage;
    std::string DocsFolder;
    std::map<const CLI::App*, const CliCommand*> Commands;
    // The table options in command-line order, with their values.
    std::vector<std::pair<const CliOption*, std::string>> Steps;
};

// Records each use of a table option as it is parsed, so the order holds across the program
// and its commands.
CLI::Option* Recorded(CLI::Option* added, ParsedApp& parsed, const CliOption& option) {
    return added->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
        ->trigger_on_parse()
        ->each([&parsed, &option](const std::string& value) { parsed.Steps.emplace_back(&option, value); });
}

// Whether the arguments may name the option: its long name as a word or before "=", its short
// letter in a word of short options. A value that looks like an option counts too, so this
// never leaves out an option the parser would see.
bool Mentioned(const CliOption& option, int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        if (word.starts_with("--")) {
            const std::string_view name = word.substr(2, word.find('=') - 2);
            if (name == option.Long) return true;
        } else if (option.Short != 0 && word.size() > 1 && word[0] == '-' &&
                   word.find(option.Short, 1) != std::string_view::npos) {
            return true;
        }
    }
    return false;
}

// Every table option is defined once, on the program itself; the commands fall through to it,
// so an option may come before or after the command. Whether it fits the command is checked
// after parsing. Only the options the arguments may name are defined: the parser checks each
// new one against all before it, and a start with all of them took longer than the command.
void BuildApp(ParsedApp& parsed, CliState& state, int argc, char** argv) {
    CLI::App& app = parsed.App;
    app.set_help_flag();
    app.require_subcommand(0, 1);
    app.fallthrough();
    app.add_flag("-h,--help", parsed.Help);
    app.add_flag("--version", parsed.Version);
    app.add_flag("--list-options", parsed.ListOptions);
    app.add_flag("--list-tags", parsed.ListTags);
    app.add_flag("--language-template", parsed.LanguageTemplate);
    app.add_option("--check-language", parsed.CheckLanguage)
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    // Used by the build to write the man page and the shell completions.
    app.add_option("--generate-docs", parsed.DocsFolder)->group("");
    std::vector<const CliOption*> mentioned;
    for (const CliOption& option : CliOptions())
        if (Mentioned(option, argc, argv)) mentioned.push_back(&option);
    for (const CliOption* named : mentioned) {
        const CliOption& option = *named;
        std::string names = OptionNames(option);
        std::erase(names, ' ');
        Recorded(option.Kind == ValueKind::Switch ? app.add_flag(names) : app.add_option(names)->expected(1),
                 parsed, option);
    }
    for (const CliCommand& command : CliCommands()) {
        CLI::App* sub = app.add_subcommand(std::string(command.Name));
        if (command.TakesPaths) sub->add_option("PATH", state.Paths);
        // CLI11 reads "-0" as a negative number unless the command itself knows it, so short
        // options that are digits are repeated, hidden, on each command.
        for (const CliOption* option : mentioned)
            if (option->Short >= '0' && option->Short <= '9')
                Recorded(sub->add_flag(std::string("-") + option->Short), parsed, *option)->group("");
        parsed.Commands[sub] = &command;
    }
}

const CliCommand* ParsedCommand(const ParsedApp& parsed) {
    for (const auto& [sub, command] : parsed.Commands)
        if (sub->parsed()) return command;
    return nullptr;
}

// The first argument CLI11 could not place, as an error with a suggestion.
UsageError UnexpectedArgument(const ParsedApp& parsed) {
    std::vector<std::string> extras;
    for (const auto& [sub, command] : parsed.Commands)
        if (sub->parsed()) extras = sub->remaining();
    const std::vector<std::string> own = parsed.App.remaining();
    extras.insert(extras.end(), own.begin(), own.end());
    const std::string word = extras.empty() ? std::string() : extras.front();
    const CliCommand* command = ParsedCommand(parsed);
    if (command == nullptr && (word.empty() || word[0] != '-'))
        return {"unknown command \"" + word + "\"" + DidYouMean(word, CommandNames()) + "; see --help"};
    const std::string name = word.substr(0, word.find('='));
    if (word.size() > 1 && word[0] == '-')
        return {"unknown option " + name + DidYouMean(name, LongNamesFor(command ? command->Bit : ~0u))};
    return {"unexpected argument \"" + word + "\"; see --help"};
}

// The commands an option belongs to, for the message when it was given to another one.
std::string CommandsOf(const CliOption& option) {
    std::string names;
    for (const CliCommand& command : CliCommands())
        if ((option.Commands & command.Bit) != 0)
            names += (names.empty() ? "" : ", ") + std::string(command.Name);
    return names;
}

UsageError TranslateParseError(const CLI::ParseError& error, const ParsedApp& parsed) {
    if (dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr) return UnexpectedArgument(parsed);
    std::string message = error.what();
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) != nullptr) {
        // "--set: 1 required NAME=VALUE missing" reads better as a plain sentence.
        const std::string option = message.substr(0, message.find(':'));
        return {"option " + option + " needs a value"};
    }
    return {message};
}

} // namespace

const CliCommand* ParseCommandLine(int argc, char** argv, CliState& state) {
    // "norvanta-cli help" is how many tools are asked.
    if (argc == 2 && std::string_view(argv[1]) == "help") {
        std::fputs(HelpText().c_str(), stdout);
        return nullptr;
    }
    // Asked by scripts and package checks, often in loops: answered before the language file is
    // read and the option parser is built, which take longer than the answer.
    if (argc == 2 && std::string_view(argv[1]) == "--version") {
        std::fputs(VersionText().c_str(), stdout);
        return nullptr;
    }
    ChooseLanguage(state, "");
    ParsedApp parsed;
    BuildApp(parsed, state, argc, argv);
    try {
        parsed.App.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        throw TranslateParseError(error, parsed);
    }
    if (parsed.Help) {
        std::fputs(HelpText().c_str(), stdout);
        return nullptr;
    }
    if (parsed.Version) {
        std::fputs(VersionText().c_str(), stdout);
        return nullptr;
    }
    if (parsed.ListOptions) {
        std::fputs(ProfileOptionList(state.Text).c_str(), stdout);
        return nullptr;
    }
    if (parsed.ListTags) {
        std::fputs(TagListText(state.Text).c_str(), stdout);
        return nullptr;
    }
    if (parsed.LanguageTemplate) {
        std::fputs(LanguageTemplateText().c_str(), stdout);
        return nullptr;
    }
    if (!parsed.CheckLanguage.empty()) {
        state.ExitStatus = CheckLanguageFiles(parsed.CheckLanguage);
        return nullptr;
    }
    if (!parsed.DocsFolder.empty()) {
        WriteGeneratedDocs(parsed.DocsFolder);
        return nullptr;
    }
    const CliCommand* command = ParsedCommand(parsed);
    const auto& steps = parsed.Steps;
    if (command == nullptr) throw UsageError{"no command given (" + JoinedCommandNames() + "); see --help"};
    for (const auto& [option, value] : steps)
        if ((option->Commands & command->Bit) == 0)
            throw UsageError{"unknown option --" + std::string(option->Long) + " for " +
                             std::string(command->Name) + " (it belongs to " + CommandsOf(*option) + ")"};
    state.Command = std::string(command->Name);
    for (const ApplyPhase phase : {ApplyPhase::Setup, ApplyPhase::InOrder})
        for (const auto& [option, value] : steps)
            if (option->Phase == phase) option->Apply(state, *option, value);
    // "rename -n" is a preview, as perl's rename has it; what only a rename uses is then unused.
    if (state.DryRun && command->Bit == kRenameBit) {
        command = FindCliCommand("preview");
        state.Command = std::string(command->Name);
    }
    return command;
}

} // namespace norvanta
