#include "metadata/media_metadata.h"
#include "support/temp_dir.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <string>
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
void BM_ReadPictureMetadata(benchmark::State& state) { ReadEach(state, "camera.jpeg"); }
BENCHMARK(BM_ReadPictureMetadata)->Unit(benchmark::kMillisecond);

// One MP3's ID3v2 tags and duration.
void BM_ReadAudioTags(benchmark::State& state) { ReadEach(state, "tagged.mp3"); }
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

} // namespace
} // namespace norvanta
