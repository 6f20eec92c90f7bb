// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/language_kit.h"

#include "base/ini_document.h"
#include "config/language.h"
#include "config/plural_rules.h"
#include "config/text_registry.h"

#include <algorithm>
#include <map>
#include <set>

namespace norvanta {

namespace {

// Builds the template of a new language file and checks a finished file for missing, empty,
// mismatched and extra keys. Both LanguageTemplate and CheckLanguageFile go through the registered
// texts first, with the plural forms of counted ones, and then through the component captions not
// yet met. The heading and note tables feed the template only. Both functions find place holders
// through PlaceHolders, and the check also compares the named ones.
constexpr std::string_view kSection = "Language";

// Where a run of keys shows, by the key that starts it in the registry's order.
struct Heading {
    // Compared exactly with the key being written. If that key is renamed or moved in the
    // registry, its heading disappears or moves with it.
    std::string_view FirstKey;
    std::string_view Title;
};
// The order of this table does not shape the template: a title appears when its key comes up in
// the registry.
constexpr Heading kHeadings[] = {
    {"NoSelect", "Page Name: the items of the Convert drop-down"},
    {"<name>", "Tag descriptions in the template and insert drop-downs. Each starts with its tag, "
               "which stays as it is; no two may be alike"},
    {"DragFiles", "Main window: hints and notes"},
    {"AddFile", "Tool bar hints (also file dialog titles)"},
    {"Replace", "Text mode page"},
    {"AddTemplate", "Template page, the tag note and rename profiles"},
    {"InvalidBoolean", "Messages about a profile entry that cannot be read"},
    {"Before", "Insert and Delete pages: drop-down items"},
    {"Items", "List: status bar, column titles and the row menu"},
    {"Loading", "Adding, importing and exporting the list"},
    {"Same", "Statuses of a rename and the summary in the status bar"},
    {"JournalFailed", "Run journals, recovery after a crash, and the Rename history window"},
    {"SameTargetAsRow", "Why a row cannot be renamed as asked (status column and norvanta-cli)"},
    {"SaveSize", "Settings dialog"},
    {"Modify file time", "File-time window"},
    {"AboutRights", "About and Donate windows (the Donate title may keep \"Donate\" after your word)"},
};
constexpr Heading kComponentHeadings[] = {
    {"MenuFile", "Menu bar (\"&\" marks the access key; keep one per menu)"},
    {"ToolButtonAddFile", "Tool bar button captions and the tool bar's menu"},
    {"TabSheet1", "Option pages and their controls"},
    {"LabelSelectAll", "Links under the list"},
    {"LabelCreateTime", "File-time window controls"},
};

// What a text's place holders stand for, and where a single text shows when its heading does
// not say enough.
const std::map<std::string_view, std::string_view>& Notes() {
    // A note found here takes the place of the automatic "place holders" remark. It explains the
    // place holders in the order they have in the text, so a changed text needs its note changed
    // too.
    static const std::map<std::string_view, std::string_view> notes = {
        {"InvalidBoolean", "%s: the entry's name, %s: its value"},
        {"InvalidNumber", "%s: the entry's name, %s: its value, %s and %s: the lowest and highest number"},
        {"InvalidItem", "%s: the entry's name, %s: its value"},
        {"WriteFileFailed", "%s: the file, %s: the system's reason"},
        {"TemplateNote", "Shown in the note of the template page's \"?\""},
        {"Items", "The word after a number of rows (the status bar now shows RowCount)"},
        {"Selected", "The word for checked rows (the status bar now shows RowsChecked)"},
        {"RowCount", "Status bar: %d: the number of rows, \"12 items\""},
        {"RowsChecked",
         "Status bar: %d: the number of rows, %d: how many are checked; the form follows the first"},
        {"Unchanged", "Status of a row the rename left as it was"},
        {"InvalidFindRegex",
         "Named place holders {line}, {pattern}, {reason} (the engine's English words) and {offset}; "
         "leave out what your language cannot show"},
        {"Item", "After each number of the rename summary: \"Succeeded 3 files\""},
        {"UndoFailed", "%d: the number of files"},
        {"JournalFailed", "%s: the system's reason"},
        {"UndoRefused", "%s: the reason"},
        {"InterruptedRun?",
         "Question at start after a crash. %s: the run's number, %s: its time, %s: its folder, then four "
         "numbers of files: under the old names, under the new names, in between, not found"},
        {"Recovered", "%s, %s, %s: numbers of files moved, already in place, failed"},
        {"RecoverFailed", "%s: the reason"},
        {"UndoRun?", "%s: the run's number"},
        {"RunKindUndo", "%s: the number of the run undone"},
        {"RunKindRedo", "%s: the number of the undo turned back"},
        {"RunDoneWithFailures", "%s: the number of moves that failed"},
        {"RunTurnedBack", "Added to a run's state; %s: the number of the run that undid it"},
        {"SameTargetAsRow", "%d: the other row's number"},
        {"TargetKept", "%d: the row that keeps the name"},
        {"InvalidRegex", "%s: the error of the regular expression"},
        {"Conflicts", "Link under the list; %d: the number of rows that cannot be renamed"},
        {"RenameOthers?", "%d: the number of rows that cannot be renamed"},
        {"SettingsFolder", "Followed by the folder"},
        {"LogFolder", "Followed by the folder"},
        {"From", "Delete page: the word before the number of characters"},
        {"ToEnd", "Delete page: the item that deletes to the end of the name"},
    };
    return notes;
}

// Fits a built-in text into a single-line value. Carriage returns go first, so "a\r\nb" becomes "a
// b" with one blank.
std::string OneLine(std::string_view text) {
    std::string line(text);
    std::erase_if(line, [](char c) { return c == '\r'; });
    std::replace(line.begin(), line.end(), '\n', ' ');
    return line;
}

// An empty result means that the key starts no group, and the callers then write no heading.
std::string TitleOf(std::string_view key, const Heading* begin, const Heading* end) {
    for (const Heading* heading = begin; heading != end; ++heading)
        if (heading->FirstKey == key) return std::string(heading->Title);
    return {};
}

// Names used in both windows are listed once, at their first place. The order matters, because the
// component headings are written when their first name comes up.
std::vector<std::string_view> ComponentNames() {
    std::vector<std::string_view> names;
    for (const auto* components : {&MainWindowComponents(), &FileTimeWindowComponents()})
        for (const ComponentCaption& component : *components)
            if (std::find(names.begin(), names.end(), component.Name) == names.end())
                names.push_back(component.Name);
    return names;
}

// Folds ASCII letters only and leaves other bytes alone, so UTF-8 sequences stay whole.
std::string FoldCase(std::string_view text) {
    std::string folded(text);
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return folded;
}

} // namespace

// Collects names with their braces, made of lower-case letters and underscores only, so "{2,3}"
// and "{}" are passed over. The search goes on right after the opening brace, not after the
// closing one: in "{a{line}" the first try gives "a{line" and fails, and the second finds
// "{line}".
std::set<std::string> NamedPlaceHolders(std::string_view text) {
    std::set<std::string> names;
    for (size_t open = text.find('{'); open != std::string_view::npos; open = text.find('{', open + 1)) {
        const size_t close = text.find('}', open);
        // Without a closing brace after this point, no later opening brace can have one either.
        if (close == std::string_view::npos) break;
        const std::string_view name = text.substr(open + 1, close - open - 1);
        if (!name.empty() &&
            std::all_of(name.begin(), name.end(), [](char c) { return (c >= 'a' && c <= 'z') || c == '_'; }))
            names.emplace(text.substr(open, close - open + 1));
    }
    return names;
}

std::string PlaceHolders(std::string_view text) {
    std::string found;
    // Written as i + 1 < size, so the next character can be read and an empty text does not wrap
    // below zero.
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '%') continue;
        // A doubled percent sign is passed over as a pair, so the "%s" inside "100%%s" does not
        // count.
        if (text[i + 1] == '%') {
            ++i;
            continue;
        }
        // The order of appearance is kept: "%d of %s" gives "%d%s". A percent sign before any
        // other character is ignored.
        if (text[i + 1] == 's' || text[i + 1] == 'd') found += text.substr(i, 2);
    }
    return found;
}

// Writes the header with the three keys that describe the language, then the registered texts with
// their notes and plural forms, and last the captions. The result is itself a language file in
// English, with the help for translators in ";" lines.
std::string LanguageTemplate(std::string_view englishFileText) {
    const IniDocument english = IniDocument::Parse(englishFileText);
    const auto englishText = [&english](std::string_view key, std::string_view fallback) {
        std::optional<std::string> value = english.Value(kSection, key);
        // An empty English value counts as absent, so the built-in text is used. Only that
        // fallback can hold line breaks that need folding.
        return value && !value->empty() ? *value : OneLine(fallback);
    };
    std::string out =
        "; Norvanta interface texts: the template of a new language.\n"
        "; Made by \"norvanta-cli --language-template\" from the program's texts; docs/TRANSLATING.md tells\n"
        "; how to start. Save a copy as Language/XXX.ini (three capital letters), translate every value\n"
        "; after \"=\", and keep the keys, the place holders (%s, %d), the tags (<name>) and the\n"
        "; access keys (&) as they are. Values are single lines.\n"
        "[Language]\n"
        "; The language's name in itself, as the settings list shows it.\n";
    out += std::string(kLanguageNameKey) + "=" + englishText(kLanguageNameKey, "English") + "\n";
    out += "; The locales the file is for, most specific first (\"de_DE de_AT de_CH de\"): a user whose\n"
           "; locale is one of them gets this file.\n";
    out += std::string(kLocalesKey) + "=" + englishText(kLocalesKey, "en") + "\n";
    out += "; How counts change words, by the rule's name:\n";
    // The list comes from the table FindPluralRule searches, so the names offered here are the
    // ones a file may use.
    for (const PluralRule& rule : PluralRules())
        out += ";   " + std::string(rule.Name) + ": " + std::string(rule.Languages) + "\n";
    out += "; A text marked \"count\" below has a form for each of the rule's forms: Key.one, Key.few,\n"
           "; with Key itself for every other count.\n";
    out += std::string(kPluralRuleKey) + "=" + englishText(kPluralRuleKey, "one") + "\n";

    // The English file's own rule decides which forms the template shows. For an unknown name this
    // is null, and only the plain keys are written.
    const PluralRule* englishRule = FindPluralRule(englishText(kPluralRuleKey, "one"));
    std::set<std::string_view> written;
    for (const TextKey& text : TextRegistry()) {
        // A key that the registry repeats is written once, with the default of its first entry.
        if (!written.insert(text.Key).second) continue;
        if (std::string title = TitleOf(text.Key, std::begin(kHeadings), std::end(kHeadings)); !title.empty())
            out += "\n; ---- " + title + " ----\n";
        std::string note;
        if (auto found = Notes().find(text.Key); found != Notes().end()) note = found->second;
        // The mark goes before the note, so "Item" reads "count. After each number of the rename
        // summary...". The header above tells translators to look for this word.
        if (IsCountedTextKey(text.Key)) note = "count. " + note;
        // Reached with an empty note only when the key has no entry in Notes and takes no count.
        if (note.empty() && !PlaceHolders(text.Default).empty())
            note = "place holders " + PlaceHolders(text.Default);
        // Added last, so it joins what is there: "place holders %s; no English text yet".
        if (!english.Value(kSection, text.Key))
            note += (note.empty() ? "" : "; ") + std::string("no English text yet");
        if (!note.empty()) out += "; " + note + "\n";
        out += std::string(text.Key) + "=" + englishText(text.Key, text.Default) + "\n";
        if (IsCountedTextKey(text.Key) && englishRule)
            for (std::string_view form : englishRule->Forms) {
                const std::string key = std::string(text.Key) + "." + std::string(form);
                // A form missing from the English file shows the plain key's text, and that one
                // falls back to the built-in default: without "Item.one" the line gets the text of
                // "Item".
                out += key + "=" + englishText(key, englishText(text.Key, text.Default)) + "\n";
            }
    }
    for (const std::string_view name : ComponentNames()) {
        // A caption may share its key with a registered text. The key is then already in the
        // template, and a second line would repeat it.
        if (written.contains(name)) continue;
        written.insert(name);
        if (std::string title = TitleOf(name, std::begin(kComponentHeadings), std::end(kComponentHeadings));
            !title.empty())
            out += "\n; ---- " + title + " ----\n";
        // A name with neither an English text nor a design caption still gets its line, with an
        // empty value to fill in.
        out += std::string(name) + "=" + englishText(name, DesignCaption(name).value_or("")) + "\n";
    }
    return out;
}

// Collects problems instead of stopping at the first, so one run lists them together: foreign
// sections, header keys, registered texts with their forms, captions, and last the extra keys.
// Each key asked for also goes into known, and that set decides what is extra at the end.
std::vector<std::string> CheckLanguageFile(std::string_view fileText, std::string_view englishFileText,
                                           bool isEnglish) {
    std::vector<std::string> problems;
    const IniDocument file = IniDocument::Parse(fileText);
    const IniDocument english = IniDocument::Parse(englishFileText);
    // Lines that do not parse as "key=value" would be lost without a word.
    for (const std::string& name : file.SectionNames())
        if (name != kSection) problems.push_back("section [" + name + "]: every text belongs in [Language]");

    // Only the presence of these keys is tested here; the name of the rule is looked up next.
    for (std::string_view key : {kLanguageNameKey, kLocalesKey, kPluralRuleKey})
        if (!file.Value(kSection, key)) problems.push_back("missing key " + std::string(key));
    // A missing rule was reported just above and leaves an empty name here, which is not reported
    // again as unknown. The rule is then null, and no plural forms are asked for.
    const std::string ruleName = TrimBlanks(file.Value(kSection, kPluralRuleKey).value_or(""));
    const PluralRule* rule = FindPluralRule(ruleName);
    if (!rule && !ruleName.empty()) problems.push_back("unknown plural rule \"" + ruleName + "\"");

    // The text to compare with: the English file's for another language, else the built-in default
    // or the design caption. The English file is held against the built-in texts, since comparing
    // it with itself would find nothing.
    const auto reference = [&](std::string_view key) -> std::string {
        if (!isEnglish)
            if (std::optional<std::string> value = english.Value(kSection, key)) return *value;
        return std::string(RegisteredDefault(key).value_or(DesignCaption(key).value_or("")));
    };
    // The two keys differ for plural forms: "Item.few" is compared with the English "Item",
    // because English need not have a "few" form.
    const auto checkValue = [&](const std::string& key, std::string_view referenceKey) {
        std::optional<std::string> value = file.Value(kSection, key);
        if (!value) {
            problems.push_back("missing key " + key);
            return;
        }
        if (TrimBlanks(*value).empty()) problems.push_back("empty text for " + key);
        const std::string referenceText = reference(referenceKey);
        // Order counts as well as number, because these place holders are filled one after
        // another. "%s: %d" against an English "%d of %s" is reported, as "%s%d" is not "%d%s".
        const std::string want = PlaceHolders(referenceText);
        if (PlaceHolders(*value) != want)
            problems.push_back(key + ": place holders \"" + PlaceHolders(*value) + "\", English has \"" +
                               want + "\"");
        // Named place holders go anywhere and may be left out, but only the program's names fill.
        // The program's names: those of the built-in text and of the English one together (the
        // Chinese text leaves out one the English shows).
        std::set<std::string> named = NamedPlaceHolders(referenceText);
        named.merge(NamedPlaceHolders(RegisteredDefault(referenceKey).value_or("")));
        named.merge(NamedPlaceHolders(english.Value(kSection, referenceKey).value_or("")));
        for (const std::string& name : NamedPlaceHolders(*value))
            if (!named.contains(name)) problems.push_back(key + ": unknown place holder " + name);
    };

    // These three were dealt with above and are entered only so that they do not show up as extra
    // keys.
    std::set<std::string> known = {std::string(kLanguageNameKey), std::string(kLocalesKey),
                                   std::string(kPluralRuleKey)};
    for (std::string_view key : RegisteredKeys()) {
        known.emplace(key);
        checkValue(std::string(key), key);
        // The forms follow the rule of the checked file, not the English one: a file with
        // "russian" needs Item.one and Item.few, one with "none" just Item. Without a valid rule
        // no form is known, so form keys in the file end up as extra.
        if (IsCountedTextKey(key) && rule)
            for (std::string_view form : rule->Forms) {
                const std::string formKey = std::string(key) + "." + std::string(form);
                known.insert(formKey);
                checkValue(formKey, key);
            }
    }
    for (std::string_view name : ComponentNames()) {
        // A caption whose key is also a registered text has been checked already; a second check
        // would report its problems twice.
        if (!known.emplace(name).second) continue;
        checkValue(std::string(name), name);
    }
    // The program finds keys whatever their letter case, so only a key it never asks for is extra.
    std::set<std::string> knownFolded;
    // Both sides are folded, so "items" in the file matches "Items".
    for (const std::string& name : known)
        knownFolded.insert(FoldCase(name));
    for (const auto& [key, value] : file.Entries(kSection))
        if (!knownFolded.contains(FoldCase(key))) problems.push_back("extra key " + key);
    return problems;
}

} // namespace norvanta
