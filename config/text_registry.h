// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Every user-visible text of the program by language key, with its built-in default.

#include "base/text_lookup.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace norvanta {

// A user-visible text: its language key and its built-in (Simplified Chinese) default.
struct TextKey {
    // Spaces, dots and question marks are part of the key, as in "No." and "Modify file time". The
    // characters are not owned and must outlive the TextKey, which the literals below do.
    std::string_view Key;
    // May contain line breaks and printf-style placeholders. The code that fills them depends on
    // their number, order and kind, so changing them here needs a matching change there.
    std::string_view Default;
};

// The key's text in the user's language (its built-in default without a lookup).
inline std::string Text(const TextLookup& text, const TextKey& key) {
    return text ? text(key.Key, key.Default) : std::string(key.Default);
}

// Every text the program looks up by key. A few keys carry two defaults for two uses; each use
// has its own constant. Rule texts (transform items, tag descriptions) live in
// rules/rename_options.h and are part of TextRegistry() too.
namespace texts {
// Main window
inline constexpr TextKey kDragFiles{"DragFiles", "可直接拖入文件或文件夹到上框中"};
inline constexpr TextKey kSetWindowTop{"SetWindowTop", "置顶(Ctrl+T)"};
inline constexpr TextKey kCancelWindowTop{"CancelWindowTop", "取消置顶(Ctrl+T)"};
inline constexpr TextKey kSupportRegular{"SupportRegular", "支持正则表达式"};
inline constexpr TextKey kOneItemPerLine{"OneItemPerLine", "每行一项，使用换行分隔"};
// Tool bar hints
inline constexpr TextKey kAddFile{"AddFile", "添加文件"};
inline constexpr TextKey kAddFolder{"AddFolder", "从文件夹添加"};
inline constexpr TextKey kCopyName{"CopyName", "复制文件名"};
inline constexpr TextKey kClearListHint{"Clear", "清空文件列表"};
inline constexpr TextKey kResetOptions{"ResetOptions", "重置选项"};
inline constexpr TextKey kRefresh{"Refresh", "刷新"};
inline constexpr TextKey kCancelRename{"CancelRename", "撤销改名"};
inline constexpr TextKey kToolButtonRename{"ToolButtonRename", "执行改名"};
inline constexpr TextKey kMenuItemFromTxt{"MenuItemFromTxt", "导入文件列表(从txt文件)"};
// Text mode
inline constexpr TextKey kReplace{"Replace", "替换"};
inline constexpr TextKey kRegex{"Regex", "正则表达式"};
inline constexpr TextKey kMatchCase{"MatchCase", "区分大小写"};
inline constexpr TextKey kCancelReplace{"CancelReplace", "撤销替换"};
// Template page and profiles
inline constexpr TextKey kAddTemplate{"AddTemplate", "将左边文本框中的模板添加到预设模板"};
inline constexpr TextKey kTemplateNote{"TemplateNote",
                                       "注：数字递增的起始值、位数和增值\r\n可以在【序号】选项卡设置。"};
inline constexpr TextKey kTagNoteSerial{
    "<n3s10i2#>", "<n3s10i2#>  数字递增(3、10和2为变量)，\r\n         生成：010、012、014"};
inline constexpr TextKey kTagNoteLongDate{"<Y><M><D>", "<Y><M><D> 长日期格式"};
inline constexpr TextKey kTagNoteShortDate{"<y>-<m>-<d>", "<y>-<m>-<d>  短日期格式"};
inline constexpr TextKey kMenuItemExportOption{"MenuItemExportOption", "导出当前改名配置(&X)"};
inline constexpr TextKey kMenuItemImportOption{"MenuItemImportOption", "导入改名配置(&I)"};
inline constexpr TextKey kFile{"File", "文件"};
inline constexpr TextKey kRestartFailed{"RestartFailed", "无法重启程序。错误代码: %s\r\n路径: %s"};
inline constexpr TextKey kInvalidBoolean{"InvalidBoolean", "配置项 %s 的值 \"%s\" 不是有效的布尔值"};
inline constexpr TextKey kInvalidNumber{"InvalidNumber", "配置项 %s 的值 \"%s\" 不是 %s 到 %s 之间的整数"};
inline constexpr TextKey kInvalidItem{"InvalidItem", "配置项 %s 的值 \"%s\" 不是它的任何一项"};
inline constexpr TextKey kWriteFileFailed{"WriteFileFailed", "无法写入文件 %s：%s"};
// Option pages
inline constexpr TextKey kBefore{"Before", "前面"};
inline constexpr TextKey kAfter{"After", "后面"};
inline constexpr TextKey kIncludeSelf{"IncludeSelf", "包括关键词本身"};
inline constexpr TextKey kFrom{"From", "往"};
inline constexpr TextKey kToEnd{"ToEnd", "到底"};
// List view, filter and row menu
inline constexpr TextKey kItems{"Items", "个"};
inline constexpr TextKey kSelected{"Selected", "选中"};
// The status bar's counts: the rows, and the rows with the rows checked among them.
inline constexpr TextKey kRowCount{"RowCount", "%d 个"};
inline constexpr TextKey kRowsChecked{"RowsChecked", "%d 个，选中 %d 个"};
inline constexpr TextKey kNo{"No.", "序号"};
inline constexpr TextKey kFileName{"FileName", "文件名"};
inline constexpr TextKey kNewFileName{"NewFileName", "新文件名"};
inline constexpr TextKey kStatus{"Status", "状态"};
inline constexpr TextKey kExtension{"Extension", "扩展名"};
inline constexpr TextKey kSize{"Size", "大小"};
inline constexpr TextKey kFilePath{"FilePath", "路径"};
inline constexpr TextKey kCreateTimeColumn{"CreateTime", "创建时间"};
inline constexpr TextKey kModifyTimeColumn{"ModifyTime", "修改时间"};
inline constexpr TextKey kDirectory{"Directory", "文件夹"};
inline constexpr TextKey kDateTakenColumn{"DateTakenColumn", "拍摄日期"};
inline constexpr TextKey kCameraColumn{"CameraColumn", "相机"};
inline constexpr TextKey kArtistColumn{"ArtistColumn", "艺术家"};
inline constexpr TextKey kAlbumColumn{"AlbumColumn", "专辑"};
inline constexpr TextKey kTrackColumn{"TrackColumn", "音轨"};
inline constexpr TextKey kDurationColumn{"DurationColumn", "时长"};
inline constexpr TextKey kVideoDateColumn{"VideoDateColumn", "录制日期"};
inline constexpr TextKey kResolutionColumn{"ResolutionColumn", "分辨率"};
inline constexpr TextKey kReadingMetadata{"ReadingMetadata", "正在读取元数据…"};
// A run under way in the window: its stop button, the status bar, the question on closing
inline constexpr TextKey kButtonCancelRun{"ButtonCancelRun", "停止"};
inline constexpr TextKey kRenameUnderWay{"RenameUnderWay", "正在改名…"};
inline constexpr TextKey kStoppingRun{"StoppingRun", "正在停止：当前这一步完成后停下…"};
inline constexpr TextKey kStopRunQuestion{
    "StopRunQuestion", "改名正在进行。要在当前这一步之后停止它并关闭窗口吗？已改的文件可以撤销。"};
inline constexpr TextKey kAutoWidth{"AutoWidth", "自适应列宽"};
inline constexpr TextKey kSetTop{"SetTop", "置顶"};
inline constexpr TextKey kMoveUp{"MoveUp", "上移"};
inline constexpr TextKey kMoveDown{"MoveDown", "下移"};
inline constexpr TextKey kSetBottom{"SetBottom", "置底"};
inline constexpr TextKey kOpen{"Open", "打开"};
inline constexpr TextKey kOpenFolderOfFile{"OpenFolderOfFile", "打开文件所在目录"};
inline constexpr TextKey kModifyName{"ModifyName", "修改当前文件"};
inline constexpr TextKey kChecked{"Checked", "勾选"};
inline constexpr TextKey kUnchecked{"Unchecked", "取消勾选"};
inline constexpr TextKey kRemove{"Remove", "移除"};
inline constexpr TextKey kClearMenu{"Clear", "清空"};
// Adding, import and export of the list
inline constexpr TextKey kLoading{"Loading", "文件加载中..."};
inline constexpr TextKey kSelectFolder{"SelectFolder", "选择文件夹"};
inline constexpr TextKey kMenuItem2{"MenuItem2", "导入文件列表(&I)"};
inline constexpr TextKey kExportFileListToTxt{"ExportFileListToTxt", "导出文件列表到txt文件"};
// Rename and undo
inline constexpr TextKey kSame{"Same", "同名"};
inline constexpr TextKey kSucceed{"Succeed", "成功"};
inline constexpr TextKey kFailed{"Failed", "失败"};
inline constexpr TextKey kNoExist{"NoExist", "不存在"};
inline constexpr TextKey kCompleted{"Completed", "改名完成"};
inline constexpr TextKey kRenameStopped{"RenameStopped", "改名已停止"};
inline constexpr TextKey kItem{"Item", "个"};
inline constexpr TextKey kNoChange{"NoChange", "未改变"};
// The status of a row the run left as it was.
inline constexpr TextKey kUnchanged{"Unchanged", "无改变"};
inline constexpr TextKey kCancelSucceed{"CancelSucceed", "撤销成功"};
inline constexpr TextKey kRedoSucceed{"RedoSucceed", "重做成功"};
inline constexpr TextKey kCancelRenameQuestion{"CancelRename?", "确定要撤销改名吗？"};
inline constexpr TextKey kUndoFailed{"UndoFailed", "撤销失败的文件数：%d"};
// Run journals, recovery and the history
inline constexpr TextKey kJournalFailed{"JournalFailed", "无法记录这次改名，没有改名任何文件：%s"};
inline constexpr TextKey kUndoRefused{"UndoRefused", "无法撤销：%s"};
inline constexpr TextKey kInterruptedRunQuestion{
    "InterruptedRun?", "第 %s 次改名（%s，%s）没有做完：%s 个文件在原名下，%s 个在新名下，%s 个在中间，%s "
                       "个找不到。完成这次改名，还是撤回到改名前？"};
inline constexpr TextKey kFinishRun{"FinishRun", "完成改名"};
inline constexpr TextKey kRollBackRun{"RollBackRun", "撤回"};
inline constexpr TextKey kLater{"Later", "以后再说"};
inline constexpr TextKey kRecovered{"Recovered", "中断的改名已处理：移动 %s 个，已在原位 %s 个，失败 %s 个"};
inline constexpr TextKey kRecoverFailed{"RecoverFailed", "无法处理中断的改名：%s"};
inline constexpr TextKey kRenameHistory{"RenameHistory", "改名历史"};
inline constexpr TextKey kRunNumber{"RunNumber", "编号"};
inline constexpr TextKey kRunTime{"RunTime", "时间"};
inline constexpr TextKey kRunKind{"RunKind", "操作"};
inline constexpr TextKey kRunRows{"RunRows", "行数"};
inline constexpr TextKey kRunFolder{"RunFolder", "文件夹"};
inline constexpr TextKey kRunState{"RunState", "状态"};
inline constexpr TextKey kUndoRun{"UndoRun", "撤销所选的改名"};
inline constexpr TextKey kClose{"Close", "关闭"};
inline constexpr TextKey kUndoRunQuestion{"UndoRun?", "撤销第 %s 次改名吗？"};
inline constexpr TextKey kRunKindRename{"RunKindRename", "改名"};
inline constexpr TextKey kRunKindUndo{"RunKindUndo", "撤销第 %s 次"};
inline constexpr TextKey kRunKindRedo{"RunKindRedo", "重做（撤销第 %s 次）"};
inline constexpr TextKey kRunUnderWay{"RunUnderWay", "进行中"};
inline constexpr TextKey kRunInterrupted{"RunInterrupted", "被中断"};
inline constexpr TextKey kRunDone{"RunDone", "完成"};
inline constexpr TextKey kRunDoneWithFailures{"RunDoneWithFailures", "完成，%s 次移动失败"};
inline constexpr TextKey kRunFinished{"RunFinished", "中断后已完成"};
inline constexpr TextKey kRunRolledBack{"RunRolledBack", "中断后已撤回"};
inline constexpr TextKey kRunStopped{"RunStopped", "被用户停止"};
inline constexpr TextKey kRunTurnedBack{"RunTurnedBack", "，已由第 %s 次撤销"};
inline constexpr TextKey kRunNeverStarted{"RunNeverStarted", "在移动任何文件之前被中断"};
inline constexpr TextKey kRunDamaged{"RunDamaged", "记录已损坏：%s"};
// Planned outcomes: why a row cannot be renamed as asked
inline constexpr TextKey kSameTargetAsRow{"SameTargetAsRow", "与第 %d 行的新名称相同"};
inline constexpr TextKey kTargetExists{"TargetExists", "已有同名的文件或文件夹"};
inline constexpr TextKey kTargetKept{"TargetKept", "第 %d 行保留这个名称"};
inline constexpr TextKey kTargetIsFolder{"TargetIsFolder", "已有同名的文件夹"};
inline constexpr TextKey kNumberedNameTaken{"NumberedNameTaken", "编号后的名称也已存在"};
inline constexpr TextKey kUnusableName{"UnusableName", "名称不可用"};
inline constexpr TextKey kInvalidRegex{"InvalidRegex", "正则表达式无效：%s"};
inline constexpr TextKey kScriptTooLong{"ScriptTooLong", "脚本已停止：运行时间太长"};
inline constexpr TextKey kScriptTooMuchMemory{"ScriptTooMuchMemory", "脚本已停止：占用内存太多"};
inline constexpr TextKey kScriptNotAName{"ScriptNotAName", "脚本返回了 %s，不是文件名"};
inline constexpr TextKey kScriptError{"ScriptError", "脚本出错：%s"};
inline constexpr TextKey kScriptErrorOnLine{"ScriptErrorOnLine", "脚本第 %d 行出错：%s"};
// Script page
inline constexpr TextKey kScriptInsertExample{"ScriptInsertExample", "插入示例或最近的脚本…"};
inline constexpr TextKey kScriptRecentItem{"ScriptRecentItem", "最近：%s"};
inline constexpr TextKey kScriptHint{"ScriptHint",
                                     "Lua 脚本，在其他规则之后对每个勾选的文件运行：读取 row.name、row.base、"
                                     "row.ext、row.index 等，返回新文件名（返回 nil 保留原名）。"};
inline constexpr TextKey kScriptProblemOnLine{"ScriptProblemOnLine", "第 %d 行：%s"};
inline constexpr TextKey kScriptRowProblem{"ScriptRowProblem", "第 %d 个文件 %s：%s"};
inline constexpr TextKey kScriptProblemName{"ScriptProblemName", "脚本的问题"};
inline constexpr TextKey kFolderNotWritable{"FolderNotWritable", "文件夹不可写"};
inline constexpr TextKey kFileChanged{"FileChanged", "计划改名之后文件已被换掉"};
inline constexpr TextKey kStoppedBeforeRow{"StoppedBeforeRow", "改名在这一行之前被停止"};
inline constexpr TextKey kSameFileAsRow{"SameFileAsRow", "与第 %d 行是同一个文件"};
inline constexpr TextKey kNotForThisFolder{"NotForThisFolder", "此文件夹所在的文件系统不接受这个名称"};
inline constexpr TextKey kNameCut{"NameCut", "名称过长，已截短"};
inline constexpr TextKey kPatternTooSlow{"PatternTooSlow", "对这个名称，正则表达式耗时过长"};
inline constexpr TextKey kContentPending{"ContentPending", "文件仍在读取中，新名称尚未确定"};
// The new-name cell of a row whose file is still being read
inline constexpr TextKey kReadingFile{"ReadingFile", "读取中…"};
// The status bar while files are read for the new names: done, total
inline constexpr TextKey kReadingFiles{"ReadingFiles", "正在读取文件：%d / %d"};
inline constexpr TextKey kStopReading{"StopReading", "停止读取"};
inline constexpr TextKey kReadingStopped{"ReadingStopped", "已停止读取，新名称未确定的行：%d"};
inline constexpr TextKey kNamesNotKnown{"NamesNotKnown",
                                        "新名称尚未确定的行：%d（文件仍在读取中）。读取完成后再改名。"};
// Why a row's file gave no data for its tags
inline constexpr TextKey kNoData{"NoData", "无数据：%s"};
inline constexpr TextKey kMetadataTooSlow{"MetadataTooSlow", "元数据读取耗时过长"};
inline constexpr TextKey kTagBlockTooLarge{"TagBlockTooLarge", "标签块大于文件本身"};
inline constexpr TextKey kConflicts{"Conflicts", "%d 个冲突"};
inline constexpr TextKey kRenameOthersQuestion{"RenameOthers?", "%d 行无法改名。是否改名其余的行？"};
inline constexpr TextKey kRenameOthers{"RenameOthers", "改名其余的行"};
// Hand-given names (text mode lines, in-place edits, a profile's lines) the run will use
inline constexpr TextKey kHandGivenNames{"HandGivenNames", "%d 个手动指定的新名称"};
inline constexpr TextKey kDropHandGivenNames{"DropHandGivenNames", "放弃"};
inline constexpr TextKey kHandGivenTip{"HandGivenTip",
                                       "手动指定的新名称：改名时使用它，而不是按选项算出的名称"};
inline constexpr TextKey kProfileNamesShown{
    "ProfileNamesShown",
    "该配置带有 %d 行文本模式的新名称，已作为手动指定的名称显示在列表中。不需要时可在状态栏放弃它们。"};
// Settings dialog
inline constexpr TextKey kSaveSize{"SaveSize", "保存窗体尺寸"};
inline constexpr TextKey kSavePosition{"SavePosition", "保存窗体位置"};
inline constexpr TextKey kAddContextMenu{"AddContextMenu", "添加到右键菜单"};
inline constexpr TextKey kAddSendto{"AddSendto", "添加到\"发送到”"};
inline constexpr TextKey kLanguage{"Language", "语言"};
inline constexpr TextKey kDefaultTab{"DefaultTab", "默认Tab页"};
inline constexpr TextKey kRefreshFileList{"RefreshFileList", "改名后刷新文件列表"};
inline constexpr TextKey kClearFileList{"ClearFileList", "改名后清空文件列表"};
inline constexpr TextKey kResetOptionsAfterRename{"ResetOptionsAfterRename", "改名后重置改名配置"};
inline constexpr TextKey kLoadLastOption{"LoadLastOption", "自动导入上次改名配置"};
inline constexpr TextKey kRecordsCount{"RecordsCount", "表单记录保存数量"};
inline constexpr TextKey kRecordLog{"RecordLog", "记录日志"};
inline constexpr TextKey kAskOnConflicts{"AskOnConflicts", "有无法改名的行时先询问"};
inline constexpr TextKey kSettingsFolder{"SettingsFolder", "设置文件夹："};
inline constexpr TextKey kLogFolder{"LogFolder", "日志文件夹："};
inline constexpr TextKey kSettingsNotSaved{"SettingsNotSaved",
                                           "设置未能保存到 %s（%s）。更改仍在对话框中，可以重试或取消。"};
inline constexpr TextKey kSetting{"Setting", "设置"};
inline constexpr TextKey kGeneral{"General", "通用"};
inline constexpr TextKey kSystem{"System", "系统"};
inline constexpr TextKey kConfirm{"Confirm", "确定"};
inline constexpr TextKey kCancel{"Cancel", "取消"};
inline constexpr TextKey kTabSheet1{"TabSheet1", "整体"};
inline constexpr TextKey kTabSheet2{"TabSheet2", "替换"};
inline constexpr TextKey kTabSheet3{"TabSheet3", "添加"};
inline constexpr TextKey kTabSheet4{"TabSheet4", "删除"};
inline constexpr TextKey kTabSheet5{"TabSheet5", "序号"};
inline constexpr TextKey kTabSheet6{"TabSheet6", "模板"};
inline constexpr TextKey kTabSheet7{"TabSheet7", "文本模式"};
// File-time window
inline constexpr TextKey kModifyFileTime{"Modify file time", "更改文件时间"};
inline constexpr TextKey kCreateTimeLabel{"CreateTime", "创建时间："};
inline constexpr TextKey kReadTimeLabel{"ReadTime", "访问时间："};
inline constexpr TextKey kModifyTimeLabel{"ModifyTime", "修改时间："};
inline constexpr TextKey kNow{"Now", "当前时间"};
inline constexpr TextKey kSync{"Sync", "同步"};
inline constexpr TextKey kModifySucceed{"ModifySucceed", "修改成功"};
// Donate and About windows
inline constexpr TextKey kThanksForUsing{"ThanksForUsing", "感谢您使用 “Norvanta”。"};
inline constexpr TextKey kThanksForDonating{"ThanksForDonating",
                                            "感谢您的捐赠，它将有助于 “Norvanta” 的后续开发。"};
inline constexpr TextKey kThanksForSupport{"ThanksForSupport", "您的支持将给我莫大的动力去持续完善它！"};
inline constexpr TextKey kAboutCopyright{"AboutCopyright", "版权所有 © 2024-2026 Norvanta 的作者"};
inline constexpr TextKey kAboutContact{"AboutContact", "联系方式："};
inline constexpr TextKey kAboutWebsite{"AboutWebsite", "网站："};
inline constexpr TextKey kAboutBlog{"AboutBlog", "博客："};
// Names a screen reader gives the controls without a caption of their own
inline constexpr TextKey kAccessibleOptionPages{"AccessibleOptionPages", "改名选项页"};
inline constexpr TextKey kAccessibleFileList{"AccessibleFileList", "文件列表"};
inline constexpr TextKey kAccessibleFilter{"AccessibleFilter", "过滤文件列表"};
inline constexpr TextKey kAccessibleNewName{"AccessibleNewName", "新文件名"};
inline constexpr TextKey kAccessibleTransform{"AccessibleTransform", "中文转换"};
inline constexpr TextKey kAccessibleNewExtension{"AccessibleNewExtension", "新扩展名"};
inline constexpr TextKey kAccessibleReplaceFind{"AccessibleReplaceFind", "要替换的文本（每行一项）"};
inline constexpr TextKey kAccessibleReplaceWith{"AccessibleReplaceWith", "替换为（每行一项）"};
inline constexpr TextKey kAccessibleScriptExamples{"AccessibleScriptExamples", "插入脚本示例"};
inline constexpr TextKey kAccessiblePrefix{"AccessiblePrefix", "前缀"};
inline constexpr TextKey kAccessibleSuffix{"AccessibleSuffix", "后缀"};
inline constexpr TextKey kAccessibleInsertPosition{"AccessibleInsertPosition", "插入位置"};
inline constexpr TextKey kAccessibleInsertPositionText{"AccessibleInsertPositionText", "在该位置插入的文本"};
inline constexpr TextKey kAccessibleInsertFindText{"AccessibleInsertFindText", "在其旁插入的文本"};
inline constexpr TextKey kAccessibleInsertDirection{"AccessibleInsertDirection", "插入在前面或后面"};
inline constexpr TextKey kAccessibleInsertText{"AccessibleInsertText", "在其旁插入的内容"};
inline constexpr TextKey kAccessibleDeleteText{"AccessibleDeleteText", "要删除的文本"};
inline constexpr TextKey kAccessibleDeletePosition{"AccessibleDeletePosition", "删除的起始位置"};
inline constexpr TextKey kAccessibleDeletePositionNum{"AccessibleDeletePositionNum", "从该位置删除的字符数"};
inline constexpr TextKey kAccessibleDeleteFindText{"AccessibleDeleteFindText", "在其旁删除的文本"};
inline constexpr TextKey kAccessibleDeleteDirection{"AccessibleDeleteDirection", "删除的方向"};
inline constexpr TextKey kAccessibleDeleteTextNum{"AccessibleDeleteTextNum", "在其旁删除的字符数"};
inline constexpr TextKey kAccessibleStartNumber{"AccessibleStartNumber", "序号起始值"};
inline constexpr TextKey kAccessibleIncrement{"AccessibleIncrement", "序号增值"};
inline constexpr TextKey kAccessibleNumberLength{"AccessibleNumberLength", "序号位数"};
inline constexpr TextKey kAccessibleTemplate{"AccessibleTemplate", "模板"};
inline constexpr TextKey kAccessibleMissingText{"AccessibleMissingText", "标签无数据时的文本"};
inline constexpr TextKey kAccessibleDateShift{"AccessibleDateShift", "拍摄时间的调整量"};
inline constexpr TextKey kAccessibleSavedTemplates{"AccessibleSavedTemplates", "预设模板"};
inline constexpr TextKey kAccessibleNewNames{"AccessibleNewNames", "新文件名（每行一个）"};
inline constexpr TextKey kAccessibleTextFind{"AccessibleTextFind", "查找"};
inline constexpr TextKey kAccessibleTextReplaceWith{"AccessibleTextReplaceWith", "替换为"};
inline constexpr TextKey kAccessibleScript{"AccessibleScript", "脚本"};
inline constexpr TextKey kAccessibleSettingsPages{"AccessibleSettingsPages", "设置页"};
inline constexpr TextKey kAccessibleHelpText{"AccessibleHelpText", "帮助文本"};
} // namespace texts

// Every keyed text, in a stable order; a key with two defaults appears twice.
const std::vector<TextKey>& TextRegistry();
// The distinct keys of TextRegistry(), in their first order.
std::vector<std::string_view> RegisteredKeys();
// The first default registered for the key (exact key spelling), if any.
std::optional<std::string_view> RegisteredDefault(std::string_view key);
// The keys whose text goes with a count, and so has a plural form for each form of the
// language's plural rule (Key.one, Key.few) besides the plain key.
const std::vector<std::string_view>& CountedTextKeys();
bool IsCountedTextKey(std::string_view key);

// A component whose caption comes from the language file by its name; Caption is the design
// caption, shown while no language file is loaded.
struct ComponentCaption {
    // Has to match the component's name exactly, as DesignCaption() compares whole strings.
    std::string_view Name;
    // Includes the ampersand of menu captions, as in 文件(&F), so it can differ from the text seen
    // on screen.
    std::string_view Caption;
};
// The main window's components (menus, pages, groups, buttons, boxes and labels) whose
// caption must stay visible when a language file is loaded.
const std::vector<ComponentCaption>& MainWindowComponents();
// The same for the file-time window.
const std::vector<ComponentCaption>& FileTimeWindowComponents();
// The design caption of a component of either window, if registered.
std::optional<std::string_view> DesignCaption(std::string_view componentName);

} // namespace norvanta
