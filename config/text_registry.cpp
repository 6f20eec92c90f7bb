/*
 * Builds the ordered tables that pair language keys and component names with their built-in texts,
 * and answers lookups in them. TextRegistry() joins the transform items, the tag descriptions and
 * the listed window texts in one vector; RegisteredKeys() reduces it to distinct keys and
 * RegisteredDefault() searches it from the front, so the order of entries decides which default
 * wins. Two separate tables hold the design captions by component name, and DesignCaption()
 * searches them in turn. The tables are function-local statics, built on first call and only read
 * afterwards, so no set-up call is needed and the lookups can return views instead of copies.
 */
#include "config/text_registry.h"

#include "rules/rename_options.h"

#include <algorithm>

namespace norvanta {

// Gives a reference to one shared vector that is filled on the first call and stays unchanged
// afterwards, so callers may keep the reference, iterate it repeatedly and hold views taken from
// its entries. Duplicate keys are kept on purpose: "CreateTime" is entered once for the list
// column and once for the file-time label, and a caller that wants each key once goes through
// RegisteredKeys().
const std::vector<TextKey>& TextRegistry() {
    // The lambda runs once, when control first passes here; C++ makes threads that arrive
    // meanwhile wait for it to finish. Building the vector inside the lambda lets the static
    // itself be const although it takes several steps to fill. If a step throws, the static stays
    // uninitialized and the next call tries again.
    static const std::vector<TextKey> registry = [] {
        // TextKey holds two string_views, so the list copies no characters. Whatever text is
        // pushed below must live as long as the registry, which means until the program ends;
        // string literals do, a temporary std::string would leave dangling views.
        std::vector<TextKey> list;
        // The rule texts first, so that a tag's first default is its drop-down description.
        for (const LanguageItem& item : TransformItemKeys())
            list.push_back({item.Key, item.Default});
        // Must stay ahead of the block of window texts. That block has entries whose keys are tags
        // themselves, such as "<Y><M><D>" with a longer note as its default; if such a tag is also
        // among the descriptions, the entry pushed here is the one a front-to-back search finds.
        for (const auto& [tag, description] : BuiltInTagDescriptions())
            list.push_back({tag, description});
        // Appended last and in a meaningful order, because for a repeated key the earlier line
        // supplies the registered default. kClearListHint stands before kClearMenu, both with the
        // key "Clear", so RegisteredDefault("Clear") gives "清空文件列表" and not "清空"; likewise the
        // column constants for "CreateTime" and "ModifyTime" precede the labels that end in a
        // colon. Declaring a constant in texts does not register it: it enters the registry by
        // being named here, while Text() takes its default straight from the constant.
        list.insert(list.end(), {
                                    texts::kDragFiles,
                                    texts::kSetWindowTop,
                                    texts::kCancelWindowTop,
                                    texts::kSupportRegular,
                                    texts::kOneItemPerLine,
                                    texts::kAddFile,
                                    texts::kAddFolder,
                                    texts::kCopyName,
                                    texts::kClearListHint,
                                    texts::kResetOptions,
                                    texts::kRefresh,
                                    texts::kCancelRename,
                                    texts::kToolButtonRename,
                                    texts::kMenuItemFromTxt,
                                    texts::kReplace,
                                    texts::kRegex,
                                    texts::kMatchCase,
                                    texts::kCancelReplace,
                                    texts::kAddTemplate,
                                    texts::kTemplateNote,
                                    texts::kTagNoteSerial,
                                    texts::kTagNoteLongDate,
                                    texts::kTagNoteShortDate,
                                    texts::kMenuItemExportOption,
                                    texts::kMenuItemImportOption,
                                    texts::kFile,
                                    texts::kInvalidBoolean,
                                    texts::kInvalidNumber,
                                    texts::kInvalidItem,
                                    texts::kWriteFileFailed,
                                    texts::kBefore,
                                    texts::kAfter,
                                    texts::kIncludeSelf,
                                    texts::kFrom,
                                    texts::kToEnd,
                                    texts::kItems,
                                    texts::kSelected,
                                    texts::kNo,
                                    texts::kFileName,
                                    texts::kNewFileName,
                                    texts::kStatus,
                                    texts::kExtension,
                                    texts::kSize,
                                    texts::kFilePath,
                                    texts::kCreateTimeColumn,
                                    texts::kModifyTimeColumn,
                                    texts::kDirectory,
                                    texts::kDateTakenColumn,
                                    texts::kCameraColumn,
                                    texts::kArtistColumn,
                                    texts::kAlbumColumn,
                                    texts::kTrackColumn,
                                    texts::kDurationColumn,
                                    texts::kReadingMetadata,
                                    texts::kAutoWidth,
                                    texts::kSetTop,
                                    texts::kMoveUp,
                                    texts::kMoveDown,
                                    texts::kSetBottom,
                                    texts::kOpen,
                                    texts::kOpenFolderOfFile,
                                    texts::kModifyName,
                                    texts::kChecked,
                                    texts::kUnchecked,
                                    texts::kRemove,
                                    texts::kClearMenu,
                                    texts::kLoading,
                                    texts::kSelectFolder,
                                    texts::kMenuItem2,
                                    texts::kExportFileListToTxt,
                                    texts::kSame,
                                    texts::kSucceed,
                                    texts::kFailed,
                                    texts::kNoExist,
                                    texts::kCompleted,
                                    texts::kItem,
                                    texts::kNoChange,
                                    texts::kCancelSucceed,
                                    texts::kCancelRenameQuestion,
                                    texts::kUndoFailed,
                                    texts::kJournalFailed,
                                    texts::kUndoRefused,
                                    texts::kInterruptedRunQuestion,
                                    texts::kFinishRun,
                                    texts::kRollBackRun,
                                    texts::kLater,
                                    texts::kRecovered,
                                    texts::kRecoverFailed,
                                    texts::kRenameHistory,
                                    texts::kRunNumber,
                                    texts::kRunTime,
                                    texts::kRunKind,
                                    texts::kRunRows,
                                    texts::kRunFolder,
                                    texts::kRunState,
                                    texts::kUndoRun,
                                    texts::kClose,
                                    texts::kUndoRunQuestion,
                                    texts::kRunKindRename,
                                    texts::kRunKindUndo,
                                    texts::kRunKindRedo,
                                    texts::kRunUnderWay,
                                    texts::kRunInterrupted,
                                    texts::kRunDone,
                                    texts::kRunDoneWithFailures,
                                    texts::kRunFinished,
                                    texts::kRunRolledBack,
                                    texts::kRunTurnedBack,
                                    texts::kSameTargetAsRow,
                                    texts::kTargetExists,
                                    texts::kTargetKept,
                                    texts::kTargetIsFolder,
                                    texts::kNumberedNameTaken,
                                    texts::kUnusableName,
                                    texts::kInvalidRegex,
                                    texts::kFolderNotWritable,
                                    texts::kPatternTooSlow,
                                    texts::kNameCut,
                                    texts::kNotForThisFolder,
                                    texts::kConflicts,
                                    texts::kRenameOthersQuestion,
                                    texts::kRenameOthers,
                                    texts::kSaveSize,
                                    texts::kSavePosition,
                                    texts::kAddContextMenu,
                                    texts::kAddSendto,
                                    texts::kLanguage,
                                    texts::kDefaultTab,
                                    texts::kRefreshFileList,
                                    texts::kClearFileList,
                                    texts::kResetOptionsAfterRename,
                                    texts::kLoadLastOption,
                                    texts::kRecordsCount,
                                    texts::kRecordLog,
                                    texts::kAskOnConflicts,
                                    texts::kSettingsFolder,
                                    texts::kLogFolder,
                                    texts::kSetting,
                                    texts::kGeneral,
                                    texts::kSystem,
                                    texts::kConfirm,
                                    texts::kCancel,
                                    texts::kTabSheet1,
                                    texts::kTabSheet2,
                                    texts::kTabSheet3,
                                    texts::kTabSheet4,
                                    texts::kTabSheet5,
                                    texts::kTabSheet6,
                                    texts::kTabSheet7,
                                    texts::kModifyFileTime,
                                    texts::kCreateTimeLabel,
                                    texts::kReadTimeLabel,
                                    texts::kModifyTimeLabel,
                                    texts::kNow,
                                    texts::kSync,
                                    texts::kModifySucceed,
                                });
        return list;
    }();
    return registry;
}

// Walks the registry once and keeps a key at its first appearance, so the result follows registry
// order and is shorter than the registry by the number of repeats. The vector belongs to the
// caller, but its views point at the registry's text, not at the vector, and stay valid after it
// is gone.
std::vector<std::string_view> RegisteredKeys() {
    std::vector<std::string_view> keys;
    // The search through the keys collected so far drops repeats without disturbing the order,
    // which sorting or a set would lose. "Clear" is added when kClearListHint comes by and found
    // again, hence skipped, at kClearMenu. The work grows with the square of the number of
    // entries, so a caller that needs the keys often should keep the result.
    for (const TextKey& text : TextRegistry())
        if (std::find(keys.begin(), keys.end(), text.Key) == keys.end()) keys.push_back(text.Key);
    return keys;
}

// Linear search from the front that stops at the first match, which is what makes the registry's
// order count. The comparison is exact, including case and punctuation: "CancelRename" and
// "CancelRename?" are two keys, the first a caption and the second a question. A constant used
// directly through Text() keeps its own default, even where this function would return another one
// for the same key.
std::optional<std::string_view> RegisteredDefault(std::string_view key) {
    for (const TextKey& text : TextRegistry())
        if (text.Key == key) return text.Default;
    // An unknown key gives nullopt, not an empty text, so a caller can tell a key that is not
    // registered from one whose default is empty.
    return std::nullopt;
}

// Built once and shared like the text registry, but kept apart from it, since a name may occur in
// both with different texts: "MenuItem2" is "导入文件列表" here and "导入文件列表(&I)" there. Entries are
// identified by Name, as captions repeat; "RadioUppercase" and "RadioUppercaseExt" both read
// "全部大写".
const std::vector<ComponentCaption>& MainWindowComponents() {
    // The names are the keys by which captions are looked up, so each must match its component's
    // name to the letter; renaming a component means changing its entry too. The & in a menu
    // caption such as "文件(&F)" is part of the stored text and is returned with it.
    static const std::vector<ComponentCaption> components = {
        // Menu bar
        {"MenuFile", "文件(&F)"},
        {"MenuAddFile", "添加文件(&O)"},
        {"MenuAddFileFromDir", "从文件夹添加(&D)"},
        {"MenuItem2", "导入文件列表"},
        {"MenuItemMenuItemFromClipboard", "从剪切板"},
        {"MenuItemMenuItemFromTxt", "从txt文件"},
        {"MenuItem1", "导出文件列表"},
        {"MenuItemToClipboard", "到剪贴板"},
        {"MenuItemToTxt", "到txt文件"},
        {"MenuRestart", "重启"},
        {"MenuStop", "退出"},
        {"MenuOperation", "操作(&P)"},
        {"MenuRename", "执行改名"},
        {"MenuCancelRename", "撤销改名"},
        {"MenuHistory", "改名历史"},
        {"MenuReset", "重置选项"},
        {"MenuClearFileList", "清空文件列表"},
        {"MenuSetting", "设置(&S)"},
        {"MenuSet", "设置"},
        {"MenuTheme", "主题"},
        {"MenuThemeLight", "浅色"},
        {"MenuThemeDark", "深色"},
        {"MenuThemeAuto", "跟随系统"},
        {"MenuItemFileTime", "更改文件时间"},
        {"MenuItemImportOption", "导入改名配置"},
        {"MenuItemExportOption", "导出改名配置"},
        {"MenuItem11", "帮助(&H)"},
        {"MenuHelp", "帮助"},
        {"MenuDonate", "捐赠"},
        {"MenuAbout", "关于"},
        // Tool bar and its context menu
        {"ToolButtonAddFile", "文件"},
        {"ToolButtonAddFileFromDir", "文件夹"},
        {"ToolButtonImport", "导入"},
        {"ToolButtonCopy", "复制"},
        {"ToolButtonClearList", "清空"},
        {"ToolButtonReset", "重置"},
        {"ToolButtonCancelRename", "撤销"},
        {"ToolButtonRename", "执行改名"},
        {"MenuItemSmallIcon", "小按钮"},
        {"MenuItemMidIcon", "中按钮"},
        {"MenuItemLargeIcon", "大按钮"},
        {"MenuItemShowText", "显示文本"},
        // Option pages
        {"TabSheet1", "整体"},
        {"TabSheet2", "替换"},
        {"TabSheet3", "添加"},
        {"TabSheet4", "删除"},
        {"TabSheet5", "序号"},
        {"TabSheet6", "模板"},
        {"TabSheet7", "文本模式"},
        {"TabSheet8", "选项"},
        {"TabSheet9", "脚本模式"},
        // Page "整体"
        {"GroupBox3", "过滤"},
        {"Label25", "?"},
        {"GroupBox1", "文件名"},
        {"RadioUppercase", "全部大写"},
        {"RadioLowercase", "全部小写"},
        {"RadioFirstUppercase", "首字母大写"},
        {"RadioRandomNumber", "随机数"},
        {"RadioIncreaseNumber", "数字递增"},
        {"LabelFileName", "改为："},
        {"RadioNoChange1", "保持不变"},
        {"LabelTransform", "转换："},
        {"GroupBox2", "扩展名"},
        {"RadioUppercaseExt", "全部大写"},
        {"RadioLowercaseExt", "全部小写"},
        {"LabelExtName", "改为："},
        {"RadioNoChange2", "保持不变"},
        {"RadioDeleteExt", "删除"},
        // Page "替换"
        {"CheckBoxMatchCase", "区分大小写"},
        {"CheckBoxRegex", "正则表达式"},
        {"CheckBoxReplaceAll", "替换所有"},
        {"Label28", "?"},
        // Page "添加"
        {"LabelInsertPrefix", "前缀:"},
        {"LabelInsertSuffix", "后缀:"},
        {"LabelInsertPosition", "位置:"},
        {"CheckBoxInsertFromRight", "从右往左"},
        {"LabelInsertFindText", "文本:"},
        // Page "删除"
        {"LabelDeleteText", "文本:"},
        {"LabelDeletePosition", "位置:"},
        {"LabelDeletePositionNum", "个字符"},
        {"CheckBoxDeleteFromRight", "从右往左"},
        {"LabelDeleteFindText", "文本:"},
        {"LabelDeleteTextNum", "个字符"},
        {"CheckBoxDeleteBlank", "空格"},
        {"CheckBoxDeleteNumber", "数字"},
        {"CheckBoxDeleteLowercase", "小写字母"},
        {"CheckBoxDeleteUppercase", "大写字母"},
        {"CheckBoxDeleteSymbol", "特殊字符"},
        {"CheckBoxIncludeSelf", "包括关键词本身"},
        {"CheckBoxDeleteChinese", "中文"},
        // Page "序号"
        {"CheckBoxSerialNumber", "序号"},
        {"LabelStartNumber", "起始值："},
        {"LabelIncreaNumber", "增量："},
        {"LabelNumberLength", "位数："},
        {"CheckBoxRestartCounter", "每个新名称重新计数"},
        // Page "模板"
        {"LabelAddTemplate", "添加到→"},
        {"Label27", "？"},
        // Page "文本模式"
        {"Label24", "➤"},
        // Page "选项"
        {"CheckBoxLgnoreExt", "忽略扩展名"},
        {"CheckBoxIncludeSubDir", "包含子文件夹"},
        {"CheckBoxDirRename", "文件夹改名"},
        {"CheckBoxSameName", "解决同名冲突"},
        // Under the list
        {"LabelSelectAll", "全选"},
        {"LabelSelectInvert", "反选"},
    };
    return components;
}

// A separate table because these names belong to another window. They share one search with the
// main window's names in DesignCaption(), so a name added here must not already occur there, or
// its caption would never be reached.
const std::vector<ComponentCaption>& FileTimeWindowComponents() {
    // Three buttons carry the same caption "同步", so only the names Button4 to Button6 tell them
    // apart. The label captions end in a full-width colon, unlike the list column titles for the
    // same times.
    static const std::vector<ComponentCaption> components = {
        {"LabelCreateTime", "创建时间："},
        {"LabelReadTime", "访问时间："},
        {"LabelModifyTime", "修改时间："},
        {"Button1", "确定"},
        {"Button2", "取消"},
        {"Button3", "当前时间"},
        {"Button4", "同步"},
        {"Button5", "同步"},
        {"Button6", "同步"},
    };
    return components;
}

// Looks a name up in the main window's table first and in the file-time window's second, comparing
// exactly and returning the first match. "Button3" matches nothing in the first table and yields
// "当前时间" from the second. The returned view refers to a string literal, so it stays valid for the
// whole run.
std::optional<std::string_view> DesignCaption(std::string_view componentName) {
    // Iterates over the addresses of the two static tables, so neither vector is copied; a list of
    // the vectors themselves would copy both on every lookup. Calling the two functions here also
    // builds both tables on the first lookup, even when the name is found in the first one.
    for (const auto* list : {&MainWindowComponents(), &FileTimeWindowComponents()})
        for (const ComponentCaption& component : *list)
            if (component.Name == componentName) return component.Caption;
    // Reached only after both tables were searched in full; the caller must handle the missing
    // value, because no fallback such as the name itself is supplied.
    return std::nullopt;
}

} // namespace norvanta
