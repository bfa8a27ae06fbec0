// The built demo started with the hidden crash trigger, for each kind of failure
// (a raised exception, a stack overflow, a corrupted heap): it writes a minidump
// into the crash folder under the local application data, shows one message box
// that names the file, and ends with the exception's code once the box is closed.
// Earlier runs' dumps beyond the newest few are deleted.
#include "platform/windows/app/crash_report.h"

#include <windows.h>
// After windows.h, which they need.
#include <knownfolders.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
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

// This process's environment plus the trigger for `kind`, as CreateProcessW takes it.
std::vector<wchar_t> EnvironmentWithTrigger(std::wstring_view kind) {
  std::vector<wchar_t> block;
  wchar_t* own = GetEnvironmentStringsW();
  for (const wchar_t* entry = own; *entry != 0; entry += std::wcslen(entry) + 1) {
    block.insert(block.end(), entry, entry + std::wcslen(entry) + 1);
  }
  FreeEnvironmentStringsW(own);
  std::wstring trigger(kTestCrashVariable);
  trigger += L'=';
  trigger += kTestCrashCookie;
  trigger += kind;
  block.insert(block.end(), trigger.begin(), trigger.end());
  block.push_back(0);
  block.push_back(0);
  return block;
}

// Runs the demo with the trigger for `kind` and closes its box: the box's dialogs,
// whether it named the dump, and the exit code.
struct CrashRun {
  bool shown = false;
  std::size_t boxes = 0;
  std::wstring box_texts;
  bool ended = false;
  DWORD exit_code = 0;
};

CrashRun CrashTheDemo(std::wstring_view kind) {
  CrashRun run;
  Process child(BesideThisTest(ZEK_DEMO_RELATIVE_PATH), L"", {}, EnvironmentWithTrigger(kind));
  EXPECT_TRUE(child.started());
  if (!child.started()) return run;
  std::vector<HWND> boxes;
  run.shown = WaitUntil([&] {
    boxes = DialogsOf(child.id());
    return !boxes.empty();
  });
  if (run.shown) {
    run.boxes = boxes.size();
    run.box_texts = ChildTexts(boxes.front());
    EXPECT_TRUE(child.running()) << "the process waits for the operator to read the box";
    PostMessageW(boxes.front(), WM_COMMAND, IDOK, 0);
  }
  run.ended = child.WaitForExit(run.exit_code);
  return run;
}

void ExpectMinidump(const std::filesystem::path& file) {
  std::ifstream dump(file, std::ios::binary);
  char signature[4] = {};
  dump.read(signature, 4);
  EXPECT_EQ(std::string(signature, 4), kDumpSignature);
  dump.close();
  EXPECT_GT(std::filesystem::file_size(file), 1024u);
}

struct CrashKind {
  const char* name;
  std::wstring_view trigger;
  DWORD exit_code;
};

const CrashKind kCrashKinds[] = {
    {"RaisedException", L"", kTestCrashCode},
    {"StackOverflow", kTestCrashStackOverflow, kStackOverflowCode},
    {"HeapCorruption", kTestCrashHeapCorruption, kHeapCorruptionCode},
};

class CrashReportTest : public ::testing::TestWithParam<CrashKind> {};

TEST_P(CrashReportTest, CrashWritesADumpAndNamesItInOneBox) {
  const std::filesystem::path folder = CrashFolder();
  std::error_code ignored;
  for (const auto& old : Dumps(folder)) std::filesystem::remove(old, ignored);

  const CrashRun run = CrashTheDemo(GetParam().trigger);

  const std::vector<std::filesystem::path> dumps = Dumps(folder);
  ASSERT_EQ(dumps.size(), 1u) << "one dump, whatever the kind of failure";
  ExpectMinidump(dumps.front());
  ASSERT_TRUE(run.shown) << "no message box appeared";
  EXPECT_EQ(run.boxes, 1u);
  EXPECT_NE(run.box_texts.find(dumps.front().wstring()), std::wstring::npos)
      << "the box names the dump file";
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(run.exit_code, GetParam().exit_code);
  std::filesystem::remove(dumps.front(), ignored);
}

INSTANTIATE_TEST_SUITE_P(Kinds, CrashReportTest, ::testing::ValuesIn(kCrashKinds),
                         [](const auto& info) { return std::string(info.param.name); });

// Older dumps than the newest kKeptDumps - 1 go when the panel starts, so that
// with the new one the folder holds kKeptDumps; other files stay.
TEST(CrashReportRetention, KeepsTheNewestDumpsWithTheNewOne) {
  constexpr int kEarlierDumps = 13;
  const std::filesystem::path folder = CrashFolder();
  std::error_code ignored;
  for (const auto& old : Dumps(folder)) std::filesystem::remove(old, ignored);
  std::filesystem::create_directories(folder);
  const auto now = std::filesystem::file_time_type::clock::now();
  std::vector<std::filesystem::path> earlier;
  for (int i = 0; i < kEarlierDumps; ++i) {
    // Named against their age, so that only the time can tell them apart.
    earlier.push_back(folder /
                      (L"zek-panel-0.0.0-" + std::to_wstring(kEarlierDumps - i) + L".dmp"));
    std::ofstream(earlier.back()) << "MDMP";
    std::filesystem::last_write_time(earlier.back(), now - std::chrono::hours(kEarlierDumps - i));
  }
  const std::filesystem::path foreign = folder / L"notes.dmp";
  std::ofstream(foreign) << "kept";

  const CrashRun run = CrashTheDemo(L"");
  ASSERT_TRUE(run.ended);

  std::vector<std::filesystem::path> dumps = Dumps(folder);
  std::erase(dumps, foreign);
  EXPECT_EQ(dumps.size(), kKeptDumps);
  for (int i = 0; i < kEarlierDumps; ++i) {
    const bool newest = i >= kEarlierDumps - static_cast<int>(kKeptDumps - 1);
    EXPECT_EQ(std::filesystem::exists(earlier[i]), newest) << earlier[i];
  }
  EXPECT_TRUE(std::filesystem::exists(foreign)) << "only the panel's dumps are pruned";
  for (const auto& dump : Dumps(folder)) std::filesystem::remove(dump, ignored);
}

}  // namespace
}  // namespace zek::win
