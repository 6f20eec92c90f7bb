#pragma once

#include "metadata/media_metadata.h"
#include "rules/name_context.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace norvanta {

// Expands the tags that read a file's own data or format a date freely, every occurrence, in one
// pass (a value that looks like a tag is not expanded again): pictures <camera>, <lens>, <iso>,
// <exposure>, <fnumber>, <focal>, <orientation>, <gps>; audio <artist>, <album>, <title>,
// <track>, <disc>, <year>, <genre>, <duration> (also of a video); video <vdate> (recorded) and
// <resolution> ("1920x1080"); and <date:FORMAT> (now), <pdate:FORMAT> (taken), <vdate:FORMAT>
// (recorded), <mdate:FORMAT> (modified). A value the file does not have is the empty text.
void ExpandMetadataTags(std::string& text, const std::string& path, const NameContext& context);

// Fills <pdate>, <ptime>, <w> and <h> from the file's own metadata; false (text unchanged) when
// the file is no picture the metadata reader knows. As with the picture tool, a picture without
// a date taken gives its modification date.
bool ExpandPictureTagsFromMetadata(std::string& text, const std::string& path, const NameContext& context);

// The day a picture was taken, its modification date standing in; nothing for other files.
std::optional<CivilDateTime> PictureDate(const std::string& path, const NameContext& context);

// What rows sorted by date taken are ordered by: the date taken, else the file's modification
// time (the date <pdate> names such a file by), as "YYYY-MM-DD HH:MM:SS"; "" when neither is known.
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
