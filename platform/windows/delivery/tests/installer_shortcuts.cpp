#include "platform/windows/delivery/tests/installer_shortcuts.h"

#include <gtest/gtest.h>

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
    {L"操作指南.lnk", L"guide.zh-CN.html"},
    {L"Operator guide.lnk", L"guide.en.html"},
};
constexpr wchar_t kPanel[] = L"zek-panel.exe";
constexpr wchar_t kToolShortcut[] = L"zek-tool.lnk";
constexpr wchar_t kTool[] = L"zek-tool.exe";
constexpr wchar_t kExamplesCommand[] = L"--examples";
constexpr wchar_t kConsoleCommand[] = L"--console";

bool Same(const fs::path& a, const fs::path& b) {
  std::error_code error;
  return fs::equivalent(a, b, error) && !error;
}

}  // namespace

void ExpectShortcuts(const fs::path& menu, const fs::path& folder, const MenuNames& names) {
  const std::wstring panel_link = std::wstring(names.name) + L".lnk";
  std::set<std::wstring> wanted{kToolShortcut, panel_link, names.examples_link};
  for (const auto& expected : kDocumentShortcuts) wanted.insert(expected.link);
  EXPECT_EQ(Names(menu), wanted);

  for (const auto& expected : kDocumentShortcuts) {
    const Shortcut shortcut = ReadShortcut(menu / expected.link);
    ASSERT_TRUE(shortcut.loaded) << fs::path(expected.link);
    EXPECT_TRUE(fs::is_regular_file(shortcut.target)) << shortcut.target;
    EXPECT_TRUE(Same(shortcut.target, folder / expected.file))
        << fs::path(expected.link) << " leads to " << shortcut.target;
  }

  // The panel itself, and the panel's commands that lead to the operator's
  // examples folder and open the zek-tool console there (zek-tool.exe beside it).
  const struct {
    std::wstring link;
    const wchar_t* arguments;
  } panel_shortcuts[] = {
      {panel_link, L""}, {names.examples_link, kExamplesCommand}, {kToolShortcut, kConsoleCommand}};
  for (const auto& expected : panel_shortcuts) {
    const Shortcut shortcut = ReadShortcut(menu / expected.link);
    ASSERT_TRUE(shortcut.loaded) << fs::path(expected.link);
    EXPECT_TRUE(Same(shortcut.target, folder / kPanel))
        << fs::path(expected.link) << " leads to " << shortcut.target;
    EXPECT_EQ(shortcut.arguments, expected.arguments) << fs::path(expected.link);
  }
  EXPECT_TRUE(fs::is_regular_file(folder / kTool));
}

}  // namespace zek::win::testing
