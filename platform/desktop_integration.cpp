// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop_integration.h"

#include "base/atomic_file.h"
#include "base/utf8.h"

#include <expat.h>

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
#include <limits>
#include <optional>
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

// Put in our action when the file is a copy of the system's: taking the action out then
// removes the copy. Thunar drops comments when it saves the file, which makes it the user's own.
constexpr std::string_view kThunarCopyMarker =
    "<!-- norvanta: a copy of the system's actions, made for this action -->";

// A later call finds the action again by this id. With a changed suffix, entries installed before
// would stay and a second one would join them.
std::string ThunarActionId(const std::string& baseName) {
    return baseName + "-rename-action";
}

// What the XML reader finds in a Thunar actions file, as byte offsets into it.
struct ThunarScan {
    bool Ok = false;
    size_t RootEnd = 0;     // where "</actions>" begins
    bool RootEmpty = false; // "<actions/>": RootStart..RootEnd is that tag
    size_t RootStart = 0;
    std::vector<std::pair<size_t, size_t>> Ours; // [begin, end) of each of our <action> elements
    bool Marked = false;                         // one of ours carries kThunarCopyMarker
    bool Legacy = false; // one of ours was written by an earlier version (its icon name)
};

struct ThunarScanState {
    XML_Parser Parser = nullptr;
    const std::string* Text = nullptr;
    std::string OurId;
    ThunarScan Scan;
    int Depth = 0;
    bool RootSeen = false;
    bool BadRoot = false;
    bool BadEncoding = false;
    size_t ActionStart = 0;
    size_t ActionStartLength = 0;
    bool InId = false;
    std::string Id;
    bool ActionMarked = false;
};

size_t ByteIndex(XML_Parser parser) {
    return static_cast<size_t>(XML_GetCurrentByteIndex(parser));
}
size_t ByteCount(XML_Parser parser) {
    return static_cast<size_t>(XML_GetCurrentByteCount(parser));
}

void XMLCALL ThunarStart(void* data, const XML_Char* name, const XML_Char**) {
    auto& state = *static_cast<ThunarScanState*>(data);
    const std::string_view element = name;
    if (state.Depth == 0) {
        state.RootSeen = true;
        if (element != "actions") state.BadRoot = true;
        state.Scan.RootStart = ByteIndex(state.Parser);
    } else if (state.Depth == 1 && element == "action") {
        state.ActionStart = ByteIndex(state.Parser);
        state.ActionStartLength = ByteCount(state.Parser);
        state.Id.clear();
        state.ActionMarked = false;
    } else if (state.Depth == 2 && element == "unique-id") {
        state.InId = true;
    }
    ++state.Depth;
}

void XMLCALL ThunarEnd(void* data, const XML_Char* name) {
    auto& state = *static_cast<ThunarScanState*>(data);
    --state.Depth;
    const std::string_view element = name;
    // An empty element's end has no bytes of its own: it ends with its start tag.
    const size_t count = ByteCount(state.Parser);
    if (state.Depth == 2 && element == "unique-id") {
        state.InId = false;
    } else if (state.Depth == 1 && element == "action") {
        const size_t end =
            count == 0 ? state.ActionStart + state.ActionStartLength : ByteIndex(state.Parser) + count;
        if (state.Id == state.OurId) {
            state.Scan.Ours.emplace_back(state.ActionStart, end);
            state.Scan.Marked = state.Scan.Marked || state.ActionMarked;
            const std::string_view action =
                std::string_view(*state.Text).substr(state.ActionStart, end - state.ActionStart);
            state.Scan.Legacy =
                state.Scan.Legacy || action.find(">org.example.norvanta.Norvanta<") != std::string_view::npos;
        }
    } else if (state.Depth == 0) {
        state.Scan.RootEmpty = count == 0;
        state.Scan.RootEnd = count == 0 ? state.Scan.RootStart : ByteIndex(state.Parser);
    }
}

void XMLCALL ThunarText(void* data, const XML_Char* text, int length) {
    auto& state = *static_cast<ThunarScanState*>(data);
    if (state.InId) state.Id.append(text, static_cast<size_t>(length));
}

void XMLCALL ThunarComment(void* data, const XML_Char* text) {
    auto& state = *static_cast<ThunarScanState*>(data);
    if (state.Depth == 2 && "<!--" + std::string(text) + "-->" == kThunarCopyMarker)
        state.ActionMarked = true;
}

void XMLCALL ThunarDeclaration(void* data, const XML_Char*, const XML_Char* encoding, int) {
    auto& state = *static_cast<ThunarScanState*>(data);
    if (!encoding) return;
    std::string name = encoding;
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Our action is UTF-8 text: it can only join a file in that encoding.
    if (name != "utf-8" && name != "utf8" && name != "us-ascii") state.BadEncoding = true;
}

ThunarScan ScanThunarActions(const std::string& text, const std::string& baseName) {
    ThunarScanState state;
    state.Text = &text;
    state.OurId = ThunarActionId(baseName);
    // A byte-order mark of UTF-16 or UTF-32 would make the offsets count other units.
    if (text.size() >= 2 &&
        (static_cast<unsigned char>(text[0]) >= 0xFE || text[0] == '\0' || text[1] == '\0'))
        return {};
    state.Parser = XML_ParserCreate("UTF-8");
    if (!state.Parser) return {};
    XML_SetUserData(state.Parser, &state);
    XML_SetElementHandler(state.Parser, ThunarStart, ThunarEnd);
    XML_SetCharacterDataHandler(state.Parser, ThunarText);
    XML_SetCommentHandler(state.Parser, ThunarComment);
    XML_SetXmlDeclHandler(state.Parser, ThunarDeclaration);
    const bool parsed =
        text.size() <= static_cast<size_t>(std::numeric_limits<int>::max()) &&
        XML_Parse(state.Parser, text.data(), static_cast<int>(text.size()), XML_TRUE) == XML_STATUS_OK;
    XML_ParserFree(state.Parser);
    if (!parsed || !state.RootSeen || state.BadRoot || state.BadEncoding) return {};
    state.Scan.Ok = true;
    return state.Scan;
}

// An element that stands on lines of its own goes with the indentation before it and the line
// break after it; one inside a line goes alone. Inserting follows the same rule, so taking an
// inserted action out gives back the bytes there were.
std::pair<size_t, size_t> ElementSpan(const std::string& text, size_t begin, size_t end) {
    size_t start = begin;
    while (start > 0 && (text[start - 1] == ' ' || text[start - 1] == '\t'))
        --start;
    if ((start == 0 || text[start - 1] == '\n') && end < text.size() && text[end] == '\n')
        return {start, end + 1};
    return {begin, end};
}

bool IsLegacyDesktopEntry(const std::string& path) {
    if (!FileExists(path)) return false;
    const Result<std::string> text = ReadFileContent(path);
    return text && text->starts_with("[Desktop Entry]\n") &&
           text->find("\nIcon=org.example.norvanta.Norvanta\n") != std::string::npos &&
           text->find("\nMimeType=") != std::string::npos;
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

std::vector<std::string> SystemConfigFolders() {
    std::vector<std::string> folders;
    const char* dirs = std::getenv("XDG_CONFIG_DIRS");
    std::stringstream stream(dirs && dirs[0] ? dirs : "/etc/xdg");
    for (std::string folder; std::getline(stream, folder, ':');)
        if (!folder.empty() && folder[0] == '/') folders.push_back(folder);
    return folders;
}

UserFolders CurrentUserFolders() {
    return UserFolders{UserDataHome(), UserConfigHome(), SystemConfigFolders()};
}

std::string LegacyDesktopEntryPath(const std::string& dataHome, const std::string& baseName) {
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

bool MergeThunarAction(std::string& fileText, const std::string& baseName, const std::string& actionText) {
    ThunarScan scan = ScanThunarActions(fileText, baseName);
    if (!scan.Ok) return false;
    std::string text = fileText;
    // Later copies first, so that the earlier offsets still hold.
    for (auto it = scan.Ours.rbegin(); it != scan.Ours.rend(); ++it) {
        const auto [start, stop] = ElementSpan(text, it->first, it->second);
        text.erase(start, stop - start);
    }
    if (!actionText.empty()) {
        if (!scan.Ours.empty()) scan = ScanThunarActions(text, baseName);
        if (!scan.Ok) return false;
        std::string action = actionText;
        if (!action.ends_with('\n')) action += '\n';
        if (scan.RootEmpty) {
            // "<actions/>" opens up; the only case that taking the action out does not undo.
            const size_t tagEnd = text.find('>', scan.RootStart) + 1;
            text.replace(scan.RootStart, tagEnd - scan.RootStart, "<actions>\n" + action + "</actions>");
        } else {
            size_t lineStart = scan.RootEnd;
            while (lineStart > 0 && (text[lineStart - 1] == ' ' || text[lineStart - 1] == '\t'))
                --lineStart;
            if (lineStart == 0 || text[lineStart - 1] == '\n')
                text.insert(lineStart, action);
            else
                text.insert(scan.RootEnd, action.substr(0, action.size() - 1));
        }
    }
    fileText = std::move(text);
    return true;
}

bool ThunarFileIsOurCopy(const std::string& fileText, const std::string& baseName) {
    const ThunarScan scan = ScanThunarActions(fileText, baseName);
    return scan.Ok && scan.Marked;
}

namespace {

// An earlier version made a file of our action alone when the user had none (hiding the system's
// actions); taking the action out of it takes the file away.
bool ThunarFileOfAnEarlierVersion(const std::string& fileText, const std::string& baseName) {
    const ThunarScan scan = ScanThunarActions(fileText, baseName);
    return scan.Ok && scan.Legacy;
}

} // namespace

namespace {

// The system's actions a user without a file of their own sees: the first file found.
std::optional<std::string> SystemThunarActions(const std::vector<std::string>& systemFolders) {
    for (const std::string& folder : systemFolders) {
        const std::string path = ThunarActionsPath(folder);
        if (!FileExists(path)) continue;
        Result<std::string> read = ReadFileContent(path);
        if (read) return std::move(*read);
    }
    return std::nullopt;
}

IntegrationResult SetThunarAction(const UserFolders& folders, const std::string& programPath,
                                  const std::string& baseName, bool install) {
    const std::string path = ThunarActionsPath(folders.ConfigHome);
    const std::optional<std::string> system = SystemThunarActions(folders.SystemConfigFolders);
    std::string text;
    const bool existed = FileExists(path);
    bool ourCopy = false;
    bool earlier = false;
    if (existed) {
        Result<std::string> read = ReadFileContent(path);
        if (!read) return Failure(read.error().Message);
        text = std::move(*read);
        ourCopy = ThunarFileIsOurCopy(text, baseName);
        earlier = ThunarFileOfAnEarlierVersion(text, baseName);
    } else {
        if (!install) return {};
        // Once the user has a file Thunar reads no other: it starts as the system's, so that
        // actions such as "Open Terminal Here" stay.
        std::string copy = system.value_or(std::string());
        text =
            !copy.empty() && MergeThunarAction(copy, baseName, {}) ? *system : std::string(kThunarSkeleton);
        ourCopy = true;
    }
    std::string action;
    if (install) {
        action = ThunarActionText(programPath, baseName);
        if (action.empty()) return Failure("the program path cannot be written in a Thunar action");
        if (ourCopy)
            action.insert(std::string_view("<action>\n").size(),
                          "\t" + std::string(kThunarCopyMarker) + "\n");
    }
    const std::string before = text;
    if (!MergeThunarAction(text, baseName, action)) return Failure(path + ": not a list of Thunar actions");
    // Our copy goes with the action (a user's own file, even an empty list, stays).
    if (!install && (ourCopy || earlier) && ((system && text == *system) || text == kThunarSkeleton))
        return RemoveEntryFile(path);
    if (existed && text == before) return {};
    return WriteEntryFile(path, text, existed ? 0 : 0644);
}

// The entry of an earlier version is known by its icon name and its list of file types; a file of
// the same name that is not it stays.
IntegrationResult RemoveLegacyDesktopEntry(const std::string& dataHome, const std::string& baseName) {
    const std::string path = LegacyDesktopEntryPath(dataHome, baseName);
    if (!IsLegacyDesktopEntry(path)) return {};
    IntegrationResult removed = RemoveEntryFile(path);
    // The "Open with" cache still names it until it is rebuilt.
    UpdateDesktopDatabase(dataHome + "/applications");
    return removed;
}

} // namespace

bool ContextMenuInstalled(const std::string& dataHome, const std::string& baseName) {
    return !dataHome.empty() && (FileExists(DolphinMenuPath(dataHome, baseName)) ||
                                 FileExists(NemoActionPath(dataHome, baseName)) ||
                                 IsLegacyDesktopEntry(LegacyDesktopEntryPath(dataHome, baseName)));
}

bool SendToInstalled(const std::string& dataHome) {
    return !dataHome.empty() && FileExists(SendToScriptPath(dataHome));
}

std::vector<std::string> ContextMenuFiles(const UserFolders& folders, const std::string& baseName) {
    return {DolphinMenuPath(folders.DataHome, baseName), NemoActionPath(folders.DataHome, baseName),
            ThunarActionsPath(folders.ConfigHome), UserIconPath(folders.DataHome)};
}

IntegrationResult SetContextMenu(const UserFolders& folders, const std::string& programPath,
                                 const std::string& baseName, bool install, const std::string& iconSvg) {
    if (folders.DataHome.empty()) return Failure("no user data folder");
    const std::string& data = folders.DataHome;
    if (install && (!utf8::IsValid(programPath) || !utf8::IsValid(baseName)))
        return Failure("program path is not UTF-8");
    // Writes one file, or removes it; an empty text (a path that format cannot hold) skips it.
    auto put = [install](const std::string& path, const std::string& text, mode_t mode) {
        if (!install) return RemoveEntryFile(path);
        if (text.empty()) return Failure(path + ": the program path cannot be written there");
        return WriteEntryFile(path, text, mode);
    };
    const IntegrationResult legacy = RemoveLegacyDesktopEntry(data, baseName);
    // Newer Dolphin releases run only service menus that are marked executable.
    const IntegrationResult dolphin =
        put(DolphinMenuPath(data, baseName), install ? DolphinMenuText(programPath, baseName) : "", 0755);
    const IntegrationResult nemo =
        put(NemoActionPath(data, baseName), install ? NemoActionText(programPath, baseName) : "", 0644);
    const IntegrationResult thunar = folders.ConfigHome.empty()
                                         ? Failure("no user configuration folder")
                                         : SetThunarAction(folders, programPath, baseName, install);
    IntegrationResult icon;
    if (!install)
        icon = RemoveEntryFile(UserIconPath(data));
    else if (!iconSvg.empty())
        icon = WriteEntryFile(UserIconPath(data), iconSvg, 0644);
    return FirstFailure({legacy, dolphin, nemo, thunar, icon});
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
