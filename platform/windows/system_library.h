// Loading a DLL the programs bind at run time (hid.dll, SetupAPI, wtsapi32,
// dbghelp), from the system directory alone.
#pragma once

#include <windows.h>

#include <string>

namespace zek::win {

// Only the system directory: a DLL of the same name planted beside the exe, or
// anywhere else on the search path, is never loaded. Null when it cannot be loaded.
inline HMODULE LoadSystemLibrary(const wchar_t* file) {
  HMODULE module = ::LoadLibraryExW(file, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (module != nullptr || ::GetLastError() != ERROR_INVALID_PARAMETER) return module;
  // Windows 7 without update KB2533623 does not know the flag: the full path of the
  // system directory's copy says the same.
  wchar_t directory[MAX_PATH] = {};
  const UINT length = ::GetSystemDirectoryW(directory, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return nullptr;
  std::wstring path(directory, length);
  path += L'\\';
  path += file;
  return ::LoadLibraryExW(path.c_str(), nullptr, 0);
}

}  // namespace zek::win
