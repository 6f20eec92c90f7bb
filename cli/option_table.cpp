#include "cli/option_table.h"

#include "base/atomic_file.h"
#include "cli/suggest.h"
#include "config/profile.h"
#include "config/settings_file.h"
#include "platform/program_location.h"

namespace norvanta {
namespace {

void ApplyLanguage(CliState& state, std::string_view value) {
    state.LanguageName = std::string(value);
    const std::string file = LanguageFilePath(value);
    if (!FileExists(file)) throw UsageError{"language file not found: " + file};
    if (auto error = LoadLanguageTable(file, state.Language)) throw UsageError{*error};
    state.Text = state.Language.AsTextLookup();
}

// The four switches the window keeps in its settings file, for those who want the command line
// to follow the window; without this option nothing outside the command line changes a result.
void ApplyWindowSettings(CliState& state, std::string_view) {
    const SettingsFile settings(SettingsFilePathOf("norvanta"));
    state.Options.IgnoreExt = settings.Read(settings::kIgnoreExt);
    state.Options.IncludeSubDir = settings.Read(settings::kIncludeSubDir);
    state.Options.DirRename = settings.Read(settings::kDirRename);
    state.Options.SameName = settings.Read(settings::kSameName);
    state.WindowSettings = true;
}

void ApplyProfileFile(CliState& state, std::string_view value) {
    const std::string file(value);
    if (!FileExists(file)) throw UsageError{"cannot read the profile " + file};
    const ProfileImport imported = ImportOption(file, state.Text);
    if (!imported.Ok) throw UsageError{imported.Message};
    if (!imported.Found) throw UsageError{"the profile " + file + " has no section [Option]"};
    ApplyProfile(imported.Read, state.Options, state.Text);
    ++state.RuleOptionCount;
}

void ApplySet(CliState& state, std::string_view entry) {
    const size_t eq = entry.find('=');
    if (eq == std::string_view::npos || eq == 0)
        throw UsageError{"--set needs NAME=VALUE, got \"" + std::string(entry) + "\""};
    const OptionEntryResult result =
        ApplyOptionEntry(entry.substr(0, eq), entry.substr(eq + 1), state.Options, state.Text);
    if (!result.Ok) throw UsageError{result.Message};
    ++state.RuleOptionCount;
}

} // namespace

const std::vector<CliOption>& CliOptions() {
    using G = OptionGroup;
    using K = ValueKind;
    using P = ApplyPhase;
    static const std::vector<CliOption> options = {
        // ---- Where the rules come from ----
        {"profile", 0, K::Value, "FILE",
         "Rename options from section \"Option\" of FILE (the format the window's profile export "
         "writes).",
         G::Input, kListCommands, P::InOrder, ApplyProfileFile},
        {"set", 0, K::Value, "NAME=VALUE",
         "One profile entry by its control name (see --list-options); check boxes and radio "
         "buttons take -1 (on) or 0 (off); multi-line boxes write line breaks as \\n. Repeatable.",
         G::Input, kListCommands, P::InOrder, ApplySet},
        {"names", 0, K::Value, "FILE",
         "Import a file list after the paths are added: full paths, new names, or \"path<TAB>new "
         "name\" lines (UTF-8, or UTF-16 with a byte-order mark).",
         G::Input, kListCommands, P::InOrder,
         [](CliState& state, std::string_view value) { state.Names = std::string(value); }},
        {"window-settings", 0, K::Switch, "",
         "Start from the window's saved switches (\"LgnoreExt\", \"IncludeSubDir\", \"DirRename\", "
         "\"SameName\") instead of the defaults.",
         G::Input, kListCommands, P::Setup, ApplyWindowSettings},
        {"lang", 0, K::Value, "NAME", "Texts (statuses, summary) from Language/NAME.ini beside the program.",
         G::Output, kListCommands | kUndoBit, P::Setup, ApplyLanguage},
        {"log", 0, K::Value, "FILE", "Append the rename log entry to FILE.", G::Output, kRenameBit,
         P::InOrder, [](CliState& state, std::string_view value) { state.Log = std::string(value); }},
        {"journal", 0, K::Value, "FILE",
         "Where rename writes and undo reads the last run (default: "
         "$XDG_STATE_HOME/norvanta/last-rename.journal).",
         G::Output, kRenameBit | kUndoBit, P::InOrder,
         [](CliState& state, std::string_view value) { state.Journal = std::string(value); }},
    };
    return options;
}

const CliOption* FindCliOption(std::string_view longName) {
    for (const CliOption& option : CliOptions())
        if (option.Long == longName) return &option;
    return nullptr;
}

std::string OptionNames(const CliOption& option) {
    std::string names;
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
