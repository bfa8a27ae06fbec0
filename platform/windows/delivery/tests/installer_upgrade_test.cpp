// Upgrades under Wine, silent as an administrator would script them:
// - 0.1.0 (the released installer, kept as a fixture) in a folder of the
//   operator's choice, its panel running; this build's installer over it closes
//   the panel, installs into that folder, leaves none of 0.1.0's files that it
//   no longer ships, keeps one Uninstall entry; its uninstaller, again with the
//   panel running, leaves nothing.
// - A panel that does not close: the installer and the uninstaller stop with
//   an error and change nothing.
#include <windows.h>
// After windows.h, which it needs.
#include <knownfolders.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "platform/windows/delivery/tests/installer_shortcuts.h"
#include "platform/windows/delivery/tests/installer_state.h"
#include "platform/windows/testing/program_process.h"

namespace zek::win::testing {
namespace {

namespace fs = std::filesystem;

constexpr wchar_t kUninstallName[] = L"zek-panel";
constexpr wchar_t kMenuFolder[] = L"ZEK panel";
constexpr wchar_t kPreviousShortcut[] = L"ZEK panel.lnk";
constexpr wchar_t kProgramFilesFolder[] = L"ZEK panel";
// NSIS's exit code when the script stops the install.
constexpr DWORD kAbortedByScript = 2;

fs::path CustomFolder() {
  wchar_t windows[MAX_PATH] = {};
  GetWindowsDirectoryW(windows, MAX_PATH);
  return fs::path(windows).root_path() / L"Tools" / L"ZEK panel 0.1";
}

DWORD RunToEnd(const fs::path& exe, const std::wstring& arguments) {
  Process process(exe, arguments);
  DWORD code = 1;
  if (!process.started() || !process.WaitForExit(code)) return ~DWORD{0};
  return code;
}

// The uninstaller copies itself to the temporary folder and returns at once;
// its copy does the work, so the test waits for the result.
void Uninstall(const fs::path& folder) {
  EXPECT_EQ(RunToEnd(folder / L"uninstall.exe", L"/S"), 0u);
}

std::set<std::wstring> With(std::set<std::wstring> names, const std::wstring& name) {
  names.insert(name);
  return names;
}

class Upgrade : public ::testing::Test {
 protected:
  void SetUp() override {
    program_files_ = KnownFolder(FOLDERID_ProgramFiles);
    start_menu_ = KnownFolder(FOLDERID_CommonPrograms);
    ASSERT_FALSE(program_files_.empty());
    ASSERT_FALSE(start_menu_.empty());
    ASSERT_FALSE(UninstallKeyExists()) << "left over from an earlier run";
    std::error_code ignored;
    fs::remove_all(CustomFolder().parent_path(), ignored);
    before_ = TakeSnapshot();
  }
  void TearDown() override {
    // A failed test leaves no install behind for the next one.
    if (UninstallKeyExists()) {
      const fs::path installed = UninstallText(L"InstallLocation");
      RunToEnd(installed / L"uninstall.exe", L"/S _?=" + installed.wstring());
      std::error_code ignored;
      fs::remove_all(installed, ignored);
    }
    std::error_code ignored;
    fs::remove_all(CustomFolder().parent_path(), ignored);
    // The examples the installed panel copied into Documents (under Wine a link
    // into the Linux home).
    fs::remove_all(KnownFolder(FOLDERID_Documents) / L"ZEK panel", ignored);
  }

  fs::path program_files_;
  fs::path start_menu_;
  Snapshot before_;
};

TEST_F(Upgrade, FromTheFirstReleaseInItsFolderThenUninstall) {
  const fs::path folder = CustomFolder();
  const fs::path previous = BesideThisTest(ZEK_PREVIOUS_SETUP_RELATIVE_PATH);
  const fs::path current = BesideThisTest(ZEK_SETUP_RELATIVE_PATH);

  ASSERT_EQ(RunToEnd(previous, L"/S /D=" + folder.wstring()), 0u);
  ASSERT_TRUE(fs::is_regular_file(folder / L"guide.en.md")) << "0.1.0 installed its guides";
  EXPECT_EQ(TakeSnapshot().uninstall_keys, With(before_.uninstall_keys, kUninstallName));
  EXPECT_TRUE(fs::exists(start_menu_ / kPreviousShortcut));

  {
    Process panel(folder / L"zek-panel.exe", L"", folder);
    ASSERT_TRUE(panel.started());
    ASSERT_TRUE(WaitUntil([&] { return MainWindowOf(panel.id()) != nullptr; }));

    // No /D: the installed copy's folder is the default.
    EXPECT_EQ(RunToEnd(current, L"/S"), 0u);
    DWORD code = 1;
    EXPECT_TRUE(panel.WaitForExit(code)) << "the installer closed the running panel";
  }
  auto wanted = TreeOf(BesideThisTest(ZEK_STAGE_RELATIVE_PATH));
  wanted.insert(L"uninstall.exe");
  EXPECT_EQ(TreeOf(folder), wanted) << "this build's files, none of 0.1.0's others";
  EXPECT_FALSE(fs::exists(program_files_ / kProgramFilesFolder)) << "no second copy";
  const Snapshot upgraded = TakeSnapshot();
  EXPECT_EQ(upgraded.uninstall_keys, With(before_.uninstall_keys, kUninstallName));
  EXPECT_TRUE(fs::equivalent(UninstallText(L"InstallLocation"), folder));
  EXPECT_EQ(UninstallText(L"DisplayVersion"), std::wstring(ZEK_RELEASE_VERSION));
  EXPECT_EQ(upgraded.start_menu, With(before_.start_menu, kMenuFolder))
      << "0.1.0's shortcut gone, this build's folder there";
  ExpectShortcuts(start_menu_ / kMenuFolder, folder);

  {
    Process panel(folder / L"zek-panel.exe", L"", folder);
    ASSERT_TRUE(panel.started());
    ASSERT_TRUE(WaitUntil([&] { return MainWindowOf(panel.id()) != nullptr; }));
    Uninstall(folder);
    DWORD code = 1;
    EXPECT_TRUE(panel.WaitForExit(code)) << "the uninstaller closed the running panel";
  }
  EXPECT_TRUE(WaitUntil([&] { return !fs::exists(folder) && !UninstallKeyExists(); }))
      << "the uninstaller removed everything it installed";
  EXPECT_EQ(TakeSnapshot(), before_) << "and nothing else";
}

TEST_F(Upgrade, APanelThatStaysStopsInstallAndUninstallUntouched) {
  const fs::path folder = CustomFolder();
  const fs::path current = BesideThisTest(ZEK_SETUP_RELATIVE_PATH);
  {
    Process stubborn(BesideThisTest(ZEK_STUBBORN_PANEL_RELATIVE_PATH), L"");
    ASSERT_TRUE(stubborn.started());
    ASSERT_TRUE(WaitUntil([&] { return !WindowsOf(stubborn.id(), L"TFormMain").empty(); }));
    EXPECT_EQ(RunToEnd(current, L"/S /D=" + folder.wstring()), kAbortedByScript);
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_EQ(TakeSnapshot(), before_) << "nothing installed";
    EXPECT_TRUE(stubborn.running());
  }

  ASSERT_EQ(RunToEnd(current, L"/S /D=" + folder.wstring()), 0u);
  const auto installed = TreeOf(folder);
  const Snapshot with_install = TakeSnapshot();
  {
    Process stubborn(BesideThisTest(ZEK_STUBBORN_PANEL_RELATIVE_PATH), L"");
    ASSERT_TRUE(stubborn.started());
    ASSERT_TRUE(WaitUntil([&] { return !WindowsOf(stubborn.id(), L"TFormMain").empty(); }));
    // In place (_?=), so its exit code is the uninstall's own.
    EXPECT_EQ(RunToEnd(folder / L"uninstall.exe", L"/S _?=" + folder.wstring()), kAbortedByScript);
    EXPECT_EQ(TreeOf(folder), installed) << "the uninstaller removed nothing";
    EXPECT_EQ(TakeSnapshot(), with_install);
  }
  Uninstall(folder);
  EXPECT_TRUE(WaitUntil([&] { return !fs::exists(folder) && !UninstallKeyExists(); }));
  EXPECT_EQ(TakeSnapshot(), before_);
}

}  // namespace
}  // namespace zek::win::testing
