// The built demo started with the hidden crash trigger: it writes a minidump into
// the crash folder under the local application data, shows one message box that
// names the file, and ends with the exception's code once the box is closed.
#include "platform/windows/app/crash_report.h"

#include <windows.h>
// After windows.h, which they need.
#include <knownfolders.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <cwchar>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/windows/testing/program_process.h"

namespace zek::win {
namespace {

using zek::win::testing::BesideThisTest;
using zek::win::testing::Process;
using zek::win::testing::WaitUntil;
using zek::win::testing::WindowsOf;

constexpr char kDumpSignature[] = "MDMP";

std::filesystem::path CrashFolder() {
  PWSTR base = nullptr;
  EXPECT_TRUE(SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &base)));
  std::filesystem::path folder = std::filesystem::path(base) / L"zek-panel" / L"crashes";
  CoTaskMemFree(base);
  return folder;
}

std::vector<std::filesystem::path> Dumps(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> found;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) {
    if (entry.path().extension() == L".dmp") found.push_back(entry.path());
  }
  return found;
}

// The dialog windows (message boxes) the process shows.
std::vector<HWND> DialogsOf(DWORD process_id) {
  std::vector<HWND> dialogs = WindowsOf(process_id, L"#32770");
  std::erase_if(dialogs, [](HWND window) { return !IsWindowVisible(window); });
  return dialogs;
}

// Every text of the window's children, joined.
std::wstring ChildTexts(HWND window) {
  std::wstring texts;
  EnumChildWindows(
      window,
      [](HWND child, LPARAM param) -> BOOL {
        wchar_t text[1024] = {};
        GetWindowTextW(child, text, 1024);
        *reinterpret_cast<std::wstring*>(param) += text;
        *reinterpret_cast<std::wstring*>(param) += L'|';
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&texts));
  return texts;
}

// This process's environment plus the trigger, as CreateProcessW takes it.
std::vector<wchar_t> EnvironmentWithTrigger() {
  std::vector<wchar_t> block;
  wchar_t* own = GetEnvironmentStringsW();
  for (const wchar_t* entry = own; *entry != 0; entry += std::wcslen(entry) + 1) {
    block.insert(block.end(), entry, entry + std::wcslen(entry) + 1);
  }
  FreeEnvironmentStringsW(own);
  std::wstring trigger(kTestCrashVariable);
  trigger += L'=';
  trigger += kTestCrashCookie;
  block.insert(block.end(), trigger.begin(), trigger.end());
  block.push_back(0);
  block.push_back(0);
  return block;
}

TEST(CrashReport, TriggeredCrashWritesADumpAndNamesItInOneBox) {
  const std::filesystem::path folder = CrashFolder();
  std::error_code ignored;
  for (const auto& old : Dumps(folder)) std::filesystem::remove(old, ignored);

  Process child(BesideThisTest(ZEK_DEMO_RELATIVE_PATH), L"", {}, EnvironmentWithTrigger());
  ASSERT_TRUE(child.started());

  std::vector<HWND> boxes;
  const bool shown = WaitUntil([&] {
    boxes = DialogsOf(child.id());
    return !boxes.empty();
  });
  std::vector<std::filesystem::path> dumps = Dumps(folder);
  if (shown) {
    EXPECT_EQ(boxes.size(), 1u);
    ASSERT_EQ(dumps.size(), 1u);
    const std::wstring texts = ChildTexts(boxes.front());
    EXPECT_NE(texts.find(dumps.front().wstring()), std::wstring::npos)
        << "the box names the dump file";
    EXPECT_TRUE(child.running()) << "the process waits for the operator to read the box";
    PostMessageW(boxes.front(), WM_COMMAND, IDOK, 0);
  }
  DWORD exit_code = 0;
  const bool ended = child.WaitForExit(exit_code);
  ASSERT_TRUE(shown) << "no message box appeared";
  ASSERT_TRUE(ended);
  EXPECT_EQ(exit_code, kTestCrashCode);

  std::ifstream dump(dumps.front(), std::ios::binary);
  char signature[4] = {};
  dump.read(signature, 4);
  EXPECT_EQ(std::string(signature, 4), kDumpSignature);
  dump.close();
  EXPECT_GT(std::filesystem::file_size(dumps.front()), 1024u);
  std::filesystem::remove(dumps.front(), ignored);
}

}  // namespace
}  // namespace zek::win
