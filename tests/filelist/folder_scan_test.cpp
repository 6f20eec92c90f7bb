// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/path_text.h"
#include "filelist/file_list.h"
#include "filelist/folder_scan.h"

#include "support/temp_dir.h"

#include <algorithm>
#include <cctype>
#include <dirent.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <random>
#include <set>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace norvanta {
namespace {

namespace fs = std::filesystem;

// The entries of a folder in name order, letter case aside (the fixtures' names differ in more
// than case).
std::vector<std::string> Listing(const std::string& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    auto lower = [](std::string s) {
        for (char& c : s)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    // directory_iterator promises no order, so without this sort the expected lists would change
    // from one file system to another.
    std::sort(names.begin(), names.end(),
              [&](const std::string& a, const std::string& b) { return lower(a) < lower(b); });
    return names;
}

// Gives each test a new tree under root: the files .hidden, a.txt and z.jpg, the folder sub1 with
// b.txt and deep/c.txt, and the empty sub2. sub1 sorts between a.txt and z.jpg, so a scan that
// puts subfolders before or after the files is caught.
class FolderScanTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = dir.MakeDir("root");
        dir.WriteFile("root/a.txt");
        dir.WriteFile("root/.hidden");
        dir.WriteFile("root/sub1/b.txt");
        dir.WriteFile("root/sub1/deep/c.txt");
        dir.MakeDir("root/sub2");
        dir.WriteFile("root/z.jpg");
    }
    // What a depth-first scan in directory order must give.
    std::vector<std::string> Expected(const std::string& folder, bool recurse) {
        std::vector<std::string> out;
        for (const std::string& name : Listing(folder)) {
            std::string path = folder + "/" + name;
            // symlink_status looks at the link itself, so a link to a folder goes to the else
            // branch as a plain entry. Following it would make this recursion go round the link
            // "loop", which points back at root.
            if (fs::is_directory(fs::symlink_status(path))) {
                if (recurse) {
                    std::vector<std::string> inner = Expected(path, true);
                    // Puts the subfolder's files in where its name falls: root gives .hidden,
                    // a.txt, sub1/b.txt, sub1/deep/c.txt, z.jpg.
                    out.insert(out.end(), inner.begin(), inner.end());
                }
            } else {
                out.push_back(path);
            }
        }
        return out;
    }
    test::TempDir dir;
    std::string root;
};

TEST_F(FolderScanTest, FilesInNameOrderWithSubfoldersWhereMet) {
    EXPECT_EQ(GetFileList(root, true),
              (std::vector<std::string>{root + "/.hidden", root + "/a.txt", root + "/sub1/b.txt",
                                        root + "/sub1/deep/c.txt", root + "/z.jpg"}));
    EXPECT_EQ(GetFileList(root, false), Expected(root, false));
    EXPECT_EQ(GetFileList(root + "/", true), Expected(root, true));
    EXPECT_EQ(GetFileList(root, true).size(), 5u) << "hidden files are included";
    EXPECT_TRUE(GetFileList(dir / "missing", true).empty());
    const std::string folders = dir.MakeDir("folders");
    dir.WriteFile("folders/x/inner.txt");
    dir.MakeDir("folders/y");
    EXPECT_TRUE(GetFileList(folders, false).empty()) << "a folder of folders, not gone into";
    EXPECT_EQ(GetFileList(folders, true), std::vector<std::string>{folders + "/x/inner.txt"});
}

// A kept listing holds every entry of its folder, each as read (type, inode), in the order the
// scan lists them, the subfolders it leaves out last.
TEST_F(FolderScanTest, KeptListingsAreInTheOrderListed) {
    for (bool recurse : {false, true}) {
        SCOPED_TRACE(recurse ? "into subfolders" : "this folder only");
        FolderListings kept;
        std::vector<std::string> out;
        GetFileList(root, recurse, out, &kept);
        ASSERT_TRUE(kept.contains(root + "/"));
        const FolderEntries& listing = kept.at(root + "/");
        std::vector<std::string> names;
        for (const FolderEntries::Entry& entry : listing.Entries)
            names.push_back(std::string(listing.NameOf(entry)));
        if (recurse) {
            EXPECT_EQ(names, (std::vector<std::string>{".hidden", "a.txt", "sub1", "sub2", "z.jpg"}));
        } else {
            // The folders left out come last, in the order the folder gave them.
            ASSERT_EQ(names.size(), 5u);
            EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 3),
                      (std::vector<std::string>{".hidden", "a.txt", "z.jpg"}));
            // Compared as a set, since the order in which a file system hands out sub1 and sub2 is
            // not fixed.
            EXPECT_EQ(std::set<std::string>(names.begin() + 3, names.end()),
                      (std::set<std::string>{"sub1", "sub2"}));
        }
        for (const FolderEntries::Entry& entry : listing.Entries) {
            struct stat st {};
            ASSERT_EQ(lstat((root + "/" + std::string(listing.NameOf(entry))).c_str(), &st), 0);
            EXPECT_EQ(entry.Ino, static_cast<uint64_t>(st.st_ino));
            EXPECT_EQ(entry.Type == DT_DIR, S_ISDIR(st.st_mode));
        }
        EXPECT_EQ(kept.contains(root + "/sub1/"), recurse);
    }
}

TEST(FolderScanOrder, NamesSortLetterCaseAsideThenByBytes) {
    test::TempDir dir;
    // "A.txt" and "a.txt" differ in case alone, so their bytes decide: 'A' (0x41) before 'a'
    // (0x61). file10 comes before file2 because '1' is less than '2'; digits are not read as
    // numbers.
    for (const char* name : {"b.txt", "C.txt", "a.txt", "A.txt", "file10", "file2", "D"})
        dir.WriteFile(name);
    dir.MakeDir("c");
    std::vector<std::string> names;
    for (const std::string& path : GetFileList(dir.Path(), false))
        names.push_back(std::string(FileNameOf(path)));
    EXPECT_EQ(names, (std::vector<std::string>{"A.txt", "a.txt", "b.txt", "C.txt", "D", "file10", "file2"}));
    dir.MakeDir("B");
    dir.MakeDir("a");
    // Plain byte order would give B, a, c. D is a file and so does not appear.
    EXPECT_EQ(GetDirList(dir.Path()), (std::vector<std::string>{dir / "a", dir / "B", dir / "c"}));
}

// Files of these names, listed by a scan: in the order of a plain comparison of whole names,
// letter case aside, then bytes.
void ExpectListedInNameOrder(const std::vector<std::string>& names) {
    test::TempDir dir;
    for (const std::string& name : names)
        dir.WriteFile(name);
    // Folds A to Z by hand, so the locale has no say and bytes such as 0x80 stay as they are.
    const auto folded = [](std::string name) {
        for (char& c : name)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return name;
    };
    std::vector<std::string> expected = names;
    // The pair compares the folded names first and the raw ones on a tie. As different names never
    // compare equal, there is just one right order.
    std::sort(expected.begin(), expected.end(), [&](const std::string& a, const std::string& b) {
        return std::pair(folded(a), a) < std::pair(folded(b), b);
    });
    std::vector<std::string> listed;
    for (const std::string& path : GetFileList(dir.Path(), false))
        listed.push_back(std::string(FileNameOf(path)));
    EXPECT_EQ(listed, expected);
}

// Names sharing a long start, ending inside or past the eight bytes the sort looks at first, and
// differing only in case beyond them: the same order as a plain comparison of whole names.
TEST(FolderScanOrder, ALongSharedStartSortsAsWholeNames) {
    // Letter case aside, the names share the nine bytes of "IMG_2024_", and one ends right there.
    // Those ending in 9A, 9a and 9B agree on fourteen more, so the last byte decides, in that
    // order. The byte 0x80 must count as 128 and come after '9'; read as a signed char it would be
    // negative and come before.
    const std::vector<std::string> names = {"IMG_2024_0001.jpg",
                                            "IMG_2024_0001.JPG",
                                            "IMG_2024_",
                                            "IMG_2024_0001",
                                            "img_2024_00010123456789a",
                                            "IMG_2024_00010123456789B",
                                            "IMG_2024_0001012345678",
                                            "IMG_2024_0001012345678\x80",
                                            "img_2024_2",
                                            "IMG_2024_10",
                                            "IMG_2024_00010123456789A"};
    ExpectListedInNameOrder(names);
}

// The characters between 'Z' and 'a' sort after the capitals and before the small letters as
// bytes, but before both once letter case is set aside: a sort key that folds the wrong way
// puts them elsewhere.
TEST(FolderScanOrder, CharactersBetweenTheTwoAlphabetsSortAsWholeNames) {
    // '[' is 0x5B, just after 'Z' (0x5A). Folded to small letters, "Z" counts as 0x7A and "["
    // comes first; folded to capitals, "Z" would. The names starting with "IMG_2024_" have the
    // character in question as their tenth byte, past the first eight.
    ExpectListedInNameOrder({"Z", "[", "_", "`", "a", "z", "A", "Za", "_a", "[b", "`c", "a_", "A[",
                             "IMG_2024_[1", "IMG_2024_`1", "IMG_2024_Z1", "IMG_2024_a1", "img_2024__1",
                             "IMG_2024_^1"});
}

// Thousands of names that agree on far more than eight bytes past what all share (one name
// unlike the rest shares nothing with them), differing in case and length near their ends: the
// runs are ordered in turn by the bytes after each window, as whole names would be.
TEST(FolderScanOrder, LongRunsPastTheFirstWindowSortAsWholeNames) {
    // A fixed seed with plain remainders gives the same names on each run and with any standard
    // library, which a distribution class would not promise.
    std::mt19937 random(11);
    std::set<std::string> names{"a.txt", "IMG_2024_06_01_"};
    while (names.size() < 3000) {
        std::string name = random() % 3 ? "IMG_2024_06_01_" : "img_2024_06_01_";
        for (size_t i = 0, length = random() % 20; i < length; ++i)
            name += "aAbB0._"[random() % 7];
        names.insert(name);
    }
    ExpectListedInNameOrder({names.begin(), names.end()});
}

// Random names over a few letters of both cases, half with a long shared start: the order equals
// a plain comparison of whole names (letter case aside, then bytes).
TEST(FolderScanOrder, RandomNamesSortAsWholeNames) {
    std::mt19937 random(7);
    std::set<std::string> names;
    while (names.size() < 300) {
        std::string name = random() % 2 ? "IMG_2024_" : "";
        const size_t length = 1 + random() % 14;
        for (size_t i = 0; i < length; ++i)
            name += "aAbB0._"[random() % 7];
        // '.' is among the letters, so "." and ".." can come up; they stand for folders and cannot
        // be made as files.
        if (name != "." && name != "..") names.insert(name);
    }
    ExpectListedInNameOrder({names.begin(), names.end()});
}

TEST_F(FolderScanTest, DirListHoldsDirectSubfoldersOnly) {
    std::vector<std::string> dirs = GetDirList(root);
    std::sort(dirs.begin(), dirs.end());
    EXPECT_EQ(dirs, (std::vector<std::string>{root + "/sub1", root + "/sub2"}));
    EXPECT_TRUE(GetDirList(root + "/sub2").empty());
}

TEST_F(FolderScanTest, LinksAreListedAsEntriesAndNeverEntered) {
    // Seen from sub1, ".." is root, so this link and "loop" below both lead back up. A scan that
    // entered either would go round.
    ASSERT_EQ(symlink("..", (root + "/sub1/up").c_str()), 0);
    ASSERT_EQ(symlink(root.c_str(), (root + "/loop").c_str()), 0);
    ASSERT_EQ(symlink("nowhere", (root + "/dangling").c_str()), 0);
    std::vector<std::string> files = GetFileList(root, true);
    EXPECT_EQ(files, Expected(root, true));
    EXPECT_EQ(std::count(files.begin(), files.end(), root + "/loop"), 1);
    EXPECT_EQ(std::count(files.begin(), files.end(), root + "/sub1/up"), 1);
    EXPECT_EQ(std::count(files.begin(), files.end(), root + "/dangling"), 1);
    std::vector<std::string> dirs = GetDirList(root);
    EXPECT_EQ(std::count(dirs.begin(), dirs.end(), root + "/loop"), 0);

    // A link named by the user is followed once.
    std::string link = dir / "link";
    ASSERT_EQ(symlink(root.c_str(), link.c_str()), 0);
    EXPECT_EQ(ClassifyPath(link), PathKind::Folder);
    // Just the numbers are compared, as Expected builds its paths under root and not under link.
    // Both are 5: .hidden, a.txt, dangling, loop and z.jpg.
    EXPECT_EQ(GetFileList(link, false).size(), Expected(root, false).size());
    // A link to nothing is still an entry of its folder, so it counts as a file; None is for a
    // path with no entry.
    EXPECT_EQ(ClassifyPath(root + "/dangling"), PathKind::File);
    EXPECT_EQ(ClassifyPath(dir / "none"), PathKind::None);
}

TEST_F(FolderScanTest, ExpansionFollowsTheTwoSwitches) {
    struct Case {
        bool dirRename;
        bool includeSubDir;
        std::vector<std::string> expected;
    };
    std::vector<std::string> subfolders = GetDirList(root);
    // The expected lists hold 3 files, 5 files, root itself, and the 2 direct subfolders. In the
    // last case root gives way to sub1 and sub2, and sub1/deep is not among them.
    const Case cases[] = {
        {false, false, Expected(root, false)},
        {false, true, Expected(root, true)},
        {true, false, {root}},
        {true, true, subfolders},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "DirRename=" << c.dirRename << " IncludeSubDir=" << c.includeSubDir);
        FileListModel model;
        // ScanOptions takes the subfolder switch first, the other way round from the fields of
        // Case.
        model.SetFolderScanOptions(ScanOptions(c.includeSubDir, c.dirRename));
        model.AddFile(root + "/");
        EXPECT_EQ(model.FileList(), c.expected);
        EXPECT_EQ(model.CheckedCount(), c.expected.size());
    }
    FileListModel model;
    model.SetFolderScanOptions(ScanOptions(true, true));
    model.AddFile(root + "/sub2");
    EXPECT_EQ(model.RowCount(), 0u) << "a folder without subfolders contributes nothing";
}

TEST_F(FolderScanTest, DroppedFoldersComeBeforeDroppedFiles) {
    std::string a = dir.WriteFile("a.txt");
    std::string b = dir.WriteFile("b.txt");
    FileListModel model;
    // a is dropped before the folder but listed after its files. The model has its default
    // options, so sub1 gives b.txt and not deep/c.txt; the missing path is passed over.
    model.AddDroppedPaths({a, root + "/sub1", dir / "missing", b});
    std::vector<std::string> expected = Expected(root + "/sub1", false);
    expected.push_back(a);
    expected.push_back(b);
    EXPECT_EQ(model.FileList(), expected);
}

TEST_F(FolderScanTest, HandoffAndCommandLinePaths) {
    std::string a = dir.WriteFile("a.txt");
    std::string b = dir.WriteFile("b.txt");
    std::string bar = dir.WriteFile("c|d.txt");
    FileListModel model;
    model.AddHandoffPaths({a, bar, b});
    EXPECT_EQ(model.FileList(), (std::vector<std::string>{a, bar, b}));
    // None of these adds a row: a is already listed, the second is empty, the third names nothing
    // and the last is relative.
    model.AddHandoffPaths({a, "", dir / "nothing", "b.txt"});
    EXPECT_EQ(model.RowCount(), 3u);

    // The working folder belongs to the whole process, so it is saved here and put back before the
    // list is checked.
    std::string cwd = WorkingFolder();
    ASSERT_EQ(chdir(dir.Path().c_str()), 0);
    FileListModel fromArgs;
    // "./b.txt" and "root//z.jpg" are taken from the working folder and come out absolute, with
    // "./" and the doubled slash gone. The other two add no row.
    fromArgs.AddCommandLinePaths({"/restart", "./b.txt", "root//z.jpg", "nothing"});
    EXPECT_EQ(chdir(cwd.c_str()), 0);
    EXPECT_EQ(fromArgs.FileList(), (std::vector<std::string>{b, root + "/z.jpg"}));
}

TEST(PathTextTest, AbsolutePaths) {
    struct Case {
        const char* path;
        const char* expected;
    };
    // Single dots, doubled slashes and the slash at the end go, except that "/" stays. ".." is
    // kept: dropping it with the folder before it would give another place if that folder were a
    // link. A backslash is an ordinary character in a name.
    const Case cases[] = {
        {"a.txt", "/w/d/a.txt"},
        {"./a/./b/", "/w/d/a/b"},
        {"/x//y/", "/x/y"},
        {"../a", "/w/d/../a"},
        {"/", "/"},
        {"a\\b", "/w/d/a\\b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MakeAbsolutePath(c.path, "/w/d"), c.expected) << c.path;
}

// Paths typed with ".." or through a link are made plain before they reach the list.
TEST(PathTextTest, ResolvedPathsHaveTheirFoldersResolvedAndKeepTheirName) {
    test::TempDir dir;
    dir.MakeDir("w/sub");
    dir.WriteFile("w/a.txt", "a");
    ASSERT_EQ(symlink((dir / "w").c_str(), (dir / "lw").c_str()), 0);
    ASSERT_EQ(symlink("a.txt", (dir / "w/la").c_str()), 0);
    const std::string w = dir / "w";
    struct Case {
        std::string Path;
        std::string Expected;
    };
    // Relative paths start at w/sub, so "./../sub/../a.txt" goes up to w, into sub, back to w and
    // ends at w/a.txt. In the last case the folder does not exist, and the path is still made
    // plain.
    const std::vector<Case> cases = {
        {"../a.txt", w + "/a.txt"},
        {"./../sub/../a.txt", w + "/a.txt"},
        {dir / "lw/a.txt", w + "/a.txt"},
        {dir / "lw/la", w + "/la"}, // the link itself, not what it names
        {"..", w},
        {"../missing/x", w + "/missing/x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResolvedPath(c.Path, w + "/sub"), c.Expected) << c.Path;
}

TEST(PathTextTest, PiecesOfAPath) {
    struct Case {
        const char* path;
        const char* name;
        const char* ext;
        const char* folder;
    };
    // The extension starts at the last dot, so b.tar.gz gives .gz and "b." gives a dot alone. A
    // dot that begins the name starts no extension. The folder of /top.c is "/" and not empty.
    const Case cases[] = {
        {"/a/b.txt", "b.txt", ".txt", "/a"},
        {"/a/b.tar.gz", "b.tar.gz", ".gz", "/a"},
        {"/a/.profile", ".profile", "", "/a"},
        {"/a/noext", "noext", "", "/a"},
        {"/a/x\\y.TXT", "x\\y.TXT", ".TXT", "/a"},
        {"/top.c", "top.c", ".c", "/"},
        {"/a/b.", "b.", ".", "/a"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FileNameOf(c.path), c.name) << c.path;
        EXPECT_EQ(ExtensionOf(c.path), c.ext) << c.path;
        EXPECT_EQ(FolderOf(c.path), c.folder) << c.path;
    }
}

} // namespace
} // namespace norvanta

namespace norvanta {
namespace {

TEST_F(FolderScanTest, CachedKindsAgreeWithSinglePathChecks) {
    for (int i = 0; i < 10; ++i)
        dir.WriteFile("root/many/f" + std::to_string(i));
    dir.MakeDir("root/many/folder");
    ASSERT_EQ(symlink("f1", (root + "/many/to-file").c_str()), 0);
    ASSERT_EQ(symlink("folder", (root + "/many/to-folder").c_str()), 0);
    ASSERT_EQ(symlink("nothing", (root + "/many/dangling").c_str()), 0);
    std::vector<std::string> paths;
    // The second round asks for the same 20 names again, so a kind remembered from the first is
    // compared with a new check as well.
    for (int round = 0; round < 2; ++round) {
        for (const char* name :
             {"f0",     "f1",      "f2",        "f3",       "f4",      "f5", "f6", "f7", "f8",  "f9",
              "folder", "to-file", "to-folder", "dangling", "missing", "",   ".",  "..", "f0/", "F0"}) {
            paths.push_back(root + "/many/" + name);
        }
    }
    paths.push_back(root + "//many/f3");
    paths.push_back(dir / "none/f3");
    // One cache serves all the paths, so what it keeps from one answer can affect a later one.
    // What is checked is agreement with ClassifyPath, not which kind comes out.
    PathKindCache cache;
    for (const std::string& path : paths)
        EXPECT_EQ(cache.Classify(path), ClassifyPath(path)) << path;
}

} // namespace
} // namespace norvanta

namespace norvanta {
namespace {

TEST_F(FolderScanTest, DeepTreesNeedNoMoreThanAFewOpenFiles) {
    std::string deep = "deep";
    for (int level = 0; level < 60; ++level)
        deep += "/l";
    std::string file = dir.WriteFile(deep + "/bottom.txt");
    size_t open = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd"))
        ++open;
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit tight = saved;
    // Leaves about eight free descriptors, far fewer than a scan would need if it held open each
    // of the 61 nested folders. Just the soft limit is lowered; the hard one stays, so the old
    // value can be set again.
    tight.rlim_cur = open + 8;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
    std::vector<std::string> files = GetFileList(dir / "deep", true);
    setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_EQ(files, (std::vector<std::string>{file}));
}

} // namespace
} // namespace norvanta

namespace norvanta {
namespace {

// A project tree: version control data, hidden entries and three levels of folders.
class TreeLimitsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // _darcs has no leading dot, so it tells the version control limit apart from the one for
        // hidden entries.
        for (const char* name :
             {"a.txt", ".hidden", ".cache/c.txt", ".git/HEAD", ".git/objects/ab/cd", ".hg/store", "_darcs/x",
              ".bzr/y", "l1/b.txt", "l1/.svn/entries", "l1/l2/c.txt", "l1/l2/l3/d.txt", "l1/build/o.txt"})
            m_dir.WriteFile(std::string("t/") + name);
        m_root = m_dir / "t";
    }
    // Cuts off m_root and the slash after it: with /x/t as root, /x/t/l1/b.txt becomes l1/b.txt.
    // The paths must lie below m_root. Being a set, the result says nothing about order or
    // repeats.
    std::set<std::string> Relative(const std::vector<std::string>& paths) const {
        std::set<std::string> out;
        for (const std::string& path : paths)
            out.insert(path.substr(m_root.size() + 1));
        return out;
    }
    test::TempDir m_dir;
    std::string m_root;
};

TEST_F(TreeLimitsTest, ScansLeaveOutWhatTheLimitsSay) {
    struct Case {
        const char* Label;
        TreeLimits Limits;
        std::set<std::string> Files;
    };
    TreeLimits all;
    all.SkipVersionControl = false;
    TreeLimits hidden;
    hidden.SkipHidden = true;
    // "l2" is a whole name and takes l3 with it, while "bu*" matches build.
    TreeLimits excluded;
    excluded.ExcludeFolders = {"l2", "bu*"};
    // Files directly in the root are at level 1 and those in l1 or .cache at level 2, so
    // l1/l2/c.txt at level 3 is left out.
    TreeLimits two;
    two.MaxDepth = 2;
    const std::vector<Case> cases = {
        {"by default only version control is left out",
         {},
         {"a.txt", ".hidden", ".cache/c.txt", "l1/b.txt", "l1/l2/c.txt", "l1/l2/l3/d.txt", "l1/build/o.txt"}},
        {"everything",
         all,
         {"a.txt", ".hidden", ".cache/c.txt", ".git/HEAD", ".git/objects/ab/cd", ".hg/store", "_darcs/x",
          ".bzr/y", "l1/b.txt", "l1/.svn/entries", "l1/l2/c.txt", "l1/l2/l3/d.txt", "l1/build/o.txt"}},
        {"hidden left out", hidden, {"a.txt", "l1/b.txt", "l1/l2/c.txt", "l1/l2/l3/d.txt", "l1/build/o.txt"}},
        {"folders by pattern", excluded, {"a.txt", ".hidden", ".cache/c.txt", "l1/b.txt"}},
        {"two levels", two, {"a.txt", ".hidden", ".cache/c.txt", "l1/b.txt"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Relative(GetFileList(m_root, true, c.Limits)), c.Files) << c.Label;
    // The folder given is read whatever its name.
    EXPECT_EQ(Relative(GetFileList(m_root + "/.git", true)),
              (std::set<std::string>{".git/HEAD", ".git/objects/ab/cd"}));
    // Without going into subfolders the limits still leave hidden files out.
    EXPECT_EQ(Relative(GetFileList(m_root, false, hidden)), (std::set<std::string>{"a.txt"}));
}

TEST_F(TreeLimitsTest, AFolderTreeListsEachFolderAfterThoseInside) {
    // l3 comes before l2 and both before l1, so renaming folders in this order leaves the paths
    // still to come valid. Folders side by side are in name order: .cache before l1, build before
    // l2.
    EXPECT_EQ(GetDirTree(m_root),
              (std::vector<std::string>{m_root + "/.cache", m_root + "/l1/build", m_root + "/l1/l2/l3",
                                        m_root + "/l1/l2", m_root + "/l1"}));
    TreeLimits limits;
    limits.SkipHidden = true;
    limits.MaxDepth = 2;
    EXPECT_EQ(GetDirTree(m_root, limits),
              (std::vector<std::string>{m_root + "/l1/build", m_root + "/l1/l2", m_root + "/l1"}));
    EXPECT_EQ(GetDirList(m_root), (std::vector<std::string>{m_root + "/.cache", m_root + "/l1"}));
}

// The window's "Add from folder" stays out of version control folders too.
TEST_F(TreeLimitsTest, TheWindowsFolderScanLeavesVersionControlOut) {
    FileListModel model;
    model.SetFolderScanOptions(ScanOptions(true, false));
    model.AddFolders({m_root});
    // This loop would pass on an empty list, so the row count after it is needed too.
    for (const std::string& path : model.FileList())
        EXPECT_EQ(path.find("/.git/"), std::string::npos) << path;
    EXPECT_EQ(model.RowCount(), 7u);
    model.ClearList();
    model.SetFolderScanOptions(ScanOptions(true, true));
    model.AddFolders({m_root});
    EXPECT_EQ(model.FileList(), (std::vector<std::string>{m_root + "/.cache", m_root + "/l1"}));
}

} // namespace
} // namespace norvanta

namespace norvanta {
namespace {

TEST(ListingInOrderTest, NamedEntriesFirstInTheirOrderThenTheRest) {
    FolderEntries read;
    read.Dev = 7;
    read.Complete = true;
    // The inode is the name's first byte, so "a" gets 97, and the check below can tell whether
    // each inode moved with its name.
    for (const char* name : {"a", "b", "c", "d"})
        read.Add(name, DT_REG, static_cast<uint64_t>(name[0]));
    // c and a come first, as asked. "missing" matches no entry and the second c adds no copy; b
    // and d follow in the order read.
    const FolderEntries ordered = ListingInOrder(read, {"c", "missing", "a", "c"});
    std::vector<std::string> names;
    for (const FolderEntries::Entry& entry : ordered.Entries) {
        names.emplace_back(ordered.NameOf(entry));
        EXPECT_EQ(entry.Ino, static_cast<uint64_t>(ordered.NameOf(entry)[0])) << names.back();
    }
    EXPECT_EQ(names, (std::vector<std::string>{"c", "a", "b", "d"}));
    EXPECT_EQ(ordered.Dev, 7u);
    EXPECT_TRUE(ordered.Complete);
}

} // namespace
} // namespace norvanta
