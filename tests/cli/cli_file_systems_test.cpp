// SPDX-License-Identifier: GPL-3.0-or-later
// The command line on the file systems of USB sticks (FAT through FUSE) and on the local one:
// only what the folder's file system forbids is replaced, and only in what the rules produced.
#include "cli/run_cli.h"
#include "support/fuse_mount.h"
#include "support/temp_dir.h"

#include <cctype>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace norvanta {
namespace {

using test::CliRun;
using test::RunCli;

// Creates a file, renames it through the command line, compares the names then in its folder and
// undoes the rename from the journal. A case carries the options and the expected name, for a
// local folder or for an exFAT mount; where the mount cannot be made the test is skipped, not
// failed. The last test takes a file system that accepts still fewer names, where the preview
// itself has to report the refusal.
struct MappingCase {
    const char* Label;
    bool OnExFat;
    const char* Name;
    std::vector<std::string> Options;
    const char* Expected;
};

class CliNameMapping : public ::testing::TestWithParam<MappingCase> {};

TEST_P(CliNameMapping, ReplacesOnlyWhatTheFolderForbids) {
    const MappingCase& c = GetParam();
    test::TempDir dir;
    // Declared outside the branch so that the mount lasts through the rename and the undo.
    std::unique_ptr<test::FuseMount> stick;
    std::string folder = dir.MakeDir("d");
    if (c.OnExFat) {
        stick = std::make_unique<test::FuseMount>(test::FuseKind::ExFat);
        if (!stick->Mounted()) GTEST_SKIP() << "exFAT through FUSE: " << stick->Why();
        folder = stick->Path();
    }
    const std::string path = folder + "/" + c.Name;
    // O_EXCL makes the setup fail if the name is already there, and a successful open shows that
    // the file system takes the old name as it is written.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << path;
    close(fd);
    // The journal lies beside the folder, not in it, because the listing below must hold the
    // renamed file and nothing else.
    std::vector<std::string> args{"rename", "--journal", dir / "journal"};
    args.insert(args.end(), c.Options.begin(), c.Options.end());
    args.push_back(path);
    const CliRun run = RunCli(args, dir.Path());
    ASSERT_EQ(run.ExitCode, 0) << run.Err << run.Out;
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // The whole listing is compared, so a leftover old or intermediate name fails the case as
    // well.
    EXPECT_EQ(names, std::vector<std::string>{c.Expected});
    // And back, from the journal.
    const CliRun undo = RunCli({"undo", "--journal", dir / "journal"}, dir.Path());
    EXPECT_EQ(undo.ExitCode, 0) << undo.Err << undo.Out;
    EXPECT_TRUE(test::Exists(path));
}

// The prefix a:b/c? shows the difference between folders: locally just the slash becomes ／, as no
// name can hold one, while on exFAT the colon and the question mark are mapped too. With
// --windows-safe the mapping also reaches the parts of the old name that no rule touched, so the
// colon in Meeting: changes there and stays without it.
INSTANTIATE_TEST_SUITE_P(Cases, CliNameMapping,
                         ::testing::Values(MappingCase{"untouched parts stay on ext4",
                                                       false,
                                                       "Meeting: notes?.TXT",
                                                       {"--ext-case", "lower"},
                                                       "Meeting: notes?.txt"},
                                           MappingCase{
                                               "a prefix's characters stay on ext4, but a slash cannot",
                                               false,
                                               "x.txt",
                                               {"--prefix", "a:b/c?"},
                                               "a:b／c?x.txt"},
                                           MappingCase{"windows-safe maps all nine",
                                                       false,
                                                       "Meeting: notes?.TXT",
                                                       {"--ext-case", "lower", "--windows-safe"},
                                                       "Meeting： notes？.txt"},
                                           MappingCase{"a prefix's characters become look-alikes on exFAT",
                                                       true,
                                                       "x.txt",
                                                       {"--prefix", "a:b/c?"},
                                                       "a：b／c？x.txt"},
                                           MappingCase{"letter case alone changes on exFAT",
                                                       true,
                                                       "NOTES.TXT",
                                                       {"--case", "lower", "--ext-case", "lower"},
                                                       "notes.txt"},
                                           MappingCase{"letter case beyond ASCII alone changes on exFAT",
                                                       true,
                                                       "été.txt",
                                                       {"--find", "é", "--replace", "É"},
                                                       "ÉtÉ.txt"}),
                         [](const auto& each) {
                             // A test name may hold ASCII letters, digits and underscores, so
                             // other bytes of the label become underscores, and labels must still
                             // differ afterwards. The cast matters because isalnum is undefined
                             // for negative char values.
                             std::string name;
                             for (const char* c = each.param.Label; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

// fusefat takes ASCII names only and FAT none of the nine: the preview says so for the row, with
// the run's reason, and the name the rules made is the mapped one.
TEST(CliOnFat, ThePreviewSaysWhichNamesTheStickRefuses) {
    test::FuseMount fat(test::FuseKind::Fat);
    if (!fat.Mounted()) GTEST_SKIP() << "FAT through FUSE: " << fat.Why();
    test::TempDir dir;
    const std::string path = fat.Path() + "/x.txt";
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    close(fd);
    const CliRun preview = RunCli({"preview", "--prefix", "a:b", path}, dir.Path(), {"LANG=C.UTF-8"});
    EXPECT_EQ(preview.ExitCode, 1) << preview.Err;
    // The row is still printed with the name the rules made. Its colon has become ：, which is
    // outside ASCII, and that is what the mount refuses.
    EXPECT_EQ(preview.Out, path + "\ta：bx.txt\n");
    EXPECT_NE(preview.Err.find("the file system of this folder does not take this name"), std::string::npos)
        << preview.Err;
    // The same file with an ASCII prefix goes through, so the refusal was about the name and not
    // about the folder.
    const CliRun ascii = RunCli({"rename", "--journal", dir / "journal", "--prefix", "a_", path}, dir.Path());
    EXPECT_EQ(ascii.ExitCode, 0) << ascii.Err << ascii.Out;
    EXPECT_TRUE(test::Exists(fat.Path() + "/a_x.txt"));
}

} // namespace
} // namespace norvanta
