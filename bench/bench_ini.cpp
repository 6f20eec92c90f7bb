// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/ini_document.h"

#include <benchmark/benchmark.h>

#include <string>

namespace norvanta {
namespace {

// A language file with many sections: listing them must stay linear in their number.
void BM_IniSections(benchmark::State& state) {
    std::string text;
    for (int64_t i = 0; i < state.range(0); ++i)
        text += "[Section" + std::to_string(i) + "]\nKey=Value\n";
    const IniDocument document = IniDocument::Parse(text);
    for (auto _ : state)
        benchmark::DoNotOptimize(document.Sections());
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_IniSections)->RangeMultiplier(4)->Range(1000, 64000)->Complexity(benchmark::oN);

} // namespace
} // namespace norvanta
