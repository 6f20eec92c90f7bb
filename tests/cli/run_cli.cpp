// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/run_cli.h"

#include <cerrno>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace norvanta::test {
namespace {

// A read interrupted by a signal is retried; end of file or another error ends the loop with the
// text read so far.
std::string ReadAll(int fd) {
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0)
            text.append(buffer, static_cast<size_t>(n));
        else if (n == 0 || errno != EINTR)
            break;
    }
    return text;
}

} // namespace

CliRun RunCli(const std::vector<std::string>& args, const std::string& workingFolder,
              const std::vector<std::string>& environment) {
    return RunCliWithInput(args, workingFolder, {}, environment);
}

CliRun RunCliWithInput(const std::vector<std::string>& args, const std::string& workingFolder,
                       const std::string& input, const std::vector<std::string>& environment) {
    CliRun run;
    // A program that stops reading its input early must not take the test down with SIGPIPE; the
    // program itself gets the default action back below.
    static const bool pipeSignalIgnored = std::signal(SIGPIPE, SIG_IGN) != SIG_ERR;
    (void)pipeSignalIgnored;
    int in[2], out[2], err[2];
    if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, err[0]);
    posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
    std::vector<std::string> argv = {NORVANTA_CLI_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> pointers;
    for (std::string& a : argv)
        pointers.push_back(a.data());
    pointers.push_back(nullptr);
    std::vector<std::string> env = environment;
    // The texts follow the locale: the runs see a Chinese one unless the test gives its own
    // (the first entry of a name wins).
    for (const char* fixed : {"LC_ALL=", "LC_MESSAGES=", "LANG=zh_CN.UTF-8", "LANGUAGE="})
        env.emplace_back(fixed);
    for (char** e = environ; *e != nullptr; ++e)
        env.emplace_back(*e);
    std::vector<char*> envPointers;
    for (std::string& e : env)
        envPointers.push_back(e.data());
    envPointers.push_back(nullptr);
    pid_t pid = 0;
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    const int rc =
        posix_spawn(&pid, NORVANTA_CLI_PATH, &actions, &attributes, pointers.data(), envPointers.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    close(err[1]);
    // The input is written while the output is read, so neither side waits for the other.
    std::thread writer([fd = in[1], rc, &input] {
        size_t done = 0;
        while (rc == 0 && done < input.size()) {
            const ssize_t n = write(fd, input.data() + done, input.size() - done);
            if (n > 0)
                done += static_cast<size_t>(n);
            else if (n < 0 && errno != EINTR)
                break;
        }
        close(fd);
    });
    if (rc == 0) {
        // Standard error is small; read standard output first, then it.
        run.Out = ReadAll(out[0]);
        run.Err = ReadAll(err[0]);
    }
    writer.join();
    close(out[0]);
    close(err[0]);
    if (rc != 0) return run;
    int status = 0;
    waitpid(pid, &status, 0);
    run.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

} // namespace norvanta::test
