#include "common/operator_examples.h"

#include <algorithm>
#include <cwctype>
#include <set>
#include <stdexcept>

namespace zek {
namespace {

constexpr std::wstring_view kExampleSuffix = L".txt";
// cmd.exe: /k runs the rest of the line and keeps the console open; "&" joins
// commands; "echo." echoes an empty line where "echo" alone would print its state.
constexpr std::wstring_view kKeepOpen = L"/k title ";
constexpr std::wstring_view kThen = L"&";
constexpr std::wstring_view kEcho = L"echo ";
constexpr std::wstring_view kEchoEmptyLine = L"echo.";
constexpr std::wstring_view kEscaped = L"&|<>^";
constexpr std::wstring_view kRefused = L"%\"";
constexpr wchar_t kEscape = L'^';

std::wstring Folded(std::wstring_view name) {
  std::wstring folded(name);
  std::transform(folded.begin(), folded.end(), folded.begin(),
                 [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
  return folded;
}

bool IsExample(const FolderEntry& entry) {
  const std::wstring name = Folded(entry.name);
  return entry.regular_file && name.size() > kExampleSuffix.size() &&
         name.ends_with(kExampleSuffix);
}

std::wstring ForCmd(std::wstring_view text) {
  std::wstring out;
  for (wchar_t c : text) {
    if (kRefused.find(c) != std::wstring_view::npos) {
      throw std::invalid_argument("a console text holds a character cmd would interpret");
    }
    if (kEscaped.find(c) != std::wstring_view::npos) out += kEscape;
    out += c;
  }
  return out;
}

}  // namespace

std::vector<std::wstring> ExamplesToCopy(std::span<const FolderEntry> examples,
                                         std::span<const FolderEntry> operator_folder) {
  std::set<std::wstring> taken;
  for (const FolderEntry& entry : operator_folder) taken.insert(Folded(entry.name));
  std::vector<std::wstring> copies;
  for (const FolderEntry& entry : examples) {
    if (IsExample(entry) && !taken.contains(Folded(entry.name))) copies.push_back(entry.name);
  }
  std::sort(copies.begin(), copies.end());
  return copies;
}

std::wstring ToolConsoleArguments(std::wstring_view title,
                                  std::span<const std::wstring_view> greeting) {
  std::wstring arguments(kKeepOpen);
  arguments += ForCmd(title);
  for (std::wstring_view line : greeting) {
    arguments += kThen;
    if (line.empty()) {
      arguments += kEchoEmptyLine;
    } else {
      arguments += kEcho;
      arguments += ForCmd(line);
    }
  }
  return arguments;
}

}  // namespace zek
