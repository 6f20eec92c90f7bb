#include "platform/desktop_integration.h"

#include "base/atomic_file.h"
#include "base/utf8.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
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

IntegrationResult WriteEntryFile(const std::string& path, const std::string& content, mode_t mode) {
    std::error_code error;
    fs::create_directories(fs::path(path).parent_path(), error);
    if (error) return Failure(path + ": " + error.message());
    const IoResult written = WriteFileAtomically(path, content);
    if (!written) return Failure(written.Message);
    if (::chmod(path.c_str(), mode) != 0) return Failure(path + ": " + std::strerror(errno));
    return {};
}

IntegrationResult RemoveEntryFile(const std::string& path) {
    std::error_code error;
    fs::remove(path, error);
    if (error) return Failure(path + ": " + error.message());
    return {};
}

} // namespace

std::string UserDataHome() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return xdg;
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.local/share";
    return {};
}

std::string DesktopEntryPath(const std::string& dataHome, const std::string& baseName) {
    return dataHome + "/applications/" + baseName + ".desktop";
}

std::string SendToScriptPath(const std::string& dataHome) {
    return dataHome + "/nautilus/scripts/" + kSendToName;
}

std::string DesktopEntryText(const std::string& programPath, const std::string& baseName) {
    // Desktop entries are UTF-8 text; a path that is not cannot be named in one.
    if (!utf8::IsValid(programPath) || !utf8::IsValid(baseName)) return {};
    std::string text = "[Desktop Entry]\n";
    text += "Type=Application\n";
    text += "Name=" + EscapeDesktopString(baseName) + "\n";
    text += "Exec=" + QuoteExecArgument(programPath) + " %F\n";
    // Offered in "Open with" for any file and for folders.
    text += "MimeType=application/octet-stream;inode/directory;\n";
    text += "Terminal=false\n";
    text += "Categories=Utility;\n";
    return text;
}

std::string SendToScriptText(const std::string& programPath) {
    // The file manager passes the selection as arguments, relative to the current folder; they
    // are made absolute because a running window may sit in another folder. No eval, no word
    // splitting: every name stays one argument whatever it holds.
    std::string text = "#!/bin/sh\n";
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

bool ContextMenuInstalled(const std::string& dataHome, const std::string& baseName) {
    return !dataHome.empty() && FileExists(DesktopEntryPath(dataHome, baseName));
}

bool SendToInstalled(const std::string& dataHome) {
    return !dataHome.empty() && FileExists(SendToScriptPath(dataHome));
}

IntegrationResult SetContextMenu(const std::string& dataHome, const std::string& programPath,
                                 const std::string& baseName, bool install) {
    if (dataHome.empty()) return Failure("no user data folder");
    const std::string path = DesktopEntryPath(dataHome, baseName);
    if (!install) return RemoveEntryFile(path);
    const std::string text = DesktopEntryText(programPath, baseName);
    if (text.empty()) return Failure("program path is not UTF-8");
    return WriteEntryFile(path, text, 0644);
}

IntegrationResult SetSendTo(const std::string& dataHome, const std::string& programPath, bool install) {
    if (dataHome.empty()) return Failure("no user data folder");
    const std::string path = SendToScriptPath(dataHome);
    if (!install) return RemoveEntryFile(path);
    if (!FileExists(programPath)) return IntegrationResult{false, true, "Target path error"};
    return WriteEntryFile(path, SendToScriptText(programPath), 0755);
}

} // namespace norvanta
