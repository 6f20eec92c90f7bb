// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/large_table.h"
#include "filelist/file_list.h"
#include "filelist/folder_scan.h"
#include "filelist/list_text.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <random>
#include <string>
#include <vector>

namespace norvanta {
namespace {

namespace fs = std::filesystem;

// prefix, decimal number, suffix (built step by step: GCC 12 warns falsely on "text" + std::string).
std::string Numbered(std::string_view prefix, size_t number, std::string_view suffix) {
    std::string out(prefix);
    out += std::to_string(number);
    out += suffix;
    return out;
}

// Paths of the kind users drop: photo libraries, many folders, numbered names.
std::vector<std::string> MakePaths(size_t count, unsigned seed) {
    // With a fixed seed the generator gives the same numbers on every run, so timings of different
    // builds compare the same paths.
    std::mt19937 random(seed);
    std::vector<std::string> paths;
    paths.reserve(count);
    static const char* const kExts[] = {".jpg", ".JPG", ".png", ".heic", ".mp4", ".txt", ".raw", ".mov"};
    for (size_t i = 0; i < count; ++i) {
        // Row 1026 becomes /home/user/Pictures/2001/album-1/IMG_<random>_1026 plus an extension.
        // The row number at the end makes every path unique, and the year changes from one row to
        // the next, so neighbours lie in different folders.
        std::string path = Numbered("/home/user/Pictures/", 2000 + i % 25, "/");
        path += Numbered("album-", i / 1000, "/");
        path += Numbered("IMG_", random() % 100000000, "_");
        path += Numbered("", i, kExts[random() % 8]);
        paths.push_back(std::move(path));
    }
    return paths;
}

// A folder tree of 100,000 files under the temporary folder, made once per run and removed at exit.
// NORVANTA_BENCH_SCAN_DIR names an existing tree to use instead (bench/compare_scan.sh sets it).
class ScanTree {
public:
    // Made on the first call, so a run that needs no tree creates none; both the scan and the
    // import benchmarks share it.
    static ScanTree& Get() {
        static ScanTree tree;
        return tree;
    }
    const std::string& Root() const { return m_root; }
    // Every file of the tree, in scan order.
    const std::vector<std::string>& Files() {
        // Scanned on the first call only; later calls return the kept list.
        if (m_files.empty()) GetFileList(m_root, true, m_files);
        return m_files;
    }

private:
    ScanTree() {
        // m_owned stays false on this path, so the destructor leaves a given tree in place.
        if (const char* given = std::getenv("NORVANTA_BENCH_SCAN_DIR"); given && *given) {
            m_root = given;
            return;
        }
        std::string tmpl = (fs::temp_directory_path() / "norvanta-bench-XXXXXX").string();
        // mkdtemp writes the name it chose over the X's, so it needs the string's own writable
        // buffer.
        if (!mkdtemp(tmpl.data())) std::abort();
        m_root = tmpl;
        m_owned = true;
        // 10 top folders x 10 subfolders x 1000 files, unique file names.
        size_t n = 0;
        // `n` runs on across the folders, so d3/e4 holds IMG_34000.jpg to IMG_34999.jpg.
        for (int a = 0; a < 10; ++a) {
            for (int b = 0; b < 10; ++b) {
                fs::path folder = fs::path(m_root) / Numbered("d", a, "") / Numbered("e", b, "");
                fs::create_directories(folder);
                for (int c = 0; c < 1000; ++c, ++n) {
                    // The temporary stream creates an empty file and closes it at once; only names
                    // matter to the scan.
                    std::ofstream(folder / Numbered("IMG_", n, ".jpg"));
                }
            }
        }
    }
    ~ScanTree() {
        std::error_code error;
        // The form with an error code doesn't throw when a file can't be removed; an exception
        // leaving a destructor would end the program.
        if (m_owned) fs::remove_all(m_root, error);
    }
    std::string m_root;
    bool m_owned = false;
    std::vector<std::string> m_files;
};

// Bytes in use from malloc (small and mapped blocks) and from the list's own large blocks.
size_t HeapBytes() {
    struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd + LargeBytesInUse();
}

void BM_AddFileToList(benchmark::State& state) {
    const size_t count = static_cast<size_t>(state.range(0));
    // Static, because the library may call this function more than once and a million paths are
    // slow to build. An Arg above 1,000,000 would read past the end.
    static const std::vector<std::string> paths = MakePaths(1000000, 1);
    size_t textBytes = 0;
    for (size_t i = 0; i < count; ++i)
        textBytes += paths[i].size();
    double overheadPerRow = 0;
    for (auto _ : state) {
        // The paths are already in memory here, so they cancel out of the difference taken below.
        size_t before = HeapBytes();
        {
            FileListModel model;
            for (size_t i = 0; i < count; ++i)
                model.AddFileToList(paths[i]);
            // Every tenth path once more: the duplicate checks.
            for (size_t i = 0; i < count; i += 10)
                model.AddFileToList(paths[i]);
            // Belongs to the timed work, and comes before the memory is measured.
            model.FinishAdding();
            state.PauseTiming();
            // Heap growth less the text of the paths, per row: 150 MB of growth with 60 MB of text
            // over 1,000,000 rows gives 90 bytes. It is read while the model is still alive, and
            // the last pass's figure is the one reported.
            overheadPerRow = (static_cast<double>(HeapBytes() - before) - static_cast<double>(textBytes)) /
                             static_cast<double>(count);
            benchmark::DoNotOptimize(model.RowCount());
        }
        // The model was destroyed at the brace above with the clock stopped, so freeing it is not
        // timed.
        state.ResumeTiming();
    }
    state.counters["heap_bytes_per_row_beyond_text"] = overheadPerRow;
    // The repeated tenth is timed but not counted as items.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(count));
}
BENCHMARK(BM_AddFileToList)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ScanFolder(benchmark::State& state) {
    // Fetched before the loop, so making the tree is never timed.
    ScanTree& tree = ScanTree::Get();
    size_t rows = 0;
    for (auto _ : state) {
        // A fresh model for each pass, as a second scan into the same one would meet rows already
        // listed. Its destruction is timed here.
        FileListModel model;
        model.SetFolderScanOptions(ScanOptions(true, false));
        model.AddFile(tree.Root());
        rows = model.RowCount();
    }
    state.counters["rows"] = static_cast<double>(rows);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(rows));
}
BENCHMARK(BM_ScanFolder)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Line shapes: 0 a path, 1 a path TAB a new name, 2 a listed file name TAB a new name,
// 3 a new name alone (by line number). Read from a UTF-8 file with a mark, as the import command does.
void BM_ImportFileList(benchmark::State& state) {
    const int shape = static_cast<int>(state.range(0));
    ScanTree& tree = ScanTree::Get();
    const std::vector<std::string>& files = tree.Files();
    const size_t count = std::min<size_t>(files.size(), 100000);
    std::string text = "\xEF\xBB\xBF";
    for (size_t i = 0; i < count; ++i) {
        const std::string& path = files[i];
        std::string name = path.substr(path.rfind('/') + 1);
        switch (shape) {
        case 0:
            text += path;
            break;
        case 1:
            text += path;
            text += Numbered("\tD:\\new\\renamed_", i, ".jpg");
            break;
        case 2:
            text += name;
            text += Numbered("\trenamed_", i, ".jpg");
            break;
        default:
            text += Numbered("renamed_", i, ".jpg");
            break;
        }
        text += "\r\n";
    }
    std::string listFile =
        (fs::temp_directory_path() / Numbered("norvanta-bench-import-", shape, "")).string();
    // The stream closes at the end of this statement, so the whole list is written before the
    // first read.
    std::ofstream(listFile, std::ios::binary) << text;
    // Shapes 2 and 3 name rows by file name or by position, so those rows must be listed first;
    // shapes 0 and 1 bring their own paths.
    const bool preload = shape >= 2;
    for (auto _ : state) {
        // Filling the list and freeing the model stay off the clock; reading the file and
        // importing it are timed. Each pass has to end with the clock running again, since the
        // next one begins by pausing it.
        state.PauseTiming();
        {
            FileListModel model;
            if (preload) {
                for (size_t i = 0; i < count; ++i)
                    model.AddFileToList(files[i]);
            }
            state.ResumeTiming();
            std::optional<std::vector<std::string>> lines = ReadListFile(listFile);
            model.ImportFileList(*lines);
            benchmark::DoNotOptimize(model.CustomNameCount());
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    std::error_code error;
    fs::remove(listFile, error);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(count));
}
BENCHMARK(BM_ImportFileList)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_Filter(benchmark::State& state) {
    static const std::vector<std::string> paths = MakePaths(1000000, 2);
    FileListModel model;
    for (const std::string& path : paths)
        model.AddFileToList(path);
    model.FinishAdding();
    for (auto _ : state) {
        // Matches IMG_12345_7.jpg but not IMG_12340_7.jpg: the first number must end in 5 and have
        // at least two digits.
        model.ApplyFilter("^IMG_\\d+5_\\d+\\.(jpg|png)$", false);
        benchmark::DoNotOptimize(model.RowCount());
    }
    state.counters["rows_shown"] = static_cast<double>(model.RowCount());
    // Counts every row in the list, not just those that pass the filter.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(paths.size()));
}
BENCHMARK(BM_Filter)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_SortByName(benchmark::State& state) {
    // A copy of its own rather than a shared static one, because the loop shuffles it in place.
    std::vector<std::string> paths = MakePaths(100000, 3);
    std::mt19937 random(4);
    for (auto _ : state) {
        state.PauseTiming();
        {
            // Shuffled anew on each pass, so the sort doesn't get the same order twice; the fixed
            // seed repeats the same series of orders on the next run.
            std::shuffle(paths.begin(), paths.end(), random);
            FileListModel model;
            for (const std::string& path : paths)
                model.AddFileToList(path);
            // Only the sort is timed; adding the rows and freeing the model are left out.
            state.ResumeTiming();
            model.SortByColumn(kColumnFileName, ColumnKind::FileName);
            benchmark::DoNotOptimize(model.Path(0));
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(paths.size()));
}
BENCHMARK(BM_SortByName)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace
} // namespace norvanta
