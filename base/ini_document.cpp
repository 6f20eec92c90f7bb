// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/ini_document.h"

#include "base/utf8.h"

#include <algorithm>
#include <unordered_map>

namespace norvanta {

namespace {

// The cast to unsigned char matters: where char is signed, the bytes of UTF-8 letters (0x80 and
// up) would be negative, count as blanks and be trimmed off names and values.
bool IsBlank(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}

char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Each CR and each LF becomes one blank, so a CR LF pair turns into two.
std::string WithoutLineBreaks(std::string_view value) {
    std::string out(value);
    std::replace_if(
        out.begin(), out.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return out;
}

} // namespace

// For text of nothing but blanks the first loop runs up to the end, the second does not start, and
// the result is empty.
std::string TrimBlanks(std::string_view text) {
    size_t first = 0;
    size_t last = text.size();
    while (first < last && IsBlank(text[first]))
        ++first;
    while (last > first && IsBlank(text[last - 1]))
        --last;
    return std::string(text.substr(first, last - first));
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    return true;
}

namespace {

// UTF-16 text (by its byte-order mark) as UTF-8; a lone surrogate becomes U+FFFD.
std::string FromUtf16(std::string_view bytes, bool bigEndian) {
    std::string out;
    // Only a first guess: a two-byte unit can take three bytes in UTF-8, and the string then grows
    // by itself.
    out.reserve(bytes.size());
    const auto unitAt = [&](size_t i) {
        const auto b0 = static_cast<unsigned char>(bytes[i]);
        const auto b1 = static_cast<unsigned char>(bytes[i + 1]);
        return static_cast<char32_t>(bigEndian ? (b0 << 8) | b1 : (b1 << 8) | b0);
    };
    // Counts whole units, so unitAt never reads past the end; an odd last byte is dropped.
    const size_t count = bytes.size() / 2;
    for (size_t k = 0; k < count; ++k) {
        const char32_t unit = unitAt(2 * k);
        // A high surrogate in the last unit has no partner to read and falls through to the
        // replacement below.
        if (unit >= 0xD800 && unit <= 0xDBFF && k + 1 < count) {
            const char32_t low = unitAt(2 * (k + 1));
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // For the pair D83D DE00: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                utf8::Append(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                ++k;
                continue;
            }
        }
        // Only the lone surrogate itself is replaced; the unit after it is read on its own in the
        // next round.
        utf8::Append(out, unit >= 0xD800 && unit <= 0xDFFF ? char32_t{0xFFFD} : unit);
    }
    return out;
}

} // namespace

IniDocument IniDocument::Parse(std::string_view text) {
    // A file saved as UTF-16 reads as the same text; it is written back as UTF-8 with a mark.
    std::string converted;
    if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF")) {
        // The UTF-8 mark put in front makes the check below set m_bom, as for a file that had one.
        // From here on the text is a view into the converted string, which has to live until the
        // lines are copied.
        converted = "\xEF\xBB\xBF" + FromUtf16(text.substr(2), text[0] == '\xFE');
        text = converted;
    }
    IniDocument doc;
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        doc.m_bom = true;
        text.remove_prefix(3);
    }
    size_t firstBreak = text.find_first_of("\r\n");
    // The first line break decides for the whole document which line end Serialize writes; a lone
    // CR counts as CR LF here.
    doc.m_crlf = firstBreak != std::string_view::npos && text[firstBreak] == '\r';
    doc.m_finalNewline = text.empty() || text.back() == '\n' || text.back() == '\r';

    // Lines end at CR LF, LF or a lone CR (as old Mac editors save).
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t end = text.find_first_of("\r\n", pos);
        std::string_view raw =
            text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
        // CR LF is stepped over as one break, or each such line would be followed by an empty one:
        // in "a=1\r\nb=2" the break is at 3 and the next line starts at 5. A break at the very end
        // adds no empty line; m_finalNewline remembers it.
        pos = end == std::string_view::npos
                  ? text.size()
                  : end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);

        Line line;
        line.Raw = std::string(raw);
        std::string trimmed = TrimBlanks(raw);
        if (trimmed.empty() || trimmed[0] == ';' || trimmed[0] == '#') {
            line.Kind = LineKind::Other;
        } else if (trimmed[0] == '[' && trimmed.back() == ']') {
            // Tested before the "=", so "[a=b]" is a section. The text has at least two characters
            // here, since one alone cannot be both brackets, so size() - 2 does not wrap.
            line.Kind = LineKind::Section;
            line.Name = TrimBlanks(std::string_view(trimmed).substr(1, trimmed.size() - 2));
        } else if (size_t eq = trimmed.find('='); eq != std::string::npos) {
            // The first "=" splits the line, so "a=b=c" is the key "a" with the value "b=c". A
            // line with no "=" keeps the kind Other and survives through its Raw text.
            line.Kind = LineKind::Entry;
            line.Name = TrimBlanks(std::string_view(trimmed).substr(0, eq));
            line.Value = TrimBlanks(std::string_view(trimmed).substr(eq + 1));
        }
        doc.m_lines.push_back(std::move(line));
    }
    return doc;
}

// Writes only Raw, so whoever changes the Name or Value of a line must rebuild its Raw as well.
std::string IniDocument::Serialize() const {
    const char* lineEnd = m_crlf ? "\r\n" : "\n";
    std::string out;
    if (m_bom) out += "\xEF\xBB\xBF";
    for (size_t i = 0; i < m_lines.size(); ++i) {
        out += m_lines[i].Raw;
        if (i + 1 < m_lines.size() || m_finalNewline) out += lineEnd;
    }
    return out;
}

// The flag is set anew at each section line, so the search goes on into later sections of the same
// name. Entries above the first section line are never found.
std::optional<std::string> IniDocument::Value(std::string_view section, std::string_view key) const {
    bool inSection = false;
    for (const Line& line : m_lines) {
        if (line.Kind == LineKind::Section)
            inSection = EqualsIgnoringCase(line.Name, section);
        else if (inSection && line.Kind == LineKind::Entry && EqualsIgnoringCase(line.Name, key))
            return line.Value;
    }
    return std::nullopt;
}

void IniDocument::SetValue(std::string_view section, std::string_view key, std::string_view value) {
    // Cleaned the way Parse would read it, so that Value gives the same text before and after
    // saving; a line break left in would start a new line at the next reading.
    std::string cleanValue = TrimBlanks(WithoutLineBreaks(value));
    bool inSection = false;
    size_t lastOfSection = std::string::npos; // index after which a new key goes
    for (size_t i = 0; i < m_lines.size(); ++i) {
        Line& line = m_lines[i];
        if (line.Kind == LineKind::Section) {
            inSection = EqualsIgnoringCase(line.Name, section);
            // A repeated section line does not move the place by itself; only entries or comments
            // below it do.
            if (inSection && lastOfSection == std::string::npos) lastOfSection = i;
        } else if (inSection && line.Kind == LineKind::Entry) {
            if (EqualsIgnoringCase(line.Name, key)) {
                line.Value = cleanValue;
                // The key keeps the spelling of the file, but blanks around the "=" go: "Key =
                // old" becomes "Key=new".
                line.Raw = line.Name + "=" + cleanValue;
                return;
            }
            // Blank lines do not move the place, so a new key lands above the gap before the next
            // section: with "[a]", "x=1", "" and "[b]" it goes in at index 2.
            lastOfSection = i;
        } else if (inSection && line.Kind == LineKind::Other && !TrimBlanks(line.Raw).empty()) {
            lastOfSection = i; // keep comments inside the section above the new key
        }
    }

    Line entry;
    entry.Kind = LineKind::Entry;
    entry.Name = std::string(key);
    entry.Value = cleanValue;
    entry.Raw = entry.Name + "=" + cleanValue;
    // Set for every added key, even one put in the middle, so the text then ends with a line break
    // whether or not it had one.
    m_finalNewline = true;
    if (lastOfSection != std::string::npos) {
        m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(lastOfSection + 1), std::move(entry));
        return;
    }

    // A new section at the end, set off by an empty line.
    if (!m_lines.empty() && !TrimBlanks(m_lines.back().Raw).empty()) m_lines.push_back(Line{});
    Line header;
    header.Kind = LineKind::Section;
    header.Name = std::string(section);
    header.Raw = "[" + header.Name + "]";
    m_lines.push_back(std::move(header));
    m_lines.push_back(std::move(entry));
}

bool IniDocument::HasSection(std::string_view section) const {
    return std::any_of(m_lines.begin(), m_lines.end(), [&](const Line& line) {
        return line.Kind == LineKind::Section && EqualsIgnoringCase(line.Name, section);
    });
}

namespace {

// Folds with the same AsciiLower as EqualsIgnoringCase, so Sections joins exactly the names that
// Value and Entries take as equal.
std::string AsciiLowerCopy(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = AsciiLower(c);
    return out;
}

} // namespace

std::vector<std::string> IniDocument::SectionNames() const {
    std::vector<std::string> names;
    for (Section& section : Sections())
        names.push_back(std::move(section.Name));
    return names;
}

size_t IniDocument::SectionCount(std::string_view section) const {
    size_t count = 0;
    for (const Line& line : m_lines)
        if (line.Kind == LineKind::Section && EqualsIgnoringCase(line.Name, section)) ++count;
    return count;
}

std::vector<IniDocument::Section> IniDocument::Sections() const {
    std::vector<Section> sections;
    // Section names fold to lower case for the lookup, so repeated sections join the first one.
    std::unordered_map<std::string, size_t> indexOf;
    // An index and not a pointer, since the vector may move its sections as it grows.
    size_t current = std::string::npos;
    for (const Line& line : m_lines) {
        if (line.Kind == LineKind::Section) {
            // The size is the index a new section is about to get. For "[A]", "[b]", "[a]" the
            // indexes are 0, 1 and 0 again, and the spelling "A" stays.
            auto [it, added] = indexOf.try_emplace(AsciiLowerCopy(line.Name), sections.size());
            if (added) sections.push_back(Section{line.Name, {}});
            current = it->second;
        } else if (current != std::string::npos && line.Kind == LineKind::Entry) {
            sections[current].Entries.emplace_back(line.Name, line.Value);
        }
    }
    return sections;
}

// A key that occurs twice is listed twice, whereas Value gives only its first entry.
std::vector<std::pair<std::string, std::string>> IniDocument::Entries(std::string_view section) const {
    std::vector<std::pair<std::string, std::string>> entries;
    bool inSection = false;
    for (const Line& line : m_lines) {
        if (line.Kind == LineKind::Section)
            inSection = EqualsIgnoringCase(line.Name, section);
        else if (inSection && line.Kind == LineKind::Entry)
            entries.emplace_back(line.Name, line.Value);
    }
    return entries;
}

} // namespace norvanta
