// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Modules of our own (norvanta-*.so) beside the program, opened on first use so that a command
// that never needs their libraries does not bind them at start; used by metadata/ and rules/.

#include <functional>
#include <string>

namespace norvanta {

// Every module's one entry, of type `const void* ()`, returns a table that starts with these two, so a module
// from another build is refused before any of its functions is called.
struct ModuleTableHead {
    int Version;
    unsigned long Size;
};

struct ProgramModule {
    std::string Path;            // where it was looked for
    std::string Error;           // why it could not be used; empty when it could
    const void* Table = nullptr; // the entry's table; nullptr on failure
};

// Opens <program folder>/<libexec>/`file` and calls its `entry`; `what` names the module in the
// error ("the script engine"). Never closed: the libraries it binds keep static state until
// the process ends. Callers keep the answer (each module is opened once).
ProgramModule OpenProgramModule(const char* file, const char* entry, int version, unsigned long size,
                                const char* what);

// The folder the modules are looked for in, with a final "/".
std::string ProgramModuleFolder();

// Where a module whose absence only leaves values empty (tags, digests) says so, once: the
// command line prints it on standard error. Set before any module is opened; unset, nowhere.
void SetModuleProblemSink(std::function<void(const std::string&)> sink);
void ReportModuleProblem(const std::string& problem);

} // namespace norvanta
