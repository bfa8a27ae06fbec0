#include "platform/windows/delivery/tests/installer_shortcuts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cwctype>
#include <set>
#include <string>

#include "platform/windows/delivery/tests/installer_state.h"

namespace zek::win::testing {
namespace {

namespace fs = std::filesystem;

struct Expected {
  const wchar_t* link;
  const wchar_t* file;  // in the install folder
};
constexpr Expected kDocumentShortcuts[] = {
    {L"ZEK panel.lnk", L"zek-panel.exe"},
    {L"操作指南.lnk", L"guide.zh-CN.html"},
    {L"Operator guide.lnk", L"guide.en.html"},
};
constexpr wchar_t kToolShortcut[] = L"zek-tool.lnk";
constexpr wchar_t kTool[] = L"zek-tool.exe";
constexpr wchar_t kCommandPrompt[] = L"cmd.exe";

std::wstring Lower(std::wstring text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
  return text;
}

bool Same(const fs::path& a, const fs::path& b) {
  std::error_code error;
  return fs::equivalent(a, b, error) && !error;
}

}  // namespace

void ExpectShortcuts(const fs::path& menu, const fs::path& folder) {
  std::set<std::wstring> wanted{kToolShortcut};
  for (const auto& expected : kDocumentShortcuts) wanted.insert(expected.link);
  EXPECT_EQ(Names(menu), wanted);

  for (const auto& expected : kDocumentShortcuts) {
    const Shortcut shortcut = ReadShortcut(menu / expected.link);
    ASSERT_TRUE(shortcut.loaded) << fs::path(expected.link);
    EXPECT_TRUE(fs::is_regular_file(shortcut.target)) << shortcut.target;
    EXPECT_TRUE(Same(shortcut.target, folder / expected.file))
        << fs::path(expected.link) << " leads to " << shortcut.target;
  }

  // A command prompt in the install folder, where zek-tool.exe is.
  const Shortcut prompt = ReadShortcut(menu / kToolShortcut);
  ASSERT_TRUE(prompt.loaded);
  EXPECT_EQ(Lower(prompt.target.filename().wstring()), kCommandPrompt) << prompt.target;
  EXPECT_TRUE(fs::is_regular_file(prompt.target)) << prompt.target;
  EXPECT_TRUE(Same(prompt.folder, folder)) << prompt.folder;
  EXPECT_NE(prompt.arguments.find(kTool), std::wstring::npos) << fs::path(prompt.arguments);
  EXPECT_TRUE(fs::is_regular_file(folder / kTool));
}

}  // namespace zek::win::testing
