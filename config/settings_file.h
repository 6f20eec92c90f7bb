// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The settings file (norvanta.ini): typed keys with their defaults, reads and writes, and the
// program's file locations.

#include "base/atomic_file.h"
#include "base/ini_document.h"

#include <string>
#include <string_view>

namespace norvanta {

// ---- Program file locations, derived from the running executable ----

std::string ProgramBaseName(); // the executable's name without folder and extension
// Portable: beside the program (base name + ".ini", "log.txt", "Norvanta.log"); installed: the
// settings in $XDG_CONFIG_HOME/norvanta/norvanta.ini, the logs in $XDG_STATE_HOME/norvanta/.
std::string SettingsFilePath();
// The settings file of the program named baseName ("norvanta" for the window's own, which the
// command line shares).
std::string SettingsFilePathOf(const std::string& baseName);
std::string LanguageFolder(); // "Language/" beside the program, else the installed one
std::string RenameLogPath();
std::string ErrorLogPath();
std::string PluginsFolder(); // program folder + "Plugins/"

// ---- Typed keys: every key with its section and its default, written once ----

template <typename T> struct SettingKey {
    std::string_view Section;
    std::string_view Key;
    T Default;
};
using TextSetting = SettingKey<std::string_view>;
using IntSetting = SettingKey<int>;
using BoolSetting = SettingKey<bool>;

inline constexpr std::string_view kSettingSection = "Setting";
inline constexpr std::string_view kHistorySection = "ComboboxItems";
inline constexpr std::string_view kOptionSection = "Option";

namespace settings {
inline constexpr TextSetting kTheme{kSettingSection, "Theme", "1"};
// Empty: follow the locale. Every window and the command line read it the same way.
inline constexpr TextSetting kLanguage{kSettingSection, "Language", ""};
inline constexpr IntSetting kRecordsCount{kSettingSection, "RecordsCount", 5};
inline constexpr IntSetting kIconSize{kSettingSection, "IconSize", 2};
inline constexpr BoolSetting kShowText{kSettingSection, "ShowText", true};
inline constexpr BoolSetting kShowCreateTime{kSettingSection, "ShowCreateTime", false};
inline constexpr BoolSetting kShowModifyTime{kSettingSection, "ShowModifyTime", false};
inline constexpr BoolSetting kShowDirectory{kSettingSection, "ShowDirectory", false};
inline constexpr BoolSetting kShowDateTaken{kSettingSection, "ShowDateTaken", false};
inline constexpr BoolSetting kShowCamera{kSettingSection, "ShowCamera", false};
inline constexpr BoolSetting kShowArtist{kSettingSection, "ShowArtist", false};
inline constexpr BoolSetting kShowAlbum{kSettingSection, "ShowAlbum", false};
inline constexpr BoolSetting kShowTrack{kSettingSection, "ShowTrack", false};
inline constexpr BoolSetting kShowDuration{kSettingSection, "ShowDuration", false};
inline constexpr BoolSetting kShowVideoDate{kSettingSection, "ShowVideoDate", false};
inline constexpr BoolSetting kShowResolution{kSettingSection, "ShowResolution", false};
inline constexpr IntSetting kModifyTimeIndex{kSettingSection, "ModifyTimeIndex", -1};
inline constexpr IntSetting kDirectoryIndex{kSettingSection, "DirectoryIndex", -1};
// Read as an integer at start and in the settings dialog, as a boolean at close.
inline constexpr IntSetting kSaveSize{kSettingSection, "SaveSize", 0};
inline constexpr BoolSetting kSaveSizeOnClose{kSettingSection, "SaveSize", false};
inline constexpr IntSetting kSavePosition{kSettingSection, "SavePosition", 0};
inline constexpr IntSetting kFormWidth{kSettingSection, "FormWidth", 789};
inline constexpr IntSetting kFormHeight{kSettingSection, "FormHeight", 580};
inline constexpr IntSetting kFormTop{kSettingSection, "FormTop", -1};
inline constexpr IntSetting kFormLeft{kSettingSection, "FormLeft", -1};
inline constexpr IntSetting kTextboxHeight{kSettingSection, "TextboxHeight", 210};
inline constexpr IntSetting kTabIndex{kSettingSection, "TabIndex", 0};
inline constexpr BoolSetting kIgnoreExt{kSettingSection, "LgnoreExt", true};
inline constexpr BoolSetting kIncludeSubDir{kSettingSection, "IncludeSubDir", false};
inline constexpr BoolSetting kDirRename{kSettingSection, "DirRename", false};
inline constexpr BoolSetting kSameName{kSettingSection, "SameName", false};
// Whether a rename that would fail on some rows asks first (off: renames the others at once).
inline constexpr IntSetting kAskOnConflicts{kSettingSection, "AskOnConflicts", 1};
inline constexpr IntSetting kLoadLastOption{kSettingSection, "LoadLastOption", 0};
// After a rename these four count as on only when exactly 1; the settings dialog shows them so.
inline constexpr IntSetting kRefreshFileList{kSettingSection, "RefreshFileList", 1};
inline constexpr IntSetting kResetOptionsAfterRename{kSettingSection, "ResetOptionsAfterRename", 1};
inline constexpr IntSetting kClearFileList{kSettingSection, "ClearFileList", 0};
inline constexpr IntSetting kRecordLog{kSettingSection, "RecordLog", 0};
// Names are made fit for Windows everywhere: the nine characters Windows forbids become
// look-alikes in every new name, not only on the file systems that forbid them.
inline constexpr BoolSetting kWindowsSafeNames{kSettingSection, "WindowsSafeNames", false};
// The folder of the last file or folder chosen in a file dialog; empty: the home folder.
inline constexpr TextSetting kLastFolder{kSettingSection, "LastFolder", ""};
// How many runs the rename history keeps for undo.
inline constexpr IntSetting kHistorySize{kSettingSection, "HistorySize", 20};
} // namespace settings

// ---- Value kinds ----

// Decimal with an optional sign; anything else (or a value out of range) gives the default.
int ParseSettingInteger(std::string_view text, int defaultValue);
// True exactly when the text begins with "1"; an empty text gives the default.
bool ParseSettingBool(std::string_view text, bool defaultValue);

// ---- Single-value access: the file is opened, used and closed within the call ----

// The default when the file does not exist (nothing is opened then) or lacks the key.
std::string ReadSettingText(const std::string& file, std::string_view section, std::string_view key,
                            std::string_view defaultValue);
std::string ReadSetting(const std::string& file, const TextSetting& key);
// Writes one value; a missing file is created. The file is replaced atomically.
Result<> WriteSettingText(const std::string& file, std::string_view section, std::string_view key,
                          std::string_view value);

// ---- Whole-file access ----

// A copy of the whole file in memory. Writes change the copy; Flush writes the whole file back
// (atomically). Closing (or destroying) a copy with unflushed writes writes it too, ignoring a
// failure, as the close handler expects.
class SettingsFile {
public:
    // Reads the file at once; a missing or unreadable file reads as empty (and an unreadable
    // one is never written back, so its values are not lost).
    explicit SettingsFile(std::string path);
    ~SettingsFile();
    SettingsFile(const SettingsFile&) = delete;
    SettingsFile& operator=(const SettingsFile&) = delete;

    const std::string& Path() const { return m_path; }

    std::string ReadText(std::string_view section, std::string_view key, std::string_view defaultValue) const;
    int ReadInteger(std::string_view section, std::string_view key, int defaultValue) const;
    bool ReadBool(std::string_view section, std::string_view key, bool defaultValue) const;
    std::string Read(const TextSetting& key) const { return ReadText(key.Section, key.Key, key.Default); }
    int Read(const IntSetting& key) const { return ReadInteger(key.Section, key.Key, key.Default); }
    bool Read(const BoolSetting& key) const { return ReadBool(key.Section, key.Key, key.Default); }

    void WriteText(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, int value);
    void WriteBool(std::string_view section, std::string_view key, bool value); // "1" / "0"
    void Write(const TextSetting& key, std::string_view value) { WriteText(key.Section, key.Key, value); }
    void Write(const IntSetting& key, int value) { WriteInteger(key.Section, key.Key, value); }
    void Write(const BoolSetting& key, bool value) { WriteBool(key.Section, key.Key, value); }

    bool HasSection(std::string_view section) const { return m_document.HasSection(section); }
    std::vector<std::pair<std::string, std::string>> Entries(std::string_view section) const {
        return m_document.Entries(section);
    }
    const IniDocument& Document() const { return m_document; }
    // Why the file exists but was not read (too large, not a regular file...); "" when it was.
    const std::string& ReadErrorMessage() const { return m_readErrorMessage; }

    bool Dirty() const { return m_dirty; }
    // Writes the whole file back; on failure the values stay unsaved (and the copy dirty).
    Result<> Flush();
    // Writes unflushed changes, ignoring a failure, and leaves the copy clean.
    void Close();
    // Forgets unflushed changes, so that closing writes nothing.
    void Discard() { m_dirty = false; }

private:
    std::string m_path;
    IniDocument m_document;
    bool m_dirty = false;
    int m_readError = 0; // the file exists but could not be read
    std::string m_readErrorMessage;
};

// Tries to open the file for writing without changing it, creating it empty when missing.
bool SettingsFileWritable(const std::string& path);

} // namespace norvanta
