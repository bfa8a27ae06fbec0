// The installer under Wine as an administrator runs it silently: files (the
// staged folder's, plus the uninstaller), Start-menu shortcuts leading to them
// and the Uninstall entry present, the installed panel starts (and a second
// start from the installed path ends at once), then the silent uninstall leaves
// Program Files, the Start menu and the Uninstall key as they were.
#include <windows.h>
// After windows.h, which it needs.
#include <knownfolders.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "platform/windows/delivery/tests/installer_shortcuts.h"
#include "platform/windows/delivery/tests/installer_state.h"
#include "platform/windows/testing/program_process.h"

namespace zek::win::testing {
namespace {

namespace fs = std::filesystem;

constexpr wchar_t kInstallFolder[] = L"ZEK panel";
constexpr wchar_t kMenuFolder[] = L"ZEK panel";
constexpr DWORD kBytesPerKilobyte = 1024;
// In the operator's Documents, where the installed panel copies the examples.
constexpr wchar_t kOperatorFolder[] = L"ZEK panel";
constexpr wchar_t kChineseLanguage[] = L"/S /LANG=2052";
constexpr wchar_t kConsoleCommand[] = L"--console";
// The console probe's lines: cmd's command line, its working folder, its PATH.
constexpr std::size_t kProbedLines = 3;

std::string Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Install(const wchar_t* arguments) {
  Process setup(BesideThisTest(ZEK_SETUP_RELATIVE_PATH), arguments);
  ASSERT_TRUE(setup.started());
  DWORD code = 1;
  ASSERT_TRUE(setup.WaitForExit(code));
  EXPECT_EQ(code, 0u);
}

void Uninstall(const fs::path& folder) {
  // The uninstaller copies itself to the temporary folder and returns at once;
  // its copy does the work.
  Process uninstall(folder / L"uninstall.exe", L"/S");
  DWORD code = 1;
  ASSERT_TRUE(uninstall.WaitForExit(code));
  EXPECT_EQ(code, 0u);
}

// This process's environment with `overrides` in place of the variables of the
// same names (Windows compares names regardless of case), as CreateProcessW takes it.
std::vector<wchar_t> EnvironmentWith(
    const std::vector<std::pair<std::wstring, std::wstring>>& overrides) {
  std::vector<wchar_t> block;
  wchar_t* strings = GetEnvironmentStringsW();
  for (const wchar_t* entry = strings; *entry != L'\0'; entry += wcslen(entry) + 1) {
    const std::wstring text(entry);
    bool replaced = false;
    for (const auto& [name, value] : overrides) {
      replaced = replaced || (text.size() > name.size() && text[name.size()] == L'=' &&
                              _wcsnicmp(text.c_str(), name.c_str(), name.size()) == 0);
    }
    if (!replaced) block.insert(block.end(), text.c_str(), text.c_str() + text.size() + 1);
  }
  FreeEnvironmentStringsW(strings);
  for (const auto& [name, value] : overrides) {
    const std::wstring text = name + L"=" + value;
    block.insert(block.end(), text.c_str(), text.c_str() + text.size() + 1);
  }
  block.push_back(L'\0');
  return block;
}

// The lines of a UTF-16 file, without their ends.
std::vector<std::wstring> WideLines(const fs::path& file) {
  const std::string bytes = Bytes(file);
  std::wstring text(bytes.size() / sizeof(wchar_t), L'\0');
  std::memcpy(text.data(), bytes.data(), text.size() * sizeof(wchar_t));
  std::vector<std::wstring> lines;
  for (std::size_t start = 0, end; (end = text.find(L'\n', start)) != std::wstring::npos;
       start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

bool Same(const fs::path& a, const fs::path& b) {
  std::error_code error;
  return fs::equivalent(a, b, error) && !error;
}

// Starts the installed panel, waits for its window and closes it.
void StartAndClosePanel(const fs::path& folder) {
  Process panel(folder / L"zek-panel.exe", L"", folder);
  ASSERT_TRUE(panel.started());
  HWND window = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (window = MainWindowOf(panel.id())) != nullptr; }))
      << "the installed panel shows its window";
  PostMessageW(window, WM_CLOSE, 0, 0);
  DWORD code = 1;
  ASSERT_TRUE(panel.WaitForExit(code));
}

std::wstring Wide(const std::string& ascii) {
  return std::wstring(ascii.begin(), ascii.end());
}

TEST(Installer, SilentInstallStartAndSilentUninstall) {
  const fs::path program_files = KnownFolder(FOLDERID_ProgramFiles);
  const fs::path start_menu = KnownFolder(FOLDERID_CommonPrograms);
  ASSERT_FALSE(program_files.empty());
  ASSERT_FALSE(start_menu.empty());
  const fs::path folder = program_files / kInstallFolder;
  const fs::path menu = start_menu / kMenuFolder;
  ASSERT_FALSE(fs::exists(folder)) << "left over from an earlier run";
  const Snapshot before = TakeSnapshot();

  {
    Process setup(BesideThisTest(ZEK_SETUP_RELATIVE_PATH), L"/S");
    ASSERT_TRUE(setup.started());
    DWORD code = 1;
    ASSERT_TRUE(setup.WaitForExit(code));
    EXPECT_EQ(code, 0u);
  }
  auto wanted = TreeOf(BesideThisTest(ZEK_STAGE_RELATIVE_PATH));
  ASSERT_TRUE(wanted.contains(L"zek-tool.exe"));
  wanted.insert(L"uninstall.exe");
  EXPECT_EQ(TreeOf(folder), wanted);
  ExpectShortcuts(menu, folder);
  EXPECT_EQ(UninstallText(L"DisplayName"), L"ZEK panel");
  EXPECT_EQ(UninstallText(L"DisplayVersion"), Wide(ZEK_PROJECT_VERSION));
  EXPECT_EQ(fs::path(UninstallText(L"DisplayIcon")),
            fs::path((folder / L"zek-panel.exe").wstring() + L",0"));
  EXPECT_EQ(UninstallText(L"Publisher"), L"ZEK panel project");
  DWORD size_kb = 0;
  DWORD bytes = sizeof(size_kb);
  ASSERT_EQ(RegGetValueW(HKEY_LOCAL_MACHINE, kUninstallKey, L"EstimatedSize",
                         RRF_RT_REG_DWORD | RRF_SUBKEY_WOW6464KEY, nullptr, &size_kb, &bytes),
            ERROR_SUCCESS);
  EXPECT_GE(size_kb, fs::file_size(folder / L"zek-panel.exe") / kBytesPerKilobyte);

  {
    Process panel(folder / L"zek-panel.exe", L"", folder);
    ASSERT_TRUE(panel.started());
    HWND window = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (window = MainWindowOf(panel.id())) != nullptr; }))
        << "the installed panel shows its window";
    Process second(folder / L"zek-panel.exe", L"", folder);
    DWORD second_code = 1;
    ASSERT_TRUE(second.WaitForExit(second_code)) << "a second start ends at once";
    EXPECT_EQ(second_code, 0u);
    EXPECT_EQ(MainWindowOf(panel.id()), window);
    PostMessageW(window, WM_CLOSE, 0, 0);
    DWORD code = 1;
    ASSERT_TRUE(panel.WaitForExit(code));
  }

  {
    // The uninstaller copies itself to the temporary folder and returns at once;
    // its copy does the work.
    Process uninstall(folder / L"uninstall.exe", L"/S");
    DWORD code = 1;
    ASSERT_TRUE(uninstall.WaitForExit(code));
    EXPECT_EQ(code, 0u);
  }
  EXPECT_TRUE(WaitUntil([&] {
    return !fs::exists(folder) && !fs::exists(menu) && !UninstallKeyExists();
  })) << "the uninstaller removed everything it installed";
  EXPECT_EQ(TakeSnapshot(), before) << "and nothing else";
}

// With the Chinese installer language the Start-menu folder, the panel's shortcut
// and the Apps entry carry the window's caption. The installed panel's start
// copies the examples into Documents, never over the operator's own file there;
// the uninstaller removes the Chinese folder and leaves Documents alone.
TEST(Installer, ChineseNamesAndTheExamplesInDocuments) {
  const fs::path program_files = KnownFolder(FOLDERID_ProgramFiles);
  const fs::path start_menu = KnownFolder(FOLDERID_CommonPrograms);
  const fs::path documents = KnownFolder(FOLDERID_Documents);
  ASSERT_FALSE(documents.empty());
  const fs::path folder = program_files / kInstallFolder;
  const fs::path menu = start_menu / kChineseMenu.name;
  const fs::path copies = documents / kOperatorFolder;
  ASSERT_FALSE(fs::exists(folder)) << "left over from an earlier run";
  std::error_code ignored;
  fs::remove_all(copies, ignored);
  const Snapshot before = TakeSnapshot();

  ASSERT_NO_FATAL_FAILURE(Install(kChineseLanguage));
  ExpectShortcuts(menu, folder, kChineseMenu);
  EXPECT_FALSE(fs::exists(start_menu / kEnglishMenu.name)) << "one folder, in one language";
  EXPECT_EQ(UninstallText(L"DisplayName"), kChineseMenu.name);

  // The operator's own demo.txt, there before the panel's first start.
  const std::string own = "operator's own script\r\n";
  fs::create_directories(copies);
  std::ofstream(copies / L"demo.txt", std::ios::binary) << own;
  ASSERT_NO_FATAL_FAILURE(StartAndClosePanel(folder));
  const fs::path staged = BesideThisTest(ZEK_STAGE_RELATIVE_PATH) / L"examples";
  EXPECT_EQ(Names(copies), Names(staged));
  for (const std::wstring& name : Names(staged)) {
    const std::string wanted = name == L"demo.txt" ? own : Bytes(staged / name);
    EXPECT_EQ(Bytes(copies / name), wanted) << fs::path(name);
  }

  // The Start menu's zek-tool console: cmd (here the probe, through ComSpec) gets
  // the greeting, starts in the examples folder and finds zek-tool on its PATH.
  const fs::path probe_out = fs::temp_directory_path() / L"zek-console-probe.txt";
  fs::remove(probe_out, ignored);
  {
    Process console(folder / L"zek-panel.exe", kConsoleCommand, folder,
                    EnvironmentWith({{L"ComSpec", BesideThisTest(ZEK_CONSOLE_PROBE_RELATIVE_PATH)},
                                     {L"ZEK_PROBE_OUT", probe_out}}));
    ASSERT_TRUE(console.started());
    DWORD code = 1;
    ASSERT_TRUE(console.WaitForExit(code));
    EXPECT_EQ(code, 0u);
  }
  std::vector<std::wstring> probed;
  ASSERT_TRUE(WaitUntil([&] { return (probed = WideLines(probe_out)).size() == kProbedLines; }))
      << "cmd was started";
  EXPECT_NE(probed[0].find(L"/k title zek-tool&echo ZEK 命令行工具 zek-tool"), std::wstring::npos)
      << fs::path(probed[0]);
  EXPECT_NE(probed[0].find(L"zek-tool --help"), std::wstring::npos) << fs::path(probed[0]);
  EXPECT_TRUE(Same(probed[1], copies)) << fs::path(probed[1]);
  EXPECT_TRUE(Same(probed[2].substr(0, probed[2].find(L';')), folder)) << fs::path(probed[2]);
  fs::remove(probe_out, ignored);

  ASSERT_NO_FATAL_FAILURE(Uninstall(folder));
  EXPECT_TRUE(WaitUntil([&] {
    return !fs::exists(folder) && !fs::exists(menu) && !UninstallKeyExists();
  })) << "the uninstaller removed everything it installed";
  EXPECT_EQ(TakeSnapshot(), before) << "and nothing else";
  EXPECT_EQ(Bytes(copies / L"demo.txt"), own) << "the operator's folder stays";
  fs::remove_all(copies, ignored);
}

}  // namespace
}  // namespace zek::win::testing
