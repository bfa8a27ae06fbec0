// The installer under Wine as an administrator runs it silently: files, Start-menu
// shortcut and Uninstall entry present, the installed panel starts (and a second
// start from the installed path ends at once), then the silent uninstall leaves
// Program Files, the Start menu and the Uninstall key as they were.
#include <windows.h>
// After windows.h, which they need.
#include <knownfolders.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "platform/windows/testing/program_process.h"

namespace zek::win::testing {
namespace {

namespace fs = std::filesystem;

constexpr wchar_t kUninstallRoot[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
constexpr wchar_t kUninstallKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\zek-panel";
constexpr wchar_t kInstallFolder[] = L"ZEK panel";
constexpr wchar_t kShortcut[] = L"ZEK panel.lnk";
constexpr DWORD kBytesPerKilobyte = 1024;

fs::path KnownFolder(const KNOWNFOLDERID& id) {
  PWSTR path = nullptr;
  fs::path result;
  if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &path))) result = path;
  CoTaskMemFree(path);
  return result;
}

std::set<std::wstring> Names(const fs::path& folder) {
  std::set<std::wstring> names;
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(folder, ignored)) {
    names.insert(entry.path().filename().wstring());
  }
  return names;
}

std::set<std::wstring> SubkeyNames(const wchar_t* key) {
  std::set<std::wstring> names;
  HKEY handle = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key, 0, KEY_READ | KEY_WOW64_64KEY, &handle) !=
      ERROR_SUCCESS) {
    return names;
  }
  wchar_t name[256];
  for (DWORD i = 0;; ++i) {
    DWORD length = 256;
    if (RegEnumKeyExW(handle, i, name, &length, nullptr, nullptr, nullptr, nullptr) !=
        ERROR_SUCCESS) {
      break;
    }
    names.insert(name);
  }
  RegCloseKey(handle);
  return names;
}

std::wstring UninstallText(const wchar_t* value) {
  wchar_t text[512] = {};
  DWORD bytes = sizeof(text);
  if (RegGetValueW(HKEY_LOCAL_MACHINE, kUninstallKey, value, RRF_RT_REG_SZ | RRF_SUBKEY_WOW6464KEY,
                   nullptr, text, &bytes) != ERROR_SUCCESS) {
    return L"<missing>";
  }
  return text;
}

bool UninstallKeyExists() {
  HKEY handle = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kUninstallKey, 0, KEY_READ | KEY_WOW64_64KEY, &handle) !=
      ERROR_SUCCESS) {
    return false;
  }
  RegCloseKey(handle);
  return true;
}

std::wstring Wide(const std::string& ascii) {
  return std::wstring(ascii.begin(), ascii.end());
}

struct Snapshot {
  std::set<std::wstring> program_files;
  std::set<std::wstring> start_menu;
  std::set<std::wstring> uninstall_keys;
  bool operator==(const Snapshot&) const = default;
};

TEST(Installer, SilentInstallStartAndSilentUninstall) {
  const fs::path program_files = KnownFolder(FOLDERID_ProgramFiles);
  const fs::path start_menu = KnownFolder(FOLDERID_CommonPrograms);
  ASSERT_FALSE(program_files.empty());
  ASSERT_FALSE(start_menu.empty());
  const fs::path folder = program_files / kInstallFolder;
  const fs::path shortcut = start_menu / kShortcut;
  ASSERT_FALSE(fs::exists(folder)) << "left over from an earlier run";
  const auto snapshot = [&] {
    return Snapshot{Names(program_files), Names(start_menu), SubkeyNames(kUninstallRoot)};
  };
  const Snapshot before = snapshot();

  {
    Process setup(BesideThisTest(ZEK_SETUP_RELATIVE_PATH), L"/S");
    ASSERT_TRUE(setup.started());
    DWORD code = 1;
    ASSERT_TRUE(setup.WaitForExit(code));
    EXPECT_EQ(code, 0u);
  }
  for (const wchar_t* file :
       {L"zek-panel.exe", L"uninstall.exe", L"NOTICE.txt", L"guide.zh-CN.md", L"guide.en.md"}) {
    EXPECT_TRUE(fs::is_regular_file(folder / file)) << fs::path(file);
  }
  EXPECT_TRUE(fs::is_regular_file(shortcut));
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
    return !fs::exists(folder) && !fs::exists(shortcut) && !UninstallKeyExists();
  })) << "the uninstaller removed everything it installed";
  EXPECT_EQ(snapshot(), before) << "and nothing else";
}

}  // namespace
}  // namespace zek::win::testing
