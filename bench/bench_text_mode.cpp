/*
 * Times the text page's editor over a list of made-up picture paths: filling the page, applying an
 * edited text and replacing in the lines. Each benchmark fills a model, hands it to an editor with
 * a function that returns the rename rules, and enters the page before it edits or replaces.
 */
#include "filelist/file_list.h"
#include "textmode/text_mode.h"

#include <benchmark/benchmark.h>
#include <string>

namespace norvanta {
namespace {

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

void SetItems(benchmark::State& state, size_t rows) {
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * rows));
    // The rate is rows per second and the inversion makes it seconds per row: 10,000 rows in 2 ms
    // give 5,000,000 per second, so 200 ns each.
    state.counters["ns_per_row"] =
        benchmark::Counter(static_cast<double>(state.iterations() * rows),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Showing the text page: every row's name computed, the lines built and written back as custom
// names. Two sizes show that the time grows linearly with the rows.
void BM_TextModeRefill(benchmark::State& state) {
    const size_t rows = static_cast<size_t>(state.range(0));
    FileListModel model;
    FillModel(model, rows);
    const RenameOptions options = TypicalRules();
    // The lambda refers to the local options, so they are declared before the editor and outlive
    // it.
    TextModeEditor editor(model, [&options] { return options; });
    for (auto _ : state) {
        // Names and lines left by the previous iteration are dropped off the clock, so each timed
        // entry starts from an empty page.
        state.PauseTiming();
        model.ClearCustomNames();
        editor.ClearLines();
        state.ResumeTiming();
        editor.EnterTextPage();
        benchmark::DoNotOptimize(editor.Lines().data());
    }
    SetItems(state, rows);
}
BENCHMARK(BM_TextModeRefill)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// One keystroke in the memo: the whole text split into lines and every line written back.
void BM_TextModeChange(benchmark::State& state) {
    const size_t rows = static_cast<size_t>(state.range(0));
    FileListModel model;
    FillModel(model, rows);
    const RenameOptions options = TypicalRules();
    TextModeEditor editor(model, [&options] { return options; });
    editor.EnterTextPage();
    const std::string shown = editor.MemoText();
    std::string text;
    text.reserve(shown.size() + 1);
    // The keystroke lands in the middle of the text: 9 bytes split into 4 before the x and 5 after
    // it. The text is built once, so the loop times only its application.
    text.append(shown, 0, shown.size() / 2);
    text += 'x';
    text.append(shown, shown.size() / 2);
    for (auto _ : state) {
        editor.ApplyNameEdits(text);
        benchmark::DoNotOptimize(model.CustomNameCount());
    }
    SetItems(state, rows);
}
BENCHMARK(BM_TextModeChange)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// A case-less literal replace and a regular-expression replace over every line.
void BM_TextModeReplace(benchmark::State& state) {
    const size_t rows = 100000;
    FileListModel model;
    FillModel(model, rows);
    const RenameOptions options = TypicalRules();
    TextModeEditor editor(model, [&options] { return options; });
    editor.EnterTextPage();
    // The argument picks the mode, 0 for literal and 1 for regular expression, while the row count
    // stays fixed.
    const bool regex = state.range(0) != 0;
    editor.SetTextRegexOn(regex);
    // The literal pair turns IMG_5 into Photo_5; the pattern pair swaps the numbers, so 12_img_345
    // becomes 345-12.
    editor.SetSearchText(regex ? R"((\d+)_img_(\d+))" : "img");
    editor.SetReplaceText(regex ? "$2-$1" : "Photo");
    for (auto _ : state) {
        editor.ReplaceInLines();
        state.PauseTiming();
        // Without the undo, later iterations would search lines already replaced. Both texts are
        // set again so that every pass starts with the same pair.
        editor.UndoReplace();
        editor.SetSearchText(regex ? R"((\d+)_img_(\d+))" : "img");
        editor.SetReplaceText(regex ? "$2-$1" : "Photo");
        state.ResumeTiming();
    }
    SetItems(state, rows);
}
BENCHMARK(BM_TextModeReplace)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace norvanta
