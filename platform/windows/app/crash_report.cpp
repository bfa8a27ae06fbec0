#include "platform/windows/app/crash_report.h"

#include <windows.h>
// After windows.h, which they need.
#include <dbghelp.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <array>
#include <cwchar>
#include <string>

#include "common/texts.h"
#include "platform/windows/wide_text.h"
#include "zek/version.h"

namespace zek::win {
namespace {

// MiniDumpWriteDump, bound by name: dbghelp.dll from System32 only, never a copy
// beside the program.
using MiniDumpWriteDumpFn = BOOL(WINAPI*)(HANDLE, DWORD, HANDLE, MINIDUMP_TYPE,
                                          PMINIDUMP_EXCEPTION_INFORMATION,
                                          PMINIDUMP_USER_STREAM_INFORMATION,
                                          PMINIDUMP_CALLBACK_INFORMATION);

using SymGetOptionsFn = DWORD(WINAPI*)();
using SymSetOptionsFn = DWORD(WINAPI*)(DWORD);

constexpr wchar_t kAppFolder[] = L"zek-panel";
constexpr wchar_t kCrashFolder[] = L"crashes";
// Threads, stacks and the data they point into: enough to read the failing call.
constexpr auto kDumpType =
    static_cast<MINIDUMP_TYPE>(MiniDumpWithIndirectlyReferencedMemory | MiniDumpWithThreadInfo);

// Resolved at start, so the handler allocates as little as it can.
std::wstring crash_folder;

std::wstring LocalAppData() {
  PWSTR path = nullptr;
  std::wstring result;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &path))) result = path;
  CoTaskMemFree(path);
  return result;
}

// "<folder>\zek-panel-<version>-<UTC yyyymmdd-hhmmss>-<process id>.dmp"
std::wstring DumpPath() {
  SYSTEMTIME now{};
  GetSystemTime(&now);
  std::array<wchar_t, 64> stamp{};
  std::swprintf(stamp.data(), stamp.size(), L"-%04u%02u%02u-%02u%02u%02u-%lu.dmp", now.wYear,
                now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond, GetCurrentProcessId());
  std::wstring path = crash_folder;
  path += L"\\zek-panel-";
  path += Wide(kVersion);
  path += stamp.data();
  return path;
}

bool WriteDump(EXCEPTION_POINTERS* exception, const std::wstring& path) {
  HMODULE dbghelp = LoadLibraryExW(L"dbghelp.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (dbghelp == nullptr) return false;
  const auto write = reinterpret_cast<MiniDumpWriteDumpFn>(
      reinterpret_cast<void*>(GetProcAddress(dbghelp, "MiniDumpWriteDump")));
  if (write == nullptr) return false;
  // A dump needs no symbols. Wine's dbghelp otherwise reads the debug information
  // of every loaded module first, which takes minutes.
  const auto get_options = reinterpret_cast<SymGetOptionsFn>(
      reinterpret_cast<void*>(GetProcAddress(dbghelp, "SymGetOptions")));
  const auto set_options = reinterpret_cast<SymSetOptionsFn>(
      reinterpret_cast<void*>(GetProcAddress(dbghelp, "SymSetOptions")));
  if (get_options != nullptr && set_options != nullptr) {
    set_options(get_options() | SYMOPT_DEFERRED_LOADS);
  }
  const std::wstring parent = crash_folder.substr(0, crash_folder.find_last_of(L'\\'));
  CreateDirectoryW(parent.c_str(), nullptr);
  CreateDirectoryW(crash_folder.c_str(), nullptr);
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  MINIDUMP_EXCEPTION_INFORMATION where{GetCurrentThreadId(), exception, FALSE};
  const bool written = write(GetCurrentProcess(), GetCurrentProcessId(), file, kDumpType, &where,
                             nullptr, nullptr) != FALSE;
  CloseHandle(file);
  if (!written) DeleteFileW(path.c_str());
  return written;
}

// The box pumps this thread's messages while it is open. The panel's own window
// procedures must not run on the state that just failed, so its windows get the
// default procedure first. A box on another thread would hang instead: its
// activation sends messages to the panel's window, which this thread no longer
// answers.
void DisownThreadWindows() {
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM) -> BOOL {
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(DefWindowProcW));
        return TRUE;
      },
      0);
}

LONG WINAPI OnUnhandledException(EXCEPTION_POINTERS* exception) {
  const std::wstring path = DumpPath();
  std::wstring text;
  if (!crash_folder.empty() && WriteDump(exception, path)) {
    text = Wide(texts::kCrashDumpWritten);
    text += path;
  } else {
    text = Wide(texts::kCrashDumpFailed);
  }
  DisownThreadWindows();
  MessageBoxW(nullptr, text.c_str(), Wide(texts::kAppTitle).c_str(),
              MB_OK | MB_ICONERROR | MB_TASKMODAL | MB_TOPMOST | MB_SETFOREGROUND);
  // Ends here: no destructor or atexit handler runs on a state that just failed.
  TerminateProcess(GetCurrentProcess(), exception->ExceptionRecord->ExceptionCode);
  return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

void InstallCrashReport() {
  const std::wstring base = LocalAppData();
  if (!base.empty()) {
    crash_folder = base;
    crash_folder += L'\\';
    crash_folder += kAppFolder;
    crash_folder += L'\\';
    crash_folder += kCrashFolder;
  }
  SetUnhandledExceptionFilter(OnUnhandledException);
}

void RaiseTestCrashIfAsked() {
  std::array<wchar_t, 64> value{};
  const DWORD length = GetEnvironmentVariableW(std::wstring(kTestCrashVariable).c_str(),
                                               value.data(), static_cast<DWORD>(value.size()));
  if (length == 0 || length >= value.size()) return;
  if (std::wstring_view(value.data(), length) != kTestCrashCookie) return;
  RaiseException(kTestCrashCode, EXCEPTION_NONCONTINUABLE, 0, nullptr);
}

}  // namespace zek::win
