// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// UTF-8 by code point (length, offsets, decoding) for the rename rules, which count characters.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace norvanta::utf8 {

// Byte length of the character that starts at `pos`: a complete, well-formed UTF-8 sequence
// is one character, and so is every byte that is not part of one (file names on Linux may
// hold any bytes, and those are kept as they are).
size_t CharLength(std::string_view text, size_t pos);

// Number of characters in the text.
size_t Length(std::string_view text);

// Byte offset of the character with the given 0-based index; text.size() when past the end.
size_t ByteOffset(std::string_view text, size_t charIndex);

// Character index of a byte offset that lies on a character boundary.
size_t CharIndex(std::string_view text, size_t byteOffset);

// Decodes one character; an invalid byte yields 0xFFFFFFFF (never a valid code point).
inline constexpr char32_t kInvalid = 0xFFFFFFFF;
char32_t Decode(std::string_view text, size_t pos, size_t* length);

void Append(std::string& out, char32_t codePoint);

bool IsValid(std::string_view text);

} // namespace norvanta::utf8
