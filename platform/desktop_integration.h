#pragma once

#include <string>

namespace norvanta {

// The file-manager entries of the program on a freedesktop system, standing in for Explorer's
// context-menu keys and the Send To shortcut: a desktop entry offers the program in "Open with"
// for files and folders, and a Nautilus script plays the part of "Send To".

// The user's data folder: XDG_DATA_HOME when it is an absolute path, else HOME + "/.local/share".
// Empty when neither is usable.
std::string UserDataHome();

// dataHome + "/applications/" + base name + ".desktop"
std::string DesktopEntryPath(const std::string& dataHome, const std::string& baseName);
// dataHome + "/nautilus/scripts/Norvanta"
std::string SendToScriptPath(const std::string& dataHome);

// Desktop entry text that starts the program with the chosen paths (%F); the menu text is the
// base name. Empty when the program path cannot be written in a desktop entry (not UTF-8).
std::string DesktopEntryText(const std::string& programPath, const std::string& baseName);
// A POSIX shell script that passes every selected item, made absolute, to the program.
std::string SendToScriptText(const std::string& programPath);

struct IntegrationResult {
    bool Ok = true;
    bool ProgramMissing = false; // the program file was not found: nothing was written
    std::string Message;
};

bool ContextMenuInstalled(const std::string& dataHome, const std::string& baseName);
bool SendToInstalled(const std::string& dataHome);

// Writes (replacing) or removes the entry; removing a missing entry succeeds.
IntegrationResult SetContextMenu(const std::string& dataHome, const std::string& programPath,
                                 const std::string& baseName, bool install);
IntegrationResult SetSendTo(const std::string& dataHome, const std::string& programPath, bool install);

} // namespace norvanta
