// SPDX-License-Identifier: GPL-3.0-or-later
#include "filelist/row_names.h"
#include "rename/name_limit.h"
#include "rules/new_name.h"
#include "rules/unicode_transform.h"
#include "support/temp_dir.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <string>
#include <vector>

namespace norvanta {
namespace {

std::vector<std::string> MakePaths(size_t count) {
    std::vector<std::string> paths;
    paths.reserve(count);
    for (size_t i = 0; i < count; ++i)
        paths.push_back("/home/user/Music/Artist " + std::to_string(i % 997) + " - Song title " +
                        std::to_string(i) + ".MP3");
    return paths;
}

RenameOptions TypicalRules() {
    RenameOptions options;
    options.UseRegex = true;
    options.FindList = {R"((.*)\s*-\s*(.*))"};
    options.ReplaceList = {"$2-$1"};
    options.Prefix = "<###>_";
    options.DeleteSymbol = true;
    options.ExtCase = ExtCaseMode::Lowercase;
    options.IgnoreExt = true;
    return options;
}

// Reports the time per name of a benchmark that named every path once per iteration.
void CountNames(benchmark::State& state, size_t names) {
    state.counters["ns_per_name"] =
        benchmark::Counter(static_cast<double>(state.iterations() * names),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// New names for every path, once per iteration, with the time per name as the figure.
void NameEveryPath(benchmark::State& state, const RenameOptions& options,
                   const std::vector<std::string>& paths) {
    const NameContext context;
    for (auto _ : state) {
        for (size_t i = 0; i < paths.size(); ++i)
            benchmark::DoNotOptimize(
                GetNewFileName(options, paths[i], static_cast<int64_t>(i), true, context));
    }
    CountNames(state, paths.size());
}

// New names for 100,000 different paths with a typical rule set; the time per name is the figure.
void BM_GetNewFileName(benchmark::State& state) {
    const std::vector<std::string> paths = MakePaths(100000);
    const RenameOptions options = TypicalRules();
    NameEveryPath(state, options, paths);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * paths.size()));
}
BENCHMARK(BM_GetNewFileName)->Unit(benchmark::kMillisecond);

std::vector<std::string> MakeCameraPaths(size_t count) {
    std::vector<std::string> paths;
    paths.reserve(count);
    char name[32];
    for (size_t i = 0; i < count; ++i) {
        std::snprintf(name, sizeof name, "IMG_%07zu.jpg", i);
        paths.push_back(std::string("/tmp/d/") + name);
    }
    return paths;
}

RenameOptions CameraPrefixRule() {
    RenameOptions options;
    options.UseRegex = true;
    options.FindList = {"IMG_"};
    options.ReplaceList = {"Photo_"};
    return options;
}

// The commonest rule: one regular expression that renames a camera's prefix.
void BM_GetNewFileNameRegexPrefix(benchmark::State& state) {
    const std::vector<std::string> paths = MakeCameraPaths(static_cast<size_t>(state.range(0)));
    const RenameOptions options = CameraPrefixRule();
    NameEveryPath(state, options, paths);
}
BENCHMARK(BM_GetNewFileNameRegexPrefix)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The same change by the script rule: one Lua call per name, the compiled script reused.
void BM_GetNewFileNameScriptPrefix(benchmark::State& state) {
    const std::vector<std::string> paths = MakeCameraPaths(static_cast<size_t>(state.range(0)));
    RenameOptions options;
    options.Script = "return row.name:gsub(\"^IMG_\", \"Photo_\")";
    NameEveryPath(state, options, paths);
}
BENCHMARK(BM_GetNewFileNameScriptPrefix)->Arg(100000)->Unit(benchmark::kMillisecond);

// The same rule as a preview computes each row: through the row name function, then cut to the
// name limit.
void BM_RowNameRegexPrefix(benchmark::State& state) {
    const std::vector<std::string> paths = MakeCameraPaths(static_cast<size_t>(state.range(0)));
    const RowNameFunction names =
        ComputedNewNames(CameraPrefixRule(), NameContext{}, [&paths](size_t row) { return paths[row]; });
    for (auto _ : state) {
        for (size_t i = 0; i < paths.size(); ++i)
            benchmark::DoNotOptimize(CutLongName(names(i, paths[i], true)));
    }
    CountNames(state, paths.size());
}
BENCHMARK(BM_RowNameRegexPrefix)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The "<mtime>" tag reads the file's times on every computation: the cost per row of that read.
void BM_GetNewFileNameMtime(benchmark::State& state) {
    test::TempDir dir;
    std::vector<std::string> paths;
    for (int i = 0; i < 1000; ++i)
        paths.push_back(dir.WriteFile("file" + std::to_string(i) + ".txt", "x"));
    RenameOptions options;
    options.Suffix = "_<mtime>";
    NameEveryPath(state, options, paths);
}
BENCHMARK(BM_GetNewFileNameMtime)->Unit(benchmark::kMillisecond);

// Convert to plain ASCII, per name, over names in several scripts (each thread keeps its
// transliterator, so only the first name pays for making it).
void BM_ConvertToPlainAscii(benchmark::State& state) {
    const std::vector<std::string> names = {"Москва 2024",  "Αθήνα_001", "ひらがな写真", "서울 여행",
                                            "Crème brûlée", "IMG_0001",  "北京 照片",    "Ελληνικά"};
    for (auto _ : state)
        for (const std::string& name : names)
            benchmark::DoNotOptimize(ToPlainAscii(name));
    CountNames(state, names.size());
}
BENCHMARK(BM_ConvertToPlainAscii)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace norvanta
