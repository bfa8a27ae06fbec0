#include "platform/windows/window/view_preference.h"

#include <windows.h>
// After windows.h, which it needs.
#include <shlobj.h>

#include <fstream>
#include <string>
#include <system_error>

namespace zek::win {
namespace {

constexpr wchar_t kUninstaller[] = L"uninstall.exe";
constexpr wchar_t kAppFolder[] = L"zek-panel";
constexpr wchar_t kInstalledFileName[] = L"panel-view.ini";
constexpr wchar_t kPortableFileName[] = L"zek-panel-view.ini";
constexpr wchar_t kNewSuffix[] = L".new";
constexpr std::string_view kCompactLine = "compact=1";
constexpr std::string_view kFullLine = "compact=0";
constexpr DWORD kPathCapacity = 32768;

std::filesystem::path ExeFolder() {
  std::wstring path(kPathCapacity, L'\0');
  const DWORD length = GetModuleFileNameW(nullptr, path.data(), kPathCapacity);
  path.resize(length);
  return std::filesystem::path(path).parent_path();
}

std::filesystem::path RoamingAppData() {
  PWSTR path = nullptr;
  std::filesystem::path result;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &path))) result = path;
  CoTaskMemFree(path);
  return result;
}

}  // namespace

std::filesystem::path DefaultViewPreferencePath() {
  const std::filesystem::path exe_folder = ExeFolder();
  std::error_code error;
  if (std::filesystem::exists(exe_folder / kUninstaller, error)) {
    const std::filesystem::path data = RoamingAppData();
    if (!data.empty()) return data / kAppFolder / kInstalledFileName;
  }
  return exe_folder / kPortableFileName;
}

bool LoadCompactView(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string line;
  if (!std::getline(in, line)) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line == kCompactLine;
}

bool SaveCompactView(const std::filesystem::path& file, bool compact) {
  std::error_code error;
  std::filesystem::create_directories(file.parent_path(), error);
  std::filesystem::path fresh = file;
  fresh += kNewSuffix;
  {
    std::ofstream out(fresh, std::ios::binary | std::ios::trunc);
    out << (compact ? kCompactLine : kFullLine) << "\r\n";
    if (!out.flush()) return false;
  }
  if (MoveFileExW(fresh.c_str(), file.c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return true;
  }
  std::filesystem::remove(fresh, error);
  return false;
}

}  // namespace zek::win
