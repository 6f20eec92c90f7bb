// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/folder_entries.h"

#include "support/temp_dir.h"

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace norvanta {
namespace {

using Listed = std::tuple<std::string, uint8_t, uint64_t>;

// Opens the folder anew, so each call reads from the start. The callers pass UINT64_MAX to get one
// reader and 0 to allow two. Names are copied into strings because they are looked up through the
// result, which ends with this function.
std::vector<Listed> Read(const std::string& folder, uint64_t twoReadersFrom, bool* complete = nullptr) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // EXPECT, because ASSERT returns without a value and cannot be used in a function that returns
    // one.
    EXPECT_GE(fd, 0);
    const FolderEntries read = ReadFolderEntries(fd, nullptr, twoReadersFrom);
    close(fd);
    if (complete) *complete = read.Complete;
    std::vector<Listed> listed;
    for (const FolderEntries::Entry& entry : read.Entries)
        listed.emplace_back(std::string(read.NameOf(entry)), entry.Type, entry.Ino);
    return listed;
}

// A big folder read in two halves gives exactly what one read gives, in the same order: no entry
// lost or doubled where the halves meet.
TEST(FolderEntriesTest, TwoReadersListWhatOneReaderLists) {
    test::TempDir dir;
    constexpr int kFiles = 3000;
    for (int i = 0; i < kFiles; ++i)
        dir.WriteFile("file_" + std::to_string(i) + ".jpg");
    for (int i = 0; i < 20; ++i)
        dir.MakeDir("folder_" + std::to_string(i));
    {
        const int fd = open(dir.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        // Asked beforehand, since otherwise both reads could be done by one reader and the
        // comparison would pass without testing anything.
        const bool inTwo = FolderReadsInTwo(fd, 0);
        close(fd);
        if (!inTwo) GTEST_SKIP() << "the temporary folder is not a hash-indexed ext4 folder";
    }

    bool oneComplete = false;
    bool twoComplete = false;
    const std::vector<Listed> one = Read(dir.Path(), UINT64_MAX, &oneComplete);
    const std::vector<Listed> two = Read(dir.Path(), 0, &twoComplete);

    EXPECT_TRUE(oneComplete);
    EXPECT_TRUE(twoComplete);
    // 3000 files and 20 folders make 3020, so "." and ".." must not be listed.
    ASSERT_EQ(one.size(), kFiles + 20u);
    EXPECT_EQ(two, one);
    const auto folders =
        std::count_if(two.begin(), two.end(), [](const Listed& e) { return std::get<1>(e) == DT_DIR; });
    EXPECT_EQ(folders, 20);
}

// A folder read from where an earlier read left it is read by one reader, from there.
TEST(FolderEntriesTest, ReadFromWhereTheFolderStands) {
    test::TempDir dir;
    for (int i = 0; i < 500; ++i)
        dir.WriteFile("n" + std::to_string(i));
    const int fd = open(dir.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // Too small for the whole folder: a record takes at least 24 bytes, so at most 170 of the 500
    // files fit and the read stops partway.
    std::vector<char> block(4096);
    ASSERT_GT(getdents64(fd, block.data(), block.size()), 0);
    // The threshold of 0 would allow two readers; the moved position alone rules them out.
    EXPECT_FALSE(FolderReadsInTwo(fd, 0));
    const FolderEntries rest = ReadFolderEntries(fd, nullptr, 0);
    close(fd);
    EXPECT_TRUE(rest.Complete);
    EXPECT_GT(rest.Entries.size(), 0u);
    // Only bounds are checked, because how many entries the first block took depends on the file
    // system.
    EXPECT_LT(rest.Entries.size(), 500u);
}

} // namespace
} // namespace norvanta
