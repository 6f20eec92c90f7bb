#include "platform/program_location.h"

#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace norvanta {

namespace {
std::mutex g_mutex;
std::string g_testPath;

std::string ReadSelfExe() {
    std::string buffer(4096, '\0');
    ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n <= 0) return {};
    buffer.resize(static_cast<size_t>(n));
    return buffer;
}
} // namespace

std::string ProgramPath() {
    std::lock_guard lock(g_mutex);
    if (!g_testPath.empty()) return g_testPath;
    static const std::string path = ReadSelfExe();
    return path;
}

std::string ProgramFolder() {
    std::string path = ProgramPath();
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

void SetProgramPathForTesting(const std::string& path) {
    std::lock_guard lock(g_mutex);
    g_testPath = path;
}

std::string PictureToolPath() {
    return ProgramFolder() + "Plugins/jhead";
}

bool PictureToolPresent() {
    struct stat st;
    return stat(PictureToolPath().c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace norvanta
