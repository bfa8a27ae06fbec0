// A small file the panel keeps between runs, replaced whole: the new text goes to
// "<file>.new", is flushed, then moved over the file with MoveFileExW(
// MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH), so a crash or a power cut
// leaves the old file or the new one, never half of either.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace zek::win {

inline constexpr wchar_t kNewFileSuffix[] = L".new";

// A file handle closed when it goes out of scope.
class FileHandle {
 public:
  explicit FileHandle(HANDLE handle) : handle_(handle) {}
  ~FileHandle() {
    if (valid()) CloseHandle(handle_);
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

// Writes `text` as the whole of `path`, making `folder` (one level) when it is
// missing. False when it could not: the old file, if any, is then untouched.
bool ReplaceWholeFile(const std::wstring& folder, const std::wstring& path, std::string_view text);

}  // namespace zek::win
