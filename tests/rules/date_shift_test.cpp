// SPDX-License-Identifier: GPL-3.0-or-later
// Camera clock shifts and UTC offsets, on pictures given their dates here with exiftool.
#include "rules/metadata_tags.h"
#include "rules/option_check.h"
#include "rules/picture_tool.h"
#include "rules/replace_meta.h"
#include "support/run_tool.h"
#include "support/temp_dir.h"
#include "support/video_files.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace norvanta {
namespace {

TEST(DateShift, TheWrittenFormsAndWhatIsNoShift) {
    // Two fields are hours and minutes, a third adds seconds, and a fourth puts days in front. The
    // sign covers all fields: -0:05:10 is -(5 × 60 + 10) = -310. Minutes and seconds stop at 59,
    // but hours may pass 24, as in 49:00. Empty text is a valid shift of zero, while malformed
    // text gives no value, so callers can tell the two apart.
    const std::pair<const char*, std::optional<int64_t>> cases[] = {
        {"", 0},
        {"+1:30", 5400},
        {"1:30", 5400},
        {"-0:05:10", -310},
        {"+2:03:00:00", 2 * 86400 + 3 * 3600}, // days first of four fields
        {"49:00", 49 * 3600},
        {"-0:00", 0},
        {"1:60", std::nullopt},
        {"1:00:60", std::nullopt},
        {"1", std::nullopt},
        {"+", std::nullopt},
        {"a:b", std::nullopt},
        {"1:2:3:4:5", std::nullopt},
        {"1:30 ", std::nullopt},
        {"--1:00", std::nullopt},
        {"1::00", std::nullopt},
    };
    for (const auto& [text, seconds] : cases)
        EXPECT_EQ(ParseDateShift(text), seconds) << '"' << text << '"';
}

TEST(DateShift, AddingSecondsCarriesIntoDaysMonthsAndYears) {
    // In the last row, 365 of the 400 days lead to 1 July 2025 and the other 35 to 5 August.
    const std::tuple<CivilDateTime, int64_t, CivilDateTime> cases[] = {
        {{2024, 12, 31, 23, 30, 0}, 3600, {2025, 1, 1, 0, 30, 0}},
        {{2024, 3, 1, 0, 10, 0}, -1200, {2024, 2, 29, 23, 50, 0}}, // a leap year
        {{2023, 3, 1, 0, 10, 0}, -1200, {2023, 2, 28, 23, 50, 0}},
        {{2000, 1, 1, 0, 0, 0}, -1, {1999, 12, 31, 23, 59, 59}},
        {{2024, 7, 1, 9, 15, 30}, 0, {2024, 7, 1, 9, 15, 30}},
        {{2024, 7, 1, 9, 15, 30}, 400 * 86400, {2025, 8, 5, 9, 15, 30}},
    };
    for (const auto& [from, seconds, expected] : cases)
        EXPECT_EQ(AddSeconds(from, seconds), expected) << seconds;
}

class ShiftedPictures : public ::testing::Test {
protected:
    void SetUp() override {
        // With the picture tool reported absent, the dates must come from the in-process reader.
        m_context.PictureToolPresent = [] { return false; };
        // The cache is shared by the whole process, so it is emptied to keep results of earlier
        // tests out of this one.
        ClearMediaMetadataCache();
    }
    // Copies the bare picture under the given name, lets exiftool write the tags and returns the
    // path. The checks are EXPECTs because a gtest ASSERT can't be used in a function that returns
    // a value.
    std::string Picture(const std::string& as, const std::vector<std::string>& assignments) {
        const std::string path = m_dir / as;
        std::filesystem::copy_file(std::string(NORVANTA_TEST_DATA_DIR) + "/metadata/bare.jpeg", path);
        // Without -overwrite_original, exiftool would leave a backup copy beside the picture.
        std::vector<std::string> arguments = {"exiftool", "-q", "-overwrite_original"};
        arguments.insert(arguments.end(), assignments.begin(), assignments.end());
        arguments.push_back(path);
        if (!assignments.empty()) {
            EXPECT_EQ(test::RunTool(arguments), 0) << as;
        }
        FileTimes times;
        // Set after exiftool has run, since rewriting the file changes its modification time. The
        // fixed date differs from those in the tags, so a name built from it shows that the file
        // date stood in.
        times.Accessed = times.Modified = EncodeDateTime(2023, 2, 3, 4, 5, 6);
        EXPECT_TRUE(WriteFileTimes(path, times).has_value());
        return path;
    }
    test::TempDir m_dir;
    NameContext m_context;
};

TEST_F(ShiftedPictures, TheShiftAndTheOffsetApplyBeforeFormatting) {
    const std::string east =
        Picture("Новый год.jpeg", {"-DateTimeOriginal=2024:12:31 23:30:00", "-OffsetTimeOriginal=+02:00"});
    const std::string leap = Picture("Σύνορα.jpeg", {"-DateTimeOriginal=2024:03:01 00:10:00"});
    const std::string west =
        Picture("夏休み.jpeg", {"-DateTimeOriginal=2024:07:01 09:15:30", "-OffsetTimeOriginal=-05:30"});
    const std::string undated = Picture("bare.jpeg", {});
    EXPECT_EQ(CachedMediaMetadata(east)->TakenOffsetMinutes, 120);
    // The sign covers the minutes too: -05:30 is -(5 × 60 + 30). A picture without the tag has no
    // value, which is different from an offset of 0.
    EXPECT_EQ(CachedMediaMetadata(west)->TakenOffsetMinutes, -330);
    EXPECT_EQ(CachedMediaMetadata(leap)->TakenOffsetMinutes, std::nullopt);
    struct Case {
        const char* Text;
        const char* Shift;
        bool Utc;
        const std::string* Path;
        const char* Expected;
    };
    // East: 23:30 plus one hour is 00:30 on 1 January, and taking off the two hours of offset
    // gives 22:30 on 31 December. West: 09:15:30 plus 5:30 gives 14:45:30 in UTC. Going back 365
    // days from 1 July 2024 ends on 2 July 2023, because 29 February lies between.
    const Case cases[] = {
        {"<ptime>", "", false, &east, "2024-12-31 23-30-00"},
        {"<ptime>", "+1:00", false, &east, "2025-01-01 00-30-00"},
        {"<ptime>", "", true, &east, "2024-12-31 21-30-00"},
        {"<ptime>", "+1:00", true, &east, "2024-12-31 22-30-00"}, // the clock is mended first
        {"<pdate:%F_%H%M>", "-0:20", false, &leap, "2024-02-29_2350"},
        {"<pdate:%F_%H%M>", "", true, &leap, "2024-03-01_0010"}, // no offset recorded: as taken
        {"<pdate:%H%M%S>", "", true, &west, "144530"},
        {"<pdate>", "1:00:00:00", false, &west, "2024-07-02"},
        {"<pdate>|<pdate:%Y>", "-365:00:00:00", false, &west, "2023-07-02|2023"},
        // The modification date standing in is no camera clock: not shifted
        {"<ptime>", "+5:00", true, &undated, "2023-02-03 04-05-06"},
        // A shift that is no shift changes nothing (the options check refuses it)
        {"<ptime>", "soon", false, &east, "2024-12-31 23-30-00"},
    };
    for (const Case& c : cases) {
        // Fresh options for each case, so no shift or UTC switch carries over.
        RenameOptions options;
        options.DateShift = c.Shift;
        options.DateInUtc = c.Utc;
        EXPECT_EQ(ReplaceMeta(options, c.Text, *c.Path, 0, m_context), c.Expected)
            << c.Text << " shift \"" << c.Shift << "\" utc " << c.Utc << " on " << *c.Path;
    }
}

// A video's recording date is a camera clock too. Containers give it in UTC, shown here eight
// hours east; AVI's is local time with no zone, which the UTC switch can't change.
TEST(DateShift, VideoDatesAreShiftedAndGivenInUtcLikeDatesTaken) {
    // POSIX zone strings count hours west of Greenwich, so UTC-8 means eight hours ahead of UTC.
    const test::ScopedTimeZone zone("UTC-8");
    // Dates cached under another time zone must not answer here; the call at the end likewise
    // keeps results from this zone away from later tests.
    ClearMediaMetadataCache();
    test::TempDir dir;
    const test::VideoFacts clip{test::k20240701091530, 1920, 1080, 4000};
    const std::string mp4 = dir.WriteFile("clip.mp4", test::Mp4File(clip, "isom"));
    const std::string mkv = dir.WriteFile("clip.mkv", test::MatroskaFile(clip, "matroska"));
    const std::string avi = dir.WriteFile("clip.avi", test::AviFile(clip, "MON JUL 01 09:15:30 2024"));
    NameContext context;
    context.PictureToolPresent = [] { return false; };
    struct Case {
        const char* Text;
        const char* Shift;
        bool Utc;
        const std::string* Path;
        const char* Expected;
    };
    // The MP4 was taken at 09:15:30 UTC, shown as 17:15:30. Minus 20:30 minutes in UTC gives
    // 08:55:00, and minus ten hours falls on 30 June. Seven hours more on the local time pass
    // midnight into 2 July, as do fifteen hours on the AVI's 09:15.
    const Case cases[] = {
        {"<vdate:%F %H%M%S>", "", false, &mp4, "2024-07-01 171530"},
        {"<vdate:%F %H%M%S>", "+1:00", false, &mp4, "2024-07-01 181530"},
        {"<vdate:%F %H%M%S>", "", true, &mp4, "2024-07-01 091530"},
        {"<vdate:%F %H%M%S>", "-0:20:30", true, &mp4, "2024-07-01 085500"},
        {"<vdate>", "-10:00", true, &mp4, "2024-06-30"},
        {"<vdate>", "7:00", false, &mp4, "2024-07-02"},
        {"<vdate>|<vdate:%H>", "1:00:00:00", false, &mkv, "2024-07-02|17"},
        {"<vdate:%H%M>", "", true, &mkv, "0915"},
        {"<vdate:%F %H%M>", "+15:00", false, &avi, "2024-07-02 0015"},
        {"<vdate:%F %H%M>", "", true, &avi, "2024-07-01 0915"}, // local already, no offset known
    };
    for (const Case& c : cases) {
        RenameOptions options;
        options.DateShift = c.Shift;
        options.DateInUtc = c.Utc;
        EXPECT_EQ(ReplaceMeta(options, c.Text, *c.Path, 0, context), c.Expected)
            << c.Text << " shift \"" << c.Shift << "\" utc " << c.Utc << " on " << *c.Path;
    }
    ClearMediaMetadataCache();
}

// A .jpg the in-process reader does not know goes to the picture tool: its date taken is
// shifted too, its file date standing in is not, and it tells no offset from UTC.
TEST(DateShift, DatesTakenFromThePictureToolAreShifted) {
    // Both dates are present and differ, so the test shows that Date/Time wins over the file date.
    // The two spaces before the time must be accepted.
    const std::string taken = "File name    : x.jpg\nFile date    : 2019:12:31 23:58:59\n"
                              "Date/Time    : 2024:12:31  23:30:00\nResolution   : 640 x 480\n";
    const std::string fileDateOnly = "File date    : 2019:12:31 23:58:59\nResolution   : 640 x 480\n";
    EXPECT_EQ(ParsePictureToolOutput(taken).Taken, (CivilDateTime{2024, 12, 31, 23, 30, 0}));
    EXPECT_EQ(ParsePictureToolOutput(fileDateOnly).Taken, std::nullopt);
    // Month 13 makes the whole date unusable instead of being carried into the next year.
    EXPECT_EQ(ParsePictureToolOutput("Date/Time    : 2024:13:31 23:30:00\n").Taken, std::nullopt);
    std::string output;
    NameContext context;
    context.PictureToolPresent = [] { return true; };
    // Captures output by reference, so the loop changes what the tool reports by assigning to it,
    // without building a new context.
    context.ReadPictureInfo = [&output](const std::string&) {
        return std::optional<PictureInfo>(ParsePictureToolOutput(output));
    };
    struct Case {
        const std::string* Output;
        const char* Shift;
        bool Utc;
        const char* Expected;
    };
    // Plus 45 minutes carries 23:30 into the new year. With the UTC switch on, the time stays as
    // taken, since no offset is known. The width is the same in each row, so it must come through
    // whichever date is used.
    const Case cases[] = {
        {&taken, "", false, "2024-12-31|2024-12-31 23-30-00|640"},
        {&taken, "+0:45", false, "2025-01-01|2025-01-01 00-15-00|640"},
        {&taken, "-1:00:00:00", true, "2024-12-30|2024-12-30 23-30-00|640"},
        {&taken, "", true, "2024-12-31|2024-12-31 23-30-00|640"},
        {&fileDateOnly, "+0:45", false, "2019-12-31|2019-12-31 23-58-59|640"},
    };
    for (const Case& c : cases) {
        output = *c.Output;
        RenameOptions options;
        options.DateShift = c.Shift;
        options.DateInUtc = c.Utc;
        // No picture is needed at this path, as the stub ignores it and supplies the date and the
        // width.
        EXPECT_EQ(ReplaceMeta(options, "<pdate>|<ptime>|<w>", "/nowhere/IMG_1.JPG", 0, context), c.Expected)
            << "shift \"" << c.Shift << "\" utc " << c.Utc << "\n"
            << output;
    }
}

TEST(DateShift, AnInvalidShiftIsAnOptionsProblemNamingIt) {
    RenameOptions options;
    options.DateShift = "+1:75";
    const Result<void> checked = CheckRenameOptions(options, BuiltInText);
    // Fatal on purpose, because error() on the next line may be read only when the result holds no
    // value.
    ASSERT_FALSE(checked.has_value());
    // The message must quote the text as entered, so the user can see which setting was refused:
    // 75 minutes is above 59.
    EXPECT_NE(checked.error().Message.find("“+1:75”"), std::string::npos) << checked.error().Message;
    options.DateShift = "-1:15";
    EXPECT_TRUE(CheckRenameOptions(options, BuiltInText).has_value());
}

} // namespace
} // namespace norvanta
