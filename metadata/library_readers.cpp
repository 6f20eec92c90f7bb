// SPDX-License-Identifier: GPL-3.0-or-later
#include "metadata/library_readers.h"

#include "base/program_module.h"

namespace norvanta {

namespace {

// Opens the module once per process and hands out its table, path and error. The static is
// initialised by whichever accessor is called first, while other threads wait. A failure is kept
// as well, so it is reported once and not retried.
const ProgramModule& Load() {
    static const ProgramModule loaded = [] {
        ProgramModule module =
            OpenProgramModule(kLibraryReadersModule, kLibraryReadersEntry, kLibraryReadersVersion,
                              sizeof(LibraryReaders), "the tag readers");
        if (!module.Table)
            ReportModuleProblem(
                module.Error +
                "; tags are left empty, and the Chinese and Unicode conversions leave names as they are");
        return module;
    }();
    return loaded;
}

} // namespace

const LibraryReaders* LoadLibraryReaders() {
    return static_cast<const LibraryReaders*>(Load().Table);
}

// Asking for the path also loads the module.
std::string LibraryReadersPath() {
    return Load().Path;
}

std::string LibraryReadersError() {
    return Load().Error;
}

} // namespace norvanta
