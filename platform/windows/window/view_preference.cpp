#include "platform/windows/window/view_preference.h"

#include <windows.h>
// After windows.h, which it needs.
#include <shlobj.h>

#include <string_view>

namespace zek::win {
namespace {

constexpr wchar_t kUninstaller[] = L"uninstall.exe";
constexpr wchar_t kAppFolder[] = L"zek-panel";
constexpr wchar_t kInstalledFileName[] = L"panel-view.ini";
constexpr wchar_t kPortableFileName[] = L"zek-panel-view.ini";
constexpr wchar_t kNewSuffix[] = L".new";
constexpr std::string_view kCompactText = "compact=1\r\n";
constexpr std::string_view kFullText = "compact=0\r\n";
constexpr std::string_view kCompactLine = "compact=1";
// More than any file this writes: a longer one is not ours.
constexpr DWORD kReadLimit = 64;
constexpr DWORD kPathCapacity = 32768;

std::wstring FolderOf(const std::wstring& path) {
  const std::size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

std::wstring ExeFolder() {
  std::wstring path(kPathCapacity, L'\0');
  path.resize(GetModuleFileNameW(nullptr, path.data(), kPathCapacity));
  return FolderOf(path);
}

std::wstring RoamingAppData() {
  PWSTR path = nullptr;
  std::wstring result;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &path))) result = path;
  CoTaskMemFree(path);
  return result;
}

bool FileExists(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace

std::wstring DefaultViewPreferencePath() {
  const std::wstring exe_folder = ExeFolder();
  if (FileExists(exe_folder + L'\\' + kUninstaller)) {
    const std::wstring data = RoamingAppData();
    if (!data.empty()) return data + L'\\' + kAppFolder + L'\\' + kInstalledFileName;
  }
  return exe_folder + L'\\' + kPortableFileName;
}

bool LoadCompactView(const std::wstring& file) {
  HANDLE handle = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  char buffer[kReadLimit] = {};
  DWORD read = 0;
  const bool ok = ReadFile(handle, buffer, kReadLimit, &read, nullptr) != FALSE;
  CloseHandle(handle);
  if (!ok) return false;
  std::string_view text(buffer, read);
  text = text.substr(0, text.find_first_of("\r\n"));
  return text == kCompactLine;
}

bool SaveCompactView(const std::wstring& file, bool compact) {
  CreateDirectoryW(FolderOf(file).c_str(), nullptr);  // fails harmlessly when it exists
  const std::wstring fresh = file + kNewSuffix;
  HANDLE handle = CreateFileW(fresh.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const std::string_view text = compact ? kCompactText : kFullText;
  DWORD written = 0;
  const bool ok =
      WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) != FALSE &&
      written == text.size();
  CloseHandle(handle);
  if (ok && MoveFileExW(fresh.c_str(), file.c_str(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return true;
  }
  DeleteFileW(fresh.c_str());
  return false;
}

}  // namespace zek::win
