// SPDX-License-Identifier: GPL-3.0-or-later
#include "rename/rename_plan.h"

#include "filelist/folder_scan.h"

#include "filelist/row_names.h"
#include "journal/run_history.h"
#include "platform/case_insensitive_folder.h"
#include "platform/program_location.h"
#include "rename/rename_fixture.h"
#include "rules/new_name.h"
#include "rules/regex.h"

#include <cerrno>
#include <cstring>
#include <random>
#include <set>
#include <strings.h>

namespace norvanta {

// GoogleTest finds this printer by argument-dependent lookup, which searches the namespace of
// RowOutcome. Inside the unnamed namespace below it would not be found, and a failed comparison
// would print raw bytes instead of these fields.
[[maybe_unused]] static void PrintTo(const RowOutcome& outcome, std::ostream* out) {
    *out << "{result " << static_cast<int>(outcome.Result) << ", reason " << static_cast<int>(outcome.Reason)
         << (outcome.Numbered ? ", numbered" : "") << ", other " << static_cast<long long>(outcome.Other)
         << ", error " << outcome.Error << "}";
}

namespace {

using test::RenameFixture;
using Files = std::map<std::string, std::string>;

class RenamePlanTest : public RenameFixture {
protected:
    // A row without an entry in newNames keeps its present name. The names are relative to the
    // test's folder, so a test must call NewFolder before this, not between planning and running.
    RenamePlan Plan(const std::vector<std::string>& names, std::map<std::string, std::string> newNames,
                    bool resolveClashes, const PlanSettings& settings = {}) {
        return PlanRename(Rows(names), Names(std::move(newNames)), resolveClashes, settings);
    }
};

// Comparing against this also demands that the row was not numbered and carries no system error,
// since whole outcomes are compared.
RowOutcome Outcome(RowResult result, RowReason reason = RowReason::None, size_t other = kNoOtherRow) {
    return RowOutcome{result, reason, false, other, 0};
}
// Succeeded under a numbered name, which differs from a plain success in the Numbered flag alone.
RowOutcome NumberedOutcome() {
    return RowOutcome{RowResult::Succeeded, RowReason::None, true, kNoOtherRow, 0};
}

// Pads to two digits: Track(3) is "track 03.txt" and Track(10) is "track 10.txt".
std::string Track(int i) {
    return std::string("track ") + (i < 10 ? "0" : "") + std::to_string(i) + ".txt";
}

// The shown name is the plan's once the plan is in (cut, numbered), and the asked name cut the
// same way before; the conflicts are the rows that would fail.
TEST_F(RenamePlanTest, TheShownNameIsThePlansAndTheAskedOneIsCutAlike) {
    NewFolder();
    const std::string longName = std::string(300, 'x') + ".txt";
    MakeFiles({"a1.txt", "a2.txt", "b.txt", "c.txt"});
    const std::vector<std::string> names = {"a1.txt", "a2.txt", "b.txt", "c.txt"};
    const std::map<std::string, std::string> newNames = {
        {"a1.txt", "a.txt"}, {"a2.txt", "a.txt"}, {"b.txt", longName}, {"c.txt", "c.txt"}};
    for (const bool resolve : {true, false}) {
        SCOPED_TRACE(resolve);
        const std::vector<RenameRow> rows = Rows(names);
        const NewNameFunction newName = Names(newNames);
        const RenamePlan plan = PlanRename(rows, newName, resolve);
        for (size_t i = 0; i < rows.size(); ++i) {
            const std::string asked = AskedName(i, rows[i].Path.String(), rows[i].Checked, nullptr, newName);
            EXPECT_EQ(ShownNewName(nullptr, i, [&] { return asked; }), asked);
            EXPECT_EQ(ShownNewName(&plan, i, [] { return std::string("not asked"); }), PlannedName(plan, i));
            if (!plan.Rows[i].Numbered) {
                EXPECT_EQ(PlannedName(plan, i), asked);
            }
        }
        EXPECT_EQ(AskedName(2, rows[2].Path.String(), true, nullptr, newName).size(), 255u);
        EXPECT_EQ(AskedName(0, rows[0].Path.String(), true, &newNames.at("c.txt"), newName), "c.txt");
        EXPECT_EQ(PlannedName(plan, 1), resolve ? "a(2).txt" : "a.txt");
        EXPECT_EQ(CountConflicts(plan), resolve ? 0u : 1u);
        EXPECT_EQ(IsConflict(plan, 1), !resolve);
        EXPECT_FALSE(IsConflict(plan, 7));
    }
}

// Ten rows that all want "track .txt": the first gets it; the nine others clash with it, and
// either fail naming the first row or get numbered names. The preview says so without touching
// the disk, and the run then does exactly that.
TEST_F(RenamePlanTest, TenRowsWithOneTargetShowNineConflicts) {
    for (bool resolve : {false, true}) {
        SCOPED_TRACE(resolve ? "clashes numbered" : "clashes fail");
        NewFolder();
        std::vector<std::string> names;
        std::map<std::string, std::string> newNames;
        for (int i = 1; i <= 10; ++i) {
            names.push_back(Track(i));
            newNames[names.back()] = "track .txt";
        }
        MakeFiles(names);
        // The listing maps each name to its content, and a file starts out holding its own name.
        // Equal listings therefore rule out moved files as well as new or missing names.
        const Files before = Listing();
        RenamePlan plan = Plan(names, newNames, resolve);
        EXPECT_EQ(Listing(), before);

        ASSERT_EQ(plan.Rows.size(), 10u);
        EXPECT_EQ(plan.Rows[0], Outcome(RowResult::Succeeded));
        EXPECT_EQ(plan.Names[0], "track .txt");
        for (size_t i = 1; i < 10; ++i) {
            SCOPED_TRACE(i);
            if (resolve) {
                EXPECT_EQ(plan.Rows[i], NumberedOutcome());
                // The number goes between stem and extension and starts at 2, as the first row
                // holds the plain name. Row 1 gets "track (2).txt" and row 9 gets "track
                // (10).txt"; the space belongs to the stem "track ".
                EXPECT_EQ(plan.Names[i], "track (" + std::to_string(i + 1) + ").txt");
            } else {
                // Other holds the index of the row that won the name, counted from 0; the status
                // text below counts from 1 and so speaks of row 1.
                EXPECT_EQ(plan.Rows[i], Outcome(RowResult::Failed, RowReason::SameTarget, 0));
                EXPECT_EQ(plan.Names[i], "track .txt");
                EXPECT_EQ(RowStatusText(plan.Rows[i], BuiltInText), "x 失败: 与第 1 行的新名称相同");
            }
        }
        EXPECT_EQ(plan.Failing, resolve ? 0u : 9u);
        // With no failing row there is no index to give, so the field holds the same marker that
        // an outcome uses for no other row.
        EXPECT_EQ(plan.FirstFailing, resolve ? kNoOtherRow : 1u);

        RenameRunResult run = Run(names, newNames, resolve);
        EXPECT_EQ(run.Outcomes, plan.Rows);
        const std::vector<RenameRow> rows = Rows(names);
        for (size_t i = 0; i < 10; ++i) {
            // A failed row has a final path too, so all ten rows are compared, and each path must
            // name something that is on disk after the run.
            EXPECT_EQ(run.RenamedList[i].NewPath, plan.FinalPath(rows, i)) << i;
            EXPECT_TRUE(StatPath(run.RenamedList[i].NewPath).Exists) << i;
        }
    }
}

// Each case: files on disk, rows with their new names, and the outcome every row must get.
struct PlanCase {
    // Also becomes the name of the test once characters other than letters and digits are
    // replaced, so two labels must still differ after that.
    std::string Label;
    std::vector<std::string> Files;
    std::vector<std::string> Dirs;
    std::vector<std::string> RowNames;
    // Keyed by the present name. A listed file left out here is a row that keeps its name.
    std::map<std::string, std::string> NewNames;
    bool Resolve;
    std::vector<RowOutcome> Expected;
    // The names the plan shows, not where the files end up: a row that fails still shows the name
    // it wanted, such as "b" for a failed move from a to b.
    std::vector<std::string> ExpectedNames;
};

class RenamePlanCaseTest : public RenamePlanTest, public ::testing::WithParamInterface<PlanCase> {};

// Plans twice, once reading the folder itself and once over a scan's listings, and runs last,
// because the run changes what both plans were based on.
TEST_P(RenamePlanCaseTest, PreviewShowsTheOutcomeTheRunThenHas) {
    const PlanCase& c = GetParam();
    MakeFiles(c.Files);
    for (const std::string& dir : c.Dirs)
        MakeDir(dir);
    const Files before = Listing();
    RenamePlan plan = Plan(c.RowNames, c.NewNames, c.Resolve);
    EXPECT_EQ(Listing(), before);
    EXPECT_EQ(plan.Rows, c.Expected);
    EXPECT_EQ(std::vector<std::string>(plan.Names.begin(), plan.Names.end()), c.ExpectedNames);
    // Over the listings a scan just read, the plan reads nothing again and decides the same.
    FolderListings listings;
    std::vector<std::string> scanned;
    GetFileList(Folder(), true, scanned, &listings);
    // Listings are keyed by folder path with the slash at the end; a plan that looked them up
    // without it would miss them.
    ASSERT_TRUE(listings.contains(Folder() + "/"));
    PlanView overScan;
    // Adopt takes the map over, so the listings cannot serve a second plan; each plan over a scan
    // needs a scan of its own.
    overScan.Adopt(std::move(listings));
    RenamePlan fromScan = PlanRename(Rows(c.RowNames), Names(c.NewNames), c.Resolve, overScan);
    EXPECT_TRUE(listings.empty()) << "the plan takes the listings";
    EXPECT_EQ(fromScan.Rows, plan.Rows);
    EXPECT_EQ(fromScan.Names, plan.Names);
    // Counted from the expected outcomes rather than from plan.Rows, so a wrong outcome and a
    // wrong total cannot hide each other.
    size_t failing = 0;
    for (const RowOutcome& outcome : c.Expected)
        failing += Fails(outcome.Result) ? 1 : 0;
    EXPECT_EQ(plan.Failing, failing);

    RenameRunResult run = Run(c.RowNames, c.NewNames, c.Resolve);
    EXPECT_EQ(run.Outcomes, plan.Rows);
    const std::vector<RenameRow> rows = Rows(c.RowNames);
    for (size_t i = 0; i < run.RenamedList.size(); ++i)
        EXPECT_EQ(run.RenamedList[i].NewPath, plan.FinalPath(rows, i)) << i;
}

const RowOutcome kRenamed = Outcome(RowResult::Succeeded);
const RowOutcome kUnchanged = Outcome(RowResult::Unchanged);

// Outcomes depend on other rows. In the chain case b wants c, which an unlisted file holds, so row
// 1 fails with TargetExists; b therefore stays, and row 0, which wants b, fails with TargetKept
// naming row 1. A swap has no such fixed end and succeeds whole. Numbering tries one name and then
// gives up: with b.txt and b(2).txt both taken the row fails and shows b.txt again. When the
// numbered name is the row's own, as for a(2).txt wanting a.txt, the result is Same and nothing
// moves.
INSTANTIATE_TEST_SUITE_P(
    Cases, RenamePlanCaseTest,
    ::testing::Values(PlanCase{"target outside the list",
                               {"a.txt", "b.txt"},
                               {},
                               {"a.txt"},
                               {{"a.txt", "b.txt"}},
                               false,
                               {Outcome(RowResult::Failed, RowReason::TargetExists)},
                               {"b.txt"}},
                      PlanCase{"target outside the list, numbered",
                               {"a.txt", "b.txt"},
                               {},
                               {"a.txt"},
                               {{"a.txt", "b.txt"}},
                               true,
                               {NumberedOutcome()},
                               {"b(2).txt"}},
                      PlanCase{"swap and chain need no numbering",
                               {"a", "b", "1", "2", "3"},
                               {},
                               {"a", "b", "1", "2", "3"},
                               {{"a", "b"}, {"b", "a"}, {"1", "2"}, {"2", "3"}, {"3", "4"}},
                               false,
                               {kRenamed, kRenamed, kRenamed, kRenamed, kRenamed},
                               {"b", "a", "2", "3", "4"}},
                      PlanCase{"the name of a row that keeps it",
                               {"a", "b"},
                               {},
                               {"a", "b"},
                               {{"a", "b"}},
                               false,
                               {Outcome(RowResult::Failed, RowReason::TargetKept, 1), kUnchanged},
                               {"b", "b"}},
                      PlanCase{"a chain behind a row that cannot move",
                               {"a", "b", "c"},
                               {},
                               {"a", "b"},
                               {{"a", "b"}, {"b", "c"}},
                               false,
                               {Outcome(RowResult::Failed, RowReason::TargetKept, 1),
                                Outcome(RowResult::Failed, RowReason::TargetExists)},
                               {"b", "c"}},
                      PlanCase{"unusable names and a missing source",
                               {"a", "b", "c"},
                               {"sub"},
                               {"a", "b", "c", "gone"},
                               {{"a", ""}, {"b", ".."}, {"c", "sub/c"}, {"gone", "here"}},
                               true,
                               {Outcome(RowResult::Failed, RowReason::UnusableName),
                                Outcome(RowResult::Failed, RowReason::UnusableName),
                                Outcome(RowResult::Failed, RowReason::UnusableName),
                                Outcome(RowResult::NoExist, RowReason::SourceMissing)},
                               {"", "..", "sub/c", "here"}},
                      PlanCase{"a folder in the way is not numbered around",
                               {"a"},
                               {"b"},
                               {"a"},
                               {{"a", "b"}},
                               true,
                               {Outcome(RowResult::Failed, RowReason::TargetIsFolder)},
                               {"b"}},
                      PlanCase{"the numbered name is taken too",
                               {"a.txt", "b.txt", "b(2).txt"},
                               {},
                               {"a.txt"},
                               {{"a.txt", "b.txt"}},
                               true,
                               {Outcome(RowResult::Failed, RowReason::NumberedTaken)},
                               {"b.txt"}},
                      PlanCase{"numbering back to the own name",
                               {"a.txt", "a(2).txt"},
                               {},
                               {"a(2).txt"},
                               {{"a(2).txt", "a.txt"}},
                               true,
                               {Outcome(RowResult::Same)},
                               {"a(2).txt"}}),
    [](const ::testing::TestParamInfo<PlanCase>& param) {
        // Test names may not hold spaces or punctuation: "target outside the list, numbered"
        // becomes "target_outside_the_list__numbered". The cast is needed because isalnum is
        // undefined for negative char values.
        std::string name;
        for (char c : param.param.Label)
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

TEST_F(RenamePlanTest, NamesAreThoseTheRunUsesAfterTheLengthCut) {
    MakeFiles({"a.txt", "b.txt", "c"});
    const std::string longName(300, 'x');
    RenamePlan plan = Plan(
        {"a.txt", "b.txt", "c"},
        {{"a.txt", longName + ".txt"}, {"b.txt", longName + ".txt"}, {"c", std::string(10000, 'y')}}, true);
    ASSERT_EQ(plan.Names.size(), 3u);
    // A name is cut to 255 bytes at the end of its stem, keeping the extension: 251 + 4.
    EXPECT_EQ(plan.Names[0], std::string(251, 'x') + ".txt");
    // The number must fit within the same limit, so the stem gives up three more bytes: 248 + 3 +
    // 4 = 255. Cutting after numbering would lose the number and bring the clash back.
    EXPECT_EQ(plan.Names[1], std::string(248, 'x') + "(2).txt");
    // Without an extension the whole name is stem, and all 255 bytes come from it.
    EXPECT_EQ(plan.Names[2], std::string(255, 'y'));
    RenameRunResult run = Run(
        {"a.txt", "b.txt", "c"},
        {{"a.txt", longName + ".txt"}, {"b.txt", longName + ".txt"}, {"c", std::string(10000, 'y')}}, true);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(run.RenamedList[i].NewPath, P(std::string(plan.Names[i]))) << i;
}

// A name cut to fit is reported as cut, in the preview and the run; a hand-given name holding a
// folder is refused, not cut to its last part.
TEST_F(RenamePlanTest, ACutNameSaysSoAndANameWithAFolderIsRefused) {
    MakeFiles({"a.txt", "b.txt", "c.txt"});
    std::vector<RenameRow> rows = Rows({"a.txt", "b.txt", "c.txt"});
    rows[1].CustomName = "sub/b.txt";
    rows[2].CustomName = std::string(300, 'z') + ".txt";
    const NewNameFunction names = Names({{"a.txt", std::string(300, 'x') + ".txt"}});
    RenamePlan plan = PlanRename(rows, names, true);
    RowOutcome cut = kRenamed;
    cut.Cut = true;
    EXPECT_EQ(plan.Rows,
              (std::vector<RowOutcome>{cut, Outcome(RowResult::Failed, RowReason::UnusableName), cut}));
    EXPECT_EQ(RowStatusText(plan.Rows[0], BuiltInText), "√ 成功: 名称过长，已截短");
    RenameRunResult run = RunRename(rows, names, true);
    EXPECT_EQ(run.Outcomes, plan.Rows);
    EXPECT_EQ(run.Statuses[0], "√ 成功: 名称过长，已截短");
    EXPECT_EQ(run.Statuses[1], "x 失败: 名称不可用");
    EXPECT_EQ(Listing(), (Files{{std::string(251, 'x') + ".txt", "a.txt"},
                                {"b.txt", "b.txt"},
                                {std::string(251, 'z') + ".txt", "c.txt"}}));
}

TEST_F(RenamePlanTest, AnInvalidRegexFailsTheComputedNamesOnly) {
    MakeFiles({"a", "b", "c"});
    std::vector<RenameRow> rows = Rows({"a", "b", "c"});
    rows[1].CustomName = "typed";
    rows[2].Checked = false;
    PlanSettings settings;
    settings.InvalidRegex = "missing closing parenthesis at offset 3";
    RenamePlan plan = PlanRename(rows, Names({{"a", "x"}, {"c", "z"}}), true, settings);
    EXPECT_EQ(plan.Rows, (std::vector<RowOutcome>{Outcome(RowResult::Failed, RowReason::InvalidRegex),
                                                  kRenamed, kUnchanged}));
    EXPECT_EQ(RowStatusText(plan.Rows[0], BuiltInText, plan.InvalidRegex),
              "x 失败: 正则表达式无效：missing closing parenthesis at offset 3");
    RenameRunResult run =
        RunRename(rows, Names({{"a", "x"}, {"c", "z"}}), true, BuiltInText, {}, settings.InvalidRegex);
    EXPECT_EQ(run.Outcomes, plan.Rows);
    EXPECT_EQ(Listing(), (Files{{"a", "a"}, {"typed", "b"}, {"c", "c"}}));
}

// A pattern that gives up on a name fails that row with the reason, in the preview and the run
// alike, even where the name it left is the old one; names it finishes on are renamed.
TEST_F(RenamePlanTest, APatternThatGivesUpFailsItsRow) {
    const std::string slow = std::string(40, 'a') + "!x";
    MakeFiles({slow, "aaaa!x", "typed"});
    std::vector<RenameRow> rows = Rows({slow, "aaaa!x", "typed"});
    rows[2].CustomName = "hand";
    const NewNameFunction regex = [](size_t, const std::string& path, bool) {
        std::string name = path.substr(path.rfind('/') + 1);
        RegexReplaceAllByFirstMatch(CompiledRegex("(a+)+$|x$", 0), name, "y");
        return name;
    };
    RenamePlan plan = PlanRename(rows, regex, true);
    EXPECT_EQ(plan.Rows, (std::vector<RowOutcome>{Outcome(RowResult::Failed, RowReason::PatternTooSlow),
                                                  kRenamed, kRenamed}));
    EXPECT_EQ(RowStatusText(plan.Rows[0], BuiltInText), "x 失败: 对这个名称，正则表达式耗时过长");
    RenameRunResult run = RunRename(rows, regex, true);
    EXPECT_EQ(run.Outcomes, plan.Rows);
    EXPECT_EQ(Listing(), (Files{{slow, slow}, {"aaaa!y", "aaaa!x"}, {"hand", "typed"}}));
}

// A name that waits for its file's content is never renamed to: the row keeps its name and says
// why, in the preview and the run, and it is no conflict (the window runs once it is known); a
// name that takes the pending row's target is decided as if that row stays.
TEST_F(RenamePlanTest, ARowWaitingForItsFileKeepsItsName) {
    MakeFiles({"a", "b", "c"});
    const std::vector<RenameRow> rows = Rows({"a", "b", "c"});
    const NewNameFunction names = [](size_t row, const std::string&, bool) {
        return row == 1 ? PendingName() : std::string(row == 0 ? "b" : "z");
    };
    const RowOutcome pending = Outcome(RowResult::Failed, RowReason::ContentPending);
    RenamePlan plan = PlanRename(rows, names, false);
    EXPECT_EQ(plan.Rows, (std::vector<RowOutcome>{Outcome(RowResult::Failed, RowReason::TargetKept, 1),
                                                  pending, kRenamed}));
    EXPECT_EQ(PlannedName(plan, 1), "b");
    EXPECT_EQ(RowStatusText(plan.Rows[1], BuiltInText), "x 失败: 文件仍在读取中，新名称尚未确定");
    EXPECT_EQ(CountPending(plan), 1u);
    EXPECT_EQ(CountConflicts(plan), 1u);
    EXPECT_FALSE(IsConflict(plan, 1));
    RenameRunResult run = RunRename(rows, names, false);
    EXPECT_EQ(run.Outcomes, plan.Rows);
    EXPECT_EQ(Listing(), (Files{{"a", "a"}, {"b", "b"}, {"z", "c"}}));
}

// Why a file gave its tags no data, in the language.
TEST(UnreadText, NamesTheReason) {
    EXPECT_EQ(UnreadText(kUnreadTooSlow, BuiltInText), "无数据：元数据读取耗时过长");
    EXPECT_EQ(UnreadText(kUnreadTagTooLarge, BuiltInText), "无数据：标签块大于文件本身");
    EXPECT_EQ(UnreadText("odd", BuiltInText), "无数据：odd");
}

// The access check is a seam: the tests run as root in CI, where every folder is writable.
TEST_F(RenamePlanTest, AFolderWeMayNotChangeFailsItsMoves) {
    MakeFiles({"a", "b", "c", "d"});
    PlanSettings settings;
    std::vector<std::string> asked;
    // Notes each question as well as refusing, so the test can count how often the folder was
    // asked about.
    settings.FolderWritable = [&](const std::string& folder) {
        asked.push_back(folder);
        return false;
    };
    // One plain move, a swap, and d without a new name. The moves all fail for the folder's sake,
    // while d needs no write access and stays Unchanged.
    RenamePlan plan = Plan({"a", "b", "c", "d"}, {{"a", "x"}, {"b", "c"}, {"c", "b"}}, false, settings);
    const RowOutcome refused = Outcome(RowResult::Failed, RowReason::FolderNotWritable);
    EXPECT_EQ(plan.Rows, (std::vector<RowOutcome>{refused, refused, refused, kUnchanged}));
    // Three rows want to move within this folder, yet it is asked about once: the answer is kept
    // for the rest of the plan.
    EXPECT_EQ(asked, std::vector<std::string>{Folder() + "/"});
    EXPECT_EQ(RowStatusText(plan.Rows[0], BuiltInText), "x 失败: 文件夹不可写");
}

TEST_F(RenamePlanTest, FailedRunsCarryTheSystemsReason) {
    MakeFiles({"a", "b"});
    const std::string a = P("a");
    // The hook is asked before a move and returns the errno to fail with, or 0 to let the move go
    // ahead. Here it stops one file by its old path, so row 1 shows that the run carries on after
    // a failure.
    SetBeforeRenameHookForTesting(
        [&](const std::string& from, const std::string&) { return from == a ? EACCES : 0; });
    RenameRunResult run = Run({"a", "b"}, {{"a", "x"}, {"b", "y"}});
    EXPECT_EQ(run.Outcomes[0],
              (RowOutcome{RowResult::Failed, RowReason::SystemError, false, kNoOtherRow, EACCES}));
    EXPECT_EQ(run.Statuses[0], std::string("x 失败: ") + std::strerror(EACCES));
    EXPECT_EQ(run.Statuses[1], "√ 成功");
}

// Without exchanges two files that swap names are parked first; a park the system refuses fails
// both rows with its errno, which the refusal itself (not errno left behind) carries.
TEST_F(RenamePlanTest, ARefusedParkCarriesTheSystemsReason) {
    WithoutExchanges();
    MakeFiles({"a", "b"});
    SetBeforeRenameHookForTesting([](const std::string&, const std::string& to) {
        return to.find("/.norvanta-") != std::string::npos ? EACCES : 0;
    });
    errno = 0;
    RenameRunResult run = Run({"a", "b"}, {{"a", "b"}, {"b", "a"}});
    SetBeforeRenameHookForTesting({});
    const RowOutcome refused{RowResult::Failed, RowReason::SystemError, false, kNoOtherRow, EACCES};
    EXPECT_EQ(run.Outcomes, (std::vector<RowOutcome>{refused, refused}));
    EXPECT_EQ(Listing(), (Files{{"a", "a"}, {"b", "b"}}));
}

// Small lists are named first; big ones are decided while a second thread names ahead.
TEST_F(RenamePlanTest, ACancelledPlanStopsEarly) {
    for (int count : {10000, 30000}) {
        SCOPED_TRACE(count);
        std::vector<std::string> names;
        for (int i = 0; i < count; ++i)
            names.push_back("f" + std::to_string(i));
        // Set before planning starts, so both ways of working must look at the flag for
        // themselves. The settings hold a pointer to it, so it has to outlive the call.
        std::atomic<bool> cancel{true};
        PlanSettings settings;
        settings.Cancel = &cancel;
        RenamePlan plan = PlanRename(Rows(names), Names({}), true, settings);
        EXPECT_TRUE(plan.Cancelled);
    }
}

// A list big enough to be decided while its later rows are still being named: clashes with
// files outside the list, with other rows' new names, and shifts onto names that later rows
// give up. The run, which names every row before it moves any, does what the plan says.
TEST_F(RenamePlanTest, ABigListDecidedWhileNamedSaysWhatTheRunDoes) {
    for (bool resolve : {false, true}) {
        SCOPED_TRACE(resolve ? "clashes numbered" : "clashes fail");
        NewFolder();
        std::vector<std::string> names;
        std::map<std::string, std::string> newNames;
        // The first matching branch wins, so a multiple of 997 or 1009 inside the shifted ranges
        // breaks the shift there. When clashes fail, row 29910 (30 * 997) cannot have outside.txt
        // and stays; row 29909 wants f29910 and fails in turn, and so on back through the range.
        // Row 29989 wants f29990, whose row leaves for g29990, so the chain's end is free. Rows
        // divisible by 13 that reach the last test keep their names.
        for (int i = 0; i < 30000; ++i) {
            names.push_back("f" + std::to_string(i));
            if (i % 997 == 0)
                newNames[names.back()] = "outside.txt"; // held by a file that is not listed
            else if (i % 1009 == 0)
                newNames[names.back()] = "g1"; // claimed by row 1 already
            else if (i > 29000 && i < 29990)
                newNames[names.back()] = "f" + std::to_string(i + 1); // a shift onto a later row
            else if (i > 25000 && i < 25500)
                newNames[names.back()] = "f" + std::to_string(i + 2000); // onto a row far ahead
            else if (i % 13 != 0)
                newNames[names.back()] = "g" + std::to_string(i);
        }
        MakeFiles(names);
        MakeFile("outside.txt");
        const Files before = Listing();
        const RenamePlan plan = Plan(names, newNames, resolve);
        ASSERT_EQ(Listing(), before);
        ASSERT_FALSE(plan.Cancelled);

        RenameRunResult run = Run(names, newNames, resolve);
        // Checked first, because the loop below indexes both lists by the same row.
        ASSERT_EQ(run.Outcomes.size(), plan.Rows.size());
        const std::vector<RenameRow> rows = Rows(names);
        size_t failing = 0;
        size_t numbered = 0;
        for (size_t i = 0; i < names.size(); ++i) {
            // Stops at the first row that differs; with 30000 rows one wrong decision could
            // otherwise bring thousands of messages.
            ASSERT_EQ(run.Outcomes[i], plan.Rows[i]) << i;
            ASSERT_EQ(run.RenamedList[i].NewPath, plan.FinalPath(rows, i)) << i;
            failing += Fails(plan.Rows[i].Result) ? 1 : 0;
            numbered += plan.Rows[i].Numbered ? 1 : 0;
        }
        EXPECT_EQ(plan.Failing, failing);
        // Guards against a list that has lost its clashes and would pass without testing them. 31
        // rows want outside.txt and 29 want g1, well above the bound in either mode.
        EXPECT_GT(resolve ? numbered : failing, 30u) << "the clashes are there";
        // A row far ahead that moves away frees its name for the row that wants it.
        for (int i = 25001; i < 25500; ++i) {
            const int j = i + 2000;
            // Leaves out rows that clash themselves and rows whose target does not move away. Row
            // 25001 is skipped because 27001 is divisible by 13 and keeps its name; row 25002 gets
            // f27002, since that row leaves for g27002.
            if (i % 997 == 0 || i % 1009 == 0 || j % 997 == 0 || j % 1009 == 0 || j % 13 == 0) continue;
            EXPECT_EQ(plan.Rows[i].Result, RowResult::Succeeded) << i;
            EXPECT_EQ(plan.FinalPath(rows, i), P("f" + std::to_string(j))) << i;
        }
    }
}

// A big list in one folder whose new names are all new: missing files, unchecked rows, rows that
// keep their names, unusable names and a folder among the rows, all decided together; and the
// same list with one thing that makes rows depend on each other, decided one by one. Either way,
// read by the plan itself or over the listing a scan just read, the plan says what the run does.
TEST_F(RenamePlanTest, ABigListOfNewNamesInOneFolderSaysWhatTheRunDoes) {
    enum class Twist { None, NameOfAnUnlistedFile, OneNameTwice, OneFileTwice, ShiftOntoALaterRow };
    for (Twist twist : {Twist::None, Twist::NameOfAnUnlistedFile, Twist::OneNameTwice, Twist::OneFileTwice,
                        Twist::ShiftOntoALaterRow}) {
        SCOPED_TRACE(static_cast<int>(twist));
        NewFolder();
        // Names and targets run in step, one entry of each per row; created lists the files that
        // really exist.
        std::vector<std::string> names;
        std::vector<std::string> created;
        std::vector<std::string> targets;
        for (int i = 0; i < 21000; ++i) {
            names.push_back("f" + std::to_string(i));
            if (i % 101 != 7) created.push_back(names.back()); // else missing
            if (i % 89 == 3)
                targets.push_back(names.back()); // keeps its name
            else if (i % 211 == 5)
                targets.push_back(i % 2 ? "" : "a/b"); // unusable
            else
                targets.push_back("g" + std::to_string(i));
        }
        MakeFiles(created);
        MakeDir("d");
        names.push_back("d");
        targets.push_back("d2");
        MakeFile("outside");
        // Each twist changes a single row. Row 19000 takes g100, the target of row 100; row 500
        // wants f20500, whose own row moves on to g20500. The rows touched are checked and their
        // sources exist, so the twist really takes effect.
        switch (twist) {
        case Twist::None:
            break;
        case Twist::NameOfAnUnlistedFile:
            targets[20000] = "outside";
            break;
        case Twist::OneNameTwice:
            targets[19000] = targets[100];
            break;
        case Twist::OneFileTwice:
            // The files were made above, so f14000 now has two rows and f15000 stays on disk with
            // no row.
            names[15000] = names[14000];
            break;
        case Twist::ShiftOntoALaterRow:
            targets[500] = names[20500];
            break;
        }
        std::vector<RenameRow> rows = Rows(names);
        // Starts at row 0 and leaves rows 5, 7 and the last one checked, which the expectations at
        // the end rely on.
        for (size_t i = 0; i < rows.size(); i += 97)
            rows[i].Checked = false;
        // Picks by row index, not by name, because two rows can list the same file and want
        // different names. It refers to targets, which must stay unchanged until the last plan or
        // run is done.
        const NewNameFunction newName = [&](size_t i, const std::string&, bool) { return targets[i]; };
        const Files before = Listing();
        const RenamePlan plan = PlanRename(rows, newName, false);
        FolderListings listings;
        std::vector<std::string> scanned;
        GetFileList(Folder(), false, scanned, &listings);
        PlanView overScan;
        overScan.Adopt(std::move(listings));
        const RenamePlan fromScan = PlanRename(rows, newName, false, overScan);
        ASSERT_EQ(Listing(), before);
        ASSERT_EQ(fromScan.Rows, plan.Rows);
        ASSERT_EQ(fromScan.Names, plan.Names);

        const RenameRunResult run = RunRename(rows, newName, false, BuiltInText);
        ASSERT_EQ(run.Outcomes.size(), plan.Rows.size());
        size_t failing = 0;
        for (size_t i = 0; i < rows.size(); ++i) {
            ASSERT_EQ(run.Outcomes[i], plan.Rows[i]) << i;
            ASSERT_EQ(run.RenamedList[i].NewPath, plan.FinalPath(rows, i)) << i;
            failing += Fails(plan.Rows[i].Result) ? 1 : 0;
        }
        EXPECT_EQ(plan.Failing, failing);
        EXPECT_EQ(plan.Rows.back().Result, RowResult::Succeeded) << "the folder moves too";
        // Row 7 was left out of created (7 % 101 is 7) but has the usable target g7, so the
        // missing source is what decides.
        EXPECT_EQ(plan.Rows[7].Result, RowResult::NoExist);
        // Row 5 exists and has an empty target: 5 % 211 is 5, and 5 is odd.
        EXPECT_EQ(plan.Rows[5].Reason, RowReason::UnusableName);
    }
}

// Random small lists and options: what the preview says of each row is what the run does. Rows
// reach their files through "..", through a link to their folder (so one file may be listed
// twice), and files may be hard links of others.
TEST_F(RenamePlanTest, PreviewEqualsTheRunForRandomLists) {
    Result<std::string> journals = PrivateFolder(m_dir.Path() + "/journals");
    ASSERT_TRUE(journals) << journals.error().Message;
    std::mt19937 random(20261215);
    const std::vector<std::string> pool = {"a", "b", "c", "a.txt", "b.txt", "a(2).txt", "B", "sub", "", ".."};
    const auto pick = [&](size_t count) { return pool[random() % count]; };
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        NewFolder();
        const bool caseInsensitive = round % 5 == 4;
        std::optional<test::CaseInsensitiveFolder> simulated;
        if (caseInsensitive) simulated.emplace(Folder());
        std::set<std::string> onDisk;
        const size_t fileCount = 1 + random() % 6;
        // The simulated case-insensitive folder finds names in other letter case only when
        // they are looked up, not when they are renamed: list files by their own spelling there.
        const auto otherCase = [&](const std::string& name) {
            for (const std::string& other : onDisk)
                if (other != name && strcasecmp(other.c_str(), name.c_str()) == 0) return true;
            return false;
        };
        for (size_t i = 0; i < fileCount; ++i) {
            std::string name = pick(7);
            if (!caseInsensitive || !otherCase(name)) onDisk.insert(name);
        }
        for (const std::string& name : onDisk)
            MakeFile(name);
        if (!caseInsensitive && random() % 3 == 0) {
            const std::string linked = pick(7);
            if (std::string second = pick(7); onDisk.contains(linked) && !onDisk.contains(second)) {
                ASSERT_EQ(link(P(linked).c_str(), P(second).c_str()), 0);
                onDisk.insert(second);
            }
        }
        const bool sub = random() % 3 == 0;
        if (sub) {
            MakeDir("sub");
            WriteFile("sub/a", "sub/a");
        }
        // Another way into the folder: a link to it beside it.
        const std::string other = Folder() + "-link";
        unlink(other.c_str());
        const bool linkedFolder = !caseInsensitive && random() % 3 == 0;
        if (linkedFolder) {
            ASSERT_EQ(symlink(Folder().c_str(), other.c_str()), 0);
        }
        const auto pathOf = [&](const std::string& name) {
            const unsigned way = random() % 5;
            if (way == 0 && sub) return Folder() + "/sub/../" + name;
            if (way == 1 && linkedFolder) return other + "/" + name;
            return P(name);
        };
        std::vector<RenameRow> rows;
        std::vector<std::string> targets;
        const size_t rowCount = 1 + random() % 6;
        for (size_t i = 0; i < rowCount; ++i) {
            std::string name = random() % 6 == 0 ? "sub/a" : pick(8);
            // A dry run does not see entries that moves create under other letter case.
            if (caseInsensitive && (otherCase(name) || (!onDisk.contains(name) && name != "sub/a"))) continue;
            rows.push_back(
                RenameRow{name == "sub/a" ? P(name) : pathOf(name), random() % 5 != 0, std::nullopt});
            if (random() % 6 == 0) rows.back().CustomName = pick(10);
            targets.push_back(random() % 4 == 0 ? name.substr(name.rfind('/') + 1) : pick(10));
        }
        const bool resolve = random() % 2 == 0;
        const NewNameFunction newName = [&](size_t i, const std::string&, bool) { return targets[i]; };

        const Files before = Listing();
        std::string description = resolve ? "resolve;" : "fail;";
        for (const auto& [name, content] : before)
            description += " " + name;
        description += ";";
        for (size_t i = 0; i < rows.size(); ++i)
            description += " " + std::string(rows[i].Path.substr(Folder().size())) +
                           (rows[i].Checked ? "" : "(off)") + "->" +
                           (rows[i].CustomName ? "[" + *rows[i].CustomName + "]" : targets[i]);
        SCOPED_TRACE(description);
        RenamePlan plan = PlanRename(rows, newName, resolve);
        ASSERT_EQ(Listing(), before);
        {
            FolderListings listings;
            std::vector<std::string> scanned;
            GetFileList(Folder(), true, scanned, &listings);
            // The view's reader thread may still be reading folders ahead; it is joined at the end
            // of this block, before the simulated folder's look-up goes away.
            PlanView overScan;
            overScan.Adopt(std::move(listings));
            RenamePlan fromScan = PlanRename(rows, newName, resolve, overScan);
            ASSERT_EQ(fromScan.Rows, plan.Rows);
            ASSERT_EQ(fromScan.Names, plan.Names);
        }
        Result<RunJournal> journal =
            StartRunJournal(*journals, RunKind::Rename, 0, rows.size(), Folder() + "/");
        ASSERT_TRUE(journal) << journal.error().Message;
        RenameRunResult run = norvanta::RunRename(rows, newName, resolve, *journal);
        simulated.reset();
        ASSERT_EQ(run.Outcomes, plan.Rows);
        for (size_t i = 0; i < rows.size(); ++i)
            ASSERT_EQ(run.RenamedList[i].NewPath, plan.FinalPath(rows, i)) << i;
        unlink(other.c_str());
    }
}

} // namespace
} // namespace norvanta

namespace norvanta {
namespace {

// The script rule's failures go through the same plan as every other rule's names.
class ScriptPlanTest : public RenameFixture {
protected:
    NewNameFunction ScriptNames(const std::vector<RenameRow>& rows, const std::string& script) {
        RenameOptions options;
        options.Script = script;
        NameContext context;
        context.RowCount = static_cast<int64_t>(rows.size());
        return ComputedNewNames(options, context, [&rows](size_t row) { return rows[row].Path.String(); });
    }
};

TEST_F(ScriptPlanTest, AFailingRowFailsWithItsReasonAndTheOthersAreRenamed) {
    MakeFiles({"a", "b", "c", "d"});
    std::vector<RenameRow> rows = Rows({"a", "b", "c", "d"});
    rows[3].Checked = false;
    const std::string script = "if row.base == 'b' then while true do end end\n"
                               "if row.base == 'c' then return 42 end\n"
                               "return row.base .. '_s'";
    const RenamePlan plan = PlanRename(rows, ScriptNames(rows, script), true);
    const RowOutcome failed = Outcome(RowResult::Failed, RowReason::ScriptFailed);
    EXPECT_EQ(plan.Rows, (std::vector<RowOutcome>{kRenamed, failed, failed, kUnchanged}));
    EXPECT_EQ(plan.Failing, 2u);
    EXPECT_EQ(RowReasonText(plan.Rows[1], BuiltInText, plan.ReasonDetail(1)), "脚本已停止：运行时间太长");
    EXPECT_EQ(RowReasonText(plan.Rows[2], BuiltInText, plan.ReasonDetail(2)),
              "脚本返回了 number，不是文件名");
    // The plan's names are what every front end shows: a failing row keeps its own.
    EXPECT_EQ(plan.Names[1], "b");
    EXPECT_EQ(plan.Names[2], "c");
    EXPECT_EQ(PlannedName(plan, 1), "b");

    const RenameRunResult run = RunRename(rows, ScriptNames(rows, script), true, BuiltInText);
    EXPECT_EQ(run.Outcomes, plan.Rows);
    EXPECT_EQ(run.Statuses[1], "x 失败: 脚本已停止：运行时间太长");
    EXPECT_EQ(run.RenamedList[1].NewPath, P("b"));
    EXPECT_EQ(Listing(), (Files{{"a_s", "a"}, {"b", "b"}, {"c", "c"}, {"d", "d"}}));
}

// A list this big in one folder is decided at once, on two naming threads, each with a state.
TEST_F(ScriptPlanTest, ABigListDecidedAtOnceFailsTheScriptsRowsToo) {
    std::vector<std::string> names;
    for (int i = 0; i < 30000; ++i)
        names.push_back("f" + std::to_string(i));
    MakeFiles(names);
    const std::vector<RenameRow> rows = Rows(names);
    const RenamePlan plan = PlanRename(
        rows, ScriptNames(rows, "if row.index % 1000 == 0 then error('no') end return 'n' .. row.base"),
        true);
    size_t failed = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        const bool fails = (i + 1) % 1000 == 0;
        failed += fails;
        EXPECT_EQ(plan.Rows[i].Result, fails ? RowResult::Failed : RowResult::Succeeded) << i;
        if (fails)
            EXPECT_EQ(RowReasonText(plan.Rows[i], BuiltInText, plan.ReasonDetail(i)), "脚本第 1 行出错：no");
        else
            EXPECT_EQ(plan.Names[i], "n" + names[i]);
    }
    EXPECT_EQ(plan.Failing, failed);
}

} // namespace
} // namespace norvanta
