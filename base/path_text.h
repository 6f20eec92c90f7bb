// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Pieces of a path as bytes (file name, extension, folder) and absolute paths; used by every
// layer above.

#include <string>
#include <string_view>

namespace norvanta {

// Pieces of a full path, on "/" only: a Linux file name may hold a backslash.

// The part after the last "/".
std::string_view FileNameOf(std::string_view path);
// The extension of the file name with its dot, from the last "."; empty when there is none or the
// only dot starts the name (".profile" has none), as the new-name rules see it.
std::string_view ExtensionOf(std::string_view path);
// The file name without its extension.
std::string_view NameWithoutExtension(std::string_view path);
// The folder with its trailing "/" ("" when the path has none).
std::string_view FolderWithSlash(std::string_view path);
// The folder without its trailing "/", except for the root "/".
std::string_view FolderOf(std::string_view path);
// ASCII letters lower-cased, every other byte kept.
std::string AsciiLower(std::string_view text);
// `path` made absolute against `workingFolder` (which is absolute), with "." parts, repeated "/"
// and a trailing "/" removed; ".." is kept, since a folder may be a link.
std::string MakeAbsolutePath(std::string_view path, std::string_view workingFolder);
// `path` made absolute as above, then its folder resolved as the system resolves it (links and
// ".." followed): one entry has one path however it was typed. The entry's own name is kept (a
// link stays a link), except that a path ending in ".." is the folder it names. Left as
// MakeAbsolutePath gives it when the folder cannot be resolved.
std::string ResolvedPath(std::string_view path, std::string_view workingFolder);
// The current working folder, or "/" when it cannot be read.
std::string WorkingFolder();

} // namespace norvanta
