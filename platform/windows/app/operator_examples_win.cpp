/*
 * Puts the example scripts where the operator can reach them and serves the two Start menu
 * commands. An installed panel, as IsInstalledPanel judges the exe folder, copies from the
 * program's "examples" folder into "ZEK panel" under Documents, and ExamplesToCopy picks the names
 * to copy from both folder listings. A portable panel uses its own examples folder as it is.
 * RunStartMenuCommand acts only on `--examples` or `--console`: it finds that folder, then either
 * hands it to the shell or starts a command processor there. Each failure of a Start menu command
 * returns exit code 1.
 */
#include "platform/windows/app/operator_examples_win.h"

#include <windows.h>
// After windows.h, which they need.
#include <knownfolders.h>
#include <shellapi.h>
#include <shlobj.h>

#include <array>
#include <string>
#include <vector>

#include "common/operator_examples.h"
#include "common/texts.h"
#include "platform/windows/io/panel_data_folder.h"
#include "platform/windows/wide_text.h"

namespace zek::win {
namespace {

// Plain Win32 for files: std::filesystem would pull functions into the exe that
// its Windows 7 import list does not hold.
constexpr wchar_t kSeparator = L'\\';
constexpr wchar_t kExamples[] = L"examples";
constexpr wchar_t kOperatorFolder[] = L"ZEK panel";  // in Documents, as the install folder
constexpr wchar_t kExamplesCommand[] = L"--examples";
constexpr wchar_t kConsoleCommand[] = L"--console";
constexpr wchar_t kCommandProcessor[] = L"cmd.exe";
constexpr int kDone = 0;
constexpr int kFailed = 1;
// ShellExecuteW's result above this means success.
constexpr INT_PTR kShellExecuteOk = 32;

// Adds a separator only when one is missing, so "C:\a" and "C:\a\" joined with "b" both give
// "C:\a\b"; an empty folder gives just the name.
std::wstring Join(const std::wstring& folder, std::wstring_view name) {
  std::wstring path = folder;
  if (!path.empty() && path.back() != kSeparator) path += kSeparator;
  path += name;
  return path;
}

// False both for a missing path and for a plain file.
bool IsFolder(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::wstring DocumentsFolder() {
  PWSTR path = nullptr;
  std::wstring documents;
  // KF_FLAG_CREATE asks the shell to make Documents if it is missing; on failure the result stays
  // empty.
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Documents, KF_FLAG_CREATE, nullptr, &path))) {
    documents = path;
  }
  // Freed whatever the call returned; CoTaskMemFree ignores null.
  CoTaskMemFree(path);
  return documents;
}

// Folders get false and files true in the second field; a missing or unreadable folder gives an
// empty list.
std::vector<FolderEntry> Listing(const std::wstring& folder) {
  std::vector<FolderEntry> entries;
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileW(Join(folder, L"*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return entries;
  do {
    const std::wstring_view name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    entries.push_back(
        {std::wstring(name), (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0});
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return entries;
}

// Fills the operator's folder (Documents itself exists); false when it cannot be made.
bool CopyExamples(const std::wstring& from, const std::wstring& to) {
  // Its result is ignored because it also fails when the folder already exists; IsFolder decides
  // whether the target can be used.
  CreateDirectoryW(to.c_str(), nullptr);
  if (!IsFolder(to)) return false;
  for (const std::wstring& name : ExamplesToCopy(Listing(from), Listing(to))) {
    // Fail if it exists: a file the operator made since the listing stays theirs.
    CopyFileW(Join(from, name).c_str(), Join(to, name).c_str(), TRUE);
  }
  return true;
}

// Where the Start menu's commands lead; empty when there is no such folder.
std::wstring ExamplesFolder() {
  const std::wstring program = ExeFolder();
  if (program.empty()) return {};
  // A portable panel's own folder is returned without checking that it exists, and nothing is
  // copied.
  if (!IsInstalledPanel(program)) return Join(program, kExamples);
  const std::wstring documents = DocumentsFolder();
  if (documents.empty()) return {};
  const std::wstring folder = Join(documents, kOperatorFolder);
  return CopyExamples(Join(program, kExamples), folder) ? folder : std::wstring();
}

int OpenExamplesFolder(const std::wstring& folder) {
  const auto result = reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, L"open", folder.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  // ShellExecuteW reports success as a value above 32 and errors as 32 or less.
  return result > kShellExecuteOk ? kDone : kFailed;
}

// The first call returns the size with the terminator, the second the length without it. For a
// 10-character PATH: 11, then 10, and the resize drops the trailing null.
std::wstring Variable(const wchar_t* name) {
  const DWORD length = GetEnvironmentVariableW(name, nullptr, 0);
  if (length == 0) return {};
  std::wstring value(length, L'\0');
  value.resize(GetEnvironmentVariableW(name, value.data(), length));
  return value;
}

// ComSpec first, then cmd.exe in the system folder, and a bare "cmd.exe" when that folder cannot
// be read or does not fit in MAX_PATH.
std::wstring CommandProcessor() {
  std::wstring processor = Variable(L"ComSpec");
  if (!processor.empty()) return processor;
  std::wstring system(MAX_PATH, L'\0');
  const UINT length = GetSystemDirectoryW(system.data(), static_cast<UINT>(system.size()));
  if (length == 0 || length >= system.size()) return kCommandProcessor;
  system.resize(length);
  return Join(system, kCommandProcessor);
}

// cmd in the folder, zek-tool found by name: the program's folder first on PATH.
int OpenToolConsole(const std::wstring& folder) {
  std::wstring search_path = ExeFolder();
  const std::wstring old_path = Variable(L"PATH");
  if (!old_path.empty()) search_path += L';' + old_path;
  // Changes this process's environment, which the console inherits because CreateProcessW gets no
  // environment of its own.
  SetEnvironmentVariableW(L"PATH", search_path.c_str());

  const std::wstring title = Wide(texts::kToolConsoleTitle);
  const std::wstring first = Wide(texts::kToolConsoleGreeting1);
  const std::wstring second = Wide(texts::kToolConsoleGreeting2);
  const std::array<std::wstring_view, 2> greeting = {first, second};
  const std::wstring processor = CommandProcessor();
  // Quoted, so a processor path with spaces stays one argument; CreateProcessW may write into this
  // buffer, hence data().
  std::wstring command_line = L"\"" + processor + L"\" ";
  command_line += ToolConsoleArguments(title, greeting);

  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  // The console gets its own window, and the examples folder becomes its working directory.
  if (!CreateProcessW(processor.c_str(), command_line.data(), nullptr, nullptr, FALSE,
                      CREATE_NEW_CONSOLE | CREATE_UNICODE_ENVIRONMENT, nullptr, folder.c_str(),
                      &startup, &process)) {
    return kFailed;
  }
  // Both handles are closed at once: the console runs on its own, and this process only reports
  // that it started.
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return kDone;
}

}  // namespace

// Runs at each panel start; a portable panel returns at once, and copy errors are ignored.
void CopyExamplesForOperator() {
  const std::wstring program = ExeFolder();
  if (program.empty() || !IsInstalledPanel(program)) return;
  const std::wstring documents = DocumentsFolder();
  if (!documents.empty()) CopyExamples(Join(program, kExamples), Join(documents, kOperatorFolder));
}

std::optional<int> RunStartMenuCommand(std::wstring_view command_line) {
  int count = 0;
  const std::wstring line(command_line);
  // Shell parsing rules apply. "zek-panel.exe --examples" gives a count of 2 and a command, while
  // "zek-panel.exe --examples x" gives 3 and the panel starts.
  LPWSTR* arguments = CommandLineToArgvW(line.c_str(), &count);
  // A command line that cannot be parsed starts the panel.
  if (arguments == nullptr) return std::nullopt;
  const std::wstring command = count == 2 ? arguments[1] : L"";
  LocalFree(arguments);
  // Anything else starts the panel, as it always has.
  if (command != kExamplesCommand && command != kConsoleCommand) return std::nullopt;
  const std::wstring folder = ExamplesFolder();
  if (folder.empty()) return kFailed;
  return command == kExamplesCommand ? OpenExamplesFolder(folder) : OpenToolConsole(folder);
}

}  // namespace zek::win
