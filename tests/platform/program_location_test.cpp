// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/program_location.h"

#include "config/settings_file.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>

namespace norvanta {
namespace {

using test::TempDir;

// Sets environment variables for one test and puts the old values back.
class EnvGuard {
public:
    // A null value unsets the variable. The old value is saved only at the first call for a name,
    // so setting it twice still brings back the original and not the first test value.
    void Set(const char* name, const char* value) {
        if (!m_saved.contains(name)) {
            const char* old = std::getenv(name);
            // Copied into a string, since the pointer from getenv may go stale once the variable
            // is changed.
            m_saved[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~EnvGuard() {
        for (const auto& [name, value] : m_saved) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }

private:
    // An empty optional means the variable was not set at all, which is kept apart from one set to
    // an empty text.
    std::map<std::string, std::optional<std::string>> m_saved;
};

// Uses lstat, so a link reports its own mode and not its target's. The mask drops the file type
// but keeps the setuid, setgid and sticky bits, so a comparison with 0700 also fails on a stray
// special bit.
mode_t ModeOf(const std::string& path) {
    struct stat st {};
    ::lstat(path.c_str(), &st);
    return st.st_mode & 07777;
}

void MakeExecutable(const std::string& path) {
    ::chmod(path.c_str(), 0755);
}

// The program is called "other" here, so the table shows that norvanta.ini counts under another
// program name too, next to other.ini and "portable". Names that merely resemble these, such as
// norvanta-cli.ini, do not.
TEST(ProgramLocationTest, PortableWhenTheFolderHoldsSettingsOrTheMarker) {
    const struct {
        const char* file; // created in the folder, or none
        bool expected;
    } cases[] = {
        {nullptr, false},   {"norvanta.ini", true},      {"other.ini", true},     {"portable", true},
        {"log.txt", false}, {"norvanta-cli.ini", false}, {"Portable.txt", false},
    };
    for (const auto& c : cases) {
        TempDir dir;
        if (c.file) dir.WriteFile(c.file, "[Setting]\n");
        EXPECT_EQ(IsPortableFolder(dir.Path() + "/", "other"), c.expected) << (c.file ? c.file : "(empty)");
    }
}

TEST(ProgramLocationTest, PortableNeedsAWritableFolder) {
    if (::geteuid() == 0) GTEST_SKIP() << "every folder is writable for root";
    TempDir dir;
    // With this file the folder would count as portable, so only the missing write permission can
    // turn the answer to false.
    dir.WriteFile("norvanta.ini", "[Setting]\n");
    ::chmod(dir.Path().c_str(), 0555);
    // EXPECT goes on after a failure, so the write permission is always given back below.
    EXPECT_FALSE(IsPortableFolder(dir.Path() + "/", "norvanta"));
    ::chmod(dir.Path().c_str(), 0755);
}

// In the second row a relative and an empty variable are both passed over in favour of HOME.
// Without an absolute HOME, as in the last two rows, the result is an empty string, not a path
// relative to the current folder.
TEST(ProgramLocationTest, XdgFoldersPreferAbsoluteVariablesOverHome) {
    const struct {
        const char* config;
        const char* state;
        const char* home;
        const char* expectedConfig;
        const char* expectedState;
    } cases[] = {
        {"/x/conf", "/x/state", "/h", "/x/conf/norvanta/", "/x/state/norvanta/"},
        {"relative", "", "/h", "/h/.config/norvanta/", "/h/.local/state/norvanta/"},
        {nullptr, nullptr, "/h", "/h/.config/norvanta/", "/h/.local/state/norvanta/"},
        {nullptr, nullptr, nullptr, "", ""},
        {nullptr, nullptr, "h", "", ""},
    };
    for (const auto& c : cases) {
        // Made inside the loop, so each case starts from the real environment.
        EnvGuard env;
        env.Set("XDG_CONFIG_HOME", c.config);
        env.Set("XDG_STATE_HOME", c.state);
        env.Set("HOME", c.home);
        EXPECT_EQ(XdgConfigFolder(), c.expectedConfig) << (c.config ? c.config : "(none)");
        EXPECT_EQ(XdgStateFolder(), c.expectedState) << (c.state ? c.state : "(none)");
    }
}

TEST(ProgramLocationTest, PrivateFolderIsMadeWithParentsAndNoOneElseCanEnter) {
    TempDir dir;
    // None of the three levels exists yet; the outermost one made on the way must be as closed as
    // the last.
    const std::string folder = dir / "state/deep/norvanta";
    auto made = PrivateFolder(folder);
    ASSERT_TRUE(made) << made.error().Message;
    EXPECT_EQ(*made, folder + "/");
    EXPECT_EQ(ModeOf(folder), 0700u);
    EXPECT_EQ(ModeOf(dir / "state"), 0700u);

    // Asking again keeps it; a looser folder of ours is tightened.
    ::chmod(folder.c_str(), 0755);
    ASSERT_TRUE(PrivateFolder(folder + "/"));
    EXPECT_EQ(ModeOf(folder), 0700u);
}

TEST(ProgramLocationTest, PrivateFolderRefusesLinksFilesAndStrangers) {
    TempDir dir;
    ::chmod(dir.MakeDir("real").c_str(), 0755);
    std::filesystem::create_directory_symlink(dir / "real", dir / "link");
    dir.WriteFile("file");
    EXPECT_FALSE(PrivateFolder(dir / "link"));
    EXPECT_FALSE(PrivateFolder(dir / "file"));
    EXPECT_FALSE(PrivateFolder("relative/folder"));
    EXPECT_FALSE(PrivateFolder(""));
    EXPECT_EQ(ModeOf(dir / "real"), 0755u); // the link's target is left alone
    // Only root can hand a folder to another owner, so this part is passed over for ordinary
    // users.
    if (::geteuid() == 0) {
        const std::string other = dir.MakeDir("other");
        ASSERT_EQ(::chown(other.c_str(), 65534, 65534), 0);
        ::chmod(other.c_str(), 0777);
        const auto refused = PrivateFolder(other);
        ASSERT_FALSE(refused);
        EXPECT_NE(refused.error().Message.find("another user"), std::string::npos);
        // The owner has to be checked before the mode is tightened: a refused folder keeps its
        // 0777.
        EXPECT_EQ(ModeOf(other), 0777u);
    }
}

TEST(ProgramLocationTest, StateFolderFollowsXdgStateHome) {
    TempDir dir;
    EnvGuard env;
    env.Set("XDG_STATE_HOME", (dir / "st").c_str());
    auto state = StateFolder();
    ASSERT_TRUE(state) << state.error().Message;
    EXPECT_EQ(*state, dir / "st/norvanta/");
    EXPECT_EQ(ModeOf(dir / "st/norvanta"), 0700u);

    // XDG_STATE_HOME is still set here, so this shows that the override wins over it.
    SetStateFolderForTesting(dir / "elsewhere");
    state = StateFolder();
    // Reset before the ASSERT below, which leaves the test on failure and would otherwise carry
    // the override into later tests.
    SetStateFolderForTesting("");
    ASSERT_TRUE(state) << state.error().Message;
    EXPECT_EQ(*state, dir / "elsewhere/");

    // With neither variable there is no place to derive, and the call must report an error.
    env.Set("XDG_STATE_HOME", nullptr);
    env.Set("HOME", nullptr);
    EXPECT_FALSE(StateFolder());
}

// Starts with no Language folder and adds the less preferred one first, so each step shows the new
// folder taking over from the earlier choice.
TEST(ProgramLocationTest, LanguageFolderBesideTheProgramComesFirst) {
    TempDir dir;
    const std::string program = dir.MakeDir("bin") + "/";
    const std::string data = dir.MakeDir("share/norvanta") + "/";
    EXPECT_EQ(ChooseLanguageFolder(program, data), program + "Language/"); // neither: as before
    dir.MakeDir("share/norvanta/Language");
    EXPECT_EQ(ChooseLanguageFolder(program, data), data + "Language/");
    dir.MakeDir("bin/Language");
    EXPECT_EQ(ChooseLanguageFolder(program, data), program + "Language/");
}

// Candidates are added from the least to the most preferred, and each must win over those already
// there. With none usable the path beside the program is returned, although no file is there.
TEST(ProgramLocationTest, PictureToolBesideThenLibexecThenPath) {
    TempDir dir;
    const std::string program = dir.MakeDir("bin") + "/";
    const std::string libexec = dir.MakeDir("libexec") + "/";
    const std::string onPath = dir.MakeDir("path");
    // The two entries in front hold no tool, so the search has to go on to the third.
    const std::string searchPath = "relative:" + dir / "empty" + ":" + onPath;
    const std::string beside = program + "Plugins/jhead";

    EXPECT_EQ(FindPictureTool(program, libexec, searchPath), beside); // none found
    dir.WriteFile("path/jhead");
    EXPECT_EQ(FindPictureTool(program, libexec, searchPath), beside); // not executable
    MakeExecutable(onPath + "/jhead");
    EXPECT_EQ(FindPictureTool(program, libexec, searchPath), onPath + "/jhead");
    MakeExecutable(dir.WriteFile("libexec/Plugins/jhead"));
    EXPECT_EQ(FindPictureTool(program, libexec, searchPath), libexec + "Plugins/jhead");
    MakeExecutable(dir.WriteFile("bin/Plugins/jhead"));
    EXPECT_EQ(FindPictureTool(program, libexec, searchPath), beside);
}

// No settings file or marker is written, so portable mode follows here from the set program path
// alone. All paths must then lie in that folder, which keeps a test away from the user's own
// settings and logs.
TEST(ProgramLocationTest, ATestProgramKeepsEverythingBesideIt) {
    TempDir dir;
    SetProgramPathForTesting(dir / "norvanta");
    EXPECT_TRUE(PortableMode());
    EXPECT_EQ(ConfigFolder(), dir.Path() + "/");
    EXPECT_EQ(LogFolder(), dir.Path() + "/");
    EXPECT_EQ(SettingsFilePath(), dir / "norvanta.ini");
    EXPECT_EQ(SettingsFilePathOf("norvanta"), dir / "norvanta.ini");
    EXPECT_EQ(RenameLogPath(), dir / "log.txt");
    EXPECT_EQ(PictureToolPath(), dir / "Plugins/jhead");
    EXPECT_NE(FileLocationsDescription().find(dir.Path()), std::string::npos);
    // The path is held outside the test and would reach later ones. Only EXPECTs stand above, so
    // this line is reached even when a check fails.
    SetProgramPathForTesting("");
}

} // namespace
} // namespace norvanta
