// SPDX-License-Identifier: GPL-3.0-or-later
#include "rules/new_name.h"
#include "rules/replace_meta.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace norvanta {
namespace {

// Checks that the digest tags of a name template give the digests of real files, and that a file
// is read for a digest only when the template asks for one. The tests write small files to a
// temporary folder, set the template in m_options and compare what NewName builds through
// m_context. The second test swaps the ReadHash hook there, first to record each request and then
// to fail.
class HashTags : public ::testing::Test {
protected:
    void SetUp() override {
        m_context.PictureToolPresent = [] { return false; };
    }
    std::string NewName(const std::string& path) {
        return GetNewFileName(m_options, path, 0, true, m_context);
    }
    test::TempDir m_dir;
    RenameOptions m_options;
    NameContext m_context;
};

TEST_F(HashTags, EachDigestTagAndItsShortForm) {
    const std::string cyrillic = m_dir.WriteFile("Отчёт.txt", "abc");
    const std::string japanese = m_dir.WriteFile("写真アルバム.txt", "abc");
    // Empty is not missing: the CRC-32 of no bytes is zero, written with all eight digits, so the
    // missing text must not appear.
    const std::string greek = m_dir.WriteFile("Ημερολόγιο.txt", "");
    const std::string nfd = m_dir.WriteFile("Cafe\xCC\x81.txt", "abc");
    const std::string folder = m_dir.MakeDir("folder");
    const std::string fifo = m_dir / "pipe";
    // A plain blocking open of a FIFO without a writer waits for one, so digesting this path could
    // hang the test.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        const char* Template;
        const std::string* Path;
        const char* Expected;
    };
    const Case cases[] = {
        {"<md5>", &cyrillic, "900150983cd24fb0d6963f7d28e17f72.txt"},
        {"<sha1>", &japanese, "a9993e364706816aba3e25717850c26c9cd0d89d.txt"},
        {"<sha256>", &nfd, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad.txt"},
        {"<crc32>", &greek, "00000000.txt"},
        {"<sha256:8>_<name>", &cyrillic, "ba7816bf_Отчёт.txt"},
        {"<name>-<md5:4>-<crc32:2>", &japanese, "写真アルバム-9001-35.txt"},
        {"<sha1:999>", &nfd, "a9993e364706816aba3e25717850c26c9cd0d89d.txt"}, // no more digits than there are
        // Not tags: they stay as written
        {"<sha256:0><sha256:x><SHA1>", &nfd, "<sha256:0><sha256:x><SHA1>.txt"},
        // No content to digest: the missing-data text
        {"<md5>_<name>", &fifo, "none_pipe"},
    };
    m_options.MissingText = "none";
    for (const Case& c : cases) {
        m_options.Template = c.Template;
        EXPECT_EQ(NewName(*c.Path), c.Expected) << c.Template << " on " << *c.Path;
    }
    m_options.DirRename = true;
    m_options.Template = "<crc32>";
    EXPECT_EQ(ReplaceMeta(m_options, "<crc32>", folder, 0, m_context), "none");
}

TEST_F(HashTags, OnlyANameThatAsksForADigestReadsTheFile) {
    const std::string path = m_dir.WriteFile("a.txt", "abc");
    std::vector<HashKind> asked;
    // Records the kind, then passes the call on, so the names still carry real digests.
    m_context.ReadHash = [&](const std::string& p, HashKind kind) {
        asked.push_back(kind);
        return CachedFileHash(p, kind);
    };
    m_options.Template = "<name>_<mdate:%Y>_<camera>";
    NewName(path);
    EXPECT_TRUE(asked.empty());
    m_options.Template = "<sha1:6>_<crc32>";
    EXPECT_EQ(NewName(path), "a9993e_352441c2.txt");
    // Comparing the whole vector fixes both the number and the order of the reads: one for each
    // tag, from left to right.
    EXPECT_EQ(asked, (std::vector<HashKind>{HashKind::Sha1, HashKind::Crc32}));
    // A digest that could not be had (a cancelled run) gives the missing-data text.
    m_context.ReadHash = [](const std::string&, HashKind) { return std::optional<std::string>(); };
    m_options.MissingText = "x";
    EXPECT_EQ(NewName(path), "x_x.txt");
}

} // namespace
} // namespace norvanta
