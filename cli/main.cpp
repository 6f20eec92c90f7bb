// SPDX-License-Identifier: GPL-3.0-or-later
// norvanta-cli: the rename engine for scripts and large batches, without a window.
#include "base/program_module.h"
#include "cli/command_line.h"
#include "rules/picture_tool.h"

#include <exception>
#include <iostream>
#include <malloc.h>
#include <memory>
#include <vector>

int main(int argc, char** argv) {
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
    mallopt(M_TOP_PAD, 16 << 20);
    norvanta::SetDiagnosticSink([](const std::string& line) { std::cerr << line << '\n'; });
    norvanta::SetModuleProblemSink(
        [](const std::string& line) { std::cerr << "norvanta-cli: warning: " << line << '\n'; });
    try {
        norvanta::CliState state;
        // Never freed: what the command leaves here goes with the process.
        static auto* const leftAtExit = new std::vector<std::shared_ptr<void>>;
        state.LeftAtExit = leftAtExit;
        const norvanta::CliCommand* command = norvanta::ParseCommandLine(argc, argv, state);
        return command == nullptr ? state.ExitStatus : command->Run(state);
    } catch (const norvanta::UsageError& error) {
        std::cerr << "norvanta-cli: " << error.Message << '\n';
        return 2;
    } catch (const std::exception& error) {
        std::cerr << "norvanta-cli: " << error.what() << '\n';
        return 2;
    }
}
