// SPDX-License-Identifier: GPL-3.0-or-later
#include "rules/replace_meta.h"

#include "rules/metadata_tags.h"
#include "rules/new_name.h"
#include "rules/regex.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace norvanta {

namespace {

// No file name can hold more than 255 characters, so a wider counter could only exhaust memory.
constexpr int64_t kMaxCounterWidth = 255;

// The search resumes after the inserted value, so a value that contains the tag itself, such as a
// folder named "<dir>", is not expanded again and the loop ends. The tag must not be empty, and
// value must not point into text, which changes with each replacement.
void ReplaceAllOf(std::string& text, std::string_view tag, std::string_view value) {
    size_t pos = 0;
    while ((pos = text.find(tag, pos)) != std::string::npos) {
        text.replace(pos, tag.size(), value);
        pos += value.size();
    }
}

// Empty digits give 0, because std::from_chars leaves value untouched when it fails.
// GetSerialNumberByIndex takes that 0 as "not given".
int64_t ReadNumber(std::string_view digits) {
    int64_t value = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return value;
}

// The name of the folder that holds the last path component: "/photos/2024/a.jpg" gives "2024",
// and the folder row "/photos/2024/" gives "photos".
std::string ParentFolderName(const std::string& path) {
    size_t end = path.size();
    while (end > 1 && path[end - 1] == '/')
        --end; // a folder row may end in a slash
    const size_t nameSlash = path.rfind('/', end - 1);
    // With no slash, or only the leading one as in "/a.jpg", there is no folder to name. Leaving
    // here also keeps nameSlash - 1 below from wrapping around.
    if (nameSlash == std::string::npos || nameSlash == 0) return {};
    const size_t parentSlash = path.rfind('/', nameSlash - 1);
    // A relative path such as "2024/a.jpg" has no second slash, so the folder name starts at 0.
    const size_t begin = parentSlash == std::string::npos ? 0 : parentSlash + 1;
    return path.substr(begin, nameSlash - begin);
}

// Ignores case, and only ".jpg" counts: ".jpeg" is not accepted. The lambda takes unsigned char
// because std::tolower is undefined for negative values, which bytes above 127 may be as plain
// char.
bool HasJpgExtension(const std::string& path) {
    std::string ext(SplitFileName(path).Ext);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".jpg";
}

constexpr std::string_view kPictureTags[] = {"<pdate>", "<ptime>", "<w>", "<h>"};

} // namespace

// Zero for width, step or start means "take it from the options". With index 2, width 3, step 2
// and start 10 the value is 10 + 2 * 2 = 14, given as "014". A number longer than the width is not
// cut.
std::string GetSerialNumberByIndex(const RenameOptions& options, int64_t index, int64_t width, int64_t step,
                                   int64_t start) {
    if (width == 0) width = options.SerialWidth;
    if (step == 0) step = options.SerialStep;
    if (start == 0) start = options.SerialStart;
    // A start of -1 stands for a real zero. This must follow the line above, which would otherwise
    // replace that zero by SerialStart.
    if (start == -1) start = 0;
    width = std::clamp<int64_t>(width, 0, kMaxCounterWidth);
    const int64_t value = start + step * index;
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(value));
    std::string digits = buffer;
    // "%.*d" pads the digits, not the sign.
    const bool negative = value < 0;
    // The sign is left out of the count and the zeros go in after it: -5 at width 3 becomes
    // "-005".
    const size_t digitCount = digits.size() - (negative ? 1 : 0);
    if (static_cast<int64_t>(digitCount) < width)
        digits.insert(negative ? 1 : 0, static_cast<size_t>(width) - digitCount, '0');
    return digits;
}

// Expands tags in stages: random name, counters, folder, clock, file times, picture data, then the
// remaining metadata. Each stage works on the text the previous ones left, so their order affects
// the result. Costly sources are asked only after a test that a tag needs them.
std::string ReplaceMeta(const RenameOptions& options, const std::string& input, const std::string& path,
                        int64_t index, const NameContext& context, std::string_view slot) {
    if (input.find('<') == std::string::npos) return input;
    std::string text = input;

    // The test comes first because RandomNameFor would otherwise run for texts without the tag.
    // One call serves all "<r>" in the text, so they share one value.
    if (text.find("<r>") != std::string::npos) ReplaceAllOf(text, "<r>", RandomNameFor(context, path, slot));

    // Each pattern's matches hold these bytes, and most texts have none.
    if (const pcre2_code* fixed =
            text.find("##") != std::string::npos ? CompiledRegex("<(#{2,})>", 0) : nullptr) {
        // Each round replaces one tag by a number, which can't match again, so the loop ends. The
        // width is the count of # signs: "<###>" with start 1 gives "001" at index 0. A single
        // "<#>" is left to the next pattern.
        while (auto m = RegexFirstMatch(fixed, text)) {
            const auto [begin, end] = m->Groups[0];
            const int64_t width = static_cast<int64_t>(m->Groups[1].second - m->Groups[1].first);
            text.replace(begin, end - begin, GetSerialNumberByIndex(options, index, width, 0, 0));
        }
    }

    // Width, start and step are all optional. "<n3s10i2#>" gives 010, 012, 014 for indexes 0, 1
    // and 2, while "<#>" takes all three from the options. Nine digits at most per group keep
    // ReadNumber within range.
    if (const pcre2_code* counter =
            text.find("#>") != std::string::npos
                ? CompiledRegex(R"(<n?(\d{0,9})s?(\d{0,9})I?(\d{0,9})#>)", kRegexCaseless)
                : nullptr) {
        while (auto m = RegexFirstMatch(counter, text)) {
            // The groups are offsets into text, so all three are copied out before text is
            // changed.
            const std::string widthText = m->Group(text, 1);
            const std::string startText = m->Group(text, 2);
            const std::string stepText = m->Group(text, 3);
            // An explicit "s0" is passed on as -1, since GetSerialNumberByIndex reads 0 as "no
            // start given".
            const int64_t start = startText == "0" ? -1 : startText.empty() ? 0 : ReadNumber(startText);
            const auto [begin, end] = m->Groups[0];
            text.replace(
                begin, end - begin,
                GetSerialNumberByIndex(options, index, ReadNumber(widthText), ReadNumber(stepText), start));
        }
    }

    if (text.find('<') == std::string::npos) return text;
    if (text.find("<dir>") != std::string::npos) ReplaceAllOf(text, "<dir>", ParentFolderName(path));
    static constexpr std::pair<std::string_view, std::string_view> kClockTags[] = {
        {"<now>", "YYYYMMDDHHnnss"},
        {"<date>", "YYYY-MM-DD"},
        {"<time>", "HHnnss"},
        {"<Y>", "YYYY"},
        {"<M>", "MM"},
        {"<D>", "DD"},
        {"<y>", "yy"},
        {"<m>", "m"},
        {"<d>", "d"},
    };
    // Matching is case-sensitive: "<M>" is the two-digit month and "<m>" the unpadded one. The
    // closing bracket is part of the tag, so "<date:%Y>" does not match "<date>" and stays for a
    // later stage.
    for (const auto& [tag, format] : kClockTags)
        if (text.find(tag) != std::string::npos)
            ReplaceAllOf(text, tag, FormatDateTime(std::string(format), context.Clock()));

    static constexpr std::string_view kFileTimeTags[] = {"<cdate>", "<ctime>", "<mdate>", "<mtime>"};
    if (std::any_of(std::begin(kFileTimeTags), std::end(kFileTimeTags),
                    [&](std::string_view tag) { return text.find(tag) != std::string::npos; })) {
        // A file whose times can't be read gives empty values rather than tags in the new name.
        const std::optional<FileTimes> times = context.ReadFileTimes(path);
        // The 0 passed in when times is empty is never formatted; MissingText is returned instead.
        const auto format = [&](DateTime value, const char* pattern) {
            return times ? FormatDateTime(pattern, value) : options.MissingText;
        };
        ReplaceAllOf(text, "<cdate>", format(times ? times->Created : 0, "YYYY-MM-DD"));
        ReplaceAllOf(text, "<ctime>", format(times ? times->Created : 0, "YYYY-MM-DD HHnnss"));
        ReplaceAllOf(text, "<mdate>", format(times ? times->Modified : 0, "YYYY-MM-DD"));
        ReplaceAllOf(text, "<mtime>", format(times ? times->Modified : 0, "YYYY-MM-DD HHnnss"));
    }

    const bool hasPictureTag =
        std::any_of(std::begin(kPictureTags), std::end(kPictureTags),
                    [&](std::string_view tag) { return text.find(tag) != std::string::npos; });
    // Every picture is read in-process; the picture tool, where present, is asked only about a
    // .jpg that reader does not know.
    const TagSettings settings = TagSettingsOf(options);
    // The short circuit matters: the metadata reader runs only if a picture tag is there, and only
    // its false result leads on to the tool or to MissingText.
    if (hasPictureTag && !ExpandPictureTagsFromMetadata(text, path, context, settings)) {
        if (HasJpgExtension(path) && context.PictureToolPresent()) {
            // A tool that tells nothing leaves its tags as they are.
            if (const std::optional<PictureInfo> info = context.ReadPictureInfo(path)) {
                std::string day = info->DayTaken;
                std::string time = info->TimeTaken;
                // The tool tells no offset from UTC: only the clock's shift applies.
                if (const std::optional<CivilDateTime> taken =
                        CorrectedClock(info->Taken, std::nullopt, settings);
                    taken != info->Taken) {
                    // The day is rebuilt along with the time because a shift can cross midnight:
                    // "+1:00" on 2024-07-14 23:30:00 gives 2024-07-15 and "2024-07-15 00-30-00".
                    // Without a change, the tool's own texts are used.
                    day = FormatCivil("%Y-%m-%d", *taken);
                    time = FormatCivil("%Y-%m-%d %H-%M-%S", *taken);
                }
                ReplaceAllOf(text, "<ptime>", time);
                ReplaceAllOf(text, "<pdate>", day);
                ReplaceAllOf(text, "<w>", info->Width);
                ReplaceAllOf(text, "<h>", info->Height);
            }
        } else {
            // No data for them: nothing, or the text for missing data.
            for (const std::string_view tag : kPictureTags)
                ReplaceAllOf(text, tag, options.MissingText);
        }
    }
    // Runs for any text still holding "<" after the counters, with or without picture tags, and
    // with the same settings as the picture stage.
    ExpandMetadataTags(text, path, context, settings);
    return text;
}

} // namespace norvanta
