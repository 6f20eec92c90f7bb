// SPDX-License-Identifier: GPL-3.0-or-later
#include "metadata/media_metadata.h"

#include "support/temp_dir.h"
#include "support/video_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <optional>
#include <unistd.h>

namespace norvanta {
namespace {

using test::k20240701091530;

struct VideoCase {
    const char* Name; // the format is told from the content: the names' extensions lie on purpose
    std::string Content;
    MediaKind Kind;
    std::optional<CivilDateTime> Recorded;
    int64_t Width;
    int64_t Height;
    int64_t Seconds;
};

std::vector<VideoCase> Cases() {
    const test::VideoFacts hd{k20240701091530, 1920, 1080, 187000};
    const test::VideoFacts portrait{k20240701091530, 1080, 1920, 4400};
    const test::VideoFacts undated{0, 640, 480, 61000};
    const CivilDateTime local{2024, 7, 1, 17, 15, 30};
    constexpr int64_t kNeverSet = -2082844800 + 60; // 1904-01-01 00:01:00 UTC
    return {
        {"mp4.bin", test::Mp4File(hd, "isom"), MediaKind::Video, local, 1920, 1080, 187},
        {"mov.bin", test::Mp4File(portrait, "qt  "), MediaKind::Video, local, 1080, 1920, 4},
        {"m4v.bin", test::Mp4File(hd, "M4V "), MediaKind::Video, local, 1920, 1080, 187},
        {"undated.mp4", test::Mp4File(undated, "mp42"), MediaKind::Video, std::nullopt, 640, 480, 61},
        // A camera whose clock was never set counts from QuickTime's epoch: no date, not 1904
        {"unset-clock.mov", test::Mp4File({kNeverSet, 640, 480, 61000}, "qt  "), MediaKind::Video,
         std::nullopt, 640, 480, 61},
        {"mkv.bin", test::MatroskaFile(hd, "matroska"), MediaKind::Video, local, 1920, 1080, 187},
        {"webm.bin", test::MatroskaFile(portrait, "webm"), MediaKind::Video, local, 1080, 1920, 4},
        {"undated.mkv", test::MatroskaFile(undated, "matroska"), MediaKind::Video, std::nullopt, 640, 480,
         61},
        // A camera's AVI states its local time, with no zone: kept as it is.
        {"avi.bin", test::AviFile(hd, "MON JUL 01 09:15:30 2024"), MediaKind::Video,
         CivilDateTime{2024, 7, 1, 9, 15, 30}, 1920, 1080, 187},
        {"undated.avi", test::AviFile(undated, ""), MediaKind::Video, std::nullopt, 640, 480, 61},
    };
}

TEST(VideoMetadata, EachContainerGivesDateSizeAndLength) {
    const test::ScopedTimeZone zone("UTC-8"); // eight hours east of UTC
    const test::TempDir dir;
    for (const VideoCase& c : Cases()) {
        SCOPED_TRACE(c.Name);
        const Result<MediaMetadata> data = ReadMediaMetadata(dir.WriteFile(c.Name, c.Content));
        ASSERT_TRUE(data) << data.error().Message;
        EXPECT_EQ(data->Kind, c.Kind);
        EXPECT_EQ(data->Recorded, c.Recorded);
        EXPECT_EQ(data->Width, c.Width);
        EXPECT_EQ(data->Height, c.Height);
        EXPECT_EQ(data->DurationSeconds, c.Seconds);
        EXPECT_FALSE(data->Taken); // a video is no picture: <pdate> stays away from it
    }
}

// A phone writes the index behind the media: reaching it is a jump, not a read, so even behind
// more media than a metadata read may take the values are found.
TEST(VideoMetadata, IndexBehindTheMediaIsReachedByAJump) {
    const test::ScopedTimeZone zone("UTC-8");
    const test::TempDir dir;
    const std::string path = test::WriteSparseMp4IndexLast(
        dir / "phone.mp4", {k20240701091530, 1920, 1080, 187000}, size_t{kMetadataByteBudget} + (8u << 20));
    const Result<MediaMetadata> data = ReadMediaMetadata(path);
    ASSERT_TRUE(data) << data.error().Message;
    EXPECT_EQ(data->Kind, MediaKind::Video);
    EXPECT_EQ(data->Recorded, (CivilDateTime{2024, 7, 1, 17, 15, 30}));
    EXPECT_EQ(MetadataFieldText(MetadataField::Resolution, *data), "1920x1080");
}

// Box after small box up to the index, as a damaged or hostile file may be written: each must be
// looked at, so the reader would go through more than a metadata read may take (and, let go on,
// it would find the index). It stops at the byte budget with no data and why.
TEST(VideoMetadata, ManyBoxesBeforeTheIndexStopTheReadAtTheByteBudget) {
    const test::TempDir dir;
    const std::string whole = test::Mp4File({k20240701091530, 1920, 1080, 187000}, "isom");
    constexpr size_t kFtyp = 20;
    constexpr size_t kBoxSize = 17 << 10; // a little more than the reader's block
    constexpr size_t kBoxes = size_t{kMetadataByteBudget} / kBoxSize * 5 / 4;
    const std::string path = dir / "boxes.mp4";
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(pwrite(fd, whole.data(), kFtyp, 0), static_cast<ssize_t>(kFtyp));
    // Only the boxes' headers are written: their contents are holes, read as zeros.
    const std::string header = {0,
                                static_cast<char>(kBoxSize >> 16),
                                static_cast<char>(kBoxSize >> 8 & 0xFF),
                                static_cast<char>(kBoxSize & 0xFF),
                                'f',
                                'r',
                                'e',
                                'e'};
    for (size_t i = 0; i < kBoxes; ++i)
        ASSERT_EQ(pwrite(fd, header.data(), header.size(), static_cast<off_t>(kFtyp + i * kBoxSize)), 8);
    const auto index = static_cast<off_t>(kFtyp + kBoxes * kBoxSize);
    ASSERT_EQ(pwrite(fd, whole.data() + kFtyp, whole.size() - kFtyp, index),
              static_cast<ssize_t>(whole.size() - kFtyp));
    close(fd);

    const Result<MediaMetadata> data = ReadMediaMetadata(path);
    ASSERT_FALSE(data) << "read as kind " << static_cast<int>(data->Kind);
    EXPECT_EQ(data.error().Code, ETIMEDOUT);
    const std::shared_ptr<const MediaMetadata> cached = CachedMediaMetadata(path);
    EXPECT_EQ(cached->Kind, MediaKind::Other);
    EXPECT_EQ(cached->Unread, "the metadata takes too long to read");
}

TEST(VideoMetadata, ColumnTexts) {
    const test::ScopedTimeZone zone("UTC-8"); // eight hours east of UTC
    const test::TempDir dir;
    const std::string mp4 =
        dir.WriteFile("a.mp4", test::Mp4File({k20240701091530, 1920, 1080, 187000}, "isom"));
    const MediaMetadata data = *ReadMediaMetadata(mp4);
    EXPECT_EQ(MetadataFieldText(MetadataField::VideoDate, data), "2024-07-01 17:15:30");
    EXPECT_EQ(MetadataFieldText(MetadataField::Resolution, data), "1920x1080");
    EXPECT_EQ(MetadataFieldText(MetadataField::Duration, data), "3:07");
    EXPECT_EQ(MetadataFieldText(MetadataField::DateTaken, data), "");
}

TEST(VideoMetadata, SoundOnlyMp4IsStillAudio) {
    const test::TempDir dir;
    const std::string m4a =
        dir.WriteFile("song.m4a", test::Mp4File({k20240701091530, 0, 0, 125000}, "M4A ", false));
    const Result<MediaMetadata> data = ReadMediaMetadata(m4a);
    ASSERT_TRUE(data) << data.error().Message;
    EXPECT_EQ(data->Kind, MediaKind::Audio);
    EXPECT_EQ(data->DurationSeconds, 125);
    EXPECT_FALSE(data->Recorded);
    EXPECT_EQ(MetadataFieldText(MetadataField::Resolution, *data), "");
}

TEST(VideoMetadata, DamagedHeadersAreRefusedNotCrashed) {
    const test::TempDir dir;
    const std::string full = test::MatroskaFile({k20240701091530, 1920, 1080, 187000}, "matroska");
    const std::string mp4 = test::Mp4File({k20240701091530, 1920, 1080, 187000}, "isom");
    for (const std::string& content :
         {full.substr(0, 16), mp4.substr(0, 40), std::string("RIFF\0\0\0\0AVI ", 12)}) {
        const Result<MediaMetadata> data = ReadMediaMetadata(dir.WriteFile("cut.bin", content));
        if (data) {
            EXPECT_NE(data->Kind, MediaKind::Video);
        }
    }
}

} // namespace
} // namespace norvanta
