// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The file-manager actions (Nautilus script, Dolphin service menu, Nemo action, Thunar custom
// action) that Settings adds and takes away, in the user's XDG folders.

#include <string>
#include <vector>

namespace norvanta {

// The file-manager entries of the program on a freedesktop system, standing in for Explorer's
// context-menu keys and the Send To shortcut: one action for each file manager that reads its own
// kind (Dolphin, Nemo, Thunar) and a Nautilus script for "Send To". None of them is a desktop
// entry with file types, so no default application of the user changes (the installed desktop
// entry names no file types either).

inline constexpr const char* kAppId = "io.github.norvanta.Norvanta";

// The user's data folder: XDG_DATA_HOME when it is an absolute path, else HOME + "/.local/share".
// Empty when neither is usable.
std::string UserDataHome();
// The user's configuration folder: XDG_CONFIG_HOME, else HOME + "/.config"; empty when neither.
std::string UserConfigHome();

// Where the per-user entries go, and the system's configuration folders (XDG_CONFIG_DIRS) whose
// Thunar actions a user without a file of their own sees.
struct UserFolders {
    std::string DataHome;
    std::string ConfigHome;
    std::vector<std::string> SystemConfigFolders;
};
UserFolders CurrentUserFolders();

// dataHome + "/nautilus/scripts/Norvanta"
std::string SendToScriptPath(const std::string& dataHome);
// dataHome + "/kio/servicemenus/" + base name + ".desktop"
std::string DolphinMenuPath(const std::string& dataHome, const std::string& baseName);
// dataHome + "/nemo/actions/" + base name + ".nemo_action"
std::string NemoActionPath(const std::string& dataHome, const std::string& baseName);
// configHome + "/Thunar/uca.xml", shared with the user's other Thunar actions
std::string ThunarActionsPath(const std::string& configHome);
// dataHome + "/icons/hicolor/scalable/apps/" + kAppId + ".svg"
std::string UserIconPath(const std::string& dataHome);

// XDG_CONFIG_DIRS (absolute entries), or /etc/xdg when it is unset or empty.
std::vector<std::string> SystemConfigFolders();

// dataHome + "/applications/" + base name + ".desktop": where an earlier version put a desktop
// entry naming every file type, which made the program the default application for some.
// SetContextMenu removes it (only when it is that entry).
std::string LegacyDesktopEntryPath(const std::string& dataHome, const std::string& baseName);

// Dolphin's service menu, Nemo's action and Thunar's <action> element, each starting the program
// with the selected files and folders. Empty when the path cannot be written in that format.
std::string DolphinMenuText(const std::string& programPath, const std::string& baseName);
std::string NemoActionText(const std::string& programPath, const std::string& baseName);
std::string ThunarActionText(const std::string& programPath, const std::string& baseName);
// A POSIX shell script that passes every selected item, made absolute, to the program.
std::string SendToScriptText(const std::string& programPath);

// Thunar keeps all custom actions in one file, read with an XML parser: ours (found by its
// unique id) is put in before the end of the list, replacing an earlier copy, or taken out; the
// rest of the file is kept byte for byte, so putting it in and taking it out again gives back the
// same bytes. Empty text means remove. False (and the text unchanged) when the file is not
// well-formed UTF-8 XML whose root is <actions>.
bool MergeThunarAction(std::string& fileText, const std::string& baseName, const std::string& actionText);
// Whether our action in the file says that the file is a copy we made of the system's actions.
bool ThunarFileIsOurCopy(const std::string& fileText, const std::string& baseName);

struct IntegrationResult {
    bool Ok = true;
    bool ProgramMissing = false; // the program file was not found: nothing was written
    std::string Message;
};

bool ContextMenuInstalled(const std::string& dataHome, const std::string& baseName);
bool SendToInstalled(const std::string& dataHome);

// Writes (replacing) or removes the Dolphin, Nemo and Thunar actions and, when iconSvg is given,
// the program icon in the user's icon theme. A user without Thunar actions of their own gets a
// copy of the system's with ours added (Thunar reads only the user's file once there is one);
// taking ours out of that copy removes the copy. Removing what is missing succeeds. Every part is
// tried; the result names the first that failed.
IntegrationResult SetContextMenu(const UserFolders& folders, const std::string& programPath,
                                 const std::string& baseName, bool install, const std::string& iconSvg = {});
IntegrationResult SetSendTo(const std::string& dataHome, const std::string& programPath, bool install);

// The files SetContextMenu writes (Thunar's shared file included).
std::vector<std::string> ContextMenuFiles(const UserFolders& folders, const std::string& baseName);

} // namespace norvanta
