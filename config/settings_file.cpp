// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/settings_file.h"

#include "platform/program_location.h"

#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <unistd.h>

namespace norvanta {

namespace {

// Finds where the settings, logs and plugins live, and reads and writes settings as INI text. The
// free functions read and parse the whole file again on each call, while a SettingsFile parses it
// once, collects changes in memory and writes them on Flush, Close or destruction. Both ways write
// through WriteSettingsText, which prepares the folder before the atomic write. A SettingsFile
// writes back its whole document, so a change made to the file by someone else after it was opened
// is overwritten.
IniDocument ReadDocument(const std::string& path) {
    const Result<std::string> text = ReadTextFile(path);
    if (!text) return {};
    return IniDocument::Parse(*text);
}

// The per-user configuration folder does not exist on a fresh account: it is made (0700, its
// missing parents too) by the first write into it, and one of ours left open by an older
// version is closed. A file anywhere else (a profile) goes where the user chose, as it is.
void PrepareFolderOf(const std::string& path) {
    const std::string config = XdgConfigFolder();
    // The search starts just past the folder's closing slash, so a file directly inside matches,
    // while one in a subfolder such as "sub/a.ini" has a further slash and is left alone.
    if (config.empty() || !path.starts_with(config) || path.find('/', config.size()) != std::string::npos)
        return;
    (void)PrivateFolder(config);
}

Result<> WriteSettingsText(const std::string& path, const std::string& text) {
    PrepareFolderOf(path);
    return WriteFileAtomically(path, text, kPrivateFileMode);
}

} // namespace

std::string ProgramBaseName() {
    std::string path = ProgramPath();
    size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // Cuts at the last dot only: "tool.v2.bin" gives "tool.v2".
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string SettingsFilePathOf(const std::string& baseName) {
    if (PortableMode()) return ProgramFolder() + baseName + ".ini";
    const std::string path = XdgConfigFolder() + "norvanta.ini";
    // A read-only folder from an earlier build still holds the user's settings: they are carried
    // over once, when the per-user file does not exist yet.
    const std::string old = ProgramFolder() + baseName + ".ini";
    // A failed copy is not reported and the per-user path is returned all the same; while that
    // file is still absent, the next call tries again.
    if (!FileExists(path) && FileExists(old)) {
        const Result<std::string> text = ReadTextFile(old);
        if (text) (void)WriteSettingsText(path, *text);
    }
    return path;
}

std::string SettingsFilePath() {
    return SettingsFilePathOf(ProgramBaseName());
}

std::string LanguageFolder() {
    return LanguageFolderPath();
}

std::string RenameLogPath() {
    return LogFolder() + "log.txt";
}

std::string ErrorLogPath() {
    return LogFolder() + "Norvanta.log";
}

std::string PluginsFolder() {
    return ProgramFolder() + "Plugins/";
}

int ParseSettingInteger(std::string_view text, int defaultValue) {
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // from_chars takes a minus but no plus, so one plus is skipped by hand; the second sign check
    // keeps "+-5" from reading as -5.
    if (first != last && *first == '+') {
        ++first;
        if (first != last && (*first == '-' || *first == '+')) return defaultValue;
    }
    int value = 0;
    auto [end, ec] = std::from_chars(first, last, value);
    // The whole text must be a number that fits an int: "+7" gives 7, while "12px", an empty text
    // or an overflow gives the default.
    if (ec != std::errc() || end != last) return defaultValue;
    return value;
}

bool ParseSettingBool(std::string_view text, bool defaultValue) {
    if (text.empty()) return defaultValue;
    // Looks at the first character only, so "1" and "10" are true, while "true" and the "-1" of
    // profile files are false.
    return text[0] == '1';
}

std::string ReadSettingText(const std::string& file, std::string_view section, std::string_view key,
                            std::string_view defaultValue) {
    if (!FileExists(file)) return std::string(defaultValue);
    std::optional<std::string> value = ReadDocument(file).Value(section, key);
    return value ? *value : std::string(defaultValue);
}

std::string ReadSetting(const std::string& file, const TextSetting& key) {
    return ReadSettingText(file, key.Section, key.Key, key.Default);
}

Result<> WriteSettingText(const std::string& file, std::string_view section, std::string_view key,
                          std::string_view value) {
    const Result<std::string> text = ReadTextFile(file);
    // Rewriting a file we could not read would lose its other values.
    if (!text && text.error().Code != ENOENT) return std::unexpected(text.error());
    // A missing file starts as an empty document, so the first write creates it.
    IniDocument document = IniDocument::Parse(text ? *text : std::string());
    document.SetValue(section, key, value);
    return WriteSettingsText(file, document.Serialize());
}

SettingsFile::SettingsFile(std::string path) : m_path(std::move(path)) {
    const Result<std::string> text = ReadTextFile(m_path);
    if (text)
        m_document = IniDocument::Parse(*text);
    else if (text.error().Code != ENOENT) {
        // The error is kept so that reads fall back to their defaults and Flush refuses to write;
        // a missing file is no error.
        m_readError = text.error().Code;
        m_readErrorMessage = text.error().Message;
    }
}

SettingsFile::~SettingsFile() {
    Close();
}

std::string SettingsFile::ReadText(std::string_view section, std::string_view key,
                                   std::string_view defaultValue) const {
    std::optional<std::string> value = m_document.Value(section, key);
    return value ? *value : std::string(defaultValue);
}

int SettingsFile::ReadInteger(std::string_view section, std::string_view key, int defaultValue) const {
    std::optional<std::string> value = m_document.Value(section, key);
    return value ? ParseSettingInteger(*value, defaultValue) : defaultValue;
}

bool SettingsFile::ReadBool(std::string_view section, std::string_view key, bool defaultValue) const {
    std::optional<std::string> value = m_document.Value(section, key);
    return value ? ParseSettingBool(*value, defaultValue) : defaultValue;
}

void SettingsFile::WriteText(std::string_view section, std::string_view key, std::string_view value) {
    std::optional<std::string> old = m_document.Value(section, key);
    // An unchanged value leaves m_dirty alone, so closing writes nothing. The new value is
    // compared trimmed: " 5 " over a stored "5" is no change.
    if (old && *old == TrimBlanks(value) && value.find_first_of("\r\n") == std::string_view::npos) return;
    m_document.SetValue(section, key, value);
    m_dirty = true;
}

void SettingsFile::WriteInteger(std::string_view section, std::string_view key, int value) {
    WriteText(section, key, std::to_string(value));
}

void SettingsFile::WriteBool(std::string_view section, std::string_view key, bool value) {
    WriteText(section, key, value ? "1" : "0");
}

Result<> SettingsFile::Flush() {
    // Writing back a copy of a file we could not read would lose its other values.
    if (m_readError != 0) return FailOn(m_path, m_readError);
    Result<> result = WriteSettingsText(m_path, m_document.Serialize());
    // Stays set after a failed write, so Close or the destructor tries again.
    if (result) m_dirty = false;
    return result;
}

void SettingsFile::Close() {
    if (m_dirty) Flush();
    // Cleared even when the flush failed, so the destructor does not write after an explicit
    // Close. The result is dropped here; a caller that needs it must call Flush first.
    m_dirty = false;
}

bool SettingsFileWritable(const std::string& path) {
    PrepareFolderOf(path);
    const Result<std::string> target = WriteTarget(path);
    if (!target) return false;
    // Without O_TRUNC existing content survives, but a missing file is created empty and stays.
    // Call SettingsFilePathOf before this, since its carry-over is skipped once the per-user file
    // exists.
    int fd = open(target->c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, kPrivateFileMode);
    if (fd < 0) return false;
    close(fd);
    return true;
}

} // namespace norvanta
