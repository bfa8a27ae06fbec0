#include "platform/windows/io/group_store_file.h"

#include <windows.h>

#include "platform/windows/io/whole_file.h"
#include "ui/group_file.h"

namespace zek::win {

GroupStoreFile::GroupStoreFile(std::wstring folder, std::wstring_view name)
    : folder_(std::move(folder)) {
  if (folder_.empty()) return;
  path_ = folder_;
  path_ += L'\\';
  path_ += name;
}

GroupStoreContent GroupStoreFile::Read() {
  if (path_.empty()) return {};
  // Shared for writing and deleting: another panel's replace never waits for us.
  FileHandle file(CreateFileW(path_.c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return {};
    return {GroupStoreContent::State::Unreadable, {}};
  }
  // One byte more than a sound file can hold is enough to know it is not one.
  std::string text(kMaxGroupFileBytes + 1, '\0');
  std::size_t size = 0;
  while (size < text.size()) {
    DWORD read = 0;
    if (!ReadFile(file.get(), text.data() + size, static_cast<DWORD>(text.size() - size), &read,
                  nullptr)) {
      return {GroupStoreContent::State::Unreadable, {}};
    }
    if (read == 0) break;
    size += read;
  }
  text.resize(size);
  return {GroupStoreContent::State::Read, std::move(text)};
}

bool GroupStoreFile::Replace(std::string_view text) {
  if (path_.empty()) return false;
  return ReplaceWholeFile(folder_, path_, text);
}

}  // namespace zek::win
