// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The translator's kit: the template of a new language file, made from the text registry and
// the English file, and the check of a language file against them (every key, no stray key,
// the place holders of the English text). norvanta-cli and the tests use both.

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace norvanta {

// The template: every key with its English text (the built-in default where the English file
// lacks one) and a comment on where it shows and what its place holders stand for.
std::string LanguageTemplate(std::string_view englishFileText);

// The place holders of a text in order ("%s%d"), as FormatText fills them.
std::string PlaceHolders(std::string_view text);
// The named place holders of a text ("{line}"), filled by name wherever they stand.
std::set<std::string> NamedPlaceHolders(std::string_view text);

// What is wrong with a language file, one line each ("missing key Refresh"); empty when it is
// complete. The English file is the reference for place holders; for the English file itself
// the built-in defaults are.
std::vector<std::string> CheckLanguageFile(std::string_view fileText, std::string_view englishFileText,
                                           bool isEnglish);

} // namespace norvanta
