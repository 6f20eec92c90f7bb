// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// NameContext: the services a new name may need (clock, file times, metadata, picture tool), passed
// in by the front ends and replaced by tests.

#include "filetime/file_times.h"
#include "metadata/file_hash.h"
#include "metadata/media_metadata.h"
#include "platform/folder_naming.h"
#include "platform/program_location.h"
#include "rules/picture_tool.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace norvanta {

// The services a new name may read besides the options and the row: passed to GetNewFileName
// and ReplaceMeta by whoever computes names, so a test gives its own clock or readers to one
// computation instead of changing them for the whole process. A default-made context uses the
// real ones.
struct NameContext {
    // The local time now, for <now>, <date>, <time>, <Y> ...
    std::function<DateTime()> Clock = norvanta::Now;
    // The file's times, for <cdate>, <ctime>, <mdate>, <mtime>; empty when they can't be read.
    std::function<std::optional<FileTimes>(const std::string& path)> ReadFileTimes = norvanta::ReadFileTimes;
    // The picture tool, for <pdate>, <ptime>, <w>, <h>: whether it is installed, and what it
    // tells about one picture (empty when it tells nothing).
    std::function<bool()> PictureToolPresent = norvanta::PictureToolPresent;
    std::function<std::optional<PictureInfo>(const std::string& path)> ReadPictureInfo =
        norvanta::ReadPictureInfo;

    // A picture's Exif or an audio file's tags, for <camera>, <artist> ... and for the picture
    // tags of pictures the tool does not read.
    std::function<std::shared_ptr<const MediaMetadata>(const std::string& path)> ReadMetadata =
        norvanta::CachedMediaMetadata;
    // The digest of a file's content, for <md5>, <sha1>, <sha256>, <crc32>; empty when the file
    // can't be read or the computation was cancelled.
    std::function<std::optional<std::string>(const std::string& path, HashKind kind)> ReadHash =
        [](const std::string& path, HashKind kind) { return CachedFileHash(path, kind); };
    // The counter index of a row when counters restart for each new name (its place among the
    // rows of the same name, see CounterGroups); empty: counters follow the row index.
    std::function<int64_t(int64_t row)> CounterIndex;
    // The number of rows in the list, for a script's row.count.
    int64_t RowCount = 0;
    // The random name of a row for one use of it (`slot`: "name", or the option whose <r> it is):
    // the same for the same row and slot, so that painting, the plan and the run agree. Empty: a
    // fresh value at every call.
    std::function<std::string(const std::string& path, std::string_view slot)> RandomText;

    // What the file system of a row's folder forbids in names: only those characters are mapped
    // to look-alikes. With WindowsSafeNames all nine are, wherever the file lives (for files
    // bound for Windows).
    std::function<FolderNaming(std::string_view folder)> NamingOf = norvanta::NamingOf;
    bool WindowsSafeNames = false;

    // Readers of further file data belong here, each with its real service as the default.
};

} // namespace norvanta
