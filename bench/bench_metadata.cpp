// SPDX-License-Identifier: GPL-3.0-or-later
#include "metadata/media_metadata.h"
#include "support/temp_dir.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace norvanta {
namespace {

// Copies of one fixture under many names, so each read opens a file of its own; the file system's
// cache is warm after the copy, and the metadata cache is not used.
std::vector<std::string> Copies(const test::TempDir& dir, const std::string& fixture, size_t count) {
    const std::string source = std::string(NORVANTA_TEST_DATA_DIR) + "/metadata/" + fixture;
    std::vector<std::string> paths;
    for (size_t i = 0; i < count; ++i) {
        paths.push_back(dir / (std::to_string(i) + "-" + fixture));
        std::filesystem::copy_file(source, paths.back());
    }
    return paths;
}

void ReadEach(benchmark::State& state, const std::string& fixture) {
    test::TempDir dir;
    const std::vector<std::string> paths = Copies(dir, fixture, 200);
    for (auto _ : state) {
        for (const std::string& path : paths) {
            Result<MediaMetadata> data = ReadMediaMetadata(path);
            if (!data) state.SkipWithError(data.error().Message.c_str());
            benchmark::DoNotOptimize(data);
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * paths.size()));
}

// One camera JPEG's Exif (date, camera, lens, exposure, GPS); the time per file is the figure.
void BM_ReadPictureMetadata(benchmark::State& state) {
    ReadEach(state, "camera.jpeg");
}
BENCHMARK(BM_ReadPictureMetadata)->Unit(benchmark::kMillisecond);

// One MP3's ID3v2 tags and duration.
void BM_ReadAudioTags(benchmark::State& state) {
    ReadEach(state, "tagged.mp3");
}
BENCHMARK(BM_ReadAudioTags)->Unit(benchmark::kMillisecond);

// The same from the metadata cache, as repaints read it: one stat per file.
void BM_CachedMetadata(benchmark::State& state) {
    test::TempDir dir;
    const std::vector<std::string> paths = Copies(dir, "camera.jpeg", 200);
    for (const std::string& path : paths)
        CachedMediaMetadata(path);
    for (auto _ : state)
        for (const std::string& path : paths)
            benchmark::DoNotOptimize(CachedMediaMetadata(path));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * paths.size()));
}
BENCHMARK(BM_CachedMetadata)->Unit(benchmark::kMillisecond);

// One read of a 2 GiB sparse file with a media head: how long the budget lets it take (it must
// stay well under a second, the window waits for no more).
void BM_SparseFile(benchmark::State& state, const std::string& name, const std::string& head) {
    test::TempDir dir;
    const std::string path = dir.WriteFile(name, head);
    if (truncate(path.c_str(), off_t{2} << 30) != 0) state.SkipWithError("cannot make the sparse file");
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadMediaMetadata(path));
}
BENCHMARK_CAPTURE(BM_SparseFile, Id3, "big.mp3",
                  std::string("ID3\x03\x00\x00\x00\x00\x00\x10", 10) + std::string(16, '\0'))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_SparseFile, Jpeg, "big.jpg", std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00", 11))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace
} // namespace norvanta
