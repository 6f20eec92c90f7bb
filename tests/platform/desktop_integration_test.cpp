#include "platform/desktop_integration.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace norvanta {
namespace {

using test::TempDir;

// A program that writes each argument it gets, NUL-terminated, to "args.out" in its folder.
std::string MakeRecordingProgram(const TempDir& dir, const std::string& name) {
    const std::string out = dir / "args.out";
    const std::string path =
        dir.WriteFile(name, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > '" + out + "'\n");
    ::chmod(path.c_str(), 0755);
    return path;
}

std::vector<std::string> SplitNul(const std::string& text) {
    std::vector<std::string> parts;
    std::string current;
    for (char c : text) {
        if (c == '\0') {
            parts.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    return parts;
}

TEST(DesktopIntegrationTest, EntriesFollowDataHomeAndExistence) {
    TempDir home;
    const std::string program = MakeRecordingProgram(home, "norvanta");
    EXPECT_FALSE(ContextMenuInstalled(home.Path(), "norvanta"));
    EXPECT_FALSE(SendToInstalled(home.Path()));

    ASSERT_TRUE(SetContextMenu(home.Path(), program, "norvanta", true).Ok);
    ASSERT_TRUE(SetSendTo(home.Path(), program, true).Ok);
    EXPECT_TRUE(test::Exists(home / "applications/norvanta.desktop"));
    EXPECT_TRUE(test::Exists(home / "nautilus/scripts/Norvanta"));
    EXPECT_TRUE(ContextMenuInstalled(home.Path(), "norvanta"));
    EXPECT_TRUE(SendToInstalled(home.Path()));
    // Another program name has its own entry, and the old one stays.
    EXPECT_FALSE(ContextMenuInstalled(home.Path(), "renamer"));

    // Writing again replaces the same files.
    ASSERT_TRUE(SetSendTo(home.Path(), program, true).Ok);
    ASSERT_TRUE(SetContextMenu(home.Path(), program, "norvanta", true).Ok);

    ASSERT_TRUE(SetContextMenu(home.Path(), program, "norvanta", false).Ok);
    ASSERT_TRUE(SetSendTo(home.Path(), program, false).Ok);
    EXPECT_FALSE(ContextMenuInstalled(home.Path(), "norvanta"));
    EXPECT_FALSE(SendToInstalled(home.Path()));
    // Removing what is not there is no failure.
    EXPECT_TRUE(SetSendTo(home.Path(), program, false).Ok);
    EXPECT_TRUE(SetContextMenu(home.Path(), program, "norvanta", false).Ok);
}

TEST(DesktopIntegrationTest, SendToNeedsTheProgramFile) {
    TempDir home;
    const IntegrationResult result = SetSendTo(home.Path(), home / "missing/norvanta", true);
    EXPECT_FALSE(result.Ok);
    EXPECT_TRUE(result.ProgramMissing);
    EXPECT_EQ(result.Message, "Target path error");
    EXPECT_FALSE(SendToInstalled(home.Path()));
}

TEST(DesktopIntegrationTest, EmptyDataHomeWritesNothing) {
    EXPECT_FALSE(SetContextMenu("", "/bin/true", "norvanta", true).Ok);
    EXPECT_FALSE(SetSendTo("", "/bin/true", true).Ok);
    EXPECT_FALSE(ContextMenuInstalled("", "norvanta"));
    EXPECT_FALSE(SendToInstalled(""));
}

TEST(DesktopIntegrationTest, UserDataHomePrefersAbsoluteXdgDataHome) {
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    const char* oldHome = std::getenv("HOME");
    const std::string savedXdg = oldXdg ? oldXdg : "";
    const std::string savedHome = oldHome ? oldHome : "";

    const struct {
        const char* xdg;
        const char* home;
        const char* expected;
    } cases[] = {
        {"/x/data", "/h", "/x/data"},
        {"relative", "/h", "/h/.local/share"},
        {nullptr, "/h", "/h/.local/share"},
        {nullptr, nullptr, ""},
    };
    for (const auto& c : cases) {
        if (c.xdg)
            ::setenv("XDG_DATA_HOME", c.xdg, 1);
        else
            ::unsetenv("XDG_DATA_HOME");
        if (c.home)
            ::setenv("HOME", c.home, 1);
        else
            ::unsetenv("HOME");
        EXPECT_EQ(UserDataHome(), c.expected) << (c.xdg ? c.xdg : "(none)");
    }
    if (oldXdg)
        ::setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
    if (oldHome)
        ::setenv("HOME", savedHome.c_str(), 1);
    else
        ::unsetenv("HOME");
}

TEST(DesktopIntegrationTest, DesktopEntryQuotesTheProgramPath) {
    const struct {
        const char* path;
        const char* exec;
    } cases[] = {
        {"/opt/norvanta/norvanta", "Exec=\"/opt/norvanta/norvanta\" %F"},
        {"/opt/my apps/norvanta", "Exec=\"/opt/my apps/norvanta\" %F"},
        {"/opt/a\"b$c`d/n", "Exec=\"/opt/a\\\\\"b\\\\$c\\\\`d/n\" %F"},
        {"/opt/back\\slash/n", "Exec=\"/opt/back\\\\\\\\slash/n\" %F"},
        {"/opt/100%/n", "Exec=\"/opt/100%%/n\" %F"},
    };
    for (const auto& c : cases) {
        const std::string text = DesktopEntryText(c.path, "norvanta");
        EXPECT_NE(text.find(std::string(c.exec) + "\n"), std::string::npos) << text;
        EXPECT_NE(text.find("Name=norvanta\n"), std::string::npos);
        EXPECT_EQ(text.rfind("[Desktop Entry]\n", 0), 0U);
    }
    // A path with a line break stays on the Exec line.
    const std::string broken = DesktopEntryText("/opt/a\nb/n", "norvanta");
    EXPECT_NE(broken.find("Exec=\"/opt/a\\nb/n\" %F\n"), std::string::npos) << broken;
    // Not UTF-8: no entry, and none is written.
    EXPECT_EQ(DesktopEntryText("/opt/\xff/n", "norvanta"), "");
    TempDir home;
    EXPECT_FALSE(SetContextMenu(home.Path(), "/opt/\xff/n", "norvanta", true).Ok);
    EXPECT_FALSE(ContextMenuInstalled(home.Path(), "norvanta"));
}

TEST(DesktopIntegrationTest, SendToScriptPassesEachNameAsOneAbsoluteArgument) {
    TempDir dir;
    // The program's own path holds a quote and a space, as an installed copy might.
    const std::string program = MakeRecordingProgram(dir, "it's mine");
    ASSERT_TRUE(SetSendTo(dir / "data", program, true).Ok);
    const std::string script = SendToScriptPath(dir / "data");
    struct stat info {};
    ASSERT_EQ(::stat(script.c_str(), &info), 0);
    EXPECT_NE(info.st_mode & S_IXUSR, 0U);
    EXPECT_EQ(SendToScriptText(program).find("eval"), std::string::npos);

    const std::string work = dir.MakeDir("work");
    // Names a careless script would split, expand or run.
    const std::string command = "cd '" + work + "' && '" + script +
                                "' 'a b.txt' '$(touch pwned)' \"$(printf 'x\\ny')\" '/abs/c*d' '-n' ''";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::vector<std::string> args = SplitNul(test::ReadWholeFile(dir / "args.out"));
    const std::vector<std::string> expected = {
        work + "/a b.txt", work + "/$(touch pwned)", work + "/x\ny", "/abs/c*d", work + "/-n", work + "/"};
    EXPECT_EQ(args, expected);
    EXPECT_FALSE(test::Exists(work + "/pwned"));
}

} // namespace
} // namespace norvanta
