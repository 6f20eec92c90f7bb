// SPDX-License-Identifier: GPL-3.0-or-later
#include "filelist/file_list.h"
#include "metadata/media_metadata.h"

#include "support/temp_dir.h"
#include "support/video_files.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace norvanta {
namespace {

// Fills a file list model with pictures, sound, videos and plain text, then checks the metadata
// columns' cells and the row order after sorting. Fixtures are copied into a temporary folder,
// while videos are generated with a chosen date, size and length. Each file must be on disk before
// its path goes to the model. The checks read the cells back by row number, so they depend on the
// order of adding until a sort changes it.
std::string FixturePath(const std::string& name) {
    return std::string(NORVANTA_TEST_DATA_DIR) + "/metadata/" + name;
}

// GoogleTest makes a new object of this class for each test, so every test starts with its own
// folder and its own model.
class MetadataColumns : public ::testing::Test {
protected:
    // Puts a file into the folder under the given name, then into the model. An empty fixture name
    // stands for a plain text file without metadata.
    std::string Add(const std::string& fixture, const std::string& as) {
        const std::string path = m_dir / as;
        if (fixture.empty())
            m_dir.WriteFile(as, "no metadata");
        else
            std::filesystem::copy_file(FixturePath(fixture), path);
        m_model.AddFileToList(path);
        return path;
    }
    // Lists the names in the model's current row order, so a call after SortRows shows the result
    // of that sort.
    std::vector<std::string> FileNames() const {
        std::vector<std::string> names;
        for (size_t row = 0; row < m_model.RowCount(); ++row)
            names.push_back(m_model.CellText(row, ColumnKind::FileName));
        return names;
    }
    // Declared before the model and so destroyed after it: the folder outlives the model that
    // lists its files.
    test::TempDir m_dir;
    FileListModel m_model;
};

TEST_F(MetadataColumns, CellsShowTheFilesOwnValues) {
    Add("camera.jpeg", "a.jpg");
    Add("tagged.flac", "b.flac");
    Add("", "c.txt");
    // Each row holds a column and the texts expected for the picture, the sound file and the text
    // file. The FLAC lasts 125 seconds, hence "2:05".
    const std::tuple<ColumnKind, const char*, const char*, const char*> cases[] = {
        {ColumnKind::DateTaken, "2024-07-01 09:15:30", "", ""},
        {ColumnKind::Camera, "Canon EOS R5", "", ""},
        {ColumnKind::Artist, "", "Miles Example", ""},
        {ColumnKind::Album, "", "Kind of Test", ""},
        {ColumnKind::Track, "", "3", ""},
        {ColumnKind::Duration, "", "2:05", ""},
    };
    // Nothing has been sorted, so rows 0, 1 and 2 are still the files in the order they were
    // added.
    for (const auto& [kind, picture, audio, other] : cases) {
        EXPECT_EQ(m_model.CellText(0, kind), picture);
        EXPECT_EQ(m_model.CellText(1, kind), audio);
        EXPECT_EQ(m_model.CellText(2, kind), other);
    }
}

// By name the pictures would run 1, 2, 4, 7, 9, by date they run 9, 7, 2, 4, 1, so a sort by name
// cannot pass.
TEST_F(MetadataColumns, SortByDateTakenPutsThePicturesInTheOrderTheyWereTaken) {
    // Added in an order that is neither the date order nor the name order.
    Add("dated.webp", "PXL_4.webp");  // 2024-07-04
    Add("camera.jpeg", "PXL_9.jpeg"); // 2024-07-01
    Add("dated.avif", "PXL_1.avif");  // 2024-07-05
    Add("", "notes.txt");             // no date: first when ascending
    Add("dated.png", "PXL_7.png");    // 2024-07-02
    Add("dated.tif", "PXL_2.tif");    // 2024-07-03
    m_model.SortRows(ColumnKind::DateTaken, true);
    EXPECT_EQ(FileNames(), (std::vector<std::string>{"notes.txt", "PXL_9.jpeg", "PXL_7.png", "PXL_2.tif",
                                                     "PXL_4.webp", "PXL_1.avif"}));
    // A missing date counts as the smallest value, so the text file moves to the end when
    // descending.
    m_model.SortRows(ColumnKind::DateTaken, false);
    EXPECT_EQ(FileNames().front(), "PXL_1.avif");
    EXPECT_EQ(FileNames().back(), "notes.txt");
}

TEST_F(MetadataColumns, VideoColumnsShowAndSortByTheContainersValues) {
    // The containers' dates are shown in local time; with UTC set, the cells show the 09:15:30
    // that was written.
    const test::ScopedTimeZone zone("UTC");
    ClearMediaMetadataCache();
    // Makes a video and adds it; the name's ending picks Matroska or MP4. A negative daysLater
    // gives date 0, which stands for no date. Otherwise days are added in seconds: 2 gives 172,800
    // more, which is 2024-07-03 09:15:30.
    const auto video = [this](const std::string& name, int64_t daysLater, int width, int height, int64_t ms) {
        const test::VideoFacts facts{daysLater < 0 ? 0 : test::k20240701091530 + daysLater * 86400, width,
                                     height, ms};
        m_model.AddFileToList(m_dir.WriteFile(name, name.ends_with(".mkv")
                                                        ? test::MatroskaFile(facts, "matroska")
                                                        : test::Mp4File(facts, "isom")));
    };
    video("VID_3.mp4", 2, 3840, 2160, 600000); // 2024-07-03, ten minutes
    video("VID_1.mkv", 0, 640, 480, 59000);    // 2024-07-01
    video("VID_2.mp4", 1, 1920, 1080, 187000); // 2024-07-02
    video("VID_0.mp4", -1, 1280, 720, 5000);   // no date: first when ascending
    Add("", "notes.txt");
    // Expected cells from top to bottom in ascending order. The undated video and the text file
    // both give an empty date, so two blanks lead that column. Lengths must sort as numbers:
    // 187,000 ms is "3:07" and comes before "10:00", which as text would come first.
    const std::tuple<ColumnKind, std::vector<std::string>> cases[] = {
        {ColumnKind::VideoDate,
         {"", "", "2024-07-01 09:15:30", "2024-07-02 09:15:30", "2024-07-03 09:15:30"}},
        // 640 before 1280 before 3840, whatever the digits' count
        {ColumnKind::Resolution, {"", "640x480", "1280x720", "1920x1080", "3840x2160"}},
        {ColumnKind::Duration, {"", "0:05", "0:59", "3:07", "10:00"}},
    };
    // Each pass sorts the rows as the pass before left them. Comparing cells instead of names
    // keeps the result independent of how rows with equal values are ordered.
    for (const auto& [kind, expected] : cases) {
        m_model.SortRows(kind, true);
        std::vector<std::string> cells;
        for (size_t row = 0; row < m_model.RowCount(); ++row)
            cells.push_back(m_model.CellText(row, kind));
        EXPECT_EQ(cells, expected);
    }
    m_model.SortRows(ColumnKind::VideoDate, false);
    EXPECT_EQ(FileNames().front(), "VID_3.mp4");
    // Row 0 is VID_3.mp4 after the sort above; it has a recording date, but that must not show up
    // as a date taken.
    EXPECT_EQ(m_model.CellText(0, ColumnKind::DateTaken), ""); // a video is not a picture
    // Cached records hold dates already turned into local time, so those made under this test's
    // zone are dropped.
    ClearMediaMetadataCache();
}

} // namespace
} // namespace norvanta
