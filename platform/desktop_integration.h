#pragma once

#include <string>
#include <vector>

namespace norvanta {

// The file-manager entries of the program on a freedesktop system, standing in for Explorer's
// context-menu keys and the Send To shortcut. The context menu is a desktop entry (the program in
// "Open with" for every file type and for folders) plus one action for each file manager that
// reads its own kind (Dolphin, Nemo, Thunar); a Nautilus script plays the part of "Send To".

inline constexpr const char* kAppId = "org.example.norvanta.Norvanta";

// The user's data folder: XDG_DATA_HOME when it is an absolute path, else HOME + "/.local/share".
// Empty when neither is usable.
std::string UserDataHome();
// The user's configuration folder: XDG_CONFIG_HOME, else HOME + "/.config"; empty when neither.
std::string UserConfigHome();

// Where the per-user entries go.
struct UserFolders {
    std::string DataHome;
    std::string ConfigHome;
};
UserFolders CurrentUserFolders();

// dataHome + "/applications/" + base name + ".desktop"
std::string DesktopEntryPath(const std::string& dataHome, const std::string& baseName);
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

// Every file type of the shared MIME database found below the given data folders (in
// "<folder>/mime/types"), then folders: "a/b;c/d;...;inode/directory;". "Open with" lists an
// application only for types it names, so "any file" has to be spelt out. A short list of
// common types when no database is found.
std::string FileTypesForOpenWith(const std::vector<std::string>& dataFolders);
// The data folders of this session: the user's, then XDG_DATA_DIRS (or /usr/local/share:/usr/share).
std::vector<std::string> SessionDataFolders();

// Desktop entry text that starts the program with the chosen paths (%F); the menu text is the
// base name. Empty when the program path cannot be written in a desktop entry (not UTF-8).
std::string DesktopEntryText(const std::string& programPath, const std::string& baseName,
                             const std::string& fileTypes);
std::string DesktopEntryText(const std::string& programPath, const std::string& baseName);
// Dolphin's service menu, Nemo's action and Thunar's <action> element, each starting the program
// with the selected files and folders. Empty when the path cannot be written in that format.
std::string DolphinMenuText(const std::string& programPath, const std::string& baseName);
std::string NemoActionText(const std::string& programPath, const std::string& baseName);
std::string ThunarActionText(const std::string& programPath, const std::string& baseName);
// A POSIX shell script that passes every selected item, made absolute, to the program.
std::string SendToScriptText(const std::string& programPath);

// Thunar keeps all custom actions in one file: ours is put in (replacing an earlier copy of it) or
// taken out, and everything else in the file is kept byte for byte. Empty text means remove.
// False when the file is not a list of actions we can safely edit.
bool MergeThunarAction(std::string& fileText, const std::string& baseName, const std::string& actionText);

struct IntegrationResult {
    bool Ok = true;
    bool ProgramMissing = false; // the program file was not found: nothing was written
    std::string Message;
};

bool ContextMenuInstalled(const std::string& dataHome, const std::string& baseName);
bool SendToInstalled(const std::string& dataHome);

// Writes (replacing) or removes the desktop entry, the file-manager actions and, when iconSvg is
// given, the program icon in the user's icon theme; then refreshes the user's "Open with" cache
// (update-desktop-database). Removing what is missing succeeds. Every part is tried; the result
// names the first that failed.
IntegrationResult SetContextMenu(const UserFolders& folders, const std::string& programPath,
                                 const std::string& baseName, bool install, const std::string& iconSvg = {});
IntegrationResult SetSendTo(const std::string& dataHome, const std::string& programPath, bool install);

// The files SetContextMenu writes (Thunar's shared file included).
std::vector<std::string> ContextMenuFiles(const UserFolders& folders, const std::string& baseName);

} // namespace norvanta
