// SPDX-License-Identifier: GPL-3.0-or-later
#include "filelist/file_list.h"
#include "filelist/list_cells.h"
#include "filelist/natural_compare.h"

#include "support/temp_dir.h"

#include <algorithm>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <random>
#include <sys/stat.h>

namespace norvanta {
namespace {

using Lines = std::vector<std::string>;

// Names become paths under /d/, a folder the tests never create, so rows come from the text alone.
// FinishAdding closes the batch before a test reads the rows or the extension boxes.
FileListModel& Fill(FileListModel& model, const Lines& names) {
    for (const std::string& name : names)
        model.AddFileToList("/d/" + name);
    model.FinishAdding();
    return model;
}

// Reads the rows as shown, after filter and sort. AllFileList gives the unfiltered list instead,
// and some tests compare both.
Lines Names(const FileListModel& model) {
    Lines out;
    for (size_t row = 0; row < model.RowCount(); ++row)
        out.push_back(model.CellText(row, ColumnKind::FileName));
    return out;
}

std::vector<std::string> Captions(const FileListModel& model) {
    std::vector<std::string> out;
    for (const ExtensionBox& box : model.ExtensionBoxes())
        out.push_back(box.Caption);
    return out;
}

TEST(ListFilterTest, ExpressionOnTheFileName) {
    struct Case {
        std::string pattern;
        bool ignoreExt;
        Lines shown;
    };
    // Holds a pair that differs only in case, a name with a line break and one that is not valid
    // UTF-8, so that each pattern also shows what it leaves out.
    const Lines names = {"a1.txt", "A1.txt", "notes.txt", "b.jpg", "line\nbreak", "\xff\xfe.txt"};
    // With ignoreExt the extension is cut off before matching, so "txt$" finds nothing and
    // "^notes$" finds notes.txt. A dot matches a line break ("e.b") but not an invalid byte:
    // "^..\\.txt$" passes over "\xff\xfe.txt". The folder is not searched ("d/"), and a malformed
    // pattern shows no rows instead of all.
    const Case cases[] = {
        {"", false, names},
        {"^a", false, {"a1.txt"}},
        {"txt$", false, {"a1.txt", "A1.txt", "notes.txt", "\xff\xfe.txt"}},
        {"txt$", true, {}},
        {"^notes$", true, {"notes.txt"}},
        {"e.b", false, {"line\nbreak"}},
        {"^..\\.txt$", false, {"a1.txt", "A1.txt"}},
        {"^\\.txt", false, {}},
        {"d/", false, {}},
        {"(", false, {}},
        {"[", false, {}},
        {"\\d", false, {"a1.txt", "A1.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        FileListModel model;
        Fill(model, names);
        // Unchecks a1.txt and A1.txt before filtering. The checked count must still equal the
        // number of rows shown, so a filter has to check again what it shows: "^a" leaves one row,
        // and that row counts as checked.
        model.UncheckRows({0, 1});
        model.ApplyFilter(c.pattern, c.ignoreExt);
        EXPECT_EQ(Names(model), c.shown);
        EXPECT_EQ(model.CheckedCount(), c.shown.size());
        EXPECT_EQ(model.AllFileCount(), names.size());
    }
}

TEST(ListFilterTest, ExtensionBoxesPickRows) {
    const Lines names = {"1.jpg", "2.PNG", "3.txt", "4.Jpg", "noext"};
    FileListModel model;
    Fill(model, names);
    // Captions are in lower case and in order of first appearance. 1.jpg and 4.Jpg share a box,
    // and noext adds none.
    EXPECT_EQ(Captions(model), (std::vector<std::string>{".jpg", ".png", ".txt"}));

    struct Case {
        std::vector<bool> checked;
        Lines shown;
    };
    // A name without an extension goes with the last box: noext disappears when .txt is unchecked
    // and stays when .txt is the only one checked. No box checked shows the same rows as every box
    // checked.
    const Case cases[] = {
        {{true, true, true}, names},
        {{true, false, true}, {"1.jpg", "3.txt", "4.Jpg", "noext"}},
        {{true, true, false}, {"1.jpg", "2.PNG", "4.Jpg"}},
        {{false, false, false}, names},
        {{false, false, true}, {"3.txt", "noext"}},
        {{true, false, false}, {"1.jpg", "4.Jpg"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.checked));
        // The model is shared by the cases and keeps its box states, so every box is set each
        // time. The empty pattern then leaves the choice of rows to the boxes alone.
        for (size_t i = 0; i < c.checked.size(); ++i)
            model.SetExtensionBoxChecked(i, c.checked[i]);
        model.ApplyFilter("", false);
        EXPECT_EQ(Names(model), c.shown);
        EXPECT_EQ(model.ExtensionBoxes().size(), 3u) << "a filter keeps the boxes";
    }
}

// The extensions .a to .i take boxes 0 to 8. The tenth, .j, falls under "other..." at index 9,
// which is also the last box and so decides about "plain".
TEST(ListFilterTest, TenExtensionsGiveNineBoxesAndOther) {
    Lines names;
    for (int i = 0; i < 10; ++i)
        names.push_back("f." + std::string(1, static_cast<char>('a' + i)));
    names.push_back("plain");
    FileListModel model;
    Fill(model, names);
    ASSERT_EQ(model.ExtensionBoxes().size(), 10u);
    EXPECT_EQ(Captions(model).back(), "other...");
    EXPECT_EQ(Captions(model)[8], ".i");
    // Eleven names less f.j and plain leave nine rows.
    model.SetExtensionBoxChecked(9, false);
    model.ApplyFilter("", false);
    EXPECT_EQ(model.RowCount(), 9u) << "the tenth extension and the file without one are hidden";
    EXPECT_EQ(std::count(names.begin(), names.end(), "f.j"), 1);
    EXPECT_EQ(Names(model).back(), "f.i");

    // Nine names but eight extensions, since a.1 and A.1 share .1. No "other..." box is added at
    // this size.
    FileListModel eight;
    Fill(eight, {"a.1", "a.2", "a.3", "a.4", "a.5", "a.6", "a.7", "a.8", "A.1"});
    EXPECT_EQ(eight.ExtensionBoxes().size(), 8u);
}

// Runs of one extension are looked at once; a name that only ends like the run's extension
// (a file named ".jpg", a folder named "x.jpg") does not have it.
TEST(ListFilterTest, BoxesFollowTheExtensionsOfRunsAndTheirBreaks) {
    FileListModel model;
    // Only the part from the last dot counts, so d.tar.gz gives .gz. c.JPG adds no second box, and
    // neither does f.jpg after the run was broken.
    Fill(model, {"a.jpg", "b.x.jpg", ".jpg", "c.JPG", "d.tar.gz", "e", "f.jpg", "g.png"});
    EXPECT_EQ(Captions(model), (std::vector<std::string>{".jpg", ".gz", ".png"}));
    FileListModel paths;
    // Added one by one because Fill would put every name directly under /d/, while this case needs
    // a dot in a folder name.
    for (const char* path : {"/p/a.jpg", "/p/.jpg", "/p/x.jpg/y", "/q/b.txt"})
        paths.AddFileToList(path);
    paths.FinishAdding();
    EXPECT_EQ(Captions(paths), (std::vector<std::string>{".jpg", ".txt"}));
}

TEST(ListFilterTest, AddingAfterAFilterMakesTheShownRowsTheWholeList) {
    FileListModel model;
    Fill(model, {"a.jpg", "b.txt"});
    model.ApplyFilter("jpg", false);
    ASSERT_EQ(model.RowCount(), 1u);
    // Adding while b.txt is hidden drops it for good: the full list becomes a.jpg and c.jpg, and
    // the empty filter below brings back two rows, not three.
    model.AddFileToList("/d/c.jpg");
    model.FinishAdding();
    EXPECT_EQ(model.AllFileList(), (Lines{"/d/a.jpg", "/d/c.jpg"}));
    model.ApplyFilter("", false);
    EXPECT_EQ(model.RowCount(), 2u);
    // A hidden path is not a listed one.
    model.ApplyFilter("^c", false);
    // "^c" has hidden a.jpg, so the same path is accepted as new.
    EXPECT_TRUE(model.AddFileToList("/d/a.jpg"));
}

TEST(NaturalCompareTest, Orders) {
    struct Case {
        std::string a;
        std::string b;
        int sign;
    };
    // Digit runs compare by value, so leading zeros don't count and 900 beats the 1 of "1.5 KB".
    // Other characters compare as unsigned bytes: "F" comes before "f", and 0xe4 after "z", where
    // a signed char would put it first. The longest numbers exceed 64 bits, and the last pair of
    // them would tie if values were capped at the 64-bit maximum. The "-" in "x-1" is a plain
    // character, not a sign.
    const Case cases[] = {
        {"", "", 0},
        {"", "a", -1},
        {"file2", "file10", -1},
        {"File", "file", -1},
        {"B", "a", -1},
        {"007", "7", 0},
        {"a007b", "a7b", 0},
        {"a7", "a7x", -1},
        {"z", "\xe4\xb8\xad", -1},
        {"900 B", "1.5 KB", 1},
        {"99999999999999999999999", "100000000000000000000000", -1},
        {"18446744073709551617", "18446744073709551616", 1},
        {"x-1", "x1", -1},
    };
    for (const Case& c : cases) {
        int r = NaturalCompare(c.a, c.b);
        // Reduces the result to -1, 0 or 1, because only its sign is expected to match.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
        // Swapping the arguments must turn the sign around, as a sort needs a consistent order.
        int back = NaturalCompare(c.b, c.a);
        EXPECT_EQ((back > 0) - (back < 0), -c.sign) << c.b << " vs " << c.a;
    }
}

TEST(ListSortTest, HeaderClicksSortAndReverse) {
    FileListModel model;
    Fill(model, {"file10", "File", "file2", "file"});
    EXPECT_EQ(model.RowNumberText(0), "1");
    // The row number and icon columns refuse to sort and return false.
    EXPECT_FALSE(model.SortByColumn(0, ColumnKind::RowNumber));
    EXPECT_FALSE(model.SortByColumn(1, ColumnKind::Icon));
    model.UncheckRows({2}); // file2
    model.SetStatus(2, "st2");

    ASSERT_TRUE(model.SortByColumn(2, ColumnKind::FileName));
    EXPECT_EQ(Names(model), (Lines{"File", "file", "file2", "file10"}));
    EXPECT_TRUE(model.SortAscending());
    // Row numbers depend on the sort direction, not on the old places: File was second, yet its
    // row shows 4, because an ascending sort numbers the four rows from the bottom. The descending
    // sort below starts at 1 again.
    EXPECT_EQ(model.RowNumberText(0), "4");
    EXPECT_EQ(model.RowNumberText(3), "1");
    EXPECT_FALSE(model.IsChecked(2)) << "the mark went with file2";
    EXPECT_EQ(model.Status(2), "st2");
    EXPECT_EQ(model.AllFileList(), (Lines{"/d/file10", "/d/File", "/d/file2", "/d/file"}))
        << "the unfiltered list keeps its order";

    // A second click on the same column reverses the order.
    model.SortByColumn(2, ColumnKind::FileName);
    EXPECT_EQ(Names(model), (Lines{"file10", "file2", "file", "File"}));
    EXPECT_EQ(model.RowNumberText(0), "1");

    // The callback is asked by row position before the sort: file10 has "b", file2 "a", file "d"
    // and File "c". Sorting a to d gives file2, file10, File, file. A click on another column
    // starts ascending, though the last sort was descending.
    std::vector<std::string> newNames = {"b", "a", "d", "c"};
    model.SortByColumn(3, ColumnKind::NewFileName, [&](size_t row) { return newNames[row]; });
    EXPECT_EQ(model.SortColumn(), 3);
    EXPECT_TRUE(model.SortAscending());
    EXPECT_EQ(Names(model), (Lines{"file2", "file10", "File", "file"}));
}

// Sizes and times sort by their values, not by the texts the cells show ("1.5 KB" before
// "900 B" by text, "1.43 MB" before "10 B").
TEST(ListSortTest, SizesAndTimesSortByTheirValues) {
    test::TempDir dir;
    const std::string tiny = dir.WriteFile("tiny", std::string(10, 'x'));
    const std::string small = dir.WriteFile("small", std::string(900, 'x'));
    const std::string big = dir.WriteFile("big", std::string(1536, 'x'));
    const std::string huge = dir.WriteFile("huge", std::string(1500000, 'x'));
    const std::string folder = dir.MakeDir("folder");
    // Modification times against the sizes' order, a second apart.
    const std::vector<std::string> byTime = {huge, tiny, big, folder, small};
    for (size_t i = 0; i < byTime.size(); ++i) {
        // utimensat takes the access time first and the modification time second. huge gets
        // 1700000000 and small, at index 4, gets 1700000004. This comes after the files are
        // written, as writing would set the current time again.
        const struct timespec times[2] = {{1700000000 + static_cast<time_t>(i), 0},
                                          {1700000000 + static_cast<time_t>(i), 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, byTime[i].c_str(), times, 0), 0);
    }
    FileListModel model;
    model.AddFiles({huge, small, tiny, folder, big});
    // A folder counts as 0 bytes and so comes before the 10-byte file.
    model.SortByColumn(6, ColumnKind::Size);
    EXPECT_EQ(model.FileList(), (Lines{folder, tiny, small, big, huge}))
        << "0 B, 10 B, 900 B, 1.5 KB, 1.43 MB";
    model.SortByColumn(6, ColumnKind::Size);
    EXPECT_EQ(model.FileList(), (Lines{huge, big, small, tiny, folder}));
    // Column 9 has not been clicked before, so the order is ascending, oldest first.
    model.SortByColumn(9, ColumnKind::ModifyTime);
    EXPECT_EQ(model.FileList(), byTime);
}

TEST(ListCellsTest, SizeTexts) {
    struct Case {
        uint64_t bytes;
        const char* text;
    };
    // At most two decimals are shown, without trailing zeros: 1234567 / 1048576 = 1.177 gives
    // 1.18. The unit is chosen before rounding, so 1048575 bytes are 1023.999 KB and read "1024
    // KB", not "1 MB". PB is the largest unit, hence 2^62 / 2^50 = 4096 PB.
    const Case cases[] = {
        {0, "0 B"},           {1023, "1023 B"},     {1024, "1 KB"},
        {1536, "1.5 KB"},     {1048576, "1 MB"},    {1234567, "1.18 MB"},
        {1048575, "1024 KB"}, {1ull << 50, "1 PB"}, {1ull << 62, "4096 PB"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SizeText(c.bytes), c.text) << c.bytes;
}

TEST(ListCellsTest, RowCells) {
    test::TempDir dir;
    std::string file = dir.WriteFile("Photo.JPG", std::string(1536, 'x'));
    FileListModel model;
    // A path that doesn't exist still gets a row, with size 0 B and an empty time.
    model.AddFiles({file, dir.MakeDir("sub"), "/gone/x"});
    model.SetStatus(0, "ok");
    EXPECT_EQ(model.CellText(0, ColumnKind::FileName), "Photo.JPG");
    EXPECT_EQ(model.CellText(0, ColumnKind::Extension), ".JPG");
    EXPECT_EQ(model.CellText(0, ColumnKind::Size), "1.5 KB");
    EXPECT_EQ(model.CellText(1, ColumnKind::Size), "0 B");
    EXPECT_EQ(model.CellText(2, ColumnKind::Size), "0 B");
    EXPECT_EQ(model.CellText(0, ColumnKind::FilePath), file);
    EXPECT_EQ(model.CellText(0, ColumnKind::Directory), dir.Path());
    EXPECT_EQ(model.CellText(0, ColumnKind::Status), "ok");
    // The times depend on when the test runs, so only the length is checked, that of "2024-01-01
    // 08:00:00".
    EXPECT_EQ(model.CellText(0, ColumnKind::CreateTime).size(), 19u);
    EXPECT_EQ(model.CellText(0, ColumnKind::ModifyTime).size(), 19u);
    EXPECT_EQ(model.CellText(2, ColumnKind::ModifyTime), "");
    // Row 3 is past the last of the three rows and gives an empty text.
    EXPECT_EQ(model.CellText(3, ColumnKind::FileName), "");
}

// The reorder steps as written: delete and insert one row at a time, with the selection kept by
// row position, as a list view without its own rows keeps it.
struct LiteralList {
    Lines rows;
    // Runs parallel to rows and must have the same length. A flag belongs to a position and does
    // not travel with the row's text.
    std::vector<bool> selected;

    // Works downwards, so that a move to the top shifts only rows above j and the flags still to
    // be read stay right. With 1 and 3 selected in r0 to r4, Take(1, 0) and Take(3, 1) give r1 r3
    // r0 r2 r4.
    void SetTop() {
        size_t moved = 0;
        for (size_t j = 0; j < rows.size(); ++j) {
            if (!selected[j]) continue;
            Take(j, moved++);
        }
        Select(0, moved);
    }
    // Mirrors SetTop from the end. With 1 and 3 selected in r0 to r4, Take(3, 4) and Take(1, 3)
    // give r0 r2 r4 r1 r3.
    void SetBottom() {
        size_t n = rows.size(), moved = 0;
        // The test comes before the decrement, so the unsigned index ends at 0 without wrapping.
        for (size_t j = n; j-- > 0;) {
            if (!selected[j]) continue;
            Take(j, n - 1 - moved++);
        }
        Select(n - moved, moved);
    }
    void MoveUp() {
        size_t f = First();
        // Leaves rows and selection alone when the top row is selected or nothing is. It also
        // keeps f - 1 below from wrapping.
        if (f == 0 || f == rows.size()) return;
        size_t moved = 0;
        for (size_t j = 0; j < rows.size(); ++j) {
            if (!selected[j]) continue;
            Take(j, f - 1 + moved++);
        }
        Select(f - 1, moved);
    }
    void MoveDown() {
        size_t f = First();
        // g is the row just below the selection if that is one block, and the place where the last
        // selected row lands. With 2 and 3 selected, g is 4 and the rows end at 3 and 4. An empty
        // selection gives f = rows.size(), so the next line returns.
        size_t g = f + static_cast<size_t>(std::count(selected.begin(), selected.end(), true));
        if (g >= rows.size()) return;
        size_t moved = 0;
        for (size_t j = rows.size(); j-- > 0;) {
            if (!selected[j]) continue;
            Take(j, g - moved++);
        }
        Select(g + 1 - moved, moved);
    }
    size_t First() const {
        return static_cast<size_t>(std::find(selected.begin(), selected.end(), true) - selected.begin());
    }
    // "to" counts after the removal: in five rows, Take(1, 4) puts the row last. The text is
    // copied first because erase removes the original.
    void Take(size_t from, size_t to) {
        std::string p = rows[from];
        rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(from));
        rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(to), p);
        selected[from] = false;
    }
    void Select(size_t first, size_t count) {
        std::fill(selected.begin(), selected.end(), false);
        for (size_t k = 0; k < count; ++k)
            selected[first + k] = true;
    }
    std::vector<size_t> Selection() const {
        std::vector<size_t> out;
        for (size_t i = 0; i < selected.size(); ++i) {
            if (selected[i]) out.push_back(i);
        }
        return out;
    }
};

// The random test casts random() % 4 to this type, so a new entry needs a larger divisor there.
enum class Move { Top, Bottom, Up, Down };

TEST(ListReorderTest, MatchesTheStepByStepMovesOnRandomSelections) {
    // The fixed seed makes a failing round come back on each run, as the standard fixes the
    // sequence of mt19937.
    std::mt19937 random(7);
    for (int round = 0; round < 3000; ++round) {
        size_t n = 1 + random() % 12;
        Lines names;
        for (size_t i = 0; i < n; ++i)
            names.push_back("r" + std::to_string(i));
        std::vector<size_t> picked;
        LiteralList literal{names, std::vector<bool>(n, false)};
        for (size_t i = 0; i < n; ++i) {
            if (random() % 3 == 0) {
                picked.push_back(i);
                literal.selected[i] = true;
            }
        }
        auto move = static_cast<Move>(random() % 4);
        if (move == Move::Down) {
            // Row by row, a selected row beyond the block's end would be read after rows shifted
            // under it; only selections where that cannot happen are compared here.
            size_t g = picked.empty() ? 0 : picked.front() + picked.size();
            // For {2, 7, 8}, g is 5 and 8 lies beyond it, so the round is skipped. {2, 4} has g =
            // 4 and is compared.
            if (!picked.empty() && picked.back() > g) continue;
        }
        FileListModel model;
        Fill(model, names);
        std::vector<size_t> selection;
        switch (move) {
        case Move::Top:
            literal.SetTop();
            selection = model.SetTop(picked);
            break;
        case Move::Bottom:
            literal.SetBottom();
            selection = model.SetBottom(picked);
            break;
        case Move::Up:
            literal.MoveUp();
            selection = model.MoveUpItems(picked);
            break;
        case Move::Down:
            literal.MoveDown();
            selection = model.MoveDownItems(picked);
            break;
        }
        SCOPED_TRACE(testing::Message() << "move " << static_cast<int>(move) << " of "
                                        << testing::PrintToString(picked) << " in " << n);
        ASSERT_EQ(Names(model), literal.rows);
        if (!picked.empty()) {
            ASSERT_EQ(selection, literal.Selection());
        }
    }
}

TEST(ListReorderTest, ScatteredMoveDownGathersTheSelectedRows) {
    FileListModel model;
    Fill(model, {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"});
    // The first row is 2 and three are selected, so the block ends at 2 + 3 = 5 and fills 3 to 5.
    // The other rows keep their order around it.
    EXPECT_EQ(model.MoveDownItems({2, 7, 8}), (std::vector<size_t>{3, 4, 5}));
    EXPECT_EQ(Names(model), (Lines{"0", "1", "3", "2", "7", "8", "4", "5", "6", "9"}));
}

TEST(ListReorderTest, EdgeCases) {
    const Lines ten = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    {
        FileListModel model;
        Fill(model, ten);
        // The selection may come unsorted. Row 2 moves up to 1 and row 5 joins it at 2, in list
        // order and not in the order given.
        EXPECT_EQ(model.MoveUpItems({5, 2}), (std::vector<size_t>{1, 2}));
        EXPECT_EQ(Names(model), (Lines{"0", "2", "5", "1", "3", "4", "6", "7", "8", "9"}));
    }
    {
        FileListModel model;
        Fill(model, ten);
        model.UncheckRows({8});
        EXPECT_EQ(model.MoveDownItems({8, 9}), (std::vector<size_t>{8, 9}));
        EXPECT_EQ(Names(model), ten) << "the bottom block does not move";
        // With row 0 selected nothing can move up, so row 4 stays as well.
        EXPECT_EQ(model.MoveUpItems({0, 4}), (std::vector<size_t>{0, 4}));
        EXPECT_EQ(Names(model), ten);
        EXPECT_TRUE(model.SetTop({}).empty());
        // Row 8 takes its cleared mark to the top, and position 8 now holds "7", which is checked.
        model.SetTop({8});
        EXPECT_FALSE(model.IsChecked(0)) << "the mark moved with row 8";
        EXPECT_TRUE(model.IsChecked(8));
    }
    {
        FileListModel model;
        Fill(model, ten);
        // Each call starts from the row the last one returned: 0 to 9, back to 0, down to 1 and up
        // to 0, which restores the list.
        EXPECT_EQ(model.Reorder(RowMove::ToBottom, {0}), (std::vector<size_t>{9}));
        EXPECT_EQ(model.Reorder(RowMove::ToTop, {9}), (std::vector<size_t>{0}));
        EXPECT_EQ(model.Reorder(RowMove::Down, {0}), (std::vector<size_t>{1}));
        EXPECT_EQ(model.Reorder(RowMove::Up, {1}), (std::vector<size_t>{0}));
        EXPECT_EQ(Names(model), ten);
    }
}

TEST(ListReorderTest, DraggingOneRow) {
    const Lines ten = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    FileListModel model;
    Fill(model, ten);
    model.StartRowDrag(1, true);
    EXPECT_TRUE(model.RowDragActive());
    // The target is the row's final index: "1" ends at index 4, after "4" has moved up to 3.
    EXPECT_EQ(model.DropDraggedRow(4), std::optional<size_t>(4));
    EXPECT_EQ(Names(model), (Lines{"0", "2", "3", "4", "1", "5", "6", "7", "8", "9"}));
    EXPECT_EQ(model.DragRow(), -1);

    model.StartRowDrag(4, true);
    EXPECT_EQ(model.DropDraggedRow(1), std::optional<size_t>(1));
    EXPECT_EQ(Names(model), ten);

    model.StartRowDrag(std::nullopt, true);
    EXPECT_FALSE(model.RowDragActive());
    // Without an active drag a drop moves nothing and returns nullopt. The same holds below for a
    // drop on the dragged row itself and for one without a target row.
    EXPECT_EQ(model.DropDraggedRow(3), std::nullopt);
    model.StartRowDrag(2, false);
    EXPECT_FALSE(model.RowDragActive());
    model.StartRowDrag(2, true);
    EXPECT_EQ(model.DropDraggedRow(2), std::nullopt);
    EXPECT_EQ(model.DropDraggedRow(std::nullopt), std::nullopt);
    EXPECT_EQ(Names(model), ten);
}

} // namespace
} // namespace norvanta
