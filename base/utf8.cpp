// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/utf8.h"

namespace norvanta::utf8 {

// Walks a text one character at a time for the functions below, which all step by the length given
// here. That length is 1 unless a whole sequence is accepted, so a bad byte counts as one
// character and a walk always moves on. `pos` must lie inside the text, since its byte is read
// unchecked.
char32_t Decode(std::string_view text, size_t pos, size_t* length) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    const unsigned char b0 = s[pos];
    *length = 1;
    if (b0 < 0x80) return b0;
    size_t need;
    char32_t cp;
    char32_t min;
    // C0 and C1 are left out because they could only begin overlong forms of ASCII.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 1, cp = b0 & 0x1F, min = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2, cp = b0 & 0x0F, min = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3, cp = b0 & 0x07, min = 0x10000;
    } else {
        return kInvalid;
    }
    // pos + need is the index of the last byte wanted: E4 B8 at the end of a text has need 2 but
    // only one byte left.
    if (pos + need >= n) return kInvalid;
    for (size_t i = 1; i <= need; ++i) {
        const unsigned char b = s[pos + i];
        if ((b & 0xC0) != 0x80) return kInvalid;
        cp = (cp << 6) | (b & 0x3F);
    }
    // `min` rejects overlong forms: E0 80 80 decodes to 0, below 0x800. ED A0 80 gives the
    // surrogate 0xD800.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kInvalid;
    *length = need + 1;
    return cp;
}

size_t CharLength(std::string_view text, size_t pos) {
    size_t len;
    Decode(text, pos, &len);
    return len;
}

size_t Length(std::string_view text) {
    size_t count = 0;
    for (size_t pos = 0; pos < text.size(); pos += CharLength(text, pos))
        ++count;
    return count;
}

size_t ByteOffset(std::string_view text, size_t charIndex) {
    size_t pos = 0;
    for (; pos < text.size() && charIndex > 0; --charIndex)
        pos += CharLength(text, pos);
    return pos;
}

// An offset inside a character counts that character too: offset 1 in a two-byte one gives 1.
size_t CharIndex(std::string_view text, size_t byteOffset) {
    size_t count = 0;
    for (size_t pos = 0; pos < byteOffset && pos < text.size(); pos += CharLength(text, pos))
        ++count;
    return count;
}

void Append(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        // U+4E2D becomes E4 B8 AD: the top 4 bits, then two groups of 6.
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

bool IsValid(std::string_view text) {
    for (size_t pos = 0; pos < text.size();) {
        size_t len;
        if (Decode(text, pos, &len) == kInvalid) return false;
        pos += len;
    }
    return true;
}

} // namespace norvanta::utf8
