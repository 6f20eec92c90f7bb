// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/program_location.h"

#include "base/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#ifndef NORVANTA_RELATIVE_DATA_DIR
// Joined straight onto ProgramFolder(), which ends in "/", and followed by another "/": a value
// from the build needs neither at its ends.
#define NORVANTA_RELATIVE_DATA_DIR "../share/norvanta"
#endif
#ifndef NORVANTA_RELATIVE_LIBEXEC_DIR
#define NORVANTA_RELATIVE_LIBEXEC_DIR "../libexec/norvanta"
#endif

namespace norvanta {

namespace {
// Guards the three test overrides below. It is not recursive, so code that holds it must not call
// ProgramPath() or TestPathSet().
std::mutex g_mutex;
std::string g_testPath;
bool g_testPortable = true;
std::string g_testStateFolder;

std::string ReadSelfExe() {
    std::string buffer(4096, '\0');
    // readlink writes no terminator, so the count it returns sets the length. A failure gives an
    // empty path, which ProgramFolder() turns into "./".
    ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n <= 0) return {};
    buffer.resize(static_cast<size_t>(n));
    return buffer;
}

// A test's program that lives as in portable mode.
bool TestPathSet() {
    std::lock_guard lock(g_mutex);
    return !g_testPath.empty() && g_testPortable;
}

// The folder goes first, so a dot in a folder name does not count; then only the last extension is
// cut: "/opt/v1.2/tool.a.bin" gives "tool.a".
std::string BaseNameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// An absolute $variable, else HOME + fallback; "/norvanta/" appended. Empty when neither is usable.
std::string XdgFolder(const char* variable, const char* homeFallback) {
    const char* value = std::getenv(variable);
    if (value && value[0] == '/') return std::string(value) + "/norvanta/";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + homeFallback + "/norvanta/";
    return {};
}

// stat follows links, so a link to a program counts. The regular-file test matters because X_OK on
// a folder only means it can be entered.
bool IsExecutableFile(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

Result<void> MakeFolder(const std::string& path) {
    if (mkdir(path.c_str(), 0700) == 0 || errno == EEXIST) return {};
    // Saved before DirectoryExists, whose own system calls may overwrite errno.
    const int error = errno;
    if (DirectoryExists(path)) return {};
    return Fail(error, path + ": " + std::strerror(error));
}

} // namespace

std::string ProgramPath() {
    std::lock_guard lock(g_mutex);
    if (!g_testPath.empty()) return g_testPath;
    // Read on the first call without a test path and kept for the life of the process, even when
    // it came back empty.
    static const std::string path = ReadSelfExe();
    return path;
}

std::string ProgramFolder() {
    std::string path = ProgramPath();
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

void SetProgramPathForTesting(const std::string& path, bool portable) {
    // Path and flag change under one lock, so TestPathSet() cannot see a new path with an old
    // flag.
    std::lock_guard lock(g_mutex);
    g_testPath = path;
    g_testPortable = portable;
}

bool IsPortableFolder(const std::string& folder, const std::string& baseName) {
    // Comes first: a marker or settings file in a folder that can't be written does not make it
    // portable.
    if (access(folder.c_str(), W_OK) != 0) return false;
    // The command line and the window share one settings file, named after the window.
    return FileExists(folder + baseName + ".ini") || FileExists(folder + "norvanta.ini") ||
           FileExists(folder + kPortableMarker);
}

bool PortableMode() {
    if (TestPathSet()) return true;
    // Without a home there is nowhere else to go.
    if (XdgConfigFolder().empty() || XdgStateFolder().empty()) return true;
    // Looked up afresh on each call, so adding or removing the marker changes the next answer.
    return IsPortableFolder(ProgramFolder(), BaseNameOf(ProgramPath()));
}

std::string XdgConfigFolder() {
    return XdgFolder("XDG_CONFIG_HOME", "/.config");
}

std::string XdgStateFolder() {
    return XdgFolder("XDG_STATE_HOME", "/.local/state");
}

std::string ConfigFolder() {
    return PortableMode() ? ProgramFolder() : XdgConfigFolder();
}

Result<std::string> PrivateFolder(const std::string& path) {
    if (path.empty() || path[0] != '/') return Fail(EINVAL, "no absolute folder for the program's state");
    std::string folder = path;
    // The closing slash lets the loop below reach the last folder too: "/a/b" becomes "/a/b/" and
    // makes "/a", then "/a/b".
    if (folder.back() != '/') folder += '/';
    // Parents that are missing are made as the base-directory rules ask: 0700.
    for (size_t slash = folder.find('/', 1); slash != std::string::npos;
         slash = folder.find('/', slash + 1)) {
        if (auto made = MakeFolder(folder.substr(0, slash)); !made) return std::unexpected(made.error());
    }
    // The slash comes off again because with it the system would follow a link in the last place,
    // despite O_NOFOLLOW.
    const std::string leaf = folder.substr(0, folder.size() - 1);
    // Owner and mode are checked and changed through this descriptor, so they concern one and the
    // same folder even if the name is given to another meanwhile.
    const int fd = open(leaf.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return Fail(errno, leaf + ": " + std::strerror(errno));
    struct stat st;
    Result<std::string> result = folder;
    if (fstat(fd, &st) != 0) {
        result = Fail(errno, leaf + ": " + std::strerror(errno));
    } else if (st.st_uid != geteuid()) {
        // Ownership is settled before the mode is touched. For a folder of ours, 0755 leaves 055
        // under the mask and is set to 0700; 0700 leaves 0 and is not changed.
        result = Fail(EPERM, leaf + ": owned by another user");
    } else if ((st.st_mode & 077) != 0 && fchmod(fd, 0700) != 0) {
        result = Fail(errno, leaf + ": " + std::strerror(errno));
    }
    close(fd);
    // Catches what the mask does not: 0500 has no bits for others, so it was not changed, yet it
    // can't be written. An earlier error is kept.
    if (result && access(leaf.c_str(), W_OK | X_OK) != 0)
        return Fail(errno, leaf + ": " + std::strerror(errno));
    return result;
}

Result<std::string> StateFolder() {
    {
        std::lock_guard lock(g_mutex);
        // Runs with the lock held, which works because PrivateFolder takes no lock itself.
        if (!g_testStateFolder.empty()) return PrivateFolder(g_testStateFolder);
    }
    const std::string folder = XdgStateFolder();
    if (folder.empty()) return Fail(ENOENT, "neither XDG_STATE_HOME nor HOME names a folder");
    return PrivateFolder(folder);
}

void SetStateFolderForTesting(const std::string& path) {
    std::lock_guard lock(g_mutex);
    g_testStateFolder = path;
}

std::string LogFolder() {
    if (PortableMode()) return ProgramFolder();
    // Asking for the log folder may therefore create the state folder; the reason for a refusal is
    // dropped here.
    auto state = StateFolder();
    return state ? *state : ProgramFolder();
}

std::string InstalledDataFolder() {
    // The ".." stays in the text: "/usr/bin/" gives "/usr/bin/../share/norvanta/".
    return ProgramFolder() + NORVANTA_RELATIVE_DATA_DIR + "/";
}

std::string InstalledLibexecFolder() {
    return ProgramFolder() + NORVANTA_RELATIVE_LIBEXEC_DIR + "/";
}

std::string ChooseLanguageFolder(const std::string& programFolder, const std::string& installedDataFolder) {
    const std::string beside = programFolder + "Language/";
    if (DirectoryExists(beside)) return beside;
    const std::string installed = installedDataFolder + "Language/";
    // With an empty folder the name would be just "Language/", looked up in the current folder.
    if (!installedDataFolder.empty() && DirectoryExists(installed)) return installed;
    return beside;
}

std::string LanguageFolderPath() {
    if (TestPathSet()) return ProgramFolder() + "Language/";
    return ChooseLanguageFolder(ProgramFolder(), InstalledDataFolder());
}

std::string FindPictureTool(const std::string& programFolder, const std::string& libexecFolder,
                            const std::string& searchPath) {
    const std::string beside = programFolder + "Plugins/jhead";
    if (IsExecutableFile(beside)) return beside;
    if (!libexecFolder.empty() && IsExecutableFile(libexecFolder + "Plugins/jhead"))
        return libexecFolder + "Plugins/jhead";
    size_t start = 0;
    // For "/usr/bin:/bin" (13 characters) start goes 0, 9, 14 and the loop ends. An empty list
    // gets one pass, whose empty entry is skipped.
    while (start <= searchPath.size()) {
        size_t end = searchPath.find(':', start);
        if (end == std::string::npos) end = searchPath.size();
        const std::string dir = searchPath.substr(start, end - start);
        // Only absolute entries: a relative one would depend on the current folder.
        if (!dir.empty() && dir[0] == '/' && IsExecutableFile(dir + "/jhead")) return dir + "/jhead";
        start = end + 1;
    }
    return beside;
}

std::string PictureToolPath() {
    // Answered before the static below, so a portable test path neither fills nor reads the kept
    // result.
    if (TestPathSet()) return ProgramFolder() + "Plugins/jhead";
    // Asked for every shown row: the search runs once per process.
    static const std::string found = [] {
        const char* path = std::getenv("PATH");
        // A null PATH can't become a std::string, hence the empty text.
        return FindPictureTool(ProgramFolder(), InstalledLibexecFolder(), path ? path : "");
    }();
    return found;
}

bool PictureToolPresent() {
    struct stat st;
    // The path may be a kept one, but the file is looked at each time, so a tool removed from
    // there is noticed.
    return stat(PictureToolPath().c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string FileLocationsDescription() {
    if (PortableMode()) return "settings and logs beside the program (portable): " + ProgramFolder();
    // Both folders are non-empty here, since PortableMode() is true when either is missing.
    // Nothing is created just to describe them.
    return "settings: " + XdgConfigFolder() + "norvanta.ini; logs and journals: " + XdgStateFolder();
}

} // namespace norvanta
