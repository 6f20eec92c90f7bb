// SPDX-License-Identifier: GPL-3.0-or-later
#include "filelist/file_list.h"
#include "filelist/list_text.h"

#include "support/temp_dir.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace norvanta {
namespace {

using Lines = std::vector<std::string>;

TEST(ListTextTest, LinesEndAtCrLfLfOrCr) {
    struct Case {
        std::string text;
        Lines lines;
    };
    // An ending closes a line and does not open another, so "a\n" is one line and "\n\n" is two
    // empty ones. In "a\r\r\nb\r\n" the first CR ends "a", the CR LF after it ends an empty line,
    // and "b" follows.
    const Case cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\n", {"a"}},
        {"a\r\nb\rc\nd", {"a", "b", "c", "d"}},
        {"\n\n", {"", ""}},
        {"a\r\r\nb\r\n", {"a", "", "b"}},
        {"x\ty\n", {"x\ty"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitLines(c.text), c.lines) << testing::PrintToString(c.text);
}

TEST(ListTextTest, EncodingsByByteOrderMark) {
    struct Case {
        const char* what;
        std::string bytes;
        std::string text;
    };
    // The lengths are given because the UTF-16 texts hold zero bytes, at which a plain C string
    // would end. In the pair case, D83D and DE00 join into one character of four UTF-8 bytes. Half
    // a pair becomes U+FFFD, and the "a" after it is still read.
    const Case cases[] = {
        {"plain", "/a/\xe6\x96\x87.txt", "/a/\xe6\x96\x87.txt"},
        {"bytes that are not UTF-8 are kept", "/a/\xff\xfe.txt", "/a/\xff\xfe.txt"},
        {"UTF-8 mark", "\xEF\xBB\xBF/a", "/a"},
        {"UTF-16 LE", std::string("\xFF\xFE/\0a\0\x87\x65", 8), "/a\xe6\x96\x87"},
        {"UTF-16 BE", std::string("\xFE\xFF\0/\0a\x65\x87", 8), "/a\xe6\x96\x87"},
        {"UTF-16 LE pair", std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6), "\xF0\x9F\x98\x80"},
        {"UTF-16 LE lone surrogate",
         std::string("\xFF\xFE\x3D\xD8"
                     "a\0",
                     6),
         "\xEF\xBF\xBD"
         "a"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecodeListText(c.bytes), c.text) << c.what;
}

TEST(ListTextTest, ImportLineShapes) {
    struct Case {
        std::string line;
        std::string first;
        std::string second;
    };
    // A line without a tab is kept whole, spaces included. Otherwise the first tab splits it and
    // both sides are trimmed; a later tab inside the second part stays, as in "b\tc".
    const Case cases[] = {
        {" /a b ", " /a b ", ""},
        {"/a.jpg\t", "/a.jpg", ""},
        {" /a.jpg \t D:\\x\\1.jpg \t\t", "/a.jpg", "D:\\x\\1.jpg"},
        {"a.jpg\t/x/y/1.jpg", "a.jpg", "/x/y/1.jpg"},
        {"/a.jpg\tsub/b.txt", "/a.jpg", "sub/b.txt"},
        {"a\tb\tc", "a", "b\tc"},
    };
    for (const Case& c : cases) {
        ImportLine line = SplitImportLine(c.line);
        EXPECT_EQ(line.First, c.first) << c.line;
        EXPECT_EQ(line.Second, c.second) << c.line;
    }
}

TEST(ListTextTest, ExportFileNameProposal) {
    EXPECT_EQ(ExportFileNameFor(2024, 3, 7, 12345), "2024-03-07-12345.txt");
    std::string proposed = ProposeExportFileName();
    // 20 is 10 for the date, a dash, 5 digits and 4 for ".txt". The test stops here on another
    // length, since the lines below index into the text.
    ASSERT_EQ(proposed.size(), 20u) << proposed;
    for (size_t i : {4u, 7u, 10u})
        EXPECT_EQ(proposed[i], '-') << proposed;
    EXPECT_TRUE(proposed.ends_with(".txt")) << proposed;
    int number = std::stoi(proposed.substr(11, 5));
    EXPECT_GE(number, 10000);
    EXPECT_LE(number, 99999);
}

class ListImportTest : public ::testing::Test {
protected:
    std::string Name(const std::string& path) {
        const std::string* name = model.CustomName(path);
        return name ? *name : "<none>";
    }
    test::TempDir dir;
    FileListModel model;
};

TEST_F(ListImportTest, EachLineShape) {
    std::string a = dir.WriteFile("a.jpg");
    std::string b = dir.WriteFile("sub/b.jpg");
    std::string c = dir.WriteFile("c.jpg");
    // Lines are taken in order: the first two add their rows, which is why the third can then find
    // a.jpg by its name. c.jpg is on disk but not in the list, so the fifth line changes nothing.
    model.ImportFileList({
        a + "\t",        // a path alone, with a tab: added, no name
        b + "\tx/1.jpg", // path and a name with a folder: kept whole, for the plan to refuse
        "a.jpg\t2.jpg",  // a listed file name
        "A.jpg\t3.jpg",  // letter case matters
        "c.jpg\t4.jpg",  // not listed: nothing
        " " + c,         // a leading space: not a path, names row 5 (none)
    });
    EXPECT_EQ(model.FileList(), (Lines{a, b}));
    EXPECT_EQ(Name(a), "2.jpg");
    EXPECT_EQ(Name(b), "x/1.jpg");
    EXPECT_EQ(model.CustomNameCount(), 2u);
    EXPECT_TRUE(model.CustomNamesInUse());
    EXPECT_EQ(model.CheckedCount(), 2u);
}

TEST_F(ListImportTest, PlainNamesGoToRowsByLineNumber) {
    std::string x = dir.WriteFile("x.txt");
    std::string y = dir.WriteFile("y.txt");
    model.AddFiles({x, y});
    // The import has to check this row again, as the count of 2 at the end shows.
    model.UncheckRows({0});
    model.ImportFileList({"1.jpg", "", "3.jpg"});
    EXPECT_EQ(Name(x), "1.jpg");
    EXPECT_EQ(Name(y), "") << "a blank line gives an empty name";
    EXPECT_EQ(model.RowCount(), 2u);
    EXPECT_EQ(model.CustomNameCount(), 2u) << "the third line has no row";
    EXPECT_EQ(model.CheckedCount(), 2u);
}

TEST_F(ListImportTest, LineNumbersCountRowsAddedEarlierInTheSameImport) {
    std::string a = dir.WriteFile("a.txt");
    model.ImportFileList({a, "new.txt"});
    EXPECT_EQ(model.RowCount(), 1u);
    EXPECT_EQ(Name(a), "<none>") << "line 1 has no row 1";
    model.ImportFileList({"first.txt"});
    EXPECT_EQ(Name(a), "first.txt");
}

TEST_F(ListImportTest, TheFirstRowWithTheNameWins) {
    std::string one = dir.WriteFile("1/same.txt");
    std::string two = dir.WriteFile("2/same.txt");
    model.AddFiles({one, two});
    model.ImportFileList({"same.txt\tnew.txt"});
    EXPECT_EQ(Name(one), "new.txt");
    EXPECT_EQ(Name(two), "<none>");
}

TEST_F(ListImportTest, RelativeTextsNeverNameFiles) {
    dir.WriteFile("rel.txt");
    std::string cwd(4096, '\0');
    ASSERT_NE(getcwd(cwd.data(), cwd.size()), nullptr);
    // Here "rel.txt" would be found if relative texts were looked up on disk, so the empty list
    // shows that they are not.
    ASSERT_EQ(chdir(dir.Path().c_str()), 0);
    model.ImportFileList({"rel.txt", "rel.txt\tz.txt"});
    EXPECT_EQ(chdir(cwd.c_str()), 0);
    EXPECT_EQ(model.RowCount(), 0u);
    EXPECT_EQ(model.CustomNameCount(), 0u);
}

TEST_F(ListImportTest, NoLinesDoesNothing) {
    model.ImportFileList({});
    EXPECT_FALSE(model.CustomNamesInUse());
}

TEST_F(ListImportTest, ExportWritesPathsEachEndedByLf) {
    std::string out = dir / "out.txt";
    ASSERT_TRUE(model.ExportFileListToTxt(out).has_value());
    EXPECT_EQ(test::ReadWholeFile(out), "");
    std::string a = dir.WriteFile("a.txt");
    std::string b = dir.WriteFile("b.bin", "12345");
    std::string c = dir.WriteFile("\xff.txt");
    model.AddFiles({a, b, c});
    // The file from the first export is written over. The byte 0xFF, which is not valid UTF-8,
    // goes out unchanged.
    ASSERT_TRUE(model.ExportFileListToTxt(out).has_value());
    EXPECT_EQ(test::ReadWholeFile(out), a + "\n" + b + "\n" + c + "\n");
    EXPECT_EQ(model.GetListViewFileListText(ColumnKind::FileName), "a.txt\nb.bin\n\xff.txt\n");
    EXPECT_EQ(model.GetListViewFileListText(ColumnKind::Size), "0 B\n5 B\n0 B\n");
    EXPECT_EQ(model.GetListViewFileListText([](size_t row) { return std::to_string(row); }), "0\n1\n2\n");
}

TEST_F(ListImportTest, ExportRefusesWhatIsNoWritableRegularFile) {
    model.AddFiles({dir.WriteFile("a.txt")});
    const std::string fifo = dir / "fifo.txt";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // A reader makes the open itself succeed, so only the check after it can refuse.
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    struct Case {
        std::string Path;
        int Code;
        std::string Message;
    };
    const std::string missing = dir / "missing/out.txt";
    const std::string folder = dir.MakeDir("folder");
    // The folder and the missing path fail with the system's own error text; the pipe has a
    // message of its own, with EINVAL as its code.
    const Case cases[] = {
        {missing, ENOENT, missing + ": " + std::strerror(ENOENT)},
        {folder, EISDIR, folder + ": " + std::strerror(EISDIR)},
        {fifo, EINVAL, fifo + ": not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Path);
        const Result<> unwritten = model.ExportFileListToTxt(c.Path);
        ASSERT_FALSE(unwritten.has_value());
        EXPECT_EQ(unwritten.error().Code, c.Code);
        EXPECT_EQ(unwritten.error().Message, c.Message);
    }
    // Must stay open until the loop is done: without a reader, opening the pipe for writing would
    // block or fail before the check is reached.
    close(reader);
}

class ListStartupFileTest : public ListImportTest {
protected:
    // The name StartupListFile looks for in the folder it is given.
    std::string ListFile() { return dir / "~NORVANTA01.tmp"; }
};

TEST_F(ListStartupFileTest, FoldersAtOnceThenFilesAndTheFileIsDeleted) {
    std::string folder = dir.MakeDir("f");
    std::string inFolder = dir.WriteFile("f/in.txt");
    std::string file = dir.WriteFile("file.txt");
    dir.WriteFile("~NORVANTA01.tmp",
                  "\xEF\xBB\xBF" + file + "\r\n" + folder + "\r\n" + dir / "nothing" + "\r\n");
    model.StartupListFile(dir.Path());
    // The file comes first in the list file but last here, because folders are expanded at once
    // and files are added after them.
    EXPECT_EQ(model.FileList(), (Lines{inFolder, file}));
    // Custom names are switched on although no line gave one.
    EXPECT_TRUE(model.CustomNamesInUse());
    EXPECT_EQ(model.CustomNameCount(), 0u);
    EXPECT_FALSE(test::Exists(ListFile()));
    model.StartupListFile(dir.Path()); // no file: nothing
    EXPECT_EQ(model.RowCount(), 2u);
}

TEST_F(ListStartupFileTest, ALinkInPlaceOfTheFileIsNotRead) {
    std::string file = dir.WriteFile("file.txt");
    std::string real = dir.WriteFile("real.txt", file + "\n");
    // The link leads to a good list, so an empty model shows that the link itself was refused. Its
    // target must be left in place.
    ASSERT_EQ(symlink(real.c_str(), ListFile().c_str()), 0);
    model.StartupListFile(dir.Path());
    EXPECT_EQ(model.RowCount(), 0u);
    EXPECT_TRUE(test::Exists(real));
}

} // namespace
} // namespace norvanta

namespace norvanta {
namespace {

// Files that are no list of names are refused with a message naming the file and the limit.
TEST(NameListLimits, OnlyRegularFilesWithinTheLimitsAreRead) {
    test::TempDir dir;
    const std::string fifo = dir / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string sparse = dir / "sparse";
    {
        const int fd = open(sparse.c_str(), O_WRONLY | O_CREAT, 0600);
        ASSERT_GE(fd, 0);
        // Sets the size to one byte over 64 MiB without writing any data, so the file takes up
        // next to no disk space.
        ASSERT_EQ(ftruncate(fd, (off_t{64} << 20) + 1), 0);
        close(fd);
    }
    struct Case {
        const char* What;
        std::string Path;
        std::string Message; // empty: read
        size_t Lines;
    };
    const Case cases[] = {
        {"regular", dir.WriteFile("ok.txt", "/a\n/b\tB\n"), "", 2},
        {"longest line", dir.WriteFile("4096.txt", "/a\n" + std::string(4096, 'x') + "\n"), "", 2},
        {"line too long", dir.WriteFile("4097.txt", "/a\n" + std::string(4097, 'x') + "\n"),
         ": line 2 is longer than 4096 bytes", 0},
        {"folder", dir.MakeDir("folder"), " is not a regular file", 0},
        {"fifo", fifo, " is not a regular file", 0},
        {"device", "/dev/zero", " is not a regular file", 0},
        {"too large", sparse, " is larger than 64 MiB", 0},
        {"missing", dir / "none.txt", ": No such file or directory", 0},
    };
    for (const Case& c : cases) {
        const Result<std::vector<std::string>> lines = ReadNameList(c.Path);
        if (c.Message.empty()) {
            ASSERT_TRUE(lines.has_value()) << c.What << ": " << lines.error().Message;
            EXPECT_EQ(lines->size(), c.Lines) << c.What;
            EXPECT_TRUE(ReadListFile(c.Path).has_value()) << c.What;
            continue;
        }
        ASSERT_FALSE(lines.has_value()) << c.What;
        // Looks for the path and reason inside the message, so other words may stand around them.
        EXPECT_NE(lines.error().Message.find(c.Path + c.Message), std::string::npos)
            << c.What << ": " << lines.error().Message;
        EXPECT_EQ(lines.error().Message.find('\n'), std::string::npos) << "one line";
        EXPECT_FALSE(ReadListFile(c.Path).has_value()) << c.What;
    }
}

} // namespace
} // namespace norvanta
