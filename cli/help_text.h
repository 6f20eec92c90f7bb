// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The texts of norvanta-cli --help.

#include "base/text_lookup.h"
#include "cli/option_table.h"

#include <string>
#include <string_view>
#include <vector>

namespace norvanta {

// Texts generated from the command and option tables.
std::string HelpText();    // --help, at most 80 columns wide
std::string VersionText(); // --version
// Every profile entry with its kind, range or items and default (--list-options).
std::string ProfileOptionList(const TextLookup& text);
std::string JoinedCommandNames(); // "preview, rename or undo"
// --language-template: made from the English file of the language folder.
std::string LanguageTemplateText();
// --check-language: prints each file's problems, against the English file beside it (else the
// program's); 0 when all are complete, else 1.
int CheckLanguageFiles(const std::vector<std::string>& files);

// The tags of the window's tag list, in its order, each with its meaning in the language of
// `text` and an example (--list-tags and the manual page's TAGS).
struct TagLine {
    std::string Tag;
    std::string Meaning;
    std::string_view Example;
};
std::vector<TagLine> TagLines(const TextLookup& text);
std::string TagListText(const TextLookup& text);

// Everyday tasks as a user would put them, each with its command line.
struct EverydayTask {
    std::string_view Task;
    std::string_view Command;
};
const std::vector<EverydayTask>& EverydayTasks();

// Pieces the help shares with the manual page.
std::string_view CliDescription();
const std::vector<std::string_view>& CliExamples();
std::string_view ScriptModeDescription();       // what --lua and --script scripts see
const std::vector<OptionGroup>& OptionGroups(); // in the order they are shown
std::string_view OptionGroupTitle(OptionGroup group);

} // namespace norvanta
