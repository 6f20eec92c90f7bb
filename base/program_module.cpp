// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/program_module.h"

#include <climits>
#include <dlfcn.h>
#include <unistd.h>

#ifndef NORVANTA_RELATIVE_LIBEXEC_DIR
#define NORVANTA_RELATIVE_LIBEXEC_DIR "../libexec/norvanta"
#endif

namespace norvanta {

namespace {

std::function<void(const std::string&)>& ProblemSink() {
    static std::function<void(const std::string&)> sink;
    return sink;
}

} // namespace

void SetModuleProblemSink(std::function<void(const std::string&)> sink) {
    ProblemSink() = std::move(sink);
}

void ReportModuleProblem(const std::string& problem) {
    if (ProblemSink()) ProblemSink()(problem);
}

// The real executable, not the path tests may set for the program's files: the modules belong
// to the build that made the program.
std::string ProgramModuleFolder() {
    char buffer[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0) return {};
    std::string folder(buffer, static_cast<size_t>(length));
    folder.erase(folder.rfind('/') + 1);
    return folder + NORVANTA_RELATIVE_LIBEXEC_DIR + "/";
}

ProgramModule OpenProgramModule(const char* file, const char* entry, int version, unsigned long size,
                                const char* what) {
    ProgramModule result;
    result.Path = ProgramModuleFolder() + file;
    void* handle = dlopen(result.Path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* why = dlerror();
        result.Error = std::string(what) + " could not be loaded: " + (why ? why : result.Path);
        return result;
    }
    // Every entry has this one type, whatever its table is: a call through another type is undefined.
    using Entry = const void* (*)();
    const auto function = reinterpret_cast<Entry>(dlsym(handle, entry));
    const auto* table = static_cast<const ModuleTableHead*>(function != nullptr ? function() : nullptr);
    if (table == nullptr || table->Version != version || table->Size != size) {
        result.Error = std::string(what) + ": " + result.Path + " comes from another version of the program";
        return result;
    }
    result.Table = table;
    return result;
}

} // namespace norvanta
