#include "cli/list_setup.h"

#include "filelist/list_text.h"
#include "filelist/path_text.h"
#include "rules/new_name.h"

#include <sys/stat.h>

namespace norvanta {

void FillFileList(FileListModel& list, const CliState& state) {
    if (state.Paths.empty() && state.Names.empty()) throw UsageError{"no PATH given; see --help"};
    list.SetFolderScanOptions({state.Options.IncludeSubDir, state.Options.DirRename});
    const std::string cwd = WorkingFolder();
    std::vector<std::string> absolute;
    for (const std::string& path : state.Paths) {
        struct stat st {};
        if (lstat(path.c_str(), &st) != 0) throw UsageError{"no such file or folder: " + path};
        absolute.push_back(MakeAbsolutePath(path, cwd));
    }
    for (const std::string& path : absolute)
        list.AddFile(path);
    if (!state.Names.empty()) {
        std::optional<std::vector<std::string>> lines = ReadListFile(state.Names);
        if (!lines) throw UsageError{"cannot read the name list " + state.Names};
        list.ImportFileList(*lines);
        list.UpdateCheckedStates(true);
    }
}

NewNameFunction NewNamesFor(const FileListModel& list, const RenameOptions& options) {
    return [&list, &options](size_t row, const std::string& path, bool checked) {
        if (const std::string* custom = list.CustomName(path)) return *custom;
        return GetNewFileName(options, path, static_cast<int64_t>(row), checked);
    };
}

} // namespace norvanta
