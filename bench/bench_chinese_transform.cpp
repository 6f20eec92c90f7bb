// SPDX-License-Identifier: GPL-3.0-or-later
#include "rules/chinese_transform.h"

#include <benchmark/benchmark.h>
#include <functional>
#include <string>
#include <vector>

namespace norvanta {
namespace {

// File names of the kind the conversions see, each once per visible row on every redraw.
const std::vector<std::string>& Names() {
    // Static, so the strings are built on the first call and later passes only read them. "readme"
    // shows what a name with nothing to convert costs.
    static const std::vector<std::string> names = {
        "第十二集 简体中文字幕", "2024年3月 旅行照片 IMG_0042", "周杰伦 - 发如雪 (Live)", "readme",
        "会议记录 第一百零五次", "银行对账单 2023-12",
    };
    return names;
}

// Every conversion goes through the same std::function call, so that small cost is alike in all
// the figures and they can be compared.
void Run(benchmark::State& state, const std::function<std::string(const std::string&)>& convert) {
    for (auto _ : state) {
        for (const std::string& name : Names())
            benchmark::DoNotOptimize(convert(name));
    }
    // An item is one name, six to a pass, so the rate reads as names per second.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(Names().size()));
}

void BM_CHS2CHT(benchmark::State& state) {
    Run(state, CHS2CHT);
}
void BM_CHT2CHS(benchmark::State& state) {
    Run(state, CHT2CHS);
}
void BM_ChineseNumberToNumber(benchmark::State& state) {
    Run(state, ChineseNumberToNumber);
}
void BM_NumberToChineseNumber(benchmark::State& state) {
    Run(state, NumberToChineseNumber);
}
void BM_ChineseToPinyin(benchmark::State& state) {
    // The lambda fixes the extra arguments, since Run passes a conversion nothing but the name.
    Run(state, [](const std::string& text) { return ChineseToPinyin(text, true, ""); });
}
void BM_ChineseToPinyinFirst(benchmark::State& state) {
    Run(state, [](const std::string& text) { return ChineseToPinyinFirst(text, true, ""); });
}

// Each macro registers its function with the library before main runs.
BENCHMARK(BM_CHS2CHT);
BENCHMARK(BM_CHT2CHS);
BENCHMARK(BM_ChineseNumberToNumber);
BENCHMARK(BM_NumberToChineseNumber);
BENCHMARK(BM_ChineseToPinyin);
BENCHMARK(BM_ChineseToPinyinFirst);

} // namespace
} // namespace norvanta
