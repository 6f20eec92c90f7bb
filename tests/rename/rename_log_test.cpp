// SPDX-License-Identifier: GPL-3.0-or-later
#include "rename/rename_log.h"

#include "platform/program_location.h"
#include "rename/recording_host.h"
#include "rename/rename_fixture.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace norvanta {
namespace {

// 2026-01-05 09:03:07 UTC
constexpr std::time_t kFirst = 1767603787;
// 3661 seconds later moves hour, minute and second by one each, so 09:03:07 becomes 10:04:08 and a
// stamp that mixes up its fields shows.
constexpr std::time_t kSecond = kFirst + 3600 + 60 + 1;

// Local time is UTC while a test runs, so time stamps are known in advance.
class LogTest : public test::RenameFixture {
protected:
    void SetUp() override {
        // The value is copied into a string before setenv runs, because setenv may invalidate the
        // pointer getenv returned.
        if (const char* tz = std::getenv("TZ")) m_oldTz = tz;
        setenv("TZ", "UTC", 1);
        // The C library takes up the changed TZ here; without this call localtime_r may go on
        // using the old zone.
        tzset();
        // WriteErrorLog is given bare file names below, and the tests find those logs in the test
        // folder because the program path points there.
        SetProgramPathForTesting(Folder() + "/norvanta");
    }
    void TearDown() override {
        SetProgramPathForTesting({});
        // An empty optional means TZ was not set at all, which differs from being set to an empty
        // string, so it is removed again.
        if (m_oldTz)
            setenv("TZ", m_oldTz->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
        RenameFixture::TearDown();
    }
    std::optional<std::string> m_oldTz;
};

TEST_F(LogTest, EntriesAreAppendedByteForByte) {
    const std::string log = P("log.txt");
    // The three pairs differ in kind: a real rename, a pair with equal paths that still gets a
    // line, and one with an empty old path that gets none.
    std::vector<RenamedPair> first = {
        {"/d/a b=c.txt", "/d/x.txt"}, {"/d/same", "/d/same"}, {"", "/d/skipped"}};
    std::vector<RenamedPair> second = {{"/d/中文.txt", "/d/y.txt"}};
    ASSERT_TRUE(AppendRenameLog(first, log, kFirst));
    ASSERT_TRUE(AppendRenameLog(second, log, kSecond));
    const std::string rule(50, '-');
    // One record is the bracketed time, 50 dashes, the pair lines and an empty line. The second
    // call adds its record after the first and leaves the earlier bytes alone.
    EXPECT_EQ(test::ReadWholeFile(log), "[2026-01-05 09:03:07]\r\n" + rule +
                                            "\r\n"
                                            "/d/a b=c.txt   --->   /d/x.txt\r\n"
                                            "/d/same   --->   /d/same\r\n"
                                            "\r\n"
                                            "[2026-01-05 10:04:08]\r\n" +
                                            rule +
                                            "\r\n"
                                            "/d/中文.txt   --->   /d/y.txt\r\n"
                                            "\r\n");
}

TEST_F(LogTest, TheRunWritesItsRecordOnlyWhenRecordLogIsOn) {
    for (bool recordLog : {false, true}) {
        SCOPED_TRACE(recordLog);
        // Each pass starts in a new folder, so files from the first pass cannot affect what the
        // second one finds.
        NewFolder();
        MakeFiles({"a", "b", "c"});
        test::RecordingHost host;
        host.Settings.RecordLog = recordLog;
        // The host's clock supplies the record's time, which makes the whole file comparable byte
        // for byte.
        host.Now = kFirst;
        RenameRunResult run = Run({"a", "b", "c"}, {{"b", "b2"}});
        FinishRename(run, host, P("log.txt"));
        if (!recordLog) {
            EXPECT_FALSE(test::Exists(P("log.txt")));
            continue;
        }
        // Three rows, one renamed: three pair lines, two with equal paths.
        EXPECT_EQ(test::ReadWholeFile(P("log.txt")), "[2026-01-05 09:03:07]\r\n" + std::string(50, '-') +
                                                         "\r\n" + P("a") + "   --->   " + P("a") + "\r\n" +
                                                         P("b") + "   --->   " + P("b2") + "\r\n" + P("c") +
                                                         "   --->   " + P("c") + "\r\n\r\n");
    }
}

TEST_F(LogTest, AnUnwritableLogIsSkipped) {
    EXPECT_TRUE(LogFileWritable(P("fresh.txt")));
    // The check creates a missing file as a side effect, but it does not create missing parent
    // folders, as the next call shows.
    EXPECT_TRUE(test::Exists(P("fresh.txt")));
    EXPECT_FALSE(LogFileWritable(P("no/such/folder/log.txt")));

    int fd = open(P("fresh.txt").c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    // A flock lock belongs to the open file description, so a separate open of the same file
    // conflicts with it even inside this one process.
    ASSERT_EQ(flock(fd, LOCK_EX), 0); // another writer holds it
    EXPECT_FALSE(LogFileWritable(P("fresh.txt")));
    // Closing the only descriptor drops the lock, so the same check succeeds again.
    close(fd);
    EXPECT_TRUE(LogFileWritable(P("fresh.txt")));

    test::RecordingHost host;
    host.Settings.RecordLog = true;
    MakeFiles({"a"});
    RenameRunResult run = Run({"a"}, {{"a", "b"}});
    FinishRename(run, host, P("no/such/folder/log.txt"));
    // The rename was done by Run before the log was tried, and the failed log does not undo it:
    // the file is still listed as b.
    EXPECT_EQ(Listing().count("b"), 1u);
}

TEST_F(LogTest, ErrorLogKeepsOrReplacesItsLines) {
    const std::string bom = "\xEF\xBB\xBF";
    ASSERT_TRUE(WriteErrorLog("Target path error", "Norvanta.log", 2, kFirst));
    ASSERT_TRUE(WriteErrorLog("Second", "Norvanta.log", 2, kSecond));
    EXPECT_EQ(test::ReadWholeFile(P("Norvanta.log")),
              bom +
                  "2026-01-05 09:03:07---Error:Target path error\r\n2026-01-05 10:04:08---Error:Second\r\n");

    // The third argument decides what happens to older lines: 2 kept them above, while 1 leaves
    // just the byte order mark and the new line.
    ASSERT_TRUE(WriteErrorLog("Only", "Norvanta.log", 1, kSecond));
    EXPECT_EQ(test::ReadWholeFile(P("Norvanta.log")), bom + "2026-01-05 10:04:08---Error:Only\r\n");

    // Lines written elsewhere with other line ends come back with CR LF and one mark.
    WriteFile("Other.log", "one\ntwo\rthree\r\n");
    ASSERT_TRUE(WriteErrorLog("x", "Other.log", 2, kSecond));
    EXPECT_EQ(test::ReadWholeFile(P("Other.log")),
              bom + "one\r\ntwo\r\nthree\r\n2026-01-05 10:04:08---Error:x\r\n");

    // A log that cannot be read is not written over; the failure names it.
    ASSERT_TRUE(std::filesystem::create_directory(P("Folder.log")));
    // A folder in the log's place gives EISDIR even when the tests run as root, whom permission
    // bits would not stop.
    const Result<> refused = WriteErrorLog("x", "Folder.log", 2, kSecond);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().Code, EISDIR);
    EXPECT_EQ(refused.error().Message, P("Folder.log") + ": " + std::strerror(EISDIR));
}

// A log names the user's files: it is made readable by the user alone, whatever the umask; a log
// the user opened up keeps its mode.
TEST_F(LogTest, NewLogsAreReadableByTheUserAlone) {
    // Under this umask a file requested with 0666 would come out as 0644, so finding 0600 shows
    // that the log code asks for the narrower mode itself.
    const mode_t mask = umask(022);
    const auto modeOf = [](const std::string& path) {
        struct stat st {};
        // A failed stat gives 0, which matches none of the expected modes, so a missing log fails
        // the comparison.
        return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
    };
    ASSERT_TRUE(AppendRenameLog({{"/d/a", "/d/b"}}, P("log.txt"), kFirst));
    EXPECT_EQ(modeOf(P("log.txt")), 0600u);
    // The writability check can be what creates the log, so it has to apply the same mode as the
    // writers.
    ASSERT_TRUE(LogFileWritable(P("checked.txt")));
    EXPECT_EQ(modeOf(P("checked.txt")), 0600u);
    ASSERT_TRUE(WriteErrorLog("x", "Norvanta.log", 2, kFirst));
    EXPECT_EQ(modeOf(P("Norvanta.log")), 0600u);
    ASSERT_EQ(::chmod(P("log.txt").c_str(), 0644), 0);
    ASSERT_TRUE(AppendRenameLog({{"/d/b", "/d/c"}}, P("log.txt"), kSecond));
    EXPECT_EQ(modeOf(P("log.txt")), 0644u);
    // The umask belongs to the whole process, so it is put back for the tests that follow.
    umask(mask);
}

} // namespace
} // namespace norvanta
