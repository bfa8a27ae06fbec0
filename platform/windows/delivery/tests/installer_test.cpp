// The installer under Wine as an administrator runs it silently: files (the
// staged folder's, plus the uninstaller), Start-menu shortcuts leading to them
// and the Uninstall entry present, the installed panel starts (and a second
// start from the installed path ends at once), then the silent uninstall leaves
// Program Files, the Start menu and the Uninstall key as they were.
#include <windows.h>
// After windows.h, which it needs.
#include <knownfolders.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/windows/delivery/tests/installer_shortcuts.h"
#include "platform/windows/delivery/tests/installer_state.h"
#include "platform/windows/testing/program_process.h"

namespace zek::win::testing {
namespace {

namespace fs = std::filesystem;

constexpr wchar_t kInstallFolder[] = L"ZEK panel";
constexpr wchar_t kMenuFolder[] = L"ZEK panel";
constexpr DWORD kBytesPerKilobyte = 1024;

std::wstring Wide(const std::string& ascii) {
  return std::wstring(ascii.begin(), ascii.end());
}

TEST(Installer, SilentInstallStartAndSilentUninstall) {
  const fs::path program_files = KnownFolder(FOLDERID_ProgramFiles);
  const fs::path start_menu = KnownFolder(FOLDERID_CommonPrograms);
  ASSERT_FALSE(program_files.empty());
  ASSERT_FALSE(start_menu.empty());
  const fs::path folder = program_files / kInstallFolder;
  const fs::path menu = start_menu / kMenuFolder;
  ASSERT_FALSE(fs::exists(folder)) << "left over from an earlier run";
  const Snapshot before = TakeSnapshot();

  {
    Process setup(BesideThisTest(ZEK_SETUP_RELATIVE_PATH), L"/S");
    ASSERT_TRUE(setup.started());
    DWORD code = 1;
    ASSERT_TRUE(setup.WaitForExit(code));
    EXPECT_EQ(code, 0u);
  }
  auto wanted = TreeOf(BesideThisTest(ZEK_STAGE_RELATIVE_PATH));
  ASSERT_TRUE(wanted.contains(L"zek-tool.exe"));
  wanted.insert(L"uninstall.exe");
  EXPECT_EQ(TreeOf(folder), wanted);
  ExpectShortcuts(menu, folder);
  EXPECT_EQ(UninstallText(L"DisplayName"), L"ZEK panel");
  EXPECT_EQ(UninstallText(L"DisplayVersion"), Wide(ZEK_PROJECT_VERSION));
  EXPECT_EQ(fs::path(UninstallText(L"DisplayIcon")),
            fs::path((folder / L"zek-panel.exe").wstring() + L",0"));
  EXPECT_EQ(UninstallText(L"Publisher"), L"ZEK panel project");
  DWORD size_kb = 0;
  DWORD bytes = sizeof(size_kb);
  ASSERT_EQ(RegGetValueW(HKEY_LOCAL_MACHINE, kUninstallKey, L"EstimatedSize",
                         RRF_RT_REG_DWORD | RRF_SUBKEY_WOW6464KEY, nullptr, &size_kb, &bytes),
            ERROR_SUCCESS);
  EXPECT_GE(size_kb, fs::file_size(folder / L"zek-panel.exe") / kBytesPerKilobyte);

  {
    Process panel(folder / L"zek-panel.exe", L"", folder);
    ASSERT_TRUE(panel.started());
    HWND window = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (window = MainWindowOf(panel.id())) != nullptr; }))
        << "the installed panel shows its window";
    Process second(folder / L"zek-panel.exe", L"", folder);
    DWORD second_code = 1;
    ASSERT_TRUE(second.WaitForExit(second_code)) << "a second start ends at once";
    EXPECT_EQ(second_code, 0u);
    EXPECT_EQ(MainWindowOf(panel.id()), window);
    PostMessageW(window, WM_CLOSE, 0, 0);
    DWORD code = 1;
    ASSERT_TRUE(panel.WaitForExit(code));
  }

  {
    // The uninstaller copies itself to the temporary folder and returns at once;
    // its copy does the work.
    Process uninstall(folder / L"uninstall.exe", L"/S");
    DWORD code = 1;
    ASSERT_TRUE(uninstall.WaitForExit(code));
    EXPECT_EQ(code, 0u);
  }
  EXPECT_TRUE(WaitUntil([&] {
    return !fs::exists(folder) && !fs::exists(menu) && !UninstallKeyExists();
  })) << "the uninstaller removed everything it installed";
  EXPECT_EQ(TakeSnapshot(), before) << "and nothing else";
}

}  // namespace
}  // namespace zek::win::testing
