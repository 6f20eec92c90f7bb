#pragma once

#include "base/text_lookup.h"

#include <string>
#include <string_view>

namespace norvanta {

// Texts generated from the command and option tables.
std::string HelpText();    // --help, at most 80 columns wide
std::string VersionText(); // --version
// Every profile entry with its kind, range or items and default (--list-options).
std::string ProfileOptionList(const TextLookup& text);
std::string JoinedCommandNames(); // "preview, rename or undo"

// "man": the manual page norvanta-cli(1) in roff; "bash", "zsh", "fish": a completion script.
// Throws UsageError for any other kind.
std::string GeneratedText(std::string_view kind);

} // namespace norvanta
