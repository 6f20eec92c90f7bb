// SPDX-License-Identifier: GPL-3.0-or-later
#include "metadata/library_readers.h"

#include <climits>
#include <dlfcn.h>
#include <mutex>
#include <unistd.h>

#ifndef NORVANTA_RELATIVE_LIBEXEC_DIR
#define NORVANTA_RELATIVE_LIBEXEC_DIR "../libexec/norvanta"
#endif

namespace norvanta {

namespace {

struct Loaded {
    std::string Path;
    std::string Error;
    const LibraryReaders* Readers = nullptr;
};

// The real executable, not the path tests may set for the program's files: the module belongs
// to the build that made the program.
std::string ModulePath() {
    char buffer[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0) return kLibraryReadersModule;
    std::string folder(buffer, static_cast<size_t>(length));
    folder.erase(folder.rfind('/') + 1);
    return folder + NORVANTA_RELATIVE_LIBEXEC_DIR + "/" + kLibraryReadersModule;
}

const Loaded& Load() {
    static const Loaded loaded = [] {
        Loaded result;
        result.Path = ModulePath();
        // Never closed: the libraries it binds keep static state until the process ends.
        void* handle = dlopen(result.Path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            const char* why = dlerror();
            result.Error = "the tag readers could not be loaded: " + std::string(why ? why : result.Path);
            return result;
        }
        using Entry = const LibraryReaders* (*)();
        const auto entry = reinterpret_cast<Entry>(dlsym(handle, kLibraryReadersEntry));
        const LibraryReaders* readers = entry != nullptr ? entry() : nullptr;
        if (readers == nullptr || readers->Version != kLibraryReadersVersion ||
            readers->Size != sizeof(LibraryReaders)) {
            result.Error = "the tag readers in " + result.Path + " belong to another version of the program";
            return result;
        }
        result.Readers = readers;
        return result;
    }();
    return loaded;
}

} // namespace

const LibraryReaders* LoadLibraryReaders() {
    return Load().Readers;
}

std::string LibraryReadersPath() {
    return Load().Path;
}

std::string LibraryReadersError() {
    return Load().Error;
}

} // namespace norvanta
