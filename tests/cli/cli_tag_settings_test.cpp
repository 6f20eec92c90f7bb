// SPDX-License-Identifier: GPL-3.0-or-later
// What --missing, --date-shift and --date-utc do to the names of pictures dated here with
// exiftool and of hand-written videos.
#include "cli/run_cli.h"
#include "support/run_tool.h"
#include "support/temp_dir.h"
#include "support/video_files.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace norvanta {
namespace {

// GoogleTest builds a new fixture for each test, so every test gets its own directory and files,
// and may rename or alter them without affecting another.
class CliTagSettings : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string bare = std::string(NORVANTA_TEST_DATA_DIR) + "/metadata/bare.jpeg";
        m_east = m_dir / "east.jpeg";
        std::filesystem::copy_file(bare, m_east);
        // The tags are written into the copy, so the shared bare.jpeg stays untouched. A failed
        // assertion here is fatal, and the test body is then skipped rather than run on a picture
        // without a date.
        ASSERT_EQ(
            test::RunTool({"exiftool", "-q", "-overwrite_original", "-DateTimeOriginal=2024:12:31 23:30:00",
                           "-OffsetTimeOriginal=+02:00", "-Model=PhoneCam", m_east}),
            0);
        m_bare = m_dir / "bare.jpeg";
        std::filesystem::copy_file(bare, m_bare);
        // Both clips stand for the same clock reading, 09:15:30, but the AVI gets it as text with
        // no zone. That is why --date-utc moves the MP4's expected name and leaves the AVI's
        // alone.
        const test::VideoFacts clip{test::k20240701091530, 1920, 1080, 4000};
        m_mp4 = m_dir.WriteFile("clip.mp4", test::Mp4File(clip, "isom"));
        m_avi = m_dir.WriteFile("clip.avi", test::AviFile(clip, "MON JUL 01 09:15:30 2024"));
    }
    // The new name `preview` gives the one file, eight hours east of UTC.
    test::CliRun Preview(std::vector<std::string> args, const std::string& path) {
        // The subcommand has to come first and the path last, around the options of the case; args
        // is taken by value so the caller's list stays as it was.
        args.insert(args.begin(), "preview");
        args.push_back(path);
        // POSIX TZ offsets count westward, so UTC-8 means local time is UTC plus eight hours: the
        // MP4's 09:15 shows as 17:15.
        return test::RunCli(args, m_dir.Path(), {"TZ=UTC-8", "LANG=en_US.UTF-8"});
    }
    test::TempDir m_dir;
    std::string m_east, m_bare, m_mp4, m_avi;
};

TEST_F(CliTagSettings, MissingTextShiftAndUtcReachTheNames) {
    struct Case {
        std::vector<std::string> Args;
        // Points at a fixture member, since SetUp fills in the paths at run time.
        const std::string* Path;
        const char* Expected;
    };
    // Shift and UTC conversion add up: 23:30 at +02:00 less 0:30 is 23:00, which is 21:00 in UTC.
    // Two fields in a shift are hours and minutes, three add seconds, four put days in front.
    // Several cases cross midnight so that a wrong date shows too.
    const Case cases[] = {
        {{"--template", "<ptime>"}, &m_east, "2024-12-31 23-30-00.jpeg"},
        {{"--template", "<ptime>", "--date-shift", "+1:00"}, &m_east, "2025-01-01 00-30-00.jpeg"},
        {{"--template", "<ptime>", "--date-utc"}, &m_east, "2024-12-31 21-30-00.jpeg"},
        {{"--template", "<pdate:%H%M>", "--date-shift", "-0:30", "--date-utc"}, &m_east, "2100.jpeg"},
        {{"--template", "<pdate>", "--date-shift", "2:00:00:00"}, &m_east, "2025-01-02.jpeg"},
        {{"--template", "<vdate:%F %H%M>"}, &m_mp4, "2024-07-01 1715.mp4"},
        {{"--template", "<vdate:%F %H%M>", "--date-utc"}, &m_mp4, "2024-07-01 0915.mp4"},
        {{"--template", "<vdate> <resolution>", "--date-shift", "-10:00", "--date-utc"},
         &m_mp4,
         "2024-06-30 1920x1080.mp4"},
        {{"--template", "<vdate:%H%M>", "--date-shift", "+0:05:30"}, &m_avi, "0921.avi"},
        {{"--template", "<vdate:%H%M>", "--date-utc"}, &m_avi, "0915.avi"}, // recorded in local time
        {{"--template", "<camera>_<vdate>", "--missing", "none"}, &m_east, "PhoneCam_none.jpeg"},
        {{"--template", "<camera>_<vdate>", "--missing", "无"}, &m_mp4, "无_2024-07-01.mp4"},
        {{"--template", "[<camera>][<album>]"}, &m_bare, "[][].jpeg"},
        {{"--template", "[<camera>][<album>]", "--missing", "-"}, &m_bare, "[-][-].jpeg"},
        // A video is no picture: it has no date taken
        {{"--template", "<pdate>", "--missing", "undated"}, &m_mp4, "undated.mp4"},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& arg : c.Args)
            shown += " " + arg;
        const test::CliRun run = Preview(c.Args, *c.Path);
        // Stops at the first failed run, whereas a wrong name below is reported and the remaining
        // cases still run.
        ASSERT_EQ(run.ExitCode, 0) << shown << "\n" << run.Err;
        EXPECT_EQ(run.Out, *c.Path + "\t" + c.Expected + "\n") << shown;
    }
}

// A shift that can't be read stops the command before any file is looked at, naming the text.
TEST_F(CliTagSettings, AShiftThatCannotBeReadIsRefused) {
    // Minutes above 59, no number at all, and one field more than days to seconds.
    const std::pair<const char*, const char*> cases[] = {
        {"+1:75", "en_US.UTF-8"},
        {"soon", "en_US.UTF-8"},
        {"1:2:3:4:5", "zh_CN.UTF-8"},
    };
    for (const auto& [shift, language] : cases) {
        const test::CliRun run =
            test::RunCli({"preview", "--template", "<pdate>", "--date-shift", shift, m_east}, m_dir.Path(),
                         {std::string("LANG=") + language});
        EXPECT_EQ(run.ExitCode, 2) << shift;
        EXPECT_EQ(run.Out, "") << shift;
        // The message follows LANG, so the expected text is picked by the language prefix.
        const std::string message = std::string(language).starts_with("zh")
                                        ? "拍摄时间调整“" + std::string(shift) + "”无效"
                                        : "The date shift \"" + std::string(shift) + "\" is not valid";
        EXPECT_NE(run.Err.find(message), std::string::npos) << run.Err;
    }
}

} // namespace
} // namespace norvanta
