#include "platform/windows/io/panel_data_folder.h"

#include <windows.h>
// After windows.h, which they need.
#include <knownfolders.h>
#include <shlobj.h>

namespace zek::win {
namespace {

// MAX_PATH is not the limit of a path; the exe's may be longer.
constexpr DWORD kLongestPath = 32'768;

bool FileExists(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::wstring RoamingAppData() {
  PWSTR path = nullptr;
  std::wstring result;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &path))) result = path;
  CoTaskMemFree(path);
  return result;
}

}  // namespace

std::wstring ExeFolder() {
  std::wstring path(kLongestPath, L'\0');
  const DWORD length = GetModuleFileNameW(nullptr, path.data(), kLongestPath);
  if (length == 0 || length >= kLongestPath) return {};
  path.resize(length);
  const std::size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

bool IsInstalledPanel(const std::wstring& exe_folder) {
  return FileExists(exe_folder + L'\\' + kInstalledMarker);
}

std::wstring PanelDataFolder(const std::wstring& exe_folder) {
  if (!IsInstalledPanel(exe_folder)) return exe_folder;
  std::wstring folder = RoamingAppData();
  if (folder.empty()) return {};
  folder += L'\\';
  folder += kPanelDataSubfolder;
  return folder;
}

}  // namespace zek::win
