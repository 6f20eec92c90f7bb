// SPDX-License-Identifier: GPL-3.0-or-later
#include "filelist/file_list.h"
#include "textmode/text_mode.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace norvanta {
namespace {

constexpr size_t kRows = 1000000;
// The lines a text page shows at once.
constexpr size_t kScreenLines = 50;

void FillModel(FileListModel& model, size_t rows) {
    for (size_t i = 0; i < rows; ++i)
        model.AddFileToList("/home/user/Pictures/Holiday " + std::to_string(i % 97) + "/IMG_" +
                            std::to_string(i) + ".JPG");
    model.UpdateCheckedStates(true);
}

RenameOptions TypicalRules() {
    RenameOptions options;
    options.Prefix = "<###>_";
    options.ExtCase = ExtCaseMode::Lowercase;
    return options;
}

double ResidentBytes() {
    long pages = 0;
    long resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(statm);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

// One model of a million rows for every benchmark here: filling it takes longer than they do.
FileListModel& MillionRows() {
    static FileListModel* model = [] {
        auto* made = new FileListModel;
        FillModel(*made, kRows);
        return made;
    }();
    return *model;
}

void DrawScreen(const TextModeEditor& editor, size_t first, size_t lines = kScreenLines) {
    for (size_t i = first; i < first + lines && i < editor.LineCount(); ++i)
        benchmark::DoNotOptimize(editor.Line(i));
}

// Entering the text page at a million rows: the lines are made ready and the first screen drawn.
// `bytes_per_row` is what the page holds beyond the list while it is shown.
void BM_TextModeEnter(benchmark::State& state) {
    FileListModel& model = MillionRows();
    const RenameOptions options = TypicalRules();
    TextModeEditor editor(model, [&options] { return options; });
    double grown = 0;
    for (auto _ : state) {
        const double before = ResidentBytes();
        editor.EnterTextPage();
        DrawScreen(editor, 0);
        grown = ResidentBytes() - before;
        state.PauseTiming();
        editor.SetTextPageActive(false);
        state.ResumeTiming();
    }
    state.counters["bytes_per_row"] = grown / static_cast<double>(kRows);
}
BENCHMARK(BM_TextModeEnter)->Unit(benchmark::kMillisecond);

// A key typed into a line: the line becomes the row's hand-given name (or stops being one), and
// the screen is drawn again.
void BM_TextModeKey(benchmark::State& state) {
    FileListModel& model = MillionRows();
    const RenameOptions options = TypicalRules();
    TextModeEditor editor(model, [&options] { return options; });
    editor.EnterTextPage();
    const size_t row = kRows / 2;
    const std::string line = editor.Line(row);
    bool typed = false;
    for (auto _ : state) {
        typed = !typed;
        editor.SetLine(row, typed ? line + "x" : line);
        DrawScreen(editor, row - kScreenLines / 2);
    }
    model.ClearCustomNames();
}
BENCHMARK(BM_TextModeKey)->Unit(benchmark::kMicrosecond);

// Replace over all million lines, literal and regular expression; every row gets a hand-given
// name, so `bytes_per_row` is the custom-name table's and the undo's room.
void BM_TextModeReplaceAll(benchmark::State& state) {
    FileListModel& model = MillionRows();
    const RenameOptions options = TypicalRules();
    TextModeEditor editor(model, [&options] { return options; });
    editor.EnterTextPage();
    const bool regex = state.range(0) != 0;
    editor.SetTextRegexOn(regex);
    double grown = 0;
    for (auto _ : state) {
        editor.SetSearchText(regex ? R"((\d+)_IMG_(\d+))" : "img");
        editor.SetReplaceText(regex ? "$2-$1" : "Photo");
        const double before = ResidentBytes();
        editor.Replace();
        grown = std::max(grown, ResidentBytes() - before);
        state.PauseTiming();
        editor.UndoReplace();
        model.ClearCustomNames();
        state.ResumeTiming();
    }
    state.counters["bytes_per_row"] = grown / static_cast<double>(kRows);
}
BENCHMARK(BM_TextModeReplaceAll)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
} // namespace norvanta
namespace norvanta {
namespace {
// Every line drawn once: the names computed for a million rows, which a replace over all lines
// needs before it replaces anything.
void BM_TextModeAllLines(benchmark::State& state) {
    FileListModel& model = MillionRows();
    const RenameOptions options = TypicalRules();
    TextModeEditor editor(model, [&options] { return options; });
    editor.EnterTextPage();
    for (auto _ : state)
        DrawScreen(editor, 0, kRows);
}
BENCHMARK(BM_TextModeAllLines)->Unit(benchmark::kMillisecond)->Iterations(2);
} // namespace
} // namespace norvanta
