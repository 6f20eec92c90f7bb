// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop_integration.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace norvanta {
namespace {

using test::TempDir;

// A program that writes each argument it gets, NUL-terminated, to "args.out" in its folder.
std::string MakeRecordingProgram(const TempDir& dir, const std::string& name) {
    // The output path is written into the script between single quotes, so the folder's path must
    // hold no single quote. The redirection starts the file afresh on each run. NUL is the one
    // byte an argument cannot contain, so names with spaces or line breaks come back whole through
    // SplitNul.
    const std::string out = dir / "args.out";
    const std::string path =
        dir.WriteFile(name, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > '" + out + "'\n");
    ::chmod(path.c_str(), 0755);
    return path;
}

// The data folder and, inside it, a configuration folder.
UserFolders Folders(const TempDir& home) {
    // The list of system configuration folders stays empty, so a test that wants Thunar's system
    // actions has to fill SystemConfigFolders itself.
    return UserFolders{home.Path(), home / "config", {}};
}

// Adds a part only when its NUL is reached: "a", NUL, NUL gives "a" and "", so an empty argument
// still shows up. Text after the last NUL is dropped.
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

// Takes both entries through install, reinstall, removal and a second removal in one data folder.
// The queries for the installed state get only that folder and, for the context menu, the program
// name, so they must find their answer on disk.
TEST(DesktopIntegrationTest, EntriesFollowDataHomeAndExistence) {
    TempDir home;
    const std::string program = MakeRecordingProgram(home, "norvanta");
    EXPECT_FALSE(ContextMenuInstalled(home.Path(), "norvanta"));
    EXPECT_FALSE(SendToInstalled(home.Path()));

    ASSERT_TRUE(SetContextMenu(Folders(home), program, "norvanta", true).Ok);
    ASSERT_TRUE(SetSendTo(home.Path(), program, true).Ok);
    EXPECT_TRUE(test::Exists(home / "kio/servicemenus/norvanta.desktop"));
    EXPECT_TRUE(test::Exists(home / "nautilus/scripts/Norvanta"));
    // No application entry: nothing the desktop could make a default.
    EXPECT_FALSE(test::Exists(home / "applications"));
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

// Keeps the permission bits along with set-user-ID, set-group-ID and sticky, and drops the file
// type. A failed stat is not reported, so the path must exist.
mode_t ModeOf(const std::string& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// ContextMenuFiles gives the paths that an install has to create and a removal has to clear. Its
// order matters here, because the checks pick files by index: 0 is the KDE service menu, 1 the
// Nemo action, 2 Thunar's list and 3 the icon.
TEST(DesktopIntegrationTest, ContextMenuWritesEveryFileManagerEntryAndRemovesThemAll) {
    TempDir home;
    const std::string program = MakeRecordingProgram(home, "norvanta");
    const UserFolders folders = Folders(home);
    // The last argument is the content of the icon file, which has to arrive on disk unchanged.
    ASSERT_TRUE(SetContextMenu(folders, program, "norvanta", true, "<svg/>").Ok);

    const std::vector<std::string> files = ContextMenuFiles(folders, "norvanta");
    const std::vector<std::string> expected = {
        home / "kio/servicemenus/norvanta.desktop", home / "nemo/actions/norvanta.nemo_action",
        home / "config/Thunar/uca.xml", home / "icons/hicolor/scalable/apps/io.github.norvanta.Norvanta.svg"};
    EXPECT_EQ(files, expected);
    for (const std::string& file : files)
        EXPECT_TRUE(test::Exists(file)) << file;
    // The service menu wants double quotes around the program, the Nemo and Thunar actions single
    // ones. %F stands for the selected files and stays outside the quotes, so that it can expand
    // to one argument per file.
    const std::string exec = "\"" + program + "\" %F\n";
    EXPECT_TRUE(Contains(test::ReadWholeFile(files[0]), "Exec=" + exec));
    EXPECT_TRUE(Contains(test::ReadWholeFile(files[0]), "Icon=io.github.norvanta.Norvanta\n"));
    // The mask keeps the execute bits of owner, group and others, and the comparison wants the
    // three of them set, not just one.
    EXPECT_EQ(ModeOf(files[0]) & 0111, 0111U) << "Dolphin runs only executable service menus";
    EXPECT_TRUE(Contains(test::ReadWholeFile(files[1]), "Exec='" + program + "' %F\n"));
    EXPECT_TRUE(Contains(test::ReadWholeFile(files[2]), "<command>'" + program + "' %F</command>"));
    EXPECT_EQ(test::ReadWholeFile(files[3]), "<svg/>");
    EXPECT_FALSE(test::Exists(home / "applications"));

    // Thunar's list held no action but ours, so the whole file has to go with it, like the other
    // three.
    ASSERT_TRUE(SetContextMenu(folders, program, "norvanta", false).Ok);
    for (const std::string& file : files)
        EXPECT_FALSE(test::Exists(file)) << file;
}

// An earlier version wrote an application entry naming every file type; ticking or unticking the
// box takes it away and rebuilds the cache that named it. A user's own file of that name stays.
TEST(DesktopIntegrationTest, TheEntryOfAnEarlierVersionIsTakenAway) {
    TempDir home;
    const std::string program = MakeRecordingProgram(home, "norvanta");
    // This entry and the user's own one further down share a file name and the type text/plain, so
    // only their other content, such as the name, the icon and the form of the Exec line, can tell
    // them apart.
    const std::string legacy =
        "[Desktop Entry]\nType=Application\nName=norvanta\nIcon=org.example.norvanta.Norvanta\n"
        "Exec=\"" +
        program + "\" %F\nMimeType=text/plain;image/jpeg;inode/directory;\nTerminal=false\n";
    // Each round plants the old entry again, because the round before took it away. With install
    // true the new service menu takes its place; with false neither is left, so the installed
    // state at the end of a round equals install.
    for (const bool install : {true, false}) {
        const std::string entry = home.WriteFile("applications/norvanta.desktop", legacy);
        home.WriteFile("applications/mimeinfo.cache", "[MIME Cache]\ntext/plain=norvanta.desktop;\n");
        // In the first round the old application entry is the only one there, so it alone must
        // count as installed.
        EXPECT_TRUE(ContextMenuInstalled(home.Path(), "norvanta"));
        ASSERT_TRUE(SetContextMenu(Folders(home), program, "norvanta", install).Ok);
        EXPECT_FALSE(test::Exists(entry)) << install;
        // The cache is rebuilt by an outside tool. Where that is missing, the stale line stays and
        // only the removal of the entry can be checked.
        if (std::system("command -v update-desktop-database >/dev/null") == 0) {
            EXPECT_FALSE(Contains(test::ReadWholeFile(home / "applications/mimeinfo.cache"), "norvanta"));
        }
        EXPECT_EQ(ContextMenuInstalled(home.Path(), "norvanta"), install);
    }
    const std::string own = "[Desktop Entry]\nType=Application\nName=My renamer\nExec=norvanta %F\n"
                            "MimeType=text/plain;\n";
    const std::string entry = home.WriteFile("applications/norvanta.desktop", own);
    ASSERT_TRUE(SetContextMenu(Folders(home), program, "norvanta", false).Ok);
    EXPECT_EQ(test::ReadWholeFile(entry), own);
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
    // The mode is narrowed to 0600 so that the check below can tell whether rewriting the file
    // keeps the user's permissions or falls back to default ones.
    const std::string uca = home.WriteFile("config/Thunar/uca.xml", users);
    ::chmod(uca.c_str(), 0600);

    ASSERT_TRUE(SetContextMenu(Folders(home), program, "norvanta", true).Ok);
    // A second install has to replace our action, not add another; otherwise the comparison below
    // would find it twice.
    ASSERT_TRUE(SetContextMenu(Folders(home), program, "norvanta", true).Ok);
    const std::string merged = test::ReadWholeFile(uca);
    const std::string ours = ThunarActionText(program, "norvanta");
    // The action goes in right before the closing tag: the user's text up to the last
    // "</actions>", then ours, then the tag again. Nothing before that point may change, not even
    // white space.
    EXPECT_EQ(merged, users.substr(0, users.rfind("</actions>")) + ours + "</actions>\n");
    EXPECT_EQ(ModeOf(uca), 0600U);

    ASSERT_TRUE(SetContextMenu(Folders(home), program, "norvanta", false).Ok);
    EXPECT_EQ(test::ReadWholeFile(uca), users);

    // A file we cannot read as a list of actions is left as it is.
    const std::string broken = "<actions>\n<action><name>half";
    // Overwrites the same path, so uca still names the file. The text ends in the middle of an
    // action, which leaves no place where ours could be put in.
    home.WriteFile("config/Thunar/uca.xml", broken);
    EXPECT_FALSE(SetContextMenu(Folders(home), program, "norvanta", true).Ok);
    EXPECT_EQ(test::ReadWholeFile(uca), broken);
    // Calls the merge directly as well, which shows that the refusal already comes from there and
    // not only from the writing of the file.
    std::string text = broken;
    EXPECT_FALSE(MergeThunarAction(text, "norvanta", ours));
}

// For Thunar the path passes through three layers. The shell quoting turns the quote in "it's"
// into '\'', a percent sign is doubled so that it does not start a field code, and the XML
// escaping turns & into &amp; and < into &lt;. For Nemo, the row with the quote and the row with
// the percent sign give no action at all.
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
        // An empty string in the nemo column asks for an empty action text. The search below is
        // skipped for such a row, since an empty string is found in any text and would prove
        // nothing.
        EXPECT_EQ(NemoActionText(c.path, "norvanta").empty(), c.nemo[0] == '\0') << c.path;
        if (c.nemo[0]) {
            EXPECT_TRUE(Contains(NemoActionText(c.path, "norvanta"), c.nemo)) << c.path;
        }
        EXPECT_TRUE(Contains(ThunarActionText(c.path, "norvanta"), c.thunar))
            << ThunarActionText(c.path, "norvanta");
        EXPECT_TRUE(Contains(DolphinMenuText(c.path, "norvanta"), "\n[Desktop Action rename]\n")) << c.path;
    }
    // The two builders refuse different paths: Thunar's gives no text for a line break, while
    // Dolphin's can escape one, as DolphinMenuQuotesTheProgramPath shows, but gives none for bytes
    // that are not UTF-8.
    EXPECT_EQ(ThunarActionText("/opt/a\nb/n", "norvanta"), "");
    EXPECT_EQ(DolphinMenuText("/opt/\xff/n", "norvanta"), "");
}

// ProgramMissing lets a caller tell this failure from others. The message is compared as a whole,
// so a new wording has to be changed here too.
TEST(DesktopIntegrationTest, SendToNeedsTheProgramFile) {
    TempDir home;
    const IntegrationResult result = SetSendTo(home.Path(), home / "missing/norvanta", true);
    EXPECT_FALSE(result.Ok);
    EXPECT_TRUE(result.ProgramMissing);
    EXPECT_EQ(result.Message, "Target path error");
    EXPECT_FALSE(SendToInstalled(home.Path()));
}

// An empty data folder is what UserDataHome gives when neither variable is set. The program named
// here normally exists, so the failures come from the empty folder and not from a missing target.
TEST(DesktopIntegrationTest, EmptyDataHomeWritesNothing) {
    EXPECT_FALSE(SetContextMenu(UserFolders{}, "/bin/true", "norvanta", true).Ok);
    EXPECT_FALSE(SetSendTo("", "/bin/true", true).Ok);
    EXPECT_FALSE(ContextMenuInstalled("", "norvanta"));
    EXPECT_FALSE(SendToInstalled(""));
}

TEST(DesktopIntegrationTest, UserDataHomePrefersAbsoluteXdgDataHome) {
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    const char* oldHome = std::getenv("HOME");
    // The values are copied because the pointers from getenv may no longer hold the old text once
    // the loop changes the environment. After that the pointers serve only to tell a variable that
    // was unset from one that was empty.
    const std::string savedXdg = oldXdg ? oldXdg : "";
    const std::string savedHome = oldHome ? oldHome : "";

    // A relative XDG_DATA_HOME counts as unset, as the XDG base directory rules ask, so "relative"
    // with the home "/h" gives "/h/.local/share". With neither variable there is nothing to build
    // on and the result is empty.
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
    // The check in here is an EXPECT, so a failing row does not leave the test. An ASSERT would
    // skip the restoring below and hand a changed HOME to the tests that run later in the same
    // process.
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
    // A variable that was unset before is unset again, since setting it to the empty saved copy
    // would leave it defined.
    if (oldXdg)
        ::setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
    if (oldHome)
        ::setenv("HOME", savedHome.c_str(), 1);
    else
        ::unsetenv("HOME");
}

TEST(DesktopIntegrationTest, DolphinMenuQuotesTheProgramPath) {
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
        const std::string text = DolphinMenuText(c.path, "norvanta");
        EXPECT_NE(text.find(std::string(c.exec) + "\n"), std::string::npos) << text;
        EXPECT_NE(text.find("Name=norvanta\n"), std::string::npos);
        // Searching backwards from position 0 can only match at the very start, so this asks
        // whether the text begins with the group header.
        EXPECT_EQ(text.rfind("[Desktop Entry]\n", 0), 0U);
    }
    // A path with a line break stays on the Exec line.
    const std::string broken = DolphinMenuText("/opt/a\nb/n", "norvanta");
    // The literal holds a backslash followed by the letter n, two characters, and the real line
    // break comes only after %F.
    EXPECT_NE(broken.find("Exec=\"/opt/a\\nb/n\" %F\n"), std::string::npos) << broken;
    // Not UTF-8: no entry, and none is written.
    EXPECT_EQ(DolphinMenuText("/opt/\xff/n", "norvanta"), "");
    TempDir home;
    EXPECT_FALSE(SetContextMenu(Folders(home), "/opt/\xff/n", "norvanta", true).Ok);
    EXPECT_FALSE(ContextMenuInstalled(home.Path(), "norvanta"));
}

// Runs the written script through a real shell and reads back, from the recording program, the
// arguments it passed on. That tests the quoting by its effect instead of by the script's text.
TEST(DesktopIntegrationTest, SendToScriptPassesEachNameAsOneAbsoluteArgument) {
    TempDir dir;
    // The program's own path holds a quote and a space, as an installed copy might.
    const std::string program = MakeRecordingProgram(dir, "it's mine");
    // The script goes into a data folder of its own, while the program and its args.out lie one
    // level up.
    ASSERT_TRUE(SetSendTo(dir / "data", program, true).Ok);
    const std::string script = SendToScriptPath(dir / "data");
    struct stat info {};
    ASSERT_EQ(::stat(script.c_str(), &info), 0);
    EXPECT_NE(info.st_mode & S_IXUSR, 0U);
    // With eval the shell would parse the names a second time, and a name such as $(touch pwned)
    // would then run as a command.
    EXPECT_EQ(SendToScriptText(program).find("eval"), std::string::npos);

    // The command changes into this folder first, so it is the one that relative names have to be
    // resolved against.
    const std::string work = dir.MakeDir("work");
    // Names a careless script would split, expand or run.
    const std::string command = "cd '" + work + "' && '" + script +
                                "' 'a b.txt' '$(touch pwned)' \"$(printf 'x\\ny')\" '/abs/c*d' '-n' ''";
    ASSERT_EQ(std::system(command.c_str()), 0);
    // A relative name gets the working folder in front, while "/abs/c*d" is absolute already and
    // passes unchanged. The prefix also keeps "-n" from being read as an option, and the empty
    // name becomes the folder with a slash. The order and the number of arguments have to match
    // too.
    const std::vector<std::string> args = SplitNul(test::ReadWholeFile(dir / "args.out"));
    const std::vector<std::string> expected = {
        work + "/a b.txt", work + "/$(touch pwned)", work + "/x\ny", "/abs/c*d", work + "/-n", work + "/"};
    EXPECT_EQ(args, expected);
    // Had the name been run as a command, its file would have been created here, in the folder
    // that was current at the time.
    EXPECT_FALSE(test::Exists(work + "/pwned"));
}

// The user's file comes back byte for byte once our action is taken out, whatever its layout;
// putting the action in twice is putting it in once.
TEST(DesktopIntegrationTest, TakingTheThunarActionOutGivesBackTheFileByteForByte) {
    const std::string ours = ThunarActionText("/opt/n/norvanta", "norvanta");
    // Two rows rule out a plain text search. In one, our id stands only inside a comment, so there
    // is no action of ours to replace. In the other, the first "</actions>" is character data of
    // the user's command, and text follows the real end tag. The remaining rows vary the line ends
    // and the white space around that tag.
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"as Thunar writes it",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<actions>\n<action>\n\t<name>Term</name>\n"
         "\t<unique-id>1-1</unique-id>\n\t<command>xterm</command>\n</action>\n</actions>\n"},
        {"CR LF line ends",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<actions>\r\n<action><unique-id>1</unique-id>"
         "</action>\r\n</actions>\r\n"},
        {"on one line, no line end",
         "<?xml version=\"1.0\"?><actions><action><unique-id>1</unique-id></action></actions>"},
        {"indented", "<actions>\n  <action>\n    <unique-id>1</unique-id>\n  </action>\n  </actions>\n"},
        {"blank before the end on its line", "<actions><action/> </actions>\n"},
        {"our id in a comment is not ours",
         "<actions>\n<!-- <action><unique-id>norvanta-rename-action</unique-id></action> -->\n</actions>\n"},
        {"the end tag's text in character data",
         "<actions>\n<action><unique-id>2</unique-id><command><![CDATA[echo '</actions>']]></command>"
         "</action>\n</actions>\n<!-- trailing -->\n"},
        {"empty list", "<actions>\n</actions>"},
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        ASSERT_TRUE(MergeThunarAction(text, "norvanta", ours)) << c.name;
        // The last character of our text is left out of the search, so only that one may vary with
        // the layout of the file; the rest has to go in unchanged, even among CR LF lines.
        EXPECT_TRUE(Contains(text, ours.substr(0, ours.size() - 1))) << c.name << "\n" << text;
        EXPECT_NE(text, c.text) << c.name;
        std::string twice = text;
        ASSERT_TRUE(MergeThunarAction(twice, "norvanta", ours)) << c.name;
        EXPECT_EQ(twice, text) << c.name;
        // An empty action text asks the merge to take our action out.
        ASSERT_TRUE(MergeThunarAction(text, "norvanta", {})) << c.name;
        EXPECT_EQ(text, c.text) << c.name;
    }
}

TEST(DesktopIntegrationTest, ThunarFilesThatAreNoUtf8ActionListStayAsTheyAre) {
    const std::string ours = ThunarActionText("/opt/n/norvanta", "norvanta");
    // The Latin-1 row is a well-formed list that is refused for its declared encoding alone. The
    // UTF-16 row contains NUL bytes, so its length of 8 is given; built from the pointer alone,
    // the string would end at the first NUL, after three bytes.
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"cut short", "<actions>\n<action><name>half"},
        {"another root", "<menu>\n</menu>\n"},
        {"not well-formed", "<actions>\n<action></actoin>\n</actions>\n"},
        {"Latin-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<actions>\n</actions>\n"},
        {"UTF-16", std::string("\xFF\xFE<\0a\0>\0", 8)},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        // The merge works on the caller's string in place, so a refusal must leave that string as
        // it was; a caller could otherwise go on with half-changed text.
        EXPECT_FALSE(MergeThunarAction(text, "norvanta", ours)) << c.name;
        EXPECT_EQ(text, c.text) << c.name;
    }
}

// Thunar reads the system's actions only while the user has no file: ours joins a copy of them,
// and taking ours out takes the copy away, unless Thunar has saved it since as the user's own.
TEST(DesktopIntegrationTest, AUserWithoutThunarActionsGetsACopyOfTheSystems) {
    TempDir home;
    const std::string program = MakeRecordingProgram(home, "norvanta");
    const std::string system =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<actions>\n<action>\n\t<icon>utilities-terminal</icon>\n"
        "\t<name>Open Terminal Here</name>\n\t<unique-id>1-1</unique-id>\n"
        "\t<command>exo-open --working-directory %f --launch "
        "TerminalEmulator</command>\n</action>\n</actions>\n";
    home.WriteFile("etc/xdg/Thunar/uca.xml", system);
    UserFolders folders = Folders(home);
    // The first folder does not exist, so the search has to pass over it and find the list in the
    // second.
    folders.SystemConfigFolders = {home / "missing", home / "etc/xdg"};
    const std::string uca = home / "config/Thunar/uca.xml";

    ASSERT_TRUE(SetContextMenu(folders, program, "norvanta", true).Ok);
    const std::string copy = test::ReadWholeFile(uca);
    EXPECT_TRUE(Contains(copy, "<name>Open Terminal Here</name>")) << copy;
    EXPECT_TRUE(Contains(copy, "<unique-id>norvanta-rename-action</unique-id>")) << copy;
    // The system's text up to its closing tag has to open the copy unchanged. Whatever we add, our
    // action and the mark of the copy, comes after it.
    EXPECT_TRUE(copy.starts_with(system.substr(0, system.rfind("</actions>")))) << copy;
    EXPECT_TRUE(ThunarFileIsOurCopy(copy, "norvanta"));
    // Again: still our copy, with one action of ours.
    ASSERT_TRUE(SetContextMenu(folders, program, "norvanta", true).Ok);
    EXPECT_EQ(test::ReadWholeFile(uca), copy);
    ASSERT_TRUE(SetContextMenu(folders, program, "norvanta", false).Ok);
    EXPECT_FALSE(test::Exists(uca));
    // The system's own file is only read, through both installs and the removal.
    EXPECT_EQ(test::ReadWholeFile(home / "etc/xdg/Thunar/uca.xml"), system);

    // Saved by Thunar since (comments dropped): the user's file, which keeps everything but ours.
    ASSERT_TRUE(SetContextMenu(folders, program, "norvanta", true).Ok);
    std::string saved = test::ReadWholeFile(uca);
    // The mark of our copy is a comment on a line that begins with a tab. The erase below takes
    // that line with its line break: with the tab at 100 and the break at 139, it removes 139 + 1
    // - 100 = 40 characters.
    const size_t marker = saved.find("\t<!--");
    ASSERT_NE(marker, std::string::npos);
    saved.erase(marker, saved.find('\n', marker) + 1 - marker);
    home.WriteFile("config/Thunar/uca.xml", saved);
    // Without the mark the file counts as the user's, so the removal below edits it instead of
    // deleting it. What remains is the system's text, now kept as the user's own.
    EXPECT_FALSE(ThunarFileIsOurCopy(saved, "norvanta"));
    ASSERT_TRUE(SetContextMenu(folders, program, "norvanta", false).Ok);
    EXPECT_EQ(test::ReadWholeFile(uca), system);
    // Clears the way for the next case, which has to start without a user file.
    std::filesystem::remove(uca);

    // No system file: a list of ours alone, gone with it.
    folders.SystemConfigFolders = {home / "missing"};
    ASSERT_TRUE(SetContextMenu(folders, program, "norvanta", true).Ok);
    EXPECT_TRUE(Contains(test::ReadWholeFile(uca), "norvanta-rename-action"));
    ASSERT_TRUE(SetContextMenu(folders, program, "norvanta", false).Ok);
    EXPECT_FALSE(test::Exists(uca));

    // The user's own empty list stays (it hides the system's actions, as the user chose).
    const std::string empty = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<actions>\n</actions>\n";
    // Once our action is out, this file is an empty list, just like one we would have made
    // ourselves. The removal therefore has to know which of the two it has before it, and may
    // delete only ours.
    home.WriteFile("config/Thunar/uca.xml", empty);
    ASSERT_TRUE(SetContextMenu(folders, program, "norvanta", true).Ok);
    ASSERT_TRUE(SetContextMenu(folders, program, "norvanta", false).Ok);
    EXPECT_EQ(test::ReadWholeFile(uca), empty);
    // A file an earlier version made of its action alone goes with the action.
    std::string earlier = ThunarActionText(program, "norvanta");
    // Swaps the icon name in today's action for the earlier one. Should the action stop naming
    // that icon, find gives npos and replace throws, so the test fails instead of quietly checking
    // the wrong text.
    earlier.replace(earlier.find("io.github.norvanta.Norvanta"),
                    std::string_view("io.github.norvanta.Norvanta").size(), "org.example.norvanta.Norvanta");
    home.WriteFile("config/Thunar/uca.xml",
                   empty.substr(0, empty.rfind("</actions>")) + earlier + "</actions>\n");
    ASSERT_TRUE(SetContextMenu(folders, program, "norvanta", false).Ok);
    EXPECT_FALSE(test::Exists(uca));
}

// What the desktop opens a file with must not change: the default application of each type, as
// xdg-mime reports it from a sandboxed set of XDG folders holding applications of its own.
TEST(DesktopIntegrationTest, DefaultApplicationsStayWhatTheyWere) {
    if (std::system("command -v xdg-mime >/dev/null") != 0) GTEST_SKIP() << "xdg-mime missing (xdg-utils)";
    TempDir home;
    const std::string program = MakeRecordingProgram(home, "norvanta");
    // Each application claims one type. The types end in a semicolon, as the MimeType key wants
    // it.
    const std::pair<const char*, const char*> apps[] = {{"editor", "text/plain;"},
                                                        {"viewer", "image/jpeg;"},
                                                        {"reader", "application/pdf;"},
                                                        {"files", "inode/directory;"}};
    std::string cache = "[MIME Cache]\n";
    for (const auto& [name, types] : apps) {
        home.WriteFile(std::string("system/applications/") + name + ".desktop",
                       std::string("[Desktop Entry]\nType=Application\nName=") + name + "\nExec=" + name +
                           " %F\nMimeType=" + types + "\n");
        // Cuts the semicolon off the type for the cache line: "text/plain;" and "editor" give
        // "text/plain=editor.desktop;".
        cache += std::string(types).substr(0, std::string(types).size() - 1) + "=" + name + ".desktop;\n";
    }
    home.WriteFile("system/applications/mimeinfo.cache", cache);
    // PDF gets its default from the user's own list, while the other three types depend on the
    // cache, so both ways of finding a default are covered.
    home.WriteFile("config/mimeapps.list", "[Default Applications]\napplication/pdf=reader.desktop;\n");
    // Our entries go to home/data and the sample applications lie in home/system, so the install
    // has a data folder of its own, as on a real desktop.
    const UserFolders folders{home / "data", home / "config", {home / "system-config"}};

    // Asks xdg-mime for the default of each type and joins the answers into one text that can be
    // compared. env -i drops the caller's environment, desktop variables included, so the answers
    // come from the sandbox folders and not from the session the tests run in.
    const auto defaults = [&home] {
        std::string all;
        for (const char* type : {"text/plain", "image/jpeg", "application/pdf", "inode/directory"}) {
            const std::string command =
                "env -i PATH=/usr/bin:/bin HOME='" + home.Path() + "' XDG_DATA_HOME='" + home.Path() +
                "/data' XDG_CONFIG_HOME='" + home.Path() + "/config' XDG_DATA_DIRS='" + home.Path() +
                "/system' XDG_CONFIG_DIRS='" + home.Path() + "/system-config' xdg-mime query default " +
                type + " > '" + home.Path() + "/out' 2>/dev/null";
            EXPECT_EQ(std::system(command.c_str()), 0) << type;
            all += std::string(type) + " -> " + test::ReadWholeFile(home / "out");
        }
        return all;
    };
    const std::string before = defaults();
    // Proves that the sandbox works before anything is installed. Without this, a query that finds
    // nothing would give the same empty answers before and after, and the comparisons below would
    // pass without testing anything.
    EXPECT_EQ(before, "text/plain -> editor.desktop\nimage/jpeg -> viewer.desktop\n"
                      "application/pdf -> reader.desktop\ninode/directory -> files.desktop\n");
    ASSERT_TRUE(SetContextMenu(folders, program, "norvanta", true, "<svg/>").Ok);
    ASSERT_TRUE(SetSendTo(folders.DataHome, program, true).Ok);
    // Asked once with both integrations in place and again after their removal, because either
    // step could disturb the defaults.
    EXPECT_EQ(defaults(), before);
    ASSERT_TRUE(SetContextMenu(folders, program, "norvanta", false).Ok);
    ASSERT_TRUE(SetSendTo(folders.DataHome, program, false).Ok);
    EXPECT_EQ(defaults(), before);
}

} // namespace
} // namespace norvanta
