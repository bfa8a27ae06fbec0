#include "platform/windows/delivery/tests/installer_state.h"

// After windows.h, which they need.
#include <knownfolders.h>
#include <objbase.h>
#include <shlobj.h>

namespace zek::win::testing {
namespace {

namespace fs = std::filesystem;

constexpr DWORD kKeyNameChars = 256;

}  // namespace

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

std::set<std::wstring> TreeOf(const fs::path& folder) {
  std::set<std::wstring> names;
  std::error_code ignored;
  for (const auto& entry : fs::recursive_directory_iterator(folder, ignored)) {
    names.insert(entry.path().lexically_relative(folder).generic_wstring());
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
  wchar_t name[kKeyNameChars];
  for (DWORD i = 0;; ++i) {
    DWORD length = kKeyNameChars;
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

Shortcut ReadShortcut(const fs::path& link) {
  Shortcut result;
  const bool com = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
  IShellLinkW* shell_link = nullptr;
  IPersistFile* file = nullptr;
  if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                 reinterpret_cast<void**>(&shell_link))) &&
      SUCCEEDED(shell_link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) &&
      SUCCEEDED(file->Load(link.c_str(), STGM_READ))) {
    wchar_t text[MAX_PATH * 2] = {};
    const int chars = static_cast<int>(std::size(text));
    result.loaded = SUCCEEDED(shell_link->GetPath(text, chars, nullptr, SLGP_RAWPATH));
    result.target = text;
    text[0] = L'\0';
    shell_link->GetArguments(text, chars);
    result.arguments = text;
    text[0] = L'\0';
    shell_link->GetWorkingDirectory(text, chars);
    result.folder = text;
  }
  if (file) file->Release();
  if (shell_link) shell_link->Release();
  if (com) CoUninitialize();
  return result;
}

void PrintTo(const Snapshot& snapshot, std::ostream* out) {
  const auto print = [out](const char* what, const std::set<std::wstring>& names) {
    *out << what << ":";
    for (const auto& name : names) *out << " " << fs::path(name);
    *out << "; ";
  };
  print("Program Files", snapshot.program_files);
  print("Start menu", snapshot.start_menu);
  print("Uninstall", snapshot.uninstall_keys);
}

Snapshot TakeSnapshot() {
  return Snapshot{Names(KnownFolder(FOLDERID_ProgramFiles)),
                  Names(KnownFolder(FOLDERID_CommonPrograms)), SubkeyNames(kUninstallRoot)};
}

}  // namespace zek::win::testing
