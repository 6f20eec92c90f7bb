// SPDX-License-Identifier: GPL-3.0-or-later
#include "filelist/list_snapshot.h"

#include "filelist/file_list.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace norvanta {
namespace {

// Paths with the bytes a line format could lose: tabs, line ends, backslashes, invalid UTF-8.
TEST(ListSnapshot, TextKeepsEveryByte) {
    ListSnapshot snapshot;
    snapshot.Rows = {{"/d/plain.txt", true},
                     {"/d/tab\there.txt", false},
                     {"/d/line\nend\r.txt", true},
                     {"/d/back\\slash\\t.txt", false},
                     {std::string("/d/\xff\xfe.bin"), true}};
    snapshot.CustomNames = {{"/d/tab\there.txt", "new\tname"}, {"/d/plain.txt", ""}};
    snapshot.CustomNamesInUse = true;
    snapshot.Page = 6;
    const Result<ListSnapshot> back = ReadListSnapshot(WriteListSnapshot(snapshot));
    ASSERT_TRUE(back.has_value()) << back.error().Message;
    EXPECT_EQ(*back, snapshot);
    // One row a line, whatever its bytes.
    const std::string text = WriteListSnapshot(snapshot);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3 + 5 + 2);
}

TEST(ListSnapshot, OtherTextIsRefused) {
    EXPECT_FALSE(ReadListSnapshot("").has_value());
    EXPECT_FALSE(ReadListSnapshot("row\t1\t/a\n").has_value());
    EXPECT_FALSE(ReadListSnapshot("norvanta-list-snapshot 1\nwhat\n").has_value());
}

// Taken from one list and put in a fresh one: the same rows in order, marks and names; a file
// gone in between is left out.
TEST(ListSnapshot, CarriesRowsMarksAndNames) {
    test::TempDir dir;
    const std::string a = dir.WriteFile("a.txt"), b = dir.WriteFile("b.txt"), c = dir.WriteFile("c.txt");
    FileListModel list;
    for (const std::string& path : {c, a, b})
        list.AddFileToList(path);
    list.FinishAdding();
    list.UncheckRows({1});
    list.SetCustomName(b, "bee.txt");
    list.SetCustomNamesInUse(true);
    const ListSnapshot snapshot = TakeListSnapshot(list);
    EXPECT_EQ(snapshot.Rows, (std::vector<std::pair<std::string, bool>>{{c, true}, {a, false}, {b, true}}));

    std::filesystem::remove(c);
    FileListModel fresh;
    RestoreListSnapshot(fresh, *ReadListSnapshot(WriteListSnapshot(snapshot)));
    EXPECT_EQ(fresh.FileList(), (std::vector<std::string>{a, b}));
    EXPECT_FALSE(fresh.IsChecked(0));
    EXPECT_TRUE(fresh.IsChecked(1));
    ASSERT_NE(fresh.CustomName(b), nullptr);
    EXPECT_EQ(*fresh.CustomName(b), "bee.txt");
    EXPECT_TRUE(fresh.CustomNamesInUse());
}

} // namespace
} // namespace norvanta
