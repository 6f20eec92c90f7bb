#include "config/language.h"

#include "base/atomic_file.h"
#include "base/ini_document.h"
#include "config/settings_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

namespace norvanta {

namespace {

constexpr std::string_view kLanguageSection = "Language";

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

LanguageTable::LanguageTable() : m_lines(std::make_shared<const std::vector<std::string>>()) {}

void LanguageTable::SetLines(std::vector<std::string> lines) {
    m_lines = std::make_shared<const std::vector<std::string>>(std::move(lines));
}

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
    LanguageTable copy = *this;
    return
        [copy](std::string_view key, std::string_view defaultText) { return copy.Lookup(key, defaultText); };
}

Result<> LoadLanguageTable(const std::string& path, LanguageTable& table) {
    if (!FileExists(path)) return {};
    const Result<std::string> text = ReadTextFile(path);
    if (!text) {
        table.SetLines({});
        return Fail(text.error().Code,
                    std::string("加载 INI 文件时发生错误: ") + std::strerror(text.error().Code));
    }
    IniDocument document = IniDocument::Parse(*text);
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
    return value ? *value : std::string(defaultText);
}

TextLookup LanguageFileLookup(const std::string& path) {
    if (!FileExists(path)) return BuiltInText;
    const Result<std::string> text = ReadTextFile(path);
    if (!text) return BuiltInText;
    // Parsed once: a run asks for a status text per row.
    auto document = std::make_shared<const IniDocument>(IniDocument::Parse(*text));
    return [document](std::string_view key, std::string_view defaultText) {
        std::optional<std::string> value = document->Value(kLanguageSection, key);
        return value ? *value : std::string(defaultText);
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
    size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

bool IsChineseLocale(std::string_view localeName) {
    std::string_view name = localeName.substr(0, localeName.find_first_of(".@"));
    for (std::string_view chinese : {"zh_CN", "zh_TW", "zh_HK", "zh_MO"})
        if (EqualsIgnoringCase(name, chinese)) return true;
    return false;
}

bool IsChineseSystem() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value) return IsChineseLocale(value);
    }
    return false;
}

std::string ResolveLanguageName(std::string_view stored) {
    if (stored.empty() && !IsChineseSystem()) return "ENG";
    return std::string(stored);
}

std::string LanguageNameForMainWindow(const SettingsFile& settings) {
    return ResolveLanguageName(settings.Read(settings::kLanguage));
}

std::string LanguageNameForMainWindow(const std::string& settingsFile) {
    return LanguageNameForMainWindow(SettingsFile(settingsFile));
}

std::string QtLocaleOfLanguage(std::string_view languageName) {
    if (languageName.empty() || languageName == kBuiltInLanguageName || languageName == "CNS") return "zh_CN";
    return {};
}

std::string LanguageFilePath(std::string_view languageName) {
    return LanguageFolder() + std::string(languageName) + ".ini";
}

LanguageList BuildLanguageList(const std::string& languageFolder, std::string_view currentName) {
    LanguageList list;
    if (!DirectoryExists(languageFolder)) return list;
    list.Items.emplace_back(kBuiltInLanguageName);
    list.Selected = 0;
    for (const std::string& file : ListFilesRecursive(languageFolder)) {
        if (file.substr(file.rfind('/') + 1).starts_with('.')) continue;
        list.Items.push_back(FileBaseName(file));
        if (list.Items.back() == currentName) list.Selected = static_cast<int>(list.Items.size()) - 1;
    }
    return list;
}

std::string FormatText(std::string_view pattern, std::initializer_list<std::string_view> args) {
    std::string out;
    auto next = args.begin();
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size()) {
            char kind = pattern[i + 1];
            if (kind == '%') {
                out += '%';
                ++i;
                continue;
            }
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
        if (text[i] == '&') {
            if (i + 1 < text.size() && text[i + 1] == '&') out += text[++i];
            continue;
        }
        out += text[i];
    }
    return out;
}

std::string RowCountText(size_t rows, const TextLookup& text) {
    return FormatText(text(texts::kRowCount.Key, texts::kRowCount.Default), {std::to_string(rows)});
}

std::string CheckedCountText(size_t rows, size_t checked, const TextLookup& text) {
    return FormatText(text(texts::kRowsChecked.Key, texts::kRowsChecked.Default),
                      {std::to_string(rows), std::to_string(checked)});
}

} // namespace norvanta
