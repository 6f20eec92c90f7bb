// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/tools/rename_workload.h"
#include "rename/rename_plan.h"
#include "support/temp_dir.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace norvanta {
namespace {

// One folder of N files per size, made once and kept for every run of that size.
const std::string& FolderOf(size_t count) {
    static std::map<size_t, std::unique_ptr<test::TempDir>> folders;
    auto& dir = folders[count];
    if (!dir) {
        dir = std::make_unique<test::TempDir>();
        bench::MakeFiles(dir->Path(), count);
    }
    return dir->Path();
}

// The full plan of N rows of one folder, each renamed to "new_" + name: every name computed,
// the folder read, every target checked against the others and the disk. `clash` gives every
// tenth row the name of the row before it, so clashes are numbered too.
void PlanFolder(benchmark::State& state, bool clash) {
    const size_t count = static_cast<size_t>(state.range(0));
    const std::string& folder = FolderOf(count);
    std::vector<std::string> names = bench::ListNames(folder);
    std::vector<RenameRow> rows(names.size());
    for (size_t i = 0; i < names.size(); ++i)
        rows[i].Path = folder + "/" + names[i];
    const size_t folderLength = folder.size() + 1;
    const NewNameFunction newName = [&](size_t row, const std::string& path, bool) {
        const size_t source = clash && row % 10 == 9 ? row - 1 : row;
        return bench::kPrefix + (source == row ? path.substr(folderLength) : names[source]);
    };
    size_t failing = 0;
    for (auto _ : state) {
        RenamePlan plan = PlanRename(rows, newName, true);
        failing = plan.Failing;
        benchmark::DoNotOptimize(plan);
    }
    if (failing != 0) state.SkipWithError("a row would fail");
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * count));
}

void BM_PlanRename(benchmark::State& state) {
    PlanFolder(state, false);
}
void BM_PlanRenameWithClashes(benchmark::State& state) {
    PlanFolder(state, true);
}

BENCHMARK(BM_PlanRename)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlanRenameWithClashes)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace norvanta
