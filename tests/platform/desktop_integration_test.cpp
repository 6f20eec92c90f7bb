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

// The data folder and, inside it, a configuration folder.
UserFolders Folders(const TempDir& home) {
    return UserFolders{home.Path(), home / "config"};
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

    ASSERT_TRUE(SetContextMenu(Folders(home), program, "norvanta", true).Ok);
    ASSERT_TRUE(SetSendTo(home.Path(), program, true).Ok);
    EXPECT_TRUE(test::Exists(home / "applications/norvanta.desktop"));
    EXPECT_TRUE(test::Exists(home / "nautilus/scripts/Norvanta"));
    EXPECT_TRUE(ContextMenuInstalled(home.Path(), "norvanta"));
    EXPECT_TRUE(SendToInstalled(home.Path()));
    // Another program name has its own entry, and the old one stays.
    EXPECT_FALSE(ContextMenuInstalled(home.Path(), "renamer"));

    // Writing again replaces the same files.
    ASSERT_TRUE(SetSendTo(home.Path(), program, true).Ok);
    ASSERT_TRUE(SetContextMenu(Folders(home), program, "norvanta", true).Ok);

    ASSERT_TRUE(SetContextMenu(Folders(home), program, "norvanta", false).Ok);
    ASSERT_TRUE(SetSendTo(home.Path(), program, false).Ok);
    EXPECT_FALSE(ContextMenuInstalled(home.Path(), "norvanta"));
    EXPECT_FALSE(SendToInstalled(home.Path()));
    // Removing what is not there is no failure.
    EXPECT_TRUE(SetSendTo(home.Path(), program, false).Ok);
    EXPECT_TRUE(SetContextMenu(Folders(home), program, "norvanta", false).Ok);
}

mode_t ModeOf(const std::string& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(DesktopIntegrationTest, ContextMenuWritesEveryFileManagerEntryAndRemovesThemAll) {
    TempDir home;
    const std::string program = MakeRecordingProgram(home, "norvanta");
    const UserFolders folders = Folders(home);
    ASSERT_TRUE(SetContextMenu(folders, program, "norvanta", true, "<svg/>").Ok);

    const std::vector<std::string> files = ContextMenuFiles(folders, "norvanta");
    const std::vector<std::string> expected = {
        home / "applications/norvanta.desktop", home / "kio/servicemenus/norvanta.desktop",
        home / "nemo/actions/norvanta.nemo_action", home / "config/Thunar/uca.xml",
        home / "icons/hicolor/scalable/apps/org.example.norvanta.Norvanta.svg"};
    EXPECT_EQ(files, expected);
    for (const std::string& file : files)
        EXPECT_TRUE(test::Exists(file)) << file;
    const std::string exec = "\"" + program + "\" %F\n";
    EXPECT_TRUE(Contains(test::ReadWholeFile(files[0]), "Exec=" + exec));
    EXPECT_TRUE(Contains(test::ReadWholeFile(files[0]), "Icon=org.example.norvanta.Norvanta\n"));
    EXPECT_TRUE(Contains(test::ReadWholeFile(files[1]), "Exec=" + exec));
    EXPECT_EQ(ModeOf(files[1]) & 0111, 0111U) << "Dolphin runs only executable service menus";
    EXPECT_TRUE(Contains(test::ReadWholeFile(files[2]), "Exec='" + program + "' %F\n"));
    EXPECT_TRUE(Contains(test::ReadWholeFile(files[3]), "<command>'" + program + "' %F</command>"));
    EXPECT_EQ(test::ReadWholeFile(files[4]), "<svg/>");
    // The "Open with" cache of the user's folder is brought up to date.
    EXPECT_TRUE(
        Contains(test::ReadWholeFile(home / "applications/mimeinfo.cache"), "text/plain=norvanta.desktop;"));

    ASSERT_TRUE(SetContextMenu(folders, program, "norvanta", false).Ok);
    for (const std::string& file : files)
        EXPECT_FALSE(test::Exists(file)) << file;
    EXPECT_FALSE(Contains(test::ReadWholeFile(home / "applications/mimeinfo.cache"), "norvanta"));
}

TEST(DesktopIntegrationTest, ThunarActionJoinsTheUsersOwnAndLeavesThemAlone) {
    const std::string users =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<actions>\n<action>\n\t<icon>utilities-terminal</icon>\n"
        "\t<name>Open Terminal Here</name>\n\t<unique-id>1700000000000-1</unique-id>\n"
        "\t<command>exo-open --working-directory %f --launch TerminalEmulator</command>\n"
        "\t<directories/>\n</action>\n<action>\n\t<name>Mine &amp; yours</name>\n"
        "\t<unique-id>1700000000001-2</unique-id>\n\t<command>echo %F</command>\n</action>\n</actions>\n";
    TempDir home;
    const std::string program = MakeRecordingProgram(home, "norvanta");
    const std::string uca = home.WriteFile("config/Thunar/uca.xml", users);
    ::chmod(uca.c_str(), 0600);

    ASSERT_TRUE(SetContextMenu(Folders(home), program, "norvanta", true).Ok);
    ASSERT_TRUE(SetContextMenu(Folders(home), program, "norvanta", true).Ok);
    const std::string merged = test::ReadWholeFile(uca);
    const std::string ours = ThunarActionText(program, "norvanta");
    EXPECT_EQ(merged, users.substr(0, users.rfind("</actions>")) + ours + "</actions>\n");
    EXPECT_EQ(ModeOf(uca), 0600U);

    ASSERT_TRUE(SetContextMenu(Folders(home), program, "norvanta", false).Ok);
    EXPECT_EQ(test::ReadWholeFile(uca), users);

    // A file we cannot read as a list of actions is left as it is.
    const std::string broken = "<actions>\n<action><name>half";
    home.WriteFile("config/Thunar/uca.xml", broken);
    EXPECT_FALSE(SetContextMenu(Folders(home), program, "norvanta", true).Ok);
    EXPECT_EQ(test::ReadWholeFile(uca), broken);
    std::string text = broken;
    EXPECT_FALSE(MergeThunarAction(text, "norvanta", ours));
}

TEST(DesktopIntegrationTest, ActionsQuoteTheProgramPathForEachFileManager) {
    const struct {
        const char* path;
        const char* nemo;   // the Exec line, or "" when Nemo cannot name the path
        const char* thunar; // the command element
    } cases[] = {
        {"/opt/n/norvanta", "Exec='/opt/n/norvanta' %F\n", "<command>'/opt/n/norvanta' %F</command>"},
        {"/opt/it's & <mine>/n", "", "<command>'/opt/it'\\''s &amp; &lt;mine&gt;/n' %F</command>"},
        {"/opt/100%/n", "", "<command>'/opt/100%%/n' %F</command>"},
        {"/opt/a b/n", "Exec='/opt/a b/n' %F\n", "<command>'/opt/a b/n' %F</command>"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NemoActionText(c.path, "norvanta").empty(), c.nemo[0] == '\0') << c.path;
        if (c.nemo[0]) {
            EXPECT_TRUE(Contains(NemoActionText(c.path, "norvanta"), c.nemo)) << c.path;
        }
        EXPECT_TRUE(Contains(ThunarActionText(c.path, "norvanta"), c.thunar))
            << ThunarActionText(c.path, "norvanta");
        EXPECT_TRUE(Contains(DolphinMenuText(c.path, "norvanta"), "\n[Desktop Action rename]\n")) << c.path;
    }
    EXPECT_EQ(ThunarActionText("/opt/a\nb/n", "norvanta"), "");
    EXPECT_EQ(DolphinMenuText("/opt/\xff/n", "norvanta"), "");
}

TEST(DesktopIntegrationTest, OpenWithNamesEveryFileTypeOfTheDatabaseAndFolders) {
    TempDir data;
    data.WriteFile("a/mime/types", "text/plain\nimage/jpeg\ninode/blockdevice\nx-content/image-dcf\n"
                                   "message/rfc822\nbad;type\n");
    data.WriteFile("b/mime/types", "application/pdf\naudio/mpeg\ntext/plain\n");
    EXPECT_EQ(FileTypesForOpenWith({data / "a", data / "b", data / "missing"}),
              "application/pdf;audio/mpeg;image/jpeg;text/plain;inode/directory;");
    const std::string fallback = FileTypesForOpenWith({data / "missing"});
    EXPECT_TRUE(Contains(fallback, "text/plain;")) << fallback;
    EXPECT_TRUE(fallback.ends_with(";inode/directory;")) << fallback;
    EXPECT_TRUE(Contains(DesktopEntryText("/opt/n", "norvanta", "text/plain;inode/directory;"),
                         "\nMimeType=text/plain;inode/directory;\n"));
}

// What a desktop built on GLib offers: "gio mime TYPE" lists the applications of "Open with".
TEST(DesktopIntegrationTest, OpenWithOffersTheProgramForCommonFileTypesAndFolders) {
    if (std::system("command -v gio >/dev/null && command -v update-desktop-database >/dev/null") != 0)
        GTEST_SKIP() << "gio or update-desktop-database missing";
    TempDir home;
    const std::string program = MakeRecordingProgram(home, "norvanta");
    ASSERT_TRUE(SetContextMenu(Folders(home), program, "norvanta", true).Ok);
    for (const char* type :
         {"text/plain", "image/jpeg", "application/pdf", "audio/mpeg", "inode/directory"}) {
        const std::string command =
            "XDG_DATA_HOME='" + home.Path() + "' gio mime " + type + " > '" + home.Path() + "/gio.out' 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << type;
        EXPECT_TRUE(Contains(test::ReadWholeFile(home / "gio.out"), "norvanta.desktop")) << type;
    }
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
    EXPECT_FALSE(SetContextMenu(UserFolders{}, "/bin/true", "norvanta", true).Ok);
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
    EXPECT_FALSE(SetContextMenu(Folders(home), "/opt/\xff/n", "norvanta", true).Ok);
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
