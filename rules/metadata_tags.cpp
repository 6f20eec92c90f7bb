// SPDX-License-Identifier: GPL-3.0-or-later
#include "rules/metadata_tags.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <memory>
#include <string_view>

namespace norvanta {

namespace {

// Turns metadata, digest and date tags in a name template into text. ExpandMetadataTags walks the
// template once and offers each bracketed piece to the simple fields, then the digests, then the
// date formats. In these helpers nullopt means "not my tag" and an empty string means "known tag,
// no value", which becomes the missing text. File data comes through the context's callbacks,
// fetched by a LazyFile that lives for one call. Camera dates pass through CorrectedClock before
// FormatCivil, while modification times skip it. ExpandPictureTagsFromMetadata fills its four
// fixed tags separately, by plain replacement.
std::string Padded(int value, int width) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%0*d", width, value);
    return buffer;
}

int DayOfYear(const CivilDateTime& value) {
    static constexpr int kDaysBefore[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    // The clamp keeps the table index valid for a month of 0 or above 12. For 1 March of a leap
    // year the sum below is 59 + 1 + 1 = 61.
    const int month = std::clamp(value.Month, 1, 12);
    const bool leap = (value.Year % 4 == 0 && value.Year % 100 != 0) || value.Year % 400 == 0;
    return kDaysBefore[month - 1] + value.Day + (leap && month > 2 ? 1 : 0);
}

// Metadata may hold line breaks or tabs, which have no place in a file name.
std::string Clean(std::string text) {
    // The cast matters where char is signed: bytes of UTF-8 sequences, 0x80 and up, would be
    // negative there and be blanked as control characters.
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    return text;
}

// Zero and negative numbers count as "not known", so they end up as the missing text and not as
// "0".
std::string NumberOrEmpty(int64_t value) {
    return value > 0 ? std::to_string(value) : std::string();
}

// Reads the file's data once per expansion, and only when a tag needs it.
class LazyFile {
public:
    // Only references are kept, so the path and the context must outlive this object.
    LazyFile(const std::string& path, const NameContext& context) : m_path(path), m_context(context) {}
    const MediaMetadata& Metadata() {
        if (!m_metadata) {
            // A missing reader or a null result is replaced by an empty MediaMetadata, so callers
            // can dereference without a check and a failed read is not tried again.
            m_metadata = m_context.ReadMetadata ? m_context.ReadMetadata(m_path) : nullptr;
            if (!m_metadata) m_metadata = std::make_shared<const MediaMetadata>();
        }
        return *m_metadata;
    }
    std::optional<CivilDateTime> Modified() {
        if (!m_timesRead) {
            // Set before the read, because an empty m_modified is also a valid outcome; without
            // the flag a file with no times would be asked for them at every tag.
            m_timesRead = true;
            if (m_context.ReadFileTimes)
                if (const std::optional<FileTimes> times = m_context.ReadFileTimes(m_path))
                    m_modified = CivilFromDateTime(times->Modified);
        }
        return m_modified;
    }

private:
    const std::string& m_path;
    const NameContext& m_context;
    std::shared_ptr<const MediaMetadata> m_metadata;
    bool m_timesRead = false;
    std::optional<CivilDateTime> m_modified;
};

std::optional<CivilDateTime> RecordedDate(const MediaMetadata& data, const TagSettings& settings) {
    return CorrectedClock(data.Recorded, data.RecordedOffsetMinutes, settings);
}

// A video's <vdate> like <pdate>, and its frame size; empty for any other file.
std::optional<std::string> VideoTagValue(std::string_view name, const MediaMetadata& data,
                                         const TagSettings& settings) {
    if (name == "vdate") {
        const std::optional<CivilDateTime> recorded = RecordedDate(data, settings);
        return recorded ? FormatCivil("%Y-%m-%d", *recorded) : std::string();
    }
    if (name == "resolution") return MetadataFieldText(MetadataField::Resolution, data);
    return std::nullopt;
}

std::optional<std::string> SimpleTagValue(std::string_view name, LazyFile& file,
                                          const TagSettings& settings) {
    // The field is a pointer to a text member of MediaMetadata. This text comes straight from the
    // file, hence the cleaning.
    if (const auto field = MediaTextField(name)) return Clean(file.Metadata().*field);
    if (name == "track") return TrackText(file.Metadata().Track);
    if (name == "disc") return NumberOrEmpty(file.Metadata().Disc);
    if (name == "year") return NumberOrEmpty(file.Metadata().Year);
    if (name == "duration") return DurationText(file.Metadata().DurationSeconds);
    // Only its own names read the file: a digest or an unknown tag needs no metadata.
    if (name == "vdate" || name == "resolution") return VideoTagValue(name, file.Metadata(), settings);
    return std::nullopt;
}

// <sha256> the whole digest, <sha256:8> its first 8 hex digits.
std::optional<std::string> HashValue(std::string_view inner, const std::string& path,
                                     const NameContext& context) {
    const size_t colon = inner.find(':');
    // Without a colon the position is npos, and substr then takes the whole of inner as the
    // digest's name.
    const std::optional<HashKind> kind = HashKindNamed(inner.substr(0, colon));
    if (!kind) return std::nullopt;
    size_t digits = std::string::npos;
    if (colon != std::string_view::npos) {
        const std::string_view count = inner.substr(colon + 1);
        size_t value = 0;
        const auto [end, error] = std::from_chars(count.data(), count.data() + count.size(), value);
        // The count must be a whole positive number: "sha256:", "sha256:8x" and "sha256:0" are no
        // tags and stay in the name as written.
        if (error != std::errc() || end != count.data() + count.size() || value == 0) return std::nullopt;
        digits = value;
    }
    std::optional<std::string> digest = context.ReadHash ? context.ReadHash(path, *kind) : std::nullopt;
    // From here on the tag is known, so an unavailable digest gives an empty value, not nullopt.
    if (!digest) return std::string();
    // A count beyond the digest's length, like the npos default, leaves the digest whole.
    if (digits < digest->size()) digest->resize(digits);
    return digest;
}

std::optional<std::string> FormattedDateValue(std::string_view inner, LazyFile& file, const std::string& path,
                                              const NameContext& context, const TagSettings& settings) {
    // The first colon splits the tag, so the format may hold more of them: "date:%H:%M" gives
    // "date" and "%H:%M".
    const size_t colon = inner.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    const std::string_view which = inner.substr(0, colon);
    const std::string_view format = inner.substr(colon + 1);
    std::optional<CivilDateTime> value;
    if (which == "date") {
        value = CivilFromDateTime(context.Clock ? context.Clock() : Now());
    } else if (which == "pdate") {
        // PictureDate falls back to the modification date; a video's recording date has no such
        // fallback.
        value =
            file.Metadata().Kind == MediaKind::Picture ? PictureDate(path, context, settings) : std::nullopt;
    } else if (which == "vdate") {
        value = RecordedDate(file.Metadata(), settings);
    } else if (which == "mdate") {
        value = file.Modified();
    } else {
        return std::nullopt;
    }
    return value ? FormatCivil(format, *value) : std::string();
}

// The names the picture tool used to read: ending in ".jpg", in any letter case.
bool NamedJpg(std::string_view path) {
    const size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    // At least one character must stand before the extension, so a file named just ".jpg" does not
    // match.
    if (name.size() <= 4 || name[name.size() - 4] != '.') return false;
    std::string ext(name.substr(name.size() - 3));
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == "jpg";
}

} // namespace

TagSettings TagSettingsOf(const RenameOptions& options) {
    TagSettings settings;
    // Missing is a view that owns nothing, so the text it points to must outlive the settings.
    settings.Missing = options.MissingText;
    settings.ShiftSeconds = ParseDateShift(options.DateShift).value_or(0);
    settings.Utc = options.DateInUtc;
    return settings;
}

// Reads up to four numbers separated by colons and places them by their count. "-0:05:10" gives
// the sign -1 and the fields 0, 5, 10, so -310 seconds; "2:03:00:00" gives 2 * 24 + 3 = 51 hours,
// so 183600.
std::optional<int64_t> ParseDateShift(std::string_view text) {
    if (text.empty()) return 0;
    int64_t sign = 1;
    if (text[0] == '+' || text[0] == '-') {
        sign = text[0] == '-' ? -1 : 1;
        text.remove_prefix(1);
    }
    int64_t fields[4] = {};
    size_t count = 0;
    while (true) {
        // Tested before the next number is stored, as the array has room for four.
        if (count == 4) return std::nullopt;
        int64_t value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        // Six digits at most keep the sum far from overflow: 999999 days are about 8.6e10 seconds.
        // A trailing colon, as in "1:", fails here too, since no digits follow it.
        if (error != std::errc() || end == text.data() || end - text.data() > 6 || value < 0)
            return std::nullopt;
        fields[count++] = value;
        text.remove_prefix(static_cast<size_t>(end - text.data()));
        if (text.empty()) break;
        if (text[0] != ':') return std::nullopt;
        text.remove_prefix(1);
    }
    // A lone number such as "90" is refused, as its unit would be unclear.
    if (count < 2) return std::nullopt;
    // Three fields are a time of day's H:M:S; a day count comes first of four.
    const int64_t days = count == 4 ? fields[0] : 0;
    const int64_t* time = count == 4 ? fields + 1 : fields;
    const int64_t hours = time[0], minutes = time[1], seconds = count >= 3 ? time[2] : 0;
    // Hours have no upper limit here, so "+49:00" is accepted and gives 176400.
    if (minutes > 59 || seconds > 59) return std::nullopt;
    return sign * (((days * 24 + hours) * 60 + minutes) * 60 + seconds);
}

// Converts the date to seconds since 1970, adds, and converts back, so that carries run through
// days, months and leap years: 2024-02-28 23:59:59 plus 1 is 2024-02-29 00:00:00.
CivilDateTime AddSeconds(const CivilDateTime& value, int64_t seconds) {
    // Days since 1970-01-01 of a proleptic Gregorian date, and back (H. Hinnant's algorithms).
    const auto daysFromCivil = [](int64_t y, int64_t m, int64_t d) {
        // Years are counted from March, which puts the leap day last: January and February belong
        // to the year before. 2024-02-29 becomes year 2023 with doy = (153 * 11 + 2) / 5 + 29 - 1
        // = 365.
        y -= m <= 2;
        const int64_t era = (y >= 0 ? y : y - 399) / 400;
        const int64_t yoe = y - era * 400;
        const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
        const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
        return era * 146097 + doe - 719468;
    };
    int64_t total = daysFromCivil(value.Year, value.Month, value.Day) * 86400 + value.Hour * 3600 +
                    value.Minute * 60 + value.Second + seconds;
    // Rounds down where plain division would round towards zero. A total of -1 gives day -1 and a
    // rest of 86399, which is 1969-12-31 23:59:59; the rest must not be negative.
    int64_t days = total >= 0 ? total / 86400 : (total - 86399) / 86400;
    const int64_t rest = total - days * 86400;
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t doe = days - era * 146097;
    // The corrections take out leap days before dividing by 365. For doe 1460, the leap day
    // closing the fourth year, (1460 - 1) / 365 is 3; uncorrected it would give 4.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months from March: 0 is March, 10 is January and 11 is February. The last two get their
    // calendar year back through the "month <= 2" below.
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t day = doy - (153 * mp + 2) / 5 + 1;
    const int64_t month = mp < 10 ? mp + 3 : mp - 9;
    const int64_t year = yoe + era * 400 + (month <= 2);
    return {static_cast<int>(year),        static_cast<int>(month),          static_cast<int>(day),
            static_cast<int>(rest / 3600), static_cast<int>(rest / 60 % 60), static_cast<int>(rest % 60)};
}

CivilDateTime CivilFromDateTime(DateTime value) {
    const DateTimeFields f = DecodeDateTime(value);
    return {f.Year, f.Month, f.Day, f.Hour, f.Minute, f.Second};
}

std::string FormatCivil(std::string_view format, const CivilDateTime& value) {
    std::string out;
    for (size_t i = 0; i < format.size(); ++i) {
        // A percent sign at the very end has no letter after it and is copied as it is.
        if (format[i] != '%' || i + 1 == format.size()) {
            out += format[i];
            continue;
        }
        const char c = format[++i];
        switch (c) {
        case 'Y':
            out += Padded(value.Year, 4);
            break;
        case 'y':
            out += Padded(value.Year % 100, 2);
            break;
        case 'm':
            out += Padded(value.Month, 2);
            break;
        case 'd':
            out += Padded(value.Day, 2);
            break;
        case 'e':
            out += std::to_string(value.Day);
            break;
        case 'H':
            out += Padded(value.Hour, 2);
            break;
        case 'M':
            out += Padded(value.Minute, 2);
            break;
        case 'S':
            out += Padded(value.Second, 2);
            break;
        case 'j':
            out += Padded(DayOfYear(value), 3);
            break;
        case 'F':
            // The recursion goes one level deep, as this fixed format holds neither %F nor %T.
            out += FormatCivil("%Y-%m-%d", value);
            break;
        case 'T':
            out += FormatCivil("%H:%M:%S", value);
            break;
        case '%':
            out += '%';
            break;
        default:
            // An unknown letter keeps its percent sign, so "%Q" comes out as "%Q".
            out += '%';
            out += c;
            break;
        }
    }
    return out;
}

std::string DurationText(int64_t seconds) {
    if (seconds < 0) return {};
    // Minutes are not carried into hours: 3725 seconds give "62-05".
    return std::to_string(seconds / 60) + "-" + Padded(static_cast<int>(seconds % 60), 2);
}

std::string TrackText(int track) {
    return track > 0 ? Padded(track, 2) : std::string();
}

std::optional<CivilDateTime> CorrectedClock(const std::optional<CivilDateTime>& value,
                                            std::optional<int> offsetMinutes, const TagSettings& settings) {
    if (!value) return std::nullopt;
    int64_t seconds = settings.ShiftSeconds;
    // The offset is minutes east of UTC, so it is subtracted: 14:00 at +120 becomes 12:00. Without
    // a recorded offset the local time stays, with only the shift applied.
    if (settings.Utc && offsetMinutes) seconds -= int64_t{*offsetMinutes} * 60;
    return seconds == 0 ? value : AddSeconds(*value, seconds);
}

std::optional<CivilDateTime> PictureDate(const std::string& path, const NameContext& context,
                                         const TagSettings& settings) {
    LazyFile file(path, context);
    // The kind is tested first, since a modification date exists for other files too and would
    // otherwise pass for the date taken.
    if (file.Metadata().Kind != MediaKind::Picture) return std::nullopt;
    if (file.Metadata().Taken)
        return CorrectedClock(file.Metadata().Taken, file.Metadata().TakenOffsetMinutes, settings);
    return file.Modified();
}

std::string DateTakenSortKey(const std::string& path, const NameContext& context) {
    // The date <pdate> gives: none for a file that is no picture, as that tag gives none.
    const std::optional<CivilDateTime> taken = PictureDate(path, context);
    // Largest unit first and padded with zeros, so comparing the strings orders four-digit years
    // by time.
    return taken ? FormatCivil("%Y-%m-%d %H:%M:%S", *taken) : std::string();
}

bool ExpandPictureTagsFromMetadata(std::string& text, const std::string& path, const NameContext& context,
                                   const TagSettings& settings) {
    LazyFile file(path, context);
    const MediaMetadata& data = file.Metadata();
    // Returns before the text is touched, so the caller still has every tag in place.
    if (data.Kind != MediaKind::Picture) return false;
    // A .jpg keeps the date the picture tool, its reader of old, gave it; where the Exif has
    // none, the date of the XMP, which the tool did not read, rather than the file's.
    const std::optional<CivilDateTime>& own = NamedJpg(path) && data.ExifDate ? data.ExifDate : data.Taken;
    const std::optional<CivilDateTime> taken =
        own ? CorrectedClock(own, data.TakenOffsetMinutes, settings) : file.Modified();
    const auto orMissing = [&settings](std::string value) {
        return value.empty() ? std::string(settings.Missing) : value;
    };
    // Without a date both strings stay empty, and orMissing below turns them into the missing
    // text.
    const std::string day = taken ? FormatCivil("%Y-%m-%d", *taken) : std::string();
    const std::string full = taken ? FormatCivil("%Y-%m-%d %H-%M-%S", *taken) : std::string();
    const std::pair<std::string_view, std::string> values[] = {
        {"<ptime>", orMissing(full)},
        {"<pdate>", orMissing(day)},
        {"<w>", orMissing(NumberOrEmpty(data.Width))},
        {"<h>", orMissing(NumberOrEmpty(data.Height))},
    };
    for (const auto& [tag, value] : values) {
        // Stepping past the inserted value makes the loop end even when the missing text itself
        // contains the tag being replaced.
        for (size_t pos = 0; (pos = text.find(tag, pos)) != std::string::npos; pos += value.size())
            text.replace(pos, tag.size(), value);
    }
    return true;
}

void ExpandMetadataTags(std::string& text, const std::string& path, const NameContext& context,
                        const TagSettings& settings) {
    if (text.find('<') == std::string::npos) return;
    // One object serves all tags of this text, so several of them share one reading of the
    // metadata.
    LazyFile file(path, context);
    std::string out;
    size_t pos = 0;
    bool changed = false;
    for (;;) {
        const size_t close = text.find('>', pos);
        if (close == std::string::npos) break;
        // The tag is what stands between the last "<" before the ">" and it.
        const size_t open = text.rfind('<', close);
        // This ">" has no "<" of its own: there is none before it, or the nearest lies in a part
        // already handled, as at the second ">" of "<year>>". The piece is copied unchanged.
        if (open == std::string::npos || open < pos) {
            out.append(text, pos, close + 1 - pos);
            pos = close + 1;
            continue;
        }
        const std::string_view inner(text.data() + open + 1, close - open - 1);
        std::optional<std::string> value = SimpleTagValue(inner, file, settings);
        if (!value) value = HashValue(inner, path, context);
        if (!value) value = FormattedDateValue(inner, file, path, context, settings);
        if (value) {
            // Copies what stands before the tag, stray "<" included: "a<b<year>" keeps "a<b" and
            // expands only the last part.
            out.append(text, pos, open - pos);
            out += value->empty() ? settings.Missing : std::string_view(*value);
            changed = true;
        } else {
            // A piece that no helper knows stays as written, brackets included.
            out.append(text, pos, close + 1 - pos);
        }
        pos = close + 1;
    }
    if (!changed) return;
    // The rest after the last ">" has to be taken from the old text, which pos indexes, before
    // that text is replaced.
    out.append(text, pos);
    text = std::move(out);
}

} // namespace norvanta
