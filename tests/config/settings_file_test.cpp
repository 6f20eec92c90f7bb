// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/settings_file.h"

#include "platform/program_location.h"
#include "support/temp_dir.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

namespace norvanta {
namespace {

using test::ReadWholeFile;
using test::TempDir;

// Runs the settings code against real files in a temporary folder. The first tests check how file
// locations follow from the program's path and how stored text becomes numbers and booleans. The
// next ones follow a value through two ways of saving: the single-value writer, which goes
// straight to disk, and SettingsFile, which holds changes in memory until a flush, a close or its
// destructor writes them. Later tests make writes fail or aim them at links, folders and FIFOs,
// then check what is left on disk. The program path and the write fault are process-wide, so
// teardown resets both.
class SettingsFileTest : public ::testing::Test {
protected:
    // GoogleTest calls this even after an ASSERT has left the test body early, so a fault set in
    // the middle of a test does not reach the next one.
    void TearDown() override {
        SetProgramPathForTesting("");
        SetAtomicWriteFaultForTesting(AtomicWriteFault::None);
    }
    // Names in the folder other than the given ones: left-over temporary files.
    std::vector<std::string> Strays(const std::string& keep) const {
        std::vector<std::string> names;
        // The iterator does not descend into subfolders, and its order is unspecified, so callers
        // compare the number of names and not their sequence.
        for (const auto& entry : std::filesystem::directory_iterator(m_dir.Path()))
            if (entry.path().filename() != keep) names.push_back(entry.path().filename().string());
        return names;
    }
    TempDir m_dir;
};

TEST_F(SettingsFileTest, LocationsFollowTheRunningProgram) {
    SetProgramPathForTesting("/opt/tools/Other.exe");
    EXPECT_EQ(ProgramBaseName(), "Other");
    EXPECT_EQ(SettingsFilePath(), "/opt/tools/Other.ini");
    EXPECT_EQ(LanguageFolder(), "/opt/tools/Language/");
    EXPECT_EQ(RenameLogPath(), "/opt/tools/log.txt");
    // The error log keeps its fixed name while the settings file takes the name of the program,
    // here Other.
    EXPECT_EQ(ErrorLogPath(), "/opt/tools/Norvanta.log");
    EXPECT_EQ(PluginsFolder(), "/opt/tools/Plugins/");

    SetProgramPathForTesting("/usr/bin/norvanta");
    EXPECT_EQ(SettingsFilePath(), "/usr/bin/norvanta.ini");
    // Only the last extension is dropped: my.tool.bin gives my.tool.ini, not my.ini.
    SetProgramPathForTesting("/a/b/my.tool.bin");
    EXPECT_EQ(SettingsFilePath(), "/a/b/my.tool.ini");
}

TEST_F(SettingsFileTest, IntegersFallBackToTheDefaultUnlessWholeDecimal) {
    // One optional sign and then decimal digits to the end are required. A parser that stops at
    // the first bad character would give 1 for "1.5", 0 for "0x10" and 12 for "12a". 99999999999
    // does not fit a 32-bit int and falls back as well. No text here spells 7, so a 7 can only be
    // the default.
    const std::pair<const char*, int> cases[] = {
        {"3", 3},    {"-1", -1}, {"+4", 4},          {"abc", 7}, {"", 7},    {"1.5", 7},
        {"0x10", 7}, {"12a", 7}, {"99999999999", 7}, {"-", 7},   {"+-2", 7},
    };
    for (auto [text, expected] : cases)
        EXPECT_EQ(ParseSettingInteger(text, 7), expected) << text;
}

TEST_F(SettingsFileTest, BooleansAreTrueExactlyWhenTheValueBeginsWithOne) {
    // In each row with text the default is the opposite of the expected result, so returning the
    // default by mistake fails. The default counts only for the empty text, which is why that one
    // appears with both. "-1" is false because its first character is the sign.
    const std::tuple<const char*, bool, bool> cases[] = {
        {"1", false, true},  {"10", false, true},  {"1abc", false, true},
        {"0", true, false},  {"yes", true, false}, {"true", true, false},
        {"-1", true, false}, {"", true, true},     {"", false, false},
    };
    for (auto [text, defaultValue, expected] : cases)
        EXPECT_EQ(ParseSettingBool(text, defaultValue), expected)
            << '"' << text << "\" default " << defaultValue;
}

TEST_F(SettingsFileTest, MissingFileAndKeysGiveEachReadersDefault) {
    const std::string path = m_dir / "Norvanta.ini";
    EXPECT_EQ(ReadSetting(path, settings::kTheme), "1");
    EXPECT_FALSE(test::Exists(path)) << "the single-value reader must not create the file";

    // A missing file is no error for the whole-file reader either: it starts empty and each key
    // answers with its own default.
    SettingsFile file(path);
    EXPECT_EQ(file.Read(settings::kLanguage), "");
    EXPECT_EQ(file.Read(settings::kRecordsCount), 5);
    EXPECT_EQ(file.Read(settings::kIconSize), 2);
    EXPECT_TRUE(file.Read(settings::kShowText));
    EXPECT_EQ(file.Read(settings::kFormWidth), 789);
    EXPECT_EQ(file.Read(settings::kFormHeight), 580);
    EXPECT_EQ(file.Read(settings::kFormTop), -1);
    EXPECT_EQ(file.Read(settings::kTextboxHeight), 210);
    EXPECT_TRUE(file.Read(settings::kIgnoreExt));
    EXPECT_FALSE(file.Read(settings::kSameName));
    EXPECT_EQ(file.Read(settings::kRefreshFileList), 1);
    EXPECT_EQ(file.Read(settings::kResetOptionsAfterRename), 1);
    // Closed by hand because the destructor would run only after the check below.
    file.Close();
    EXPECT_FALSE(test::Exists(path)) << "closing an unchanged copy writes nothing";
}

TEST_F(SettingsFileTest, StoredValuesAreReadByKindAsTheQuirksSay) {
    // SaveSize is read through two keys, one giving an integer and one a boolean, so the same
    // stored text has to make sense for both. The last line has odd letter case in its key and
    // blanks around the value.
    const std::string path = m_dir.WriteFile(
        "Norvanta.ini", "[Setting]\nSaveSize=yes\nIconSize=abc\nShowText=0\nsavePOSITION = 1 \n");
    SettingsFile file(path);
    // "yes" is no number, so the integer reader gives 0, and it does not begin with 1, so the
    // boolean reader gives false.
    EXPECT_EQ(file.Read(settings::kSaveSize), 0);
    EXPECT_FALSE(file.Read(settings::kSaveSizeOnClose));
    EXPECT_EQ(file.Read(settings::kIconSize), 2);
    EXPECT_FALSE(file.Read(settings::kShowText));
    EXPECT_EQ(file.Read(settings::kSavePosition), 1);

    // With SaveSize=1 both keys change their answer, which shows that they share the one entry.
    const std::string one = m_dir.WriteFile("One.ini", "[Setting]\nSaveSize=1\n");
    SettingsFile second(one);
    EXPECT_EQ(second.Read(settings::kSaveSize), 1);
    EXPECT_TRUE(second.Read(settings::kSaveSizeOnClose));
}

TEST_F(SettingsFileTest, SingleValueWriterCreatesTheFileAndKeepsTheRest) {
    const std::string path = m_dir / "Norvanta.ini";
    ASSERT_TRUE(WriteSettingText(path, "Setting", "Theme", "2"));
    EXPECT_EQ(ReadWholeFile(path), "[Setting]\nTheme=2\n");

    // The doubled backslash puts a backslash and the letter n into the file, not a line break. The
    // writer has to leave such text in other sections exactly as it stands.
    m_dir.WriteFile("Norvanta.ini", "[Option]\nMemo1=a\\nb\n\n[Setting]\nTheme=2\nIconSize=3\n");
    // Section and key are found regardless of case, and the spelling already in the file stays. A
    // case-sensitive search would add a second [setting] section instead of changing the 2 to 3.
    ASSERT_TRUE(WriteSettingText(path, "setting", "theme", "3"));
    EXPECT_EQ(ReadWholeFile(path), "[Option]\nMemo1=a\\nb\n\n[Setting]\nTheme=3\nIconSize=3\n");
    EXPECT_EQ(ReadSettingText(path, "Setting", "Theme", "1"), "3");
}

TEST_F(SettingsFileTest, WholeFileWritesStayInMemoryUntilFlush) {
    const std::string path = m_dir.WriteFile("Norvanta.ini", "[Setting]\nIconSize=1\n");
    SettingsFile file(path);
    file.Write(settings::kIconSize, 3);
    file.Write(settings::kShowText, false);
    file.Write(settings::kLanguage, "ENG");
    // Reads are answered from the changed copy, while the file on disk still holds the old value.
    EXPECT_EQ(file.Read(settings::kIconSize), 3);
    EXPECT_EQ(ReadWholeFile(path), "[Setting]\nIconSize=1\n");
    ASSERT_TRUE(file.Flush());
    EXPECT_FALSE(file.Dirty());
    // A known key is changed in place and new keys follow in the order they were written. A
    // boolean is stored as 0 or 1.
    EXPECT_EQ(ReadWholeFile(path), "[Setting]\nIconSize=3\nShowText=0\nLanguage=ENG\n");
}

TEST_F(SettingsFileTest, ClosingWithUnflushedWritesWritesTheFile) {
    const std::string path = m_dir / "Norvanta.ini";
    {
        // The inner block ends the object's life before the file is read, so it is the destructor
        // that does the writing.
        SettingsFile file(path);
        file.Write(settings::kSameName, true);
    }
    EXPECT_EQ(ReadWholeFile(path), "[Setting]\nSameName=1\n");
}

TEST_F(SettingsFileTest, WritabilityTestCreatesAnEmptyFileWithoutChangingAnExistingOne) {
    const std::string path = m_dir / "Norvanta.ini";
    // The test has a side effect: it leaves an empty file behind where there was none.
    EXPECT_TRUE(SettingsFileWritable(path));
    EXPECT_EQ(ReadWholeFile(path), "");
    m_dir.WriteFile("Norvanta.ini", "[Setting]\nTheme=2\n");
    EXPECT_TRUE(SettingsFileWritable(path));
    EXPECT_EQ(ReadWholeFile(path), "[Setting]\nTheme=2\n");
    // A missing parent folder outside the program's own configuration folder is not created, so
    // the answer is false.
    EXPECT_FALSE(SettingsFileWritable(m_dir / "missing/Norvanta.ini"));
}

TEST_F(SettingsFileTest, AFailedWriteAtAnyStageLeavesTheOldFileWhole) {
    const std::string old = "[Setting]\nTheme=2\nIconSize=3\n";
    // Each stage's fault fails as the system would, with its own errno.
    const std::pair<AtomicWriteFault, int> faults[] = {{AtomicWriteFault::Create, EACCES},
                                                       {AtomicWriteFault::Write, ENOSPC},
                                                       {AtomicWriteFault::Sync, EIO},
                                                       {AtomicWriteFault::Rename, EXDEV}};
    for (const auto& [fault, code] : faults) {
        SCOPED_TRACE(code);
        // Written again in each pass, so every stage starts from the same old content.
        const std::string path = m_dir.WriteFile("Norvanta.ini", old);
        SetAtomicWriteFaultForTesting(fault);
        SettingsFile file(path);
        file.Write(settings::kTheme, "3");
        const Result<> result = file.Flush();
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().Code, code);
        // The message is the path, a colon and the system's text for the errno, so a caller can
        // show it unchanged.
        EXPECT_EQ(result.error().Message, path + ": " + std::strerror(code));
        EXPECT_TRUE(file.Dirty()) << "the values stay unsaved";
        EXPECT_FALSE(WriteSettingText(path, "Setting", "Theme", "3"));
        SetAtomicWriteFaultForTesting(AtomicWriteFault::None);
        // Drops the unsaved value. The fault is already off, so without this the destructor would
        // write Theme=3 at the end of the pass.
        file.Discard();
        EXPECT_EQ(ReadWholeFile(path), old);
        // Stages after Create fail when a temporary file may already exist, so the failure path
        // has to remove it.
        EXPECT_TRUE(Strays("Norvanta.ini").empty()) << "temporary file left behind";
    }
}

TEST_F(SettingsFileTest, ATargetThatIsAFolderFailsWithoutHarm) {
    const std::string path = m_dir.MakeDir("Norvanta.ini");
    // A file inside shows whether the folder was emptied or replaced on the way to the failure.
    m_dir.WriteFile("Norvanta.ini/inside.txt", "keep");
    EXPECT_EQ(ReadSetting(path, settings::kTheme), "1");
    SettingsFile file(path);
    file.Write(settings::kTheme, "2");
    EXPECT_FALSE(file.Flush());
    file.Discard();
    EXPECT_FALSE(WriteSettingText(path, "Setting", "Theme", "2"));
    EXPECT_EQ(ReadWholeFile(m_dir / "Norvanta.ini/inside.txt"), "keep");
    EXPECT_TRUE(Strays("Norvanta.ini").empty());
}

TEST_F(SettingsFileTest, WholeFilesAreReadByteForByteOrFailWithTheSystemsReason) {
    // The length is given because the text holds a NUL, where a plain C string would end. The 11
    // bytes are the ten written out and the literal's closing NUL.
    const std::string bytes("[A]\r\nk=\xff\0v", 11);
    const std::string file = m_dir.WriteFile("bytes.ini", bytes);
    const Result<std::string> read = ReadFileContent(file);
    // The streamed part is evaluated only when the assertion fails, so error() is not called on a
    // successful result.
    ASSERT_TRUE(read.has_value()) << read.error().Message;
    EXPECT_EQ(*read, bytes);
    const std::string missing = m_dir / "missing.ini";
    const std::string folder = m_dir.MakeDir("folder.ini");
    // On Linux a folder can be opened for reading and it is read() that reports EISDIR, so looking
    // at the open alone would miss this case.
    for (const auto& [path, code] : {std::pair{missing, ENOENT}, std::pair{folder, EISDIR}}) {
        const Result<std::string> failed = ReadFileContent(path);
        ASSERT_FALSE(failed.has_value()) << path;
        EXPECT_EQ(failed.error().Code, code);
        EXPECT_EQ(failed.error().Message, path + ": " + std::strerror(code));
    }
}

TEST_F(SettingsFileTest, AtomicWriteKeepsPermissionsAndSymbolicLinks) {
    const std::string real = m_dir.WriteFile("real.ini", "[Setting]\nTheme=1\n");
    // 0640 differs from the 0600 that new files get, so a replacement that does not copy the mode
    // is noticed.
    ASSERT_EQ(chmod(real.c_str(), 0640), 0);
    const std::string link = m_dir / "Norvanta.ini";
    // The target is relative and counts from the link's folder, not from the working directory.
    ASSERT_EQ(symlink("real.ini", link.c_str()), 0);

    ASSERT_TRUE(WriteSettingText(link, "Setting", "Theme", "2"));
    struct stat st;
    // lstat looks at the link itself. Renaming a temporary file over the link's own path would
    // have turned it into a regular file and left real.ini at Theme=1.
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(stat(real.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(ReadWholeFile(real), "[Setting]\nTheme=2\n");
}

// Someone else's link in a shared folder must not make us write over a file of ours.
TEST_F(SettingsFileTest, LinksOfAnotherUserAreNotWrittenThrough) {
    const uid_t other = 54321;
    const std::string mine = m_dir.WriteFile("private.txt", "secret");
    ASSERT_EQ(chmod(mine.c_str(), 0600), 0);
    const std::string planted = m_dir / "Norvanta.ini";
    ASSERT_EQ(symlink(mine.c_str(), planted.c_str()), 0);
    // lchown changes the owner of the link and not of the file it points to. Without root it
    // fails, and the test is skipped.
    if (lchown(planted.c_str(), other, other) != 0)
        GTEST_SKIP() << "only root can plant a link of another user";
    // A link of ours pointing at the planted one is followed up to it and stopped there.
    const std::string chained = m_dir / "chained.ini";
    ASSERT_EQ(symlink("Norvanta.ini", chained.c_str()), 0);

    for (const std::string& path : {planted, chained}) {
        const Result<> written = WriteFileAtomically(path, "[Setting]\nTheme=2\n");
        ASSERT_FALSE(written.has_value());
        EXPECT_EQ(written.error().Code, EPERM);
        // The message names the foreign link for both paths, even when the write was asked for
        // through chained.ini.
        EXPECT_EQ(written.error().Message,
                  planted + ": a symbolic link of another user; not written through it");
        EXPECT_FALSE(WriteSettingText(path, "Setting", "Theme", "2"));
        EXPECT_FALSE(SettingsFileWritable(path));
        const Result<int> appended = OpenForAppend(path);
        EXPECT_FALSE(appended.has_value());
        // Reached only if the open wrongly succeeded; the descriptor is then closed so the failure
        // does not leak it.
        if (appended) close(*appended);
    }
    EXPECT_EQ(ReadWholeFile(mine), "secret");
    struct stat st;
    ASSERT_EQ(lstat(planted.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link itself is left as it is";
    EXPECT_EQ(Strays("private.txt").size(), 2u) << "the two links and no temporary file";
}

TEST_F(SettingsFileTest, AppendsGoOnlyToRegularFiles) {
    const std::string fifo = m_dir / "log.txt";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // A blocking open for writing would wait here until a reader came and hang the test, so the
    // call has to return at once.
    const Result<int> blocked = OpenForAppend(fifo);
    ASSERT_FALSE(blocked.has_value());
    // Without a reader the open itself is refused; with one, the check after it.
    EXPECT_TRUE(blocked.error().Message.starts_with(fifo + ": ")) << blocked.error().Message;
    // O_NONBLOCK lets the reading end open although there is no writer yet.
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    const Result<int> withReader = OpenForAppend(fifo);
    // Closed before the assertions, which may leave the test early.
    close(reader);
    ASSERT_FALSE(withReader.has_value());
    EXPECT_EQ(withReader.error().Message, fifo + ": not a regular file");

    const std::string log = m_dir / "new-log.txt";
    const Result<int> opened = OpenForAppend(log);
    ASSERT_TRUE(opened.has_value()) << opened.error().Message;
    ASSERT_EQ(write(*opened, "x", 1), 1);
    close(*opened);
    EXPECT_EQ(ReadWholeFile(log), "x");
}

TEST_F(SettingsFileTest, LineBreaksInAValueNeverReachTheFile) {
    const std::string path = m_dir / "Norvanta.ini";
    SettingsFile file(path);
    file.Write(settings::kLanguage, "ENG\n[Option]\nRadioUppercase=-1");
    ASSERT_TRUE(file.Flush());
    // Parsed afresh from disk, because the first object could still answer from memory. Each line
    // break has become a space, so the would-be section header is just part of the Language value.
    SettingsFile again(path);
    EXPECT_FALSE(again.HasSection("Option"));
    EXPECT_EQ(again.Read(settings::kLanguage), "ENG [Option] RadioUppercase=-1");
}

// A fresh account: no configuration folder, not even ~/.config. Every way of writing the settings
// makes the folder (0700) and a private file; a profile elsewhere is still created private.
TEST_F(SettingsFileTest, EveryWriterCreatesThePrivateFolderOnAFreshAccount) {
    const std::string bin = m_dir.MakeDir("prefix/bin");
    // Without the portable flag the settings go to the user's configuration folder and not beside
    // the program.
    SetProgramPathForTesting(bin + "/norvanta", /*portable=*/false);
    const std::string home = m_dir.MakeDir("home");
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    // Copied because setenv and unsetenv may invalidate what getenv returned. Later the old
    // pointer is only tested for null.
    const std::string savedValue = saved ? saved : "";
    const std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    unsetenv("XDG_CONFIG_HOME");
    setenv("HOME", home.c_str(), 1);
    // Under this mask ordinary creation modes would give 0755 folders and 0644 files, so the
    // private modes below have to be asked for by the code itself.
    const mode_t mask = umask(022);

    using Writer = std::function<bool(const std::string&)>;
    const std::pair<const char*, Writer> writers[] = {
        {"single value",
         [](const std::string& file) {
             return WriteSettingText(file, kSettingSection, "Theme", "2").has_value();
         }},
        {"flush",
         [](const std::string& file) {
             SettingsFile settings(file);
             settings.Write(settings::kIncludeSubDir, true);
             return settings.Flush().has_value();
         }},
        {"close",
         [](const std::string& file) {
             SettingsFile settings(file);
             settings.Write(settings::kIncludeSubDir, true);
             settings.Close();
             // Success is judged by the file on disk.
             return test::Exists(file);
         }},
        {"writability test", [](const std::string& file) { return SettingsFileWritable(file); }},
    };
    for (const auto& [what, write] : writers) {
        // Removing the whole tree makes each writer create both levels, .config and norvanta, and
        // not profit from the one before.
        std::filesystem::remove_all(home + "/.config");
        const std::string file = SettingsFilePath();
        EXPECT_EQ(file, home + "/.config/norvanta/norvanta.ini") << what;
        EXPECT_TRUE(write(file)) << what;
        struct stat st {};
        ASSERT_EQ(stat((home + "/.config/norvanta").c_str(), &st), 0) << what;
        EXPECT_EQ(st.st_mode & 0777, 0700u) << what;
        ASSERT_EQ(stat(file.c_str(), &st), 0) << what;
        EXPECT_EQ(st.st_mode & 0777, 0600u) << what;
    }

    // An older version left the folder open to others: the next write closes it.
    chmod((home + "/.config/norvanta").c_str(), 0755);
    EXPECT_TRUE(WriteSettingText(SettingsFilePath(), kSettingSection, "Theme", "3"));
    struct stat st {};
    ASSERT_EQ(stat((home + "/.config/norvanta").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // A profile the user saves somewhere is created private; a missing folder there is not made.
    const std::string profile = m_dir / "profile.ini";
    SettingsFile exported(profile);
    exported.WriteText(kOptionSection, "RadioUppercase", "-1");
    ASSERT_TRUE(exported.Flush());
    ASSERT_EQ(stat(profile.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    SettingsFile nowhere(m_dir / "missing/profile.ini");
    nowhere.WriteText(kOptionSection, "RadioUppercase", "-1");
    EXPECT_FALSE(nowhere.Flush());
    EXPECT_FALSE(test::Exists(m_dir / "missing"));
    // The failed flush leaves the value unsaved; discarding it keeps the destructor from trying
    // the write again.
    nowhere.Discard();

    umask(mask);
    setenv("HOME", savedHome.c_str(), 1);
    // If the variable was not set before, it stays unset.
    if (saved) setenv("XDG_CONFIG_HOME", savedValue.c_str(), 1);
}

} // namespace
} // namespace norvanta
