// SPDX-License-Identifier: GPL-3.0-or-later
#include "rules/rename_options.h"

#include <charconv>

namespace norvanta {

// The values come from the member initializers of RenameOptions, so a new option gets its default
// there and needs no line here. The result does not equal what ResetRenameOption leaves behind:
// Transform is None here and Unselected there, and the defaulted operator== tells the two apart.
RenameOptions DefaultRenameOptions() {
    return RenameOptions{};
}

// Works by exclusion: it starts from a fresh value and copies back the few options that survive. A
// field added to RenameOptions is therefore reset unless it gets its own line here.
void ResetRenameOption(RenameOptions& options) {
    RenameOptions reset;
    reset.Transform = TransformMode::Unselected;
    reset.ReplaceAll = options.ReplaceAll;
    reset.IgnoreExt = options.IgnoreExt;
    reset.IncludeSubDir = options.IncludeSubDir;
    reset.DirRename = options.DirRename;
    reset.SameName = options.SameName;
    // Assigned last, since the lines above still read the old values out of options.
    options = std::move(reset);
}

// The text must be a number from end to end: "12" gives 12 and "-5" gives -5, while "", " 12",
// "12a" and a number too large for int give 0. The caller can't tell a typed "0" from a rejected
// text, and the result is not clamped to a SpinRange.
int SpinEditValue(const std::string& text) {
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // std::from_chars accepts a leading minus but no plus, so one plus is skipped by hand: "+5"
    // gives 5.
    if (first != last && *first == '+') ++first;
    int value = 0;
    auto [end, ec] = std::from_chars(first, last, value);
    // Both tests are needed: ec reports an empty or overflowing text, but "12a" parses as 12
    // without an error and shows only in end stopping before last.
    if (ec != std::errc() || end != last) return 0;
    return value;
}

// An item's position is its TransformMode value, from "NoSelect" at 0 (None) to "ToPlainAscii" at
// 10 (PlainAscii), so the list and the enum must change together. Unselected, being -1, has no
// item. The list is built on the first call and the reference stays valid afterwards.
const std::vector<LanguageItem>& TransformItemKeys() {
    static const std::vector<LanguageItem> items = {
        {"NoSelect", "不选择"},
        {"CHS2CHT", "简体转繁体"},
        {"CHT2CHS", "繁体转简体"},
        {"ChineseNumberToNumber", "一二三转123"},
        {"NumberToChineseNumber", "123转一二三"},
        {"ChineseToPinyin", "汉语转拼音"},
        {"ChineseToPinyinFirst", "汉语转拼音首字母"},
        {"UnicodeNFC", "Unicode 合成形式 (NFC)"},
        {"UnicodeNFD", "Unicode 分解形式 (NFD)"},
        {"AnyToLatin", "任意文字转拉丁字母"},
        {"ToPlainAscii", "转为纯 ASCII"},
    };
    return items;
}

// Keeps the order and number of TransformItemKeys, so an index into the result is still a
// TransformMode value. The texts are looked up anew on each call.
std::vector<std::string> TransformItems(const TextLookup& lookup) {
    std::vector<std::string> items;
    for (const LanguageItem& item : TransformItemKeys())
        items.push_back(lookup(item.Key, item.Default));
    return items;
}

// Four items from two looked-up words, in the order of DeleteDirectionMode: Left is 0, Right 1,
// LeftToStart 2, RightToEnd 3. The arrows and the word order are fixed; a translation changes only
// the words around them.
std::vector<std::string> DeleteDirectionItems(const TextLookup& lookup) {
    const std::string from = lookup("From", "往");
    const std::string toEnd = lookup("ToEnd", "到底");
    return {from + "←", from + "→", from + "←" + toEnd, from + "→" + toEnd};
}

// Index 0 is InsertDirectionMode::Before and index 1 is After; swapping them would swap the
// meaning of the choice.
std::vector<std::string> InsertDirectionItems(const TextLookup& lookup) {
    return {lookup("Before", "前面"), lookup("After", "后面")};
}

// Extensions are listed without their dot and are not looked up in a language.
const std::vector<std::string>& ExtNameItems() {
    static const std::vector<std::string> items = {"mkv", "mp4", "pdf", "txt", "jpg",
                                                   "png", "zip", "rar", "7z",  "uvz"};
    return items;
}

// Positions count: the first 17 entries end at "<mtime>", and the four picture tags follow. A tag
// put in before "<pdate>" moves that border, so kTagDescriptionsForTextBoxes has to move with it.
// Each text starts with its own tag, which TagMeaning relies on to cut it off.
const TagDescriptionList& BuiltInTagDescriptions() {
    static const TagDescriptionList list = {
        {"<name>", "<name>   原文件名"},
        {"<self>", "<self>      新文件名"},
        {"<#>", "<#>\t    表示数字占1位：如1"},
        {"<##>", "<##>\t    表示数字占2位：如01"},
        {"<###>", "<###>\t    表示数字占3位：如001"},
        {"<n3s10i2#>", "<n3s10i2#>  数字递增(3、10和2为变量)，如：010、012、014"},
        {"<r>", "<r>\t    随机数"},
        {"<dir>", "<dir>       文件夹名"},
        {"<now>", "<now>     当前日期时间"},
        {"<date>", "<date>     当前日期"},
        {"<time>", "<time>     当前时间"},
        {"<Y><M><D>", "<Y><M><D> 长日期格式 20260101"},
        {"<y>-<m>-<d>", "<y>-<m>-<d>  短日期格式  26-1-1"},
        {"<cdate>", "<cdate>   文件创建日期"},
        {"<ctime>", "<ctime>   文件创建时间"},
        {"<mdate>", "<mdate>  文件修改日期"},
        {"<mtime>", "<mtime>  文件修改时间"},
        {"<pdate>", "<pdate>   图片拍摄日期"},
        {"<ptime>", "<ptime>   图片拍摄时间"},
        {"<w>", "<w>   图片宽度"},
        {"<h>", "<h>   图片高度"},
        // Read from the file itself, for any picture or audio file
        {"<camera>", "<camera>   相机型号"},
        {"<lens>", "<lens>   镜头"},
        {"<iso>", "<iso>   感光度"},
        {"<exposure>", "<exposure>   曝光时间，如 1-250"},
        {"<fnumber>", "<fnumber>   光圈值，如 2.8"},
        {"<focal>", "<focal>   焦距(毫米)"},
        {"<orientation>", "<orientation>   图片方向(1-8)"},
        {"<gps>", "<gps>   拍摄位置(纬度,经度)"},
        {"<artist>", "<artist>   艺术家"},
        {"<album>", "<album>   专辑"},
        {"<title>", "<title>   标题"},
        {"<track>", "<track>   音轨号，如 03"},
        {"<disc>", "<disc>   碟号"},
        {"<year>", "<year>   年份"},
        {"<genre>", "<genre>   流派"},
        {"<duration>", "<duration>   时长(分-秒)，如 3-07"},
        {"<md5>", "<md5>   文件内容的 MD5 值"},
        {"<sha1>", "<sha1>   文件内容的 SHA-1 值"},
        {"<sha256>", "<sha256>   文件内容的 SHA-256 值"},
        {"<sha256:8>", "<sha256:8>   SHA-256 值的前 8 位"},
        {"<crc32>", "<crc32>   文件内容的 CRC32 值"},
        // Read from a video's container
        {"<vdate>", "<vdate>   视频录制日期"},
        {"<resolution>", "<resolution>   视频分辨率，如 1920x1080"},
        {"<date:%Y-%m-%d_%H%M>", "<date:%Y-%m-%d_%H%M>   当前日期时间，格式可改"},
        {"<pdate:%Y-%m-%d>", "<pdate:%Y-%m-%d>   拍摄日期，格式可改"},
        {"<vdate:%Y%m%d_%H%M>", "<vdate:%Y%m%d_%H%M>   录制日期时间，格式可改"},
        {"<mdate:%Y%m%d>", "<mdate:%Y%m%d>   修改日期，格式可改"},
    };
    return list;
}

// Looks for the exact tag: "<sha256:8>" is found, but the same tag with another length gives an
// empty view. The table is separate from BuiltInTagDescriptions, so a tag added there needs a row
// here too. The views point to string literals and never expire.
std::string_view TagExample(std::string_view tag) {
    static constexpr std::pair<std::string_view, std::string_view> kExamples[] = {
        {"<name>", "IMG_0042"},
        {"<self>", "the name built so far"},
        {"<#>", "1"},
        {"<##>", "01"},
        {"<###>", "001"},
        {"<n3s10i2#>", "010, 012, 014"},
        {"<r>", "3f2a9c0d5e7b41c8a6d2e9f01b3c4d5e"},
        {"<dir>", "2024"},
        {"<now>", "20260101120000"},
        {"<date>", "2026-01-01"},
        {"<time>", "120000"},
        {"<Y><M><D>", "20260101"},
        {"<y>-<m>-<d>", "26-1-1"},
        {"<cdate>", "2024-07-14"},
        {"<ctime>", "2024-07-14 090530"},
        {"<mdate>", "2024-07-14"},
        {"<mtime>", "2024-07-14 090530"},
        {"<pdate>", "2024-07-14"},
        {"<ptime>", "2024-07-14 09-05-30"},
        {"<w>", "4000"},
        {"<h>", "3000"},
        {"<camera>", "Canon EOS R6"},
        {"<lens>", "RF24-105mm F4 L IS USM"},
        {"<iso>", "400"},
        {"<exposure>", "1-250"},
        {"<fnumber>", "2.8"},
        {"<focal>", "50"},
        {"<orientation>", "1"},
        {"<gps>", "48.858370,2.294481"},
        {"<artist>", "Nina Simone"},
        {"<album>", "Pastel Blues"},
        {"<title>", "Sinnerman"},
        {"<track>", "03"},
        {"<disc>", "1"},
        {"<year>", "1965"},
        {"<genre>", "Jazz"},
        {"<duration>", "10-22"},
        {"<md5>", "900150983cd24fb0d6963f7d28e17f72"},
        {"<sha1>", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"<sha256>", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"<sha256:8>", "ba7816bf"},
        {"<crc32>", "352441c2"},
        {"<vdate>", "2024-07-14"},
        {"<resolution>", "1920x1080"},
        {"<date:%Y-%m-%d_%H%M>", "2026-01-01_1200"},
        {"<pdate:%Y-%m-%d>", "2024-07-14"},
        {"<vdate:%Y%m%d_%H%M>", "20240714_1815"},
        {"<mdate:%Y%m%d>", "20240714"},
    };
    for (const auto& [name, example] : kExamples)
        if (name == tag) return example;
    return {};
}

std::string TagMeaning(std::string_view tag, std::string_view description) {
    // The tag is cut only when the text really starts with it, so a translation that leaves it out
    // is kept whole.
    if (description.starts_with(tag)) description.remove_prefix(tag.size());
    // Built-in texts pad with spaces and tabs, so both are trimmed. The empty test comes first
    // because front() needs a character; a description holding only its tag ends up as "".
    while (!description.empty() && (description.front() == ' ' || description.front() == '\t'))
        description.remove_prefix(1);
    while (!description.empty() && (description.back() == ' ' || description.back() == '\t'))
        description.remove_suffix(1);
    return std::string(description);
}

// The built-in description is the fallback handed to lookup. Tags and order stay as they are, so
// the counts that split the list by position hold for the translated one too.
TagDescriptionList TagDescriptions(const TextLookup& lookup) {
    TagDescriptionList list;
    for (const auto& [tag, description] : BuiltInTagDescriptions())
        list.emplace_back(tag, lookup(tag, description));
    return list;
}

// The comparison is exact, so descriptions must be the same list the box was filled from; a text
// from another language would pass through unchanged. If two tags share a description, the first
// one wins.
std::string TagFromDescription(const TagDescriptionList& descriptions, const std::string& text) {
    for (const auto& [tag, description] : descriptions)
        if (description == text) return tag;
    return text;
}

} // namespace norvanta
