// SPDX-License-Identifier: GPL-3.0-or-later
#include "filetime/file_times.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace norvanta {

namespace {

// Days from 1970-01-01 to the civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, which puts the leap day at the very end; January and February
    // therefore belong to the year before.
    y -= m <= 2;
    // Integer division truncates toward zero, so negative years are shifted first to round down:
    // year -1 gives -400 / 400 = -1, and its year within the era is then 399, not negative.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Months run from March = 0, and (153 * month + 2) / 5 is the number of days before that
    // month: 0 for March, 155 / 5 = 31 for April, 308 / 5 = 61 for May. Adding -3 to an unsigned
    // month wraps round to the right value.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era of 400 years always has 146097 days, and 719468 is the day number of 1970-01-01
    // counted from 0000-03-01, so that 1970-01-01 itself gives 0.
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// The inverse of DaysFromCivil, with the same March-based years and 400-year eras; a change to one
// needs the matching change in the other.
void CivilFromDays(int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes the leap days out before dividing by 365. The last term matters only on the final day
    // of an era: for 146096 the sum is 146096 - 100 + 4 - 1 = 145999, which gives year 399, where
    // 146000 would give 400 and run out of the era.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t yy = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February go back to the calendar year that follows their March-based one.
    y = static_cast<int>(yy + (m <= 2));
}

constexpr int64_t kDaysFrom1899To1970 = 25569;
constexpr double kMsPerDay = 86400000.0;

} // namespace

// The parts are taken as given, with no range check. Noon on 1899-12-31 gives 1.5, and noon on
// 1899-12-29 gives -1 - 0.5 = -1.5.
DateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int millisecond) {
    const int64_t days =
        DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) + kDaysFrom1899To1970;
    const double fraction = ((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + millisecond;
    // Before 1899-12-30 the whole part counts backwards while the fraction still adds time of day.
    if (days < 0) return static_cast<double>(days) - fraction / kMsPerDay;
    return static_cast<double>(days) + fraction / kMsPerDay;
}

DateTimeFields DecodeDateTime(DateTime value) {
    // Truncating toward zero, not down, mirrors EncodeDateTime: -1.5 splits into day -1 and
    // fraction 0.5, which is noon on 1899-12-29.
    double whole = std::trunc(value);
    double fraction = std::fabs(value - whole);
    // Rounded half away from zero as llround does (the value is never negative), but without
    // libm, which norvanta-cli would bind at every start for this alone.
    const double scaled = fraction * kMsPerDay;
    double rounded = std::trunc(scaled);
    if (scaled - rounded >= 0.5) rounded += 1;
    int64_t ms = static_cast<int64_t>(rounded);
    // Rounding can fill up the whole day: 1.9999999999 comes to 86400000 ms, which must become 0
    // ms of day 2, or the hour would read 24.
    if (ms >= 86400000) {
        ms -= 86400000;
        whole += value < 0 ? -1 : 1;
    }
    DateTimeFields f{};
    CivilFromDays(static_cast<int64_t>(whole) - kDaysFrom1899To1970, f.Year, f.Month, f.Day);
    f.Hour = static_cast<int>(ms / 3600000);
    f.Minute = static_cast<int>(ms / 60000 % 60);
    f.Second = static_cast<int>(ms / 1000 % 60);
    f.Millisecond = static_cast<int>(ms % 1000);
    return f;
}

DateTime DateTimeFromUnix(std::time_t seconds, long nanoseconds) {
    struct tm local {};
    // A time whose local year doesn't fit makes localtime_r return null; the result is then 0, the
    // same value as 1899-12-30 at midnight.
    if (!localtime_r(&seconds, &local)) return 0;
    // struct tm counts years from 1900 and months from 0. Anything below a millisecond is cut off,
    // so 1999999 ns becomes 1 ms.
    return EncodeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                          local.tm_sec, static_cast<int>(nanoseconds / 1000000));
}

UnixTime UnixFromDateTime(DateTime value) {
    const DateTimeFields f = DecodeDateTime(value);
    struct tm local {};
    local.tm_year = f.Year - 1900;
    local.tm_mon = f.Month - 1;
    local.tm_mday = f.Day;
    local.tm_hour = f.Hour;
    local.tm_min = f.Minute;
    local.tm_sec = f.Second;
    // Tells mktime to work out itself whether summer time applies on that date; a fixed 0 or 1
    // could move the result by an hour.
    local.tm_isdst = -1;
    return {mktime(&local), f.Millisecond * 1000000L};
}

std::optional<FileTimes> ReadFileTimes(const std::string& path) {
    struct statx sx {};
    // Failure here doesn't yet mean a missing path, since a kernel or sandbox may refuse statx
    // itself. Plain stat is then tried, and only its failure gives an empty result. Both calls
    // follow symbolic links.
    if (statx(AT_FDCWD, path.c_str(), AT_STATX_SYNC_AS_STAT, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) {
        struct stat st {};
        if (stat(path.c_str(), &st) != 0) return std::nullopt;
        FileTimes t;
        t.Accessed = DateTimeFromUnix(st.st_atim.tv_sec, st.st_atim.tv_nsec);
        t.Modified = DateTimeFromUnix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
        t.Created = t.Modified;
        return t;
    }
    FileTimes t;
    t.Accessed = DateTimeFromUnix(sx.stx_atime.tv_sec, sx.stx_atime.tv_nsec);
    t.Modified = DateTimeFromUnix(sx.stx_mtime.tv_sec, sx.stx_mtime.tv_nsec);
    // Not every file system keeps a birth time; the modification time is the closest stand-in.
    t.Created = (sx.stx_mask & STATX_BTIME) ? DateTimeFromUnix(sx.stx_btime.tv_sec, sx.stx_btime.tv_nsec)
                                            : t.Modified;
    return t;
}

Result<> WriteFileTimes(const std::string& path, const FileTimes& times) {
    struct stat st {};
    // Only a missing path gets this message; any other stat failure goes on to open, which reports
    // its own reason.
    if (stat(path.c_str(), &st) != 0 && errno == ENOENT) return Fail(ENOENT, "文件不存在: " + path);
    // Read-only and non-blocking so that folders and FIFOs open too; futimens needs no write access.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return Fail(errno, std::string("无法打开文件: ") + std::strerror(errno));
    // Linux has no call that sets a birth time, so the created value is left as it is.
    const UnixTime accessed = UnixFromDateTime(times.Accessed);
    const UnixTime modified = UnixFromDateTime(times.Modified);
    // futimens takes the access time first and the modification time second. Both come from day
    // counts decoded to whole milliseconds, so finer digits of a time that was read are not
    // restored.
    const struct timespec spec[2] = {{accessed.Seconds, accessed.Nanoseconds},
                                     {modified.Seconds, modified.Nanoseconds}};
    Result<> result;
    // The error is put into the result before close runs, because close may change errno.
    if (futimens(fd, spec) != 0)
        result = Fail(errno, std::string("设置文件时间失败: ") + std::strerror(errno));
    close(fd);
    return result;
}

std::string FormatDateTime(const std::string& pattern, DateTime value) {
    const DateTimeFields f = DecodeDateTime(value);
    std::string out;
    char buffer[16];
    auto put = [&](int number, int width) {
        std::snprintf(buffer, sizeof buffer, "%0*d", width, number);
        out += buffer;
    };
    size_t i = 0;
    while (i < pattern.size()) {
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(pattern[i])));
        // Counts how often the letter repeats, ignoring case, so "Mm" is a run of 2. Each case
        // below cuts run down to what it consumed.
        size_t run = 1;
        while (i + run < pattern.size() &&
               std::tolower(static_cast<unsigned char>(pattern[i + run])) == static_cast<unsigned char>(c))
            ++run;
        switch (c) {
        case 'y':
            // Four letters are the most one year takes, and three are read as two and then one:
            // for 2023, "yyy" gives "2323". A single y also prints two digits.
            if (run >= 4) {
                put(f.Year, 4);
                run = 4;
            } else {
                put(f.Year % 100, 2);
                run = run >= 2 ? 2 : 1;
            }
            break;
        case 'm':
        case 'd':
        case 'h':
        case 'n':
        case 's': {
            const int number = c == 'm'   ? f.Month
                               : c == 'd' ? f.Day
                               : c == 'h' ? f.Hour
                               : c == 'n' ? f.Minute
                                          : f.Second;
            // At most two letters are taken at a time, and their count is the minimum width: March
            // is "3" for "m", "03" for "mm" and "033" for "mmm". Minutes are n, since m is always
            // the month.
            run = run >= 2 ? 2 : 1;
            put(number, static_cast<int>(run));
            break;
        }
        default:
            // Copies the pattern's own byte, not the lower-cased c, so capitals stay and UTF-8
            // text passes through byte by byte.
            out += pattern[i];
            run = 1;
            break;
        }
        i += run;
    }
    return out;
}

DateTime Now() {
    struct timespec ts {};
    clock_gettime(CLOCK_REALTIME, &ts);
    return DateTimeFromUnix(ts.tv_sec, ts.tv_nsec);
}

} // namespace norvanta
