// SPDX-License-Identifier: GPL-3.0-or-later
#include "rules/metadata_tags.h"

#include "rules/new_name.h"
#include "rules/replace_meta.h"
#include "support/temp_dir.h"
#include "support/video_files.h"

#include <gtest/gtest.h>

namespace norvanta {
namespace {

// Expands the video tags on small generated video files and checks the text that comes out, first
// tag by tag through ReplaceMeta and then as a whole name through GetNewFileName. Dates depend on
// the time zone, so the zone member is set before SetUp runs, and the metadata cache is cleared
// both before and after each test to keep dates read in another zone out.
class VideoTags : public ::testing::Test {
protected:
    void SetUp() override {
        ClearMediaMetadataCache(); // the zone changes what a date reads as
        m_context.PictureToolPresent = [] { return false; };
    }
    void TearDown() override { ClearMediaMetadataCache(); }
    std::string Expand(const std::string& text, const std::string& path) {
        return ReplaceMeta(m_options, text, path, 0, m_context);
    }
    // POSIX zone strings count westward, so "UTC-8" lies eight hours east of UTC.
    test::ScopedTimeZone m_zone{"UTC-8"};
    test::TempDir m_dir;
    RenameOptions m_options;
    NameContext m_context;
};

TEST_F(VideoTags, EachTagGivesItsValueAndNothingWhereTheFileHasNone) {
    const test::VideoFacts hd{test::k20240701091530, 1920, 1080, 187000};
    const std::string mp4 = m_dir.WriteFile("clip.mp4", test::Mp4File(hd, "isom"));
    const std::string mkv = m_dir.WriteFile("clip.mkv", test::MatroskaFile({0, 720, 576, 3000}, "matroska"));
    const std::string text = m_dir.WriteFile("notes.txt", "text");
    struct Case {
        const char* Tag;
        const std::string* Path;
        const char* Expected;
    };
    // Durations are given in milliseconds: 187000 is 187 seconds, or 3 minutes and 7 seconds,
    // written "3-07". Tag names are case-sensitive, and an unknown tag or an empty format stays in
    // the text as typed.
    const Case cases[] = {
        {"<vdate>", &mp4, "2024-07-01"}, // 09:15:30 UTC is 17:15:30 eight hours east
        {"<vdate:%Y%m%d_%H%M%S>", &mp4, "20240701_171530"},
        {"<duration>", &mp4, "3-07"},
        {"<resolution>", &mp4, "1920x1080"},
        {"<vdate>_<resolution>_<duration>", &mkv, "_720x576_0-03"}, // no date recorded
        {"[<vdate><vdate:%Y><resolution><duration>]", &text, "[]"},
        // A video is no picture: the picture tags stay empty, even where they share the size
        {"[<pdate:%Y><camera>]", &mp4, "[]"},
        {"<Vdate><resolution:>", &mp4, "<Vdate><resolution:>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Expand(c.Tag, *c.Path), c.Expected) << c.Tag << " on " << *c.Path;
}

TEST_F(VideoTags, MakeTheWholeName) {
    const std::string mov =
        m_dir.WriteFile("IMG_0042.MOV", test::Mp4File({test::k20240701091530, 1080, 1920, 4400}, "qt  "));
    // The template replaces the base name only; ".MOV" is kept as it was.
    m_options.Template = "<vdate:%F %H.%M> <resolution>";
    EXPECT_EQ(GetNewFileName(m_options, mov, 0, true, m_context), "2024-07-01 17.15 1080x1920.MOV");
}

} // namespace
} // namespace norvanta
