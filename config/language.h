// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// LanguageTable: a loaded language file and the lookups of its texts; the list of languages.

#include "base/result.h"

#include "base/text_lookup.h"
#include "config/text_registry.h"

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace norvanta {

class SettingsFile;

// The language texts loaded at start-up: for each section of the file in order, the line
// "[" + name + "]", then one line key + "=" + value per entry, with an empty line between
// sections. Copies share the lines, so a TextLookup made from a table stays valid on its own.
class LanguageTable {
public:
    LanguageTable();

    const std::vector<std::string>& Lines() const { return *m_lines; }
    bool Empty() const { return m_lines->empty(); }
    void SetLines(std::vector<std::string> lines);

    // The value of the first line whose part before the first "=" equals the key (letter case
    // ignored), blanks trimmed; the default when there is none or the value is blank.
    std::string Lookup(std::string_view key, std::string_view defaultText) const;
    std::string Lookup(const TextKey& text) const { return Lookup(text.Key, text.Default); }
    // The caption (or text) of a control looked up by its component name: empty when the table
    // has no entry, whichever property (caption, text, title) the control shows it in.
    std::string ComponentText(std::string_view componentName) const { return Lookup(componentName, ""); }
    TextLookup AsTextLookup() const;

private:
    std::shared_ptr<const std::vector<std::string>> m_lines;
};

// Fills the table from the language file. A missing file leaves the table as it was and gives
// no message; a file that cannot be read empties the table and fails with the message to show
// ("加载 INI 文件时发生错误: " and the reason).
Result<> LoadLanguageTable(const std::string& path, LanguageTable& table);
std::string LookupText(const LanguageTable& table, std::string_view key, std::string_view defaultText);
// Blanks trimmed at both ends; the default when nothing is left.
std::string TrimOrDefault(std::string_view text, std::string_view defaultText);

// Reads one text straight from section "Language" of the file (parsed on every call). The
// default when the file does not exist or lacks the key; a key present with an empty value
// gives the empty text.
std::string ReadLanguageText(std::string_view key, const std::string& path, std::string_view defaultText);
inline std::string ReadLanguageText(const TextKey& text, const std::string& path) {
    return ReadLanguageText(text.Key, path, text.Default);
}
// A lookup with ReadLanguageText's rules over the file as read now (read once, not per text).
TextLookup LanguageFileLookup(const std::string& path);
// LanguageFileLookup of the file of `languageName` (LanguageFilePath), found and read when the
// first text is asked for: most commands that succeed show none. Thread-safe.
TextLookup LazyLanguageFileLookup(std::string languageName);

// The full paths of the files below the folder, depth first, in the file system's order.
std::vector<std::string> ListFilesRecursive(const std::string& folder);
// The name without its folder and without the part from its last ".".
std::string FileBaseName(const std::string& path);

// True when the user's locale (LC_ALL, else LC_MESSAGES, else LANG) is Chinese as used in
// the People's Republic, Taiwan, Hong Kong or Macao; Singapore and all others are not.
bool IsChineseSystem();
bool IsChineseLocale(std::string_view localeName);

// What a language file says about itself, in section "Language": the name the settings show
// ("LanguageName"), the locales it is for ("Locales", blank-separated, most specific first) and
// its plural rule ("PluralRule"). Files that say nothing (older or hand-made ones) load as
// before: they are shown by their file name and chosen only by name.
inline constexpr std::string_view kLanguageNameKey = "LanguageName";
inline constexpr std::string_view kLocalesKey = "Locales";
struct LanguageInfo {
    std::string Name;        // the file name without ".ini", as stored in "Language"
    std::string DisplayName; // the file name when the file gives none
    std::vector<std::string> Locales;
    std::string PluralRule;
};
LanguageInfo ReadLanguageInfo(const std::string& path);
// The ".ini" files directly in the folder, by name; the translator's template is none.
std::vector<LanguageInfo> InstalledLanguages(const std::string& languageFolder);
inline constexpr std::string_view kTemplateLanguageName = "TEMPLATE";

// The user's languages, most wanted first, as gettext takes them: the list in LANGUAGE (unless
// the locale is C or POSIX), then the first set of LC_ALL, LC_MESSAGES and LANG.
std::vector<std::string> UserLocales();
// The file for the first of the locales one of the languages declares. Each locale is tried
// as given (without its character set), then without its modifier, then as its language
// alone, so "pt_BR" finds a file for pt_BR before one for pt, and "de_LU" one for "de".
std::optional<std::string> LanguageForLocales(const std::vector<LanguageInfo>& languages,
                                              const std::vector<std::string>& locales);

// The language name in force for every window: the stored "Language" (default empty); when
// that is empty, the file for the user's locale, else the built-in texts (empty) on a Chinese
// system and "ENG" on any other.
std::string LanguageNameForMainWindow(const std::string& settingsFile);
std::string LanguageNameForMainWindow(const SettingsFile& settings);
// The name in force for an explicitly stored value (empty follows the locale).
std::string ResolveLanguageName(std::string_view stored);
// The locale whose translations Qt's own dialogs (message box buttons, file dialogs) take for
// a language in force: the first locale the file declares, "zh_CN" for the built-in texts,
// empty for English and for files that declare none (Qt's own English).
std::string QtLocaleOfLanguage(std::string_view languageName);
// Language folder + name + ".ini".
std::string LanguageFilePath(std::string_view languageName);

// The items of the settings dialog's language box, the names stored for them and the one to
// select (-1 for none). A file that calls itself by the built-in name is that first item.
struct LanguageList {
    std::vector<std::string> Items;
    std::vector<std::string> Values;
    int Selected = -1;
};
inline constexpr std::string_view kBuiltInLanguageName = "简体中文";
// Hidden files (a ".keep" placeholder) and the translator's template are not languages.
LanguageList BuildLanguageList(const std::string& languageFolder, std::string_view currentName);

// Fills "%s" and "%d" place holders in order with the arguments ("%%" is a "%"); extra place
// holders stay as written. Safe for patterns that come from a language file.
std::string FormatText(std::string_view pattern, std::initializer_list<std::string_view> args);

// The status bar's counts in the interface language: "12 个", "12 个，选中 10 个" by default.
std::string RowCountText(size_t rows, const TextLookup& text);
std::string CheckedCountText(size_t rows, size_t checked, const TextLookup& text);

// A menu caption as a title or a name: without its access key, neither "(&F)" after the text
// nor the "&" inside it ("&&" is a "&").
std::string WithoutMnemonic(std::string_view caption);

} // namespace norvanta
