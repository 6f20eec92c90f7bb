// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The manual page and the shell completions, generated from the option table.

#include "base/text_lookup.h"

#include <string>

namespace norvanta {

// The manual page norvanta-cli(1) in roff, and the bash, zsh and fish completions, all made
// from the command and option tables.
// The manual page's texts that come from the language files (the tags) are those of `text`.
std::string ManPage(const TextLookup& text);
std::string BashCompletion();
std::string ZshCompletion();
std::string FishCompletion();

// Writes FOLDER/man/norvanta-cli.1 and FOLDER/completions/{norvanta-cli.bash, _norvanta-cli,
// norvanta-cli.fish}; throws UsageError when a file cannot be written.
void WriteGeneratedDocs(const std::string& folder);

} // namespace norvanta
