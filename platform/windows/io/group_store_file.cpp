#include "platform/windows/io/group_store_file.h"

#include <windows.h>

#include "ui/group_file.h"

namespace zek::win {
namespace {

class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() {
    if (valid()) CloseHandle(handle_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

bool WriteAll(HANDLE file, std::string_view text) {
  while (!text.empty()) {
    DWORD written = 0;
    if (!WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) ||
        written == 0) {
      return false;
    }
    text.remove_prefix(written);
  }
  return true;
}

}  // namespace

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
  Handle file(CreateFileW(path_.c_str(), GENERIC_READ,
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
  if (!CreateDirectoryW(folder_.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
    return false;
  }
  const std::wstring fresh = path_ + kNewFileSuffix;
  {
    Handle file(CreateFileW(fresh.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return false;
    // On disk before the move makes it the file: the move must never publish a
    // file whose bytes are still in the cache.
    if (!WriteAll(file.get(), text) || !FlushFileBuffers(file.get())) {
      DeleteFileW(fresh.c_str());
      return false;
    }
  }
  if (!MoveFileExW(fresh.c_str(), path_.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    DeleteFileW(fresh.c_str());
    return false;
  }
  return true;
}

}  // namespace zek::win
