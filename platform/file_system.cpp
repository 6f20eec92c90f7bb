#include "platform/file_system.h"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace norvanta {

namespace {

BeforeRenameHook g_beforeRename;
bool g_noReplaceUnsupported = false;
std::atomic<uint64_t> g_tempCounter{0};
std::string g_caseInsensitiveFolder;

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// In the simulated case-insensitive folder: the path of the entry a name finds, if any.
std::optional<std::string> CaseInsensitiveMatch(const std::string& path) {
    if (g_caseInsensitiveFolder.empty() || !path.starts_with(g_caseInsensitiveFolder)) return std::nullopt;
    std::string_view name = std::string_view(path).substr(g_caseInsensitiveFolder.size());
    if (name.find('/') != std::string_view::npos) return std::nullopt;
    DIR* dir = opendir(g_caseInsensitiveFolder.c_str());
    if (!dir) return std::nullopt;
    std::optional<std::string> found;
    while (dirent* entry = readdir(dir)) {
        if (EqualIgnoringCase(entry->d_name, name)) {
            found = g_caseInsensitiveFolder + entry->d_name;
            break;
        }
    }
    closedir(dir);
    return found;
}

bool FlagRefused(int error) {
    // EINVAL: the file system does not know the flag; ENOSYS: the kernel has no renameat2.
    return error == EINVAL || error == ENOSYS;
}

RenameResult Failure(int error, RenameMethod method) {
    return RenameResult{false, error, method};
}

RenameResult LinkThenUnlink(const std::string& from, const std::string& to) {
    // link() fails with EEXIST atomically, so this never replaces; it works for files and
    // symbolic links only, on file systems with hard links.
    if (link(from.c_str(), to.c_str()) != 0) return Failure(errno, RenameMethod::LinkUnlink);
    if (unlink(from.c_str()) != 0) {
        int error = errno;
        unlink(to.c_str());
        return Failure(error, RenameMethod::LinkUnlink);
    }
    return RenameResult{true, 0, RenameMethod::LinkUnlink};
}

RenameResult CheckThenRename(const std::string& from, const std::string& to) {
    // The file system refuses both the flag and hard links (folders, or vfat through FUSE):
    // test first, then rename. Something created at `to` in between could be replaced.
    struct stat st;
    if (lstat(to.c_str(), &st) == 0) return Failure(EEXIST, RenameMethod::CheckThenRename);
    if (errno != ENOENT) return Failure(errno, RenameMethod::CheckThenRename);
    if (rename(from.c_str(), to.c_str()) != 0) return Failure(errno, RenameMethod::CheckThenRename);
    return RenameResult{true, 0, RenameMethod::CheckThenRename};
}

} // namespace

PathStat StatPath(const std::string& path) {
    struct stat st;
    PathStat result;
    if (lstat(path.c_str(), &st) != 0) {
        std::optional<std::string> match = CaseInsensitiveMatch(path);
        if (!match || lstat(match->c_str(), &st) != 0) return result;
    }
    result.Exists = true;
    result.IsDir = S_ISDIR(st.st_mode);
    result.Dev = static_cast<uint64_t>(st.st_dev);
    result.Ino = static_cast<uint64_t>(st.st_ino);
    result.Links = static_cast<uint64_t>(st.st_nlink);
    return result;
}

bool PathExists(const std::string& path) {
    return StatPath(path).Exists;
}

RenameResult RenameNoReplace(const std::string& from, const std::string& to) {
    int error = g_beforeRename ? g_beforeRename(from, to) : 0;
    if (error != 0) return Failure(error, RenameMethod::NoReplace);
    if (CaseInsensitiveMatch(to)) return Failure(EEXIST, RenameMethod::NoReplace);
    error = EINVAL;
    if (!g_noReplaceUnsupported) {
        if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
            return RenameResult{true, 0, RenameMethod::NoReplace};
        error = errno;
        if (!FlagRefused(error)) return Failure(error, RenameMethod::NoReplace);
    }
    struct stat st;
    if (lstat(from.c_str(), &st) != 0) return Failure(errno, RenameMethod::LinkUnlink);
    if (!S_ISDIR(st.st_mode)) {
        RenameResult linked = LinkThenUnlink(from, to);
        if (linked.Ok || linked.Error == EEXIST || linked.Error == ENOENT) return linked;
    }
    return CheckThenRename(from, to);
}

std::optional<std::string> RenameToTemporary(const std::string& from, const std::string& folder) {
    const std::string prefix = folder + ".norvanta-" + std::to_string(getpid()) + "-";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string temp = prefix + std::to_string(++g_tempCounter) + ".tmp";
        RenameResult result = RenameNoReplace(from, temp);
        if (result.Ok) return temp;
        if (result.Error != EEXIST) return std::nullopt;
    }
    return std::nullopt;
}

void SetBeforeRenameHookForTesting(BeforeRenameHook hook) {
    g_beforeRename = std::move(hook);
}

void SetNoReplaceUnsupportedForTesting(bool unsupported) {
    g_noReplaceUnsupported = unsupported;
}

void SetCaseInsensitiveFolderForTesting(const std::string& folder) {
    g_caseInsensitiveFolder = folder;
}

} // namespace norvanta
