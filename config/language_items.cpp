// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/language_items.h"

#include "config/language.h"
#include "config/settings_file.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

namespace norvanta {

// Gives the item texts of the drop-down lists in one language, and leads a text in any known
// language back to its item index or bare tag. ReadShippedItemTexts gathers one lookup per
// language file, and the ShippedItemTexts constructor turns the lookups into lists that Item and
// Tag search in order, the first match winning. ShippedItems keeps one such table per folder. The
// control names tested here and in ItemsOf have to stay the same.
std::vector<std::string> DropDownItems(std::string_view control, const TextLookup& lookup) {
    if (control == "ComboBoxTransform") return TransformItems(lookup);
    if (control == "ComboBoxInsertDirection") return InsertDirectionItems(lookup);
    if (control == "ComboBoxDeleteDirection") return DeleteDirectionItems(lookup);
    return {};
}

ShippedItemTexts::ShippedItemTexts(const std::vector<TextLookup>& languages) {
    // The built-in texts go first, so they win where a language file uses the same text for
    // another item.
    std::vector<TextLookup> all = {BuiltInText};
    all.insert(all.end(), languages.begin(), languages.end());
    for (const TextLookup& lookup : all)
        m_languages.push_back({TransformItems(lookup), InsertDirectionItems(lookup),
                               DeleteDirectionItems(lookup), TagDescriptions(lookup)});
}

const std::vector<std::string>* ShippedItemTexts::ItemsOf(const Language& language,
                                                          std::string_view control) const {
    if (control == "ComboBoxTransform") return &language.Transform;
    if (control == "ComboBoxInsertDirection") return &language.InsertDirection;
    if (control == "ComboBoxDeleteDirection") return &language.DeleteDirection;
    return nullptr;
}

std::optional<int> ShippedItemTexts::Item(std::string_view control, std::string_view text) const {
    // An empty text is "none chosen", never an item, even where a language leaves an item blank.
    if (text.empty()) return std::nullopt;
    for (const Language& language : m_languages) {
        const std::vector<std::string>* items = ItemsOf(language, control);
        // The control name does not depend on the language, so the first language already settles
        // that it is no drop-down.
        if (!items) return std::nullopt;
        auto it = std::find(items->begin(), items->end(), text);
        // The position is the item, whichever language matched: the third text of a list gives 2.
        if (it != items->end()) return static_cast<int>(it - items->begin());
    }
    return std::nullopt;
}

std::optional<std::string> ShippedItemTexts::Tag(std::string_view text) const {
    if (text.empty()) return std::nullopt;
    for (const Language& language : m_languages)
        for (const auto& [tag, description] : language.Tags)
            if (description == text) return tag;
    return std::nullopt;
}

ShippedItemTexts ReadShippedItemTexts(const std::string& languageFolder) {
    std::vector<std::string> files = ListFilesRecursive(languageFolder);
    // A stable order, so a text two languages give different items always reads the same way.
    std::sort(files.begin(), files.end());
    std::vector<TextLookup> languages;
    for (const std::string& file : files) {
        const std::string name = file.substr(file.rfind('/') + 1);
        if (name.starts_with('.') || !name.ends_with(".ini") || FileBaseName(name) == kTemplateLanguageName)
            continue;
        languages.push_back(LanguageFileLookup(file));
    }
    return ShippedItemTexts(languages);
}

const ShippedItemTexts& ShippedItems() {
    // Keyed by folder: tests move the program, and with it its language folder.
    static std::mutex mutex;
    static std::map<std::string, std::unique_ptr<const ShippedItemTexts>> byFolder;
    const std::string folder = LanguageFolder();
    // Held while the folder is read, so two threads asking at once do not both read it.
    std::lock_guard lock(mutex);
    // A new folder gets a null slot here. Slots are not removed or refilled, so the returned
    // reference stays valid after the lock is released.
    std::unique_ptr<const ShippedItemTexts>& texts = byFolder[folder];
    if (!texts) texts = std::make_unique<const ShippedItemTexts>(ReadShippedItemTexts(folder));
    return *texts;
}

} // namespace norvanta
