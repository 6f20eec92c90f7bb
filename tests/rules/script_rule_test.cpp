// SPDX-License-Identifier: GPL-3.0-or-later
#include "rules/script_rule.h"

#include "config/profile.h"
#include "filetime/file_times.h"
#include "rename/rename_plan.h"
#include "rules/new_name.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

namespace norvanta {
namespace {

using test::TempDir;

// Tests the rule that lets a Lua script give a file its new name. Most tests go through NameOf,
// which puts the script into otherwise default options and asks GetNewFileName for one checked
// row. The answer is either a name or an encoded failure, and ReasonOf turns a failure into the
// text a user would read. File times, clock and tags come from callbacks in NameContext, so a test
// can fix them or count how often they are read. Indexes passed in start at 0, while a script sees
// row.index starting at 1.
std::string NameOf(const std::string& script, const std::string& path, int64_t index = 0,
                   const NameContext& context = {}) {
    RenameOptions options;
    options.Script = script;
    return GetNewFileName(options, path, index, true, context);
}

// ADD_FAILURE marks the test as failed but does not leave the function, so an unknown key still
// needs a value to return.
std::string FindExample(std::string_view key) {
    for (const ScriptExample& example : ScriptExamples())
        if (example.Key == key) return example.Script;
    ADD_FAILURE() << "no example " << key;
    return {};
}

struct ExampleCase {
    const char* Key;
    const char* Path;
    const char* Expected;
};

TEST(ScriptExamples, GiveTheNamesTheirCommentsPromise) {
    // Each example is tried on names it should change and on names it must leave alone. Padding,
    // for instance, fills only the first run of digits to three places: "a12b3" becomes "a012b3",
    // while "1234" is already long enough. Swapping accepts a dash without spaces, as in "王菲-红豆",
    // and writes it back with spaces.
    const ExampleCase cases[] = {
        {"ScriptExamplePadNumber", "/d/IMG_7.jpg", "IMG_007.jpg"},
        {"ScriptExamplePadNumber", "/d/a12b3.txt", "a012b3.txt"},
        {"ScriptExamplePadNumber", "/d/1234.txt", "1234.txt"},
        {"ScriptExamplePadNumber", "/d/none.txt", "none.txt"},
        {"ScriptExampleSwapArtist", "/d/Artist - Title.mp3", "Title - Artist.mp3"},
        {"ScriptExampleSwapArtist", "/d/王菲-红豆.flac", "红豆 - 王菲.flac"},
        {"ScriptExampleSwapArtist", "/d/NoDash.mp3", "NoDash.mp3"},
        {"ScriptExampleDateFromName", "/d/IMG_20240131_0930.jpg", "2024-01-31 IMG_20240131_0930.jpg"},
        {"ScriptExampleDateFromName", "/d/holiday.jpg", "holiday.jpg"},
        {"ScriptExampleLowerWords", "/d/My Holiday Photos.JPG", "My holiday photos.JPG"},
        {"ScriptExampleLowerWords", "/d/One.txt", "One.txt"},
    };
    for (const ExampleCase& c : cases)
        EXPECT_EQ(NameOf(FindExample(c.Key), c.Path), c.Expected) << c.Key << " on " << c.Path;
    // Adding or removing an example fails here, which draws attention to the table above: a new
    // example would otherwise go without cases of its own.
    EXPECT_EQ(ScriptExamples().size(), 4u);
    // CheckScript returns a problem or nothing, so false means that the example compiles.
    for (const ScriptExample& example : ScriptExamples())
        EXPECT_FALSE(CheckScript(example.Script)) << example.Key;
}

TEST(ScriptRule, RunsAfterEveryOtherRuleOnTheNameSoFar) {
    RenameOptions options;
    options.Prefix = "p_";
    options.ExtCase = ExtCaseMode::Uppercase;
    // The fields show what the script is handed: name, base and ext already carry the prefix and
    // the uppercase extension, ext includes its dot, and original is still the name on disk.
    options.Script = "return row.name .. '|' .. row.base .. '|' .. row.ext .. '|' .. row.original";
    // The script's result is mended as the rules' are: a bar stays where the folder takes it, and
    // becomes its look-alike where names must suit Windows.
    EXPECT_EQ(GetNewFileName(options, "/d/a.txt", 0, true, {}), "p_a.TXT|p_a|.TXT|a.txt");
    NameContext windows;
    windows.WindowsSafeNames = true;
    EXPECT_EQ(GetNewFileName(options, "/d/a.txt", 0, true, windows), "p_a.TXT｜p_a｜.TXT｜a.txt");
}

TEST(ScriptRule, NilKeepsTheNameSoFarAndAnUncheckedRowIsNotRun) {
    RenameOptions options;
    options.Suffix = "_s";
    // The first row has index 1 and returns nil, so it keeps "a_s.txt" from the suffix rule. The
    // second returns 'x', which replaces the whole name, suffix and extension included.
    options.Script = "if row.index == 1 then return nil end return 'x'";
    EXPECT_EQ(GetNewFileName(options, "/d/a.txt", 0, true, {}), "a_s.txt");
    EXPECT_EQ(GetNewFileName(options, "/d/a.txt", 1, true, {}), "x");
    // With the fourth argument false the row is unchecked: the script would raise an error if it
    // ran, and the suffix is not added either, so the name stays "a.txt".
    options.Script = "error('must not run')";
    EXPECT_EQ(GetNewFileName(options, "/d/a.txt", 0, false, {}), "a.txt");
}

TEST(ScriptRule, AnEmptyScriptIsNoRule) {
    // Blank text and comments count as no script, so the name passes through instead of failing
    // for want of a result. The last case needs the long comment's closing bracket matched by its
    // number of equals signs.
    for (const char* script : {"", "  \n\t", "-- a comment\n", "--[==[ long\n comment ]==]\n  -- and more"}) {
        EXPECT_TRUE(IsEmptyScript(script)) << script;
        EXPECT_EQ(NameOf(script, "/d/a.txt"), "a.txt") << script;
    }
    // Code after a comment still counts, whether it starts on the next line or right behind a
    // closed block comment.
    EXPECT_FALSE(IsEmptyScript("-- c\nreturn 'x'"));
    EXPECT_FALSE(IsEmptyScript("--[[ c ]] return 'x'"));
}

TEST(ScriptRule, RowFieldsDescribeTheRow) {
    TempDir dir;
    const std::string path = dir.Path() + "/holiday/pic.jpg";
    std::filesystem::create_directories(dir.Path() + "/holiday");
    // The five bytes written here are what row.size reports below; unlike the times and tags, the
    // size comes from the real file.
    std::ofstream(path) << "12345";
    NameContext context;
    context.RowCount = 7;
    const DateTime modified = EncodeDateTime(2024, 1, 31, 9, 30, 5);
    // The first time has another year than the other two, so row.ctime giving 2023 cannot be a
    // mix-up with row.mtime.
    context.ReadFileTimes = [&](const std::string&) {
        return std::optional<FileTimes>(FileTimes{EncodeDateTime(2023, 5, 6), modified, modified});
    };
    context.Clock = [] { return EncodeDateTime(2026, 12, 31, 23, 59, 0); };
    int metadataReads = 0;
    // The counter shows when tags are read: not at all for scripts that do not ask, and once for a
    // script that asks for several.
    context.ReadMetadata = [&](const std::string&) {
        ++metadataReads;
        auto data = std::make_shared<MediaMetadata>();
        data->Kind = MediaKind::Audio;
        data->Artist = "Faye";
        data->Track = 3;
        return std::shared_ptr<const MediaMetadata>(data);
    };
    // Index 2 reaches the script as 3, and row.folder is only the last folder's name. The slash
    // the script puts between index and count cannot stand in a file name, so it comes out as its
    // full-width look-alike.
    EXPECT_EQ(NameOf("return row.folder .. ' ' .. row.index .. '/' .. row.count .. ' ' .. row.size", path, 2,
                     context),
              "holiday 3／7 5");
    // The path's own slashes are replaced in the same way, so the expected text is put through the
    // same function.
    EXPECT_EQ(NameOf("return row.path", path, 0, context), ReplaceInvalidFileNameChars(path));
    EXPECT_EQ(metadataReads, 0) << "tags are read only when a script uses them";
    // In these formats mm is the month and nn the minutes, so 31 January 2024 at 09:30:05 gives
    // "2024-01-31 09.30.05".
    EXPECT_EQ(NameOf("return date('yyyy-mm-dd hh.nn.ss', row.mtime) .. ' ' .. date('yyyy', row.ctime)", path,
                     0, context),
              "2024-01-31 09.30.05 2023");
    // Without a time, date uses the context's clock, here the last day of 2026. The parts of Lua's
    // own os library that deal with time still work beside it.
    EXPECT_EQ(NameOf("return date('yyyymmdd') .. os.date('%Y', os.time{year=2020, month=1, day=1})", path, 0,
                     context),
              "202612312020");
    // A known field without a value is nil, and Lua refuses to join nil to text, hence the
    // tostring.
    EXPECT_EQ(
        NameOf("return row.artist .. ' ' .. row.track .. ' ' .. tostring(row.camera)", path, 0, context),
        "Faye 3 nil");
    // The three tag fields in the script above shared a single read.
    EXPECT_EQ(metadataReads, 1);
    // A misspelt field is an error and not nil, so a typing mistake shows up in the row instead of
    // quietly changing the name.
    EXPECT_EQ(FailedNameDetail(NameOf("return row.nmae", path, 0, context)),
              "script:1: row has no field 'nmae'");
}

// What a row's failed name says, as the list's status column shows it in English.
std::string ReasonOf(const std::string& failedName) {
    EXPECT_TRUE(IsFailedName(failedName)) << failedName;
    // Fixed English texts keep the expectations below apart from any translation; a key not listed
    // here falls back to the text the caller supplies.
    const TextLookup english = [](std::string_view key, std::string_view fallback) -> std::string {
        if (key == "ScriptTooLong") return "script stopped: took too long";
        if (key == "ScriptTooMuchMemory") return "script stopped: used too much memory";
        if (key == "ScriptNotAName") return "the script returned a %s, not a name";
        if (key == "ScriptError") return "script error: %s";
        if (key == "ScriptErrorOnLine") return "script error on line %d: %s";
        return std::string(fallback);
    };
    return ScriptFailureText(failedName, english);
}

struct SandboxCase {
    const char* Label;
    const char* Attack; // run on the first row only
    const char* Reason; // the start of the first row's reason
};

class ScriptSandbox : public ::testing::TestWithParam<SandboxCase> {};

TEST_P(ScriptSandbox, FailsTheRowAndTheNextRowStillWorks) {
    const SandboxCase& c = GetParam();
    TempDir dir;
    const std::string marker = dir.Path() + "/touched";
    std::string script = "if row.index == 1 then\n";
    script += c.Attack;
    script += "\nend\nreturn 'ok' .. row.index .. (string.upper('x'))";
    // The attack may name the marker file, which must never come to exist.
    for (size_t at; (at = script.find("MARKER")) != std::string::npos;)
        script.replace(at, 6, marker);
    const std::string first = NameOf(script, "/d/a.txt", 0);
    // Only the start is compared, because Lua adds details such as variable names to its messages,
    // and because some cases may end at either limit.
    EXPECT_TRUE(ReasonOf(first).starts_with(c.Reason)) << c.Label << ": " << ReasonOf(first);
    // The second row runs on the same thread straight after the failure. "ok2X" shows that the
    // script state still works and that string.upper is unchanged.
    EXPECT_EQ(NameOf(script, "/d/b.txt", 1), "ok2X") << c.Label;
    EXPECT_FALSE(std::filesystem::exists(marker)) << c.Label;
    // Asked again (as a repaint does), the row fails the same way.
    EXPECT_EQ(ReasonOf(NameOf(script, "/d/a.txt", 0)), ReasonOf(first)) << c.Label;
}

// Functions kept from scripts are simply nil, so calling them gives "attempt to call a nil value",
// and reaching into io fails one step earlier, on the index. Growing a table may meet the memory
// or the time limit first, and deep recursion may end in yet other ways, so their reasons are cut
// short. In the swallowed coroutine case the script catches the stop and returns a name, yet the
// row must still fail.
const SandboxCase kSandboxCases[] = {
    {"os.execute", "os.execute('touch MARKER')", "script error on line 2: attempt to call a nil value"},
    {"io.open", "io.open('MARKER', 'w'):write('x')", "script error on line 2: attempt to index a nil value"},
    {"require", "require('os').execute('touch MARKER')",
     "script error on line 2: attempt to call a nil value"},
    {"binary chunk", "assert(load('\\27LuaT\\0\\25\\147\\r\\n\\26\\n\\4\\8\\8x'))",
     "script error on line 2: attempt to load a binary chunk"},
    {"string.dump", "string.dump(function() end)", "script error on line 2: attempt to call a nil value"},
    {"string.rep of 1 GB", "local s = string.rep('x', 1 << 30)", "script stopped: used too much memory"},
    {"string.rep of separators", "local s = string.rep('', 1 << 62, ',')",
     "script stopped: used too much memory"},
    {"growing a table", "local t = {} for i = 1, 1e12 do t[i] = ('y'):rep(1000) .. i end",
     "script stopped: "},
    {"endless loop", "while true do end", "script stopped: took too long"},
    {"endless loop under pcall", "while true do pcall(function() while true do end end) end",
     "script stopped: took too long"},
    {"deep recursion", "local function f(n) return 1 + f(n + 1) end return f(1)", "script "},
    {"endless coroutine", "local co = coroutine.wrap(function() while true do end end) co()",
     "script stopped: took too long"},
    {"endless coroutine whose error is swallowed",
     "coroutine.resume(coroutine.create(function() while true do end end)) return 'swallowed'",
     "script stopped: took too long"},
    {"writing to row", "row.name = 'hacked'", "script error on line 2: attempt to change a read-only table"},
    {"row's metatable", "getmetatable(row).__index = function() return 'hacked' end",
     "script error on line 2: attempt to index a string value"},
    {"setmetatable on row", "setmetatable(row, {__index = function() return 'hacked' end})",
     "script error on line 2: bad argument #1 to 'setmetatable'"},
    {"rawset on row", "rawset(row, 'name', 'hacked')", "script error on line 2: attempt to call a nil value"},
    {"changing a library", "string.upper = function() return 'hacked' end",
     "script error on line 2: attempt to change a read-only table"},
    {"the text methods' table", "getmetatable('').__index.upper = function() return 'hacked' end",
     "script error on line 2: attempt to index a nil value"},
    {"a finalizer", "setmetatable({}, {__gc = function() while true do end end})",
     "script error on line 2: __gc is not allowed"},
    {"collector limits", "collectgarbage('stop')", "script error on line 2: collectgarbage option 'stop'"},
    {"text load into the real globals", "load('os.execute(\"touch MARKER\")')()",
     "script error: load:1: attempt to call a nil value (field 'execute')"},
    {"a time beyond the calendar", "return date('yyyy', 1 << 62)",
     "script error on line 2: bad argument #2 to 'date' (time out of range)"},
    {"a huge date format", "return date(('y'):rep(100000))", "script error on line 2: date format longer"},
    {"a result that is no name", "return 42", "the script returned a number, not a name"},
    {"a table as result", "return {}", "the script returned a table, not a name"},
    {"a plain error", "error('boom')", "script error on line 2: boom"},
    {"an error object", "error({})", "script error: error object is a table value"},
};

// Each entry becomes a test of its own, so one failing case does not hide the others.
INSTANTIATE_TEST_SUITE_P(Attacks, ScriptSandbox, ::testing::ValuesIn(kSandboxCases));

TEST(ScriptRule, EveryRowHasFreshGlobals) {
    // The script counts in a global. If globals outlived a row, the second call would return "2".
    const std::string script = "seen = (seen or 0) + 1 return tostring(seen)";
    EXPECT_EQ(NameOf(script, "/d/a.txt", 0), "1");
    EXPECT_EQ(NameOf(script, "/d/b.txt", 1), "1");
}

TEST(ScriptRule, ACompileErrorFailsEveryRowWithItsLine) {
    const std::string script = "local x = 1\nreturn x +";
    const std::optional<ScriptProblem> problem = CheckScript(script);
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->Line, 2);
    EXPECT_NE(problem->Message.find("unexpected symbol"), std::string::npos) << problem->Message;
    EXPECT_TRUE(
        ReasonOf(NameOf(script, "/d/a.txt")).starts_with("script error on line 2: unexpected symbol"));
    EXPECT_FALSE(CheckScript("return row.name"));
}

TEST(ScriptRule, EachThreadRunsItsOwnState) {
    // The sum of 1 to 1000 is 500500. With the row's own base name in front, a result that belongs
    // to another thread's row shows up as wrong.
    const std::string script = "local n = 0 for i = 1, 1000 do n = n + i end return row.base .. n";
    // The threads only count mismatches; the check itself comes after all of them have been
    // joined.
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 500; ++i) {
                const std::string base = "f" + std::to_string(t) + "_" + std::to_string(i);
                if (NameOf(script, "/d/" + base + ".txt", i) != base + "500500") ++wrong;
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST(ScriptRule, AScriptInAProfileRoundTrips) {
    TempDir dir;
    const std::string file = dir.Path() + "/profile.txt";
    RenameOptions options;
    options.Script = FindExample("ScriptExampleSwapArtist");
    options.Prefix = "p";
    ASSERT_TRUE(ExportOption(file, ProfileFromOptions(options, BuiltInText)));
    const ProfileImport import = ImportOption(file);
    ASSERT_TRUE(import.Ok) << import.Message;
    // A plain round trip would not notice the key changing on both the writing and the reading
    // side, so the name in the file is checked as well.
    ASSERT_NE(import.Read.Find("Memo2"), nullptr);
    // Starting from default options means that the prefix and script compared below can only have
    // come from the file.
    RenameOptions read;
    ASSERT_TRUE(ApplyProfile(import.Read, read, BuiltInText));
    EXPECT_EQ(read.Script, options.Script);
    EXPECT_EQ(read.Prefix, "p");
}

TEST(ScriptRule, AProfileWithoutAScriptReadsAsBefore) {
    TempDir dir;
    const std::string file = dir.Path() + "/old.txt";
    std::ofstream(file) << "[Option]\nComboBoxInsertPrefix=old_\nCheckBoxLgnoreExt=-1\n";
    const ProfileImport import = ImportOption(file);
    ASSERT_TRUE(import.Found);
    RenameOptions read;
    // The options already hold a script. Applying a profile that has none must clear it, or the
    // old script would go on renaming files under the new profile.
    read.Script = "return 'stale'";
    ASSERT_TRUE(ApplyProfile(import.Read, read, BuiltInText));
    EXPECT_EQ(read.Script, "");
    EXPECT_EQ(read.Prefix, "old_");
}

TEST(ScriptRule, TheLimitsStopWhatTheyMust) {
    // A script well inside the budget runs to its end.
    EXPECT_EQ(NameOf("local n = 0 for i = 1, 50000 do n = n + 1 end return tostring(n)", "/d/a.txt"),
              "50000");
    // 1 << 20 is 1048576, so a text of one mebibyte still fits in the memory budget, unlike the
    // gigabyte among the sandbox cases.
    EXPECT_EQ(NameOf("local s = ('x'):rep(1 << 20) return tostring(#s)", "/d/a.txt"), "1048576");
    // Lua's own string.rep would copy an empty text 2^62 times, each copy outside the budget.
    EXPECT_EQ(NameOf("return 'e' .. string.rep('', 1 << 62)", "/d/a.txt"), "e");
}

// The time limit is the script's: a slow read of the file's tags (bounded on its own) does not
// stop the row, though the script's next instructions come after the limit.
TEST(ScriptRule, TimeSpentReadingTagsIsNotTheScripts) {
    NameContext context;
    context.ReadMetadata = [](const std::string&) {
        // The wait alone is longer than the whole time limit, so the row would fail if reading
        // tags counted towards it.
        std::this_thread::sleep_for(kScriptTimeLimit + std::chrono::milliseconds(100));
        auto media = std::make_shared<MediaMetadata>();
        media->Artist = "Faye";
        return std::shared_ptr<const MediaMetadata>(media);
    };
    // The loop after the read gives the script work in which it could be stopped; one that ended
    // at once might pass without the limit ever being looked at.
    EXPECT_EQ(NameOf("local a = row.artist local n = 0 for i = 1, 20000 do n = n + 1 end return a .. n",
                     "/d/a.mp3", 0, context),
              "Faye20000");
}

} // namespace
} // namespace norvanta
