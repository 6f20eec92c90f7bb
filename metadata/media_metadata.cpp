// SPDX-License-Identifier: GPL-3.0-or-later
#include "metadata/media_metadata.h"

#include "base/file_stamp_cache.h"

#include "metadata/library_readers.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <utility>

namespace norvanta {

namespace {

// ---- The cache -------------------------------------------------------------------------------------

// Enough for the rows a sort reads.
FileStampCache<std::shared_ptr<const MediaMetadata>> g_cache(250000);

// One shared record stands for every file without data, so callers get a non-null pointer and no
// allocation is made per miss. The function-local static is built once, even when several threads
// arrive together.
const std::shared_ptr<const MediaMetadata>& EmptyMetadata() {
    static const auto empty = std::make_shared<const MediaMetadata>();
    return empty;
}

} // namespace

// Gives a pointer to member, to be applied to a record as data.*field. Test it for null first,
// since an unknown name has no field to point at.
std::string MediaMetadata::*MediaTextField(std::string_view name) {
    using Field = std::string MediaMetadata::*;
    static constexpr std::pair<std::string_view, Field> kTexts[] = {
        {"camera", &MediaMetadata::Camera},
        {"lens", &MediaMetadata::Lens},
        {"iso", &MediaMetadata::Iso},
        {"exposure", &MediaMetadata::Exposure},
        {"fnumber", &MediaMetadata::FNumber},
        {"focal", &MediaMetadata::Focal},
        {"orientation", &MediaMetadata::Orientation},
        {"gps", &MediaMetadata::Gps},
        {"artist", &MediaMetadata::Artist},
        {"album", &MediaMetadata::Album},
        {"title", &MediaMetadata::Title},
        {"genre", &MediaMetadata::Genre},
    };
    // The match is exact and case-sensitive: "iso" is found, "ISO" is not.
    for (const auto& [key, field] : kTexts)
        if (key == name) return field;
    return nullptr;
}

std::string MetadataFieldText(MetadataField field, const MediaMetadata& data) {
    char buffer[64];
    switch (field) {
    case MetadataField::DateTaken:
        if (!data.Taken) return {};
        // Zero padding gives each part a fixed width, so for four-digit years the texts order by
        // time when compared as strings. Such a text takes 19 characters plus the terminator, well
        // within the buffer.
        std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", data.Taken->Year,
                      data.Taken->Month, data.Taken->Day, data.Taken->Hour, data.Taken->Minute,
                      data.Taken->Second);
        return buffer;
    case MetadataField::Camera:
        return data.Camera;
    case MetadataField::Artist:
        return data.Artist;
    case MetadataField::Album:
        return data.Album;
    case MetadataField::Track:
        return data.Track > 0 ? std::to_string(data.Track) : std::string();
    case MetadataField::VideoDate:
        if (!data.Recorded) return {};
        std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", data.Recorded->Year,
                      data.Recorded->Month, data.Recorded->Day, data.Recorded->Hour, data.Recorded->Minute,
                      data.Recorded->Second);
        return buffer;
    case MetadataField::Resolution:
        // Pictures fill Width and Height too, so without the test of Kind they would show a size
        // in this column.
        if (data.Kind != MediaKind::Video || data.Width <= 0 || data.Height <= 0) return {};
        return std::to_string(data.Width) + "x" + std::to_string(data.Height);
    case MetadataField::Duration:
        // Only the negative "unknown" is left blank; a length of 0 gives "0:00".
        if (data.DurationSeconds < 0) return {};
        // Minutes are not carried into hours: 187 seconds give "3:07" and 3725 give "62:05".
        std::snprintf(buffer, sizeof buffer, "%lld:%02lld", static_cast<long long>(data.DurationSeconds / 60),
                      static_cast<long long>(data.DurationSeconds % 60));
        return buffer;
    }
    return {};
}

Result<MediaMetadata> ReadMediaMetadata(const std::string& path) {
    const LibraryReaders* readers = LoadLibraryReaders();
    // Code 0 matches neither errno value tested in CachedMediaMetadata, so there this failure
    // becomes a plain empty record without a reason in Unread.
    if (readers == nullptr) return Fail(0, LibraryReadersError());
    return readers->ReadMedia(path);
}

std::shared_ptr<const MediaMetadata> CachedMediaMetadata(const std::string& path) {
    struct stat st {};
    // stat follows symbolic links, so a link to a regular file passes. Anything rejected here is
    // not put in the cache.
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return EmptyMetadata();
    if (auto kept = g_cache.Find(path, st)) return std::move(*kept);
    // The stamp in st is taken before the read. If the file changes meanwhile, the record is kept
    // under the old stamp and a later lookup reads again.
    Result<MediaMetadata> read = ReadMediaMetadata(path);
    std::shared_ptr<const MediaMetadata> data;
    if (read) {
        data = std::make_shared<const MediaMetadata>(std::move(*read));
    } else if (read.error().Code == ETIMEDOUT || read.error().Code == EINVAL) {
        // Given up on: the row can say why it has no values.
        auto unread = std::make_shared<MediaMetadata>();
        unread->Unread = read.error().Message;
        data = std::move(unread);
    } else {
        // This failure is kept as well, so an unreadable file is not opened again on each call.
        data = EmptyMetadata();
    }
    g_cache.Keep(path, st, data);
    return data;
}

std::shared_ptr<const MediaMetadata> KnownMediaMetadata(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return EmptyMetadata();
    if (auto kept = g_cache.Find(path, st)) return std::move(*kept);
    // Null means "not read yet", unlike the empty record, which is a final answer.
    return nullptr;
}

void ClearMediaMetadataCache() {
    // Records already handed out stay valid, as their holders share ownership.
    g_cache.Clear();
}

} // namespace norvanta
