// SPDX-License-Identifier: GPL-3.0-or-later
// The in-process reader and the picture tool give a .jpg the same picture tags.
#include "filetime/file_times.h"
#include "platform/program_location.h"
#include "rules/picture_tool.h"
#include "rules/rename_options.h"
#include "rules/replace_meta.h"
#include "support/temp_dir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace norvanta {
namespace {

struct ReaderCase {
    const char* File;
    const char* Expected; // "<w>x<h>|<pdate>|<ptime>", the file modified 2019-12-31 23:58:59
};

class PictureReaders : public ::testing::TestWithParam<ReaderCase> {
protected:
    void SetUp() override {
        if (!PictureToolPresent()) GTEST_SKIP() << "picture tool missing at " << PictureToolPath();
        ClearPictureInfoCache();
        ClearMediaMetadataCache();
    }
    std::string Fixture(const std::string& name) {
        const std::string target = m_dir / name;
        std::filesystem::copy_file(std::string(NORVANTA_TEST_DATA_DIR) + "/pictures/readers/" + name, target);
        FileTimes times;
        times.Accessed = times.Modified = EncodeDateTime(2019, 12, 31, 23, 58, 59);
        EXPECT_TRUE(WriteFileTimes(target, times).has_value());
        return target;
    }
    test::TempDir m_dir;
    RenameOptions m_options;
};

TEST_P(PictureReaders, SameTagsFromBothReaders) {
    const std::string jpg = Fixture(GetParam().File);

    // The picture tool alone, as before.
    const std::optional<PictureInfo> tool = ReadPictureInfo(jpg);
    ASSERT_TRUE(tool.has_value());
    const std::string fromTool =
        tool->Width + "x" + tool->Height + "|" + tool->DayTaken + "|" + tool->TimeTaken;
    EXPECT_EQ(fromTool, GetParam().Expected);

    // The in-process reader, which must not start the tool.
    NameContext context;
    int toolRuns = 0;
    context.ReadPictureInfo = [&](const std::string&) {
        ++toolRuns;
        return std::optional<PictureInfo>();
    };
    const std::string tags[] = {"<w>", "<h>", "<pdate>", "<ptime>"};
    const std::string toolValues[] = {tool->Width, tool->Height, tool->DayTaken, tool->TimeTaken};
    for (size_t i = 0; i < std::size(tags); ++i)
        EXPECT_EQ(ReplaceMeta(m_options, tags[i], jpg, 0, context), toolValues[i]) << tags[i];
    EXPECT_EQ(toolRuns, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Jpegs, PictureReaders,
    ::testing::Values(ReaderCase{"no-exif.jpg", "48x32|2019-12-31|2019-12-31 23-58-59"},
                      ReaderCase{"exif-no-date.jpg", "48x32|2019-12-31|2019-12-31 23-58-59"},
                      ReaderCase{"original.jpg", "48x32|2021-03-04|2021-03-04 05-06-07"},
                      ReaderCase{"digitized.jpg", "48x32|2019-11-12|2019-11-12 13-14-15"},
                      ReaderCase{"modified.jpg", "48x32|2018-01-02|2018-01-02 03-04-05"},
                      // The original date first; without it the main one before the digitized.
                      ReaderCase{"three-dates.jpg", "48x32|2022-02-02|2022-02-02 02-02-02"},
                      ReaderCase{"digitized-and-modified.jpg", "48x32|2014-04-04|2014-04-04 04-04-04"},
                      // Sizes as stored, whatever the orientation.
                      ReaderCase{"rotated-90.jpg", "48x32|2020-05-06|2020-05-06 07-08-09"},
                      ReaderCase{"rotated-270.jpg", "48x32|2020-05-06|2020-05-06 07-08-10"},
                      // The thumbnail's own frame does not count.
                      ReaderCase{"thumbnail.jpg", "48x32|2017-08-09|2017-08-09 10-11-12"},
                      ReaderCase{"thumbnail-no-date.jpg", "48x32|2019-12-31|2019-12-31 23-58-59"},
                      ReaderCase{"progressive.jpg", "48x32|2016-12-31|2016-12-31 23-59-59"}),
    [](const ::testing::TestParamInfo<ReaderCase>& param) {
        std::string name = param.param.File;
        name = name.substr(0, name.find('.'));
        for (char& c : name)
            if (c == '-') c = '_';
        return name;
    });

// Where the two differ on purpose: the tool reads no XMP, and gives the file's date instead of
// the one the XMP holds.
TEST(PictureReadersDiffer, AnXmpDateIsTheDateTaken) {
    if (!PictureToolPresent()) GTEST_SKIP() << "picture tool missing at " << PictureToolPath();
    test::TempDir dir;
    const std::string jpg = dir / "xmp-date.jpg";
    std::filesystem::copy_file(std::string(NORVANTA_TEST_DATA_DIR) + "/pictures/readers/xmp-date.jpg", jpg);
    FileTimes times;
    times.Accessed = times.Modified = EncodeDateTime(2019, 12, 31, 23, 58, 59);
    ASSERT_TRUE(WriteFileTimes(jpg, times).has_value());
    ClearPictureInfoCache();
    const std::optional<PictureInfo> tool = ReadPictureInfo(jpg);
    ASSERT_TRUE(tool.has_value());
    EXPECT_EQ(tool->DayTaken, "2019-12-31");
    RenameOptions options;
    EXPECT_EQ(ReplaceMeta(options, "<w>x<h>|<ptime>", jpg, 0, NameContext{}), "48x32|2013-03-03 03-03-03");
}

// The picture tool still answers for a .jpg the in-process reader does not know.
TEST(PictureReadersFallback, TheToolAnswersWhatTheReaderDoesNot) {
    test::TempDir dir;
    const std::string notPicture = dir.WriteFile("odd.jpg", "no picture the reader knows");
    NameContext context;
    int toolRuns = 0;
    context.PictureToolPresent = [] { return true; };
    context.ReadPictureInfo = [&](const std::string&) {
        ++toolRuns;
        return std::optional<PictureInfo>(
            PictureInfo{"2020-01-02", "2020-01-02 12-34-56", "640", "480", std::nullopt});
    };
    RenameOptions options;
    EXPECT_EQ(ReplaceMeta(options, "<w>x<h> <pdate>", notPicture, 0, context), "640x480 2020-01-02");
    EXPECT_EQ(toolRuns, 1);
    // Without the tool there is no data for the tags: they give the text for missing data.
    context.PictureToolPresent = [] { return false; };
    EXPECT_EQ(ReplaceMeta(options, "<w>", notPicture, 0, context), "");
    options.MissingText = "-";
    EXPECT_EQ(ReplaceMeta(options, "<w>", notPicture, 0, context), "-");
    EXPECT_EQ(toolRuns, 1);
}

} // namespace
} // namespace norvanta
