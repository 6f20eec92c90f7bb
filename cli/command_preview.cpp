#include "cli/commands.h"
#include "cli/list_setup.h"
#include "cli/row_output.h"
#include "filelist/path_text.h"

namespace norvanta {

int RunPreview(CliState& state) {
    FileListModel list;
    FillFileList(list, state);
    const NewNameFunction newName = NewNamesFor(list, state.Options);
    RowWriter writer(state.Output, false);
    std::string path;
    std::string newPath;
    for (size_t row = 0; row < list.RowCount(); ++row) {
        path.assign(list.Path(row));
        const std::string name = newName(row, path, true);
        const bool changed = name != FileNameOf(path);
        if (state.Output.OnlyChanged && !changed) continue;
        if (state.Output.Json) {
            newPath.assign(FolderWithSlash(path));
            newPath += name;
        }
        writer.Write({.Status = {},
                      .OldPath = path,
                      .NewText = name,
                      .NewPath = newPath,
                      .Outcome = changed ? "rename" : "unchanged",
                      .Reason = {}});
    }
    return 0;
}

} // namespace norvanta
