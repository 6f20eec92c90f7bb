/*
 * Holds the shipped language files and the text registry to each other. The registry is the
 * reference: its keys, default texts and component names say what a language file must contain,
 * and the parameterised tests run these checks once for each shipped file. Further tests compare
 * the Chinese file with the built-in defaults and look for Chinese characters in the English one.
 * In the other direction, a recording lookup catches texts that the rules ask for but the registry
 * does not hold.
 */
#include "base/atomic_file.h"
#include "base/ini_document.h"
#include "config/language.h"
#include "config/text_registry.h"
#include "rules/rename_options.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace norvanta {
namespace {

// The path climbs two levels from the test data folder, so moving either folder breaks these
// tests.
std::string ShippedFilePath(const char* name) {
    return std::string(NORVANTA_TEST_DATA_DIR) + "/../../Language/" + name;
}

// Place holders of a text, in order ("%s", "%d").
std::string PlaceHolders(std::string_view text) {
    // Writing i + 1 < size() keeps an empty text out of the loop; size() - 1 would wrap around to
    // a huge number. For "%s: %d" the result is "%s%d", so a changed order counts as a difference.
    std::string found;
    for (size_t i = 0; i + 1 < text.size(); ++i)
        if (text[i] == '%' && (text[i + 1] == 's' || text[i + 1] == 'd')) found += text.substr(i, 2);
    return found;
}

bool HasChineseCharacter(std::string_view text) {
    // The CJK ideographs all start with a lead byte from E4 to E9 in UTF-8.
    return std::any_of(text.begin(), text.end(), [](char c) {
        // Plain char may be signed, and a byte such as 0xE5 would then be negative and never reach
        // the range.
        auto byte = static_cast<unsigned char>(c);
        return byte >= 0xE4 && byte <= 0xE9;
    });
}

class ShippedLanguageFile : public ::testing::TestWithParam<const char*> {};

TEST_P(ShippedLanguageFile, CoversEveryKeyAndEveryVisibleComponent) {
    const std::string path = ShippedFilePath(GetParam());
    const Result<std::string> text = ReadFileContent(path);
    ASSERT_TRUE(text.has_value()) << text.error().Message;
    IniDocument document = IniDocument::Parse(*text);
    // Exactly one section is allowed, so an entry under a mistyped heading cannot go unnoticed.
    ASSERT_EQ(document.SectionNames(), (std::vector<std::string>{"Language"}));

    for (std::string_view key : RegisteredKeys()) {
        std::optional<std::string> value = document.Value("Language", key);
        // This has to stop the test, because the checks below dereference the value.
        ASSERT_TRUE(value.has_value()) << GetParam() << " lacks key " << key;
        EXPECT_FALSE(value->empty()) << key;
        // Arguments are filled in by position, so a translation must keep the same place holders
        // in the same order as the default text.
        EXPECT_EQ(PlaceHolders(*value), PlaceHolders(*RegisteredDefault(key))) << key;
    }
    for (const auto* components : {&MainWindowComponents(), &FileTimeWindowComponents()})
        for (const ComponentCaption& component : *components) {
            std::optional<std::string> value = document.Value("Language", component.Name);
            ASSERT_TRUE(value.has_value()) << GetParam() << " lacks component " << component.Name;
            EXPECT_FALSE(value->empty()) << component.Name;
        }

    // Loaded as the main window loads it, every key resolves through the table too.
    LanguageTable table;
    // The lookup returns the given default for a missing or blank value. The control character
    // serves as a default that no real text equals, so getting it back means the key did not
    // resolve.
    ASSERT_TRUE(LoadLanguageTable(path, table).has_value());
    for (std::string_view key : RegisteredKeys())
        EXPECT_NE(table.Lookup(key, "\x01"), "\x01") << key;
}

TEST_P(ShippedLanguageFile, KeepsTagDescriptionsDistinct) {
    // The preset list finds a tag by its description, so no two may be equal.
    TextLookup lookup = LanguageFileLookup(ShippedFilePath(GetParam()));
    std::set<std::string> descriptions;
    for (const auto& [tag, description] : TagDescriptions(lookup)) {
        // The second member is false when the set already holds the description, which makes a
        // duplicate fail here.
        EXPECT_TRUE(descriptions.insert(description).second) << description;
        EXPECT_EQ(description.rfind(tag, 0), 0u) << "a description starts with its tag: " << description;
    }
}

INSTANTIATE_TEST_SUITE_P(Shipped, ShippedLanguageFile, ::testing::Values("ENG.ini", "CNS.ini"));

TEST(ShippedLanguageFiles, EnglishHoldsNoChineseText) {
    const Result<std::string> text = ReadFileContent(ShippedFilePath("ENG.ini"));
    ASSERT_TRUE(text.has_value()) << text.error().Message;
    IniDocument document = IniDocument::Parse(*text);
    for (const auto& [key, value] : document.Entries("Language"))
        EXPECT_FALSE(HasChineseCharacter(value)) << key << "=" << value;
}

TEST(ShippedLanguageFiles, ChineseTextsAreTheBuiltInDefaults) {
    const Result<std::string> text = ReadFileContent(ShippedFilePath("CNS.ini"));
    ASSERT_TRUE(text.has_value()) << text.error().Message;
    IniDocument document = IniDocument::Parse(*text);
    for (std::string_view key : RegisteredKeys()) {
        // A value in the file is a single line with its outer blanks trimmed. The default is
        // brought to the same form first: a default "a\r\nb" must stand in the file as "ab".
        std::string expected = TrimBlanks(*RegisteredDefault(key));
        expected.erase(
            std::remove_if(expected.begin(), expected.end(), [](char c) { return c == '\r' || c == '\n'; }),
            expected.end());
        EXPECT_EQ(document.Value("Language", key), expected) << key;
    }
}

// Every text the rules look up must be in the registry with the same default.
TEST(TextRegistry, HoldsEveryTextTheRulesLookUp) {
    std::vector<std::pair<std::string, std::string>> asked;
    // Handing the default back lets the rules build their lists as usual while every request is
    // noted. Key and text are stored as strings, since the views need not outlive the call.
    TextLookup recorder = [&](std::string_view key, std::string_view defaultText) {
        asked.emplace_back(key, defaultText);
        return std::string(defaultText);
    };
    TransformItems(recorder);
    DeleteDirectionItems(recorder);
    InsertDirectionItems(recorder);
    TagDescriptions(recorder);
    // Without this check an empty record would pass the loop below without testing anything.
    ASSERT_FALSE(asked.empty());
    const auto& registry = TextRegistry();
    for (const auto& [key, defaultText] : asked) {
        bool found = std::any_of(registry.begin(), registry.end(), [&](const TextKey& text) {
            // Key and default must match in the same entry; a known key with another default text
            // fails.
            return text.Key == key && text.Default == defaultText;
        });
        EXPECT_TRUE(found) << key << " / " << defaultText;
    }
}

TEST(TextRegistry, KeysAndComponentsAreUnique) {
    const std::vector<std::string_view> keys = RegisteredKeys();
    // This is a lower bound, so new keys can be added without touching the test.
    EXPECT_GE(keys.size(), 124u);
    EXPECT_EQ(RegisteredDefault("UndoFailed"), "撤销失败的文件数：%d");
    EXPECT_EQ(RegisteredDefault("<n3s10i2#>"), "<n3s10i2#>  数字递增(3、10和2为变量)，如：010、012、014");
    EXPECT_EQ(RegisteredDefault("Clear"), "清空文件列表");
    // An unknown key gives no value, which differs from a key whose text is empty.
    EXPECT_EQ(RegisteredDefault("nothing"), std::nullopt);

    std::set<std::string_view> names;
    for (const ComponentCaption& component : MainWindowComponents())
        EXPECT_TRUE(names.insert(component.Name).second) << component.Name;
    EXPECT_EQ(DesignCaption("LabelSelectAll"), "全选");
    EXPECT_EQ(DesignCaption("Button4"), "同步");
    EXPECT_EQ(DesignCaption("Nothing"), std::nullopt);
}

} // namespace
} // namespace norvanta
