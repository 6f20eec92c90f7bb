// SPDX-License-Identifier: GPL-3.0-or-later
#include "rules/metadata_tags.h"

#include "rules/counter_groups.h"
#include "rules/new_name.h"
#include "rules/replace_meta.h"
#include "support/temp_dir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>

namespace norvanta {
namespace {

// Checks how metadata and date tags turn into text, how that text fits into a file name, and how
// counters restart for each group of names. The MetadataTags tests copy fixture files to a
// temporary folder and expand tags on them through ReplaceMeta or the full GetNewFileName. The
// GroupCounters tests need no files, as their metadata comes from a hook and a map of days. Both
// fixtures replace hooks of NameContext to pin what would vary between machines, and the last test
// calls the formatting functions directly.
std::string FixturePath(const std::string& name) {
    return std::string(NORVANTA_TEST_DATA_DIR) + "/metadata/" + name;
}

class MetadataTags : public ::testing::Test {
protected:
    void SetUp() override {
        // A fixed clock lets the <date> cases expect literal text: 5 January gives "5" for %e and
        // "005" for %j.
        m_context.Clock = [] { return EncodeDateTime(2026, 1, 5, 7, 8, 9); };
        // No picture tool, so that every picture reads its own metadata.
        m_context.PictureToolPresent = [] { return false; };
    }
    std::string Copy(const std::string& fixture, const std::string& as) {
        const std::string target = m_dir / as;
        std::filesystem::copy_file(FixturePath(fixture), target);
        return Dated(target);
    }
    // Sets a known modification time, which <mdate> shows and <pdate> falls back to for a picture
    // without a date taken. Call it after the last write to the file, since writing moves the time
    // again. It returns the path so that it can wrap the call that makes the file.
    static std::string Dated(const std::string& target) {
        FileTimes times;
        times.Accessed = times.Modified = EncodeDateTime(2023, 2, 3, 4, 5, 6);
        const Result<> written = WriteFileTimes(target, times);
        EXPECT_TRUE(written.has_value()) << written.error().Message;
        return target;
    }
    // Gives the expanded text alone, without the extension that GetNewFileName puts back.
    std::string Expand(const std::string& text, const std::string& path) {
        return ReplaceMeta(m_options, text, path, 0, m_context);
    }
    test::TempDir m_dir;
    RenameOptions m_options;
    NameContext m_context;
};

TEST_F(MetadataTags, EachTagGivesItsValueAndNothingWhereTheFileHasNone) {
    const std::string camera = Copy("camera.jpeg", "camera.jpeg");
    const std::string bare = Copy("bare.jpeg", "bare.jpeg");
    const std::string flac = Copy("tagged.flac", "song.flac");
    const std::string untagged = Copy("bare.mp3", "untagged.mp3");
    const std::string text = Dated(m_dir.WriteFile("notes.txt", "text"));
    struct Case {
        const char* Tag;
        const std::string* Path;
        const char* Expected;
    };
    // The brackets make an empty result visible. Values that usually hold a slash or colon are
    // expected with a hyphen: an exposure of 1/250 reads "1-250", and 125 seconds read "2-05". In
    // the mixed FLAC case only <camera> is empty, so the artist, "2-05" and "2023" run together.
    const Case cases[] = {
        {"<camera>", &camera, "Canon EOS R5"},
        {"<lens>", &camera, "RF24-105mm F4 L IS USM"},
        {"<iso>", &camera, "200"},
        {"<exposure>", &camera, "1-250"},
        {"<fnumber>", &camera, "2.8"},
        {"<focal>", &camera, "50"},
        {"<orientation>", &camera, "6"},
        {"<gps>", &camera, "48.8584,2.2945"},
        {"<artist>", &flac, "Miles Example"},
        {"<album>", &flac, "Kind of Test"},
        {"<title>", &flac, "So What?"},
        {"<track>", &flac, "03"},
        {"<disc>", &flac, "1"},
        {"<year>", &flac, "1959"},
        {"<genre>", &flac, "Jazz"},
        {"<duration>", &flac, "2-05"},
        {"<pdate:%Y%m%d>", &camera, "20240701"},
        {"<pdate:%F %H.%M.%S>", &camera, "2024-07-01 09.15.30"},
        {"<mdate:%y-%m-%d_%H%M>", &text, "23-02-03_0405"},
        {"<date:%Y-%m-%d_%H%M>", &text, "2026-01-05_0708"},
        {"<date:%e/%j %% %q>", &text, "5/005 % %q"},
        // Missing values are empty
        {"[<camera><lens><iso><exposure><fnumber><focal><orientation><gps>]", &bare, "[]"},
        {"[<artist><album><title><track><disc><year><genre>]", &untagged, "[]"},
        {"[<artist><camera><duration><pdate:%Y>]", &text, "[]"},
        {"[<artist><camera><duration><mdate:%Y>]", &flac, "[Miles Example2-052023]"},
        // A picture without a date taken stands in its modification date, as with the tool
        {"<pdate:%F>", &bare, "2023-02-03"},
        // Tags are matched in their letter case; an empty format gives the empty text
        {"<Camera><date:><pdate:>x", &camera, "<Camera>x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Expand(c.Tag, *c.Path), c.Expected) << c.Tag << " on " << *c.Path;
}

TEST_F(MetadataTags, ValuesGoThroughTheNameCharacterReplacementAndAreNotExpandedAgain) {
    const std::string flac = Copy("tagged.flac", "song.flac");
    const std::string tif = Copy("dated.tif", "scan.tif");
    // Where the folder takes Windows names only, the tags' "?" cannot stay; "/" can stay nowhere.
    m_context.NamingOf = [](std::string_view) { return FolderNaming{true, true}; };
    m_options.Template = "<track> <title>";
    EXPECT_EQ(GetNewFileName(m_options, flac, 0, true, m_context), "03 So What？.flac");
    m_options.Template = "<camera>";
    EXPECT_EQ(GetNewFileName(m_options, tif, 0, true, m_context), "NIKON CORPORATION COOLPIX A／B.tif");
    m_context.NamingOf = [](std::string_view) { return FolderNaming{}; };
    m_options.Template = "<track> <title>";
    EXPECT_EQ(GetNewFileName(m_options, flac, 0, true, m_context), "03 So What?.flac");
    m_options.Template = "<camera>";
    EXPECT_EQ(GetNewFileName(m_options, tif, 0, true, m_context), "NIKON CORPORATION COOLPIX A／B.tif");

    // The title holds a tag and a line break. If expanded text were scanned again, <artist> would
    // turn into "x"; instead it stays as written and the break becomes a space.
    auto data = std::make_shared<MediaMetadata>();
    data->Kind = MediaKind::Audio;
    data->Title = "<artist>\nline";
    data->Artist = "x";
    m_context.ReadMetadata = [data](const std::string&) { return data; };
    EXPECT_EQ(Expand("<title>", flac), "<artist> line");
}

TEST_F(MetadataTags, PictureTagsComeFromTheMetadataForEveryPictureButTheToolsJpg) {
    // Three dates compete here: 3 July in the name, 1 July in the metadata and February 2023 as
    // the file time. The expected text shows which one was used.
    const std::string jpeg = Copy("camera.jpeg", "PXL_20240703.jpeg");
    const std::string webp = Copy("dated.webp", "b.webp");
    const std::string bare = Copy("bare.jpeg", "c.jpeg");
    EXPECT_EQ(Expand("<pdate>|<ptime>|<w>x<h>", jpeg), "2024-07-01|2024-07-01 09-15-30|16x12");
    EXPECT_EQ(Expand("<pdate>", webp), "2024-07-04");
    EXPECT_EQ(Expand("<pdate>|<ptime>", bare), "2023-02-03|2023-02-03 04-05-06");
    m_options.Template = "<pdate>_<name>";
    EXPECT_EQ(GetNewFileName(m_options, jpeg, 0, true, m_context), "2024-07-01_PXL_20240703.jpeg");

    // With the tool present, ".jpg" is read in-process too; the tool answers only for a .jpg the
    // reader does not know.
    int toolRuns = 0;
    m_context.PictureToolPresent = [] { return true; };
    // The stub's values match nothing in the fixtures, so a name taken from the tool is easy to
    // tell from one read in-process, and toolRuns shows whether it was asked at all.
    m_context.ReadPictureInfo = [&](const std::string&) {
        ++toolRuns;
        return std::optional<PictureInfo>(
            PictureInfo{"1999-09-09", "1999-09-09 01-02-03", "7", "8", std::nullopt});
    };
    const std::string jpg = Copy("camera.jpeg", "d.JPG");
    EXPECT_EQ(Expand("<pdate> <w>x<h>", jpg), "2024-07-01 16x12");
    EXPECT_EQ(Expand("<pdate>", jpeg), "2024-07-01");
    EXPECT_EQ(toolRuns, 0);
    const std::string unknown = m_dir.WriteFile("e.jpg", "no picture");
    EXPECT_EQ(Expand("<pdate> <w>x<h>", unknown), "1999-09-09 7x8");
    // One run served all three tags of the text.
    EXPECT_EQ(toolRuns, 1);
}

// Counters restart for each new name: rows are grouped by their names with the counters left out.
class GroupCounters : public ::testing::Test {
protected:
    // The paths of these tests need not exist, because this hook answers for them. It looks up
    // m_days at the time of the call, so a test can fill the map after SetUp has run.
    void SetUp() override {
        m_context.PictureToolPresent = [] { return false; };
        m_context.ReadMetadata = [this](const std::string& path) {
            auto data = std::make_shared<MediaMetadata>();
            data->Kind = MediaKind::Picture;
            const auto day = m_days.find(path);
            if (day != m_days.end()) data->Taken = CivilDateTime{2024, 7, day->second, 12, 0, 0};
            return std::shared_ptr<const MediaMetadata>(data);
        };
    }
    // Builds a new context on each call, so groups worked out for one set of options are not
    // carried over to the next. The row lookup holds paths by reference, which is fine as the
    // context does not outlive this call. The loop tests the unsigned row before lowering it, so
    // four paths give rows 3, 2, 1, 0 without wrapping, and inserting at the front puts the names
    // back in row order.
    std::vector<std::string> Names(const RenameOptions& options, const std::vector<std::string>& paths) {
        const NameContext context =
            WithCounterGroups(m_context, options, [&](size_t row) { return paths[row]; });
        std::vector<std::string> names;
        // Drawn from the bottom up, as a view scrolled to the end would ask.
        for (size_t row = paths.size(); row-- > 0;)
            names.insert(names.begin(),
                         GetNewFileName(options, paths[row], static_cast<int64_t>(row), true, context));
        return names;
    }
    // Day of July 2024 on which each path was taken; a path not listed has no date taken.
    std::map<std::string, int> m_days;
    NameContext m_context;
};

TEST_F(GroupCounters, PerDateTaken) {
    const std::vector<std::string> paths = {"/p/a.jpg", "/p/b.JPEG", "/p/c.jpeg", "/p/d.jpg"};
    m_days = {{"/p/a.jpg", 1}, {"/p/b.JPEG", 1}, {"/p/c.jpeg", 2}, {"/p/d.jpg", 1}};
    RenameOptions options;
    options.Template = "<pdate>_<###>";
    EXPECT_EQ(Names(options, paths), (std::vector<std::string>{"2024-07-01_001.jpg", "2024-07-01_002.JPEG",
                                                               "2024-07-02_003.jpeg", "2024-07-01_004.jpg"}));
    // The extension, which the rules leave alone, does not split a day.
    options.RestartCounterPerName = true;
    // The last row is the third of 1 July, so it gets 003 although a row of 2 July stands between.
    EXPECT_EQ(Names(options, paths), (std::vector<std::string>{"2024-07-01_001.jpg", "2024-07-01_002.JPEG",
                                                               "2024-07-02_001.jpeg", "2024-07-01_003.jpg"}));
    // Where the rules act on the extension too, it is part of the name.
    options.IgnoreExt = false;
    // The template now has to write the extension itself, which also turns .JPEG and .jpeg into
    // .jpg.
    options.Template = "<pdate>_<###>.jpg";
    EXPECT_EQ(Names(options, paths), (std::vector<std::string>{"2024-07-01_001.jpg", "2024-07-01_002.jpg",
                                                               "2024-07-02_001.jpg", "2024-07-01_003.jpg"}));
}

TEST_F(GroupCounters, PerFolderWithTheSerialPageValues) {
    // The two folders alternate, so a counter that merely ran on until the folder changed would
    // give other numbers.
    const std::vector<std::string> paths = {"/p/x/1.txt", "/p/y/1.txt", "/p/x/2.txt", "/p/x/3.txt",
                                            "/p/y/2.txt"};
    RenameOptions options;
    options.RestartCounterPerName = true;
    options.Template = "<dir>_<##>";
    EXPECT_EQ(Names(options, paths),
              (std::vector<std::string>{"x_01.txt", "y_01.txt", "x_02.txt", "x_03.txt", "y_02.txt"}));
    // Start and step of the serial page apply within each group.
    options.SerialStart = 10;
    options.SerialStep = 5;
    options.Template = "<dir>-<#>";
    // A number is the start plus the step times the rows before it in its group: /p/x/3.txt has
    // two before it, so 10 + 2 * 5 = 20.
    EXPECT_EQ(Names(options, paths),
              (std::vector<std::string>{"x-10.txt", "y-10.txt", "x-15.txt", "x-20.txt", "y-15.txt"}));
    options.Template.clear();
    options.SerialNumber = true;
    options.Suffix = "<dir>"; // the serial number replaces the whole name: one group
    // The start of 10 and step of 5 set above still apply.
    EXPECT_EQ(Names(options, {"/p/x/a.txt", "/p/y/b.txt"}), (std::vector<std::string>{"10.txt", "15.txt"}));
}

TEST(MetadataTagFormats, DatesDurationsAndTracks) {
    const CivilDateTime leapDay{2024, 12, 31, 23, 59, 58};
    // The last day of a leap year gives 366 for %j. Of the three closing percent signs, the first
    // two make one and the lone third stays, so two come out.
    EXPECT_EQ(FormatCivil("%Y%m%d %H%M%S %y %j %e %F %T %%%", leapDay),
              "20241231 235958 24 366 31 2024-12-31 23:59:58 %%");
    // Minutes are not split into hours: 3725 seconds are 62 * 60 + 5, so "62-05". Zero is a real
    // duration, while a negative one gives empty text.
    EXPECT_EQ(DurationText(0), "0-00");
    EXPECT_EQ(DurationText(187), "3-07");
    EXPECT_EQ(DurationText(3725), "62-05");
    EXPECT_EQ(DurationText(-1), "");
    // Track numbers are padded to two digits but not cut, and zero counts as no track.
    EXPECT_EQ(TrackText(3), "03");
    EXPECT_EQ(TrackText(112), "112");
    EXPECT_EQ(TrackText(0), "");
}

} // namespace
} // namespace norvanta
