// norvanta-cli: the rename engine for scripts and large batches, without a window.
#include "cli/journal.h"
#include "base/atomic_file.h"
#include "config/language.h"
#include "config/profile.h"
#include "config/settings_file.h"
#include "filelist/file_list.h"
#include "filelist/list_text.h"
#include "filelist/path_text.h"
#include "platform/program_location.h"
#include "rename/rename_file_list.h"
#include "rename/undo.h"
#include "rules/new_name.h"
#include "rules/picture_tool.h"

#include <cstdio>
#include <iostream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace norvanta {
namespace {

constexpr const char* kUsage = R"(Usage:
  norvanta-cli preview [OPTIONS] PATH...
  norvanta-cli rename  [OPTIONS] PATH...
  norvanta-cli undo    [--journal FILE]

Lists files (folders are expanded as the profile's "包含子文件夹" and "文件夹改名" switches say),
computes every row's new name with the rename rules, and shows or carries out the renames.

Commands:
  preview   print one line per row: the old full path, a tab, the new name. Changes nothing.
  rename    rename every row; print one line per row: status, tab, old path, tab, new path;
            then the summary. Writes the journal so that the run can be undone. Exit status 0
            when no row failed or was missing, 1 otherwise. Never replaces an existing file.
  undo      rename the journal's run back and turn the journal around (a second undo redoes).

Options:
  --profile FILE     rename options from section "Option" of FILE (the profile format that the
                     window's profile export writes)
  --set NAME=VALUE   one profile entry, applied after --profile, in order; repeatable. NAME is a
                     control name such as RadioUppercase, ComboBoxInsertPrefix, CheckBoxRegex,
                     SpinEditStartNumber, SpinEditDeletePosition; check boxes and radio buttons
                     take -1 (on) or 0 (off); multi-line boxes write line breaks as \n
  --names FILE       import a file list after the paths are added: full paths, new names, or
                     "path<TAB>new name" lines (UTF-8 or UTF-16 with a byte-order mark)
  --lang NAME        texts (statuses, summary) from Language/NAME.ini beside the program
  --log FILE         append the rename log entry to FILE
  --journal FILE     where rename writes and undo reads the last run
                     (default: $XDG_STATE_HOME/norvanta/last-rename.journal)
  -h, --help         show this text

Without --profile the options are those of a new window, with the settings file's persistent
switches ("LgnoreExt", "IncludeSubDir", "DirRename", "SameName").

Examples:
  norvanta-cli preview --set RadioUppercase=-1 ~/Photos
  norvanta-cli rename --set ComboBoxInsertPrefix='<###>_' --set CheckBoxIncludeSubDir=-1 ~/Music
  norvanta-cli rename --set CheckBoxRegex=-1 --set 'MemoReplace=(\d+)' --set 'MemoReplaceTo=#$1' *.txt
  norvanta-cli rename --profile my-profile.ini --names new-names.txt ~/scans
  norvanta-cli undo
)";

struct UsageError {
    std::string Message;
};

struct Arguments {
    std::string Command;
    std::string Profile;
    std::vector<std::pair<std::string, std::string>> Sets;
    std::string Names;
    std::string Language;
    std::string Log;
    std::string Journal;
    std::vector<std::string> Paths;
    bool Help = false;
};

Arguments ParseArguments(int argc, char** argv) {
    Arguments args;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            if (args.Command.empty() && !optionsEnded)
                args.Command = arg;
            else
                args.Paths.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            if (args.Command.empty() && i + 1 < argc) args.Command = argv[++i];
            continue;
        }
        if (arg == "-h" || arg == "--help") {
            args.Help = true;
            continue;
        }
        std::string value;
        bool hasValue = false;
        if (const size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            hasValue = true;
        }
        const auto take = [&]() -> std::string {
            if (hasValue) return value;
            if (i + 1 >= argc) throw UsageError{"option " + arg + " needs a value"};
            return argv[++i];
        };
        if (arg == "--profile") {
            args.Profile = take();
        } else if (arg == "--set") {
            const std::string entry = take();
            const size_t eq = entry.find('=');
            if (eq == std::string::npos || eq == 0)
                throw UsageError{"--set needs NAME=VALUE, got \"" + entry + "\""};
            args.Sets.emplace_back(entry.substr(0, eq), entry.substr(eq + 1));
        } else if (arg == "--names") {
            args.Names = take();
        } else if (arg == "--lang") {
            args.Language = take();
        } else if (arg == "--log") {
            args.Log = take();
        } else if (arg == "--journal") {
            args.Journal = take();
        } else {
            throw UsageError{"unknown option " + arg};
        }
    }
    return args;
}

// Starts like a new window: defaults, then the four switches the settings file keeps.
RenameOptions StartupOptions() {
    RenameOptions options = DefaultRenameOptions();
    // The window's settings file: the command line shares its persistent switches.
    const SettingsFile settings(SettingsFilePathOf("norvanta"));
    options.IgnoreExt = settings.Read(settings::kIgnoreExt);
    options.IncludeSubDir = settings.Read(settings::kIncludeSubDir);
    options.DirRename = settings.Read(settings::kDirRename);
    options.SameName = settings.Read(settings::kSameName);
    return options;
}

// Everything the command line reports goes to standard output; the window's steps have no
// meaning here, except the log when --log asks for it.
class CliHost : public RenameHost {
public:
    explicit CliHost(bool recordLog) : m_recordLog(recordLog) {}
    PostRenameSettings ReadSettings() override {
        PostRenameSettings settings;
        settings.RefreshFileList = false;
        settings.ResetOptionsAfterRename = false;
        settings.ClearFileList = false;
        settings.RecordLog = m_recordLog;
        return settings;
    }

private:
    bool m_recordLog;
};

void WriteLine(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
}

int Run(int argc, char** argv) {
    const Arguments args = ParseArguments(argc, argv);
    if (args.Help || args.Command == "help") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (args.Command.empty()) throw UsageError{"no command given (preview, rename or undo); see --help"};
    if (args.Command != "preview" && args.Command != "rename" && args.Command != "undo")
        throw UsageError{"unknown command \"" + args.Command + "\"; see --help"};

    LanguageTable language;
    if (!args.Language.empty()) {
        const std::string file = LanguageFilePath(args.Language);
        if (!FileExists(file)) throw UsageError{"language file not found: " + file};
        if (auto error = LoadLanguageTable(file, language)) throw UsageError{*error};
    }
    const TextLookup text = language.AsTextLookup();
    const std::string journal = args.Journal.empty() ? DefaultJournalPath() : args.Journal;

    if (args.Command == "undo") {
        if (!args.Paths.empty() || !args.Profile.empty() || !args.Sets.empty() || !args.Names.empty())
            throw UsageError{"undo takes no paths or rename options"};
        std::string bytes;
        if (!ReadWholeFile(journal, bytes)) throw UsageError{"cannot read the journal " + journal};
        std::optional<std::vector<RenamedPair>> pairs = DecodeJournal(bytes);
        if (!pairs) throw UsageError{"not a journal of norvanta-cli: " + journal};
        const UndoResult result = UndoRenamedList(*pairs, text);
        if (auto error = WriteJournal(journal, *pairs)) std::cerr << "norvanta-cli: " << *error << '\n';
        WriteLine(result.Message);
        return result.Failed == 0 ? 0 : 1;
    }

    RenameOptions options = StartupOptions();
    if (!args.Profile.empty()) {
        if (!FileExists(args.Profile)) throw UsageError{"cannot read the profile " + args.Profile};
        const ProfileImport imported = ImportOption(args.Profile, text);
        if (!imported.Ok) throw UsageError{imported.Message};
        if (!imported.Found) throw UsageError{"the profile " + args.Profile + " has no section [Option]"};
        ApplyProfile(imported.Read, options, text);
    }
    for (const auto& [name, value] : args.Sets) {
        const OptionEntryResult result = ApplyOptionEntry(name, value, options, text);
        if (!result.Ok) throw UsageError{result.Message};
    }
    if (args.Paths.empty()) throw UsageError{"no PATH given; see --help"};

    FileListModel list;
    list.SetFolderScanOptions({options.IncludeSubDir, options.DirRename});
    const std::string cwd = WorkingFolder();
    std::vector<std::string> absolute;
    for (const std::string& path : args.Paths) {
        struct stat st {};
        if (lstat(path.c_str(), &st) != 0) throw UsageError{"no such file or folder: " + path};
        absolute.push_back(MakeAbsolutePath(path, cwd));
    }
    for (const std::string& path : absolute)
        list.AddFile(path);
    if (!args.Names.empty()) {
        std::optional<std::vector<std::string>> lines = ReadListFile(args.Names);
        if (!lines) throw UsageError{"cannot read the name list " + args.Names};
        list.ImportFileList(*lines);
        list.UpdateCheckedStates(true);
    }

    const auto computedName = [&options](size_t row, const std::string& path, bool checked) {
        return GetNewFileName(options, path, static_cast<int64_t>(row), checked);
    };

    if (args.Command == "preview") {
        std::string out;
        for (size_t row = 0; row < list.RowCount(); ++row) {
            const std::string path(list.Path(row));
            const std::string* custom = list.CustomName(path);
            out += path;
            out += '\t';
            out += custom ? *custom : computedName(row, path, true);
            out += '\n';
            if (out.size() > (1 << 20)) {
                std::fwrite(out.data(), 1, out.size(), stdout);
                out.clear();
            }
        }
        std::fwrite(out.data(), 1, out.size(), stdout);
        return 0;
    }

    CliHost host(!args.Log.empty());
    const RenameRunResult result = ReName(list, computedName, options.SameName, host, text, args.Log);
    std::string out;
    bool anyFailed = false;
    for (size_t row = 0; row < result.Results.size(); ++row) {
        const RowResult r = result.Results[row];
        if (r == RowResult::Failed || r == RowResult::Same || r == RowResult::NoExist) anyFailed = true;
        out += result.Statuses[row];
        out += '\t';
        out += result.RenamedList[row].OldPath;
        out += '\t';
        out += result.RenamedList[row].NewPath;
        out += '\n';
    }
    out += result.Summary;
    out += '\n';
    std::fwrite(out.data(), 1, out.size(), stdout);
    if (auto error = WriteJournal(journal, result.RenamedList))
        std::cerr << "norvanta-cli: " << *error << '\n';
    return anyFailed ? 1 : 0;
}

} // namespace
} // namespace norvanta

int main(int argc, char** argv) {
    norvanta::SetDiagnosticSink([](const std::string& line) { std::cerr << line << '\n'; });
    try {
        return norvanta::Run(argc, argv);
    } catch (const norvanta::UsageError& error) {
        std::cerr << "norvanta-cli: " << error.Message << '\n';
        return 2;
    } catch (const std::exception& error) {
        std::cerr << "norvanta-cli: " << error.what() << '\n';
        return 2;
    }
}
