// SPDX-License-Identifier: GPL-3.0-or-later
#include "filetime/file_times.h"

#include "support/temp_dir.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace norvanta {
namespace {

// Runs a test body in a fixed time zone, restoring the previous one afterwards.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone) {
        // Copied into a string at once, because the setenv below may invalidate the pointer from
        // getenv.
        if (const char* old = std::getenv("TZ")) m_old = old;
        setenv("TZ", zone, 1);
        // Makes the C library read TZ again. The destructor does the same after putting the old
        // value back.
        tzset();
    }
    ~ScopedTimeZone() {
        if (m_old)
            setenv("TZ", m_old->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    // Empty when TZ was not set at all. The destructor then removes the variable, which is not the
    // same as setting it to an empty text.
    std::optional<std::string> m_old;
};

TEST(FileTimes, DayCountEncodingRoundTrips) {
    EXPECT_DOUBLE_EQ(EncodeDateTime(1899, 12, 30), 0.0);
    // 1900-01-01 is two days after day zero, 1899-12-30, and noon adds half a day.
    EXPECT_DOUBLE_EQ(EncodeDateTime(1900, 1, 1, 12), 2.5);
    const DateTimeFields f = DecodeDateTime(EncodeDateTime(2024, 2, 29, 23, 59, 58, 999));
    EXPECT_EQ(f.Year, 2024);
    EXPECT_EQ(f.Month, 2);
    EXPECT_EQ(f.Day, 29);
    EXPECT_EQ(f.Hour, 23);
    EXPECT_EQ(f.Minute, 59);
    EXPECT_EQ(f.Second, 58);
    EXPECT_EQ(f.Millisecond, 999);
}

// Milliseconds are rounded half away from zero, as llround rounds them, on both sides of 1899-12-30
// and at the halves (x.5 ms) and just below them.
TEST(FileTimes, MillisecondsRoundAsLlroundDoes) {
    constexpr double kMsPerDay = 86400000.0;
    for (const double day : {45000.0, -2.0, 0.0}) {
        for (const double ms :
             {0.0, 0.49999999999999994, 0.5, 1.5, 2.5, 999.5, 12345.4999, 86399999.4, 86399999.5}) {
            // Before day zero the fraction still counts forward as time of day, so it is
            // subtracted: noon on day -2 is -2.5, not -1.5.
            const double value = day < 0 ? day - ms / kMsPerDay : day + ms / kMsPerDay;
            const double fraction = std::fabs(value - std::trunc(value));
            // Worked out from the stored value, not from ms, since adding a large day count loses
            // some of the digits. The remainder turns 86399999.5 ms, which rounds up to a full
            // day, into 0.
            const int64_t expected = std::llround(fraction * kMsPerDay) % 86400000;
            const DateTimeFields f = DecodeDateTime(value);
            const int64_t got = ((f.Hour * 60 + f.Minute) * 60 + f.Second) * 1000 + f.Millisecond;
            EXPECT_EQ(got, expected) << day << " + " << ms << " ms";
        }
    }
}

TEST(FileTimes, FormatLettersIgnoreCase) {
    const DateTime value = EncodeDateTime(2026, 1, 5, 7, 8, 9);
    // "mm" is the month and "nn" the minutes. A single letter gives no leading zero, and
    // characters that are not format letters are copied.
    const std::pair<const char*, const char*> cases[] = {
        {"YYYY-MM-DD", "2026-01-05"},
        {"yyyy-mm-dd hh:nn:ss", "2026-01-05 07:08:09"},
        {"HHnnss", "070809"},
        {"yy/m/d", "26/1/5"},
        {"[x]", "[x]"},
    };
    for (auto [pattern, expected] : cases)
        EXPECT_EQ(FormatDateTime(pattern, value), expected) << pattern;
}

TEST(FileTimes, WrittenLocalTimeIsStoredAsUtcAndReadBack) {
    // In a POSIX zone text the sign is turned around: CST-8 is eight hours ahead of UTC, so 08:00
    // local is stored as 00:00 UTC.
    ScopedTimeZone zone("CST-8");
    test::TempDir dir;
    const std::string file = dir.WriteFile("f.txt", "x");
    FileTimes times;
    times.Created = times.Accessed = times.Modified = EncodeDateTime(2024, 1, 1, 8, 0, 0);
    ASSERT_TRUE(WriteFileTimes(file, times).has_value());

    struct stat st {};
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mtime, 1704067200); // 2024-01-01 00:00:00 UTC
    auto read = ReadFileTimes(file);
    ASSERT_TRUE(read);
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", read->Modified), "2024-01-01 08:00:00");
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", read->Accessed), "2024-01-01 08:00:00");
}

TEST(FileTimes, FoldersAreReadAndSetLikeFiles) {
    test::TempDir dir;
    const std::string folder = dir.MakeDir("sub");
    FileTimes times;
    // Created keeps its default here, and the write must still succeed.
    times.Accessed = times.Modified = EncodeDateTime(2001, 2, 3, 4, 5, 6);
    ASSERT_TRUE(WriteFileTimes(folder, times).has_value());
    auto read = ReadFileTimes(folder);
    ASSERT_TRUE(read);
    EXPECT_EQ(FormatDateTime("yyyymmddhhnnss", read->Modified), "20010203040506");
}

TEST(FileTimes, FailuresGiveTheFixedMessages) {
    test::TempDir dir;
    EXPECT_FALSE(ReadFileTimes(dir / "missing"));
    // A missing path gets its own message with the path in it, while other failures to open carry
    // the system's error text.
    const Result<> missing = WriteFileTimes(dir / "missing", {});
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().Message, "文件不存在: " + (dir / "missing"));
    EXPECT_EQ(missing.error().Code, ENOENT);
    // A path under a file is not "missing" but can't be opened.
    const std::string file = dir.WriteFile("f");
    // f is a plain file, so a path below it fails with ENOTDIR instead of ENOENT.
    const Result<> unopened = WriteFileTimes(file + "/x", {});
    ASSERT_FALSE(unopened);
    EXPECT_EQ(unopened.error().Message, std::string("无法打开文件: ") + std::strerror(ENOTDIR));
    EXPECT_EQ(unopened.error().Code, ENOTDIR);
}

} // namespace
} // namespace norvanta
