// SPDX-License-Identifier: GPL-3.0-or-later
#include "rules/picture_tool.h"

#include "base/file_stamp_cache.h"
#include "platform/program_location.h"
#include "rules/regex.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Gets picture data by running an external program and parsing what it prints. ReadPictureInfo
// stats the path, tries the cache, and only then runs the tool through RunProcessCapture and hands
// its output to ParsePictureToolOutput. KnownPictureInfo makes the same checks but stops before
// the run. A timeout or non-zero exit is reported through WriteDiagnostic, whose sink is shared by
// all threads under a mutex.
extern char** environ;

namespace norvanta {

namespace {

std::mutex g_sinkMutex;
std::function<void(const std::string&)> g_sink;

// Holds optionals, so a remembered failure (an empty value) differs from a path that was never
// read.
FileStampCache<std::optional<PictureInfo>> g_cache(100000);

// Takes the day from the front and the time from the back, so the spaces between them do not
// matter: "2020:01:02   12:34:56" gives "2020-01-02" and "2020-01-02 12-34-56".
void DateFromMatch(const std::string& raw, std::string& day, std::string& full) {
    std::string text = raw;
    for (char& c : text)
        if (c == ':') c = '-';
    day = text.substr(0, 10);
    full = day + " " + (text.size() >= 8 ? text.substr(text.size() - 8) : text);
}

// Returns -1 for a non-digit or a range past the end, which fails every lower bound in
// ParseToolDate.
int Digits(const std::string& text, size_t at, size_t count) {
    int value = 0;
    for (size_t i = at; i < at + count; ++i) {
        if (i >= text.size() || text[i] < '0' || text[i] > '9') return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// "2020:01:02 12:34:56", the spaces between day and time any number.
std::optional<CivilDateTime> ParseToolDate(const std::string& raw) {
    // 10 characters of day, at least one space and 8 of time; the time is then counted from the
    // end.
    if (raw.size() < 19) return std::nullopt;
    const size_t time = raw.size() - 8;
    const CivilDateTime date{Digits(raw, 0, 4),    Digits(raw, 5, 2),        Digits(raw, 8, 2),
                             Digits(raw, time, 2), Digits(raw, time + 3, 2), Digits(raw, time + 6, 2)};
    if (date.Year < 1 || date.Month < 1 || date.Month > 12 || date.Day < 1 || date.Day > 31 ||
        date.Hour < 0 || date.Hour > 23 || date.Minute < 0 || date.Minute > 59 || date.Second < 0 ||
        date.Second > 59)
        return std::nullopt;
    return date;
}

} // namespace

void SetDiagnosticSink(std::function<void(const std::string&)> sink) {
    std::lock_guard lock(g_sinkMutex);
    g_sink = std::move(sink);
}

void WriteDiagnostic(const std::string& line) {
    // The lock is held while the sink runs, so calls to it never overlap, and the sink must not
    // call WriteDiagnostic or SetDiagnosticSink itself.
    std::lock_guard lock(g_sinkMutex);
    if (g_sink) {
        g_sink(line);
        return;
    }
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

std::optional<ProcessResult> RunProcessCapture(const std::string& program, const std::string& argument,
                                               std::chrono::milliseconds timeLimit) {
    int pipeFds[2];
    // Close-on-exec keeps the pipe out of other programs started meanwhile, which would hold the
    // write end open and delay end of file. The copy made on the child's standard output does not
    // carry the flag.
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // A group of its own, so that a run over its time limit is ended with everything it started.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    std::string programCopy = program;
    std::string argumentCopy = argument;
    char* argv[] = {programCopy.data(), argumentCopy.data(), nullptr};
    pid_t pid = 0;
    const int spawnError = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // The parent's own write end has to go before reading, or read would never see end of file and
    // every run would last until the deadline.
    close(pipeFds[1]);
    if (spawnError != 0) {
        close(pipeFds[0]);
        return std::nullopt;
    }
    ProcessResult result;
    const auto deadline = std::chrono::steady_clock::now() + timeLimit;
    char buffer[65536];
    for (;;) {
        // Recomputed each round against one fixed deadline, so a program that keeps printing
        // slowly cannot extend its time.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            result.TimedOut = true;
            break;
        }
        pollfd ready{pipeFds[0], POLLIN, 0};
        const int polled = poll(&ready, 1, static_cast<int>(left.count()));
        if (polled < 0 && errno == EINTR) continue;
        if (polled == 0) {
            result.TimedOut = true;
            break;
        }
        if (polled < 0) break;
        const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
        // Zero bytes means every write end is closed, so the output is complete; an interrupted
        // read goes round again.
        if (n > 0) {
            result.Output.append(buffer, static_cast<size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            break;
        }
    }
    close(pipeFds[0]);
    // The negative id addresses the whole group, whose id is the child's pid. This comes before
    // waitpid, which would otherwise wait for the overdue program to end by itself.
    if (result.TimedOut) kill(-pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Death by a signal becomes 128 plus its number, so SIGKILL (9) gives 137 and counts as a
    // failure.
    result.ExitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

PictureInfo ParsePictureToolOutput(const std::string& output) {
    static constexpr const char* kFileDate =
        R"(.*File date\s+\:\s+(\d{4}\:\d{2}:\d{2}\s+\d{2}:\d{2}:\d{2}).*)";
    static constexpr const char* kDateTaken =
        R"(.*Date/Time\s+\:\s+(\d{4}\:\d{2}:\d{2}\s+\d{2}:\d{2}:\d{2}).*)";
    static constexpr const char* kResolution = R"(.*Resolution\s+\:\s+((\d+)\s+x\s+(\d+)).*)";
    const pcre2_code* fileDatePattern = CompiledRegex(kFileDate, kRegexCaseless);
    const pcre2_code* dateTakenPattern = CompiledRegex(kDateTaken, kRegexCaseless);
    const pcre2_code* resolutionPattern = CompiledRegex(kResolution, kRegexCaseless);

    std::optional<std::string> fileDate, dateTaken, width, height;
    size_t begin = 0;
    while (begin <= output.size()) {
        size_t end = output.find('\n', begin);
        if (end == std::string::npos) end = output.size();
        std::string_view line(output.data() + begin, end - begin);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // The first matching line wins for each value; once it is set, later lines are not tested
        // for it.
        if (!fileDate)
            if (auto m = RegexFirstMatch(fileDatePattern, line)) fileDate = m->Group(line, 1);
        if (!dateTaken)
            if (auto m = RegexFirstMatch(dateTakenPattern, line)) dateTaken = m->Group(line, 1);
        if (!width)
            if (auto m = RegexFirstMatch(resolutionPattern, line)) {
                width = m->Group(line, 2);
                height = m->Group(line, 3);
            }
        begin = end + 1;
    }
    PictureInfo info;
    if (dateTaken) {
        DateFromMatch(*dateTaken, info.DayTaken, info.TimeTaken);
        // Out-of-range numbers such as month 13 leave Taken empty, while the two text fields stay
        // filled.
        info.Taken = ParseToolDate(*dateTaken);
    } else if (fileDate) {
        DateFromMatch(*fileDate, info.DayTaken, info.TimeTaken);
    }
    info.Width = width.value_or("");
    info.Height = height.value_or("");
    return info;
}

std::optional<PictureInfo> ReadPictureInfo(const std::string& path) {
    struct stat st {};
    const bool known = stat(path.c_str(), &st) == 0;
    if (known)
        if (auto kept = g_cache.Find(path, st)) return std::move(*kept);
    // Only a regular file goes to the tool: opening a FIFO or a device could block it for ever.
    if (!known || !S_ISREG(st.st_mode)) return std::nullopt;
    std::optional<PictureInfo> info;
    if (auto run = RunProcessCapture(PictureToolPath(), path)) {
        if (run->TimedOut) {
            WriteDiagnostic("Error: the picture tool took longer than " +
                            std::to_string(kPictureToolTime.count() / 1000) + " s on " + path);
        } else if (run->ExitStatus != 0) {
            WriteDiagnostic("Error: Exit code " + std::to_string(run->ExitStatus));
        } else if (!run->Output.empty()) {
            info = ParsePictureToolOutput(run->Output);
        }
    }
    // Failures are kept too, so a bad file does not start the tool again until it changes. The
    // stamp dates from before the run, so a file modified meanwhile does not match this entry.
    if (known) g_cache.Keep(path, st, info);
    return info;
}

KnownPicture KnownPictureInfo(const std::string& path) {
    struct stat st {};
    // A path that cannot be read counts as known: ReadPictureInfo would return nothing for it
    // without running the tool.
    if (stat(path.c_str(), &st) != 0) return {true, std::nullopt};
    if (auto kept = g_cache.Find(path, st)) return {true, std::move(*kept)};
    if (!S_ISREG(st.st_mode)) return {true, std::nullopt};
    return {};
}

void ClearPictureInfoCache() {
    g_cache.Clear();
}

} // namespace norvanta
