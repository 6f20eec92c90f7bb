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
    std::string DocsFolder;
    std::map<const CLI::App*, const CliCommand*> Commands;
};

void BuildApp(ParsedApp& parsed, CliState& state) {
    CLI::App& app = parsed.App;
    app.set_help_flag();
    app.require_subcommand(0, 1);
    app.add_flag("-h,--help", parsed.Help);
    app.add_flag("--version", parsed.Version);
    app.add_flag("--list-options", parsed.ListOptions);
    // Used by the build to write the man page and the shell completions.
    app.add_option("--generate-docs", parsed.DocsFolder)->group("");
    for (const CliCommand& command : CliCommands()) {
        CLI::App* sub = app.add_subcommand(std::string(command.Name));
        sub->set_help_flag();
        sub->add_flag("-h,--help", parsed.Help);
        for (const CliOption& option : CliOptions()) {
            if ((option.Commands & command.Bit) == 0) continue;
            std::string names = OptionNames(option);
            std::erase(names, ' ');
            CLI::Option* added =
                option.Kind == ValueKind::Switch ? sub->add_flag(names) : sub->add_option(names)->expected(1);
            added->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
        }
        if (command.TakesPaths) sub->add_option("PATH", state.Paths);
        parsed.Commands[sub] = &command;
    }
}

// The first argument CLI11 could not place, as an error with a suggestion.
UsageError UnexpectedArgument(const ParsedApp& parsed) {
    const CLI::App* where = &parsed.App;
    std::vector<std::string> extras = parsed.App.remaining();
    for (const auto& [sub, command] : parsed.Commands) {
        if (!sub->parsed()) continue;
        where = sub;
        const std::vector<std::string> own = sub->remaining();
        extras.insert(extras.begin(), own.begin(), own.end());
    }
    const std::string word = extras.empty() ? std::string() : extras.front();
    if (where == &parsed.App && (word.empty() || word[0] != '-'))
        return {"unknown command \"" + word + "\"" + DidYouMean(word, CommandNames()) + "; see --help"};
    const auto found = parsed.Commands.find(where);
    const unsigned bit = found == parsed.Commands.end() ? 0 : found->second->Bit;
    const std::string name = word.substr(0, word.find('='));
    if (word.size() > 1 && word[0] == '-')
        return {"unknown option " + name + DidYouMean(name, LongNamesFor(bit))};
    return {"unexpected argument \"" + word + "\"; see --help"};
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

// The table options of the command, in the order they were given, with their values.
std::vector<std::pair<const CliOption*, std::string>> OptionsInOrder(const CLI::App& sub) {
    std::vector<std::pair<const CliOption*, std::string>> steps;
    std::map<const CLI::Option*, size_t> used;
    for (const CLI::Option* option : sub.parse_order()) {
        const size_t index = used[option]++;
        if (option->get_lnames().empty()) continue;
        const CliOption* entry = FindCliOption(option->get_lnames().front());
        if (entry == nullptr || index >= option->results().size()) continue;
        steps.emplace_back(entry, option->results()[index]);
    }
    return steps;
}

} // namespace

const CliCommand* ParseCommandLine(int argc, char** argv, CliState& state) {
    // "norvanta-cli help" is how many tools are asked.
    if (argc == 2 && std::string_view(argv[1]) == "help") {
        std::fputs(HelpText().c_str(), stdout);
        return nullptr;
    }
    ParsedApp parsed;
    BuildApp(parsed, state);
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
    if (!parsed.DocsFolder.empty()) {
        WriteGeneratedDocs(parsed.DocsFolder);
        return nullptr;
    }
    const CliCommand* command = nullptr;
    const CLI::App* sub = nullptr;
    for (const auto& [app, entry] : parsed.Commands)
        if (app->parsed()) {
            sub = app;
            command = entry;
        }
    if (command == nullptr) throw UsageError{"no command given (" + JoinedCommandNames() + "); see --help"};
    state.Command = std::string(command->Name);
    const auto steps = OptionsInOrder(*sub);
    for (const ApplyPhase phase : {ApplyPhase::Setup, ApplyPhase::InOrder})
        for (const auto& [option, value] : steps)
            if (option->Phase == phase) option->Apply(state, *option, value);
    return command;
}

} // namespace norvanta
