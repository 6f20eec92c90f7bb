// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

namespace norvanta::test {

struct CliRun {
    int ExitCode = -1;
    std::string Out;
    std::string Err;
};

// Runs the built norvanta-cli with the arguments in the given working folder; `environment`
// entries ("NAME=VALUE") are added to this process's environment. The locale is zh_CN.UTF-8
// unless `environment` sets LANG, LC_MESSAGES, LC_ALL or LANGUAGE.
CliRun RunCli(const std::vector<std::string>& args, const std::string& workingFolder,
              const std::vector<std::string>& environment = {});
// The same with `input` as its standard input (otherwise it reads an empty one).
CliRun RunCliWithInput(const std::vector<std::string>& args, const std::string& workingFolder,
                       const std::string& input, const std::vector<std::string>& environment = {});

} // namespace norvanta::test
