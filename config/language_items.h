// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The items of the drop-down lists in the user's language.

#include "base/text_lookup.h"
#include "rules/rename_options.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace norvanta {

// The drop-down items of a control in one language; empty for a control that is no drop-down.
std::vector<std::string> DropDownItems(std::string_view control, const TextLookup& lookup);

// The drop-down item texts and tag descriptions of every shipped language, so that a profile
// written in one language reads the same in any other.
class ShippedItemTexts {
public:
    // The built-in texts, then one lookup per language.
    explicit ShippedItemTexts(const std::vector<TextLookup>& languages);

    // The item of the drop-down that the text names in any of the languages.
    std::optional<int> Item(std::string_view control, std::string_view text) const;
    // The bare tag whose description in any of the languages is exactly the text.
    std::optional<std::string> Tag(std::string_view text) const;

private:
    struct Language {
        std::vector<std::string> Transform;
        std::vector<std::string> InsertDirection;
        std::vector<std::string> DeleteDirection;
        TagDescriptionList Tags;
    };
    const std::vector<std::string>* ItemsOf(const Language& language, std::string_view control) const;

    std::vector<Language> m_languages;
};

// The built-in texts and those of each language file in the folder (hidden files are none).
ShippedItemTexts ReadShippedItemTexts(const std::string& languageFolder);
// Those of the language folder in use, read once per folder for the whole process.
const ShippedItemTexts& ShippedItems();

} // namespace norvanta
