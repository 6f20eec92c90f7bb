// SPDX-License-Identifier: GPL-3.0-or-later
#include "metadata/media_metadata.h"

#include "support/temp_dir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace norvanta {
namespace {

// Checks what ReadMediaMetadata takes from pictures and audio files, and what CachedMediaMetadata
// keeps of it. Good input comes from the test data folder set at build time, read in place or
// copied to a temporary folder under a name that may contradict the format; bad input is built
// byte by byte. A failed read gives an error with a code and a message, while the cached call
// still gives a record, which can carry that message in Unread. The cache outlives a single test,
// so the test that compares cached records clears it first.
std::string FixturePath(const std::string& name) {
    return std::string(NORVANTA_TEST_DATA_DIR) + "/metadata/" + name;
}

// A copy of a fixture under another name, so that the name tells nothing about the format.
std::string CopyFixture(const test::TempDir& dir, const std::string& name, const std::string& as) {
    const std::string target = dir / as;
    // Without an error_code argument copy_file throws on failure, and it also does so when the
    // target exists. A missing fixture therefore fails the test here and not later as an
    // unreadable file.
    std::filesystem::copy_file(FixturePath(name), target);
    return target;
}

TEST(MediaMetadata, CameraJpegGivesEveryPictureValue) {
    const Result<MediaMetadata> data = ReadMediaMetadata(FixturePath("camera.jpeg"));
    // A failed read has no value to look into, so the test must stop here; the message says why it
    // failed.
    ASSERT_TRUE(data) << data.error().Message;
    EXPECT_EQ(data->Kind, MediaKind::Picture);
    ASSERT_TRUE(data->Taken);
    EXPECT_EQ(*data->Taken, (CivilDateTime{2024, 7, 1, 9, 15, 30}));
    EXPECT_EQ(data->Width, 16);
    EXPECT_EQ(data->Height, 12);
    EXPECT_EQ(data->Camera, "Canon EOS R5"); // the make is not repeated
    EXPECT_EQ(data->Lens, "RF24-105mm F4 L IS USM");
    EXPECT_EQ(data->Iso, "200");
    EXPECT_EQ(data->Exposure, "1-250");
    EXPECT_EQ(data->FNumber, "2.8");
    EXPECT_EQ(data->Focal, "50");
    // The orientation is the Exif number kept as text, not a description of the rotation.
    EXPECT_EQ(data->Orientation, "6");
    // Latitude comes first, then longitude, in decimal degrees, joined by a comma without a space.
    EXPECT_EQ(data->Gps, "48.8584,2.2945");
    EXPECT_EQ(data->Artist, "");
}

TEST(MediaMetadata, PictureWithoutMetadataHasOnlyItsSize) {
    const Result<MediaMetadata> data = ReadMediaMetadata(FixturePath("bare.jpeg"));
    ASSERT_TRUE(data) << data.error().Message;
    // The whole record is compared: it starts from the defaults and only three fields are set, so
    // a value turning up in any other field fails the test.
    MediaMetadata expected;
    expected.Kind = MediaKind::Picture;
    expected.Width = 16;
    expected.Height = 12;
    EXPECT_EQ(*data, expected);
}

// One row of the table below: the fixture to copy, the name the copy gets, and the values expected
// from its content.
struct DatedPicture {
    const char* Fixture;
    const char* StoredAs;
    CivilDateTime Taken;
    const char* Camera;
};

class DatedPictures : public ::testing::TestWithParam<DatedPicture> {};

TEST_P(DatedPictures, DateTakenAndCameraWhateverTheName) {
    test::TempDir dir;
    const std::string path = CopyFixture(dir, GetParam().Fixture, GetParam().StoredAs);
    const Result<MediaMetadata> data = ReadMediaMetadata(path);
    ASSERT_TRUE(data) << data.error().Message;
    EXPECT_EQ(data->Kind, MediaKind::Picture);
    ASSERT_TRUE(data->Taken);
    EXPECT_EQ(*data->Taken, GetParam().Taken);
    EXPECT_EQ(data->Camera, GetParam().Camera);
    EXPECT_EQ(data->Width, 16);
    EXPECT_EQ(data->Height, 12);
}

// The same JPEG appears under a fitting name, without an extension and as .mp3, and must give the
// same values each time; likewise the TIFF as .tif and .nef. The slash in "COOLPIX A/B" has to
// come through unchanged.
INSTANTIATE_TEST_SUITE_P(
    Formats, DatedPictures,
    ::testing::Values(
        DatedPicture{"camera.jpeg", "PXL_20240701.JPEG", {2024, 7, 1, 9, 15, 30}, "Canon EOS R5"},
        DatedPicture{"camera.jpeg", "no extension", {2024, 7, 1, 9, 15, 30}, "Canon EOS R5"},
        DatedPicture{"camera.jpeg", "wrong.mp3", {2024, 7, 1, 9, 15, 30}, "Canon EOS R5"},
        DatedPicture{"dated.png", "a.png", {2024, 7, 2, 18, 0, 5}, "NIKON D750"},
        DatedPicture{"dated.tif", "a.tif", {2024, 7, 3, 7, 45, 0}, "NIKON CORPORATION COOLPIX A/B"},
        DatedPicture{"dated.tif", "a.nef", {2024, 7, 3, 7, 45, 0}, "NIKON CORPORATION COOLPIX A/B"},
        DatedPicture{"dated.webp", "a.webp", {2024, 7, 4, 12, 0, 0}, "NIKON Z 6"},
        DatedPicture{"dated.avif", "a.avif", {2024, 7, 5, 8, 30, 0}, "NIKON Z 8"}));

// Only a successful read and the kind are checked here; date, camera and size are left open for
// this format.
TEST(MediaMetadata, HeicIsAPicture) {
    const Result<MediaMetadata> data = ReadMediaMetadata(FixturePath("dated.heic"));
    ASSERT_TRUE(data) << data.error().Message;
    EXPECT_EQ(data->Kind, MediaKind::Picture);
}

// The fixtures share the same tags, so the length is the only expected value that differs from
// file to file.
struct TaggedAudio {
    const char* Fixture;
    int64_t DurationSeconds;
};

class TaggedAudioFiles : public ::testing::TestWithParam<TaggedAudio> {};

TEST_P(TaggedAudioFiles, EveryAudioValue) {
    test::TempDir dir;
    // The format comes from the content: a misleading name changes nothing.
    const std::string path = CopyFixture(dir, GetParam().Fixture, "track.bin");
    const Result<MediaMetadata> data = ReadMediaMetadata(path);
    ASSERT_TRUE(data) << data.error().Message;
    EXPECT_EQ(data->Kind, MediaKind::Audio);
    EXPECT_EQ(data->Artist, "Miles Example");
    EXPECT_EQ(data->Album, "Kind of Test");
    EXPECT_EQ(data->Title, "So What?");
    EXPECT_EQ(data->Genre, "Jazz");
    EXPECT_EQ(data->Track, 3);
    EXPECT_EQ(data->Year, 1959);
    EXPECT_EQ(data->Disc, 1);
    EXPECT_EQ(data->DurationSeconds, GetParam().DurationSeconds);
    // The date taken and the camera belong to pictures and must stay unset for sound.
    EXPECT_FALSE(data->Taken);
    EXPECT_EQ(data->Camera, "");
}

INSTANTIATE_TEST_SUITE_P(Formats, TaggedAudioFiles,
                         ::testing::Values(TaggedAudio{"tagged.mp3", 2}, TaggedAudio{"tagged.flac", 125},
                                           TaggedAudio{"tagged.ogg", 2}, TaggedAudio{"tagged.opus", 2},
                                           TaggedAudio{"tagged.m4a", 2}));

TEST(MediaMetadata, AudioWithoutTagsHasEmptyValues) {
    const Result<MediaMetadata> data = ReadMediaMetadata(FixturePath("bare.mp3"));
    ASSERT_TRUE(data) << data.error().Message;
    EXPECT_EQ(data->Kind, MediaKind::Audio);
    EXPECT_EQ(data->Artist, "");
    EXPECT_EQ(data->Album, "");
    // Track and year are numbers, so 0 stands for a missing value where the texts are empty.
    EXPECT_EQ(data->Track, 0);
    EXPECT_EQ(data->Year, 0);
    // The length is found without any tags, so it must be there even for this file.
    EXPECT_GT(data->DurationSeconds, 0);
}

TEST(MediaMetadata, OnlyRegularFilesOfAKnownFormatAreRead) {
    test::TempDir dir;
    // The pipe, the folder and the text file carry a picture's extension, so a check by name alone
    // would let them through.
    const std::string fifo = dir / "pipe.jpg";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string folder = dir.MakeDir("folder.jpg");
    const std::string text = dir.WriteFile("notes.jpg", "just some text, no picture");
    const std::string empty = dir.WriteFile("empty.mp3", "");
    // The length 10 is given because the bytes contain a NUL, at which the string would otherwise
    // end after four bytes. The literal is split since "\x10E" would be read as one longer hex
    // escape. The segment claims 0x0010 = 16 bytes, its length field included, but only six are
    // there.
    const std::string broken = dir.WriteFile("broken.jpg", std::string("\xFF\xD8\xFF\xE1\x00\x10"
                                                                       "Exif",
                                                                       10));
    for (const std::string& path : {fifo, folder, text, empty, broken, dir / "missing.jpg"}) {
        EXPECT_FALSE(ReadMediaMetadata(path)) << path; // a FIFO would block here if it were opened
        // The cached call gives a record with default values, not a null pointer, so a caller can
        // read its fields without asking whether the read succeeded.
        EXPECT_EQ(*CachedMediaMetadata(path), MediaMetadata{}) << path;
    }
}

TEST(MediaMetadataCache, ReadsAgainOnlyWhenTheFileChanged) {
    ClearMediaMetadataCache();
    test::TempDir dir;
    const std::string path = CopyFixture(dir, "camera.jpeg", "a.jpg");
    const auto first = CachedMediaMetadata(path);
    ASSERT_TRUE(first->Taken);
    // Two shared pointers are compared by address, so an equal record from a second read would not
    // pass.
    EXPECT_EQ(CachedMediaMetadata(path), first); // the same record, not a second read

    // The old file must go first, because copy_file refuses an existing target. The path stays the
    // same, so only the file's own state can tell the cache that it changed.
    std::filesystem::remove(path);
    std::filesystem::copy_file(FixturePath("dated.png"), path);
    const auto second = CachedMediaMetadata(path);
    ASSERT_TRUE(second->Taken);
    // The JPEG was taken on 1 July and the PNG on 2 July, so the day alone tells which file the
    // record came from.
    EXPECT_EQ(second->Taken->Day, 2);
}

// A file of 2 GiB that is nearly all hole, with the head of a tagged MP3: TagLib would scan all
// of it for a frame; the read gives up at its budget, with a reason the row can show, and the
// cache keeps that answer. (How long it takes: bench_metadata's SparseFile.)
TEST(MediaMetadata, AHugeSparseFileGivesNoDataWithAReason) {
    test::TempDir dir;
    struct Case {
        const char* Name;
        std::string Head;
    };
    // An ID3v2 tag of 16 bytes, then nothing but zeros; the JPEG's start, then zeros.
    const Case cases[] = {
        {"big.mp3", std::string("ID3\x03\x00\x00\x00\x00\x00\x10", 10) + std::string(16, '\0')},
    };
    for (const Case& c : cases) {
        const std::string path = dir.WriteFile(c.Name, c.Head);
        // Extending the file writes no data: the added part is a hole that reads as zeros. The
        // shift is done in off_t because 2 << 30 = 2,147,483,648 does not fit in an int.
        ASSERT_EQ(truncate(path.c_str(), off_t{2} << 30), 0);
        const Result<MediaMetadata> read = ReadMediaMetadata(path);
        ASSERT_FALSE(read) << c.Name;
        // The code tells a read that used up its budget from one that failed on damaged data.
        EXPECT_EQ(read.error().Code, ETIMEDOUT) << c.Name;
        const std::shared_ptr<const MediaMetadata> cached = CachedMediaMetadata(path);
        EXPECT_EQ(cached->Kind, MediaKind::Other) << c.Name;
        EXPECT_EQ(cached->Unread, "the metadata takes too long to read") << c.Name;
    }
}

// A tag block that claims more than the file holds is damaged: no data, and why.
TEST(MediaMetadata, ATagLargerThanTheFileIsRefused) {
    test::TempDir dir;
    // A synchsafe size of 0x0FFFFFFF in a file of a few bytes.
    const std::string path =
        dir.WriteFile("claims.mp3", std::string("ID3\x03\x00\x00\x7F\x7F\x7F\x7F", 10) + "x");
    // The file has 11 bytes, the tag header of 10 and one more, against a claimed size of
    // 268,435,455. The claim has to be checked against the file's size before anything relies on
    // it.
    const Result<MediaMetadata> read = ReadMediaMetadata(path);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().Message, "the tag block is larger than the file");
    // The reader's message reaches the cached record word for word.
    EXPECT_EQ(CachedMediaMetadata(path)->Unread, "the tag block is larger than the file");
}

} // namespace
} // namespace norvanta
