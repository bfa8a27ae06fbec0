// The portable zip's folder copied to a new place and its panel run from there:
// nothing changes in the application-data folders, ProgramData or the program
// keys of the registry; only Windows' own folders and keys (Microsoft, Wine) may.
#include <windows.h>
// After windows.h, which they need.
#include <knownfolders.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "platform/windows/testing/program_process.h"

namespace zek::win::testing {
namespace {

namespace fs = std::filesystem;

fs::path KnownFolder(const KNOWNFOLDERID& id) {
  PWSTR path = nullptr;
  fs::path result;
  if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &path))) result = path;
  CoTaskMemFree(path);
  return result;
}

// Path -> size and write time of every file under `root`, except under its
// "Microsoft" folder: that is Windows' own (recent files, the Start menu, and under
// Wine links into the Linux home).
void ListFiles(const fs::path& root, std::map<std::wstring, std::wstring>& out) {
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(root, error);
       !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    if (it.depth() == 0 && it->path().filename() == L"Microsoft") {
      it.disable_recursion_pending();
      continue;
    }
    std::error_code ignored;
    const auto size = it->is_regular_file(ignored) ? it->file_size(ignored) : 0;
    const auto time = it->last_write_time(ignored).time_since_epoch().count();
    out[it->path().wstring()] = std::to_wstring(size) + L"@" + std::to_wstring(time);
  }
}

// Every key name under `root\Software`, except those Windows and Wine keep.
void ListKeys(HKEY root, const std::wstring& path, std::map<std::wstring, std::wstring>& out) {
  HKEY handle = nullptr;
  if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) return;
  wchar_t name[256];
  for (DWORD i = 0;; ++i) {
    DWORD length = 256;
    if (RegEnumKeyExW(handle, i, name, &length, nullptr, nullptr, nullptr, nullptr) !=
        ERROR_SUCCESS) {
      break;
    }
    const std::wstring child = path + L"\\" + name;
    if (child == L"Software\\Microsoft" || child == L"Software\\Wine" ||
        child == L"Software\\Classes" || child == L"Software\\Wow6432Node") {
      continue;
    }
    out[(root == HKEY_CURRENT_USER ? L"HKCU\\" : L"HKLM\\") + child] = L"key";
    ListKeys(root, child, out);
  }
  RegCloseKey(handle);
}

std::map<std::wstring, std::wstring> Snapshot() {
  std::map<std::wstring, std::wstring> state;
  ListFiles(KnownFolder(FOLDERID_LocalAppData), state);
  ListFiles(KnownFolder(FOLDERID_RoamingAppData), state);
  ListFiles(KnownFolder(FOLDERID_ProgramData), state);
  ListKeys(HKEY_CURRENT_USER, L"Software", state);
  ListKeys(HKEY_LOCAL_MACHINE, L"Software", state);
  return state;
}

TEST(PortableZip, PanelWritesNothingOutsideItsFolder) {
  const fs::path staged = BesideThisTest(ZEK_STAGE_RELATIVE_PATH);
  ASSERT_TRUE(fs::is_regular_file(staged / L"zek-panel.exe"));
  wchar_t temp_text[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp_text);
  const fs::path temp = fs::path(temp_text).parent_path();
  const fs::path folder = temp / L"zek-portable-test" / staged.filename();
  std::error_code ignored;
  fs::remove_all(folder.parent_path(), ignored);
  fs::create_directories(folder);
  fs::copy(staged, folder, fs::copy_options::recursive);

  // Where an installed panel would copy its examples; Documents may be a link out
  // of the prefix, so it is looked at alone rather than listed whole.
  const fs::path copies = KnownFolder(FOLDERID_Documents) / L"ZEK panel";
  fs::remove_all(copies, ignored);  // an installed panel's, from an earlier test
  const auto before = Snapshot();
  {
    Process panel(folder / L"zek-panel.exe", L"", folder);
    ASSERT_TRUE(panel.started());
    HWND window = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (window = MainWindowOf(panel.id())) != nullptr; }));
    PostMessageW(window, WM_CLOSE, 0, 0);
    DWORD code = 1;
    ASSERT_TRUE(panel.WaitForExit(code));
    EXPECT_EQ(code, 0u);
  }
  const auto after = Snapshot();
  EXPECT_FALSE(fs::exists(copies)) << "the portable panel copies no examples to Documents";
  for (const auto& [path, state] : after) {
    const auto was = before.find(path);
    EXPECT_TRUE(was != before.end() && was->second == state) << fs::path(path) << " was written";
  }
  for (const auto& [path, state] : before) {
    EXPECT_TRUE(after.contains(path)) << fs::path(path) << " was removed";
  }
  fs::remove_all(folder.parent_path(), ignored);
}

}  // namespace
}  // namespace zek::win::testing
