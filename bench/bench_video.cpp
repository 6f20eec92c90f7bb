// SPDX-License-Identifier: GPL-3.0-or-later
#include "metadata/media_metadata.h"
#include "rules/metadata_tags.h"
#include "support/temp_dir.h"
#include "support/video_files.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace norvanta {
namespace {

constexpr size_t kClips = 100;

// Writes `content` with the bytes [holeStart, holeEnd) left as a hole, so that clips with
// many megabytes of media data take no room: the reader must not read them anyway.
void WriteSparse(const std::string& path, const std::string& content, size_t holeStart, size_t holeEnd) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return;
    (void)!pwrite(fd, content.data(), holeStart, 0);
    (void)!pwrite(fd, content.data() + holeEnd, content.size() - holeEnd, static_cast<off_t>(holeEnd));
    close(fd);
}

// <vdate> expanded for each clip, read anew each time (the metadata cache is left out); the page
// cache is warm after the first round. The time per clip is the figure.
void ExpandEach(benchmark::State& state, const std::vector<std::string>& paths) {
    NameContext context;
    context.ReadMetadata = [](const std::string& path) {
        Result<MediaMetadata> data = ReadMediaMetadata(path);
        return std::make_shared<const MediaMetadata>(data ? std::move(*data) : MediaMetadata());
    };
    for (auto _ : state) {
        for (const std::string& path : paths) {
            std::string text = "<vdate>";
            ExpandMetadataTags(text, path, context);
            if (text.size() != 10) state.SkipWithError(("no date in " + path).c_str());
            benchmark::DoNotOptimize(text);
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * paths.size()));
}

const test::VideoFacts kClip{test::k20240701091530, 1920, 1080, 187000};

// The index in front, as a streaming-ready MP4.
void BM_VideoDateMp4(benchmark::State& state) {
    test::TempDir dir;
    std::vector<std::string> paths;
    for (size_t i = 0; i < kClips; ++i)
        paths.push_back(dir.WriteFile(std::to_string(i) + ".mp4", test::Mp4File(kClip, "isom")));
    ExpandEach(state, paths);
}
BENCHMARK(BM_VideoDateMp4)->Unit(benchmark::kMicrosecond);

// The index behind 64 MiB of media data, as phones and cameras write a clip.
void BM_VideoDateMp4IndexLast(benchmark::State& state) {
    constexpr size_t kMedia = 64 << 20;
    const std::string content = test::Mp4File(kClip, "qt  ", true, kMedia, true);
    constexpr size_t mediaStart = 28; // behind the 20-byte "ftyp" box and the media box header
    test::TempDir dir;
    std::vector<std::string> paths;
    for (size_t i = 0; i < kClips; ++i) {
        paths.push_back(dir / (std::to_string(i) + ".mov"));
        WriteSparse(paths.back(), content, mediaStart, mediaStart + kMedia);
    }
    ExpandEach(state, paths);
}
BENCHMARK(BM_VideoDateMp4IndexLast)->Unit(benchmark::kMicrosecond);

void BM_VideoDateMatroska(benchmark::State& state) {
    test::TempDir dir;
    std::vector<std::string> paths;
    for (size_t i = 0; i < kClips; ++i)
        paths.push_back(dir.WriteFile(std::to_string(i) + ".mkv", test::MatroskaFile(kClip, "matroska")));
    ExpandEach(state, paths);
}
BENCHMARK(BM_VideoDateMatroska)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace norvanta
