// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Picture and audio tags read in-process (Exiv2, TagLib) and cached by file; used by rules/ for
// the template tags and by filelist/ for columns and sorts.

#include "base/result.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace norvanta {

// A date and time as a file states it: local wall-clock fields, no time zone.
struct CivilDateTime {
    int Year = 0;
    int Month = 0;
    int Day = 0;
    int Hour = 0;
    int Minute = 0;
    int Second = 0;

    bool operator==(const CivilDateTime&) const = default;
};

enum class MediaKind { Other, Picture, Audio, Video };

// What a picture's Exif/XMP, an audio file's tags or a video's container tell. A value the file does not give
// is empty (texts), 0 (numbers) or nothing (dates); texts are as the file holds them, not yet made fit for a
// file name.
struct MediaMetadata {
    MediaKind Kind = MediaKind::Other;

    // Pictures; the width and height also of a video's frames
    std::optional<CivilDateTime> Taken;
    // The date the picture tool reads: Exif only, the original date, else the main one (IFD0),
    // else the digitized one. What <pdate> and <ptime> of a .jpg name have always given.
    std::optional<CivilDateTime> ExifDate;
    // The camera's offset from UTC when it took the picture (Exif OffsetTimeOriginal), minutes.
    std::optional<int> TakenOffsetMinutes;
    int64_t Width = 0;
    int64_t Height = 0;
    std::string Camera; // make and model, the make left out when the model repeats it
    std::string Lens;
    std::string Iso;         // "200"
    std::string Exposure;    // "1-250" below a second, else seconds: "2", "2.5"
    std::string FNumber;     // "2.8"
    std::string Focal;       // millimetres: "50", "4.2"
    std::string Orientation; // the Exif value 1 to 8
    std::string Gps;         // "48.8584,2.2945": latitude and longitude in signed degrees

    // Audio; Artist also holds a picture's Exif or XMP artist
    std::string Artist;
    std::string Album;
    std::string Title;
    std::string Genre;
    int Track = 0;
    int Disc = 0;
    int Year = 0;
    int64_t DurationSeconds = -1; // -1 unknown; also a video's length

    // Video: the date the container records the film was made, in local time, and that local
    // time's offset from UTC when the container gave the date in UTC (minutes east)
    std::optional<CivilDateTime> Recorded;
    std::optional<int> RecordedOffsetMinutes;

    // Why a media file gave no data (over the budget, a damaged tag block: the texts below);
    // "" otherwise.
    std::string Unread;

    bool operator==(const MediaMetadata&) const = default;
};

// The values the list can show and sort by, as column texts: "2024-07-01 09:15:30", the camera,
// artist and album, the track number, "3:07", a video's date like the date taken and its frame
// size "1920x1080". Empty where the file has no value.
// The text fields of a file's data by the name the tags and scripts use ("camera", "artist"...);
// null for any other name.
std::string MediaMetadata::*MediaTextField(std::string_view name);

enum class MetadataField { DateTaken, Camera, Artist, Album, Track, Duration, VideoDate, Resolution };
std::string MetadataFieldText(MetadataField field, const MediaMetadata& data);

// The reasons in MediaMetadata::Unread.
inline constexpr std::string_view kUnreadTooSlow = "the metadata takes too long to read";
inline constexpr std::string_view kUnreadTagTooLarge = "the tag block is larger than the file";

// What one read of a file's metadata may take: beyond it the file gives no data, with a reason.
inline constexpr std::chrono::milliseconds kMetadataTimeBudget{400};
inline constexpr uint64_t kMetadataByteBudget = uint64_t{32} << 20;

// Reads a picture's metadata through Exiv2 (JPEG under any name, TIFF, PNG, WebP, HEIF/AVIF,
// the TIFF-based raw formats, CR3, RAF ...) or an audio file's tags through TagLib (MP3, FLAC,
// Ogg Vorbis and Opus, M4A) or a video's container through MediaInfo (MP4, MOV, M4V, MKV, WebM,
// AVI). The format is told from the content, not the name. Only regular
// files are opened: a folder, a FIFO or a device is an error, as is a file neither library
// reads. A read is bounded by the budgets above (pictures are read from their first 32 MiB);
// sparse files and FIFOs never block it. Never throws.
Result<MediaMetadata> ReadMediaMetadata(const std::string& path);

// The same, remembered per path, size and modification time, so a file is read once until it
// changes. Anything unreadable gives an empty record (Kind Other), with the reason in Unread when
// the file is one that was given up on. Safe from several threads.
std::shared_ptr<const MediaMetadata> CachedMediaMetadata(const std::string& path);
// What CachedMediaMetadata would give, if it needs no read of the file: the kept record, or the
// empty one of a file that is not a regular file. Null when the file has not been read as it is
// now. Never opens the file, so a window can paint from it while a worker reads.
std::shared_ptr<const MediaMetadata> KnownMediaMetadata(const std::string& path);
void ClearMediaMetadataCache();

} // namespace norvanta
