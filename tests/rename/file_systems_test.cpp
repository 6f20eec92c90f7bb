// SPDX-License-Identifier: GPL-3.0-or-later
// Renames on the file systems of USB sticks, through FUSE as a desktop mounts them (and by the
// kernel's vfat where it has one): names that differ only in letter case are one entry there,
// "?" and a final dot cannot be in a name, and through FUSE neither RENAME_NOREPLACE nor hard
// links exist.
#include "rename/rename_plan.h"

#include "journal/run_history.h"
#include "platform/file_system.h"
#include "platform/folder_naming.h"
#include "platform/program_location.h"
#include "support/fuse_mount.h"

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <iostream>
#include <map>
#include <random>
#include <thread>
#include <unistd.h>

namespace norvanta {

[[maybe_unused]] static void PrintTo(const RowOutcome& outcome, std::ostream* out) {
    *out << "{result " << static_cast<int>(outcome.Result) << ", reason " << static_cast<int>(outcome.Reason)
         << ", other " << static_cast<long long>(outcome.Other) << ", error " << outcome.Error << "}";
}

namespace {

using test::FuseKind;
using test::FuseMount;
using test::ReadWholeFile;
using Files = std::map<std::string, std::string>;

RowOutcome Outcome(RowResult result, RowReason reason = RowReason::None, size_t other = kNoOtherRow) {
    return RowOutcome{result, reason, false, other, 0};
}
const RowOutcome kRenamed = Outcome(RowResult::Succeeded);

class FuseFileSystemTest : public ::testing::TestWithParam<FuseKind> {
protected:
    void SetUp() override {
        m_mount = std::make_unique<FuseMount>(GetParam());
        if (!m_mount->Mounted()) GTEST_SKIP() << FuseKindName(GetParam()) << ": " << m_mount->Why();
        m_folder = m_mount->Path() + "/";
    }
    void TearDown() override { m_mount.reset(); }

    std::string P(const std::string& name) const { return m_folder + name; }
    void MakeFile(const std::string& name) const {
        const int fd = open(P(name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0) << name;
        ASSERT_EQ(write(fd, name.data(), name.size()), static_cast<ssize_t>(name.size()));
        close(fd);
    }
    std::vector<RenameRow> Rows(const std::vector<std::string>& names) const {
        std::vector<RenameRow> rows;
        for (const std::string& name : names)
            rows.push_back(RenameRow{P(name), true, std::nullopt});
        return rows;
    }
    static NewNameFunction Names(std::map<std::string, std::string> names) {
        return [names = std::move(names)](size_t, const std::string& path, bool) {
            std::string current = path.substr(path.rfind('/') + 1);
            auto it = names.find(current);
            return it == names.end() ? current : it->second;
        };
    }
    // Name -> content (folders "<dir>"), as readdir spells the names. The FUSE library keeps a
    // file that is replaced while open under a hidden name until it is closed, and drops it a
    // moment later: those are left out unless asked for.
    Files Listing(bool withHidden = false) const {
        Files listing;
        for (const auto& entry : std::filesystem::directory_iterator(m_folder)) {
            const std::string name = entry.path().filename().string();
            if (!withHidden && name.starts_with(".fuse_hidden")) continue;
            listing[name] = entry.is_directory() ? "<dir>" : ReadWholeFile(entry.path().string());
        }
        return listing;
    }

    // A run as the front ends make it: planned, journalled, then carried out.
    RenameRunResult Run(const std::vector<RenameRow>& rows, const NewNameFunction& names) {
        if (m_journals.empty()) {
            Result<std::string> folder = PrivateFolder(m_journalDir / "journals");
            if (!folder) throw std::runtime_error(folder.error().Message);
            m_journals = *folder;
        }
        Result<RunJournal> journal = StartRunJournal(m_journals, RunKind::Rename, 0, rows.size(), m_folder);
        if (!journal) throw std::runtime_error(journal.error().Message);
        RenameRunResult run = RunRename(rows, names, false, *journal);
        EXPECT_FALSE(run.JournalError) << run.JournalError->Message;
        journal->Close();
        return run;
    }

    std::unique_ptr<FuseMount> m_mount;
    std::string m_folder;
    test::TempDir m_journalDir;
    std::string m_journals;
};

TEST_P(FuseFileSystemTest, TheFolderIsKnownAsCaseBlindWithWindowsNames) {
    // fusefat takes ASCII names only; the kernel's vfat any.
    const FolderNaming expected{true, true, GetParam() == FuseKind::Fat};
    EXPECT_EQ(NamingOf(m_mount->Path()), expected);
    EXPECT_EQ(NamingOf(m_folder), expected);
    // The probe leaves nothing behind.
    EXPECT_TRUE(Listing().empty());
}

// A change of letter case only, of files and folders, in the preview and the run: each goes
// through a temporary name, which the journal records.
TEST_P(FuseFileSystemTest, ChangesOfLetterCaseOnlyAreRenamed) {
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        MakeFile(name);
    ASSERT_EQ(mkdir(P("dir").c_str(), 0755), 0);
    const std::vector<RenameRow> rows = Rows({"a.txt", "b.txt", "dir"});
    const NewNameFunction names = Names({{"a.txt", "A.txt"}, {"b.txt", "B.TXT"}, {"dir", "Dir"}});
    const RenamePlan plan = PlanRename(rows, names, false);
    EXPECT_EQ(plan.Rows, (std::vector<RowOutcome>{kRenamed, kRenamed, kRenamed}));
    const RenameRunResult run = Run(rows, names);
    EXPECT_EQ(run.Outcomes, plan.Rows);
    EXPECT_EQ(Listing(),
              (Files{{"A.txt", "a.txt"}, {"B.TXT", "b.txt"}, {"Dir", "<dir>"}, {"c.txt", "c.txt"}}));
    // The journal recorded the temporary names: the run is taken back the same way.
    const RenameRunResult back =
        Run(Rows({"A.txt", "B.TXT", "Dir"}), Names({{"A.txt", "a.txt"}, {"B.TXT", "b.txt"}, {"Dir", "dir"}}));
    EXPECT_EQ(back.Outcomes, plan.Rows);
    EXPECT_EQ(Listing().count("a.txt"), 1u);
    EXPECT_EQ(Listing().count("A.txt"), 0u);
}

// exFAT compares letters beyond ASCII without regard to case too: a change of their case only
// goes through a temporary name, and two new names that differ so are one (fusefat takes ASCII
// names only, and the kernel's vfat compares only ASCII so).
TEST_P(FuseFileSystemTest, LettersBeyondAsciiAreComparedAsExFatDoes) {
    if (GetParam() != FuseKind::ExFat) GTEST_SKIP() << "exFAT only";
    for (const char* name : {"é.txt", "x.txt", "y.txt"})
        MakeFile(name);
    const std::vector<RenameRow> rows = Rows({"é.txt", "x.txt", "y.txt"});
    const NewNameFunction names = Names({{"é.txt", "É.txt"}, {"x.txt", "Ωmega.txt"}, {"y.txt", "ωMEGA.txt"}});
    const RenamePlan plan = PlanRename(rows, names, false);
    const std::vector<RowOutcome> expected{kRenamed, kRenamed,
                                           Outcome(RowResult::Failed, RowReason::SameTarget, 1)};
    EXPECT_EQ(plan.Rows, expected);
    const RenameRunResult run = Run(rows, names);
    EXPECT_EQ(run.Outcomes, expected);
    EXPECT_EQ(Listing(), (Files{{"É.txt", "é.txt"}, {"Ωmega.txt", "x.txt"}, {"y.txt", "y.txt"}}));
}

// What the folder refuses is refused in the preview already, for the same reason as in the run:
// two new names that differ only in letter case, a name held by another file in other case, and
// names FAT cannot hold.
TEST_P(FuseFileSystemTest, ThePreviewSaysWhatTheFolderRefuses) {
    for (const char* name : {"a.txt", "x.txt", "y.txt", "b.txt", "c.txt", "d.txt"})
        MakeFile(name);
    const std::vector<RenameRow> rows = Rows({"x.txt", "y.txt", "b.txt", "c.txt", "d.txt"});
    const NewNameFunction names = Names({{"x.txt", "New.txt"},
                                         {"y.txt", "new.TXT"},
                                         {"b.txt", "A.TXT"},
                                         {"c.txt", "q?.txt"},
                                         {"d.txt", "e."}});
    const RenamePlan plan = PlanRename(rows, names, false);
    const std::vector<RowOutcome> expected{kRenamed, Outcome(RowResult::Failed, RowReason::SameTarget, 0),
                                           Outcome(RowResult::Failed, RowReason::TargetExists),
                                           Outcome(RowResult::Failed, RowReason::NotForThisFolder),
                                           Outcome(RowResult::Failed, RowReason::NotForThisFolder)};
    EXPECT_EQ(plan.Rows, expected);
    const RenameRunResult run = Run(rows, names);
    EXPECT_EQ(run.Outcomes, expected);
    EXPECT_EQ(Listing(), (Files{{"a.txt", "a.txt"},
                                {"New.txt", "x.txt"},
                                {"y.txt", "y.txt"},
                                {"b.txt", "b.txt"},
                                {"c.txt", "c.txt"},
                                {"d.txt", "d.txt"}}));
}

// Another program saves a file onto the target name right before the rename's last look at it,
// its own way each time: straight into the name, a new file renamed over it, or a file opened at
// the name then and written only after the rename call returned. Its file is never replaced: the
// rename fails as if the name had been taken first.
TEST_P(FuseFileSystemTest, AFileSavedOntoTheTargetBeforeTheLastLookIsNeverReplaced) {
    if (GetParam() == FuseKind::KernelFat) GTEST_SKIP() << "the kernel's vfat renames with RENAME_NOREPLACE";
    constexpr int kTries = 501;
    const std::string source = P("s.txt");
    const std::string target = P("t.txt");
    const std::string scratch = P("save.tmp");
    int lost = 0;
    int saves = 0;
    for (int i = 0; i < kTries; ++i) {
        const std::string ours = "ours " + std::to_string(i);
        const std::string foreign = "foreign " + std::to_string(i);
        {
            const int fd = open(source.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(write(fd, ours.data(), ours.size()), static_cast<ssize_t>(ours.size()));
            close(fd);
        }
        const bool atomicSave = i % 3 == 1;
        const bool writeLater = i % 3 == 2;
        bool saved = false;
        int later = -1;
        SetLastLookHookForTesting([&](const std::string& to) {
            ASSERT_EQ(to, target);
            const std::string& into = atomicSave ? scratch : target;
            // No truncating open: fusefat hangs on one that follows a rename closely.
            const int fd = open(into.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            ASSERT_GE(fd, 0);
            if (writeLater) {
                later = fd;
                return;
            }
            saved = write(fd, foreign.data(), foreign.size()) == static_cast<ssize_t>(foreign.size());
            saved = close(fd) == 0 && saved;
            if (atomicSave) saved = saved && rename(scratch.c_str(), target.c_str()) == 0;
        });
        const Result<RenameMethod> renamed = RenameNoReplace(source, target);
        SetLastLookHookForTesting({});
        if (writeLater && later >= 0) {
            saved = write(later, foreign.data(), foreign.size()) == static_cast<ssize_t>(foreign.size());
            saved = close(later) == 0 && saved;
        }
        ASSERT_TRUE(saved) << "try " << i;
        ++saves;
        EXPECT_FALSE(renamed) << "try " << i;
        const Files listing = Listing();
        // A save into the name as it is writes over what is there without cutting it.
        if (listing.count("t.txt") == 0 || !listing.at("t.txt").starts_with(foreign)) ++lost;
        EXPECT_EQ(listing.count("s.txt") ? listing.at("s.txt") : "", ours) << "try " << i;
        for (const std::string& path : {source, target, scratch})
            unlink(path.c_str());
        ASSERT_TRUE(Listing().empty()) << "try " << i;
    }
    EXPECT_EQ(saves, kTries);
    EXPECT_EQ(lost, 0) << "foreign files replaced in " << kTries << " tries";
}

using Clock = std::chrono::steady_clock;

void SpinFor(Clock::duration wait) {
    const Clock::time_point until = Clock::now() + wait;
    while (Clock::now() < until) {
    }
}

// Another program saving onto a target name while a rename onto that name runs, on a thread of
// its own; each try starts both at once, one of them a random moment after the other.
class ConcurrentSaveTest : public FuseFileSystemTest {
protected:
    // How the other program saves: creating the name exclusively; writing a file of its own and
    // renaming it onto the name; or opening the name (made if missing) and writing into it.
    // Not truncating: fusefat hangs on a truncating open that follows a rename closely.
    enum class Save { Exclusive, Atomic, InPlace };
    static constexpr int kSaveKinds = 3;
    static const char* SaveName(Save how) {
        return how == Save::Exclusive ? "exclusive" : how == Save::Atomic ? "atomic" : "in place";
    }

    // `placed`: when the save's entry came to be at the name (or was opened there).
    static bool SaveOnto(Save how, const std::string& target, const std::string& scratch,
                         const std::string& content, Clock::time_point& placed) {
        const std::string& into = how == Save::Atomic ? scratch : target;
        const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (how == Save::InPlace ? 0 : O_EXCL);
        const int fd = open(into.c_str(), flags, 0644);
        placed = Clock::now();
        if (fd < 0) return false;
        bool saved = write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size());
        saved = close(fd) == 0 && saved;
        if (how == Save::Atomic && saved) {
            saved = rename(scratch.c_str(), target.c_str()) == 0;
            placed = Clock::now();
        }
        if (how == Save::Atomic && !saved) unlink(scratch.c_str());
        return saved;
    }
};

// A save whose entry is at the name (or open there) before the rename's last look at the name
// is never replaced, whether it was made before the rename started or while it ran: the rename
// fails and that file stays. One placed later replaces ours, as that program asked. Only a
// save placed during the last look itself can still be lost (counted, not failed: these file
// systems have no call that renames only onto a free name).
TEST_P(ConcurrentSaveTest, ASaveMadeWhileTheRenameRunsIsNeverReplaced) {
    constexpr int kTries = 600;
    const std::string source = P("s.txt");
    const std::string target = P("t.txt");
    const std::string scratch = P("save.tmp");
    std::mt19937 random(29);
    // Both sides wait for `go` to reach the try's number, then for their own delay.
    std::atomic<int> go{-1};
    std::atomic<int> finished{-1};
    std::atomic<bool> stop{false};
    Save how = Save::Exclusive;
    std::string foreign;
    Clock::duration racerDelay{};
    bool saved = false;
    Clock::time_point saveStart;
    Clock::time_point placedAt;
    Clock::time_point savedAt;
    std::thread racer([&] {
        for (int done = -1;;) {
            int next;
            while ((next = go.load(std::memory_order_acquire)) == done && !stop.load())
                ;
            if (stop.load()) return;
            done = next;
            SpinFor(racerDelay);
            saveStart = Clock::now();
            saved = SaveOnto(how, target, scratch, foreign, placedAt);
            savedAt = Clock::now();
            finished.store(done, std::memory_order_release);
        }
    });
    // How long a rename and a save take here, learnt as the tries go: each save starts at a
    // random moment, from one that ends it a little before the rename starts to a little after
    // the rename ended.
    Clock::duration renameTakes = std::chrono::microseconds(500);
    Clock::duration saveTakes = std::chrono::microseconds(200);
    int saves = 0;
    int duringRename = 0;
    int renamed = 0;
    int lost = 0;
    int lostInLastLook = 0;
    int oursReplaced = 0;
    Clock::time_point lastLookAt;
    SetLastLookHookForTesting([&](const std::string&) { lastLookAt = Clock::now(); });
    for (int i = 0; i < kTries; ++i) {
        const std::string ours = "ours " + std::to_string(i);
        foreign = "foreign " + std::to_string(i);
        {
            const int fd = open(source.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            ASSERT_GE(fd, 0) << "try " << i;
            ASSERT_EQ(write(fd, ours.data(), ours.size()), static_cast<ssize_t>(ours.size()));
            close(fd);
        }
        how = static_cast<Save>(i % kSaveKinds);
        const double moment = std::uniform_real_distribution<double>(0.0, 1.0)(random);
        const Clock::duration offset = std::chrono::duration_cast<Clock::duration>(
            (renameTakes * 3 / 2 + saveTakes) * moment - renameTakes / 4 - saveTakes);
        racerDelay = std::max(offset, Clock::duration{});
        lastLookAt = {};
        go.store(i, std::memory_order_release);
        SpinFor(std::max(-offset, Clock::duration{}));
        const Clock::time_point start = Clock::now();
        const Result<RenameMethod> result = RenameNoReplace(source, target);
        const Clock::time_point end = Clock::now();
        while (finished.load(std::memory_order_acquire) != i)
            ;
        renameTakes = (renameTakes * 7 + (end - start)) / 8;
        saveTakes = (saveTakes * 7 + (savedAt - saveStart)) / 8;

        const Files listing = Listing();
        const auto at = [&](const std::string& name) {
            return listing.count(name) ? listing.at(name) : std::string();
        };
        saves += saved;
        renamed += result.has_value();
        if (saved && placedAt > start && placedAt < end) ++duringRename;
        if (saved && !at("t.txt").starts_with(foreign)) {
            // The rename only gets that far when the fallbacks run; otherwise nothing could
            // have been replaced at all.
            const bool inLastLook = lastLookAt != Clock::time_point{} && placedAt >= lastLookAt;
            ++(inLastLook ? lostInLastLook : lost);
            EXPECT_TRUE(inLastLook) << "try " << i << ": the other program's save (" << SaveName(how)
                                    << ") was replaced; t.txt holds \"" << at("t.txt") << "\"";
        }
        if (!result) {
            EXPECT_EQ(at("s.txt"), ours) << "try " << i << ": " << result.error().Message;
        }
        if (result && at("t.txt") != ours) ++oursReplaced;
        for (const auto& [name, content] : listing) {
            EXPECT_TRUE(content != "<dir>" && !content.starts_with("norvanta claim"))
                << "try " << i << ": a claim was left as " << name;
            EXPECT_FALSE(name.starts_with(".norvanta")) << "try " << i << ": " << name << " was left";
        }
        for (const std::string& path : {source, target, scratch})
            if (unlink(path.c_str()) != 0) rmdir(path.c_str());
    }
    SetLastLookHookForTesting({});
    stop = true;
    racer.join();
    std::cout << FuseKindName(GetParam()) << ": " << kTries << " tries, " << saves << " saves ("
              << duringRename << " placed while the rename ran), " << renamed << " renamed, " << oursReplaced
              << " of ours replaced by a later save; foreign files replaced: " << lost
              << ", and in the last look " << lostInLastLook << "; a rename took "
              << std::chrono::duration_cast<std::chrono::microseconds>(renameTakes).count() << " us, a save "
              << std::chrono::duration_cast<std::chrono::microseconds>(saveTakes).count() << " us\n";
    EXPECT_EQ(lost, 0);
}

INSTANTIATE_TEST_SUITE_P(Sticks, ConcurrentSaveTest,
                         ::testing::Values(FuseKind::Fat, FuseKind::ExFat, FuseKind::KernelFat),
                         [](const auto& kind) { return std::string(test::FuseKindName(kind.param)); });

INSTANTIATE_TEST_SUITE_P(Sticks, FuseFileSystemTest,
                         ::testing::Values(FuseKind::Fat, FuseKind::ExFat, FuseKind::KernelFat),
                         [](const auto& kind) { return std::string(test::FuseKindName(kind.param)); });

} // namespace
} // namespace norvanta
