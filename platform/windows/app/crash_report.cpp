#include "platform/windows/app/crash_report.h"

#include <windows.h>
// After windows.h, which they need.
#include <dbghelp.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <array>
#include <cwchar>
#include <string>
#include <vector>

#include "common/file_retention.h"
#include "common/texts.h"
#include "direct/hooks.h"
#include "platform/windows/system_library.h"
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
constexpr wchar_t kDumpPrefix[] = L"zek-panel-";
constexpr wchar_t kDumpPattern[] = L"zek-panel-*.dmp";
// Threads, stacks and the data they point into: enough to read the failing call.
constexpr auto kDumpType =
    static_cast<MINIDUMP_TYPE>(MiniDumpWithIndirectlyReferencedMemory | MiniDumpWithThreadInfo);
// Wine's dbghelp takes many seconds for a dump; Windows takes well under one.
constexpr DWORD kDumpWriteLimitMs = 90'000;
// The reporter's own stack: MiniDumpWriteDump walks every thread's stack.
constexpr SIZE_T kReporterStackBytes = 1024 * 1024;
// How long the reporter lets a thread it ended take to be gone with its windows.
constexpr DWORD kThreadEndLimitMs = 5'000;
// A stack overflow's thread waits while the reporter writes the dump, then ends it.
constexpr DWORD kOverflowWaitMs = kDumpWriteLimitMs + kThreadEndLimitMs;
// A second failing thread waits for the first report to end the process; the
// first ends it as soon as the operator closes the box.
constexpr DWORD kSecondFaultWaitMs = 30 * 60 * 1000;

// Made at start-up and never freed: the handler and the reporter thread read it
// until the process ends, past any static destructor.
struct CrashReport {
  MiniDumpWriteDumpFn write_dump = nullptr;
  std::wstring dump_path;
  std::wstring written_text;  // the box's text when the dump was written
  std::wstring failed_text;   // and when it was not
  std::wstring caption;
  HANDLE crashed = nullptr;   // set by the failing thread
  HANDLE reported = nullptr;  // set by the reporter once the dump is written or failed
  // Written by the failing thread before `crashed` is set, read by the reporter
  // after it; the dump's outcome the other way round under `reported`.
  EXCEPTION_POINTERS* exception = nullptr;
  DWORD failing_thread = 0;
  bool written = false;
  // The failing thread has no stack left for the box: the reporter ends that
  // thread (its windows and hooks go with it) and shows the box itself.
  bool box_by_reporter = false;
  bool reporter_started = false;
  LONG claimed = 0;  // the first failing thread reports; any other waits
};

CrashReport* report = nullptr;

std::wstring LocalAppData() {
  PWSTR path = nullptr;
  std::wstring result;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &path))) result = path;
  CoTaskMemFree(path);
  return result;
}

// Only the system directory, as hid.dll and SetupAPI are loaded: a dbghelp.dll
// planted beside the exe is never loaded.
MiniDumpWriteDumpFn BindMiniDumpWriteDump() {
  constexpr wchar_t kDbgHelp[] = L"dbghelp.dll";
  HMODULE dbghelp = LoadSystemLibrary(kDbgHelp);
  if (dbghelp == nullptr) return nullptr;
  // A dump needs no symbols. Wine's dbghelp otherwise reads the debug information
  // of every loaded module first, which takes minutes.
  const auto get_options = reinterpret_cast<SymGetOptionsFn>(
      reinterpret_cast<void*>(GetProcAddress(dbghelp, "SymGetOptions")));
  const auto set_options = reinterpret_cast<SymSetOptionsFn>(
      reinterpret_cast<void*>(GetProcAddress(dbghelp, "SymSetOptions")));
  if (get_options != nullptr && set_options != nullptr) {
    set_options(get_options() | SYMOPT_DEFERRED_LOADS);
  }
  return reinterpret_cast<MiniDumpWriteDumpFn>(
      reinterpret_cast<void*>(GetProcAddress(dbghelp, "MiniDumpWriteDump")));
}

// "<folder>\zek-panel-<version>-<UTC yyyymmdd-hhmmss at start>-<process id>.dmp"
std::wstring DumpPath(const std::wstring& folder) {
  SYSTEMTIME now{};
  GetSystemTime(&now);
  std::array<wchar_t, 64> stamp{};
  std::swprintf(stamp.data(), stamp.size(), L"-%04u%02u%02u-%02u%02u%02u-%lu.dmp", now.wYear,
                now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond, GetCurrentProcessId());
  std::wstring path = folder;
  path += L'\\';
  path += kDumpPrefix;
  path += Wide(kVersion);
  path += stamp.data();
  return path;
}

// Deletes all but the newest kKeptDumps - 1 of the earlier runs' dumps, so that
// with this run's, should it crash, the folder holds at most kKeptDumps.
void PruneDumps(const std::wstring& folder) {
  std::vector<AgedFile> dumps;
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileW((folder + L'\\' + kDumpPattern).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
    const ULARGE_INTEGER modified{.u = {.LowPart = found.ftLastWriteTime.dwLowDateTime,
                                        .HighPart = found.ftLastWriteTime.dwHighDateTime}};
    dumps.push_back({found.cFileName, modified.QuadPart});
  } while (FindNextFileW(search, &found));
  FindClose(search);
  for (const std::wstring& name : FilesBeyondNewest(std::move(dumps), kKeptDumps - 1)) {
    DeleteFileW((folder + L'\\' + name).c_str());
  }
}

bool WriteDump(const CrashReport& crash) {
  if (crash.write_dump == nullptr) return false;
  HANDLE file = CreateFileW(crash.dump_path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  // The pointers are this process's own, so not the client's (FALSE).
  MINIDUMP_EXCEPTION_INFORMATION where{crash.failing_thread, crash.exception, FALSE};
  const bool written = crash.write_dump(GetCurrentProcess(), GetCurrentProcessId(), file, kDumpType,
                                        &where, nullptr, nullptr) != FALSE;
  CloseHandle(file);
  if (!written) DeleteFileW(crash.dump_path.c_str());
  return written;
}

void ShowBox(bool written) {
  MessageBoxW(nullptr, written ? report->written_text.c_str() : report->failed_text.c_str(),
              report->caption.c_str(),
              MB_OK | MB_ICONERROR | MB_TASKMODAL | MB_TOPMOST | MB_SETFOREGROUND);
}

// Ends the failing thread and waits, bounded, until it is gone: the system then
// destroys its windows and removes its hooks, so a box on this thread neither
// waits for that thread's answers nor loses input to its hooks. Not the usual
// TerminateThread hazard here: the process ends as soon as the box is closed.
void EndFailingThread(DWORD thread_id) {
  HANDLE thread = OpenThread(THREAD_TERMINATE | SYNCHRONIZE, FALSE, thread_id);
  if (thread == nullptr) return;
  if (TerminateThread(thread, report->exception->ExceptionRecord->ExceptionCode)) {
    WaitForSingleObject(thread, kThreadEndLimitMs);
  }
  CloseHandle(thread);
}

// Idles for the whole run: a crash may come at any moment, and the process's end
// ends the thread. Never touches the panel's state.
DWORD WINAPI ReporterThread(void*) {
  if (WaitForSingleObject(report->crashed, INFINITE) != WAIT_OBJECT_0) return 0;
  report->written = WriteDump(*report);
  if (!report->box_by_reporter) {
    SetEvent(report->reported);
    return 0;
  }
  EndFailingThread(report->failing_thread);
  ShowBox(report->written);
  TerminateProcess(GetCurrentProcess(), report->exception->ExceptionRecord->ExceptionCode);
  return 0;
}

// The first failing thread reports; any other waits for that report to end the
// process, which happens as soon as the operator closes the box.
void ClaimReportOrWait(DWORD code) {
  if (InterlockedExchange(&report->claimed, 1) == 0) return;
  Sleep(kSecondFaultWaitMs);
  TerminateProcess(GetCurrentProcess(), code);
}

// Hands the failure to the reporter: false when there is none to wake.
bool WakeReporter(EXCEPTION_POINTERS* exception) {
  report->exception = exception;
  report->failing_thread = GetCurrentThreadId();
  return report->reporter_started && SetEvent(report->crashed) != FALSE;
}

// First of all handlers, for a stack overflow only: the few bytes of stack left
// would not carry the search for a handler, let alone the box. Everything else
// goes on to the handlers and, unhandled, to OnUnhandledException.
LONG CALLBACK OnStackOverflow(EXCEPTION_POINTERS* exception) {
  const DWORD code = exception->ExceptionRecord->ExceptionCode;
  if (code != EXCEPTION_STACK_OVERFLOW) return EXCEPTION_CONTINUE_SEARCH;
  PassAllHookEvents();
  ClaimReportOrWait(code);
  report->box_by_reporter = true;
  // The reporter ends this thread once the dump is written.
  if (WakeReporter(exception)) Sleep(kOverflowWaitMs);
  TerminateProcess(GetCurrentProcess(), code);
  return EXCEPTION_CONTINUE_SEARCH;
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

// Runs on the failing thread, whose heap may be corrupt: nothing here allocates or
// formats (the box's own needs aside, once the dump is safe).
LONG WINAPI OnUnhandledException(EXCEPTION_POINTERS* exception) {
  // First, so that input reaches the PC again whatever happens next.
  PassAllHookEvents();
  const DWORD code = exception->ExceptionRecord->ExceptionCode;
  ClaimReportOrWait(code);
  const bool written = WakeReporter(exception) &&
                       WaitForSingleObject(report->reported, kDumpWriteLimitMs) == WAIT_OBJECT_0 &&
                       report->written;
  DisownThreadWindows();
  ShowBox(written);
  // Ends here: no destructor or atexit handler runs on a state that just failed.
  TerminateProcess(GetCurrentProcess(), code);
  return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

void InstallCrashReport() {
  if (report != nullptr) return;
  auto* crash = new CrashReport;
  crash->caption = Wide(texts::kAppTitle);
  crash->failed_text = Wide(texts::kCrashDumpFailed);
  const std::wstring base = LocalAppData();
  if (!base.empty()) {
    const std::wstring app_folder = base + L'\\' + kAppFolder;
    const std::wstring folder = app_folder + L'\\' + kCrashFolder;
    CreateDirectoryW(app_folder.c_str(), nullptr);
    CreateDirectoryW(folder.c_str(), nullptr);
    PruneDumps(folder);
    crash->write_dump = BindMiniDumpWriteDump();
    crash->dump_path = DumpPath(folder);
    crash->written_text = Wide(texts::kCrashDumpWritten) + crash->dump_path;
  }
  crash->crashed = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  crash->reported = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  report = crash;
  if (crash->write_dump != nullptr && crash->crashed != nullptr && crash->reported != nullptr) {
    HANDLE reporter = CreateThread(nullptr, kReporterStackBytes, ReporterThread, nullptr,
                                   STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    crash->reporter_started = reporter != nullptr;
    if (reporter != nullptr) CloseHandle(reporter);
  }
  constexpr ULONG kFirst = 1;
  AddVectoredExceptionHandler(kFirst, OnStackOverflow);
  SetUnhandledExceptionFilter(OnUnhandledException);
}

}  // namespace zek::win
