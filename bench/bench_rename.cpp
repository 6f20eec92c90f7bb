// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/tools/rename_workload.h"
#include "support/temp_dir.h"

#include <benchmark/benchmark.h>

namespace norvanta {
namespace {

// N files of one folder renamed to "new_" + name; a fresh folder for every iteration.
template <size_t (*Rename)(const std::string&, const std::vector<std::string>&)>
void RenameFolder(benchmark::State& state) {
    const size_t count = static_cast<size_t>(state.range(0));
    for (auto _ : state) {
        // Creating and listing the files happens with the clock stopped, so only the call to
        // Rename counts. The listing is taken anew because each iteration has its own folder.
        state.PauseTiming();
        auto dir = std::make_unique<test::TempDir>();
        bench::MakeFiles(dir->Path(), count);
        std::vector<std::string> names = bench::ListNames(dir->Path());
        state.ResumeTiming();
        size_t renamed = Rename(dir->Path(), names);
        state.PauseTiming();
        if (renamed != count) state.SkipWithError("not every file was renamed");
        // Destroying the folder object here keeps its destructor out of the measured time; left to
        // the end of the loop body, it would run after ResumeTiming.
        dir.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * count));
}

// Real time is the figure, so waits on the file system count as well as processor time.
BENCHMARK(RenameFolder<bench::FloorRename>)
    ->Name("RenameFloor")
    ->Arg(2000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(RenameFolder<bench::JournalledRename>)
    ->Name("RenameExecutorJournalled")
    ->Arg(2000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
} // namespace norvanta
