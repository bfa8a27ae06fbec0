#include "platform/windows/testing/program_process.h"

#include <chrono>

namespace zek::win::testing {
namespace {

constexpr auto kPatience = std::chrono::seconds(60);
constexpr DWORD kPollMs = 50;
constexpr DWORD kExitWaitMs = 60'000;

}  // namespace

bool WaitUntil(const std::function<bool()>& done) {
  const auto give_up = std::chrono::steady_clock::now() + kPatience;
  while (!done()) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    Sleep(kPollMs);
  }
  return true;
}

std::vector<HWND> WindowsOf(DWORD process_id, const wchar_t* class_name) {
  struct Search {
    DWORD process_id;
    const wchar_t* class_name;
    std::vector<HWND> found;
  } search{process_id, class_name, {}};
  EnumWindows(
      [](HWND window, LPARAM param) -> BOOL {
        auto* s = reinterpret_cast<Search*>(param);
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        wchar_t name[64] = {};
        GetClassNameW(window, name, 64);
        if (owner == s->process_id && std::wstring(name) == s->class_name) {
          s->found.push_back(window);
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND MainWindowOf(DWORD process_id) {
  const std::vector<HWND> windows = WindowsOf(process_id, L"TFormMain");
  return windows.empty() ? nullptr : windows.front();
}

Process::Process(const std::filesystem::path& exe, const std::wstring& arguments,
                 const std::filesystem::path& folder, std::vector<wchar_t> environment) {
  std::wstring command = L"\"" + exe.wstring() + L"\"";
  if (!arguments.empty()) command += L" " + arguments;
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  started_ = CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, FALSE,
                            environment.empty() ? 0 : CREATE_UNICODE_ENVIRONMENT,
                            environment.empty() ? nullptr : environment.data(),
                            folder.empty() ? nullptr : folder.c_str(), &startup, &info_) != 0;
}

bool Process::running() const {
  return started_ && WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT;
}

Process::~Process() {
  if (!started_) return;
  // A test that failed half-way leaves nothing running behind it.
  if (WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT) {
    TerminateProcess(info_.hProcess, 1);
    WaitForSingleObject(info_.hProcess, kExitWaitMs);
  }
  CloseHandle(info_.hThread);
  CloseHandle(info_.hProcess);
}

bool Process::WaitForExit(DWORD& code) {
  if (!started_ || WaitForSingleObject(info_.hProcess, kExitWaitMs) != WAIT_OBJECT_0) return false;
  GetExitCodeProcess(info_.hProcess, &code);
  return true;
}

std::filesystem::path BesideThisTest(const char* relative) {
  wchar_t module[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, module, MAX_PATH);
  return (std::filesystem::path(module).parent_path() / std::filesystem::path(relative))
      .lexically_normal()
      .make_preferred();
}

}  // namespace zek::win::testing
