// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// File times as the program shows and sets them (local date-times), read and written with the
// system's calls; used by rules/, filelist/ and the file-time dialog.

#include "base/result.h"

#include <ctime>
#include <optional>
#include <string>

namespace norvanta {

// Date-time values as days since 1899-12-30 with the time of day as the fraction, in local time.
using DateTime = double;

struct FileTimes {
    DateTime Created = 0;
    DateTime Accessed = 0;
    DateTime Modified = 0;
};

// The three times of a file or folder (a symbolic link is followed). "Created" is the birth time
// where the file system keeps one, else the modification time. Empty when the path can't be read.
std::optional<FileTimes> ReadFileTimes(const std::string& path);

// Sets access and modification times. A failure's message is one of the three fixed ones
// ("文件不存在: ", "无法打开文件: ", "设置文件时间失败: ") followed by the path or the reason.
Result<> WriteFileTimes(const std::string& path, const FileTimes& times);

// Conversions between the day-count value and time points, in local time using the offset in
// force on that date (the same rule both ways).
DateTime DateTimeFromUnix(std::time_t seconds, long nanoseconds = 0);
// Returns seconds and nanoseconds since the epoch.
struct UnixTime {
    std::time_t Seconds;
    long Nanoseconds;
};
UnixTime UnixFromDateTime(DateTime value);
DateTime EncodeDateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                        int millisecond = 0);

struct DateTimeFields {
    int Year, Month, Day, Hour, Minute, Second, Millisecond;
};
DateTimeFields DecodeDateTime(DateTime value);

// Formats with the letters of the date patterns, without regard to case: yyyy, yy, mm, m, dd,
// d, hh, h, nn, n, ss, s; every other character is copied.
std::string FormatDateTime(const std::string& pattern, DateTime value);
// The local time now.
DateTime Now();

} // namespace norvanta
