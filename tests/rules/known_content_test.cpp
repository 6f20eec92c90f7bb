// SPDX-License-Identifier: GPL-3.0-or-later
// Names computed from what the content readers have read before: pending until the file is read,
// then the name the real readers give.
#include "metadata/file_hash.h"
#include "metadata/media_metadata.h"
#include "rules/counter_groups.h"
#include "rules/new_name.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace norvanta {
namespace {

std::string Fixture(const char* name) {
    return std::string(NORVANTA_TEST_DATA_DIR) + "/metadata/" + name;
}

class KnownContent : public ::testing::Test {
protected:
    void SetUp() override {
        ClearMediaMetadataCache();
        ClearFileHashCache();
        m_real.PictureToolPresent = [] { return false; };
        m_known = KnownContentOnly(m_real);
    }
    void TearDown() override {
        ClearMediaMetadataCache();
        ClearFileHashCache();
    }
    std::string Copy(const char* fixture, const char* name) {
        const std::string path = m_dir / name;
        std::filesystem::copy_file(Fixture(fixture), path);
        return path;
    }
    test::TempDir m_dir;
    RenameOptions m_options;
    NameContext m_real;
    NameContext m_known;
};

// Every family of tags that needs the file's content waits for it; the others never do.
TEST_F(KnownContent, NamesWaitForTheContentTheyNeed) {
    const std::string song = Copy("tagged.mp3", "song.mp3");
    const std::string photo = Copy("camera.jpeg", "photo.jpeg");
    const std::string text = m_dir.WriteFile("notes.txt", "abc");
    const std::string fifo = m_dir / "pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        const char* Template;
        const std::string* Path;
        bool Waits;
    };
    const Case cases[] = {
        {"<artist> - <title>", &song, true},
        {"<camera>_<pdate>", &photo, true},
        {"<w>x<h>", &photo, true},
        {"<sha256:8>", &text, true},
        {"<crc32>_<md5>", &song, true},
        {"<name>_<mdate>_<dir>", &song, false},
        {"<###>_<date>", &text, false},
        // Nothing to read in a FIFO: known at once, and never opened
        {"<md5>_<artist>", &fifo, false},
    };
    m_options.MissingText = "none";
    for (const Case& c : cases) {
        m_options.Template = c.Template;
        const std::string waiting = GetNewFileName(m_options, *c.Path, 0, true, m_known);
        EXPECT_EQ(IsPendingName(waiting), c.Waits) << c.Template << " on " << *c.Path;
        // The real readers read it; from then on the cache-only names are theirs.
        const std::string read = GetNewFileName(m_options, *c.Path, 0, true, m_real);
        EXPECT_FALSE(IsFailedName(read)) << c.Template;
        EXPECT_EQ(GetNewFileName(m_options, *c.Path, 0, true, m_known), read) << c.Template;
        // An unchecked row keeps its name and reads nothing.
        EXPECT_FALSE(IsPendingName(GetNewFileName(m_options, *c.Path, 0, false, m_known)));
        ClearMediaMetadataCache();
        ClearFileHashCache();
    }
}

// A file that changed since it was read is read again: its old answer is not its name.
TEST_F(KnownContent, AChangedFileWaitsAgain) {
    const std::string path = m_dir.WriteFile("a.txt", "abc");
    m_options.Template = "<crc32>";
    EXPECT_EQ(GetNewFileName(m_options, path, 0, true, m_real), "352441c2.txt");
    EXPECT_EQ(GetNewFileName(m_options, path, 0, true, m_known), "352441c2.txt");
    m_dir.WriteFile("a.txt", "abcd");
    EXPECT_TRUE(IsPendingName(GetNewFileName(m_options, path, 0, true, m_known)));
}

// Counters that restart for each name place a row among the rows before it: while one of those
// waits for its file, so does every row after it, or a row would show a number it will not get.
TEST_F(KnownContent, RestartedCountersWaitForEveryRowBefore) {
    const std::string a = m_dir.WriteFile("a.txt", "x");
    const std::string b = m_dir.WriteFile("b.txt", "y");
    const std::string c = m_dir.WriteFile("c.txt", "x");
    const std::vector<std::string> paths = {a, b, c};
    m_options.Template = "<crc32:2>_<#>";
    m_options.RestartCounterPerName = true;
    // a and c are read, b is not.
    CachedFileHash(a, HashKind::Crc32);
    CachedFileHash(c, HashKind::Crc32);
    const auto names = [&](const NameContext& base) {
        const NameContext context =
            WithCounterGroups(base, m_options, [&](size_t row) { return paths[row]; });
        std::vector<std::string> out;
        for (size_t row = 0; row < paths.size(); ++row)
            out.push_back(GetNewFileName(m_options, paths[row], static_cast<int64_t>(row), true, context));
        return out;
    };
    const std::vector<std::string> waiting = names(m_known);
    EXPECT_FALSE(IsPendingName(waiting[0])) << waiting[0];
    EXPECT_TRUE(IsPendingName(waiting[1]));
    EXPECT_TRUE(IsPendingName(waiting[2])) << waiting[2];
    const std::vector<std::string> read = names(m_real);
    EXPECT_EQ(read, (std::vector<std::string>{"8c_1.txt", "fb_1.txt", "8c_2.txt"}));
    EXPECT_EQ(names(m_known), read);
}

// A digest, or a tag the reader does not know, reads the file's content for itself only: no
// picture or audio reader is asked (they were, for every tag in a name).
TEST_F(KnownContent, ADigestReadsNoMetadata) {
    const std::string song = Copy("tagged.mp3", "song.mp3");
    int metadataReads = 0;
    NameContext counting = m_real;
    counting.ReadMetadata = [&](const std::string& path) {
        ++metadataReads;
        return CachedMediaMetadata(path);
    };
    for (const char* tag : {"<sha256:8>", "<md5>_<crc32>", "<nothing>_<name>", "<x:2>"}) {
        m_options.Template = tag;
        GetNewFileName(m_options, song, 0, true, counting);
        EXPECT_EQ(metadataReads, 0) << tag;
    }
    m_options.Template = "<vdate>_<resolution>_<artist>";
    GetNewFileName(m_options, song, 0, true, counting);
    EXPECT_EQ(metadataReads, 1);
}

// A script that reads the row's tags waits too.
TEST_F(KnownContent, AScriptReadingTagsWaits) {
    const std::string song = Copy("tagged.mp3", "song.mp3");
    m_options.Script = "return row.artist .. row.ext";
    EXPECT_TRUE(IsPendingName(GetNewFileName(m_options, song, 0, true, m_known)));
    const std::string read = GetNewFileName(m_options, song, 0, true, m_real);
    EXPECT_FALSE(IsFailedName(read)) << read;
    EXPECT_EQ(GetNewFileName(m_options, song, 0, true, m_known), read);
}

TEST(KnownReads, TellWhatWasReadWithoutReading) {
    test::TempDir dir;
    ClearMediaMetadataCache();
    ClearFileHashCache();
    const std::string path = dir.WriteFile("a.bin", std::string(3 << 20, 'z'));
    EXPECT_EQ(KnownMediaMetadata(path), nullptr);
    CachedMediaMetadata(path);
    ASSERT_NE(KnownMediaMetadata(path), nullptr);
    EXPECT_EQ(KnownMediaMetadata(path)->Kind, MediaKind::Other);
    // Folders and missing files have nothing to read: known, and empty.
    ASSERT_NE(KnownMediaMetadata(dir.Path()), nullptr);
    EXPECT_TRUE(KnownFileHash(dir / "missing", HashKind::Md5).Read);

    EXPECT_FALSE(KnownFileHash(path, HashKind::Sha1).Read);
    // A digest cut short by its cancel is no answer: still to be read.
    const std::atomic<bool> cancel{true};
    EXPECT_FALSE(CachedFileHash(path, HashKind::Sha1, &cancel));
    EXPECT_FALSE(KnownFileHash(path, HashKind::Sha1).Read);
    const std::optional<std::string> digest = CachedFileHash(path, HashKind::Sha1);
    ASSERT_TRUE(digest);
    const KnownHash known = KnownFileHash(path, HashKind::Sha1);
    EXPECT_TRUE(known.Read);
    EXPECT_EQ(known.Digest, digest);
    EXPECT_FALSE(KnownFileHash(path, HashKind::Md5).Read);
    ClearMediaMetadataCache();
    ClearFileHashCache();
}

} // namespace
} // namespace norvanta
