#include "platform/windows/app/operator_examples_win.h"

#include <windows.h>
// After windows.h, which they need.
#include <knownfolders.h>
#include <shellapi.h>
#include <shlobj.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "common/operator_examples.h"
#include "common/texts.h"
#include "platform/windows/wide_text.h"

namespace zek::win {
namespace {

namespace fs = std::filesystem;

constexpr wchar_t kUninstaller[] = L"uninstall.exe";
constexpr wchar_t kExamples[] = L"examples";
constexpr wchar_t kOperatorFolder[] = L"ZEK panel";  // in Documents, as the install folder
constexpr wchar_t kExamplesCommand[] = L"--examples";
constexpr wchar_t kConsoleCommand[] = L"--console";
constexpr wchar_t kCommandProcessor[] = L"cmd.exe";
constexpr int kDone = 0;
constexpr int kFailed = 1;
// ShellExecuteW's result above this means success.
constexpr INT_PTR kShellExecuteOk = 32;

fs::path ProgramFolder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      return fs::path(path).parent_path();
    }
    path.resize(path.size() * 2);
  }
}

bool IsInstalled(const fs::path& program_folder) {
  std::error_code error;
  return fs::is_regular_file(program_folder / kUninstaller, error);
}

fs::path DocumentsFolder() {
  PWSTR path = nullptr;
  fs::path documents;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Documents, KF_FLAG_CREATE, nullptr, &path))) {
    documents = path;
  }
  CoTaskMemFree(path);
  return documents;
}

std::vector<FolderEntry> Listing(const fs::path& folder) {
  std::vector<FolderEntry> entries;
  std::error_code error;
  for (auto it = fs::directory_iterator(folder, error); !error && it != fs::directory_iterator();
       it.increment(error)) {
    std::error_code ignored;
    entries.push_back({it->path().filename().wstring(), it->is_regular_file(ignored)});
  }
  return entries;
}

// Fills the operator's folder; false when it cannot be made.
bool CopyExamples(const fs::path& from, const fs::path& to) {
  std::error_code error;
  fs::create_directories(to, error);
  if (!fs::is_directory(to, error)) return false;
  for (const std::wstring& name : ExamplesToCopy(Listing(from), Listing(to))) {
    // Fail if it exists: a file the operator made since the listing stays theirs.
    CopyFileW((from / name).c_str(), (to / name).c_str(), TRUE);
  }
  return true;
}

// Where the Start menu's commands lead; empty when there is no such folder.
fs::path ExamplesFolder() {
  const fs::path program = ProgramFolder();
  if (program.empty()) return {};
  if (!IsInstalled(program)) return program / kExamples;
  const fs::path documents = DocumentsFolder();
  if (documents.empty()) return {};
  const fs::path folder = documents / kOperatorFolder;
  return CopyExamples(program / kExamples, folder) ? folder : fs::path();
}

int OpenExamplesFolder(const fs::path& folder) {
  const auto result = reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, L"open", folder.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  return result > kShellExecuteOk ? kDone : kFailed;
}

fs::path CommandProcessor() {
  std::wstring path(MAX_PATH, L'\0');
  const DWORD length =
      GetEnvironmentVariableW(L"ComSpec", path.data(), static_cast<DWORD>(path.size()));
  if (length > 0 && length < path.size()) return path.substr(0, length);
  const UINT system = GetSystemDirectoryW(path.data(), static_cast<UINT>(path.size()));
  if (system == 0 || system >= path.size()) return kCommandProcessor;
  return fs::path(path.substr(0, system)) / kCommandProcessor;
}

// cmd in the folder, zek-tool found by name: the program's folder first on PATH.
int OpenToolConsole(const fs::path& folder) {
  const std::wstring program = ProgramFolder().wstring();
  std::wstring search_path(program);
  const DWORD length = GetEnvironmentVariableW(L"PATH", nullptr, 0);
  if (length > 0) {
    std::wstring old(length, L'\0');
    const DWORD got = GetEnvironmentVariableW(L"PATH", old.data(), length);
    old.resize(got);
    search_path += L';';
    search_path += old;
  }
  SetEnvironmentVariableW(L"PATH", search_path.c_str());

  const std::wstring title = Wide(texts::kToolConsoleTitle);
  const std::wstring first = Wide(texts::kToolConsoleGreeting1);
  const std::wstring second = Wide(texts::kToolConsoleGreeting2);
  const std::array<std::wstring_view, 2> greeting = {first, second};
  const fs::path processor = CommandProcessor();
  std::wstring command_line = L"\"" + processor.wstring() + L"\" ";
  command_line += ToolConsoleArguments(title, greeting);

  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(processor.c_str(), command_line.data(), nullptr, nullptr, FALSE,
                      CREATE_NEW_CONSOLE | CREATE_UNICODE_ENVIRONMENT, nullptr, folder.c_str(),
                      &startup, &process)) {
    return kFailed;
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return kDone;
}

}  // namespace

void CopyExamplesForOperator() {
  const fs::path program = ProgramFolder();
  if (program.empty() || !IsInstalled(program)) return;
  const fs::path documents = DocumentsFolder();
  if (!documents.empty()) CopyExamples(program / kExamples, documents / kOperatorFolder);
}

std::optional<int> RunStartMenuCommand(std::wstring_view command_line) {
  int count = 0;
  const std::wstring line(command_line);
  LPWSTR* arguments = CommandLineToArgvW(line.c_str(), &count);
  if (arguments == nullptr) return std::nullopt;
  const std::wstring command = count == 2 ? arguments[1] : L"";
  LocalFree(arguments);
  // Anything else starts the panel, as it always has.
  if (command != kExamplesCommand && command != kConsoleCommand) return std::nullopt;
  const fs::path folder = ExamplesFolder();
  if (folder.empty()) return kFailed;
  return command == kExamplesCommand ? OpenExamplesFolder(folder) : OpenToolConsole(folder);
}

}  // namespace zek::win
