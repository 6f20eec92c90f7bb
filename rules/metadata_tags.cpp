#include "rules/metadata_tags.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>
#include <string_view>

namespace norvanta {

namespace {

std::string Padded(int value, int width) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%0*d", width, value);
    return buffer;
}

int DayOfYear(const CivilDateTime& value) {
    static constexpr int kDaysBefore[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    const int month = std::clamp(value.Month, 1, 12);
    const bool leap = (value.Year % 4 == 0 && value.Year % 100 != 0) || value.Year % 400 == 0;
    return kDaysBefore[month - 1] + value.Day + (leap && month > 2 ? 1 : 0);
}

// Metadata may hold line breaks or tabs, which have no place in a file name.
std::string Clean(std::string text) {
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    return text;
}

std::string NumberOrEmpty(int64_t value) {
    return value > 0 ? std::to_string(value) : std::string();
}

// Reads the file's data once per expansion, and only when a tag needs it.
class LazyFile {
public:
    LazyFile(const std::string& path, const NameContext& context) : m_path(path), m_context(context) {}
    const MediaMetadata& Metadata() {
        if (!m_metadata) {
            m_metadata = m_context.ReadMetadata ? m_context.ReadMetadata(m_path) : nullptr;
            if (!m_metadata) m_metadata = std::make_shared<const MediaMetadata>();
        }
        return *m_metadata;
    }
    std::optional<CivilDateTime> Modified() {
        if (!m_timesRead) {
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

// A video's <vdate> like <pdate>, and its frame size; empty for any other file.
std::optional<std::string> VideoTagValue(std::string_view name, const MediaMetadata& data) {
    if (name == "vdate") return data.Recorded ? FormatCivil("%Y-%m-%d", *data.Recorded) : std::string();
    if (name == "resolution") return MetadataFieldText(MetadataField::Resolution, data);
    return std::nullopt;
}

std::optional<std::string> SimpleTagValue(std::string_view name, LazyFile& file) {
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
    for (const auto& [tag, field] : kTexts)
        if (tag == name) return Clean(file.Metadata().*field);
    if (name == "track") return TrackText(file.Metadata().Track);
    if (name == "disc") return NumberOrEmpty(file.Metadata().Disc);
    if (name == "year") return NumberOrEmpty(file.Metadata().Year);
    if (name == "duration") return DurationText(file.Metadata().DurationSeconds);
    if (std::optional<std::string> video = VideoTagValue(name, file.Metadata())) return video;
    return std::nullopt;
}

std::optional<std::string> FormattedDateValue(std::string_view inner, LazyFile& file, const std::string& path,
                                              const NameContext& context) {
    const size_t colon = inner.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    const std::string_view which = inner.substr(0, colon);
    const std::string_view format = inner.substr(colon + 1);
    std::optional<CivilDateTime> value;
    if (which == "date") {
        value = CivilFromDateTime(context.Clock ? context.Clock() : Now());
    } else if (which == "pdate") {
        value = file.Metadata().Kind == MediaKind::Picture ? PictureDate(path, context) : std::nullopt;
    } else if (which == "vdate") {
        value = file.Metadata().Recorded;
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
    if (name.size() <= 4 || name[name.size() - 4] != '.') return false;
    std::string ext(name.substr(name.size() - 3));
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == "jpg";
}

} // namespace

CivilDateTime CivilFromDateTime(DateTime value) {
    const DateTimeFields f = DecodeDateTime(value);
    return {f.Year, f.Month, f.Day, f.Hour, f.Minute, f.Second};
}

std::string FormatCivil(std::string_view format, const CivilDateTime& value) {
    std::string out;
    for (size_t i = 0; i < format.size(); ++i) {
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
            out += FormatCivil("%Y-%m-%d", value);
            break;
        case 'T':
            out += FormatCivil("%H:%M:%S", value);
            break;
        case '%':
            out += '%';
            break;
        default:
            out += '%';
            out += c;
            break;
        }
    }
    return out;
}

std::string DurationText(int64_t seconds) {
    if (seconds < 0) return {};
    return std::to_string(seconds / 60) + "-" + Padded(static_cast<int>(seconds % 60), 2);
}

std::string TrackText(int track) {
    return track > 0 ? Padded(track, 2) : std::string();
}

std::optional<CivilDateTime> PictureDate(const std::string& path, const NameContext& context) {
    LazyFile file(path, context);
    if (file.Metadata().Kind != MediaKind::Picture) return std::nullopt;
    if (file.Metadata().Taken) return file.Metadata().Taken;
    return file.Modified();
}

std::string DateTakenSortKey(const std::string& path, const NameContext& context) {
    LazyFile file(path, context);
    const std::optional<CivilDateTime> taken =
        file.Metadata().Taken ? file.Metadata().Taken : file.Modified();
    return taken ? FormatCivil("%Y-%m-%d %H:%M:%S", *taken) : std::string();
}

bool ExpandPictureTagsFromMetadata(std::string& text, const std::string& path, const NameContext& context) {
    LazyFile file(path, context);
    const MediaMetadata& data = file.Metadata();
    if (data.Kind != MediaKind::Picture) return false;
    // A .jpg keeps the date the picture tool, its reader of old, gave it; where the Exif has
    // none, the date of the XMP, which the tool did not read, rather than the file's.
    const std::optional<CivilDateTime>& own = NamedJpg(path) && data.ExifDate ? data.ExifDate : data.Taken;
    const std::optional<CivilDateTime> taken = own ? own : file.Modified();
    const std::string day = taken ? FormatCivil("%Y-%m-%d", *taken) : std::string();
    const std::string full = taken ? FormatCivil("%Y-%m-%d %H-%M-%S", *taken) : std::string();
    const std::pair<std::string_view, std::string> values[] = {
        {"<ptime>", full},
        {"<pdate>", day},
        {"<w>", NumberOrEmpty(data.Width)},
        {"<h>", NumberOrEmpty(data.Height)},
    };
    for (const auto& [tag, value] : values) {
        for (size_t pos = 0; (pos = text.find(tag, pos)) != std::string::npos; pos += value.size())
            text.replace(pos, tag.size(), value);
    }
    return true;
}

void ExpandMetadataTags(std::string& text, const std::string& path, const NameContext& context) {
    if (text.find('<') == std::string::npos) return;
    LazyFile file(path, context);
    std::string out;
    size_t pos = 0;
    bool changed = false;
    for (;;) {
        const size_t close = text.find('>', pos);
        if (close == std::string::npos) break;
        // The tag is what stands between the last "<" before the ">" and it.
        const size_t open = text.rfind('<', close);
        if (open == std::string::npos || open < pos) {
            out.append(text, pos, close + 1 - pos);
            pos = close + 1;
            continue;
        }
        const std::string_view inner(text.data() + open + 1, close - open - 1);
        std::optional<std::string> value = SimpleTagValue(inner, file);
        if (!value) value = FormattedDateValue(inner, file, path, context);
        if (value) {
            out.append(text, pos, open - pos);
            out += *value;
            changed = true;
        } else {
            out.append(text, pos, close + 1 - pos);
        }
        pos = close + 1;
    }
    if (!changed) return;
    out.append(text, pos);
    text = std::move(out);
}

} // namespace norvanta
