// SPDX-License-Identifier: GPL-3.0-or-later
#include "rules/replace_meta.h"

#include "filetime/file_times.h"
#include "platform/program_location.h"
#include "rules/new_name.h"
#include "rules/picture_tool.h"
#include "support/temp_dir.h"

#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <regex>
#include <sys/stat.h>
#include <vector>

namespace norvanta {
namespace {

// Checks how tags in a text turn into counters, dates, folder names, random values and picture
// data, both directly and through the new name of a file. What a tag needs from outside comes
// through a context: a fixed clock here, and in some tests readers that count calls or give
// made-up pictures and times. Other tests run the real picture tool on copied pictures and are
// skipped when it is missing. The last ones look below the tags, at reading the tool's output and
// at running a program with one argument and a time limit.
class ReplaceMetaTest : public ::testing::Test {
protected:
    void SetUp() override {
        // 2026-01-05 07:08:09 local time.
        m_context.Clock = [] { return EncodeDateTime(2026, 1, 5, 7, 8, 9); };
    }
    RenameOptions m_options;
    NameContext m_context;
};

TEST_F(ReplaceMetaTest, CountersFollowTheSerialPageAndTheTag) {
    struct Case {
        const char* Text;
        int SerialStart;
        int64_t Index;
        const char* Expected;
    };
    // The value is start plus row times step. "<n3s10i2#>" has width 3, start 10 and step 2, so
    // row 1 gives 10 + 1 * 2 = 12, written "012". Parts the tag leaves out come from the options:
    // "<i2#>" in row 3 with start 5 gives 5 + 3 * 2 = 11. "<s0#>" really starts at 0, while
    // "<s00#>" uses the start from the options.
    const Case cases[] = {
        {"<#>", 1, 0, "1"},           {"<#>", 1, 9, "10"},         {"<#>", 1, 99, "100"},
        {"<###>", 1, 0, "001"},       {"<###>", 1, 9, "010"},      {"<###>", 1, 99, "100"},
        {"<n3s10i2#>", 1, 1, "012"},  {"<N3S10I2#>", 1, 1, "012"}, {"<3#>", 1, 4, "005"},
        {"<n3#>", 1, 4, "005"},       {"<n3s10#>", 1, 0, "010"},   {"<s0#>", 1, 0, "0"},
        {"<s0#>", 1, 2, "2"},         {"<s00#>", 5, 0, "5"},       {"a<#>b<##>", 5, 1, "a6b06"},
        {"<####>", 5, 1234, "1239"},  {"<#> <#>", 5, 0, "5 5"},    {"<i2#>", 5, 3, "11"},
        {"no tags", 5, 3, "no tags"}, {"<<##>#>", 1, 0, "1"}, // the counter's digits form a new counter
    };
    for (const Case& c : cases) {
        m_options.SerialStart = c.SerialStart;
        EXPECT_EQ(ReplaceMeta(m_options, c.Text, "/d/a.txt", c.Index, m_context), c.Expected)
            << c.Text << " row " << c.Index;
    }
}

// After the row come width, step and start, and a 0 for one of these means the value from the
// options.
TEST_F(ReplaceMetaTest, SerialNumberByIndex) {
    m_options.SerialStart = 10;
    m_options.SerialStep = 2;
    m_options.SerialWidth = 3;
    EXPECT_EQ(GetSerialNumberByIndex(m_options, 0, 0, 0, 0), "010");
    // Row 2 with the options' values: 10 + 2 * 2 = 14, filled up to three digits.
    EXPECT_EQ(GetSerialNumberByIndex(m_options, 2, 0, 0, 0), "014");
    // Since 0 already means "not given", a start of 0 is passed as -1. Row 2 with step 1 then
    // gives 0 + 2 * 1 = 2.
    EXPECT_EQ(GetSerialNumberByIndex(m_options, 2, 1, 1, -1), "2");
    EXPECT_EQ(GetSerialNumberByIndex(m_options, 0, 2, 0, 12345), "12345"); // longer values are not cut
    // A runaway width from a tag can't blow up memory.
    EXPECT_EQ(GetSerialNumberByIndex(m_options, 0, 999999999, 0, 0).size(), 255u);
}

TEST_F(ReplaceMetaTest, ClockAndFolderTags) {
    // Small letters give the short form and capitals the full one: 5 January 2026 is "26", "1",
    // "5" or "2026", "01", "05". The clock is fixed in SetUp, so the results don't depend on the
    // day of the run.
    const std::pair<const char*, const char*> cases[] = {
        {"<y>-<m>-<d>", "26-1-5"},  {"<Y><M><D>", "20260105"}, {"<now>", "20260105070809"},
        {"<date>", "2026-01-05"},   {"<time>", "070809"},      {"<dir>", "2024"},
        {"<dir><dir>", "20242024"}, {"<D>x<d>", "05x5"},
    };
    for (auto [text, expected] : cases)
        EXPECT_EQ(ReplaceMeta(m_options, text, "/photos/2024/a.jpg", 0, m_context), expected) << text;
    // A file directly in the root has no folder name to give, so the tag becomes empty.
    EXPECT_EQ(ReplaceMeta(m_options, "<dir>", "/a.jpg", 0, m_context), "");
}

TEST_F(ReplaceMetaTest, RandomTagIsOneValuePerText) {
    const std::string text = ReplaceMeta(m_options, "<r>_<r>", "/d/a", 0, m_context);
    std::smatch m;
    ASSERT_TRUE(std::regex_match(text, m, std::regex("([0-9a-f]{32})_([0-9a-f]{32})")));
    EXPECT_EQ(m[1], m[2]);

    m_options.Prefix = "<r>";
    m_options.Suffix = "<r>";
    // Prefix and suffix are two texts, so each gets its own random value. The name is 32 digits,
    // the "x" of the file and 32 more digits, 65 in all, and the second value starts at position
    // 33.
    const std::string name = GetNewFileName(m_options, "/d/x", 0, true, m_context);
    ASSERT_EQ(name.size(), 65u);
    EXPECT_NE(name.substr(0, 32), name.substr(33));
}

TEST_F(ReplaceMetaTest, FileTimeTags) {
    test::TempDir dir;
    const std::string file = dir.WriteFile("a.txt", "x");
    FileTimes times;
    times.Accessed = times.Modified = EncodeDateTime(2023, 7, 8, 9, 10, 11);
    ASSERT_TRUE(WriteFileTimes(file, times).has_value());
    // <mtime> writes the time without separators, 091011, while the picture tag <ptime> puts
    // dashes between the parts.
    EXPECT_EQ(ReplaceMeta(m_options, "<mdate>|<mtime>", file, 0, m_context), "2023-07-08|2023-07-08 091011");
    // The creation time is a real date, whatever the file system keeps.
    EXPECT_TRUE(std::regex_match(ReplaceMeta(m_options, "<cdate>", file, 0, m_context),
                                 std::regex(R"(\d{4}-\d{2}-\d{2})")));
    // Times that can't be read give empty values, not tags.
    EXPECT_EQ(ReplaceMeta(m_options, "[<mtime>]", dir / "missing", 0, m_context), "[]");
}

class PictureTags : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running, so the tests below may rely on
        // the tool being there.
        if (!PictureToolPresent()) GTEST_SKIP() << "picture tool missing at " << PictureToolPath();
        // An answer remembered from an earlier test must not stand in for a fresh reading.
        ClearPictureInfoCache();
    }
    // Copies a test picture under the name the test needs. The file's date, 2019-12-31 23:58:59,
    // differs from the date inside taken.jpg, so a result shows which of the two was used.
    std::string Fixture(const std::string& name, const std::string& as) {
        const std::string target = m_dir / as;
        std::filesystem::copy_file(std::string(NORVANTA_TEST_DATA_DIR) + "/pictures/" + name, target);
        FileTimes times;
        times.Accessed = times.Modified = EncodeDateTime(2019, 12, 31, 23, 58, 59);
        // EXPECT and not ASSERT, because ASSERT can't be used in a function that returns a value.
        EXPECT_TRUE(WriteFileTimes(target, times).has_value());
        return target;
    }
    test::TempDir m_dir;
    RenameOptions m_options;
    NameContext m_context;
};

TEST_F(PictureTags, DateTakenAndSizeFromTheTool) {
    const std::string jpg = Fixture("taken.jpg", "a b'$(x).JPG"); // upper-case extension, shell characters
    EXPECT_EQ(ReplaceMeta(m_options, "<w>x<h> <pdate> <ptime>", jpg, 0, m_context),
              "40x30 2021-03-04 2021-03-04 05-06-07");
    m_options.Template = "<ptime>_<w>";
    m_options.IgnoreExt = true;
    // The template gives the part before the extension, and the ".JPG" of the file is kept as it
    // is written.
    EXPECT_EQ(GetNewFileName(m_options, jpg, 0, true, m_context), "2021-03-04 05-06-07_40.JPG");
}

TEST_F(PictureTags, FileDateStandsInForAMissingDateTaken) {
    const std::string jpg = Fixture("nodate.jpg", "n.jpg");
    EXPECT_EQ(ReplaceMeta(m_options, "<pdate>/<ptime>", jpg, 0, m_context), "2019-12-31/2019-12-31 23-58-59");
}

TEST_F(PictureTags, OnlyDotJpgGoesToTheToolOtherPicturesToTheirOwnMetadata) {
    // The tool is not asked for ".jpeg": the picture's own Exif answers instead.
    int toolRuns = 0;
    // Counts the calls but still passes them on to the real reader, so a wrong call would get a
    // true answer and show up in the count alone.
    m_context.ReadPictureInfo = [&](const std::string& path) {
        ++toolRuns;
        return ReadPictureInfo(path);
    };
    // The same picture as in the test above, now named ".jpeg". The expected text is the same too,
    // though it is read another way.
    const std::string jpeg = Fixture("taken.jpg", "p.jpeg");
    EXPECT_EQ(ReplaceMeta(m_options, "<w>x<h> <pdate> <ptime>", jpeg, 0, m_context),
              "40x30 2021-03-04 2021-03-04 05-06-07");
    m_options.Template = "<w>";
    EXPECT_EQ(GetNewFileName(m_options, jpeg, 0, true, m_context), "40.jpeg");
    EXPECT_EQ(toolRuns, 0);
    // A file that is no picture has no width: nothing, and a template of nothing keeps the name.
    const std::string text = m_dir.WriteFile("t.jpeg", "not a picture");
    EXPECT_EQ(ReplaceMeta(m_options, "<w>", text, 0, m_context), "");
    EXPECT_EQ(GetNewFileName(m_options, text, 0, true, m_context), "t.jpeg");
}

TEST_F(PictureTags, AFailingToolLeavesTheTags) {
    // Not a picture: the tool ends with a non-zero status.
    const std::string bad = m_dir.WriteFile("bad.jpg", "not a jpeg");
    std::string diagnostics;
    SetDiagnosticSink([&](const std::string& line) { diagnostics += line; });
    // Tags that don't need the tool are still replaced: the folder's name goes in, and just "<w>"
    // stays as written.
    EXPECT_EQ(ReplaceMeta(m_options, "<dir>:<w>", bad, 0, m_context),
              std::string(std::filesystem::path(m_dir.Path()).filename()) + ":<w>");
    // The sink refers to the local string above, so it has to be taken out before that string is
    // gone.
    SetDiagnosticSink({});
    // Checks the beginning of the message alone; which non-zero status the tool ends with is left
    // open.
    EXPECT_TRUE(diagnostics.rfind("Error: Exit code ", 0) == 0) << diagnostics;
}

// Readers given in the context stand in for the tool and the file system.
TEST(NameContextReaders, PictureAndFileTimeTagsComeFromTheContext) {
    NameContext context;
    bool toolPresent = true;
    std::optional<PictureInfo> picture =
        PictureInfo{"2020-01-02", "2020-01-02 12-34-56", "640", "480", std::nullopt};
    std::vector<std::string> asked;
    // The readers refer to the local variables, so changing toolPresent or picture further down
    // changes the answers of this same context.
    context.PictureToolPresent = [&] { return toolPresent; };
    context.ReadPictureInfo = [&](const std::string& path) {
        asked.push_back(path);
        return picture;
    };
    context.ReadFileTimes = [](const std::string&) {
        FileTimes times;
        times.Created = EncodeDateTime(2001, 2, 3, 4, 5, 6);
        times.Modified = EncodeDateTime(2011, 12, 13, 14, 15, 16);
        return std::optional<FileTimes>(times);
    };
    RenameOptions options;
    const std::string text = "<w>x<h> <pdate> <ptime> <cdate> <mtime>";
    EXPECT_EQ(ReplaceMeta(options, text, "/none/a.JPG", 0, context),
              "640x480 2020-01-02 2020-01-02 12-34-56 2001-02-03 2011-12-13 141516");
    // Four picture tags in one text cost a single reading. The upper-case ".JPG" counts as ".jpg"
    // here.
    EXPECT_EQ(asked, std::vector<std::string>{"/none/a.JPG"});
    // Only ".jpg" is asked about; a file with no data has no width.
    EXPECT_EQ(ReplaceMeta(options, "<w>", "/none/a.png", 0, context), "");
    EXPECT_EQ(asked.size(), 1u);
    // A picture the tool tells nothing about keeps its tags.
    picture.reset();
    EXPECT_EQ(ReplaceMeta(options, "<w>_<dir>", "/none/a.jpg", 0, context), "<w>_none");
    // Without the tool a file without the data gives nothing for the tags, never its old name.
    toolPresent = false;
    EXPECT_EQ(ReplaceMeta(options, "<w>", "/none/a.jpg", 0, context), "");
    options.Template = "<w>-<pdate>";
    // Both tags become empty and the dash between them is left. That is still a name, so the file
    // does not keep its old one.
    EXPECT_EQ(GetNewFileName(options, "/none/a.jpg", 0, true, context), "-.jpg");
    // Two readings in all: the first text and the one without data. The calls made while the tool
    // was absent added none.
    EXPECT_EQ(asked.size(), 2u);
}

TEST(PictureToolOutput, ParsesTheThreeLinesWithoutRegardToCase) {
    // Has both kinds of line ends, mixed case and a line of no interest. The colons of the date
    // and time become dashes, and the size is split at the "x".
    const PictureInfo info = ParsePictureToolOutput("File name : x\r\nfile DATE    : 2020:01:02 12:34:56\r\n"
                                                    "RESOLUTION   : 4000 x 3000\n");
    EXPECT_EQ(info.DayTaken, "2020-01-02");
    EXPECT_EQ(info.TimeTaken, "2020-01-02 12-34-56");
    EXPECT_EQ(info.Width, "4000");
    EXPECT_EQ(info.Height, "3000");
    const PictureInfo empty = ParsePictureToolOutput("nothing useful");
    EXPECT_EQ(empty.DayTaken, "");
    EXPECT_EQ(empty.Width, "");
}

TEST(ProcessCapture, PassesOneArgumentUnchangedAndCollectsAllOutput) {
    // A shell would run the part in $(...), split at the semicolon and expand the star. Getting
    // the text back unchanged shows that the argument goes to the program directly. The extra
    // newline in the expected output is from echo.
    const std::string arg = "a b;$(echo no)*\n'\"";
    auto result = RunProcessCapture("/bin/echo", arg);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->Output, arg + "\n");
    EXPECT_EQ(result->ExitStatus, 0);
    // No result at all means that the program could not be started. One that ran and failed, as
    // below, does give a result, with its exit status.
    EXPECT_FALSE(RunProcessCapture("/nonexistent/tool", "x"));
    auto failing = RunProcessCapture("/bin/false", "x");
    ASSERT_TRUE(failing);
    EXPECT_EQ(failing->ExitStatus, 1);
}

TEST(ProcessCapture, ARunOverItsTimeLimitIsEndedAndReported) {
    auto result = RunProcessCapture("/bin/sleep", "30", std::chrono::milliseconds{200});
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->TimedOut);
    // A run ended by a signal is reported the way shells do it, as 128 plus the signal's number.
    EXPECT_EQ(result->ExitStatus, 128 + SIGKILL);
    auto quick = RunProcessCapture("/bin/echo", "x", std::chrono::milliseconds{10000});
    ASSERT_TRUE(quick);
    EXPECT_FALSE(quick->TimedOut);
}

// The tool would block for ever opening a FIFO; only regular files reach it.
TEST(PictureTool, OnlyRegularFilesAreRead) {
    test::TempDir dir;
    const std::string fifo = dir / "photo.jpg";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // A pipe, a folder, a device and a path that doesn't exist. All but the device are named
    // ".jpg", so the name alone can't be what decides.
    for (const std::string& path :
         {fifo, dir.MakeDir("folder.jpg"), std::string("/dev/null"), dir / "none.jpg"})
        EXPECT_FALSE(ReadPictureInfo(path).has_value()) << path;
}

} // namespace
} // namespace norvanta
