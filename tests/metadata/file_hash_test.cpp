// SPDX-License-Identifier: GPL-3.0-or-later
#include "metadata/file_hash.h"

#include "filetime/file_times.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <zlib.h>

namespace norvanta {
namespace {

// Known digests of the standard test messages.
TEST(FileHash, EachKindGivesTheStandardDigest) {
    test::TempDir dir;
    // The name is not ASCII, so these cases also cover a path with multi-byte characters. The
    // digests expected for this file below are those of zero bytes of input.
    const std::string empty = dir.WriteFile("пустой.bin");
    const std::string abc = dir.WriteFile("abc.txt", "abc");
    struct Case {
        const std::string* Path;
        HashKind Kind;
        const char* Expected;
    };
    const Case cases[] = {
        {&abc, HashKind::Md5, "900150983cd24fb0d6963f7d28e17f72"},
        {&abc, HashKind::Sha1, "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {&abc, HashKind::Sha256, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {&abc, HashKind::Crc32, "352441c2"},
        {&empty, HashKind::Md5, "d41d8cd98f00b204e9800998ecf8427e"},
        {&empty, HashKind::Sha1, "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {&empty, HashKind::Sha256, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {&empty, HashKind::Crc32, "00000000"},
    };
    // The CRC-32 of no data is 0 and must still come as eight digits, so leading zeros count. The
    // path and the kind's number in the message tell which row failed.
    for (const Case& c : cases)
        EXPECT_EQ(FileHash(*c.Path, c.Kind), c.Expected) << *c.Path << " " << static_cast<int>(c.Kind);
}

TEST(FileHash, AFileOfManyBlocksGivesTheDigestOfItsWholeContent) {
    test::TempDir dir;
    // The size is 2,109,497 bytes, an odd number, so it is no multiple of any even block size and
    // the last block read is a short one.
    std::string content(2 * 1024 * 1024 + 12345, '\0');
    // The bytes vary with their position, so that a block lost, repeated or out of place changes
    // the digest; equal bytes would hide a swap. For i = 1, 2654435761 >> 13 is 324027, whose low
    // byte is 187.
    for (size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>((i * 2654435761u) >> 13);
    const std::string path = dir.WriteFile("big.bin", content);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // The reference is taken over the content in memory in a single call, so it does not depend on
    // how the file is read in blocks.
    ASSERT_EQ(EVP_Digest(content.data(), content.size(), digest, &length, EVP_sha256(), nullptr), 1);
    std::string hex;
    // Two hex digits and the terminating NUL.
    char byte[3];
    for (unsigned int i = 0; i < length; ++i) {
        std::snprintf(byte, sizeof byte, "%02x", digest[i]);
        hex += byte;
    }
    EXPECT_EQ(FileHash(path, HashKind::Sha256), hex);
    char crc[9];
    std::snprintf(crc, sizeof crc, "%08lx",
                  crc32_z(0, reinterpret_cast<const Bytef*>(content.data()), content.size()));
    EXPECT_EQ(FileHash(path, HashKind::Crc32), crc);
}

TEST(FileHash, OnlyRegularReadableFilesHaveADigest) {
    test::TempDir dir;
    const std::string fifo = dir / "pipe";
    // If the pipe could not be made, its path would merely be absent and the loop would pass
    // without testing a FIFO.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {dir.Path(), fifo, dir / "absent"})
        EXPECT_EQ(FileHash(path, HashKind::Md5), std::nullopt) << path;
}

TEST(FileHash, ACancelledDigestIsNothingAndNotRemembered) {
    test::TempDir dir;
    ClearFileHashCache();
    const std::string path = dir.WriteFile("a.txt", "abc");
    // The flag is set before the call, so the digest is cancelled from the start and the outcome
    // does not depend on timing.
    std::atomic<bool> cancel{true};
    EXPECT_EQ(CachedFileHash(path, HashKind::Crc32, &cancel), std::nullopt);
    // The file has not changed since the cancelled call. Had that call left an empty result in the
    // cache, it would come back here.
    EXPECT_EQ(CachedFileHash(path, HashKind::Crc32), "352441c2");
}

TEST(FileHash, TheCacheHoldsWhileSizeAndModificationTimeHold) {
    test::TempDir dir;
    ClearFileHashCache();
    const std::string path = dir.WriteFile("a.txt", "abc");
    FileTimes times;
    times.Accessed = times.Modified = EncodeDateTime(2020, 1, 2, 3, 4, 5);
    // A fixed time is set so that the rewritten file can be given exactly the same one later.
    ASSERT_TRUE(WriteFileTimes(path, times).has_value());
    EXPECT_EQ(CachedFileHash(path, HashKind::Crc32), "352441c2");
    EXPECT_EQ(CachedFileHash(path, HashKind::Md5), "900150983cd24fb0d6963f7d28e17f72"); // kept apart by kind
    // Same size, same time: the kept digest (no read).
    dir.WriteFile("a.txt", "xyz");
    // Writing the file gave it a new modification time, so the old one is put back; "xyz" has
    // three bytes like "abc", so the size holds as well.
    ASSERT_TRUE(WriteFileTimes(path, times).has_value());
    EXPECT_EQ(CachedFileHash(path, HashKind::Crc32), "352441c2");
    // Another time: read again.
    times.Modified = EncodeDateTime(2021, 1, 2, 3, 4, 5);
    ASSERT_TRUE(WriteFileTimes(path, times).has_value());
    EXPECT_EQ(CachedFileHash(path, HashKind::Crc32), FileHash(path, HashKind::Crc32));
    // Guards the line above, which would also hold if both calls gave the old digest.
    EXPECT_NE(CachedFileHash(path, HashKind::Crc32), "352441c2");
}

} // namespace
} // namespace norvanta
