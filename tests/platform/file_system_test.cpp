// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/file_system.h"

#include "platform/case_insensitive_folder.h"
#include "support/temp_dir.h"

#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <unistd.h>

namespace norvanta {
namespace {

using test::ReadWholeFile;
using test::TempDir;

// Runs renames against real files in a temporary folder to show that they move entries into free
// names and never overwrite. Each TEST_P body runs twice: with false the no-replace flag may be
// used, with true it is reported as unsupported and the fallbacks must give the same outcome. A
// hook called just before a rename lets a test slip in a rival file or an error code. The plain
// TESTs further down cover path lookup, kept folder handles and a simulated case-blind folder, and
// use no parameter.
class FileSystemTest : public ::testing::TestWithParam<bool> {
protected:
    // With the parameter set, the file system "refuses" the no-replace flag and the fallbacks run.
    void SetUp() override { SetNoReplaceUnsupportedForTesting(GetParam()); }
    // Switch and hook are set through free functions, so they outlive the fixture. The hooks below
    // capture test locals by reference; one left in place would let a later rename call into a
    // stack frame that is gone. gtest runs this even after a failed ASSERT.
    void TearDown() override {
        SetNoReplaceUnsupportedForTesting(false);
        SetBeforeRenameHookForTesting({});
    }
    TempDir m_dir;
};

TEST_P(FileSystemTest, RenamesFilesAndFoldersIntoFreeNames) {
    std::string file = m_dir.WriteFile("a.txt", "A");
    std::string folder = m_dir.MakeDir("sub");
    m_dir.WriteFile("sub/inner.txt", "I");

    const Result<RenameMethod> fileResult = RenameNoReplace(file, m_dir / "b.txt");
    const Result<RenameMethod> folderResult = RenameNoReplace(folder, m_dir / "renamed");

    ASSERT_TRUE(fileResult.has_value()) << fileResult.error().Message;
    ASSERT_TRUE(folderResult.has_value()) << folderResult.error().Message;
    EXPECT_EQ(ReadWholeFile(m_dir / "b.txt"), "A");
    EXPECT_EQ(ReadWholeFile(m_dir / "renamed/inner.txt"), "I");
    EXPECT_FALSE(PathExists(file));
    EXPECT_FALSE(PathExists(folder));
    // A folder cannot be hard-linked, so with the flag refused only the file can go by link and
    // unlink; the folder has to be looked up and then renamed. In the other run only the file's
    // method is checked.
    if (GetParam()) {
        EXPECT_EQ(*fileResult, RenameMethod::LinkUnlink);
        EXPECT_EQ(*folderResult, RenameMethod::LookThenRename);
    } else {
        EXPECT_EQ(*fileResult, RenameMethod::NoReplace);
    }
}

TEST_P(FileSystemTest, NeverReplacesAnExistingFileFolderOrLink) {
    struct Case {
        std::string name;
        bool sourceIsFolder;
    };
    // Two sources against three targets make six refused renames. Each source kind gets its own
    // TempDir because both are called "src".
    for (const Case& c : {Case{"file", false}, Case{"folder", true}}) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::string source = c.sourceIsFolder ? dir.MakeDir("src") : dir.WriteFile("src", "S");
        dir.WriteFile("file", "F");
        // Left empty on purpose: a plain POSIX rename replaces an empty folder with another folder
        // without an error, so a folder source would show a missing check here.
        dir.MakeDir("folder");
        // The link's target does not exist. A check that follows links would take this name for
        // free, though a rename would destroy the link.
        ASSERT_EQ(symlink("nowhere", (dir / "dangling").c_str()), 0);
        // The source is reused for all three targets, which works only while each refusal leaves
        // it in place.
        for (const char* target : {"file", "folder", "dangling"}) {
            const Result<RenameMethod> result = RenameNoReplace(source, dir / target);
            ASSERT_FALSE(result.has_value()) << target;
            EXPECT_EQ(result.error().Code, EEXIST) << target;
            EXPECT_EQ(result.error().Message,
                      "cannot rename " + source + " to " + dir / target + ": " + std::strerror(EEXIST));
        }
        EXPECT_EQ(ReadWholeFile(dir / "file"), "F");
        EXPECT_TRUE(StatPath(dir / "folder").IsDir);
        EXPECT_TRUE(PathExists(source));
    }
}

TEST_P(FileSystemTest, TargetAppearingJustBeforeTheRenameIsKept) {
    std::string source = m_dir.WriteFile("a.txt", "mine");
    std::string target = m_dir / "b.txt";
    // Plays another program that creates the target after the name was found free. Returning 0
    // lets the rename go on, so the refusal has to come from the rename step itself.
    SetBeforeRenameHookForTesting([&](const std::string&, const std::string& to) {
        if (to == target) m_dir.WriteFile("b.txt", "theirs");
        return 0;
    });
    EXPECT_FALSE(RenameNoReplace(source, target).has_value());
    EXPECT_EQ(ReadWholeFile(target), "theirs");
    EXPECT_EQ(ReadWholeFile(source), "mine");
}

TEST_P(FileSystemTest, TemporaryNamesAreFreshAndInTheFolder) {
    std::string a = m_dir.WriteFile("a", "1");
    std::string b = m_dir.WriteFile("b", "2");
    const Result<std::string> tempA = RenameToTemporary(a, m_dir.Path() + "/");
    const Result<std::string> tempB = RenameToTemporary(b, m_dir.Path() + "/");
    ASSERT_TRUE(tempA.has_value() && tempB.has_value());
    EXPECT_NE(*tempA, *tempB);
    // The last slash stands right after the folder's path, so the name lies directly in the
    // folder: for "/tmp/x" it is at index 6, the length of that path.
    EXPECT_EQ(tempA->rfind('/'), m_dir.Path().size());
    EXPECT_EQ(ReadWholeFile(*tempA), "1");
    EXPECT_EQ(ReadWholeFile(*tempB), "2");
}

// The reason of a failed park is the system's (or the injected) errno, not a stale or made-up
// one: a refusal by the hook sets no errno at all.
TEST_P(FileSystemTest, AFailedParkCarriesItsReason) {
    struct Case {
        std::string label;
        std::string source;
        int refuse; // what the hook answers for a rename to a temporary name; 0: nothing
        int code;
    };
    const Case cases[] = {
        {"missing source", "missing", 0, ENOENT},
        {"refused", "a", EACCES, EACCES},
        {"every name taken", "a", EEXIST, EEXIST},
    };
    m_dir.WriteFile("a", "1");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        int attempts = 0;
        // The hook runs once for each name tried. Answering EEXIST every time makes the count
        // climb to 100 before the call gives up; with 0 the real rename runs and fails by itself
        // on the missing source.
        SetBeforeRenameHookForTesting([&](const std::string&, const std::string&) {
            ++attempts;
            return c.refuse;
        });
        // Cleared so that an errno left by an earlier case cannot pass for the expected code.
        errno = 0;
        const Result<std::string> temp = RenameToTemporary(m_dir / c.source, m_dir.Path() + "/");
        ASSERT_FALSE(temp.has_value());
        EXPECT_EQ(temp.error().Code, c.code);
        EXPECT_TRUE(temp.error().Message.starts_with("cannot rename " + m_dir / c.source + " to " +
                                                     m_dir.Path() + "/.norvanta-"))
            << temp.error().Message;
        EXPECT_TRUE(temp.error().Message.ends_with(std::string(": ") + std::strerror(c.code)))
            << temp.error().Message;
        // A taken name is tried again under another; nothing else is.
        EXPECT_EQ(attempts, c.code == EEXIST ? 100 : 1);
    }
    EXPECT_EQ(ReadWholeFile(m_dir / "a"), "1");
}

// The generator names the runs ".../Supported" and ".../Refused" in place of ".../0" and ".../1".
INSTANTIATE_TEST_SUITE_P(NoReplaceFlag, FileSystemTest, ::testing::Values(false, true),
                         [](const auto& caseInfo) { return caseInfo.param ? "Refused" : "Supported"; });

TEST(FileSystemStat, TellsFilesFoldersLinksAndMissingPaths) {
    TempDir dir;
    std::string file = dir.WriteFile("f", "x");
    std::string folder = dir.MakeDir("d");
    std::string link = dir / "l";
    // The relative target "d" resolves from the link's own folder, so the link leads to a real
    // folder and the IsDir check below can tell whether it was followed.
    ASSERT_EQ(symlink("d", link.c_str()), 0);

    EXPECT_TRUE(StatPath(file).Exists);
    EXPECT_FALSE(StatPath(file).IsDir);
    EXPECT_TRUE(StatPath(folder).IsDir);
    EXPECT_TRUE(StatPath(link).Exists);
    EXPECT_FALSE(StatPath(link).IsDir); // the link itself, not its folder
    EXPECT_FALSE(StatPath(dir / "missing").Exists);
    EXPECT_TRUE(StatPath(file).SameEntryAs(StatPath(file)));
    EXPECT_FALSE(StatPath(file).SameEntryAs(StatPath(folder)));
}

// An open handle stays with its folder, not with the name it was opened under. After a folder
// moves, its old path therefore still resolves through the handle until ForgetUnder drops it.
TEST(FolderHandles, ResolveAgainstOpenFoldersUntilAFolderAboveMoves) {
    TempDir dir;
    dir.WriteFile("sub/a", "A");
    FolderHandles folders;
    EXPECT_TRUE(StatPath(dir / "sub/a", folders).Exists);
    ASSERT_TRUE(RenameNoReplace(dir / "sub/a", dir / "sub/b", folders).has_value());
    ASSERT_TRUE(RenameNoReplace(dir / "sub", dir / "moved", folders).has_value());
    // The open handle of "sub" went along with the move.
    EXPECT_TRUE(StatPath(dir / "sub/b", folders).Exists);
    // Forgetting an unrelated path must leave the handle of "sub" alone; only the next call, which
    // names "sub", makes the old path be looked up afresh and fail.
    folders.ForgetUnder(dir / "other");
    EXPECT_TRUE(StatPath(dir / "sub/b", folders).Exists);
    folders.ForgetUnder(dir / "sub");
    EXPECT_FALSE(StatPath(dir / "sub/b", folders).Exists);
    EXPECT_TRUE(StatPath(dir / "moved/b", folders).Exists);
}

TEST(FileSystemStat, SimulatedCaseInsensitiveFolderFindsAndProtectsOtherSpellings) {
    TempDir dir;
    std::string file = dir.WriteFile("a.txt", "x");
    test::CaseInsensitiveFolder simulated(dir.Path());
    EXPECT_TRUE(StatPath(dir / "A.TXT").SameEntryAs(StatPath(file)));
    // The only entry matching "A.txt" is the source itself, yet the rename is still refused as if
    // another file held the name.
    const Result<RenameMethod> other = RenameNoReplace(file, dir / "A.txt");
    ASSERT_FALSE(other.has_value());
    EXPECT_EQ(other.error().Code, EEXIST);
    simulated.End();
    // Holds only where the temporary folder's real file system tells upper from lower case.
    EXPECT_FALSE(StatPath(dir / "A.TXT").Exists);
}

} // namespace
} // namespace norvanta
