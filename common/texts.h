// Every text the operator sees, in one place. UTF-8.
// No other file spells an operator text; they all take it from here.
#pragma once

#include <array>
#include <string_view>

namespace zek::texts {

// Application and main window.
inline constexpr std::string_view kAppTitle = "ZEK";
inline constexpr std::string_view kMainWindowCaption = "ZEK 仿真蓝牙键鼠控制面板";
inline constexpr std::string_view kMainWindowClass = "TFormMain";
inline constexpr std::string_view kSingleInstanceMutex = "vqZEKOneCopy";

// Message-box captions.
inline constexpr std::string_view kCaptionSettings = "设置";
inline constexpr std::string_view kCaptionScript = "脚本";
inline constexpr std::string_view kCaptionScriptError = "脚本错误";
inline constexpr std::string_view kCaptionArgumentError = "参数错误";

// Tab pages and their controls.
inline constexpr std::string_view kTabScript = "脚本";
inline constexpr std::string_view kTabDirect = "直控";
inline constexpr std::string_view kLabelRunScript = "运行脚本";
inline constexpr std::string_view kLabelDirect = "直传控制";
inline constexpr std::string_view kLoopCountPrefix = "循环次数：";
inline constexpr std::string_view kCheckKeyboard = "键盘";
inline constexpr std::string_view kCheckMouse = "鼠标";
inline constexpr std::string_view kCheckTouch = "鼠标仿触控";
inline constexpr std::string_view kPanelHint = "Ctrl+Shift  鼠标脱离    Ctrl+Shift+F12  停止";
inline constexpr std::string_view kGroupMediaKeys = "多媒体控制键 功能键";
inline constexpr std::string_view kListColumnCommand = "指令";
inline constexpr std::string_view kListColumnArg1 = "参数1";
inline constexpr std::string_view kListColumnArg2 = "参数2";
inline constexpr std::string_view kListColumnArg3 = "参数3";
inline constexpr std::string_view kListColumnNote = "注释";
inline constexpr std::string_view kOpenDialogFilter = "文本文件|*.txt";

// Actions (captions of the buttons and menu items bound to them).
inline constexpr std::string_view kActionConsumer = "多媒体控制";
inline constexpr std::string_view kActionAutoScript = "上电自动运行脚本";
inline constexpr std::string_view kActionDownloadFile = "写入到设备";
inline constexpr std::string_view kActionSetBleName = "设置蓝牙设备名称";
inline constexpr std::string_view kActionSetBleVidPid = "设置蓝牙设备VIDPID";
inline constexpr std::string_view kActionSetBlePassKey = "设置蓝牙配对密码";
inline constexpr std::string_view kActionSetMoveStep = "设置划动步长";
inline constexpr std::string_view kActionOpenFile = "打开脚本文件";
inline constexpr std::string_view kActionEraseScript = "还原默认脚本";
inline constexpr std::string_view kActionReset = "复位重启";

// Media-key button captions, Button1 … Button14 in order.
inline constexpr std::array<std::string_view, 14> kMediaKeyCaptions = {
    "主页", "后退",  "目录",  "锁屏",      "搜索", "亮度-", "亮度+",
    "静音", "音量-", "音量+", "播放/暂停", "停止", "快退",  "快进"};

// Device tree.
inline constexpr std::string_view kSlotConnected = "已连接";
inline constexpr std::string_view kSlotConnecting = "正在连接";
inline constexpr std::string_view kSlotIdle = "空闲";
inline constexpr std::string_view kSlotDisabled = "禁用";
inline constexpr std::string_view kRssiPrefix = "  RSSI: ";
inline constexpr std::string_view kRssiSuffix = "dB";

// The compact view of the device tree: its menu item, a device's row and tooltip,
// and the status bar's serial of the selected device.
inline constexpr std::string_view kMenuCompactView = "紧凑视图";
inline constexpr std::string_view kRowSeparator = "  ";
// "主机 2/3": hosts connected of the slots in use.
inline constexpr std::string_view kSummaryHosts = "主机 ";
inline constexpr std::string_view kSummaryOf = "/";
inline constexpr std::string_view kSummaryStopped = "未运行";
inline constexpr std::string_view kTipSerial = "序列号：";
inline constexpr std::string_view kTipSlotPrefix = "槽";
inline constexpr std::string_view kTipSlotSeparator = "：";

// Status bar in touch mode: "(x:" tx ", y:" ty ")".
inline constexpr std::string_view kTouchPosPrefix = "(x:";
inline constexpr std::string_view kTouchPosMiddle = ", y:";
inline constexpr std::string_view kTouchPosSuffix = ")";

// Device answers to a script write.
inline constexpr std::string_view kScriptRestored = "还原默认脚本完成";
inline constexpr std::string_view kScriptWrittenPrefix = "写入脚本完成 (";
inline constexpr std::string_view kScriptWrittenSuffix = "行)";

// Script loading: "<prefix>" N ")".
inline constexpr std::string_view kUnknownCommandPrefix = "不能识别的指令 (行";
inline constexpr std::string_view kTooFewArgumentsPrefix = "指令的参数不足 (行";
inline constexpr std::string_view kArgumentOutOfRangePrefix = "参数超过范围 (行";
inline constexpr std::string_view kLineNumberSuffix = ")";
inline constexpr std::string_view kScriptTooLong = "脚本超过890行，未载入。";
// The conversion error of a non-integer argument: "'" field "' is not a valid integer value."
inline constexpr std::string_view kNotIntegerPrefix = "'";
inline constexpr std::string_view kNotIntegerSuffix = "' is not a valid integer value.";

// Settings dialogs.
inline constexpr std::string_view kBleNameTitle =
    "输入不大于16字节UTF8文本作为蓝牙设备名称，空白时还原默认名称";
inline constexpr std::string_view kBleNamePrompt = "输入新的名称";
inline constexpr std::string_view kBleNameRestored = "已还原默认名称。";
inline constexpr std::string_view kBleNameTooLongPrefix = "名称过长错误 - ";
inline constexpr std::string_view kBleNameSet = "已设置新名称, 重启后生效。";

inline constexpr std::string_view kPasskeyTitle =
    "输入不大于999999的6位数值作为蓝牙配对密码，设置0还原默认";
inline constexpr std::string_view kPasskeyPrompt = "输入新的密码";
inline constexpr std::string_view kPasskeyInvalid = "输入的密码无效。";
inline constexpr std::string_view kPasskeyRestored = "已还原默认蓝牙配对设置。";
inline constexpr std::string_view kPasskeyTooLongPrefix = "密码过长错误  - ";
inline constexpr std::string_view kPasskeySetPrefix = "已设置蓝牙配对密码: ";
inline constexpr std::string_view kPasskeySetSuffix = "，注意密码长度为6位，重启后生效。";

inline constexpr std::string_view kVidPidTitle = "设置蓝牙设备ID (0~65535)";
inline constexpr std::string_view kVidPrompt = "vid: ";
inline constexpr std::string_view kPidPrompt = "pid: ";
inline constexpr std::string_view kVidPidInvalid = "输入的ID值无效。";
inline constexpr std::string_view kVidPidZero = "设置的ID值不可为\"0\"。";
inline constexpr std::string_view kVidPidSet = "已设置新的蓝牙设备ID，重启后生效。";

inline constexpr std::string_view kStepTitle = "设置滑动步长 (8~127)";
inline constexpr std::string_view kStepMousePrompt = "鼠标移动最大步长: ";
inline constexpr std::string_view kStepTouchPrompt = "触摸移动最大步长: ";
inline constexpr std::string_view kStepInvalid = "输入的数值无效。";
inline constexpr std::string_view kStepOutOfRange = "设置的数值超过范围。";
inline constexpr std::string_view kStepSet = "已设置新的移动最大步长。";

// Hook installation failure: class name followed by this text.
inline constexpr std::string_view kHookCreationFailedSuffix = " CREATION FAILED!";

// Buttons of the input-query dialog.
inline constexpr std::string_view kDialogOk = "确定";
inline constexpr std::string_view kDialogCancel = "取消";

// The error box's text for an error that carries no message of its own.
inline constexpr std::string_view kUnknownError = "Unknown error.";

// The default Bluetooth name a device restores to.
inline constexpr std::string_view kDefaultBleName = "ZEK";

// The demo's window of what the simulated hosts see.
inline constexpr std::string_view kDemoHostViewCaption = "模拟蓝牙主机";
inline constexpr std::string_view kDemoDevice = "设备 ";
inline constexpr std::string_view kDemoSlot = "槽";
inline constexpr std::string_view kDemoKeys = "按键";
inline constexpr std::string_view kDemoModifiers = "修饰键 ";
inline constexpr std::string_view kDemoPointer = "指针";
inline constexpr std::string_view kDemoButtons = "按钮 ";
inline constexpr std::string_view kDemoWheel = "滚轮 ";
inline constexpr std::string_view kDemoTouch = "触控";
inline constexpr std::string_view kDemoTouchDown = "按下";
inline constexpr std::string_view kDemoTouchUp = "抬起";
inline constexpr std::string_view kDemoMediaKey = "媒体键 ";
// The demo's command line refused: the text, then the argument or value at fault.
inline constexpr std::string_view kDemoBadArgument = "无法识别的参数：";
inline constexpr std::string_view kDemoBadDeviceCount =
    "--devices 需要 1 到 32 之间的整数（默认 2），无效的值：";

// The crash report's message box: the first text, then the dump file's full path;
// the second text alone when no dump could be written.
inline constexpr std::string_view kCrashDumpWritten =
    "程序发生错误，即将关闭。诊断文件已保存到：\n";
inline constexpr std::string_view kCrashDumpFailed = "程序发生错误，即将关闭。诊断文件未能保存。";

// Group control: the devices checked in the tree get what the selected device gets.
// The status bar while the group is not empty: prefix, count, suffix.
inline constexpr std::string_view kGroupCountPrefix = "群控：";
inline constexpr std::string_view kGroupCountSuffix = "台设备";
// The summary box of a group's script write or restore (caption kCaptionScript):
// "C/T台设备写入脚本完成 (N行)", "NAME (SERIAL)：写入脚本完成 (n行)", "未应答：", and
// "发送失败：" over the devices the job could not be given to (their queue was full).
inline constexpr std::string_view kGroupOf = "/";
inline constexpr std::string_view kGroupSerialOpen = " (";
inline constexpr std::string_view kGroupSerialClose = ")";
inline constexpr std::string_view kGroupColon = "：";
inline constexpr std::string_view kGroupUnanswered = "未应答：";
inline constexpr std::string_view kGroupRefused = "发送失败：";

// The status bar when the group kept from the last run could not be restored (its
// file unreadable or damaged), or a change of the group could not be kept.
inline constexpr std::string_view kGroupFileIgnored =
    "上次的群控设备记录无法读取，已忽略；勾选变化后将重新保存";
inline constexpr std::string_view kGroupFileNotSaved = "群控设备记录保存失败，下次启动将无法恢复";
// The tree's menu of group commands (Ctrl+A checks every device too).
inline constexpr std::string_view kGroupCheckAll = "全选";
inline constexpr std::string_view kGroupCheckAllShortcut =
    "\tCtrl+A";  // after a tab: right-aligned
inline constexpr std::string_view kGroupUncheckAll = "全不选";
inline constexpr std::string_view kGroupInvert = "反选";

// The window's system menu: the version box and the operator guide (F1 too). The
// box shows the caption, then the prefix and the version; the guide that cannot be
// opened is named after the text.
inline constexpr std::string_view kSystemMenuAbout = "关于";
inline constexpr std::string_view kSystemMenuHelp = "帮助 (F1)";
inline constexpr std::string_view kAboutVersionPrefix = "版本 ";
inline constexpr std::string_view kGuideNotOpened = "无法打开操作指南：\n";

// The hint while direct control is on and the foreground window belongs to a
// program running as administrator: the system keeps its input from the hooks.
inline constexpr std::string_view kElevatedForeground =
    "目标窗口以管理员身份运行，直控无法获取输入";

// The console the Start menu's "zek-tool" opens in the operator's examples folder:
// its title and greeting (two lines), in place of zek-tool's full help.
inline constexpr std::string_view kToolConsoleTitle = "zek-tool";
inline constexpr std::string_view kToolConsoleGreeting1 =
    "ZEK 命令行工具 zek-tool。本文件夹中有示例脚本，您的脚本和批处理文件也请保存在这里。";
inline constexpr std::string_view kToolConsoleGreeting2 =
    "输入 zek-tool --help 查看全部命令，zek-tool devices 列出已连接的设备；详见操作指南第 8 节。";

}  // namespace zek::texts
