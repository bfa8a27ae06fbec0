#include "platform/windows/window/help_menu.h"

// After windows.h, which it needs.
#include <shellapi.h>

#include "common/texts.h"
#include "platform/windows/window/wide_text.h"
#include "zek/version.h"

namespace zek::win {
namespace {

// ShellExecuteW's result above this is success; at or below, an error code.
constexpr INT_PTR kShellExecuteFailureLimit = 32;

}  // namespace

void AppendHelpItems(HWND window) {
  HMENU menu = GetSystemMenu(window, FALSE);
  if (menu == nullptr) return;
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(menu, MF_STRING, kSysCommandAbout, Wide(texts::kSystemMenuAbout).c_str());
  AppendMenuW(menu, MF_STRING, kSysCommandHelp, Wide(texts::kSystemMenuHelp).c_str());
}

std::string AboutText() {
  std::string text(texts::kMainWindowCaption);
  text += '\n';
  text += texts::kAboutVersionPrefix;
  text += kVersion;
  return text;
}

std::wstring GuidePath(const std::wstring& exe_folder) {
  return exe_folder + L'\\' + kGuideFileName;
}

bool OpenWithShell(HWND owner, const std::wstring& path) {
  const auto result = reinterpret_cast<INT_PTR>(
      ShellExecuteW(owner, L"open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  return result > kShellExecuteFailureLimit;
}

}  // namespace zek::win
