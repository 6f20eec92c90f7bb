// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The template tags that read a file's data (picture date and size, audio tags) and their
// formatting; used by the new-name pipeline.

#include "metadata/media_metadata.h"
#include "rules/name_context.h"
#include "rules/rename_options.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace norvanta {

// What the options say about tag values: the text for a value the file lacks, and the camera
// clock's correction.
struct TagSettings {
    std::string_view Missing;
    int64_t ShiftSeconds = 0; // added to a date taken, before it is formatted
    bool Utc = false;         // a date taken with a known offset from UTC is given in UTC
};
// Settings of the options; an invalid date shift counts as none (CheckRenameOptions reports it).
TagSettings TagSettingsOf(const RenameOptions& options);

// "+1:30", "-0:05:10", "2:03:00:00" (days first when there are four fields), "+49:00": seconds;
// ±HH:MM, ±HH:MM:SS or ±D:HH:MM:SS, the sign optional. The empty text is no shift (0); nothing
// for any other text.
std::optional<int64_t> ParseDateShift(std::string_view text);
CivilDateTime AddSeconds(const CivilDateTime& value, int64_t seconds);

// A date from a camera's clock (a picture's date taken, whoever read it, or a video's recording
// date) as the settings want it: the clock's shift added, then, in UTC when asked and the file
// recorded the local time's offset from UTC (minutes east).
std::optional<CivilDateTime> CorrectedClock(const std::optional<CivilDateTime>& value,
                                            std::optional<int> offsetMinutes, const TagSettings& settings);

// Expands the tags that read a file's own data or format a date freely, every occurrence, in one
// pass (a value that looks like a tag is not expanded again): pictures <camera>, <lens>, <iso>,
// <exposure>, <fnumber>, <focal>, <orientation>, <gps>; audio <artist>, <album>, <title>,
// <track>, <disc>, <year>, <genre>, <duration> (also of a video); video <vdate> (recorded) and
// <resolution> ("1920x1080"); the content's <md5>, <sha1>, <sha256>, <crc32>, <sha256:8> for the
// first 8 hex digits; and <date:FORMAT> (now), <pdate:FORMAT> (taken), <vdate:FORMAT> (recorded),
// <mdate:FORMAT> (modified). A value the file does not have is the settings' missing text.
void ExpandMetadataTags(std::string& text, const std::string& path, const NameContext& context,
                        const TagSettings& settings = {});

// Fills <pdate>, <ptime>, <w> and <h> from the file's own metadata, the missing text standing
// for a value the file does not have; false when the file is no picture the metadata reader
// knows (its tags are then all missing). As with the picture tool, a picture without a date
// taken gives its modification date (neither shifted nor turned to UTC: it is no camera clock).
bool ExpandPictureTagsFromMetadata(std::string& text, const std::string& path, const NameContext& context,
                                   const TagSettings& settings = {});

// The day a picture was taken, shifted as the settings say, its modification date standing in;
// nothing for other files.
std::optional<CivilDateTime> PictureDate(const std::string& path, const NameContext& context,
                                         const TagSettings& settings = {});

// What rows sorted by date taken are ordered by: the date taken, else a picture's modification
// time (the date <pdate> names such a file by), as "YYYY-MM-DD HH:MM:SS"; "" for a file that is
// no picture or when neither is known.
std::string DateTakenSortKey(const std::string& path, const NameContext& context);

// strftime-like: %Y year, %y two-digit year, %m month, %d day, %e day without zero, %H hour,
// %M minute, %S second, %j day of the year, %F as %Y-%m-%d, %T as %H:%M:%S (whose colons the
// name's character replacement turns into look-alikes), %% a percent sign; anything else is copied.
std::string FormatCivil(std::string_view format, const CivilDateTime& value);
CivilDateTime CivilFromDateTime(DateTime value);

// "3-07" for 187 seconds; "" when unknown.
std::string DurationText(int64_t seconds);
// Two digits at least: "03"; "" for none.
std::string TrackText(int track);

} // namespace norvanta
