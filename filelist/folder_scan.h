#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace norvanta {

enum class PathKind { None, File, Folder };

// What a path names. A link to a folder counts as a folder here (the user named it); inside a
// scanned folder links are never followed. Anything else that exists, a dangling link included,
// counts as a file.
PathKind ClassifyPath(const std::string& path);

// The files of a folder in directory order; with includeSubDir, each subfolder's files (depth
// first) where the subfolder was met. Links are listed as the entries they are and never entered,
// so a link back to a parent folder cannot loop. Empty when the folder does not exist.
// Entries are appended to `out`.
void GetFileList(std::string_view folder, bool includeSubDir, std::vector<std::string>& out);
std::vector<std::string> GetFileList(std::string_view folder, bool includeSubDir);

// The direct subfolders of a folder (links to folders are not folders here).
std::vector<std::string> GetDirList(std::string_view folder);

} // namespace norvanta
