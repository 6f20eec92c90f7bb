#pragma once

#include <string>

namespace norvanta {

// The manual page norvanta-cli(1) in roff, and the bash, zsh and fish completions, all made
// from the command and option tables.
std::string ManPage();
std::string BashCompletion();
std::string ZshCompletion();
std::string FishCompletion();

// Writes FOLDER/man/norvanta-cli.1 and FOLDER/completions/{norvanta-cli.bash, _norvanta-cli,
// norvanta-cli.fish}; throws UsageError when a file cannot be written.
void WriteGeneratedDocs(const std::string& folder);

} // namespace norvanta
