// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// IniDocument: the INI text of settings, profiles and language files, kept as lines so that a
// rewrite leaves comments and order alone; used by config/.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace norvanta {

// An INI text held in memory. Section and key names match without regard to ASCII letter case;
// blanks around names and values are dropped when reading; values are never quoted or escaped.
// Lines that are not touched by a write (comments, unknown lines, other sections and keys) are
// written back byte for byte and in their order.
class IniDocument {
public:
    IniDocument() = default;
    static IniDocument Parse(std::string_view text);
    std::string Serialize() const;

    // The first entry of the key in the first section of that name that holds it, in file order.
    std::optional<std::string> Value(std::string_view section, std::string_view key) const;
    // Replaces the value of that entry, or adds the key at the end of the section (a missing
    // section is added at the end of the text). Line breaks in the value become blanks, since a
    // value cannot hold one.
    void SetValue(std::string_view section, std::string_view key, std::string_view value);

    bool HasSection(std::string_view section) const;
    // Section names in file order, each name once (in its first spelling).
    std::vector<std::string> SectionNames() const;
    // How many times a section of that name begins (more than once: the parts are read as one).
    size_t SectionCount(std::string_view section) const;
    // The entries of all sections of that name, in file order.
    std::vector<std::pair<std::string, std::string>> Entries(std::string_view section) const;

    // Every section once (in its first spelling and first position) with the entries of all
    // sections of that name; one pass, however many sections the text holds.
    struct Section {
        std::string Name;
        std::vector<std::pair<std::string, std::string>> Entries;
    };
    std::vector<Section> Sections() const;

private:
    enum class LineKind { Other, Section, Entry };
    struct Line {
        LineKind Kind = LineKind::Other;
        std::string Raw;   // the line as read, without its line end
        std::string Name;  // section name or key, trimmed
        std::string Value; // entry value, trimmed
    };
    std::vector<Line> m_lines;
    bool m_bom = false;
    bool m_crlf = false;
    bool m_finalNewline = true;
};

// Drops blanks (spaces, tabs and other control characters) at both ends.
std::string TrimBlanks(std::string_view text);
// ASCII letters compared without regard to case; other bytes exactly.
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

} // namespace norvanta
