/*
 * Puts the program into the context menus of several Linux file managers by writing small files
 * under the user's data and configuration folders, and takes them out again. Path helpers say
 * where each file goes, text builders produce its content, and SetContextMenu and SetSendTo write
 * or remove it. A menu text builder returns an empty string for a path its format cannot hold.
 * Thunar's action list can also hold the user's own actions, so it is edited by MergeThunarAction
 * instead of being replaced. What is installed is read from the disk, not remembered.
 */
#include "platform/desktop_integration.h"

#include "base/atomic_file.h"
#include "base/utf8.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <system_error>

namespace norvanta {

namespace {

namespace fs = std::filesystem;

constexpr const char* kSendToName = "Norvanta";

// Escapes of a desktop-entry string value: backslash and the control characters.
std::string EscapeDesktopString(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// One Exec argument: quoted, with the characters that are special inside the quotes escaped,
// and "%" doubled so that no byte of the path reads as a field code.
std::string QuoteExecArgument(const std::string& text) {
    // Two layers, in this order: the quoting first, then the string escapes over it, since a
    // reader undoes them the other way round. a$b becomes "a\$b" and then "a\\$b"; a single
    // backslash ends up as four.
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        if (c == '%') quoted += '%';
        quoted += c;
    }
    quoted += '"';
    return EscapeDesktopString(quoted);
}

// A word the shell takes literally, whatever bytes it holds.
std::string ShellSingleQuote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        // Nothing can be escaped inside single quotes, so a quote closes the word, adds an escaped
        // quote and opens it again: it's becomes 'it'\''s'.
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    quoted += '\'';
    return quoted;
}

IntegrationResult Failure(const std::string& message) {
    return IntegrationResult{false, false, message};
}

// Mode 0 leaves out the chmod, which SetThunarAction uses for a file that already exists. When the
// chmod fails, the new content is already in place although a failure is returned.
IntegrationResult WriteEntryFile(const std::string& path, const std::string& content, mode_t mode) {
    std::error_code error;
    fs::create_directories(fs::path(path).parent_path(), error);
    if (error) return Failure(path + ": " + error.message());
    const Result<> written = WriteFileAtomically(path, content);
    if (!written) return Failure(written.error().Message);
    if (mode != 0 && ::chmod(path.c_str(), mode) != 0) return Failure(path + ": " + std::strerror(errno));
    return {};
}

IntegrationResult RemoveEntryFile(const std::string& path) {
    std::error_code error;
    // Removing a file that is not there sets no error, so taking out an entry twice succeeds.
    fs::remove(path, error);
    if (error) return Failure(path + ": " + error.message());
    return {};
}

// XML character data and attribute text.
std::string EscapeXml(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

bool HasControlCharacter(const std::string& text) {
    // Read as unsigned, so the bytes of UTF-8 letters, 0x80 and above, do not turn negative and
    // count as below 0x20.
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7f) return true;
    return false;
}

// Refreshes the "Open with" cache of the user's applications folder; a missing tool only means the
// desktop reads the entries itself.
void UpdateDesktopDatabase(const std::string& folder) {
    const char* argv[] = {"update-desktop-database", "-q", folder.c_str(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, argv[0], &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) return;
    int status = 0;
    // Blocks until the tool ends and reaps it, so no zombie stays behind; a signal that interrupts
    // the wait starts it again. The exit status is not looked at.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

// Starting text for a new list, and also what SetThunarAction compares with after a removal to see
// whether the file can go. The match is byte for byte, so a changed text here would leave lists
// started from this one in place.
constexpr std::string_view kThunarSkeleton =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<actions>\n</actions>\n";

// A later call finds the action again by this id. With a changed suffix, entries installed before
// would stay and a second one would join them.
std::string ThunarActionId(const std::string& baseName) {
    return baseName + "-rename-action";
}

IntegrationResult FirstFailure(std::initializer_list<IntegrationResult> results) {
    for (const IntegrationResult& result : results)
        if (!result.Ok) return result;
    return {};
}
} // namespace

// A relative value is passed over, as the XDG rules ask. Empty means that no usable folder is
// known; SetContextMenu and SetSendTo refuse to work with it.
std::string UserDataHome() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return xdg;
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.local/share";
    return {};
}

std::string UserConfigHome() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/') return xdg;
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.config";
    return {};
}

UserFolders CurrentUserFolders() {
    return UserFolders{UserDataHome(), UserConfigHome()};
}

std::string DesktopEntryPath(const std::string& dataHome, const std::string& baseName) {
    return dataHome + "/applications/" + baseName + ".desktop";
}

std::string SendToScriptPath(const std::string& dataHome) {
    return dataHome + "/nautilus/scripts/" + kSendToName;
}

std::string DolphinMenuPath(const std::string& dataHome, const std::string& baseName) {
    return dataHome + "/kio/servicemenus/" + baseName + ".desktop";
}

std::string NemoActionPath(const std::string& dataHome, const std::string& baseName) {
    return dataHome + "/nemo/actions/" + baseName + ".nemo_action";
}

std::string ThunarActionsPath(const std::string& configHome) {
    return configHome + "/Thunar/uca.xml";
}

// The file is named after kAppId because the entries name their icon by it, without a path, and
// the desktop looks it up in the icon theme.
std::string UserIconPath(const std::string& dataHome) {
    return dataHome + "/icons/hicolor/scalable/apps/" + kAppId + ".svg";
}

std::vector<std::string> SessionDataFolders() {
    std::vector<std::string> folders;
    if (std::string home = UserDataHome(); !home.empty()) folders.push_back(home);
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    std::string list = dirs && dirs[0] ? dirs : "/usr/local/share:/usr/share";
    std::stringstream stream(list);
    for (std::string folder; std::getline(stream, folder, ':');)
        if (!folder.empty() && folder[0] == '/') folders.push_back(folder);
    return folders;
}

std::string FileTypesForOpenWith(const std::vector<std::string>& dataFolders) {
    // Types a file can have; not the pseudo-types of devices, media and messages.
    static constexpr std::string_view kMediaTypes[] = {"application/", "audio/", "font/", "image/",
                                                       "model/",       "text/",  "video/"};
    std::set<std::string> types;
    for (const std::string& folder : dataFolders) {
        std::ifstream file(folder + "/mime/types");
        for (std::string line; std::getline(file, line);) {
            const bool known =
                std::any_of(std::begin(kMediaTypes), std::end(kMediaTypes),
                            [&line](std::string_view media) { return line.starts_with(media); });
            // A stray ';' or '=' would break the MimeType line.
            if (known && line.find_first_of(";= \t\r") == std::string::npos && utf8::IsValid(line))
                types.insert(line);
        }
    }
    // No type database gave a usable line, so a few common types stand in; without them the entry
    // would be offered for folders alone.
    if (types.empty())
        types = {"application/octet-stream",
                 "application/pdf",
                 "audio/mpeg",
                 "image/jpeg",
                 "image/png",
                 "text/plain",
                 "video/mp4"};
    std::string list;
    for (const std::string& type : types)
        list += type + ";";
    // Folders are added here because the inode/ types do not pass the filter above. With
    // text/plain as the one type, the result is text/plain;inode/directory;
    return list + "inode/directory;";
}

std::string DesktopEntryText(const std::string& programPath, const std::string& baseName,
                             const std::string& fileTypes) {
    // Desktop entries are UTF-8 text; a path that is not cannot be named in one.
    if (!utf8::IsValid(programPath) || !utf8::IsValid(baseName)) return {};
    std::string text = "[Desktop Entry]\n";
    text += "Type=Application\n";
    text += "Name=" + EscapeDesktopString(baseName) + "\n";
    text += std::string("Icon=") + kAppId + "\n";
    text += "Exec=" + QuoteExecArgument(programPath) + " %F\n";
    text += "MimeType=" + fileTypes + "\n";
    text += "Terminal=false\n";
    text += "Categories=Utility;\n";
    return text;
}

std::string DesktopEntryText(const std::string& programPath, const std::string& baseName) {
    return DesktopEntryText(programPath, baseName, FileTypesForOpenWith(SessionDataFolders()));
}

std::string DolphinMenuText(const std::string& programPath, const std::string& baseName) {
    if (!utf8::IsValid(programPath) || !utf8::IsValid(baseName)) return {};
    std::string text = "[Desktop Entry]\n";
    text += "Type=Service\n";
    // Older Dolphin releases look for the service type, newer ones for the folder.
    text += "X-KDE-ServiceTypes=KonqPopupMenu/Plugin\n";
    text += "MimeType=all/all;\n";
    // The word here has to match the group name [Desktop Action rename] below, or the menu finds
    // no action.
    text += "Actions=rename;\n\n";
    text += "[Desktop Action rename]\n";
    text += "Name=" + EscapeDesktopString(baseName) + "\n";
    text += std::string("Icon=") + kAppId + "\n";
    text += "Exec=" + QuoteExecArgument(programPath) + " %F\n";
    return text;
}

// The path is written with shell quotes alone, so a line break in it would end the Exec line; that
// is why control characters are refused there, while a line break in the base name is escaped.
std::string NemoActionText(const std::string& programPath, const std::string& baseName) {
    // Nemo reads "%" codes and "<script>" names anywhere in Exec, with no escape for either.
    if (!utf8::IsValid(programPath) || !utf8::IsValid(baseName) || HasControlCharacter(programPath) ||
        programPath.find_first_of("%<>") != std::string::npos)
        return {};
    std::string text = "[Nemo Action]\n";
    text += "Active=true\n";
    text += "Name=" + EscapeDesktopString(baseName) + "\n";
    text += "Comment=" + EscapeDesktopString(baseName) + "\n";
    text += "Exec=" + ShellSingleQuote(programPath) + " %F\n";
    text += std::string("Icon-Name=") + kAppId + "\n";
    text += "Selection=notnone;\n";
    text += "Extensions=any;dir;\n";
    return text;
}

std::string ThunarActionText(const std::string& programPath, const std::string& baseName) {
    if (!utf8::IsValid(programPath) || !utf8::IsValid(baseName) || HasControlCharacter(programPath) ||
        HasControlCharacter(baseName))
        return {};
    // Thunar reads "%" codes in the command ("%%" is a plain "%") and runs it through shell-style
    // word splitting, so the path is one single-quoted word.
    std::string program;
    // The layers are undone from the outside in, so the XML escape below comes last: /opt/a&b
    // 50%/x turns into '/opt/a&b 50%/x', then '/opt/a&b 50%%/x', then '/opt/a&amp;b 50%%/x'.
    for (char c : ShellSingleQuote(programPath)) {
        if (c == '%') program += '%';
        program += c;
    }
    std::string text = "<action>\n";
    text += std::string("\t<icon>") + kAppId + "</icon>\n";
    text += "\t<name>" + EscapeXml(baseName) + "</name>\n";
    text += "\t<submenu></submenu>\n";
    text += "\t<unique-id>" + EscapeXml(ThunarActionId(baseName)) + "</unique-id>\n";
    text += "\t<command>" + EscapeXml(program) + " %F</command>\n";
    text += "\t<description>" + EscapeXml(baseName) + "</description>\n";
    text += "\t<range></range>\n";
    text += "\t<patterns>*</patterns>\n";
    text += "\t<startup-notify/>\n";
    text += "\t<directories/>\n";
    text += "\t<audio-files/>\n";
    text += "\t<image-files/>\n";
    text += "\t<other-files/>\n";
    text += "\t<text-files/>\n";
    text += "\t<video-files/>\n";
    text += "</action>\n";
    return text;
}

std::string SendToScriptText(const std::string& programPath) {
    // The file manager passes the selection as arguments, relative to the current folder; they
    // are made absolute because a running window may sit in another folder. No eval, no word
    // splitting: every name stays one argument whatever it holds.
    std::string text = "#!/bin/sh\n";
    // Each pass takes the first argument off and puts it back at the end, so after as many passes
    // as there were arguments the order is the old one. In /home/u, a.txt and /tmp/b become /tmp/b
    // and /home/u/a.txt, then /home/u/a.txt and /tmp/b.
    text += "n=$#\n";
    text += "while [ \"$n\" -gt 0 ]; do\n";
    text += "    f=$1\n";
    text += "    shift\n";
    text += "    case $f in\n";
    text += "    /*) ;;\n";
    text += "    *) f=$PWD/$f ;;\n";
    text += "    esac\n";
    text += "    set -- \"$@\" \"$f\"\n";
    text += "    n=$((n - 1))\n";
    text += "done\n";
    text += "exec " + ShellSingleQuote(programPath) + " \"$@\"\n";
    return text;
}

// Replaces our action in the list, or takes it out when actionText is empty. The work is done on a
// copy, so fileText is unchanged when the answer is false. actionText should end in a line break,
// since it goes right in front of the closing tag's line.
bool MergeThunarAction(std::string& fileText, const std::string& baseName, const std::string& actionText) {
    const size_t close = fileText.rfind("</actions>");
    if (close == std::string::npos || fileText.find("<actions") == std::string::npos) return false;
    std::string text = fileText;
    // Take out every earlier copy of our action, found by its id.
    const std::string id = "<unique-id>" + EscapeXml(ThunarActionId(baseName)) + "</unique-id>";
    // The search starts over after each removal because the erase shifts what follows; each pass
    // removes the id it found, so the loop ends.
    for (size_t at = text.find(id); at != std::string::npos; at = text.find(id)) {
        const size_t begin = text.rfind("<action>", at);
        const size_t end = text.find("</action>", at);
        if (begin == std::string::npos || end == std::string::npos) return false;
        size_t stop = end + std::string_view("</action>").size();
        // The line break goes too, as it came in with the element. Installing into the skeleton
        // and then removing gives the skeleton back, which SetThunarAction relies on.
        if (stop < text.size() && text[stop] == '\n') ++stop;
        // Thunar indents the elements; the indentation before ours goes with it.
        size_t start = begin;
        while (start > 0 && (text[start - 1] == ' ' || text[start - 1] == '\t'))
            --start;
        text.erase(start, stop - start);
    }
    if (!actionText.empty()) {
        // Looked up again since the removals may have moved it. Stepping back over the indentation
        // keeps that in front of the closing tag.
        const size_t insertAt = text.rfind("</actions>");
        size_t lineStart = insertAt;
        while (lineStart > 0 && (text[lineStart - 1] == ' ' || text[lineStart - 1] == '\t'))
            --lineStart;
        text.insert(lineStart, actionText);
    }
    fileText = std::move(text);
    return true;
}

namespace {

IntegrationResult SetThunarAction(const std::string& configHome, const std::string& programPath,
                                  const std::string& baseName, bool install) {
    const std::string path = ThunarActionsPath(configHome);
    std::string text;
    const bool existed = FileExists(path);
    if (existed) {
        Result<std::string> read = ReadFileContent(path);
        if (!read) return Failure(read.error().Message);
        text = std::move(*read);
    } else {
        // No list means nothing to take out, and none is created for a removal.
        if (!install) return {};
        text = kThunarSkeleton;
    }
    std::string action;
    if (install) {
        action = ThunarActionText(programPath, baseName);
        // Has to stop here: MergeThunarAction would take an empty action as a removal and drop the
        // entry installed before.
        if (action.empty()) return Failure("the program path cannot be written in a Thunar action");
    }
    const std::string before = text;
    if (!MergeThunarAction(text, baseName, action)) return Failure(path + ": not a list of Thunar actions");
    // A file that held nothing but our action was ours: it goes with it.
    if (!install && text == kThunarSkeleton) return RemoveEntryFile(path);
    // Leaves the file alone when nothing changed. Installing moves our action to the end, so an
    // entry that stood elsewhere does count as a change.
    if (existed && text == before) return {};
    return WriteEntryFile(path, text, existed ? 0 : 0644);
}

} // namespace

bool ContextMenuInstalled(const std::string& dataHome, const std::string& baseName) {
    return !dataHome.empty() && FileExists(DesktopEntryPath(dataHome, baseName));
}

bool SendToInstalled(const std::string& dataHome) {
    return !dataHome.empty() && FileExists(SendToScriptPath(dataHome));
}

// Names the files whether they exist or not. Thunar's list may hold the user's own actions, so a
// caller must not delete everything named here.
std::vector<std::string> ContextMenuFiles(const UserFolders& folders, const std::string& baseName) {
    return {DesktopEntryPath(folders.DataHome, baseName), DolphinMenuPath(folders.DataHome, baseName),
            NemoActionPath(folders.DataHome, baseName), ThunarActionsPath(folders.ConfigHome),
            UserIconPath(folders.DataHome)};
}

// A failed step does not stop the ones after it and nothing is rolled back, so a failure can leave
// part of the menus installed. A missing data folder or an entry text that cannot be built ends
// the call before a file is touched.
IntegrationResult SetContextMenu(const UserFolders& folders, const std::string& programPath,
                                 const std::string& baseName, bool install, const std::string& iconSvg) {
    if (folders.DataHome.empty()) return Failure("no user data folder");
    const std::string& data = folders.DataHome;
    // Writes one file, or removes it; an empty text (a path that format cannot hold) skips it.
    auto put = [install](const std::string& path, const std::string& text, mode_t mode) {
        if (!install) return RemoveEntryFile(path);
        if (text.empty()) return Failure(path + ": the program path cannot be written there");
        return WriteEntryFile(path, text, mode);
    };
    const std::string entry = install ? DesktopEntryText(programPath, baseName) : std::string();
    if (install && entry.empty()) return Failure("program path is not UTF-8");
    const IntegrationResult desktop = put(DesktopEntryPath(data, baseName), entry, 0644);
    // Comes after the entry is written or removed, since the tool scans the folder as it is then.
    UpdateDesktopDatabase(data + "/applications");
    // Newer Dolphin releases run only service menus that are marked executable.
    const IntegrationResult dolphin =
        put(DolphinMenuPath(data, baseName), install ? DolphinMenuText(programPath, baseName) : "", 0755);
    const IntegrationResult nemo =
        put(NemoActionPath(data, baseName), install ? NemoActionText(programPath, baseName) : "", 0644);
    const IntegrationResult thunar =
        folders.ConfigHome.empty() ? Failure("no user configuration folder")
                                   : SetThunarAction(folders.ConfigHome, programPath, baseName, install);
    // Starts as a success, so an install without icon data leaves the icon out and still counts as
    // done.
    IntegrationResult icon;
    if (!install)
        icon = RemoveEntryFile(UserIconPath(data));
    else if (!iconSvg.empty())
        icon = WriteEntryFile(UserIconPath(data), iconSvg, 0644);
    return FirstFailure({desktop, dolphin, nemo, thunar, icon});
}

IntegrationResult SetSendTo(const std::string& dataHome, const std::string& programPath, bool install) {
    if (dataHome.empty()) return Failure("no user data folder");
    const std::string path = SendToScriptPath(dataHome);
    // Removal comes before the check of the program, so the script can be taken out after the
    // program is gone.
    if (!install) return RemoveEntryFile(path);
    if (!FileExists(programPath)) return IntegrationResult{false, true, "Target path error"};
    return WriteEntryFile(path, SendToScriptText(programPath), 0755);
}

} // namespace norvanta
