// Starting a program of the product as the operator would, waiting for its main
// window, and closing it: what the installer and portable-zip tests share.
#pragma once

#include <windows.h>

#include <filesystem>
#include <functional>
#include <string>

namespace zek::win::testing {

// Polls done() until it holds; false after a generous bound.
bool WaitUntil(const std::function<bool()>& done);

// The main window of the given process, or nullptr.
HWND MainWindowOf(DWORD process_id);

class Process {
 public:
  // Runs `command` (the executable first, quoted) in `folder`.
  Process(const std::filesystem::path& exe, const std::wstring& arguments,
          const std::filesystem::path& folder = {});
  ~Process();
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  bool started() const { return started_; }
  DWORD id() const { return info_.dwProcessId; }
  // True once it ended within the bound; its exit code in `code`.
  bool WaitForExit(DWORD& code);

 private:
  bool started_ = false;
  PROCESS_INFORMATION info_{};
};

// The file beside this test executable at `relative` (forward slashes).
std::filesystem::path BesideThisTest(const char* relative);

}  // namespace zek::win::testing
