// SPDX-License-Identifier: GPL-3.0-or-later
#include "metadata/video_metadata.h"

#include <MediaInfo/MediaInfo.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <mutex>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace norvanta {

namespace {

using MediaInfoLib::MediaInfo;

// MediaInfo's values here are digits, dates and ASCII names; anything wider is dropped.
std::string Narrow(const MediaInfoLib::String& text) {
    std::string out;
    out.reserve(text.size());
    for (const auto c : text)
        if (c > 0 && c < 0x80) out += static_cast<char>(c);
    return out;
}

std::string Value(MediaInfo& info, MediaInfoLib::stream_t kind, const wchar_t* parameter) {
    return Narrow(info.Get(kind, 0, parameter));
}

int64_t Number(const std::string& text) {
    int64_t value = 0;
    size_t pos = 0;
    for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && value < (int64_t{1} << 50); ++pos)
        value = value * 10 + (text[pos] - '0');
    return pos == 0 ? -1 : value;
}

struct VideoDate {
    CivilDateTime Local;
    std::optional<int> OffsetMinutes; // of the local time from UTC, when the container gave UTC
};

// "2024-07-01 09:15:30 UTC" (or "UTC 2024-07-01 09:15:30" from older MediaInfo); a date
// marked UTC is shown in local time, as every other date of the program. Containers that write
// no zone (AVI's recording date) are taken as local already.
std::optional<VideoDate> ParseVideoDate(std::string text) {
    bool utc = false;
    if (const size_t at = text.find("UTC"); at != std::string::npos) {
        utc = true;
        text.erase(at, 3);
    }
    int f[6] = {0, 0, 0, 0, 0, 0};
    int field = 0;
    size_t pos = text.find_first_of("0123456789");
    while (field < 6 && pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        int value = 0;
        for (int digits = 0; pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && digits < 4;
             ++digits)
            value = value * 10 + (text[pos++] - '0');
        f[field++] = value;
        if (pos < text.size() && std::strchr(":-T ", text[pos]) != nullptr) ++pos;
    }
    if (field < 3) return std::nullopt;
    // QuickTime counts from 1904 and MP4 writers that leave the time unset give that year.
    if (f[0] < 1970 || f[0] > 9999 || f[1] < 1 || f[1] > 12 || f[2] < 1 || f[2] > 31 || f[3] > 23 ||
        f[4] > 59 || f[5] > 60)
        return std::nullopt;
    if (!utc) return VideoDate{{f[0], f[1], f[2], f[3], f[4], f[5]}, std::nullopt};
    std::tm tm{};
    tm.tm_year = f[0] - 1900;
    tm.tm_mon = f[1] - 1;
    tm.tm_mday = f[2];
    tm.tm_hour = f[3];
    tm.tm_min = f[4];
    tm.tm_sec = f[5];
    const time_t seconds = timegm(&tm);
    std::tm local{};
    if (localtime_r(&seconds, &local) == nullptr) return std::nullopt;
    return VideoDate{
        {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec},
        static_cast<int>(local.tm_gmtoff / 60)};
}

void PrepareMediaInfo() {
    static std::once_flag once;
    // No network look-ups, and only the headers: the streams' contents are never needed.
    std::call_once(once, [] {
        MediaInfo::Option_Static(L"Internet", L"No");
        MediaInfo::Option_Static(L"ParseSpeed", L"0");
        // Only raw values are read: the texts for people would cost more than the parsing.
        MediaInfo::Option_Static(L"ReadByHuman", L"0");
        MediaInfo::Option_Static(L"Language", L"raw");
    });
}

} // namespace

bool IsIsoMediaHead(std::string_view head) {
    return head.size() >= 12 && head.substr(4, 4) == "ftyp";
}

bool LooksLikeVideo(std::string_view head) {
    if (head.size() < 12) return false;
    if (head.substr(0, 4) == "\x1A\x45\xDF\xA3") return true; // EBML: Matroska, WebM
    if (head.substr(0, 4) == "RIFF" && head.substr(8, 4) == "AVI ") return true;
    // Old QuickTime movies begin straight with their atoms.
    const std::string_view atom = head.substr(4, 4);
    return atom == "moov" || atom == "mdat" || atom == "wide";
}

Result<MediaMetadata> ReadVideo(int fd, int64_t size) {
    PrepareMediaInfo();
    MediaInfo info;
    info.Option(L"ParseSpeed", L"0");
    info.Open_Buffer_Init(static_cast<ZenLib::int64u>(size), 0);
    std::vector<unsigned char> buffer(16 * 1024);
    const auto deadline = std::chrono::steady_clock::now() + kMetadataTimeBudget;
    uint64_t bytesLeft = kMetadataByteBudget;
    int64_t offset = 0;
    while (offset < size) {
        if (bytesLeft < buffer.size() || std::chrono::steady_clock::now() > deadline)
            return Fail(ETIMEDOUT, "the metadata takes too long to read");
        const ssize_t got = pread(fd, buffer.data(), buffer.size(), offset);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        bytesLeft -= static_cast<uint64_t>(got);
        offset += got;
        const size_t status = info.Open_Buffer_Continue(buffer.data(), static_cast<size_t>(got));
        if (status & 0x08) break; // finished: everything wanted is known
        const ZenLib::int64u jump = info.Open_Buffer_Continue_GoTo_Get();
        if (jump != static_cast<ZenLib::int64u>(-1)) {
            // The index of an MP4 is often at the end, behind the media data.
            if (jump >= static_cast<ZenLib::int64u>(size)) break;
            offset = static_cast<int64_t>(jump);
            info.Open_Buffer_Init(static_cast<ZenLib::int64u>(size), jump);
        }
    }
    info.Open_Buffer_Finalize();

    if (info.Count_Get(MediaInfoLib::Stream_Video) == 0) return Fail(0, "no video track");
    MediaMetadata data;
    data.Kind = MediaKind::Video;
    for (const wchar_t* key : {L"Encoded_Date", L"Recorded_Date", L"Mastered_Date"}) {
        if (const std::optional<VideoDate> date =
                ParseVideoDate(Value(info, MediaInfoLib::Stream_General, key))) {
            data.Recorded = date->Local;
            data.RecordedOffsetMinutes = date->OffsetMinutes;
            break;
        }
    }
    const int64_t width = Number(Value(info, MediaInfoLib::Stream_Video, L"Width"));
    const int64_t height = Number(Value(info, MediaInfoLib::Stream_Video, L"Height"));
    if (width > 0 && height > 0) {
        data.Width = width;
        data.Height = height;
    }
    int64_t ms = Number(Value(info, MediaInfoLib::Stream_General, L"Duration"));
    if (ms < 0) ms = Number(Value(info, MediaInfoLib::Stream_Video, L"Duration"));
    if (ms >= 0) data.DurationSeconds = (ms + 500) / 1000;
    return data;
}

} // namespace norvanta
