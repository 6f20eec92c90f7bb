// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The external picture tool (jhead) run as a process for picture data, with a time limit and a
// cache; the fallback of the picture tags.

#include "metadata/media_metadata.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace norvanta {

// What the picture tool tells about one picture; a value it did not give is empty.
struct PictureInfo {
    std::string DayTaken;  // "2020-01-02"
    std::string TimeTaken; // "2020-01-02 12-34-56"
    std::string Width;
    std::string Height;
    // The "Date/Time" line's date, which a camera-clock shift applies to; nothing when the day
    // comes from the file date or could not be read.
    std::optional<CivilDateTime> Taken;
};

// Runs the picture tool on one file and parses its answer. Empty when the path is no regular file
// (a FIFO or device would block the tool), or the tool is missing, fails to start, runs longer
// than kPictureToolTime, ends with a non-zero status or prints nothing. Answers are remembered per
// file (path, size and modification time), so each picture is read once until it changes.
std::optional<PictureInfo> ReadPictureInfo(const std::string& path);
// What ReadPictureInfo would give without running the tool: `Read` is false when the file as it
// is now was never given to it.
struct KnownPicture {
    bool Read = false;
    std::optional<PictureInfo> Info;
};
KnownPicture KnownPictureInfo(const std::string& path);

// Parses the tool's output (lines of "File date", "Date/Time" and "Resolution").
PictureInfo ParsePictureToolOutput(const std::string& output);

inline constexpr std::chrono::milliseconds kPictureToolTime{10000};

// Runs `program` with exactly one argument, no shell, and returns its whole standard output and
// exit status; empty when it cannot be started. A run longer than `timeLimit` is killed (with
// anything it started) and reported as TimedOut.
struct ProcessResult {
    std::string Output;
    int ExitStatus = 0;
    bool TimedOut = false;
};
std::optional<ProcessResult> RunProcessCapture(const std::string& program, const std::string& argument,
                                               std::chrono::milliseconds timeLimit = kPictureToolTime);

// Where diagnostics such as "Error: Exit code 1" go; standard output unless replaced.
void SetDiagnosticSink(std::function<void(const std::string&)> sink);
void WriteDiagnostic(const std::string& line);

void ClearPictureInfoCache();

} // namespace norvanta
