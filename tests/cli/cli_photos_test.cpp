// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/run_cli.h"
#include "support/temp_dir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <string>

namespace norvanta {
namespace {

// Holiday photos from two cameras, named in neither date order nor one format: numbered per day
// taken, days in order.
TEST(CliPhotos, NumberedPerDayTakenInDateOrder) {
    test::TempDir dir;
    const std::string data = std::string(NORVANTA_TEST_DATA_DIR) + "/metadata/";
    const std::pair<const char*, const char*> photos[] = {
        {"dated.tif", "IMG_0001.tif"},        // 2024-07-03
        {"dated.png", "IMG_0002.png"},        // 2024-07-02 18:00:05
        {"camera.jpeg", "PXL_20240703.jpeg"}, // 2024-07-01 09:15:30
        {"camera.jpeg", "PXL_20240704.jpg"},  // the same moment, read by the picture tool if present
        {"dated.png", "Screenshot.png"},      // 2024-07-02 18:00:05
    };
    dir.MakeDir("holiday");
    for (const auto& [fixture, name] : photos)
        std::filesystem::copy_file(data + fixture, dir / (std::string("holiday/") + name));

    // Without the sort and the switch, the counter runs over the list in name order.
    const test::CliRun plain =
        test::RunCli({"preview", "--template", "<pdate>_<###>", dir / "holiday"}, dir.Path());
    ASSERT_EQ(plain.ExitCode, 0) << plain.Err;
    EXPECT_NE(plain.Out.find("\t2024-07-01_003.jpeg\n"), std::string::npos) << plain.Out;
    EXPECT_NE(plain.Out.find("\t2024-07-03_001.tif\n"), std::string::npos) << plain.Out;

    const test::CliRun run =
        test::RunCli({"rename", "--journal", dir / "journal", "--sort", "exif-date", "--counter-per-name",
                      "--template", "<pdate>_<###>", dir / "holiday"},
                     dir.Path());
    ASSERT_EQ(run.ExitCode, 0) << run.Err << run.Out;
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "holiday"))
        names.insert(entry.path().filename().string());
    // Equal dates keep the list's (name) order.
    EXPECT_EQ(names, (std::set<std::string>{"2024-07-01_001.jpeg", "2024-07-01_002.jpg", "2024-07-02_001.png",
                                            "2024-07-02_002.png", "2024-07-03_001.tif"}))
        << run.Out;
    EXPECT_TRUE(test::Exists(dir / "holiday/2024-07-02_001.png"));
    EXPECT_EQ(std::filesystem::file_size(dir / "holiday/2024-07-02_002.png"),
              std::filesystem::file_size(data + "dated.png"));
}

} // namespace
} // namespace norvanta
