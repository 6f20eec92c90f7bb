// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/language.h"

#include "base/atomic_file.h"
#include "base/ini_document.h"
#include "config/plural_rules.h"
#include "config/settings_file.h"

#include <algorithm>
#include <memory>
#include <mutex>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace norvanta {

namespace {

// Turns INI language files into text lookups and settles which language is in force. Texts are
// served in two styles: LanguageTable keeps a file as flat lines and searches them without regard
// to section, while the file lookups parse an IniDocument and ask section "Language" alone. To
// choose a language, the environment's locales are widened into fallbacks and matched against the
// locales each installed file declares; the resulting name becomes a path through
// LanguageFilePath. The last functions fill place holders and strip access keys from captions.
constexpr std::string_view kLanguageSection = "Language";

// The folder must end in "/", because entry names are appended to it directly. A folder that
// cannot be opened adds nothing and reports nothing. Each level keeps its directory open while it
// descends, so the nesting depth is also the number of handles held.
void ListInto(const std::string& folder, std::vector<std::string>& files) {
    DIR* dir = opendir(folder.c_str());
    if (!dir) return;
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        std::string path = folder + name;
        if (DirectoryExists(path))
            ListInto(path + "/", files);
        else
            files.push_back(path);
    }
    closedir(dir);
}

} // namespace

// Starts with an empty list, not a null pointer: Lines, Empty and Lookup dereference m_lines
// without a check.
LanguageTable::LanguageTable() : m_lines(std::make_shared<const std::vector<std::string>>()) {}

void LanguageTable::SetLines(std::vector<std::string> lines) {
    // Puts a new vector in place instead of changing the shared one, so copies of the table made
    // earlier, and lookups made from them, keep the texts they had.
    m_lines = std::make_shared<const std::vector<std::string>>(std::move(lines));
}

// A linear search over the lines of all sections, so a key present in two sections gives the first
// one's value. Headings such as "[Language]" and the empty separator lines normally have no "="
// and are passed over. Only the first "=" splits: "a=b=c" is key "a" with value "b=c". The first
// match ends the search even when its value is blank; the default is then returned and later lines
// are not tried.
std::string LanguageTable::Lookup(std::string_view key, std::string_view defaultText) const {
    for (const std::string& line : *m_lines) {
        size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        if (EqualsIgnoringCase(std::string_view(line).substr(0, eq), key))
            return TrimOrDefault(std::string_view(line).substr(eq + 1), defaultText);
    }
    return std::string(defaultText);
}

TextLookup LanguageTable::AsTextLookup() const {
    // The lambda owns a copy, which shares the lines, so it may outlive this table and does not
    // see a later SetLines.
    LanguageTable copy = *this;
    return
        [copy](std::string_view key, std::string_view defaultText) { return copy.Lookup(key, defaultText); };
}

Result<> LoadLanguageTable(const std::string& path, LanguageTable& table) {
    if (!FileExists(path)) return {};
    const Result<std::string> text = ReadTextFile(path);
    if (!text) {
        // Emptied before failing, so that texts of a language loaded earlier do not stay in use
        // beside the error message.
        table.SetLines({});
        return Fail(text.error().Code,
                    std::string("加载 INI 文件时发生错误: ") + std::strerror(text.error().Code));
    }
    IniDocument document = IniDocument::Parse(*text);
    // Flattens the document: sections A (k=v) and B (x=y) become "[A]", "k=v", "", "[B]", "x=y".
    std::vector<std::string> lines;
    const std::vector<IniDocument::Section> sections = document.Sections();
    for (size_t i = 0; i < sections.size(); ++i) {
        lines.push_back("[" + sections[i].Name + "]");
        for (const auto& [key, value] : sections[i].Entries)
            lines.push_back(key + "=" + value);
        if (i + 1 < sections.size()) lines.emplace_back();
    }
    table.SetLines(std::move(lines));
    return {};
}

std::string LookupText(const LanguageTable& table, std::string_view key, std::string_view defaultText) {
    return table.Lookup(key, defaultText);
}

std::string TrimOrDefault(std::string_view text, std::string_view defaultText) {
    std::string trimmed = TrimBlanks(text);
    return trimmed.empty() ? std::string(defaultText) : trimmed;
}

std::string ReadLanguageText(std::string_view key, const std::string& path, std::string_view defaultText) {
    if (!FileExists(path)) return std::string(defaultText);
    const Result<std::string> text = ReadTextFile(path);
    if (!text) return std::string(defaultText);
    std::optional<std::string> value = IniDocument::Parse(*text).Value(kLanguageSection, key);
    // Tests for presence, not for content: "Key=" gives the empty text here, where
    // LanguageTable::Lookup would give the default.
    return value ? *value : std::string(defaultText);
}

TextLookup LanguageFileLookup(const std::string& path) {
    if (!FileExists(path)) return BuiltInText;
    const Result<std::string> text = ReadTextFile(path);
    if (!text) return BuiltInText;
    // Parsed once: a run asks for a status text per row.
    auto document = std::make_shared<const IniDocument>(IniDocument::Parse(*text));
    // Copies of the returned function share the one parsed document, which lives as long as the
    // last of them. Changes made to the file afterwards are not seen.
    return [document](std::string_view key, std::string_view defaultText) {
        std::optional<std::string> value = document->Value(kLanguageSection, key);
        return value ? *value : std::string(defaultText);
    };
}

TextLookup LazyLanguageFileLookup(std::string languageName) {
    struct Lazy {
        std::string Name;
        std::once_flag Once;
        TextLookup Lookup;
    };
    // Held by shared pointer because std::function needs a copyable callable and a once_flag
    // cannot be copied. It also makes all copies of the lookup share a single load.
    auto lazy = std::make_shared<Lazy>();
    lazy->Name = std::move(languageName);
    return [lazy](std::string_view key, std::string_view defaultText) {
        // The first caller loads while others wait, so Lookup is set before anyone reaches the
        // return below. If loading throws, the flag stays unset and the next call tries again.
        std::call_once(lazy->Once,
                       [&lazy] { lazy->Lookup = LanguageFileLookup(LanguageFilePath(lazy->Name)); });
        return lazy->Lookup(key, defaultText);
    };
}

std::vector<std::string> ListFilesRecursive(const std::string& folder) {
    std::vector<std::string> files;
    std::string start = folder;
    if (start.empty() || start.back() != '/') start += '/';
    ListInto(start, files);
    return files;
}

std::string FileBaseName(const std::string& path) {
    // The folder is cut off first, so a dot in a folder name cannot be taken for the extension:
    // "/a.b/c.d.ini" gives "c.d", and "/a.b/c" gives "c".
    size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

bool IsChineseLocale(std::string_view localeName) {
    // Drops character set and modifier: "zh_CN.UTF-8" is compared as "zh_CN". A bare "zh" matches
    // none of the four names.
    std::string_view name = localeName.substr(0, localeName.find_first_of(".@"));
    for (std::string_view chinese : {"zh_CN", "zh_TW", "zh_HK", "zh_MO"})
        if (EqualsIgnoringCase(name, chinese)) return true;
    return false;
}

bool IsChineseSystem() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        // The first variable that is set and not empty decides alone: with LC_ALL=en_US and
        // LANG=zh_CN the answer is false.
        if (value && *value) return IsChineseLocale(value);
    }
    return false;
}

namespace {

// The first `size` bytes of a file; the whole of a shorter one.
std::optional<std::string> ReadFileHead(const std::string& path, size_t size) {
    // O_NONBLOCK keeps the open from waiting when the path is a pipe without a writer, and
    // O_NOCTTY keeps a terminal from becoming the controlling one.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    std::string head(size, '\0');
    size_t got = 0;
    while (got < size) {
        const ssize_t n = read(fd, head.data() + got, size - got);
        if (n < 0 && errno == EINTR) continue;
        // End of file and a read error both stop here and yield the bytes read so far; only a
        // failed open gives nullopt.
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    close(fd);
    head.resize(got);
    return head;
}

// Shipped files name themselves in their first lines.
constexpr size_t kLanguageHeadSize = 4096;

} // namespace

LanguageInfo ReadLanguageInfo(const std::string& path) {
    LanguageInfo info;
    info.Name = FileBaseName(path);
    info.DisplayName = info.Name;
    // The locale's choice reads every file at each start: the entries are looked for line by
    // line, as IniDocument reads them (first entry of section "Language", names without regard to
    // case, blanks trimmed), stopping once all three are found, which shipped files give first;
    // so the head of the file is read first, the rest only when they are not all in it.
    std::optional<std::string> found[3];
    // The order fixes the meaning of the indexes in found: 0 is the name, 1 the locales, 2 the
    // plural rule.
    const std::string_view keys[3] = {kLanguageNameKey, kLocalesKey, kPluralRuleKey};
    // Scans the text from its start and returns how many of the three keys it did not find. It may
    // run twice, first on the head and then on the whole file, so it clears found each time:
    // missing restarts at 3 and could not reach 0 if values of the first pass were kept.
    const auto look = [&](std::string_view rest) {
        // A byte order mark would otherwise hide the "[" of a heading on the first line.
        if (rest.starts_with("\xEF\xBB\xBF")) rest.remove_prefix(3);
        bool inLanguage = false;
        int missing = 3;
        for (auto& value : found)
            value.reset();
        while (!rest.empty() && missing > 0) {
            const size_t end = rest.find('\n');
            const std::string line = TrimBlanks(rest.substr(0, end));
            rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
            if (line.empty() || line[0] == ';' || line[0] == '#') continue;
            if (line[0] == '[' && line.back() == ']') {
                // A line that passes both tests above has at least two characters, so size() - 2
                // cannot wrap around.
                inLanguage = EqualsIgnoringCase(TrimBlanks(std::string_view(line).substr(1, line.size() - 2)),
                                                kLanguageSection);
                continue;
            }
            const size_t eq = line.find('=');
            if (!inLanguage || eq == std::string::npos) continue;
            const std::string key = TrimBlanks(std::string_view(line).substr(0, eq));
            for (size_t i = 0; i < 3; ++i)
                if (!found[i] && EqualsIgnoringCase(key, keys[i])) {
                    // An entry with an empty value counts as found too, so a later entry of the
                    // same name does not replace it.
                    found[i] = TrimBlanks(std::string_view(line).substr(eq + 1));
                    --missing;
                }
        }
        return missing;
    };
    const std::optional<std::string> head = ReadFileHead(path, kLanguageHeadSize);
    if (!head) return info;
    // A file of exactly 4096 bytes counts as cut as well, which costs at most a second read. When
    // the head holds no line break, rfind gives npos, npos + 1 is 0, and the empty view leaves all
    // three keys missing, so the whole file is read.
    const bool cut = head->size() == kLanguageHeadSize;
    // A cut head ends at its last full line, so no entry is read half.
    const std::string_view lines = cut ? std::string_view(*head).substr(0, head->rfind('\n') + 1) : *head;
    // An uncut head was the entire file, so keys missing from it need no second read.
    if (look(lines) > 0 && cut) {
        const Result<std::string> text = ReadFileContent(path);
        // Values found in the head are dropped here; the caller gets the file name alone.
        if (!text) return info;
        look(*text);
    }
    if (found[0] && !found[0]->empty()) info.DisplayName = *found[0];
    if (found[1]) {
        const std::string& locales = *found[1];
        size_t start = 0;
        // Separators in a row make empty pieces, which are skipped. "pt_BR, pt" gives "pt_BR" (0
        // to 5), an empty piece at 6, then "pt" from 7, where no separator follows and the loop
        // ends.
        while (start < locales.size()) {
            const size_t end = locales.find_first_of(" \t,;", start);
            const std::string locale = locales.substr(start, end - start);
            if (!locale.empty()) info.Locales.push_back(locale);
            if (end == std::string::npos) break;
            start = end + 1;
        }
    }
    if (found[2]) info.PluralRule = *found[2];
    return info;
}

std::vector<LanguageInfo> InstalledLanguages(const std::string& languageFolder) {
    std::vector<LanguageInfo> languages;
    std::string folder = languageFolder;
    if (folder.empty() || folder.back() != '/') folder += '/';
    DIR* dir = opendir(folder.c_str());
    if (!dir) return languages;
    std::vector<std::string> names;
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        // The first test also drops "." and "..". The extension must be in lower case.
        if (name.starts_with('.') || !name.ends_with(".ini") || name.size() == 4) continue;
        if (FileBaseName(name) == kTemplateLanguageName) continue;
        names.push_back(name);
    }
    closedir(dir);
    // By name, so that two files for one locale are decided the same way on every system.
    std::sort(names.begin(), names.end());
    // Subfolders are not entered, in step with LanguageFilePath, which looks for a name directly
    // in the language folder.
    for (const std::string& name : names)
        if (!DirectoryExists(folder + name)) languages.push_back(ReadLanguageInfo(folder + name));
    return languages;
}

namespace {

bool IsCLocale(std::string_view name) {
    // "C.UTF-8" counts as C, and so does an empty name, which is what UserLocales holds when no
    // variable is set.
    name = name.substr(0, name.find_first_of(".@"));
    return name.empty() || name == "C" || name == "POSIX";
}

// "pt_BR.UTF-8@euro" as "pt_BR@euro", "pt_BR", "pt@euro", "pt"; "-" read as "_".
std::vector<std::string> LocaleFallbacks(std::string_view locale) {
    std::string name(locale);
    std::replace(name.begin(), name.end(), '-', '_');
    std::string modifier;
    // The modifier is taken off before the character set: cutting at "." first would remove
    // "@euro" along with ".UTF-8".
    if (size_t at = name.find('@'); at != std::string::npos) {
        modifier = name.substr(at);
        name.erase(at);
    }
    name = name.substr(0, name.find('.'));
    const std::string language = name.substr(0, name.find('_'));
    std::vector<std::string> fallbacks;
    // Without a modifier or a territory some candidates coincide; the check keeps each once.
    // "de_LU" gives "de_LU", "de", and "de" gives just "de".
    for (const std::string& candidate : {name + modifier, name, language + modifier, language})
        if (!candidate.empty() && std::find(fallbacks.begin(), fallbacks.end(), candidate) == fallbacks.end())
            fallbacks.push_back(candidate);
    return fallbacks;
}

} // namespace

std::vector<std::string> UserLocales() {
    std::string locale;
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value) {
            locale = value;
            break;
        }
    }
    std::vector<std::string> locales;
    // gettext reads LANGUAGE only when a locale is set; under C it means untranslated.
    if (const char* list = std::getenv("LANGUAGE"); list && *list && !IsCLocale(locale)) {
        // With LANGUAGE=de::fr and LANG=en_US.UTF-8 the result is "de", "fr", "en_US.UTF-8": empty
        // items are skipped, and character sets stay on for LocaleFallbacks to remove.
        std::string_view rest = list;
        while (!rest.empty()) {
            const size_t colon = rest.find(':');
            if (std::string_view item = rest.substr(0, colon); !item.empty()) locales.emplace_back(item);
            rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        }
    }
    if (!IsCLocale(locale)) locales.push_back(locale);
    return locales;
}

std::optional<std::string> LanguageForLocales(const std::vector<LanguageInfo>& languages,
                                              const std::vector<std::string>& locales) {
    // The nesting sets the priority: all fallbacks of one locale are tried before the next locale,
    // so for "de_AT", "fr" a file declaring "de" beats one declaring "fr". When two files declare
    // the same locale, the earlier in languages wins. Declared locales are compared as written,
    // apart from letter case.
    for (const std::string& locale : locales)
        for (const std::string& candidate : LocaleFallbacks(locale))
            for (const LanguageInfo& language : languages)
                for (const std::string& declared : language.Locales)
                    if (EqualsIgnoringCase(declared, candidate)) return language.Name;
    return std::nullopt;
}

std::string ResolveLanguageName(std::string_view stored) {
    // A stored name is taken as it is, without looking whether its file exists.
    if (!stored.empty()) return std::string(stored);
    // Under the C locale no file can be chosen: none is read.
    if (const std::vector<std::string> locales = UserLocales(); !locales.empty())
        if (std::optional<std::string> chosen =
                LanguageForLocales(InstalledLanguages(LanguageFolder()), locales))
            return *chosen;
    // Reached when no installed file fits or no locale is set. LANG=zh_TW without a matching file
    // gives the empty name, an unset environment "ENG".
    return IsChineseSystem() ? std::string() : std::string("ENG");
}

std::string LanguageNameForMainWindow(const SettingsFile& settings) {
    return ResolveLanguageName(settings.Read(settings::kLanguage));
}

std::string LanguageNameForMainWindow(const std::string& settingsFile) {
    return LanguageNameForMainWindow(SettingsFile(settingsFile));
}

std::string QtLocaleOfLanguage(std::string_view languageName) {
    if (languageName.empty() || languageName == kBuiltInLanguageName) return "zh_CN";
    const std::string path = LanguageFilePath(languageName);
    // A missing file is treated like one that declares no locales.
    const LanguageInfo info = FileExists(path) ? ReadLanguageInfo(path) : LanguageInfo{};
    if (info.Locales.empty()) return languageName == "CNS" ? "zh_CN" : "";
    std::string locale = info.Locales.front();
    // "sr_RS@latin" becomes "sr_RS"; "en_GB" passes this step whole and gives the empty result
    // below through its language part "en".
    locale = locale.substr(0, locale.find_first_of(".@"));
    // Qt's own texts are English already.
    if (EqualsIgnoringCase(locale.substr(0, locale.find('_')), "en")) return {};
    return locale;
}

std::string LanguageFilePath(std::string_view languageName) {
    return LanguageFolder() + std::string(languageName) + ".ini";
}

// Items and Values grow together, so one index, Selected included, serves both. A missing folder
// gives empty lists and -1.
LanguageList BuildLanguageList(const std::string& languageFolder, std::string_view currentName) {
    LanguageList list;
    if (!DirectoryExists(languageFolder)) return list;
    list.Items.emplace_back(kBuiltInLanguageName);
    list.Values.emplace_back(kBuiltInLanguageName);
    // Stays 0 when no file bears the current name, so the built-in item is then the one selected.
    list.Selected = 0;
    for (const std::string& file : ListFilesRecursive(languageFolder)) {
        if (file.substr(file.rfind('/') + 1).starts_with('.')) continue;
        const LanguageInfo info = ReadLanguageInfo(file);
        if (info.Name == kTemplateLanguageName) continue;
        if (info.DisplayName == kBuiltInLanguageName && info.DisplayName != info.Name) {
            // The shipped Chinese file holds the built-in texts: one item, not two alike.
            list.Values.front() = info.Name;
            if (info.Name == currentName) list.Selected = 0;
            continue;
        }
        list.Items.push_back(info.DisplayName);
        list.Values.push_back(info.Name);
        if (info.Name == currentName) list.Selected = static_cast<int>(list.Items.size()) - 1;
    }
    return list;
}

std::string FormatText(std::string_view pattern, std::initializer_list<std::string_view> args) {
    std::string out;
    // Advances by one for each place holder filled. Arguments left over at the end are ignored.
    auto next = args.begin();
    for (size_t i = 0; i < pattern.size(); ++i) {
        // A "%" at the very end has no kind after it and is copied as an ordinary character.
        if (pattern[i] == '%' && i + 1 < pattern.size()) {
            char kind = pattern[i + 1];
            if (kind == '%') {
                out += '%';
                ++i;
                continue;
            }
            // The arguments are text already, so "%s" and "%d" act alike: "%s: %d%%" with "CPU",
            // "40" gives "CPU: 40%", and with "CPU" alone "CPU: %d%". Arguments go straight to the
            // output and are not scanned, so a "%" inside one is harmless to the order.
            if ((kind == 's' || kind == 'd') && next != args.end()) {
                out += *next++;
                ++i;
                continue;
            }
        }
        out += pattern[i];
    }
    return out;
}

std::string WithoutMnemonic(std::string_view caption) {
    std::string text(caption);
    // "(&F)" at the end, as Chinese captions carry it, goes with its brackets.
    if (text.size() >= 4 && text.back() == ')' && text[text.size() - 4] == '(' &&
        text[text.size() - 3] == '&')
        text.erase(text.size() - 4);
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // "Save && E&xit" becomes "Save & Exit": the first "&" of a pair takes the second along,
        // and a single one is dropped, also at the end of the text.
        if (text[i] == '&') {
            if (i + 1 < text.size() && text[i + 1] == '&') out += text[++i];
            continue;
        }
        out += text[i];
    }
    return out;
}

std::string RowCountText(size_t rows, const TextLookup& text) {
    // The temporary string behind the argument's view lives until the end of this full expression,
    // by which time FormatText has copied it.
    return FormatText(PluralText(text, texts::kRowCount, rows), {std::to_string(rows)});
}

std::string CheckedCountText(size_t rows, size_t checked, const TextLookup& text) {
    // The form follows the rows' number, the word the count is of.
    return FormatText(PluralText(text, texts::kRowsChecked, rows),
                      {std::to_string(rows), std::to_string(checked)});
}

} // namespace norvanta
