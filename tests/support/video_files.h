// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace norvanta::test {

// Tiny video files written byte by byte: just the container headers a reader looks at, with one
// video track of the given frame size and length, recorded at `utcSeconds` (Unix time, UTC).
// 2024-07-01 09:15:30 UTC.
inline constexpr int64_t k20240701091530 = 1719825330;

// Containers keep recording dates in UTC and the program shows them in local time: a fixed zone
// makes the conversion visible.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* tz);
    ~ScopedTimeZone();
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    std::optional<std::string> m_old;
};

struct VideoFacts {
    int64_t UtcSeconds = 0; // 0: the container records no date
    int Width = 0;
    int Height = 0;
    int64_t DurationMs = 0;
};

// An ISO media file with the major brand given ("isom" MP4, "qt  " MOV, "M4V " M4V); with
// `withVideo` false the one track is sound, as in an M4A. `mediaBytes` of media data follow the
// index, or come before it with `indexLast`, as phones write them.
std::string Mp4File(const VideoFacts& facts, const std::string& brand, bool withVideo = true,
                    size_t mediaBytes = 4, bool indexLast = false);
// Writes at `path` an MP4 whose index follows `mediaBytes` of media data, the media left as a
// hole so the file takes no room; returns the path.
std::string WriteSparseMp4IndexLast(const std::string& path, const VideoFacts& facts, size_t mediaBytes);
// Matroska or, with DocType "webm", WebM.
std::string MatroskaFile(const VideoFacts& facts, const std::string& docType);
// AVI, its recording date as the "IDIT" chunk of cameras in local time ("Mon Jul 01 09:15:30 2024").
std::string AviFile(const VideoFacts& facts, const std::string& idit);

} // namespace norvanta::test
