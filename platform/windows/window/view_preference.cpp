#include "platform/windows/window/view_preference.h"

#include <windows.h>

#include <string_view>

#include "platform/windows/io/panel_data_folder.h"
#include "platform/windows/io/whole_file.h"

namespace zek::win {
namespace {

constexpr wchar_t kFileName[] = L"zek-panel-view.ini";
constexpr std::string_view kCompactText = "compact=1\r\n";
constexpr std::string_view kFullText = "compact=0\r\n";
constexpr std::string_view kCompactLine = "compact=1";
// More than any file this writes: a longer one is not ours.
constexpr DWORD kReadLimit = 64;

std::wstring FolderOf(const std::wstring& path) {
  const std::size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

}  // namespace

std::wstring DefaultViewPreferencePath() {
  const std::wstring folder = PanelDataFolder(ExeFolder());
  return folder.empty() ? std::wstring() : folder + L'\\' + kFileName;
}

bool LoadCompactView(const std::wstring& file) {
  FileHandle handle(CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!handle.valid()) return false;
  char buffer[kReadLimit] = {};
  DWORD read = 0;
  if (!ReadFile(handle.get(), buffer, kReadLimit, &read, nullptr)) return false;
  std::string_view text(buffer, read);
  text = text.substr(0, text.find_first_of("\r\n"));
  return text == kCompactLine;
}

bool SaveCompactView(const std::wstring& file, bool compact) {
  return ReplaceWholeFile(FolderOf(file), file, compact ? kCompactText : kFullText);
}

}  // namespace zek::win
