// Starting a program of the product as the operator would, waiting for its main
// window, and closing it: what the Wine tests that run the built programs share.
#pragma once

#include <windows.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace zek::win::testing {

// Polls done() until it holds; false after a generous bound.
bool WaitUntil(const std::function<bool()>& done);

// The top-level windows of the given process with that window class.
std::vector<HWND> WindowsOf(DWORD process_id, const wchar_t* class_name);
// The main window of the given process, or nullptr.
HWND MainWindowOf(DWORD process_id);

class Process {
 public:
  // Runs `exe` with `arguments` in `folder`; `environment` is a whole block as
  // CreateProcessW takes it (empty: this process's own).
  Process(const std::filesystem::path& exe, const std::wstring& arguments,
          const std::filesystem::path& folder = {}, std::vector<wchar_t> environment = {});
  ~Process();
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  bool started() const { return started_; }
  DWORD id() const { return info_.dwProcessId; }
  bool running() const;
  // True once it ended within the bound; its exit code in `code`.
  bool WaitForExit(DWORD& code);

 private:
  bool started_ = false;
  PROCESS_INFORMATION info_{};
};

// The file beside this test executable at `relative` (forward slashes).
std::filesystem::path BesideThisTest(const char* relative);

}  // namespace zek::win::testing
