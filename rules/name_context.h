#pragma once

#include "filetime/file_times.h"
#include "platform/program_location.h"
#include "rules/picture_tool.h"

#include <functional>
#include <optional>
#include <string>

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

    // Readers of further file data (such as the tags stored inside a file) belong here, each with
    // its real service as the default.
};

} // namespace norvanta
