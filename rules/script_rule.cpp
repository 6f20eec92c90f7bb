// SPDX-License-Identifier: GPL-3.0-or-later
#include "rules/script_rule.h"

#include "base/program_module.h"
#include "rules/new_name.h"
#include "rules/script_engine.h"

#include <sys/stat.h>

#include <ctime>
#include <exception>
#include <memory>

namespace norvanta {

namespace {

// Runs a Lua script for one row, or compiles it to find errors, through a function table taken
// from a module that is opened on first need. RunScript puts the row and its context into a
// RowData on its own stack and hands the engine that pointer together with kHost; HostField and
// HostDate get it back as `void* row` to answer the script's reads. RowData only borrows the row
// and context, and asks for metadata and file times at most once per row. A script of blanks and
// comments returns before the engine is opened.
struct RowData {
    const ScriptRow* Row = nullptr;
    const NameContext* Context = nullptr;
    bool MetadataRead = false;
    std::shared_ptr<const MediaMetadata> Metadata;
    bool TimesRead = false;
    std::optional<FileTimes> Times;

    const MediaMetadata* Media() {
        if (!MetadataRead) {
            // Set before the read, so a reader that throws or finds nothing is not asked again for
            // this row; later keys then get null at once.
            MetadataRead = true;
            if (Context->ReadMetadata) Metadata = Context->ReadMetadata(Row->Path);
        }
        // The pointer is owned by Metadata and is good only as long as this RowData.
        return Metadata.get();
    }
    const FileTimes* FileTimesOf() {
        if (!TimesRead) {
            TimesRead = true;
            if (Context->ReadFileTimes) Times = Context->ReadFileTimes(Row->Path);
        }
        return Times ? &*Times : nullptr;
    }
};

// Reads the civil time as local time. std::tm counts years from 1900 and months from 0, so January
// 2024 goes in as 124 and 0; tm_isdst = -1 leaves it to mktime to decide whether daylight saving
// applied on that day.
std::time_t SecondsOf(const CivilDateTime& value) {
    std::tm fields{};
    fields.tm_year = value.Year - 1900;
    fields.tm_mon = value.Month - 1;
    fields.tm_mday = value.Day;
    fields.tm_hour = value.Hour;
    fields.tm_min = value.Minute;
    fields.tm_sec = value.Second;
    fields.tm_isdst = -1;
    return std::mktime(&fields);
}

// Stores the value even when `has` is false; the returned kind alone tells whether it counts.
ScriptField Number(int64_t& number, int64_t value, bool has) {
    number = value;
    return has ? ScriptField::Integer : ScriptField::Nil;
}

ScriptField Text(std::string& text, std::string_view value) {
    text.assign(value);
    return ScriptField::Text;
}

// Empty texts and zero numbers are values the file does not have.
ScriptField TextOrNil(std::string& text, const std::string& value) {
    if (value.empty()) return ScriptField::Nil;
    return Text(text, value);
}

// row.KEY: computed when asked, so a script that never reads a tag never opens the file.
ScriptField RowField(RowData& data, std::string_view key, int64_t& number, std::string& text) {
    const ScriptRow& row = *data.Row;
    if (key == "name") return Text(text, row.Name);
    if (key == "base") return Text(text, SplitFileName(row.Name).BaseName);
    if (key == "ext") return Text(text, SplitFileName(row.Name).Ext);
    // Taken from the path, not from row.Name, so it stays the same when earlier rules have already
    // changed the name.
    if (key == "original") return Text(text, SplitFileName(row.Path).FileName);
    if (key == "path") return Text(text, row.Path);
    // Cuts the path at its last slash and takes the last part of what remains: /music/live/a.mp3
    // leaves /music/live, which is split once more. A path without a slash passes an empty view
    // on, and the result is still a text, not nil.
    if (key == "folder") {
        const std::string_view path = row.Path;
        const size_t slash = path.rfind('/');
        const std::string_view parent =
            slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
        return Text(text, SplitFileName(parent).FileName);
    }
    if (key == "index") return Number(number, row.Index + 1, true);
    if (key == "count") return Number(number, row.Count, true);
    if (key == "size") {
        struct stat info {};
        const bool has = ::stat(row.Path.c_str(), &info) == 0;
        // `info` starts zeroed, so reading st_size after a failed stat is defined; `has` then
        // turns the result into nil. An empty file gives the number 0, not nil.
        return Number(number, static_cast<int64_t>(info.st_size), has);
    }
    if (key == "mtime" || key == "ctime") {
        const FileTimes* times = data.FileTimesOf();
        if (!times) return ScriptField::Nil;
        // Here `ctime` stands for the Created field. A null from FileTimesOf has already returned
        // nil above.
        return Number(number, UnixFromDateTime(key == "mtime" ? times->Modified : times->Created).Seconds,
                      true);
    }
    if (key == "taken") {
        const MediaMetadata* media = data.Media();
        if (!media || !media->Taken) return ScriptField::Nil;
        return Number(number, static_cast<int64_t>(SecondsOf(*media->Taken)), true);
    }
    if (key == "width" || key == "height" || key == "track" || key == "disc" || key == "year") {
        const MediaMetadata* media = data.Media();
        int64_t value = 0;
        if (media) {
            // The last branch takes `year` without testing for it, since the outer condition lets
            // just these five keys in. A new key must be added in both places, or it would read
            // Year.
            value = key == "width"    ? media->Width
                    : key == "height" ? media->Height
                    : key == "track"  ? media->Track
                    : key == "disc"   ? media->Disc
                                      : media->Year;
        }
        return Number(number, value, value != 0);
    }
    if (key == "duration") {
        const MediaMetadata* media = data.Media();
        // Unlike width or track, 0 is a real value here and a negative one means unknown, so the
        // test is >= 0 and the stand-by value is -1.
        return Number(number, media ? media->DurationSeconds : -1, media && media->DurationSeconds >= 0);
    }
    // The remaining keys map to a member pointer into MediaMetadata. An unknown key returns
    // Missing, which is distinct from Nil, and does so before Media() is called, so a misspelt key
    // opens no file.
    const auto field = MediaTextField(key);
    if (!field) return ScriptField::Missing;
    const MediaMetadata* media = data.Media();
    return media ? TextOrNil(text, media->*field) : ScriptField::Nil;
}

// The engine's C frames cannot carry an exception: a reader that throws gives no value.
ScriptField HostField(void* row, std::string_view key, int64_t& number, std::string& text) {
    try {
        return RowField(*static_cast<RowData*>(row), key, number, text);
    } catch (const std::exception&) {
        return ScriptField::Nil;
    }
}

// Formats the given Unix seconds, or the current time when `seconds` is null. The context's clock
// goes before Now() if it is set; `row` may be null, and then Now() is used. As in HostField no
// std::exception may leave, so a failure gives an empty text.
void HostDate(void* row, std::string_view format, const int64_t* seconds, std::string& text) {
    try {
        DateTime value = 0;
        if (seconds == nullptr) {
            const NameContext* context = row ? static_cast<RowData*>(row)->Context : nullptr;
            value = context && context->Clock ? context->Clock() : Now();
        } else {
            value = DateTimeFromUnix(static_cast<std::time_t>(*seconds));
        }
        text = FormatDateTime(std::string(format), value);
    } catch (const std::exception&) {
        text.clear();
    }
}

constexpr ScriptHost kHost = {HostField, HostDate};

// The static is initialised once, even with several threads calling, and keeps a failed open as
// well: its Error stays readable and the open is not tried again.
const ProgramModule& EngineModule() {
    static const ProgramModule loaded =
        OpenProgramModule(kScriptEngineModule, kScriptEngineEntry, kScriptEngineVersion, sizeof(ScriptEngine),
                          "the script engine");
    return loaded;
}

// Null when the module gave no table; callers then report EngineModule().Error.
const ScriptEngine* Engine() {
    return static_cast<const ScriptEngine*>(EngineModule().Table);
}

// Skips a comment at `pos` ("--" to the line's end, or "--[[ ... ]]" with any level of "="s);
// false when none starts there.
bool SkipComment(std::string_view text, size_t& pos) {
    if (text.substr(pos, 2) != "--") return false;
    pos += 2;
    if (pos < text.size() && text[pos] == '[') {
        size_t level = pos + 1;
        while (level < text.size() && text[level] == '=')
            ++level;
        if (level < text.size() && text[level] == '[') {
            // "]", as many "="s as opened it, "]".
            std::string close(level - pos + 1, '=');
            close.front() = ']';
            close.back() = ']';
            const size_t end = text.find(close, level + 1);
            pos = end == std::string_view::npos ? text.size() : end + close.size();
            return true;
        }
    }
    // Also reached for "--[" or "--[=" without a second bracket, which Lua treats as a line
    // comment.
    const size_t end = text.find('\n', pos);
    pos = end == std::string_view::npos ? text.size() : end + 1;
    return true;
}

} // namespace

bool IsEmptyScript(std::string_view script) {
    size_t pos = 0;
    while (pos < script.size()) {
        const char c = script[pos];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
            ++pos;
            continue;
        }
        // SkipComment moves `pos` past the comment, so the loop always advances; the first other
        // character ends the scan with false.
        if (!SkipComment(script, pos)) return false;
    }
    return true;
}

ScriptOutcome RunScript(const std::string& script, const ScriptRow& row, const NameContext& context) {
    // Asked for every row: the last script's emptiness is kept.
    thread_local std::string lastScript;
    thread_local bool lastEmpty = true;
    // Kept per thread, so no lock is needed. An empty cached text never counts as a match, but
    // scanning an empty script again costs nothing.
    if (script != lastScript || lastScript.empty()) {
        lastScript = script;
        lastEmpty = IsEmptyScript(script);
    }
    // An outcome with neither Name nor Failure leaves the row's name as it is.
    if (lastEmpty) return {};
    const ScriptEngine* engine = Engine();
    if (engine == nullptr) {
        ScriptOutcome outcome;
        outcome.Failure = ScriptFailure::Error;
        outcome.Detail = EngineModule().Error;
        return outcome;
    }
    RowData data;
    data.Row = &row;
    data.Context = &context;
    // `data` lives on this stack frame, so the pointer is valid only until Run returns.
    return engine->Run(script, row, &data, kHost);
}

ScriptProblem ScriptProblemOf(std::string_view luaMessage) {
    ScriptProblem problem;
    std::string_view rest = luaMessage;
    if (rest.starts_with("script:")) {
        rest.remove_prefix(7);
        int line = 0;
        size_t digits = 0;
        // Nine digits at most keep `line` within an int. From "script:12: x" it builds 1, then 12,
        // and the message becomes "x". A longer number leaves a digit where the colon is expected,
        // so the whole text is kept.
        while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9' && digits < 9)
            line = line * 10 + (rest[digits++] - '0');
        if (digits > 0 && digits < rest.size() && rest[digits] == ':') {
            problem.Line = line;
            rest.remove_prefix(digits + 1);
            if (rest.starts_with(" ")) rest.remove_prefix(1);
            problem.Message = std::string(rest);
            return problem;
        }
    }
    // Without a readable line number the message stays unshortened and Line stays 0.
    problem.Message = std::string(luaMessage);
    return problem;
}

std::optional<ScriptProblem> CheckScript(const std::string& script) {
    if (IsEmptyScript(script)) return std::nullopt;
    const ScriptEngine* engine = Engine();
    if (engine == nullptr) return ScriptProblem{0, EngineModule().Error};
    const std::optional<std::string> message = engine->Compile(script);
    if (!message) return std::nullopt;
    return ScriptProblemOf(*message);
}

const std::vector<ScriptExample>& ScriptExamples() {
    // Built once and returned by reference. In the first script the outer parentheses drop gsub's
    // second result, the count; "7" gets rep(3 - 1) = "00" in front, while four digits ask for
    // rep(-1), which is empty, and stay unchanged.
    static const std::vector<ScriptExample> examples = {
        {"ScriptExamplePadNumber", "第一个数字补零到三位",
         "-- IMG_7.jpg -> IMG_007.jpg\n"
         "return (row.name:gsub(\"%d+\", function(n)\n"
         "\treturn (\"0\"):rep(3 - #n) .. n\n"
         "end, 1))\n"},
        {"ScriptExampleSwapArtist", "对调“歌手 - 标题”",
         "-- Artist - Title.mp3 -> Title - Artist.mp3\n"
         "local artist, title = row.base:match(\"^(.-)%s*%-%s*(.+)$\")\n"
         "if not artist then\n"
         "\treturn nil\n"
         "end\n"
         "return title .. \" - \" .. artist .. row.ext\n"},
        {"ScriptExampleDateFromName", "从文件名取日期",
         "-- IMG_20240131_0930.jpg -> 2024-01-31 IMG_20240131_0930.jpg\n"
         "local y, m, d = row.name:match(\"(%d%d%d%d)(%d%d)(%d%d)\")\n"
         "if not y then\n"
         "\treturn nil\n"
         "end\n"
         "return y .. \"-\" .. m .. \"-\" .. d .. \" \" .. row.name\n"},
        {"ScriptExampleLowerWords", "首个单词之后改为小写",
         "-- My Holiday Photos.jpg -> My holiday photos.jpg\n"
         "local first, rest = row.base:match(\"^(%S+)(.*)$\")\n"
         "if not first then\n"
         "\treturn nil\n"
         "end\n"
         "return first .. rest:lower() .. row.ext\n"},
    };
    return examples;
}

} // namespace norvanta
