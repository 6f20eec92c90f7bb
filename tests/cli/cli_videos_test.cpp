// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/run_cli.h"
#include "support/temp_dir.h"
#include "support/video_files.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <string>

namespace norvanta {
namespace {

// Phone clips, named neither in the order they were filmed nor one way: renamed after their
// recording date and frame size, numbered in the order filmed.
TEST(CliVideos, RenamedByRecordingDateInTheOrderFilmed) {
    test::TempDir dir;
    dir.MakeDir("clips");
    constexpr int64_t kDay = 86400;
    // Each clip gives its time in seconds, width, height and length in milliseconds. By name the
    // order is a, b, c, by date it is c, b, a, so the numbers show which one was used.
    const std::pair<const char*, std::string> clips[] = {
        {"b.mp4", test::Mp4File({test::k20240701091530 + kDay, 1920, 1080, 187000}, "isom")},
        {"c.mov", test::Mp4File({test::k20240701091530, 1080, 1920, 4400}, "qt  ")},
        {"a.webm", test::MatroskaFile({test::k20240701091530 + 2 * kDay, 640, 360, 61000}, "webm")},
    };
    for (const auto& [name, content] : clips)
        dir.WriteFile(std::string("clips/") + name, content);

    // The time zone is fixed because the tag prints a local date: 09:15 UTC is still the day
    // before in a zone ten hours behind.
    const test::CliRun run =
        test::RunCli({"rename", "--journal", dir / "journal", "--sort", "video-date", "--template",
                      "<###> <vdate> <resolution> <duration>", dir / "clips"},
                     dir.Path(), {"TZ=UTC"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err << run.Out;
    // A set makes the check independent of the order in which the folder is listed. Comparing it
    // whole also proves that no old name is left.
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "clips"))
        names.insert(entry.path().filename().string());
    // Lengths are minutes and seconds with the fraction dropped: 187000 ms is 3-07, and 4400 ms is
    // 0-04.
    EXPECT_EQ(names,
              (std::set<std::string>{"001 2024-07-01 1080x1920 0-04.mov", "002 2024-07-02 1920x1080 3-07.mp4",
                                     "003 2024-07-03 640x360 1-01.webm"}))
        << run.Out;
}

TEST(CliVideos, TagListDescribesTheVideoTags) {
    test::TempDir dir;
    const test::CliRun run = test::RunCli({"--list-tags"}, dir.Path(), {"LANG=zh_CN.UTF-8"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    // The tags are the same in any language; their descriptions follow the locale given above.
    for (const char* line : {"<vdate>", "视频录制日期", "<resolution>", "视频分辨率", "<vdate:%Y%m%d_%H%M>"})
        EXPECT_NE(run.Out.find(line), std::string::npos) << line << "\n" << run.Out;
}

TEST(CliVideos, UnknownSortKeyIsRefused) {
    test::TempDir dir;
    // One letter short of a valid key, so a mere beginning of a key must not be accepted.
    const test::CliRun run = test::RunCli({"preview", "--sort", "video-dat", dir.Path()}, dir.Path());
    EXPECT_NE(run.ExitCode, 0);
}

} // namespace
} // namespace norvanta
