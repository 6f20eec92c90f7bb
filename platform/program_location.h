// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Where the program and its files live: program folder, portable mode, XDG config and state
// folders; used by config/ and the front ends.

#include "base/result.h"

#include <string>

namespace norvanta {

// Full path of the running executable (from /proc/self/exe), or the path set for tests.
std::string ProgramPath();
// The folder that holds the executable, with a trailing "/".
std::string ProgramFolder();
// Lets tests place the program (and so its settings, logs, language files and plug-ins) elsewhere:
// while a path is set, everything lives beside it as in portable mode, or, with `portable` false,
// the folder decides as it does for the real program (an installed one keeps its settings in the
// XDG folders). An empty path goes back to the real one.
void SetProgramPathForTesting(const std::string& path, bool portable = true);

// ---- Where the program keeps its files ----
//
// Portable mode keeps settings and logs beside the executable: chosen when the program's folder is
// writable and already holds a settings file or the marker file "portable", so a folder copied
// from an earlier build keeps working. Otherwise (an installed program) settings live in
// $XDG_CONFIG_HOME/norvanta/ and logs in $XDG_STATE_HOME/norvanta/.

inline constexpr const char* kPortableMarker = "portable";

// The folder decides alone: writable, and holding "<name>.ini" for one of the names, or the marker.
bool IsPortableFolder(const std::string& folder, const std::string& baseName);
bool PortableMode();

// $XDG_CONFIG_HOME (or ~/.config) + "/norvanta/"; empty when neither is an absolute path.
std::string XdgConfigFolder();
// $XDG_STATE_HOME (or ~/.local/state) + "/norvanta/"; empty when neither is an absolute path.
std::string XdgStateFolder();

// Folder of the settings file, with a trailing "/": the program folder when portable, else the
// XDG configuration folder (not created here).
std::string ConfigFolder();

// The private per-user state folder (XDG), whatever the mode: created with mode 0700 when missing,
// and refused unless it is a real folder owned by this user that no one else can enter (a folder
// of ours with looser bits is tightened). For rename journals and logs.
Result<std::string> StateFolder();
// Lets tests put the state folder elsewhere; empty: the real one.
void SetStateFolderForTesting(const std::string& path);
// Same checks on a given folder (trailing "/" added); the parents are created 0700 as needed.
Result<std::string> PrivateFolder(const std::string& path);

// Where logs go: the program folder when portable, else the state folder. When the state folder
// is refused, the program folder (the writes then fail as they would in a read-only folder).
std::string LogFolder();

// Folder of the shipped language files: "Language/" beside the program when present, else the
// installed one (<prefix>/share/norvanta/Language/).
std::string LanguageFolderPath();
// As above for given folders; the first that exists, else the one beside the program.
std::string ChooseLanguageFolder(const std::string& programFolder, const std::string& installedDataFolder);
// <prefix>/share/norvanta/ and <prefix>/libexec/norvanta/ relative to an installed executable.
std::string InstalledDataFolder();
std::string InstalledLibexecFolder();

// The picture tool for the picture tags: "Plugins/jhead" beside the program, else in the installed
// libexec folder, else "jhead" on PATH. When none is found, the path beside the program.
std::string PictureToolPath();
bool PictureToolPresent();
// The search above for given folders and PATH value.
std::string FindPictureTool(const std::string& programFolder, const std::string& libexecFolder,
                            const std::string& searchPath);

// One line for --help and the settings dialog: which folders are in use.
std::string FileLocationsDescription();

} // namespace norvanta
